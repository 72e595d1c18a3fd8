// Tool-bar controls: one window per command id shared by every control of that id,
// hiding, enabling, moving and widths.
#include "controls/gui/CommandBarControls.h"
#include "controls/gui/OtherListControls.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

namespace {

struct BarFixture : ::testing::Test {
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(30, 30), wxSize(600, 200));
        bar = new wxAuiToolBar(frame, wxID_ANY);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(30);
        SliderWindows().Clear();
        RecentComboWindows().Clear();
        FilePathComboWindows().Clear();
    }
    wxFrame* frame = nullptr;
    wxAuiToolBar* bar = nullptr;
};

} // namespace

TEST_F(BarFixture, TwoControlsOfOneIdShareOneWindow)
{
    CXTPControlFilepPathCombo first(40500);
    first.AddToBar(bar);
    std::unique_ptr<CCommandBarControl> copy = first.Clone();
    copy->SetParent(bar);
    ASSERT_NE(first.GetWindow(), nullptr);
    EXPECT_EQ(copy->GetWindow(), first.GetWindow());
    EXPECT_EQ(FilePathComboWindows().Size(), 1u);

    // Hiding one hides the shared window.
    copy->SetHideFlags(1);
    EXPECT_FALSE(first.GetWindow()->IsShown());
    copy->SetHideFlags(0);
    EXPECT_TRUE(first.GetWindow()->IsShown());

    // Removing a control leaves the window.
    wxWindow* window = first.GetWindow();
    copy.reset();
    EXPECT_EQ(FilePathComboWindows().Find(40500), window);

    // A forgotten registry gives the next control a new window; the old one stays alive.
    FilePathComboWindows().Clear();
    CXTPControlFilepPathCombo fresh(40500);
    fresh.SetParent(bar);
    EXPECT_NE(fresh.GetWindow(), window);
    EXPECT_NE(first.GetWindow(), nullptr);
}

TEST_F(BarFixture, NoWindowWithoutABarAndTheFirstCallWithOneMakesIt)
{
    CXTPControlSlider_ slider(34789);
    slider.Draw();
    slider.SetEnabled(true);
    EXPECT_EQ(slider.GetWindow(), nullptr);
    slider.SetParent(bar);
    ASSERT_NE(slider.GetWindow(), nullptr);
    // The new track bar starts hidden and shows at the next look-up.
    slider.Draw();
    EXPECT_TRUE(slider.GetWindow()->IsShown());
    slider.SetWidth(70);
    EXPECT_EQ(slider.GetSize().x, 70);
}

TEST_F(BarFixture, DisablingKeepsWindowsAsTheyWere)
{
    CXTPControlSlider_ slider(34790);
    slider.SetParent(bar);
    slider.GetWindow()->Disable();
    slider.SetEnabled(true);
    EXPECT_FALSE(slider.GetWindow()->IsEnabled());   // the track bar is left as it was
    slider.GetWindow()->Enable();
    slider.SetEnabled(false);
    EXPECT_TRUE(slider.GetWindow()->IsEnabled());
    EXPECT_FALSE(slider.IsEnabled());

    CXTPControlMRUCombo recent(40600);
    recent.SetParent(bar);
    recent.GetWindow()->Disable();
    recent.SetEnabled(false);
    EXPECT_TRUE(recent.GetWindow()->IsEnabled());

    CXTPControlFilepPathCombo path(40601);
    path.SetParent(bar);
    path.SetEnabled(false);
    EXPECT_TRUE(path.GetWindow()->IsEnabled());
}

TEST_F(BarFixture, AHiddenFilePathComboMovesOnlyItsRectangle)
{
    CXTPControlFilepPathCombo path(40700);
    path.SetParent(bar);
    path.SetRect(wxRect(10, 2, 120, 22));
    const wxPoint placed = path.GetWindow()->GetPosition();
    path.SetHideFlags(2);
    path.SetRect(wxRect(200, 2, 120, 22));
    EXPECT_EQ(path.GetRect().x, 200);
    EXPECT_EQ(path.GetWindow()->GetPosition(), placed);
    path.SetHideFlags(0);
    path.SetRect(wxRect(210, 2, 120, 22));
    EXPECT_EQ(path.GetWindow()->GetPosition().x, 210);
}

