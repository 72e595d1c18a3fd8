// The services' HTTP client against a service on 127.0.0.1: status handling and its
// boxes, the XML retry, the body limit, the stall limit and the certificate checks.
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdlib>

namespace {

// Each test drives COnlineRetrieveProc over real sockets against a server on loopback, then checks
// the return value, the status, the decoded text and the message boxes. Most go through Ask(),
// which runs one whole request from Open() to CloseConnection() and leaves its outcome in errors,
// text and status until the next call. The boxes are recorded in a list that Ask() does not clear,
// so they add up over the requests of a test until Clear(). The transport options are shared by
// the whole process: a test changes them between SetUp and TearDown, which both restore the
// defaults.
class OnlineRetrieve : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        GetOnlineTransportOptions() = OnlineTransportOptions();
    }
    void TearDown() override
    {
        // A lowered limit or a caFile of one test would otherwise apply to whatever runs next in
        // this process.
        GetOnlineTransportOptions() = OnlineTransportOptions();
        MessageBoxTestMode::Clear();
    }
    // One request as the clients make it; the boxes shown are in Shown().
    int Ask(FakeOnlineService& service, const std::string& path, bool songSelect, bool get = true, bool secure = false)
    {
        COnlineRetrieveProc retrieve(&buffer, get, secure);
        EXPECT_TRUE(retrieve.Open(service.Host()));
        retrieve.Reset();
        // Emptied first, so that a text found in errors afterwards comes from this request and not
        // from an earlier one of the same test.
        errors.clear();
        const int result = retrieve.Request(path, errors, songSelect);
        // The client object ends with this method, so what the tests look at later is copied out
        // before the connection is closed.
        status = retrieve.statusCode;
        text = retrieve.GetResponseText();
        retrieve.CloseConnection();
        return result;
    }
    // Copies the texts in the recorded order; the tests take back() as the latest box.
    std::vector<wxString> Boxes()
    {
        std::vector<wxString> texts;
        for (const MessageBoxRequest& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }
    // The PEM file serves both as a server's certificate and as the caFile a client trusts.
    // EnsureRemoteCertificate keeps a file that exists already, so a different certificate needs a
    // path of its own. A failure is recorded with EXPECT because ASSERT cannot be used in a
    // function that returns a value; the path is returned in either case.
    std::string Certificate(const char* name, const std::string& host, const std::vector<std::string>& addresses)
    {
        const std::string path = testsupport::MakeTempDir("cert") + "/" + name + ".pem";
        wxString error;
        EXPECT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(path), host, addresses, &error)) << error;
        return path;
    }

    std::vector<uint8_t> buffer;
    wxString errors, text;
    uint32_t status = 0;
};

// No service runs here: the empty name alone has to make Open() fail.
TEST_F(OnlineRetrieve, EmptyServerNameDoesNotOpen)
{
    COnlineRetrieveProc retrieve(&buffer, true, true);
    EXPECT_FALSE(retrieve.Open(wxString()));
}

