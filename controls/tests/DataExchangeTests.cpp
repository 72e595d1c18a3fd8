// Decimal and optional-integer exchanges, the float spin's steps, rounding, file times
// and colours.
#include "controls/DataExchange.h"

#include <gtest/gtest.h>

#include <clocale>

// Reading stops at the first character that cannot continue the number, so "7.5kg" gives 7.5 and
// "12,5" gives 12. Input with no digits at all fails, and so does "nan".
TEST(FloatText, ReadsALeadingNumberAndLeavesBadInputAlone)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"2.5", true, 2.5},        {"  -1.25", true, -1.25},  {"+3", true, 3.0},     {".5", true, 0.5},
        {"7.5kg", true, 7.5},      {"1e2", true, 100.0},      {"12,5", true, 12.0},  {"abc", false, 9.0},
        {"", false, 9.0},          {"-", false, 9.0},         {".", false, 9.0},     {"nan", false, 9.0},
        {"0.1", true, static_cast<double>(0.1f)},   // single precision, as the exchange stores it
    };
    for (const Case& c : cases) {
        // No good case expects 9, so a 9 left after the call shows that the failed parse did not
        // write to its output.
        double value = 9.0;
        EXPECT_EQ(ParseFloatText(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    // Only the first 29 characters are read.
    double value = 0;
    // The text is 30 characters long: 28 blanks, then '4' as the 29th and '5' as the 30th. The cut
    // drops the '5', so 4 is read and not 45.
    EXPECT_TRUE(ParseFloatText(wxString(28, ' ') + "45", value));
    EXPECT_DOUBLE_EQ(value, 4.0);
}

TEST(FloatText, UsesADecimalPointWhateverTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The copy must be made before the next setlocale call, which may overwrite the string the
    // returned pointer refers to.
    const std::string saved = old ? old : "C";
    // A null result means the locale could not be set and the current one stays in force; the
    // checks below then still run, but without a decimal comma to trip over.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    double value = 0;
    EXPECT_TRUE(ParseFloatText("2.75", value));
    EXPECT_DOUBLE_EQ(value, 2.75);
    EXPECT_EQ(FormatFloatText(2.75, 2), "2.75");
    EXPECT_EQ(FormatFloatText(1.0, 0), "1");
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECTs, which do not return early, so this line is reached even when one
    // fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked in the C locale only";
}

TEST(IntOrEmpty, BlanksAreTheUnsetValueOnlyWhenAllowed)
{
    // Unlike the float reader, this one refuses trailing text: "4x" fails even where blanks are
    // allowed. 99999999999 does not fit a 32-bit int and fails too, leaving the 5 in place.
    struct Case {
        const char* text;
        bool allowEmpty;
        bool ok;
        int value;
    } cases[] = {
        {"  \t ", true, true, IntOrEmptyUnset}, {"", true, true, IntOrEmptyUnset}, {" 42 ", true, true, 42},
        {"-3", false, true, -3},                {"", false, false, 5},             {"4x", true, false, 5},
        {"  ", false, false, 5},                {"99999999999", false, false, 5},
    };
    for (const Case& c : cases) {
        int value = 5;
        EXPECT_EQ(ParseIntOrEmpty(c.text, c.allowEmpty, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(FormatIntOrEmpty(IntOrEmptyUnset, true), "");
    // Where empty is not allowed, the unset value is written out as the plain number it is, the
    // largest 32-bit int.
    EXPECT_EQ(FormatIntOrEmpty(IntOrEmptyUnset, false), "2147483647");
    EXPECT_EQ(FormatIntOrEmpty(7, true), "7");
}

TEST(RoundToInt, HalfUpForPositivesTruncationForNegatives)
{
    // Negatives are cut towards zero with no half added: -2.7 gives -2, and -1.0 stays -1, where
    // adding a half before the cut would give 0.
    struct Case {
        double x;
        int expected;
    } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {2.5, 3}, {2.4999, 2}, {-0.5, 0}, {-2.7, -2}, {-1.0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

TEST(FloatSpin, DecimalsBoundsAndSteps)
{
    EXPECT_EQ(FloatSpinDecimals(0.1), 1);
    EXPECT_EQ(FloatSpinDecimals(0.01), 2);
    EXPECT_EQ(FloatSpinDecimals(1), 0);
    EXPECT_EQ(FloatSpinDecimals(5), 0);
    EXPECT_EQ(FormatFloatSpin(2.5, 1), "2.5");
    EXPECT_EQ(FormatFloatSpin(3, 0), " 3");

    // Unit 1, step 1, range 0..100: bounds 0 and 100.
    EXPECT_DOUBLE_EQ(FloatSpinDelta(0, 1, 0, 100, -1).value, 0);
    // A step that would land on the upper bound is refused: 99 + 1 = 100, so the value stays 99.
    // The same holds for 9.9 + 0.1 below.
    EXPECT_DOUBLE_EQ(FloatSpinDelta(99, 1, 0, 100, 1).value, 99);
    EXPECT_DOUBLE_EQ(FloatSpinDelta(50, 1, 0, 100, 1).value, 51);
    EXPECT_EQ(FloatSpinDelta(50, 1, 0, 100, 1).position, 51);
    // Step 0.1 on the same range: bounds 0 and 10.
    EXPECT_NEAR(FloatSpinDelta(9.8, 0.1, 0, 100, 1).value, 9.9, 1e-9);
    EXPECT_NEAR(FloatSpinDelta(9.9, 0.1, 0, 100, 1).value, 9.9, 1e-9);
    // At the lower end the value is clamped instead: 0.05 - 0.1 is below 0, and the result is 0,
    // not the old 0.05.
    EXPECT_DOUBLE_EQ(FloatSpinDelta(0.05, 0.1, 0, 100, -1).value, 0);
}

TEST(TimeCtrlPos, CountingStyleShiftsByOne)
{
    // The shift needs both flags, and a reading of 0 stays 0 instead of becoming -1.
    EXPECT_EQ(TimeCtrlReadingToValue(3, true, true), 2);
    EXPECT_EQ(TimeCtrlReadingToValue(0, true, true), 0);
    EXPECT_EQ(TimeCtrlReadingToValue(3, false, true), 3);
    EXPECT_EQ(TimeCtrlReadingToValue(3, true, false), 3);
    EXPECT_EQ(TimeCtrlValueToSetting(2, true, true), 3);
    EXPECT_EQ(TimeCtrlValueToSetting(2, true, false), 2);
}

TEST(FileTime, ZeroIsEmptyAndOthersCarryTheDate)
{
    EXPECT_EQ(FormatFileTime(0), "");
    // Only minutes and seconds are compared below, so a time zone that is whole hours away from
    // UTC does not change the result.
    const uint64_t t = FileTimeFromUnixSeconds(1700000000);   // 2023-11-14 22:13:20 UTC
    EXPECT_FALSE(FormatFileTime(t).empty());
    EXPECT_TRUE(FormatFileTimeText(t).Contains(":13:20"));
    // File times count 100 ns units from 1601; the Unix epoch lies 11644473600 seconds later,
    // times 10,000,000.
    EXPECT_EQ(FileTimeFromUnixSeconds(0), 116444736000000000ULL);
}

TEST(Colors, HexBothWays)
{
    EXPECT_EQ(ColorToHex(MakeColor(1, 2, 3)), "010203");
    EXPECT_EQ(ColorToHex(MakeColor(255, 0, 0)), "FF0000");
    EXPECT_EQ(ColorToHex(MakeColor(0xAB, 0xCD, 0xEF)), "ABCDEF");
    uint32_t color = 42;
    EXPECT_TRUE(HexToColor("FF0000", color));
    EXPECT_EQ(color, MakeColor(255, 0, 0));
    EXPECT_TRUE(HexToColor("00ff80", color));
    EXPECT_EQ(color, MakeColor(0, 255, 128));
    // The bad texts are empty, too short, not hex, too long, and one of the right length with a
    // sign, which a general number parser would accept. Each must leave the 42 untouched.
    for (const char* bad : {"", "FF00", "GG0000", "FF00001", "-F0000"}) {
        color = 42;
        EXPECT_FALSE(HexToColor(bad, color)) << bad;
        EXPECT_EQ(color, 42u) << bad;
    }
}
