// The page margins of song printing through a millimetre page setup, and the range rule.
#include "model/PrintSongs.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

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

TEST(PrintSongs, PaperSizesTranslateBetweenTheDeviceModeAndThePageSetup)
{
    const struct {
        int deviceMode, toolkit;
    } cases[] = {
        {1, wxPAPER_LETTER}, {5, wxPAPER_LEGAL},   {9, wxPAPER_A4},       {11, wxPAPER_A5},
        {8, wxPAPER_A3},     {3, wxPAPER_TABLOID}, {4, wxPAPER_LEDGER},   {24, wxPAPER_CSHEET},
        {27, wxPAPER_ENV_DL}, {20, wxPAPER_ENV_10}, {66, wxPAPER_A2},     {70, wxPAPER_A6},
        {50, wxPAPER_LETTER_EXTRA},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaperSizeToToolkit(c.deviceMode), c.toolkit) << c.deviceMode;
        EXPECT_EQ(PaperSizeFromToolkit(c.toolkit), c.deviceMode) << c.deviceMode;
    }
    // Numbers without a paper on the other side.
    for (int unknown : {0, 48, 49, 119, -1})
        EXPECT_EQ(PaperSizeToToolkit(unknown), wxPAPER_NONE) << unknown;
    EXPECT_EQ(PaperSizeFromToolkit(wxPAPER_NONE), 0);
    EXPECT_EQ(PaperSizeFromToolkit(wxPAPER_A0), 0);

    // A paper left as shown, or one without a device-mode number, keeps the stored one.
    EXPECT_EQ(PaperAfterPageSetup(9, wxPAPER_A4, wxPAPER_A4), 9);
    EXPECT_EQ(PaperAfterPageSetup(48, wxPAPER_NONE, wxPAPER_NONE), 48);
    EXPECT_EQ(PaperAfterPageSetup(9, wxPAPER_A4, wxPAPER_LEGAL), 5);
    EXPECT_EQ(PaperAfterPageSetup(9, wxPAPER_A4, wxPAPER_A0), 9);
}
