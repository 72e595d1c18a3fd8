// The Song Deck Updates dialog (its tabs, texts, pictures and the "do not show" switch)
// and SongSelect Settings (its reset of the stored connection).
#include "online/OAuthClient.h"
#include "online/PCOSettings.h"
#include "online/SecretStore.h"
#include "online/gui/SongDeckUpdatesDialog.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// The cast gives null both for a control that is not there and for one of another kind. The marker
// text then makes the comparison fail with something readable in place of a crash.
wxString Label(wxWindow& dialog, int id)
{
    auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(id));
    return text ? text->GetLabel() : wxString("<missing>");
}

TEST(SongDeckUpdatesDialog, TabsShowTheirPagesAndTheFirstComesBack)
{
    // Declared before the dialog, which gets its address and writes the switch there when it
    // closes.
    int doNotShow = 0;
    CSongDeckUpdatesDialog dialog(nullptr, &doNotShow);
    ASSERT_EQ(dialog.GetTabs()->GetPageCount(), 3u);
    EXPECT_EQ(dialog.GetTabs()->GetPageText(0), "Song Deck Updates");
    EXPECT_EQ(dialog.GetTabs()->GetPageText(1), "SongSelect");
    EXPECT_EQ(dialog.GetTabs()->GetPageText(2), "Planning Center Online");
    EXPECT_EQ(dialog.GetTitle(), "Song Deck Updates");
    EXPECT_EQ(dialog.GetPictureId(), 270);

    // Page 0 is visited last: its title and picture must come back after the others and not merely
    // be left from the start.
    const struct {
        int tab;
        const char* title;
        int picture;
    } pages[] = {{2, "Planning Center Online", 29978}, {1, "Better SongSelect Integration", 29977},
                 {0, "Song Deck Updates", 270}};
    for (const auto& page : pages) {
        // ChangeSelection moves the tab without sending a page event, so the page has to be shown
        // by hand on the next line.
        dialog.GetTabs()->ChangeSelection(static_cast<size_t>(page.tab));
        dialog.ShowPage(page.tab);
        EXPECT_EQ(dialog.GetTitle(), page.title);
        EXPECT_EQ(Label(dialog, CSongDeckUpdatesDialog::IDC_TITLE), page.title);
        EXPECT_EQ(dialog.GetPictureId(), page.picture);
        auto* picture = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow(CSongDeckUpdatesDialog::IDC_PICTURE));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->GetBitmap().IsOk()) << page.picture;
    }
    // A tab chosen by the user shows its page.
    dialog.GetTabs()->SetSelection(1);
    // SetSelection does send the page event, unlike ChangeSelection in the loop, so here the
    // dialog's own handler has to change the title.
    PumpEvents(5);
    EXPECT_EQ(dialog.GetTitle(), "Better SongSelect Integration");
}

TEST(SongDeckUpdatesDialog, BodiesKeepTheirParagraphsAndTheTwoBlanks)
{
    const wxString first = CSongDeckUpdatesDialog::PageBody(0);
    // The two blanks before "Internet" belong to the text and must not be tidied away.
    EXPECT_NE(first.Find("require an  Internet connection"), wxNOT_FOUND);
    EXPECT_TRUE(first.EndsWith("your presentations:\n\nThese features require an  Internet connection, and can be "
                               "found by using the Deck Source button in the Song Deck. After entering your login "
                               "information (the first time only), you'll be ready to go!\n\nLearn more by using the "
                               "buttons below."));
    for (int tab = 0; tab < 3; ++tab) {
        const wxString body = CSongDeckUpdatesDialog::PageBody(tab);
        EXPECT_EQ(body.Freq('\n'), 4) << tab; // three paragraphs, two line feeds between each
        // Four line feeds could also stand as three and one; this rules that out.
        EXPECT_EQ(body.Find("\n\n\n"), wxNOT_FOUND);
    }
    EXPECT_TRUE(CSongDeckUpdatesDialog::PageBody(2).EndsWith(
        "Drag a plan item (or the entire plan!) into your presentation or play it right from the Deck."));
}

