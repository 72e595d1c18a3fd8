// An owner-drawn combo whose drop button is drawn by the theme once per size and state
// and copied at every later paint: the toolkit sets the theme's styles up anew for
// each drawing of the button, the larger part of a combo's paint, and a box of many
// combos shows that much later. A theme change drops what was kept.
#pragma once

#include <wx/odcombo.h>

class CDropButtonComboBox : public wxOwnerDrawnComboBox {
public:
    using wxOwnerDrawnComboBox::wxOwnerDrawnComboBox;
    // How many pictures of buttons the combos keep.
    static size_t KeptButtonCount();

protected:
    void DrawButton(wxDC& dc, const wxRect& rect, int flags = Button_PaintBackground) override;

private:
    bool m_watchingTheme = false;
};
