// Names of DVD languages and stream kinds, and the texts of DVD errors and warnings, as
// the DVD selector shows them.
#pragma once

#include <wx/string.h>

#include <cstdint>

// String id of the name of a language (primary language of a Windows language id);
// "Unknown" (50153) for a language without a name.
int GetDvdLanguageStringId(uint32_t lcid);
wxString GetDvdLanguageName(uint32_t lcid);

// Texts appended to a subtitle stream's name for its extension ("" for none).
wxString GetDvdSubpictureExtensionText(long extension);
// The same for a sound stream.
wxString GetDvdAudioExtensionText(long extension);

// The message of a DVD error event; codes without a text of their own show code 1's.
wxString GetDvdErrorText(long code);
// The message of a DVD warning event; unknown codes name the code.
wxString GetDvdWarningText(long code);
