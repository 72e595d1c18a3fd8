// Real pointer drags over the script view, driven through the X server from a thread of
// its own: three cues moved down with the red mark read off the screen and one undo; a
// picture file dragged from a second program, held still over a collapsed section (it
// opens) and at the bottom and top edges (the view scrolls and stops at the ends), then
// dropped as a new cue; a picture file of a second program judged while it is dragged,
// so it lands on a cue; a move that another window read during the drag but that ended
// nowhere leaves the script as it was. They own the display's pointer, so they run one at
// a time.
#include "frame/tests/gui/ScriptViewFixture.h"

#include "controls/gui/ModalQuestions.h"
#include "controls/tests/gui/PointerScript.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/ScriptDragDrop.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/SessionEnd.h"
#include "testsupport/TestEnvironment.h"

#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/vscroll.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>

namespace {

using scriptviewtest::ScriptViewTest;

// Copies what the drop target shows into atomics the pointer script may read.
struct Watch : wxTimer {
    explicit Watch(std::function<void()> copy) : m_copy(std::move(copy)) { Start(15); }
    void Notify() override { m_copy(); }
    std::function<void()> m_copy;
};

bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done() && wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

struct ScriptDragScreenTest : ScriptViewTest {
    wxPoint Screen(int rowIndex, int below)
    {
        const wxRect row = Report().GetRowRect(rowIndex);
        return Report().GetBody()->ClientToScreen(
            wxPoint(Report().GetColumnSpans().back().left + 20, row.y + below));
    }
    std::string Order() const
    {
        std::string out;
        for (CItem* cue : doc->Cues)
            out += (out.empty() ? "" : " ") + std::to_string(cue->GetUniqueNumber());
        return out;
    }
    wxVScrolledWindow& Body() { return *dynamic_cast<wxVScrolledWindow*>(Report().GetBody()); }
    // Starts a second program that offers a new picture file for dragging from its green
    // window at the screen's top-left; true once that window shows. The test ends the
    // program (pid).
    bool StartPictureDragSource(wxString& picture, long& pid)
    {
        picture = testsupport::MakeTempDir("drop") + "/cross.png";
        wxImage(32, 24).SaveFile(picture, wxBITMAP_TYPE_PNG);
        pid = wxExecute(wxString::Format("\"%s\" \"%s\"", FRAME_DRAG_SOURCE, picture), wxEXEC_ASYNC);
        return pid > 0 && PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }, 10000);
    }
    // Four cues with the second selected, and another window with the target beside the
    // view; the window (destroyed by the test).
    wxFrame* FourCuesAndAnotherWindow(wxDropTarget* target)
    {
        frame->SetSize(0, 0, 900, 700);
        for (int uid = 1; uid <= 4; ++uid)
            Lyric(uid);
        Rebuild();
        auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(1100, 100), wxSize(300, 300));
        other->SetDropTarget(target);
        other->Show();
        PumpUntil([&] { return other->IsShownOnScreen(); }, 3000);
        Settle();
        Click(1, 5);
        Settle();
        return other;
    }
};

TEST_F(ScriptDragScreenTest, ThreeCuesDraggedDownKeepOrderNumbersAndSelectionWithARedMark)
{
    frame->SetSize(0, 0, 1024, 1040);
    for (int uid = 1; uid <= 8; ++uid)
        Lyric(uid);
    Rebuild();
    ASSERT_LE(Report().GetRowRect(7).GetBottom(), Report().GetBody()->GetClientSize().y) << "all rows in sight";
    CScriptDragDrop& target = *GetScriptDragDrop(*view);
    Click(0, 5);
    Settle();

    std::atomic<int> position{0};
    std::atomic<int> markRed{-1};
    Watch watch([&] {
        position = target.GetDropPosition();
        const wxRect mark = target.GetDropMarkRect();
        if (position == DropAfter && target.GetDropRow() == Rows().GetRowAt(6) && !mark.IsEmpty() && markRed < 1)
            markRed = ScreenColour(wxPoint(mark.x + mark.width / 2, mark.y + 1)) == wxColour(255, 0, 0) ? 1 : 0;
    });
    wxUIActionSimulator keys;
    keys.KeyDown(WXK_SHIFT);   // the press extends the selection to three rows
    const int height = Report().GetRowRect(6).height;
    PointerScript script;
    script.Jump(Screen(2, height / 2))
        .Press()
        .MoveTo(Screen(4, height / 2))
        .MoveTo(Screen(6, height - 3))
        .NudgeUntil([&] { return position.load() == DropAfter && markRed.load() >= 0; })
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }) && script.Succeeded();
    keys.KeyUp(WXK_SHIFT);
    PumpUntil([&] { return Order() != "1 2 3 4 5 6 7 8"; }, 3000);
    Settle();
    ASSERT_TRUE(ran);

    EXPECT_EQ(markRed.load(), 1);
    EXPECT_EQ(Order(), "4 5 6 7 1 2 3 8");
    std::vector<int32_t> selected;
    for (int index : Rows().GetSelectedRowIndexes())
        selected.push_back(Rows().GetRowAt(index)->GetItem()->GetUniqueNumber());
    EXPECT_EQ(selected, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 1u);
    view->Editing().Undo();
    EXPECT_EQ(Order(), "1 2 3 4 5 6 7 8");
}

