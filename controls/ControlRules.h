// Rules of the common controls that need no window: icon-button check states and the
// radio group walk, the tooltip combo's entries, drop-down width, separator marks,
// sorting, the base page's modified marking and the tips of its list buttons.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <vector>

// ---------------------------------------------------------------- icon button checks

// Button types (the low four bits of a button's style).
enum : unsigned {
    BUTTON_TYPE_PUSH = 0,
    BUTTON_TYPE_DEFAULT_PUSH = 1,
    BUTTON_TYPE_CHECKBOX = 2,
    BUTTON_TYPE_AUTO_CHECKBOX = 3,
    BUTTON_TYPE_RADIO = 4,
    BUTTON_TYPE_3STATE = 5,
    BUTTON_TYPE_AUTO_3STATE = 6,
    BUTTON_TYPE_GROUPBOX = 7,
    BUTTON_TYPE_USER = 8,
    BUTTON_TYPE_AUTO_RADIO = 9,
    BUTTON_TYPE_PUSHBOX = 10,
    BUTTON_TYPE_OWNERDRAW = 11,
};

// Check states: 0 clear, 1 set, 2 indeterminate.
enum : int { CHECK_CLEAR = 0, CHECK_SET = 1, CHECK_INDETERMINATE = 2 };

// The check state a left click asks for; -1 when a click asks for none.
int IconButtonClickRequest(unsigned buttonType, int currentState);

struct IconButtonSetCheckResult {
    bool store = false;       // the new state is kept
    bool clearGroup = false;  // the other buttons of the group are cleared
};
IconButtonSetCheckResult IconButtonSetCheck(unsigned buttonType, int currentState, int newState);

// Face states of a themed icon button: 1 normal, 2 hot, 3 pressed, 4 disabled, 5 default.
// A button that is not pressed shows its default look when focused or default, and the
// hot look over both while the pointer is on it.
int IconButtonThemeState(bool pressed, bool disabled, bool focusedOrDefault, bool hot);

// Walks a window group from the item after `start`: `next` gives the following item
// (wrapping to the group's first after its last, null-like `T{}` when there is none).
// Every item met is visited until the walk comes back to `start` or to the first item
// it met (an item the walk can never reach again ends it too).
template <class T>
void WalkButtonGroup(T start, const std::function<T(T)>& next, const std::function<void(T)>& visit)
{
    T first = next(start);
    T item = first;
    while (item != T{} && item != start) {
        visit(item);
        item = next(item);
        if (item == first)
            break;
    }
}

// ---------------------------------------------------------------- tooltips

// Tooltip texts are cut at this many characters and wrapped at 300 pixels.
constexpr size_t TooltipMaxChars = 80;
constexpr int TooltipMaxWidth = 300;
wxString CutTooltipText(const wxString& text);

// A value text's "; " become line breaks in an item tip.
wxString ValueTextToTip(const wxString& text);

// ---------------------------------------------------------------- combo entries

// The entries of a combo as the tooltip combo's rules see them.
class IComboEntries {
public:
    virtual ~IComboEntries() = default;
    virtual int GetCount() const = 0;
    virtual wxString GetText(int index) const = 0;
    virtual void Insert(int index, const wxString& text) = 0;   // index == count appends
    virtual void Select(int index) = 0;
};

// The text of the "(none)" entry.
wxString NoneEntryText();

// Selects the text, adding it when missing; with withNone an empty combo first gets
// "(none)" at index 0, an empty text selects it, and a missing text goes in at index 1.
// Returns the selected index.
int SelectOrAddString(IComboEntries& combo, const wxString& text, bool withNone);

// The value of a combo: its text, empty for the "(none)" entry.
wxString ComboValueText(const wxString& text);

// Case-sensitive search from start (negative counts as 0); -1 when missing.
int FindStringExact(const IComboEntries& combo, int start, const wxString& text);

// Adds or removes the suffix that marks a deck's current file as modified.
wxString MarkSelectionText(const wxString& text, const wxString& suffix, bool mark);

// Width of a drop-down: the widest entry (plus the scroll bar and 10 when the list
// scrolls), ending at `limitRight` when it would pass it (the combo's left edge and the
// limit in one coordinate system).
int ComputeDropDownWidth(int widestText, int scrollBarWidth, int comboLeft, int limitRight);

// ---------------------------------------------------------------- separators

// Entry indexes below which a separator line is drawn, for marks (negative counting
// from the end: -1 is the entry before the last) over n entries. The last entry never
// gets a line; a mark before the first entry draws nothing.
std::vector<int> SeparatorRows(const std::vector<int>& marks, int count);

// ---------------------------------------------------------------- sorting

// The sort parameter handed to a compare function: the column in bits 0-15, 1 in the
// high part for the reverse order.
inline long MakeSortParam(int column, bool reverse)
{
    return (column & 0xFFFF) | (reverse ? 0x10000L : 0);
}
// What every compare function does with the parameter's high part: the natural result,
// its negation, or 0 for any other value.
int ApplySortDirection(int naturalResult, long sortParam);

// The header's sort column and direction. Every sort turns the direction, also when the
// column changed.
struct SortState {
    int column = -1;
    bool reverse = false;
    // Turns the direction for a sort of the column and returns the sort parameter.
    long Next(int sortColumn);
};

// ---------------------------------------------------------------- base page

// Kinds of control notification a page looks at.
enum class PageNotification { Click, ComboSelection, TextChange, ListCheckToggle, ColourChosen, Other };
// True when a control notification marks the page modified: clicks, combo selections
// and text changes of controls with ids above 9, a list item's check toggled, a colour
// chosen.
bool NotificationMarksPageModified(int controlId, PageNotification kind);
// The string id of the tip of a page's list-editing buttons (Add, Remove, Remove all);
// 0 for any other control.
unsigned PageButtonTipStringId(int controlId);

// ---------------------------------------------------------------- title bar

// Mouse state as the drag button reads it.
enum TitleMouseFlags : unsigned { MouseLeft = 1, MouseRight = 2, MouseShift = 4, MouseControl = 8, MouseMiddle = 16 };
// A move starts the title drag with exactly one of the two buttons held, once a press
// armed the button; the buttons 1117 and 1001 never drag.
bool TitleDragStarts(unsigned mouseFlags, bool armed, int controlId);
// Where the drag button goes between the two small buttons (left edges and right edges
// in the host's coordinates): a song spans from 5 right of the second button to 5 left
// of the first, a plan covers both.
struct SpanX {
    int left = 0;
    int right = 0;
};
SpanX DragButtonSpan(bool song, int firstLeft, int firstRight, int secondLeft, int secondRight);
