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
    if (!window || window->IsShown() || !window->GetHandle())
        return;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    RealizeTree(widget);
    const wxSize size = window->GetSize();
    DrawOnceOnDisplaySurface(widget, size.x, size.y);
}
