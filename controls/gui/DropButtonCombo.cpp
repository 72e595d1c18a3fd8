#include "controls/gui/DropButtonCombo.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/renderer.h>

#include <cairo.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

// What the button's picture depends on: its place's size, where the button lies in it
// and its state.
using ButtonKey = std::tuple<int, int, int, int, int, int, int>;

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using KeptPicture = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

std::map<ButtonKey, KeptPicture>& KeptButtons()
{
    static std::map<ButtonKey, KeptPicture> kept;
    return kept;
}

// A combo of unusual sizes (each resize step of a window) does not let the pictures pile up.
constexpr size_t kMostKept = 64;
constexpr int kMargin = 8;

} // namespace

void CDropButtonComboBox::DrawButton(wxDC& dc, const wxRect& rect, int flags)
{
    // Only the theme's own button over the control's own background is kept (the toolkit
    // paints no place under it): a picture button, a painted place, an open list or a
    // scaled surface is drawn as before.
    const bool plain = !m_bmpNormal.IsOk() && !(flags & Button_BitmapOnly) && (m_iFlags & wxCC_IFLAG_BUTTON_OUTSIDE) &&
                       HasTransparentBackground() && GetPopupWindowState() == Hidden &&
                       dc.GetContentScaleFactor() == 1.0 && rect.width > 0 && rect.height > 0;
    if (!plain) {
        wxOwnerDrawnComboBox::DrawButton(dc, rect, flags);
        return;
    }
    if (!m_watchingTheme) {
        m_watchingTheme = true;
        Bind(wxEVT_SYS_COLOUR_CHANGED, [](wxSysColourChangedEvent& event) {
            KeptButtons().clear();
            event.Skip();
        });
    }
    // The button's place and state as the toolkit's own drawing works them out.
    wxRect button(m_btnSpacingX, (rect.height - m_btnSize.y) / 2, m_btnSize.x, m_btnSize.y);
    if (button.y < 0)
        button.y = 0;
    if (button.height > rect.height)
        button.height = rect.height;
    button.Offset(kMargin, kMargin);
    int state = m_btnState | (IsEnabled() ? 0 : int(wxCONTROL_DISABLED));
    if ((m_iFlags & wxCC_BUTTON_STAYS_DOWN) && GetPopupWindowState() >= Animating)
        state |= wxCONTROL_PRESSED;
    const ButtonKey key{rect.width, rect.height, button.x, button.y, button.width, button.height, state};
    auto* target = dc.GetGraphicsContext() ? static_cast<cairo_t*>(dc.GetGraphicsContext()->GetNativeContext()) : nullptr;
    wxGraphicsRenderer* cairo = wxGraphicsRenderer::GetCairoRenderer();
    if (!target || !cairo) {
        wxOwnerDrawnComboBox::DrawButton(dc, rect, flags);
        return;
    }
    auto& kept = KeptButtons();
    auto found = kept.find(key);
    if (found == kept.end()) {
        if (kept.size() >= kMostKept)
            kept.clear();
        // Drawn over nothing, so that it lies over whatever the control shows beneath; kept
        // as the drawing library's own picture, its partly covered edges as drawn.
        // The theme's shadows and frames reach past the button's place: a margin keeps them.
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rect.width + 2 * kMargin, rect.height + 2 * kMargin);
        cairo_t* context = cairo_create(surface);
        {
            wxGCDC memory(cairo->CreateContextFromNativeContext(context));
            wxRendererNative::Get().DrawComboBoxDropButton(this, memory, button, state);
        }
        cairo_destroy(context);
        cairo_surface_flush(surface);
        found = kept.emplace(key, KeptPicture(surface)).first;
    }
    cairo_save(target);
    cairo_set_source_surface(target, found->second.get(), rect.x - kMargin, rect.y - kMargin);
    cairo_paint(target);
    cairo_restore(target);
}

size_t CDropButtonComboBox::KeptButtonCount()
{
    return KeptButtons().size();
}
