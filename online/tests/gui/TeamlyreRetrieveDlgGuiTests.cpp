// The Retrieve Teamlyre Set Lists dialog against a fake planning service on 127.0.0.1:
// the buttons following the credentials, the groups and the ticked rows; the group and
// team filters; Cancel restoring the settings; Retrieve handing back the ticked sets.
#include "controls/gui/ControlHooks.h"
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "online/gui/TeamlyreRetrieveDlg.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

// Picks one value out of a form-encoded body, without decoding it. In "f=setListing&group_id=4",
// "group_id" is found at 13, so the search moves to the "&" at 12; the "=" is at 21 and the value
// "4" starts at 22.
std::string Field(const std::string& body, const std::string& name)
{
    const std::string key = name + "=";
    size_t at = body.find(key);
    // A hit that is not at the very start may be the tail of a longer name, as "id=" is in
    // "group_id=4", so there the name must follow an "&".
    if (at != 0)
        at = body.find("&" + key);
    if (at == std::string::npos)
        return "<none>";
    at = body.find('=', at) + 1;
    // For the last field the inner find returns npos; the count is then far too large, and substr
    // cuts it off at the end of the body.
    return body.substr(at, body.find('&', at) - at);
}

// Builds the service's XML answer. The status text goes inside the Status element next to the
// code, as the count of sets found needs, while the payload follows that element.
std::string Reply(int code, const std::string& payload = std::string(), const std::string& status = std::string())
{
    return "<Response><Status><code>" + std::to_string(code) + "</code>" + status + "</Status>" + payload +
           "</Response>";
}

// Runs the dialog against a local HTTPS service that answers from the fixture's own data. The
// groups decide what the dialog can offer, and the recorded listings show which requests it made.
class TeamlyreRetrieveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        const std::string certificate = testsupport::MakeTempDir("tlcert") + "/service.pem";
        wxString error;
        // The certificate must exist before the service starts with it, and it must name
        // 127.0.0.1. The same file is then given to the client as its CA file, so the self-made
        // certificate passes verification.
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        ASSERT_TRUE(service.Start(certificate));
        GetOnlineTransportOptions().caFile = certificate;
        settings.m_url = service.Host();
        settings.m_userName = "leader";
        settings.m_password = "secret";
        service.AnswerWith([this](const SeenRequest& request) {
            const std::string function = Field(request.body, "f");
            // The password is checked before the function, so a wrong one gets code 201 whatever
            // was asked for.
            if (Field(request.body, "password") != "secret")
                return FakeReply{200, Reply(201)};
            if (function == "checkCredentials")
                return FakeReply{200, Reply(1)};
            if (function == "groupListing")
                return FakeReply{200, Reply(1, groups)};
            if (function == "setListing") {
                // The lock guards the list of requests, which is filled here while requests are
                // answered and read by the tests through Listings.
                std::lock_guard lock(mutex);
                listings.push_back(Field(request.body, "group_id") + "/" + Field(request.body, "team_id"));
                std::string sets;
                // Sets are returned just for group 4 asked without a team. The further request for
                // team 8 then adds nothing, so a full refresh gives exactly five rows; of these,
                // set 2 belongs to team 8 and the others to team 0.
                if (Field(request.body, "team_id") == "<none>" && Field(request.body, "group_id") == "4")
                    for (int id = 1; id <= 5; ++id)
                        sets += "<Set id=\"" + std::to_string(id) + "\"><name>Set " + std::to_string(id) +
                                "</name><groupId>4</groupId><teamId>" + (id == 2 ? "8" : "0") +
                                "</teamId><author>A</author><createDate>c</createDate><modifiedDate>m"
                                "</modifiedDate></Set>";
                return FakeReply{200, Reply(1, sets, "<found>" + std::string(sets.empty() ? "0" : "5") + "</found>")};
            }
            return FakeReply{200, Reply(303)};
        });
    }
    void TearDown() override
    {
        PumpEvents(20);
        service.Stop();
        // The transport options are global; resetting them keeps this test's CA file from being
        // used by later tests.
        GetOnlineTransportOptions() = OnlineTransportOptions();
        MessageBoxTestMode::Clear();
    }
    // SetData has to come before InitForm, which uses the credentials to fetch the groups. The
    // dialog works on the fixture's settings themselves, so edits show up in them at once, while
    // the sets and groups are kept in a copy.
    std::unique_ptr<CTeamlyreRetrieveDlg> Open()
    {
        auto dialog = std::make_unique<CTeamlyreRetrieveDlg>(nullptr);
        dialog->SetData(settings, data);
        dialog->InitForm();
        return dialog;
    }
    static bool Enabled(CTeamlyreRetrieveDlg& dialog, int id) { return dialog.FindWindow(id)->IsEnabled(); }
    static void Tick(CTeamlyreRetrieveDlg& dialog, unsigned row)
    {
        // Column 0 holds the check mark. Setting it from code is not a click by the user, so the
        // buttons are brought up to date by hand.
        dialog.GetReport()->SetToggleValue(true, row, 0);
        dialog.UpdateControls(true);
    }
    std::vector<std::string> Listings()
    {
        std::lock_guard lock(mutex);
        return listings;
    }

    FakeOnlineService service;
    CTeamlyreSettings settings;
    CTeamlyreData data;
    // The service reads this at the time of each request, so a test that wants other groups must
    // change it before Open.
    std::string groups = "<Group id=\"4\"><groupName>Music</groupName><Team id=\"8\"><teamName>Band</teamName></Team>"
                         "</Group>";
    std::mutex mutex;
    std::vector<std::string> listings;
};

