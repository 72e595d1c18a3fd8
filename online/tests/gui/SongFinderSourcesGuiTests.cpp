// The finder page's source kinds over a song library and planning data made in the test:
// switching kinds (bars, column style, icons, search text), the source-kind menu's
// enabling, the set lists of the Teamlyre kind with their tips and counts, the groups
// changing under the Standard list, the Teamlyre row and menu commands, and the main
// window kept open while sets are retrieved from a fake planning service.
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"
#include "firing/FiringHost.h"
#include "controls/gui/CommandPictures.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/TLLinkSongDlg.h"
#include "online/gui/TeamlyreRetrieveDlg.h"
#include "online/gui/TitleBarGroup.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>

namespace {

// Builds one song row for a set. A title also attaches a lyric whose SongID comes from the name,
// so "Offering" with "New Song" gets "TL-Offering"; without a title no lyric is created here. In
// these tests state 1 is a linked song, 2 a downloaded but unlinked one, and 3 one that is only
// listed or has been ignored.
std::unique_ptr<CTeamlyreItemSong> SongItem(const wxString& name, int state, const wxString& title = wxString())
{
    auto item = std::make_unique<CTeamlyreItemSong>();
    item->m_name = name;
    item->m_songState = state;
    if (!title.empty()) {
        item->m_lyric = std::make_unique<CLyricItem>();
        item->m_lyric->SongTitle = title;
        item->m_lyric->SongID = "TL-" + name;
    }
    return item;
}

// Gives each test a library of three songs, the Teamlyre service switched on and no sets. Much of
// this lives in global objects (data, settings, hooks, profile, firing host), so whatever SetUp or
// a test puts there must be taken back in TearDown, or it reaches the next test.
class FinderSourcesTest : public LibraryTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the profile path below is built from its dir.
        LibraryTest::SetUp();
        // Message boxes are then recorded and answered from a queue rather than waiting for a
        // user.
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        // The songs are numbered 1 to 3, each with one verse and one play order entry. If an
        // ASSERT here fails, the test body is skipped but TearDown still runs.
        int id = 0;
        for (const char* title : {"Amazing Grace", "Holy Holy Holy", "Be Thou My Vision"}) {
            const int record = InsertSongRecord(wxString::Format("%d", ++id), wxString::FromUTF8(title), "", "", "",
                                                "", "", 0, 0, 0, "");
            ASSERT_GT(record, 0);
            ASSERT_TRUE(InsertVerseRow(nullptr, record, 0, 1, "verse", false));
            InsertPlayOrderRow(record, 0, 1, 0);
        }
        SetTeamlyreSets(&TheTeamlyreSetsView());
        TheTeamlyreSettings() = CTeamlyreSettings();
        TheTeamlyreSettings().m_enabled = 1;
    }
    void TearDown() override
    {
        // The frame is null when a test stopped before OpenPane. Destroy only schedules the
        // deletion of a top-level window, so events are pumped before the data, hooks and profile
        // that the page uses are taken away.
        if (frame)
            frame->Destroy();
        PumpEvents(20);
        TheTeamlyreData() = CTeamlyreData();
        TheTeamlyreSettings() = CTeamlyreSettings();
        SetTeamlyreSets(nullptr);
        GetSongFinderHooks() = SongFinderHooks{};
        SetFiringHost(nullptr);
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    // Appends a set to the global data, taking over the items. Sets keep the order in which they
    // were added, so the first one is both m_sets[0] and entry 0 of the source list.
    void AddSet(int id, const wxString& name, std::vector<std::unique_ptr<CTeamlyreItem>> items = {})
    {
        CTeamlyreSet set;
        set.m_setId = id;
        set.m_name = name;
        // Group 4 exists only once a test adds it to m_groups; until then the set refers to a
        // group the data does not hold.
        set.m_groupId = 4;
        for (auto& item : items)
            set.m_items.Add(std::move(item));
        TheTeamlyreData().m_sets.push_back(std::move(set));
    }
    // Shows the finder in a real frame and waits until the Standard kind lists the three songs.
    // Call it while the library still holds exactly these songs. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void OpenPane()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(520, 640));
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 3; }));
    }
    wxString Status() const { return finder->GetStatusLabel()->GetLabel(); }
    wxString SourceText(unsigned index) const { return finder->GetSourceCombo()->GetString(index); }
    // Setting a selection from code sends no selection event in wx, so the search is started by
    // hand.
    void SelectSource(int index)
    {
        finder->GetSourceCombo()->SetSelection(index);
        finder->FindNow();
    }
    // Selecting a row does not deselect the others in a list that allows several, so all rows are
    // cleared first and the commands see exactly one.
    void SelectRow(int row)
    {
        CListSong* list = finder->GetList();
        for (int i = 0; i < list->GetRowCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The menu is prepared anew on each call, so the answer reflects flags and settings changed
    // just before. Menu items carry mapped ids, hence MapCommandId.
    bool MenuEnabled(int command) { return finder->PrepareSourceMenu().IsEnabled(MapCommandId(command)); }

    // SetControlsProfile receives a bare pointer to this object, so TearDown resets it before the
    // fixture is destroyed.
    std::unique_ptr<CProfileFile> profile;
    CQuietFiringHost firing;
    // wx owns the windows: the pane is a child of the frame and goes with it, so none of these
    // pointers may be deleted here.
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
};

TEST_F(FinderSourcesTest, TeamlyreKindShowsTheSetsInSingleColumnStyleWithItsLooks)
{
    // The items are built in a lambda called on the spot because a braced list copies its elements
    // and unique_ptr cannot be copied.
    AddSet(7, "Sunday Morning", [] {
        std::vector<std::unique_ptr<CTeamlyreItem>> items;
        items.push_back(SongItem("Opening", 3));
        items.push_back(SongItem("Offering", 2, "New Song"));
        return items;
    }());
    AddSet(9, "Empty Evening");
    TheTeamlyreData().m_groups.push_back({4, "Worship", {}});
    OpenPane();
    // Starting from style 2 proves that the 1 expected below comes from switching the kind and is
    // not merely the initial value.
    finder->SetColumnStyle(2);
    EXPECT_EQ(finder->GetSourceToolTip(), "Manage song groups");

    finder->OnSourceKindCommand(kFinderSourceTeamlyre);
    EXPECT_EQ(finder->GetSourceKind(), FinderTeamlyre);
    EXPECT_EQ(finder->GetColumnStyle(), 1);
    EXPECT_FALSE(finder->GetAdvancedBar()->IsShown());
    EXPECT_FALSE(finder->GetSearchBar()->IsShown());
    EXPECT_TRUE(finder->GetList()->IsShown());
    EXPECT_EQ(finder->GetSourceKindIcon(), 726);
    // The button shows the kind's own picture.
    const wxBitmapBundle shown = finder->GetSourceBar()->FindTool(kFinderSourceSplit)->GetBitmapBundle();
    // IsSameAs compares the identity of the bundles, not their pixels, so the button has to hold
    // the very bundle that GetCommandPicture hands out.
    EXPECT_TRUE(shown.IsOk() && shown.IsSameAs(GetCommandPicture(726, 32)));
    EXPECT_EQ(finder->GetSourceToolTip(), "Teamlyre menu");
    // The flag has to be down again once the switch is done, since a raised one disables kinds in
    // the source menu.
    EXPECT_FALSE(SongSourceBusyFlag());
    ASSERT_EQ(finder->GetSourceCombo()->GetCount(), 2u);
    EXPECT_EQ(SourceText(0), "Sunday Morning");
    EXPECT_EQ(finder->GetSelectedSource()->Kind, SourceTeamlyreSet);
    EXPECT_EQ(finder->GetSelectedSource()->Id, "7");
    // "Opening" has no lyric and still counts as a row.
    EXPECT_EQ(finder->GetList()->GetRowCount(), 2);
    EXPECT_EQ(Status(), "Found 2 items in Teamlyre set");
    // The set has no modified date, so the first line of the tip is empty and the text begins with
    // the line break that precedes the group.
    EXPECT_EQ(finder->GetSourceCombo()->GetToolTipText(), "\nGroup: Worship");
    EXPECT_EQ(finder->GetListMenuId(), kFinderMenuTeamlyre);

    SelectSource(1);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 0);
    // The text for a set without items carries the name of its group, Worship, not "Empty
    // Evening".
    EXPECT_EQ(Status(), "No items found in Worship set");

    finder->OnSourceKindCommand(kFinderSourceStandard);
    EXPECT_EQ(finder->GetColumnStyle(), 1);   // single column stays
    EXPECT_TRUE(finder->GetAdvancedBar()->IsShown());
    EXPECT_EQ(finder->GetSourceKindIcon(), 725);
    EXPECT_EQ(SourceText(0), "(Entire Library)");
    EXPECT_EQ(finder->GetList()->GetRowCount(), 3);
}

