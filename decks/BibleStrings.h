// Texts of the Bible readers, by string id, with the English text as the fallback
// while the string table lacks them.
#pragma once

#include <wx/string.h>

enum class BibleStringId : unsigned {
    None = 41802,          // "(none)"
    FoundNoMatches = 51787, // "Found 0 matches"
    FoundOneMatch = 51788,  // "Found 1 match"
    FoundMatches = 51789,   // "Found %u matches"
};

wxString BibleString(BibleStringId id);
