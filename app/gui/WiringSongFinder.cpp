#include "app/gui/WiringSongFinder.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/BuiltInItems.h"
#include "app/ProfileAccess.h"
#include "app/SongSync.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringSlideImport.h"
#include "app/gui/WiringSongImport.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "cueeditor/box/SongSave.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "frame/gui/MainFrame.h"
#include "impex/ImportExportEngine.h"
#include "impex/SongSearchFiles.h"
#include "impex/gui/ImpexExec.h"
#include "impex/gui/ImportDialogs.h"
#include "library/SongLibrary.h"
#include "library/UpdateLyricDialog.h"
#include "media/office/PowerPointCues.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "dialogs/model/MissingMediaDialogs.h"
#include "online/OAuthClient.h"
#include "online/SongSelect.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/HTMLDialog.h"
#include "online/gui/OnlineSongSources.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/SongDeckUpdatesDialog.h"
#include "online/gui/SongDragData.h"

#include <wx/app.h>
#include <wx/combobox.h>

namespace {

CPaneVersel* SongsPane()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs)) : nullptr;
}

// The quick song deck as the application's quick-lyrics panes see it.
class CVerselPaneLink : public IQuickLyricsPane {
public:
    void RefreshSongList() override
    {
        if (CPaneVersel* pane = SongsPane())
            pane->ReloadTemplateList();
    }
    void SelectEntry(const wxString& entry) override
    {
        CPaneVersel* pane = SongsPane();
        wxComboBox* combo = pane && pane->GetFinder() ? pane->GetFinder()->GetTemplateCombo() : nullptr;
        const int index = combo ? combo->FindString(entry) : wxNOT_FOUND;
        if (index != wxNOT_FOUND)
            pane->SelectTemplate(index);
    }
};

} // namespace

void SongFinderSongTimeChanged(const wxString& title, const wxString& songId, const wxString& time)
{
    int64_t value = 0;
    try {
        value = time.empty() ? 0 : ParseDateToTime64(time);
    } catch (const COleException&) {
        value = 0;
    }
    CPageSongFinderContainer::UpdateSongTime(title, songId, value);
}

namespace {

// The app's commands of the song library that the finder's tools menu repeats.
void PostAppCommand(int command)
{
    if (wxTheApp)
        wxQueueEvent(wxTheApp, new wxCommandEvent(wxEVT_MENU, MapCommandId(command)));
}

void InstallSongFinderCommands()
{
    SongFinderHooks& hooks = GetSongFinderHooks();
    // The Songs deck's Help and the template menu's "Help with Templates".
    hooks.showHelp = [](int context) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->WinHelp(static_cast<uint32_t>(context), 0);
    };
    // A song the cue properties box saved is searched for again and shown in every finder.
    SetEditedSongSavedHandler([](const wxString& title, const wxString& songId) {
        CPageSongFinderContainer::RequeryAll(title, songId, false);
    });
    hooks.editSong = [](wxWindow* page, CLyricItem& song) {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        if (!box)
            return false;
        box->MarkOpenedFromLibrary();
        return box->ShowCue(page, &song, -1, PageCue, false, -1, -1, false, false);
    };
    // The finder's tools menu: import from files (1) or export the songs (0).
    // The first selected song is the export's "Current song".
    hooks.runSongImport = [](int mode, wxWindow* page) {
        int record = -1;
        if (auto* finder = dynamic_cast<CPageSongFinder*>(page)) {
            const std::vector<int> records = finder->GetSelectedRecords();
            if (!records.empty() && records.front() > 0)
                record = records.front();
        }
        RunSongImport(GetMainFrameWindow(), mode == 1 ? 1 : 0, record);
    };
    hooks.backUpLibrary = [] { PostAppCommand(33385); };
    hooks.compactLibrary = [] { PostAppCommand(33386); };
    hooks.restoreLibrary = [] { PostAppCommand(33425); };
    hooks.songSettings = [] { ShowSettingsDialog(GetMainFrameWindow(), 4); };
    hooks.songDeckUpdates = [] {
        CSongDeckUpdatesDialog dialog(GetMainFrameWindow(), &GetAppOptions().DoNotShowSongDeckUpdatesDialog);
        dialog.ShowModal();
    };
    hooks.isSlideProgramInstalled = [] { return IsPowerPointInstalled(); };
    const auto updateEverywhere = [](const CLyricItem& song) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->UpdateSongEverywhere(&song, 0, nullptr);
    };
    hooks.updateSongEverywhere = updateEverywhere;
    SetUpdateSongEverywhereHandler(updateEverywhere);
    hooks.selectTemplateInDecks = [](const wxString& name) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->SelectInVerselPanes(CueTypeLyric, name);
    };
    hooks.askFindMissingSongMedia = [](wxWindow* parent, int count) -> std::unique_ptr<MissingMediaState> {
        CAppOptions& options = GetAppOptions();
        CMissingMediaDialog notice(IDD_MISSING_MEDIA_SONGS, parent, options.IncludeOtherDrives,
                                   options.PromptBeforeReplace);
        notice.FormatPrompt(count, 51777, 51939, LoadResString(51940));
        if (notice.ShowModal() != wxID_OK)
            return nullptr;
        return std::make_unique<CDirArray>(wxString(), options.IncludeOtherDrives != 0,
                                           options.PromptBeforeReplace != 0 ? 1 : 0, kMissingPlaceSongLibrary,
                                           options.MyCantaFolder, GetDefaultUserDataFolder());
    };
    hooks.warnDownloadFlag = [] { return &GetAppOptions().WarnDownloadSongSelectSong; };
    hooks.synchoraAllowConnect = [] { return GetAppOptions().AllowConnect != 0; };
    // Song files of drags of earlier runs that ended without removing them.
    CleanSongDragFolders(false);
}

} // namespace

