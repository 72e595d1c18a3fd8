// The finder's rows of a Synchora playlist against a fake web service and a library of
// a few linked songs.
#include "online/SynchoraPlaylist.h"
#include "online/tests/FakeOnlineService.h"
#include "online/tests/SynchoraTestRows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::string State(const std::vector<std::pair<std::string, int>>& songs)
{
    std::string text = "<StateSync><ProfileID>P</ProfileID><Message/><CurrentOrderIndex>0</CurrentOrderIndex><Playlist>";
    for (const auto& [id, index] : songs)
        text += "<Song><SongID>" + id + "</SongID><OrderIndex>" + std::to_string(index) + "</OrderIndex></Song>";
    return text + "</Playlist></StateSync>";
}

class SynchoraPlaylistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.Start());
        m_savedHooks = GetSynchoraHooks();
        GetSynchoraHooks().serverUrl = [this] { return wxString(m_service.Host()); };
        for (const char* id : {"S1", "S2", "S3", "S4", "S5", "S6"})
            m_service.Answer(std::string("/Service.aspx?ServiceName=SongFetch&SongID=") + id,
                             FakeReply(200, std::string("<NewDataSet><Song><SongID>") + id +
                                                "</SongID><SongTitle>t</SongTitle><ModifiedDate>2024-05-01T10:20:30.5"
                                                "</ModifiedDate></Song></NewDataSet>"));
        m_savedLibrary = GetSynchoraLibraryAccess();
        GetSynchoraLibraryAccess().findRecord = [this](const wxString& id) {
            const auto found = m_linked.find(id);
            return found == m_linked.end() ? -1 : found->second;
        };
        GetSynchoraLibraryAccess().loadSong = [](int record, SynchoraLibrarySong& song) {
            song.title = wxString::Format("Library %d", record);
            song.songId = wxString::Format("L-%d", record);
            song.syncTitle = wxString::Format("Sync title %d", record);
            song.syncModified = "2023-01-02T03:04:05";
            return true;
        };
    }
    void TearDown() override
    {
        GetSynchoraHooks() = m_savedHooks;
        GetSynchoraLibraryAccess() = m_savedLibrary;
    }
    size_t Fetches() { return m_service.Requests().size(); }

    FakeOnlineService m_service;
    SynchoraHooks m_savedHooks;
    SynchoraLibraryAccess m_savedLibrary;
    std::map<wxString, int> m_linked{{"S2", 12}};
    VectorSynchoraRows m_rows;
};

TEST_F(SynchoraPlaylistTest, SavedPlaylistLinkedAndUnlinkedRows)
{
    m_service.Answer("/Service.aspx?ServiceName=SongFetchByPlaylistID&PlaylistID=77",
                     FakeReply(200, "<NewDataSet>"
                                    "<Song><SongID>S1</SongID><SongTitle>Service one</SongTitle><OrderIndex>0</OrderIndex></Song>"
                                    "<Song><SongID>S2</SongID><SongTitle>Service two</SongTitle><OrderIndex>1</OrderIndex></Song>"
                                    "</NewDataSet>"));
    ASSERT_TRUE(FillSynchoraPlaylistFromService(m_rows, "77"));
    ASSERT_EQ(m_rows.rows.size(), 2u);
    const CSongListEntry& unlinked = *m_rows.rows[0];
    EXPECT_EQ(unlinked.Title, "Service one");
    EXPECT_EQ(unlinked.SongID, "S1");
    EXPECT_EQ(unlinked.Record, -1);
    EXPECT_EQ(unlinked.Image, 4);
    EXPECT_EQ(unlinked.Online().OnlineID, "S1");
    EXPECT_EQ(unlinked.ModificationTime, ParseServiceDate("2024-05-01T10:20:30").GetTicks());
    const CSongListEntry& linked = *m_rows.rows[1];
    EXPECT_EQ(linked.Title, "Library 12");
    EXPECT_EQ(linked.SongID, "L-12");
    EXPECT_EQ(linked.Record, 12);
    EXPECT_EQ(linked.Image, 3);
    EXPECT_EQ(linked.Online().OnlineText, "Sync title 12");
    EXPECT_EQ(m_rows.counts.back(), kSyncFillStatus);

    VectorSynchoraRows none;
    EXPECT_FALSE(FillSynchoraPlaylistFromService(none, "404"));
    EXPECT_TRUE(none.rows.empty());
}

