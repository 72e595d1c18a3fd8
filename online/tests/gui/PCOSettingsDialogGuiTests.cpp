// Planning Center Online Settings against a service on 127.0.0.1: the organisation's
// grid (a service type two folders deep), the stored unchecked service types and the
// finder's reload, and the reset that sends the song deck back to the library.
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/PCOSettings.h"
#include "online/RemoteCertificate.h"
#include "online/SecretStore.h"
#include "online/tests/FakeOnlineService.h"
#include "online/gui/ListSong.h"
#include "online/gui/OnlineSongSources.h"
#include "online/gui/PCOSettingsDialog.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

namespace {

// The tests open the settings dialog on this organisation, change its check boxes or its
// connection, and then look at the profile, the secret store, the deck's source list and the
// requests that reached the service. Unchecked service types travel as a list of IDs: the dialog
// collects them from the grid, OK stores them in the profile, and the deck's finder reads its
// plans again without them. Since constructing a connected dialog also fetches the organisation,
// tests that count requests clear the log after the dialog is built.
const char* const kOrganization =
    "<organization><name>Grace Church</name>"
    "<service-type-folders><service-type-folder><name>Campuses</name>"
    "<service-type-folders><service-type-folder><name>North</name>"
    "<service-types><service-type><id>30</id><name>North Sunday</name></service-type></service-types>"
    "</service-type-folder></service-type-folders>"
    "<service-types><service-type><id>12</id><name>Youth</name></service-type></service-types>"
    "</service-type-folder></service-type-folders>"
    "<service-types><service-type><id>10</id><name>Main</name></service-type></service-types>"
    "</organization>";

// The fixture starts out connected, with host, key and both tokens stored. A test that wants the
// unconnected state empties a token before it builds the dialog.
class PCOSettingsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        const std::string certificate = (dir + "/service.pem").utf8_string();
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        // The client is given the service's own certificate as its CA file, so both sides have to
        // use the file created just above.
        GetOnlineTransportOptions().caFile = certificate;
        ASSERT_TRUE(service.Start(certificate));
        SetSecretStore(std::make_unique<CFileSecretStore>(dir + "/secrets"));
        SetOnlineServicesProfile(profile.get(), nullptr);
        SetOAuthUserNameOverride("Ana");
        InstallOnlineSongSources();
        profile->WriteString("OnlineServices", "PlanningCenterHost", wxString::FromUTF8(service.Host()));
        profile->WriteString("OnlineServices", "PlanningCenterConsumerKey", "KEY");
        GetSecretStore().Store("PlanningCenterConsumerSecret", "SECRET");
        GetSecretStore().Store("Ana_Data1_1", "AT");
        GetSecretStore().Store("Ana_Data2_1", "AS");
        // The OAuth client is shared by the whole process and keeps its token, so one left by an
        // earlier test would hide what this test has in its secret store.
        PlanningCenterOAuthClient().accessToken.clear();
        service.Answer("/organization.xml", {200, kOrganization});
        // Only type 10, "Main", has a plan prepared. "Easter" in the source list therefore shows
        // that Main was included in the load.
        service.Answer("/service_types/10/plans.xml",
                       {200, "<plans><plan><plan-title>Easter</plan-title><dates>April 9</dates><id>42</id></plan></plans>"});
        service.Answer("/plans/42.xml", {200, "<plan><items></items></plan>"});
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        // The frame is really deleted only while events are processed, so this must run before the
        // profile and the firing host are taken away.
        PumpEvents(20);
        PlanningCenterOAuthClient().accessToken.clear();
        // The shared client must not keep a pointer to a window that is gone by the next test.
        PlanningCenterOAuthClient().notifyWindow = nullptr;
        GetListSongSourceFills() = ListSongSourceFills{};
        SetOAuthAuthorisationWindow(nullptr);
        SetOAuthUserNameOverride(wxString());
        SetOnlineServicesProfile(nullptr, nullptr);
        SetSecretStore(nullptr);
        GetOnlineTransportOptions() = OnlineTransportOptions();
        SetFiringHost(nullptr);
        SetControlsProfile(nullptr);
        LibraryTest::TearDown();
    }
    // The song deck's finder on Planning Center Online, its plans loaded.
    void OpenPlanningCenterDeck()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(620, 640));
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        PumpEvents(50);
        finder->SetSourceKind(FinderPlanningCenter, true);
        ASSERT_TRUE(PumpUntil([&] { return SourceLines("Easter") == 1; }, 8000));
        service.ClearRequests();
    }
    // The finder's source lines that hold the text.
    int SourceLines(const wxString& text) const
    {
        int count = 0;
        wxComboBox* combo = finder->GetSourceCombo();
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            count += combo->GetString(i).Contains(text);
        return count;
    }
    // Walks all properties, categories and nested children included, and returns the first with
    // that label. The result is null when there is none, so labels in the test organisation are
    // kept unique.
    static wxPGProperty* Find(wxPropertyGrid* grid, const wxString& label)
    {
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if ((*it)->GetLabel() == label)
                return *it;
        return nullptr;
    }
    // The organisation is read once per load, so this count tells how often the deck or a dialog
    // has loaded.
    int OrganizationRequests()
    {
        int count = 0;
        for (const SeenRequest& request : service.Requests())
            count += request.path == "/organization.xml";
        return count;
    }
    // The function reads the finder when it is called, not when it is made. In tests that open no
    // deck it simply returns null.
    std::function<CPageSongFinder*()> Deck()
    {
        return [this] { return finder; };
    }

    std::unique_ptr<CProfileFile> profile;
    CQuietFiringHost firing;
    FakeOnlineService service;
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
};

