// The finder's remembered Synchora playlists in a profile file, the ignore list's edit
// when one song is linked, and the order of the playlist chooser's rows.
#include "online/SynchoraFinderLists.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class RememberedPlaylistsTest : public ::testing::Test {
protected:
    wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("sy"));
};

TEST_F(RememberedPlaylistsTest, ValuesSplitAtTheirFirstTabAndReadingStopsAtTheCountOrAGap)
{
    struct Case {
        const char* value;
        const char* name;
        const char* id;
    };
    const Case cases[] = {{"Sunday\t12", "Sunday", "12"}, {"A\tB\tC", "A", "B\tC"}, {"NoTab", "", "NoTab"},
                          {"\t7", "", "7"}, {"Only name\t", "Only name", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitRememberedPlaylist(c.value), (RememberedPlaylist{c.name, c.id})) << c.value;

    CProfileFile profile(dir + "/settings.ini");
    for (int i = 0; i < 4; ++i)
        profile.WriteProfileString("Synchora", wxString::Format("PlaylistEntry%d", i),
                                   wxString::Format("P%d\t%d", i, i));
    profile.WriteProfileString("Synchora", "PlaylistEntry5", "after the gap\t9");
    EXPECT_EQ(ReadRememberedPlaylists(profile, 10).size(), 4u);
    EXPECT_EQ(ReadRememberedPlaylists(profile, 2), (std::vector<RememberedPlaylist>{{"P0", "0"}, {"P1", "1"}}));
}

TEST_F(RememberedPlaylistsTest, WritingEndsWithAnEmptyValueAndRoundTripsStably)
{
    CProfileFile profile(dir + "/settings.ini");
    const std::vector<RememberedPlaylist> first{{"Sunday", "12"}, {"", "NoTab"}, {"Easter\tmorning", "3"}};
    WriteRememberedPlaylists(profile, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    WriteRememberedPlaylists(profile, first);
    EXPECT_EQ(profile.GetProfileString("Synchora", "PlaylistEntry0"), "Sunday\t12");
    EXPECT_EQ(profile.GetProfileString("Synchora", "PlaylistEntry3"), "");
    // An older value stays behind the empty one and is never read.
    EXPECT_EQ(profile.GetProfileString("Synchora", "PlaylistEntry4"), "e\t5");
    std::vector<RememberedPlaylist> read = ReadRememberedPlaylists(profile, 5);
    for (int round = 0; round < 3; ++round) {
        WriteRememberedPlaylists(profile, read);
        const std::vector<RememberedPlaylist> again = ReadRememberedPlaylists(profile, 5);
        EXPECT_EQ(again, read) << round;
        read = again;
    }
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1], (RememberedPlaylist{"", "NoTab"}));
}

TEST(SynchoraIgnoreList, LinkingOneIdKeepsTheOthersAndTheirCommas)
{
    struct Case {
        const char* list;
        const char* id;
        const char* left;
    };
    const Case cases[] = {{",1,22,3,", "22", ",1,3,"}, {",1,22,3,", "1", ",22,3,"}, {",1,22,3,", "3", ",1,22,"},
                          {",22,", "22", ","},       {",122,22,", "22", ",122,"}, {",1,2,", "9", ",1,2,"},
                          {",", "5", ","}};
    for (const Case& c : cases)
        EXPECT_EQ(RemoveFromIgnoreList(c.list, c.id), c.left) << c.list << " - " << c.id;
}

CSynchoraPlayList Playlist(const char* id, const char* title, const char* modified)
{
    CSynchoraPlayList record;
    record[0].value = id;
    record[1].value = title;
    record[4].value = modified;
    return record;
}

TEST(SynchoraPlaylistOrder, ColumnsDirectionsAndInvalidDates)
{
    const CSynchoraPlayList three = Playlist("3", "b", "2024-05-01T10:00:00");
    const CSynchoraPlayList twelve = Playlist("12", "B", "2024-06-01T10:00:00");
    const CSynchoraPlayList bad = Playlist("x", "a", "not a date");
    struct Case {
        const CSynchoraPlayList* first;
        const CSynchoraPlayList* second;
        long param;
        int expected;
    };
    const long reverse = 0x10000;
    const Case cases[] = {
        {&three, &twelve, 0, -1},          // ids are numbers, not texts
        {&three, &twelve, reverse, 1},
        {&bad, &three, 0, -1},             // no number reads as 0
        {&three, &twelve, 1, 1},           // "b" after "B"
        {&twelve, &bad, 1, -1},            // "B" before "a"
        {&three, &three, 1, 0},
        {&three, &twelve, 2, -1},
        {&twelve, &three, 2 | reverse, -1},
        {&bad, &three, 2, 0},              // an invalid date equals every date
        {&twelve, &bad, 2, 0},
        {&three, &twelve, 3, 0},           // no other column sorts
        {&three, &twelve, 0x20000, 0},     // nor another direction
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComparePlaylistRecords(*c.first, *c.second, c.param), c.expected)
            << c.first->GetValueAt(0) << " " << c.second->GetValueAt(0) << " " << c.param;
}

} // namespace
