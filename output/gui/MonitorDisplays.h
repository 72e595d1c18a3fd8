// The window side of the monitor configuration: the displays as the toolkit reports
// them, and a watcher that refreshes the configuration when they change.
#pragma once

#include "output/MonitorConfig.h"

#include <functional>

// Every display, in the toolkit's order: geometry, client area as the work area, the
// primary flag, pixels per inch (96 when unknown) and colour depth.
std::vector<CDisplayDescription> ReadSystemDisplays();

// Makes ReadSystemDisplays the configuration's display list.
void UseSystemDisplays(CMonitorConfigHooks& hooks);

// Calls back when the screen's monitors change (a display plugged in, removed or
// re-arranged). One per program; disconnects when destroyed.
class CMonitorChangeWatcher {
public:
    explicit CMonitorChangeWatcher(std::function<void()> changed);
    ~CMonitorChangeWatcher();
    CMonitorChangeWatcher(const CMonitorChangeWatcher&) = delete;
    CMonitorChangeWatcher& operator=(const CMonitorChangeWatcher&) = delete;
    bool IsConnected() const { return m_handler != 0; }

private:
    static void OnMonitorsChanged(void* screen, void* self);

    std::function<void()> m_changed;
    void* m_screen = nullptr;
    unsigned long m_handler = 0;
};
