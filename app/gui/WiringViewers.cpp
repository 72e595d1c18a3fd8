#include "app/gui/WiringViewers.h"

#include "app/FiringEntry.h"
#include "app/SettingsServices.h"
#include "app/gui/QuilletApp.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FireNotify.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ViewerPanes.h"
#include "model/Item.h"
#include "output/MonitorConfig.h"
#include "output/ViewerProperties.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"

#include <wx/app.h>

#include <optional>

namespace {

// The preview-source interface of a pane: the script view (62000), else the main
// window's pane of that id.
CPreviewSourceDeck* FindPreviewSourceDeck(int32_t paneId)
{
    if (paneId == 62000)
        return CReportView::GetScriptView();
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    return app ? dynamic_cast<CPreviewSourceDeck*>(app->FindPaneWindow(paneId)) : nullptr;
}

// The window of a preview-source pane, which the boxes that show it answer to.
wxWindow* SourceWindow(int32_t paneId)
{
    CPreviewSourceDeck* deck = FindPreviewSourceDeck(paneId);
    if (!deck)
        return nullptr;
    auto* script = dynamic_cast<CReportView*>(deck);
    return script ? script->GetViewWindow() : dynamic_cast<wxWindow*>(deck);
}

// The window a preview-source key names as its owner. Window ids repeat across the
// program's windows, so the source's own window is taken when the id is its own.
wxWindow* FindKeyOwner(const CPreviewSourceKey& key)
{
    if (!key.Owner)
        return nullptr;
    wxWindow* own = SourceWindow(key.SourceId);
    return own && own->GetId() == key.Owner ? own : wxWindow::FindWindowById(key.Owner);
}

// A box given another source shows what that source shows now. A box on the script, or
// on any pane, reads the script with the view's live timer, as after a click (the play
// box follows it too); a box on a deck asks that deck at once.
void FillFromChosenSource(CPreviewEngine& engine)
{
    const CViewerSource* source = engine.GetSource();
    if (!source)
        return;
    const int32_t paneId = source->GetDeckId();
    if (paneId == kViewerAnyDeck || paneId == kScriptViewSourceId) {
        if (CReportView* script = CReportView::GetScriptView())
            script->RestartLiveTimer();
        return;
    }
    CPreviewChange change;
    change.Mask = source->GetDisplay();
    change.SourceId = paneId;
    change.Owner = SourceWindow(paneId);
    engine.GetSourceItem(&change);
    engine.ShowCopy(change.Owner);
}

void InstallEngineHooks()
{
    CPreviewEngineHooks& hooks = PreviewEngineHooks();
    hooks.paneItem = [](int32_t paneId, bool next, const CItem*& item, int& page) {
        CPreviewSourceDeck* deck = FindPreviewSourceDeck(paneId);
        if (!deck)
            return false;
        // The script names the page of a cue that shows several; a deck's cue carries it.
        if (auto* script = dynamic_cast<CReportView*>(deck))
            item = script->GetPreviewItem(next, page);
        else if ((item = next ? deck->GetNextItem() : deck->GetCurrentItem()))
            page = deck->GetItemSlide(next);
        return true;
    };
    // Only once the output exists: its first lay-out finds the current engine itself.
    hooks.layOutOutputWindows = [] {
        if (TheOutputWindows().GetMonitorWindow())
            TheOutputWindows().CreateOutputWindows();
    };
    hooks.hideKeyedMessage = [] { TheOutputWindows().GetNotik().ResetToKey(); };
    hooks.sourceChosen = &FillFromChosenSource;
    hooks.stageShowsItem = [](const CItem* item) {
        const auto* main = dynamic_cast<const CMainItem*>(item);
        return main && IsStageDisplayItem(main, false);
    };
    ViewerHooks().scaleByDpi = &ScaleByDpi;
    // Around the hosted output's picture: the colour of the box that hosts it.
    CPreviewWnd::SetPreviewEngineFrameColourSource([]() -> std::optional<wxColour> {
        CPreviewEngine* engine = GetCurrentPreviewEngine();
        if (!engine || !engine->GetViewer())
            return std::nullopt;
        return engine->GetViewer()->GetBackgroundColour();
    });
}

void InstallOutputHooks()
{
    COutputWindowsHooks& windows = TheOutputWindows().Hooks();
    // With one screen the current engine's box hosts the output; a program box is
    // looked for when there is none yet.
    windows.substitutePreview = []() -> wxWindow* {
        if (TheMonitorConfig().GetDisplayMode() != 0)
            return nullptr;
        if (!GetCurrentPreviewEngine())
            PickSubstituteEngine(nullptr, false);
        return GetCurrentEngineChild();
    };
    windows.clearSubstituteOverlay = [] {
        if (CPreviewEngine* engine = GetCurrentPreviewEngine())
            engine->HideOverlay();
    };
    GetAppFiringHost().Output().updatePreviewEngineLiveStates = &UpdatePreviewEngineLiveStates;
    CFiringEntryHooks& entry = GetFiringEntry().Hooks();
    entry.showNotikInPreviews = &ShowOverlayOnProgramEngines;
    entry.hideNotikInPreviews = &HideOverlayOnProgramEngines;
    entry.refreshProgramViewers = &RefreshProgramEngines;
    // As the script view's live timer does, without its delay.
    entry.refreshScriptOutputViewers = [] {
        CPreviewChange change;
        change.Mask = 6;
        change.SourceId = kScriptViewSourceId;
        CReportView* script = CReportView::GetScriptView();
        change.Owner = script ? script->GetViewWindow() : nullptr;
        RefreshPreviewEnginesForItem(change);
    };
}

void InstallFrameHooks()
{
    GetFrameHooks().refreshPreviewEngines = [](const CPreviewSourceKey& key) {
        CPreviewChange change;
        change.Mask = key.Mask;
        change.SourceId = key.SourceId;
        change.Owner = FindKeyOwner(key);
        RefreshPreviewEnginesForItem(change);
    };
    RegisterViewerPaneClass();
}

} // namespace

void InstallViewerConnections()
{
    InstallEngineHooks();
    InstallOutputHooks();
    InstallFrameHooks();
}

namespace {

// The docking pane whose window holds the window: shown when closed, and brought to the
// front of its tab group.
void ShowPaneHolding(wxWindow* window)
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    if (!frame)
        return;
    for (wxWindow* w = window; w && !w->IsTopLevel(); w = w->GetParent()) {
        wxAuiPaneInfo& pane = frame->GetDockingPaneManager().GetPane(w);
        const int id = pane.IsOk() ? GetViewerPaneId(&pane) : 0;
        if (id == 0)
            continue;
        frame->ShowPaneIfClosed(id);
        frame->SelectPaneTab(id);
        frame->GetDockingPaneManager().Update();
        return;
    }
}

} // namespace

void AddViewerMonitorHooks(CMonitorHooks& hooks)
{
    hooks.viewerShowsLive = &IsProgramShownInViewer;
    hooks.showHostPane = &ShowPaneHolding;
    hooks.screenCopied = &RedrawProgramEngines;
}
