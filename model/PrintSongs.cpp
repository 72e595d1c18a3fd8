/*
 * Converts margins and paper numbers between the stored print settings and the page setup, and
 * decides what the print range allows. Both conversions can lose information, so the two "after
 * page setup" functions compare what was shown with what was chosen and convert only on a change.
 */
#include "model/PrintSongs.h"

#include <wx/defs.h>

#include <cmath>

int ThousandthsToMillimetres(int thousandths)
{
    return static_cast<int>(std::lround(thousandths * 0.0254));
}

int MillimetresToThousandths(int millimetres)
{
    return static_cast<int>(std::lround(millimetres / 0.0254));
}

int MarginAfterPageSetup(int storedThousandths, int shownMillimetres, int chosenMillimetres)
{
    // Stored 1000 is shown as 25 mm, and 25 mm converts back to 984; without the comparison, an
    // untouched margin would shrink.
    return chosenMillimetres == shownMillimetres ? storedThousandths : MillimetresToThousandths(chosenMillimetres);
}

int PaperSizeToToolkit(int paper)
{
    // Device-mode papers 1-26 are ordered differently; from the DL envelope (27) on the
    // two lists run alike, except that the device mode skips two numbers after 47.
    static const int kFirst[] = {
        wxPAPER_NONE,         wxPAPER_LETTER, wxPAPER_LETTERSMALL, wxPAPER_TABLOID, wxPAPER_LEDGER, wxPAPER_LEGAL,
        wxPAPER_STATEMENT,    wxPAPER_EXECUTIVE, wxPAPER_A3,       wxPAPER_A4,      wxPAPER_A4SMALL, wxPAPER_A5,
        wxPAPER_B4,           wxPAPER_B5,     wxPAPER_FOLIO,       wxPAPER_QUARTO,  wxPAPER_10X14,  wxPAPER_11X17,
        wxPAPER_NOTE,         wxPAPER_ENV_9,  wxPAPER_ENV_10,      wxPAPER_ENV_11,  wxPAPER_ENV_12, wxPAPER_ENV_14,
        wxPAPER_CSHEET,       wxPAPER_DSHEET, wxPAPER_ESHEET,
    };
    // The ranges below rely on these toolkit values; a toolkit that renumbers them stops the
    // build.
    static_assert(wxPAPER_ENV_DL == 27 && wxPAPER_ENV_INVITE == 47 && wxPAPER_LETTER_EXTRA == 48 &&
                  wxPAPER_A2 == 64 && wxPAPER_A6 == 68 && wxPAPER_PENV_10_ROTATED == 116);
    if (paper >= 1 && paper <= 26)
        return kFirst[paper];
    if (paper >= 27 && paper <= 47)
        return paper;
    // 50 becomes 48 and 118 becomes 116; 48 and 49 fall through to wxPAPER_NONE.
    if (paper >= 50 && paper <= 118)
        return paper - 2;
    return wxPAPER_NONE;
}

int PaperSizeFromToolkit(int toolkitPaper)
{
    // Without this test the search would stop at 48, which also maps to wxPAPER_NONE.
    if (toolkitPaper == wxPAPER_NONE)
        return 0;
    // Searching through the forward mapping keeps the two directions in agreement.
    for (int paper = 1; paper <= 118; ++paper)
        if (PaperSizeToToolkit(paper) == toolkitPaper)
            return paper;
    return 0;
}

int16_t PaperAfterPageSetup(int16_t storedPaper, int shownToolkitPaper, int chosenToolkitPaper)
{
    if (chosenToolkitPaper == shownToolkitPaper)
        return storedPaper;
    const int paper = PaperSizeFromToolkit(chosenToolkitPaper);
    return paper ? static_cast<int16_t>(paper) : storedPaper;
}

PrintRangeState GetPrintRangeState(int range, unsigned allSongs, unsigned selectedSongs)
{
    if (range == 1)
        return {selectedSongs, selectedSongs >= 1};
    // Any range other than 1 means all songs, and OK stays enabled even at a count of 0.
    return {allSongs, true};
}
