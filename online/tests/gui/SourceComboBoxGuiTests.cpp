// The finder's source list as a bar control: the deck page's source bar holds its
// window, filled and heard by the page; copies of the control share that window, while
// another page gets a window of its own.
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SourceComboBox.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>

namespace {

class SourceComboTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        SaveTestSong("Amazing Grace", {"Advent"});
        SaveTestSong("Be Thou My Vision", {"Baptism"});
        SaveTestSong("Holy Holy Holy", {"Advent"});
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(520, 640));
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(20);
        GetSongFinderHooks() = SongFinderHooks{};
        SetFiringHost(nullptr);
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    CPageSongFinder* MakePage()
    {
        auto* page = new CPageSongFinder(-1, FinderDeck, frame);
        frame->Layout();
        PumpUntil([&] { return page->GetList()->GetRowCount() == 3; });
        return page;
    }

    std::unique_ptr<CProfileFile> profile;
    CQuietFiringHost firing;
    wxFrame* frame = nullptr;
};

TEST_F(SourceComboTest, TheDeckPagesSourceBarHoldsTheControlsListWhichThePageFillsAndHears)
{
    CPageSongFinder* page = MakePage();
    CSourceComboBox* control = page->GetSourceControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetOwner(), page);
    EXPECT_EQ(control->GetId(), static_cast<unsigned>(kFinderSourceCombo));

    auto* list = dynamic_cast<wxComboBox*>(control->GetWindow());
    ASSERT_NE(list, nullptr);
    EXPECT_NE(dynamic_cast<CSourcelComboBoxEditCtrl*>(list), nullptr);
    EXPECT_EQ(list, page->GetSourceCombo());
    EXPECT_EQ(list->GetId(), kFinderSourceCombo);
    EXPECT_EQ(list->GetParent(), page->GetSourceBar());
    EXPECT_NE(page->GetSourceBar()->FindControl(kFinderSourceCombo), nullptr);
    EXPECT_TRUE(list->HasFlag(wxCB_READONLY));
    // The bar does not squash the list below its own height.
    EXPECT_GE(list->GetSize().y, list->GetBestSize().y);

    // The page fills it: the library, then the groups.
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetString(0), "(Entire Library)");
    EXPECT_EQ(list->GetString(1), "Advent");
    EXPECT_EQ(list->GetString(2), "Baptism");

    // A group chosen in the list shows its songs.
    list->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, kFinderSourceCombo);
    chosen.SetEventObject(list);
    chosen.SetInt(1);
    list->GetEventHandler()->ProcessEvent(chosen);
    ASSERT_TRUE(PumpUntil([&] { return page->GetList()->GetRowCount() == 2; }));
}

TEST_F(SourceComboTest, CopiesShareTheirPagesListAndAnotherPageHasItsOwn)
{
    CPageSongFinder* first = MakePage();
    CPageSongFinder* second = MakePage();
    CSourceComboBox* control = first->GetSourceControl();

    std::unique_ptr<CCommandBarControl> copy = control->Clone();
    auto* copied = dynamic_cast<CSourceComboBox*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetOwner(), first);
    EXPECT_EQ(copied->GetId(), control->GetId());
    EXPECT_EQ(copied->GetRect().width, control->GetRect().width);
    const size_t windows = first->GetSourceBar()->GetChildren().GetCount();
    copied->SetParent(first->GetSourceBar());
    EXPECT_EQ(copied->GetWindow(), control->GetWindow());
    EXPECT_EQ(first->GetSourceBar()->GetChildren().GetCount(), windows);

    // Same command id, other page: its own window, with its own selection.
    EXPECT_NE(second->GetSourceControl()->GetWindow(), control->GetWindow());
    second->GetSourceCombo()->SetSelection(2);
    first->GetSourceCombo()->SetSelection(1);
    EXPECT_EQ(second->GetSourceCombo()->GetSelection(), 2);

    // A control with no window yet makes its list on the bar it is put on.
    CSourceComboBox fresh(second, 4100);
    fresh.SetWidth(90);
    fresh.AddToBar(second->GetSourceBar());
    auto* made = dynamic_cast<CSourcelComboBoxEditCtrl*>(fresh.GetWindow());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), second->GetSourceBar());
    EXPECT_EQ(made->GetSize().x, 90);
}

} // namespace
