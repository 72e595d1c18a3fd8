// The two text forms of songs from the song-search service: plain lyric text (".txt")
// with a licence footer, and USR files of keyed lines. One classifier knows the section
// words of these files and of a few older lyric formats, in English and Spanish.
#pragma once

#include <wx/string.h>

#include <vector>

// On while the song-search download imports a song it fetched; the user's own imports
// turn it off. While off, the fifth- and fourth-last lines of a plain lyric text are
// its copyright and author lines.
extern bool SongSearchDownloadMode;

// Code of a line (see the codes of ClassifyOwnTextLine, and 14 for a "Miscellaneous"
// section) given the code of the line before; the line may lose its key or heading word.
int ClassifyPlainTextLine(wxString& line, int previousCode);
bool StartsWithNoCase(const wxString& text, const wxString& word);
// The first index at or after start whose character is no blank, line end, tab, form
// feed or digit; -1 when there is none.
int FindTextAfterHeading(const wxString& line, int start);
// Removes the heading word of that length and the number behind it.
void CutHeadingWord(wxString& line, int wordLength);

// The footer of a plain lyric text as the service exports it: "CCLI Song # n", the
// authors, the copyright holders (the first with the sign), the licence sentence and
// "CCLI License # n", each optional but the first line with the sign or a CCLI line.
struct SongServiceFooter {
    // Index of its first line; npos when the file has none.
    size_t start = wxString::npos;
    // Several authors and several holders are joined by " | ", as the song library keeps them.
    wxString author, copyright, ccli;
    // The lines after the CCLI line, each ended by a line feed.
    wxString licence;
};
SongServiceFooter FindSongServiceFooter(const std::vector<wxString>& lines);
