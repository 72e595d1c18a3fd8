// The song deck's finder in its Synchora source against a fake web service: the current
// and remembered playlists in the source list and the profile, clearing them, the sync
// data that reaches the list, the Synchora menus and linking a song from the ignore list.
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/SynchoraEngine.h"
#include "online/SynchoraFinderLists.h"
#include "online/SynchoraImport.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/SynchoraEvents.h"
#include "online/gui/SynchoraSettingsDlg.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>

namespace {

// Hands the engine a state message directly, as if the service had sent it, so a test can name the
// station's playlist without a round trip. The id is pasted into the XML unescaped and must hold
// no markup characters. The engine is shared by the whole process, so the state lasts until
// TearDown clears it.
void AcceptState(const std::string& profile)
{
    const std::string state = "<StateSync><ProfileID>" + profile +
                              "</ProfileID><Message>m</Message><CurrentOrderIndex>0</CurrentOrderIndex>"
                              "<Stations></Stations></StateSync>";
    // The size is given explicitly, so the terminating zero is not part of the message. The buffer
    // lives on the stack and is gone once this function returns.
    CSynchoraBuffer buffer(static_cast<uint32_t>(state.size()), state.data());
    GetSynchoraEngine().OnServiceMessage(kSynchoraStateKind, &buffer);
}

// Each test runs a real pane and finder, while the global hooks feed them rows from the members
// below and record what the finder asked for.
class SynchoraFinderTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        ASSERT_TRUE(service.Start());
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        OpenNewLibrary();
        // The copies must be taken before the assignments below. The new hooks capture this
        // fixture and would dangle if they outlived the test.
        savedHooks = GetSynchoraHooks();
        savedFills = GetListSongSourceFills();
        savedImport = GetSynchoraImportHooks();
        GetSynchoraHooks().serverUrl = [this] { return wxString(service.Host()); };
        GetSynchoraHooks().recentPlaylists = [this] { return recentCount; };
        ListSongSourceFills& fills = GetListSongSourceFills();
        // Each fill of a sync playlist gives the rows the test set.
        fills.synchora = [this](CListSong& list, const CSongSourceEntry& source) {
            // The current playlist's entry has an empty id, so it is logged as "current" to stay
            // distinguishable in the tests.
            fetched.push_back(source.Kind == SourceSynchoraCurrent ? wxString("current") : source.Id);
            // Rows are appended in order and each song id is built from its title: "Two" becomes
            // "sy-Two", the id that the ignore list and the fake reply must use.
            for (const auto& [title, record] : rows)
                list.InsertRow(list.GetRowCount(), std::make_unique<CSongListEntry>(title, "sy-" + title, record, 0));
        };
        fills.synchoraData = [this](CListSong&, const wxCommandEvent& event) { reached.push_back(event.GetInt()); };
        GetSynchoraImportHooks().ignoreList = [this] { return ignoreList; };
        GetSynchoraImportHooks().setIgnoreList = [this](const wxString& list) { ignoreList = list; };
        // Stands in for the import dialog: it notes which song was offered and answers Cancel, so
        // no modal window opens.
        GetSynchoraImportHooks().runDialog = [this](const CSynchoraSong& record, CLyricItem&, int&) {
            offered.push_back(record.GetValueAt(CSynchoraSong::SongID));
            return static_cast<int>(SynchoraCancel);
        };
    }
    // The windows go first, because Destroy on a frame is deferred and needs the event pump to
    // finish. Only then are the hooks and the profile they may still use taken away.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpEvents(20);
        // The engine outlives the fixture. Without this reset, a station id accepted in one test
        // would still count as the station's own in the next.
        GetSynchoraEngine().SetMode(0);
        GetSynchoraEngine().ClearLastStateText();
        GetSynchoraHooks() = savedHooks;
        GetListSongSourceFills() = savedFills;
        GetSynchoraImportHooks() = savedImport;
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    // Writes the values as the profile keeps them, name TAB id, numbered from 0. It changes only
    // the profile: an open finder shows them after it enters the Synchora kind again with true.
    void Remember(const std::vector<std::string>& values)
    {
        int i = 0;
        for (const std::string& value : values)
            profile->WriteProfileString("Synchora", wxString::Format("PlaylistEntry%d", i++),
                                        wxString::FromUTF8(value));
        // A blank value follows the last one, so two playlists fill entries 0 and 1 and blank
        // entry 2. An empty list blanks entry 0.
        profile->WriteProfileString("Synchora", wxString::Format("PlaylistEntry%d", i), wxString());
    }
    // Call Remember first if the list should open with playlists. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void OpenInSynchora()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(520, 640));
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        finder->SetSourceKind(FinderSynchora, true);
        ASSERT_EQ(finder->GetSourceKind(), FinderSynchora);
    }
    // Gives each entry as label|id, so one comparison checks text, id and order. The cast relies
    // on every item carrying a CSongSourceEntry as its client data.
    std::vector<wxString> Entries() const
    {
        std::vector<wxString> texts;
        wxComboBox* combo = finder->GetSourceCombo();
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            texts.push_back(combo->GetString(i) + "|" +
                            static_cast<const CSongSourceEntry*>(combo->GetClientData(i))->Id);
        return texts;
    }
    // Reads up to ten, more than the five the finder may keep, so a list that grew past its limit
    // would show up here.
    std::vector<RememberedPlaylist> Stored() { return ReadRememberedPlaylists(*profile, 10); }
    void Select(int index)
    {
        // Setting the selection from code raises no event in wxWidgets, so the search has to be
        // started by hand.
        finder->GetSourceCombo()->SetSelection(index);
        finder->FindNow();
    }

    FakeOnlineService service;
    std::unique_ptr<CProfileFile> profile;
    SynchoraHooks savedHooks;
    ListSongSourceFills savedFills;
    SynchoraImportHooks savedImport;
    int recentCount = 5;
    // Title and library record of each row the next fill delivers; -1 marks a song that is not in
    // the library. Set it before the search that should show it.
    std::vector<std::pair<wxString, int>> rows;
    std::vector<wxString> fetched;
    std::vector<int> reached;
    std::vector<wxString> offered;
    // Ids stand between commas with one at each end, so a lone comma is the empty list.
    wxString ignoreList = ",";
    // Stays null until OpenInSynchora runs, which TearDown checks. The pane is a child of the
    // frame and is destroyed with it.
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
};

