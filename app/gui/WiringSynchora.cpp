#include "app/gui/WiringSynchora.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/Services.h"
#include "base/GlobalHelpers.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "frame/gui/MainFrame.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongWizard.h"
#include "model/LyricItem.h"
#include "online/SynchoraEngine.h"
#include "online/SynchoraImport.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SynchoraEvents.h"
#include "online/gui/SynchoraRows.h"
#include "online/gui/SynchoraSettingsDlg.h"
#include "online/gui/TextMessageControl.h"
#include "online/gui/UnlinkedSynchoraSongDlg.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

// Timer 777 of the main window: the station's watchdog.
class CWatchdogTimer : public wxTimer {
public:
    void Notify() override { GetSynchoraEngine().OnWatchdogTimer(); }
};

std::unique_ptr<CWatchdogTimer> g_watchdog;
CMainFrame* g_frame = nullptr;

void OnStateAccepted(const wxString& message, int currentOrderIndex)
{
    // The deck pane of the songs shows the station's state; the message box comes with it.
    auto* deck = g_frame ? dynamic_cast<CPaneVersel*>(g_frame->GetPane(PaneSongs)) : nullptr;
    if (!deck)
        return;
    if (!CTextMessageControl::Current())
        OpenTextMessagePane();
    if (CTextMessageControl* pane = CTextMessageControl::Current())
        pane->ShowIncoming(message);
    if (CPageSongFinder* finder = deck->GetFinder())
        if (CListSong* list = finder->GetList())
            RefreshCurrentSynchoraList(*list, currentOrderIndex);
}

}   // namespace

namespace {

SynchoraSettings SyncFieldsOf(const CAppOptions& o)
{
    return {o.AllowConnect, o.RecentListMaxLength, o.FlashWindowWhenMessageRecive, o.AccountID, o.ServerURL};
}

}   // namespace

bool ShowSynchoraSettingsDialog(wxWindow* parent, CAppOptions& o, bool refreshDeck)
{
    const SynchoraSettings before = SyncFieldsOf(o);
    CSynchoraSettingsDlg dialog(parent);
    dialog.SetSettings(before);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    SynchoraSettings after;
    if (!dialog.GetSettings(after))
        return false;
    o.AllowConnect = after.enabled;
    o.RecentListMaxLength = after.recentPlaylists;
    o.FlashWindowWhenMessageRecive = after.flashWindow;
    o.AccountID = after.accountId;
    o.ServerURL = after.server;
    if (refreshDeck && SynchoraServiceNeedsRestart(before, after))
        RestartSynchoraService(MainWindowSongDeck());
    return true;
}

void RestartSynchoraIfChanged(const CAppOptions& before, const CAppOptions& after)
{
    if (SynchoraServiceNeedsRestart(SyncFieldsOf(before), SyncFieldsOf(after)))
        RestartSynchoraService(MainWindowSongDeck());
}

