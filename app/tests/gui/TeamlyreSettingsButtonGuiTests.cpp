// The Songs settings page's planning-service button opens the Teamlyre Settings dialog
// over the application's settings, and OK hands the edited copy back to them.
#include "app/AppOptions.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SongLibraryPage.h"
#include "online/TeamlyreSettings.h"
#include "online/gui/TeamlyreSettingsDlg.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/propgrid/propgrid.h>

// The test clicks the button with a hand-made event while a prepared answer types a user name into
// the modal dialog and closes it with OK. The name is then read from the application-wide settings
// without the page being applied, so OK alone must have carried it there. Those settings are
// copied first and put back at the end.
TEST(TeamlyreSettingsButton, OpensTheSettingsDialogAndOkKeepsItsValues)
{
    const CTeamlyreSettings before = TheTeamlyreSettings();
    CAppOptions working(GetAppOptions());
    auto* dialog = new CSettingsDlg(nullptr, working);
    dialog->Show();
    PumpEvents(50);
    auto* button =
        dynamic_cast<wxButton*>(dialog->GetSongLibraryPage()->FindWindow(SettingsControlId(IDC_SONGS_PLANNING_SERVICE)));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsEnabled());

    bool opened = false;
    {
        // The answer must exist before the click, because ProcessEvent does not return until the
        // modal dialog has closed.
        CModalAnswer answer([&](wxDialog* shown) {
            auto* settings = dynamic_cast<CTeamlyreSettingsDlg*>(shown);
            opened = settings != nullptr;
            if (settings)
                settings->GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_USER_NAME), wxString("choir"));
            // Closes whichever dialog came up, so a wrong one fails the check on opened instead of
            // blocking the test.
            shown->EndModal(wxID_OK);
        });
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(TheTeamlyreSettings().GetUserName(), "choir");
    TheTeamlyreSettings() = before;
    dialog->Destroy();
    PumpEvents(50);
}
