// The arithmetic of the text tools: the shadow direction grid and the value ranges of
// the effects dialog, the size list of the font page and the palette, the pagination
// choices of the style dialog, and when the palette may format a cue's text.
#pragma once

#include "editor/FormatRecords.h"
#include "editor/FormatUnits.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class CMainItem;

// ---------------------------------------------------------------- effects dialog

constexpr int kShadowButtons = 25;
// The grid button offsets (x, y) select, or -1: x and y each among -4, -2, 0, 2, 4.
int ShadowButtonForOffsets(int x, int y);
// The offsets a grid button sets at a scale (1 to 4).
void ShadowOffsetsForButton(int index, int scale, int& x, int& y);
// A typed value brought into its range.
int ClampToRange(long value, int low, int high);

// Effect flags: on bits 0x1 outline, 0x2 shadow, 0x4 filters, 0x8 adjustments; each with
// its mixed bit (on bit << 4) when several cues differ.
// The state an "Apply" box shows: 2 mixed, 1 on, 0 off.
int ApplyBoxState(uint32_t flags, uint32_t onBit);
// The flags after the box was set to a state (0, 1 or 2).
uint32_t SetApplyBoxState(uint32_t flags, uint32_t onBit, int state);

// ---------------------------------------------------------------- font page and palette

// Sizes in points of the font page's list and of the palette's.
const std::vector<int>& FontPageSizeTable();
const std::vector<int>& PaletteSizeTable();

// Whether a typed size changes the record: not when it equals the record's height and it
// is below 1 twip or the record has its size.
bool TypedSizeChangesRecord(int twips, const CHARFORMAT2W& cf);
// The palette's size box takes 1 to 1638 points.
bool IsPaletteSizeAllowed(int twips);

// The palette formats the text of its cue: always outside item mode or without a media
// cue; for a text cue or presentation in item mode only on an existing page that is not a
// blank page.
bool PaletteCanEdit(const CMainItem* cue, bool itemMode);
// The alignment icon the palette shows (0 left, 1 right, 2 centre, 3 justified, 4 none).
int AlignmentIconIndex(const ParaFormatRecord& pf);

// ---------------------------------------------------------------- style dialog

// The pagination items offered for a cue type, as string ids, in order.
std::vector<unsigned> PaginationItemIds(int cueType);
int PaginationIndexForMode(int cueType, int mode);
int PaginationModeForIndex(int cueType, int index);
