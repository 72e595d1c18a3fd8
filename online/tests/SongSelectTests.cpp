// SongSelect: result pages into rows and pages, previews, and a song added to the
// library, against a service on 127.0.0.1.
#include "base/GlobalHelpers.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/SecretStore.h"
#include "online/SongSelect.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

// The number and the id are both derived from id: 2 gives song number 1002 and ID "id2". The texts
// go into the XML unescaped, so a title or author with "&" or "<" would break the reply.
std::string Result(int id, const char* title, const char* hasLyrics = "true", std::vector<const char*> authors = {})
{
    std::string xml = "<Result><HasLyrics>" + std::string(hasLyrics) + "</HasLyrics><Authors>";
    for (const char* author : authors)
        xml += "<Author>" + std::string(author) + "</Author>";
    return xml + "</Authors><Title>" + title + "</Title><SongNumber>" + std::to_string(1000 + id) +
           "</SongNumber><ID>id" + std::to_string(id) + "</ID></Result>";
}

// The total is independent of the number of results on the page, which lets a reply announce more
// songs than it holds.
std::string Page(int total, int first, int count)
{
    std::string xml = "<SongSearchResults><TotalResults>" + std::to_string(total) + "</TotalResults><Results>";
    for (int i = first; i < first + count; ++i)
        xml += Result(i, ("Song " + std::to_string(i)).c_str());
    return xml + "</Results></SongSearchResults>";
}

SongLibraryLookup Library()
{
    SongLibraryLookup lookup;
    // Title and id must both match, and the id is the service's song number with "SS-" in front. A
    // lookup without that prefix would find nothing.
    lookup.findRecord = [](const wxString& title, const wxString& id) {
        return title == "Amazing Grace" && id == "SS-1002" ? 17 : -1;
    };
    lookup.modificationTime = [](int record) { return record == 17 ? int64_t{1600000000} : int64_t{0}; };
    return lookup;
}

TEST(SongSelectResults, RowsOfAPage)
{
    const std::string reply = "<SongSearchResults><TotalResults>3</TotalResults><Results>" +
                              Result(1, "Gone", "false") + Result(2, "Amazing Grace", "true", {"John Newton", "Anon"}) +
                              Result(3, "Other", "true") + "</Results></SongSearchResults>";
    int next = 0;
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    ASSERT_TRUE(ParseSongSelectResults(wxString::FromUTF8(reply), next, Library(), rows));
    // The result whose HasLyrics is false gives no row, so three results make two rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Title, "Amazing Grace");
    EXPECT_EQ(rows[0]->SongID, "SS-1002");
    EXPECT_EQ(rows[0]->Online().OnlineID, "id2");
    EXPECT_EQ(rows[0]->Online().Authors, "John Newton; Anon");
    // The skipped result does not take a position.
    EXPECT_EQ(rows[0]->Position, 0);
    EXPECT_EQ(rows[1]->Position, 1);
    // A library song shows its picture and time.
    EXPECT_EQ(rows[0]->Record, 17);
    EXPECT_EQ(rows[0]->Image, ImageInLibrary);
    EXPECT_EQ(rows[0]->ModificationTime, 1600000000);
    EXPECT_EQ(rows[1]->Image, ImageOnlineNew);
    // A next start of 0 means that there is no further page; the total of 3 fits into the first.
    EXPECT_EQ(next, 0);

    std::vector<std::unique_ptr<CSongListEntry>> none;
    // A reply that is not XML leaves the next start at 300 and adds no rows, so the caller does
    // not lose its place in the results.
    int kept = 300;
    EXPECT_FALSE(ParseSongSelectResults("<not xml", kept, Library(), none));
    EXPECT_EQ(kept, 300);
    EXPECT_TRUE(none.empty());
}

