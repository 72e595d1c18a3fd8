// The arithmetic of the cue editor's command pages and Cue page: the schedule's twelve-hour
// display and day period, sound targets kept whole in a table (cue numbers past 16 bits
// included), play times and Infinity, the duration field's corrections and the creation
// time in two date formats.
#include "cueeditor/grid/CommandRules.h"

#include "model/MediaItem.h"
#include "model/ScriptDoc.h"

#include <gtest/gtest.h>

#include <ctime>

// The period is derived from the time of day, and the display shows the remainder of a half day:
// 48,600,000 - 43,200,000 = 5,400,000 ms. Composing must restore the half day exactly once.
TEST(CommandRulesTest, ScheduleKeepsTheAfternoonAcrossTheTwelveHourDisplay)
{
    constexpr int32_t halfPastOnePm = (13 * 3600 + 30 * 60) * 1000;   // 48,600,000
    const ScheduleView view = LoadSchedule(1, halfPastOnePm);
    EXPECT_EQ(view.period, 1);
    EXPECT_EQ(view.scheduled, 1);
    const int32_t shown = view.time % kHalfDayMs;   // the display shows 01:30:00
    EXPECT_EQ(shown, 5400000);
    // "a.m." chosen: 01:30 in the morning.
    EXPECT_EQ(ComposeScheduleTime(shown, 0), 5400000);
    // Scheduling off and on again: the time read back from the record, p.m. kept.
    EXPECT_EQ(ComposeScheduleTime(halfPastOnePm, view.period), halfPastOnePm);
    // The border is noon itself: 43,199,999 ms is still a.m., 43,200,000 is p.m.
    EXPECT_EQ(LoadSchedule(0, kHalfDayMs - 1).period, 0);
    EXPECT_EQ(LoadSchedule(0, kHalfDayMs).period, 1);
    const ChoiceList periods = DayPeriodChoices(1);
    ASSERT_EQ(periods.entries.size(), 2u);
    EXPECT_EQ(periods.entries[0].text, "a.m.");
    EXPECT_EQ(periods.entries[1].text, "p.m.");
    EXPECT_EQ(periods.current, 1);
}

// Zero and negative counts both mean endless play, hence Infinity 1.
TEST(CommandRulesTest, PlayTimesLoopSetsInfinity)
{
    EXPECT_EQ(InfinityForPlayTimes(0), 1);
    EXPECT_EQ(InfinityForPlayTimes(-1), 1);
    EXPECT_EQ(InfinityForPlayTimes(3), 0);
    const ChoiceList list = PlayTimesChoices(5, 3);
    // "Loop" with value 0 comes before the five numbers, so in this list position and value are
    // the same and a current of 3 means three plays.
    ASSERT_EQ(list.entries.size(), 6u);
    EXPECT_EQ(list.entries[0].text, "Loop");
    EXPECT_EQ(list.entries[0].value, 0);
    EXPECT_EQ(list.entries[5].value, 5);
    EXPECT_EQ(list.current, 3);
    EXPECT_EQ(PlayTimesChoices(999, 0).entries.size(), 1000u);
}

// A choice's value is looked up in the table rather than holding cue and page packed into its
// bits, so numbers such as 70000 come back whole. The test picks targets around the 16-bit limit
// and cue number 0.
TEST(CommandRulesTest, SoundTargetsSurviveTheRoundTripWhateverTheirNumber)
{
    SoundTargetTable table;
    table.SetTargets({{"1. a.mp3", 4, -1}, {"2.3. b.mp3", 70000, 2}, {"3. c.mp3", 65535, -1}, {"4. d.mp3", 0, -1}});
    const ChoiceList choices = table.Choices(70000, 2);
    ASSERT_EQ(choices.entries.size(), 5u);
    EXPECT_EQ(choices.entries[0].text, "(All sounds)");
    EXPECT_EQ(choices.entries[0].value, 0);
    // Checked with ASSERT, because a negative current would turn into a huge index below.
    ASSERT_GE(choices.current, 0);
    int32_t uid = 0, page = 0;
    table.Unpack(choices.entries[static_cast<size_t>(choices.current)].value, uid, page);
    EXPECT_EQ(uid, 70000);
    EXPECT_EQ(page, 2);
    // 65535 no longer reads as "every sound of page 1".
    table.Unpack(table.Pack(65535, -1), uid, page);
    EXPECT_EQ(uid, 65535);
    EXPECT_EQ(page, -1);
    // Cue number 0 is a real target and must not be taken for "(All sounds)", whose data is also
    // 0.
    table.Unpack(table.Pack(0, -1), uid, page);
    EXPECT_EQ(uid, 0);
    // "(All sounds)" and data past the table: -1 and -1.
    struct Case {
        int32_t data;
    } cases[] = {{0}, {99}, {-5}};
    for (const Case& c : cases) {
        table.Unpack(c.data, uid, page);
        EXPECT_EQ(uid, -1) << c.data;
        EXPECT_EQ(page, -1) << c.data;
    }
    EXPECT_EQ(table.Choices(-1, -1).current, 0);
    // A cue missing from the table selects nothing, unlike -1 and -1, which select "(All sounds)".
    EXPECT_EQ(table.Choices(123, -1).current, -1);
}

