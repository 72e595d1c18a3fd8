// Texts of the time-entry control, the grid's time cell and the property-grid time items.
#include "controls/TimeText.h"

#include <gtest/gtest.h>

// Pins down how milliseconds and the texts typed or shown for them convert into each other, mostly
// through tables of cases run one row at a time. The parsers return whether the text was accepted
// and write the value through a reference. The tests therefore load that variable with a marker
// first, so a refusal that still wrote to it shows up. The accepted syntax differs between the
// controls, so a text one parser takes may be refused by another.
TEST(TimeCtrlText, FormatsAsManyHourDigitsAsNeeded)
{
    // Part seconds are cut, not rounded, so 999 ms is still zero. The largest int is 2147483 whole
    // seconds: 596 hours, 31 minutes and 23 seconds.
    struct Case {
        int ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},         {999, "00:00:00"},        {61000, "00:01:01"},
        {3599000, "00:59:59"},   {86400000, "24:00:00"},   {360000000, "100:00:00"},
        {-5000, "00:00:00"},     {2147483647, "596:31:23"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeCtrlText(c.ms), c.text) << c.ms;
}

TEST(TimeCtrlText, ReadsHoursUpToTheFirstColonAndRefusesGarbage)
{
    // Fields count from the right: "42" is seconds and "5:07" is 5 * 60 + 7 = 307 seconds.
    // "999:00:00" is well formed, but its 3596400000 ms do not fit an int, so it is refused.
    struct Case {
        const char* text;
        bool ok;
        int ms;
    } cases[] = {
        {"00:01:30", true, 90000},     {"100:00:00", true, 360000000}, {"1:2:3", true, 3723000},
        {"5:07", true, 307000},        {"42", true, 42000},            {" 01 : 02 : 03 ", true, 3723000},
        {"", false, -1},               {"1:2:3:4", false, -1},         {"ab:00:00", false, -1},
        {"-1:00:00", false, -1},       {"1.5", false, -1},             {"999:00:00", false, -1},
        {"::", false, -1},
    };
    for (const Case& c : cases) {
        int ms = -1;
        EXPECT_EQ(ParseTimeCtrlText(c.text, ms), c.ok) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;   // a refused text leaves the value alone
    }
}

