// The quick song deck's finder on the SongSelect and Planning Center Online sources,
// against a service on 127.0.0.1: result pages with "More", a library song among the
// results, the organisation's plans and a plan's rows, and a service that is not set up.
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/PlanningCenter.h"
#include "online/RemoteCertificate.h"
#include "online/SecretStore.h"
#include "online/SongFinderCommands.h"
#include "online/tests/FakeOnlineService.h"
#include "online/gui/Chapters.h"
#include "online/gui/ListSong.h"
#include "online/gui/OnlineSongSources.h"
#include "online/gui/PCOLinkSongDlg.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>

namespace {

// Each test plays one user session: a certificate-backed service gets canned replies per path,
// OpenPane builds the song deck, and SetSourceKind makes its finder load from that service.
// Replies arrive while events are pumped, so most checks stand behind a PumpUntil on the row
// count. The replies share numbers with songs put in the library by the fixture, and that is how a
// row comes to have a library record. Stored host, key and tokens must be in place before the
// source is switched, because the finder starts loading then.
std::string Page(int total, int first, int count)
{
    // The total is given apart from the rows, so one page can claim more hits than it holds:
    // Page(150, 0, 100) reports 150 and carries songs 0 to 99.
    std::string xml = "<SongSearchResults><TotalResults>" + std::to_string(total) + "</TotalResults><Results>";
    // Song 0 alone is "Amazing Grace" and gets number 1000, the number in the library song's ID
    // "SS-1000". Song 1 gets 1001, which no library song has.
    for (int i = first; i < first + count; ++i)
        xml += "<Result><HasLyrics>true</HasLyrics><Authors><Author>A</Author></Authors><Title>" +
               std::string(i == 0 ? "Amazing Grace" : "Song " + std::to_string(i)) + "</Title><SongNumber>" +
               std::to_string(1000 + i) + "</SongNumber><ID>id" + std::to_string(i) + "</ID></Result>";
    return xml + "</Results></SongSearchResults>";
}

// Holds everything one session needs. The finder, its transport and the OAuth code read
// process-wide settings, so whatever SetUp puts in place is taken out again in TearDown.
class OnlineSourcesTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Messages are recorded instead of stopping the test; the tests read them back through
        // Shown().
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        libraryRecord = InsertSongRecord("SS-1000", "Amazing Grace", "", "", "", "", "", 0, 0, 0, "");
        linkedRecord = InsertSongRecord("L-1", "Linked Song", "", "", "", "", "", 0, 0, 0, "");
        // The link is stored as the bare number. The finder shows the same song as "PCO-5307".
        SetSongPCOSongId(linkedRecord, "5307");

        const std::string certificate = (dir + "/service.pem").utf8_string();
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        GetOnlineTransportOptions().caFile = certificate;
        ASSERT_TRUE(service.Start(certificate));
        SetSecretStore(std::make_unique<CFileSecretStore>(dir + "/secrets"));
        SetOnlineServicesProfile(profile.get(), nullptr);
        // The names of the stored tokens begin with the user name, so it is fixed here to match
        // the "Ana_Data1" and "Ana_Data2" entries that SetUpService writes.
        SetOAuthUserNameOverride("Ana");
        InstallOnlineSongSources();
    }
    // The order matters: the window goes first, while the profile, the secret store and the firing
    // host it may still use are in place.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        // Destroy on a frame only schedules the deletion, which happens when events are next
        // processed. Without this the windows would outlive the settings cleared below.
        PumpEvents(20);
        GetListSongSourceFills() = ListSongSourceFills{};
        SetOAuthAuthorisationWindow(nullptr);
        SetOAuthUserNameOverride(wxString());
        SetOnlineServicesProfile(nullptr, nullptr);
        SetSecretStore(nullptr);
        GetOnlineTransportOptions() = OnlineTransportOptions();
        SetFiringHost(nullptr);
        // The controls hold a plain pointer to the profile, which dies with the fixture, so the
        // pointer must be cleared first.
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    // Stores what makes a service count as set up. With "PlanningCenter" and "_1" it writes
    // PlanningCenterHost and PlanningCenterConsumerKey to the profile, and
    // PlanningCenterConsumerSecret, Ana_Data1_1 and Ana_Data2_1 to the secret store. SongSelect
    // passes an empty token suffix, so its tokens are plain Ana_Data1 and Ana_Data2.
    void SetUpService(const char* prefix, const char* token)
    {
        profile->WriteString("OnlineServices", wxString(prefix) + "Host", wxString::FromUTF8(service.Host()));
        profile->WriteString("OnlineServices", wxString(prefix) + "ConsumerKey", "KEY");
        GetSecretStore().Store(wxString(prefix) + "ConsumerSecret", "SECRET");
        GetSecretStore().Store(wxString("Ana_Data1") + token, "AT");
        GetSecretStore().Store(wxString("Ana_Data2") + token, "AS");
    }
    // The finder is fetched only after OnInitialUpdate, and the events pumped at the end let the
    // pane settle before a test switches the source. Replies and stored settings should be ready
    // before this is called.
    void OpenPane()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(620, 640));
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        PumpEvents(50);
    }

    std::unique_ptr<CProfileFile> profile;
    CQuietFiringHost firing;
    FakeOnlineService service;
    // wxWidgets owns the windows. TearDown destroys the frame, which takes the pane and the finder
    // with it, so these pointers are never deleted here.
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
    int libraryRecord = 0;
    int linkedRecord = 0;
};