TEST_F(SynchoraFinderTest, SourceListShowsTheCurrentAndTheRememberedPlaylistsAndKeepsThemStable)
{
    Remember({"Sunday\t12", "Broken", "Easter\t0007"});
    OpenInSynchora();
    // A value without TAB has no name; its id, like every short id, is read as a number.
    const std::vector<wxString> expected{"SY: Current Playlist|", "SY: Sunday|12", "SY: |0", "SY: Easter|7"};
    EXPECT_EQ(Entries(), expected);
    // This also matters for the rounds below: a remembered playlist left selected would move up on
    // re-entry and change the order.
    EXPECT_TRUE(finder->IsCurrentPlaylistSource());

    // Leaving the kind and coming back, any number of times, gives the same entries.
    for (int round = 0; round < 3; ++round) {
        finder->SetSourceKind(FinderStandard, true);
        finder->SetSourceKind(FinderSynchora, true);
        EXPECT_EQ(Entries(), expected) << round;
    }
    EXPECT_EQ(Stored(), (std::vector<RememberedPlaylist>{{"Sunday", "12"}, {"", "0"}, {"Easter", "7"}}));
}

TEST_F(SynchoraFinderTest, ChosenPlaylistsAreRememberedNewestFirstUpToTheCount)
{
    Remember({"One\t1", "Two\t2", "Three\t3", "Four\t4", "Five\t5"});
    OpenInSynchora();

    // Already remembered: selected where it stands and fetched again.
    finder->ShowChosenPlaylist("3", "Three renamed");
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 3);
    // The match is made by id alone, and the name passed in does not replace the remembered one.
    EXPECT_EQ(Entries()[3], "SY: Three|3");
    EXPECT_EQ(fetched.back(), "3");
    EXPECT_FALSE(finder->IsCurrentPlaylistSource());

    // A sixth one goes first and the oldest goes.
    finder->ShowChosenPlaylist("6", "Six");
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 1);
    // With a limit of five, "Six" enters at index 1 and "Five" drops out, leaving the current
    // playlist plus five, six entries in all.
    EXPECT_EQ(Entries(), (std::vector<wxString>{"SY: Current Playlist|", "SY: Six|6", "SY: One|1", "SY: Two|2",
                                                "SY: Three|3", "SY: Four|4"}));
    EXPECT_EQ(Stored().size(), 5u);
    EXPECT_EQ(Stored().front(), (RememberedPlaylist{"Six", "6"}));
    EXPECT_EQ(fetched.back(), "6");

    // The station's own playlist is the current playlist, not a remembered one.
    AcceptState("42");
    finder->ShowChosenPlaylist("42", "Tonight");
    EXPECT_TRUE(finder->IsCurrentPlaylistSource());
    // Still six: playlist 42 was mapped to entry 0 and nothing was added or pushed out.
    EXPECT_EQ(Entries().size(), 6u);
    EXPECT_EQ(fetched.back(), "current");
}

