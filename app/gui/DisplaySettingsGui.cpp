/*
 * Starts an external program and then polls for its window, because the launch returns before that
 * window exists. Launch keeps the process id and target rectangle and arms a one-shot timer; each
 * tick searches the X window tree for the process and either moves what it finds or arms the timer
 * again, up to a limit. Without an X11 display the program still starts, but its window stays
 * where it opened.
 */
#include "app/gui/DisplaySettingsGui.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <wx/utils.h>

namespace {

Display* XDisplayOrNull()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

bool IsShown(Display* x, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

long WindowPid(Display* x, Window window, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib hands back format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the read
        // through unsigned long.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

} // namespace

unsigned long FindTopLevelWindowOfProcess(long pid)
{
    Display* x = XDisplayOrNull();
    if (!x || pid <= 0)
        return 0;
    // True means the atom is not created: if it doesn't exist, no window can carry the property.
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return 0;
    // XQueryTree lists children bottom to top, so of several matching windows the lowest in the
    // stack wins.
    unsigned long found = 0;
    // A window manager puts each client inside a frame of its own: the frame is what
    // moves. Hidden windows (a toolkit's leader window) are passed over.
    for (unsigned i = 0; i < count && !found; ++i) {
        if (!IsShown(x, children[i]))
            continue;
        if (WindowPid(x, children[i], pidAtom) == pid) {
            found = children[i];
            break;
        }
        Window r = 0, p = 0;
        Window* inner = nullptr;
        unsigned innerCount = 0;
        // Looks only one level below the frame; a client nested deeper is not matched.
        if (XQueryTree(x, children[i], &r, &p, &inner, &innerCount)) {
            for (unsigned j = 0; j < innerCount; ++j)
                if (WindowPid(x, inner[j], pidAtom) == pid) {
                    found = children[i];
                    break;
                }
            if (inner)
                XFree(inner);
        }
    }
    if (children)
        XFree(children);
    return found;
}

CDisplaySettingsLauncher::CDisplaySettingsLauncher() : m_timer(this)
{
    Bind(wxEVT_TIMER, &CDisplaySettingsLauncher::OnTimer, this);
}

bool CDisplaySettingsLauncher::Launch(const std::vector<wxString>& command, const wxRect& controlScreen)
{
    if (command.empty())
        return false;
    std::vector<const wchar_t*> argv;
    for (const wxString& argument : command)
        argv.push_back(argument.wc_str());
    argv.push_back(nullptr);
    m_pid = wxExecute(argv.data(), wxEXEC_ASYNC);
    if (m_pid <= 0)
        return false;
    m_screen = controlScreen;
    m_tries = 0;
    // The settings window needs a moment to appear.
    m_timer.StartOnce(700);
    return true;
}

void CDisplaySettingsLauncher::OnTimer(wxTimerEvent&)
{
    Display* x = XDisplayOrNull();
    const unsigned long window = FindTopLevelWindowOfProcess(m_pid);
    if (!x || !window) {
        // Gives up after 15 searches: 700 ms, then 14 waits of 300 ms, about 4.9 s in all.
        if (++m_tries < 15)
            m_timer.StartOnce(300);
        return;
    }
    // The window found is a child of the root, so these are root coordinates: a screen at 1920,0
    // gives 1960,40.
    XMoveWindow(x, window, m_screen.x + 40, m_screen.y + 40);
    XMapRaised(x, window);
    XFlush(x);
}
