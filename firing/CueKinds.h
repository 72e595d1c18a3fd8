// The cue kinds that the element deck offers in its check list (a name and an icon each,
// with a grey icon for a disabled entry), and the rules of a presentation cue's slide
// range as its properties page checks them.
#pragma once

#include <wx/string.h>

// Entries of the cue type check list, by index.
enum : int { kCueKindCount = 18 };

struct CueKindEntry {
    unsigned nameId;     // string table
    int icon;            // icon id of the enabled entry
    int disabledIcon;    // icon id of the disabled entry (the same picture for most kinds)
};

// The entry of an index; null outside 0..17.
const CueKindEntry* GetCueKindEntry(int index);
// The name of a check-list entry; empty outside the table.
wxString GetCueKindName(int index);
// The icon id of an entry; 0 outside the table.
int GetCueKindIconId(int index, bool disabled);

// The slide count the range is checked against: the presentation's page count, or 1
// when it has fewer than 2 pages.
int SlideRangeCount(int pageCount);

// One step of the slide range exchange: the value read from an edit, checked against its
// bounds. False with the standard range message when it is outside them.
struct SlideRangeCheck {
    bool ok = true;
    int minimum = 1;
    int maximum = 1;
    wxString message;
};
SlideRangeCheck CheckSlideValue(int value, int minimum, int maximum);
// The range message the framework shows for a value outside min..max.
wxString SlideRangeMessage(int minimum, int maximum);
