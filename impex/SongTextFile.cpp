/*
 * Reads and writes song text files and converts between them and the library. CSongTextReader
 * decodes a whole file once and then hands out lines; ImportChordProFile classifies each line,
 * either as the program's own format or as ChordPro, collects a draft and stores it at the next
 * title or the end. WriteSongsAsText goes the other way, from a library record through
 * CSongTextWriter, in headings and keys that ClassifyOwnTextLine can read back. Heading words
 * follow the interface language, so the names are cached per language module.
 */
#include "impex/SongTextFile.h"

#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/SongDraft.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "platform/StringTable.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace songtext {

// Removes blanks anywhere, not just at the ends, so "Song ID:" and "SongID:" compare alike.
wxString WithoutBlanks(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
    return out;
}

bool StartsNoCase(const wxString& text, const wxString& word)
{
    // This check lets the loop advance the text iterator without testing for its end. An empty
    // word matches any text.
    if (text.length() < word.length()) return false;
    auto t = text.begin();
    for (wxUniChar c : word) {
        if (wxTolower(*t) != wxTolower(c)) return false;
        ++t;
    }
    return true;
}

// For ASCII words. The length is not known beforehand, so the end of the text is tested at each
// step.
bool StartsNoCase(const wxString& text, const char* word)
{
    auto t = text.begin();
    for (; *word; ++word, ++t) {
        if (t == text.end()) return false;
        const wxUniChar c = *t;
        // The ASCII test must come first: other characters do not fit the char that tolower gets.
        // A text character outside ASCII therefore means no match.
        if (!c.IsAscii() || std::tolower(static_cast<unsigned char>(char(c))) !=
                                std::tolower(static_cast<unsigned char>(*word)))
            return false;
    }
    return true;
}

namespace {

// For the stanza types 0 to 11: the name as shown, and without blanks for comparing with stripped
// lines.
struct StanzaNames {
    wxString module;
    wxString names[12];
    wxString stripped[12];
};

// The names follow the interface language; they are read again when it changes.
const StanzaNames& CurrentStanzaNames()
{
    static StanzaNames cache;
    static bool filled = false;
    const wxString module = StringTable::CurrentModuleName();
    // The cached module name starts out empty and could equal the current one, so filled is needed
    // to force the first read.
    if (!filled || module != cache.module) {
        cache.module = module;
        for (int type = 0; type < 12; ++type) {
            cache.names[type] = GetStanzaTypeName(type);
            cache.stripped[type] = WithoutBlanks(cache.names[type]);
        }
        filled = true;
    }
    return cache;
}

} // namespace

// The type must be 0 to 11, as the index is not checked. The reference points into the cache,
// whose text changes with the interface language.
const wxString& StanzaName(int type) { return CurrentStanzaNames().names[type]; }

const wxString& StanzaNameWithoutBlanks(int type) { return CurrentStanzaNames().stripped[type]; }

wxString WithoutLineEnds(const wxString& line)
{
    wxString out;
    out.reserve(line.length());
    for (wxUniChar c : line)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

// Cuts at the first colon only: "Title: Grace: a song" gives "Grace: a song". Without a colon the
// whole text stays. Blanks at the end are kept.
wxString KeyText(const wxString& line)
{
    wxString text = WithoutLineEnds(line);
    const int colon = text.Find(':');
    if (colon != wxNOT_FOUND) text = text.Mid(size_t(colon) + 1);
    return text.Trim(false);
}

} // namespace songtext

using namespace songtext;

namespace {

// Windows-1252 at 0x80..0x9F; the other bytes are their own code points.
const wchar_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                 0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

wxString FromUtf16Le(const std::string& bytes, size_t start)
{
    std::wstring out;
    out.reserve((bytes.size() - start) / 2);
    // Reads two bytes at a time, low byte first; a single byte left over at the end is ignored.
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = uint8_t(bytes[i]) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        // A high surrogate is joined with the next unit if that exists and is a low one; otherwise
        // it is passed on alone.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = uint8_t(bytes[i + 2]) | (uint32_t(uint8_t(bytes[i + 3])) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out += wchar_t(unit);
    }
    return wxString(out);
}

