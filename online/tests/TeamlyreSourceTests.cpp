// The planning service's sets as a song finder source: the set tooltip, the look-ups by
// id, the cues a set gives the script, the list's view of the data and the flags of the
// source commands.
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/SectionItem.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a song with the given state. Without a title no lyric cue is attached, which is how the
// tests model a song not linked to the library. With one, the ID is derived from it: "Here I Am"
// gives "Here I Am-id".
std::unique_ptr<CTeamlyreItemSong> Song(const wxString& name, int state, const wxString& title = wxString())
{
    auto item = std::make_unique<CTeamlyreItemSong>();
    item->m_name = name;
    item->m_songState = state;
    if (!title.empty()) {
        item->m_lyric = std::make_unique<CLyricItem>();
        item->m_lyric->SongTitle = title;
        item->m_lyric->SongID = title + "-id";
        item->m_lyric->SetTitle(title);
    }
    return item;
}

// The text alone yields no cue; MakeCue has to run for the item to contribute one.
std::unique_ptr<CTeamlyreItemComment> Comment(const wxString& text, bool withCue)
{
    auto item = std::make_unique<CTeamlyreItemComment>();
    item->m_name = "comment";
    item->m_text = text;
    if (withCue)
        item->MakeCue();
    return item;
}

// Supplies sets whose group and team ids resolve to different depths. Both groups have id 4 but
// only the first has a team, so a look-up that took the later one would lose "Worship" and "Band".
CTeamlyreData TipData()
{
    CTeamlyreData data;
    CTeamlyreGroup group{4, "Worship", {}};
    group.m_teams.push_back({8, "Band"});
    data.m_groups.push_back(group);
    data.m_groups.push_back({4, "Second group of id 4", {}});
    const auto add = [&](int id, int groupId, int teamId, const wxString& date) {
        CTeamlyreSet set;
        set.m_setId = id;
        set.m_name = wxString::Format("Set %d", id);
        set.m_groupId = groupId;
        set.m_teamId = teamId;
        set.m_modifiedDate = date;
        data.m_sets.push_back(std::move(set));
    };
    add(1, 0, 0, "");
    add(2, 4, 0, "");
    add(3, 4, 8, "2026-12-01");
    add(4, 4, 9, "2026-12-02");
    // Team 8 exists, but under group 4. As group 7 is unknown, the tip must show neither, which
    // proves that teams are looked up inside the set's own group.
    add(5, 7, 8, "2026-12-03");
    return data;
}

// The line feed belongs to the front of the group and team parts, not to the end of the date. Set
// 2 has no date and therefore begins with one, while set 1 gives an empty string.
TEST(TeamlyreSource, SetTipsTakeWhatIsKnownOfDateGroupAndTeam)
{
    const CTeamlyreData data = TipData();
    const struct {
        int setId;
        const char* tip;
    } cases[] = {
        {1, ""},                                               // nothing known
        {2, "\nGroup: Worship"},                               // only a group: starts with a line feed
        {3, "Modified: 2026-12-01\nGroup: Worship\nTeam: Band"},
        {4, "Modified: 2026-12-02\nGroup: Worship"},           // a team the group does not have
        {5, "Modified: 2026-12-03"},                           // a group the data does not have
        {99, ""},                                              // a set no longer in the data
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTeamlyreSetTip(data, c.setId), wxString::FromUTF8(c.tip)) << c.setId;
}

TEST(TeamlyreSource, LookUpsByIdFindTheFirstRecordOrNone)
{
    CTeamlyreData data = TipData();
    // Index 1 is set 2. Its renamed copy goes to the end, so finding "Set 2" shows that the
    // earliest duplicate wins.
    data.m_sets.push_back(data.m_sets[1]);
    data.m_sets.back().m_name = "later set 2";
    ASSERT_NE(data.m_sets.FindById(2), nullptr);
    EXPECT_EQ(data.m_sets.FindById(2)->m_name, "Set 2");
    EXPECT_EQ(data.m_sets.FindById(6), nullptr);
    ASSERT_NE(data.m_groups.FindById(4), nullptr);
    EXPECT_EQ(data.m_groups.FindById(4)->m_name, "Worship");
    EXPECT_EQ(data.m_groups.FindById(5), nullptr);
    EXPECT_EQ(data.m_groups[0].m_teams.FindById(8)->m_name, "Band");
    EXPECT_EQ(data.m_groups[0].m_teams.FindById(0), nullptr);
}

