// Texts of the script model by string id. The string table gives the text in the user's
// language; an id the table does not hold yet falls back to the English text given here.
#pragma once

#include <wx/string.h>

wxString ScriptText(unsigned id, const char* english);
