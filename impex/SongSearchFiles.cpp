/*
 * Turns the plain lyric text and the USR files of the song-search service into song drafts and
 * hands them to StoreSongDraft. ClassifyPlainTextLine is the shared core: it gives a line a code
 * and strips its key or heading word, and its callers pass back the code of the line before. The
 * text import runs these codes through a small state machine, after FindSongServiceFooter has cut
 * off the footer when SongSearchDownloadMode is off. The USR import reads twelve lines by position
 * and uses the classifier for the field names.
 */
#include "impex/SongSearchFiles.h"

#include "base/GlobalHelpers.h"
#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/SongDraft.h"
#include "impex/SongTextFile.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"

#include <cstring>
#include <vector>

using namespace songtext;

bool SongSearchDownloadMode = true;

bool StartsWithNoCase(const wxString& text, const wxString& word) { return StartsNoCase(text, word); }

namespace {
// String literals bind to this overload, so the tables below are compared without building a
// wxString per entry. It matches ASCII words; a word with an accent has to go through the wxString
// overload.
bool StartsWithNoCase(const wxString& text, const char* word) { return StartsNoCase(text, word); }
} // namespace

// Digits are skipped along with blanks because a section number may follow the word. A start
// behind the end of the line runs no loop and gives -1, so callers need no length check.
int FindTextAfterHeading(const wxString& line, int start)
{
    if (start < 0) return -1;
    for (size_t i = size_t(start); i < line.length(); ++i) {
        const wxUniChar c = line[i];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f' && !wxIsdigit(c)) return int(i);
    }
    return -1;
}

// The search starts one character behind the word, so a colon or blank directly after it is passed
// over unseen. "Verse 1 Amazing" with length 5 starts at index 6, skips "1" and the blank and
// leaves "Amazing"; a line with nothing behind the number becomes empty.
void CutHeadingWord(wxString& line, int wordLength)
{
    const int at = FindTextAfterHeading(line, wordLength + 1);
    if (at > 0)
        line.erase(0, size_t(at));
    else
        line.clear();
}

namespace {

// The line from the text behind a heading on, or emptied.
void KeepTextFrom(wxString& line, int start)
{
    // Unlike CutHeadingWord this starts exactly at the given index, so the caller's number must
    // already include a closing bracket or blank.
    const int at = FindTextAfterHeading(line, start);
    if (at >= 0)
        line.erase(0, size_t(at));
    else
        line.clear();
}

// The code of a line that is only a section word of the service's exports and its
// number ("Pre-Chorus", "Ending 2"); -1 for any other line.
int BareSectionHeading(const wxString& stripped)
{
    // The codes lie in the same number range as the heading codes of the tables in
    // ClassifyPlainTextLine; the importers subtract LINE_HEADING to get the stanza type.
    static const struct {
        const char* word;
        int code;
    } words[] = {{"Pre-Chorus", 24}, {"PreChorus", 24}, {"Ending", 23}, {"Intro", 26},
                 {"Interlude", 31},  {"Refrain", 28},   {"Reprise", 29}};
    for (const auto& w : words) {
        const size_t length = strlen(w.word);
        if (!StartsWithNoCase(stripped, w.word)) continue;
        bool digits = true;
        // Everything behind the word must be a digit, otherwise the line is lyric text: "Ending2"
        // is a heading, "Refrainfromanger" is not. With nothing behind the word the flag stays
        // true.
        for (size_t i = length; i < stripped.length(); ++i) digits &= bool(wxIsdigit(stripped[i]));
        if (digits) return w.code;
    }
    return -1;
}

} // namespace