// Shares one five-item set among the cue tests. Four items yield cues and the fourth yields none,
// so counts and positions differ and a mix-up between them shows.
class TeamlyreSetCuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set.m_name = "Sunday Morning";
        set.m_items.Add(Song("Opening", 1, "Here I Am"));   // linked: its cue
        set.m_items.Add(Song("Offering", 2, "New Song"));   // downloaded, not linked: a comment
        set.m_items.Add(Comment("Welcome", true));
        set.m_items.Add(Comment("No cue", false));         // nothing
        set.m_items.Add(Song("Closing", 3));                // listed only: a comment
    }
    // Returns a marker for a null pointer or an item that is not a CMainItem, so a wrong cue fails
    // a comparison instead of crashing the test.
    static wxString Title(const CItem* item)
    {
        const auto* cue = dynamic_cast<const CMainItem*>(item);
        return cue ? cue->Title : wxString("<null>");
    }

    CTeamlyreSet set;
    CTeamlyreSettings settings;
};

TEST_F(TeamlyreSetCuesTest, ASectionNamedLikeTheSetHoldsOneCuePerItemNumberedByPosition)
{
    settings.m_insertAsSection = 1;
    settings.m_sectionName = "(Use set name)";
    CMainItemArray cues;
    // The result counts cues made from items, not entries added to the array: here 4, although the
    // array gains a single section.
    EXPECT_EQ(AppendTeamlyreSetCues(set, settings, cues), 4);
    ASSERT_EQ(cues.GetSize(), 1);
    auto* section = dynamic_cast<CSectionItem*>(cues[0]);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Title, "Sunday Morning");
    ASSERT_EQ(section->Children.GetSize(), 4);
    EXPECT_NE(dynamic_cast<CLyricItem*>(section->Children[0]), nullptr);
    EXPECT_EQ(Title(section->Children[0]), "Here I Am");
    EXPECT_NE(dynamic_cast<CCommentItem*>(section->Children[1]), nullptr);
    EXPECT_EQ(Title(section->Children[1]), "Offering");
    EXPECT_EQ(Title(section->Children[2]), "Welcome");
    EXPECT_EQ(Title(section->Children[3]), "Closing");
    std::vector<int> indexes;
    for (const CItem* child : section->Children)
        indexes.push_back(static_cast<const CMainItem*>(child)->Index);
    // The index is the item's one-based position in the set, not a running cue number. "No cue" is
    // item 4 and is skipped, so "Closing" keeps 5.
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 5}));
    // The set keeps its own cues.
    EXPECT_NE(dynamic_cast<CTeamlyreItemSong*>(set.m_items[0])->m_lyric, nullptr);
    cues.DeleteAll();
}