// One character per byte, and no byte is refused, so this serves as the last resort of SetBytes.
wxString FromCp1252(const char* data, size_t size)
{
    std::wstring out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = uint8_t(data[i]);
        // Byte 0x85 reads entry 5 of the table, while 0xE9 stays 0xE9.
        out += b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : wchar_t(b);
    }
    return wxString(out);
}

// The reverse of FromUtf16Le, low byte first and without a byte order mark, which the writer puts
// out when it opens the file.
void AppendUtf16Le(std::string& out, const wxString& text)
{
    auto unit = [&out](uint32_t u) {
        out += char(u & 0xFF);
        out += char((u >> 8) & 0xFF);
    };
    for (wxUniChar c : text) {
        const uint32_t v = c.GetValue();
        if (v >= 0x10000) {
            // 0x1F600 less 0x10000 is 0xF600: the upper bits give 0xD83D, the lower ten bits
            // 0xDE00.
            unit(0xD800 + ((v - 0x10000) >> 10));
            unit(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            unit(v);
        }
    }
}

} // namespace

bool CSongTextReader::Open(const wxString& path)
{
    // A file that cannot be read is the caller's to report.
    wxLogNull quiet;
    wxFFile file;
    // Binary mode keeps the bytes as they are; a translation of line ends would damage UTF-16
    // text.
    if (!file.Open(path, "rb")) return false;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const size_t n = file.Read(buffer, sizeof buffer);
        bytes.append(buffer, n);
        // A short read means the end of the file or an error; the Error test after the loop tells
        // which. After a failure the text of the reader is left as it was.
        if (n < sizeof buffer) break;
    }
    if (file.Error()) return false;
    SetBytes(bytes);
    return true;
}

// Chooses the encoding from the bytes: the mark FF FE means UTF-16, a UTF-8 mark is skipped, and
// text without a mark is tried as UTF-8 first. The UTF-8 attempt has to come before the code page,
// since any bytes can be read as the latter.
void CSongTextReader::SetBytes(const std::string& bytes)
{
    m_position = 0;
    m_wide = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
    if (m_wide) {
        m_text = FromUtf16Le(bytes, 2);
        ReplaceNuls();
        return;
    }
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const char* data = bytes.data() + start;
    const size_t size = bytes.size() - start;
    // FromUTF8 gives an empty string for invalid input. The size test below keeps a file that
    // really is empty from counting as invalid.
    m_text = wxString::FromUTF8(data, size);
    // Text that is no valid UTF-8 was written by an older version in the Windows code page.
    if (m_text.empty() && size > 0) m_text = FromCp1252(data, size);
    ReplaceNuls();
}

void CSongTextReader::ReplaceNuls()
{
    // A zero character inside a title or a line would cut it wherever the text is handed
    // on as a C string (the library, the cue document): it reads as a blank.
    if (m_text.find(wxUniChar(0)) == wxString::npos) return;
    std::wstring text = m_text.ToStdWstring();
    std::replace(text.begin(), text.end(), L'\0', L' ');
    m_text = wxString(text);
}

// The line keeps its "\n", and a "\r" before it. A blank line is therefore not empty, and an empty
// result means the end of the text; the loops of the importers depend on this.
wxString CSongTextReader::ReadLine()
{
    if (m_position >= m_text.length()) return wxString();
    const size_t end = m_text.find('\n', m_position);
    const size_t next = end == wxString::npos ? m_text.length() : end + 1;
    wxString line = m_text.substr(m_position, next - m_position);
    m_position = next;
    return line;
}

bool CSongTextWriter::Open(const wxString& path, bool unicode)
{
    m_unicode = unicode;
    wxLogNull quiet;
    if (!m_file.Open(path, "wb")) return false;
    // The mark by which SetBytes recognises UTF-16. A UTF-8 file gets none and is recognised by
    // its content.
    if (unicode) return m_file.Write("\xFF\xFE", 2) == 2;
    return true;
}

bool CSongTextWriter::Write(const wxString& text)
{
    if (!m_file.IsOpened()) return false;
    wxLogNull quiet;
    std::string bytes;
    if (m_unicode) {
        AppendUtf16Le(bytes, text);
    } else {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        bytes.assign(utf8.data(), utf8.length());
    }
    // A short count catches a write that was only partly done, for example on a full disk.
    return m_file.Write(bytes.data(), bytes.size()) == bytes.size() && !m_file.Error();
}

