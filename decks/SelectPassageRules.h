// The rules of the Select Passage dialog without its window: which buttons are enabled,
// how the Look in and To scope combo boxes follow each other, and the count text.
#pragma once

#include <wx/string.h>

#include <vector>

struct CSelectPassageButtons {
    bool add = false, addAll = false, remove = false, clear = false, select = false;
};

struct CSelectPassageCounts {
    bool passageMode = true;
    bool multiSelection = false;
    int hits = 0;
    int selectedHits = 0;
    int listEntries = 0;
    int selectedEntries = 0;
};

CSelectPassageButtons ComputeSelectPassageButtons(const CSelectPassageCounts& counts);

// "Selected 0 items", "Selected 1 item", "Selected %u items".
wxString SelectedCountText(int count);

// Positions of Look in: 0 Entire Bible, 1 OT only, 2 NT only, 3 and on the books. To
// holds the books only. -1: no selection.
struct CScopeState {
    int lookIn = 0;
    int to = -1;
    int scope = 0;     // the excerpt list's scope
    int firstBook = 0; // the search range's book numbers
    int lastBook = 0;
};

// bookNumbers: the book list's numbers in list order.
void OnLookInChanged(CScopeState& state, const std::vector<int>& bookNumbers);
void OnToChanged(CScopeState& state, const std::vector<int>& bookNumbers);
// Enabled states: both disabled (and without selection) in passage mode.
void ScopeCombosEnabled(const CScopeState& state, bool passageMode, bool& lookIn, bool& to);
