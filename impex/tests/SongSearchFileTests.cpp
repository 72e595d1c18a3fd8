// Plain lyric texts and USR files of the song-search service.
#include "impex/tests/ImpexTestSupport.h"

#include "editor/TextControl.h"
#include "impex/SongTextFile.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"

namespace {

struct PlainCase {
    const char* line;
    int previous;
    int code;
    const char* after;
};

const PlainCase kPlainLines[] = {
    {" \r\n", 0, 0, ""},
    {"© 2001 Maker Music\r\n", 0, 3, "© 2001 Maker Music"},
    {" ©2001 Maker\r\n", 0, 3, "©2001 Maker"},
    {"(REFRAIN 2)\r\n", 0, 28, ""},
    {"PRE: some text\r\n", 0, 24, ""},
    {"(Intro)\r\n", 0, 26, ""},
    {"copyright: 2001\r\n", 0, 3, "copyright: 2001\r\n"},
    {"author: Someone\r\n", 0, 2, "author: Someone\r\n"},
    {"Verse 1\r\n", 0, 20, ""},
    {"Verse 2 Let it be\r\n", 0, 20, "Let it be\r\n"},
    {"Chorus\r\n", 0, 21, ""},
    {"Chorus 2 Sing\r\n", 0, 21, "Sing\r\n"},
    {"Bridge\r\n", 0, 22, ""},
    {"Coro 1\r\n", 0, 21, ""},
    {"Estribillo 2 canta\r\n", 0, 20, "canta\r\n"},
    {"TAG\r\n", 0, 25, ""},
    {"(Ending)\r\n", 0, 23, ""},
    {"CCLI Song # 12345\r\n", 0, 5, "CCLI Song # 12345"},
    {"CCLI License # 99\r\n", 0, 4, "CCLI License # 99"},
    {"Title: X\r\n", 0, 1, "X"},
    {"Miscellaneous 1\r\n", 0, 14, ""},
    {"Misc 2\r\n", 0, 4, "Misc 2"},
    {"(Pre-Chorus)\r\n", 0, 24, ""},
    // A line after a copyright line is its author, unless it is the licence sentence.
    {"John Writer\r\n", 3, 2, "John Writer"},
    {"For use solely with the SongSelect Terms\r\n", 3, 0, "For use solely with the SongSelect Terms\r\n"},
    {"Amazing grace\r\n", 0, 0, "Amazing grace\r\n"},
};

} // namespace

TEST(PlainTextLines, Classified)
{
    for (const PlainCase& c : kPlainLines) {
        wxString line = wxString::FromUTF8(c.line);
        EXPECT_EQ(ClassifyPlainTextLine(line, c.previous), c.code) << c.line;
        EXPECT_EQ(line, wxString::FromUTF8(c.after)) << c.line;
    }
    EXPECT_EQ(FindTextAfterHeading("Verse 12 x", 5), 9);
    EXPECT_EQ(FindTextAfterHeading("Verse 12", 5), -1);
    EXPECT_EQ(FindTextAfterHeading("ab", 5), -1);
    EXPECT_TRUE(StartsWithNoCase("PRE: x", "pre:"));
    EXPECT_FALSE(StartsWithNoCase("PR", "pre:"));
}

