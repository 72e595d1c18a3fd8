// What the Files deck's files share.
#pragma once

#include "base/GlobalHelpers.h"

#include <wx/string.h>

namespace filedeck {

// The side of a thumbnail cell, in pixels.
inline constexpr int kThumbSize = 96;

// The text of a string of the program, or the English one when the strings lack it.
inline wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

} // namespace filedeck
