/*
 * Runs the stage edit window against a real frame and a recording parent, and checks how cue
 * settings decide between a tracker for the text area and an in-place text editor. Each test
 * builds a cue, hands it to EditItem, then types, changes page or drags, and reads the result from
 * the cue and from the messages the parent has counted. EditItem has to come first, and again
 * after a change to the cue's body or page, because the expected tracker or editor appears only
 * after that call.
 */
#include "output/gui/StageEditWnd.h"

#include "editor/TextControl.h"
#include "model/TextItem.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"
#include "editor/gui/TextControlEditWnd.h"
#include "output/tests/gui/EditMessageRecorder.h"
#include "output/tests/gui/TrackerDragEvents.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using StageParent = EditMessageRecorder;

// The stage text is the slide text plus " on stage", so an editor that loaded the slide's own text
// would fail the comparisons. Tests pass body 0 to get the tracker and 1 to get the editor.
std::unique_ptr<CTextItem> StageCue(int body)
{
    auto cue = std::make_unique<CTextItem>();
    cue->Slides.RemoveAll();
    cue->Foreground.SourceType = kSourceEmbeddedText;
    for (const char* text : {"first slide", "second slide"}) {
        CVerse slide(SlideText);
        slide.Text = wxString::FromUTF8(text);
        slide.StageData.StageText = wxString::FromUTF8(text) + " on stage";
        cue->Slides.Add(slide);
    }
    cue->TextData.Flags |= 1;   // a song's text: the stage shows its slides
    cue->StageData.Body = body;
    cue->CurrentPage = 0;
    return cue;
}

class StageEditTest : public ::testing::Test {
protected:
    wxFrame* frame = nullptr;
    StageParent* parent = nullptr;
    CStageEditWnd* wnd = nullptr;
    std::unique_ptr<CTextItem> cue;   // outlives the window's edits

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "stage editor", wxPoint(0, 0), wxSize(660, 500), wxBORDER_NONE);
        parent = new StageParent(frame);
        wnd = new CStageEditWnd();
        ASSERT_TRUE(wnd->CreatePreviewWindow(wxRect(0, 0, 640, 480), parent));
        frame->Show();
        PumpEvents(50);
        wnd->UpdateLayout();
    }
    void TearDown() override
    {
        // The edit ends while the cue still exists: gtest calls TearDown before it destroys the
        // fixture's members, and cue is one of them.
        wnd->EndEdit(false);
        frame->Hide();
        frame->Destroy();
        PumpEvents(50);
    }
    // Trim cuts whitespace at the right end, so a closing line break from the control does not
    // disturb the comparisons.
    wxString EditorText() { return Control().GetText(FileTypeWideText, false).Trim(); }
    // Dereferences the editor, so a test first asserts that GetTextEditor is not null.
    CTextControl& Control() { return *wnd->GetTextEditor()->GetTextControl(); }
    CharRange Sel()
    {
        CharRange range;
        Control().GetSel(range);
        return range;
    }
};

} // namespace

TEST_F(StageEditTest, MainBodyShowsTheTrackerCustomOpensTheEditor)
{
    cue = StageCue(0);
    wnd->EditItem(cue.get(), parent, 0);
    ASSERT_NE(wnd->GetTracker(), nullptr);
    EXPECT_EQ(wnd->GetTextEditor(), nullptr);
    EXPECT_EQ(wnd->GetTracker()->m_rect, wnd->LayoutToPixels(wnd->GetTextArea()));
    cue->StageData.Body = 1;
    wnd->EditItem(cue.get(), parent, 0);
    ASSERT_NE(wnd->GetTextEditor(), nullptr);
    EXPECT_EQ(EditorText(), "first slide on stage");
    EXPECT_EQ(wnd->GetEditedPage(), 0);
    // The font-size bound is the body band's height.
    const int bodyPx = wnd->LayoutToPixels(wnd->GetBodyBand()).Height();
    // Integer arithmetic: a band 300 pixels high gives a bound of 400, which is allowed, while 408
    // is refused.
    EXPECT_TRUE(wnd->IsFontSizeAllowed(bodyPx * 4 / 3));
    EXPECT_FALSE(wnd->IsFontSizeAllowed(bodyPx * 4 / 3 + 8));
    EXPECT_FALSE(wnd->AreEffectsAllowed());
}

