// The script view in the main window under X: clicks, selection, scrolling and the
// live cue.
#include "frame/tests/gui/ScriptViewFixture.h"

#include "frame/gui/DropPreview.h"
#include "frame/gui/ScriptDragDrop.h"
#include "frame/tests/gui/DroppedFiles.h"
#include "model/ItemFactory.h"
#include "output/ViewerProperties.h"
#include "output/gui/PreviewEngine.h"

#include <wx/panel.h>

namespace {

using scriptviewtest::ScriptViewTest;

TEST_F(ScriptViewTest, DoubleClickFiresExceptInMouseRemoteMode)
{
    for (int uid : {21, 22, 23})
        Lyric(uid);
    Rebuild();
    Mouse(wxEVT_LEFT_DCLICK, 1);
    EXPECT_EQ(host.fired, std::vector<int32_t>{22});

    options.UseMouseAsRemote = true;
    options.PlayBackMode = 5;
    Mouse(wxEVT_LEFT_DCLICK, 0);
    EXPECT_EQ(host.fired, std::vector<int32_t>{22});
    // In that mode a left press plays the next cue instead of selecting a row.
    Mouse(wxEVT_LEFT_DOWN, 0);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{22, 23}));
    EXPECT_EQ(Rows().GetSelectedCount(), 0);
}

// What a viewer shows of the script, and a row dragged onto the Program viewer, is fired by
// the script as the row itself would be: the script's live cue follows it, so F10 goes on
// from there; what the script does not hold goes to the output as it is.
TEST_F(ScriptViewTest, AViewerFiresTheScriptsCueThroughTheScript)
{
    for (int uid : {41, 42, 43, 44, 45})
        Lyric(uid);
    Rebuild();
    PreviewEngineHooks() = CPreviewEngineHooks{};
    InstallDropPreviewHandling();
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(320, 180));
    const auto box = [&](CPreviewEngine& engine, int type) -> CPreviewWndWithDrop& {
        engine.AttachViewer(panel);
        const CViewerSource source(1, type, kViewerAnyDeck, ViewerDisplayMain, true, true);
        engine.SetSource(&source);
        return *engine.GetDropChild();
    };
    CPreviewEngine previewEngine, nextEngine, programEngine;
    CPreviewWndWithDrop& preview = box(previewEngine, ViewerSourcePreview);
    CPreviewWndWithDrop& next = box(nextEngine, ViewerSourceNext);
    CPreviewWndWithDrop& program = box(programEngine, ViewerSourceProgram);
    const auto current = [&] { return view->Core().GetCurrentCueIndex(nullptr); };

    // The Preview box shows cue 42 as the script view's live timer gives it.
    std::unique_ptr<CMainItem> copy = CloneItem(*static_cast<CMainItem*>(doc->Cues[1]));
    preview.ShowItem(copy.get(), view->GetViewWindow(), 0, 0, 0, -1, 0);
    FireShownItem(preview);
    EXPECT_EQ(host.fired, std::vector<int32_t>{42});
    EXPECT_EQ(current(), 1);
    view->FireNextCue();
    EXPECT_EQ(host.fired, (std::vector<int32_t>{42, 43}));

    // The Next box of the script fires the script's next cue.
    std::unique_ptr<CMainItem> following = CloneItem(*static_cast<CMainItem*>(doc->Cues[3]));
    next.ShowItem(following.get(), view->GetViewWindow(), 0, 0, 0, -1, 0);
    FireShownItem(next);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{42, 43, 44}));
    EXPECT_EQ(current(), 3);

    // A row of the script dropped on the Program box.
    CScriptDragDrop* drag = GetScriptDragDrop(*view);
    ASSERT_NE(drag, nullptr);
    auto data = DragData({static_cast<CMainItem*>(doc->Cues[0])});
    drag->Actions().SetDragFromHere(true);
    EXPECT_TRUE(DropPreviewDrop(program, wxPoint(5, 5), *data));
    drag->Actions().SetDragFromHere(false);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{42, 43, 44, 41}));
    EXPECT_EQ(current(), 0);

    // A cue of no row of the script, shown by a box of the script, goes to the output as it
    // is: the script's live cue stays.
    std::unique_ptr<CMainItem> stranger = CloneItem(*static_cast<CMainItem*>(doc->Cues[4]));
    stranger->UniqueNumber = 99;
    preview.ShowItem(stranger.get(), view->GetViewWindow(), 0, 0, 0, -1, 0);
    FireShownItem(preview);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{42, 43, 44, 41, 99}));
    EXPECT_EQ(current(), 0);
    PreviewEngineHooks() = CPreviewEngineHooks{};
}

