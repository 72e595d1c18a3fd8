// The Remote Apps page driven through its controls: the address shown for the ports and
// HTTPS, an empty presenter password refused, a changed password restarting the server
// (and stored only as its hash), unchanged settings never restarting, and restoring the
// defaults.
#include "app/AppOptions.h"
#include "app/PasswordHash.h"
#include "app/gui/RemotesPage.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

// Exercises a settings page that edits a working copy of the options while the live ones stay as
// they are until OnApply succeeds. The fixture makes both copies equal, with the server and
// presenter on and "stage" as the hashed presenter password, and counts restarts through a
// callback. Tests change controls found by id, then compare the shown address, the live options
// and the restart count. The live options are process-wide, so the fixture resets their remote
// group before and after each test.
template <class T>
T* Ctrl(wxWindow* parent, int id)
{
    // The cast gives null both for a missing control and for one of another type, so either case
    // is reported with the id.
    auto* control = dynamic_cast<T*>(parent->FindWindow(SettingsControlId(id)));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void SetCheck(wxCheckBox* box, bool on)
{
    // SetValue on a check box sends no event, so the click's event is built by hand. Without it
    // the page's handler would not run and the address would stay as it was.
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->ProcessWindowEvent(event);
}

class RemotesPageTest : public ::testing::Test {
protected:
    RemotesPageTest()
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        CAppOptions& live = GetAppOptions();
        live.SetDefaults(OPTGROUP_REMOTES);
        live.ServerOn = 1;
        live.Presenter = 1;
        live.PresenterPassword = MakePasswordHash("stage");
        // Copied only after the live options are filled in, so the two start equal and applying an
        // untouched page counts as no change.
        working = std::make_unique<CAppOptions>(live);
        frame = new wxFrame(nullptr, wxID_ANY, "remotes");
        page = new CPageSettingsRemotes(frame);
        page->SetOptions(working.get());
        page->SetRestartServer([this] { ++restarts; });
        // Init fills the controls from the options, so it comes after SetOptions.
        page->Init();
    }
    ~RemotesPageTest() override
    {
        // The page is a child of the frame and goes with it, so it is not deleted separately.
        frame->Destroy();
        GetAppOptions().SetDefaults(OPTGROUP_REMOTES);
    }
    wxString Url() { return Ctrl<wxTextCtrl>(page, IDC_REMOTES_URL)->GetValue(); }

    std::unique_ptr<CAppOptions> working;
    wxFrame* frame = nullptr;
    CPageSettingsRemotes* page = nullptr;
    int restarts = 0;
};

TEST(RemoteUrl, PortsAndSchemes)
{
    // The port is left out only when it is the scheme's own: 443 for https, 80 for http. Port 80
    // under https is therefore written out.
    EXPECT_EQ(MakeRemoteUrl(true, true, 443, "10.0.0.5"), "https://10.0.0.5");
    EXPECT_EQ(MakeRemoteUrl(true, false, 80, "10.0.0.5"), "http://10.0.0.5");
    EXPECT_EQ(MakeRemoteUrl(true, false, 8080, "10.0.0.5"), "http://10.0.0.5:8080");
    EXPECT_EQ(MakeRemoteUrl(true, true, 80, "10.0.0.5"), "https://10.0.0.5:80");
    EXPECT_EQ(MakeRemoteUrl(false, false, 8080, "10.0.0.5"), "");
    EXPECT_FALSE(FirstNetworkAddress().StartsWith("127.0.1."));
}

TEST_F(RemotesPageTest, TheAddressFollowsPortAndHttps)
{
    const wxString address = FirstNetworkAddress();
    EXPECT_EQ(Url(), "http://" + address + ":8080");   // a new installation's port
    // Unlike a check box, a text control sends its change event from SetValue, so the address has
    // followed by the next line.
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_PORT)->SetValue("80");
    EXPECT_EQ(Url(), "http://" + address);
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_PORT)->SetValue("443");
    SetCheck(Ctrl<wxCheckBox>(page, IDC_REMOTES_SSL), true);
    EXPECT_EQ(Url(), "https://" + address);
    EXPECT_TRUE(Ctrl<wxCheckBox>(page, IDC_REMOTES_SSL)->IsShown());
    EXPECT_TRUE(Ctrl<wxTextCtrl>(page, IDC_REMOTES_URL)->IsShown());
}

TEST_F(RemotesPageTest, AnEmptyPresenterPasswordIsRefused)
{
    // Both copies are cleared and the page is loaded again, because a stored hash would make a
    // blank field acceptable.
    GetAppOptions().PresenterPassword.clear();
    working->PresenterPassword.clear();
    page->Init();
    EXPECT_FALSE(page->OnApply());
    // ASSERT stops the test here if no box was recorded, which keeps the index on the next line
    // valid.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Presenter password could not be empty");
    EXPECT_EQ(restarts, 0);
    // Typed, it is taken and kept only as its hash.
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_PRESENTER_PASSWORD)->SetValue("front row");
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(IsPasswordHash(GetAppOptions().PresenterPassword));
    EXPECT_TRUE(CheckPassword(GetAppOptions().PresenterPassword, "front row"));
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_REMOTES_PRESENTER_PASSWORD)->GetValue(), "");
}

TEST_F(RemotesPageTest, AViewerPasswordChangeRestartsUnchangedSettingsDoNot)
{
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_REMOTES_PRESENTER_PASSWORD)->GetValue(), "");   // the hash is never shown
    // A blank field beside a stored hash means the password is unchanged, so applying succeeds
    // without a restart.
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(restarts, 0);
    // Retyping the stored password must be recognised as no change, although the page holds only
    // its hash.
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_PRESENTER_PASSWORD)->SetValue("stage");   // the same password again
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(restarts, 0);
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_VIEWER_PASSWORD)->SetValue("pews");
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(CheckPassword(GetAppOptions().ViewerPassword, "pews"));
    // Changing the viewer password must leave the presenter's hash valid, even though the
    // presenter field was blank when applied.
    EXPECT_TRUE(CheckPassword(GetAppOptions().PresenterPassword, "stage"));
}

TEST_F(RemotesPageTest, APortOutsideTheRangeIsRefused)
{
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_PORT)->SetValue("0");
    EXPECT_FALSE(page->ValidatePage());
    EXPECT_FALSE(page->OnApply());
    EXPECT_EQ(restarts, 0);
    // 65535 is the highest TCP port number, so the upper bound itself must be accepted.
    Ctrl<wxTextCtrl>(page, IDC_REMOTES_PORT)->SetValue("65535");
    EXPECT_TRUE(page->ValidatePage());
}

TEST_F(RemotesPageTest, RestoreDefaultsMarksModifiedWithoutApplying)
{
    page->RestoreDefaults();
    EXPECT_FALSE(Ctrl<wxCheckBox>(page, IDC_REMOTES_SERVER)->GetValue());
    EXPECT_FALSE(Ctrl<wxCheckBox>(page, IDC_REMOTES_PRESENTER)->GetValue());
    EXPECT_FALSE(Ctrl<wxCheckBox>(page, IDC_REMOTES_SSL)->GetValue());
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_REMOTES_PORT)->GetValue(), "8080");
    // The defaults reach the working copy at once, dropping the "stage" hash from it.
    EXPECT_TRUE(working->PresenterPassword.empty());
    // With the server off there is no address to show, as when MakeRemoteUrl gets false as its
    // first argument.
    EXPECT_EQ(Url(), "");
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(restarts, 0);
    // The live options keep the fixture's value of 1, since nothing has been applied yet.
    EXPECT_EQ(GetAppOptions().ServerOn, 1);
}

} // namespace
