// The library backup question as start-up wires it: asked through its dialog only while
// the warning is on and the automatic backup off; "Enable" switches the backup on.
#include "app/AppOptions.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/gui/WiringPopups.h"
#include "frame/gui/WarningDlg.h"
#include "platform/Profile.h"
#include "testsupport/DialogAnswerer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/filefn.h>

// Each row writes both settings to a fresh file, loads the options and checks how often the dialog
// appeared and what the backup option holds afterwards. In the second row the backup starts at 0,
// one dialog is answered with OK, and the option ends at 1.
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
        // The file of the row before is removed so that its values cannot carry over into this
        // one.
        const wxString path = GetSettingsIniPath();
        if (wxFileExists(path))
            wxRemoveFile(path);
        ASSERT_TRUE(PrepareSettingsFile());
        {
            CProfileFile ini(path);
            ini.WriteInt("SettingsText", "AutoBackUpSongLibraryOnClose", c.autoBackUp);
            ini.WriteInt("Options", "WarnIfLibBackupDisable", c.warn);
        }
        // The answerer has to be in place before Load, because the question comes up during
        // loading. Its predicate picks out the backup warning by type.
        DialogAnswerer user(c.button, [](wxDialog* dialog) { return dynamic_cast<CWarnLibBackUpDisabled*>(dialog) != nullptr; });
        CAppOptions options;
        options.Load(OPTGROUP_ALL);
        EXPECT_EQ(user.shown, c.shown) << c.what;
        EXPECT_EQ(options.AutoBackUpSongLibraryOnClose, c.autoBackUpAfter) << c.what;
    }
    // The hook is global and would outlast this test, so it is cleared for those that run later.
    GetOptionsStorageHooks().AskEnableLibraryBackup = nullptr;
}