// The tests run from the most specific to the most general and the first hit decides. On return a
// heading line holds just the text behind its heading, a key line has usually lost its key and
// line end, and a lyric line is unchanged with its line end. A blank line comes back as an empty
// lyric line, which callers tell apart with line.empty().
int ClassifyPlainTextLine(wxString& line, int previousCode)
{
    // Most words are compared with this form, so the blanks inside "CCLI Song #" or "Play Order:"
    // do not matter. The cutting lengths further down still count characters of the line itself.
    const wxString stripped = WithoutBlanks(line);
    if (stripped.empty()) {
        line.clear();
        return LINE_LYRIC;
    }
    int code = -1;
    const wxUniChar copyrightSign(0xA9);
    if (stripped[0] == copyrightSign) {
        code = LINE_COPYRIGHT;
    } else if (stripped.length() >= 2 && stripped[1] == copyrightSign) {
        // One character may stand before the sign; it is removed so that the value begins with the
        // sign.
        code = LINE_COPYRIGHT;
        line.erase(0, 1);
    } else {
        // These marks are compared with the line itself because "(PRE CHORUS" contains a blank.
        // The whole line is dropped, with whatever stands behind the mark.
        static const struct {
            const char* word;
            int code;
        } marks[] = {{"(REFRAIN", 28}, {"(INTERLUDE", 31}, {"(PRE CHORUS", 24}, {"PRE:", 24},
                     {"(INTRO", 26},   {"(REPRISE", 29}};
        for (const auto& m : marks) {
            if (StartsWithNoCase(line, m.word)) {
                line.clear();
                return m.code;
            }
        }
    }
    // Both keys stay in the line here, as the return comes before KeyText. KeyedValue removes them
    // later by their exact text, so a colon inside the value does no harm.
    if (line.Left(10).CmpNoCase("copyright:") == 0) return LINE_COPYRIGHT;
    if (line.Left(7).CmpNoCase("author:") == 0) return LINE_AUTHOR;

    if (code < 0) {
        // The service's own exports head these sections with the bare word (and a
        // number), which the older lyric formats wrote in parentheses.
        const int bare = BareSectionHeading(stripped);
        if (bare >= 0) {
            line.clear();
            return bare;
        }
        // Key leaves the cutting to KeyText at the end, Cut uses CutHeadingWord, From uses
        // KeepTextFrom and Empty drops the line. The length belongs to Cut and From; the other two
        // ignore it.
        enum class After { Key, Cut, From, Empty };
        static const struct {
            const char* prefix;
            int code;
            After after;
            int length;
        } prefixes[] = {
            {"TAG", 25, After::From, 4},        {"(TAG", 25, After::From, 4},     {"Coro", 21, After::Cut, 4},
            {"CCLIS", 5, After::Key, 0},        {"ccli:", 5, After::Key, 0},      {"CCLIL", 4, After::Key, 0},
            {"verse", 20, After::Cut, 5},       {"title:", 1, After::Key, 0},     {"notes:", 7, After::Key, 0},
            {"chorus", 21, After::From, 7},     {"bridge", 22, After::From, 7},   {"author:", 2, After::Key, 0},
            {"songid:", 4, After::Key, 0},      {"hymnal:", 6, After::Key, 0},    {"themes:", 8, After::Key, 0},
            {"(bridge", 22, After::Empty, 0},   {"CHANNEL", 22, After::Empty, 0}, {"(CHANNE", 22, After::Empty, 0},
            {"(ending", 23, After::Empty, 0},   {"copyright:", 3, After::Key, 0}, {"playorder:", 9, After::Key, 0},
            {"Estribillo", 20, After::Cut, 10},
        };
        // The first matching prefix wins, so a longer word that begins like a shorter one would
        // have to stand before it.
        for (const auto& p : prefixes) {
            if (!StartsWithNoCase(stripped, p.prefix)) continue;
            switch (p.after) {
            case After::Key: code = p.code; break;
            case After::Cut: CutHeadingWord(line, p.length); return p.code;
            case After::From: KeepTextFrom(line, p.length); return p.code;
            case After::Empty: line.clear(); return p.code;
            }
            // Reached by Key entries alone, as the other three kinds have returned; it stops the
            // search at the first match.
            break;
        }
        if (previousCode == LINE_COPYRIGHT && !StartsWithNoCase(stripped, "Forusesole")) {
            if (code < 0) code = LINE_AUTHOR;
        } else if (code < 0) {
            // The start index lies behind the closing bracket: "(PRE-CHORUS" has 11 characters,
            // the bracket is at index 11, and the text is looked for from 12 on.
            static const struct {
                const char* prefix;
                int code;
                int from;
            } sections[] = {{"(PRE-CHORUS", 24, 12}, {"(PRECHORUS", 24, 11}, {"Miscellaneous", LINE_MISC, 14},
                            {"(Introduction)", 26, 15}};
            for (const auto& s : sections) {
                if (StartsWithNoCase(stripped, s.prefix)) {
                    KeepTextFrom(line, s.from);
                    return s.code;
                }
            }
            // A short "Misc" shares the code of a song id line; ImportUsrSongFile relies on this
            // to recognise such a field. "Miscellaneous" was caught by the table above and has its
            // own code.
            if (StartsWithNoCase(stripped, "Misc") || StartsWithNoCase(stripped, wxString::FromUTF8("Misceláneo")))
                code = LINE_SONG_ID;
            else
                return LINE_LYRIC;
        }
    }
    // Removes everything up to the first colon. "CCLI Song # 22324" has no colon and stays whole,
    // which is why the importer takes the number out with CcliNumberOf.
    line = KeyText(line);
    return code;
}

