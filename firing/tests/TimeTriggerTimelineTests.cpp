// The editing rules of a cue's timeline, its turning into the cue's points and back, and
// the recorder base the cue editor drives.
#include "firing/TimeTriggerRecorder.h"
#include "firing/TimeTriggerTimeline.h"
#include "model/LoopCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One edit of a start time: the cursor is moved to `index` and asked for `start`.
struct StartCase {
    const char* name;
    std::vector<int32_t> durations;
    size_t index;
    int32_t start;
    std::vector<int32_t> expected;   // unchanged durations when the edit fails
    const char* error;               // nullptr: accepted
};

TEST(TimeTriggerTimeline, PointsAndTheWindowsTimelineTurnIntoEachOther)
{
    // Points at 2 s, 5 s and 9 s play the next page: pages of 2, 3 and 4 seconds.
    TimeTriggerSet set;
    // Each duration is the gap before its point, the first counted from 0: 2000, 5000 - 2000, 9000
    // - 5000. The command of the points, here 7 and 1, plays no part in it.
    for (int32_t start : { 2000, 5000, 9000 })
        set.Add(start, 7, 1);
    EXPECT_EQ(TimelineFromTriggerSet(set).Durations, (std::vector<int32_t>{ 2000, 3000, 4000 }));
    EXPECT_TRUE(TimelineFromTriggerSet(TimeTriggerSet()).IsEmpty());

    TriggerTimeline timeline;
    timeline.Durations = { 1000, 2500 };
    timeline.Text = "hymn.mp3";
    CLoopCommand command;
    command.TBMTrigger = set;
    SaveCueTimeline(timeline, TimeBaseForeground, command);
    const std::vector<CTimeTriggerItemInfo> points(command.TBMTrigger.GetPoints().begin(),
                                                   command.TBMTrigger.GetPoints().end());
    // Saving replaces the earlier points by one at the end of each duration, at 1000 and 1000 +
    // 2500 = 3500. All of them get the next-cue command, whatever the old points did.
    EXPECT_EQ(points, (std::vector<CTimeTriggerItemInfo>{ { 1000, -3, -2 }, { 3500, -3, -2 } }));
    EXPECT_EQ(command.TBMTrigger.TimeBase, TimeBaseForeground);
    EXPECT_EQ(CueTimeline(command).Durations, timeline.Durations);
    EXPECT_EQ(CueTimeline(command).Text, "hymn.mp3");

    // Points edited since in the cue editor's own grid: the timeline is theirs, without
    // the window's text.
    command.TBMTrigger.GetPoints().back().StartTime = 4000;
    EXPECT_EQ(CueTimeline(command).Durations, (std::vector<int32_t>{ 1000, 3000 }));
    EXPECT_TRUE(CueTimeline(command).Text.empty());
}

TEST(TimeTriggerTimeline, SetStartTimeRules)
{
    // A start is the sum of the durations before it, so these begin at 0, 5000 and 8000. Moving
    // the third to 3000 needs 5000 ms: the 3000 before it can give 2000 and keep its minimum of
    // 1000, and the 5000 before that gives the other 3000. Two earlier durations make 2000 the
    // lowest possible start.
    const std::vector<int32_t> d = { 5000, 3000, 4000 };
    const StartCase cases[] = {
        { "earlier, nearest point absorbs", d, 2, 6000, { 5000, 1000, 4000 }, nullptr },
        { "earlier, spills to the point before", d, 2, 3000, { 2000, 1000, 4000 }, nullptr },
        { "later lengthens the previous point", d, 2, 9500, { 5000, 4500, 4000 }, nullptr },
        { "exactly one second per earlier point", d, 2, 2000, { 1000, 1000, 4000 }, nullptr },
        { "below a second per earlier point", d, 2, 1500, d, "Timepoint start time is too small." },
        { "first point moved", d, 0, 500, d, "Invalid start time of first timepoint." },
        { "first point at zero stays", d, 0, 0, d, nullptr },
        { "negative", d, 1, -1, d, "Invalid start time." },
        { "zero for a later point", d, 1, 0, d, "Invalid start time." },
        { "past the end", d, 3, 1000, d, "Invalid timepoint position." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerTimeline timeline;
        timeline.Durations = c.durations;
        TimelineCursor cursor(timeline);
        // An index of 3 leaves the cursor one past the last duration, a position it may hold but
        // not edit.
        for (size_t i = 0; i < c.index; ++i)
            cursor.MoveNext();
        std::optional<std::string> error;
        try {
            cursor.SetStartTime(c.start);
        } catch (const CTriggerException& e) {
            error = e.what();
        }
        if (c.error) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(*error, c.error);
        } else {
            // The text after << is evaluated only if the expectation fails, and then `error` does
            // hold a message.
            EXPECT_FALSE(error.has_value()) << *error;
            EXPECT_EQ(cursor.GetStartTime(), c.start);
            EXPECT_EQ(timeline.StartOf(c.index), c.start);
        }
        // Checked after a failure too: a rejected edit must leave every duration as it was, not
        // just partly shortened.
        EXPECT_EQ(timeline.Durations, c.expected);
    }
}

