#include "app/BuiltInEditing.h"
#include "app/BuiltInItems.h"

#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

namespace {

struct TargetCase {
    int command;
    int index;
    BuiltInEditTarget::Kind kind;
    int rank;
};

TEST(BuiltInEditing, EditCommandsChooseTheirItem)
{
    const TargetCase cases[] = {
        {33236, 0, BuiltInEditTarget::Panic, 0},  // Logo
        {32817, 0, BuiltInEditTarget::Panic, 1},  // Black
        {32819, 9, BuiltInEditTarget::Panic, 2},  // Bars: the index plays no part
        {33232, 3, BuiltInEditTarget::Key, 0},
        {33233, 3, BuiltInEditTarget::Key, 1},
        {33234, 2, BuiltInEditTarget::Key, 2},     // the clock deck's item
        {33235, 3, BuiltInEditTarget::Key, 3},     // the keyed-message deck's item
        {33235, 4, BuiltInEditTarget::None, 0},    // past the four keyed items
        {33234, -1, BuiltInEditTarget::None, 0},
        {32818, 0, BuiltInEditTarget::None, 0},    // not an edit command
    };
    for (const TargetCase& c : cases) {
        const BuiltInEditTarget target = ChooseBuiltInEditTarget(c.command, c.index);
        EXPECT_EQ(target.kind, c.kind) << c.command << " " << c.index;
        if (c.kind != BuiltInEditTarget::None) {
            EXPECT_EQ(target.rank, c.rank) << c.command << " " << c.index;
        }
    }
}

TEST(BuiltInEditing, KeyedItemsOpenAdvancedOnTheForegroundPanicCuesByKind)
{
    // On the Foreground page a page is shown, the first one when the item has none
    // current (a new cue), so that the preview takes typing at once.
    struct Case {
        BuiltInEditTarget target;
        int cueType, currentPage;
        int page, viewMode, slide;
    } const cases[] = {
        {{BuiltInEditTarget::Key, 2}, CueTypeKey, -1, 1, 2, 0},
        {{BuiltInEditTarget::Key, 0}, CueTypeKey, 0, 1, 2, 0},
        {{BuiltInEditTarget::Panic, 0}, CueTypeText, -1, 1, -1, 0},
        {{BuiltInEditTarget::Panic, 0}, CueTypeText, 2, 1, -1, 2},
        {{BuiltInEditTarget::Panic, 1}, CueTypeImage, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const BuiltInBoxOpening opening = ChooseBuiltInBoxOpening(c.target, c.cueType, c.currentPage);
        EXPECT_EQ(opening.page, c.page) << c.cueType << " at " << c.currentPage;
        EXPECT_EQ(opening.viewMode, c.viewMode) << c.cueType << " at " << c.currentPage;
        EXPECT_EQ(opening.slide, c.slide) << c.cueType << " at " << c.currentPage;
    }
}

TEST(BuiltInEditing, TheEditedCopyGoesIntoTheOpenedItemOnly)
{
    CBuiltInItems items;
    CMainItem* black = FindBuiltInItem(items, {BuiltInEditTarget::Panic, 1});
    ASSERT_EQ(black, &items.PanicItem(1));
    const wxString logoTitle = items.PanicItem(0).Title;
    std::unique_ptr<CMainItem> copy = CloneItem(*black);
    copy->Title = "Edited black";
    ASSERT_TRUE(TakeEditedBuiltInCopy(items, black, *copy));
    EXPECT_EQ(&items.PanicItem(1), black);   // the same item took the content
    EXPECT_EQ(items.PanicItem(1).Title, "Edited black");
    EXPECT_EQ(items.PanicItem(0).Title, logoTitle);

    CKeyItem& key = items.KeyItem(3);
    std::unique_ptr<CMainItem> keyCopy = CloneItem(key);
    keyCopy->Title = "Edited key";
    ASSERT_TRUE(TakeEditedBuiltInCopy(items, &key, *keyCopy));
    EXPECT_EQ(items.KeyItem(3).Title, "Edited key");

    // A cue that is no built-in item (a cue of a script) takes nothing.
    std::unique_ptr<CMainItem> stranger = CreateItemByCueType(CueTypeImage, false);
    EXPECT_FALSE(TakeEditedBuiltInCopy(items, stranger.get(), *copy));
    EXPECT_FALSE(TakeEditedBuiltInCopy(items, nullptr, *copy));
}

TEST(BuiltInEditing, ACopyOfAnotherKindTakesThePanicSlotWhole)
{
    CBuiltInItems items;
    const CMainItem* bars = &items.PanicItem(2);
    std::unique_ptr<CMainItem> text = CreateItemByCueType(CueTypeText, false);
    text->Title = "Bars as text";
    ASSERT_TRUE(TakeEditedBuiltInCopy(items, bars, *text));
    EXPECT_EQ(items.PanicItem(2).GetCueType(), CueTypeText);
    EXPECT_EQ(items.PanicItem(2).Title, "Bars as text");
}

} // namespace
