// What the X server shows of a window's client area, for window tests that check pixels.
#pragma once

#include <gdk/gdk.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>
#include <cstddef>

namespace testsupport {

inline wxImage GrabWindow(wxWindow* window)
{
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    wxImage image(size.x, size.y);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x, origin.y, size.x, size.y);
    if (!pixbuf)
        return image;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

// The screen's colour at a point of the screen, read from the X server.
inline wxColour ScreenColour(const wxPoint& at)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!pixbuf)
        return wxColour();
    const guchar* px = gdk_pixbuf_get_pixels(pixbuf);
    wxColour colour(px[0], px[1], px[2]);
    g_object_unref(pixbuf);
    return colour;
}

// Share of a picture's pixels that are not black.
inline double LitShare(const wxImage& image)
{
    const unsigned char* p = image.GetData();
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight());
    size_t lit = 0;
    for (size_t i = 0; i < n; ++i, p += 3)
        lit += (p[0] > 24 || p[1] > 24 || p[2] > 24) ? 1 : 0;
    return n ? double(lit) / double(n) : 0;
}

inline bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3, b.GetData());
}

} // namespace testsupport
