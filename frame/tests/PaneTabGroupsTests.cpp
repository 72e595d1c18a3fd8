/*
 * Checks how panes gathered as tabs are grouped, saved and drawn. A group is a list of pane ids
 * with one selected tab: attaching adds a pane to the target's group or moves it there, and
 * removing one tells which pane to show in its place. Groups are written as entries of the docking
 * layout text and read back from it, where malformed entries are dropped. The last test covers the
 * shared arithmetic that divides a caption between tabs and finds the tab under a point.
 */
#include "frame/PaneTabGroups.h"

#include <gtest/gtest.h>

namespace {

using Group = CPaneTabGroups::Group;

// A pane without a group gives an empty list, so a failed comparison shows up as a difference and
// not as a null access.
std::vector<int> Tabs(const CPaneTabGroups& groups, int pane)
{
    const Group* group = groups.Find(pane);
    return group ? group->panes : std::vector<int>();
}

TEST(PaneTabGroups, AttachGathersPanesBehindTheTargetAndShowsTheNewest)
{
    CPaneTabGroups groups;
    EXPECT_TRUE(groups.Attach(5013, 273));
    EXPECT_TRUE(groups.Attach(5014, 273));
    EXPECT_TRUE(groups.Attach(5005, 5013));   // any tab of the group is a target
    EXPECT_EQ(Tabs(groups, 273), (std::vector<int>{273, 5013, 5014, 5005}));
    EXPECT_EQ(groups.SelectedOf(273), 5005);
    EXPECT_EQ(groups.SelectedOf(4900), 4900);   // no group: itself
    ASSERT_EQ(groups.Groups().size(), 1u);

    // A pane of another group moves over; the group it left keeps the rest.
    EXPECT_TRUE(groups.Attach(4901, 4900));
    EXPECT_TRUE(groups.Attach(4902, 4900));
    // 4902 leaves the group of 4900, which still has two tabs and so stays a group.
    EXPECT_TRUE(groups.Attach(4902, 273));
    EXPECT_EQ(Tabs(groups, 4900), (std::vector<int>{4900, 4901}));
    EXPECT_EQ(Tabs(groups, 273).back(), 4902);

    // Attached again to its own group it only comes to the front.
    EXPECT_TRUE(groups.Attach(5013, 273));
    EXPECT_EQ(groups.SelectedOf(273), 5013);
    // Five tabs: 273, 5013, 5014, 5005 and the moved 4902. Attaching 5013 again added no second
    // entry.
    EXPECT_EQ(Tabs(groups, 273).size(), 5u);

    // A pane cannot be its own target, and ids of zero or below are refused on either side.
    EXPECT_FALSE(groups.Attach(273, 273));
    EXPECT_FALSE(groups.Attach(0, 273));
    EXPECT_FALSE(groups.Attach(273, -1));
}

TEST(PaneTabGroups, RemovingTheShownTabShowsTheNextOrTheOneBefore)
{
    struct Case {
        const char* name;
        int selected;
        int removed;
        // What Remove returns: the pane to show now, or 0 when the removed tab was hidden and the
        // view need not change.
        int shownInstead;
        int selectedAfter;
    };
    const Case cases[] = {
        {"shown first tab: the next", 1, 1, 2, 2},
        {"shown middle tab: the next", 2, 2, 3, 3},
        {"shown last tab: the one before", 3, 3, 2, 2},
        {"hidden tab: nothing shows", 1, 3, 0, 1},
    };
    for (const Case& c : cases) {
        CPaneTabGroups groups;
        groups.Attach(2, 1);
        groups.Attach(3, 1);
        groups.Select(c.selected);
        EXPECT_EQ(groups.Remove(c.removed), c.shownInstead) << c.name;
        // Asks through a tab that is still in the group. SelectedOf(1) after removing 1 would just
        // return 1, as it does for any pane without a group.
        EXPECT_EQ(groups.SelectedOf(c.removed == 1 ? 2 : 1), c.selectedAfter) << c.name;
        EXPECT_FALSE(groups.IsTab(c.removed)) << c.name;
    }

    // A group of two ends with its second-last pane.
    CPaneTabGroups pair;
    pair.Attach(2, 1);
    // The remaining pane is returned to be shown, but one pane is no group, so the group goes and
    // pane 1 is no longer a tab.
    EXPECT_EQ(pair.Remove(2), 1);
    EXPECT_TRUE(pair.Groups().empty());
    EXPECT_FALSE(pair.IsTab(1));
    EXPECT_EQ(pair.Remove(1), 0);
    EXPECT_FALSE(pair.Select(1));
}

TEST(PaneTabGroups, GroupsSurviveTheLayoutTextAndBadEntriesAreDropped)
{
    CPaneTabGroups groups;
    groups.Attach(5013, 273);
    groups.Attach(5014, 273);
    // Selects the first tab, so the saved selection differs from the newest one that Attach had
    // left.
    groups.Select(273);
    groups.Attach(4901, 4900);
    const std::string entries = groups.SaveEntries();
    // The caption holds the selected pane, a colon and then the tabs in order, so 4901:4900,4901
    // shows its second tab.
    EXPECT_EQ(entries, "name=TabGroup;caption=273:273,5013,5014|name=TabGroup;caption=4901:4900,4901|");

    // Among the docking manager's own entries.
    const std::string layout = "layout2|name=Pane273;caption=Elements;state=2044;dir=4;layer=0;row=0;pos=0|" +
                               entries + "dock_size(4,0,0)=250|";
    const std::vector<Group> read = CPaneTabGroups::LoadEntries(layout);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].panes, (std::vector<int>{273, 5013, 5014}));
    EXPECT_EQ(read[0].selected, 273);
    EXPECT_EQ(read[1].selected, 4901);

    struct Case {
        const char* entry;
        size_t groups;
        int selected;
    };
    const Case cases[] = {
        {"name=TabGroup;caption=5:5,6", 1, 5},
        {"name=TabGroup;caption=5:5,6;state=0", 1, 5},      // fields after the caption
        {"name=TabGroup;caption=9:5,6", 1, 5},              // selected not a tab: the first
        {"name=TabGroup;caption=5:5", 0, 0},                // one pane is no group
        {"name=TabGroup;caption=5:5,5", 0, 0},              // a tab given twice
        {"name=TabGroup;caption=5:5,x", 0, 0},
        {"name=TabGroup;caption=5;5,6", 0, 0},
        {"name=TabGroup;caption=-5:-5,6", 0, 0},
        {"name=TabGroups;caption=5:5,6", 0, 0},             // not our entry
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Group> got = CPaneTabGroups::LoadEntries(std::string("layout2|") + c.entry + "|");
        ASSERT_EQ(got.size(), c.groups) << c.entry;
        if (c.groups) {
            EXPECT_EQ(got[0].selected, c.selected) << c.entry;
        }
    }
    // A pane in two groups stays with the first.
    const std::vector<Group> twice =
        CPaneTabGroups::LoadEntries("name=TabGroup;caption=1:1,2|name=TabGroup;caption=3:3,2,4|");
    // The second entry loses 2, which the first already has, and still counts as a group because 3
    // and 4 remain.
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[1].panes, (std::vector<int>{3, 4}));
}

