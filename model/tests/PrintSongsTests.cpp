// The page margins of song printing through a millimetre page setup, and the range rule.
#include "model/PrintSongs.h"

#include <gtest/gtest.h>

TEST(PrintSongs, MarginsLeftAloneKeepTheirThousandths)
{
    const struct {
        int stored, chosenMm, expected;
    } cases[] = {
        {750, 19, 750},     // shown as 19 mm, left alone: not 748
        {1000, 25, 1000},   // shown as 25 mm (1000 is 25.4 mm)
        {1000, 30, 1181},
        {0, 0, 0},
        {500, 10, 394},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarginAfterPageSetup(c.stored, ThousandthsToMillimetres(c.stored), c.chosenMm), c.expected)
            << c.stored << " " << c.chosenMm;
}

TEST(PrintSongs, SelectedRangeNeedsASelectedSong)
{
    const struct {
        int range;
        unsigned all, selected, count;
        bool ok;
    } cases[] = {
        {0, 12, 0, 12, true}, {1, 12, 0, 0, false}, {1, 12, 3, 3, true}, {0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        const PrintRangeState state = GetPrintRangeState(c.range, c.all, c.selected);
        EXPECT_EQ(state.Count, c.count);
        EXPECT_EQ(state.OkEnabled, c.ok);
    }
}
