// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in
// the target's folder, is flushed to the disk and then renamed over the target, so the
// old contents stay intact until the new ones are complete.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

// Reads the file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const wxString& path, std::string& bytes);

// Replaces the file with bytes. The folder must exist. A new file gets the usual
// permissions (0666 less the umask), a replaced one keeps its own. On failure the old
// file is untouched, no temporary file is left and error (when given) says why.
bool WriteFileAtomically(const wxString& path, std::string_view bytes, wxString* error = nullptr);
