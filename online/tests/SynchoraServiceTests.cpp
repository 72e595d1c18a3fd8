// The Synchora web service against a fake service on 127.0.0.1: addresses, the record
// reader, the records and the service's time stamps.
#include "online/Synchora.h"
#include "online/tests/FakeOnlineService.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SynchoraServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetSynchoraHooks();
        GetSynchoraHooks().serverUrl = [this] { return m_server; };
        GetSynchoraHooks().setServerUrl = [this](const wxString& server) { m_server = server; };
    }
    void TearDown() override { GetSynchoraHooks() = m_saved; }

    wxString m_server;
    SynchoraHooks m_saved;
};

TEST_F(SynchoraServiceTest, AddressFillsAnEmptyServerAndEncodesTheValue)
{
    EXPECT_EQ(GetSynchoraServiceUrl("SongFetch&SongID=", "42"),
              wxString("http://") + kDefaultSynchoraServer + "/Service.aspx?ServiceName=SongFetch&SongID=42");
    EXPECT_EQ(m_server, kDefaultSynchoraServer);   // stays filled
    m_server = "sync.test";
    // An "&" in an account id cannot add a parameter of its own.
    EXPECT_EQ(GetSynchoraServiceUrl("SongFetchWithLyricsByAccountID&AccountID=", "7&SongID=1 x"),
              "http://sync.test/Service.aspx?ServiceName=SongFetchWithLyricsByAccountID&AccountID=7%26SongID%3D1%20x");
}

const char* const kSongs = R"(<NewDataSet>
  <Song><SongID>1</SongID><SongTitle>One</SongTitle><Copyright>c</Copyright><Author>a</Author>
    <CCLINumber>11</CCLINumber><Lyrics>l</Lyrics><Notes>n</Notes><ModifiedDate>2024-05-01T10:20:30</ModifiedDate>
    <CreateDate>2024-01-01T00:00:00</CreateDate></Song>
  <Song><SongID>2</SongID><SongTitle>Two</SongTitle><Copyright/><Author/>
    <CCLINumber/><Lyrics/><Notes/><ModifiedDate/><CreateDate/></Song>
  <Song><SongID>3</SongID><SongTitle>No notes</SongTitle><Copyright/><Author/>
    <CCLINumber/><Lyrics/><ModifiedDate/><CreateDate/></Song>
  <Song><SongID>4</SongID><SongTitle>After</SongTitle><Copyright/><Author/>
    <CCLINumber/><Lyrics/><Notes/><ModifiedDate/><CreateDate/></Song>
</NewDataSet>)";

TEST_F(SynchoraServiceTest, ReaderStopsAtAnElementThatLacksAField)
{
    CSynchoraSong song;
    CSynchoraRecordReader reader("NewDataSet/Song", &song);
    ASSERT_TRUE(reader.LoadXml(kSongs));
    EXPECT_EQ(reader.GetCount(), 4u);
    std::vector<wxString> titles;
    while (reader.ReadNext())
        titles.push_back(song.GetValueAt(CSynchoraSong::SongTitle));
    EXPECT_EQ(titles, (std::vector<wxString>{"One", "Two"}));

    CSynchoraRecordReader empty("NewDataSet/Song", &song);
    EXPECT_FALSE(empty.LoadXml("<NewDataSet><Song>"));
    EXPECT_FALSE(empty.ReadNext());
    EXPECT_THROW(song.GetValueAt(9), std::invalid_argument);
}

TEST_F(SynchoraServiceTest, NumbersAreUnescapedTextsKeptAsTheyStand)
{
    CSynchoraSong3 song;
    CSynchoraRecordReader reader("NewDataSet/Song", &song);
    ASSERT_TRUE(reader.LoadXml("<NewDataSet><Song><SongID>1&amp;amp;2</SongID><SongTitle>A &amp;amp; B</SongTitle>"
                               "<ModifiedDate>x</ModifiedDate></Song></NewDataSet>"));
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(song.GetValueAt(CSynchoraSong3::SongID), "1&2");
    EXPECT_EQ(song.GetValueAt(CSynchoraSong3::SongTitle), "A &amp; B");
}

TEST_F(SynchoraServiceTest, TimeStampsIgnoreFractionsAndZones)
{
    const wxDateTime plain = ParseServiceDate("2024-05-01T10:20:30");
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.GetHour(), 10);
    EXPECT_EQ(plain.GetDay(), 1);
    for (const char* stamp : {"2024-05-01T10:20:30.1234567", "2024-05-01T10:20:30+02:00",
                              "2024-05-01T10:20:30.5-07:00", "2024-05-01 10:20:30"})
        EXPECT_EQ(ParseServiceDate(stamp), plain) << stamp;
    for (const char* bad : {"", "yesterday", "2024-05-01"})
        EXPECT_FALSE(ParseServiceDate(bad).IsValid()) << bad;
    EXPECT_EQ(FormatServiceDate("nonsense"), "Invalid DateTime");
    EXPECT_FALSE(FormatServiceDate("2024-05-01T10:20:30").empty());
}

TEST_F(SynchoraServiceTest, UrlsAreLoadedThroughTheHttpClient)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    m_server = service.Host();
    service.Answer("/Service.aspx?ServiceName=SongFetch&SongID=12",
                   FakeReply(200, "<NewDataSet><Song><SongID>12</SongID><SongTitle>T</SongTitle>"
                                  "<ModifiedDate>2024-05-01T10:20:30</ModifiedDate></Song></NewDataSet>"));
    service.Answer("/Service.aspx?ServiceName=SongFetch&SongID=13", FakeReply(200, "no xml"));
    service.Answer("/Service.aspx?ServiceName=SongFetch&SongID=14", FakeReply(500, "<NewDataSet/>"));

    CSynchoraSong3 song;
    CSynchoraRecordReader reader("NewDataSet/Song", &song);
    ASSERT_TRUE(reader.LoadUrl(GetSynchoraServiceUrl("SongFetch&SongID=", "12")));
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(song.GetValueAt(CSynchoraSong3::SongTitle), "T");
    EXPECT_FALSE(reader.LoadUrl(GetSynchoraServiceUrl("SongFetch&SongID=", "13")));
    EXPECT_FALSE(reader.ReadNext());
    EXPECT_FALSE(reader.LoadUrl(GetSynchoraServiceUrl("SongFetch&SongID=", "14")));
    ASSERT_EQ(service.Requests().size(), 3u);
    EXPECT_EQ(service.Requests()[0].method, "GET");
}

TEST(SynchoraBuffer, Forms)
{
    const CSynchoraBuffer text(wxString::FromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(text.GetCount(), 4u);
    EXPECT_EQ(text.GetBytes(), (std::vector<uint8_t>{'C', 'a', 'f', 0xE9}));
    EXPECT_EQ(text.ToString(), "");   // not UTF-8
    const std::string utf8 = "Caf\xc3\xa9";
    EXPECT_EQ(CSynchoraBuffer(uint32_t(utf8.size()), utf8.data()).ToString(), wxString::FromUTF8("Caf\xc3\xa9"));
    const auto number = CSynchoraBuffer::FromNumber(77);
    EXPECT_EQ(number->GetCount(), 77u);
    EXPECT_TRUE(number->GetBytes().empty());
}

}   // namespace
