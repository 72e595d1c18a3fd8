// A tool bar that keeps the theme's font and colours for its kind (ThemeAttributes.h):
// every paint of a bar sets up its drawing surface from them, and the toolkit looks them
// up in the theme at each ask, the larger part of a bar's paint.
#pragma once

#include <wx/aui/auibar.h>

class CThemedToolBar : public wxAuiToolBar {
public:
    CThemedToolBar(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxAUI_TB_DEFAULT_STYLE);
    wxVisualAttributes GetDefaultAttributes() const override;
};
