// Texts of durations and times of day as the time-entry control, the grid's time cell
// and the property-grid time items show and read them. Times are milliseconds.
#pragma once

#include <wx/string.h>

// The time-entry control: "hh:mm:ss" with as many hour digits as needed. Negative
// times show as 00:00:00.
wxString FormatTimeCtrlText(int ms);
// Reads "h:mm:ss", "m:ss" or "s" (hours up to the first colon, any number of digits;
// blanks around the fields allowed). False for anything else, for a field that is not
// a number and for a time beyond the 32-bit range; ms is then left unchanged.
bool ParseTimeCtrlText(const wxString& text, int& ms);

// The control in counting style: a plain number from 1.
wxString FormatTimeCtrlCount(int count);
bool ParseTimeCtrlCount(const wxString& text, int& count);

// The grid's time cell: a non-empty text that holds no ':' after its first character is
// a whole number of milliseconds (leading blanks and a sign allowed, reading stops at
// the first other character; a text that begins with ':' reads as 0). False for any
// other text, which the cell keeps as it is.
bool GridTimeCellTextToMs(const wxString& text, int& ms);

// Property-grid time item: the text of a duration (two or more hour digits).
wxString FormatTimeItemText(int ms);
// Reads hours up to the first colon, then minutes and seconds; clamps the result to
// 0..maximum. False (ms unchanged) when the text does not read as a time.
bool ParseTimeItemText(const wxString& text, int maximum, int& ms);
// A spin click of delta seconds on the text; clamped to 0..maximum. False when the text
// does not read.
bool SpinTimeItemText(const wxString& text, int deltaSeconds, int maximum, int& ms);

// Property-grid milliseconds item: "%6.1f" of the seconds (decimal point whatever the
// locale).
wxString FormatMillisecondsItemText(int ms);
// The text read as decimal seconds ("3", "2.5", "0002.5", "2.55"), rounded to whole
// milliseconds. False (ms unchanged) for a text that is not a non-negative number.
bool ParseMillisecondsItemText(const wxString& text, int& ms);
// The item's spin range.
constexpr int MillisecondsItemMinimum = 100;
constexpr int MillisecondsItemMaximum = 9999990;

// Property-grid day-time item. The value after twelve-hour folding and the spin's
// clamping (0..86399 s when the spin exists), rounded down to seconds, and its text.
struct DayTimeValue {
    int ms = 0;
    wxString text;
};
DayTimeValue MakeDayTime(int ms, bool twelveHour, bool clampToSpin);
// Reads "hh:mm:ss" by character positions, plus deltaSeconds. False when the text is
// too short or holds no digits there.
bool ParseDayTimeText(const wxString& text, int deltaSeconds, int& ms);

// The grid's time cell: a time in milliseconds shown as "hh:mm:ss". A text given to the
// cell that reads as milliseconds becomes its time; any other text is kept as it is and
// the time stays.
class CGridCellTime {
public:
    void SetTime(int ms);
    int GetTime() const { return m_time; }
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_text; }

private:
    int m_time = 0;
    wxString m_text;
};