TEST_F(PCOSettingsTest, GridShowsFoldersAtAnyDepthAndWholeExcludedEntries)
{
    // "112;" contains the text "12;", so a plain text search would wrongly uncheck Youth, whose ID
    // is 12. Entries must be compared whole.
    profile->WriteString("CantaSinger", "PCOExcludedFolders", "112;");
    CPCOSettingsDialog dialog(nullptr, Deck());
    ASSERT_TRUE(dialog.IsConnected());
    EXPECT_EQ(dialog.GetConnectButton()->GetLabel(), "Reset Planning Center Online Connection");
    EXPECT_TRUE(dialog.FindWindow(CPCOSettingsDialog::IDC_REFRESH)->IsEnabled());
    wxPropertyGrid* grid = dialog.GetGrid();
    wxPGProperty* organization = Find(grid, "Grace Church");
    ASSERT_NE(organization, nullptr);
    EXPECT_TRUE(organization->IsCategory());
    wxPGProperty* campuses = Find(grid, "Campuses");
    wxPGProperty* north = Find(grid, "North");
    wxPGProperty* sunday = Find(grid, "North Sunday");
    // All three are checked before their parents are read, because a missing one would be a null
    // pointer below.
    ASSERT_TRUE(campuses && north && sunday);
    EXPECT_EQ(campuses->GetParent(), organization);
    EXPECT_EQ(north->GetParent(), campuses);
    EXPECT_EQ(sunday->GetParent(), north); // three levels below the organisation
    for (wxPGProperty* folder : {campuses, north}) {
        EXPECT_TRUE(folder->HasFlag(wxPG_PROP_READONLY));
        EXPECT_TRUE(folder->IsExpanded());
    }
    EXPECT_TRUE(sunday->GetValue().GetBool());
    // 112 leaves 12 checked.
    ASSERT_NE(Find(grid, "Youth"), nullptr);
    EXPECT_TRUE(Find(grid, "Youth")->GetValue().GetBool());
    // The list is built from the types in the grid. All three are checked and 112 is not among
    // them, so nothing is collected.
    EXPECT_EQ(dialog.CollectExcluded(), "");

    // Refresh builds the same grid again.
    dialog.OnRefresh();
    EXPECT_EQ(grid->GetPropertyByLabel("Main") != nullptr, true);
    int count = 0;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        ++count;
    // The six are Grace Church, Campuses, North, North Sunday, Youth and Main. A refresh that
    // added to the old grid instead of replacing it would give more.
    EXPECT_EQ(count, 6);
}

