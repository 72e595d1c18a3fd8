// Check states of icon buttons and their group walk, the tooltip combo's entries,
// drop-down width, separators, sorting and the base page's modified marking.
#include "controls/ControlRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeCombo : public IComboEntries {
public:
    std::vector<wxString> items;
    int selected = -1;
    int GetCount() const override { return static_cast<int>(items.size()); }
    wxString GetText(int index) const override { return items[index]; }
    void Insert(int index, const wxString& text) override { items.insert(items.begin() + index, text); }
    void Select(int index) override { selected = index; }
};

} // namespace

TEST(IconButtonChecks, ClickAndSetCheckByButtonType)
{
    // type, click request from clear, store of a set check from clear, store from indeterminate, group rule
    struct Case {
        unsigned type;
        int clickFromClear;
        bool storesFromClear;
        bool clearsGroup;
    } cases[] = {
        {BUTTON_TYPE_PUSH, -1, false, false},          {BUTTON_TYPE_DEFAULT_PUSH, 1, false, false},
        {BUTTON_TYPE_CHECKBOX, 1, true, false},        {BUTTON_TYPE_AUTO_CHECKBOX, 1, true, false},
        {BUTTON_TYPE_RADIO, -1, true, true},           {BUTTON_TYPE_3STATE, 1, true, true},
        {BUTTON_TYPE_AUTO_3STATE, 1, true, true},      {BUTTON_TYPE_GROUPBOX, 1, true, true},
        {BUTTON_TYPE_USER, 1, false, false},           {BUTTON_TYPE_AUTO_RADIO, 1, false, false},
        {BUTTON_TYPE_PUSHBOX, 1, true, false},         {BUTTON_TYPE_OWNERDRAW, 1, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconButtonClickRequest(c.type, CHECK_CLEAR), c.clickFromClear) << c.type;
        const IconButtonSetCheckResult set = IconButtonSetCheck(c.type, CHECK_CLEAR, CHECK_SET);
        EXPECT_EQ(set.store, c.storesFromClear) << c.type;
        EXPECT_EQ(set.clearGroup, c.clearsGroup) << c.type;
        // Whatever the type, a button in the indeterminate state takes a new state.
        EXPECT_TRUE(IconButtonSetCheck(c.type, CHECK_INDETERMINATE, CHECK_CLEAR).store) << c.type;
        // Only a set check clears the group.
        EXPECT_FALSE(IconButtonSetCheck(c.type, CHECK_CLEAR, CHECK_CLEAR).clearGroup) << c.type;
    }
    // Toggling from set asks for clear; the user button always asks for set.
    EXPECT_EQ(IconButtonClickRequest(BUTTON_TYPE_AUTO_CHECKBOX, CHECK_SET), CHECK_CLEAR);
    EXPECT_EQ(IconButtonClickRequest(BUTTON_TYPE_USER, CHECK_SET), CHECK_SET);
    // The push button keeps state 2 only when it already was 2.
    EXPECT_FALSE(IconButtonSetCheck(BUTTON_TYPE_PUSH, CHECK_CLEAR, CHECK_INDETERMINATE).store);
    EXPECT_TRUE(IconButtonSetCheck(BUTTON_TYPE_PUSH, CHECK_INDETERMINATE, CHECK_INDETERMINATE).store);
}

TEST(IconButtonChecks, ThemedFaceStates)
{
    struct Case {
        bool pressed, disabled, focusedOrDefault, hot;
        int state;
    } cases[] = {
        {false, false, false, false, 1}, {true, false, false, false, 3}, {false, true, false, false, 4},
        {true, true, false, false, 4},   {false, false, true, false, 5}, {false, false, true, true, 2},
        {true, false, true, true, 3},    // pressed shows neither the default nor the hot look
        {false, true, true, false, 5},   // a disabled default button keeps its default look
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconButtonThemeState(c.pressed, c.disabled, c.focusedOrDefault, c.hot), c.state)
            << c.pressed << c.disabled << c.focusedOrDefault << c.hot;
}

TEST(IconButtonChecks, GroupWalkEndsBackAtTheStartOrTheFirstVisited)
{
    // A ring of five group members; the walk from 2 visits 3, 4, 0, 1.
    std::vector<int> visited;
    std::function<int(int)> ring = [](int item) { return item % 5 + 1; };   // 1..5
    WalkButtonGroup<int>(2, ring, [&](int item) { visited.push_back(item); });
    EXPECT_EQ(visited, (std::vector<int>{3, 4, 5, 1}));

    // A start the walk never reaches again (hidden or disabled): it ends at the first item.
    visited.clear();
    std::function<int(int)> skipsStart = [](int item) { return item == 9 ? 1 : item % 3 + 1; };   // 9 -> 1 2 3 1
    WalkButtonGroup<int>(9, skipsStart, [&](int item) { visited.push_back(item); });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));

    // A group of one: nothing to clear.
    visited.clear();
    std::function<int(int)> self = [](int item) { return item; };
    WalkButtonGroup<int>(4, self, [&](int item) { visited.push_back(item); });
    EXPECT_TRUE(visited.empty());
}

