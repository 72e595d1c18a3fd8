/*
 * Keeps the mouse away from the live output by laying an invisible X window over it and swallowing
 * the clicks and moves that arrive there. Create makes the window as a child of the output's
 * top-level window and installs the filter that reports presses to OnCoverClick. UpdateCover and
 * FollowOutputWindow then decide whether it is wanted, and both bring it up with Lay followed by
 * SetOpacity. m_shown records that the cover is wanted and m_visible that it is on the screen; the
 * two differ while the output is minimised.
 */
#include "output/gui/WndCover.h"

#include <wx/window.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

bool IsCoverUnneeded(const CoverState& state)
{
    if (!state.itemShown)
        return true;
    // With the cursor hidden, not shown over web pages, and a player embedded, this test passes
    // and the cover is needed on a visible output. Clear any one of these conditions and it is
    // not, unless the cue is a slide show, which skips the test.
    if (!state.slideShow &&
        (!state.hideCursor || state.showCursorOverAnimationAndWeb || !state.hasPlayerOrHostedView))
        return true;
    return !state.outputVisible;
}

namespace {

// Clicks and moves over the cover go no further: no widget owns the cover's window, so
// nothing below it hears of them.
GdkFilterReturn CoverFilter(GdkXEvent* xevent, GdkEvent*, gpointer data)
{
    // The cast holds because Create refuses any window that is not an X11 one.
    const XEvent* event = static_cast<const XEvent*>(xevent);
    switch (event->type) {
    // Only the press is reported, so press and release together count as one click.
    case ButtonPress:
        static_cast<CWndCover*>(data)->OnCoverClick();
        return GDK_FILTER_REMOVE;
    case ButtonRelease:
    case MotionNotify:
        return GDK_FILTER_REMOVE;
    default:
        return GDK_FILTER_CONTINUE;
    }
}

GdkWindow* TopGdkWindow(wxWindow* output)
{
    wxWindow* top = wxGetTopLevelParent(output);
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    // The widget has no GDK window until it is realized; callers take null as "not yet possible".
    return widget ? gtk_widget_get_window(widget) : nullptr;
}

} // namespace

CWndCover::~CWndCover()
{
    Destroy();
}

bool CWndCover::Create(wxWindow* output)
{
    // A second call replaces the earlier cover instead of leaking it together with its filter.
    Destroy();
    GdkWindow* parent = output ? TopGdkWindow(output) : nullptr;
    if (!parent || !GDK_IS_X11_WINDOW(parent))
        return false;
    GdkWindowAttr attributes = {};
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = 0;
    attributes.y = 0;
    attributes.width = 1;
    attributes.height = 1;
    attributes.event_mask = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK;
    // The mask says that x and y in the attributes are valid. The window starts unmapped and stays
    // so until SetOpacity shows it.
    m_window = gdk_window_new(parent, &attributes, GDK_WA_X | GDK_WA_Y);
    if (!m_window)
        return false;
    // A window of the X server's own, so the server routes the clicks to it and not to
    // the players below.
    gdk_window_ensure_native(m_window);
    // The toolkit selects no pointer events on a window no widget owns; select them on
    // the X window itself so the clicks stop here.
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(m_window));
    const ::Window xid = gdk_x11_window_get_xid(m_window);
    XWindowAttributes current;
    // XSelectInput replaces this client's whole event mask on the window, so the mask already
    // selected is read first and kept in the new one.
    if (XGetWindowAttributes(display, xid, &current))
        XSelectInput(display, xid,
                     current.your_event_mask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    gdk_window_add_filter(m_window, CoverFilter, this);
    m_output = output;
    // A new window has no cursor of its own; this applies the setting remembered from before.
    SetHideCursor(m_hideCursor);
    return true;
}

void CWndCover::Destroy()
{
    if (!m_window)
        return;
    // The filter holds a pointer to this object, so it must go, with the same function and data,
    // before the object does.
    gdk_window_remove_filter(m_window, CoverFilter, this);
    gdk_window_destroy(m_window);
    m_window = nullptr;
    m_output = nullptr;
    m_shown = m_visible = false;
}

