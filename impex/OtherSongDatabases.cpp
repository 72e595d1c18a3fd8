// The readers of other programs' song databases: Integrity Worship Software (kind 4),
// Servadex dBase tables (5), SongPro (6), SongScreen (7), a generic Songs table (8) and
// INSTANT Song Presenter (11). The Jet databases are read from the run's private copy of
// their tables; every value from the source is bound, never pasted into SQL.
#include "impex/DbfSongTable.h"
#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/OtherSongDatabases.h"
#include "impex/SongTextFile.h"
#include "library/LibraryMessages.h"
#include "library/LyricTextTokens.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "media/MediaData.h"
#include "model/LyricItem.h"

namespace {

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }

wxString Text(const CDbStatement& row, int col, size_t maxChars)
{
    return row.IsNull(col) ? wxString() : row.ColumnText(col, maxChars);
}

// Four digits at least, filled with zeros and not cut: 42 gives "0042" and 12345 gives "12345".
// Only the low 32 bits are used, so -1 gives "4294967295".
wxString Number4(int64_t value) { return wxString::Format("%04u", unsigned(uint32_t(value))); }

} // namespace

// formedId is the id the song asks for; CheckDuplicate may replace it, and the result line shows
// what it became beside sourceId. writeRows runs inside the song's transaction and before this
// returns, so a reader's lambda may refer to its current source row. A COLEDBException that leaves
// it skips the Commit and the result line and goes on to the reader.
void CImportRun::StoreSong(const wxString& title, const wxString& sourceId, const wxString& formedId,
                           const CReaderSongRow& row, const std::function<void(int record)>& writeRows)
{
    wxString songId = formedId;
    if (!m_engine.CheckDuplicate(title, songId, true)) {
        UpdateProgress();
        return;
    }
    // The song and its rows go in together: a database error leaves none of them.
    CLocalTransaction song(Library());
    const int record = InsertSongRecord(songId, title, row.author, row.copyright, row.ccli, wxString(), row.hymnal, 0,
                                        0, 0, wxString());
    if (record < 0) {
        m_engine.AddFailedLine(title, sourceId);
        UpdateProgress();
        return;
    }
    writeRows(record);
    song.Commit();
    m_engine.AddImportedLine(title, sourceId, songId);
    SongStored(record);
    UpdateProgress();
}

// ImportGenericSongsTable addresses these names by position: 0 to 4 are the song's own fields,
// then come five verses from 5, choruses from 10, bridges from 15 and endings from 20. Changing
// the order or the size of a group breaks its arithmetic.
const char* const kGenericSongsColumns[25] = {
    "ID",      "Title",   "Author",  "Copyright", "Hymnal",  "Verse1",  "Verse2",  "Verse3",  "Verse4",
    "Verse5",  "Chorus1", "Chorus2", "Chorus3",   "Chorus4", "Chorus5", "Bridge1", "Bridge2", "Bridge3",
    "Bridge4", "Bridge5", "Ending1", "Ending2",   "Ending3", "Ending4", "Ending5"};

// Turns a part's free description into a stanza type and number, with a closing letter a, b or c
// handed back in suffix. hint is the place of the part's column: 0 for the chorus, 1 to 8 for the
// verses. It supplies the answer when the description is empty or begins with no known stanza
// name, so hint 3 gives verse 3 and hint 0 gives chorus 1.
CVerse10 ParsePartDescription(int hint, const wxString& description, wxString& suffix)
{
    CVerse10 result(hint == 0 ? 1 : hint, hint == 0 ? uint8_t(SlideChorus) : uint8_t(SlideVerse));
    suffix.clear();
    if (description.empty()) return result;
    wxString text = description.Lower();
    if (text == "prechorus" || text == "pre chorus") text = "pre-chorus";
    if (text == "chorus a" || text == "chorus b") text = text.Left(text.length() - 1) + "1" + text.Last();
    // A short description that starts with a digit is taken as a verse: "2b" becomes "verse 2b",
    // so verse 2 with suffix b.
    if (text.length() <= 2 && wxIsdigit(text[0])) text = "verse " + text;
    for (int type = 0; type <= 11; ++type) {
        const wxString& name = songtext::StanzaNameWithoutBlanks(type);
        if (name.empty() || !songtext::StartsNoCase(text, name)) continue;
        wxString rest = text.Mid(name.length());
        rest.Trim(true).Trim(false);
        if (!rest.empty()) {
            const wxUniChar last = rest.Last();
            if (last == 'a' || last == 'b' || last == 'c') {
                suffix = wxString(last);
                rest.RemoveLast();
                rest.Trim(true);
            }
        }
        long number = 0;
        if (!rest.ToLong(&number) || number <= 0 || number > 0x7fffffff) {
            // The leading digits count, as a C conversion reads them.
            number = 0;
            // The bound stops the loop at six digits, so the value cannot overflow: "1234567x"
            // gives 123456. A rest without leading digits leaves 0, which becomes 1 below.
            for (size_t i = 0; i < rest.length() && wxIsdigit(rest[i]) && number < 100000; ++i)
                number = number * 10 + (rest[i].GetValue() - '0');
        }
        return CVerse10(number > 0 ? int32_t(number) : 1, uint8_t(type));
    }
    return result;
}