TEST_F(ImpexTest, PlainLyricTextWithItsFooter)
{
    const std::string text =
        "Blessed Assurance\r\n"
        "Fanny Crosby\r\n"
        "\r\n"
        "Verse 1 Blessed assurance\r\n"
        "Jesus is mine\r\n"
        "\r\n"
        "Chorus\r\n"
        "This is my story\r\n"
        "(REFRAIN)\r\n"
        "Refrain line\r\n"
        "\r\n"
        "© Public Domain\r\n"
        "Fanny J. Crosby\r\n"
        "For use solely with the SongSelect Terms of Use.\r\n"
        "CCLI Song # 22324\r\n";
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download);
        SongSearchDownloadMode = download;
        CImportExportEngine engine;
        engine.ImportAll = true;
        ImportFiles(engine, IMPEX_SONG_SEARCH, {WriteBytes(download ? "a.txt" : "b.TXT", text)});
        ASSERT_EQ(engine.ImportedLines.size(), 1u);
        const int record = int(LastInsertRowId(Lib()));
        EXPECT_EQ(Column(record, "Title"), "Blessed Assurance");
        EXPECT_EQ(Column(record, "CCLI"), "22324");
        EXPECT_EQ(Column(record, "SongID").substr(0, 7), "SS-2232");
        EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:Blessed assurance\r\nJesus is mine",
                                                              "1:1:This is my story", "8:1:Refrain line"}));
        EXPECT_EQ(PlayOrder(record), "0:1 1:1 8:1");
        if (download) {
            // The copyright line keeps its sign; the name after it is the author.
            EXPECT_EQ(Column(record, "Copyright"), "© Public Domain");
            EXPECT_EQ(Column(record, "Author"), "Fanny J. Crosby");
        } else {
            // A file the user chose: the footer lines are found by what they are, the
            // copyright keeps its sign.
            EXPECT_EQ(Column(record, "Copyright"), "© Public Domain");
            EXPECT_EQ(Column(record, "Author"), "Fanny J. Crosby");
        }
    }
}

namespace {

// A plain-text export of the song service as it comes from its site: CRLF lines, the
// title, two blank lines, each section's heading and lines with two blank lines after
// it, then "CCLI Song #", the authors joined by " | ", one line per copyright holder
// (the first with the sign), and optionally the licence sentence and licence number.
struct ServiceExport {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::vector<std::string> authors;
    std::vector<std::string> holders;
    bool licence;
    bool finalLineEnd;
    // What the library keeps.
    std::string author, copyright;
    std::vector<std::string> stanzas;
};

std::string ExportText(const ServiceExport& e, const std::string& ccli)
{
    std::string text = std::string(e.name) + "\r\n\r\n\r\n";
    for (const auto& [heading, lines] : e.sections) {
        text += heading + "\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        text += "\r\n\r\n";
    }
    text += "CCLI Song # " + ccli + "\r\n";
    for (size_t i = 0; i < e.authors.size(); ++i) text += (i ? " | " : "") + e.authors[i];
    text += "\r\n";
    for (const std::string& holder : e.holders) text += holder + "\r\n";
    if (e.licence)
        text += "For use solely with the SongSelect\xC2\xAE Terms of Use. All rights reserved. www.ccli.com\r\n"
                "CCLI License # 11223\r\n";
    if (!e.finalLineEnd) text.resize(text.size() - 2);
    return text;
}

const std::vector<std::string> kVerse1{"First line of one", "second line of one", "third line of one",
                                       "fourth line of one"};
const std::vector<std::string> kVerse2{"First line of two", "second line of two", "third line of two",
                                       "fourth line of two"};
const std::string kStanza1 = "0:1:First line of one\r\nsecond line of one\r\nthird line of one\r\nfourth line of one";
const std::string kStanza2 = "0:2:First line of two\r\nsecond line of two\r\nthird line of two\r\nfourth line of two";

const ServiceExport kExports[] = {
    {"Two Authors Two Holders",
     {{"Verse 1", kVerse1}, {"Verse 2", kVerse2}},
     {"Author One", "Author Two"},
     {"\xC2\xA9 2011 Name One (Admin. by Company One)", "Name Two (Admin. by Company Two)"},
     true,
     true,
     "Author One | Author Two",
     "\xC2\xA9 2011 Name One (Admin. by Company One) | Name Two (Admin. by Company Two)",
     {kStanza1, kStanza2}},
    {"One Author One Holder",
     {{"Verse 1", kVerse1}, {"Verse 2", kVerse2}},
     {"Author One"},
     {"\xC2\xA9 1999 Name One"},
     true,
     true,
     "Author One",
     "\xC2\xA9 1999 Name One",
     {kStanza1, kStanza2}},
    {"No Licence Lines",
     {{"Verse 1", kVerse1}, {"Verse 2", kVerse2}},
     {"Author One", "Author Two"},
     {"\xC2\xA9 2011 Name One", "Name Two"},
     false,
     true,
     "Author One | Author Two",
     "\xC2\xA9 2011 Name One | Name Two",
     {kStanza1, kStanza2}},
    {"Three Holders No Last Line End",
     {{"Verse 1", kVerse1}, {"Chorus", {"Sing it", "sing it again"}}, {"Pre-Chorus", {"Rising"}},
      {"Verse 2", kVerse2}},
     {"Author One", "Author Two", "Author Three"},
     {"\xC2\xA9 2005 Name One", "Name Two", "Name Three"},
     true,
     false,
     "Author One | Author Two | Author Three",
     "\xC2\xA9 2005 Name One | Name Two | Name Three",
     {kStanza1, "1:1:Sing it\r\nsing it again", "4:1:Rising", kStanza2}},
    {"One Holder Without Licence",
     {{"Verse 1", kVerse1}},
     {"Author One"},
     {"\xC2\xA9 2020 Name One"},
     false,
     false,
     "Author One",
     "\xC2\xA9 2020 Name One",
     {kStanza1}},
};

} // namespace

