// Copies of library files: the empty library that new libraries start from, and a file
// copy that never leaves a half-written file at the target.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>

// Told the bytes copied so far out of the whole size as a copy runs.
using LibraryCopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// Copies source to target through a temporary file beside the target, flushed to the
// disk and renamed over it: the old target stays whole until the copy is complete, and a
// failed copy leaves no temporary file. The new file gets mode 0644. Error (when given)
// says why a copy failed. beforeReplace (when given) runs once the copy is complete on
// the disk, just before it replaces the target.
bool CopyLibraryFile(const wxString& source, const wxString& target, const LibraryCopyProgress& progress = {},
                     wxString* error = nullptr, const std::function<void()>& beforeReplace = {});

// The temporary files of the copies (".<target name>.cantivo-copy-XXXXXX", locked while
// written, with a database copy's "-journal"). A copy killed midway (kill -9, power loss)
// leaves them: each copy into a folder removes those of its folder that no copy holds,
// as does RemoveLibraryCopyLeftovers.
inline constexpr char kLibraryCopyMarker[] = ".cantivo-copy-";
void RemoveLibraryCopyLeftovers(const wxString& folder);
// Makes and locks the temporary file of a copy to target (after the clean-up above); its
// descriptor, or -1 with errno set. temp receives its path.
int MakeLibraryCopyFile(const wxString& target, std::string& temp);

// The empty library in the program folder, made when the program is built.
wxString GetEmptySongLibraryTemplatePath();

// A new empty library at target: a copy of the empty library of the program folder
// (see CopyLibraryFile). False when that file is missing or the copy fails.
bool CopyEmptySongLibrary(const wxString& target, wxString* error = nullptr);

// For tests: called before each block written by CopyLibraryFile and by the backups with
// the bytes written so far; returning true makes that write fail. Empty turns it off.
void SetLibraryWriteFaultForTests(std::function<bool(uint64_t written)> fault);
bool LibraryWriteFaultNow(uint64_t written);
