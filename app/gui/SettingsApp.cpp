/*
 * Connects the Settings dialog to the running program by filling the shared SettingsHooks with
 * functions that call back into the application. RunSettingsDialog installs them before it opens
 * the dialog, so they are in place when the pages are built. The hooks hold the application by
 * reference and stay installed after the dialog closes, so the CQuilletApp must outlive their last
 * use.
 */
#include "app/gui/SettingsApp.h"
#include "app/gui/WiringDecks.h"

#include "app/AppOptions.h"
#include "app/RecentLists.h"
#include "app/SettingsServices.h"
#include "app/WebAddresses.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/MainFrame.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/SettingsStrings.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/FileDialogs.h"

#include <wx/filename.h>

bool ChooseSongLibraryFile(wxWindow* parent, const wxString& start, wxString& chosen)
{
    // Splits the current library path for the dialog: "C:/Songs/main.db" gives the name "main.db"
    // and the folder "C:/Songs".
    const wxFileName current(start);
    CSPFileDialog dialog(true, "db", current.GetFullName(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         LoadResString(IDS_DATABASE_FILES) + " (*.db)|*.db||", parent);
    dialog.SetDialogTitle(LoadResString(IDS_SELECT_DATABASE));
    dialog.SetInitialFolder(current.GetPath());
    if (dialog.DoModal() != wxID_OK)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's value as it was.
    chosen = dialog.GetPathName();
    return !chosen.empty();
}

namespace {
bool ChooseFolder(wxWindow* parent, const wxString& start, wxString& chosen)
{
    CFolderBrowser browser(parent);
    browser.m_strStartFolder = start;
    if (!browser.Browse())
        return false;
    chosen = browser.m_strPath;
    return true;
}
} // namespace

void InstallSettingsHooks(CQuilletApp& app)
{
    SettingsHooks& hooks = GetSettingsHooks();
    hooks.winHelp = [&app](uint32_t context) { app.WinHelp(context, kHelpContextCommand); };
    // Looked up on each call, so the hook doesn't hold on to a frame pointer from the time of
    // installing.
    hooks.mainWindow = [&app] { return static_cast<wxWindow*>(app.GetMainFrame()); };
    hooks.resetUserSettings = [&app] {
        ResetUserSettingsParts parts;
        parts.leavePlaybackMode = [&app] { app.LeavePlaybackMode(); };
        parts.postRelayout = [&app] {
            PostMessageEvent(app.GetMainFrame(), EVT_RELAYOUT_PANES, ID_RELAYOUT_PANES_MESSAGE);
        };
        // The folder is read when the hook runs, not when it is installed.
        ResetBuiltInItemsAndLayout(GetAppOptions().MyCantaFolder, parts);
    };
    hooks.updateSongEverywhere = [&app] { app.UpdateSongEverywhere(nullptr, 0, nullptr); };
    hooks.textSettingsApplied = [&app] { OnTextSettingsApplied(app); };
    hooks.reloadPlaceholderFolders = [&app] { app.LoadPlaceholderFolders(); };
    hooks.chooseLibraryFile = &ChooseSongLibraryFile;
    hooks.chooseFolder = &ChooseFolder;
}

void RunSettingsDialog(CQuilletApp& app, int page)
{
    InstallSettingsHooks(app);
    ShowSettingsDialog(app.GetMainFrame(), page);
}

// The extra entries are switched off before the folders are loaded, and the decks are refreshed
// last, once the new folders have been read.
void OnTextSettingsApplied(CQuilletApp& app)
{
    // The placeholder entries of the background list are rebuilt from the new folders.
    GetRecentValueList(MRU_BACKGROUND).ShowExtraFixedEntries(false);
    app.LoadPlaceholderFolders();
    RefreshDecksAfterTextSettings();
}