TEST_F(PCOSettingsTest, UncheckedTypesAreStoredInWalkOrderAndTheDeckReloadsOnce)
{
    OpenPlanningCenterDeck();
    {
        CPCOSettingsDialog dialog(nullptr, Deck());
        wxPropertyGrid* grid = dialog.GetGrid();
        // Main is unchecked first, yet the result is "30;10;": the order comes from the walk
        // through the grid, where the folders stand before Main, and not from the order of the
        // clicks.
        Find(grid, "Main")->SetValue(false);
        Find(grid, "North Sunday")->SetValue(false);
        EXPECT_EQ(dialog.CollectExcluded(), "30;10;");
        service.ClearRequests();
        // ShowModal blocks, so OK is queued beforehand and runs once the dialog's own event loop
        // is going.
        wxTheApp->CallAfter([&] { dialog.OnOK(); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(profile->GetProfileString("CantaSinger", "PCOExcludedFolders"), "30;10;");
    // The deck's plans are read again without the excluded types.
    ASSERT_TRUE(PumpUntil([&] { return OrganizationRequests() == 1; }));
    // A little more pumping lets the rest of the reload arrive, since the organisation is only its
    // first request.
    PumpEvents(50);
    // Excluding type 10 removes both its own line and its plan, while Youth, which stayed checked,
    // is still listed.
    EXPECT_EQ(SourceLines("Easter"), 0);
    EXPECT_EQ(SourceLines("Main"), 0);
    EXPECT_EQ(SourceLines("Youth"), 1);

    // OK again without a change writes and posts nothing.
    profile->WriteString("CantaSinger", "PCOExcludedFolders", "30;10;");
    service.ClearRequests();
    {
        CPCOSettingsDialog dialog(nullptr, Deck());
        // A new dialog takes its check marks from the stored list, so Main must come up unchecked.
        // Otherwise OK would have a change to store.
        ASSERT_FALSE(Find(dialog.GetGrid(), "Main")->GetValue().GetBool());
        service.ClearRequests();
        wxTheApp->CallAfter([&] { dialog.OnOK(); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    }
    PumpEvents(50);
    // A missing event cannot be waited for, so events are pumped for a while and the count must
    // still be zero.
    EXPECT_EQ(OrganizationRequests(), 0);
    EXPECT_EQ(profile->GetProfileString("CantaSinger", "PCOExcludedFolders"), "30;10;");
}

TEST_F(PCOSettingsTest, ResetSendsTheDeckBackToTheLibraryAndClearsTheList)
{
    OpenPlanningCenterDeck();
    // An exclusion is stored first, so that the reset has something to clear.
    profile->WriteString("CantaSinger", "PCOExcludedFolders", "12;");
    CPCOSettingsDialog dialog(nullptr, Deck());
    ASSERT_TRUE(dialog.IsConnected());
    // The one button does both jobs: while connected, pressing it resets the connection.
    dialog.OnConnect();
    EXPECT_FALSE(dialog.IsConnected());
    EXPECT_EQ(dialog.GetConnectButton()->GetLabel(), "Connect to Planning Center Online");
    EXPECT_FALSE(dialog.FindWindow(CPCOSettingsDialog::IDC_REFRESH)->IsEnabled());
    EXPECT_EQ(dialog.GetGrid()->GetRoot()->GetChildCount(), 0u);
    // The default "x" would come back if the entry were missing, so this checks that the entry is
    // there and empty.
    EXPECT_EQ(profile->GetProfileString("CantaSinger", "PCOExcludedFolders", "x"), "");
    // A token that was removed and one that was emptied both count as gone.
    EXPECT_EQ(GetSecretStore().Lookup("Ana_Data1_1").value_or(""), "");
    // The deck was showing Planning Center Online, which can no longer load, so the reset has to
    // move it to the library source at once, without waiting for events.
    EXPECT_EQ(finder->GetSourceKind(), FinderStandard);
}

TEST_F(PCOSettingsTest, NotConnectedShowsTheConnectStateAndAnUnreadableReplyAnEmptyGrid)
{
    // An empty token is enough to count as not connected, even with the host, the key and the
    // second token still stored.
    GetSecretStore().Store("Ana_Data1_1", "");
    CPCOSettingsDialog dialog(nullptr, Deck());
    EXPECT_FALSE(dialog.IsConnected());
    EXPECT_EQ(dialog.GetConnectButton()->GetLabel(), "Connect to Planning Center Online");
    EXPECT_FALSE(dialog.FindWindow(CPCOSettingsDialog::IDC_REFRESH)->IsEnabled());
    // Without a connection, building the dialog must not contact the service.
    EXPECT_EQ(OrganizationRequests(), 0);
    // The reply breaks off inside its first tag, so it cannot be parsed. The grid must end up
    // empty rather than partly filled.
    dialog.FillGrid("<organization");
    EXPECT_EQ(dialog.GetGrid()->GetRoot()->GetChildCount(), 0u);
}

} // namespace
