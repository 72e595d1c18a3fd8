// A character format kept as a font section of the settings profile: the section is
// the prefix followed by " Font".
#pragma once

#include "editor/FormatRecords.h"

#include <wx/string.h>

// Reads "Face", "Height" (points), "Effects", "Offset", "Color" and "CharSet"; absent keys
// take the defaults given (effects, offset and character set 0). The mask is left alone.
void ReadProfileFont(CHARFORMAT2W& cf, const wxString& sectionPrefix, const wxString& defaultFace,
                     int defaultHeightPoints, uint32_t defaultColor);
void WriteProfileFont(const CHARFORMAT2W& cf, const wxString& sectionPrefix);
