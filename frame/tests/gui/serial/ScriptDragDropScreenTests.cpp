// Real pointer drags over the script view, driven through the X server from a thread of
// its own: three cues moved down with the red mark read off the screen and one undo; a
// picture file dragged from a second program, held still over a collapsed section (it
// opens) and at the bottom and top edges (the view scrolls and stops at the ends), then
// dropped as a new cue. They own the display's pointer, so they run one at a time.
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

    const wxString folder = testsupport::MakeTempDir("drop");
    const wxString picture = folder + "/cross.png";
    wxImage(32, 24).SaveFile(picture, wxBITMAP_TYPE_PNG);
    const long pid = wxExecute(wxString::Format("\"%s\" \"%s\"", FRAME_DRAG_SOURCE, picture), wxEXEC_ASYNC);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }, 10000));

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

TEST_F(ScriptDragScreenTest, CuesMovedIntoAnotherWindowLeaveTheScriptAsOneUndoStep)
{
    frame->SetSize(0, 0, 900, 700);
    for (int uid = 1; uid <= 4; ++uid)
        Lyric(uid);
    Rebuild();
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(1100, 100), wxSize(300, 300));
    auto* target = new MovingTarget;
    other->SetDropTarget(target);
    other->Show();
    PumpUntil([&] { return other->IsShownOnScreen(); }, 3000);
    Settle();
    Click(1, 5);
    Settle();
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
