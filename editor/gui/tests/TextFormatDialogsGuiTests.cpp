// The text control's font, paragraph and table dialogs on a visible control: what the
// user sets reaches the selection as one edit, what was mixed and left alone stays, and
// Cancel changes nothing.
#include "editor/FormatUnits.h"
#include "editor/TextDocument.h"
#include "editor/gui/TextControlEditWnd.h"
#include "editor/gui/TextControlWindow.h"
#include "editor/gui/TextFormatDialogs.h"

#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace {

// Drives the real font, paragraph and table dialogs of a text control that sits in a shown frame.
// Each test fills the control, puts a CModalAnswer in place and then opens the dialog by a Show
// call or a menu command. The answer runs while the dialog is modal: it reads what is shown, sets
// boxes and ends the dialog. The test then reads the document back through RunAt and ParaAt. The
// answer has to exist before the dialog opens, since the opening call does not return until the
// dialog ends.
class TextDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
        frame = new wxFrame(nullptr, wxID_ANY, "dialogs", wxPoint(0, 0), wxSize(700, 500));
        auto* host = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(700, 500));
        container = new CTextControlEditWnd;
        // A failed assertion here leaves SetUp, but gtest still calls TearDown, so frame must
        // already be set by this point.
        ASSERT_TRUE(container->Create(host, wxRect(10, 10, 600, 400)));
        control = container->EnsureTextControl(0);
        ASSERT_NE(control, nullptr);
        frame->Show();
        PumpUntil([this] { return frame->IsShownOnScreen(); });
    }
    void TearDown() override
    {
        // Destroy on a top-level window only queues the deletion. The events pumped afterwards let
        // it happen before the next test builds its own frame.
        frame->Destroy();
        PumpEvents(30);
    }
    // Formats are reached in two steps: the position gives the index of its run, and the index
    // gives the format. ParaAt does the same for paragraphs.
    const RunFormat& RunAt(long pos) const { return control->Document().Run(control->Document().RunIndexAt(pos)); }
    const ParaStyle& ParaAt(long pos) const { return control->Document().Para(control->Document().ParaIndexAt(pos)); }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // ProcessEvent runs the handler before it returns, so a dialog opened by the command is
        // answered inside this call. The pump afterwards handles what was queued meanwhile.
        control->GetWindow()->GetEventHandler()->ProcessEvent(event);
        PumpEvents(20);
    }

    wxFrame* frame = nullptr;
    CTextControlEditWnd* container = nullptr;
    CTextControl* control = nullptr;
};

} // namespace

TEST_F(TextDialogsTest, FontDialogSetsWhatTheUserChoseAndKeepsWhatWasMixed)
{
    control->ReplaceSel("Hello world");
    control->SetSel(0, 5);
    // Turns bold on for "Hello" only, so the whole-text selection that follows is mixed in bold.
    control->ChangeCharAttribute(0x8004);
    control->SetSel(0, -1);

    wxString shownSize;
    int shownStyle = 0;
    CModalAnswer answer([&](wxDialog* d) {
        auto* font = dynamic_cast<CTextFontDialog*>(d);
        ASSERT_NE(font, nullptr);
        // Size and style are copied out before anything is set, because the dialog is gone by the
        // time the test compares them.
        shownSize = font->SizeBox()->GetValue();
        shownStyle = font->StyleBox()->GetSelection();
        // Sizes are typed in points and stored in twips, 20 to a point: 10.5 becomes 210, and the
        // 22 shown at first stands for 440.
        font->SizeBox()->SetValue("10.5");
        font->UnderlineBox()->SetSelection(3);
        font->StrikeBox()->Set3StateValue(wxCHK_CHECKED);
        font->EndModal(wxID_OK);
    });
    bool accepted = false;
    // The return value tells whether a dialog was opened, and accepted whether it ended with OK.
    // The cancel test sees true with accepted false.
    ASSERT_TRUE(control->ShowFontDialog(nullptr, accepted));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(shownSize, "22") << "the selection's size";
    EXPECT_EQ(shownStyle, wxNOT_FOUND) << "bold is mixed";

    // Position 0 lies in the bold "Hello" and 10 is the last letter of "world", so both sides of
    // the mixed selection are checked.
    for (long pos : {0L, 10L}) {
        EXPECT_EQ(RunAt(pos).height, 210) << pos;
        EXPECT_EQ(RunAt(pos).underline, CFU_UNDERLINEDOUBLE) << pos;
        EXPECT_TRUE(RunAt(pos).strike) << pos;
    }
    EXPECT_TRUE(RunAt(0).bold);
    EXPECT_FALSE(RunAt(10).bold);
    // One edit for undo.
    ASSERT_TRUE(control->Undo());
    // Size and underline are both back after a single Undo. Had they been recorded as separate
    // edits, one of them would still have its new value.
    EXPECT_EQ(RunAt(10).height, 440);
    EXPECT_EQ(RunAt(10).underline, CFU_UNDERLINENONE);
}

