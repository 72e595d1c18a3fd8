/*
 * Draws theme pictures through a cache of cairo surfaces. A call looks its key up, renders the
 * picture off screen on a miss, and then paints the surface onto the target. The cache is shared
 * by all callers and is emptied when it is full or when a watched theme setting changes.
 */
#include "controls/gui/KeptThemePictures.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

using PictureKey = std::tuple<int, int, int, int, int, int, int, int>;

// Drops the map's reference, so erasing or clearing entries frees their surfaces.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using KeptPicture = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

std::map<PictureKey, KeptPicture>& KeptPictures()
{
    static std::map<PictureKey, KeptPicture> kept;
    return kept;
}

// Controls of unusual sizes (each resize step of a window) do not let the pictures pile up.
constexpr size_t kMostKept = 128;
// Added on all four sides: a 100 x 30 place gets a 116 x 46 surface, and painting starts 8 pixels
// up and left so the picture lands on its place.
constexpr int kMargin = 8;

void ForgetPictures(GObject*, GParamSpec*, gpointer)
{
    KeptPictures().clear();
}

// The theme's name and its dark variant change every drawing.
void WatchTheme()
{
    // Set only once settings exist, so a call made too early tries again later, and the handlers
    // are connected just once.
    static bool watching = false;
    GtkSettings* settings = gtk_settings_get_default();
    if (watching || !settings)
        return;
    watching = true;
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(ForgetPictures), nullptr);
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(ForgetPictures), nullptr);
}

} // namespace

bool DrawKeptThemePicture(wxDC& dc, const wxRect& place, int kind, const wxRect& inner, int state,
                          const std::function<void(wxDC& surface, const wxRect& inner)>& draw)
{
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    auto* target = graphics ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    wxGraphicsRenderer* cairo = wxGraphicsRenderer::GetCairoRenderer();
    // The native context is a cairo_t only when the renderer is cairo's. Surfaces are made at one
    // pixel per unit, so scaled targets are refused.
    if (!target || !cairo || graphics->GetRenderer() != cairo || dc.GetContentScaleFactor() != 1.0 ||
        place.width <= 0 || place.height <= 0)
        return false;
    WatchTheme();
    // The position is left out, so equal controls in different places share one picture.
    const PictureKey key{kind, place.width, place.height, inner.x, inner.y, inner.width, inner.height, state};
    auto& kept = KeptPictures();
    auto found = kept.find(key);
    if (found == kept.end()) {
        // Everything is dropped at the limit; pictures still in use are drawn again at their next
        // paint.
        if (kept.size() >= kMostKept)
            kept.clear();
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, place.width + 2 * kMargin, place.height + 2 * kMargin);
        cairo_t* context = cairo_create(surface);
        {
            // The wrapping device context must end before the cairo context beneath it is
            // destroyed.
            wxGCDC memory(cairo->CreateContextFromNativeContext(context));
            draw(memory, wxRect(inner.x + kMargin, inner.y + kMargin, inner.width, inner.height));
        }
        // Gives up only the context's hold on the surface; the creator's reference passes to the
        // map.
        cairo_destroy(context);
        cairo_surface_flush(surface);
        found = kept.emplace(key, KeptPicture(surface)).first;
    }
    // Saving and restoring keeps the caller's own source pattern in place.
    cairo_save(target);
    cairo_set_source_surface(target, found->second.get(), place.x - kMargin, place.y - kMargin);
    cairo_paint(target);
    cairo_restore(target);
    return true;
}

size_t KeptThemePictureCount()
{
    return KeptPictures().size();
}