TEST(SongDeckUpdatesDialog, ClosingStoresTheBoxEitherWay)
{
    for (const bool checked : {true, false}) {
        // Starts at the opposite of the value expected: 0 when the box will be checked, 1 when it
        // will not. The result can therefore only come from the write on closing.
        int doNotShow = checked ? 0 : 1;
        CSongDeckUpdatesDialog dialog(nullptr, &doNotShow);
        dialog.GetDoNotShowBox()->SetValue(checked);
        // Closes the window as its frame would, without a button; the switch is stored although
        // the dialog ends with Cancel.
        wxTheApp->CallAfter([&] { dialog.Close(); });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_EQ(doNotShow, checked ? 1 : 0);
    }
}

// Puts the stored secrets and the profile into a temporary folder, so the tests never touch the
// user's own connection.
class SongSelectSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::MakeTempDir("songselect-settings");
        SetSecretStore(std::make_unique<CFileSecretStore>(wxString::FromUTF8(dir + "/secrets")));
        profile = std::make_unique<CProfileFile>(wxString::FromUTF8(dir + "/Cantivo.ini"));
        // Takes a plain pointer, so TearDown withdraws it before the profile member is destroyed.
        SetOnlineServicesProfile(profile.get(), nullptr);
        SetOAuthUserNameOverride("Ana");
    }
    void TearDown() override
    {
        // SongSearchOAuthClient hands out one shared client, and a token loaded by one test would
        // still be in its memory for the next.
        SongSearchOAuthClient().accessToken.clear();
        SongSearchOAuthClient().accessTokenSecret.clear();
        SetOAuthUserNameOverride(wxString());
        SetOnlineServicesProfile(nullptr, nullptr);
        SetSecretStore(nullptr);
    }
    std::string dir;
    std::unique_ptr<CProfileFile> profile;
};

TEST_F(SongSelectSettings, ResetClearsTheStoredConnectionAndCloses)
{
    COAuthClient& client = SongSearchOAuthClient();
    GetSecretStore().Store(client.TokenValueName(), "AT");
    GetSecretStore().Store(client.TokenSecretValueName(), "AS");
    // Proves that the client finds the stored pair; without it, the failed load after the reset
    // would mean nothing.
    ASSERT_TRUE(client.LoadAccessToken());

    // Written with a blank at each end, which the link below must not show. It has to be stored
    // before the dialog is built, because the address is read for the constructor's argument.
    profile->WriteProfileString("OnlineServices", "SongSelectWebSite", " https://songs.example/ ");
    CLoginPasswordDlg dialog(CLoginPasswordDlg::IDD_SONGSELECT_SETTINGS, nullptr, OnlineServiceWebSite(0));
    auto* link = dynamic_cast<wxHyperlinkCtrl*>(dialog.FindWindow(CLoginPasswordDlg::IDC_LINK));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetURL(), "https://songs.example/");
    EXPECT_TRUE(link->IsEnabled());

    wxTheApp->CallAfter([&] { dialog.OnReset(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The reset has to clear both places: the token in memory here, and the stored one in the two
    // checks that follow.
    EXPECT_TRUE(client.accessToken.empty());
    EXPECT_FALSE(client.LoadAccessToken());
    // Accepts a removed entry as well as an emptied one.
    EXPECT_EQ(GetSecretStore().Lookup(client.TokenValueName()).value_or(""), "");
}

TEST_F(SongSelectSettings, ResetOfANeverConnectedProgramOnlyCloses)
{
    COAuthClient& client = SongSearchOAuthClient();
    CLoginPasswordDlg dialog(CLoginPasswordDlg::IDD_SONGSELECT_SETTINGS, nullptr, OnlineServiceWebSite(0));
    EXPECT_FALSE(dialog.FindWindow(CLoginPasswordDlg::IDC_LINK)->IsEnabled()); // no site installed
    wxTheApp->CallAfter([&] { dialog.OnReset(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(client.LoadAccessToken());
    // With no connection stored, the reset must neither fail nor leave a token behind.
    EXPECT_EQ(GetSecretStore().Lookup(client.TokenSecretValueName()).value_or(""), "");
}

} // namespace