TEST_F(ScriptDragScreenTest, AFileFromAnotherProgramOpensAHoveredSectionScrollsAndBecomesACue)
{
    frame->SetSize(400, 250, 900, 500);
    CSectionItem* section = Section(100);
    Lyric(101, section);
    Lyric(102, section);
    section->Expanded = 0;
    for (int uid = 1; uid <= 40; ++uid)
        Lyric(uid);
    Rebuild();
    const int rowsBefore = Rows().GetRowCount();

    wxString picture;
    long pid = 0;
    ASSERT_TRUE(StartPictureDragSource(picture, pid));

    std::atomic<bool> expanded{false};
    std::atomic<int> first{-1};
    std::atomic<bool> atEnd{false};
    std::atomic<int> stillFirst{0};
    int lastFirst = -1;
    Watch watch([&] {
        expanded = Rows().GetRowCount() > rowsBefore;
        const int now = static_cast<int>(Body().GetVisibleRowsBegin());
        stillFirst = now == lastFirst ? stillFirst + 1 : 0;
        lastFirst = now;
        first = now;
        atEnd = static_cast<int>(Body().GetVisibleRowsEnd()) >= static_cast<int>(Body().GetRowCount());
    });
    const wxRect body = Report().GetBody()->GetScreenRect();
    const wxPoint bottom(body.x + 200, body.GetBottom() - 10);
    const wxPoint top(body.x + 200, body.y + 8);
    PointerScript script;
    script.Jump(wxPoint(100, 100))
        .Press()
        .MoveTo(Screen(0, 4), 12)
        .WaitFor([&] { return expanded.load(); })   // a still pointer: the repeats count
        .MoveTo(bottom)
        .WaitFor([&] { return atEnd.load() && stillFirst.load() > 10; })
        .MoveTo(top)
        .WaitFor([&] { return first.load() == 0 && stillFirst.load() > 10; })
        .MoveTo(Screen(4, 10))
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }, 30000) && script.Succeeded();
    PumpUntil([&] { return doc->Cues.GetSize() > 41; }, 3000);
    wxKill(pid, wxSIGTERM);
    ASSERT_TRUE(ran);

    EXPECT_TRUE(expanded.load());
    ASSERT_EQ(doc->Cues.GetSize(), 42);
    int pictures = 0;
    for (CItem* cue : doc->Cues)
        pictures += cue->GetCueType() == CueTypeImage;
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 1u);
}

// The session ends while cue rows are dragged, the button still held: the drag's loop
// ends then and there (the program can close), nothing is dropped, and the pointer's
// presses reach the view again.
TEST_F(ScriptDragScreenTest, TheSessionsEndEndsADragWhileTheButtonIsHeld)
{
    frame->SetSize(0, 0, 1024, 1040);
    for (int uid = 1; uid <= 6; ++uid)
        Lyric(uid);
    Rebuild();
    CScriptDragDrop& target = *GetScriptDragDrop(*view);
    std::atomic<bool> dragging{false};
    std::atomic<bool> ended{false};
    bool endAsked = false;
    Watch watch([&] {
        if (!endAsked && target.GetDropPosition() != DropNowhere) {
            dragging = true;
            endAsked = true;
            EndQuestionsForSessionEnd();   // as the termination's look does, inside the drag
        }
        // The drag has returned to the view that began it.
        if (endAsked && !CPaneCue::GetOwnDragCues())
            ended = true;
    });
    const int height = Report().GetRowRect(1).height;
    PointerScript script;
    script.Jump(Screen(1, height / 2))
        .Press()
        .MoveTo(Screen(4, height / 2))
        .NudgeUntil([&] { return dragging.load(); })
        .WaitFor([&] { return ended.load(); })
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }) && script.Succeeded();
    Settle();
    SetSessionEnding(false);
    ASSERT_TRUE(ran) << "the drag went on until the button was released";
    EXPECT_EQ(Order(), "1 2 3 4 5 6");
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 0u);
    int presses = 0;
    Report().GetBody()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        ++presses;
        event.Skip();
    });
    PointerScript click;
    click.Jump(Screen(3, height / 2)).Press().Release();
    click.Start();
    PumpUntil([&] { return click.Finished(); });
    Settle();
    EXPECT_EQ(presses, 1) << "the drag's grab of the pointer stayed";
}