TEST_F(SynchoraFinderTest, ClearingWhileOneIsShownSearchesTheCurrentPlaylist)
{
    Remember({"Sunday\t12", "Easter\t7"});
    OpenInSynchora();
    Select(2);
    ASSERT_EQ(fetched.back(), "7");
    finder->ClearSynchoraPlaylists();
    EXPECT_EQ(Entries(), std::vector<wxString>{"SY: Current Playlist|"});
    EXPECT_TRUE(finder->IsCurrentPlaylistSource());
    EXPECT_EQ(fetched.back(), "current");
    EXPECT_TRUE(Stored().empty());

    // In another source kind the list shows no remembered playlists: nothing changes.
    finder->SetSourceKind(FinderStandard, true);
    // Written behind the finder's back, so that a clear which wrongly touched the profile would be
    // noticed.
    Remember({"Sunday\t12"});
    finder->ClearSynchoraPlaylists();
    EXPECT_EQ(Stored(), (std::vector<RememberedPlaylist>{{"Sunday", "12"}}));
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 0);
}

TEST_F(SynchoraFinderTest, EnteringSynchoraRaisesTheSelectedPlaylistAndSavesTheOrder)
{
    Remember({"Sunday\t12"});
    OpenInSynchora();
    finder->SetSourceKind(FinderStandard, true);
    // A playlist chosen while the library is shown joins the list and is selected.
    finder->ShowChosenPlaylist("7", "Easter");
    ASSERT_EQ(finder->GetSelectedSource()->Id, "7");
    const unsigned count = finder->GetSourceCombo()->GetCount();
    finder->SetSourceKind(FinderSynchora, false);
    EXPECT_EQ(finder->GetSourceCombo()->GetCount(), count);
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 0);
    EXPECT_EQ(finder->GetSelectedSource()->Id, "7");
    // Sunday is gone because the saved order comes from the list on screen, and the library's list
    // held only the playlist chosen there.
    EXPECT_EQ(Stored(), (std::vector<RememberedPlaylist>{{"Easter", "7"}}));

    // In the Synchora list the selected one moves just below the current playlist.
    finder->SetSourceKind(FinderStandard, true);
    Remember({"Sunday\t12", "Easter\t7", "Advent\t3"});
    finder->SetSourceKind(FinderSynchora, true);
    // Entry 3 is Advent. It stays selected through the two switches below and moves from 3 to 1,
    // while Sunday and Easter keep their order behind it.
    Select(3);
    finder->SetSourceKind(FinderStandard, false);
    finder->SetSourceKind(FinderSynchora, false);
    EXPECT_EQ(Entries(), (std::vector<wxString>{"SY: Current Playlist|", "SY: Advent|3", "SY: Sunday|12",
                                                "SY: Easter|7"}));
    EXPECT_EQ(finder->GetSourceCombo()->GetSelection(), 1);
    EXPECT_EQ(Stored().front(), (RememberedPlaylist{"Advent", "3"}));
}

TEST_F(SynchoraFinderTest, SettingsDialogClearsTheListedPlaylistsOnlyOnOk)
{
    Remember({"Sunday\t12", "Easter\t7"});
    OpenInSynchora();
    SynchoraSettings caller;
    caller.server = "sync.example.org";
    // Cancel has to come first: it must leave both playlists in place for the OK round to clear.
    for (const int answer : {wxID_CANCEL, wxID_OK}) {
        CSynchoraSettingsDlg dialog(frame, [this] { return finder; });
        dialog.SetSettings(caller);
        // ShowModal blocks, so the answer must be set up before it; the callback then edits the
        // grid and closes the dialog from inside.
        CModalAnswer tick([&](wxDialog* shown) {
            auto* settings = static_cast<CSynchoraSettingsDlg*>(shown);
            // The grid's properties are named by their string id written as a decimal number.
            settings->GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_SY_SERVER), "other.invalid");
            settings->GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_SY_CLEAR_PLAYLISTS), true);
            shown->EndModal(answer);
        });
        SynchoraSettings out = caller;
        if (dialog.ShowModal() == wxID_OK) {
            EXPECT_TRUE(dialog.GetSettings(out));
        }
        EXPECT_EQ(tick.shown, 1);
        if (answer == wxID_CANCEL) {
            EXPECT_EQ(out.server, "sync.example.org");
            EXPECT_EQ(Entries().size(), 3u);
            EXPECT_EQ(Stored().size(), 2u);
        } else {
            EXPECT_EQ(out.server, "other.invalid");
            EXPECT_EQ(Entries(), std::vector<wxString>{"SY: Current Playlist|"});
            EXPECT_TRUE(Stored().empty());
        }
    }
}

