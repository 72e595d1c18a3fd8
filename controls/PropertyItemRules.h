// The arithmetic of the property-grid items of our own: the speed item's steps, the
// twips items' limits and texts, and the three-state check's drawing state. Times are
// in TimeText.h, colours in DataExchange.h.
#pragma once

#include <wx/string.h>

#include <functional>

// The unset value of a length.
constexpr int UnsetLength = 2147483647;

// Speed item: a bound value from 0 to a maximum shown as a step count 0 to 10.
struct SpeedItemState {
    int maximum = 0;
    double stepSize = 0;
    int steps = 0;         // 10, or 0 while the maximum is 0
    bool readOnly = true;
    int bound = 0;
    int shown = 0;
};
// After SetMaximum: the bound lowered to the maximum, the count rounded half up.
SpeedItemState SpeedSetMaximum(int maximum, int bound);
// After a count was chosen (n): the new bound and count.
void SpeedApplyNumber(SpeedItemState& state, int n);

// Conversions between twips and output pixels, installed by the application; both keep
// the unset value. Without a conversion, 15 twips make a pixel (96 pixels an inch).
using LengthConversion = std::function<int(int)>;
void SetTwipsConversions(LengthConversion twipsToPixels, LengthConversion pixelsToTwips);
int TwipsToOutputPixels(int twips);
int OutputPixelsToTwips(int pixels);

// Twips item: an edit holding more than four characters keeps the first four.
bool TwipsItemTextTooLong(const wxString& text);
wxString TwipsItemCutText(const wxString& text);
// Minimum-maximum item: its maximum in twips and the text of a number.
int MinMaxMaximumTwips(int total, int partner, int offset);
wxString MinMaxItemText(int pixels);

// The themed check-box state of a three-state check item (1 unchecked, 4 unchecked
// disabled, 5 checked, 8 checked disabled, 9 mixed); value 10 means mixed.
int ThreeStateCheckThemeState(bool readOnly, bool threeState, int value);
// Without themes: whether the frame is drawn checked.
bool ThreeStateCheckClassicChecked(int value);
