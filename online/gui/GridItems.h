// Items of the services' settings grids: named by their string id, with the caption and
// the description taken from that one string (split at its line feed).
#pragma once

#include <wx/string.h>

class wxPGProperty;

wxString GridItemName(unsigned id);
void DescribeGridItem(wxPGProperty* item, unsigned id);
wxPGProperty* GridCheckItem(unsigned id, int value);
wxPGProperty* GridTextItem(unsigned id, const wxString& value);
