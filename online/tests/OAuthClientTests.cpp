// The OAuth client: encoding, HMAC-SHA1, the signed requests as a service on 127.0.0.1
// receives them, the signature as python3-oauthlib computes it, and where the tokens are
// kept.
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/SecretStore.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Lower-case hex, high half first: the byte 0xB6 gives digits[11] and digits[6], "b6".
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned is needed: as a signed char, a byte from 0x80 up would shift to a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reads the file from disk as it is now, without line end conversion. A file that cannot be opened
// gives an empty text.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Letters, digits and "-._~" stay; any other byte becomes "%" and two capital hex digits. The lone
// byte E9 is not valid UTF-8 and is still encoded as it stands. The capitals matter, since the
// encoded text goes into the signature and %e9 would sign differently.
TEST(OAuthEncoding, PercentEncodeIsBytewiseUnreserved)
{
    EXPECT_EQ(PercentEncode("a b/~\xE9"), "a%20b%2F~%E9");
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(PercentEncode("+=&%"), "%2B%3D%26%25");
}

// The last vector's key has 80 bytes, more than the 64-byte block of SHA-1, so it must be hashed
// down before use; the other keys are short and only padded.
TEST(OAuthEncoding, HmacSha1MatchesRfc2202)
{
    struct Vector {
        std::string key, data, digest;
    };
    const Vector vectors[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(Hex(HmacSha1(v.key, v.data)), v.digest);
    const std::string base64 = Base64EncodeString(HmacSha1("k", "m"));
    // A digest has 20 bytes: six groups of three give 24 characters, and the two bytes left over
    // give three more and one "=".
    EXPECT_EQ(base64.size(), 28u);
    EXPECT_EQ(base64.back(), '=');
    // The bits 111110 111111 1111(00) are the values 62, 63 and 60, which reach the two special
    // characters "+" and "/" of the alphabet. In a query they and "=" have a meaning of their own,
    // hence the percent encoding in the next check.
    EXPECT_EQ(Base64EncodeString("\xfb\xff"), "+/8=");
    EXPECT_EQ(PercentEncode(Base64EncodeString("\xfb\xff")), "%2B%2F8%3D");
}

// The alphabet holds only characters that percent encoding leaves alone, so a nonce reads the same
// in the query and in the signed text. Two calls must differ, as a service may refuse a nonce it
// has already seen with the same timestamp.
TEST(OAuthEncoding, NonceHas17CharactersOfTheAlphabet)
{
    const std::string a = MakeOAuthNonce();
    const std::string b = MakeOAuthNonce();
    EXPECT_EQ(a.size(), 17u);
    EXPECT_EQ(a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
    EXPECT_NE(a, b);
}

// The parameters must be sorted by name, because OAuth signs them in that order: "count" comes
// before the "oauth_" names, "q" and "start" after them. A negative count or start and an empty
// search text are left out, whereas a start of 0 is sent.
TEST(OAuthEncoding, SignedGetParameterOrder)
{
    EXPECT_EQ(SignedGetParameters("KEY", "NONCE", "123", "TOK", 100, 0, "grace"),
              "count=100&oauth_consumer_key=KEY&oauth_nonce=NONCE&oauth_signature_method=HMAC-SHA1&oauth_timestamp=123"
              "&oauth_token=TOK&oauth_version=1.0&q=grace&start=0");
    EXPECT_EQ(SignedGetParameters("KEY", "NONCE", "123", "TOK", -1, -1, ""),
              "oauth_consumer_key=KEY&oauth_nonce=NONCE&oauth_signature_method=HMAC-SHA1&oauth_timestamp=123"
              "&oauth_token=TOK&oauth_version=1.0");
}

// Signs the same request here and in Python and compares the two signatures. Key, secrets, nonce
// and timestamp must be equal on both sides, since a change in any of them changes the signature.
// The search text is handed over already percent-encoded.
TEST(OAuthEncoding, SignatureEqualsOauthlib)
{
    const std::string target = SignOAuthRequest("GET", "api.example.com", "/v1/songs/find/",
                                                SignedGetParameters("ck-1", "abcdefghijklmnopq", "1700000000", "tok",
                                                                    100, 0, PercentEncode("Amazing grace/\xC3\xA9")),
                                                "cs-ecret", "ts");
    const std::string script = testsupport::MakeTempDir("oauthlib") + "/sign.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before the interpreter starts.
    std::ofstream(script) << "from oauthlib import oauth1\n"
                             "c = oauth1.Client('ck-1', client_secret='cs-ecret', resource_owner_key='tok',\n"
                             "    resource_owner_secret='ts', signature_type=oauth1.SIGNATURE_TYPE_QUERY,\n"
                             "    nonce='abcdefghijklmnopq', timestamp='1700000000')\n"
                             "uri, h, b = c.sign('https://api.example.com/v1/songs/find/?count=100&q=Amazing%20grace%2F%C3%A9&start=0',"
                             " http_method='GET')\n"
                             "import urllib.parse\n"
                             "print(dict(urllib.parse.parse_qsl(urllib.parse.urlparse(uri).query))['oauth_signature'])\n";
    // Debian's own interpreter, where python3-oauthlib installs.
    FILE* pipe = popen(("/usr/bin/python3 " + script).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    // The result is only kept here and checked after pclose, so that the pipe is closed and the
    // child's exit status is known first. A failed import then shows up as the missing library,
    // not as a missing line.
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    ASSERT_EQ(pclose(pipe), 0) << "python3-oauthlib must be installed";
    ASSERT_TRUE(read);
    std::string expected = line;
    // Drops the line end that print adds; a line of nothing but line ends becomes empty, since
    // npos + 1 is 0.
    expected.erase(expected.find_last_not_of("\r\n") + 1);
    const size_t at = target.find("&oauth_signature=");
    ASSERT_NE(at, std::string::npos);
    // "&oauth_signature=" has 17 characters. The script's parse_qsl has decoded its signature, so
    // that one is encoded again before the comparison.
    EXPECT_EQ(target.substr(at + 17), PercentEncode(expected));
}

// Runs a client against a local HTTPS service, with its own settings file and secret store in a
// temporary directory. The client reaches most of this through global settings, so SetUp installs
// them and TearDown must take them all back for the next test.
class OAuthService : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        dir = testsupport::MakeTempDir("oauth");
        const std::string certificate = dir + "/service.pem";
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        GetOnlineTransportOptions() = OnlineTransportOptions();
        GetOnlineTransportOptions().caFile = certificate;
        ASSERT_TRUE(service.Start(certificate));
        secretPath = dir + "/config/Cantivo/secrets";
        SetSecretStore(std::make_unique<CFileSecretStore>(wxString::FromUTF8(secretPath)));
        profile = std::make_unique<CProfileFile>(wxString::FromUTF8(dir + "/Cantivo.ini"));
        SetOnlineServicesProfile(profile.get(), nullptr);
        SetOAuthUserNameOverride("Ana");
        // With a fixed time and nonce a request's signature can be computed in advance and
        // compared as text.
        SetOAuthTestClock([] { return std::string("1700000000"); }, [] { return std::string("NONCE0123456789ab"); });
        client = COAuthClient();
        // This has to come after the service has started, because Host() contains the port chosen
        // then. Index 1 also shows in the names of the stored values and in what notifyWindow
        // receives.
        client.Configure(1, {wxString::FromUTF8(service.Host()), "KEY", "SECRET"});
        client.notifyWindow = [this](int index) { notified.push_back(index); };
    }
    // The profile belongs to the fixture, and the hooks may hold references to a test's local
    // variables, so a global left set would point at destroyed objects. This also runs when an
    // assertion in SetUp or in the test has failed.
    void TearDown() override
    {
        SetOAuthTestClock(nullptr, nullptr);
        SetOAuthUserNameOverride(wxString());
        SetOnlineServicesProfile(nullptr, nullptr);
        SetSecretStore(nullptr);
        SetOAuthAuthorisationWindow(nullptr);
        SetOAuthAuthorisationAhead(nullptr);
        SetOAuthWaitCursor(nullptr);
        GetOnlineTransportOptions() = OnlineTransportOptions();
        MessageBoxTestMode::Clear();
    }
    // Gives the whole expected query, parameters and signature, not the signature alone. The
    // signed target is the path, "?" and the query, so path.size() + 1 is skipped: for
    // "/organization.xml" that is 18 characters.
    std::string Signature(const std::string& method, const std::string& path, const std::string& parameters,
                          const std::string& tokenSecret)
    {
        const std::string target = SignOAuthRequest(method, service.Host(), path, parameters, "SECRET", tokenSecret);
        return target.substr(path.size() + 1);
    }

    std::string dir, secretPath;
    FakeOnlineService service;
    std::unique_ptr<CProfileFile> profile;
    COAuthClient client;
    std::vector<int> notified;
};

TEST_F(OAuthService, ConnectsAndKeepsTheTokenOutOfTheSettings)
{
    service.Answer("/oauth/request_token", {200, "oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true"});
    service.Answer("/oauth/access_token", {200, "oauth_token=AT&oauth_token_secret=AS"});
    wxString shownAddress, shownCaption;
    std::vector<std::string> steps;
    SetOAuthWaitCursor([&](bool busy) { steps.push_back(busy ? "wait" : "done"); });
    SetOAuthAuthorisationAhead([&](bool coming) { steps.push_back(coming ? "ahead" : "not coming"); });
    // Takes the place of the operator, who would read the verifier in the window: it notes what it
    // was given and continues with a fixed verifier.
    SetOAuthAuthorisationWindow([&](COAuthClient& c, const wxString& address, const wxString& caption) {
        steps.push_back("window");
        shownAddress = address;
        shownCaption = caption;
        c.GetAccessToken("/oauth/access_token", "VERIFIER");
    });
    EXPECT_FALSE(client.LoadAccessToken());
    client.GetRequestToken("/oauth/request_token");
    SetOAuthWaitCursor(nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"ahead", "wait", "done", "window"}))
        << "the window is made ready before the request; the wait cursor covers the request only";

    const auto requests = service.Requests();
    // Fatal, because the checks below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/oauth/request_token");
    // Written out by hand in sorted order, so a wrong order in the client is noticed. There is no
    // token yet, so the request is signed with an empty token secret.
    const std::string requestParameters =
        "oauth_callback=oob&oauth_consumer_key=KEY&oauth_nonce=NONCE0123456789ab&oauth_signature_method=HMAC-SHA1"
        "&oauth_timestamp=1700000000&oauth_version=1.0";
    EXPECT_EQ(requests[0].query, Signature("POST", "/oauth/request_token", requestParameters, ""));
    EXPECT_EQ(shownAddress, wxString::FromUTF8("https://" + service.Host() + "/oauth/authorize?oauth_token=RT"));
    EXPECT_EQ(shownCaption, "Planning Center Online");
    // The second step carries the request token RT and the verifier, and is signed with RS, the
    // secret that came with RT. AT and AS arrive only in its reply.
    const std::string accessParameters =
        "oauth_consumer_key=KEY&oauth_nonce=NONCE0123456789ab&oauth_signature_method=HMAC-SHA1"
        "&oauth_timestamp=1700000000&oauth_token=RT&oauth_verifier=VERIFIER&oauth_version=1.0";
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].query, Signature("POST", "/oauth/access_token", accessParameters, "RS"));
    EXPECT_EQ(notified, std::vector<int>{1});

    // Stored under the user's value names, in the store only.
    EXPECT_EQ(client.TokenValueName(), "Ana_Data1_1");
    EXPECT_EQ(client.TokenSecretValueName(), "Ana_Data2_1");
    EXPECT_EQ(GetSecretStore().Lookup("Ana_Data1_1").value_or(""), "AT");
    EXPECT_EQ(GetSecretStore().Lookup("Ana_Data2_1").value_or(""), "AS");
    // Looks at the file itself, so a token written there under any name would be found; the second
    // search covers the value name.
    const std::string settings = FileText(dir + "/Cantivo.ini");
    EXPECT_EQ(settings.find("AT"), std::string::npos);
    EXPECT_EQ(settings.find("Data1"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(secretPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Held in memory: the store is not asked again.
    SetSecretStore(std::make_unique<CFileSecretStore>(wxString::FromUTF8(dir + "/empty-store")));
    EXPECT_TRUE(client.LoadAccessToken());
    // The store put in above is empty, so once the tokens in memory are dropped nothing is left to
    // load.
    client.ResetConnection();
    EXPECT_FALSE(client.LoadAccessToken());
}

// "Ahead" is announced before the outcome is known, so a failed request must take it back with
// false; otherwise whoever prepared a window would go on waiting for it. The window hook itself
// must not be called.
TEST_F(OAuthService, AFailedTokenRequestSaysNoWindowFollows)
{
    // Nobody listens there: the request is not sent.
    client.Configure(1, {"127.0.0.1:1", "KEY", "SECRET"});
    std::vector<std::string> steps;
    SetOAuthAuthorisationAhead([&](bool coming) { steps.push_back(coming ? "ahead" : "not coming"); });
    SetOAuthAuthorisationWindow([&](COAuthClient&, const wxString&, const wxString&) { steps.push_back("window"); });
    client.GetRequestToken("/oauth/request_token");
    EXPECT_EQ(steps, (std::vector<std::string>{"ahead", "not coming"}));
}

TEST_F(OAuthService, SignedGetAndItsFailures)
{
    // Set directly, which skips the token exchange; the signature below must then use AS as its
    // token secret.
    client.accessToken = "AT";
    client.accessTokenSecret = "AS";
    service.Answer("/organization.xml", {200, "<organization/>"});
    EXPECT_EQ(client.SignedGet("/organization.xml", -1, -1, ""), "<organization/>");
    const std::string parameters = SignedGetParameters("KEY", "NONCE0123456789ab", "1700000000", "AT", -1, -1, "");
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].method, "GET");
    EXPECT_EQ(service.Requests()[0].query, Signature("GET", "/organization.xml", parameters, "AS"));

    // A 401 gets a result of its own, so the caller can tell a refused token from other failures.
    // The path without an answer gets the service's 404 and comes back as an empty text. Neither
    // shows a message box.
    service.Answer("/denied", {401, "no"});
    EXPECT_EQ(client.SignedGet("/denied", -1, -1, ""), kHttpStatusDenied);
    EXPECT_EQ(client.SignedGet("/missing", -1, -1, ""), "");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // Without its installation values the service sends nothing.
    service.ClearRequests();
    // The host is the running service, so a request sent by mistake would be recorded. Only the
    // consumer secret is empty, and that alone makes the client count as not set up.
    COAuthClient unset;
    unset.Configure(0, {wxString::FromUTF8(service.Host()), "KEY", ""});
    EXPECT_FALSE(unset.IsSetUp());
    EXPECT_EQ(unset.SignedGet("/organization.xml", -1, -1, ""), "");
    unset.GetRequestToken("/v1/oauth/request_token");
    EXPECT_TRUE(service.Requests().empty());
}