TEST(TooltipCombo, SelectOrAddStringWithAndWithoutNone)
{
    FakeCombo combo;
    EXPECT_EQ(SelectOrAddString(combo, "", true), 0);
    EXPECT_EQ(combo.items, (std::vector<wxString>{"(none)"}));
    EXPECT_EQ(combo.selected, 0);

    EXPECT_EQ(SelectOrAddString(combo, "b.mp3", true), 1);
    EXPECT_EQ(SelectOrAddString(combo, "a.mp3", true), 1);   // a new text goes in at index 1
    EXPECT_EQ(combo.items, (std::vector<wxString>{"(none)", "a.mp3", "b.mp3"}));
    EXPECT_EQ(SelectOrAddString(combo, "b.mp3", true), 2);   // found, not added
    EXPECT_EQ(combo.items.size(), 3u);

    FakeCombo plain;
    EXPECT_EQ(SelectOrAddString(plain, "x", false), 0);
    EXPECT_EQ(SelectOrAddString(plain, "x", false), 1);      // without none the text is appended
    EXPECT_EQ(plain.selected, 1);

    EXPECT_EQ(ComboValueText("(none)"), "");
    EXPECT_EQ(ComboValueText("song"), "song");
    EXPECT_EQ(FindStringExact(combo, -4, "a.mp3"), 1);
    EXPECT_EQ(FindStringExact(combo, 2, "a.mp3"), -1);
    EXPECT_EQ(FindStringExact(combo, 0, "A.mp3"), -1);
}

TEST(TooltipCombo, TipsDropDownWidthAndMarks)
{
    EXPECT_EQ(CutTooltipText(wxString(100, 'x')).length(), 80u);
    EXPECT_EQ(CutTooltipText("short"), "short");
    EXPECT_EQ(ValueTextToTip("John 3:16; John 3:17"), "John 3:16\nJohn 3:17");

    EXPECT_EQ(ComputeDropDownWidth(150, 0, 10, 500), 150);
    EXPECT_EQ(ComputeDropDownWidth(150, 15, 10, 500), 175);
    EXPECT_EQ(ComputeDropDownWidth(600, 0, 100, 500), 400);   // ends at the window's edge

    EXPECT_EQ(MarkSelectionText("deck.cvd", " *", true), "deck.cvd *");
    EXPECT_EQ(MarkSelectionText("deck.cvd *", " *", true), "deck.cvd *");
    EXPECT_EQ(MarkSelectionText("deck.cvd *", " *", false), "deck.cvd");
    EXPECT_EQ(MarkSelectionText("deck.cvd", " *", false), "deck.cvd");
}

TEST(SeparatorCombo, MarksCountFromTheEndAndSkipTheLastEntry)
{
    EXPECT_EQ(SeparatorRows({0, -1}, 5), (std::vector<int>{0, 3}));
    EXPECT_EQ(SeparatorRows({4, 5, 9}, 5), (std::vector<int>{}));
    EXPECT_EQ(SeparatorRows({-5, -9}, 5), (std::vector<int>{}));   // before the first entry
    EXPECT_EQ(SeparatorRows({2, 1}, 5), (std::vector<int>{2, 1}));
    EXPECT_EQ(SeparatorRows({0}, 0), (std::vector<int>{}));
}

TEST(SortedList, EverySortTurnsTheDirection)
{
    SortState state;
    EXPECT_EQ(state.column, -1);
    EXPECT_EQ(state.Next(2), 0x10002);   // the first sort is reverse
    EXPECT_TRUE(state.reverse);
    EXPECT_EQ(state.Next(2), 2);         // the same header again: natural
    EXPECT_EQ(state.Next(2), 0x10002);
    EXPECT_EQ(state.Next(0), 0);         // another column after a reverse sort: natural
    EXPECT_EQ(state.column, 0);

    EXPECT_EQ(ApplySortDirection(5, 3), 5);
    EXPECT_EQ(ApplySortDirection(5, 0x10003), -5);
    EXPECT_EQ(ApplySortDirection(5, 0x20003), 0);
}

TEST(BasePage, WhichNotificationsMarkThePage)
{
    struct Case {
        int id;
        PageNotification kind;
        bool marks;
    } cases[] = {
        {1000, PageNotification::Click, true},           {1, PageNotification::Click, false},
        {9, PageNotification::TextChange, false},        {10, PageNotification::TextChange, true},
        {1200, PageNotification::ComboSelection, true},  {1200, PageNotification::ListCheckToggle, true},
        {1200, PageNotification::Other, false},          {2, PageNotification::ColourChosen, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationMarksPageModified(c.id, c.kind), c.marks) << c.id;
    EXPECT_EQ(PageButtonTipStringId(1279), 42758u);
    EXPECT_EQ(PageButtonTipStringId(1281), 42793u);
    EXPECT_EQ(PageButtonTipStringId(1874), 42794u);
    EXPECT_EQ(PageButtonTipStringId(1280), 0u);
}

TEST(TitleBar, DragStartsWithExactlyOneButton)
{
    const struct {
        unsigned flags;
        bool armed;
        int id;
        bool starts;
    } cases[] = {
        {MouseLeft, true, 5496, true},   {MouseRight, true, 5496, true},
        {MouseLeft | MouseRight, true, 5496, false}, {MouseLeft | MouseShift, true, 5496, false},
        {MouseLeft, false, 5496, false}, {MouseLeft, true, 1001, false},
        {MouseLeft, true, 1117, false},  {0, true, 5496, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleDragStarts(c.flags, c.armed, c.id), c.starts) << c.flags << " " << c.id;
    // The second button sits left of the drag button, the first right of it.
    const SpanX song = DragButtonSpan(true, 300, 320, 10, 30);
    EXPECT_EQ(song.left, 35);
    EXPECT_EQ(song.right, 295);
    const SpanX plan = DragButtonSpan(false, 300, 320, 10, 30);
    EXPECT_EQ(plan.left, 10);
    EXPECT_EQ(plan.right, 320);
}
