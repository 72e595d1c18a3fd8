// Song text files: reading and writing their lines in every encoding the program meets,
// and the line rules of the program's own format and of ChordPro.
#pragma once

#include <wx/ffile.h>
#include <wx/string.h>

// An open song text file, read whole and handed out line by line.
// A file that starts with the UTF-16 mark (FF FE) is UTF-16 little-endian; any other is
// UTF-8 (a UTF-8 mark is passed over) when its bytes are valid UTF-8, else Windows-1252.
class CSongTextReader {
public:
    // False when the file cannot be read.
    bool Open(const wxString& path);
    // Reads bytes already in memory.
    void SetBytes(const std::string& bytes);

    bool IsWide() const { return m_wide; }
    // The next line with its line end; empty at the end of the file.
    wxString ReadLine();
    // Back to the first line.
    void Rewind() { m_position = 0; }

private:
    void ReplaceNuls();

    wxString m_text;
    size_t m_position = 0;
    bool m_wide = false;
};

// A song text file being written: UTF-16 little-endian after its mark when unicode is
// set, UTF-8 without a mark otherwise. Line ends are written as the texts give them.
class CSongTextWriter {
public:
    // Creates (replaces) the file; false when it cannot be created.
    bool Open(const wxString& path, bool unicode);
    // False when a write failed (a full disk, a closed file).
    bool Write(const wxString& text);
    // False when the last bytes could not be written.
    bool Close();
    bool IsOpen() const { return m_file.IsOpened(); }

private:
    wxFFile m_file;
    bool m_unicode = false;
};

// Line classes of the program's own format: 0 lyric line, 1 title, 2 author,
// 3 copyright, 4 song id, 5 CCLI, 6 hymnal, 7 notes, 8 themes, 9 play order, 15 groups,
// 16 cue name, 20 + type a stanza heading. A key line becomes its value; a blank line
// becomes empty.
int ClassifyOwnTextLine(wxString& line);
// The stripped line is a heading of the word: longer than the word and one character,
// ending with ":", beginning with the word (without case).
bool MatchesHeadingWord(const wxString& stripped, const wxString& word);
// Removes every "[...]" group (to the end of the line when unclosed).
void RemoveChordBrackets(wxString& line);

// Classification codes.
enum : int {
    LINE_LYRIC = 0, LINE_TITLE = 1, LINE_AUTHOR = 2, LINE_COPYRIGHT = 3, LINE_SONG_ID = 4, LINE_CCLI = 5,
    LINE_HYMNAL = 6, LINE_NOTES = 7, LINE_THEMES = 8, LINE_PLAY_ORDER = 9, LINE_MISC = 14, LINE_GROUPS = 15,
    LINE_CUE_NAME = 16, LINE_HEADING = 20,
};

namespace songtext {
// The text without blanks, line feeds, carriage returns, tabs and form feeds.
wxString WithoutBlanks(const wxString& text);
bool StartsNoCase(const wxString& text, const wxString& word);
// The same for a word of plain ASCII letters.
bool StartsNoCase(const wxString& text, const char* word);
// Display names of the stanza types 0 to 11 in the interface language, as they stand and
// with their blanks removed.
const wxString& StanzaName(int type);
const wxString& StanzaNameWithoutBlanks(int type);
// The line without its line feeds and carriage returns, after its first ":" (the whole
// line without one), leading white space removed.
wxString KeyText(const wxString& line);
wxString WithoutLineEnds(const wxString& line);
} // namespace songtext
