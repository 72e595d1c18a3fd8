#include "controls/gui/RealizeWindow.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

void RealizeTree(GtkWidget* widget)
{
    gtk_widget_realize(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { RealizeTree(child); }, nullptr);
}

} // namespace

void RealizeHiddenWindow(wxWindow* window)
{
    if (!window || window->IsShown() || !window->GetHandle())
        return;
    RealizeTree(static_cast<GtkWidget*>(window->GetHandle()));
}
