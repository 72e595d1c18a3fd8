// Time triggers on a fake clock: passes on the clock and on a looping medium, recording,
// conversion to timed advances, command texts and the shared 100 ms timer.
#include "firing/tests/FiringFakes.h"

#include <gtest/gtest.h>

using namespace firingtest;

namespace {

// Runs the firing code without real time: the fake host supplies the clock and a ManualTimer
// stands in for the system timer, so nothing happens until RunFor or a direct TimeTriggerTimerProc
// call. Host, manager and timer all record into members of this fixture, which the tests then
// compare.
class TimeTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host and the timer factory are process-wide settings that point into this fixture,
        // so both must be in place before a manager is made and must be withdrawn again in
        // TearDown.
        SetFiringHost(&host);
        SetTimeTriggerTimerFactory([this] {
            auto timer = std::make_unique<ManualTimer>(&timerStarts, &timersDestroyed);
            lastTimer = timer.get();
            return timer;
        });
    }
    void TearDown() override
    {
        // The manager goes first, while host and timer factory are still installed, because
        // destroying it ends a pass that may still be running.
        manager.reset();
        SetFiringHost(nullptr);
        SetTimeTriggerTimerFactory(nullptr);
    }
    CCueFireManager& Manager()
    {
        // Made on first use, so that a test can fill the script first. Table tests call
        // manager.reset() and get a fresh manager here for the next case; host.manager is set
        // again at the same moment, so it follows the replacement.
        if (!manager) {
            manager = std::make_unique<CCueFireManager>(&script.doc);
            host.manager = manager.get();
        }
        return *manager;
    }
    CTimeTriggerManager& Runner() { return *Manager().GetTimeTriggerManager(); }
    // Advances the fake clock in 100 ms ticks.
    void RunFor(int ms)
    {
        // The time is rounded up to whole ticks: 12000 gives 120 ticks, 250 would give 3 and move
        // the clock by 300. The clock moves before the timer procedure runs, so the first tick
        // already sees 100 ms elapsed.
        for (int t = 0; t < ms; t += kTimeTriggerTickMs) {
            host.tick += kTimeTriggerTickMs;
            // A stopped timer gets no tick, yet the clock goes on. Time can therefore run past the
            // end of a pass, and a late fire would show up in host.fires.
            if (IsTimeTriggerTimerRunning())
                TimeTriggerTimerProc();
        }
    }
    // Makes an image cue whose points all carry the command -3, -2, which plays the next cue.
    // Points stay in the order given, without sorting, and an empty list sets up the control type
    // and time base alone.
    CMediaItem* TriggeredImage(int32_t uid, std::initializer_list<int32_t> times, int32_t base = TimeBaseClock)
    {
        CMediaItem* item = script.Image(uid);
        item->LoopCommand.ControlType = ControlTimeTrigger;
        item->LoopCommand.TBMTrigger.TimeBase = base;
        for (int32_t t : times)
            item->LoopCommand.TBMTrigger.Add(t, -3, -2);
        return item;
    }

    Script script;
    RecordingHost host;
    std::unique_ptr<CCueFireManager> manager;
    // Counts starts, not timers made: one timer that is stopped and started again adds two.
    int timerStarts = 0;
    int timersDestroyed = 0;
    // Not owned. It points at the timer handed out last and is usable only as long as that timer
    // has not been destroyed.
    ManualTimer* lastTimer = nullptr;
};

// Counts what the runner reports to its view. Each SetTriggers call leaves its cue id in
// triggerCues, so the order of attaching and detaching can be checked.
struct RecordingView : ITimeTriggerViewCallBack {
    std::vector<int32_t> elapsed;
    int runStates = 0;
    int changes = 0;
    std::vector<int32_t> triggerCues;
    void OnElapsed(int32_t ms) override { elapsed.push_back(ms); }
    void OnTriggersChanged(const CTimeTriggerItemInfo*, const CTimeTriggerItemInfo*, int) override { ++changes; }
    void OnRunStateChanged() override { ++runStates; }
    void SetTriggers(int32_t cue, TimeTriggerSet*) override { triggerCues.push_back(cue); }
};

} // namespace

