// The program's own song text format and ChordPro: line classes, encodings, reading
// files into the library and writing songs back out.
#include "impex/tests/ImpexTestSupport.h"

#include "impex/SongDraft.h"
#include "impex/SongTextFile.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "platform/StringTable.h"

namespace {

struct LineCase {
    const char* line;
    int code;
    const char* after;
};

const LineCase kOwnLines[] = {
    {"  \t\r\n", 0, ""},
    {"Verse 1:\r\n", 20, "Verse 1:\r\n"},
    {"verse2:", 20, "verse2:"},
    {"Chorus:", 21, "Chorus:"},
    {"Pre-Chorus 3: text after the colon", 24, "Pre-Chorus 3: text after the colon"},
    {"Alt Ending 1:", 27, "Alt Ending 1:"},
    {"Interlude 2:", 31, "Interlude 2:"},
    // A number in words, or no colon: a lyric line, and no later name is tried.
    {"Verse one:\r\n", 0, "Verse one:\r\n"},
    {"Verses of joy\r\n", 0, "Verses of joy\r\n"},
    // Spanish words need one more character before the colon.
    {"Verso 2:", 20, "Verso 2:"},
    {"Estribillo 1:", 20, "Estribillo 1:"},
    {"coro 1:", 21, "coro 1:"},
    {"Coro:", 0, "Coro:"},
    {"pre 2:", 24, "pre 2:"},
    {"Title:   Amazing Grace\r\n", 1, "Amazing Grace"},
    {"Song ID: U-12\r\n", 4, "U-12"},
    {"Cue Name: Grace (short)\r\n", 16, "Grace (short)"},
    {"PlayOrder: Verse1, Chorus1\r\n", 9, "Verse1, Chorus1"},
    {"CCLI:\r\n", 5, ""},
    {"copyright: 2001 Maker: all rights\r\n", 3, "2001 Maker: all rights"},
    {"Groups: Easter, Youth\n", 15, "Easter, Youth"},
    {"Themes: Grace\n", 8, "Grace"},
    {"Amazing grace, how sweet\r\n", 0, "Amazing grace, how sweet\r\n"},
};

} // namespace

TEST(OwnTextLines, Classified)
{
    for (const LineCase& c : kOwnLines) {
        wxString line = wxString::FromUTF8(c.line);
        EXPECT_EQ(ClassifyOwnTextLine(line), c.code) << c.line;
        EXPECT_EQ(line, wxString::FromUTF8(c.after)) << c.line;
    }
}

TEST(OwnTextLines, SpanishHeadingsFollowTheInterface)
{
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    wxString puente = "Puente 2:", coro = "Coro:", verse = "Verse 1:";
    const int puenteCode = ClassifyOwnTextLine(puente);
    const int coroCode = ClassifyOwnTextLine(coro);
    const int verseCode = ClassifyOwnTextLine(verse);
    StringTable::SetCurrentModule(nullptr);
    EXPECT_EQ(puenteCode, 22);
    EXPECT_EQ(coroCode, 21);
    EXPECT_EQ(verseCode, 0);
}

TEST(OwnTextLines, HeadingWordsAndChordBrackets)
{
    EXPECT_TRUE(MatchesHeadingWord("verso1:", "verso"));
    EXPECT_FALSE(MatchesHeadingWord("verso:", "verso"));
    EXPECT_FALSE(MatchesHeadingWord("verso12", "verso"));
    EXPECT_TRUE(MatchesHeadingWord("ESTRIBILLO2:", "Estribillo"));

    const std::pair<const char*, const char*> chords[] = {
        {"Swing [D]low, sweet [G]chari[D]ot", "Swing low, sweet chariot"},
        {"[A][B]side by side", "side by side"},
        {"open [G7 to the end", "open "},
        {"no chords", "no chords"},
        {"] stray [x]", "] stray "},
    };
    for (const auto& [in, out] : chords) {
        wxString line = in;
        RemoveChordBrackets(line);
        EXPECT_EQ(line, out) << in;
    }
}

