// The time-trigger status panel in a test frame, on the runner's manual clock: the rows
// of a pass with the passed ones green, hiding on another source's fire, live recording
// through the recorder window's buttons, Pause/Rec continuing and Stop/Rec restarting.
#include "frame/gui/TimeTriggerStatus.h"

#include "controls/gui/IconButton.h"
#include "firing/tests/FiringFakes.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <algorithm>

using namespace firingtest;

namespace {

class CountingOwner : public ITimeTriggerRecordOwner {
public:
    void OnRecordingEnded() override { ++ended; }
    int ended = 0;
};

class TimeTriggerStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFiringHost(&host);
        SetTimeTriggerTimerFactory([this] { return std::make_unique<ManualTimer>(&timerStarts); });
        manager = std::make_unique<CCueFireManager>(&script.doc);
        host.manager = manager.get();
        CTBMStatusDlg::SetFireManagerSource([this] { return manager.get(); });
        frame = new wxFrame(nullptr, wxID_ANY, "status");
        panel = new CTBMStatusDlg;
        ASSERT_TRUE(panel->Create(frame));
        frame->Show();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
        manager.reset();
        CTBMStatusDlg::SetFireManagerSource(nullptr);
        SetFiringHost(nullptr);
        SetTimeTriggerTimerFactory(nullptr);
    }
    void RunFor(int ms)
    {
        for (int t = 0; t < ms; t += kTimeTriggerTickMs) {
            host.tick += kTimeTriggerTickMs;
            if (IsTimeTriggerTimerRunning())
                TimeTriggerTimerProc();
        }
    }
    // A click on one of the recorder window's buttons, as the toolkit delivers it.
    void Click(int id)
    {
        CIconButton* button = panel->GetRecorderWindow()->GetButton(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    bool RowGreen(int row) { return panel->GetGrid()->GetCellBackgroundColour(row, 0) == wxColour(0, 255, 0); }
    std::vector<int32_t> Times(const TimeTriggerSet& set)
    {
        std::vector<int32_t> times;
        for (const auto& p : set.GetPoints())
            times.push_back(p.StartTime);
        return times;
    }

    Script script;
    RecordingHost host;
    std::unique_ptr<CCueFireManager> manager;
    int timerStarts = 0;
    wxFrame* frame = nullptr;
    CTBMStatusDlg* panel = nullptr;
};

TEST_F(TimeTriggerStatusTest, PassShowsRowsPassedOnesGreenAndAnotherSourceHides)
{
    CMediaItem* item = script.Image(10);
    item->LoopCommand.ControlType = ControlTimeTrigger;
    for (int32_t t : {0, 5000, 9000})
        item->LoopCommand.TBMTrigger.Add(t, -3, -2);
    for (int32_t uid : {11, 12, 13})
        script.Image(uid)->Index = uid - 10;
    EXPECT_EQ(GetScriptTimeTriggerRecorder(), panel);
    EXPECT_EQ(panel->GetElapsedText(), "00:00:00");
    EXPECT_FALSE(panel->IsShown());   // nothing to show before a pass

    manager->FireItemById(item, -1, FireFlagNewCue);
    RunFor(5100);   // the runner fired the second point: the panel hears that fire
    // A row is passed once the clock is beyond its time: the point just fired is not yet.
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetShownSet(), &item->LoopCommand.TBMTrigger);
    ASSERT_EQ(panel->GetGrid()->GetNumberRows(), 3);
    EXPECT_EQ(panel->GetGrid()->GetCellTextColour(2, 1), wxColour(80, 80, 80));
    EXPECT_TRUE(RowGreen(0));
    EXPECT_FALSE(RowGreen(1));
    EXPECT_FALSE(RowGreen(2));
    EXPECT_EQ(panel->HighlightRows(5001), 1);
    EXPECT_TRUE(RowGreen(1));
    EXPECT_EQ(panel->GetElapsedText(), "00:00:05");
    // The title names the cue the last point fired (the points at 0 and 5 s each moved on
    // one cue), by its place in the script, and the clock that times the points.
    ASSERT_FALSE(host.fires.empty());
    EXPECT_EQ(host.fires.back().item, 12);
    EXPECT_EQ(panel->GetTitleText(), "3. Timer");

    NotifyItemFired(kFireSourceDeck, 99, 0);   // the logo or a deck takes the output
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(panel->GetShownSet(), nullptr);
    EXPECT_EQ(panel->GetGrid()->GetNumberRows(), 0);
    EXPECT_EQ(panel->GetTitleText(), "");
}

TEST_F(TimeTriggerStatusTest, RecordingThroughTheRecorderButtons)
{
    script.Text(10, 8);
    TimeTriggerSet set;
    CountingOwner owner;
    panel->SetOwner(&owner, &set, 10);
    ASSERT_TRUE(panel->StartRecording(10));
    EXPECT_TRUE(panel->IsRecording());
    EXPECT_TRUE(panel->GetRecorderWindow()->IsShown());
    EXPECT_EQ(panel->GetRecorderWindow()->GetState(), kRecorderArmedPaused);
    EXPECT_EQ(panel->GetRecorderWindow()->GetButton(IdRecorderRec)->GetLabel(), "Rec");
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetTitleText(), "1. Timer");

    // The user cannot close the recorder window.
    EXPECT_FALSE(panel->GetRecorderWindow()->Close());
    EXPECT_TRUE(panel->GetRecorderWindow()->IsShown());

    Click(IdRecorderPlayNext);   // wrong state: nothing is recorded
    EXPECT_TRUE(set.IsEmpty());
    Click(IdRecorderRec);
    EXPECT_FALSE(panel->IsPaused());
    EXPECT_EQ(panel->GetRecorderWindow()->GetState(), kRecorderRecording);
    RunFor(1500);
    Click(IdRecorderPlayNext);
    RunFor(2700);
    Click(IdRecorderPlayNext);
    RunFor(2800);
    Click(IdRecorderPlayNext);
    EXPECT_EQ(Times(set), (std::vector<int32_t>{2000, 5000, 7000}));
    RunFor(300);
    const int last = panel->GetGrid()->GetNumberRows() - 1;
    ASSERT_EQ(last, 3);   // the recorded points and the live row
    EXPECT_EQ(panel->GetGrid()->GetCellValue(last, 0), "7300");

    Click(IdRecorderPause);
    EXPECT_TRUE(panel->IsPaused());
    EXPECT_EQ(panel->GetRecorderWindow()->GetState(), kRecorderArmedPaused);
    Click(IdRecorderRec);   // continues the same list
    RunFor(1000);
    Click(IdRecorderPlayNext);
    EXPECT_EQ(Times(set).size(), 4u);
    EXPECT_EQ(Times(set).front(), 2000);

    Click(IdRecorderStop);
    EXPECT_EQ(owner.ended, 1);
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_FALSE(panel->GetRecorderWindow()->IsShown());
    EXPECT_EQ(panel->GetElapsedText(), "00:00:00");

    panel->SetOwner(&owner, &set, 10);
    ASSERT_TRUE(panel->StartRecording(10));
    Click(IdRecorderRec);   // after Stop, Rec starts an empty list
    RunFor(1200);
    Click(IdRecorderPlayNext);
    EXPECT_EQ(Times(set), (std::vector<int32_t>{2000}));
    panel->StopRecording();
    EXPECT_EQ(owner.ended, 2);
}

TEST_F(TimeTriggerStatusTest, APanelClosedDuringAPassIsNotCalledAgain)
{
    CMediaItem* item = script.Image(10);
    item->LoopCommand.ControlType = ControlTimeTrigger;
    for (int32_t t : {0, 2000, 4000})
        item->LoopCommand.TBMTrigger.Add(t, -3, -2);
    script.Image(11);
    script.Image(12);
    manager->FireItemById(item, -1, FireFlagNewCue);
    RunFor(2100);
    ASSERT_TRUE(panel->IsShown());
    frame->Destroy();
    frame = nullptr;
    wxTheApp->ProcessIdle();
    EXPECT_EQ(GetScriptTimeTriggerRecorder(), nullptr);
    RunFor(3000);   // the pass runs on without its display
    EXPECT_TRUE(std::any_of(host.fires.begin(), host.fires.end(), [](const FireRecord& f) { return f.item == 12; }));
}

TEST_F(TimeTriggerStatusTest, NoRecordingWithoutAnOwnerOrARunner)
{
    TimeTriggerSet set;
    EXPECT_FALSE(panel->StartRecording(10));
    CTBMStatusDlg::SetFireManagerSource([]() -> CCueFireManager* { return nullptr; });
    CountingOwner owner;
    panel->SetOwner(&owner, &set, 10);
    EXPECT_FALSE(panel->StartRecording(10));
    EXPECT_FALSE(panel->IsArmed());
}

} // namespace
