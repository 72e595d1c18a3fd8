// The song download browser's decisions: addresses, the form-post check of a song page,
// the song text of a details page and of the clipboard, its UTF-16 file, and which saved
// files are imported.
#include "online/HTMLSongDownload.h"
#include "online/OAuthClient.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

namespace {

// The values are given by position, so their order must match the struct's fields. Each prefix
// stops right before the part that varies, such as the song number or the token.
SongDownloadAddresses Addresses()
{
    return {"http://songs.example/SongDetails.aspx?sid=", "http://staging.songs.example/SongDetails.aspx?sid=",
            "https://api.songs.example/v1/OAuth/OOB?oauth_token=", "http://maker.example/?oauth_token="};
}

// Classification goes by prefix, and something must follow the prefix for it to count. The
// out-of-band address matches without regard to case, while a song details address must match
// exactly: the same page under SONGS.example is Other.
TEST(SongDownloadAddresses, ClassifiesThePrefixes)
{
    const struct {
        const char* address;
        DownloadAddressKind kind;
    } cases[] = {
        {"https://API.songs.example/v1/oauth/oob?oauth_token=T&oauth_verifier=V", DownloadAddressKind::SongSelectOutOfBand},
        {"https://api.songs.example/v1/OAuth/OOB?oauth_token=", DownloadAddressKind::Other}, // not longer
        {"http://maker.example/?oauth_token=T&oauth_verifier=9", DownloadAddressKind::PlanningCenterCallback},
        {"http://songs.example/SongDetails.aspx?sid=22025", DownloadAddressKind::SongDetails},
        {"http://staging.songs.example/SongDetails.aspx?sid=1", DownloadAddressKind::SongDetails},
        {"http://SONGS.example/SongDetails.aspx?sid=22025", DownloadAddressKind::Other}, // exact case
        {"http://songs.example/Search.aspx", DownloadAddressKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyDownloadAddress(c.address, Addresses()), c.kind) << c.address;
    // Hosts that are not set up match nothing.
    EXPECT_EQ(ClassifyDownloadAddress("http://songs.example/SongDetails.aspx?sid=1", SongDownloadAddresses()),
              DownloadAddressKind::Other);
}

// Only bare host names are stored; reading them builds the scheme, path and parameter around each
// host. A host that is not set leaves its prefix empty instead of half built, and an empty prefix
// matches no address.
TEST(SongDownloadAddresses, ReadFromTheInstallationValues)
{
    const std::string dir = testsupport::MakeTempDir("download-addresses");
    CProfileFile profile(wxString::FromUTF8(dir + "/Cantivo.ini"));
    profile.WriteProfileString("OnlineServices", "SongSelectWebHost", "songs.example");
    profile.WriteProfileString("OnlineServices", "SongSelectHost", "api.songs.example");
    SetOnlineServicesProfile(&profile, nullptr);
    const SongDownloadAddresses addresses = ReadSongDownloadAddresses();
    // The profile is a local object, so the global pointer to it is taken back before the test
    // ends. The addresses read above are a copy and stay usable.
    SetOnlineServicesProfile(nullptr, nullptr);
    EXPECT_EQ(addresses.songDetails, "http://songs.example/SongDetails.aspx?sid=");
    EXPECT_EQ(addresses.songSelectOutOfBand, "https://api.songs.example/v1/OAuth/OOB?oauth_token=");
    EXPECT_TRUE(addresses.stagingSongDetails.empty());
    EXPECT_TRUE(addresses.planningCenterCallback.empty());
}

// The value runs from behind "oauth_verifier=" to the next "&" or the end of the address, wherever
// the parameter stands. An address without it gives an empty text, which callers must take as no
// verifier.
TEST(SongDownloadAddresses, VerifierUpToTheNextParameter)
{
    EXPECT_EQ(OAuthVerifierOfAddress("https://h/v1/OAuth/OOB?oauth_token=T&oauth_verifier=V1&x=2"), "V1");
    EXPECT_EQ(OAuthVerifierOfAddress("https://h/v1/OAuth/OOB?oauth_verifier=V2"), "V2");
    EXPECT_EQ(OAuthVerifierOfAddress("https://h/v1/OAuth/OOB?oauth_token=T"), "");
}

// A marker for img4 or img5 names the command, but it counts only when the post ends with the
// language field, whose value may be empty. A command without that ending gives Stop, not GoOn; a
// post without a marker goes on untouched.
TEST(SongPagePostCheck, CommandsNeedTheLanguageFieldAtTheirEnd)
{
    const struct {
        const char* post;
        SongPagePost result;
    } cases[] = {
        {"__VIEWSTATE=x&ctl00%24cph1%2424img4.x=3&HeaderLanguage=en", SongPagePost::PlainTextExport},
        {"__VIEWSTATE=x&ctl00%24cph1%2424img4.x=3&HeaderLanguage=", SongPagePost::PlainTextExport},
        {"__VIEWSTATE=x&ctl00%24cph1%2424img4.x=3&HeaderLanguage=english", SongPagePost::Stop},
        {"__VIEWSTATE=x&ctl00%24cph1%2424img4.x=3", SongPagePost::Stop},
        {"__VIEWSTATE=x&ctl00%24cph1%2424img5.x=3&HeaderLanguage=es", SongPagePost::ClipboardCopy},
        {"__VIEWSTATE=x&ctl00%24cph1%2424img5.x=3&other=1", SongPagePost::Stop},
        {"24img4=at-the-start&HeaderLanguage=en", SongPagePost::GoOn}, // position 0 does not count
        {"q=amazing+grace", SongPagePost::GoOn},
        {"", SongPagePost::GoOn},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSongPagePost(c.post), c.result) << c.post;
}

TEST(SongText, CopiedSongNeedsTheLicenceBlockAndTheMark)
{
    // Made from its UTF-8 bytes, because a plain narrow literal would be converted by the current
    // locale and could come out as something else.
    const wxString copyright = wxString::FromUTF8("\xC2\xA9");
    EXPECT_TRUE(IsCopiedSongText("Amazing Grace\r\nVerse 1\r\n\r\n\r\nCCLI Song No. 22025\r\n" + copyright + " Public"));
    EXPECT_FALSE(IsCopiedSongText("Amazing Grace\r\n\r\n\r\nCCLI Song No. 22025\r\nPublic"));
    EXPECT_FALSE(IsCopiedSongText("\r\n\r\n\r\nCCLI Song No. 22025 " + copyright));
    EXPECT_FALSE(IsCopiedSongText(""));
}

TEST(SongText, BuiltFromTheDetailsPage)
{
    const wxString details = "Song Details\r\nAmazing Grace\r\nSong Number 22025\r\nAuthors John Newton\r\n"
                             "Edwin Excell\r\nCopyright\r\nPublic Domain\r\nWords: Public\r\nCatalog\r\nx\r\n"
                             "Lyrics\r\nCopy to Clipboard \r\nShow Request Verse 1\r\nAmazing grace\r\n"
                             "Show Request Verse 2\r\nCopy to Clipboard \r\n'Twas grace";
    EXPECT_EQ(BuildSongTextFromDetails(details),
              "Amazing Grace\r\n\r\n\r\nVerse 1\r\nAmazing grace\r\nVerse 2\r\n'Twas grace\r\n\r\n\r\n"
              "CCLI Song No. 22025\r\ncopyright: Public Domain | Words: Public\r\n"
              "author: John Newton | Edwin Excell\r\n");
    // Missing end markers give empty pieces.
    EXPECT_EQ(BuildSongTextFromDetails("nothing"),
              "\r\n\r\n\r\n\r\n\r\n\r\nCCLI Song No. \r\ncopyright: \r\nauthor: \r\n");
}

TEST(SongText, FileIsUtf16LittleEndianWithItsMarkAndPrivate)
{
    // The mark U+00A9 takes two bytes in UTF-8 but a single 16-bit unit here, so the result is 2
    // bytes of byte order mark, 2 for "A" and 2 for the sign: 6 in all.
    const std::string bytes = EncodeUtf16LeWithMark(wxString::FromUTF8("A\xC2\xA9"));
    // The literal is split because "A" is a hex digit and would otherwise be read as part of \xFE.
    // The length is passed since the text holds zero bytes.
    EXPECT_EQ(bytes, std::string("\xFF\xFE" "A\0\xA9\0", 6));
    const wxString path = WritePrivateTempFileAs(bytes, "txt");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.EndsWith(".txt"));
    struct stat info {};
    ASSERT_EQ(stat(path.utf8_string().c_str(), &info), 0);
    // The mask cuts off the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 6);
    wxRemoveFile(path);
}

TEST(SavedSongFiles, OneImportPerSaveAndNoNumberedCopies)
{
    const std::string dir = testsupport::MakeTempDir("saved-songs");
    // Writes a real file and returns its path, because the filter also looks at the file's
    // content: an empty one is refused.
    auto save = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return wxString::FromUTF8(dir + "/" + name);
    };
    // The filter remembers accepted paths between calls, so the calls below depend on their order.
    // The second argument is the time in seconds, which spares the test any waiting. At 102,
    // exactly two seconds after the acceptance, the path is still remembered.
    CSavedSongFileFilter filter;
    const wxString grace = save("Amazing Grace.usr", "[File]\r\n");
    EXPECT_TRUE(filter.Accept(grace, 100));
    EXPECT_FALSE(filter.Accept(grace, 101));
    EXPECT_FALSE(filter.Accept(grace, 102));
    // After two seconds the path is forgotten by its next notice, and taken by the one after.
    EXPECT_FALSE(filter.Accept(grace, 103));
    EXPECT_TRUE(filter.Accept(grace, 104));

    // Each of these names is new to the filter, so its memory plays no part: the refusals come
    // from the numbered copy, the wrong extension and the empty file. The last call shows that the
    // extension matches in capitals too.
    EXPECT_FALSE(filter.Accept(save("Amazing Grace[1].usr", "[File]\r\n"), 200));
    EXPECT_FALSE(filter.Accept(save("Amazing Grace.txt", "text"), 200));
    EXPECT_FALSE(filter.Accept(save("Empty.usr", ""), 200));
    EXPECT_TRUE(filter.Accept(save("Be Thou.USR", "[File]\r\n"), 200));
}

} // namespace