TEST_F(ImpexTest, SongServiceExportsKeepTheirFooterOutOfTheLyrics)
{
    // The user's own import, as File > Import > From Files runs it.
    SongSearchDownloadMode = false;
    int number = 7654321;
    for (const ServiceExport& e : kExports) {
        SCOPED_TRACE(e.name);
        const std::string ccli = std::to_string(number++);
        CImportExportEngine engine;
        engine.ImportAll = true;
        ImportFiles(engine, IMPEX_SONG_SEARCH, {WriteBytes(wxString(e.name) + ".txt", ExportText(e, ccli))});
        ASSERT_EQ(engine.ImportedLines.size(), 1u);
        const int record = RecordOf(e.name);
        ASSERT_GE(record, 0);
        EXPECT_EQ(Column(record, "Author"), e.author);
        EXPECT_EQ(Column(record, "Copyright"), e.copyright);
        EXPECT_EQ(Column(record, "CCLI"), ccli);
        EXPECT_EQ(Column(record, "SongID"), "SS-" + ccli);
        EXPECT_EQ(Stanzas(record), e.stanzas);
    }
}

TEST(SongServiceFooter, FoundByWhatItsLinesAre)
{
    auto lines = [](std::initializer_list<const char*> list) {
        std::vector<wxString> out;
        for (const char* l : list) out.push_back(wxString::FromUTF8(l) + "\r\n");
        return out;
    };
    // No footer: every line stays a lyric line.
    EXPECT_EQ(FindSongServiceFooter(lines({"Verse 1", "words", "", "more words"})).start, wxString::npos);
    // The older order, copyright before the authors and the CCLI line last.
    SongServiceFooter old = FindSongServiceFooter(
        lines({"words", "", "\xC2\xA9 Public Domain", "A Writer", "For use solely with it", "CCLI Song # 5", ""}));
    EXPECT_EQ(old.start, 2u);
    EXPECT_EQ(old.copyright, wxString::FromUTF8("\xC2\xA9 Public Domain"));
    EXPECT_EQ(old.author, "A Writer");
    EXPECT_EQ(old.ccli, "5");
    // A footer that follows the last lyric line without a blank line still starts at
    // its CCLI line; the lines after that line are the song's licence text.
    SongServiceFooter tight =
        FindSongServiceFooter(lines({"last words", "CCLI Song # 9", "Writer", "\xC2\xA9 2001 Holder", "CCLI License # 1"}));
    EXPECT_EQ(tight.start, 1u);
    EXPECT_EQ(tight.author, "Writer");
    EXPECT_EQ(tight.copyright, wxString::FromUTF8("\xC2\xA9 2001 Holder"));
    EXPECT_EQ(tight.licence, wxString::FromUTF8("Writer\n\xC2\xA9 2001 Holder\nCCLI License # 1\n"));
}

