// Helpers of the readers of other programs' song databases (the readers themselves are
// operations of the import run, impex/ImportRun.h).
#pragma once

#include "model/Verse.h"

#include <wx/string.h>

class CDbSession;

// The stanza a SongScreen part description names: Chorus 1 for hint 0, else Verse hint,
// when the description names no stanza type; "chorus a", "chorus b", "2", "pre chorus" and
// the like are understood. A trailing "a", "b" or "c" goes into suffix.
CVerse10 ParsePartDescription(int hint, const wxString& description, wxString& suffix);
// Leading white space is taken off the rest; the line is everything up to the next
// carriage return (the rest loses it and the return), or the whole rest trimmed at its end.
wxString ReadNextLyricLine(wxString& rest);
// 0 for a line beginning with "verse", 1 with "chorus" (without case), else -1.
int ClassifyLyricHeader(const wxString& line);
// The text without one leading "'" or double quote.
wxString StripLeadingQuote(const wxString& text);
// Whether the table of the open database has the column (names without case).
bool SourceColumnExists(CDbSession& session, const wxString& table, const wxString& column);

// The 25 columns a generic Songs table may have, in the order they are read.
extern const char* const kGenericSongsColumns[25];
