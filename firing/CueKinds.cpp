/*
 * Looks up cue kinds by index in a fixed table and checks slide numbers against a range. The name
 * and icon lookups both go through GetCueKindEntry, whose bounds test guards them both.
 * CheckSlideValue builds a message only for a value it refuses.
 */
#include "firing/CueKinds.h"

#include "base/GlobalHelpers.h"

namespace {

enum : unsigned { kRangeMessage = 64443 };

// A kind's index is its position here, so reordering entries changes what every stored or passed
// index means. A missing entry would compile and leave a zeroed one at the end.
const CueKindEntry kKinds[kCueKindCount] = {
    {51952, 312, 328},   // Lyric
    {51948, 313, 329},   // Bible
    {51947, 314, 314},   // Text
    {51949, 315, 315},   // Image
    {51955, 316, 316},   // Animation
    {60076, 317, 317},   // Video File
    {60077, 318, 331},   // Video DVD
    {60078, 319, 332},   // Video Feed
    {32809, 320, 330},   // Slideshow
    {34918, 327, 327},   // Web
    {51951, 321, 321},   // Sound
    {51957, 326, 326},   // Section
    {177, 322, 322},     // Script control
    {178, 323, 323},     // Sound control
    {51953, 311, 311},   // Comment
    {125, 324, 324},     // Black
    {124, 325, 325},     // White
    {39933, 386, 387},   // PDF
};

} // namespace

const CueKindEntry* GetCueKindEntry(int index)
{
    return index >= 0 && index < kCueKindCount ? &kKinds[index] : nullptr;
}

wxString GetCueKindName(int index)
{
    const CueKindEntry* entry = GetCueKindEntry(index);
    return entry ? LoadResString(entry->nameId) : wxString();
}

int GetCueKindIconId(int index, bool disabled)
{
    const CueKindEntry* entry = GetCueKindEntry(index);
    if (!entry)
        return 0;
    return disabled ? entry->disabledIcon : entry->icon;
}

int SlideRangeCount(int pageCount)
{
    // Zero and negative counts also give 1: 0 becomes 1, 7 stays 7.
    return pageCount < 2 ? 1 : pageCount;
}

wxString SlideRangeMessage(int minimum, int maximum)
{
    wxString text = LoadResString(kRangeMessage);
    text.Replace("%1", wxString::Format("%d", minimum));
    text.Replace("%2", wxString::Format("%d", maximum));
    return text;
}

SlideRangeCheck CheckSlideValue(int value, int minimum, int maximum)
{
    SlideRangeCheck check;
    check.minimum = minimum;
    check.maximum = maximum;
    // Both bounds are inclusive: with 1 to 12, 12 passes and 13 is refused.
    if (value < minimum || value > maximum) {
        check.ok = false;
        check.message = SlideRangeMessage(minimum, maximum);
    }
    return check;
}
