// The tool's core: the trace log's entries, the element inventory and the test clip.
#include "tools/discprobe/DvdTestPlayer.h"
#include "tools/discprobe/FilterInventory.h"
#include "tools/discprobe/TestClip.h"
#include "tools/discprobe/TraceLog.h"

#include "testsupport/TestEnvironment.h"
#include "tools/discprobe/tests/DiscprobeTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

// Checks the parts of the tool that need no window: the trace log, the element inventory, the test
// clip's file and the parsing of a disc's text data. The log tests hand in a fixed clock, so a
// whole log can be compared byte for byte. The text tests build a table with the fixture helpers,
// put it behind a one-sector head in memory and parse that, so they need no disc. The process log
// and the clip path are shared state, so a test sets the log folder before it writes and deletes
// the clip it extracted.
extern const unsigned char kTestClip[];
extern const std::size_t kTestClipSize;

namespace {

std::tm At(int h, int m, int s)
{
    // The date fields stay zero, which is enough because the entries compared here show only hour,
    // minute and second.
    std::tm t{};
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

} // namespace

TEST(DiscprobeTraceLog, EntryIsTimeSpaceMessageAndTwoCrLfLineEnds)
{
    const std::string folder = testsupport::MakeTempDir("log");
    CTraceLog log(folder, [] { return At(9, 5, 7); });
    log.Write("x");
    log.Write("a\nb");
    EXPECT_EQ(log.Path(), folder + "/Discprobe.log");
    // The time parts are not padded (9:5:7, not 09:05:07), and the line feed inside the second
    // message becomes CR LF like the line ends.
    EXPECT_EQ(ReadWholeFile(log.Path()), "9:5:7 :  x\r\n\r\n9:5:7 :  a\r\nb\r\n\r\n");
}

TEST(DiscprobeTraceLog, EachRunStartsANewLogAndLongMessagesAreCut)
{
    const std::string folder = testsupport::MakeTempDir("log");
    {
        // The inner scope ends the first log before the second one opens the same path; the text
        // compared below must hold nothing of this run.
        CTraceLog first(folder, [] { return At(23, 59, 0); });
        first.Write("first run");
    }
    CTraceLog second(folder, [] { return At(0, 0, 1); });
    // Of the 400 characters 142 are dropped. The time prefix does not count towards the limit, and
    // both line ends still follow the cut text.
    second.Write(std::string(400, 'y'));
    // 258 bytes of the message and its line feed fill the 260-byte entry.
    EXPECT_EQ(ReadWholeFile(second.Path()), "0:0:1 :  " + std::string(258, 'y') + "\r\n\r\n");
}

TEST(DiscprobeTraceLog, ProcessLogFormatsAndTakesTextAsItStands)
{
    const std::string folder = testsupport::MakeTempDir("log");
    SetTraceLogFolder(folder, [] { return At(12, 30, 45); });
    WriteTraceLine("Value %d of %s", 7, "seven");
    // The percent sign must come through unchanged: treated as a format, this text would ask for
    // an argument that is not there.
    WriteTraceText("100%s done");
    EXPECT_EQ(ReadWholeFile(GetTraceLogPath()), "12:30:45 :  Value 7 of seven\r\n\r\n12:30:45 :  100%s done\r\n\r\n");
}

TEST(DiscprobeTraceLog, LogInAMissingFolderIsSkippedSilently)
{
    CTraceLog log("/nonexistent-folder/for/discprobe");
    log.Write("nothing");
    struct stat st {};
    // Neither the constructor nor Write may create the folder or report the failure; the tool runs
    // on without a log.
    EXPECT_NE(stat(log.Path().c_str(), &st), 0);
}

TEST(DiscprobeInventory, LogsEveryElementWithItsPluginFileAndVersion)
{
    const std::string folder = testsupport::MakeTempDir("inventory");
    SetTraceLogFolder(folder);
    LogDirectShowFilters();
    const std::string log = ReadWholeFile(GetTraceLogPath());
    EXPECT_NE(log.find("Started function for enumeration GStreamer elements. line: 238"), std::string::npos);
    EXPECT_NE(log.find("Started cycle through GStreamer element registry. line: 261"), std::string::npos);
    EXPECT_NE(log.find("Finished cycle through GStreamer element registry. line: 315"), std::string::npos);
    // The expected entry is built from the file and version found on this machine, so the test
    // holds with whatever plugin release is installed.
    const std::string file = FindFilterServerFile("Video test source");
    ASSERT_FALSE(file.empty());
    uint32_t high = 0, low = 0;
    ASSERT_TRUE(GetFileVersionNumbers(file, high, low));
    char expected[512];
    // Each 32-bit number packs two 16-bit parts, the more significant first: a high of 0x00010016
    // prints as 1.22.
    std::snprintf(expected, sizeof expected,
                  "Found GStreamer element. Name = Video test source\t File Name = %s\tFile Version = %u.%u.%u.%u",
                  file.c_str(), high >> 16, high & 0xffff, low >> 16, low & 0xffff);
    EXPECT_NE(log.find(expected), std::string::npos) << expected;
    EXPECT_EQ(high >> 16, 1u); // GStreamer 1.x plugins
}

TEST(DiscprobeInventory, ServerFileByLongNameIgnoringCase)
{
    const std::string file = FindFilterServerFile("VIDEO TEST SOURCE");
    EXPECT_NE(file.find("videotestsrc"), std::string::npos) << file;
    EXPECT_EQ(FindFilterServerFile("video test source"), file);
    EXPECT_EQ(FindFilterServerFile("No such element at all"), "");
    EXPECT_EQ(FindFilterServerFile("Video test source", true), "");
    uint32_t high = 0, low = 0;
    // A missing file and an empty name both give false, so a caller must test the result before it
    // uses the numbers.
    EXPECT_FALSE(GetFileVersionNumbers("/no/such/plugin.so", high, low));
    EXPECT_FALSE(GetFileVersionNumbers("", high, low));
}

TEST(DiscprobeInventory, PluginVersionTextsAsVersionNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t high, low;
    } cases[] = {
        {"1.22.0", true, 0x00010016, 0},
        {"1.22.0.1", true, 0x00010016, 1},
        {"2", true, 0x00020000, 0},
        {"1.20.3-rc", true, 0x00010014, 0x00030000},
        {"", false, 0, 0},
        {"git", false, 0, 0},
    };
    // The four parts fill high and then low, 16 bits each, and absent parts are zero. In
    // "1.20.3-rc" 20 becomes 0x14, the 3 lands in the upper half of low as 0x00030000, and the
    // suffix is ignored. A text without a leading number is refused.
    for (const Case& c : cases) {
        uint32_t high = 0, low = 0;
        EXPECT_EQ(ParseVersionNumbers(c.text, high, low), c.ok) << c.text;
        // After a refusal the contents of high and low are left open, so they are compared only on
        // success.
        if (c.ok) {
            EXPECT_EQ(high, c.high) << c.text;
            EXPECT_EQ(low, c.low) << c.text;
        }
    }
    EXPECT_FALSE(GStreamerVersionText().empty());
}

