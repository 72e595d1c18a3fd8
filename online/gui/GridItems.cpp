/*
 * Builds property grid items whose name, caption and help all come from one string id, and lays
 * out the dialog that holds such a grid. The caller adds the items to the returned grid, which
 * then owns them.
 */
#include "online/gui/GridItems.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/CommandPictures.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxString GridItemName(unsigned id)
{
    return wxString::Format("%u", id);
}

// Splits at the first line feed: "Name\nWhat it does" gives the label "Name" and the help "What it
// does". Text without a line feed becomes the label alone, and no help is set.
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
    // Without this attribute the grid shows a True/False choice instead of a check box.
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

wxPropertyGrid* LayOutServiceSettings(wxDialog* dialog, const wxSize& gridSize, const wxString& moreInformation,
                                      const wxString& webSite, int picture)
{
    enum : int { IDC_GRID = 2155, IDC_WEB_LINK = 1168 };
    const int gap = dialog->FromDIP(7);
    auto* grid = new wxPropertyGrid(dialog, IDC_GRID, wxDefaultPosition, dialog->FromDIP(gridSize),
                                    wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLTIPS);
    // Shows the items' help strings as tooltips, which also needs wxPG_TOOLTIPS in the style
    // above.
    grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);

    auto* link = new wxHyperlinkCtrl(dialog, IDC_WEB_LINK, webSite, webSite);
    auto* info = new wxBoxSizer(wxHORIZONTAL);
    // Picture 0 means none, and a picture that does not load leaves no gap in the row.
    if (const wxBitmapBundle bitmap = GetCommandPicture(picture, 32); picture && bitmap.IsOk())
        info->Add(new wxStaticBitmap(dialog, wxID_ANY, bitmap), wxSizerFlags().CenterVertical().Border(wxRIGHT, gap));
    info->Add(new wxStaticText(dialog, wxID_ANY, moreInformation), wxSizerFlags().CenterVertical());
    info->Add(link, wxSizerFlags().CenterVertical().Border(wxLEFT, gap));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(dialog, wxID_OK);
    ok->SetDefault();
    buttons->Add(ok);
    buttons->Add(new wxButton(dialog, wxID_CANCEL), wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(info, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap * 2));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, gap * 2));
    // Comes last because it sizes the dialog to everything added so far and makes that its minimum
    // size.
    dialog->SetSizerAndFit(sizer);
    return grid;
}