TEST_F(OnlineRetrieve, SendsMethodPathAndQueryAsGiven)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    service.Answer("/v1/songs/find/", {200, "<ok/>"});
    // The fourth argument is get, so false makes this a POST. The query has to arrive with "%20"
    // still encoded and its parameters in the given order.
    EXPECT_EQ(Ask(service, "/v1/songs/find/?count=100&q=a%20b&start=0", true, false), 1);
    EXPECT_EQ(Ask(service, "/v1/songs/find/?x=1", false, true), 1);
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/songs/find/");
    EXPECT_EQ(requests[0].query, "count=100&q=a%20b&start=0");
    // The parameters of the POST travel in the address, so its body stays empty.
    EXPECT_EQ(requests[0].bodyLength, 0);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(text, "<ok/>");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OnlineRetrieve, MovedAddressesAreFollowedAndABadByteKeepsTheRest)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    service.Answer("/old", {302, "", true, "/new"});
    // "\xE2" opens a three-byte UTF-8 sequence, but the "c" after it cannot continue one. The
    // literal is split there because "c" and "e" are hex digits and would be read as part of the
    // escape.
    service.Answer("/new", {200, "<songs>Gr\xE2" "ce \xC3\xA9t\xC3\xA9</songs>"});
    EXPECT_EQ(Ask(service, "/old", false), 1);
    // The status is that of the last reply, not the 302 that led to it.
    EXPECT_EQ(status, 200u);
    // Only the stray byte is replaced, by U+FFFD (EF BF BD); the valid "é" sequences after it
    // survive.
    EXPECT_EQ(text, wxString::FromUTF8("<songs>Gr\xEF\xBF\xBD""ce été</songs>"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OnlineRetrieve, StatusHandling)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    service.Answer("/401", {401, "secret body"});
    service.Answer("/404", {404, "gone"});
    service.Answer("/token", {400, "x Unknown or previously rejected token"});
    // The same phrase as in "/token", but at the very start of the body. Found at index 2 it
    // suppresses the box, found at index 0 it does not; the result is 1 both times.
    service.Answer("/token0", {400, "Unknown or previously rejected token"});
    service.Answer("/advice", {500, "<error><advice>Check the clock</advice><problem>timestamp</problem></error>"});
    service.Answer("/spaces", {500, "bad%20request%20here"});
    service.Answer("/refused", {400, "a timestamp_refused"});

    // 401: no box, nothing read.
    EXPECT_EQ(Ask(service, "/401", true), 0);
    EXPECT_EQ(status, 401u);
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(Boxes().empty());

    // A 404 depends on the songSelect flag: without it the result is 0 and nothing is shown, with
    // it the result is 1 and a box carries the status and the body.
    EXPECT_EQ(Ask(service, "/404", false), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Ask(service, "/404", true), 1);
    EXPECT_EQ(Boxes().back(), wxString(kSongSelectStatusPrefix) + "404\ngone");

    // The box of the 404 is still in the list and would spoil the counts that follow.
    MessageBoxTestMode::Clear();
    EXPECT_EQ(Ask(service, "/token", false), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(text, "x Unknown or previously rejected token");
    EXPECT_EQ(Ask(service, "/token0", false), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back(), "HTTP Status: 400\nUnknown or previously rejected token");

    // From here on the list is not cleared. Each expected text differs from the one before, so a
    // box that failed to appear would show up as a mismatch with back().
    Ask(service, "/advice", true);
    EXPECT_EQ(Boxes().back(), wxString(kSongSelectStatusPrefix) + "500\nCheck the clock\ntimestamp");
    Ask(service, "/spaces", false);
    EXPECT_EQ(Boxes().back(), "HTTP Status: 500\nbad request here");
    Ask(service, "/refused", false);
    // For this body the box shows a single blank in place of the text.
    EXPECT_EQ(Boxes().back(), "HTTP Status: 400\n ");
}

TEST_F(OnlineRetrieve, XmlWithBareAmpersandsLoadsAfterEscaping)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    service.Answer("/x", {200, "<r><t>Rock & Roll</t></r>"});
    // Ask() is no use here: LoadResponseXml() needs the client that holds the reply, and Ask()
    // destroys its own.
    COnlineRetrieveProc retrieve(&buffer, true, false);
    ASSERT_TRUE(retrieve.Open(service.Host()));
    retrieve.Reset();
    wxString errs;
    ASSERT_EQ(retrieve.Request("/x", errs, false), 1);
    pugi::xml_document document;
    ASSERT_TRUE(retrieve.LoadResponseXml(document));
    EXPECT_STREQ(document.child("r").child("t").text().get(), "Rock & Roll");
    // An ampersand that already begins an entity is escaped as well, so applying this to
    // well-formed XML would change its text.
    EXPECT_EQ(EscapeAmpersands("a&amp;b"), "a&amp;amp;b");
}