TEST(DiscprobeTestClip, ClipIsWrittenToAPrivateFileAndDeleted)
{
    // A build without a clip has size zero, and extraction may then return false; the file and its
    // path are expected all the same.
    ASSERT_TRUE(ExtractTestClip() || kTestClipSize == 0);
    const std::string path = TestClipPath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("/CVO"), std::string::npos);
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.size(), kTestClipSize);
    if (kTestClipSize >= 4) { // an MPEG system stream starts with a pack header
        // The length is given because the text starts with zero bytes; without it the string would
        // end before its first byte.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x01\xba", 4));
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 0077 covers all permissions of group and others, so only the owner may have access
    // to the file.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    DeleteTestClip();
    EXPECT_NE(stat(path.c_str(), &st), 0);
    // Deleting also forgets the path, so nothing can go on using the name of a file that is gone.
    EXPECT_TRUE(TestClipPath().empty());
}

TEST(DiscprobeTestClip, MissingClipLeavesAnEmptyFileToDelete)
{
    // A failed extraction still leaves a path behind, so the caller has to delete the clip in this
    // case too.
    EXPECT_FALSE(ExtractClip(nullptr, 0));
    const std::string path = TestClipPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(ReadWholeFile(path), "");
    DeleteTestClip();
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

TEST(DiscprobeDvdText, TypeNames)
{
    const std::pair<int, const char*> cases[] = {{0x01, "Struct_Volume"}, {0x11, "Stream_Sub-picture"},
                                                 {0x30, "General_name"},  {0x4F, "Title_Orig_Other"},
                                                 {0x06, "Unknown"},       {0xFF, "Unknown"}};
    // The names are compared as text; comparing the pointers would say nothing about their
    // content.
    for (const auto& [type, name] : cases)
        EXPECT_STREQ(DvdTextTypeName(type), name) << type;
}

namespace {

// A video manager file of one sector of its own head, its text data in the next ones.
std::vector<uint8_t> ManagerFile(const std::vector<uint8_t>& table)
{
    std::vector<uint8_t> ifo(2048, 0);
    // This is the lowest byte of the big-endian sector number at 0xD4. The value 1 means byte
    // 2048, just where the table is appended.
    ifo[0xD7] = 1;
    ifo.insert(ifo.end(), table.begin(), table.end());
    // Rounds up to whole sectors: with a table of 300 bytes the 2348 bytes grow to 4096.
    ifo.resize((ifo.size() + 2047) / 2048 * 2048, 0);
    return ifo;
}

} // namespace

// The text data read from the file's bytes: each language unit with its code, character
// set and strings in order, the structure markers without text; a unit or a text placed
// outside the table is flagged, not read from elsewhere.
TEST(DiscprobeDvdText, LanguageUnitsAndTheirStringsFromTheRawFile)
{
    const std::vector<FixtureTextLanguage> languages = {
        {"en", 0x11, {{0x01, ""}, {0x30, "Sunday \xC9"}, {0x02, ""}, {0x30, "Title 1"}, {0x04, ""}, {0x30, "Verse"}}},
        {"fr", 0x01, {{0x01, ""}, {0x30, "Caf\xE9"}, {0x38, "x", true}}},
        {"de", 0x11, {{0x01, ""}}, true},
    };
    // Parsing keeps the bytes as stored, so the 0xE9 in the seven-bit French text is no error
    // here; only the conversion to Unicode refuses it.
    const DvdTextData text = ParseDvdTextData(ManagerFile(MakeDvdTextTable("SUNDAY", languages)));
    EXPECT_EQ(text.id, "SUNDAY");
    ASSERT_EQ(text.languages.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(languages[i].code);
        const DvdTextLanguage& read = text.languages[i];
        EXPECT_TRUE(read.read);
        EXPECT_EQ(read.code, languages[i].code);
        EXPECT_EQ(read.charSet, languages[i].charSet);
        ASSERT_EQ(read.strings.size(), languages[i].strings.size());
        for (size_t n = 0; n < read.strings.size(); ++n) {
            const FixtureTextString& made = languages[i].strings[n];
            EXPECT_EQ(read.strings[n].type, made.type) << n;
            // A misplaced string keeps its place and type in the list but has no bytes, so the
            // numbering of the others does not shift.
            EXPECT_EQ(read.strings[n].located, !made.misplaced) << n;
            EXPECT_EQ(read.strings[n].bytes, made.misplaced ? "" : made.text) << n;
        }
    }
    // The code stands in the language's pointer entry, not in its unit, so it is known even when
    // the unit cannot be read.
    EXPECT_FALSE(text.languages[2].read);
    EXPECT_EQ(text.languages[2].code, "de");

    // No text data, or a pointer past the file: no languages.
    std::vector<uint8_t> none(4096, 0);
    EXPECT_TRUE(ParseDvdTextData(none).languages.empty());
    // Sector 9 would start at byte 18432, far behind the end of this 4096-byte file.
    none[0xD7] = 9;
    EXPECT_TRUE(ParseDvdTextData(none).languages.empty());
    // An empty file is too short to hold even the pointer, which must be noticed before it is
    // read.
    EXPECT_TRUE(ParseDvdTextData({}).languages.empty());
}

TEST(DiscprobeDvdText, CharacterSetsToUnicode)
{
    struct Case {
        int charSet;
        const char* bytes;
        bool read;
        const char* utf8;
    } cases[] = {
        {0x01, "Grace", true, "Grace"},
        {0x01, "Caf\xE9", false, ""},        // ISO 646 has seven bits
        {0x11, "Caf\xE9", true, "Caf\xC3\xA9"},
        {0x12, "\x82\xA0", true, "\xE3\x81\x82"},
        {0x00, "Grace", false, ""},          // a set this reader cannot take
        {0x10, "Grace", false, ""},
    };
    // In set 0x11 the byte 0xE9 is one character and takes two bytes in UTF-8; in set 0x12 the
    // pair 0x82 0xA0 is one character and takes three. Sets 0x00 and 0x10 are refused even for
    // plain letters, since the decision rests on the set and not on the bytes.
    for (const Case& c : cases) {
        wxString text;
        EXPECT_EQ(DvdTextToUnicode(c.bytes, c.charSet, text), c.read) << c.charSet << " " << c.bytes;
        if (c.read) {
            EXPECT_EQ(std::string(text.utf8_str()), c.utf8) << c.charSet;
        }
    }
}
