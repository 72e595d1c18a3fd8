// An owner-drawn combo whose drop button is drawn by the theme once per size and state
// and copied at every later paint (KeptThemePictures.h): the drawing of the button is the
// larger part of a combo's paint, and a box of many combos shows that much later.
#pragma once

#include <wx/odcombo.h>

class CDropButtonComboBox : public wxOwnerDrawnComboBox {
public:
    using wxOwnerDrawnComboBox::wxOwnerDrawnComboBox;

protected:
    void DrawButton(wxDC& dc, const wxRect& rect, int flags = Button_PaintBackground) override;
};