TEST_F(TimeTriggerTest, ClockPointsFireAtTheirTimes)
{
    // Three points give four fires, since the cue's own fire comes first and each point then plays
    // the next image.
    TriggeredImage(10, {0, 5000, 9000});
    script.Image(11);
    script.Image(12);
    script.Image(13);
    const uint32_t start = host.tick;
    Manager().FireItemById(script.doc.FindItem(10, true), -1, FireFlagNewCue);
    ASSERT_TRUE(Runner().IsTriggerPending());
    EXPECT_TRUE(IsTimeTriggerTimerRunning());
    EXPECT_EQ(lastTimer->interval, 100);
    RunFor(12000);
    ASSERT_EQ(host.fires.size(), 4u);
    const int32_t expectedItems[] = {10, 11, 12, 13};
    // The point at 0 is due at once but comes out at 100, because points are acted on by the timer
    // and the first tick is 100 ms after the start. The other two fall exactly on a tick.
    const uint32_t expectedAt[] = {0, 100, 5000, 9000};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.fires[i].item, expectedItems[i]);
        EXPECT_EQ(host.fires[i].tick - start, expectedAt[i]);
    }
    // While the pass runs the output starts no advance of its own; the last point ends it first.
    EXPECT_EQ(host.fires[0].flags & FireFlagTimeTriggerPass, FireFlagTimeTriggerPass);
    EXPECT_EQ(host.fires[2].flags, FireFlagNavigation | FireFlagNewCue | FireFlagTimeTriggerPass);
    EXPECT_EQ(host.fires[3].flags, FireFlagNavigation | FireFlagNewCue);
    EXPECT_FALSE(Runner().IsTriggerPending());
    EXPECT_FALSE(IsTimeTriggerTimerRunning());
    EXPECT_EQ(timerStarts, 1);
}