void InstallSongFinderConnections()
{
    // The song services read their installation values and tokens through the profile;
    // the song file they download goes through the song file import without a window.
    SetOnlineServicesProfile(&GetAppProfile(), [](const wxString& section, const wxString& key) {
        GetAppProfile().DeleteProfileValue(section, key);
    });
    SetSongFileImporter([](const wxString& path) {
        // A downloaded song text carries its own author and copyright lines. The file is
        // waited for like a dropped one, the results are listed, and the first song shows
        // in the song finders.
        SongSearchDownloadMode = true;
        ImportSongTextFile(path, IMPEX_SONG_SEARCH, true);
    });
    InstallOnlineSongSources();
    InstallSongDownloadBrowser();
    GetVerselPaneHooks().deckItem = []() -> CLyricItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->QuickLyricItem() : nullptr;
    };
    // The library's count text is cut to its number by the length of the interface
    // language's words ("in library", "en la biblioteca").
    GetSongFinderHooks().interfaceLanguage = [] { return GetProgramLanguage(); };
    GetSongFinderHooks().searchFieldMask = [] {
        unsigned mask = 0;
        const auto& fields = GetAppOptions().SearchFields;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i])
                mask |= 1u << i;
        return mask;
    };
    RegisterVerselPaneClass();
    InstallSongFinderCommands();

    // Clear History empties the finder's search history as well.
    SettingsHooks& settings = GetSettingsHooks();
    settings.clearDeckHistories = [others = settings.clearDeckHistories] {
        if (others)
            others();
        if (CPaneVersel* pane = SongsPane())
            pane->RefreshSongFinder();
    };
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp)) {
        static CVerselPaneLink link;
        app->SetQuickLyricsPaneSource([] { return std::vector<IQuickLyricsPane*>{&link}; });
        CSongSyncParts& sync = app->SongSync().Parts();
        sync.addQuickLyricsCues = [](IReconcileData& data) {
            if (CPaneVersel* pane = SongsPane())
                pane->AddItemToReconcile([&data](CMainItem* cue, int owner) { data.AddCue(cue, owner); });
        };
        sync.requeryAllSongFinders = [] { CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false); };
    }
    // A changed library (0x593) reaches the finder pages through the main window, where
    // each page registered as a song view.
}