TEST(SongSelectResults, PreviewText)
{
    // A preview of 403 characters is kept whole. One of 404 is cut to 400 and three dots, which is
    // 403 again.
    const wxString exact = wxString(403, 'a');
    EXPECT_EQ(SongSelectPreviewText("<x><LyricsPreview>" + exact + "</LyricsPreview></x>"), exact);
    EXPECT_EQ(SongSelectPreviewText("<x><LyricsPreview>" + wxString(404, 'a') + "</LyricsPreview></x>"),
              wxString(400, 'a') + "...");
    // The bar marks a line end, and the blanks on both sides of it go with it.
    EXPECT_EQ(SongSelectPreviewText("<x><LyricsPreview>one | two</LyricsPreview></x>"), "one\ntwo");
    // The refusal status arrives in place of a reply and becomes the message to show. A reply
    // without a preview gives an empty text.
    EXPECT_EQ(SongSelectPreviewText(kHttpStatusDenied), LoadResString(32927));
    EXPECT_TRUE(LoadResString(32927).StartsWith("CCLI has denied access to the SongSelect.\n"));
    EXPECT_EQ(SongSelectPreviewText("nothing"), "");
    // Slashes and backslashes are taken out and not replaced by a blank, so the letters around
    // them join.
    EXPECT_EQ(SongSelectSearchText("  a/b\\c "), "abc");
}

class SongSelectService : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        // Clearing the recorded boxes first lets a test count just its own.
        MessageBoxTestMode::Clear();
        const std::string dir = testsupport::MakeTempDir("songselect");
        const std::string certificate = dir + "/service.pem";
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        // The options are shared by the whole process, so they go back to their defaults before
        // the test's own certificate is entered. The service presents this same certificate, and
        // the client accepts it because it is named as the authority file.
        GetOnlineTransportOptions() = OnlineTransportOptions();
        GetOnlineTransportOptions().caFile = certificate;
        ASSERT_TRUE(service.Start(certificate));
        SetSecretStore(std::make_unique<CFileSecretStore>(wxString::FromUTF8(dir + "/secrets")));
        client.Configure(0, {wxString::FromUTF8(service.Host()), "KEY", "SECRET"});
        // Tokens set by hand let a test send requests at once, without going through the
        // authorisation first.
        client.accessToken = "AT";
        client.accessTokenSecret = "AS";
    }
    void TearDown() override
    {
        SetSecretStore(nullptr);
        // An importer set by a test may hold references to that test's local variables, so it must
        // not stay in place after the test.
        SetSongFileImporter(nullptr);
        GetOnlineTransportOptions() = OnlineTransportOptions();
        MessageBoxTestMode::Clear();
    }
    // The start and q parameters of each search request.
    std::vector<std::string> Searches()
    {
        std::vector<std::string> seen;
        for (const SeenRequest& r : service.Requests()) {
            const auto value = [&](const std::string& name) {
                // The leading "&" keeps a longer name with the same ending from matching. A
                // missing parameter shows as "-".
                const size_t at = r.query.find("&" + name + "=");
                if (at == std::string::npos)
                    return std::string("-");
                // The 2 stands for the "&" and the "=" around the name.
                const size_t begin = at + name.size() + 2;
                // For the last parameter find returns npos; the length is then far too large, and
                // substr stops at the end of the query.
                return r.query.substr(begin, r.query.find('&', begin) - begin);
            };
            seen.push_back(value("q") + "@" + value("start"));
        }
        return seen;
    }

    FakeOnlineService service;
    COAuthClient client;
};

TEST_F(SongSelectService, PagesUpToTheTotal)
{
    struct Case {
        int total;
        std::vector<int> starts;
    };
    // A page holds 100 results. A total of exactly 100 must not lead to a second, empty request,
    // and 250 takes three, the last one with 50 rows.
    for (const Case& c : {Case{100, {0}}, Case{250, {0, 100, 200}}}) {
        SCOPED_TRACE(c.total);
        // Both cases use the same service, so the requests of the first must not be counted in the
        // second.
        service.ClearRequests();
        int next = 0;
        std::vector<std::unique_ptr<CSongListEntry>> rows;
        service.Answer("/v1/songs/find/", {200, Page(c.total, 0, std::min(100, c.total))});
        ASSERT_TRUE(CSongSelectSearch::FirstPage(client, SongSelectSearchText("a/b\\c"), next, {}, rows));
        std::vector<std::string> expected{"abc@0"};
        for (size_t i = 1; i < c.starts.size(); ++i) {
            // The start for the next request is already set by the page before it, and NextPage
            // both reads it and moves it on.
            EXPECT_EQ(next, c.starts[i]);
            const int first = c.starts[i];
            service.Answer("/v1/songs/find/", {200, Page(c.total, first, std::min(100, c.total - first))});
            ASSERT_TRUE(CSongSelectSearch::NextPage(client, "abc", next, {}, rows));
            expected.push_back("abc@" + std::to_string(first));
        }
        EXPECT_EQ(next, 0);
        EXPECT_EQ(Searches(), expected);
        EXPECT_EQ(rows.size(), static_cast<size_t>(c.total));
        // Rows are added behind those of earlier pages, and positions go on counting: with 250
        // songs the last one is 249.
        EXPECT_EQ(rows.back()->Position, c.total - 1);
        EXPECT_FALSE(CSongSelectSearch::IsBusy());
    }
}

