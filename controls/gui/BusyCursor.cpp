/*
 * Sets the wait cursor on the program's windows and undoes exactly the changes it made. The
 * constructor passes each realised top-level window and the windows inside it to SetOn, which
 * records the cursor found there; the destructor plays the records back in reverse.
 */
#include "controls/gui/BusyCursor.h"

#include <wx/cursor.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <functional>

namespace {

void ForEachInside(GdkWindow* window, const std::function<void(GdkWindow*)>& visit)
{
    // The peeked list belongs to GDK and is not freed; the visitor must not add or remove child
    // windows while it is walked.
    for (GList* child = gdk_window_peek_children(window); child; child = child->next) {
        auto* inner = static_cast<GdkWindow*>(child->data);
        visit(inner);
        ForEachInside(inner, visit);
    }
}

} // namespace

CBusyCursor::CBusyCursor()
{
    // The toolkit's own wait cursor.
    GdkCursor* wait = wxHOURGLASS_CURSOR->GetCursor();
    GdkDisplay* display = nullptr;
    for (wxWindow* top : wxTopLevelWindows) {
        auto* widget = static_cast<GtkWidget*>(top->GetHandle());
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        if (!window)
            continue;
        display = gdk_window_get_display(window);
        SetOn(window, wait);
        ForEachInside(window, [this](GdkWindow* inner) { SetOn(inner, nullptr); });
    }
    // The program may be busy before it returns to its event loop, so the requests are sent out
    // now.
    if (display)
        gdk_display_flush(display);
}

CBusyCursor::~CBusyCursor()
{
    GdkDisplay* display = nullptr;
    for (auto it = m_set.rbegin(); it != m_set.rend(); ++it) {
        // A window destroyed meanwhile, or given another cursor, is left alone, but its references
        // are still released below.
        if (!gdk_window_is_destroyed(it->window) && gdk_window_get_cursor(it->window) == it->set) {
            gdk_window_set_cursor(it->window, it->before);
            display = gdk_window_get_display(it->window);
        }
        if (it->before)
            g_object_unref(it->before);
        g_object_unref(it->window);
    }
    if (display)
        gdk_display_flush(display);
}

void CBusyCursor::SetOn(GdkWindow* window, GdkCursor* cursor)
{
    GdkCursor* before = gdk_window_get_cursor(window);
    // No change, no record: a second object made while one lives leaves windows already showing
    // the wait cursor to the first.
    if (before == cursor)
        return;
    // The reference keeps the window object valid after its destruction, so the destructor can
    // still ask about it.
    m_set.push_back({static_cast<GdkWindow*>(g_object_ref(window)),
                     before ? static_cast<GdkCursor*>(g_object_ref(before)) : nullptr, cursor});
    gdk_window_set_cursor(window, cursor);
}
