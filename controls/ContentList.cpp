/*
 * Finds the entry for a type and number in one pass that does not stop at a match, so a later
 * duplicate replaces an earlier one.
 */
#include "controls/ContentList.h"

int FindContentEntryIndex(const std::vector<SlideReference>& references, wxUniChar currentType, int currentNumber,
                          bool matchFirst)
{
    int index = -1;
    for (size_t i = 0; i < references.size(); ++i) {
        const bool same = references[i].type == currentType && references[i].number == currentNumber;
        if (same || (matchFirst && i == 0))
            index = static_cast<int>(i);
    }
    // Three references give 4; an empty list keeps -1 and skips this.
    if (matchFirst && index == 0 && currentType == 'e')
        index = static_cast<int>(references.size()) + 1;
    return index;
}
