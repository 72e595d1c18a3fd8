// The arithmetic of the effects dialog, the font page, the palette and the style dialog.
#include "cueeditor/bars/TextToolRules.h"
#include "model/TextItem.h"
#include "model/Verse.h"

#include <gtest/gtest.h>

namespace {

TEST(TextToolRules, ShadowGridAndClamps)
{
    // The offsets fit a grid of five buttons to a row, two units apart, with x rising to the right
    // and y falling downwards. (2, -2) is column 3 of row 3, so 3 * 5 + 3 = 18; (-4, 4) is the
    // first corner and (0, 0) the middle. An odd offset such as 3 lies between buttons and gives
    // -1.
    EXPECT_EQ(ShadowButtonForOffsets(2, -2), 18);
    EXPECT_EQ(ShadowButtonForOffsets(3, 0), -1);
    EXPECT_EQ(ShadowButtonForOffsets(-4, 4), 0);
    EXPECT_EQ(ShadowButtonForOffsets(0, 0), 12);
    int x = 0, y = 0;
    // Button 0 is two steps left and two steps up, so a scale of 3 gives -6 and 6.
    ShadowOffsetsForButton(0, 3, x, y);
    EXPECT_EQ(x, -6);
    EXPECT_EQ(y, 6);
    // Every button at scale 2 finds itself again.
    for (int i = 0; i < kShadowButtons; ++i) {
        ShadowOffsetsForButton(i, 2, x, y);
        EXPECT_EQ(ShadowButtonForOffsets(x, y), i);
    }
    EXPECT_EQ(ClampToRange(40, 0, 30), 30);
    EXPECT_EQ(ClampToRange(-13, -12, 12), -12);
    EXPECT_EQ(ClampToRange(7, 1, 4), 4);
}

TEST(TextToolRules, ApplyBoxesKeepTheOnBitWhenMixed)
{
    // The mixed mark is the on bit moved four places up: 0x2 gives 0x20. It outranks the on bit,
    // so 0x22 reads as mixed. Bit 0x1 belongs to something else and has to survive each change.
    const uint32_t shadow = 0x2;
    EXPECT_EQ(ApplyBoxState(0x22, shadow), 2);
    EXPECT_EQ(ApplyBoxState(0x2, shadow), 1);
    EXPECT_EQ(ApplyBoxState(0x1, shadow), 0);
    EXPECT_EQ(SetApplyBoxState(0x1, shadow, 2), 0x21u);   // on bit left as it was (off)
    EXPECT_EQ(SetApplyBoxState(0x3, shadow, 2), 0x23u);   // on bit left as it was (on)
    // Leaving the mixed state clears 0x20 and then sets or clears the on bit: 0x21 becomes 0x3,
    // and 0x23 becomes 0x1.
    EXPECT_EQ(SetApplyBoxState(0x21, shadow, 1), 0x3u);
    EXPECT_EQ(SetApplyBoxState(0x23, shadow, 0), 0x1u);
}

TEST(TextToolRules, SizeListsPutTheCurrentSizeInPlace)
{
    auto texts = [](const SizeList& list) {
        std::vector<wxString> t;
        for (const auto& item : list.items)
            t.push_back(item.text);
        return t;
    };
    // A size of 0 means no common size, so the table comes back as it is with nothing selected.
    const SizeList none = BuildSizeList(FontPageSizeTable(), 0);
    EXPECT_EQ(none.items.size(), 17u);
    EXPECT_EQ(none.selected, -1);

    // At 20 twips to the point, 230 is 11.5 points. It is missing from the table, so it goes in
    // between 11 and 12 and the list grows from 17 entries to 18.
    const SizeList between = BuildSizeList(FontPageSizeTable(), 230);
    ASSERT_EQ(between.items.size(), 18u);
    EXPECT_EQ(texts(between)[3], "11");
    EXPECT_EQ(texts(between)[4], "11.5");
    EXPECT_EQ(texts(between)[5], "12");
    EXPECT_EQ(between.selected, 4);
    EXPECT_EQ(between.items[4].twips, 230);

    EXPECT_EQ(BuildSizeList(FontPageSizeTable(), 240).selected, 4);
    // Sizes outside the table go to its ends: 100 twips (5 points) to the front, 2400 twips (120
    // points) to the back.
    const SizeList small = BuildSizeList(FontPageSizeTable(), 100);
    EXPECT_EQ(small.selected, 0);
    EXPECT_EQ(texts(small)[0], "5");
    const SizeList large = BuildSizeList(PaletteSizeTable(), 2400);
    EXPECT_EQ(large.selected, 32);
    EXPECT_EQ(texts(large).back(), "120");
}

TEST(TextToolRules, TypedSizes)
{
    struct Case {
        const char* text;
        bool number;
        int twips;
    } cases[] = {{"10.5", true, 210}, {"12", true, 240}, {" 2000 ", true, 40000}, {"abc", false, 0}, {"", false, 0}};
    // Parsing and the size limit are separate steps: " 2000 " parses to 40000 twips despite its
    // blanks, and IsPaletteSizeAllowed is what turns that value down.
    for (const Case& c : cases) {
        int twips = 0;
        EXPECT_EQ(ParseTypedPoints(c.text, twips), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(twips, c.twips) << c.text;
        }
    }
    EXPECT_FALSE(IsPaletteSizeAllowed(40000));
    EXPECT_FALSE(IsPaletteSizeAllowed(19));
    EXPECT_TRUE(IsPaletteSizeAllowed(240));
    CHARFORMAT2W cf;
    cf.yHeight = 240;
    cf.dwMask = CFM_SIZE;
    EXPECT_FALSE(TypedSizeChangesRecord(240, cf));
    EXPECT_TRUE(TypedSizeChangesRecord(210, cf));
    cf.dwMask = 0;   // a mixed size takes the same value again
    EXPECT_TRUE(TypedSizeChangesRecord(240, cf));
}

TEST(TextToolRules, BiblePaginationOrderAndLyricChoices)
{
    EXPECT_EQ(PaginationItemIds(1), (std::vector<unsigned>{114, 689, 690, 691}));
    EXPECT_EQ(PaginationItemIds(5), (std::vector<unsigned>{65220, 690}));
    // For kind 1 the position in the list differs from the stored mode: index 1 stands for mode 3,
    // and mode 1 sits at index 2. Code that stores the selection directly would save the wrong
    // mode. For kind 5 index and mode are equal.
    const int bibleModes[] = {0, 3, 1, 2};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(PaginationModeForIndex(1, index), bibleModes[index]);
        EXPECT_EQ(PaginationIndexForMode(1, bibleModes[index]), index);
        EXPECT_EQ(PaginationModeForIndex(5, index), index);
    }
}

TEST(TextToolRules, PaletteEditsTextCuesOnlyOnRealPages)
{
    CTextItem cue;
    EXPECT_TRUE(PaletteCanEdit(nullptr, true));
    EXPECT_TRUE(PaletteCanEdit(&cue, false));
    // Three ways of having no real page in item mode: a page number with no slides behind it, a
    // blank slide, and page -1.
    cue.Slides.RemoveAll();
    cue.CurrentPage = 0;
    EXPECT_FALSE(PaletteCanEdit(&cue, true));
    cue.Slides.AppendBlankPage();
    EXPECT_FALSE(PaletteCanEdit(&cue, true));
    cue.CurrentPage = -1;
    EXPECT_FALSE(PaletteCanEdit(&cue, true));
    ParaFormatRecord pf;
    // Without PFM_ALIGNMENT in the mask the alignment is unknown, which has icon 4 of its own.
    EXPECT_EQ(AlignmentIconIndex(pf), 4);
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    EXPECT_EQ(AlignmentIconIndex(pf), 2);
}

} // namespace
