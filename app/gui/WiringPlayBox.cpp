#include "app/gui/WiringPlayBox.h"

#include "app/AppOptions.h"
#include "app/FiringEntry.h"
#include "app/gui/QuilletApp.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PlayBox.h"
#include "frame/gui/ReportView.h"

#include <wx/app.h>

namespace {
// The application's playback-mode commands by mode (0 Normal .. 5 Slide Show).
constexpr int kPlaybackModeCommands[] = {40064, 40065, 40066, 40067, 40068, 40070};

CPlayBoxPane* ThePlayBoxPane()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPlayBoxPane*>(frame->GetPane(CPlayBoxPane::kPaneId)) : nullptr;
}

// The script view comes and goes with its document; it gets the play box hooks when it
// is there and has none.
void InstallScriptViewHook(wxIdleEvent& event)
{
    event.Skip();
    if (CReportView* view = CReportView::GetScriptView()) {
        ReportViewHooks& hooks = view->Core().Hooks();
        if (!hooks.updatePlayBoxVisibility)
            hooks.updatePlayBoxVisibility = [](CMainItem* cue) { UpdatePlayBoxVisibility(cue); };
        if (!hooks.playBoxFollowsSelection)
            hooks.playBoxFollowsSelection = [](CMainItem* cue) {
                UpdatePlayBoxVisibility(cue, PlayBoxPick::SelectedCue);
            };
    }
}
} // namespace

void InstallPlayBoxConnections()
{
    InitPlayBoxRegistry();
    RegisterPlayBoxPaneClass();

    PlayBoxHooks& hooks = GetPlayBoxHooks();
    hooks.playbackMode = [] { return GetAppOptions().PlayBackMode; };
    hooks.setPlaybackMode = [](int mode) {
        if (mode >= 0 && mode < static_cast<int>(std::size(kPlaybackModeCommands)))
            PostMainFrameCommand(kPlaybackModeCommands[mode]);
    };

    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    if (!app)
        return;
    CAppCommandHooks& commands = app->CommandHooks();
    commands.hasCurrentViewer = [] { return IsApplyFadesEnabled(); };
    commands.viewerAppliesFades = [] { return IsApplyFadesChecked(); };
    commands.viewerCommand = [](int id) {
        if (id == kApplyFadesCommand)
            ToggleApplyFades();
        else
            PlayBoxTrackCommand(id);
    };
    commands.playBoxSelectSource = [](int mode) {
        if (CPlayBoxPane* pane = ThePlayBoxPane())
            pane->SelectSource(mode);
    };
    app->Bind(wxEVT_IDLE, &InstallScriptViewHook);

    CFiringEntryHooks& entry = GetFiringEntry().Hooks();
    entry.updatePlayBox = [previous = std::move(entry.updatePlayBox)] {
        if (previous)
            previous();
        UpdatePlayBoxVisibility(nullptr);
    };
}
