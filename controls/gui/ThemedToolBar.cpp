/*
 * Supplies the bar's default attributes from one cache shared by the whole kind, which each bar's
 * constructor arranges to clear on a theme change.
 */
#include "controls/gui/ThemedToolBar.h"

#include "controls/gui/ThemeAttributes.h"

CThemedToolBar::CThemedToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxAuiToolBar(parent, id, pos, size, style)
{
    ThemeAttributesOf<CThemedToolBar>().Watch(this);
}

wxVisualAttributes CThemedToolBar::GetDefaultAttributes() const
{
    return ThemeAttributesOf<CThemedToolBar>().Get([this] { return wxAuiToolBar::GetDefaultAttributes(); });
}
