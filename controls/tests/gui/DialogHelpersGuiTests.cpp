// The dialogs' helpers: the decimal spin button, the exchanges with bad input, three-state
// boxes, collapsing an item and tool-bar buttons from a table.
#include "controls/DataExchange.h"
#include "controls/gui/DialogHelpers.h"
#include "controls/gui/TimeCtrl.h"
#include "GuiTestHelpers.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// Each test builds its controls on a fresh panel and lets the helpers find them there by numeric
// window id. The controls are children of the frame, so destroying it takes them along. Message
// boxes go to a recorded list that is emptied before and after each test, so a test can count how
// many its own calls caused.
struct Form : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        frame = new wxFrame(nullptr, wxID_ANY, "form");
        panel = new wxPanel(frame);
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroying a frame only queues its deletion, so the event loop has to run for the
        // windows to go before the next test.
        PumpEvents(20);
        MessageBoxTestMode::Clear();
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

} // namespace

TEST_F(Form, FloatSpinBoundsAndTheBuddysChange)
{
    auto* edit = new wxTextCtrl(panel, 1500, "");
    auto* spin = new CFloatSpinButtonCtrl(panel, 1501, 1, 1);
    spin->SetRange(0, 100);
    spin->SetBuddy(edit);
    int changes = 0;
    // Text events travel up from the edit to its parent, so the panel can count them; the id check
    // leaves out other controls.
    panel->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        if (e.GetId() == 1500)
            ++changes;
    });
    spin->SetPos(0);
    EXPECT_EQ(edit->GetValue(), " 0");
    // From 0 this would give -1, below the range, so the value stays 0.
    spin->OnDeltaPos(-1);
    EXPECT_DOUBLE_EQ(spin->GetFloatValue(), 0);
    spin->SetPos(99);
    spin->OnDeltaPos(1);
    EXPECT_DOUBLE_EQ(spin->GetFloatValue(), 99);   // reaching the upper bound undoes the step
    // ChangeValue sends no text event, so the spin must read the edit when it steps: 42 + 1 gives
    // 43, not 99 + 1.
    edit->ChangeValue("42");
    spin->OnDeltaPos(1);
    EXPECT_DOUBLE_EQ(spin->GetFloatValue(), 43);   // the buddy's text counts
    EXPECT_EQ(edit->GetValue(), "43");
    EXPECT_GE(changes, 3);

    // A second spin takes the same edit, now with steps of 0.1 and one decimal.
    auto* tenths = new CFloatSpinButtonCtrl(panel, 1502, 0.1, 0.1);
    tenths->SetRange(0, 100);
    tenths->SetBuddy(edit);
    tenths->SetPos(2.5);
    EXPECT_EQ(edit->GetValue(), "2.5");
    EXPECT_NEAR(tenths->GetPos(), 2.5, 1e-6);
    EXPECT_EQ(tenths->GetDecimals(), 1);
}

TEST_F(Form, ExchangesLeaveTheValueOnBadInput)
{
    auto* number = new wxTextCtrl(panel, 1600, "");
    new wxTextCtrl(panel, 1601, "");
    double value = 2.5;
    // Load writes the variable to the control and Save reads it back; the last argument is the
    // number of decimals, so 2.5 becomes "2.50".
    EXPECT_TRUE(DDX_FloatText(Exchange::Load, panel, 1600, value, 2));
    EXPECT_EQ(number->GetValue(), "2.50");
    number->ChangeValue("abc");
    EXPECT_FALSE(DDX_FloatText(Exchange::Save, panel, 1600, value, 2));
    EXPECT_DOUBLE_EQ(value, 2.5);
    // Text after a leading number is ignored, while "abc" has no number to start with and fails.
    number->ChangeValue("7.25 s");
    EXPECT_TRUE(DDX_FloatText(Exchange::Save, panel, 1600, value, 2));
    EXPECT_DOUBLE_EQ(value, 7.25);
    EXPECT_FALSE(DDX_FloatText(Exchange::Save, panel, 9999, value, 2));

    int count = IntOrEmptyUnset;
    EXPECT_TRUE(DDX_IntOrEmpty(Exchange::Load, panel, 1601, count, true));
    EXPECT_EQ(static_cast<wxTextCtrl*>(panel->FindWindow(1601))->GetValue(), "");
    static_cast<wxTextCtrl*>(panel->FindWindow(1601))->ChangeValue("  \t");
    // Set to 5 first, so the check proves that Save wrote the unset value for blank text.
    count = 5;
    EXPECT_TRUE(DDX_IntOrEmpty(Exchange::Save, panel, 1601, count, true));
    EXPECT_EQ(count, IntOrEmptyUnset);
    // Stricter than the float exchange: trailing letters refuse the whole text, and count keeps
    // its 5.
    static_cast<wxTextCtrl*>(panel->FindWindow(1601))->ChangeValue("12x");
    count = 5;
    EXPECT_FALSE(DDX_IntOrEmpty(Exchange::Save, panel, 1601, count, true));
    EXPECT_EQ(count, 5);
    // Three saves have failed by now, yet only one box was shown.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);

    // The text checked is the argument, not the control's "12x". Only an empty text on Save fails,
    // which adds the second box.
    EXPECT_FALSE(DDV_NotEmpty(Exchange::Save, panel, 1601, "", 100));
    EXPECT_TRUE(DDV_NotEmpty(Exchange::Save, panel, 1601, "x", 100));
    EXPECT_TRUE(DDV_NotEmpty(Exchange::Load, panel, 1601, "", 100));
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
}