TEST(SongTextEncodings, ReadAsWritten)
{
    struct Case {
        std::string bytes;
        bool wide;
        const char* first;
    };
    const Case cases[] = {
        {"Canci\xF3n\r\nse\xF1or\r\n", false, "Canción\r\n"},   // Windows-1252 without a mark
        {"Canci\xC3\xB3n\r\n", false, "Canción\r\n"},           // UTF-8
        {"\xEF\xBB\xBFTitle: \xC3\xB1\n", false, "Title: ñ\n"}, // UTF-8 with its mark
        {Utf16Le("Mañana ✓\r\nx"), true, "Mañana ✓\r\n"},
        {"\x80 euro", false, "€ euro"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        CSongTextReader reader;
        reader.SetBytes(c.bytes);
        EXPECT_EQ(reader.IsWide(), c.wide);
        EXPECT_EQ(reader.ReadLine(), wxString::FromUTF8(c.first));
    }
    // Lines are read whole, however long.
    CSongTextReader reader;
    reader.SetBytes(std::string(20000, 'a') + "\n" + "b");
    EXPECT_EQ(reader.ReadLine().length(), 20001u);
    EXPECT_EQ(reader.ReadLine(), "b");
    EXPECT_EQ(reader.ReadLine(), "");
}

TEST_F(ImpexTest, OwnFormatFileImportsItsSongs)
{
    const wxString file = WriteBytes("songs.txt",
        "Author: before any title is ignored\r\n"
        "Title: Grace\r\n"
        "Author: John N\xC3\xA9wton\r\n"
        "Copyright: Public Domain\r\n"
        "CCLI: 22025\r\n"
        "Song ID: G-1\r\n"
        "Hymnal: 7\r\n"
        "Notes: Old hymn\r\n"
        "Themes: Grace, Mercy\r\n"
        "Groups: Easter, Youth\r\n"
        "Cue Name: Grace (short)\r\n"
        "PlayOrder: Verse1, Chorus1, Verse2, Chorus1\r\n"
        "\r\n"
        "Verse 1:\r\n"
        "Amazing grace\r\n"
        "\r\n"
        "how sweet\r\n"
        "Chorus 1:\r\n"
        "My chains are gone\r\n"
        "Verse 2:\r\n"
        "Author: inside stanzas is ignored\r\n"
        "Twas grace\r\n"
        "Title: Second\r\n"
        "Verse:\r\n"
        "Only one\r\n");
    CImportExportEngine engine;
    engine.GroupNames = "Imported";
    ImportFiles(engine, IMPEX_SONG_TEXT_FILE, {file});
    ASSERT_EQ(engine.ImportedLines.size(), 2u);
    EXPECT_EQ(engine.ImportedLines[0], "Grace\tG-1\tG-1");
    EXPECT_EQ(engine.ImportedLines[1], "Second\t\tU-0001");
    const int grace = RecordOf("Grace");
    EXPECT_EQ(Column(grace, "Author"), "John Néwton");
    EXPECT_EQ(Column(grace, "CCLI"), "22025");
    EXPECT_EQ(Column(grace, "Hymnal"), "7");
    EXPECT_EQ(Column(grace, "Notes"), "Old hymn");
    EXPECT_EQ(Stanzas(grace), (std::vector<std::string>{"0:1:Amazing grace\r\nhow sweet",
                                                         "1:1:My chains are gone", "0:2:Twas grace"}));
    EXPECT_EQ(PlayOrder(grace), "0:1 1:1 0:2 1:1");
    EXPECT_EQ(GroupsOf(grace), (std::vector<std::string>{"Easter", "Imported", "Youth"}));
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongThemes WHERE Record=?", {grace}), 2);
    // The stored cue carries the cue name.
    CLyricItem cue;
    ASSERT_TRUE(ReadCueFromSongRecord(cue, Lib(), grace));
    EXPECT_EQ(cue.Title, "Grace (short)");
    const int second = RecordOf("Second");
    EXPECT_EQ(Stanzas(second), (std::vector<std::string>{"0:1:Only one"}));
    EXPECT_EQ(PlayOrder(second), "0:1");
    EXPECT_EQ(GroupsOf(second), (std::vector<std::string>{"Imported"}));
}

TEST_F(ImpexTest, FilesWithoutKeysAndEmptyFiles)
{
    const wxString lyrics = WriteBytes("lyrics.txt", "First line of it\r\nsecond\r\n");
    const wxString empty = WriteBytes("empty.txt", "");
    CImportExportEngine engine;
    engine.ImportAll = true;
    ImportFiles(engine, IMPEX_SONG_TEXT_FILE, {lyrics, empty});
    ASSERT_EQ(engine.ImportedLines.size(), 2u);
    EXPECT_TRUE(Stanzas(RecordOf("First line of it")).empty());
    EXPECT_GE(RecordOf("Untitled"), 0);
}

TEST_F(ImpexTest, OldWindowsTextFilesKeepTheirAccents)
{
    const wxString file = WriteBytes("old.txt", "Title: Canci\xF3n\r\nAuthor: Jos\xE9\r\nVerse 1:\r\nMa\xF1\x61na\r\n");
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_SONG_TEXT_FILE, {file});
    const int record = RecordOf("Canción");
    ASSERT_GE(record, 0);
    EXPECT_EQ(Column(record, "Author"), "José");
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:Mañana"}));
}

