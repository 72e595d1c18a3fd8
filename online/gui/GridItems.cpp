#include "online/gui/GridItems.h"

#include "base/GlobalHelpers.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

wxString GridItemName(unsigned id)
{
    return wxString::Format("%u", id);
}

void DescribeGridItem(wxPGProperty* item, unsigned id)
{
    const wxString text = LoadResString(id);
    const int feed = text.Find('\n');
    item->SetLabel(feed == wxNOT_FOUND ? text : text.Left(feed));
    if (feed != wxNOT_FOUND)
        item->SetHelpString(text.Mid(feed + 1));
}

wxPGProperty* GridCheckItem(unsigned id, int value)
{
    auto* item = new wxBoolProperty(wxString(), GridItemName(id), value != 0);
    item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    DescribeGridItem(item, id);
    return item;
}

wxPGProperty* GridTextItem(unsigned id, const wxString& value)
{
    auto* item = new wxStringProperty(wxString(), GridItemName(id), value);
    DescribeGridItem(item, id);
    return item;
}
