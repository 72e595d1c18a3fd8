/*
 * Scales one built-in picture to several icon sizes and hands them to GTK as the default icons of
 * its windows.
 */
#include "app/gui/AppIcon.h"

#include "platform/gui/PngImage.h"
#include "resources/icons/BuiltInIcons.h"

#include <gtk/gtk.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

namespace {
constexpr int kApplicationIconId = 128;
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
} // namespace

const wxIconBundle& GetApplicationIcons()
{
    // Built once, at the first call, which needs a running wxWidgets because bitmaps are made.
    // Without a readable picture the bundle stays empty.
    static const wxIconBundle icons = [] {
        wxIconBundle bundle;
        const wxImage master = ImageFromPng(GetBuiltInIconStripPng(kApplicationIconId));
        if (!master.IsOk())
            return bundle;
        for (int size : kSizes) {
            wxImage image = master.GetWidth() == size ? master : master.Scale(size, size, wxIMAGE_QUALITY_HIGH);
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(image));
            bundle.AddIcon(icon);
        }
        return bundle;
    }();
    return icons;
}

void InstallApplicationIcon()
{
    const wxIconBundle& icons = GetApplicationIcons();
    GList* list = nullptr;
    for (size_t i = 0; i < icons.GetIconCount(); ++i) {
        // This copy ends with each pass while the list keeps a bare pointer; the static bundle
        // shares the picture data and keeps it alive.
        const wxIcon icon = icons.GetIconByIndex(i);
        if (GdkPixbuf* pixbuf = icon.GetPixbuf())
            list = g_list_append(list, pixbuf);
    }
    // GTK takes its own references to the pictures; the list itself stays ours.
    gtk_window_set_default_icon_list(list);
    g_list_free(list);
}
