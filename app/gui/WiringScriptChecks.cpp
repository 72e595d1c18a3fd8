#include "app/gui/WiringScriptChecks.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/SongSync.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringDecks.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "frame/DeckFiles.h"
#include "frame/RemoteScript.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ScriptChecksView.h"
#include "library/Reconcile.h"
#include "library/SongLibrary.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "dialogs/model/MissingMediaDialogs.h"
#include "model/gui/QuilletDoc.h"
#include "output/MonitorConfig.h"
#include "output/gui/OutputWindows.h"
#include "platform/Allocator.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/utils.h>

#include <memory>

namespace {

wxWindow* TopWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

CSongSynchronizer* SongSync()
{
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    return app ? &app->SongSync() : nullptr;
}

// The song library's operations for the lyric passes of the script and of the cue deck,
// through the song synchroniser's parts and the update dialog of the running pass.
class CScriptLyricOps : public ILyricReconcileOps {
public:
    bool IsLyricCueOutOfDate(const CLyricItem& cue) override
    {
        CSongSynchronizer* sync = SongSync();
        return sync && sync->Parts().compareLyricWithLibrary && sync->Parts().compareLyricWithLibrary(cue);
    }
    bool UpdateLyricCueAgainstLibrary(CLyricItem& cue, const CLyricItem* song, int version, int,
                                      bool locked) override
    {
        return dialog && UpdateLyricCueWithDialog(cue, *dialog, caption, song, version, locked);
    }
    void CompareLyricWithLibrary(CLyricItem& cue, const CLyricItem*, int, bool) override
    {
        if (IsLyricCueOutOfDate(cue))
            ++differing;
    }
    void AddCueToReconcile(CLyricItem& cue, bool) override
    {
        if (data)
            data->AddCue(&cue, OWNER_SCRIPT);
    }
    int DialogResult() const override { return dialog ? dialog->GetAnswer() : 0; }
    bool CollectedText() const override { return dialog && dialog->HasSearchToRepeat(); }

