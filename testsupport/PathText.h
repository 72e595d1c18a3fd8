// A file system path as the program's text (UTF-8), for tests that make their files with
// std::filesystem and hand the paths to the program.
#pragma once

#include <wx/string.h>

#include <filesystem>

inline wxString PathText(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}
