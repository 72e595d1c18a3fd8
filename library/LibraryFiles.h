// Copies of library files: the empty library that new libraries start from, and a file
// copy that never leaves a half-written file at the target.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>

// Told the bytes copied so far out of the whole size as a copy runs.
using LibraryCopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// Copies source to target through a temporary file beside the target, flushed to the
// disk and renamed over it: the old target stays whole until the copy is complete, and a
// failed copy leaves no temporary file. The new file gets mode 0644. Error (when given)
// says why a copy failed.
bool CopyLibraryFile(const wxString& source, const wxString& target, const LibraryCopyProgress& progress = {},
                     wxString* error = nullptr);

// The empty library in the program folder, made when the program is built.
wxString GetEmptySongLibraryTemplatePath();

// A new empty library at target: a copy of the empty library of the program folder
// (see CopyLibraryFile). False when that file is missing or the copy fails.
bool CopyEmptySongLibrary(const wxString& target, wxString* error = nullptr);

// For tests: called before each block written by CopyLibraryFile and by the backups with
// the bytes written so far; returning true makes that write fail. Empty turns it off.
void SetLibraryWriteFaultForTests(std::function<bool(uint64_t written)> fault);
bool LibraryWriteFaultNow(uint64_t written);