TEST_F(StageEditTest, TypingTellsTheParentOnceUntilTheCommit)
{
    cue = StageCue(1);
    wnd->EditItem(cue.get(), parent, 0);
    ASSERT_NE(wnd->GetTextEditor(), nullptr);
    EXPECT_EQ(wnd->GetTextControl(), &Control());
    // With the caret at the very start, the typed letters land in front of the slide's text, hence
    // "ABfirst slide" below.
    Control().SetSel(0, 0);
    Control().TypeChar(U'A');
    Control().TypeChar(U'B');
    PumpEvents(50);
    // Two letters, one message. The count is cumulative, so the 2 at the end means that the commit
    // let the next letter report again.
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedText), 1);
    wnd->CommitEdit();
    EXPECT_TRUE(cue->Slides[0].StageData.StageText.Contains("ABfirst slide on stage"));
    Control().TypeChar(U'C');
    PumpEvents(50);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedText), 2);
}

TEST_F(StageEditTest, SamePageKeepsTheSelectionAnotherPageStartsAtTheTop)
{
    cue = StageCue(1);
    wnd->EditItem(cue.get(), parent, 0);
    ASSERT_NE(wnd->GetTextEditor(), nullptr);
    Control().SetSel(3, 6);
    wnd->EditItem(cue.get(), parent, 0);
    // The second EditItem had the same cue and page, so the selection from 3 to 6 survives. The
    // page change below resets it to 0.
    EXPECT_EQ(Sel().cpMin, 3);
    EXPECT_EQ(Sel().cpMax, 6);
    cue->CurrentPage = 1;
    wnd->EditItem(cue.get(), parent, 0);
    EXPECT_EQ(Sel().cpMin, 0);
    EXPECT_EQ(Sel().cpMax, 0);
    EXPECT_EQ(EditorText(), "second slide on stage");
}

TEST_F(StageEditTest, KeyCuesShowNeitherTrackerNorEditor)
{
    cue = StageCue(1);
    cue->BuiltInKeyItem = 1;
    wnd->EditItem(cue.get(), parent, 0);
    EXPECT_EQ(wnd->GetTracker(), nullptr);
    EXPECT_EQ(wnd->GetTextEditor(), nullptr);
}

TEST_F(StageEditTest, DraggingPastTheLeftEdgeGivesMarginZero)
{
    cue = StageCue(0);
    cue->StageTextData.LeftIndent = 1200;
    wnd->EditItem(cue.get(), parent, 0);
    ASSERT_NE(wnd->GetTracker(), nullptr);
    const MonitorRect before = wnd->GetTracker()->m_rect;
    MonitorRect after = before;
    // A left edge at -80 lies outside the window. The margin stops at 0 instead of going negative,
    // and the tracker ends at the picture's left edge.
    after.left = -80;
    wnd->ApplyTrackerMove(before, after);
    EXPECT_EQ(cue->StageTextData.LeftIndent, 0);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedStageMargins), 1);
    EXPECT_EQ(wnd->GetTracker()->m_rect.left, wnd->GetPictureRect().left);
    // A move that leaves the margins as they are sends nothing.
    wnd->ApplyTrackerMove(wnd->GetTracker()->m_rect, wnd->GetTracker()->m_rect);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedStageMargins), 1);
}


TEST_F(StageEditTest, EscapeDuringATrackerDragPutsTheTrackerBack)
{
    cue = StageCue(0);
    wnd->EditItem(cue.get(), parent, 0);
    ASSERT_NE(wnd->GetTracker(), nullptr);
    const int left = cue->StageTextData.LeftIndent;
    const MonitorRect before = wnd->GetTracker()->m_rect;
    const MonitorRect handle = wnd->GetTracker()->GetHandleRect(CRectTracker::hitTopLeft);
    const wxPoint corner((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
    // The same drag runs twice, first with Escape before the button is released, then without. The
    // second run shows that the movement is enough to change the margin, so the unchanged values
    // after the first are due to Escape.
    DragWithEscape(wnd, wnd, corner, 60, 40, true);
    EXPECT_EQ(wnd->GetTracker()->m_rect, before);
    EXPECT_EQ(cue->StageTextData.LeftIndent, left);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedStageMargins), 0);
    DragWithEscape(wnd, wnd, corner, 60, 40, false);
    EXPECT_GT(cue->StageTextData.LeftIndent, left);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedStageMargins), 1);
}