TEST_F(ImpexTest, LicenceLinesAfterTheCcliLineBecomeTheSongsFooter)
{
    const std::string text =
        "Come Thou Fount\r\n"
        "Robert Robinson\r\n"
        "\r\n"
        "Verse 1\r\n"
        "Come Thou fount of every blessing\r\n"
        "\r\n"
        "CCLI Song # 108389\r\n"
        "\xC2\xA9 Words: Public Domain\r\n"
        "For use solely with the SongSelect Terms of Use. All rights reserved.\r\n"
        "CCLI License # 99\r\n";
    SongSearchDownloadMode = true;
    CImportExportEngine engine;
    ImportFiles(engine, IMPEX_SONG_SEARCH, {WriteBytes("fount.txt", text)});
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    const int record = RecordOf("Come Thou Fount");
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:Come Thou fount of every blessing"}));

    CLyricItem song;
    ASSERT_TRUE(LoadFromSongLibrary(song, Lib(), record, false, false));
    CTextControl& control = GetSharedTextControl();
    control.SetRtf(song.Footer.RTFText, true);
    wxString footer = control.GetText(FileTypeWideText, false);
    control.SetRtf(wxString(), false);
    footer.Replace("\r\n", "\n");
    footer.Replace("\r", "\n");
    // The copyright line comes through the classifier, which keeps the text after its key.
    EXPECT_EQ(footer, wxString::FromUTF8("Come Thou Fount\n"
                                         "Public Domain\n"
                                         "For use solely with the SongSelect Terms of Use. All rights reserved.\n"
                                         "CCLI License # 99\n"
                                         "used by permission: CCLI #"));
}

TEST_F(ImpexTest, UsrFiles)
{
    const std::string usr =
        "[File]\r\nType=SongSelect Import File\r\nVersion=3.0\r\n"
        "[S A12345]\r\n"
        "Title=How Great\r\n"
        "Author=Someone | Else\r\n"
        "Copyright=2001 Maker\r\n"
        "Admin=x\r\nKeys=G\r\nThemes=Adoration/tPraise\r\n"
        "Fields=Verse 1/tVerse 2/tMisc 1/tBridge\r\n"
        "Words=First line/nsecond/tAnother | verse/tChorus/nSing it out/tOver\r\n";
    CImportExportEngine engine;
    engine.GroupNames = "Not for USR files";
    ImportFiles(engine, IMPEX_SONG_SEARCH, {WriteBytes("song.usr", usr)});
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    EXPECT_EQ(engine.ImportedLines[0], "How Great\tSS-12345\tSS-12345");
    const int record = RecordOf("How Great");
    EXPECT_EQ(Column(record, "CCLI"), "12345");
    EXPECT_EQ(Column(record, "Author"), "Someone | Else");
    EXPECT_EQ(Column(record, "Copyright"), "2001 Maker");
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:First line\r\nsecond", "0:2:Another\r\nverse",
                                                          "1:1:Sing it out", "2:1:Over"}));
    EXPECT_EQ(PlayOrder(record), "0:1 0:2 1:1 2:1");
    EXPECT_TRUE(GroupsOf(record).empty());
    // The service's themes become the song's themes.
    std::vector<std::string> themes;
    CDbStatement q(Lib(), "SELECT Themes.Name FROM SongThemes JOIN Themes USING(ThemeID) WHERE Record=? ORDER BY 1");
    q.Bind(1, record);
    while (q.Step()) themes.push_back(q.ColumnUtf8(0));
    EXPECT_EQ(themes, (std::vector<std::string>{"Adoration", "Praise"}));

    // A short file still gives a song.
    CImportExportEngine shortRun;
    ImportFiles(shortRun, IMPEX_SONG_SEARCH, {WriteBytes("short.usr", "[File]\r\n")});
    EXPECT_EQ(shortRun.ImportedLines.size(), 1u);
}
