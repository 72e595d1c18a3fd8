// Presentations for the tests: the hand-written flat ODP fixture converted by LibreOffice
// to .pptx and .ppt once per build (kept in the build folder and shared by every test
// process), and small packages written from XML text.
#pragma once

#include "platform/OfficeConverter.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace officetest {

inline std::filesystem::path FodpFixture()
{
    return std::filesystem::path(CANTIVO_SOURCE_DIR) / "media/office/tests/data/five-slides.fodp";
}

// The fixture (or another flat presentation) as "pptx" or "ppt"; empty (with the reason
// in error) when it cannot be made.
inline std::filesystem::path ConvertedFixture(const std::string& extension, std::string& error,
                                              const std::filesystem::path& source = FodpFixture())
{
    namespace fs = std::filesystem;
    const std::string program = FindOfficeProgram();
    if (program.empty()) {
        error = "soffice not found";
        return {};
    }
    const fs::path folder = fs::path(CANTIVO_BINARY_DIR) / "office-fixtures";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path target = folder / (source.stem().string() + "." + extension);
    // Test processes run side by side: the first converts, the others wait for it.
    const int fd = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    if (!fs::exists(target, ec) || fs::last_write_time(target, ec) < fs::last_write_time(source, ec)) {
        CScratchFolder out("fixture", folder);
        const OfficeResult result = ConvertWithOffice(program, source, extension, out.Path(), {});
        fs::rename(out.Path() / target.filename(), target, ec);
        if (result != OfficeResult::Done || ec)
            error = "conversion to " + extension + " failed";
    }
    if (fd >= 0)
        ::close(fd);
    return error.empty() ? target : fs::path();
}

// A zip package of the named parts.
inline bool WritePackage(const std::filesystem::path& path, const std::map<std::string, std::string>& parts)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, text] : parts) {
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace officetest

#define SKIP_WITHOUT_OFFICE()                                                                                  \
    do {                                                                                                       \
        if (FindOfficeProgram().empty())                                                                       \
            GTEST_SKIP() << "LibreOffice Impress (soffice with libreoffice-impress-nogui) is not installed";   \
    } while (0)