TEST_F(FinderSourcesTest, SourceMenuOrderAndTheSourceButtonsFirstTip)
{
    OpenPane();
    wxAuiToolBarItem* tool = finder->GetSourceBar()->FindTool(kFinderSourceTool);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetShortHelp(), "Manage song groups");
    // GetItemLabelText drops mnemonics and shortcuts, leaving plain names to compare. A separator
    // would add an empty string, so the comparison also pins down that the menu has none.
    std::vector<wxString> labels;
    for (const wxMenuItem* item : finder->PrepareSourceMenu().GetMenuItems())
        labels.push_back(item->GetItemLabelText());
    EXPECT_EQ(labels, (std::vector<wxString>{"Standard", "SongSelect", "Teamlyre", "Synchora", "Planning Center Online"}));
}

// The one way to a new song (Add Songs > From Scratch...) is the library tools button by
// the search box: it shows the songbook picture, its tip, and the arrow of a menu.
TEST_F(FinderSourcesTest, TheLibraryToolsButtonShowsItsPictureTipAndMenuArrow)
{
    OpenPane();
    // This tool is registered under its mapped id, whereas the tools of the source bar are looked
    // up by the plain command value.
    wxAuiToolBarItem* tool = finder->GetSearchBar()->FindTool(MapCommandId(kFinderLibraryTools));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetShortHelp(), "Song Library Tools Menu");
    EXPECT_TRUE(tool->HasDropDown());
    // Both pictures are rendered at the button's default size and compared by content, so they
    // need not share one bundle.
    const wxBitmapBundle picture = tool->GetBitmapBundle();
    const wxBitmap shown = picture.GetBitmap(picture.GetDefaultSize());
    const wxBitmap songbook = GetCommandPicture(kFinderLibraryTools, 16).GetBitmap(picture.GetDefaultSize());
    ASSERT_TRUE(shown.IsOk());
    ASSERT_TRUE(songbook.IsOk()) << "the picture is built into the program";
    const wxImage a = shown.ConvertToImage();
    const wxImage b = songbook.ConvertToImage();
    // The sizes must agree first, because memcmp reads as many bytes from b as a holds. Image data
    // has three bytes per pixel, so 16 by 16 pixels make 768 bytes; the alpha channel is stored
    // apart and is not compared.
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(0, memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3));
}