TEST_F(OnlineSourcesTest, SongSelectPagesWithMore)
{
    SetUpService("SongSelect", "");
    // 100 rows out of a total of 150 leave 50 to fetch, which is why the More button must be
    // showing after the first search.
    service.Answer("/v1/songs/find/", {200, Page(150, 0, 100)});
    OpenPane();
    finder->SetSourceKind(FinderSongSelect, true);
    ASSERT_EQ(finder->GetSourceKind(), FinderSongSelect);
    EXPECT_EQ(finder->GetList()->GetColumnCount(), 5);
    ASSERT_EQ(finder->GetSourceCombo()->GetCount(), 1u);

    finder->GetSearchBox()->SetValue("grace");
    // The search text lives both in the box and in a text shared between search boxes, so both are
    // set to the same word before the search runs.
    CSearchComboBox::SharedSearchText() = "grace";
    finder->OnToolBarSearch(1);
    ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 100; }));
    EXPECT_TRUE(finder->GetMoreButton()->IsShown());
    CListSong* list = finder->GetList();
    const int row = list->FindRow("Amazing Grace", "SS-1000");
    ASSERT_GE(row, 0);
    // The online result is tied to the library by its number: result 1000 becomes "SS-1000", the
    // ID inserted in SetUp, so the row carries that record.
    EXPECT_EQ(list->GetEntry(row)->Record, libraryRecord);
    EXPECT_EQ(list->GetEntry(row)->Image, ImageInLibrary);

    // One row chosen with the keys: a library song gives the library menu, a song the
    // library lacks clears the section preview and gives the online menu.
    list->SelectRow(row);
    // The section preview follows the selection through the event loop, so the test waits until it
    // reports the chosen row before looking at the menu.
    ASSERT_TRUE(PumpUntil([&] { return finder->GetSectionsRow() == row; }));
    EXPECT_EQ(finder->GetListMenuId(), kFinderMenuFound);
    const int online = list->FindRow("Song 1", "SS-1001");
    ASSERT_GE(online, 0);
    // A record of zero or less means that the library has no such song.
    EXPECT_LE(list->GetEntry(online)->Record, 0);
    // The library row is deselected first, so that exactly one row is selected when the preview
    // and the menu are worked out.
    list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    list->SelectRow(online);
    ASSERT_TRUE(PumpUntil([&] { return finder->GetSectionsRow() == online; }));
    EXPECT_EQ(finder->GetSections()->GetTileCount(), 0);
    EXPECT_EQ(finder->GetListMenuId(), kFinderMenuOnline);

    // This replaces the reply on the same path and must come before the click. It holds songs 100
    // to 149, so the list grows to 150, equal to the total, and More disappears.
    service.Answer("/v1/songs/find/", {200, Page(150, 100, 50)});
    // The click is built by hand and handed to the button's own handler, so the test goes through
    // the same event binding as a mouse click.
    wxCommandEvent click(wxEVT_BUTTON, finder->GetMoreButton()->GetId());
    click.SetEventObject(finder->GetMoreButton());
    finder->GetMoreButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return list->GetRowCount() == 150; }));
    EXPECT_FALSE(finder->GetMoreButton()->IsShown());
    const auto requests = service.Requests();
    // One request per page. The second asks for start=100, the number of rows already in the list,
    // so no song is fetched twice.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].query.find("&start=100"), std::string::npos);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