    IUpdateLyricDialog* dialog = nullptr;
    // The dialog of a pass the script itself began (after an open, a repagination).
    std::unique_ptr<IUpdateLyricDialog> ownDialog;
    IReconcileData* data = nullptr;
    wxString caption;
    int differing = 0;
};

CScriptLyricOps g_lyricOps;
CScriptLyricOps g_cueDeckLyricOps;

// A pass inside a library update runs under that update's dialog; any other pass makes
// its own, closed when the pass ends.
void BeginLyricPass(CScriptLyricOps& ops, const wxString& caption, bool locked)
{
    CSongSynchronizer* sync = SongSync();
    if (ops.dialog || !sync || !sync->Parts().makeUpdateDialog)
        return;
    UpdateLyricDialogSetup setup;
    setup.templateId = IDD_RECONCILE_LYRIC_CUES;
    setup.flag = locked ? 1 : 0;
    ops.ownDialog = sync->Parts().makeUpdateDialog(setup);
    ops.dialog = ops.ownDialog.get();
    ops.caption = caption;
}

void EndLyricPass(CScriptLyricOps& ops)
{
    if (ops.ownDialog) {
        ops.dialog = nullptr;
        ops.ownDialog.reset();
    }
}

// The script view as one of the holders of lyric cues that the song synchroniser asks.
class CScriptLyricHolder : public ILyricCueHolder {
public:
    int CompareLyricCuesWithLibrary(const CLyricItem* song) override
    {
        g_lyricOps.differing = 0;
        if (CScriptChecks* checks = GetScriptChecks())
            checks->CompareLyricCuesWithLibrary(song);
        return g_lyricOps.differing;
    }
    void UpdateLyricCues(const CLyricItem* song, IUpdateLyricDialog& dialog, const wxString& caption) override
    {
        g_lyricOps.dialog = &dialog;
        g_lyricOps.caption = caption;
        if (CScriptChecks* checks = GetScriptChecks())
            checks->UpdateSongCues(song, 0);
        g_lyricOps.dialog = nullptr;
    }
    void AddLyricCuesToReconcile(IReconcileData& data) override
    {
        g_lyricOps.data = &data;
        if (CScriptChecks* checks = GetScriptChecks())
            checks->AddLyricCuesToReconcile();
        g_lyricOps.data = nullptr;
    }
};

CScriptLyricHolder g_lyricHolder;

// Set while the missing media of a script older than the version-3 format are searched
// on open: the lyric cues' re-linked media are not written to the song library then.
bool g_oldScriptSearch = false;

bool CanUpdateSongCues()
{
    CSongSynchronizer* sync = SongSync();
    return sync && sync->CanUpdateSongCues();
}

void RequeryAllSongFinders()
{
    CSongSynchronizer* sync = SongSync();
    if (sync && sync->Parts().requeryAllSongFinders)
        sync->Parts().requeryAllSongFinders();
}

// A lyric cue whose media the search re-linked: its song in the library takes them and
// every other cue of the song follows, unless the library is locked or an old script's
// media are being searched.
void KeepRelinkedSongMedia(CMainItem& cue)
{
    auto* song = dynamic_cast<CLyricItem*>(&cue);
    if (!song || g_oldScriptSearch || GetAppOptions().LockSongLibrary != 0)
        return;
    if (!SaveSongToLibrary(*song, false))
        return;
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    if (!app)
        return;
    // The update reaches every holder of the song, this cue too: it works on a copy.
    std::unique_ptr<CMainItem> copy = CloneItem(*song);
    app->UpdateSongEverywhere(static_cast<const CLyricItem*>(copy.get()), 0, nullptr);
}

void Configure(CScriptChecks& checks)
{
    checks.SetLyricOps(&g_lyricOps);
    ScriptCheckHooks& hooks = checks.Hooks();
    hooks.searchOptions = [](bool& manual, bool& otherDrives, bool& prompt) {
        const CAppOptions& options = GetAppOptions();
        manual = options.ManualSearch != 0;
        otherDrives = options.IncludeOtherDrives != 0;
        prompt = options.PromptBeforeReplace != 0;
    };
    hooks.askSearch = [](int count, const wxString& document, bool& otherDrives, bool& prompt) {
        CAppOptions& options = GetAppOptions();
        CMissingMediaDialog notice(IDD_MISSING_MEDIA, TopWindow(), options.IncludeOtherDrives,
                                   options.PromptBeforeReplace);
        notice.FormatPrompt(count, 51776, 51937, document);
        if (notice.ShowModal() != wxID_OK)
            return false;
        otherDrives = options.IncludeOtherDrives != 0;
        prompt = options.PromptBeforeReplace != 0;
        return true;
    };
    hooks.makeSearchState = [](const wxString& path, bool otherDrives, bool prompt) -> std::unique_ptr<MissingMediaState> {
        return std::make_unique<CDirArray>(path, otherDrives, prompt ? 1 : 0, kMissingPlaceScript,
                                           GetAppOptions().MyCantaFolder, GetDefaultUserDataFolder());
    };
    hooks.canUpdateSongCues = &CanUpdateSongCues;
    hooks.beginLyricPass = [](const wxString& title, bool locked) { BeginLyricPass(g_lyricOps, title, locked); };
    hooks.endLyricPass = [] { EndLyricPass(g_lyricOps); };
    hooks.requeryAllSongFinders = &RequeryAllSongFinders;
    hooks.oldScriptFlag = [](bool on) { g_oldScriptSearch = on; };
    // The cue properties box follows a script cue paginated again, and takes the new
    // content of one the library changed.
    hooks.followCurrentCue = [](CMainItem& cue) {
        if (CReportView* view = CReportView::GetScriptView())
            FollowCueInBox(view->GetViewWindow(), cue);
    };
    hooks.lyricCueChanged = [](CMainItem& cue) { ShowChangedCueInBox(&cue); };
    hooks.adjustOverlayMatchScript = [] { return GetAppOptions().AdjustOverlayMatchScript != 0; };
    hooks.screenMode = [] { return TheMonitorConfig().GetDisplayMode(); };
    hooks.overlayLayoutSize = [] {
        const MonitorSize size = TheMonitorConfig().GetLayoutSizeByRole(2);
        return PageSize{size.cx, size.cy};
    };
    hooks.overlaySize = [] { return PageSize{GetAppOptions().OverlaySizeCx, GetAppOptions().OverlaySizeCy}; };
    hooks.setOverlayHeight = [](int height) { GetAppOptions().OverlaySizeCy = height; };
    hooks.createOutputWindows = [] { TheOutputWindows().CreateOutputWindows(); };
    hooks.clearRemoteFolder = [] { TheRemoteScript().ClearRemoteServerFolder(); };
    hooks.programEnding = [] {
        auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
        return app && app->IsEnding();
    };
}

// After a script was opened (and the view shows it): its media, pagination and songs.
void ScriptOpened(CMainScriptDoc& script)
{
    auto* document = dynamic_cast<CQuilletDoc*>(&script);
    if (!document || !wxTheApp)
        return;
    wxTheApp->CallAfter([document] {
        wxDocManager* manager = wxDocManager::GetDocumentManager();
        // The user may have opened another script before this one's turn came.
        CScriptChecks* checks = GetScriptChecks();
        if (!manager || manager->GetCurrentDocument() != document || !checks)
            return;
        wxBusyCursor wait;
        checks->ReconcileSongs(document->Version, document->Locked != 0);
        // The checks read the library's record of every song of the script: a large
        // script leaves their pages in the library's cache and their parse free in the
        // heap, both given back once the script stands open.
        TheSongLibrary().ReleaseCache();
        ReturnFreeHeapToSystem();
        // That gave back the free pages of every thread's heap, the transition thread's
        // readied pictures too: readied again before the first fire.
        if (CMonitorWnd* output = TheOutputWindows().GetMonitorWindow())
            output->PrepareFirstTransition();
    });
}

} // namespace

