#include "model/PrintSongs.h"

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
    return chosenMillimetres == shownMillimetres ? storedThousandths : MillimetresToThousandths(chosenMillimetres);
}

PrintRangeState GetPrintRangeState(int range, unsigned allSongs, unsigned selectedSongs)
{
    if (range == 1)
        return {selectedSongs, selectedSongs >= 1};
    return {allSongs, true};
}