TEST_F(ImpexTest, WrittenSongsReadBackTheSame)
{
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        const wxString source = WriteBytes("source.txt",
            "Title: Canción del día\r\n"
            "Author: José Ñúñez\r\n"
            "Copyright: © 2020 Señor\r\n"
            "CCLI: 123\r\n"
            "Song ID: ES-7\r\n"
            "Hymnal: H\r\n"
            "Notes: ñ\r\n"
            "Groups: Fiesta\r\n"
            "Cue Name: Día\r\n"
            "PlayOrder: Chorus1, Verse1, Chorus1, Bridge1\r\n"
            "Verse 1:\r\nLínea uno\r\nLínea dos\r\n"
            "Chorus 1:\r\nCoro ✓\r\n"
            "Bridge 1:\r\nPuente\r\n");
        CImportExportEngine first;
        ImportFiles(first, IMPEX_SONG_TEXT_FILE, {source});
        const int record = RecordOf("Canción del día");
        ASSERT_GE(record, 0);
        const auto stanzas = Stanzas(record);
        const std::string order = PlayOrder(record);

        CSongTextWriter writer;
        const wxString written = dir + "/written.txt";
        ASSERT_TRUE(writer.Open(written, unicode));
        CImportExportEngine exporter;
        exporter.OutputFile = &writer;
        EXPECT_TRUE(exporter.WriteSongsAsText(record));
        EXPECT_TRUE(writer.Close());

        ASSERT_TRUE(DeleteSongRecord(record));
        ASSERT_TRUE(DeleteSongGroupRowsOfSong(record));
        CImportExportEngine second;
        ImportFiles(second, IMPEX_SONG_TEXT_FILE, {written});
        ASSERT_EQ(second.ImportedLines.size(), 1u);
        const int again = RecordOf("Canción del día");
        EXPECT_EQ(Column(again, "Author"), "José Ñúñez");
        EXPECT_EQ(Column(again, "Copyright"), "© 2020 Señor");
        EXPECT_EQ(Column(again, "CCLI"), "123");
        EXPECT_EQ(Column(again, "SongID"), "ES-7");
        EXPECT_EQ(Column(again, "Hymnal"), "H");
        EXPECT_EQ(Column(again, "Notes"), "ñ");
        EXPECT_EQ(GroupsOf(again), (std::vector<std::string>{"Fiesta"}));
        EXPECT_EQ(Stanzas(again), stanzas);
        EXPECT_EQ(PlayOrder(again), order);
        EXPECT_EQ(order, "1:1 0:1 1:1 2:1");
        CLyricItem cue;
        ASSERT_TRUE(ReadCueFromSongRecord(cue, Lib(), again));
        EXPECT_EQ(cue.Title, "Día");
        ASSERT_TRUE(DeleteSongRecord(again));
        ASSERT_TRUE(DeleteSongGroupRowsOfSong(again));
    }
}