// Covers which lines a tip gets: the date, the group if the data knows it, and the team if the set
// names one. A set with none of these has an empty tip, without a stray line break.
TEST_F(FinderSourcesTest, TheSourceListShowsTheSelectedSetsTip)
{
    AddSet(1, "Bare");
    AddSet(2, "Dated");
    AddSet(3, "Full");
    TheTeamlyreData().m_sets[1].m_modifiedDate = "2026-03-01";
    TheTeamlyreData().m_sets[2].m_modifiedDate = "2026-03-08";
    TheTeamlyreData().m_sets[2].m_teamId = 9;
    TheTeamlyreData().m_sets[0].m_groupId = 5;   // a group the data does not hold
    TheTeamlyreData().m_groups.push_back({4, "Worship", {}});
    // Teams are held by their group, so team 9 of the third set has to be placed in group 4, the
    // group of that set.
    TheTeamlyreData().m_groups.back().m_teams.push_back({9, "Band"});
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    const std::pair<int, const char*> tips[] = {
        {0, ""}, {1, "Modified: 2026-03-01\nGroup: Worship"}, {2, "Modified: 2026-03-08\nGroup: Worship\nTeam: Band"}};
    for (const auto& [index, tip] : tips) {
        SelectSource(index);
        EXPECT_EQ(finder->GetSourceCombo()->GetToolTipText(), tip) << index;
    }
}

