#include "platform/gui/WebSnapshot.h"

#include <wx/image.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>

struct CWebSnapshot::State {
    bool forgotten = false;
    int pending = 0;
};

namespace {

// The engine's picture (premultiplied native-endian ARGB) as an image.
wxImage ImageFromSurface(cairo_surface_t* surface)
{
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return wxImage();
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (!data || width <= 0 || height <= 0 || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return wxImage();
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const unsigned a = opaque ? 255u : p >> 24;
            auto channel = [a](unsigned v) {
                return static_cast<unsigned char>(a == 0 ? 0 : std::min(255u, v * 255 / a));
            };
            *out++ = channel((p >> 16) & 0xff);
            *out++ = channel((p >> 8) & 0xff);
            *out++ = channel(p & 0xff);
        }
    }
    return image;
}

struct SnapshotRequest {
    std::shared_ptr<CWebSnapshot::State> state;
    CWebSnapshot::Done done;
};

void OnSnapshotReady(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<SnapshotRequest> request(static_cast<SnapshotRequest*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error)
        g_error_free(error);
    wxImage picture;
    if (surface) {
        picture = ImageFromSurface(surface);
        cairo_surface_destroy(surface);
    }
    if (request->state->forgotten)
        return;
    --request->state->pending;
    if (request->done)
        request->done(picture);
}

} // namespace

CWebSnapshot::CWebSnapshot() : m_state(std::make_shared<State>()) {}

CWebSnapshot::~CWebSnapshot()
{
    m_state->forgotten = true;
}

bool CWebSnapshot::Take(wxWebView* browser, Done done)
{
    auto* view = browser ? static_cast<WebKitWebView*>(browser->GetNativeBackend()) : nullptr;
    if (!view || !WEBKIT_IS_WEB_VIEW(view))
        return false;
    ++m_state->pending;
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &OnSnapshotReady, new SnapshotRequest{m_state, std::move(done)});
    return true;
}

bool CWebSnapshot::IsPending() const
{
    return m_state->pending > 0;
}

void CWebSnapshot::Cancel()
{
    m_state->forgotten = true;
    m_state = std::make_shared<State>();
}