namespace {

// The value of an author or copyright line: behind its key and the one blank or sign
// after it while the key is still there, else the whole line.
wxString KeyedValue(const wxString& line, const wxString& key)
{
    wxString text = WithoutLineEnds(line);
    if (StartsWithNoCase(text, key)) {
        text = text.Mid(key.length());
        if (!text.empty() && (text[0] == ' ' || text[0] == wxUniChar(0xA9))) text.erase(0, 1);
    }
    return text.Trim(false).Trim(true).Left(255);
}

// The text of a CCLI line from its first digit on.
wxString CcliNumberOf(const wxString& line)
{
    // "CCLI Song # 22324" gives "22324". Without a digit the index runs to the end and the result
    // is empty.
    wxString text = WithoutLineEnds(line);
    size_t first = 0;
    while (first < text.length() && !wxIsdigit(text[first])) ++first;
    return text.Mid(first).Trim(true);
}

// Accepts the sign in the same two places as ClassifyPlainTextLine, first or behind one other
// character; the two tests must stay alike.
bool HasCopyrightSign(const wxString& stripped)
{
    const wxUniChar sign(0xA9);
    return (!stripped.empty() && stripped[0] == sign) || (stripped.length() >= 2 && stripped[1] == sign);
}

// Takes the half-open range from..to. A range whose start is not below its end gives an empty
// text, which FindSongServiceFooter uses when there are no names.
wxString Joined(const std::vector<wxString>& parts, size_t from, size_t to)
{
    wxString out;
    for (size_t i = from; i < to; ++i) out += (out.empty() ? "" : " | ") + parts[i];
    return out;
}

} // namespace

// Works in two passes over the last block of lines: the first finds where the footer starts, the
// second sorts its lines into number, names and licence. If no line of that block carries a mark,
// start stays npos and the other fields stay empty.
SongServiceFooter FindSongServiceFooter(const std::vector<wxString>& lines)
{
    SongServiceFooter footer;
    // The footer is the last block of lines (the service puts blank lines before it),
    // from its first line that only a footer has.
    size_t end = lines.size();
    while (end > 0 && WithoutBlanks(lines[end - 1]).empty()) --end;
    size_t begin = end;
    while (begin > 0 && !WithoutBlanks(lines[begin - 1]).empty()) --begin;
    auto isCcliSong = [](const wxString& s) { return StartsWithNoCase(s, "CCLIS") || StartsWithNoCase(s, "ccli:"); };
    auto isLicence = [](const wxString& s) { return StartsWithNoCase(s, "CCLIL") || StartsWithNoCase(s, "Forusesole"); };
    for (size_t i = begin; i < end && footer.start == wxString::npos; ++i) {
        const wxString stripped = WithoutBlanks(lines[i]);
        if (isCcliSong(stripped) || isLicence(stripped) || HasCopyrightSign(stripped)) footer.start = i;
    }
    if (footer.start == wxString::npos) return footer;

    std::vector<wxString> names;
    // An index into names, not into lines, because CCLI and licence lines are not put into names.
    size_t firstSign = wxString::npos;
    bool afterCcli = false;
    for (size_t i = footer.start; i < end; ++i) {
        const wxString stripped = WithoutBlanks(lines[i]);
        wxString text = WithoutLineEnds(lines[i]);
        text.Trim(true).Trim(false);
        if (afterCcli) footer.licence += text + "\n";
        if (isCcliSong(stripped)) {
            footer.ccli = CcliNumberOf(lines[i]);
            afterCcli = true;
        } else if (!isLicence(stripped)) {
            // The size before push_back is the index the line is about to get.
            if (firstSign == wxString::npos && HasCopyrightSign(stripped)) firstSign = names.size();
            names.push_back(text);
        }
    }
    // The service writes the authors before the copyright holders, the first of which
    // carries the sign; older exports wrote the copyright first and the authors after it.
    if (firstSign == wxString::npos) {
        // Without any sign the first name counts as the author and the rest as holders.
        if (!names.empty()) footer.author = names[0];
        footer.copyright = Joined(names, 1, names.size());
    } else if (firstSign > 0) {
        footer.author = Joined(names, 0, firstSign);
        footer.copyright = Joined(names, firstSign, names.size());
    } else if (names.size() >= 2) {
        footer.copyright = Joined(names, 0, names.size() - 1);
        footer.author = names.back();
    } else {
        // The sign was found at index 0, so names has exactly this one entry.
        footer.copyright = names[0];
    }
    footer.author = footer.author.Left(255);
    footer.copyright = footer.copyright.Left(255);
    return footer;
}

