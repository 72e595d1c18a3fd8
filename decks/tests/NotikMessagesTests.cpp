// The keyed decks' rules: the remembered messages and their file, the keyed state, the
// countdown clock.
#include "decks/NotikMessages.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

wxString Message(int n)
{
    return wxString::Format("Message %d", n);
}

// The last number is included, and step may be negative: 20, 1, -1 gives 20 down to 1. The loop
// ends only on reaching last + step exactly, so the distance must be a multiple of step.
std::vector<wxString> Numbered(int first, int last, int step)
{
    std::vector<wxString> out;
    for (int n = first; n != last + step; n += step)
        out.push_back(Message(n));
    return out;
}

wxString TempFile(const char* name)
{
    return wxFileName(wxString::FromUTF8(testsupport::MakeTempDir("notik")), name).GetFullPath();
}

// The bytes travel as a std::string with its own length, so the zero bytes of UTF-16 text reach
// the file.
bool WriteBytes(const wxString& path, const std::string& bytes)
{
    return WriteFileAtomically(path, bytes);
}

} // namespace

TEST(NotikMessageList, KnownMessagesStayPutAndThe21stPushesTheOldestOut)
{
    CNotikMessageList list;
    for (int n = 1; n <= 20; ++n)
        list.Remember(Message(n));
    EXPECT_EQ(list.Entries(), Numbered(20, 1, -1));
    // Already known: neither moved nor doubled; the comparison is exact.
    list.Remember(Message(5));
    EXPECT_EQ(list.Entries(), Numbered(20, 1, -1));
    // Only the case differs, so this counts as a new message: it goes on top as the 21st and the
    // last entry falls off.
    list.Remember("message 5");
    EXPECT_EQ(list.Entries().front(), "message 5");
    EXPECT_EQ(list.Entries().size(), 20u);
    EXPECT_EQ(list.Entries().back(), Message(2));   // Message 1 went
}

TEST(NotikMessageList, ReadsTwentyNonEmptyLinesOfAnyLineBreak)
{
    wxString text;
    // Every third line ends in a bare LF and the others in CR LF, with two more breaks after every
    // fourth. The blank lines this makes must not count towards the twenty, and the order of the
    // text is kept.
    for (int n = 1; n <= 25; ++n)
        text += Message(n) + (n % 3 ? "\r\n" : "\n") + (n % 4 ? "" : "\r\n\r\n");
    CNotikMessageList list;
    list.ReadText(text);
    EXPECT_EQ(list.Entries(), Numbered(1, 20, 1));
}

TEST(NotikMessageList, FileIsCrLfWithoutTrailingBreakAndSkipsEmptyEntries)
{
    CNotikMessageList list;
    list.Remember(wxString::FromUTF8("Second \xC3\xA9t\xC3\xA9"));
    list.Remember(wxString());
    list.Remember("First");
    // The newest message comes first, and the empty one remembered between the two leaves no blank
    // line behind.
    EXPECT_EQ(list.FileBytes(), "First\r\nSecond \xC3\xA9t\xC3\xA9");

    const wxString path = TempFile("NotikList.txt");
    ASSERT_TRUE(list.Save(path));
    CNotikMessageList back;
    back.Load(path);
    EXPECT_EQ(back.Entries(), (std::vector<wxString>{"First", wxString::FromUTF8("Second \xC3\xA9t\xC3\xA9")}));
}

TEST(NotikMessageList, MissingFileGivesAnEmptyList)
{
    CNotikMessageList list;
    list.Remember("kept?");
    // Loading replaces the list even when there is no file, so the message remembered before is
    // gone.
    list.Load(TempFile("absent.txt"));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(NotikMessageList, OlderFilesInUtf16OrWindows1252AreRead)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The length is given because a zero byte would otherwise end the text: 2 bytes of mark and 8
    // characters of 2 bytes make 18. The literal is split after the mark since C is a hex digit
    // and would be read into the escape.
    const std::string utf16le("\xFF\xFE" "C\0a\0f\0\xE9\0\r\0\n\0N\0o\0", 18);
    const std::string utf16be("\xFE\xFF" "\0C\0a\0f\0\xE9\0\r\0\n\0N\0o", 18);
    // Without a mark, a lone E9 before CR is not valid UTF-8, so that file has to be read as
    // Windows-1252.
    const Case cases[] = {
        {"UTF-16 LE", utf16le},
        {"UTF-16 BE", utf16be},
        {"Windows-1252", "Caf\xE9\r\nNo"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "Caf\xC3\xA9\r\nNo"},
    };
    for (const Case& c : cases) {
        const wxString path = TempFile("NotikList.txt");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        CNotikMessageList list;
        list.Load(path);
        EXPECT_EQ(list.Entries(), (std::vector<wxString>{wxString::FromUTF8("Caf\xC3\xA9"), "No"})) << c.name;
    }
}

TEST(NotikState, MessageHidesTheClockAndHidingItBringsTheClockBack)
{
    // No bit gives -1, and the message wins while both bits are set. The clock bit stays set
    // underneath, so clearing the message bit is enough to show the clock again.
    EXPECT_EQ(NotikShownKey(0), -1);
    EXPECT_EQ(NotikShownKey(NotikClockBit), 2);
    EXPECT_EQ(NotikShownKey(NotikMessageBit), 3);
    EXPECT_EQ(NotikShownKey(NotikMessageBit | NotikClockBit), 3);
    EXPECT_EQ(NotikShownKey((NotikMessageBit | NotikClockBit) & ~NotikMessageBit), 2);
    EXPECT_EQ(NotikKeyIndex(true), 2);
    EXPECT_EQ(NotikKeyIndex(false), 3);
}

TEST(NotikClock, ShowsMinutesAndSecondsWithoutHours)
{
    // 3,900,000 ms are 65 minutes, of which the full hour is dropped. Part seconds are cut off,
    // not rounded, so 59,999 ms still shows 59 seconds.
    EXPECT_EQ(FormatNotikClock(3900000), "05:00");
    EXPECT_EQ(FormatNotikClock(2000), "00:02");
    EXPECT_EQ(FormatNotikClock(59999), "00:59");
    EXPECT_EQ(FormatNotikClock(0), "00:00");
}

TEST(NotikClock, CountdownOfTwoSecondsStopsOneSecondAfterZero)
{
    int time = 2000;
    std::vector<wxString> shown;
    // Each step takes off 1000 ms: 2000 becomes 1000, then 0, and both are shown. The third call
    // returns false and leaves 0, so the time never goes negative.
    while (StepNotikCountdown(time))
        shown.push_back(FormatNotikClock(time));
    EXPECT_EQ(shown, (std::vector<wxString>{"00:01", "00:00"}));
    EXPECT_EQ(time, 0);
    // Less than a full second left also ends the countdown, with the remainder untouched.
    int part = 999;
    EXPECT_FALSE(StepNotikCountdown(part));
    EXPECT_EQ(part, 999);
}