TEST_F(SynchoraPlaylistTest, RefreshTouchesOnlyChangedRows)
{
    RefreshSynchoraPlaylist(m_rows, State({{"S1", 0}, {"S2", 1}, {"S3", 2}, {"S4", 3}, {"S5", 4}}));
    ASSERT_EQ(m_rows.rows.size(), 5u);
    EXPECT_EQ(Fetches(), 4u);   // one per unlinked row
    EXPECT_EQ(m_rows.rows[1]->Title, "Library 12");

    // The same playlist again: no row changes, no request.
    m_rows.changed.clear();
    RefreshSynchoraPlaylist(m_rows, State({{"S1", 0}, {"S2", 1}, {"S3", 2}, {"S4", 3}, {"S5", 4}}));
    EXPECT_TRUE(m_rows.changed.empty());
    EXPECT_EQ(Fetches(), 4u);

    // 5 to 3 songs, one of them new.
    RefreshSynchoraPlaylist(m_rows, State({{"S1", 0}, {"S6", 1}, {"S3", 2}}));
    ASSERT_EQ(m_rows.rows.size(), 3u);
    EXPECT_EQ(m_rows.changed, std::vector<int>{1});
    EXPECT_EQ(m_rows.rows[1]->Online().OnlineID, "S6");
    EXPECT_EQ(Fetches(), 5u);

    // An OrderIndex outside the rows, and a text that does not load, change nothing.
    m_rows.changed.clear();
    RefreshSynchoraPlaylist(m_rows, State({{"S1", 0}, {"S6", 1}, {"S4", 7}}));
    EXPECT_TRUE(m_rows.changed.empty());
    RefreshSynchoraPlaylist(m_rows, "<StateSync");
    EXPECT_EQ(m_rows.rows.size(), 3u);
}

TEST_F(SynchoraPlaylistTest, LinkingAndUnlinking)
{
    RefreshSynchoraPlaylist(m_rows, State({{"S1", 0}, {"S2", 1}, {"S1", 2}, {"S3", 3}}));
    ASSERT_EQ(m_rows.rows.size(), 4u);

    // S1 is linked to record 30: both of its rows follow, the others stay.
    m_linked["S1"] = 30;
    m_rows.changed.clear();
    const CSynchoraBuffer linked(wxString("S1"));
    ApplySynchoraLinkChange(m_rows, kSynchoraSongLinkedKind, &linked);
    EXPECT_EQ(m_rows.changed, (std::vector<int>{0, 2}));
    EXPECT_EQ(m_rows.rows[0]->Title, "Library 30");
    EXPECT_EQ(m_rows.rows[2]->Record, 30);
    EXPECT_EQ(m_rows.rows[2]->Image, 3);
    EXPECT_EQ(m_rows.rows[3]->Image, 4);

    // Record -1 changes nothing; record 12 goes back to the service's data.
    m_rows.changed.clear();
    ApplySynchoraLinkChange(m_rows, kSynchoraSongUnlinkedKind, CSynchoraBuffer::FromNumber(uint32_t(-1)).get());
    EXPECT_TRUE(m_rows.changed.empty());
    ApplySynchoraLinkChange(m_rows, kSynchoraSongUnlinkedKind, CSynchoraBuffer::FromNumber(12).get());
    EXPECT_EQ(m_rows.changed, std::vector<int>{1});
    EXPECT_EQ(m_rows.rows[1]->Record, -1);
    EXPECT_EQ(m_rows.rows[1]->Title, "Sync title 12");
    EXPECT_EQ(m_rows.rows[1]->SongID, "S2");
    EXPECT_EQ(m_rows.rows[1]->Image, 4);
}

}   // namespace
