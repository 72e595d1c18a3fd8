#include "app/gui/WiringFiring.h"

#include "app/AppCommands.h"
#include "app/FiringEntry.h"
#include "base/GlobalHelpers.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/StageDisplayManager.h"
#include "platform/MessageBox.h"

#include <wx/docview.h>
#include <wx/window.h>

void InstallFiringEntryCommands(CAppCommandHooks& hooks, std::function<wxWindow*()> mainWindow,
                                std::function<int()> playbackMode)
{
    CFiringEntry& entry = GetFiringEntry();
    hooks.stopAll = [&entry] { entry.StopAndClearOutput(); };
    hooks.logoBlackBars = [&entry](int commandId) { entry.OnLogoBlackBars(commandId); };
    // Logo, Black and Bars are marked while the output shows what they fired.
    hooks.outputSource = [] {
        const CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
        return monitor ? monitor->GetSource() : 0;
    };
    CFiringEntryHooks& parts = entry.Hooks();
    parts.mainWindow = [mainWindow]() -> wxEvtHandler* {
        wxWindow* window = mainWindow ? mainWindow() : nullptr;
        return window ? window->GetEventHandler() : nullptr;
    };
    parts.playbackMode = std::move(playbackMode);
    // The picture boxes that mirror the program show the output's item again when a slide
    // show moves on by itself or the script view asks.
    GetAppFiringHost().Output().updatePreviewEngineLiveStates = [] { UpdatePreviewEngineLiveStates(); };
    // The stage display lays the keyed messages over its body.
    parts.refreshPreviewsAndStage = [] { TheStageDisplayManager().RepaintStageWindow(); };
    parts.openDocumentFile = [](const wxString& path) {
        wxDocManager* manager = wxDocManager::GetDocumentManager();
        if (!manager)
            return;
        // A file that is no script gets the program's own message, not the toolkit's.
        if (!manager->FindTemplateForPath(path) || !wxFileExists(path))
            ShowMessageBox(FormatResString(61697, {path}), MB_OK | MB_ICONEXCLAMATION);
        else
            manager->CreateDocument(path, wxDOC_SILENT);
    };
}