TEST_F(TimeTriggerTest, OnlyAFireAtTheStartBeginsAPass)
{
    // A pass begins only when the cue is shown from its first visible page. Page -1 and page 0
    // both count as that; page 1 does only when page 0 is a hidden blank. Of the modes tried here,
    // 0 and 5 let a pass begin, while 1 and 2 do not.
    struct Case {
        const char* name;
        int mode;
        int32_t page;
        bool dbItemWithLeadingBlank;
        bool starts;
    } cases[] = {
        {"no page", 0, -1, false, true},
        {"page 0", 0, 0, false, true},
        {"page 2", 0, 2, false, false},
        {"page 1 of a plain text cue", 0, 1, false, false},
        {"page 1 of a lyric cue behind its hidden blank page", 0, 1, true, true},
        {"slide show mode", 5, 0, false, true},
        {"manual mode", 1, 0, false, false},
        {"auto mode", 2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager goes before its cues are deleted, so a pass left pending by the previous
        // case has ended before its cue disappears, and this case starts with none.
        manager.reset();
        script.doc.Cues.DeleteAll();
        host.mode = c.mode;
        CMediaItem* item;
        if (c.dbItemWithLeadingBlank) {
            auto lyric = std::make_unique<CLyricItem>();
            lyric->UniqueNumber = 10;
            // Starting from an empty list puts the blank at page 0 and the first verse at page 1,
            // the page that this case fires.
            lyric->Slides.RemoveAll();
            CVerse blank(SlideBlank);
            blank.Sub = 1;
            lyric->Slides.Add(blank);
            lyric->Slides.Add(CVerse(SlideVerse));
            lyric->Slides.Add(CVerse(SlideVerse));
            item = script.Add(std::move(lyric));
        } else {
            item = script.Text(10, 3);
        }
        item->LoopCommand.ControlType = ControlTimeTrigger;
        // One point that lies ahead gives the pass something to wait for. The clock does not move
        // in this test, so the pending state shows only whether the pass began.
        item->LoopCommand.TBMTrigger.Add(1000, -3, -2);
        Manager().FireItemById(item, c.page, FireFlagNewCue);
        EXPECT_EQ(Runner().IsTriggerPending(), c.starts);
    }
}

TEST_F(TimeTriggerTest, APassEndsWithTheShowOrARefusedFire)
{
    // Points every second, each firing the next cue; the output refuses the fire at the
    // point `refuseAt` (0 none). Once nothing is live no later point may fire anything,
    // least of all the first cue again.
    struct Case {
        const char* name;
        int cues;
        int refuseAt;
        std::vector<int32_t> fired;
        // Counts fires tried, refused ones included. Clearing the output is recorded as item -1
        // but is not an attempt, hence three records and two attempts in the first case. In the
        // second, the refused third attempt leaves no record.
        int attempts;
    } cases[] = {
        {"a point past the end of the script clears the output and ends the pass", 2, 0, {10, 11, -1}, 2},
        {"a refused fire ends the pass", 4, 2, {10, 11}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.reset();
        script.doc.Cues.DeleteAll();
        // Assigning a new host wipes the fires, attempts, clock and refusal of the previous case.
        // It also drops host.manager, which the next Manager() call fills in again because the
        // manager was reset above.
        host = RecordingHost();
        SetFiringHost(&host);
        TriggeredImage(10, {1000, 2000, 3000, 4000});
        for (int i = 1; i < c.cues; ++i)
            script.Image(10 + i);
        Manager().PlayNext();
        for (int point = 1; point <= 4; ++point) {
            // Each RunFor(1000) ends on the very tick at which point number `point` is due, so the
            // refusal hits that point alone. Later rounds accept fires again, which would expose a
            // pass that had carried on.
            host.refuse = point == c.refuseAt;
            RunFor(1000);
        }
        std::vector<int32_t> fired;
        for (const FireRecord& r : host.fires)
            fired.push_back(r.item);
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(host.attempts, c.attempts);
        EXPECT_FALSE(Runner().IsTriggerPending());
        EXPECT_FALSE(IsTimeTriggerTimerRunning());
    }
}

TEST_F(TimeTriggerTest, PlayNextEndsThePassAndAFireOfTheSameCueKeepsIt)
{
    // No time runs in this test, so neither point can come due and any end of the pass is the work
    // of the fires themselves.
    CMediaItem* item = TriggeredImage(10, {3000, 6000});
    script.Image(11);
    Manager().PlayNext();
    ASSERT_TRUE(Runner().IsTriggerPending());
    Manager().FireItemById(item, -1, 0);
    EXPECT_TRUE(Runner().IsTriggerPending());   // a selected fire stops the pass, then starts it anew
    Manager().PlayNext();
    EXPECT_FALSE(Runner().IsTriggerPending());
    EXPECT_FALSE(IsTimeTriggerTimerRunning());
}

TEST_F(TimeTriggerTest, LoopingSoundtrackElapsedKeepsGrowing)
{
    FakeLayer soundtrack(nullptr, "S", true, {10, -1});
    soundtrack.duration = 60000;
    // Layer 2 is the one read for the soundtrack time base; the foreground base goes with layer 1.
    host.layers[2] = &soundtrack;
    TriggeredImage(10, {200000}, TimeBaseSoundtrack);
    Manager().PlayNext();
    struct Reading {
        // Elapsed time is completed plays times the duration plus the position: 1 * 60000 + 400 =
        // 60400 and 2 * 60000 + 30000 = 150000. Without the play count the time would jump back at
        // each loop, and a point later than one length of the medium would never be reached.
        int32_t position, plays, elapsed;
    } readings[] = {{1000, 0, 1000}, {59900, 0, 59900}, {400, 1, 60400}, {30000, 2, 150000}};
    for (const Reading& r : readings) {
        soundtrack.position = r.position;
        soundtrack.playCount = r.plays;
        EXPECT_EQ(Runner().GetElapsed(), r.elapsed);
    }
    // Not on the output: no time passes.
    host.layers[2] = nullptr;
    EXPECT_EQ(Runner().GetElapsed(), 0);
}

TEST_F(TimeTriggerTest, EndOfTheTimeBaseMediumEndsThePass)
{
    // The point lies far ahead and the clock stands still, so only the notifications below can end
    // the pass. Both the layer and the cue have to match.
    TriggeredImage(10, {200000}, TimeBaseForeground);
    Manager().PlayNext();
    NotifyMediaFinished(10, 2);   // another layer
    NotifyMediaFinished(11, 1);   // another cue
    EXPECT_TRUE(Runner().IsTriggerPending());
    // Cue id -1 matches whichever cue the pass belongs to, as long as the layer is the one of the
    // time base.
    NotifyMediaFinished(-1, 1);
    EXPECT_FALSE(Runner().IsTriggerPending());
    EXPECT_FALSE(IsMediaFinishedHandlerListed(&Runner()));
}

TEST_F(TimeTriggerTest, RecordingRoundsUpToWholeSeconds)
{
    script.Text(10, 4);
    TimeTriggerSet set;
    // A point from before the recording. It is missing from the recorded times below, as a new
    // recording starts from an empty set.
    set.Add(100, -3, -2);
    RecordingView view;
    Runner().SetView(&view);
    Runner().AttachRecording(&set, 10);
    Runner().StartRecording(10, 0, true);
    ASSERT_TRUE(Runner().IsRecording());
    ASSERT_EQ(host.fires.size(), 1u);
    EXPECT_EQ(host.fires[0].flags, FireFlagNavigation | FireFlagNewCue | FireFlagRecording);
    EXPECT_TRUE(IsFireNotifyHandlerListed(&Runner()));
    // The recorder is called at 1200, 2000 and 4500 ms. Each time goes up to the next full second,
    // and a time already on one stays: 2000, 2000, 5000. Two points may therefore share a start
    // time.
    RunFor(1200);
    Runner().RecordAndPlayNext(-3);
    RunFor(800);
    Runner().RecordAndPlayNext(-3);
    RunFor(2500);
    Runner().RecordAndPlayNext(-3);
    std::vector<int32_t> times;
    for (const auto& p : set.GetPoints())
        times.push_back(p.StartTime);
    EXPECT_EQ(times, (std::vector<int32_t>{2000, 2000, 5000}));
    EXPECT_EQ(view.changes, 3);
    ASSERT_EQ(host.fires.size(), 4u);
    // The recording began on page 0 and three steps to the next page lead to page 3. The
    // recorder's own fires carry FireFlagRecording and leave the recording running.
    EXPECT_EQ(host.fires[3].page, 3);
    EXPECT_EQ(host.fires[3].flags & FireFlagRecording, FireFlagRecording);
    EXPECT_TRUE(Runner().IsRecording());
    // Another fire reaching the output ends the recording.
    NotifyItemFired(5, 99, 0);
    EXPECT_FALSE(Runner().IsTriggerPending());
    // The view is given the set's cue, 10, and then -1 when the recording is over.
    EXPECT_EQ(view.triggerCues, (std::vector<int32_t>{10, -1}));
}

TEST_F(TimeTriggerTest, AnEarlierPointEndsTheRecordingAndPausesTheMedium)
{
    FakeLayer soundtrack(nullptr, "S", true, {10, -1});
    soundtrack.duration = 60000;
    host.layers[2] = &soundtrack;
    script.Text(10, 4);
    TimeTriggerSet set;
    set.TimeBase = TimeBaseSoundtrack;
    Runner().AttachRecording(&set, 10);
    Runner().StartRecording(10, 0, true);
    EXPECT_TRUE(soundtrack.playing);   // the medium is started for the recording
    soundtrack.position = 4200;
    // Position 4200 is stored as 5000. The later position 1500 rounds to 2000, which lies before
    // that last point, so nothing is added, the recording ends and the medium is paused.
    Runner().RecordTimePoint(-3, -1);
    soundtrack.position = 1500;   // the operator moved the medium back
    Runner().RecordTimePoint(-3, -1);
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetPoints().front().StartTime, 5000);
    EXPECT_FALSE(Runner().IsTriggerPending());
    EXPECT_FALSE(soundtrack.playing);
}

TEST_F(TimeTriggerTest, ConvertingPointsToTimedAdvances)
{
    // Points hold times from the start of the cue, whereas an advance holds the time its own page
    // stays up. Each advance is the gap to the point before, at least 1000: 10000 - 4000 = 6000,
    // and 3200 - 3000 = 200 becomes 1000. The gap is taken from the original point, not the raised
    // one, so 0 and 2500 give 1000 and 2500.
    struct Case {
        const char* name;
        std::vector<int32_t> times;
        std::vector<int32_t> advanceTimes;
    } cases[] = {
        {"4000 and 10000", {4000, 10000}, {4000, 6000}},
        {"a point at 0", {0, 2500}, {1000, 2500}},
        {"points closer than a second", {3000, 3200}, {3000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.reset();
        script.doc.Cues.DeleteAll();
        script.doc.SetModifiedFlag(false);
        CTextItem* text = script.Text(10, 3);
        text->LoopCommand.ControlType = ControlTimeTrigger;
        for (int32_t t : c.times)
            text->LoopCommand.TBMTrigger.Add(t, -3, -2);
        ASSERT_TRUE(Runner().ConvertToAdvances(text));
        EXPECT_EQ(text->LoopCommand.ControlType, ControlNone);
        EXPECT_TRUE(text->LoopCommand.TBMTrigger.IsEmpty());
        EXPECT_TRUE(script.doc.IsModified());
        EXPECT_EQ(text->Advance, 1);
        for (size_t i = 0; i < c.advanceTimes.size(); ++i) {
            EXPECT_EQ(text->Slides[static_cast<int>(i)].Advance, 1);
            EXPECT_EQ(text->Slides[static_cast<int>(i)].AdvanceTime, c.advanceTimes[i]);
        }
    }
    // A cue without time triggers has nothing to convert, and the call says so by returning false.
    CMediaItem* plain = script.Image(20);
    EXPECT_FALSE(Runner().ConvertToAdvances(plain));
}

TEST_F(TimeTriggerTest, ConvertingCarriesTargetsIntoTheNextCues)
{
    CMediaItem* first = script.Image(1);
    first->LoopCommand.ControlType = ControlTimeTrigger;
    // The first point jumps to cue 3, so the second point is counted from there: cue 1 gets 2000
    // with target 3, and cue 3 gets 7000 - 2000 = 5000. Cue 2 is skipped by the jump.
    first->LoopCommand.TBMTrigger.Add(2000, 3, -2);
    first->LoopCommand.TBMTrigger.Add(7000, -3, -2);
    script.Image(2);
    CMediaItem* third = script.Image(3);
    ASSERT_TRUE(Runner().ConvertToAdvances(first));
    EXPECT_EQ(first->AdvanceTime, 2000);
    EXPECT_EQ(first->AdvanceTarget, 3);
    EXPECT_EQ(third->Advance, 1);
    EXPECT_EQ(third->AdvanceTime, 5000);
}

TEST_F(TimeTriggerTest, CommandTexts)
{
    script.Text(10, 3)->SetTitle("Amazing Grace");
    script.Image(20)->SetTitle("Sunrise");
    // Pages are counted from 0 but shown from 1, and only for a cue with several pages: the image
    // at page 0 gives its bare title, as does page -1. An unknown negative command and an id that
    // is not in the script share the same error text.
    struct Case {
        int32_t target, page;
        const char* text;
    } cases[] = {
        {10, 1, "Amazing Grace (Page 2)"}, {10, -1, "Amazing Grace"}, {20, 0, "Sunrise"},
        {-5, -2, "Last Cue"}, {-4, -2, "Previous Cue"}, {-3, -2, "Next Cue"}, {-2, -2, "First Cue"},
        {-7, -2, "Unspecified error"}, {999, -2, "Unspecified error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Runner().GetCommandText(c.target, c.page), c.text) << c.target;
}

TEST_F(TimeTriggerTest, PointsOutOfOrderFireOnePerTick)
{
    TriggeredImage(10, {});
    CMediaItem* item = static_cast<CMediaItem*>(script.doc.FindItem(10, true));
    // Points are worked through in list order, one per tick. The one at 3000 holds back the one at
    // 1000 behind it, which is long overdue when its turn comes and fires on the next tick, at
    // 3100.
    item->LoopCommand.TBMTrigger.Add(3000, -3, -2);
    item->LoopCommand.TBMTrigger.Add(1000, -3, -2);
    script.Image(11);
    script.Image(12);
    Manager().PlayNext();
    RunFor(3100);
    ASSERT_EQ(host.fires.size(), 3u);
    EXPECT_EQ(host.fires[2].tick - host.fires[1].tick, 100u);
}

TEST_F(TimeTriggerTest, DeletedCueEndsItsPass)
{
    TriggeredImage(10, {5000});
    script.Image(11);
    Manager().PlayNext();
    ASSERT_TRUE(Runner().IsTriggerPending());
    CMainItem* item = script.doc.FindItem(10, true);
    // RemoveItem only takes the cue out of the script; the caller still has to delete it. The pass
    // must notice at a following tick that its cue is gone, long before the point at 5000, and
    // fire nothing.
    script.doc.RemoveItem(item);
    delete item;
    RunFor(200);
    EXPECT_FALSE(Runner().IsTriggerPending());
    EXPECT_EQ(host.fires.size(), 1u);
}

// ---------------------------------------------------------------- the timer registry

namespace {

// The `during` callback runs inside OnTimer, which lets a test change the registrations while the
// registry is walking through them.
struct TickHandler : ITimeTriggerTimerHandler {
    int ticks = 0;
    std::function<void()> during;
    void OnTimer() override
    {
        ++ticks;
        if (during)
            during();
    }
};

} // namespace

TEST_F(TimeTriggerTest, OneSharedTimerForEveryRegistration)
{
    TickHandler a, b, c;
    RegisterTimeTriggerTimerHandler(&a);
    RegisterTimeTriggerTimerHandler(&b);
    RegisterTimeTriggerTimerHandler(&c);
    // Registering the same handler again has no effect: one tick reaches three handlers, not four,
    // and the timer is not started anew.
    RegisterTimeTriggerTimerHandler(&a);
    EXPECT_EQ(timerStarts, 1);
    TimeTriggerTimerProc();
    EXPECT_EQ(a.ticks + b.ticks + c.ticks, 3);

    // Handlers leaving inside OnTimer: the one removed meanwhile is not called.
    a.during = [&] {
        UnregisterTimeTriggerTimerHandler(&a);
        UnregisterTimeTriggerTimerHandler(&b);
    };
    TimeTriggerTimerProc();
    EXPECT_EQ(a.ticks, 2);
    EXPECT_EQ(b.ticks, 1);
    EXPECT_EQ(c.ticks, 2);
    EXPECT_TRUE(IsTimeTriggerTimerRunning());
    {
        TickHandler d;
        RegisterTimeTriggerTimerHandler(&d);
    }   // destroyed while registered: gone from the list
    UnregisterTimeTriggerTimerHandler(&c);
    // Stopping here also proves that d has left the list, since any remaining registration would
    // keep the timer running.
    EXPECT_FALSE(IsTimeTriggerTimerRunning());
    RegisterTimeTriggerTimerHandler(&c);
    EXPECT_EQ(timerStarts, 2);
    UnregisterTimeTriggerTimerHandler(&c);
}

TEST_F(TimeTriggerTest, HandlerEndingItsOwnPassDuringTheTick)
{
    // A pass whose only point fires a cue that starts another pass of the same runner.
    CMediaItem* first = TriggeredImage(10, {0});
    // The point names cue 11 instead of the next cue. Its fire starts a second pass of the same
    // runner while the first is still inside its tick. The old pass must be closed before the
    // fire; closing it afterwards would end the new one, and cue 12 would never come.
    first->LoopCommand.TBMTrigger.GetPoints().front().Command = 11;
    first->LoopCommand.TBMTrigger.GetPoints().front().Page = -1;
    TriggeredImage(11, {500});
    script.Image(12);
    Manager().PlayNext();
    RunFor(1000);
    ASSERT_EQ(host.fires.size(), 3u);
    EXPECT_EQ(host.fires[1].item, 11);
    EXPECT_EQ(host.fires[2].item, 12);
}

TEST_F(TimeTriggerTest, DestroyedFireManagerEndsItsPass)
{
    TriggeredImage(10, {5000});
    Manager().PlayNext();
    // Kept only as an address to look up in the handler lists. It must not be dereferenced once
    // the manager has been reset.
    CTimeTriggerManager* runner = &Runner();
    ASSERT_TRUE(IsTimeTriggerTimerHandlerListed(runner));
    manager.reset();
    EXPECT_FALSE(IsTimeTriggerTimerHandlerListed(runner));
    EXPECT_FALSE(IsMediaFinishedHandlerListed(runner));
    EXPECT_FALSE(IsTimeTriggerTimerRunning());
    // With the runner gone, this notification must not reach a handler that no longer exists.
    NotifyMediaFinished(-1, 0);
}

TEST_F(TimeTriggerTest, TimerIsNeverDestroyedInsideItsOwnTick)
{
    TickHandler a;
    a.during = [&] { UnregisterTimeTriggerTimerHandler(&a); };
    RegisterTimeTriggerTimerHandler(&a);
    // The last handler leaves while the timer procedure is running. The timer is stopped but kept,
    // because destroying it here would pull it away beneath its own call.
    TimeTriggerTimerProc();
    EXPECT_FALSE(IsTimeTriggerTimerRunning());
    EXPECT_EQ(timersDestroyed, 0);
    RegisterTimeTriggerTimerHandler(&a);   // the stopped timer serves again
    EXPECT_EQ(timerStarts, 2);
    EXPECT_EQ(timersDestroyed, 0);
    a.during = nullptr;
    UnregisterTimeTriggerTimerHandler(&a);   // outside a tick: gone
    EXPECT_EQ(timersDestroyed, 1);
}
