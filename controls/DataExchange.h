// The rules behind the dialogs' data exchanges and small value helpers: decimal texts
// (always with a decimal point, whatever the locale), optional integers, the float spin
// button's steps, the time control's counting style, file times and colours. Bad input
// never changes the bound value: the parsers answer false and leave it alone.
#pragma once

#include <wx/string.h>

#include <cstdint>

// The value an optional integer holds when its edit is empty.
constexpr int IntOrEmptyUnset = 0x7FFFFFFF;

// Reads the first 29 characters as a decimal number (blanks first allowed, a sign, a
// fraction and an exponent, rounded to single precision). False when the text does not
// start with a number.
bool ParseFloatText(const wxString& text, double& value);
// "%.<decimals>f" with a decimal point.
wxString FormatFloatText(double value, int decimals);

// Saving an optional integer: with allowEmpty, blanks and tabs only give IntOrEmptyUnset;
// otherwise the text must be a whole number (blanks around it allowed). False for
// anything else.
bool ParseIntOrEmpty(const wxString& text, bool allowEmpty, int& value);
wxString FormatIntOrEmpty(int value, bool allowEmpty);

// The integer part plus 1 when the fraction is at least 0.5; negatives truncate.
int RoundToInt(double x);

// The float spin button: decimals of a unit (0.1 gives 1, 0.01 gives 2, 1 or more 0),
// its display ("%2.<N>f") and one press of the arrows.
int FloatSpinDecimals(double decimalUnit);
wxString FormatFloatSpin(double value, int decimals);
struct FloatSpinResult {
    double value = 0;
    int position = 0;   // the spin's own position: value / step, low 16 bits
};
// From the current value: add delta steps; below the lower bound the value becomes the
// bound; at or above the upper bound the step is undone.
FloatSpinResult FloatSpinDelta(double current, double step, int rangeLow, int rangeHigh, int delta);
int FloatSpinPosition(double value, double step);

// The time control in counting style counts from 1 while the bound value counts from 0.
int TimeCtrlReadingToValue(int reading, bool adjust, bool countingStyle);
int TimeCtrlValueToSetting(int value, bool adjust, bool countingStyle);

// A file time (100-nanosecond ticks since 1601, as the file records keep them) as the
// user's locale writes a date and time; empty for 0.
wxString FormatFileTime(uint64_t fileTime);
// The date only, then " %H:%M:%S".
wxString FormatFileTimeText(uint64_t fileTime);
uint64_t FileTimeFromUnixSeconds(int64_t seconds);

// Colours are 0x00BBGGRR words. Six upper-case hex digits, red, green, blue.
wxString ColorToHex(uint32_t color);
// RRGGBB back to a colour; false (colour unchanged) for anything but six hex digits.
bool HexToColor(const wxString& text, uint32_t& color);
constexpr uint32_t MakeColor(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
