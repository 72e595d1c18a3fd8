// The property-grid items' arithmetic: speed steps, twips limits and texts, the
// three-state check's drawing state, and the colour item's hex texts.
#include "controls/DataExchange.h"
#include "controls/PropertyItemRules.h"

#include <gtest/gtest.h>

// Checks the rules behind the property-grid items by calling them with plain values. The speed
// functions pass a SpeedItemState along: SpeedSetMaximum creates it and SpeedApplyNumber turns a
// typed step back into the bound value. The twips conversions are shared by the whole program, so
// the test that replaces them puts the defaults back.
TEST(SpeedItem, StepsOfAMaximum)
{
    SpeedItemState none = SpeedSetMaximum(0, 300);
    EXPECT_TRUE(none.readOnly);
    EXPECT_EQ(none.steps, 0);
    EXPECT_EQ(none.shown, 0);
    EXPECT_EQ(none.bound, 0);   // lowered to the maximum

    // Ten steps of a maximum of 1000 are 100 each, so 250 is 2.5 steps.
    SpeedItemState speed = SpeedSetMaximum(1000, 250);
    EXPECT_FALSE(speed.readOnly);
    EXPECT_EQ(speed.steps, 10);
    EXPECT_EQ(speed.shown, 3);   // 2.5 rounded up
    SpeedApplyNumber(speed, 10);
    EXPECT_EQ(speed.bound, 1000);
    EXPECT_EQ(speed.shown, 10);
    SpeedApplyNumber(speed, 4);
    EXPECT_EQ(speed.bound, 400);
    SpeedApplyNumber(speed, 0);
    EXPECT_EQ(speed.bound, 0);
    // Above the 10 steps, so it is cut to 10 and gives the maximum.
    SpeedApplyNumber(speed, 25);
    EXPECT_EQ(speed.bound, 1000);
    EXPECT_EQ(speed.shown, 10);

    SpeedItemState odd = SpeedSetMaximum(7, 2);   // steps of 0.7: 2 / 0.7 = 2.86
    EXPECT_EQ(odd.shown, 3);
    SpeedApplyNumber(odd, 3);
    EXPECT_EQ(odd.bound, 2);                       // 2.1 rounds to 2
    EXPECT_EQ(SpeedSetMaximum(1000, 0).shown, 0);
}

TEST(TwipsItems, LimitsTextsAndConversions)
{
    EXPECT_TRUE(TwipsItemTextTooLong("12345"));
    EXPECT_FALSE(TwipsItemTextTooLong("1234"));
    EXPECT_EQ(TwipsItemCutText("12345"), "1234");
    // The maximum is what the other two lengths leave: 12000 - 1440 - 720 = 9840.
    EXPECT_EQ(MinMaxMaximumTwips(12000, 1440, 720), 9840);
    EXPECT_EQ(MinMaxItemText(UnsetLength), "");
    EXPECT_EQ(MinMaxItemText(42), "42");

    EXPECT_EQ(TwipsToOutputPixels(UnsetLength), UnsetLength);
    EXPECT_EQ(OutputPixelsToTwips(UnsetLength), UnsetLength);
    SetTwipsConversions([](int t) { return t / 10; }, [](int p) { return p * 10; });
    EXPECT_EQ(TwipsToOutputPixels(1440), 144);
    EXPECT_EQ(OutputPixelsToTwips(5), 50);
    // The unset value bypasses the installed function, which would otherwise divide it by 10.
    EXPECT_EQ(TwipsToOutputPixels(UnsetLength), UnsetLength);
    // Null brings back the default of 15 twips a pixel: 1440 / 15 = 96.
    SetTwipsConversions(nullptr, nullptr);
    EXPECT_EQ(TwipsToOutputPixels(1440), 96);
}

TEST(ThreeStateCheck, DrawingStates)
{
    struct Case {
        bool readOnly, threeState;
        int value;
        int themed;
        bool classicChecked;
    } cases[] = {
        {false, true, 10, 9, false},  {false, false, 10, 5, false}, {true, true, 10, 8, false},
        {true, false, 0, 4, false},   {false, false, 1, 5, true},   {false, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreeStateCheckThemeState(c.readOnly, c.threeState, c.value), c.themed) << c.value;
        EXPECT_EQ(ThreeStateCheckClassicChecked(c.value), c.classicChecked) << c.value;
    }
}

TEST(ColourItem, TypedHexStoresTheColour)
{
    uint32_t bound = MakeColor(1, 2, 3);
    EXPECT_TRUE(HexToColor("FF0000", bound));
    EXPECT_EQ(bound, MakeColor(255, 0, 0));
    EXPECT_EQ(ColorToHex(bound), "FF0000");
    // Text that is not hex returns false and must leave the bound colour as it was.
    EXPECT_FALSE(HexToColor("red", bound));
    EXPECT_EQ(bound, MakeColor(255, 0, 0));
}