// With no set there is no selected source, so the status stays blank instead of reporting that
// nothing was found, and the three library rows shown before are gone.
TEST_F(FinderSourcesTest, NoSetsLeaveTheListEmptyWithoutSelectionOrCount)
{
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    EXPECT_EQ(finder->GetSourceCombo()->GetCount(), 0u);
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 0);
    EXPECT_EQ(Status(), "");
}

TEST_F(FinderSourcesTest, LeavingSongSelectForStandardClearsTheSearch)
{
    OpenPane();
    finder->SetSourceKind(FinderSongSelect, true);
    EXPECT_EQ(finder->GetSourceKindIcon(), 724);
    EXPECT_FALSE(finder->GetSourceCombo()->IsEnabled());
    EXPECT_TRUE(finder->GetSearchBar()->IsShown());
    EXPECT_EQ(finder->GetList()->GetColumnCount(), 5);   // with "Author"
    // The search text exists both in the shared string and in the box, so both are filled and both
    // are checked after the switch. Only one of the three titles contains "grace", so three rows
    // at the end show that the search is no longer applied.
    CSearchComboBox::SharedSearchText() = "grace";
    finder->GetToolBarSearchBox()->SetValue("grace");
    finder->SetSourceKind(FinderStandard, true);
    EXPECT_EQ(CSearchComboBox::SharedSearchText(), "");
    // Entry 0 chosen: the box is empty and shows it as its hint.
    EXPECT_EQ(finder->GetToolBarSearchBox()->ChosenEntry(), 0);
    EXPECT_EQ(finder->GetToolBarSearchBox()->GetValue(), "");
    EXPECT_EQ(finder->GetList()->GetColumnCount(), 4);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 3);
}

// Changes one condition at a time and asks the menu again after each, so every expectation has a
// single cause.
TEST_F(FinderSourcesTest, SourceMenuFollowsTheBusyFlagTheLibraryAndTheServiceSettings)
{
    OpenPane();
    EXPECT_TRUE(MenuEnabled(kFinderSourceTeamlyre));
    EXPECT_TRUE(finder->PrepareSourceMenu().IsChecked(MapCommandId(kFinderSourceStandard)));
    EXPECT_FALSE(MenuEnabled(kFinderSourceSynchora));   // no "AllowConnect"
    // The hook is consulted when the menu is prepared, so installing it takes effect without
    // reopening the page.
    GetSongFinderHooks().synchoraAllowConnect = [] { return true; };
    EXPECT_TRUE(MenuEnabled(kFinderSourceSynchora));
    TheTeamlyreSettings().m_enabled = 0;
    EXPECT_FALSE(MenuEnabled(kFinderSourceTeamlyre));
    EXPECT_TRUE(MenuEnabled(kFinderSourceSongSelect));
    {
        // The scope object raises the flag and drops it at the closing brace, which the check
        // right after the block relies on.
        CFlagScope busy(SongSourceBusyFlag());
        EXPECT_FALSE(MenuEnabled(kFinderSourceStandard));
        EXPECT_FALSE(MenuEnabled(kFinderSourceSongSelect));
    }
    EXPECT_TRUE(MenuEnabled(kFinderSourceStandard));
    // Comes last because the Standard kind needs an open library for the checks above.
    TheSongLibrary().Close();
    EXPECT_FALSE(MenuEnabled(kFinderSourceStandard));
}

