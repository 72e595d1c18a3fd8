// The library backup question as start-up wires it: asked through its dialog only while
// the warning is on and the automatic backup off; "Enable" switches the backup on.
#include "app/AppOptions.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/gui/WiringPopups.h"
#include "frame/gui/WarningDlg.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/filefn.h>

namespace {

// Presses a button of every dialog that opens and counts them.
class DialogAnswerer : public wxEventFilter {
public:
    explicit DialogAnswerer(int button) : m_button(button) { wxEvtHandler::AddFilter(this); }
    ~DialogAnswerer() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_INIT_DIALOG)
            if (auto* dialog = dynamic_cast<CWarnLibBackUpDisabled*>(event.GetEventObject())) {
                ++shown;
                dialog->CallAfter([this, dialog] {
                    wxCommandEvent press(wxEVT_BUTTON, m_button);
                    press.SetEventObject(dialog);
                    dialog->ProcessWindowEvent(press);
                });
            }
        return Event_Skip;
    }
    int shown = 0;

private:
    int m_button;
};

} // namespace

TEST(PopupsWiring, TheBackupQuestionIsAskedOnlyWhileTheBackupIsOff)
{
    const struct {
        const char* what;
        int autoBackUp, warn, button;
        int shown, autoBackUpAfter;
    } cases[] = {
        {"backup on", 1, 1, wxID_OK, 0, 1},
        {"backup off, Enable", 0, 1, wxID_OK, 1, 1},
        {"backup off, No", 0, 1, wxID_CANCEL, 1, 0},
        {"warning off", 0, 0, wxID_OK, 0, 0},
    };
    InstallPopupConnections();
    for (const auto& c : cases) {
        const wxString path = GetSettingsIniPath();
        if (wxFileExists(path))
            wxRemoveFile(path);
        ASSERT_TRUE(PrepareSettingsFile());
        {
            CProfileFile ini(path);
            ini.WriteInt("SettingsText", "AutoBackUpSongLibraryOnClose", c.autoBackUp);
            ini.WriteInt("Options", "WarnIfLibBackupDisable", c.warn);
        }
        DialogAnswerer user(c.button);
        CAppOptions options;
        options.Load(OPTGROUP_ALL);
        EXPECT_EQ(user.shown, c.shown) << c.what;
        EXPECT_EQ(options.AutoBackUpSongLibraryOnClose, c.autoBackUpAfter) << c.what;
    }
    GetOptionsStorageHooks().AskEnableLibraryBackup = nullptr;
}