TEST_F(SynchoraFinderTest, SyncDataReachesTheListOnlyForTheShownPlaylist)
{
    Remember({"Sunday\t12", "Tonight\t42"});
    OpenInSynchora();
    AcceptState("42");
    struct Case {
        int entry;
        int kind;
        bool reaches;
    };
    // With station 42, entry 1 (id 12) refuses kinds 1 and 5 but takes 100 and 101, while entry 2
    // (id 42) takes kind 1 like the current playlist does.
    const Case cases[] = {
        {0, 1, true},    {0, 5, true},   {0, 100, true},   // the current playlist takes everything
        {1, 1, false},   {1, 5, false},  {1, 100, true}, {1, 101, true},
        {2, 1, true},                                     // the station's current one, remembered
    };
    for (const Case& c : cases) {
        finder->GetSourceCombo()->SetSelection(c.entry);
        reached.clear();
        SendSynchoraData(pane, c.kind, std::make_unique<CSynchoraBuffer>(wxString("x")));
        EXPECT_EQ(!reached.empty(), c.reaches) << c.entry << " " << c.kind;
    }
    finder->GetSourceCombo()->SetSelection(wxNOT_FOUND);
    reached.clear();
    // With nothing selected there is no playlist to match, and the data must be dropped without a
    // crash.
    finder->OnSynchoraData(wxCommandEvent(wxEVT_NULL, 0));
    EXPECT_TRUE(reached.empty());
}

TEST_F(SynchoraFinderTest, LinkSongTakesTheIdOutOfTheIgnoreListAndOffersTheSong)
{
    service.Answer("/Service.aspx?ServiceName=SongFetchWithLyrics&SongID=sy-Two",
                   FakeReply(200, "<NewDataSet><Song><SongID>sy-Two</SongID><SongTitle>Two</SongTitle><Copyright/>"
                                  "<Author/><CCLINumber/><Lyrics/><Notes/><ModifiedDate/><CreateDate/></Song>"
                                  "</NewDataSet>"));
    rows = {{"One", -1}, {"Two", -1}, {"Three", 5}};
    ignoreList = ",sy-One,sy-Two,sy-Three,";
    OpenInSynchora();
    finder->FindNow();
    ASSERT_EQ(finder->GetList()->GetRowCount(), 3);

    // Only a single row that is not in the library can be linked.
    const std::pair<std::vector<int>, bool> selections[] = {{{1}, true}, {{2}, false}, {{0, 1}, false}};
    for (const auto& [selected, enabled] : selections) {
        // Clears what the previous case selected, since selections in the list add up.
        for (int row = 0; row < 3; ++row)
            finder->GetList()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (int row : selected)
            finder->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        EXPECT_EQ(finder->IsCommandEnabled(kFinderCmdLinkSynchora), enabled) << selected.size();
    }

    // The row menu's item runs the command.
    finder->GetList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    // The last case left rows 0 and 1 selected, and the command needs exactly one.
    finder->GetList()->SelectRow(1);
    std::unique_ptr<wxMenu> menu = finder->BuildListMenu(finder->GetListMenuId());
    const int item = menu->FindItem("Link Song...");
    ASSERT_NE(item, wxNOT_FOUND);
    ASSERT_TRUE(menu->IsEnabled(item));
    // Menu items carry mapped ids, so the id is turned back into the finder's command before it is
    // run.
    finder->RunCommand(UnmapCommandId(item));
    // The id leaves together with one comma, so the remaining ids stay properly enclosed. It is
    // taken out even though the dialog answered Cancel.
    EXPECT_EQ(ignoreList, ",sy-One,sy-Three,");
    EXPECT_EQ(offered, std::vector<wxString>{"sy-Two"});
}

TEST_F(SynchoraFinderTest, SynchoraMenuItemsFollowTheStationAndTheList)
{
    OpenInSynchora();
    std::unique_ptr<wxMenu> menu = finder->BuildSynchoraMenu();
    // Captures the menu pointer by reference, so after the menu is rebuilt below the same helper
    // reads the new one.
    const auto enabled = [&](const char* label) {
        const int id = menu->FindItem(label);
        EXPECT_NE(id, wxNOT_FOUND) << label;
        return id != wxNOT_FOUND && menu->IsEnabled(id);
    };
    EXPECT_FALSE(enabled("View Playlist..."));
    EXPECT_FALSE(enabled("Copy Playlist Cues to Script"));
    EXPECT_TRUE(enabled("Library"));
    EXPECT_FALSE(enabled("Playlist"));

    AcceptState("42");
    rows = {{"One", -1}};
    finder->FindNow();
    // The item states are looked at on a freshly built menu, after both the station's state and
    // the rows have arrived.
    menu = finder->BuildSynchoraMenu();
    EXPECT_TRUE(enabled("View Playlist..."));
    EXPECT_TRUE(enabled("Copy Playlist Cues to Script"));
    EXPECT_TRUE(enabled("Playlist"));

    // Synchronize > Playlist searches the shown playlist again.
    fetched.clear();
    finder->RunCommand(UnmapCommandId(menu->FindItem("Playlist")));
    EXPECT_EQ(fetched, std::vector<wxString>{"current"});
}

} // namespace