// Each step changes the database first and then notifies the page. The calls pass 0 for an
// inserted and 1 for a removed group, followed by its index in the list. Entry 0 is the whole
// library, so Anthems goes in at 1 and moves Hymns to 2 and Praise to 3; Praise is then removed at
// 3 and Hymns at 2.
TEST_F(FinderSourcesTest, GroupChangesKeepTheShownGroupOrFallBackToTheLibrary)
{
    ASSERT_GE(AddSongGroup("Hymns"), 0);
    ASSERT_GE(AddSongGroup("Praise"), 0);
    OpenPane();
    ASSERT_EQ(finder->GetSourceCombo()->GetCount(), 3u);
    SelectSource(1);   // Hymns
    EXPECT_EQ(Status(), "No songs found in group");

    // A group inserted before the shown one.
    ASSERT_GE(AddSongGroup("Anthems"), 0);
    // The shown group moves from index 1 to 2, so the page has to follow the group and not the
    // index.
    finder->OnSourceListChanged(0, 1);
    EXPECT_EQ(finder->GetSourceCombo()->GetStringSelection(), "Hymns");
    // A group removed after the shown one.
    ASSERT_TRUE(DeleteGroupRow(FindSongGroupId("Praise")));
    finder->OnSourceListChanged(1, 3);
    EXPECT_EQ(finder->GetSourceCombo()->GetStringSelection(), "Hymns");
    // The shown group removed.
    ASSERT_TRUE(DeleteGroupRow(FindSongGroupId("Hymns")));
    finder->OnSourceListChanged(1, 2);
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 0);
    EXPECT_EQ(Status(), "Found 3 songs in library");
}

TEST_F(FinderSourcesTest, IgnoreAndLinkFollowTheSongStateAndVanishedItemsDoNothing)
{
    AddSet(7, "Sunday Morning", [] {
        std::vector<std::unique_ptr<CTeamlyreItem>> items;
        items.push_back(SongItem("Offering", 2, "New Song"));
        items.push_back(SongItem("Closing", 3));
        return items;
    }());
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    ASSERT_EQ(finder->GetList()->GetRowCount(), 2);
    // A plain pointer into the set's item list; it must not be used once the items have been
    // removed.
    auto* offering = dynamic_cast<CTeamlyreItemSong*>(TheTeamlyreData().m_sets[0].m_items[0]);

    SelectRow(1);   // listed only: neither command
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdIgnoreSong));
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdAddToLibrary));
    SelectRow(0);   // downloaded, not linked
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdIgnoreSong));
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdAddToLibrary));
    // The state is changed behind the list's back, without a refresh: the command is enabled by
    // the item's current state and not by what the row showed.
    offering->m_songState = 1;
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdIgnoreSong));   // linked
    offering->m_songState = 2;

    finder->RunCommand(kFinderCmdIgnoreSong);
    EXPECT_EQ(offering->m_songState, 3);
    // Ignoring a song changes its state but keeps its row.
    EXPECT_EQ(finder->GetList()->GetRowCount(), 2);

    // The set's items replaced under rows that still show them.
    SelectRow(0);
    // Back to state 2 before the items go, so that the missing item is the only reason left for
    // the command to be disabled.
    offering->m_songState = 2;
    TheTeamlyreData().m_sets[0].m_items.RemoveAll();
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdIgnoreSong));
    // If a dialog did appear, this would cancel it so that the test cannot hang, and the counter
    // would show it.
    CModalAnswer noDialog([](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
    finder->RunCommand(kFinderCmdAddToLibrary);
    finder->RunCommand(kFinderCmdIgnoreSong);
    EXPECT_EQ(noDialog.shown, 0);
}

TEST_F(FinderSourcesTest, LinkSongOpensTheLinkDialogOnTheRowsItem)
{
    AddSet(7, "Sunday Morning", [] {
        std::vector<std::unique_ptr<CTeamlyreItem>> items;
        items.push_back(SongItem("Offering", 2, "New Song"));
        return items;
    }());
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    SelectRow(0);
    auto* offering = dynamic_cast<CTeamlyreItemSong*>(TheTeamlyreData().m_sets[0].m_items[0]);
    {
        // Each answer lives in its own block, so the first is gone before the second is installed
        // and the counters stay separate.
        CModalAnswer cancel([](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
        finder->RunCommand(kFinderCmdAddToLibrary);
        EXPECT_EQ(cancel.shown, 1);
    }
    // Cancelling leaves the song downloaded and unlinked, which lets the command run a second
    // time.
    EXPECT_EQ(offering->m_songState, 2);
    {
        // The cast relies on the command opening just this dialog type. Nothing else ends the
        // dialog here, so OnIgnore has to close it itself.
        CModalAnswer ignore([](wxDialog* dialog) { static_cast<CTLLinkSongDlg*>(dialog)->OnIgnore(); });
        finder->RunCommand(kFinderCmdAddToLibrary);
        EXPECT_EQ(ignore.shown, 1);
    }
    EXPECT_EQ(offering->m_songState, 3);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 1);
    EXPECT_EQ(finder->GetList()->GetEntry(0)->Image, ImageSortNone);   // set aside
}

TEST_F(FinderSourcesTest, DeletingSetListsAsksAndKeepsTheListInStep)
{
    AddSet(1, "First");
    AddSet(2, "Second");
    AddSet(3, "Third");
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    // Entry 2 is the set with id 3, the last one in the list.
    SelectSource(2);

    // A queued answer serves one box only. The second delete below queues nothing, and the default
    // answer lets it proceed.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    finder->RunTeamlyreCommand(kFinderTlDeleteSet);
    EXPECT_EQ(TheTeamlyreData().m_sets.size(), 3u);
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_TRUE(MessageBoxTestMode::Shown().back().text.StartsWith(
        "Are you sure you want to delete the current Teamlyre set list"));

    // The last entry goes: the first remaining one is shown.
    finder->RunTeamlyreCommand(kFinderTlDeleteSet);
    ASSERT_EQ(TheTeamlyreData().m_sets.size(), 2u);
    EXPECT_EQ(TheTeamlyreData().m_sets.FindById(3), nullptr);
    ASSERT_EQ(finder->GetSourceCombo()->GetCount(), 2u);
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 0);
    EXPECT_EQ(finder->GetSelectedSource()->Id, "1");

    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    finder->RunTeamlyreCommand(kFinderTlDeleteAllSets);
    EXPECT_EQ(TheTeamlyreData().m_sets.size(), 2u);
    finder->RunTeamlyreCommand(kFinderTlDeleteAllSets);
    EXPECT_TRUE(TheTeamlyreData().m_sets.empty());
    EXPECT_EQ(finder->GetSourceCombo()->GetCount(), 0u);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 0);
    EXPECT_EQ(Status(), "");
}

