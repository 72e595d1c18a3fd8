// Shared by the fuzz targets: the input written to a private scratch file, since the
// readers under test open files by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzztarget {

// A scratch folder of this process, made once, reused by every run and removed at exit.
inline const std::filesystem::path& ScratchFolder()
{
    // Never destroyed: the removal at exit still reads it.
    static const std::filesystem::path* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "cantivo-fuzz.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = ScratchFolder() / name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace fuzztarget