// The organisation's one plan: a linked song, a plain item and a song the library lacks.
void AnswerEasterPlan(FakeOnlineService& service)
{
    // The replies form a chain that the finder walks: service type 3 gives the plans path, the
    // plan gives the items path, and each song ID gives a song path.
    service.Answer("/organization.xml",
                   {200, "<organization><service-types><service-type><id>3</id><name>Main</name></service-type>"
                         "</service-types></organization>"});
    // The plan's ID is written 0042 while the items are answered under /plans/42.xml, so the plan
    // only fills if the leading zeros are dropped from the request.
    service.Answer("/service_types/3/plans.xml",
                   {200, "<plans><plan><plan-title>Easter</plan-title><dates>April 9</dates><id>0042</id></plan></plans>"});
    service.Answer("/plans/42.xml", {200, "<plan><items><item><song-id>5307</song-id></item><item><title>Welcome</title>"
                                          "</item><item><song-id>9</song-id><arrangement-id>77</arrangement-id></item>"
                                          "</items></plan>"});
    service.Answer("/songs/5307.xml", {200, "<song><title>Linked Song</title></song>"});
    // The CCLI number 1000 has the same digits as the library's "SS-1000", yet the tests expect
    // this row to have no library record: a plan song is matched by its stored link.
    service.Answer("/songs/9.xml", {200, "<song><title>Free</title><author>B</author><ccli-id>1000</ccli-id></song>"});
}

TEST_F(OnlineSourcesTest, PlanningCenterPlansAndRows)
{
    SetUpService("PlanningCenter", "_1");
    AnswerEasterPlan(service);
    OpenPane();
    finder->SetSourceKind(FinderPlanningCenter, true);
    ASSERT_EQ(finder->GetSourceKind(), FinderPlanningCenter);
    // Nobody picks a plan here; switching the source is enough to load the organisation, its plans
    // and the rows of a plan.
    ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 3; }));
    wxComboBox* sources = finder->GetSourceCombo();
    ASSERT_EQ(sources->GetCount(), 2u);
    EXPECT_EQ(sources->GetString(0), "Main");
    // Service types and plans share one combo. The plan's line is made of a star, its title and
    // its dates, and it is the line selected after loading.
    EXPECT_EQ(sources->GetString(1), "*Easter April 9");
    EXPECT_EQ(sources->GetSelection(), 1);
    CListSong* list = finder->GetList();
    EXPECT_EQ(list->GetEntry(0)->SongID, "PCO-5307");
    // Song 5307 finds its record through the link stored in SetUp, not through its title.
    EXPECT_EQ(list->GetEntry(0)->Record, linkedRecord);
    EXPECT_EQ(list->GetEntry(1)->Image, ImagePlanItem);
    EXPECT_EQ(list->GetEntry(2)->Online().Authors, "B");

    // "Add Song to Song Library" needs a plan song that the library lacks.
    const std::pair<int, bool> rows[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& [row, enabled] : rows) {
        // Each round clears the whole selection first, because the command state depends on which
        // rows are selected and a row left over from the last round would change the answer.
        for (int i = 0; i < list->GetRowCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        list->SelectRow(row);
        EXPECT_EQ(finder->IsCommandEnabled(kFinderCmdAddToLibrary), enabled) << row;
    }
}

