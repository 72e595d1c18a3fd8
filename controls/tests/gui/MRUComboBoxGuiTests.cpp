// The recent-entries combo box: its list read from the profile when made and written
// back when it goes, the items it shows, and the tool-bar control that hosts one.
#include "controls/gui/CommandBarControls.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/MRUComboBox.h"
#include "platform/Profile.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <map>

namespace {

class MemoryProfile : public IProfileValues {
public:
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& def) override
    {
        const auto found = values.find({section, key});
        return found == values.end() ? def : found->second;
    }
    int GetProfileInt(const wxString&, const wxString&, int def) override { return def; }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        values[{section, key}] = value;
        return true;
    }
    bool WriteProfileInt(const wxString&, const wxString&, int) override { return true; }
    wxString Get(const wxString& section, const wxString& key) { return values[{section, key}]; }
    std::map<std::pair<wxString, wxString>, wxString> values;
};

struct ComboFixture : ::testing::Test {
    void SetUp() override
    {
        SetControlsProfile(&profile);
        frame = new wxFrame(nullptr, wxID_ANY, "recent", wxPoint(30, 30), wxSize(500, 200));
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(30);
        RecentComboWindows().Clear();
        SetControlsProfile(nullptr);
    }
    std::vector<wxString> Items(const wxItemContainer& combo) const
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < combo.GetCount(); ++i)
            items.push_back(combo.GetString(i));
        return items;
    }
    MemoryProfile profile;
    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(ComboFixture, ShowsTheListAndWritesItBackWhenItGoes)
{
    profile.values[{"Recent URL List", "File1"}] = "/songs/Amazing Grace.cvk";
    profile.values[{"Recent URL List", "File3"}] = "Psalms\t/songs/Psalm 23.cvk";
    auto* names = new CMRUComboBox(frame, wxID_ANY, MRUCOMBO_NAMES, "Recent URL List", "File%d", 4);
    EXPECT_EQ(names->FillList("Psalm 23"), 1);   // names are matched as shown
    EXPECT_EQ(Items(*names), (std::vector<wxString>{"Amazing Grace", "Psalm 23"}));
    EXPECT_EQ(names->GetItemPath(1), "/songs/Psalm 23.cvk");
    EXPECT_EQ(names->GetItemPath(-1), "");
    EXPECT_EQ(names->GetItemData(1), 2u);   // the slot of the entry

    names->AddItem("/songs/Be Thou My Vision.cvk", 0);
    EXPECT_EQ(Items(*names), (std::vector<wxString>{"Be Thou My Vision", "Amazing Grace", "Psalm 23"}));
    EXPECT_EQ(names->GetSelection(), 0);
    EXPECT_EQ(names->GetMostRecent(), "/songs/Be Thou My Vision.cvk");

    names->RemoveItem("/songs/Amazing Grace.cvk");
    EXPECT_EQ(Items(*names), (std::vector<wxString>{"Be Thou My Vision", "Psalm 23"}));
    EXPECT_EQ(names->GetSelection(), 0);
    names->Destroy();
    EXPECT_EQ(profile.Get("Recent URL List", "File1"), "/songs/Be Thou My Vision.cvk");
    // Slots keep their places; an emptied slot is written empty, so no stale copy of
    // the removed entry comes back.
    EXPECT_EQ(profile.Get("Recent URL List", "File2"), "");
    EXPECT_EQ(profile.Get("Recent URL List", "File3"), "Psalms\t/songs/Psalm 23.cvk");
    EXPECT_EQ(profile.Get("Recent URL List", "File4"), "");
}

TEST_F(ComboFixture, TextsStayWholeAndClearingKeepsTheMostRecent)
{
    auto* texts = new CMRUComboBox(frame, wxID_ANY, MRUCOMBO_TEXTS, "Notik Recent String List", "File%d", 10);
    texts->FillList(wxString());
    EXPECT_EQ(texts->GetCount(), 0u);
    for (const char* message : {"Nursery: parents of 12", "Car lights on", "Welcome!"})
        texts->AddItem(message);
    texts->AddItem("Car lights on");
    EXPECT_EQ(Items(*texts), (std::vector<wxString>{"Car lights on", "Welcome!", "Nursery: parents of 12"}));
    texts->ClearRecent();
    EXPECT_EQ(Items(*texts), (std::vector<wxString>{"Car lights on"}));
    EXPECT_EQ(texts->GetRecentList()[1], "");
}

TEST_F(ComboFixture, ToolBarControlHostsARecentEntriesCombo)
{
    profile.values[{CXTPControlMRUCombo::RecentSection, "File1"}] = "Choir to the front";
    auto* bar = new wxAuiToolBar(frame, wxID_ANY);
    CXTPControlMRUCombo control(40800);
    control.SetParent(bar);
    auto* combo = dynamic_cast<CMRUComboBox*>(control.GetComboBox());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetDisplayMode(), MRUCOMBO_TEXTS);
    EXPECT_EQ(combo->GetRecentList().GetSize(), 10);
    EXPECT_EQ(Items(*combo), (std::vector<wxString>{"Choir to the front"}));
    std::unique_ptr<CCommandBarControl> copy = control.Clone();
    copy->SetParent(bar);
    EXPECT_EQ(copy->GetWindow(), combo);   // one window per command id
}

TEST_F(ComboFixture, SourceCombosAndListsFillFromARecentList)
{
    CMRUArray sounds;
    sounds.Load(profile, MRU_SOUNDTRACK, "Properties MRU");
    sounds.AddItem("/music/Prelude.mp3", MRU_SOURCE_FILE, false);
    auto* combo = new CTooltipComboBox(frame, wxID_ANY, TOOLTIPCOMBO_ITEMTIPS);
    combo->Disable();
    FillComboFromMRU(combo, sounds, 0, false);
    FillComboFromMRU(nullptr, sounds, 0, false);   // no box: nothing happens
    EXPECT_TRUE(combo->IsEnabled());
    EXPECT_EQ(Items(*combo), (std::vector<wxString>{"(none)", "Prelude.mp3"}));
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_EQ(combo->GetItemTipText(1), "/music/Prelude.mp3");

    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 120), wxLC_REPORT);
    FillSingleColumnList(list, sounds, nullptr);
    EXPECT_EQ(list->GetColumnCount(), 1);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1), "/music/Prelude.mp3");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
}