// The first line is the title, the second the author, the third is skipped; the rest is read into
// memory because the footer can only be found from the end. A "Title:" line after stanzas closes
// the song and starts another, so one file can give several songs.
void CImportExportEngine::ImportTextSongFile(CSongTextReader& file, CImportRun& run)
{
    CSongDraft song(0);
    song.title = WithoutLineEnds(file.ReadLine()).Left(255);
    song.author = WithoutLineEnds(file.ReadLine()).Left(255);
    file.ReadLine();
    std::vector<wxString> lines;
    for (;;) {
        wxString line = file.ReadLine();
        if (line.empty()) {
            // A file that ends with a line end has a last, empty line.
            lines.emplace_back();
            break;
        }
        // ReadLine keeps the line end, so a line without one is the last of the file.
        const bool ended = line.Last() == '\n';
        lines.push_back(line);
        if (!ended) break;
    }
    // A file the user chose is an export of the service: its footer lines are found by
    // what they are, not by their distance from the end (the number of copyright
    // holders and licence lines varies), and never become lyrics.
    SongServiceFooter fileFooter;
    if (!SongSearchDownloadMode) {
        // Cutting the lines here keeps the footer out of the loop; its fields are put into the
        // song after the loop.
        fileFooter = FindSongServiceFooter(lines);
        if (fileFooter.start != wxString::npos) lines.resize(fileFooter.start);
    }
    const int n = int(lines.size());

    // State 1 is the head of a song, where key lines are accepted; 2 is inside the stanzas; 3
    // follows a "Miscellaneous" heading whose stanza is not open yet.
    int state = 1;
    int previous = LINE_LYRIC;
    bool footerOn = false;
    bool afterCcli = false;
    bool failed = false;
    wxString footer;
    DraftStoreOptions options;
    options.playOrder = DraftPlayOrder::FileText;
    options.useFileGroups = false;
    int lastRecord = -1;
    // Returns false when the run was stopped. After a failed store nothing more is stored, but
    // true is returned and reading goes on. The run's groups and the record number apply to the
    // last song only.
    auto store = [&](bool last) {
        if (failed) return true;
        options.useRunGroups = last;
        if (StoreSongDraft(*this, run, song, options, last ? &lastRecord : nullptr) == DraftStored::Failed)
            failed = true;
        return !run.IsStopped();
    };

    for (int i = 0; i < n; ++i) {
        wxString pending = lines[size_t(i)];
        // One line of the file can take several passes: "Verse 1 Amazing" first opens the stanza,
        // then "Amazing" is classified again as its text. Each repeat after a heading word works
        // on a shorter line.
        for (bool again = true; again;) {
            again = false;
            wxString line = pending;
            int code = ClassifyPlainTextLine(line, previous);
            // The first text after "Miscellaneous" opens a stanza of type 2. As the line is not
            // blank it becomes pending below, and the next pass, now in state 2, adds it as lyric
            // text.
            if (state == 3 && code == LINE_LYRIC && !line.empty()) code = LINE_HEADING + 2;
            // A heading with text behind it: that text is the next line.
            if (code >= LINE_HEADING && !WithoutBlanks(line).empty()) {
                // The copy must be taken before the line is cleared; otherwise the text behind the
                // heading would be lost.
                pending = line;
                again = true;
                line.clear();
            }
            // Each footer line keeps a line end, so that key lines (which lose theirs) do
            // not run into the next.
            if (afterCcli && !line.empty()) {
                footer += line;
                if (line.Last() != '\n') footer += '\n';
            }
            switch (code) {
            case LINE_LYRIC:
                // Blank lines arrive here empty and are dropped. The text keeps its own line end,
                // so lines can be joined directly.
                if (state == 2 && !footerOn && !line.empty() && song.current) song.current->text += line;
                break;
            case LINE_TITLE:
                if (state == 2) {
                    // The finished song has to be stored before Reset empties the draft. In state
                    // 1 a title line merely replaces the title taken from the first line.
                    if (!store(false)) return;
                    song.Reset();
                }
                song.title = line.Left(255);
                footerOn = false;
                state = 1;
                break;
            case LINE_AUTHOR:
                if (state == 1 || previous == LINE_COPYRIGHT) song.author = KeyedValue(line, "author:");
                break;
            case LINE_COPYRIGHT:
                song.copyright = KeyedValue(line, "copyright:");
                footerOn = true;
                break;
            case LINE_SONG_ID:
                if (state == 1) song.songId = line.Left(46);
                footerOn = true;
                break;
            case LINE_CCLI:
                // The number stands behind the words of the line ("CCLI Song # 22324").
                song.ccli = CcliNumberOf(line);
                // Replaces an id read earlier: "CCLI Song # 22324" gives the id "SS-22324".
                song.songId = "SS-" + song.ccli;
                afterCcli = true;
                break;
            case LINE_HYMNAL:
                // This field and the ones below belong to the head; inside the stanzas such a line
                // has no effect and does not become lyric text.
                if (state == 1) song.hymnal = line.Left(50);
                break;
            case LINE_NOTES:
                if (state == 1) song.notes = line.Left(255);
                break;
            case LINE_THEMES:
                if (state == 1) song.themes = line.Left(50);
                break;
            case LINE_PLAY_ORDER:
                if (state == 1) song.playOrder = line;
                break;
            case LINE_MISC: state = 3; break;
            default:
                if (code >= LINE_HEADING && code <= LINE_HEADING + 11) {
                    const int type = code - LINE_HEADING;
                    ++song.counters[type];
                    // The previous stanza must be flushed before current is overwritten. The
                    // number comes from the count of its type, not from the file, so two "Verse 1"
                    // headings become 1 and 2.
                    song.FlushCurrent();
                    song.current = CStanza{type, song.counters[type], wxString()};
                    footerOn = false;
                    state = 2;
                }
                break;
            }
            previous = code;
        }
    }
    // The footer overrides what the head lines gave, field by field, and applies to the last song
    // of the file. Empty fields leave the earlier values.
    if (fileFooter.start != wxString::npos) {
        if (!fileFooter.author.empty()) song.author = fileFooter.author;
        if (!fileFooter.copyright.empty()) song.copyright = fileFooter.copyright;
        if (!fileFooter.ccli.empty()) {
            song.ccli = fileFooter.ccli;
            song.songId = "SS-" + fileFooter.ccli;
        }
        footer = fileFooter.licence;
    }
    store(true);
    // The licence lines collected after the CCLI line become the last song's footer.
    if (lastRecord >= 0) {
        // Runs before the stored song is loaded again to get its footer text. If the load fails,
        // the song stays stored without that text.
        run.FinishSearchRows();
        CLyricItem item;
        if (LoadFromSongLibrary(item, TheSongLibrary().SongLibrarySession, lastRecord, false, false))
            SetFooterText(item, song.title + "\n" + footer + LoadResString(41759) + ": " + LoadResString(41760));
    }
}

