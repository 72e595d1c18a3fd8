// The slide-content list of the song and cue editors: which entry stands for the
// current slide reference.
#pragma once

#include <wx/string.h>

#include <vector>

// One slide reference of a song's play order: its type ('v' verse, 'c' chorus, 'e' end
// marker and so on), its number, the name the list shows and its full text.
struct SlideReference {
    wxUniChar type;
    int number = 0;
    wxString name;
    wxString text;
};

// The entry of the current reference: the last entry of the same type and number; with
// matchFirst entry 0 counts as a match, and an end marker matched only there gives the
// entry count + 1. -1 when nothing matches.
int FindContentEntryIndex(const std::vector<SlideReference>& references, wxUniChar currentType, int currentNumber,
                          bool matchFirst);