// Tokens and the consumer secret that stand as plain text in the settings must be usable at once,
// then be found in the store and be gone from the file. The value names for index 0 have no number
// at the end, unlike "Ana_Data1_1" of index 1.
TEST_F(OAuthService, PlainValuesOfTheSettingsMoveToTheStore)
{
    ASSERT_TRUE(profile->WriteString("CantaSinger", "Ana_Data1", "OLDTOKEN"));
    ASSERT_TRUE(profile->WriteString("CantaSinger", "Ana_Data2", "OLDSECRET"));
    ASSERT_TRUE(profile->WriteString("OnlineServices", "SongSelectConsumerSecret", "CSECRET"));
    ASSERT_TRUE(profile->WriteString("OnlineServices", "SongSelectHost", "api.example.com"));
    COAuthClient songSearch;
    songSearch.Configure(0, ReadServiceInstallation(0));
    EXPECT_EQ(songSearch.consumerSecret, "CSECRET");
    EXPECT_EQ(songSearch.host, "api.example.com");
    EXPECT_TRUE(songSearch.LoadAccessToken());
    EXPECT_EQ(songSearch.accessToken, "OLDTOKEN");
    EXPECT_EQ(songSearch.accessTokenSecret, "OLDSECRET");
    EXPECT_EQ(GetSecretStore().Lookup("Ana_Data1").value_or(""), "OLDTOKEN");
    EXPECT_EQ(GetSecretStore().Lookup("SongSelectConsumerSecret").value_or(""), "CSECRET");
    // Read from disk after the move, so removing the values from the profile in memory alone would
    // not pass.
    const std::string settings = FileText(dir + "/Cantivo.ini");
    EXPECT_EQ(settings.find("OLDTOKEN"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("OLDSECRET"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("CSECRET"), std::string::npos) << settings;

    // A reset before any read leaves no plain value to be taken up again.
    ASSERT_TRUE(profile->WriteString("CantaSinger", "Ana_Data1", "STALE"));
    ASSERT_TRUE(profile->WriteString("CantaSinger", "Ana_Data2", "STALESECRET"));
    COAuthClient fresh;
    fresh.Configure(0, ReadServiceInstallation(0));
    // The store still holds OLDTOKEN from the first half and the settings hold STALE, so the reset
    // has to clear both. If the plain values stayed, the next load would move them into the store
    // and the connection would be back.
    fresh.ResetConnection();
    EXPECT_FALSE(fresh.LoadAccessToken());
    // This one search also covers "STALESECRET", which begins with the same letters.
    EXPECT_EQ(FileText(dir + "/Cantivo.ini").find("STALE"), std::string::npos);
}

} // namespace