TEST(CommandRulesTest, SoundTargetTableKeepsCuesPast16Bits)
{
    CMainScriptDoc doc;
    for (int32_t uid : {3, 70000}) {
        auto cue = std::make_unique<CMediaItem>(CueTypeSound);
        cue->UniqueNumber = uid;
        cue->Soundtrack.SourceType = kSourceFile;
        cue->Soundtrack.Path = "/m/s.mp3";
        // The document takes the cue over from the unique_ptr; DeleteContents at the end frees it.
        doc.Cues.Add(cue.release());
    }
    doc.RenumberCues();
    SoundTargetTable table;
    table.Fill(doc.Cues, -1);
    ASSERT_EQ(table.Targets().size(), 2u);
    // The target carries UniqueNumber, which stays 70000 although the cues were renumbered. Page
    // -1 stands for the cue as a whole.
    EXPECT_EQ(table.Targets()[1].uid, 70000);
    EXPECT_EQ(table.Targets()[1].page, -1);
    int32_t uid = 0, page = 0;
    table.Unpack(table.Pack(70000, -1), uid, page);
    EXPECT_EQ(uid, 70000);
    doc.DeleteContents();
}

// Valid seconds run from 0.1 to 9999.9. Numbers outside go to the nearer limit, while text that is
// no plain number, an empty field or a decimal comma included, becomes "0". Spaces around a number
// are accepted.
TEST(CommandRulesTest, DurationFieldCorrections)
{
    struct Case {
        const char* typed;
        bool beep;
        const char* rewritten;
    } cases[] = {
        {"0.05", true, "0.1"}, {"12000", true, "9999.9"}, {"2.5s", true, "0"}, {"1,5", true, "0"},
        {"", true, "0"},       {"2.5", false, ""},        {"0.1", false, ""}, {"9999.9", false, ""},
        {" 3 ", false, ""},
    };
    for (const Case& c : cases) {
        const DurationCheck check = CheckDurationText(c.typed);
        EXPECT_EQ(check.beep, c.beep) << c.typed;
        // A beep and a rewrite come together in these cases; an accepted text leaves the
        // replacement empty.
        EXPECT_EQ(check.rewrite, c.beep) << c.typed;
        EXPECT_EQ(check.text, c.rewritten) << c.typed;
    }
    bool rewrite = false;
    EXPECT_EQ(DurationTextToMs("2.5", rewrite), 2500);
    EXPECT_FALSE(rewrite);
    // 0.04 s would be 40 ms and is raised to the minimum of 100 ms, which the rewrite flag
    // reports.
    EXPECT_EQ(DurationTextToMs("0.04", rewrite), 100);
    EXPECT_TRUE(rewrite);
    EXPECT_EQ(FormatDurationSeconds(2500), "2.5");
    EXPECT_EQ(FormatDurationSeconds(5000), "5");
    EXPECT_EQ(FormatDurationSeconds(0), "0.1");
}

TEST(CommandRulesTest, CueTimeInTwoDateFormats)
{
    std::tm parts{};
    // tm counts years from 1900 and months from 0, so 2 is March.
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 2;
    parts.tm_mday = 7;
    parts.tm_hour = 21;
    parts.tm_min = 5;
    parts.tm_sec = 9;
    // Lets mktime decide about daylight saving. The parts are local time, so the expected 21:05:09
    // holds in any time zone.
    parts.tm_isdst = -1;
    const int64_t time = static_cast<int64_t>(std::mktime(&parts));
    EXPECT_EQ(FormatCueTime(time, "%m/%d/%Y"), "03/07/2026 21:05:09");
    EXPECT_EQ(FormatCueTime(time, "%d.%m.%Y"), "07.03.2026 21:05:09");
    // The locale's own date form, then the 24-hour time.
    EXPECT_TRUE(FormatCueTime(time).EndsWith(" 21:05:09"));
}

// The limits fall into three groups, 0, 50 and 255. The info field has no tooltip, so its text is
// dropped and the result is empty.
TEST(CommandRulesTest, SongFieldLimitsAndTooltips)
{
    EXPECT_EQ(SongFieldLimit(kDataTitleId), 0);
    EXPECT_EQ(SongFieldLimit(kDataCCLIId), 50);
    EXPECT_EQ(SongFieldLimit(kDataSongIdId), 50);
    EXPECT_EQ(SongFieldLimit(kDataPageId), 50);
    EXPECT_EQ(SongFieldLimit(kDataCueNameId), 255);
    EXPECT_EQ(SongFieldLimit(kDataInfoId), 255);
    EXPECT_EQ(FormatSongFieldTooltip(kDataTitleId, "Amazing"), "Title: Amazing");
    EXPECT_EQ(FormatSongFieldTooltip(kDataCCLIId, "22025"), "CCLI song number: 22025");
    EXPECT_EQ(FormatSongFieldTooltip(kDataCueNameId, "Song"), "Cue Name: Song");
    EXPECT_EQ(FormatSongFieldTooltip(kDataInfoId, "x"), "");
}