TEST_F(TextDialogsTest, CancelAndARefusingControlChangeNothing)
{
    control->ReplaceSel("Text");
    control->SetSel(0, -1);
    // The typing above may itself be undoable, so the state is compared with this earlier one and
    // not with a fixed false.
    const bool couldUndo = control->CanUndo();
    CModalAnswer cancel([](wxDialog* d) {
        if (auto* font = dynamic_cast<CTextFontDialog*>(d))
            font->SizeBox()->SetValue("30");
        d->EndModal(wxID_CANCEL);
    });
    // Starts as true so that the false expected below must have been written by the call.
    bool accepted = true;
    EXPECT_TRUE(control->ShowFontDialog(nullptr, accepted));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(RunAt(0).height, 440);
    EXPECT_EQ(control->CanUndo(), couldUndo);

    CModalAnswer cancelParagraph([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    // The result has three values in these tests: 0 when no dialog opens, 1 after Cancel and 2
    // after OK.
    EXPECT_EQ(control->ShowParagraphDialog(nullptr), 1);

    // A read-only control opens no dialog.
    control->SetEditMode(TextEditModeReadOnly);
    // This answer would press OK, so a dialog opened by mistake would be closed and counted in
    // shown.
    CModalAnswer none([](wxDialog* d) { d->EndModal(wxID_OK); });
    EXPECT_FALSE(control->ShowFontDialog(nullptr, accepted));
    EXPECT_EQ(control->ShowParagraphDialog(nullptr), 0);
    EXPECT_EQ(none.shown, 0);
}

TEST_F(TextDialogsTest, ParagraphDialogSetsIndentsAlignmentAndSpacing)
{
    control->ReplaceSel("One\nTwo");
    control->SetSel(0, -1);
    wxString shownLeft;
    CModalAnswer answer([&](wxDialog* d) {
        auto* para = dynamic_cast<CTextParagraphDialog*>(d);
        ASSERT_NE(para, nullptr);
        shownLeft = para->LeftBox()->GetValue();
        // Must be checked before the spacing rule is changed below, while the paragraph still has
        // single spacing.
        EXPECT_FALSE(para->LineSpacingValueBox()->IsEnabled()) << "single spacing takes no value";
        para->AlignmentBox()->SetSelection(2);
        para->LeftBox()->SetValue("36");
        para->FirstLineBox()->SetValue("-18");
        para->AfterBox()->SetValue("6");
        // The rule constant doubles as the index in the list. The value 1.5 is then stored in
        // twentieths of a line: 1.5 * 20 = 30.
        para->LineSpacingBox()->SetSelection(LineSpacingTwentieths);
        para->LineSpacingValueBox()->SetValue("1.5");
        para->EndModal(wxID_OK);
    });
    EXPECT_EQ(control->ShowParagraphDialog(nullptr), 2);
    EXPECT_EQ(shownLeft, "0");
    // In "One\nTwo" position 0 is in the first paragraph and 5 in the second, so both selected
    // paragraphs must have changed.
    for (long pos : {0L, 5L}) {
        const ParaStyle& ps = ParaAt(pos);
        EXPECT_EQ(ps.alignment, PFA_CENTER) << pos;
        // startIndent places the first line and offset is what later lines add to it. Left 36 with
        // first line -18 gives startIndent 360 and offset 360, whose sum is 720 twips.
        EXPECT_EQ(ps.startIndent + ps.offset, 720) << "later lines at 36 points";
        EXPECT_EQ(-ps.offset, -360) << "the first line hangs 18 points";
        EXPECT_EQ(ps.spaceAfter, 120);
        EXPECT_EQ(ps.lineSpacingRule, LineSpacingTwentieths);
        EXPECT_EQ(ps.lineSpacing, 30);
    }
}

TEST_F(TextDialogsTest, InsertTableAsksRowsAndColumnsAndPropertiesSetWidths)
{
    control->ReplaceSel("x");
    CModalAnswer insert([](wxDialog* d) {
        auto* table = dynamic_cast<CInsertTableDialog*>(d);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RowsBox()->GetValue(), 2);
        table->RowsBox()->SetValue(3);
        table->ColumnsBox()->SetValue(4);
        table->EndModal(wxID_OK);
    });
    Command(TextCmdInsertTable);
    EXPECT_EQ(insert.shown, 1);
    // Each cell ends with \a and each row with \n: three rows of four cells after the paragraph
    // "x".
    EXPECT_EQ(FromU32(control->Document().Text()), wxString("x\n\a\a\a\a\n\a\a\a\a\n\a\a\a\a\n"));

    std::vector<int32_t> widths;
    ASSERT_TRUE(control->GetTableColumnWidths(widths));
    ASSERT_EQ(widths.size(), 4u);
    CModalAnswer properties([](wxDialog* d) {
        auto* columns = dynamic_cast<CTableColumnsDialog*>(d);
        ASSERT_NE(columns, nullptr);
        ASSERT_EQ(columns->WidthBoxes().size(), 4u);
        // Widths are shown in points: 3000 twips / 20 = 150.
        EXPECT_EQ(columns->WidthBoxes()[0]->GetValue(), "150");
        columns->WidthBoxes()[0]->SetValue("100");
        // Text that is no length leaves that column at its 3000 twips while the other boxes still
        // take effect.
        columns->WidthBoxes()[1]->SetValue("not a width");
        columns->EndModal(wxID_OK);
    });
    Command(TextCmdTableProperties);
    EXPECT_EQ(properties.shown, 1);
    ASSERT_TRUE(control->GetTableColumnWidths(widths));
    EXPECT_EQ(widths, (std::vector<int32_t>{2000, 3000, 3000, 3000}));
    // The last position is the final row's line end and position 2 starts the first row, so equal
    // right edges show that the new widths went beyond one row.
    EXPECT_EQ(ParaAt(control->Document().Length() - 1).cellRights, ParaAt(2).cellRights) << "every row";

    // Cancel inserts nothing.
    control->SetSel(0, 0);
    const long length = control->Document().Length();
    CModalAnswer cancel([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    Command(TextCmdInsertTable);
    EXPECT_EQ(control->Document().Length(), length);
}
