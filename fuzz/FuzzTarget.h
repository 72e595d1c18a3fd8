// Shared by the fuzz targets: the input written to a private scratch file, since the
// readers under test open files by name; folders of the process's own in place of the
// user's; inputs of several files; and how a broken property is reported.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fuzztarget {

// A scratch folder of this process, made once, reused by every run and removed at exit.
// HOME, the XDG folders, the program's common folders and TMPDIR point into it, so no
// reader touches the user's files, and message boxes answer themselves.
inline const std::filesystem::path& ScratchFolder()
{
    // Never destroyed: the removal at exit still reads it.
    static const std::filesystem::path* folder = [] {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "cantivo-fuzz.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        auto* made = new fs::path(pattern);
        // CANTIVO_FUZZ_KEEP keeps it, to look at what a run wrote.
        if (!std::getenv("CANTIVO_FUZZ_KEEP"))
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(ScratchFolder(), ignored);
            });
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "home"},
            {"XDG_CONFIG_HOME", "home/.config"},
            {"XDG_DATA_HOME", "home/.local/share"},
            {"XDG_CACHE_HOME", "home/.cache"},
            {"XDG_DOCUMENTS_DIR", "home/Documents"},
            {"CANTIVO_COMMON_APPDATA", "common"},
            {"CANTIVO_PUBLIC_DOCUMENTS", "public/Documents"},
            {"TMPDIR", "tmp"},
        };
        for (const auto& [var, sub] : folders) {
            fs::create_directories(*made / sub);
            setenv(var, (*made / sub).c_str(), 1);
        }
        setenv("CANTIVO_TEST_MODE", "1", 1);
        return made;
    }();
    return *folder;
}

inline std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    return WriteFile(ScratchFolder() / name, std::string_view(reinterpret_cast<const char*>(data), size));
}

// An empty folder of the scratch folder, emptied again on every call.
inline std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path folder = ScratchFolder() / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

// An input of several files (a folder of tables, a request and its replies): each part is
// its name on a line, its size in decimal on the next, then that many bytes. The seed
// folders named "pack:<folder>" are turned into one such input (run-fuzzer.sh, ReplayMain).
// Reading stops at the first part that does not parse; a size past the end takes the rest.
struct Part {
    std::string name;
    std::string bytes;
};
inline std::vector<Part> SplitParts(const uint8_t* data, size_t size, size_t maxParts = 16)
{
    std::vector<Part> parts;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    while (at < in.size() && parts.size() < maxParts) {
        const size_t nameEnd = in.find('\n', at);
        if (nameEnd == std::string_view::npos)
            break;
        const size_t sizeEnd = in.find('\n', nameEnd + 1);
        if (sizeEnd == std::string_view::npos || sizeEnd - nameEnd - 1 > 12)
            break;
        size_t length = 0;
        bool digits = sizeEnd > nameEnd + 1;
        for (size_t i = nameEnd + 1; i < sizeEnd && digits; ++i) {
            digits = in[i] >= '0' && in[i] <= '9';
            length = length * 10 + size_t(in[i] - '0');
        }
        if (!digits)
            break;
        const size_t start = sizeEnd + 1;
        length = std::min(length, in.size() - start);
        parts.push_back({std::string(in.substr(at, nameEnd - at)), std::string(in.substr(start, length))});
        at = start + length;
    }
    return parts;
}

// The bytes of the part of that name (without regard to case); empty when there is none.
inline std::string PartBytes(const std::vector<Part>& parts, std::string_view name)
{
    for (const Part& part : parts) {
        if (part.name.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(part.name[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return part.bytes;
    }
    return {};
}

// A broken property: reported and the run ends as a crash would, so the fuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzztarget
