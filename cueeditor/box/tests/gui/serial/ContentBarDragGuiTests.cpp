// The content bars under a real drag from a second program: the pointer script presses in
// that program's window, crosses the background bar's path combo and drops on the
// soundtrack's, and only the bar under the pointer counts as the drop target.
#include "controls/MRUList.h"
#include "controls/gui/BaseDialog.h"
#include "controls/gui/DragDropControls.h"
#include "controls/tests/gui/PointerScript.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/grid/EditContext.h"
#include "model/MediaItem.h"
#include "testsupport/TestEnvironment.h"

#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>

namespace {

bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done() && wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

// Copies what the bars show into atomics the pointer script may read.
struct Watch : wxTimer {
    explicit Watch(std::function<void()> copy) : m_copy(std::move(copy)) { Start(15); }
    void Notify() override { m_copy(); }
    std::function<void()> m_copy;
};

// Stands for the cue properties box, which the bars' drags are forwarded to: it takes a
// file drag (or refuses every drag) and notes, at the drop, which bars were marked.
class BoxStandIn : public wxFrame, public CDragDropOwner {
public:
    BoxStandIn() : wxFrame(nullptr, wxID_ANY, "bars", wxPoint(320, 40), wxSize(520, 300), wxBORDER_NONE) {}
    wxDragResult OnDragEnter(wxDataObject*, int, const wxPoint&) override
    {
        // The box picks the bar a drag is for by its mark: set before it is asked.
        markedWhenAsked = markedWhenAsked || bg->IsDropTargetBar() || st->IsDropTargetBar();
        return accept ? wxDragCopy : wxDragNone;
    }
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override
    {
        return OnDragEnter(data, keyState, point);
    }
    wxDragResult OnDropEx(wxDataObject*, wxDragResult, wxDragResult, const wxPoint&) override { return DROPEX_USE_DROP; }
    bool OnDrop(wxDataObject* data, wxDragResult, const wxPoint&) override
    {
        auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
        auto* files = dynamic_cast<wxFileDataObject*>(composite ? composite->GetObject(wxDF_FILENAME) : data);
        if (files && !files->GetFilenames().empty())
            dropped = files->GetFilenames()[0];
        markedAtDrop = {bg->IsDropTargetBar(), st->IsDropTargetBar()};
        return true;
    }

    bool accept = true;
    bool markedWhenAsked = false;
    CContentToolBar* bg = nullptr;
    CContentToolBar* st = nullptr;
    wxString dropped;
    std::pair<bool, bool> markedAtDrop{false, false};
};

wxPoint CentreOnScreen(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

class ContentBarDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = wxString::FromUTF8(testsupport::MakeTempDir("bardrag")) + "/hymn.mp3";
        std::ofstream(file.utf8_string(), std::ios::binary) << "ID3";
        GetContentBarHooks().recentList = [this](int) { return &recent; };
        GetContentBarHooks().recentListForItem = [this](const CItem*) { return &recent; };
        context.copy = &cue;
        context.page = PageCue;
        // Beside the second program's window, which sits at the top left; a gap between
        // the bars as on the box's Cue page.
        box = new BoxStandIn;
        box->bg = new CContentToolBarBG(box, &context, 2);
        box->st = new CContentToolBarST(box, &context, 2);
        box->bg->SetSize(0, 0, 500, 100);
        box->st->SetSize(0, 140, 500, 100);
        box->Show();
        PumpUntil([this] { return box->IsShownOnScreen(); }, 2000);
        PumpUntil([] { return false; }, 200);
    }
    void TearDown() override
    {
        if (pid > 0) {
            wxKill(pid, wxSIGKILL);
            PumpUntil([this] { return !wxProcess::Exists(static_cast<int>(pid)); }, 3000);
        }
        box->Destroy();
        wxTheApp->Yield(true);
        GetContentBarHooks() = ContentBarHooks{};
    }
    // Presses in the second program's window, crosses the background combo and lets go
    // over the soundtrack combo; what the marks were on the way.
    struct Seen {
        bool bgAloneOverBg = false, stAloneOverSt = false, bothAtOnce = false;
    };
    bool Drag(Seen& seen, bool expectMarks)
    {
        pid = wxExecute(wxString::Format("\"%s\" \"%s\"", CONTROLS_DRAG_SOURCE, file), wxEXEC_ASYNC);
        if (pid <= 0 || !PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }))
            return false;
        const wxPoint bgCombo = CentreOnScreen(box->bg->GetPathCombo());
        const wxPoint stCombo = CentreOnScreen(box->st->GetPathCombo());
        std::atomic<bool> bgMarked{false}, stMarked{false}, bothAtOnce{false};
        std::atomic<bool> bgOver{false}, stOver{false};
        std::atomic<bool> ended{false};
        Watch watch([&] {
            bgMarked = box->bg->IsDropTargetBar();
            stMarked = box->st->IsDropTargetBar();
            bgOver = box->bg->GetPathCombo()->IsDragOver();
            stOver = box->st->GetPathCombo()->IsDragOver();
            bothAtOnce = bothAtOnce || (bgMarked && stMarked);
            ended = !wxProcess::Exists(static_cast<int>(pid));
        });
        // The combo hears of the drag whether or not the box takes it.
        auto overBg = [&] { return bgOver.load() && (bgMarked.load() || !expectMarks); };
        auto overSt = [&] { return stOver.load() && (stMarked.load() || !expectMarks); };
        PointerScript script;
        script.Jump(wxPoint(100, 100))
            .Press()
            .MoveTo(bgCombo, 12)
            .NudgeUntil(overBg)
            .Then([&] { seen.bgAloneOverBg = bgMarked && !stMarked; return true; })
            .MoveTo(stCombo, 10)
            .NudgeUntil(overSt)
            .Then([&] { seen.stAloneOverSt = stMarked && !bgMarked; return true; })
            .Release()
            .WaitFor([&] { return ended.load(); });
        script.Start();
        const bool finished = PumpUntil([&] { return script.Finished(); }, 40000);
        seen.bothAtOnce = bothAtOnce;
        pid = 0;
        return finished && script.Succeeded();
    }

    wxString file;
    CMRUArray recent;
    CMediaItem cue{CueTypeImage};
    CueEditContext context;
    BoxStandIn* box = nullptr;
    long pid = 0;
};

} // namespace

TEST_F(ContentBarDrag, ADragFromAnotherProgramMarksOnlyTheBarUnderThePointerAndDropsThere)
{
    Seen seen;
    ASSERT_TRUE(Drag(seen, true));
    EXPECT_TRUE(seen.bgAloneOverBg) << "the background bar alone while the pointer is over it";
    EXPECT_TRUE(seen.stAloneOverSt) << "the soundtrack bar alone once the pointer moved on";
    EXPECT_FALSE(seen.bothAtOnce);
    EXPECT_EQ(box->dropped, file);
    EXPECT_EQ(box->markedAtDrop, std::make_pair(false, true)) << "the drop belongs to the soundtrack bar";
    EXPECT_TRUE(box->markedWhenAsked);
}

TEST_F(ContentBarDrag, ADragTheBoxRefusesLeavesNoBarMarked)
{
    box->accept = false;
    Seen seen;
    ASSERT_TRUE(Drag(seen, false));
    EXPECT_FALSE(seen.bothAtOnce);
    EXPECT_FALSE(box->bg->IsDropTargetBar()) << "a refused drag never marks, so no leave is needed";
    EXPECT_FALSE(box->st->IsDropTargetBar());
    EXPECT_TRUE(box->dropped.empty());
}
