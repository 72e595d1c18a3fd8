// The delayed tip and its timer: a hide or destroy before the delay ends shows nothing,
// a running timer is not started twice, and Stop then Start leaves one timer.
#include "GuiTestHelpers.h"

#include "controls/gui/FloatingToolTip.h"
#include "controls/gui/ThreadTimer.h"

#include <gtest/gtest.h>

#include <wx/dcscreen.h>
#include <wx/popupwin.h>

#include <vector>

namespace {

struct Calls {
    std::vector<intptr_t> arguments;
    CThreadTimer* stopAfterFirst = nullptr;
};

void Record(void* owner, intptr_t argument)
{
    auto* calls = static_cast<Calls*>(owner);
    calls->arguments.push_back(argument);
    if (calls->stopAfterFirst)
        calls->stopAfterFirst->Stop();
}

bool AnyTipShown()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<wxPopupWindow*>(w) && w->IsShown())
            return true;
    return false;
}

} // namespace

TEST(ThreadTimer, StartWhileRunningReturnsZeroAndKeepsOneTimer)
{
    CThreadTimer timer;
    Calls calls;
    EXPECT_EQ(timer.Start(&calls, 7, 1, &Record), 7);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.Start(&calls, 9, 1, &Record), 0);
    ASSERT_TRUE(PumpUntil([&] { return calls.arguments.size() >= 2; }));
    // The stored values changed; the timer did not double.
    EXPECT_EQ(calls.arguments.back(), 9);
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_FALSE(timer.IsRunning());
    const size_t after = calls.arguments.size();
    PumpEvents(60);
    EXPECT_EQ(calls.arguments.size(), after);
}

TEST(ThreadTimer, StopThenStartLeavesOneTimerCallingBack)
{
    CThreadTimer timer;
    Calls calls;
    calls.stopAfterFirst = &timer;
    timer.Start(&calls, 1, 1, &Record);
    timer.Stop();
    timer.Start(&calls, 2, 1, &Record);
    ASSERT_TRUE(PumpUntil([&] { return !calls.arguments.empty(); }));
    PumpEvents(80);
    EXPECT_EQ(calls.arguments, std::vector<intptr_t>{2});
}

TEST(FloatingToolTip, DelayedShowHideAndDestroy)
{
    CountingFrame frame;
    frame.Show();
    {
        CFloatingToolTip tip;
        // No window yet, and an empty text: nothing shows.
        tip.SetText("Play");
        tip.Show(10, 10, 0);
        EXPECT_FALSE(tip.IsCreated());
        tip.Create(1101, true, &frame);
        tip.Create(1102, false, &frame);   // once
        EXPECT_EQ(tip.GetOwnerId(), 1101);
        EXPECT_TRUE(tip.IsBalloon());

        CFloatingToolTip empty;
        empty.Create(1, false, &frame);
        empty.Show(10, 10, 0);
        empty.Show(10, 10, 1);
        PumpEvents(50);
        EXPECT_FALSE(empty.IsTipShown());
        EXPECT_FALSE(empty.IsShowPending());

        // Hidden before the delay ends: nothing shows.
        tip.Show(200, 150, 10);
        EXPECT_TRUE(tip.IsShowPending());
        tip.Hide();
        PumpEvents(200);
        EXPECT_FALSE(tip.IsTipShown());

        // Left to run, it shows once at the given place.
        tip.Show(200, 150, 1);
        ASSERT_TRUE(PumpUntil([&] { return tip.IsTipShown(); }));
        EXPECT_FALSE(tip.IsShowPending());
        EXPECT_EQ(tip.GetTipWindow()->GetScreenPosition(), wxPoint(200, 150));
        tip.Hide();
        EXPECT_FALSE(tip.IsTipShown());

        // Destroyed with a show pending: the show never runs.
        tip.Show(200, 150, 1);
        tip.Destroy();
        EXPECT_FALSE(tip.IsCreated());
        PumpEvents(100);
        EXPECT_FALSE(AnyTipShown());
    }
    PumpEvents(30);
}

TEST(FloatingToolTip, AParentThatGoesFirstTakesTheTipWindowWithIt)
{
    CFloatingToolTip tip;
    {
        auto* frame = new CountingFrame;
        frame->Show();
        tip.Create(7, false, frame);
        tip.SetText("Stop");
        tip.Show(100, 100, 0);
        ASSERT_TRUE(tip.IsTipShown());
        tip.Show(120, 120, 5);
        frame->Destroy();
        PumpEvents(50);
    }
    // The tooltip forgot its window and the pending show; its own end destroys nothing.
    EXPECT_FALSE(tip.IsCreated());
    EXPECT_FALSE(tip.IsShowPending());
    tip.Show(100, 100, 0);
    EXPECT_FALSE(tip.IsTipShown());
}

TEST(FloatingToolTip, WidthIsTheWidestLineEndedByALineFeed)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    EXPECT_EQ(CFloatingToolTip::MeasureTipWidth("one line only", nullptr), 0);
    EXPECT_EQ(CFloatingToolTip::MeasureTipWidth("a\r\nlonger line\nthe last line is the longest of all", nullptr),
              dc.GetTextExtent("longer line").x);
    EXPECT_EQ(CFloatingToolTip::MeasureTipWidth("a\tb\n", nullptr), dc.GetTextExtent("a        b").x);

    CFloatingToolTip tip;
    tip.SetText("first\nsecond line\n");
    const int width = tip.GetMaxTipWidth();
    EXPECT_GT(width, 0);
    // Measured once: a later text keeps the width.
    tip.SetText("x\nmuch much much longer line than before\n");
    EXPECT_EQ(tip.GetMaxTipWidth(), width);
}
