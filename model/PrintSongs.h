// The page settings of song printing and the rules of the Print Songs dialog's range.
#pragma once

#include <cstdint>
#include <functional>

// Margins in thousandths of an inch; orientation and paper size as the printer's device
// mode numbers them (1 portrait, 2 landscape; 1 letter, 9 A4, ...).
struct SongPrintSettings {
    int LeftMargin = 1000;
    int TopMargin = 1000;
    int RightMargin = 1000;
    int BottomMargin = 1000;
    int16_t Orientation = 1;
    int16_t PaperSize = 1;
};

// The page setup works in whole millimetres.
int ThousandthsToMillimetres(int thousandths);
int MillimetresToThousandths(int millimetres);
// A margin the user left as it was shown keeps its stored thousandths exactly.
int MarginAfterPageSetup(int storedThousandths, int shownMillimetres, int chosenMillimetres);

// The page setup numbers its papers its own way (A4 is 3 there, 9 in a device mode).
// 0 when the other side has no such paper.
int PaperSizeToToolkit(int deviceModePaper);
int PaperSizeFromToolkit(int toolkitPaper);
// The paper kept after the page setup: the stored number when the paper shown was left
// as it was or has no device-mode number.
int16_t PaperAfterPageSetup(int16_t storedPaper, int shownToolkitPaper, int chosenToolkitPaper);

// The range part of the dialog: the count shown and whether OK is allowed.
struct PrintRangeState {
    unsigned Count = 0;
    bool OkEnabled = true;
};
PrintRangeState GetPrintRangeState(int range, unsigned allSongs, unsigned selectedSongs);
