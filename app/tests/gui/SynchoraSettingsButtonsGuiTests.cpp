// The Songs settings page opens the Synchora Settings dialog from the sync service's
// button and from its own picture button. OK hands the edited settings to the page's
// working copy only; the live options take them when the page applies. The sync
// service's button enables Apply, the picture button leaves it as it was.
#include "app/AppOptions.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SongLibraryPage.h"
#include "online/gui/SynchoraSettingsDlg.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/propgrid/propgrid.h>

namespace {

// Clicks the page's button while the Synchora Settings dialog answers with the given code
// after the account and the server were typed in.
bool ClickAndAnswer(wxWindow* button, const wxString& account, const wxString& server, int code)
{
    bool opened = false;
    CModalAnswer answer([&](wxDialog* shown) {
        auto* settings = dynamic_cast<CSynchoraSettingsDlg*>(shown);
        opened = settings != nullptr;
        if (settings) {
            settings->GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_SY_ACCOUNT_ID), account);
            settings->GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_SY_SERVER), server);
        }
        shown->EndModal(code);
    });
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return opened;
}

}   // namespace

TEST(SynchoraSettingsButtons, OkFillsTheWorkingCopyAndTheLiveOptionsWaitForApply)
{
    const wxString savedAccount = GetAppOptions().AccountID;
    const wxString savedServer = GetAppOptions().ServerURL;
    struct Case {
        int id;
        const char* account;
        bool enablesApply;
    };
    const Case cases[] = {{IDC_SONGS_SYNC_SERVICE, "church", true}, {IDC_SONGS_SYNC_SETTINGS, "chapel", false}};
    for (const Case& c : cases) {
        CAppOptions working(GetAppOptions());
        auto* dialog = new CSettingsDlg(nullptr, working);
        dialog->Show();
        PumpEvents(50);
        CPageSettingsText* page = dialog->GetSongLibraryPage();
        wxWindow* button = page->FindWindow(SettingsControlId(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_TRUE(button->IsEnabled());
        if (c.id == IDC_SONGS_SYNC_SETTINGS) {
            EXPECT_EQ(button->GetToolTipText(), "Open Synchora Settings");
        }
        EXPECT_TRUE(ClickAndAnswer(button, c.account, savedServer, wxID_OK)) << c.id;
        PumpEvents(50);
        EXPECT_EQ(working.AccountID, c.account);
        EXPECT_EQ(GetAppOptions().AccountID, savedAccount) << c.id;
        EXPECT_TRUE(page->IsModified()) << c.id;
        wxWindow* apply = dialog->FindWindow(SettingsControlId(IDC_SETTINGS_APPLY));
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(apply->IsEnabled(), c.enablesApply) << c.id;

        // Apply (or OK) of the Settings dialog brings the page's copy to the live options.
        page->OnApply();
        EXPECT_EQ(GetAppOptions().AccountID, c.account) << c.id;
        dialog->Destroy();
        PumpEvents(50);
        GetAppOptions().AccountID = savedAccount;
    }
}

TEST(SynchoraSettingsButtons, CancelLeavesTheWorkingCopyAndTheLiveOptionsAlone)
{
    const CAppOptions saved(GetAppOptions());
    CAppOptions working(GetAppOptions());
    auto* dialog = new CSettingsDlg(nullptr, working);
    dialog->Show();
    PumpEvents(50);
    CPageSettingsText* page = dialog->GetSongLibraryPage();
    wxWindow* button = page->FindWindow(SettingsControlId(IDC_SONGS_SYNC_SERVICE));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(ClickAndAnswer(button, "elsewhere", "sync.invalid", wxID_CANCEL));
    PumpEvents(50);
    EXPECT_EQ(working.AccountID, saved.AccountID);
    EXPECT_EQ(working.ServerURL, saved.ServerURL);
    EXPECT_EQ(GetAppOptions().ServerURL, saved.ServerURL);
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(dialog->FindWindow(SettingsControlId(IDC_SETTINGS_APPLY))->IsEnabled());
    dialog->Destroy();
    PumpEvents(50);
}
