// What the rest of the program uses of import and export.
#pragma once

#include <wx/string.h>

#include <functional>

// Runs the slide import for a presentation file (asks for one when the path is empty).
void RunSlideImport(const wxString& path);
// The program's windows install the slide import wizard.
void SetSlideImportRunner(std::function<void(const wxString& path)> runner);
