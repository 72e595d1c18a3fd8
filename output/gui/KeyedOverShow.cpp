/*
 * Keeps one borderless popup in step with the output's keyed-message layer. Each call of the
 * follow function reads the show, the host and the layer afresh, then creates, hides, moves,
 * repaints or raises the popup to match. The raise, query and destroy functions work on the same
 * popup through one shared weak reference, and do nothing or return 0 when it is gone.
 */
#include "output/gui/KeyedOverShow.h"

#include "output/gui/OutputWindows.h"
#include "output/gui/SlideShowLayer.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/popupwin.h>
#include <wx/region.h>
#include <wx/weakref.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

class CKeyedOverShowWnd : public wxPopupWindow {
public:
    explicit CKeyedOverShowWnd(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE | wxFRAME_SHAPED)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            if (m_bitmap.IsOk())
                dc.DrawBitmap(m_bitmap, 0, 0);
        });
    }

    // The message's pixels; the key colour is cut out of the window's shape.
    void SetPicture(const CRgbaPicture& picture)
    {
        const int width = picture.GetWidth(), height = picture.GetHeight();
        // The false leaves the image memory unset, since the loop below writes each pixel.
        wxImage image(width, height, false);
        unsigned char* rgb = image.GetData();
        const uint8_t* p = picture.Pixels().data();
        const uint8_t keyR = (CNotikLayer::kColourKey >> 16) & 255, keyG = (CNotikLayer::kColourKey >> 8) & 255,
                      keyB = CNotikLayer::kColourKey & 255;
        bool any = false;
        // Four source bytes make three target bytes. The fourth is skipped, so a pixel counts as
        // message by its colour alone, and one pixel off the key colour is enough.
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i, p += 4, rgb += 3) {
            rgb[0] = p[0];
            rgb[1] = p[1];
            rgb[2] = p[2];
            any = any || p[0] != keyR || p[1] != keyG || p[2] != keyB;
        }
        m_bitmap = wxBitmap(image);
        m_empty = !any;
        // A picture wholly in the key colour would give an empty region, so a one-pixel shape
        // stands in until the caller sees IsEmpty() and hides the window.
        SetShape(any ? wxRegion(m_bitmap, wxColour(keyR, keyG, keyB)) : wxRegion(0, 0, 1, 1));
        Refresh(false);
    }
    bool IsEmpty() const { return m_empty; }

    unsigned long GetXWindow() const
    {
        GtkWidget* widget = GetHandle();
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        // 0 while the widget has no GDK window yet, or where GDK runs on another backend than X11.
        return window && GDK_IS_X11_WINDOW(window) ? GDK_WINDOW_XID(window) : 0;
    }

    // Above every other window, the pointer going through it to the output below.
    void RaiseAndLetClicksThrough() const
    {
        GdkDisplay* gdk = gdk_display_get_default();
        const unsigned long window = GetXWindow();
        if (!window || !gdk || !GDK_IS_X11_DISPLAY(gdk))
            return;
        Display* display = GDK_DISPLAY_XDISPLAY(gdk);
        // An X error, say for a window already gone, would otherwise reach GDK's handler and end
        // the program.
        gdk_x11_display_error_trap_push(gdk);
        // Setting the input shape to zero rectangles leaves no spot that takes the pointer; the
        // visible shape from SetShape stays as it is.
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        XRaiseWindow(display, window);
        XFlush(display);
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }

    // The picture shown: the layer's pixel block and its size.
    const void* shownPixels = nullptr;
    wxSize shownSize;

private:
    wxBitmap m_bitmap;
    bool m_empty = true;
};

// The reference turns null by itself when the popup is destroyed along with its parent.
wxWeakRef<CKeyedOverShowWnd>& KeyedOverShowWnd()
{
    static wxWeakRef<CKeyedOverShowWnd> window;
    return window;
}

} // namespace

void FollowKeyedMessageOverShow()
{
    CNotikLayer& notik = TheOutputWindows().GetNotik();
    const CPPViewCtrl* show = GetOutputSlideShow();
    CPreviewWnd* host = notik.GetHost();
    const CRgbaPicture& picture = notik.GetLayerPicture();
    const wxRect place = notik.GetLayerPlace();
    // The picture is drawn unscaled, so its size has to equal the place exactly.
    const bool wanted = show && show->IsLiveShow() && host && host->GetHandle() && notik.IsVisible() &&
                        picture.IsOk() && !place.IsEmpty() && picture.GetWidth() == place.width &&
                        picture.GetHeight() == place.height;
    CKeyedOverShowWnd* window = KeyedOverShowWnd().get();
    if (!wanted) {
        if (window && window->IsShown())
            window->Hide();
        return;
    }
    if (!window) {
        window = new CKeyedOverShowWnd(wxGetTopLevelParent(host));
        KeyedOverShowWnd() = window;
    }
    // The layer's place is in the host's client coordinates, the popup's in screen coordinates.
    const wxRect screen(host->ClientToScreen(place.GetPosition()), place.GetSize());
    // A new pixel block or size rebuilds bitmap and shape; a mere change of position takes the
    // cheaper move below.
    if (window->shownPixels != picture.Pixels().data() || window->shownSize != place.GetSize()) {
        window->SetSize(screen);
        window->SetPicture(picture);
        window->shownPixels = picture.Pixels().data();
        window->shownSize = place.GetSize();
    } else if (window->GetScreenRect() != screen) {
        window->SetSize(screen);
    }
    if (window->IsEmpty()) {
        window->Hide();
        return;
    }
    if (!window->IsShown())
        window->Show();
    // Done on each call, even with nothing changed, as another window may have come on top since.
    window->RaiseAndLetClicksThrough();
}

void RaiseKeyedMessageOverShow()
{
    if (CKeyedOverShowWnd* window = KeyedOverShowWnd().get(); window && window->IsShown())
        window->RaiseAndLetClicksThrough();
}

unsigned long GetKeyedMessageOverShowWindow()
{
    CKeyedOverShowWnd* window = KeyedOverShowWnd().get();
    return window && window->IsShown() ? window->GetXWindow() : 0;
}

void DestroyKeyedMessageOverShow()
{
    if (CKeyedOverShowWnd* window = KeyedOverShowWnd().get())
        window->Destroy();
    // Cleared at once, so the next follow call builds a new popup even if the old one is deleted
    // later.
    KeyedOverShowWnd() = nullptr;
}