void InstallSynchoraConnections()
{
    SynchoraHooks& hooks = GetSynchoraHooks();
    hooks.allowConnect = [] { return GetAppOptions().AllowConnect != 0; };
    hooks.serverUrl = [] { return GetAppOptions().ServerURL; };
    hooks.setServerUrl = [](const wxString& server) { GetAppOptions().ServerURL = server; };
    hooks.accountId = [] { return GetAppOptions().AccountID; };
    hooks.flashOnMessage = [] { return GetAppOptions().FlashWindowWhenMessageRecive != 0; };
    hooks.recentPlaylists = [] { return GetAppOptions().RecentListMaxLength; };
    GetSongFinderHooks().synchoraSettings = [](wxWindow* parent) {
        ShowSynchoraSettingsDialog(parent, GetAppOptions(), true);
    };

    TextMessageHooks& text = GetTextMessageHooks();
    text.send = [](int kind, const std::string& payload) {
        wxBusyCursor wait;
        return GetSynchoraEngine().SendMessage(kind, payload.size(), payload.data());
    };
    text.flashOnMessage = [] { return GetAppOptions().FlashWindowWhenMessageRecive != 0; };
    text.flash = [] {
        // The toolkit's request runs the active event loop first; there is none before
        // the main loop runs (and none in window tests).
        if (g_frame && wxEventLoopBase::GetActive())
            g_frame->RequestUserAttention(wxUSER_ATTENTION_INFO);
    };
    RegisterTextMessagePane();
    InstallSynchoraSongRows();
    SynchoraLibraryAccess& library = GetSynchoraLibraryAccess();
    library.findRecord = [](const wxString& id) { return FindSongRecordBySynchoraGuid(id); };
    library.loadSong = [](int record, SynchoraLibrarySong& song) {
        CLyricItem item;
        if (!LoadFinderSong(item, record))
            return false;
        song.title = item.SongTitle;
        song.songId = item.SongID;
        song.syncTitle = item.SynchoraSongTitle;
        song.syncModified = item.SynchoraModified;
        return true;
    };

    SynchoraImportHooks& import = GetSynchoraImportHooks();
    import.ignoreList = [] { return GetAppSettings().IgnoreSynchoraSongIDs; };
    import.setIgnoreList = [](const wxString& list) { GetAppSettings().IgnoreSynchoraSongIDs = list; };
    import.findRecord = [](const wxString& id) { return FindSongRecordBySynchoraGuid(id); };
    import.makeGroup = [] { return FindSongGroupId(kSynchoraSongsGroup) < 0 && AddSongGroup(kSynchoraSongsGroup) > 0; };
    import.sourcesChanged = [] {
        if (g_frame)
            PostSongLibraryChangedEvent(g_frame, 2, 0);
    };
    import.saveLink = [](int record, const CLyricItem& item) {
        CLyricItem song;
        if (!LoadFinderSong(song, record))
            return false;
        song.SynchoraSongTitle = item.SynchoraSongTitle;
        song.SynchoraSongGUID = item.SynchoraSongGUID;
        song.SynchoraCreate = item.SynchoraCreate;
        song.SynchoraModified = item.SynchoraModified;
        if (std::find(song.Groups.begin(), song.Groups.end(), kSynchoraSongsGroup) == song.Groups.end())
            song.Groups.push_back(kSynchoraSongsGroup);
        return SaveSongToLibrary(song, false);
    };
    import.songLinked = [](const wxString& id) {
        if (wxWindow* deck = g_frame ? g_frame->GetPane(PaneSongs) : nullptr)
            PostSynchoraData(deck, kSynchoraSongLinkedKind, std::make_unique<CSynchoraBuffer>(id));
    };
    // A song the wizard saved with a Synchora id (New... of the unlinked-song dialog) is
    // linked: its playlist rows show it at once.
    GetSongWizardHooks().tellQuickLyricsDeck = import.songLinked;
    import.runDialog = [](const CSynchoraSong& record, CLyricItem& item, int& chosenRecord) {
        CUnlinkedSynchoraSongDlg dialog(&record, &item, g_frame);
        const int result = dialog.DoModal();
        chosenRecord = dialog.GetChosenRecord();
        return result;
    };
    import.showMessage = [](const wxString& text) { ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); };
    import.waitCursor = [](bool busy) {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    };

    // The content bars' "Synchora Data": how the lyric cue is linked, the link removable.
    GetContentBarHooks().syncLinkDialog = [](CLyricItem& song) { return RunSynchoraLinkDialog(g_frame, song); };

    GetSynchoraEngine().SetWindows({&OnStateAccepted, [](int periodMs) {
                                        if (g_watchdog)
                                            g_watchdog->Start(periodMs);
                                    }});

    GetAppServices().StartSynchoraListener = [] {
        if (auto* frame = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
            AttachSynchoraToFrame(frame);
        StartSynchoraMulticastThread();
        return ServiceStatus::Done;
    };
}

void AttachSynchoraToFrame(CMainFrame* frame)
{
    if (!frame || frame == g_frame)
        return;
    g_frame = frame;
    g_watchdog = std::make_unique<CWatchdogTimer>();
    SetSynchoraNotify([frame](int kind, std::unique_ptr<CSynchoraBuffer> buffer) {
        PostSynchoraData(frame, kind, std::move(buffer));
    });
    // 0x602 at the main window: the engine takes the data; the buffer goes with the event.
    frame->Bind(EVT_SYNCHORA_DATA, [](wxCommandEvent& event) {
        GetSynchoraEngine().OnServiceMessage(event.GetInt(), GetSynchoraBuffer(event));
    });
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != frame || g_frame != frame)
            return;
        SetSynchoraNotify({});
        StopSynchoraMulticastThread();
        GetSynchoraEngine().SetMode(0);
        g_watchdog.reset();
        g_frame = nullptr;
    });
}
