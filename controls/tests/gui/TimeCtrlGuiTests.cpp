// The time-entry control and the grid's time cell with its in-place editor.
#include "controls/gui/ControlHooks.h"
#include "controls/gui/GridCellTime.h"
#include "controls/gui/TimeCtrl.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// The tests drive the time control on its own first, then inside a grid cell that stores
// milliseconds as text. The renderer formats that text, and the editor loads it into the control
// and writes the result back unless Escape ends the edit. How an edit began decides what the
// arrows do: after a click they step the time, after typing they leave the cell. Simulated keys
// and clicks need a shown window and the right focus, hence the many waits for events.
struct TimeFrame : ::testing::Test {
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "time", wxPoint(60, 60), wxSize(500, 400));
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(30);
    }
    void ShowAndPoint()
    {
        // The frame must be on screen before its screen position is used to place the pointer
        // inside it.
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        wxUIActionSimulator().MouseMove(frame->GetScreenPosition() + wxPoint(10, 10));
        PumpEvents(80);
    }
    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(TimeFrame, TimeCtrlShowsLongHoursStepsFieldsAndKeepsItsValueOnBadText)
{
    auto* time = new CTimeCtrl(frame, wxID_ANY);
    time->SetValue(360000000 + 62000);
    EXPECT_EQ(time->GetEdit()->GetValue(), "100:01:02");
    EXPECT_EQ(time->GetValue(), 360062000);

    // The caret picks the field to step. At 0 it is in the hours, so one step adds 3600000 ms.
    time->GetEdit()->SetInsertionPoint(0);
    time->StepField(1);
    EXPECT_EQ(time->GetValue(), 363662000);
    // In "101:01:02" position 5 lies in the minutes, because the hours take three digits.
    time->GetEdit()->SetInsertionPoint(5);
    time->StepField(-1);
    EXPECT_EQ(time->GetEdit()->GetValue(), "101:00:02");
    time->GetEdit()->SetInsertionPointEnd();
    // Five seconds less than 101:00:02 borrows from the minutes and the hours, giving 100:59:57.
    time->StepField(-5);
    EXPECT_EQ(time->GetEdit()->GetValue(), "100:59:57");

    // GetValue falls back to the last good time, 100:59:57, or 363597000 ms.
    time->GetEdit()->ChangeValue("not a time");
    EXPECT_EQ(time->GetValue(), 363597000);

    time->SetValue(0);
    // A step down from zero stays at zero and never goes negative.
    time->StepField(-1);
    EXPECT_EQ(time->GetValue(), 0);

    // In this mode the control holds a plain number that starts at 1, not a time.
    auto* count = new CTimeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, TIMECTRL_COUNT);
    EXPECT_EQ(count->GetValue(), 1);
    count->SetValue(4);
    count->StepField(1);
    EXPECT_EQ(count->GetEdit()->GetValue(), "5");
}

TEST_F(TimeFrame, TimeCtrlArrowKeysStepTheFieldUnderTheCaret)
{
    auto* time = new CTimeCtrl(frame, wxID_ANY, wxPoint(10, 10), wxSize(150, -1));
    time->SetValue(61000);
    ShowAndPoint();
    time->GetEdit()->SetFocus();
    // The simulated key goes to whichever window has the focus, so wait until the edit has it.
    PumpUntil([&] { return wxWindow::FindFocus() == time->GetEdit(); });
    time->GetEdit()->SetInsertionPoint(4);   // minutes
    wxUIActionSimulator sim;
    sim.Char(WXK_UP);
    EXPECT_TRUE(PumpUntil([&] { return time->GetValue() == 121000; }));
}

namespace {

// Adds a grid whose first column uses the time renderer and editor, with one minute in row 1 and
// the cursor on that cell. The attribute takes over the renderer and editor, and the grid takes
// over the attribute, so nothing here deletes them.
struct GridFixture : TimeFrame {
    void SetUp() override
    {
        TimeFrame::SetUp();
        grid = new wxGrid(frame, wxID_ANY, wxPoint(0, 0), wxSize(480, 380));
        grid->CreateGrid(4, 2);
        ApplyGridDefaultCellSizes(grid);
        auto* attr = new wxGridCellAttr;
        attr->SetRenderer(new CGridCellTimeRenderer);
        attr->SetEditor(new CGridCellTimeEditor);
        grid->SetColAttr(0, attr);
        grid->SetCellValue(1, 0, "60000");
        ShowAndPoint();
        grid->SetFocus();
        grid->SetGridCursor(1, 0);
        PumpEvents(50);
    }
    CGridCellTimeEditor* Editor()
    {
        wxGridCellEditor* editor = grid->GetCellEditor(1, 0);
        // GetCellEditor hands out a counted reference. It is given back at once, and the pointer
        // stays valid because the column's attribute still holds the editor.
        editor->DecRef();
        return static_cast<CGridCellTimeEditor*>(editor);
    }
    wxGrid* grid = nullptr;
};

} // namespace