TEST_F(ImpexTest, WriterReportsAFullDisk)
{
    const int record = InsertSongTitleRow("U-1", "Song");
    ASSERT_GE(record, 0);
    CSongTextWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full", false));
    CImportExportEngine exporter;
    exporter.OutputFile = &writer;
    // Small writes are buffered: the loss shows at the latest when the file is closed.
    const bool written = exporter.WriteSongsAsText(record);
    EXPECT_FALSE(written && writer.Close());
}

TEST_F(ImpexTest, ChordProSwingLow)
{
    const wxString file = "/usr/share/doc/chordii/examples/swing-low.cho";
    if (!wxFileName::FileExists(file)) GTEST_SKIP() << "chordii's examples are not installed";
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_CHORDPRO, {file});
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    const int record = RecordOf("Swing Low Sweet Chariot");
    ASSERT_GE(record, 0);
    const auto stanzas = Stanzas(record);
    ASSERT_EQ(stanzas.size(), 4u);
    EXPECT_EQ(stanzas[0], "1:1:Swing low, sweet chariot,\r\nComin' for to carry me home.\r\nSwing low, sweet chariot,\r\n"
                          "Comin' for to carry me home.");
    EXPECT_EQ(stanzas[1].rfind("0:1:I looked over Jordan", 0), 0u) << stanzas[1];
    EXPECT_EQ(stanzas[3].rfind("0:3:I'm sometimes up", 0), 0u) << stanzas[3];
    // The last verse has its place in the play order too.
    EXPECT_EQ(PlayOrder(record), "1:1 0:1 0:2 0:3");
}

TEST_F(ImpexTest, ChordProDirectivesAndRepeats)
{
    const wxString file = WriteBytes("song.cho",
        "{t:Short Title}\n"
        "{copyright1:2001 Maker}\n"
        "{copyright3:CCLI 4321}\n"
        "{unknown:thing}\n"
        "Line [C]one  [G]two\n"
        "\n\n\n"
        "{soc}\n"
        "Refrain line\n"
        "{eoc}\n"
        "(Chorus)\n"
        "\n"
        "Last verse\n"
        "{title:Next Song}\n"
        "x\n");
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_CHORDPRO, {file});
    ASSERT_EQ(engine.ImportedLines.size(), 2u);
    const int record = RecordOf("Short Title");
    EXPECT_EQ(Column(record, "Copyright"), "2001 Maker");
    EXPECT_EQ(Column(record, "CCLI"), "4321");
    EXPECT_EQ(Stanzas(record),
              (std::vector<std::string>{"0:1:Line one  two", "1:1:Refrain line", "0:2:Last verse"}));
    EXPECT_EQ(PlayOrder(record), "0:1 1:1 1:1 0:2");
    EXPECT_EQ(Stanzas(RecordOf("Next Song")), (std::vector<std::string>{"0:1:x"}));
}

TEST_F(ImpexTest, UnreadableFilesAreReportedAndTheOthersRead)
{
    const wxString good = WriteBytes("good.txt", "Title: Good\r\nVerse 1:\r\nla\r\n");
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_SONG_TEXT_FILE, {dir + "/missing.txt", good});
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Cannot open the song file " + dir + "/missing.txt");
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    EXPECT_EQ(engine.ProcessedCount, 1);
}

