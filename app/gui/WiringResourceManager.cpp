#include "app/gui/WiringResourceManager.h"

#include "app/AppOptions.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/WebAddresses.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsPage.h"
#include "base/GlobalHelpers.h"
#include "decks/BibleVersions.h"
#include "frame/gui/WarningDlg.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ImportDialogs.h"
#include "library/SongLibrary.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "media/DvdDrives.h"
#include "online/WebDownload.h"
#include "platform/Profile.h"
#include "setup/gui/ResourceManagerDlg.h"

#include <wx/app.h>

namespace {

// The installation values of the Resource Manager, section "Resources" of the profile.
ResourceInstallation ReadResourceInstallation()
{
    IProfileValues& profile = GetAppProfile();
    ResourceInstallation installation;
    installation.productVersion = profile.GetProfileString("Resources", "ProductVersion", "4");
    installation.productRegion = profile.GetProfileString("Resources", "ProductRegion", " US");
    installation.webHost = profile.GetProfileString("Resources", "WebHost");
    installation.storeUrl = profile.GetProfileString("Resources", "StoreUrl", kMediaStoreUrl);
    // The packs' password is the installation's, never the program's own.
    SetResourcePackPassword(profile.GetProfileString("Resources", "PackPassword").utf8_string());
    return installation;
}

// A web download as the Resource Manager sees it.
class CPackDownload : public IPackDownload {
public:
    CPackDownload(const wxString& url, wxWindow* notify) : m_download(url, notify) {}
    bool Download() override { return m_download.Download(); }
    bool IsFinished() const override { return m_download.IsFinished(); }
    bool Succeeded() const override { return m_download.Succeeded(); }
    bool WasAborted() const override { return m_download.GetErrorCode() == CWebDownload::ErrorAborted; }
    wxString GetErrorText() const override { return m_download.GetErrorText(); }
    void Abort() override { m_download.Abort(); }
    wxString GetTargetPath() const override { return m_download.GetTargetPath(); }

private:
    CWebDownload m_download;
};

// The songs of a song database file into the open song library, without asking.
void ImportSongsFromFile(wxWindow* owner, const wxString& file)
{
    CSongLibraryState& library = TheSongLibrary();
    if (!IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_WRITABLE)) return;
    NewSongGroupFlag() = true;
    CImportExportEngine engine;
    engine.IsImport = true;
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Path = file;
    engine.LibraryPath = library.SongLibraryPath;
    CImpexPathDialog dialog(&engine, owner);
    dialog.m_automatic = true;
    dialog.OnOK();
    if (!engine.ImportedLines.empty()) {
        ShowMessageBox(LoadResString(39928), MB_OK);
        if (wxWindow* main = wxTheApp->GetTopWindow())
            PostMessageEvent(main, EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE, 2);
    }
}

void RebuildBibleList()
{
    const auto versions = RebuildBibleVersions(GetAppOptions().BiblesLibraryFolder);
    {
        CProfileFile profile(GetSettingsIniPath());
        versions->SaveToProfile(profile, "Bibles");
    }
    // Reads the saved list back and refreshes the quick Bible deck.
    if (GetOptionsStorageHooks().RefreshBibleVersions) GetOptionsStorageHooks().RefreshBibleVersions();
}

} // namespace

ResourceManagerHooks MakeResourceManagerHooks()
{
    ResourceManagerHooks hooks;
    hooks.importSongs = &ImportSongsFromFile;
    hooks.rebuildBibleList = &RebuildBibleList;
    hooks.askOverwrite = [](wxWindow* owner, const wxString& text) {
        int show = 1;
        int remembered = 0;
        CWarningDlg warning(IDD_WARN_OVERWRITE_FILE, &show, owner, &remembered);
        warning.m_strMessage = text;
        IInstallHost::OverwriteAnswer answer;
        answer.overwrite = warning.DoModal() == IDOK;
        answer.forAllFiles = warning.m_bDontShowAgain;
        return answer;
    };
    hooks.openHelp = [](uint32_t context) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp)) app->WinHelp(context, kHelpContextCommand);
    };
    hooks.makeDownload = [](const wxString& url, wxWindow* notify) -> std::unique_ptr<IPackDownload> {
        return std::make_unique<CPackDownload>(url, notify);
    };
    hooks.listDiscMountPoints = [] {
        std::vector<wxString> mounts;
        IDvdDriveSystem& drives = SystemDvdDrives();
        // An empty place for a drive without a disc: the page asks for the disc.
        for (const wxString& device : drives.ListOpticalDrives())
            mounts.push_back(drives.MountPoint(device));
        return mounts;
    };
    hooks.installation = ReadResourceInstallation();
    return hooks;
}

void ConnectDownloadProgress(CResourceManagerDlg& dialog)
{
    dialog.Bind(EVT_WEBDOWNLOAD_PROGRESS, [&dialog](wxThreadEvent& event) {
        dialog.OnDownloadProgress(static_cast<uint32_t>(event.GetExtraLong()), static_cast<uint32_t>(event.GetInt()));
    });
}

void InstallResourceManagerService()
{
    GetAppServices().ShowResourceManager = [](const wxString& userDataFolder) {
        SetResourceManagerHooks(MakeResourceManagerHooks());
        CResourceManagerDlg dialog(wxTheApp->GetTopWindow());
        ConnectDownloadProgress(dialog);
        dialog.SetUserDataFolder(userDataFolder);
        dialog.DoModal();
        return ServiceStatus::Done;
    };
}