TEST_F(TeamlyreSetCuesTest, ANamedSectionOrNoneAtAll)
{
    settings.m_insertAsSection = 1;
    settings.m_sectionName = "Worship Set";
    CMainItemArray cues;
    AppendTeamlyreSetCues(set, settings, cues);
    ASSERT_EQ(cues.GetSize(), 1);
    EXPECT_EQ(Title(cues[0]), "Worship Set");
    // The function appends, so the array must be emptied before the next call or the size checks
    // would count old cues.
    cues.DeleteAll();

    settings.m_insertAsSection = 0;
    // Without a section the four cues go straight into the array, and the return value equals its
    // size.
    EXPECT_EQ(AppendTeamlyreSetCues(set, settings, cues), 4);
    ASSERT_EQ(cues.GetSize(), 4);
    EXPECT_EQ(Title(cues[0]), "Here I Am");
    EXPECT_EQ(Title(cues[3]), "Closing");
    cues.DeleteAll();

    // A set that gives no cue still gives its (empty) section.
    CTeamlyreSet empty;
    empty.m_name = "Quiet";
    empty.m_items.Add(Comment("No cue", false));
    settings.m_insertAsSection = 1;
    settings.m_sectionName = "(Use set name)";
    // Returns 0 even though a section was added, so a caller cannot take 0 to mean that the array
    // is unchanged.
    EXPECT_EQ(AppendTeamlyreSetCues(empty, settings, cues), 0);
    ASSERT_EQ(cues.GetSize(), 1);
    EXPECT_EQ(Title(cues[0]), "Quiet");
    EXPECT_EQ(static_cast<CSectionItem*>(cues[0])->Children.GetSize(), 0);
    cues.DeleteAll();

    settings.m_insertAsSection = 0;
    EXPECT_EQ(AppendTeamlyreSetCues(empty, settings, cues), 0);
    EXPECT_EQ(cues.GetSize(), 0);
}

TEST(TeamlyreSource, TheListViewMirrorsTheDataAndWritesBackSongsFoundGone)
{
    CTeamlyreData data;
    CTeamlyreSet set;
    set.m_setId = 12;
    set.m_name = "Evening";
    set.m_items.Add(Song("Opening", 1, "Here I Am"));
    set.m_items.Add(Song("Gone", 1, "Gone Song"));
    set.m_items.Add(Comment("Welcome", true));
    data.m_sets.push_back(std::move(set));
    // The view is built after the set has moved into the data, because its rows point at the items
    // held there.
    CTeamlyreSetsView view(data);
    const auto& sets = view.GetSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].SetId, 12);
    ASSERT_EQ(sets[0].Items.size(), 3u);
    EXPECT_EQ(sets[0].Items[0].DownloadedTitle, "Here I Am");
    EXPECT_EQ(sets[0].Items[0].DownloadedSongID, "Here I Am-id");
    EXPECT_TRUE(sets[0].Items[0].IsSong);
    EXPECT_FALSE(sets[0].Items[2].IsSong);
    EXPECT_EQ(sets[0].Items[1].Item, data.m_sets[0].m_items[1]);

    // The list found the second song gone from the library.
    sets[0].Items[1].SongState = 2;
    // Changing a row leaves the data alone until this call copies the states back. Item 0 keeps 1
    // and item 1 goes from 1 to 2.
    view.WriteBackStates();
    EXPECT_EQ(data.m_sets[0].m_items[0]->GetSongState(), 1);
    EXPECT_EQ(data.m_sets[0].m_items[1]->GetSongState(), 2);

    // Items that left the data are not reached through the rows any more.
    CTeamlyreItem* item = data.m_sets[0].m_items[0];
    EXPECT_EQ(FindLiveTeamlyreItem(data, item), item);
    // Leaves a changed state pending, so the write-back after ClearSets has something it must
    // drop.
    sets[0].Items[0].SongState = 2;
    data.ClearSets();
    // The pointer now serves just as an address to search for; it must not be dereferenced, since
    // its item has left the data.
    EXPECT_EQ(FindLiveTeamlyreItem(data, item), nullptr);
    view.WriteBackStates();   // nothing to write into
    EXPECT_EQ(FindLiveTeamlyreItem(data, nullptr), nullptr);
}

TEST(TeamlyreSource, FlagsAreClearedOnEveryWayOut)
{
    // Binds to the flag itself rather than a copy, so the check after the block sees what the
    // scope's destructor did.
    bool& busy = SongSourceBusyFlag();
    {
        CFlagScope scope(busy);
        EXPECT_TRUE(SongSourceBusyFlag());
    }
    EXPECT_FALSE(busy);
    try {
        CFlagScope scope(TeamlyreSetRetrievalFlag());
        // Leaves the block by stack unwinding, which still runs the scope's destructor; a reset
        // written as a plain last statement would be skipped.
        throw std::runtime_error("retrieval failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(TeamlyreSetRetrievalFlag());
}

} // namespace