TEST_F(OnlineRetrieve, BodyOverTheLimitIsRefused)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    service.Answer("/big", {200, std::string(300000, 'x')});
    // The body is three times this limit. A refusal means result 0, an empty buffer, the limit
    // named in errors and exactly one box.
    GetOnlineTransportOptions().maxBodyBytes = 100000;
    EXPECT_EQ(Ask(service, "/big", false), 0);
    EXPECT_TRUE(buffer.empty());
    EXPECT_NE(errors.Find("larger than 100000 bytes"), wxNOT_FOUND) << errors;
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(OnlineRetrieve, ChunksAreJoinedInOrderAndABrokenBodyIsNoReply)
{
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    std::string body;
    // The numbers 0 to 4999 make 23,890 bytes in which no number repeats, so a piece lost, doubled
    // or out of order changes the text.
    for (int i = 0; i < 5000; ++i)
        body += std::to_string(i) + ",";
    service.Answer("/long", {200, body});
    EXPECT_EQ(Ask(service, "/long", false), 1);
    EXPECT_EQ(text.utf8_string(), body);
    FakeReply broken{200, std::string(20000, 'y')};
    // The reply ends after 9,000 of its 20,000 bytes; what did arrive must not be left in the
    // buffer.
    broken.breakAfter = 9000;
    service.Answer("/broken", broken);
    EXPECT_EQ(Ask(service, "/broken", false), 0);
    EXPECT_TRUE(buffer.empty()) << "a part of a body is no reply";
}

TEST_F(OnlineRetrieve, SilentServerEndsWithinTheStallLimit)
{
    // Accepts connections (the kernel's backlog) but never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one at bind(); getsockname() below reads back
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    GetOnlineTransportOptions().stallTimeoutMs = 1000;
    COnlineRetrieveProc retrieve(&buffer, true, false);
    ASSERT_TRUE(retrieve.Open(wxString::Format("127.0.0.1:%d", ntohs(address.sin_port))));
    const auto start = std::chrono::steady_clock::now();
    wxString errs;
    EXPECT_FALSE(retrieve.SendRequest("/", errs));
    const auto took = std::chrono::steady_clock::now() - start;
    close(listener);
    // A loose bound, ten times the stall limit, so that a busy machine does not fail the test.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(retrieve.asyncError, 0);
    EXPECT_FALSE(errs.empty());
}

TEST_F(OnlineRetrieve, CertificatesAreChecked)
{
    const std::string trusted = Certificate("trusted", "testhost", {"127.0.0.1"});
    // Same host name and address as the first certificate, so only the missing trust in it can
    // cause the refusal.
    const std::string stranger = Certificate("stranger", "testhost", {"127.0.0.1"});
    // A certificate for another host only (the remote server's always names loopback).
    const std::string otherName = testsupport::MakeTempDir("cert") + "/other.pem";
    // Key and certificate are written to separate files and the certificate is then appended to
    // the key, giving one PEM file with both. "-nodes" leaves the key without a passphrase, which
    // nobody could type here.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=elsewhere.invalid"
                                " -addext subjectAltName=DNS:elsewhere.invalid -keyout " + otherName +
                                " -out " + otherName + ".crt 2>/dev/null && cat " + otherName + ".crt >> " + otherName;
    ASSERT_EQ(std::system(command.c_str()), 0);

    struct Case {
        const char* name;
        std::string serverCertificate;
        std::string caFile;
        bool accepted;
    };
    // In the last case the client trusts the very certificate the server presents, so only the
    // check of the host name is left to refuse it.
    const Case cases[] = {
        {"trusted", trusted, trusted, true},
        {"unknown CA", stranger, trusted, false},
        {"wrong host name", otherName, otherName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxTestMode::Clear();
        FakeOnlineService service;
        ASSERT_TRUE(service.Start(c.serverCertificate));
        service.Answer("/v1/songs/find/", {200, "<ok/>"});
        GetOnlineTransportOptions().caFile = c.caFile;
        const int result = Ask(service, "/v1/songs/find/?q=x", false, true, true);
        if (c.accepted) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(service.Requests().size(), 1u);
            continue;
        }
        EXPECT_EQ(result, 0);
        // The refusal comes before the request is sent: the service never sees a path or a query.
        EXPECT_TRUE(service.Requests().empty());
        EXPECT_NE(errors.Find("The secure connection to " + service.Host() + " was refused"), wxNOT_FOUND) << errors;
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(Boxes()[0].StartsWith("The secure connection to " + service.Host())) << Boxes()[0];
    }
}

} // namespace