// An import of many songs leaves the file packed: no free pages, whatever room the
// library had before; the songs are all there and found by their words.
TEST_F(ImpexTest, ImportOfManySongsLeavesTheFilePacked)
{
    ExecuteSql(Lib(), "CREATE TABLE Filler(x BLOB)");
    ExecuteSql(Lib(), "INSERT INTO Filler VALUES(zeroblob(2000000))");
    ExecuteSql(Lib(), "DROP TABLE Filler");
    ASSERT_GT(CountRows(Lib(), "PRAGMA freelist_count"), 0);
    std::string songs;
    for (int i = 0; i < 150; ++i)
        songs += "{title:Song " + std::to_string(i) + "}\nThe [G]river of song " + std::to_string(i) + "\n\n";
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_CHORDPRO, {WriteBytes("many.cho", songs)});
    ASSERT_EQ(engine.ImportedLines.size(), 150u);
    EXPECT_EQ(CountRows(Lib(), "PRAGMA freelist_count"), 0);
    EXPECT_EQ(SearchSongLibrary(Lib(), "river of song 14", SONG_SEARCH_LYRICS, -1, true).size(), 11u);
    EXPECT_EQ(SearchSongLibrary(Lib(), "Song 14", SONG_SEARCH_TITLE, -1, false).size(), 11u);
    EXPECT_NO_THROW(ExecuteSql(Lib(), "INSERT INTO SongLyricSearch(SongLyricSearch,rank) VALUES('integrity-check',1)"));
    EXPECT_NO_THROW(ExecuteSql(Lib(), "INSERT INTO SongFieldSearch(SongFieldSearch,rank) VALUES('integrity-check',1)"));
}

TEST_F(ImpexTest, ChordProWritersCopyrightAndNumber)
{
    // The standard's meta-data, before the title as well as after it; the key has no
    // place in a song of the library, and chords are not kept.
    const wxString file = WriteBytes("meta.cho",
        "{artist: Author One}\n"
        "{title: Meta Song}\n"
        "{composer: Author Two}\n"
        "{key: G}\n"
        "{copyright: 2011 Name One}\n"
        "{ccli: 7654321}\n"
        "[G]Words of [D]it\n");
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_CHORDPRO, {file});
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    const int record = RecordOf("Meta Song");
    EXPECT_EQ(Column(record, "Author"), "Author One | Author Two");
    EXPECT_EQ(Column(record, "Copyright"), "2011 Name One");
    EXPECT_EQ(Column(record, "CCLI"), "7654321");
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:Words of it"}));
}

TEST_F(ImpexTest, ZeroCharactersInsideATitleReadAsBlanks)
{
    const std::string repro = std::string(CANTIVO_SOURCE_DIR) + "/../shared/repro/files/";
    const struct {
        const char* file;
        int kind;
    } cases[] = {{"song-text-nul-title.txt", IMPEX_SONG_TEXT_FILE}, {"chordpro-nul-title.cho", IMPEX_CHORDPRO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CImportExportEngine engine;
        engine.ImportAll = true;
        ImportFiles(engine, c.kind, {wxString::FromUTF8(repro + c.file)});
        ASSERT_EQ(engine.ImportedLines.size(), 1u);
        // The whole title, not the part before the zero.
        EXPECT_GE(RecordOf("Be fore"), 0);
        CDbStatement q(Lib(), "SELECT count(*) FROM Verses WHERE instr(Text, char(0)) > 0");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnInt(0), 0);
    }
    CSongTextReader reader;
    reader.SetBytes(std::string("\xFF\xFE" "a\0\0\0b\0", 8));
    EXPECT_EQ(reader.ReadLine(), "a b");
}

// A title holds what its file gave, line ends left out: a tab stays in it, and a
// ChordPro file without a title directive gives a song without a title. The result
// line holds the title as it stands, then the source id and the stored id.
TEST_F(ImpexTest, TitlesKeepWhatTheirFileGave)
{
    const struct {
        const char* file;
        int kind;
        std::string bytes;
        const char* title;
    } cases[] = {
        {"tab.cho", IMPEX_CHORDPRO, "{title:Be\tfore}\n\nFirst line\n", "Be\tfore"},
        {"untitled.cho", IMPEX_CHORDPRO, "First line\nsecond line\n\nMore\n", ""},
        {"tab.usr", IMPEX_SONG_SEARCH,
         "[File]\r\nType=SongSelect Import File\r\nVersion=3.0\r\n[S A7]\r\nTitle=Be\tfore\r\n"
         "Fields=Verse 1\r\nWords=First line\r\n",
         "Be\tfore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExecuteSql(Lib(), "DELETE FROM Songs");
        CImportExportEngine engine;
        engine.ImportAll = true;
        ImportFiles(engine, c.kind, {WriteBytes(c.file, c.bytes)});
        ASSERT_EQ(engine.ImportedLines.size(), 1u);
        CDbStatement q(Lib(), "SELECT Title,SongID FROM Songs");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnUtf8(0), c.title);
        const wxString line = engine.ImportedLines[0];
        EXPECT_TRUE(line.StartsWith(wxString::FromUTF8(c.title) + "\t")) << line;
        EXPECT_TRUE(line.EndsWith("\t" + q.ColumnText(1))) << line;
        EXPECT_FALSE(q.Step());
    }
}