TEST_F(BarFixture, TextControlKeepsItsTextInCopies)
{
    CXTPControlText text(33314);
    text.SetWidth(80);
    text.SetText("Now Playing:");
    text.AddToBar(bar);
    ASSERT_NE(text.GetWindow(), nullptr);
    EXPECT_EQ(text.GetWindow()->GetLabel(), "Now Playing:");
    auto copy = text.Clone();
    EXPECT_EQ(static_cast<CXTPControlText*>(copy.get())->GetText(), "Now Playing:");
    EXPECT_EQ(copy->GetRect().width, 80);
}

// A control put on a bar after a tool is one of the bar's items, laid out beside the tool:
// its window is the bar's child from its making on, which once made the bar seem to hold
// it already, and the window lay over the tool. Put on again, it stays one item.
TEST_F(BarFixture, AControlPutOnABarLiesBesideItsTools)
{
    bar->AddTool(4100, "tool", wxArtProvider::GetBitmapBundle(wxART_FIND, wxART_TOOLBAR, wxSize(32, 32)));
    auto media = std::make_unique<CMediaComboBox>(6746);
    media->SetWidth(100);
    media->AddToBar(bar);
    media->AddToBar(bar);
    EXPECT_EQ(bar->GetToolCount(), 2u);
    bar->SetSize(bar->GetBestSize());
    PumpEvents(10);
    EXPECT_GT(media->GetWindow()->GetPosition().x, bar->GetToolRect(4100).GetRight());
}

TEST_F(BarFixture, MediaComboCopiesItsEntriesAndTellsTheBarOfASelection)
{
    int layers[2] = {1, 2};
    auto media = std::make_unique<CMediaComboBox>(6745);
    media->AddString("Song.mp3", &layers[0]);
    media->AddString("Clip.mp4", &layers[1]);
    media->SetCurSel(1);
    media->SetWidth(100);
    media->AddToBar(bar);
    auto* choice = dynamic_cast<wxChoice*>(media->GetWindow());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetSelection(), 1);

    // A copy has the same entries and selection in a window of its own.
    auto copy = media->Clone();
    auto* copied = static_cast<CMediaComboBox*>(copy.get());
    copied->SetParent(bar);
    ASSERT_NE(copied->GetWindow(), nullptr);
    EXPECT_NE(copied->GetWindow(), media->GetWindow());
    EXPECT_EQ(copied->GetCount(), 2);
    EXPECT_EQ(copied->GetCurSel(), 1);
    EXPECT_EQ(copied->GetItemData(0), &layers[0]);
    EXPECT_EQ(wxDynamicCast(copied->GetWindow(), wxChoice)->GetString(0), "Song.mp3");

    // Disabled through the bar, the list is disabled; hidden, it is hidden.
    media->SetEnabled(false);
    EXPECT_FALSE(choice->IsEnabled());
    media->SetEnabled(true);
    media->SetHideFlags(1);
    EXPECT_FALSE(choice->IsShown());
    media->SetHideFlags(0);

    // A selection made by the keyboard reaches the frame under the command id.
    int heard = -1;
    frame->Bind(wxEVT_CHOICE, [&](wxCommandEvent& event) { heard = event.GetInt(); }, 6745);
    bar->Realize();
    choice->SetFocus();
    PumpUntil([&] { return choice->HasFocus(); });
    wxUIActionSimulator sim;
    sim.Char(WXK_UP);
    EXPECT_TRUE(PumpUntil([&] { return heard >= 0; }));
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(media->GetCurSel(), 0);
    EXPECT_EQ(media->GetItemData(media->GetCurSel()), &layers[0]);

    // Emptying and removing: the control's own window goes with it, and the bar drops it.
    media->ResetContent();
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_EQ(media->GetCurSel(), -1);
    const int toolId = choice->GetId();
    media.reset();
    PumpEvents(30);
    EXPECT_EQ(bar->FindTool(toolId), nullptr);
}