TEST(PaneTabGroups, CaptionTabsShareTheWidthWithoutGapsOrOverlaps)
{
    for (int count : {1, 3, 5, 7}) {
        for (int width : {10, 101, 250}) {
            // Carries the right edge of the previous tab. Each tab must start exactly there, even
            // when the width does not divide evenly, such as 10 among 3.
            int expectedLeft = 40;
            for (int i = 0; i < count; ++i) {
                int left = 0;
                int tabWidth = 0;
                CaptionTabSpan(i, 40, width, count, left, tabWidth);
                EXPECT_EQ(left, expectedLeft) << count << " " << width << " " << i;
                // Every position in a tab's span must lead back to the same tab, so drawing and
                // hit testing agree.
                for (int x = left; x < left + tabWidth; ++x)
                    EXPECT_EQ(CaptionTabAt(x, 40, width, count), i) << count << " " << width << " " << x;
                expectedLeft = left + tabWidth;
            }
            EXPECT_EQ(expectedLeft, 40 + width);
        }
    }
    // The caption covers 40 up to but not including 140, so both 39 and 140 miss.
    EXPECT_EQ(CaptionTabAt(39, 40, 100, 3), -1);
    EXPECT_EQ(CaptionTabAt(140, 40, 100, 3), -1);
    // Inside the caption, but with no tabs there is nothing to hit.
    EXPECT_EQ(CaptionTabAt(50, 40, 100, 0), -1);
}

} // namespace