TEST_F(TeamlyreRetrieveTest, ButtonsFollowCredentialsGroupsAndTickedRows)
{
    auto dialog = Open();
    ASSERT_EQ(dialog->GetDataCopy()->m_groups.size(), 1u);
    // One group from the service plus the leading "(all)" entry makes two.
    EXPECT_EQ(dialog->GetGroupFilter()->GetCount(), 2u);   // (all) and Music
    EXPECT_EQ(dialog->GetGroupFilter()->GetString(0), "(all)");
    EXPECT_EQ(dialog->GetTeamFilter()->GetString(0), "(none)");
    EXPECT_TRUE(Enabled(*dialog, IDC_TL_REFRESH));
    EXPECT_TRUE(Enabled(*dialog, IDC_TL_SET_REPORT));
    EXPECT_FALSE(Enabled(*dialog, wxID_OK));
    // Seven columns, each sortable and of fixed width; the check column is headed by a
    // picture.
    ASSERT_EQ(dialog->GetReport()->GetColumnCount(), 7u);
    EXPECT_TRUE(dialog->GetReport()->GetColumn(0)->GetBitmap().IsOk());
    // The report lies below the login row, not over it.
    EXPECT_GT(dialog->GetReport()->GetScreenRect().GetTop(),
              dialog->FindWindow(IDC_TL_REFRESH)->GetScreenRect().GetBottom());
    for (unsigned column = 0; column < 7; ++column) {
        EXPECT_TRUE(dialog->GetReport()->GetColumn(column)->IsSortable()) << column;
        EXPECT_FALSE(dialog->GetReport()->GetColumn(column)->IsResizeable()) << column;
    }

    dialog->OnRefresh();
    ASSERT_EQ(dialog->GetReport()->GetItemCount(), 5u);
    EXPECT_EQ(dialog->GetReport()->GetTextValue(1, 1), "Set 2");
    // The service sends IDs, and the report must show names: group 4 becomes "Music" and team 8
    // "Band". Team 0 has no name, so the first row's team cell stays empty.
    EXPECT_EQ(dialog->GetReport()->GetTextValue(1, 2), "Music");
    EXPECT_EQ(dialog->GetReport()->GetTextValue(1, 3), "Band");
    EXPECT_EQ(dialog->GetReport()->GetTextValue(0, 3), "");
    EXPECT_FALSE(Enabled(*dialog, wxID_OK));
    Tick(*dialog, 3);
    EXPECT_TRUE(Enabled(*dialog, wxID_OK));
    // Taking the single tick away again must disable Retrieve, so the button depends on the
    // present ticks and not on a tick having been made once.
    dialog->GetReport()->SetToggleValue(false, 3, 0);
    dialog->UpdateControls(true);
    EXPECT_FALSE(Enabled(*dialog, wxID_OK));

    // An empty password disables everything.
    static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_TL_PASSWORD))->SetValue("");
    EXPECT_FALSE(Enabled(*dialog, IDC_TL_REFRESH));
    EXPECT_FALSE(Enabled(*dialog, IDC_TL_SET_REPORT));
    EXPECT_FALSE(Enabled(*dialog, wxID_OK));
}