TEST_F(Form, TimeExchangeCountsFromOneInCountingStyle)
{
    new CTimeCtrl(panel, 1700, wxDefaultPosition, wxDefaultSize, TIMECTRL_COUNT);
    new CTimeCtrl(panel, 1701);
    int slide = 2;
    // The counting style shows one more than the stored value: 2 loads as 3 and saves back as 2.
    EXPECT_TRUE(DDX_TimeCtrlPos(Exchange::Load, panel, 1700, slide, true));
    EXPECT_EQ(static_cast<CTimeCtrl*>(panel->FindWindow(1700))->GetValue(), 3);
    EXPECT_TRUE(DDX_TimeCtrlPos(Exchange::Save, panel, 1700, slide, true));
    EXPECT_EQ(slide, 2);
    int ms = 90000;
    EXPECT_TRUE(DDX_TimeCtrlPos(Exchange::Load, panel, 1701, ms, true));
    ms = 0;
    EXPECT_TRUE(DDX_TimeCtrlPos(Exchange::Save, panel, 1701, ms, true));
    EXPECT_EQ(ms, 90000);
}

TEST_F(Form, TriStateBoxesAndCollapsedItems)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxCheckBox(panel, 1800, "fade");
    box->SetValue(true);
    sizer->Add(box);
    auto* other = new wxCheckBox(panel, 1801, "loop");
    sizer->Add(other);
    panel->SetSizer(sizer);
    // No control has id 1802, so only one box is counted.
    const int ids[] = {1800, 1802};
    EXPECT_EQ(SetTriStateCheckBoxes(panel, ids, 2), 1);
    // Looked up again by id, because the call may have put a new window in place of the old one;
    // the checked state must carry over.
    auto* fresh = dynamic_cast<wxCheckBox*>(panel->FindWindow(1800));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->Is3State());
    EXPECT_TRUE(fresh->GetValue());
    fresh->Set3StateValue(wxCHK_UNDETERMINED);
    EXPECT_EQ(fresh->Get3StateValue(), wxCHK_UNDETERMINED);

    EXPECT_TRUE(CollapseDlgItem(panel, 1801));
    EXPECT_FALSE(other->IsShown());
    EXPECT_FALSE(CollapseDlgItem(panel, 1899));
}

TEST_F(Form, CommandBarButtonsFromATable)
{
    auto* bar = new wxAuiToolBar(panel, wxID_ANY);
    // The entry with id 0 ends the table, as no length is passed; an empty table still succeeds.
    const CommandBarButtonEntry empty[] = {{0, 0, 0, false}};
    EXPECT_TRUE(AddCommandBarButtons(bar, empty, false));
    EXPECT_EQ(bar->GetToolCount(), 0);
    const CommandBarButtonEntry table[] = {{32782, 1, 0, false}, {32783, 2, 0, true}, {0, 0, 0, false}};
    EXPECT_TRUE(AddCommandBarButtons(bar, table, false));
    EXPECT_NE(bar->FindTool(32782), nullptr);   // ids above the window-id limit are fine for tools
    EXPECT_EQ(bar->GetToolCount(), 3);          // two buttons and the group's separator
    // No icon provider here: the buttons show no picture rather than a black square.
    const wxImage icon = bar->FindTool(32782)->GetBitmapFor(bar).ConvertToImage();
    ASSERT_TRUE(icon.IsOk());
    for (int y = 0; y < icon.GetHeight(); ++y)
        for (int x = 0; x < icon.GetWidth(); ++x)
            ASSERT_TRUE(icon.IsTransparent(x, y)) << x << "," << y;
}
