// What the rest of the program uses of import and export.
#pragma once

#include <wx/string.h>

// Runs the slide import for a presentation file (asks for one when the path is empty).
void RunSlideImport(const wxString& path);
