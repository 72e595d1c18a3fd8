#include "controls/gui/RealizeWindow.h"

#include <wx/window.h>

#include <cairo.h>
#include <gtk/gtk.h>

namespace {

void RealizeTree(GtkWidget* widget)
{
    gtk_widget_realize(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { RealizeTree(child); }, nullptr);
}

// The first paint of a large window gets a display surface of its size and sends pictures
// to it: the display server's memory for it and the drawing library's way of sending are
// made then. Done once here, they are ready when the window is first shown.
void DrawOnceOnDisplaySurface(GtkWidget* widget, int width, int height)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || width <= 0 || height <= 0)
        return;
    cairo_surface_t* target = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width / 2, height / 2);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(picture);
    cairo_surface_destroy(target);
}

} // namespace

void RealizeHiddenWindow(wxWindow* window)
{
    for (size_t part = 0; RealizeHiddenWindowPart(window, part); ++part) {
    }
}

bool RealizeHiddenWindowPart(wxWindow* window, size_t part)
{
    if (!window || window->IsShown() || !window->GetHandle())
        return false;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (part == 0) {
        gtk_widget_realize(widget);
        return true;
    }
    const wxWindowList& children = window->GetChildren();
    if (part <= children.GetCount()) {
        wxWindow* child = children.Item(part - 1)->GetData();
        if (child && !child->IsTopLevel() && child->GetHandle())
            RealizeTree(static_cast<GtkWidget*>(child->GetHandle()));
        return true;
    }
    if (part > children.GetCount() + 1)
        return false;
    // Whatever the children's trees left (the toolkit's own containers), then the surface.
    RealizeTree(widget);
    const wxSize size = window->GetSize();
    DrawOnceOnDisplaySurface(widget, size.x, size.y);
    return true;
}

bool WindowSystemInputWaits()
{
    return gdk_events_pending() != FALSE;
}
