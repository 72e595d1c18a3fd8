/*
 * Converts between the texts of edits and the numbers, file times and colours behind them, keeping
 * no state between calls. The parsers work on local copies and write the caller's variable just
 * before they return true. Both file time formatters go through one conversion to wxDateTime, and
 * FloatSpinDelta ends by asking FloatSpinPosition for the position that belongs to its new value.
 */
#include "controls/DataExchange.h"

#include <wx/datetime.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Ticks between 1601-01-01 and 1970-01-01.
constexpr uint64_t UnixEpochTicks = 116444736000000000ULL;

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

wxDateTime FileTimeToDateTime(uint64_t fileTime)
{
    const long long ms = static_cast<long long>((fileTime - UnixEpochTicks) / 10000ULL);
    // Before 1970 the unsigned subtraction above wraps, so the difference is taken the other way
    // round and negated: 20000 ticks before the epoch give -2 ms.
    const long long signedMs = fileTime >= UnixEpochTicks ? ms
                                                          : -static_cast<long long>((UnixEpochTicks - fileTime) / 10000ULL);
    return wxDateTime(wxLongLong(signedMs));
}

} // namespace

bool ParseFloatText(const wxString& text, double& value)
{
    const std::string s = text.Left(29).ToStdString(wxConvUTF8);
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    // std::from_chars skips no blanks and takes no plus sign, so both are handled by hand here.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // A number starts with a digit or a point followed by a digit.
    if (i >= s.size())
        return false;
    // Without this test from_chars would also accept "inf" and "nan".
    const bool digitFirst = s[i] >= '0' && s[i] <= '9';
    const bool pointFirst = s[i] == '.' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9';
    if (!digitFirst && !pointFirst)
        return false;
    double parsed = 0;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12.
    const auto result = std::from_chars(s.data() + i, s.data() + s.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    const float single = static_cast<float>(negative ? -parsed : parsed);
    // 1e39 fits a double but not a float, and is refused here.
    if (!std::isfinite(single))
        return false;
    value = single;
    return true;
}

wxString FormatFloatText(double value, int decimals)
{
    return wxString::FromCDouble(value, decimals < 0 ? 0 : decimals);
}

bool ParseIntOrEmpty(const wxString& text, bool allowEmpty, int& value)
{
    wxString t = text;
    if (allowEmpty) {
        // Only the first 64 characters decide whether the text is blank; an empty text skips the
        // loop and counts as blank.
        const wxString head = t.Left(64);
        bool blank = true;
        for (wxUniChar c : head)
            blank = blank && (c == ' ' || c == '\t');
        if (blank) {
            value = IntOrEmptyUnset;
            return true;
        }
    }
    t.Trim(true).Trim(false);
    long n = 0;
    // A long can be wider than an int, so the range is checked before the cast.
    if (t.empty() || !t.ToLong(&n) || n < INT_MIN || n > INT_MAX)
        return false;
    value = static_cast<int>(n);
    return true;
}

wxString FormatIntOrEmpty(int value, bool allowEmpty)
{
    if (allowEmpty && value == IntOrEmptyUnset)
        return wxString();
    return wxString::Format("%d", value);
}

int RoundToInt(double x)
{
    // The cast drops the fraction towards zero: 2.5 gives 3, while -1.5 leaves -0.5 and stays -1.
    // x has to fit an int.
    const int whole = static_cast<int>(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

int FloatSpinDecimals(double decimalUnit)
{
    // Counts the tenfold steps until the unit reaches 1, so 0.25 gives 1 because 2.5 is already
    // past it.
    int decimals = 0;
    if (decimalUnit <= 0)
        return 0;
    // Compared with a little slack: 0.1 times 10 is not exactly 1 in binary.
    while (decimalUnit < 1.0 - 1e-9 && decimals < 15) {
        decimalUnit *= 10;
        ++decimals;
    }
    return decimals;
}

wxString FormatFloatSpin(double value, int decimals)
{
    wxString text = wxString::FromCDouble(value, decimals);
    while (text.length() < 2)
        text.Prepend(' ');
    return text;
}

int FloatSpinPosition(double value, double step)
{
    if (step == 0)
        return 0;
    // The low 16 bits are read as signed, so 40000 steps come out as -25536.
    return static_cast<int16_t>(static_cast<int>(value / step) & 0xFFFF);
}

FloatSpinResult FloatSpinDelta(double current, double step, int rangeLow, int rangeHigh, int delta)
{
    const double before = current;
    // The range counts steps, and the bounds are cut to whole numbers: 15 steps of 0.1 give 1.
    const int low = static_cast<int>(rangeLow * step);
    const int high = static_cast<int>(rangeHigh * step);
    double value = current + delta * step;
    if (low > value)
        value = low;
    // Reaching the upper bound undoes the step as well.
    if (value >= high)
        value = before;
    return {value, FloatSpinPosition(value, step)};
}

int TimeCtrlReadingToValue(int reading, bool adjust, bool countingStyle)
{
    // A reading of 0 stays 0 so that the value never turns negative.
    if (adjust && countingStyle && reading > 0)
        return reading - 1;
    return reading;
}

int TimeCtrlValueToSetting(int value, bool adjust, bool countingStyle)
{
    return adjust && countingStyle ? value + 1 : value;
}

uint64_t FileTimeFromUnixSeconds(int64_t seconds)
{
    // Negative seconds wrap in the cast and the unsigned sum wraps back, so -1 lands ten million
    // ticks before the epoch.
    return static_cast<uint64_t>(seconds * 10000000LL) + UnixEpochTicks;
}

wxString FormatFileTime(uint64_t fileTime)
{
    if (fileTime == 0)
        return wxString();
    return FileTimeToDateTime(fileTime).Format("%x %X");
}

wxString FormatFileTimeText(uint64_t fileTime)
{
    const wxDateTime time = FileTimeToDateTime(fileTime);
    return time.Format("%x") + time.Format(" %H:%M:%S");
}

wxString ColorToHex(uint32_t color)
{
    // Red sits in the lowest byte, so 0x000000FF gives "FF0000".
    return wxString::Format("%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool HexToColor(const wxString& text, uint32_t& color)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    if (t.length() != 6)
        return false;
    unsigned long rgb = 0;
    // ToULong alone would take a sign or a "0x" prefix, as in "0x12AB", which is also six
    // characters long.
    for (wxUniChar c : t)
        if (!wxIsxdigit(c))
            return false;
    if (!t.ToULong(&rgb, 16))
        return false;
    // The text has red on top and the colour word has it at the bottom: "FF8000" becomes
    // 0x000080FF.
    color = MakeColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}