// Takes the first line off rest, so repeated calls walk through the text. White space at the start
// goes first, which drops blank lines and the '\n' left over from the previous "\r\n": "Verse
// 1\r\nAmazing" gives "Verse 1" and then "Amazing". Text broken by '\n' alone comes back as one
// line. Each call shortens a rest that is not empty, so a loop over it ends.
wxString ReadNextLyricLine(wxString& rest)
{
    size_t start = 0;
    while (start < rest.length() && wxIsspace(rest[start])) ++start;
    rest.erase(0, start);
    const size_t cr = rest.find('\r');
    wxString line;
    if (cr == wxString::npos) {
        line = rest;
        line.Trim(true);
        rest.clear();
    } else {
        line = rest.Left(cr);
        rest.erase(0, cr + 1);
    }
    return line;
}

// Only the start of the line counts: the number after the word is not read, and a lyric line that
// begins with either word is taken as a header too. ImportISPMedia uses 0 and 1 as indexes into
// its counters.
int ClassifyLyricHeader(const wxString& line)
{
    if (songtext::StartsNoCase(line, "verse")) return 0;
    if (songtext::StartsNoCase(line, "chorus")) return 1;
    return -1;
}

// Takes off one mark at the front and leaves a closing one: "'Tis so sweet" becomes "Tis so
// sweet".
wxString StripLeadingQuote(const wxString& text)
{
    if (!text.empty() && (text[0] == '\'' || text[0] == '"')) return text.Mid(1);
    return text;
}

