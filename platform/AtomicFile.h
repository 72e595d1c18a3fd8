// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in
// the target's folder, is flushed to the disk and then renamed over the target, so the
// old contents stay intact until the new ones are complete.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads the file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const wxString& path, std::string& bytes);

// Reads up to `most` bytes of a file into `to`: the bytes read, 0 at the end of the file,
// below 0 when the read failed.
using FilePieceReader = std::function<ptrdiff_t(char* to, size_t most)>;
// Opens the file and hands `use` a reader of it, for a file read a piece at a time; false
// when the file cannot be opened, else what `use` says.
bool ReadFileInPieces(const wxString& path, const std::function<bool(const FilePieceReader&)>& use);

// Replaces the file with bytes. The folder must exist. A new file gets the usual
// permissions (0666 less the umask), a replaced one keeps its own mode and owner.
// - A symbolic link is followed: the file it finally names is replaced, the link stays.
// - A read-only file (no write permission in its mode for its owner or for anyone, or
//   one this process may not write) is refused, as is anything but a regular file.
// - The temporary file is ".<name>.cantivo-tmp-XXXXXX" beside the target. Temporary
//   files of that name left by saves that were killed are removed by the next save of
//   the same file that gets its contents onto the disk; files of other names, and those
//   of saves still under way, are never touched.
// On failure the old file is untouched, no temporary file is left and error (when
// given) says why.
bool WriteFileAtomically(const wxString& path, std::string_view bytes, wxString* error = nullptr);

// Takes the next piece of a file's contents; false once a write failed (the pieces after
// it are dropped).
using FileSink = std::function<bool(std::string_view)>;

// WriteFileAtomically with the contents handed to the sink piece by piece while they are
// made, so a large file needs no copy of it whole in memory. produce returns false to
// give the save up; then, as when a piece could not be written or produce throws (the
// exception is passed on), the old file is untouched and no temporary file is left.
bool WriteFileAtomicallyInPieces(const wxString& path, const std::function<bool(const FileSink&)>& produce,
                                 wxString* error = nullptr);

// False, with the reason in error, when WriteFileAtomically would refuse path whatever
// the bytes: a read-only file, one that is not a regular file, a loop of links, a
// missing folder. Lets a caller that holds changes back say so when they are made.
bool CanReplaceFile(const wxString& path, wxString* error = nullptr);

// Removes, from the folder, the temporary files of every target in it that no save holds
// any more (left by saves that were killed).
void RemoveLeftoverTemporaryFiles(const wxString& folder);

// Removes the temporary files of the one target path that no save holds any more, so a
// save killed midway leaves nothing for good beside a file that is not saved again.
void RemoveLeftoverTemporaryFilesOf(const wxString& path);

// The same for the temporary files of other writers that follow that rule (locked while
// written, "." + target name + marker + six random characters, as mkstemp makes them):
// those no writer holds go, with the files named after them plus one of the companion
// suffixes (a database's "-journal"); a companion whose temporary file is gone goes too.
void RemoveUnheldTemporaryFiles(const wxString& folder, std::string_view marker,
                                const std::vector<std::string_view>& companions = {});

// The start of the names of the temporary files written for path (no folder).
std::string AtomicTempNamePrefix(const wxString& path);
