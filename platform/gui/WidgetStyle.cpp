/*
 * Names a window's GTK widget and installs the CSS rule for that name once, so repeated calls with
 * a name add no further providers.
 */
#include "platform/gui/WidgetStyle.h"

#include <wx/window.h>

#include <gtk/gtk.h>

#include <set>
#include <string>

void StyleWidgetByName(wxWindow* window, const char* name, const char* css)
{
    static std::set<std::string> installed;
    if (installed.insert(name).second) {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, css, -1, nullptr);
        if (GdkScreen* screen = gdk_screen_get_default())
            gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
    }
    if (GtkWidget* widget = window->GetHandle())
        gtk_widget_set_name(widget, name);
    // The rule may change the widget's padding or font, so the cached size is dropped.
    window->InvalidateBestSize();
}