TEST(TimeCtrlText, CountingStyleCountsFromOne)
{
    int count = 7;
    EXPECT_TRUE(ParseTimeCtrlCount("3", count));
    EXPECT_EQ(count, 3);
    // Both refusals must leave the 3 read above, which the next check on count relies on.
    EXPECT_FALSE(ParseTimeCtrlCount("0", count));
    EXPECT_FALSE(ParseTimeCtrlCount("x", count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(FormatTimeCtrlCount(0), "1");
    EXPECT_EQ(FormatTimeCtrlCount(12), "12");
}

TEST(GridTimeCell, DigitsAreMillisecondsAndColonTextsStayText)
{
    // Leading digits are taken and the rest ignored, so "12abc" gives 12 and "abc" gives 0. A
    // colon after digits makes it plain text, while ":30" still counts as a time of 0.
    struct Case {
        const char* text;
        bool isTime;
        int ms;
    } cases[] = {
        {"60000", true, 60000},  {":30", true, 0},     {"1:30", false, -1}, {"01:00:00", false, -1},
        {"", false, -1},         {"12abc", true, 12},  {"abc", true, 0},    {" -5", true, -5},
        {"0", true, 0},
    };
    for (const Case& c : cases) {
        int ms = -1;
        EXPECT_EQ(GridTimeCellTextToMs(c.text, ms), c.isTime) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
}

TEST(TimeItem, ClampsToTheMaximumAndReadsLongHours)
{
    // The delta is in seconds and is added before the result is limited to 0..maximum: 59 s + 1
    // gives 60000, and 0 s - 1 stays 0.
    struct Case {
        const char* text;
        int delta;
        int maximum;
        bool ok;
        int ms;
    } cases[] = {
        {"00:05:00", 0, 60000, true, 60000},            // typed past the maximum
        {"00:00:01", -1, 60000, true, 0},               // spinning down from one second
        {"00:00:00", -1, 60000, true, 0},
        {"00:00:59", 1, 600000, true, 60000},
        {"123:00:00", 0, 2147483647, true, 442800000},  // three hour digits read whole
        {"100:00:01", 0, 2147483647, true, 360001000},
        {"garbage", 0, 60000, false, 5},
    };
    for (const Case& c : cases) {
        int ms = 5;
        EXPECT_EQ(SpinTimeItemText(c.text, c.delta, c.maximum, ms), c.ok) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
    EXPECT_EQ(FormatTimeItemText(60000), "00:01:00");
    EXPECT_EQ(FormatTimeItemText(360000000), "100:00:00");
    EXPECT_EQ(FormatTimeItemText(-1), "00:00:00");
}

TEST(MillisecondsItem, ReadsDecimalSeconds)
{
    struct Case {
        const char* text;
        bool ok;
        int ms;
    } cases[] = {
        {"0002.5", true, 2500}, {"3", true, 3000},   {"2.55", true, 2550}, {"   2.6", true, 2600},
        {"0.1", true, 100},     {"", false, 7},      {"abc", false, 7},    {"-1", false, 7},
        {"2,5", false, 7},
    };
    for (const Case& c : cases) {
        int ms = 7;
        EXPECT_EQ(ParseMillisecondsItemText(c.text, ms), c.ok) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
    // Formatting pads to six characters and rounds to one decimal, so 9999.99 s becomes the
    // seven-character "10000.0". The parser accepts the padding but keeps finer digits, as "2.55"
    // shows.
    EXPECT_EQ(FormatMillisecondsItemText(2600), "   2.6");
    EXPECT_EQ(FormatMillisecondsItemText(9999900), "9999.9");
    EXPECT_EQ(FormatMillisecondsItemText(9999990), "10000.0");   // wider than six: never cut
}

TEST(DayTimeItem, TwelveHourModeAndSpinClamp)
{
    // 13:30 is 48600000 ms; twelve-hour mode takes off 43200000, which changes the value as well
    // as the text.
    EXPECT_EQ(MakeDayTime(13 * 3600000 + 30 * 60000, true, false).ms, 5400000);
    EXPECT_EQ(MakeDayTime(13 * 3600000 + 30 * 60000, true, false).text, "01:30:00");
    EXPECT_EQ(MakeDayTime(0, true, false).text, "12:00:00");
    EXPECT_EQ(MakeDayTime(0, false, false).text, "00:00:00");
    // With the last argument true, 25 hours stops at 23:59:59, the last second of the day.
    EXPECT_EQ(MakeDayTime(90000000, false, true).ms, 86399000);
    EXPECT_EQ(MakeDayTime(-1000, false, true).ms, 0);
    EXPECT_EQ(MakeDayTime(1500, false, false).ms, 1000);

    int ms = 3;
    EXPECT_TRUE(ParseDayTimeText("13:30:00", 0, ms));
    EXPECT_EQ(ms, 48600000);
    // The parser does not limit the spun value: one second below midnight comes back as -1000,
    // which MakeDayTime turns into 0 when asked to clamp.
    EXPECT_TRUE(ParseDayTimeText("00:00:00", -1, ms));
    EXPECT_EQ(ms, -1000);
    ms = 3;
    // A lone number is refused here, although ParseTimeCtrlText reads one as seconds.
    EXPECT_FALSE(ParseDayTimeText("1", 0, ms));
    EXPECT_EQ(ms, 3);
}

TEST(GridTimeCell, TheCellKeepsItsTimeForTextsThatAreNotTimes)
{
    CGridCellTime cell;
    EXPECT_EQ(cell.GetTime(), 0);
    cell.SetText("60000");
    EXPECT_EQ(cell.GetTime(), 60000);
    EXPECT_EQ(cell.GetText(), "00:01:00");
    // The text shown and the time held part ways here: the cell displays "1:30" but keeps the
    // earlier 60000.
    cell.SetText("1:30");
    EXPECT_EQ(cell.GetTime(), 60000);
    EXPECT_EQ(cell.GetText(), "1:30");
    // A leading colon counts as a time without digits, so this overwrites the 60000 with 0.
    cell.SetText(":15");
    EXPECT_EQ(cell.GetTime(), 0);
    cell.SetTime(360000000);
    EXPECT_EQ(cell.GetText(), "100:00:00");
}
