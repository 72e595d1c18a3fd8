// One path layer for the whole program. Paths of this machine are POSIX paths, but
// stored files written on Windows carry backslashes, drive letters ("C:\Media\a.jpg")
// and network shares ("\\server\share\a.jpg"); every function here reads both forms.
// Paths the program writes use '/'.
#pragma once

#include <wx/string.h>

namespace Paths {

// '/' or '\'.
bool IsSeparator(wxUniChar c);
// Every '\' turned into '/'.
wxString ToForwardSlashes(const wxString& path);

// "X:" at the start, X a letter.
bool HasDriveLetter(const wxString& path);
// "\\server\share" or "//server/share".
bool IsUncPath(const wxString& path);
// A POSIX absolute path ("/x"), a drive path ("X:\x", "X:/x") or a network share.
bool IsAbsolute(const wxString& path);
// A file path rather than a web address: a drive letter (second character ':'), a POSIX
// absolute path or a network share.
bool IsLocalPath(const wxString& path);
// A web address: a scheme of two or more letters followed by "://" ("http://...").
bool IsWebAddress(const wxString& path);

// Position where the file name starts: behind the last separator, or behind "X:".
size_t NameStart(const wxString& path);
// The folder part, up to and including its last separator; empty when there is none.
wxString FolderOf(const wxString& path);
// The file-name part (name and extension).
wxString FileNameOf(const wxString& path);
// The extension of the file-name part from its last '.' on, the dot included; empty
// when the name has no '.'.
wxString ExtensionOf(const wxString& path);
// The path without the extension of its file-name part.
wxString StripExtension(const wxString& path);

bool EndsWithSeparator(const wxString& path);
// A '/' appended unless the text is empty or already ends with a separator.
wxString WithTrailingSeparator(const wxString& path);
// Trailing separators removed, but a root ("/", "X:\") stays whole.
wxString WithoutTrailingSeparator(const wxString& path);
// Folder and name joined by exactly one separator (the folder's own when it has one).
wxString Join(const wxString& folder, const wxString& name);

} // namespace Paths