TEST_F(ScriptViewTest, PlaySelectedNeedsOneFireableRow)
{
    CSectionItem* section = Section(30);
    Lyric(31, section);
    section->Expanded = 1;
    auto comment = std::make_unique<CCommentItem>();
    comment->UniqueNumber = 32;
    doc->Cues.Add(comment.release());
    Lyric(33);
    doc->RenumberCues();
    Rebuild();
    // Rows: section, its cue, its end row, the comment, the cue.
    ASSERT_EQ(Rows().GetRowCount(), 5);
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool enabled;
    };
    const Case cases[] = {
        {"comment", {3}, false},
        {"end row", {2}, false},
        {"two cues", {1, 4}, false},
        {"one cue", {4}, true},
        {"cue in a section", {1}, true},
    };
    for (const Case& c : cases) {
        Mouse(wxEVT_LEFT_DOWN, c.rows[0]);
        for (size_t i = 1; i < c.rows.size(); ++i)
            Mouse(wxEVT_LEFT_DOWN, c.rows[i], true);
        EXPECT_EQ(Rows().GetSelectedCount(), static_cast<int>(c.rows.size())) << c.name;
        EXPECT_EQ(view->CanPlaySelected(), c.enabled) << c.name;
    }
}

TEST_F(ScriptViewTest, ScrollFiredTwoPutsTheLiveRowAThirdDown)
{
    for (int uid = 100; uid < 160; ++uid)
        Lyric(uid);
    Rebuild();
    options.EnableAutoScroll = true;
    options.ScrollFired = 2;
    view->Core().FireItem(view->Core().GetCueAt(140, true), true);
    Settle();
    ASSERT_EQ(host.fired, std::vector<int32_t>{140});
    const int height = Report().GetBodyClientHeight();
    const int rowHeight = Report().GetRowHeight(40);
    EXPECT_EQ(Rows().GetTopRowIndex(), 40 - (height / rowHeight) / 3);
    const wxRect live = Report().GetRowRect(40);
    ASSERT_FALSE(live.IsEmpty());
    EXPECT_NEAR(live.y, height / 3, rowHeight);
}

TEST_F(ScriptViewTest, FiringIntoASectionExpandsItAndCollapsesThePrevious)
{
    CSectionItem* first = Section(200);
    CLyricItem* a = Lyric(201, first);
    Lyric(202, first);
    CSectionItem* second = Section(210);
    CLyricItem* b = Lyric(211, second);
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 2);   // both sections collapsed

    view->Core().FireItem(a, true);
    Settle();
    EXPECT_EQ(first->Expanded, 1);
    EXPECT_EQ(Rows().GetRowCount(), 2 + 3);   // two cues and the end row shown

    view->Core().FireItem(b, true);
    Settle();
    EXPECT_EQ(first->Expanded, 0);
    EXPECT_EQ(second->Expanded, 1);
    EXPECT_EQ(Rows().GetRowCount(), 2 + 2);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{201, 211}));
}

TEST_F(ScriptViewTest, TheLayoutSavedAtCloseKeepsTheScriptView)
{
    frame->RestoreLayout();
    doc->Modify(false);
    frame->Close(true);   // closing the script takes the view out of the window
    wxTheApp->Yield(true);
    closed = true;
    doc = nullptr;
    EXPECT_TRUE(registry.GetString("Standard", "Layout", "").Contains("name=ScriptView;"));
}

TEST_F(ScriptViewTest, FireRequestsQueuedToTheViewWindowFire)
{
    for (int uid : {41, 42, 43})
        Lyric(uid);
    Rebuild();
    // As the remote control sends them: cue 42 from its start page, then Play Next.
    PostFireCueRequest(view->GetViewWindow(), CueFireRequest::FromRemoteWord(42));
    PostFireCueRequest(view->GetViewWindow(), CueFireRequest::FromRemoteWord(-1));
    // A cue nobody has fires nothing.
    PostFireCueRequest(view->GetViewWindow(), CueFireRequest::FromRemoteWord(99));
    Settle();
    EXPECT_EQ(host.fired, (std::vector<int32_t>{42, 43}));
}

TEST_F(ScriptViewTest, MouseRemoteModeTakesTheMouseAndTheEscapeKey)
{
    std::vector<std::pair<bool, unsigned>> requests;
    GetFrameHooks().enableEscapeHotKey = [&](bool enable, unsigned request) { requests.emplace_back(enable, request); };
    options.UseMouseAsRemote = true;
    options.PlayBackMode = 5;
    view->SetMouseCapture(true);
    EXPECT_TRUE(Report().GetBody()->HasCapture());
    view->SetMouseCapture(false);
    EXPECT_FALSE(Report().GetBody()->HasCapture());
    EXPECT_EQ(requests, (std::vector<std::pair<bool, unsigned>>{{true, 4}, {false, 4}}));
    // Without the option the view leaves the mouse alone.
    options.UseMouseAsRemote = false;
    view->SetMouseCapture(true);
    EXPECT_FALSE(Report().GetBody()->HasCapture());
    EXPECT_EQ(requests.size(), 2u);
}

} // namespace
