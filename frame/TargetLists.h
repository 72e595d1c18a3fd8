// The drop-down lists of the cue editor that name other cues of the open script: the
// Advance Target of a cue and the target of a Sound Control cue. Each entry is a text
// and the value stored for it; the editor's grid puts them into its choices.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

class CMainItem;
class CMainItemArray;
class CVerse;

struct TargetConstraint {
    wxString text;
    int32_t value = 0;
    bool operator==(const TargetConstraint&) const = default;
};
using TargetConstraints = std::vector<TargetConstraint>;

// Advance target codes.
enum AdvanceTargetCode : int32_t {
    AdvanceTargetFirst = -2,
    AdvanceTargetNext = -3,   // also "Next page"
    AdvanceTargetPrevious = -4,
    AdvanceTargetLast = -5,
};

// Entries of a cue list: every cue counts 1; unless topLevelOnly, the children of
// sections count as well.
int CountTargetNumbers(const CMainItemArray& cues, bool topLevelOnly);

// The Advance Target list: "Next page" alone while a page of a paged cue is edited,
// otherwise First/Previous/Next/Last as the edited cue's place allows, then every cue
// of the script but comments at top level (sections give their children). ownIndex is
// the edited cue's index field (-1 none); that cue is left out. The edited cue's index
// field is brought into the script's range.
void FillAdvanceTargetConstraints(TargetConstraints& list, const CMainItemArray& cues, int32_t ownIndex,
                                  CMainItem* editedCue);

// The Advance Target list of a cue of the cue deck, whose rows are fired in their own
// order: "Next page" alone while a page of a paged cue is edited, otherwise First and
// Previous unless the cue is the deck's first item, Next and Last unless it is its last
// (by index field). deckItems are the deck's cues in row order (empty rows left out);
// an empty deck gives nothing. The edited cue is not changed.
void FillDeckAdvanceTargetConstraints(TargetConstraints& list, const CMainItemArray& deckItems,
                                      const CMainItem& editedCue);

// The Sound Control list: "(All sounds)" (0), then AddSoundTargetConstraints.
void FillSoundTargetConstraints(TargetConstraints& list, const CMainItemArray& cues, int32_t ownIndex);

// Appends the cues and pages with a soundtrack file, sections walked into. Values: the
// unique number + 1 in the low 16 bits, the page index + 1 in the high 16 bits (0 the
// cue itself). A cue whose unique number + 1 does not fit the low 16 bits is left out:
// its value would name another cue.
void AddSoundTargetConstraints(TargetConstraints& list, const CMainItemArray& cues, int32_t ownIndex);

// One entry of the Sound Control list kept whole: the cue's unique number and the page
// index (-1 the cue itself), whatever their size.
struct SoundTarget {
    wxString text;
    int32_t uid = -1;
    int32_t page = -1;
};
// Appends the cues and pages with a soundtrack file, sections walked into, none left out.
void AddSoundTargets(std::vector<SoundTarget>& list, const CMainItemArray& cues, int32_t ownIndex);

// "7.3" for page index 2 of cue number 7, or with a Sub value s above 0 (a hidden blank
// page excepted) "n.(i - s + 1).(s - 1)".
wxString SoundTargetPageLabel(int cueNumber, int pageIndex, const CVerse& page);
