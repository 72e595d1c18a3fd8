#include "app/gui/WiringSongImport.h"

#include "app/WebAddresses.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsPage.h"
#include "base/HelpTopics.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ImportDialogs.h"
#include "library/SongLibrary.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SongSelector.h"

#include <wx/arrstr.h>
#include <wx/utils.h>

namespace {

// The program's folder browser and help book for the import dialogs.
void InstallImpexDialogHooks()
{
    ImpexDialogHooks hooks = GetImpexDialogHooks();
    hooks.browseFolder = [](wxWindow* parent, const wxString& start, wxString& chosen) {
        CFolderBrowser browser(parent);
        browser.m_strStartFolder = start;
        if (browser.Browse() != 1) return false;
        chosen = browser.m_strPath;
        return true;
    };
    // "Select Songs" fills the engine's chosen records for an export of selected songs.
    hooks.runSongSelector = [](CImportExportEngine& engine, wxWindow* parent) {
        SongSelection selection;
        CSongSelector selector(selection, parent);
        if (selector.DoModal() != wxID_OK) return 2;
        engine.SelectedRecords = selection.Records;
        engine.SelectedCount = int(selection.Records.size());
        return 1;
    };
    // The import options' "+": the Song Group Manager, whose changes refill the groups.
    hooks.runSongGroupManager = [](wxWindow* parent) {
        CSongGroupManager manager(parent);
        manager.DoModal();
        return manager.m_groupsChanged;
    };
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    if (app && app->HasHelpBook()) {
        hooks.openHelpPage = [app](const wxString& page) { app->ShowHelpPage(page); };
        hooks.showHelp = [app] { app->WinHelp(HelpCommandContext(), kHelpContextCommand); };
    } else {
        hooks.openHelpPage = nullptr;
        hooks.showHelp = nullptr;
    }
    SetImpexDialogHooks(std::move(hooks));
}

// Help opens the import's topic for the run of its dialogs.
class CImportHelpContext {
public:
    explicit CImportHelpContext(int mode) : m_previous(ExchangePromptHelpContext(mode == 1 ? helptopic::kSongImport : helptopic::kSongExport)) {}
    ~CImportHelpContext() { ExchangePromptHelpContext(m_previous); }
    CImportHelpContext(const CImportHelpContext&) = delete;
    CImportHelpContext& operator=(const CImportHelpContext&) = delete;

private:
    uint32_t m_previous;
};

} // namespace

void RunSongImport(wxWindow* mainWindow, int mode, int currentRecord)
{
    CSongLibraryState& library = TheSongLibrary();
    const bool import = mode != 0;
    if (!IsSongLibraryAvailable(import ? SONGLIB_READY | SONGLIB_WRITABLE : SONGLIB_READY)) return;
    InstallImpexDialogHooks();
    const CImportHelpContext help(mode);
    CImportExportEngine engine;
    engine.IsImport = import;
    engine.CallerMode = mode;
    engine.CurrentRecord = currentRecord;
    engine.LibraryPath = library.SongLibraryPath;
    CDBImportDlg dialog(&engine, mainWindow);
    const int result = dialog.ShowModal();
    if (result != IMPEX_END_OK || !import || engine.ImportedLines.empty())
        return;
    // One song: the finder pages show it (title and song id of its result line); more
    // songs: every song view reloads.
    if (engine.ImportedLines.size() == 1) {
        const wxArrayString fields = wxSplit(engine.ImportedLines[0], '\t', '\0');
        if (fields.size() >= 3) {
            CPageSongFinderContainer::RequeryAll(fields[0], fields[2], false);
            return;
        }
    }
    if (mainWindow)
        PostMessageEvent(mainWindow, EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE, 2);
}