// Shown, the group box "Select sets" frames the report: the box lies below the login row,
// its label above the report, the report inside the box.
TEST_F(TeamlyreRetrieveTest, TheSelectSetsBoxFramesTheReportBelowTheLoginRow)
{
    auto dialog = Open();
    dialog->Show();
    // Positions mean little until the window is on screen and laid out, so the test waits for that
    // and then lets the remaining events run.
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    PumpEvents(100);
    auto* box = dynamic_cast<wxStaticBox*>(dialog->FindWindow(IDC_TL_SELECT_SETS));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Select sets");
    EXPECT_TRUE(box->IsShownOnScreen());
    // Both rectangles are taken in screen coordinates, so they can be compared even if the two
    // windows have different parents.
    const wxRect boxRect = box->GetScreenRect();
    const wxRect report = dialog->GetReport()->GetScreenRect();
    EXPECT_GE(boxRect.GetTop(), dialog->FindWindow(IDC_TL_REFRESH)->GetScreenRect().GetBottom());
    EXPECT_TRUE(boxRect.Contains(report)) << "box " << boxRect.x << "," << boxRect.y << " " << boxRect.width << "x"
                                          << boxRect.height << ", report " << report.x << "," << report.y << " "
                                          << report.width << "x" << report.height;
    // The label's line stays clear of the report.
    EXPECT_GE(report.GetTop() - boxRect.GetTop(), box->GetCharHeight());
}

TEST_F(TeamlyreRetrieveTest, WithCredentialsButNoGroupsOnlyRefreshIsEnabled)
{
    // Emptied before Open because the dialog fetches the groups while it is being set up. The
    // login still succeeds, which is why Refresh stays enabled.
    groups.clear();
    auto dialog = Open();
    EXPECT_TRUE(Enabled(*dialog, IDC_TL_REFRESH));
    EXPECT_FALSE(Enabled(*dialog, IDC_TL_SET_REPORT));
    EXPECT_FALSE(Enabled(*dialog, wxID_OK));
}

TEST_F(TeamlyreRetrieveTest, TheFiltersChooseTheListings)
{
    auto dialog = Open();
    dialog->OnRefresh();   // (all) groups, (all) teams: the group alone, then each team
    // The order matters as well: the group without a team comes first, then its one team.
    EXPECT_EQ(Listings(), (std::vector<std::string>{"4/<none>", "4/8"}));

    // Forgets the first refresh, so the next comparison sees the second one alone.
    listings.clear();
    // Selecting an entry from code sends no event in wxWidgets, so the change handler has to be
    // called by hand here and for the team below.
    dialog->GetGroupFilter()->SetSelection(1);
    dialog->OnGroupChanged();
    EXPECT_EQ(dialog->GetChosenGroup(), 4);
    EXPECT_EQ(dialog->GetTeamFilter()->GetCount(), 3u);   // (none), (all), Band
    dialog->GetTeamFilter()->SetSelection(0);
    dialog->OnTeamChanged();
    // Inside the dialog "(none)" is -1, but the request must carry team 0, as the listing below
    // shows.
    EXPECT_EQ(dialog->GetChosenTeam(), -1);
    dialog->OnRefresh();   // "(none)": team 0
    EXPECT_EQ(Listings(), (std::vector<std::string>{"4/0"}));
}

