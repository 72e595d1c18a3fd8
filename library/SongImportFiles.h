// What the song imports need of song files before the import engine reads them: a
// dropped or downloaded file waited for until its writer is done, and the text of a
// text cue's file.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string_view>

// Waits for a file that another program is still writing: up to 100 more looks, 50 ms
// apart, for it to exist (false when it never does), then up to 40 more steps of 50 ms
// until its size and modification time stay the same over one step. The import goes on
// after the last step either way. The sleep is the system's unless one is given.
bool WaitForSongFile(const wxString& path, const std::function<void(int ms)>& sleep = {});

// The text of a ".txt" song file's first 10,000 bytes: UTF-16 by its byte-order mark,
// else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
wxString DecodeSongText(std::string_view bytes);
// Reads the file and decodes it so; false for an empty or unreadable file.
bool ReadSongTextFile(const wxString& path, wxString& text);