void CImportExportEngine::ImportUsrSongFile(CSongTextReader& file, CImportRun& run)
{
    std::vector<wxString> lines;
    // Past the end ReadLine gives empty lines, so the vector has twelve entries even for a short
    // file and the fixed indexes below are valid.
    for (int i = 0; i < 12; ++i) lines.push_back(file.ReadLine());
    // Line numbers count from 1. The key is cut by its length and not checked: after(5, 6) turns
    // "Title=Grace" in the fifth line into "Grace".
    auto after = [&](int lineNumber, size_t keyLength) {
        return WithoutLineEnds(lines[size_t(lineNumber - 1)]).Mid(keyLength);
    };
    CSongDraft song(0);
    // "[S A22324]" loses its brackets, then the first two characters, then the "A", and leaves
    // "22324".
    wxString number = WithoutLineEnds(lines[3]);
    number.Replace("[", "");
    number.Replace("]", "");
    number = number.Mid(2);
    if (number.length() > 1 && number[0] == 'A') number.erase(0, 1);
    song.ccli = number;
    song.songId = "SS-" + number;
    song.title = after(5, 6).Left(255);
    song.author = after(6, 7).Left(255);
    song.copyright = after(7, 10).Left(255);
    // The service's themes become the song's themes, as a song text's "Themes:" line
    // does. Its key ("Keys=") has no place in a song of the library and is left out.
    for (const wxString& line : lines) {
        // Found by its key and not by position, unlike the other lines.
        if (!StartsWithNoCase(line, "Themes=")) continue;
        song.themes = WithoutLineEnds(line).Mid(7);
        // The file writes tabs and line ends as the two characters "/t" and "/n"; they are turned
        // into the real ones.
        song.themes.Replace("/t", "\t");
    }

    wxString names = after(11, 7);
    names.Replace("/t", "\t");
    wxString texts = WithoutLineEnds(lines[11]).Mid(6);
    texts.Replace("/t", "\t");
    texts.Replace("/n", "\n");
    texts.Replace(" | ", "\n");
    // Names and texts are parallel lists, matched by index. The zero escape character switches off
    // the backslash escape of wxSplit, so a backslash in the lyrics stays.
    wxArrayString nameParts = wxSplit(names, '\t', '\0');
    wxArrayString textParts = wxSplit(texts, '\t', '\0');
    int previous = LINE_LYRIC;
    for (size_t i = 0; i < nameParts.size(); ++i) {
        wxString name = nameParts[i];
        wxString text = i < textParts.size() ? textParts[i] : wxString();
        const int code = ClassifyPlainTextLine(name, previous);
        // A field name that is no known section becomes a stanza of type 0.
        int type = 0;
        if (code >= LINE_HEADING && code <= LINE_HEADING + 11) {
            type = code - LINE_HEADING;
        } else if (code == LINE_SONG_ID) {
            // A "Misc" field whose text opens with a heading line is that kind of stanza.
            wxString first = text.BeforeFirst('\n');
            // Classified on a copy, so the text keeps its first line unless that is a heading.
            // "Pre-Chorus" above "Line" gives a stanza of that kind with the text "Line".
            const int firstCode = ClassifyPlainTextLine(first, LINE_LYRIC);
            if (firstCode >= LINE_HEADING && firstCode <= LINE_HEADING + 11) {
                type = firstCode - LINE_HEADING;
                text = text.AfterFirst('\n');
                text.Trim(false);
            }
        }
        previous = code;
        ++song.counters[type];
        song.FlushCurrent();
        song.current = CStanza{type, song.counters[type], text};
    }
    DraftStoreOptions options;
    // The play order is taken from the stanzas here, not from a line of the file as in
    // ImportTextSongFile. The last stanza is still in song.current when the draft is handed over.
    options.playOrder = DraftPlayOrder::Stanzas;
    options.useFileGroups = false;
    options.useRunGroups = false;
    options.useNotesAndHymnal = false;
    StoreSongDraft(*this, run, song, options);
}
