#include "app/gui/WiringOutput.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringScriptChecks.h"

#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/ProfileAccess.h"
#include "app/SettingsServices.h"
#include "app/WiringMedia.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/WiringViewers.h"
#include "firing/FireNotify.h"
#include "frame/RemoteScript.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "media/PictureFile.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "media/FlashCues.h"
#include "output/gui/FlashStill.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/StageDisplayManager.h"

#include <wx/app.h>
#include <wx/frame.h>

namespace {

CMonitorWnd* Output()
{
    return TheOutputWindows().GetMonitorWindow();
}

// The remote-control server's folder, made when missing, and the output picture in it.
wxString ScreenSnapshotPath()
{
    const wxString product = GetLocalAppDataProductFolder();
    if (product.empty())
        return wxString();
    const wxString folder = product + wxS("Server/");
    if (!CreateFolderPath(folder))
        return wxString();
    return folder + wxS("screen.jpg");
}

int g_lastShownOrigin = kScriptSourceId;

CMonitorHooks MakeMonitorHooks()
{
    CMonitorHooks hooks;
    // The firing entry hears of every shown cue (the decks' preview timers, the handlers).
    hooks.itemFired = [](int senderId, int32_t number, int32_t page) {
        GetFiringEntry().NotifyItemFired(senderId, number, page);
    };
    hooks.postAdvanceDue = [](wxEvtHandler* target, int32_t code) { PostAdvanceDue(target, code); };
    hooks.selectPreviewDeck = [](int senderId) {
        g_lastShownOrigin = senderId;
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->SelectPreviewDeck(senderId);
    };
    // The stage display's next cue is what the firing window would fire next.
    hooks.nextItem = [](const CMainItem*, wxEvtHandler* notify) {
        StageNextItem next;
        if (auto* deck = dynamic_cast<CPreviewSourceDeck*>(notify))
            if (CMainItem* item = deck->GetNextItem()) {
                next.item = item;
                next.page = item->GetCurrentPage(false);
            }
        return next;
    };
    hooks.stageShowsItem = [](const CMainItem* item) { return IsStageDisplayItem(item, false); };
    hooks.updatePreviewEngines = [] { GetAppFiringHost().UpdatePreviewEngineLiveStates(); };
    hooks.redrawCurrentCue = [] {
        if (CReportView* view = CReportView::GetScriptView(); view && view->GetReportControl())
            view->GetReportControl()->Refresh();
    };
    hooks.serverOn = [] { return GetAppOptions().ServerOn != 0; };
    hooks.screenSnapshotPath = &ScreenSnapshotPath;
    // "screen.jpg" goes under the lock the server reads it under, with the script view's
    // stamp; the cue manager's live cue becomes the script view's.
    hooks.remoteFilesLock = [] { return &TheRemoteScript().ScreenLock(); };
    hooks.setScreenStamp = [](const wxString& stamp) { TheRemoteScript().SetScreenStamp(stamp); };
    hooks.publishLiveCue = [](int32_t number, int32_t page) { TheRemoteScript().SetLiveCue(number, page); };
    hooks.hideCursor = [] { return GetAppOptions().HideCursor != 0; };
    AddViewerMonitorHooks(hooks);
    return hooks;
}

COutputWindowsHooks MakeOutputWindowsHooks()
{
    COutputWindowsHooks hooks;
    hooks.alwaysOnTop = [] { return GetAppOptions().MonitorAlwaysOnTop > 0; };
    hooks.notikUp = [] { return GetFiringEntry().IsNotikShown(); };
    hooks.reshowNotik = [] { GetFiringEntry().ReshowNotik(); };
    // For an output of another shape, in this order: the cue panes, the quick Bible deck
    // and the panic items lay out their text again; the cue deck, then the script view,
    // ask about their own text; both refresh their pictures.
    hooks.outputRectChanged = [](bool aspectChanged, int mode) {
        CPaneCue::TellOutputShapeChanged(aspectChanged);
        CBuiltInItems* items = GetBuiltInItems();
        if (aspectChanged && items)
            for (int rank = 0; rank < 3; ++rank)
                if (auto* text = dynamic_cast<CTextItem*>(&items->PanicItem(rank)); text && text->NeedsRepagination())
                    text->Repaginate(0, 1);
        DecksOutputShapeChanged(aspectChanged, mode);
        ScriptViewOutputShapeChanged(aspectChanged, mode);
    };
    return hooks;
}

void InstallFiringParts()
{
    CFiringEntryHooks& entry = GetFiringEntry().Hooks();
    entry.showItem = [](CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin) {
        CMonitorWnd* output = Output();
        return output && output->ShowItem(item, source, window, flags, mode, origin);
    };
    entry.outputVisible = [] {
        CMonitorWnd* output = Output();
        return output && output->IsShownOnScreen();
    };
    entry.showNotik = [](CMediaItem& copy, CMediaItem* second) { TheOutputWindows().GetNotik().ShowMessage(copy, second); };
    entry.notikVisible = [] { return TheOutputWindows().GetNotik().IsVisible(); };
    entry.raiseNotik = [] { TheOutputWindows().GetNotik().Raise(); };
    entry.hideNotik = [] { TheOutputWindows().GetNotik().ResetToKey(); };

    CAppFiringHost::OutputHooks& output = GetAppFiringHost().Output();
    output.outputItem = []() -> CMainItem* {
        CMonitorWnd* window = Output();
        return window ? const_cast<CMainItem*>(window->GetShownItem()) : nullptr;
    };
    output.killAdvanceTimer = [] {
        if (CMonitorWnd* window = Output())
            window->KillAdvanceTimer();
    };
    output.handAdvance = [](int32_t advanceType, int32_t advanceTime) {
        if (CMonitorWnd* window = Output())
            window->HandAdvance(advanceType, advanceTime);
    };
    // A slide show stepping its own slides shows each on the stage display too.
    output.showOnStageDisplay = [](CMainItem* item, int) {
        StageNextItem next;
        CMonitorWnd* window = Output();
        if (item && window && window->Hooks().nextItem)
            next = window->Hooks().nextItem(item, window->GetNotifyTarget());
        TheStageDisplayManager().ShowItem(item, next);
    };
}

} // namespace

