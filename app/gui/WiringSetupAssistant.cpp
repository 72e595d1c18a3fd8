#include "app/gui/WiringSetupAssistant.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/WebAddresses.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringSongLibraryUpkeep.h"
#include "base/Globals.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/SongViews.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ImpexExec.h"
#include "library/LibraryFiles.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "model/CueTemplates.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/gui/SetupAssistantWizard.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <stdexcept>
#include <utility>

namespace {

bool FileThere(const wxString& path) { return !path.empty() && wxFileName::FileExists(path); }

void ShowError(const wxString& text)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = "Cantivo";
    request.type = MB_OK | MB_ICONERROR;
    PlatformMessageBox(request);
}

// The previous version's library: where its settings say, else the usual places.
wxString FindPreviousSongLibrary()
{
    wxString path = ResolvePreviousVersionPath(ReadPreviousSetting("Lyrics", "Path"));
    if (FileThere(path))
        return path;
    const wxString candidates[] = {
        ResolvePreviousVersionPath("C:\\My Canta\\Song Library\\Songs3.mdb"),
        Paths::Join(GetDefaultUserDataFolder(), "Song Library/Songs3.mdb"),
        ResolvePreviousVersionPath("C:\\My Canta\\Songs3.mdb"),
        ResolvePreviousVersionPath("D:\\My Canta\\Songs3.mdb"),
    };
    for (const wxString& candidate : candidates) {
        path = candidate;
        if (FileThere(path))
            break;
    }
    return path;
}

// Imports the previous version's song library into the program's, making the program's
// from its empty template when it is missing. Runs on the assistant's worker; its
// dialogs and boxes run on the user-interface thread.
void ImportPreviousSongs()
{
    wxString oldLibrary = FindPreviousSongLibrary();
    CallOnUserInterfaceThread([] {
        if (SongLibraryPath.empty())
            SongLibraryPath = GetAppProfile().GetProfileString("Lyrics", "Path", GetAppOptions().GetSongLibraryPath());
        if (!FileThere(SongLibraryPath))
            SongLibraryPath = GetAppOptions().GetSongLibraryPath();
    });
    if (!FileThere(oldLibrary)) {
        bool found = false;
        CallOnUserInterfaceThread([&] { found = FindEarlierSongLibrary(nullptr, SongLibraryPath, oldLibrary); });
        if (!found)
            return;
    }
    wxString newLibrary = SongLibraryPath;
    if (oldLibrary.CmpNoCase(newLibrary) == 0 && FileThere(newLibrary))
        return;
    if (!FileThere(newLibrary)) {
        newLibrary = GetAppOptions().GetSongLibraryPath();
        CreateFolderPath(Paths::FolderOf(newLibrary));
        if (!CopyEmptySongLibrary(newLibrary))
            throw std::runtime_error("Unable to create song library.");
    }
    if (!oldLibrary.empty() && !newLibrary.empty() && FileThere(oldLibrary) && FileThere(newLibrary)) {
        CallOnUserInterfaceThread([&] {
            if (!TheSongLibrary().SongLibraryReady) {
                // Opened here with the library's own error boxes shown, unlike at start-up.
                SongLibraryPath = newLibrary;
                TheSongLibrary().SongLibraryPath = newLibrary;
                UpgradeSongLibrarySchema(true);
                // An old library is converted into a file beside it, the library from now on.
                if (TheSongLibrary().SongLibraryReady)
                    SongLibraryPath = TheSongLibrary().SongLibraryPath;
                CallService(GetAppServices().BuildFileDialogFilters);
                if (!TheSongLibrary().SongLibraryReady) {
                    ShowError("The V4 song library is currently missing. The import is impossible");
                    return;
                }
            }
            // Songs of the same title and song id are not imported again.
            CImportExportEngine engine;
            engine.Path = oldLibrary;
            engine.Kind = IMPEX_LIBRARY_V3;
            engine.IsImport = true;
            engine.ImportAll = false;
            engine.DuplicatesByTitle = false;
            CImpexExec dialog(&engine, false);
            dialog.DoModal();
            if (wxWindow* frame = GetMainFrameWindow())
                PostMessageEvent(frame, EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE, 2);
        });
        return;
    }
    ShowError("The song library is currently missing.\r\n" + oldLibrary + "\r\n" + newLibrary + "\r\n" +
              "Please make sure it is available for Cantivo usage and run Setup Assistant again.");
}

// While the old templates are converted their lyric cues write nothing to the song
// library and the wait cursor shows; the options come back afterwards, also when the
// conversion throws.
void ConvertPreviousTemplates(const std::function<void()>& convert)
{
    int lock = 0, synchronize = 0;
    CallOnUserInterfaceThread([&] {
        wxBeginBusyCursor();
        CAppOptions& options = GetAppOptions();
        lock = std::exchange(options.LockSongLibrary, 1);
        TheSongLibrary().SetLocked(true);
        synchronize = std::exchange(options.Synchronize, 2);
        CallService(GetAppServices().BuildFileDialogFilters);
    });
    struct Restore {
        int lock, synchronize;
        ~Restore()
        {
            CallOnUserInterfaceThread([this] {
                CAppOptions& options = GetAppOptions();
                options.LockSongLibrary = lock;
                TheSongLibrary().SetLocked(lock != 0);
                options.Synchronize = synchronize;
                TheCueTemplates().ReloadTemplates(-1);
                TheCueTemplates().RefreshOpenTemplateGalleries();
                wxEndBusyCursor();
            });
        }
    } restore{lock, synchronize};
    convert();
}

} // namespace

void InstallSetupAssistant(CAppServices& services)
{
    SetupAssistantHooks& hooks = GetSetupAssistantHooks();
    hooks.settingsIniPath = [] { return GetSettingsIniPath(); };
    hooks.refreshMonitorConfig = [](bool deriveMode) {
        CallOnUserInterfaceThread([deriveMode] { CallService(GetAppServices().RefreshMonitorConfig, deriveMode); });
    };
    hooks.importPreviousSongs = &ImportPreviousSongs;
    hooks.convertPreviousTemplates = &ConvertPreviousTemplates;
    hooks.setTemplatesFolder = [](const wxString& folder) {
        CallOnUserInterfaceThread([&folder] { GetAppOptions().TemplatesFolder = folder; });
    };
    // Help asked while the assistant runs opens its topic.
    hooks.exchangeHelpContext = [](int context) { return int(ExchangePromptHelpContext(uint32_t(context))); };
    services.RunSetupAssistantPrompted = [](bool atStartup) {
        // Test runs answer their boxes themselves; the start-up question would wait for a
        // user, so there it counts as "Open Cantivo".
        if (atStartup && MessageBoxTestMode::IsEnabled())
            return ServiceStatus::Failed;
        return RunSetupAssistantPrompted(atStartup) ? ServiceStatus::Done : ServiceStatus::Failed;
    };
}
