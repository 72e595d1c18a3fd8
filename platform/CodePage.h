// The ANSI code page of files written by the Windows program is Windows-1252; every
// conversion between its bytes and text goes through these two functions.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

// Bytes in Windows-1252 to text. The five unassigned bytes map to the same code points
// (as the Windows conversion does), so no byte is ever lost.
wxString DecodeWindows1252(std::string_view bytes);

// Text to Windows-1252 bytes; characters outside the code page become '?'.
std::string EncodeWindows1252(const wxString& text);

// True when the bytes are well-formed UTF-8 in the strict sense: no overlong form (so no
// encoded NUL), no surrogate, nothing above U+10FFFF and no sequence cut off at the end.
// The framework's decoder is looser, so bytes from outside are checked here first.
bool IsStrictUtf8(std::string_view bytes);

// UTF-8 bytes from outside to text: each byte that starts no well-formed sequence becomes
// U+FFFD, the rest is kept (one bad byte never loses the whole text).
wxString DecodeUtf8Lossy(std::string_view bytes);

// The text of a plain text file whatever wrote it: UTF-16 (either byte order) after its
// mark, UTF-8 with or without its mark when the bytes are strict UTF-8, else Windows-1252.
// An unpaired surrogate becomes U+FFFD; an odd last byte of UTF-16 is dropped.
wxString DecodeTextFileBytes(std::string_view bytes);
