/*
 * Formats and reads durations and times of day held in milliseconds. The time-entry control and
 * the time item share two helpers, one writing total seconds as hours, minutes and seconds, the
 * other reading colon-separated fields back. The grid cell, the decimal seconds item and the day
 * time have reading rules of their own. The readers set their result only on success, so a
 * caller's value survives a text that does not read.
 */
#include "controls/TimeText.h"

#include <wx/tokenzr.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Whole non-negative number of digits only (blanks around it allowed).
bool ReadUnsigned(wxString field, long long& value)
{
    field.Trim(true).Trim(false);
    // Twelve digits a field keep even three full fields, turned into seconds and then multiplied
    // by 1000, inside a long long.
    if (field.empty() || field.length() > 12)
        return false;
    long long n = 0;
    for (wxUniChar c : field) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c.GetValue() - '0');
    }
    value = n;
    return true;
}

wxString FormatHms(long long totalSeconds)
{
    if (totalSeconds < 0)
        totalSeconds = 0;
    return wxString::Format("%02lld:%02lld:%02lld", totalSeconds / 3600, totalSeconds % 3600 / 60,
                            totalSeconds % 60);
}

// Fields split at colons; at most three.
bool ReadHms(const wxString& text, long long& totalSeconds)
{
    std::vector<wxString> fields;
    wxString rest = text;
    for (;;) {
        const int colon = rest.Find(':');
        if (colon == wxNOT_FOUND) {
            fields.push_back(rest);
            break;
        }
        fields.push_back(rest.Left(colon));
        rest = rest.Mid(colon + 1);
    }
    if (fields.size() > 3)
        return false;
    long long total = 0;
    for (const wxString& field : fields) {
        long long n = 0;
        if (!ReadUnsigned(field, n))
            return false;
        // Each further field shifts the earlier ones up by 60: "1:02:03" runs 1, 62, 3723. Fields
        // may exceed 59, so "90:00" is 5400 seconds.
        total = total * 60 + n;
    }
    totalSeconds = total;
    return true;
}

int ClampInt(long long value, long long low, long long high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return static_cast<int>(value);
}

int DigitsAt(const wxString& text, size_t pos, bool& ok)
{
    int n = 0;
    bool any = false;
    for (size_t i = pos; i < pos + 2 && i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c.GetValue() - '0');
        any = true;
    }
    // The flag can only fall, so one flag passed through several calls tells whether all of them
    // found a digit.
    ok = ok && any;
    return n;
}

} // namespace

wxString FormatTimeCtrlText(int ms)
{
    return FormatHms(ms / 1000);
}

bool ParseTimeCtrlText(const wxString& text, int& ms)
{
    long long seconds = 0;
    // Tested in long long before narrowing; the longest time accepted is 2147483 seconds, or
    // 596:31:23.
    if (!ReadHms(text, seconds) || seconds * 1000 > INT_MAX)
        return false;
    ms = static_cast<int>(seconds * 1000);
    return true;
}

wxString FormatTimeCtrlCount(int count)
{
    return wxString::Format("%d", count < 1 ? 1 : count);
}

bool ParseTimeCtrlCount(const wxString& text, int& count)
{
    long long n = 0;
    if (!ReadUnsigned(text, n) || n < 1 || n > INT_MAX)
        return false;
    count = static_cast<int>(n);
    return true;
}

bool GridTimeCellTextToMs(const wxString& text, int& ms)
{
    if (text.empty())
        return false;
    const int colon = text.Mid(1).Find(':');
    if (colon != wxNOT_FOUND)
        return false;
    // As the wide-character atoi reads: blanks, a sign, then digits up to anything else.
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i].GetValue() - '0');
        // Capping after each digit keeps n from overflowing however many digits follow.
        if (n > INT_MAX)
            n = INT_MAX;
    }
    ms = static_cast<int>(negative ? -n : n);
    return true;
}

wxString FormatTimeItemText(int ms)
{
    return FormatHms(ms > 0 ? ms / 1000 : 0);
}

bool ParseTimeItemText(const wxString& text, int maximum, int& ms)
{
    return SpinTimeItemText(text, 0, maximum, ms);
}

bool SpinTimeItemText(const wxString& text, int deltaSeconds, int maximum, int& ms)
{
    long long seconds = 0;
    if (!ReadHms(text, seconds))
        return false;
    // The delta is added before clamping: "0:05" with -10 stops at 0, and with +10 under a maximum
    // of 12000 it stops at 12000. A negative maximum counts as 0.
    ms = ClampInt((seconds + deltaSeconds) * 1000, 0, maximum < 0 ? 0 : maximum);
    return true;
}

wxString FormatMillisecondsItemText(int ms)
{
    // "%6.1f": right-aligned in six characters with a decimal point.
    wxString text = wxString::FromCDouble(ms / 1000.0, 1);
    // 1234 ms becomes "1.2" with three blanks in front; parsing that text gives 1200, not 1234.
    while (text.length() < 6)
        text.Prepend(' ');
    return text;
}

bool ParseMillisecondsItemText(const wxString& text, int& ms)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    if (t.empty())
        return false;
    double seconds = 0;
    // The sign tests also turn away "+3" and "-0", which the comparison with 0 lets through.
    if (!t.ToCDouble(&seconds) || !std::isfinite(seconds) || seconds < 0 || t[0] == '+' || t[0] == '-')
        return false;
    // Checked while still a double, because lround returns a long, which may have only 32 bits.
    if (seconds * 1000.0 > INT_MAX)
        return false;
    ms = static_cast<int>(std::lround(seconds * 1000.0));
    return true;
}

DayTimeValue MakeDayTime(int ms, bool twelveHour, bool clampToSpin)
{
    // Folds to half a day: 13:30:00 (48600000 ms) becomes 5400000 ms and shows as 01:30:00. Noon
    // folds to 0 just like midnight, and both show as 12:00:00 while ms stays 0.
    if (twelveHour)
        ms %= 43200000;
    int s = ms / 1000;
    if (clampToSpin)
        s = ClampInt(s, 0, 86399);
    DayTimeValue value;
    // Rebuilt from whole seconds, so 5999 ms is returned as 5000.
    value.ms = s * 1000;
    int hours = 0, minutes = 0, seconds = 0;
    if (s > 0) {
        hours = s / 3600;
        minutes = s % 3600 / 60;
        seconds = s % 60;
    }
    if (twelveHour && hours == 0)
        hours = 12;
    value.text = wxString::Format("%02d:%02d:%02d", hours, minutes, seconds);
    return value;
}

bool ParseDayTimeText(const wxString& text, int deltaSeconds, int& ms)
{
    bool ok = true;
    const int hours = DigitsAt(text, 0, ok);
    const int minutes = DigitsAt(text, 3, ok);
    const int seconds = DigitsAt(text, 6, ok);
    if (!ok)
        return false;
    // The sum is not clamped: "00:00:05" with a delta of -10 gives -5000. MakeDayTime can bring
    // such a value back into the day.
    ms = (hours * 3600 + minutes * 60 + seconds + deltaSeconds) * 1000;
    return true;
}

void CGridCellTime::SetTime(int ms)
{
    m_time = ms;
    m_text = FormatTimeCtrlText(ms);
}

void CGridCellTime::SetText(const wxString& text)
{
    int ms = 0;
    // "5000" becomes the time and then shows as 00:00:05, whereas typing "00:00:05" changes only
    // the text.
    if (GridTimeCellTextToMs(text, ms))
        SetTime(ms);
    else
        m_text = text;
}