// Reads one value from a form body without decoding escapes. The leading "&" makes the first field
// look like the others and stops "f" from matching the end of a longer name. With "a=1&f=list" the
// key "&f=" is found at 4 and the value starts at 7; no "&" follows, so substr runs to the end and
// gives "list". A missing field and an empty one both give an empty string.
std::string Field(const std::string& body, const std::string& name)
{
    const std::string key = "&" + name + "=";
    const std::string padded = "&" + body;
    size_t at = padded.find(key);
    if (at == std::string::npos)
        return std::string();
    at += key.size();
    return padded.substr(at, padded.find('&', at) - at);
}

// Adds a main window that may refuse to close and a local planning service whose replies the test
// controls. The flags record what was true while the retrieve dialog was up, because both values
// change once it has ended.
class RetrievalCloseTest : public FinderSourcesTest {
protected:
    void SetUp() override
    {
        FinderSourcesTest::SetUp();
        const std::string certificate = testsupport::MakeTempDir("tlcert") + "/service.pem";
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        ASSERT_TRUE(service.Start(certificate));
        // The certificate is made for this run, so the client is given the same file as its CA
        // file; otherwise the TLS check would reject the service.
        GetOnlineTransportOptions().caFile = certificate;
        TheTeamlyreSettings().m_url = service.Host();
        TheTeamlyreSettings().m_userName = "leader";
        TheTeamlyreSettings().m_password = "secret";
        // The login works; listing a set's items fails.
        service.AnswerWith([](const SeenRequest& request) {
            // Both outcomes travel in an HTTP 200 reply with the code in the body, so the
            // retrieval fails on the service's answer and not on the connection.
            const std::string function = Field(request.body, "f");
            const std::string code = function == "checkCredentials" ? "1" : "303";
            return FakeReply{200, "<Response><Status><code>" + code + "</code></Status></Response>"};
        });
        main = new wxFrame(nullptr, wxID_ANY, "main");
        // Stands in for the program's normal closing. wx tries handlers bound later first, so the
        // refusing one is installed after this and can keep the event from getting here.
        main->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            closed = true;
            main->Destroy();
        });
        RefuseCloseWhileRetrievingSets(main);
        main->Show();
    }
    void TearDown() override
    {
        // A closed window has already destroyed itself, and the pointer must not be used again.
        if (!closed)
            main->Destroy();
        PumpEvents(20);
        service.Stop();
        GetOnlineTransportOptions() = OnlineTransportOptions();
        FinderSourcesTest::TearDown();
    }
    // Tries to close the main window while the retrieve dialog shows, then ends it.
    void RetrieveEndingWith(int answer)
    {
        // Runs inside the dialog's modal loop. Close is a polite request that can be refused, and
        // its result is copied at once, before the dialog ends. Had the nested command opened a
        // second dialog, the count checked below would be 2 rather than 1.
        CModalAnswer dialog([this, answer](wxDialog* shown) {
            flagWhileShown = TeamlyreSetRetrievalFlag();
            main->Close();
            closedWhileShown = closed;
            finder->RunTeamlyreCommand(kFinderTlRetrieveSets);   // a second retrieval does nothing
            shown->EndModal(answer);
        });
        finder->RunTeamlyreCommand(kFinderTlRetrieveSets);
        EXPECT_EQ(dialog.shown, 1);
    }

    FakeOnlineService service;
    wxFrame* main = nullptr;
    bool closed = false;
    bool flagWhileShown = false;
    // Starts as true so that a dialog that never appeared fails the EXPECT_FALSE in the tests.
    bool closedWhileShown = true;
};

