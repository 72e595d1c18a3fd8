/*
 * Derives the dialog's button states, count text and search scope from plain values, so the window
 * only copies the results. OnLookInChanged and OnToChanged call each other to keep the first book
 * from lying after the last; each expects the caller to have stored the new combo position in the
 * state.
 */
#include "decks/SelectPassageRules.h"

#include "platform/StringTable.h"

CSelectPassageButtons ComputeSelectPassageButtons(const CSelectPassageCounts& c)
{
    CSelectPassageButtons b;
    if (!c.passageMode) {
        if (c.multiSelection) {
            b.add = c.selectedHits >= 1;
            b.addAll = c.hits >= 1;
        } else {
            // One selected hit among any number may be added; Add All only when it is the one hit.
            b.add = c.selectedHits == 1 && c.listEntries == 0;
            b.addAll = c.hits == 1 && c.listEntries == 0;
        }
    }
    // The list buttons depend on the list alone and work in passage mode too.
    b.remove = c.selectedEntries > 0;
    b.clear = c.listEntries > 0;
    b.select = c.listEntries > 0;
    return b;
}

wxString SelectedCountText(int count)
{
    if (count == 0)
        return StringTable::Load(51790);
    if (count == 1)
        return StringTable::Load(51791);
    wxString text = StringTable::Load(51792);
    text.Replace(wxT("%u"), wxString::Format(wxT("%d"), count));
    return text;
}

namespace {
constexpr int kFirstBookPosition = 3;

int BookAt(const std::vector<int>& numbers, int index)
{
    return index >= 0 && index < static_cast<int>(numbers.size()) ? numbers[static_cast<size_t>(index)] : 0;
}
} // namespace

void OnLookInChanged(CScopeState& state, const std::vector<int>& bookNumbers)
{
    state.scope = state.lookIn;
    if (state.lookIn >= kFirstBookPosition) {
        const int book = state.lookIn - kFirstBookPosition;
        state.firstBook = BookAt(bookNumbers, book);
        // With 66 books, choosing book 10 while To is -1 moves To to 65; OnToChanged then finds 10
        // is not after 65 and only sets lastBook.
        if (state.to < book) {
            state.to = static_cast<int>(bookNumbers.size()) - 1;
            OnToChanged(state, bookNumbers);
        }
    } else {
        state.to = -1;
    }
}

void OnToChanged(CScopeState& state, const std::vector<int>& bookNumbers)
{
    // If Look in is 13 (book 10) and To becomes 4, Look in falls back to 3, the first book, and To
    // stays.
    if (state.lookIn - kFirstBookPosition > state.to) {
        state.lookIn = kFirstBookPosition;
        OnLookInChanged(state, bookNumbers);
    }
    state.lastBook = BookAt(bookNumbers, state.to);
}

void ScopeCombosEnabled(const CScopeState& state, bool passageMode, bool& lookIn, bool& to)
{
    lookIn = !passageMode;
    to = !passageMode && state.lookIn >= kFirstBookPosition;
}