TEST_F(SongSelectService, PreviewAndRefusal)
{
    CSongListEntry entry("T", "SS-1", -1, 0);
    entry.Online().OnlineID = "77";
    service.Answer("/v1/songs/77/lyrics-preview", {200, "<r><LyricsPreview>a | b</LyricsPreview></r>"});
    FetchLyricsPreview(client, entry);
    EXPECT_EQ(entry.Online().OnlineText, "a\nb");
    service.Answer("/v1/songs/77/lyrics-preview", {401, ""});
    FetchLyricsPreview(client, entry);
    // The refusal replaces the preview fetched before, so the old text does not stay beside a
    // denied request.
    EXPECT_EQ(entry.Online().OnlineText, LoadResString(32927));
}

TEST_F(SongSelectService, AddedSongGoesThroughAPrivateFileThatIsDeleted)
{
    // The text has a character outside ASCII, so the comparison of bytes below also shows that the
    // file is written without a change of encoding.
    const std::string usr = "[File]\nType=SongSelect Import File\n[S A1002]\nTitle=Amazing Grace\n\u00e9\n";
    service.Answer("/v1/songs/2/usr", {200, usr});
    std::string seenPath, seenBytes;
    unsigned seenMode = 0;
    // The file exists only while the importer runs, so its bytes and mode have to be collected in
    // here.
    SetSongFileImporter([&](const wxString& path) {
        seenPath = path.utf8_string();
        std::ifstream in(seenPath, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        seenBytes = bytes.str();
        struct stat st {};
        stat(seenPath.c_str(), &st);
        // The mask leaves the permission bits. The mode 0600 expected below lets the owner alone
        // read and write the file.
        seenMode = st.st_mode & 0777;
    });
    CSongListEntry entry("Amazing Grace", "SS-1002", -1, 0);
    entry.Online().OnlineID = "2";
    entry.Online().OnlineText = "preview";
    EXPECT_TRUE(ImportSongSelectSong(client, entry, Library()));
    EXPECT_EQ(seenBytes, usr);
    EXPECT_EQ(seenMode, 0600u);
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(seenPath)));
    // The importer returns nothing, so the record comes from looking the song up again after the
    // import. The preview is emptied at the same time.
    EXPECT_EQ(entry.Record, 17);
    EXPECT_EQ(entry.Image, ImageInLibrary);
    EXPECT_EQ(entry.Online().OnlineText, "");

    service.Answer("/v1/songs/2/usr", {401, ""});
    // The importer is still set and would fill this path again, so an empty path afterwards shows
    // that it was not called.
    seenPath.clear();
    EXPECT_FALSE(ImportSongSelectSong(client, entry, Library()));
    EXPECT_TRUE(seenPath.empty());
    // One box for both imports: the first, which succeeded, showed none.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(32927));
}

TEST_F(SongSelectService, RejectedTokenStartsTheAuthorisationAgain)
{
    // The rejection comes with status 200, so it has to be recognised by the text of the reply and
    // not by the status.
    service.Answer("/v1/songs/find/", {200, "<error>Unknown or previously rejected token</error>"});
    service.Answer("/v1/oauth/request_token", {200, "oauth_token=RT&oauth_token_secret=RS"});
    wxString address;
    // This function takes the place of the window and keeps the address it would open. The address
    // carries the new request token RT, not the rejected access token.
    SetOAuthAuthorisationWindow([&](COAuthClient&, const wxString& a, const wxString&) { address = a; });
    int next = 0;
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    CSongSelectSearch::FirstPage(client, "grace", next, {}, rows);
    // The function refers to the local address, and TearDown does not reset it, so it is removed
    // here.
    SetOAuthAuthorisationWindow(nullptr);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(address, wxString::FromUTF8("https://" + service.Host() + "/v1/oauth/authorize?oauth_token=RT"));
}

} // namespace
