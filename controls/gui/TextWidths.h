// Widths of many single-line texts in one font, as the window's own text measurement
// gives them but several times faster: each text is only itemised and shaped, without
// the line layout a full measurement builds. A drop-down of thousands of entries is
// measured at every opening.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include <vector>

class wxWindow;

std::vector<int> MeasureTextWidths(wxWindow* window, const wxFont& font, const std::vector<wxString>& texts);