void CWndCover::SetHideCursor(bool hide)
{
    // Remembered even without a window, so the setting may be made before Create.
    m_hideCursor = hide;
    if (!m_window)
        return;
    if (hide) {
        GdkCursor* blank = gdk_cursor_new_for_display(gdk_window_get_display(m_window), GDK_BLANK_CURSOR);
        gdk_window_set_cursor(m_window, blank);
        // The window keeps its own reference to the cursor.
        g_object_unref(blank);
    } else {
        // Without a cursor of its own the window shows its parent's.
        gdk_window_set_cursor(m_window, nullptr);
    }
}

unsigned long CWndCover::GetXWindow() const
{
    return m_window ? gdk_x11_window_get_xid(m_window) : 0;
}

void CWndCover::OnCoverClick()
{
    ++m_clicks;
    if (m_onClick)
        m_onClick();
}

void CWndCover::GetPlacement(int& x, int& y, int& width, int& height) const
{
    x = m_rect[0];
    y = m_rect[1];
    width = m_rect[2];
    height = m_rect[3];
}

void CWndCover::Hide()
{
    // m_shown is left alone here, so a cover hidden by minimising can come back later.
    if (m_window && m_visible)
        gdk_window_hide(m_window);
    m_visible = false;
}

void CWndCover::Lay()
{
    if (!m_window || !m_output)
        return;
    // The output's client area in the coordinates of its top-level window.
    GdkWindow* parent = TopGdkWindow(m_output);
    if (!parent)
        return;
    int originX = 0, originY = 0;
    gdk_window_get_origin(parent, &originX, &originY);
    const wxPoint client = m_output->ClientToScreen(wxPoint(0, 0));
    const wxSize size = m_output->GetClientSize();
    // With the top-level window at (100, 50) and the client area at (108, 80) on the screen, the
    // cover goes to (8, 30). X refuses windows of size zero, hence at least 1 each way.
    const int rect[4] = {client.x - originX, client.y - originY, std::max(size.x, 1), std::max(size.y, 1)};
    const bool same = rect[0] == m_rect[0] && rect[1] == m_rect[1] && rect[2] == m_rect[2] && rect[3] == m_rect[3];
    if (!same) {
        gdk_window_move_resize(m_window, rect[0], rect[1], rect[2], rect[3]);
        for (int i = 0; i < 4; ++i)
            m_rect[i] = rect[i];
    }
    // Above every player window of the output.
    gdk_window_raise(m_window);
}

void CWndCover::SetOpacity(int)
{
    if (!m_window)
        return;
    // Lay has already raised the window, so showing it need not change the stacking. The argument
    // is ignored: even 0 shows the cover.
    gdk_window_show_unraised(m_window);
    m_visible = true;
}

// For example, 5 shows the cover, 1 hides it but leaves it wanted, and a following 9 lays and
// shows it again. After -1 on a visible cover, 9 does nothing until another 5 or UpdateCover asks
// for it.
void CWndCover::FollowOutputWindow(int command)
{
    if (!m_window)
        return;
    if (command == 5)
        m_shown = true;
    if (command == -1) {
        if (!m_visible)
            return;
        m_shown = false;
    }
    if (command == -1 || command == 1) {
        Hide();
        return;
    }
    if (!m_shown)
        return;
    Lay();
    SetOpacity(1);
}

void CWndCover::UpdateCover(const CoverState& state)
{
    // While the output is invisible, both its enabled state and the cover stay as they were.
    if (!m_output || !state.outputVisible)
        return;
    if (IsCoverUnneeded(state)) {
        m_output->Enable(true);
        if (m_visible) {
            m_shown = false;
            Hide();
        }
        return;
    }
    // Undone by the branch above, once a later state no longer needs the cover.
    m_output->Enable(false);
    if (!m_window)
        return;
    m_shown = true;
    Lay();
    SetOpacity(1);
}
