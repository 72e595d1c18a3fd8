/*
 * Computes the values and texts that property-grid items show, without touching a control. The
 * speed functions map a bound value to a step count and back through one state, which
 * SpeedSetMaximum must fill before SpeedApplyNumber uses its step size. The twips functions share
 * two program-wide converters.
 */
#include "controls/PropertyItemRules.h"

namespace {

int RoundHalfUp(double x)
{
    const int whole = static_cast<int>(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

LengthConversion& ToPixels()
{
    static LengthConversion conversion;
    return conversion;
}

LengthConversion& ToTwips()
{
    static LengthConversion conversion;
    return conversion;
}

} // namespace

SpeedItemState SpeedSetMaximum(int maximum, int bound)
{
    SpeedItemState state;
    state.stepSize = maximum / 10.0;
    state.maximum = maximum;
    state.steps = maximum == 0 ? 0 : 10;
    state.readOnly = maximum == 0;
    state.bound = bound > maximum ? maximum : bound;
    // Maximum 25 and bound 7 give steps of 2.5 and 7 / 2.5 = 2.8, shown as 3. The step test also
    // keeps a zero maximum from dividing by zero.
    state.shown = state.bound < 1 || state.stepSize <= 0 ? 0 : RoundHalfUp(state.bound / state.stepSize);
    return state;
}

void SpeedApplyNumber(SpeedItemState& state, int n)
{
    const int limit = state.maximum > 0 ? 10 : 0;
    if (n < 1) {
        state.bound = 0;
        state.shown = 0;
    } else if (n < limit) {
        // Choosing 3 with steps of 2.5 gives 7.5, stored as 8.
        state.bound = RoundHalfUp(n * state.stepSize);
        state.shown = n;
    } else {
        state.bound = state.maximum;
        state.shown = limit;
    }
}

void SetTwipsConversions(LengthConversion twipsToPixels, LengthConversion pixelsToTwips)
{
    ToPixels() = std::move(twipsToPixels);
    ToTwips() = std::move(pixelsToTwips);
}

int TwipsToOutputPixels(int twips)
{
    if (twips == UnsetLength)
        return twips;
    return ToPixels() ? ToPixels()(twips) : twips / 15;
}

int OutputPixelsToTwips(int pixels)
{
    // The unset value must leave first, since 15 times it overflows an int.
    if (pixels == UnsetLength)
        return pixels;
    return ToTwips() ? ToTwips()(pixels) : pixels * 15;
}

bool TwipsItemTextTooLong(const wxString& text)
{
    return text.length() > 4;
}

wxString TwipsItemCutText(const wxString& text)
{
    return text.Left(4);
}

int MinMaxMaximumTwips(int total, int partner, int offset)
{
    return total - partner - offset;
}

wxString MinMaxItemText(int pixels)
{
    return pixels == UnsetLength ? wxString() : wxString::Format("%i", pixels);
}

int ThreeStateCheckThemeState(bool readOnly, bool threeState, int value)
{
    if (readOnly)
        return value > 0 ? 8 : 4;
    // Read-only was decided above, so a read-only item with value 10 gives 8, not 9.
    if (threeState && value == 10)
        return 9;
    return value > 0 ? 5 : 1;
}

bool ThreeStateCheckClassicChecked(int value)
{
    return value > 0 && value != 10;
}
