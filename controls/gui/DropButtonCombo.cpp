#include "controls/gui/DropButtonCombo.h"

#include "controls/gui/KeptThemePictures.h"
#include "controls/gui/ThemeAttributes.h"

#include <wx/renderer.h>

namespace {
constexpr int kDropButtonPicture = 1;
} // namespace

CDropButtonComboBox::CDropButtonComboBox()
{
    ThemeAttributesOf<CDropButtonComboBox>().Watch(this);
}

CDropButtonComboBox::CDropButtonComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                         const wxSize& size, int n, const wxString choices[], long style,
                                         const wxValidator& validator, const wxString& name)
    : wxOwnerDrawnComboBox(parent, id, value, pos, size, n, choices, style, validator, name)
{
    ThemeAttributesOf<CDropButtonComboBox>().Watch(this);
}

wxVisualAttributes CDropButtonComboBox::GetDefaultAttributes() const
{
    return ThemeAttributesOf<CDropButtonComboBox>().Get([this] { return wxOwnerDrawnComboBox::GetDefaultAttributes(); });
}

void CDropButtonComboBox::DrawButton(wxDC& dc, const wxRect& rect, int flags)
{
    // Only the theme's own button over the control's own background is kept (the toolkit
    // paints no place under it): a picture button, a painted place or an open list is
    // drawn as before.
    const bool plain = !m_bmpNormal.IsOk() && !(flags & Button_BitmapOnly) && (m_iFlags & wxCC_IFLAG_BUTTON_OUTSIDE) &&
                       HasTransparentBackground() && GetPopupWindowState() == Hidden;
    // The button's place and state as the toolkit's own drawing works them out.
    wxRect button(m_btnSpacingX, (rect.height - m_btnSize.y) / 2, m_btnSize.x, m_btnSize.y);
    if (button.y < 0)
        button.y = 0;
    if (button.height > rect.height)
        button.height = rect.height;
    const int state = m_btnState | (IsEnabled() ? 0 : int(wxCONTROL_DISABLED));
    const auto drawButton = [this, state](wxDC& surface, const wxRect& place) {
        wxRendererNative::Get().DrawComboBoxDropButton(this, surface, place, state);
    };
    if (!plain || !DrawKeptThemePicture(dc, rect, kDropButtonPicture, button, state, drawButton))
        wxOwnerDrawnComboBox::DrawButton(dc, rect, flags);
}