bool CSongTextWriter::Close()
{
    if (!m_file.IsOpened()) return false;
    wxLogNull quiet;
    // Flushing first brings out errors of data still in the buffer. Close stands on the left of
    // the && so that the file is closed even if the flush failed.
    const bool flushed = m_file.Flush();
    return m_file.Close() && flushed;
}

bool MatchesHeadingWord(const wxString& stripped, const wxString& word)
{
    // At least one character must stand between the word and the final colon: "coro1:" matches,
    // "coro:" does not.
    return stripped.length() > word.length() + 1 && stripped.Last() == ':' && StartsNoCase(stripped, word);
}

void RemoveChordBrackets(wxString& line)
{
    size_t at = 0;
    // The position is not moved on after an erase, so brackets side by side go too: "[G][D]A"
    // becomes "A". A bracket that is never closed takes the rest of the line with it.
    while ((at = line.find('[', at)) != wxString::npos) {
        const size_t close = line.find(']', at);
        line.erase(at, close == wxString::npos ? wxString::npos : close - at + 1);
    }
}

// Tries the stanza names of the interface language, then fixed Spanish words, then the keys. The
// line is changed for key lines, which keep just their value, and for blank ones, which become
// empty; headings and lyric lines stay whole.
int ClassifyOwnTextLine(wxString& line)
{
    const wxString stripped = WithoutBlanks(line);
    if (stripped.empty()) {
        line.clear();
        return LINE_LYRIC;
    }
    const StanzaNames& names = CurrentStanzaNames();
    for (int type = 0; type <= 11; ++type) {
        const wxString& name = names.stripped[type];
        // An empty name has to be skipped, because it would match any line.
        if (name.empty() || !StartsNoCase(stripped, name)) continue;
        const size_t colon = stripped.find(':', name.length());
        // A line that begins with a stanza name but has no colon is lyric text at once, without a
        // look at the later tables. With English names "Verse 2:" is a heading and "Verse by
        // verse" is not.
        if (colon == wxString::npos) return LINE_LYRIC;
        // Only digits may stand between name and colon, so "Chorus of praise: sing" stays lyric
        // text.
        for (size_t i = name.length(); i < colon; ++i)
            if (!wxIsdigit(stripped[i])) return LINE_LYRIC;
        return LINE_HEADING + type;
    }
    static const struct {
        const char* word;
        int code;
    } spanish[] = {{"verso", 20}, {"Estribillo", 20}, {"coro", 21}, {"pre", 24}};
    for (const auto& s : spanish)
        if (MatchesHeadingWord(stripped, s.word)) return s.code;
    static const struct {
        const char* key;
        int code;
    } keys[] = {{"ccli:", LINE_CCLI},         {"title:", LINE_TITLE},     {"notes:", LINE_NOTES},
                {"author:", LINE_AUTHOR},     {"songid:", LINE_SONG_ID},  {"hymnal:", LINE_HYMNAL},
                {"themes:", LINE_THEMES},     {"groups:", LINE_GROUPS},   {"cuename:", LINE_CUE_NAME},
                {"copyright:", LINE_COPYRIGHT}, {"playorder:", LINE_PLAY_ORDER}};
    for (const auto& k : keys) {
        if (StartsNoCase(stripped, k.key)) {
            // The value is taken from the line itself, since the stripped form has lost the blanks
            // between its words.
            line = KeyText(line);
            return k.code;
        }
    }
    return LINE_LYRIC;
}