namespace {

// Another window of the program that takes cues as a move.
class MovingTarget : public wxDropTarget {
public:
    MovingTarget() { SetDataObject(new wxCustomDataObject(GetScriptClipboardFormat())); }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override
    {
        ++overs;
        return wxDragMove;
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult) override
    {
        received = GetData() ? static_cast<wxCustomDataObject*>(GetDataObject())->GetSize() : 0;
        return wxDragMove;
    }
    std::atomic<int> overs{0};
    std::atomic<size_t> received{0};
};

} // namespace

// The picture of another program is read while it is dragged: over the middle of a cue
// of several pages the mark lies on the cue, and the drop asks whether the picture
// becomes the cue's background (before, such a drag could only land between rows).
TEST_F(ScriptDragScreenTest, AFileFromAnotherProgramIsJudgedWhileDraggedAndDropsOnACue)
{
    frame->SetSize(400, 250, 900, 500);
    Lyric(1);
    CLyricItem* target = Lyric(2);
    target->Slides.Add(CVerse(SlideChorus));
    target->Expanded = 0;
    Lyric(3);
    Rebuild();
    ASSERT_EQ(Rows().GetRowAt(1)->GetItem(), target);

    wxString picture;
    long pid = 0;
    ASSERT_TRUE(StartPictureDragSource(picture, pid));

    CScriptDragDrop& drop = *GetScriptDragDrop(*view);
    std::vector<unsigned> menus;
    CScriptDragDrop::SetMenuAnswer([&menus](unsigned menuId) {
        menus.push_back(menuId);
        return menuId == kDropMenuBackground ? int(kCmdReplaceBackground) : 0;
    });
    std::atomic<bool> onCue{false};
    Watch watch([&] {
        if (drop.GetDropPosition() == DropOnRowCue && drop.GetDropRow() == Rows().GetRowAt(1))
            onCue = true;
    });
    const int height = Report().GetRowRect(1).height;
    PointerScript script;
    script.Jump(wxPoint(100, 100))
        .Press()
        .MoveTo(Screen(1, height / 2), 12)
        .NudgeUntil([&] { return onCue.load(); })
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }) && script.Succeeded();
    PumpUntil([&] { return !menus.empty(); }, 3000);
    Settle();
    wxKill(pid, wxSIGTERM);
    CScriptDragDrop::SetMenuAnswer(nullptr);
    ASSERT_TRUE(ran) << "the mark on the cue";

    EXPECT_EQ(menus, (std::vector<unsigned>{kDropMenuBackground}));
    EXPECT_EQ(doc->Cues.GetSize(), 3);
    EXPECT_EQ(target->GetCurrentBackgroundData().Path, picture);
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 1u);
}

namespace {

// A window of another program as far as the script view can tell: it reads the drag's
// data while the drag moves over it and takes nothing.
class ReadingTarget : public wxDropTarget {
public:
    ReadingTarget()
    {
        SetDataObject(new wxCustomDataObject(GetScriptClipboardFormat()));
        m_receiver = gtk_invisible_new();
        using Handler = void (*)(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);
        const Handler received = [](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                    gpointer self) {
            static_cast<ReadingTarget*>(self)->received = size_t(std::max(0, gtk_selection_data_get_length(data)));
        };
        g_signal_connect(m_receiver, "drag-data-received", G_CALLBACK(received), this);
    }
    ~ReadingTarget() override { gtk_widget_destroy(m_receiver); }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override
    {
        // Asked once this window has answered "move".
        if (!m_asked && m_dragContext && ++m_overs > 1) {
            m_asked = true;
            gtk_drag_get_data(m_receiver, m_dragContext, GTKGetMatchingPair(true), gtk_get_current_event_time());
        }
        return wxDragMove;
    }
    bool OnDrop(wxCoord, wxCoord) override { return false; }
    std::atomic<size_t> received{0};

private:
    GtkWidget* m_receiver;
    int m_overs = 0;
    bool m_asked = false;
};

} // namespace

