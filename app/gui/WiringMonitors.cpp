#include "app/gui/WiringMonitors.h"

#include "app/Services.h"
#include "app/WiringMedia.h"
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

void UseX11DisplayBackend()
{
    gdk_set_allowed_backends("x11");
}

void InstallMonitorConnections()
{
    CMonitorConfigHooks hooks = MakeMonitorConfigHooks();
    UseSystemDisplays(hooks);
    InstallMonitorConfig(hooks);
    Watcher() = std::make_unique<CMonitorChangeWatcher>(
        [] { CallService(GetAppServices().RefreshMonitorConfig, false); });
}

void RemoveMonitorConnections()
{
    Watcher().reset();
}