namespace {

// The directive or line class of one ChordPro line; value receives a field's text or the
// text a new stanza starts with. -1: nothing to do for the line.
int ClassifyChordProLine(wxString line, bool inStanzas, wxString& value)
{
    // Trimming also takes off the line end, so it is added again to lyric lines further down.
    line.Trim(true).Trim(false);
    // The braces must enclose the whole line; a directive amid other text is treated as lyric
    // text.
    if (line.length() >= 2 && line[0] == '{' && line.Last() == '}') {
        const wxString inner = line.Mid(1, line.length() - 2);
        auto rest = [&](size_t from) { return wxString(inner.Mid(from)).Trim(true).Trim(false); };
        if (StartsNoCase(inner, "t:")) {
            value = rest(2);
            return LINE_TITLE;
        }
        // Needs text behind the key, so an empty "{title:}" is skipped, while the short "{t:}"
        // gives an empty title.
        if (inner.length() > 6 && StartsNoCase(inner, "title:")) {
            value = rest(6);
            return LINE_TITLE;
        }
        if (inner.length() > 11 && StartsNoCase(inner, "copyright1:")) {
            value = rest(11);
            return LINE_COPYRIGHT;
        }
        if (inner.length() > 15 && StartsNoCase(inner, "copyright3:CCLI")) {
            value = rest(15);
            return LINE_CCLI;
        }
        // The standard's meta-data directives: the song's writers, its copyright and
        // number. Its key and its chords have no place in a song of the library.
        for (const char* writer : {"artist:", "composer:", "lyricist:"}) {
            if (StartsNoCase(inner, writer)) {
                value = rest(strlen(writer));
                // An empty directive is skipped, so it cannot wipe out a value read before.
                return value.empty() ? -1 : LINE_AUTHOR;
            }
        }
        if (StartsNoCase(inner, "copyright:")) {
            value = rest(10);
            return value.empty() ? -1 : LINE_COPYRIGHT;
        }
        if (StartsNoCase(inner, "ccli:")) {
            value = rest(5);
            return value.empty() ? -1 : LINE_CCLI;
        }
        if (inner.CmpNoCase("soc") == 0 || inner.CmpNoCase("start_of_chorus") == 0) return LINE_HEADING + 1;
        // The end of a chorus opens a new stanza of type 0, so that lines after it do not run into
        // the chorus. If none follow, closeStanza drops it.
        if (inner.CmpNoCase("eoc") == 0 || inner.CmpNoCase("end_of_chorus") == 0) return LINE_HEADING;
        return -1;
    }
    if (line.length() >= 2) {
        RemoveChordBrackets(line);
        // Trimmed again because removed chords can leave blanks at the ends. A line of nothing but
        // chords becomes empty here.
        line.Trim(true).Trim(false);
    }
    // Every lyric line keeps its line end, a one-character line too.
    if (!line.empty()) line += "\n";
    value = line;
    // A blank line ends the stanza by opening a new, empty one.
    if (line.empty()) return LINE_HEADING;
    // Before the first stanza a lyric line opens one itself and hands over its text through value.
    return inStanzas ? LINE_LYRIC : LINE_HEADING;
}

} // namespace