// The toolkit takes the effect of the last hand-over of the data for a drag's result: a
// move that another window read on the way and that then ended where nothing takes it
// was a move for the toolkit, and the cue left the script. It stays.
TEST_F(ScriptDragScreenTest, AMoveReadOnTheWayButDroppedNowhereLeavesTheScript)
{
    auto* target = new ReadingTarget;
    wxFrame* other = FourCuesAndAnotherWindow(target);
    PointerScript script;
    script.Jump(Screen(1, Report().GetRowRect(1).height / 2))
        .Press()
        .MoveTo(other->GetScreenRect().GetPosition() + wxPoint(150, 150), 16)
        .NudgeUntil([&] { return target->received.load() > 0; })
        .MoveTo(wxPoint(1700, 950), 8)   // nothing there takes a drop
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }) && script.Succeeded();
    PumpUntil([] { return false; }, 500);
    Settle();
    other->Destroy();
    ASSERT_TRUE(ran) << "the data read on the way";

    EXPECT_EQ(Order(), "1 2 3 4");
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 0u);
}

TEST_F(ScriptDragScreenTest, CuesMovedIntoAnotherWindowLeaveTheScriptAsOneUndoStep)
{
    auto* target = new MovingTarget;
    wxFrame* other = FourCuesAndAnotherWindow(target);
    const wxPoint into = other->GetScreenRect().GetPosition() + wxPoint(150, 150);
    PointerScript script;
    script.Jump(Screen(1, Report().GetRowRect(1).height / 2))
        .Press()
        .MoveTo(into, 16)
        .NudgeUntil([&] { return target->overs.load() > 2; })
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }) && script.Succeeded();
    PumpUntil([&] { return Order() != "1 2 3 4"; }, 3000);
    Settle();
    other->Destroy();
    ASSERT_TRUE(ran);

    EXPECT_GT(target->received.load(), 0u);
    EXPECT_EQ(Order(), "1 3 4");
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 1u);
    view->Editing().Undo();
    EXPECT_EQ(Order(), "1 2 3 4");
}

// A right-button drag of a row: the press opens no context menu (it would take the
// pointer and no drag would start); the drop asks "Copy Here / Move Here": Cancel leaves
// the script as it was, Copy Here copies the cue.
TEST_F(ScriptDragScreenTest, ARightButtonDragAsksCopyOrMoveAtTheDrop)
{
    frame->SetSize(0, 0, 900, 700);
    for (int uid = 1; uid <= 4; ++uid)
        Lyric(uid);
    Rebuild();
    Settle();
    CScriptDragDrop& target = *GetScriptDragDrop(*view);
    std::atomic<int> position{0};
    Watch watch([&] { position = target.GetDropPosition(); });
    int contextMenus = 0;
    Report().GetBody()->Bind(wxEVT_MENU_OPEN, [&contextMenus](wxMenuEvent&) { ++contextMenus; });
    const int height = Report().GetRowRect(3).height;
    struct Case {
        int answer;
        const char* order;
    } cases[] = {{0, "1 2 3 4"}, {33198, "1 2 3 4 "}};   // Cancel, Copy Here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<unsigned> menus;
        CScriptDragDrop::SetMenuAnswer([&menus, &c](unsigned menuId) {
            menus.push_back(menuId);
            return c.answer;
        });
        position = 0;
        PointerScript script;
        script.Jump(Screen(0, height / 2))
            .Press(3)
            .MoveTo(Screen(2, height / 2))
            .MoveTo(Screen(3, height - 3))
            .NudgeUntil([&] { return position.load() == DropAfter; })
            .Release(3);
        script.Start();
        const bool ran = PumpUntil([&] { return script.Finished(); }) && script.Succeeded();
        PumpUntil([&] { return !menus.empty() && Order() != "1 2 3 4"; }, 3000);
        Settle();
        CScriptDragDrop::SetMenuAnswer(nullptr);
        ASSERT_TRUE(ran);
        EXPECT_EQ(menus, (std::vector<unsigned>{371}));
        EXPECT_EQ(Order().substr(0, std::string(c.order).size()), c.order);
        EXPECT_EQ(doc->Cues.GetSize(), c.answer ? 5 : 4);
    }
    EXPECT_EQ(contextMenus, 0);
}

} // namespace
