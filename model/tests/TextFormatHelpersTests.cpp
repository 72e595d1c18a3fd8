// Rectangle scaling, the colour behind a layer and the empty-number rule of edit fields.
#include "media/MediaData.h"
#include "model/TextFormat.h"

#include <gtest/gtest.h>

// One value fills all four edges, so each row tests the same rounding on every edge at once. The
// result comes from the full product: 7 * 3 / -2 is -10.5 and goes to -11, away from zero
// whichever operand carries the minus sign.
TEST(MulDivRect, RoundsHalvesAwayFromZeroLikeMulDiv)
{
    struct Case {
        int32_t value, numerator, denominator, expected;
    };
    // A zero denominator and a quotient outside 32 bits both give -1, even when the value is 0.
    // That number is also a possible genuine quotient, so a caller can't tell failure from the
    // result alone.
    const Case cases[] = {
        {10, 1, 4, 3},            // 2.5 -> 3
        {-10, 1, 4, -3},          // -2.5 -> -3
        {10, -1, 4, -3},
        {-10, -1, 4, 3},
        {9, 1, 4, 2},             // 2.25 -> 2
        {11, 1, 4, 3},            // 2.75 -> 3
        {7, 3, -2, -11},          // -10.5 -> -11
        {1440, 96, 1440, 96},
        {5, 7, 0, -1},            // no denominator
        {0, 7, 0, -1},
        {INT32_MAX, 2, 1, -1},    // does not fit
        {INT32_MAX, 3, 3, INT32_MAX},  // the product is held in 64 bits
        {INT32_MIN, 1, 1, INT32_MIN},
    };
    for (const Case& c : cases) {
        const EdgeRect r = MulDivRect({c.value, c.value, c.value, c.value}, c.numerator, c.denominator);
        EXPECT_EQ(r, (EdgeRect{c.expected, c.expected, c.expected, c.expected}))
            << c.value << " * " << c.numerator << " / " << c.denominator;
    }
    // Different edges show that each is scaled by itself and stays in its place. 5 / 2 = 2.5 gives
    // 3, which also rules out rounding halves to the even number.
    EXPECT_EQ(MulDivRect({1, 3, 5, 7}, 1, 2), (EdgeRect{1, 2, 3, 4}));
}

TEST(EffectiveBackgroundColor, ZeroOnlyWithoutSource)
{
    // The colour stays set while the source type changes, so the 0 comes from the type and not
    // from an unset field.
    CMediaDataBG data;
    data.BackgroundColor = 0x00336699;
    data.SourceType = kSourceNone;
    EXPECT_EQ(GetEffectiveBackgroundColor(data), 0);
    for (int32_t type : {kSourceFile, kSourceColor, kSourceInheritCue, kSourceMixed}) {
        data.SourceType = type;
        EXPECT_EQ(GetEffectiveBackgroundColor(data), 0x00336699) << type;
    }
}

TEST(ExchangeEmptyInt, SavingBlankTextGivesTheEmptyNumber)
{
    struct Case {
        wxString text;
        bool empty;
    };
    // With 63 blanks the digit is character 64 and is never seen, so the field counts as blank.
    // With 62 blanks it is the last character read and the field counts as filled.
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {"\t \t", true},
        {"0", false},
        {" 5 ", false},
        {"\n", false},                       // only blanks and tabs count
        {wxString(' ', 63) + "7", true},     // past the 63 characters read
        {wxString(' ', 62) + "7", false},
    };
    for (const Case& c : cases) {
        wxString text = c.text;
        // 42 shows whether the value was written. Text with a number leaves it at 42, so the
        // function reports "not empty" without parsing the number.
        int32_t value = 42;
        EXPECT_EQ(ExchangeEmptyInt(true, text, value), c.empty) << "[" << c.text << "]";
        EXPECT_EQ(value, c.empty ? kEmptyNumber : 42);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ExchangeEmptyInt, LoadingTheEmptyNumberEmptiesTheField)
{
    wxString text = "12";
    int32_t value = kEmptyNumber;
    EXPECT_TRUE(ExchangeEmptyInt(false, text, value));
    EXPECT_EQ(text, "");
    text = "12";
    // Ordinary numbers, including the direct neighbour of the empty number, must leave both text
    // and value alone and return false, so showing them is left to the caller.
    for (int32_t other : {0, -1, 12, INT32_MIN, kEmptyNumber - 1}) {
        value = other;
        EXPECT_FALSE(ExchangeEmptyInt(false, text, value));
        EXPECT_EQ(text, "12");
        EXPECT_EQ(value, other);
    }
}