// Unlinking changes the library only, so the row must stay in the plan and merely lose its record.
TEST_F(OnlineSourcesTest, UnlinkSongReloadsThePlanWithTheRowSelected)
{
    SetUpService("PlanningCenter", "_1");
    AnswerEasterPlan(service);
    OpenPane();
    finder->SetSourceKind(FinderPlanningCenter, true);
    CListSong* list = finder->GetList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetRowCount() == 3; }));
    list->SelectRow(0);
    ASSERT_TRUE(finder->IsCommandEnabled(kFinderCmdUnlinkPco));
    finder->RunCommand(kFinderCmdUnlinkPco);
    // Nothing is pumped between the command and these checks, so both the unlinking and the reload
    // of the three rows have to be finished when RunCommand returns.
    EXPECT_EQ(GetSongPCOSongId(linkedRecord), "");
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetEntry(0)->SongID, "PCO-5307");
    EXPECT_LE(list->GetEntry(0)->Record, 0);
    // The reload fills the list anew, so the selection has to be put back: row 0 again, and no
    // other row with it.
    EXPECT_EQ(list->GetFirstSelected(), 0);
    EXPECT_EQ(list->GetSelectedRowCount(), 1);
}

TEST_F(OnlineSourcesTest, LinkingAPlanSongReloadsThePlanWithTheSongInTheLibrary)
{
    SetUpService("PlanningCenter", "_1");
    AnswerEasterPlan(service);
    // A chord line, "G D", stands above the words here, so the lyrics handed to the dialog show
    // whether chords are left out.
    service.Answer("/arrangements/77.xml", {200, "<arrangement><chord-chart>G D\nFree words\n</chord-chart></arrangement>"});
    OpenPane();
    finder->SetSourceKind(FinderPlanningCenter, true);
    CListSong* list = finder->GetList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetRowCount() == 3; }));
    EXPECT_LE(list->GetEntry(2)->Record, 0);
    CLyricItem song;
    song.SongTitle = "Free Indeed";
    song.SetTitle(song.SongTitle);
    song.SongID = "U-1";
    // The song needs the stanza in Content and a slide of the same type and number in Slides,
    // which is the play order.
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Free words";
    song.Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.Text = stanza.Text;
    song.Slides.Add(slide);
    ASSERT_TRUE(SaveSongToLibrary(song, true));
    const int freeRecord = FindSongRecord("Free Indeed", "U-1");

    wxString lyrics, ccli;
    // The answer must exist before LinkPlanSong, which does not return until its dialog closes.
    // The callback runs while the dialog is open and plays the user's part, with OnLink closing
    // it.
    CModalAnswer answer([&](wxDialog* opened) {
        auto* link = static_cast<CPCOLinkSongDlg*>(opened);
        lyrics = link->lyrics;
        ccli = link->ccliNumber;
        CListSong* library = link->GetFinder()->GetList();
        // An empty search is run first, so that finding the song does not depend on what the
        // dialog searched for when it opened.
        link->GetFinder()->Search(wxString(), wxString(), false);
        const int row = library->FindRow("Free Indeed", "U-1");
        library->SelectRow(row);
        link->LoadSelectedSong();
        link->OnLink();
    });
    finder->LinkPlanSong(2);
    EXPECT_EQ(answer.shown, 1);
    // Title and author come from the song reply, then a blank line, then the chart without its
    // chord line: "Free", "B", "", "Free words".
    EXPECT_EQ(lyrics, "Free\nB\n\nFree words\n");
    EXPECT_EQ(ccli, "1000");
    EXPECT_EQ(GetSongPCOSongId(freeRecord), "9");
    ASSERT_EQ(list->GetRowCount(), 3);
    // The row that had no record before now points at "Free Indeed", although the plan calls the
    // song "Free": the link decides, not the title.
    EXPECT_EQ(list->GetEntry(2)->Record, freeRecord);
    EXPECT_EQ(list->GetFirstSelected(), 2);
}

TEST_F(OnlineSourcesTest, ServiceThatIsNotSetUpSendsNothing)
{
    // SetUpService is left out on purpose, so neither host, key nor tokens are stored. The finder
    // must stop at the message before any connection is made.
    OpenPane();
    finder->SetSourceKind(FinderPlanningCenter, true);
    ASSERT_TRUE(PumpUntil([&] { return !MessageBoxTestMode::Shown().empty(); }));
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("Planning Center Online is not set up on this computer."));
    EXPECT_TRUE(service.Requests().empty());
}

} // namespace