TEST(TimeTriggerTimeline, DurationCursorAndTick)
{
    TriggerTimeline timeline;
    timeline.Durations = { 5000, 3000, 4000 };
    TimelineCursor cursor(timeline);
    // MoveTo accepts existing durations only, whereas MoveNext may step one past the last.
    EXPECT_FALSE(cursor.MoveTo(3));
    ASSERT_TRUE(cursor.MoveTo(1));
    EXPECT_EQ(cursor.GetStartTime(), 5000);
    cursor.MoveNext();
    EXPECT_EQ(cursor.GetIndex(), 2u);
    EXPECT_EQ(cursor.GetStartTime(), 8000);
    EXPECT_EQ(cursor.GetDuration(), 4000);

    try {
        // 1000 ms is the shortest duration allowed; 999 throws before anything is stored.
        cursor.SetDuration(999);
        FAIL() << "999 ms accepted";
    } catch (const CTriggerException& e) {
        EXPECT_STREQ(e.what(), "Invalid duration.");
    }
    EXPECT_EQ(timeline.Durations[2], 4000);
    cursor.SetDuration(1000);
    EXPECT_EQ(timeline.Durations[2], 1000);

    cursor.MoveNext();   // past the end: every read reports the position
    EXPECT_THROW(cursor.GetDuration(), CTriggerException);
    EXPECT_THROW(cursor.GetStartTime(), CTriggerException);
    // At the end another step changes nothing, so the index never exceeds the number of durations.
    cursor.MoveNext();
    EXPECT_EQ(cursor.GetIndex(), 3u);

    // Adds one second to the last duration, which was cut to 1000 above. An empty timeline has
    // nothing to grow and stays empty.
    timeline.GrowLast();
    EXPECT_EQ(timeline.GetLastDuration(), 2000);
    TriggerTimeline empty;
    empty.GrowLast();
    EXPECT_EQ(empty.GetLastDuration(), 0);
}

TEST(TimeTriggerTimeline, TimeOfDayConversion)
{
    // `back` differs from `ms` where the conversion loses something: fractions of a second are
    // dropped, so 61500 returns as 61000, and whole days vanish, so 25 hours return as one.
    struct Case { int32_t ms; int h, m, s; int32_t back; };
    const Case cases[] = {
        { 0, 0, 0, 0, 0 },
        { 61500, 0, 1, 1, 61000 },
        { 3723000, 1, 2, 3, 3723000 },
        { 25 * 3600 * 1000, 1, 0, 0, 3600 * 1000 },   // hours wrap at a day
    };
    for (const auto& c : cases) {
        const TimeOfDay t = MsToTimeOfDay(c.ms);
        EXPECT_EQ(t.Hours, c.h) << c.ms;
        EXPECT_EQ(t.Minutes, c.m) << c.ms;
        EXPECT_EQ(t.Seconds, c.s) << c.ms;
        EXPECT_EQ(TimeOfDayToMs(t), c.back) << c.ms;
    }
}

class CountingOwner : public ITimeTriggerRecordOwner {
public:
    void OnRecordingEnded() override { ++ended; }
    int ended = 0;
};

// The smallest concrete recorder. It has no manager, so the test covers the base class alone, and
// End() runs the path that reports the end to the owner.
class BareRecorder : public CTimeTriggerRecorder {
public:
    CTimeTriggerManager* GetManager() override { return nullptr; }
    void End() { EndRecordingToOwner(); }
};

TEST(TimeTriggerRecorder, BaseNeedsAnOwnerAndTellsItTheEnd)
{
    BareRecorder recorder;
    EXPECT_FALSE(recorder.StartRecording(7));   // nobody to tell: not recording
    EXPECT_FALSE(recorder.IsRecording());

    CountingOwner owner;
    recorder.SetOwner(&owner, nullptr, 7);
    EXPECT_TRUE(recorder.StartRecording(7));
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_EQ(recorder.GetRecordedCue(), 7);
    EXPECT_EQ(recorder.GetTarget(), 7);
    EXPECT_EQ(recorder.GetTargetPage(), -1);

    // When the recorder ends by itself, the owner is told exactly once and the recorder is no
    // longer recording.
    recorder.End();
    EXPECT_EQ(owner.ended, 1);
    EXPECT_FALSE(recorder.IsRecording());

    recorder.StartRecording(7);
    // When the owner stops it, the target is cleared to -1 and page 0 and no call goes back, which
    // spares the owner being re-entered from its own request.
    recorder.StopRecording();
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(recorder.GetTarget(), -1);
    EXPECT_EQ(recorder.GetTargetPage(), 0);
    EXPECT_EQ(owner.ended, 1);   // stopping from the owner's side does not call it back
}

} // namespace
