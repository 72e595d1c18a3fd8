/*
 * Reads the attached displays through wxWidgets into the monitor configuration's own descriptions,
 * and reports layout changes through GDK. The reader is plugged in as a hook, while the watcher
 * only calls its callback and leaves reading the list again to whoever receives it.
 */
#include "output/gui/MonitorDisplays.h"

#include <wx/display.h>

#include <gdk/gdk.h>

namespace {

MonitorRect ToMonitorRect(const wxRect& r)
{
    // Right and bottom are exclusive: x 1920 with width 1280 gives 3200, where wxRect::GetRight()
    // would give 3199.
    return {r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
}

} // namespace

std::vector<CDisplayDescription> ReadSystemDisplays()
{
    std::vector<CDisplayDescription> list;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const wxDisplay display(i);
        if (!display.IsOk())
            continue;
        CDisplayDescription d;
        d.geometry = ToMonitorRect(display.GetGeometry());
        d.workArea = ToMonitorRect(display.GetClientArea());
        // An empty work area falls back to the whole display.
        if (d.workArea.Width() <= 0 || d.workArea.Height() <= 0)
            d.workArea = d.geometry;
        d.primary = display.IsPrimary();
        const wxSize ppi = display.GetPPI();
        // 96 stands in for a resolution that is not reported.
        d.dpiX = ppi.x > 0 ? ppi.x : 96;
        d.dpiY = ppi.y > 0 ? ppi.y : 96;
        d.bitsPerPixel = display.GetDepth();
        d.name = display.GetName();
        list.push_back(std::move(d));
    }
    // A toolkit that reports no primary display: the first one plays it, so the
    // configuration always has a control display.
    bool anyPrimary = false;
    for (const CDisplayDescription& d : list)
        anyPrimary = anyPrimary || d.primary;
    if (!anyPrimary && !list.empty())
        list.front().primary = true;
    return list;
}

void UseSystemDisplays(CMonitorConfigHooks& hooks)
{
    hooks.listDisplays = &ReadSystemDisplays;
}

CMonitorChangeWatcher::CMonitorChangeWatcher(std::function<void()> changed) : m_changed(std::move(changed))
{
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return;
    m_screen = screen;
    g_object_ref(screen);
    // The handler keeps a bare pointer to this object, so the watcher must stay at its address
    // while connected.
    m_handler = g_signal_connect(screen, "monitors-changed", G_CALLBACK(&CMonitorChangeWatcher::OnMonitorsChanged), this);
}

CMonitorChangeWatcher::~CMonitorChangeWatcher()
{
    if (m_screen) {
        // Disconnecting comes before giving up the reference, which keeps the screen valid for the
        // call.
        if (m_handler)
            g_signal_handler_disconnect(m_screen, m_handler);
        g_object_unref(m_screen);
    }
}

// GTK passes the emitting screen first and the pointer given at connection last.
void CMonitorChangeWatcher::OnMonitorsChanged(void*, void* self)
{
    auto* watcher = static_cast<CMonitorChangeWatcher*>(self);
    if (watcher->m_changed)
        watcher->m_changed();
}
