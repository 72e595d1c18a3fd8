#include "platform/Paths.h"

namespace Paths {

namespace {
bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Kept here so the scans below inline it.
bool IsSeparatorChar(wxUniChar c)
{
    return c == '/' || c == '\\';
}
} // namespace

bool IsSeparator(wxUniChar c)
{
    return IsSeparatorChar(c);
}

wxString ToForwardSlashes(const wxString& path)
{
    wxString result(path);
    result.Replace("\\", "/");
    return result;
}

bool HasDriveLetter(const wxString& path)
{
    return path.length() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

bool IsUncPath(const wxString& path)
{
    return path.length() >= 3 && IsSeparator(path[0]) && path[1] == path[0] && !IsSeparator(path[2]);
}

bool IsAbsolute(const wxString& path)
{
    if (path.empty())
        return false;
    if (path[0] == '/' || IsUncPath(path))
        return true;
    return HasDriveLetter(path) && path.length() >= 3 && IsSeparator(path[2]);
}

bool IsLocalPath(const wxString& path)
{
    return HasDriveLetter(path) || (!path.empty() && path[0] == '/') || IsUncPath(path);
}

bool IsWebAddress(const wxString& path)
{
    size_t i = 0;
    while (i < path.length() && (IsAsciiLetter(path[i]) || (i > 0 && (wxIsdigit(path[i]) || path[i] == '+' ||
                                                                      path[i] == '-' || path[i] == '.'))))
        ++i;
    return i >= 2 && path.compare(i, 3, "://") == 0;
}

size_t NameStart(const wxString& path)
{
    // One pass from the end: a search for a narrow set of characters would convert the
    // set on every call, and long lists take the file names of many paths in a row.
    for (size_t position = path.length(); position > 0; --position)
        if (IsSeparatorChar(path[position - 1]))
            return position;
    return HasDriveLetter(path) ? 2 : 0;
}

wxString FolderOf(const wxString& path)
{
    return path.substr(0, NameStart(path));
}

wxString FileNameOf(const wxString& path)
{
    return path.substr(NameStart(path));
}

namespace {
// Position of the extension's dot inside the path, or npos.
size_t ExtensionDot(const wxString& path)
{
    const size_t start = NameStart(path);
    const size_t dot = path.find_last_of('.');
    return dot != wxString::npos && dot >= start ? dot : wxString::npos;
}
} // namespace

wxString ExtensionOf(const wxString& path)
{
    const size_t dot = ExtensionDot(path);
    return dot == wxString::npos ? wxString() : path.substr(dot);
}

wxString StripExtension(const wxString& path)
{
    return path.substr(0, ExtensionDot(path));
}

bool EndsWithSeparator(const wxString& path)
{
    return !path.empty() && IsSeparator(path.Last());
}

wxString WithTrailingSeparator(const wxString& path)
{
    return path.empty() || EndsWithSeparator(path) ? path : path + "/";
}

wxString WithoutTrailingSeparator(const wxString& path)
{
    // The root keeps its separator: "/" and "X:\".
    const size_t keep = HasDriveLetter(path) ? 3 : 1;
    size_t end = path.length();
    while (end > keep && IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

wxString Join(const wxString& folder, const wxString& name)
{
    if (folder.empty())
        return name;
    size_t skip = 0;
    while (skip < name.length() && IsSeparator(name[skip]))
        ++skip;
    return WithTrailingSeparator(folder) + name.substr(skip);
}

} // namespace Paths
