// For the tests run under output/tests/xdummy-run.sh: the event loop run until a
// condition holds, and the output laid out on the second display (1280x720 at 1920,0).
#pragma once

#include "output/gui/MonitorDisplays.h"
#include "output/gui/OutputWindows.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <gtk/gtk.h>

#include <chrono>

namespace testsupport {

inline const wxRect kSecondDisplay{1920, 0, 1280, 720};

template <class Condition>
bool IterateUntil(Condition done, int ms = 15000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending())
            gtk_main_iteration_do(false);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        g_usleep(10000);
    }
    return false;
}

// The main output on the second display; its output frame once it is shown there, else null.
inline wxFrame* ShowOutputOnSecondDisplay()
{
    CMonitorConfig& config = TheMonitorConfig();
    CMonitorConfigHooks hooks;
    UseSystemDisplays(hooks);
    CDisplayOptions stored;
    stored.MainEnable = 1;
    stored.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
    hooks.reloadOptions = [stored](CDisplayOptions& o) { o = stored; };
    hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
    config.SetHooks(hooks);
    config.Refresh();
    config.SetDisplayMode(2);
    wxFrame* output = TheOutputWindows().GetOutputFrame();
    if (!output || !IterateUntil([&] { return output->IsShown() && output->GetScreenRect() == kSecondDisplay; }))
        return nullptr;
    return output;
}

} // namespace testsupport
