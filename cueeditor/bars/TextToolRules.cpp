/*
 * Converts between what the text-tool controls show and what a cue or format record stores: grid
 * button and shadow offsets, effect flag bits and check box state, list index and pagination mode.
 * The functions keep no changing state and write nothing but their results, so callers may use
 * them in any order. Input outside the known values gets a fallback result instead of an error, so
 * a caller must be ready for results such as -1 from the grid lookup.
 */
#include "cueeditor/bars/TextToolRules.h"

#include "cueeditor/grid/GridHelpers.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/Verse.h"

#include <algorithm>

namespace {
// The grid's offsets at scale 2, by column (x) and by row (y).
int StepIndex(int value)
{
    switch (value) {
    case -4: return 0;
    case -2: return 1;
    case 0: return 2;
    case 2: return 3;
    case 4: return 4;
    default: return -1;
    }
}
} // namespace

int ShadowButtonForOffsets(int x, int y)
{
    // Positive y points up while grid rows count down, so y is negated: (2, 4) gives column 3, row
    // 0 and thus button 3. An offset that is no step, as in (3, 0), gives -1.
    const int column = StepIndex(x);
    const int row = StepIndex(-y);
    if (column < 0 || row < 0)
        return -1;
    return column + 5 * row;
}

void ShadowOffsetsForButton(int index, int scale, int& x, int& y)
{
    const int column = index % 5;
    const int row = index / 5;
    // Button 8 is column 3, row 1, so scale 3 gives x = 3 and y = 3. The centre button 12 gives
    // (0, 0) at every scale.
    x = scale * (column - 2);
    y = -scale * (row - 2);
}

int ClampToRange(long value, int low, int high)
{
    // The clamp runs on the long value, so a huge typed number is cut to the range before the
    // narrowing to int. low must not exceed high.
    return int(std::clamp<long>(value, low, high));
}

int ApplyBoxState(uint32_t flags, uint32_t onBit)
{
    // The mixed bit wins over the on bit: 0x11 reads as 2 for the on bit 0x1.
    if (flags & (onBit << 4))
        return 2;
    return (flags & onBit) ? 1 : 0;
}

uint32_t SetApplyBoxState(uint32_t flags, uint32_t onBit, int state)
{
    const uint32_t mixedBit = onBit << 4;
    switch (state) {
    case 1: return (flags | onBit) & ~mixedBit;
    case 0: return flags & ~(onBit | mixedBit);
    // Mixed leaves the on bit as it was; states 1 and 0 clear the mixed bit, so 0x12 with bit 0x1
    // set to 1 becomes 0x03.
    default: return flags | mixedBit;
    }
}

const std::vector<int>& FontPageSizeTable()
{
    static const std::vector<int> table{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 60, 72, 84, 96};
    return table;
}

const std::vector<int>& PaletteSizeTable()
{
    static const std::vector<int> table{12, 16, 20, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48,
                                        50, 52, 54, 56, 58, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100};
    return table;
}

bool TypedSizeChangesRecord(int twips, const CHARFORMAT2W& cf)
{
    // With a height of 240 but no CFM_SIZE in the mask, typing 240 still counts as a change,
    // because the record does not yet state its size.
    return !(twips == cf.yHeight && (twips < 1 || (cf.dwMask & CFM_SIZE)));
}

bool IsPaletteSizeAllowed(int twips)
{
    return twips >= 20 && twips <= kMaxFontTwips;
}

bool PaletteCanEdit(const CMainItem* cue, bool itemMode)
{
    // The cast gives null for a null cue as well as for another item type, and both may be edited.
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    if (!itemMode || !media || !(media->IsTextItem() || media->IsPresentation()))
        return true;
    const int page = media->CurrentPage;
    // The range check must come before Slides is indexed below.
    if (page < 0 || page >= media->Slides.GetSize())
        return false;
    return media->Slides[page].SlideType != SlideBlank;
}

int AlignmentIconIndex(const ParaFormatRecord& pf)
{
    const int index = GetParaAlignmentIndex(pf);
    return index < 0 || index > 3 ? 4 : index;
}

// Strings of the pagination items.
namespace {
constexpr unsigned kOneStanzaPerPage = 65220;
constexpr unsigned kOneVersePerParagraph = 689;
constexpr unsigned kAllowSplitting = 690;
constexpr unsigned kWrapText = 691;
constexpr unsigned kOneVersePerPage = 114;
constexpr int kLyricCue = 5;
constexpr int kBibleCue = 1;
// Bible cues list their modes as 0, 3, 1, 2.
constexpr int kBibleModeOfIndex[] = {0, 3, 1, 2};
} // namespace

std::vector<unsigned> PaginationItemIds(int cueType)
{
    if (cueType == kLyricCue)
        return {kOneStanzaPerPage, kAllowSplitting};
    return {kOneVersePerPage, kOneVersePerParagraph, kAllowSplitting, kWrapText};
}

int PaginationIndexForMode(int cueType, int mode)
{
    if (cueType != kBibleCue)
        return mode;
    // Mode 3 is found at index 1; a mode not in the table falls back to the first entry.
    for (int i = 0; i < 4; ++i)
        if (kBibleModeOfIndex[i] == mode)
            return i;
    return 0;
}

int PaginationModeForIndex(int cueType, int index)
{
    if (cueType != kBibleCue)
        return index;
    // The bounds check keeps an index of -1, as a list without a selection reports, from reading
    // outside the table.
    return index >= 0 && index < 4 ? kBibleModeOfIndex[index] : 0;
}