void AddOutputWindows(CMonitorConfigHooks& hooks)
{
    TheOutputWindows().SetHooks(MakeOutputWindowsHooks());
    // A large picture that did not decode in the time a window waits for it is shown
    // once it has: the output and the previews draw what they show again.
    SetPictureDecodedHandler([](const wxString&) {
        if (wxTheApp)
            wxTheApp->CallAfter([] {
                if (CMonitorWnd* output = Output())
                    output->Repaint();
                RepaintAllPreviews();
            });
    });
    CPreviewWnd::SetCaptureDeviceWindows(&FindCaptureDeviceWindow);
    // A Flash movie's still is drawn by the player in the background: the output and the
    // previews draw again once it is in the cache.
    SetFlashStillMaker([](const wxString& path, int frame, int layoutKind) {
        return RequestFlashStill(path, frame, layoutKind, [] {
            if (CMonitorWnd* output = Output())
                output->Repaint();
            RepaintAllPreviews();
        });
    });
    // The stage display takes cues while its window is up.
    SetStageDisplayActiveSource([] {
        const wxFrame* frame = TheStageDisplayManager().GetStageFrame();
        return frame && frame->IsShown();
    });
    // With "MinimizeDisplay" the output goes while the main window is minimised and
    // comes back where it was when it is restored.
    if (wxTheApp) {
        wxTheApp->Bind(wxEVT_ICONIZE, [](wxIconizeEvent& event) {
            event.Skip();
            CMonitorWnd* output = Output();
            if (!output || event.GetEventObject() != wxTheApp->GetTopWindow() || !GetAppOptions().MinimizeDisplay)
                return;
            if (!event.IsIconized())
                output->RestoreOutput();
            else if (output->IsShownOnScreen())
                output->HideOutput();
        });
    }
    auto previous = std::move(hooks.layOutOutputWindows);
    hooks.layOutOutputWindows = [previous](int mode) {
        if (previous)
            previous(mode);
        const bool first = Output() == nullptr;
        TheOutputWindows().CreateOutputWindows();
        if (first && Output()) {
            Output()->SetHooks(MakeMonitorHooks());
            // On its own thread, so the first fire's transition does not make it.
            Output()->PrepareFirstTransition();
        }
    };
    // Every Apply brings the output's cover up to date with what the output shows.
    hooks.updateOutputCover = [] {
        if (CMonitorWnd* output = Output())
            output->UpdateCover();
    };
    InstallFiringParts();
}

int LastShownCueOrigin()
{
    return g_lastShownOrigin;
}
