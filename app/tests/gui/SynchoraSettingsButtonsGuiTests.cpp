// The Songs settings page opens the Synchora Settings dialog from the sync service's
// button and from its own picture button: OK hands the edited settings to the live
// options and the page's copy, and Apply stays as it was.
#include "app/AppOptions.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SongLibraryPage.h"
#include "online/gui/SynchoraSettingsDlg.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/propgrid/propgrid.h>

TEST(SynchoraSettingsButtons, BothOpenTheSettingsAndLeaveApplyAlone)
{
    const wxString savedAccount = GetAppOptions().AccountID;
    const std::pair<int, const char*> buttons[] = {{IDC_SONGS_SYNC_SERVICE, "church"},
                                                   {IDC_SONGS_SYNC_SETTINGS, "chapel"}};
    for (const auto& [id, account] : buttons) {
        CAppOptions working(GetAppOptions());
        auto* dialog = new CSettingsDlg(nullptr, working);
        dialog->Show();
        PumpEvents(50);
        wxWindow* button = dialog->GetSongLibraryPage()->FindWindow(SettingsControlId(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->IsEnabled());
        if (id == IDC_SONGS_SYNC_SETTINGS) {
            EXPECT_EQ(button->GetToolTipText(), "Open Synchora Settings");
        }
        bool opened = false;
        {
            CModalAnswer answer([&, account = account](wxDialog* shown) {
                auto* settings = dynamic_cast<CSynchoraSettingsDlg*>(shown);
                opened = settings != nullptr;
                if (settings)
                    settings->GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_SY_ACCOUNT_ID),
                                                             wxString(account));
                shown->EndModal(wxID_OK);
            });
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
        EXPECT_TRUE(opened) << id;
        EXPECT_EQ(GetAppOptions().AccountID, account);
        EXPECT_EQ(working.AccountID, account);
        wxWindow* apply = dialog->FindWindow(SettingsControlId(IDC_SETTINGS_APPLY));
        ASSERT_NE(apply, nullptr);
        EXPECT_FALSE(apply->IsEnabled()) << id;
        dialog->Destroy();
        PumpEvents(50);
    }
    GetAppOptions().AccountID = savedAccount;
}