TEST_F(GridFixture, RendererShowsHoursAndDefaultSizesFitTheText)
{
    EXPECT_EQ(CGridCellTimeRenderer::DisplayText("60000"), "00:01:00");
    // Only a plain number is read as milliseconds; other text is shown unchanged.
    EXPECT_EQ(CGridCellTimeRenderer::DisplayText("1:30"), "1:30");
    EXPECT_EQ(CGridCellTimeRenderer::DisplayText("360000000"), "100:00:00");
    wxClientDC dc(grid);
    dc.SetFont(grid->GetDefaultCellFont());
    // The spaces around the sample are part of the expected column width; the row is one and a
    // half times the text height.
    const wxSize text = dc.GetTextExtent(" 00:00:00  ");
    EXPECT_EQ(grid->GetDefaultColSize(), text.x);
    EXPECT_EQ(grid->GetDefaultRowSize(), text.y * 3 / 2);
}

TEST_F(GridFixture, EditBegunByClickKeepsTheArrows)
{
    grid->EnableCellEditControl();
    // Enabling the editor from code involves no click, so the call a click would cause is made by
    // hand.
    Editor()->StartingClick();
    PumpEvents(50);
    ASSERT_TRUE(grid->IsCellEditControlEnabled());
    CTimeCtrl* time = Editor()->GetTimeCtrl()->GetTimeCtrl();
    PumpUntil([&] { return wxWindow::FindFocus() == time->GetEdit(); });
    time->GetEdit()->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    // With the caret in the seconds, Up adds 1000 ms to the cell's 60000 and the edit stays open.
    sim.Char(WXK_UP);
    PumpEvents(150);
    EXPECT_TRUE(grid->IsCellEditControlEnabled());
    EXPECT_EQ(time->GetValue(), 61000);
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlEnabled(); }));
    EXPECT_EQ(grid->GetCellValue(1, 0), "61000");
}

TEST_F(GridFixture, EditBegunByTypingEndsOnTheFirstArrow)
{
    wxUIActionSimulator sim;
    // The typed digit both opens the editor and replaces the old time: 5 means five seconds, saved
    // as 5000.
    sim.Char('5');
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlEnabled(); }));
    EXPECT_TRUE(Editor()->ExitsOnArrows());
    sim.Char(WXK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlEnabled(); }));
    EXPECT_EQ(grid->GetCellValue(1, 0), "5000");
    EXPECT_EQ(grid->GetGridCursorRow(), 2);   // the grid moved by the arrow
}

TEST_F(GridFixture, EscapeRestoresTheStartTime)
{
    grid->EnableCellEditControl();
    Editor()->StartingClick();
    CTimeCtrl* time = Editor()->GetTimeCtrl()->GetTimeCtrl();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == time->GetEdit(); }));
    // A changed time that Escape must discard; without the change, the final check would prove
    // nothing.
    time->SetValue(7000);
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlEnabled(); }));
    EXPECT_EQ(grid->GetCellValue(1, 0), "60000");
}

TEST_F(GridFixture, AClickOnTheCurrentCellBeginsAnEditThatKeepsTheArrows)
{
    const wxRect cell = grid->CellToRect(1, 0);
    // CellToRect gives unscrolled grid coordinates, so they are adjusted for scrolling before
    // being turned into screen coordinates.
    const wxPoint onCell =
        grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition()) + wxPoint(10, cell.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(onCell);
    PumpEvents(50);
    sim.MouseClick();
    // The pause also keeps the two clicks from counting as a double click.
    PumpEvents(700);   // a second, slow click on the current cell begins the edit
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlEnabled(); }));
    EXPECT_FALSE(Editor()->ExitsOnArrows());
    CTimeCtrl* time = Editor()->GetTimeCtrl()->GetTimeCtrl();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == time->GetEdit(); }));
    PumpEvents(300);
    time->GetEdit()->SetInsertionPointEnd();
    sim.Char(WXK_DOWN);
    PumpEvents(150);
    EXPECT_TRUE(grid->IsCellEditControlEnabled());
    // Down took one second off the 60000 instead of moving the grid cursor.
    EXPECT_EQ(time->GetValue(), 59000);
}