TEST_F(RetrievalCloseTest, TheMainWindowWaitsForTheRetrievalAndClosesAfterACancelledOne)
{
    AddSet(1, "Kept");
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    // Gives the cancelled retrieval a group to drop; without it the check for empty groups would
    // prove nothing.
    TheTeamlyreData().m_groups.push_back({4, "Worship", {}});
    // Forgets boxes recorded earlier, so the text found below must come from this retrieval.
    MessageBoxTestMode::Clear();
    RetrieveEndingWith(wxID_CANCEL);
    EXPECT_TRUE(flagWhileShown);
    EXPECT_FALSE(closedWhileShown);
    bool refused = false;
    // Looks through all recorded boxes, since the refusal need not be the last one.
    for (const MessageBoxRequest& box : MessageBoxTestMode::Shown())
        refused = refused || box.text == "Please wait while Cantivo is retrieving sets...";
    EXPECT_TRUE(refused);
    EXPECT_FALSE(TeamlyreSetRetrievalFlag());
    // Cancel keeps the sets and leaves the data without groups.
    EXPECT_EQ(TheTeamlyreData().m_sets.size(), 1u);
    EXPECT_TRUE(TheTeamlyreData().m_groups.empty());
    // The same request that was refused during the retrieval now goes through, because the flag is
    // down.
    main->Close();
    EXPECT_TRUE(closed);
}

TEST_F(RetrievalCloseTest, AFailingRetrievalAlsoLetsTheMainWindowCloseAfterwards)
{
    AddSet(1, "Unreadable", [] {
        std::vector<std::unique_ptr<CTeamlyreItem>> items;
        items.push_back(SongItem("Opening", 2, "Here"));
        return items;
    }());
    OpenPane();
    finder->SetSourceKind(FinderTeamlyre, true);
    // The row has to be there before the retrieval, or finding none afterwards would say nothing.
    ASSERT_EQ(finder->GetList()->GetRowCount(), 1);
    // Accepting the dialog lets the retrieval go ahead. The login gets code 1 and any other
    // function 303, so listing the items of set 1 fails.
    RetrieveEndingWith(wxID_OK);
    EXPECT_FALSE(closedWhileShown);
    EXPECT_FALSE(TeamlyreSetRetrievalFlag());
    // The set whose items could not be listed is gone, and so are its entry and rows.
    EXPECT_TRUE(TheTeamlyreData().m_sets.empty());
    EXPECT_EQ(finder->GetSourceCombo()->GetCount(), 0u);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 0);
    main->Close();
    EXPECT_TRUE(closed);
}

} // namespace