TEST_F(ImpexTest, AHugeLyricLineIsBrokenAndCutWithAWord)
{
    const std::string repro = std::string(CANTIVO_SOURCE_DIR) + "/../shared/repro/files/song-text-long-line-1MB.txt";
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_SONG_TEXT_FILE, {wxString::FromUTF8(repro)});
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.Contains("song-text-long-line-1MB.txt"));
    const std::vector<std::string> stanzas = Stanzas(RecordOf("Big"));
    ASSERT_EQ(stanzas.size(), 1u);
    EXPECT_LE(stanzas[0].size(), 4 + kMaxStanzaText + 2 * (kMaxStanzaText / kMaxLyricLine));
    size_t longest = 0;
    for (const wxString& line : wxSplit(wxString::FromUTF8(stanzas[0].substr(4)), '\n', '\0'))
        longest = std::max(longest, line.length());
    EXPECT_LE(longest, kMaxLyricLine + 1);

    // Lines are broken at a blank where there is one; normal songs keep their lines.
    CSongDraft draft;
    const wxString words = wxString('w', 600) + " " + wxString('x', 600) + "\n" + "short line\n";
    draft.stanzas.push_back(CStanza{0, 1, words});
    draft.stanzas.push_back(CStanza{0, 2, "normal\nverse\n"});
    EXPECT_TRUE(LimitLyrics(draft));
    EXPECT_EQ(draft.stanzas[0].text, wxString('w', 600) + "\n" + wxString('x', 600) + "\nshort line\n");
    EXPECT_EQ(draft.stanzas[1].text, "normal\nverse\n");
    CSongDraft normal;
    normal.stanzas.push_back(CStanza{0, 1, "normal\r\nverse\r\n"});
    EXPECT_FALSE(LimitLyrics(normal));
}

TEST_F(ImpexTest, SongsStoredFromFilesAreInTheSearchIndex)
{
    // The search rows of a batch's songs are made when it commits, and a song saved again
    // on its own meanwhile (the footer of a song-service text) keeps its rows whole.
    CImportExportEngine chordPro;
    ImportFiles(chordPro, IMPEX_CHORDPRO,
                {WriteBytes("three.cho", "{title:First}\nalpha words\n{title:Second}\nbravo words\n"
                                         "{title:Third}\ncharlie words\n")});
    SongSearchDownloadMode = false;
    CImportExportEngine service;
    ImportFiles(service, IMPEX_SONG_SEARCH,
                {WriteBytes("fourth.txt", "Fourth\r\n\r\n\r\nVerse 1\r\ndelta words\r\n\r\n\r\nCCLI Song # 4\r\n"
                                          "Writer\r\n\xC2\xA9 2001 Holder\r\nCCLI License # 9\r\n")});
    // A trigram of each song's own word.
    for (const char* trigram : {"alp", "rav", "arl", "elt"}) {
        SCOPED_TRACE(trigram);
        EXPECT_EQ(CountRows(Lib(), std::string("SELECT count(*) FROM SongLyricSearch WHERE SongLyricSearch MATCH '\"") +
                                       trigram + "\"'"),
                  1);
    }
    for (const char* title : {"First", "Second", "Third", "Fourth"})
        EXPECT_EQ(CountRows(Lib(), std::string("SELECT count(*) FROM SongFieldSearch WHERE Title = '") + title + "'"), 1)
            << title;
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics"), 4);
    ExecuteSql(Lib(), "INSERT INTO SongLyricSearch(SongLyricSearch) VALUES('integrity-check')");
}
