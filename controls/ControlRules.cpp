/*
 * Works out what the common controls should do from plain values, so the results depend on the
 * arguments and, for the "(none)" text, on a string resource. The combo functions reach their
 * entries through IComboEntries, and SelectOrAddString inserts the same text that ComboValueText
 * later turns back into an empty value. SortState is the one piece of kept state: its Next packs
 * column and direction into the number that ApplySortDirection unpacks.
 */
#include "controls/ControlRules.h"

#include "base/GlobalHelpers.h"

namespace {
constexpr unsigned NoneStringId = 41802;
}

int IconButtonClickRequest(unsigned buttonType, int currentState)
{
    const unsigned type = buttonType & 0x0F;
    // The test is on bits, not on whole type values, so 2, 3, 5 and 6 all toggle. An indeterminate
    // button goes to clear, just as a set one does.
    if (type & 0x03)
        return currentState == CHECK_CLEAR ? CHECK_SET : CHECK_CLEAR;
    if (type & 0x08)
        return CHECK_SET;
    return -1;
}

IconButtonSetCheckResult IconButtonSetCheck(unsigned buttonType, int currentState, int newState)
{
    const unsigned type = buttonType & 0x0F;
    IconButtonSetCheckResult result;
    result.clearGroup = (type & 0x04) && newState == CHECK_SET;
    // Types with neither bit, such as 0, 1 and 8, take the new state only when the current one is
    // indeterminate.
    result.store = (type & 0x02) || (type & 0x04) || currentState == CHECK_INDETERMINATE;
    return result;
}

int IconButtonThemeState(bool pressed, bool disabled, bool focusedOrDefault, bool hot)
{
    // Later tests overwrite earlier ones: pressed and disabled gives 4, focused and hot without a
    // press gives 2.
    int state = pressed ? 3 : 1;
    if (disabled)
        state = 4;
    if (!pressed) {
        if (focusedOrDefault)
            state = 5;
        if (hot)
            state = 2;
    }
    return state;
}

wxString CutTooltipText(const wxString& text)
{
    return text.Left(TooltipMaxChars);
}

wxString ValueTextToTip(const wxString& text)
{
    wxString tip = text;
    tip.Replace("; ", "\n");
    return tip;
}

wxString NoneEntryText()
{
    return LoadResString(NoneStringId);
}

int SelectOrAddString(IComboEntries& combo, const wxString& text, bool withNone)
{
    if (withNone && combo.GetCount() == 0)
        combo.Insert(0, NoneEntryText());
    if (withNone && text.empty()) {
        combo.Select(0);
        return 0;
    }
    int index = -1;
    if (!withNone) {
        index = combo.GetCount();
        combo.Insert(index, text);
    } else {
        index = FindStringExact(combo, 0, text);
        if (index < 0) {
            // Index 1 keeps "(none)" at index 0, where the empty text above expects it.
            index = 1;
            combo.Insert(index, text);
        }
    }
    combo.Select(index);
    return index;
}

wxString ComboValueText(const wxString& text)
{
    return text == NoneEntryText() ? wxString() : text;
}

int FindStringExact(const IComboEntries& combo, int start, const wxString& text)
{
    for (int i = start < 0 ? 0 : start; i < combo.GetCount(); ++i)
        if (combo.GetText(i) == text)
            return i;
    return -1;
}

wxString MarkSelectionText(const wxString& text, const wxString& suffix, bool mark)
{
    // Every text ends with an empty suffix, so that case is ruled out first. Marking a marked text
    // again changes nothing.
    const bool marked = !suffix.empty() && text.EndsWith(suffix);
    if (mark && !marked)
        return text + suffix;
    if (!mark && marked)
        return text.Left(text.length() - suffix.length());
    return text;
}

int ComputeDropDownWidth(int widestText, int scrollBarWidth, int comboLeft, int limitRight)
{
    int width = widestText;
    if (scrollBarWidth > 0)
        width += scrollBarWidth + 10;
    // With the combo at 900, a width of 200 and a limit of 1000, the list shrinks to 100.
    if (comboLeft + width > limitRight)
        width = limitRight - comboLeft;
    return width;
}

std::vector<int> SeparatorRows(const std::vector<int>& marks, int count)
{
    std::vector<int> rows;
    for (int mark : marks) {
        // With five entries, -1 gives row 3 and -5 gives -1, which is dropped. Rows keep the order
        // of the marks.
        const int index = mark >= 0 ? mark : mark + count - 1;
        if (index >= 0 && index < count - 1)
            rows.push_back(index);
    }
    return rows;
}

int ApplySortDirection(int naturalResult, long sortParam)
{
    switch (sortParam >> 16) {
    case 0:
        return naturalResult;
    case 1:
        return -naturalResult;
    default:
        return 0;
    }
}

long SortState::Next(int sortColumn)
{
    // The direction turns before it is packed, so on a new SortState Next(2) returns 0x10002 and a
    // second call returns 2.
    reverse = !reverse;
    column = sortColumn;
    return MakeSortParam(sortColumn, reverse);
}

bool NotificationMarksPageModified(int controlId, PageNotification kind)
{
    switch (kind) {
    case PageNotification::ColourChosen:
    case PageNotification::ListCheckToggle:
        return true;
    case PageNotification::Click:
    case PageNotification::ComboSelection:
    case PageNotification::TextChange:
        // The standard ids (OK, Cancel and the like) never count.
        return controlId > 9;
    default:
        return false;
    }
}

unsigned PageButtonTipStringId(int controlId)
{
    switch (controlId) {
    case 1279:
        return 42758;
    case 1281:
        return 42793;
    case 1874:
        return 42794;
    default:
        return 0;
    }
}

bool TitleDragStarts(unsigned mouseFlags, bool armed, int controlId)
{
    if (controlId == 1117 || controlId == 1001 || !armed)
        return false;
    // Compared as a whole, not bit by bit: left with Shift is 5 and starts no drag.
    return mouseFlags == MouseLeft || mouseFlags == MouseRight;
}

SpanX DragButtonSpan(bool song, int firstLeft, int firstRight, int secondLeft, int secondRight)
{
    // A song has the second button on the left: its right edge at 60 and the first's left edge at
    // 100 give 65 to 95.
    if (song)
        return {secondRight + 5, firstLeft - 5};
    return {secondLeft, firstRight};
}
