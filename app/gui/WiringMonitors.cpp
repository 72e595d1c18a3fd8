#include "app/gui/WiringMonitors.h"

#include "app/Services.h"
#include "app/WiringMedia.h"
#include "app/gui/MainFrame.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/WiringOutput.h"
#include "app/gui/WiringStage.h"
#include "output/gui/MonitorDisplays.h"

#include <gdk/gdk.h>

#include <memory>

namespace {

std::unique_ptr<CMonitorChangeWatcher>& Watcher()
{
    static std::unique_ptr<CMonitorChangeWatcher> watcher;
    return watcher;
}

} // namespace

void FitMainWindowToControlDisplay()
{
    // The main window is the application's top window once it is made.
    CMainFrame* frame = wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
    // Before its layout is restored the window is placed by the restore itself.
    if (frame && frame->IsLayoutRestored())
        frame->FitToMonitors();
}

void UseX11DisplayBackend()
{
    gdk_set_allowed_backends("x11");
}

void InstallMonitorConnections()
{
    CMonitorConfigHooks hooks = MakeMonitorConfigHooks();
    // Entering the overlay takes the Escape hot key and, with "MouseMode", the mouse
    // playback mode.
    hooks.requestEscapeHotKey = [](int requester) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->EnableEscapeHotKey(true, static_cast<unsigned>(requester));
    };
    hooks.enterMousePlaybackMode = [] {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->EnterMousePlaybackMode();
    };
    // Every Apply (a change of the displays, the Screens page, the Screens commands)
    // keeps the main window on the control display before the outputs are laid out.
    hooks.fitMainFrame = &FitMainWindowToControlDisplay;
    AddOutputWindows(hooks);
    AddStageDisplay(hooks);
    UseSystemDisplays(hooks);
    InstallMonitorConfig(hooks);
    Watcher() = std::make_unique<CMonitorChangeWatcher>(
        [] { CallService(GetAppServices().RefreshMonitorConfig, false); });
}

void RemoveMonitorConnections()
{
    Watcher().reset();
}