bool SourceColumnExists(CDbSession& session, const wxString& table, const wxString& column)
{
    try {
        CDbStatement q(session, "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
        q.Bind(1, table);
        q.Bind(2, column);
        return q.Step();
    } catch (const COLEDBException&) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Integrity Worship Software (kind 4)

void CImportRun::ImportIntegrity()
{
    CDbSession* source = m_engine.OtherLibrary.get();
    if (!source || !source->IsOpen()) return;
    try {
        // Each song once, with the author and copyright of its own misc row (a song
        // without one keeps them empty).
        CDbStatement row(*source,
                         "SELECT Songs.ID, Songs.[Song Number], Songs.Title, Collections.[Short Name],"
                         " (SELECT Author FROM [Songs Misc] WHERE [Songs Misc].ID = Songs.ID LIMIT 1),"
                         " (SELECT Copyright FROM [Songs Misc] WHERE [Songs Misc].ID = Songs.ID LIMIT 1)"
                         " FROM Songs, Collections"
                         " WHERE (SELECT COUNT(*) FROM [Songlist Data by Title]"
                         " WHERE ID = Songs.ID AND [Has Lyrics] = 'Yes') > 0"
                         " AND Songs.[Collection Code] = Collections.Code");
        while (!m_stopped && row.Step()) {
            const wxString sourceId = Text(row, 0, 50);
            const wxString number = Text(row, 1, 10);
            const wxString title = Text(row, 2, 50);
            const wxString collection = Text(row, 3, 50);
            const wxString author = Text(row, 4, 255);
            const wxString copyright = Text(row, 5, 65534);
            auto rows = [&](int record) {
                ImportKeywordThemes(sourceId, record);
                ImportLyricsTable(sourceId, record);
                if (!copyright.empty() && !copyright.Contains("Public Domain")) SetSongCpFlag(record, true);
            };
            StoreSong(title, sourceId, "I-" + collection + "-" + number, {author, copyright, wxString(), wxString()},
                      rows);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
        m_stopped = true;
    }
}

void CImportRun::ImportKeywordThemes(const wxString& sourceId, int record)
{
    try {
        std::vector<wxString> keywords;
        {
            CDbStatement q(*m_engine.OtherLibrary, "SELECT DISTINCT Keyword FROM Keywords WHERE ID = ?");
            q.Bind(1, sourceId);
            while (q.Step()) keywords.push_back(Text(q, 0, 255));
        }
        for (const wxString& keyword : keywords) {
            // A theme already stored under that name is reused, so songs sharing a keyword share a
            // theme; a name not found is added. When AddSongTheme gives no positive id, the
            // keyword is left out.
            CDbStatement theme(Library(), "SELECT ThemeID FROM Themes WHERE Name = ?");
            theme.Bind(1, keyword);
            if (theme.Step()) {
                InsertSongThemeRow(record, theme.ColumnInt(0));
            } else {
                const int themeId = AddSongTheme(keyword);
                if (themeId > 0) InsertSongThemeRow(record, themeId);
            }
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
    }
}

void CImportRun::ImportLyricsTable(const wxString& sourceId, int record)
{
    try {
        CDbStatement q(*m_engine.OtherLibrary, "SELECT [Order], [Lyrics Label], Lyrics FROM Lyrics WHERE ID = ?");
        q.Bind(1, sourceId);
        // The stanza type is the index, so SlideVerse, SlideChorus and SlideBridge must stay
        // within 0 to 2.
        int counters[3] = {0, 0, 0};
        bool verseSeen = false;
        while (q.Step()) {
            const int order = q.ColumnInt(0);
            const wxString label = Text(q, 1, 50);
            const wxString text = Text(q, 2, 65534);
            // A label that starts with none of B, C or V makes a verse until the first V label,
            // and a bridge after it. Labels V, C, V and an empty one give verse 1, chorus 1, verse
            // 2 and bridge 1.
            int type = verseSeen ? SlideBridge : SlideVerse;
            const wxUniChar first = label.empty() ? wxUniChar(' ') : label[0];
            if (first == 'B' || first == 'b') {
                type = SlideBridge;
            } else if (first == 'C' || first == 'c') {
                type = SlideChorus;
            } else if (first == 'V' || first == 'v') {
                type = SlideVerse;
                verseSeen = true;
            }
            // Numbers count the stanzas of a type as they are read; a number in the label is not
            // used. The place in the play order comes from the source's Order column.
            const int number = ++counters[type];
            InsertVerseRow(nullptr, record, type, number, text, true);
            InsertPlayOrderRow(record, type, number, order);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
    }
}

// ---------------------------------------------------------------------------------------
// Servadex (kind 5)

bool CImportRun::OpenServadexTables()
{
    // Both tables or none: if either does not open, the two are released and Prepare reports the
    // failure. ImportServadex later reads these open tables and releases them, so each run needs
    // its own Prepare. true opens the chorus table and false the hymn table.
    m_chorusTable = std::make_unique<CDbfSongTable>();
    m_hymnTable = std::make_unique<CDbfSongTable>();
    if (m_chorusTable->Open(m_engine.Path, true) && m_hymnTable->Open(m_engine.Path, false)) return true;
    m_chorusTable.reset();
    m_hymnTable.reset();
    return false;
}

void CImportRun::ReportDamagedServadexTables()
{
    // The records the header declares beyond the file's end are not there to be read:
    // the user hears that the table is damaged, and the records it holds are imported.
    for (const CDbfSongTable* table : {m_chorusTable.get(), m_hymnTable.get()}) {
        if (!table || !table->IsDamaged()) continue;
        BeforeErrorBox();
        ShowLibraryMessageBox(wxString::Format(ImpexString(IDS_DAMAGED_DBASE_TABLE), table->IsChorusTable() ? "CH" : "HY",
                                               table->GetDeclaredRecordCount(), unsigned(table->GetRecordCount())),
                              MB_OK | MB_ICONWARNING);
    }
}

void CImportRun::ImportServadex()
{
    if (!m_chorusTable || !m_hymnTable) return;
    const int chorusCount = m_chorusTable->GetRecordCount();
    const int64_t total = int64_t(chorusCount) + m_hymnTable->GetRecordCount();
    try {
        // One index runs over both tables, choruses first: with 300 choruses, i = 300 reads hymn
        // record 0 and forms "SD-00301".
        for (int64_t i = 0; i < total && !m_stopped; ++i) {
            CDbfSongRecord source;
            const bool usable = i < chorusCount ? m_chorusTable->ReadRecord(source, int(i))
                                                : m_hymnTable->ReadRecord(source, int(i - chorusCount));
            wxString songId = wxString::Format("SD-%05u", unsigned(i + 1));
            // A record that cannot be used is listed with the restricted songs. Its number is
            // spent all the same, so the ids of later songs depend only on their place in the
            // tables.
            if (!usable) {
                m_engine.AddRestrictedLine(source.title, songId);
                UpdateProgress();
                continue;
            }
            CLyricTextTokens tokens;
            tokens.AddLine(source.text);
            tokens.MergeTitleLines();
            const std::vector<CLyricTextToken>& list = tokens.GetTokens();
            wxString title = source.title;
            wxString copyright = source.copyright;
            if (!list.empty() && list.front().kind == CLyricTextToken::Title) title = list.front().text.Left(255);
            if (!list.empty() && list.back().kind == CLyricTextToken::Copyright) copyright = list.back().text.Left(255);
            auto rows = [&](int record) {
                InsertTokenStanzas(list, record);
                m_engine.AddSongToGroupList(record, m_engine.GroupNames);
            };
            StoreSong(title, wxString(), songId, {source.author, copyright, source.ccliNumber, wxString()}, rows);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
        m_stopped = true;
    }
    m_chorusTable.reset();
    m_hymnTable.reset();
}

void CImportRun::InsertTokenStanzas(const std::vector<CLyricTextToken>& tokens, int record)
{
    // Token kinds up to Ending are passed on as slide types, so the two enumerations must agree
    // over that range; later kinds are passed over. No play-order rows are written here.
    for (const CLyricTextToken& token : tokens)
        if (token.kind <= CLyricTextToken::Ending)
            InsertVerseRow(nullptr, record, token.kind, token.number, token.text, true);
}

// ---------------------------------------------------------------------------------------
// SongPro (kind 6)

void CImportRun::ImportChorusTable()
{
    CDbSession* source = m_engine.OtherLibrary.get();
    if (!source || !source->IsOpen()) return;
    try {
        CDbStatement row(*source, "SELECT Ref,Verse1,Verse2,Verse3,Verse4,Verse5,Verse6,Verse7,Verse8,Chorus,Bridge,"
                                  "Title,Author,Copyright FROM Chorus");
        while (!m_stopped && row.Step()) {
            const wxString formed = "SP-" + Number4(row.ColumnInt64(0));
            const wxString title = Text(row, 11, 80);
            auto rows = [&](int record) {
                int verses = 0;
                for (int column = 1; column <= 8; ++column) {
                    const wxString text = Text(row, column, 2047);
                    if (text.empty()) continue;
                    // Verses are numbered without gaps: with only Verse1 and Verse3 filled they
                    // become verses 1 and 2, at the same places in the play order.
                    ++verses;
                    InsertVerseRow(nullptr, record, SlideVerse, verses, text, true);
                    InsertPlayOrderRow(record, SlideVerse, verses, verses);
                }
                const wxString chorus = Text(row, 9, 2047);
                if (!chorus.empty()) {
                    InsertVerseRow(nullptr, record, SlideChorus, 1, chorus, true);
                    InsertPlayOrderRow(record, SlideChorus, 1, verses + 1);
                }
                const wxString bridge = Text(row, 10, 2047);
                if (!bridge.empty()) {
                    InsertVerseRow(nullptr, record, SlideBridge, 1, bridge, true);
                    // Eight verses and the chorus reach place 9 at most, so 10 always puts the
                    // bridge last, whatever is missing before it.
                    InsertPlayOrderRow(record, SlideBridge, 1, 10);
                }
            };
            StoreSong(title, formed, formed, {Text(row, 12, 50), Text(row, 13, 255), wxString(), wxString()}, rows);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
        m_stopped = true;
    }
}

// ---------------------------------------------------------------------------------------
// SongScreen (kind 7)

void CImportRun::ImportSongsWithVerseColumns()
{
    CDbSession* source = m_engine.OtherLibrary.get();
    if (!source || !source->IsOpen()) return;
    try {
        // The chorus and the eight verses are result columns 4 to 12 and their descriptions 13 to
        // 21, so part i has its text at 4 + i and its description at 13 + i: Verse2 is i = 2,
        // columns 6 and 15.
        CDbStatement row(*source,
                         "SELECT SongID,Title,Author,Copyright,Chorus,Verse1,Verse2,Verse3,Verse4,Verse5,Verse6,Verse7,"
                         "Verse8,Part1Description,Part2Description,Part3Description,Part4Description,Part5Description,"
                         "Part6Description,Part7Description,Part8Description,Part9Description FROM Songs");
        while (!m_stopped && row.Step()) {
            const wxString formed = "SC-" + Number4(row.ColumnInt64(0));
            const wxString title = Text(row, 1, 99);
            auto rows = [&](int record) {
                // The text gathered so far of a stanza split into parts. Part a starts it and is
                // stored like a whole stanza; a part b or c adds to it and rewrites the stored
                // row, so "Verse 2a" with A and "Verse 2b" with B leave one verse 2 holding A, a
                // line break and B. Part a must therefore stand in an earlier column.
                wxString running;
                int position = 0;
                for (int i = 0; i <= 8; ++i) {
                    const wxString text = Text(row, 4 + i, 2047);
                    if (text.empty()) continue;
                    wxString suffix;
                    const CVerse10 stanza = ParsePartDescription(i, Text(row, 13 + i, 20), suffix);
                    if (suffix == "a")
                        running = text;
                    else if (!suffix.empty())
                        running += "\n" + text;
                    else
                        running.clear();
                    if (!suffix.empty() && suffix != "a") {
                        // A continued part: the stanza already written takes the joined text.
                        UpdateVerseText(record, stanza.SlideType, stanza.Number, running);
                        continue;
                    }
                    InsertVerseRow(nullptr, record, stanza.SlideType, stanza.Number, text, false);
                    // Counts stored stanzas only: an empty column or a continued part takes no
                    // place, so the order runs from 0 without gaps.
                    InsertPlayOrderRow(record, stanza.SlideType, stanza.Number, position++);
                }
            };
            StoreSong(title, formed, formed, {Text(row, 2, 50), Text(row, 3, 255), wxString(), wxString()}, rows);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
        m_stopped = true;
    }
}

// ---------------------------------------------------------------------------------------
// A generic Songs table (kind 8)

void CImportRun::ImportGenericSongsTable()
{
    CDbSession* source = m_engine.OtherLibrary.get();
    if (!source || !source->IsOpen()) return;
    // The columns present, in the order of the list; -1 for the absent ones.
    int index[25];
    std::string select;
    int present = 0;
    // index maps a place in kGenericSongsColumns to its result column. If only ID, Title, Verse1
    // and Chorus1 exist, places 0, 1, 5 and 10 map to 0, 1, 2 and 3. The select text is built from
    // the fixed list alone.
    for (int c = 0; c < 25; ++c) {
        index[c] = -1;
        if (!SourceColumnExists(*source, "Songs", kGenericSongsColumns[c])) continue;
        index[c] = present++;
        select += (select.empty() ? "" : ",") + std::string(kGenericSongsColumns[c]);
    }
    if (select.empty()) return;
    try {
        CDbStatement row(*source, "SELECT " + select + " FROM Songs");
        auto value = [&](int column, size_t maxChars) {
            return index[column] < 0 ? wxString() : Text(row, index[column], maxChars);
        };
        while (!m_stopped && row.Step()) {
            const wxString formed = "SC-" + Number4(index[0] < 0 ? 0 : row.ColumnInt64(index[0]));
            const wxString title = value(1, 99);
            auto rows = [&](int record) {
                int position = 1;
                const int types[4] = {SlideVerse, SlideChorus, SlideBridge, SlideEnding};
                for (int t = 0; t < 4; ++t)
                    for (int n = 1; n <= 5; ++n) {
                        // The place in kGenericSongsColumns: Bridge2 has t = 2 and n = 2, so 5 +
                        // 10 + 1 = 16. The order of types must follow the groups of that list.
                        const wxString text = value(5 + t * 5 + (n - 1), 2047);
                        if (text.empty()) continue;
                        // The number is the column's own, unlike in ImportChorusTable: Verse1 and
                        // Verse3 stay verses 1 and 3, at places 1 and 2 in the play order.
                        InsertVerseRow(nullptr, record, types[t], n, text, true);
                        InsertPlayOrderRow(record, types[t], n, position++);
                    }
            };
            StoreSong(title, formed, formed, {value(2, 50), value(3, 255), wxString(), value(4, 50)}, rows);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
        m_stopped = true;
    }
}

// ---------------------------------------------------------------------------------------
// INSTANT Song Presenter (kind 11)

void CImportRun::ImportISPMedia()
{
    CDbSession* source = m_engine.OtherLibrary.get();
    if (!source || !source->IsOpen()) return;
    try {
        CDbStatement row(*source, "SELECT Title,Number,Lyrics,Background,PlayOrder,Copyright,ID FROM ISPMedia");
        while (!m_stopped && row.Step()) {
            const wxString number = Text(row, 1, 50);
            const wxString title = StripLeadingQuote(Text(row, 0, 255));
            auto rows = [&](int record) {
                // Blocks under "Verse ..." and "Chorus ..." headers; text before the first
                // header is the first verse.
                wxString rest = Text(row, 2, 65534);
                int counters[2] = {0, 0};
                int blockType = 0;
                bool opened = false;   // a header opened the block being read
                wxString body;
                // A header opens a block even when the next header follows at once (its
                // number is taken, so the play order's digits still find their verses);
                // an empty block without a header, or at the end of the text, writes nothing.
                auto flush = [&](bool atEnd) {
                    // For "Verse 1", "Verse 2" and a text line, the second header stores an empty
                    // verse 1 and the end of the text stores the line as verse 2. The numbers
                    // count blocks of a type; the header's own digits are not used.
                    if (body.empty() && (!opened || atEnd)) return;
                    InsertVerseRow(nullptr, record, blockType == 0 ? SlideVerse : SlideChorus,
                                   ++counters[blockType], body, true);
                    body.clear();
                };
                while (!rest.empty()) {
                    const wxString line = ReadNextLyricLine(rest);
                    const int header = ClassifyLyricHeader(line);
                    if (header >= 0) {
                        flush(false);
                        blockType = header;
                        opened = true;
                    } else if (!line.empty() || !rest.empty()) {
                        body += line + "\r\n";
                    }
                }
                flush(true);
                const wxString order = Text(row, 4, 253);
                // Each character is one step and its index is the place: "1c2" gives verse 1 at 0,
                // chorus 1 at 1 and verse 2 at 2. Other characters are passed over but keep their
                // place, so "1,c" uses 0 and 2. A digit stands alone: "12" is verse 1, then verse
                // 2.
                for (size_t position = 0; position < order.length(); ++position) {
                    const wxUniChar c = order[position];
                    if (wxIsdigit(c))
                        InsertPlayOrderRow(record, SlideVerse, int(c.GetValue() - '0'), int(position));
                    else if (c == 'c' || c == 'C')
                        InsertPlayOrderRow(record, SlideChorus, 1, int(position));
                }
                const wxString background = Text(row, 3, 253);
                // Comes last because the song is loaded back from the library, after its stanzas
                // and play order are stored, and then saved again with the background. If the load
                // fails, the song stays without it.
                if (!background.empty()) {
                    CLyricItem cue;
                    if (LoadFromSongLibrary(cue, Library(), record, false, false)) {
                        cue.Background.ApplySource(&cue, background, kSourceFile, kLayerBackground);
                        SaveSongToLibrary(cue, false);
                    }
                }
            };
            StoreSong(title, number, number, {wxString(), Text(row, 5, 65534), wxString(), wxString()}, rows);
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
        m_stopped = true;
    }
}
