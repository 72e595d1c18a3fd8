// Items of the services' settings grids: named by their string id, with the caption and
// the description taken from that one string (split at its line feed).
#pragma once

#include <wx/string.h>

class wxPGProperty;

wxString GridItemName(unsigned id);
void DescribeGridItem(wxPGProperty* item, unsigned id);
wxPGProperty* GridCheckItem(unsigned id, int value);
wxPGProperty* GridTextItem(unsigned id, const wxString& value);

class wxDialog;
class wxPropertyGrid;
class wxSize;

// Lays out a service's settings dialog: the settings grid (id 2155, of the given size in
// device-independent pixels), the "more information" text with the link to the service's
// web site (id 1168), beside them the service's picture when one is named, then OK and
// Cancel. Returns the grid.
wxPropertyGrid* LayOutServiceSettings(wxDialog* dialog, const wxSize& gridSize, const wxString& moreInformation,
                                      const wxString& webSite, int picture = 0);