void ScriptViewOutputShapeChanged(bool aspectChanged, int displayMode)
{
    CScriptChecks* checks = GetScriptChecks();
    if (!checks)
        return;
    if (aspectChanged && displayMode != 1)
        checks->CheckPagination(false);
    checks->RefreshMediaCues(!aspectChanged);
}

void InstallCueDeckLyricOps(CDeckFiles& files)
{
    files.SetLyricOps(&g_cueDeckLyricOps);
    ScriptCheckHooks& hooks = files.Hooks().checks;
    hooks.beginLyricPass = [](const wxString&, bool locked) {
        BeginLyricPass(g_cueDeckLyricOps, ReconcileHolderText(kHolderCueDeck), locked);
    };
    hooks.endLyricPass = [] { EndLyricPass(g_cueDeckLyricOps); };
    hooks.canUpdateSongCues = &CanUpdateSongCues;
    hooks.requeryAllSongFinders = &RequeryAllSongFinders;
    // A deck file opened in the application's automatic reconcile mode: each lyric cue
    // is loaded from its song's record (or offered to the library) and the changed ones
    // go to the application's reconcile.
    DeckFileHooks& deck = files.Hooks();
    deck.reconcileMode = [] {
        CSongSynchronizer* sync = SongSync();
        return sync ? sync->GetReconcileMode() : 0;
    };
    deck.promptSaveToSongLibrary = [](CLyricItem& cue) {
        CCreateNewSongDialog dialog(TopWindow());
        return PromptSaveToSongLibrary(cue, dialog, false, nullptr);
    };
    deck.loadFromSongLibrary = [](CLyricItem& cue, int record) {
        try {
            return LoadFromSongLibrary(cue, TheSongLibrary().SongLibrarySession, record, true, false);
        } catch (const COLEDBException&) {
            return false;
        }
    };
    deck.reconcileSongs = [](const std::vector<CLyricItem*>& cues) {
        CSongSynchronizer* sync = SongSync();
        if (!sync)
            return;
        sync->ReconcileSongs(std::vector<CMainItem*>(cues.begin(), cues.end()), false);
    };
}

void InstallScriptChecksConnections()
{
    SetScriptChecksConfigurer(&Configure);
    if (CSongSynchronizer* sync = SongSync())
        sync->Parts().scriptView = []() -> ILyricCueHolder* { return GetScriptChecks() ? &g_lyricHolder : nullptr; };
    // The opened script's whole check replaces the media search alone.
    GetMissingMediaHooks().scriptOpened = &ScriptOpened;
    GetMissingMediaHooks().lyricMediaRelinked = &KeepRelinkedSongMedia;
}