// Reads both ChordPro files and the program's own text; Kind decides. State 0 is before the first
// title, 1 between title and first stanza, 2 inside the stanzas. A title in state 2 stores the
// song read so far.
void CImportExportEngine::ImportChordProFile(CSongTextReader& file, CImportRun& run)
{
    const bool chordPro = Kind == IMPEX_CHORDPRO;
    CSongDraft song;
    int state = 0;
    bool failed = false;
    // The number of the last closed chorus of this song, for "(Chorus)" lines; 0 while there is
    // none.
    int lastChorus = 0;
    DraftStoreOptions options;
    options.playOrder = chordPro ? DraftPlayOrder::FileOrGenerated : DraftPlayOrder::FileText;

    auto closeStanza = [&]() {
        if (!song.current) return;
        const CStanza& stanza = *song.current;
        // Blank lines and directives side by side make no empty verses of a ChordPro song.
        if (chordPro && stanza.text.empty()) {
            song.current.reset();
            return;
        }
        // The stanza got its number from this counter when it was opened, and the counter moves on
        // only now. A ChordPro stanza dropped above as empty thus leaves no gap in the numbers.
        ++song.counters[stanza.type];
        song.generatedPlayOrder += PlayOrderEntry(stanza.type, stanza.number);
        if (stanza.type == 1) lastChorus = stanza.number;
        // Must come last: stanza refers to song.current, and its type and number are read in the
        // lines before.
        song.FlushCurrent();
    };
    // Stores the pending song; false when reading stops.
    auto store = [&](bool atEnd) {
        // Nothing usable was found in the file: its first line becomes the title, and if that is
        // blank "Untitled" does. An empty file takes this way too.
        if (atEnd && song.title.empty() && !song.current && song.stanzas.empty()) {
            file.Rewind();
            wxString first = file.ReadLine();
            // Called for its effect on the line, which loses a key such as "Notes:"; the code is
            // not needed.
            ClassifyOwnTextLine(first);
            song.title = WithoutLineEnds(first).Trim(true).Left(255);
            if (song.title.empty()) song.title = "Untitled";
        }
        // The last stanza of a ChordPro song is part of its play order too.
        if (chordPro) closeStanza();
        // After one failure no further song is stored, though reading goes on until the end or a
        // stop.
        if (!failed && StoreSongDraft(*this, run, song, options) == DraftStored::Failed) failed = true;
        song.Reset();
        // Chorus numbers belong to one song; without this "(Chorus)" in the next song could point
        // to a chorus of this one.
        lastChorus = 0;
        return !run.IsStopped();
    };

    for (wxString line = file.ReadLine(); !line.empty(); line = file.ReadLine()) {
        int code;
        wxString value;
        if (chordPro) {
            wxString trimmed(line);
            trimmed.Trim(true).Trim(false);
            if (trimmed.CmpNoCase("(Chorus)") == 0) {
                // A repeat of the chorus adds to the play order but no stanza: after chorus 1 it
                // appends "C1,".
                if (lastChorus > 0) song.generatedPlayOrder += wxString::Format("C%d,", lastChorus);
                continue;
            }
            code = ClassifyChordProLine(line, state == 2, value);
            if (code < 0) continue;
        } else {
            // The classifier shortens the line in place, so value must be copied after the call.
            code = ClassifyOwnTextLine(line);
            value = line;
        }
        if (code == LINE_LYRIC) {
            if (state == 2 && !value.empty() && song.current) song.current->text += value;
            continue;
        }
        if (code == LINE_TITLE) {
            // In state 0 nothing is reset, so ChordPro fields that stood before the title stay
            // with the song.
            if (state == 2 && !store(false)) return;
            song.title = value.Left(255);
            state = 1;
            continue;
        }
        if (code >= LINE_HEADING && code <= LINE_HEADING + 11) {
            // Must run before the new stanza reads the counter, or two stanzas of one type would
            // get the same number.
            closeStanza();
            const int type = code - LINE_HEADING;
            // ChordPro hands over the first text line with the code, so it must be kept here. In
            // the other format value is the heading line itself and is left out.
            song.current = CStanza{type, song.counters[type], chordPro ? value : wxString()};
            state = 2;
            continue;
        }
        // ChordPro's meta-data directives may stand before the title too.
        if (state != 1 && !(chordPro && state == 0)) continue;
        // In the program's own format these fields count between the title and the first heading;
        // further down such a line is skipped.
        switch (code) {
        case LINE_AUTHOR:
            // Several writers of a ChordPro song are kept as the library keeps them.
            if (chordPro && !song.author.empty() && song.author != value)
                song.author = (song.author + " | " + value).Left(255);
            else
                song.author = value.Left(255);
            break;
        case LINE_COPYRIGHT: song.copyright = value.Left(255); break;
        case LINE_SONG_ID: song.songId = value.Left(46); break;
        case LINE_CCLI: song.ccli = value.Left(50); break;
        case LINE_HYMNAL: song.hymnal = value.Left(50); break;
        case LINE_NOTES: song.notes = value.Left(255); break;
        case LINE_THEMES: song.themes = value.Left(50); break;
        case LINE_PLAY_ORDER: song.playOrder = value; break;
        case LINE_GROUPS: song.groups = value; break;
        case LINE_CUE_NAME: song.cueName = value; break;
        default: break;
        }
    }
    // No title follows the last song, so it is stored here.
    store(true);
}