TEST_F(TeamlyreRetrieveTest, CancelRestoresTheLoginValues)
{
    auto dialog = Open();
    static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_TL_USER_NAME))->SetValue("someone");
    static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_TL_PASSWORD))->SetValue("typed");
    static_cast<wxCheckBox*>(dialog->FindWindow(IDC_TL_SAVE_PASSWORD))->SetValue(false);
    // Setting the check box from code sends no event, so this call makes the dialog read its
    // controls into the settings.
    dialog->UpdateControls(true);
    // Shows that the typed password had really reached the settings; without this, the check after
    // Cancel could pass with nothing to restore.
    EXPECT_EQ(settings.GetPassword(), "typed");
    dialog->OnCancelButton();
    EXPECT_EQ(settings.GetUserName(), "leader");
    EXPECT_EQ(settings.GetPassword(), "secret");
    EXPECT_EQ(settings.m_savePassword, 1);
}

TEST_F(TeamlyreRetrieveTest, RetrieveHandsBackTheTickedSets)
{
    CTeamlyreSet old;
    // A set held before the dialog opened. It must be missing from the result, since the retrieved
    // sets replace the old ones.
    old.m_setId = 99;
    data.m_sets.push_back(old);
    auto dialog = Open();
    dialog->OnRefresh();
    ASSERT_EQ(dialog->GetReport()->GetItemCount(), 5u);
    // Rows count from 0 and the IDs from 1, so ticking rows 1 and 4 must hand back sets 2 and 5.
    Tick(*dialog, 1);
    Tick(*dialog, 4);
    CModalAnswer answer([&](wxDialog* opened) { static_cast<CTeamlyreRetrieveDlg*>(opened)->OnRetrieve(); });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    CTeamlyreData out;
    ASSERT_TRUE(dialog->GetData(settings, out));
    ASSERT_EQ(out.m_sets.size(), 2u);
    EXPECT_EQ(out.m_sets[0].m_setId, 2);
    EXPECT_EQ(out.m_sets[1].m_setId, 5);
    EXPECT_EQ(out.m_groups.size(), 1u);

    // A wrong password keeps the dialog open and empties the password.
    settings.m_password = "wrong";
    auto second = Open();
    second->OnRetrieve();
    EXPECT_TRUE(static_cast<wxTextCtrl*>(second->FindWindow(IDC_TL_PASSWORD))->GetValue().empty());
    EXPECT_TRUE(settings.GetPassword().empty());
}

// The dialog opens where it was when it closed last, by Retrieve or by Cancel.
TEST_F(TeamlyreRetrieveTest, ItOpensWhereItWasLeft)
{
    CProfileFile profile(wxString::FromUTF8(testsupport::MakeTempDir("tlplace")) + "/settings.ini");
    // The placement is stored in this profile, so it has to be registered before the first dialog
    // opens and must stay so until the second has been shown.
    SetControlsProfile(&profile);
    wxRect left;
    {
        auto dialog = Open();
        CModalAnswer answer([&](wxDialog* opened) {
            // The move and the growth are odd amounts, so that the new rectangle is unlikely to
            // match the place where the dialog would open by default.
            opened->SetSize(wxRect(opened->GetRect().GetPosition() + wxPoint(37, 23), opened->GetSize() + wxSize(40, 30)));
            // Read back rather than computed, because the window system may adjust the requested
            // rectangle.
            left = opened->GetRect();
            static_cast<CTeamlyreRetrieveDlg*>(opened)->OnCancelButton();
        });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    }
    wxRect seen;
    {
        // A new dialog object, so the position can have come from the profile and not from the old
        // window.
        auto dialog = Open();
        CModalAnswer answer([&](wxDialog* opened) {
            seen = opened->GetRect();
            opened->EndModal(wxID_CANCEL);
        });
        dialog->ShowModal();
    }
    EXPECT_EQ(seen, left);
    EXPECT_FALSE(profile.GetProfileString("TLRetrieveDialog", "Placement").empty());
    // The profile is a local object, so it is detached before it is destroyed.
    SetControlsProfile(nullptr);
}

} // namespace
