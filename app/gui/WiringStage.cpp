#include "app/gui/WiringStage.h"

#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/ProfileAccess.h"
#include "model/KeyItem.h"
#include "output/MonitorConfig.h"
#include "output/gui/StageDisplayManager.h"

#include <wx/app.h>
#include <wx/event.h>

namespace {

// The remote-control server's folder, made when missing, and the stage picture in it.
wxString StageSnapshotPath()
{
    const wxString folder = GetRemoteServerFolder();
    if (folder.empty() || !CreateFolderPath(folder))
        return wxString();
    return folder + wxS("stage.jpg");
}

} // namespace

void AddStageDisplay(CMonitorConfigHooks& hooks)
{
    CStageDisplayHooks stage;
    stage.settings = [] {
        const CAppOptions& options = GetAppOptions();
        CStageDisplaySettings settings;
        settings.hideCursor = options.HideCursorSD != 0;
        settings.alwaysOnTop = options.MonitorAlwaysOnTopSD != 0;
        settings.serverOn = options.ServerOn != 0;
        return settings;
    };
    stage.snapshotPath = &StageSnapshotPath;
    TheStageDisplayManager().SetHooks(std::move(stage));

    // The keyed messages are key items 3 (state bit 1) and 2 (state bit 2) of the
    // built-in items; the firing entry keeps which are up.
    CStageHooks keyed;
    keyed.keyedMessageState = [] { return static_cast<int>(GetFiringEntry().GetNotikState()); };
    keyed.keyedMessageItem = [](int which) -> const CMainItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items && (which == 0 || which == 1) ? &items->KeyItem(3 - which) : nullptr;
    };
    SetStageHooks(std::move(keyed));

    // With "MinimizeDisplaySD" the stage display goes while the main window is
    // minimised, and comes back when it is restored in the three-screen mode.
    if (wxTheApp) {
        wxTheApp->Bind(wxEVT_ICONIZE, [](wxIconizeEvent& event) {
            event.Skip();
            if (event.GetEventObject() != wxTheApp->GetTopWindow() || !GetAppOptions().MinimizeDisplaySD)
                return;
            // Restored: shown again unless the stage monitor went away meanwhile.
            const CMonitorConfig& config = TheMonitorConfig();
            if (event.IsIconized())
                TheStageDisplayManager().ShowStageWindow(false);
            else if (config.GetDisplayMode() == 3 && config.GetMonitorByRole(ROLE_STAGE))
                TheStageDisplayManager().ShowStageWindow(true);
        });
    }

    auto previous = std::move(hooks.layOutOutputWindows);
    hooks.layOutOutputWindows = [previous](int mode) {
        if (previous)
            previous(mode);
        TheStageDisplayManager().UpdateStageWindow();
    };
}
