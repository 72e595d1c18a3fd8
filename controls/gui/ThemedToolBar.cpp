#include "controls/gui/ThemedToolBar.h"

#include "controls/gui/ThemeAttributes.h"

namespace {
CThemeAttributes& ToolBarAttributes()
{
    static CThemeAttributes attributes;
    return attributes;
}
} // namespace

CThemedToolBar::CThemedToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxAuiToolBar(parent, id, pos, size, style)
{
    ToolBarAttributes().Watch(this);
}

wxVisualAttributes CThemedToolBar::GetDefaultAttributes() const
{
    return ToolBarAttributes().Get([this] { return wxAuiToolBar::GetDefaultAttributes(); });
}
