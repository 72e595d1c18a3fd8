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

extern const unsigned char kTestClip[];
extern const std::size_t kTestClipSize;

namespace {

std::tm At(int h, int m, int s)
{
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
    EXPECT_EQ(ReadWholeFile(log.Path()), "09:05:07 :  x\r\n\r\n09:05:07 :  a\r\nb\r\n\r\n");
}

TEST(DiscprobeTraceLog, EachRunStartsANewLogAndLongMessagesAreCut)
{
    const std::string folder = testsupport::MakeTempDir("log");
    {
        CTraceLog first(folder, [] { return At(23, 59, 0); });
        first.Write("first run");
    }
    CTraceLog second(folder, [] { return At(0, 0, 1); });
    second.Write(std::string(400, 'y'));
    // 258 bytes of the message and its line feed fill the 260-byte entry.
    EXPECT_EQ(ReadWholeFile(second.Path()), "00:00:01 :  " + std::string(258, 'y') + "\r\n\r\n");
}

TEST(DiscprobeTraceLog, ProcessLogFormatsAndTakesTextAsItStands)
{
    const std::string folder = testsupport::MakeTempDir("log");
    SetTraceLogFolder(folder, [] { return At(12, 30, 45); });
    WriteTraceLine("Value %d of %s", 7, "seven");
    WriteTraceText("100%s done");
    EXPECT_EQ(ReadWholeFile(GetTraceLogPath()), "12:30:45 :  Value 7 of seven\r\n\r\n12:30:45 :  100%s done\r\n\r\n");
}

TEST(DiscprobeTraceLog, LogInAMissingFolderIsSkippedSilently)
{
    CTraceLog log("/nonexistent-folder/for/discprobe");
    log.Write("nothing");
    struct stat st {};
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
    const std::string file = FindFilterServerFile("Video test source");
    ASSERT_FALSE(file.empty());
    uint32_t high = 0, low = 0;
    ASSERT_TRUE(GetFileVersionNumbers(file, high, low));
    char expected[512];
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
    for (const Case& c : cases) {
        uint32_t high = 0, low = 0;
        EXPECT_EQ(ParseVersionNumbers(c.text, high, low), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(high, c.high) << c.text;
            EXPECT_EQ(low, c.low) << c.text;
        }
    }
    EXPECT_FALSE(GStreamerVersionText().empty());
}

TEST(DiscprobeTestClip, ClipIsWrittenToAPrivateFileAndDeleted)
{
    ASSERT_TRUE(ExtractTestClip() || kTestClipSize == 0);
    const std::string path = TestClipPath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("/CVO"), std::string::npos);
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.size(), kTestClipSize);
    if (kTestClipSize >= 4) { // an MPEG system stream starts with a pack header
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x01\xba", 4));
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    DeleteTestClip();
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(TestClipPath().empty());
}

TEST(DiscprobeTestClip, MissingClipLeavesAnEmptyFileToDelete)
{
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
    for (const auto& [type, name] : cases)
        EXPECT_STREQ(DvdTextTypeName(type), name) << type;
}