// Writes one library record as a text block. False means there is no output file or a write
// failed; a restricted song that is left out still returns true, as it is listed and not an error.
bool CImportExportEngine::WriteSongsAsText(int record)
{
    if (!OutputFile) return false;
    CDbSession& library = TheSongLibrary().SongLibrarySession;
    bool ok = true;
    // Write stands before the && so that later parts are still written after a failure, while ok
    // stays false once it was false.
    auto write = [&](const wxString& text) { ok = OutputFile->Write(text) && ok; };

    CSongExportQuery row;
    row.Open(library, std::string(GetSongExportQuery().utf8_str()) + " WHERE Record=?", {record});
    const bool hasRow = row.MoveFirst();
    if (hasRow && row.CP && !IncludeRestricted) {
        AddRestrictedLine(row.Title, row.SongID);
        return true;
    }
    CLyricItem cue;
    // When the record has a readable cue, play order and stanzas come from it; the library's play
    // order and verse tables serve as the fallback.
    const bool hasCue = ReadCueFromSongRecord(cue, library, record);
    if (hasRow) {
        write("Title: " + row.Title + "\r\n");
        // Written only if it differs from the title, so a reader that finds no such line can take
        // the two as equal.
        if (hasCue && !cue.Title.empty() && cue.Title != row.Title) write("Cue Name: " + cue.Title + "\r\n");
        write("Author: " + row.Author + "\r\n");
        write("Copyright: " + row.Copyright + "\r\n");
        write("CCLI: " + row.CCLI + "\r\n");
        // With Version1 set, the song id, hymnal, notes, groups and play order are all left out.
        if (!Version1) {
            write("Song ID: " + row.SongID + "\r\n");
            write("Hymnal: " + row.Hymnal + "\r\n");
            write("Notes: " + row.Notes + "\r\n");
            std::vector<wxString> groups;
            LoadSongGroupNames(record, groups);
            if (!groups.empty()) {
                wxString joined;
                for (const wxString& name : groups) joined += (joined.empty() ? "" : ", ") + name;
                write("Groups: " + joined + "\r\n");
            }
        }
    }

    if (!Version1) {
        std::vector<wxString> entries;
        auto entry = [](int type, int number) {
            // StanzaName does not check its index, so types outside 0 to 11 go to
            // GetStanzaTypeName. Name and number are joined without a blank.
            return (type >= 0 && type < 12 ? StanzaName(type) : GetStanzaTypeName(type)) + wxString::Format("%d", number);
        };
        if (hasCue) {
            const CVerseArray& slides = cue.Slides;
            for (int i = 0; i < slides.GetSize(); ++i) {
                const CVerse* slide = &slides[i];
                if (slide->SlideType == SlideTitle || slide->IsPlainBlank()) continue;
                if (slide->IsBlankSub1()) {
                    // This blank slide is represented by the slide behind it; as the last slide it
                    // gives no entry.
                    if (i + 1 >= slides.GetSize()) continue;
                    // Moves the loop on to the slide that names the stanza. The following slides
                    // with Sub above 1 are then passed over, so a blank followed by Sub 1, 2 and 3
                    // gives one entry, not three.
                    slide = &slides[++i];
                    entries.push_back(entry(slide->SlideType, slide->Number));
                    while (i + 1 < slides.GetSize() && slides[i + 1].Sub > 1) ++i;
                    continue;
                }
                entries.push_back(entry(slide->SlideType, slide->Number));
            }
        } else {
            CPlayOrderQuery order;
            // The order lies in POrder, so the rows must be sorted by it; the order of rows in the
            // table is not reliable.
            order.Open(library, std::string(GetPlayOrderQuery().utf8_str()) + " WHERE Record=? ORDER BY POrder ASC",
                       {record});
            for (bool more = order.MoveFirst(); more; more = order.MoveNext())
                entries.push_back(entry(order.Type, order.Number));
        }
        if (!entries.empty()) {
            wxString line = "PlayOrder: ";
            for (size_t i = 0; i < entries.size(); ++i) line += (i ? ", " : "") + entries[i];
            write(line + "\r\n");
        }
    }

    auto stanza = [&](int type, int number, const wxString& text) {
        // Title and blank slides have no text of the song and get no block.
        if (type == SlideTitle || type == SlideBlank) return;
        // Name, number and colon form the heading that ClassifyOwnTextLine expects. The name is in
        // the current interface language, so reading the file back relies on the same language,
        // apart from the Spanish words known there.
        write(wxString::Format("\r\n%s %d:\r\n%s\r\n", GetStanzaTypeName(type), number, text));
    };
    if (hasCue) {
        for (const CVerse10WithText& content : cue.Content) stanza(content.SlideType, content.Number, content.Text);
    } else {
        CVerseQuery verses;
        verses.Open(library, std::string(GetVersesQuery().utf8_str()) + " WHERE Record=?", {record});
        for (bool more = verses.MoveFirst(); more; more = verses.MoveNext())
            stanza(verses.Type, verses.Number, verses.Text);
    }
    // A blank line closes the block and sets it off from the next song; ClassifyOwnTextLine turns
    // it into an empty lyric line, which the import ignores.
    write("\r\n");
    return ok;
}
