// An owner-drawn combo whose drop button is drawn by the theme once per size and state
// and copied at every later paint (KeptThemePictures.h): the drawing of the button is the
// larger part of a combo's paint, and a box of many combos shows that much later. Its
// kind keeps the theme's font and colours (ThemeAttributes.h).
#pragma once

#include <wx/odcombo.h>

class CDropButtonComboBox : public wxOwnerDrawnComboBox {
public:
    CDropButtonComboBox();
    CDropButtonComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                        const wxSize& size, int n, const wxString choices[], long style = 0,
                        const wxValidator& validator = wxDefaultValidator,
                        const wxString& name = wxASCII_STR(wxComboBoxNameStr));
    wxVisualAttributes GetDefaultAttributes() const override;

protected:
    void DrawButton(wxDC& dc, const wxRect& rect, int flags = Button_PaintBackground) override;
};
