// The bar dialog's geometry: placement over a target and growth by its rows' room.
#include "cueeditor/bars/BarLayout.h"

#include <gtest/gtest.h>

TEST(BarLayout, PlacedOverATargetTwoScaledPixelsLessTall)
{
    // The height shrinks by 2 pixels at 96 DPI and by that amount scaled above it: 30 - 2 = 28 at
    // 96, 30 - 4 = 26 at 192. Position and width pass through unchanged.
    EXPECT_EQ(PlaceOverRect({10, 20, 200, 30}, 96), (BarRect{10, 20, 200, 28}));
    EXPECT_EQ(PlaceOverRect({0, 0, 200, 30}, 192), (BarRect{0, 0, 200, 26}));
}

TEST(BarLayout, LayoutWaitsForReadyAndNeverNests)
{
    CBarLayout layout;
    int applied = 0;
    auto measure = [] { return BarInsets{0, 24, 0, 0}; };
    auto apply = [&applied](const BarLayoutChange&) { ++applied; };
    EXPECT_FALSE(layout.Recalc(100, 20, false, measure, apply, nullptr)) << "not ready";
    layout.SetReady(true);
    bool nested = true;
    // The last callback runs while the outer call is still in progress, so the inner call must be
    // turned away. `nested` starts as true, so a callback that did not run would fail the check as
    // well.
    EXPECT_TRUE(layout.Recalc(100, 20, false, measure, apply, [&] {
        nested = layout.Recalc(100, 20, false, measure, apply, nullptr);
    }));
    EXPECT_FALSE(nested) << "a layout inside a layout does nothing";
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(layout.Recalc(0, 20, false, measure, apply, nullptr));
    EXPECT_FALSE(layout.Recalc(100, 20, true, measure, apply, nullptr));
}

TEST(BarLayout, ASecondRowGrowsTheBarAndMovesItsControlsDown)
{
    CBarLayout layout;
    layout.SetReady(true);
    std::vector<BarLayoutChange> changes;
    auto apply = [&changes](const BarLayoutChange& c) { changes.push_back(c); };
    // The first call takes the insets from nothing to 24, the second from 24 to 48. The reported
    // change is therefore the difference, 48 - 24 = 24, not the full inset.
    layout.Recalc(100, 20, false, [] { return BarInsets{0, 24, 0, 0}; }, apply, nullptr);
    layout.Recalc(100, 44, false, [] { return BarInsets{0, 48, 0, 0}; }, apply, nullptr);
    layout.Recalc(100, 44, false, [] { return BarInsets{0, 48, 0, 0}; }, apply, nullptr);
    ASSERT_EQ(changes.size(), 2u) << "unchanged insets change nothing";
    EXPECT_EQ(changes[1], (BarLayoutChange{0, 24, 0, 24}));
}
