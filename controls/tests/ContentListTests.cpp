// Which entry of the slide-content list stands for the current reference.
#include "controls/ContentList.h"

#include <gtest/gtest.h>

TEST(ContentList, TheLastMatchWinsAndEndMarkersGoPastTheEnd)
{
    const std::vector<SlideReference> refs = {
        {'t', 0, "Title", "Amazing Grace"}, {'v', 1, "Verse 1", "..."}, {'c', 1, "Chorus", "..."},
        {'v', 2, "Verse 2", "..."},         {'c', 1, "Chorus", "..."},
    };
    struct Case {
        wxUniChar type;
        int number;
        bool matchFirst;
        int expected;
    } cases[] = {
        {'c', 1, false, 4},   // the last chorus
        {'v', 2, false, 3},   {'v', 3, false, -1}, {'v', 3, true, 0},   // entry 0 counts with matchFirst
        {'e', 0, true, 6},    // an end marker matched only by entry 0: count + 1
        {'e', 0, false, -1},  {'t', 0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindContentEntryIndex(refs, c.type, c.number, c.matchFirst), c.expected)
            << static_cast<char>(c.type.GetValue()) << c.number << c.matchFirst;
    EXPECT_EQ(FindContentEntryIndex({}, 'v', 1, true), -1);
}
