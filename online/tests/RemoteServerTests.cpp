// The remote-control server on 127.0.0.1, asked by a real HTTP client over HTTP and
// HTTPS: logins and roles, the answers of each path, and requests that try to reach
// files or break the server.
#include "base/ReaderWriterLock.h"
#include "online/RemoteCertificate.h"
#include "online/RemoteServer.h"
#include "online/ServerModule.h"
#include "platform/CryptoModule.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

wxString TempFolder(const char* prefix)
{
    wxString folder = wxFileName::CreateTempFileName(prefix);
    wxRemoveFile(folder);
    wxMkdir(folder);
    return folder + "/";
}

void WriteFile(const wxString& path, const std::string& bytes)
{
    std::ofstream(path.utf8_string(), std::ios::binary) << bytes;
}

struct Reply {
    long status = 0;
    std::string head;   // the raw status line and headers
    std::string body;
    std::string Header(const std::string& name) const
    {
        std::smatch m;
        if (std::regex_search(head, m, std::regex("\r\n" + name + ": ([^\r]*)\r\n", std::regex::icase)))
            return m[1];
        return "<none>";
    }
};

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct Fired {
    int32_t command, cue, page;
    bool operator==(const Fired&) const = default;
};

class RemoteServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = TempFolder("remote");
        WriteFile(m_folder + "script.xml", "<?xml version=\"1.0\"?><Cantivo_Control/>");
        WriteFile(m_folder + "screen.jpg", "SCREEN");
        WriteFile(m_folder + "stage.jpg", "STAGE");
        WriteFile(m_folder + "9_0.jpg", "PREVIEW 9 0");
        // Something outside the folder that no request may reach.
        WriteFile(m_folder + "../secret.jpg", "SECRET");
        WriteFile(m_folder + "../0_0.jpg", "SECRET");
    }
    void TearDown() override
    {
        m_server.Stop();
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }

    RemoteServerConfig Config(bool presenterOn, const char* presenter, const char* viewer)
    {
        RemoteServerConfig config;
        config.presenterOn = presenterOn;
        // Stored forms differ from the typed passwords, as the hashes do.
        auto stored = [](const char* typed) { return *typed ? wxString("stored:") + typed : wxString(); };
        config.presenterPassword = stored(presenter);
        config.viewerPassword = stored(viewer);
        config.checkPassword = [](const wxString& s, const wxString& typed) {
            return s.empty() ? typed.empty() : s == "stored:" + typed;
        };
        return config;
    }

    RemoteRequestHooks Hooks()
    {
        RemoteRequestHooks hooks;
        hooks.folder = m_folder;
        hooks.scriptLock = &m_scriptLock;
        hooks.screenLock = &m_screenLock;
        hooks.stageLock = &m_stageLock;
        hooks.postFire = [this](int32_t command, int32_t cue, int32_t page) {
            std::lock_guard lock(m_mutex);
            m_fired.push_back({command, cue, page});
        };
        hooks.state = [] { return RemoteState{}; };
        hooks.makePreview = [this](int32_t cue, int32_t page) {
            std::lock_guard lock(m_mutex);
            m_previewsAsked.emplace_back(cue, page);
            if (cue == 7)
                WriteFile(m_folder + wxString::Format("%d_%d.jpg", cue, page), "MADE 7 2");
        };
        hooks.cueTypePicture = [](int type) { return "CUETYPE " + std::to_string(type); };
        return hooks;
    }

    void Start(RemoteServerConfig config, bool ssl = false, int workers = 0)
    {
        RemoteServerOptions options;
        if (workers > 0)
            options.workers = workers;
        options.port = m_port = FreePort();
        options.listenAddress = "127.0.0.1";
        options.ssl = ssl;
        m_ssl = ssl;
        if (ssl) {
            m_certificate = m_folder + "../remote-server.pem";
            wxString error;
            ASSERT_TRUE(EnsureRemoteCertificate(m_certificate, "testhost", {"127.0.0.1"}, &error)) << error;
            options.certificatePath = m_certificate;
        }
        config.ssl = ssl;
        wxString error;
        ASSERT_TRUE(m_server.Start(options, std::move(config), Hooks(), &error)) << error;
    }

    // A request from the source address (127.0.0.1 unless given) on a new connection.
    Reply Ask(const std::string& path, const std::string* body = nullptr, const std::string& cookie = std::string(),
              const char* source = nullptr)
    {
        Reply reply;
        CURL* curl = curl_easy_init();
        if (source)
            curl_easy_setopt(curl, CURLOPT_INTERFACE, (std::string("host!") + source).c_str());
        const std::string url = std::string(m_ssl ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.head);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
        if (m_ssl)
            curl_easy_setopt(curl, CURLOPT_CAINFO, m_certificate.utf8_string().c_str());
        if (body) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        }
        if (!cookie.empty())
            curl_easy_setopt(curl, CURLOPT_COOKIE, ("CantivoSessionID=" + cookie).c_str());
        const CURLcode code = curl_easy_perform(curl);
        EXPECT_EQ(code, CURLE_OK) << curl_easy_strerror(code) << " for " << path;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_easy_cleanup(curl);
        return reply;
    }

    Reply Login(const std::string& target, const std::string& password)
    {
        const std::string form = "REQUEST_DATA=" + target + "&PW=" + password;
        return Ask("/", &form);
    }

    std::string Session(const std::string& password)
    {
        const Reply reply = Login("/state", password);
        std::smatch m;
        if (!std::regex_search(reply.head, m, std::regex("CantivoSessionID=([0-9a-f]{32});")))
            return std::string();
        return m[1];
    }

    std::vector<Fired> TakeFired()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_fired, {});
    }

    wxString m_folder, m_certificate;
    int m_port = 0;
    bool m_ssl = false;
    CReaderWriterLock m_scriptLock, m_screenLock, m_stageLock;
    std::mutex m_mutex;
    std::vector<Fired> m_fired;
    std::vector<std::pair<int, int>> m_previewsAsked;
    CRemoteServer m_server;
};

const std::regex kToken("CantivoSessionID=[0-9a-f]{32}; path=/; HttpOnly; SameSite=Lax");

TEST_F(RemoteServer, LoginMatrix)
{
    struct Case {
        bool presenterOn;
        const char* presenter;
        const char* viewer;
        const char* target;
        const char* typed;
        const char* expect;   // a permission, "302 <location>" or "403"
    };
    const Case cases[] = {
        // The password check.
        {false, "pp", "vv", "PW_CHK", "pp", "Fail"},
        {false, "pp", "pp", "PW_CHK", "pp", "Viewer"},
        {false, "pp", "", "PW_CHK", "pp", "Viewer"},
        {true, "pp", "vv", "PW_CHK", "pp", "Presenter"},
        {true, "pp", "vv", "PW_CHK", "vv", "Viewer"},
        {true, "pp", "vv", "PW_CHK", "xx", "Fail"},
        {true, "pp", "vv", "PW_CHK", "PP", "Fail"},   // case-sensitive
        // Redirects.
        {true, "pp", "vv", "", "pp", "302 /script"},
        {true, "pp", "vv", "/script.xml", "pp", "302 /script.xml"},
        {true, "pp", "vv", "/script.xml", "vv", "302 "},
        {true, "pp", "vv", "/state", "vv", "302 /state"},
        {false, "pp", "", "/stage", "anything", "302 /stage"},
        {false, "pp", "", "", "", "302 "},
        // Refused: no bytes in the old program, 403 now.
        {true, "pp", "vv", "/script", "wrong", "403"},
        {true, "pp", "vv", "/stage", "wrong", "403"},   // an open target needs a role now
        {false, "pp", "vv", "", "pp", "403"},           // presenter access off
        {true, "pp", "vv", "/x\rSet-Cookie:%20a=b", "pp", "403"},
    };
    std::string running;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " / " + c.typed);
        const std::string settings = std::to_string(c.presenterOn) + c.presenter + "/" + c.viewer;
        if (settings != running) {
            m_server.Stop();
            Start(Config(c.presenterOn, c.presenter, c.viewer));
            running = settings;
        }
        const Reply reply = Login(c.target, c.typed);
        const std::string expect = c.expect;
        if (expect == "403") {
            EXPECT_EQ(reply.status, 403);
            EXPECT_EQ(reply.body, "");
            EXPECT_EQ(reply.head.find("Set-Cookie"), std::string::npos);
        } else if (expect.starts_with("302 ")) {
            EXPECT_EQ(reply.status, 302);
            const std::string head = std::regex_replace(reply.head, kToken, "COOKIE");
            EXPECT_EQ(head, "HTTP/1.1 302 Object moved\r\nLocation: " + expect.substr(4) +
                                "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nContent-Type: text/html\r\n"
                                "Set-Cookie: COOKIE\r\nContent-Length: 0\r\n\r\n");
        } else {
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.Header("Content-Type"), "text/xml");
            EXPECT_EQ(reply.body, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Cantivo_Control><Permission>" + expect +
                                      "</Permission></Cantivo_Control>");
        }
    }
}

// Every check is a slow hash: a login costs no more of them than its answer needs.
TEST_F(RemoteServer, ALoginHashesOnlyWhatItsAnswerNeeds)
{
    auto checks = std::make_shared<std::atomic<int>>(0);
    RemoteServerConfig config = Config(true, "pp", "vv");
    config.checkPassword = [checks](const wxString& stored, const wxString& typed) {
        ++*checks;
        return stored == "stored:" + typed;
    };
    Start(std::move(config));
    const struct {
        const char* typed;
        long status;
        int checks;
    } cases[] = {{"pp", 302, 1}, {"vv", 302, 2}, {"xx", 403, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        *checks = 0;
        EXPECT_EQ(Login("/state", c.typed).status, c.status);
        EXPECT_EQ(*checks, c.checks);
    }
}

TEST_F(RemoteServer, EveryPathButTheLoginNeedsASessionAndPresenterPathsAPresenter)
{
    Start(Config(true, "pp", "vv"));
    const std::string presenter = Session("pp");
    const std::string viewer = Session("vv");
    ASSERT_EQ(presenter.size(), 32u);
    ASSERT_EQ(viewer.size(), 32u);
    EXPECT_NE(presenter, viewer);
    const std::string fireForm = "nm=5";
    struct Case {
        const char* path;
        bool post;
        int anyone, asViewer, asPresenter;
    };
    const Case cases[] = {
        {"/state", false, 403, 200, 200},       {"/screen", false, 403, 200, 200},
        {"/stage.jpg", false, 403, 200, 200},   {"/CueType5.jpg", false, 403, 200, 200},
        {"/script.xml", false, 403, 403, 200},  {"/fire", true, 403, 403, 200},
        {"/9_0.jpg", false, 403, 403, 200},     {"/nothing", false, 403, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string* body = c.post ? &fireForm : nullptr;
        EXPECT_EQ(Ask(c.path, body).status, c.anyone);
        EXPECT_EQ(Ask(c.path, body, "0123456789abcdef0123456789abcdef").status, c.anyone);
        EXPECT_EQ(Ask(c.path, body, viewer).status, c.asViewer);
        EXPECT_EQ(Ask(c.path, body, presenter).status, c.asPresenter);
    }
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 5, 0}}));   // only the presenter's
}

TEST_F(RemoteServer, AnswersOfEachPath)
{
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    Reply reply = Ask("/state", nullptr, s);
    EXPECT_EQ(reply.body, "-6_-1:");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.Header("Content-Length"), "6");
    EXPECT_EQ(reply.head, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: Keep-Alive\r\n"
                          "Cache-Control: no-cache\r\nContent-Length: 6\r\n\r\n");

    reply = Ask("/script.xml", nullptr, s);
    EXPECT_EQ(reply.body, "<?xml version=\"1.0\"?><Cantivo_Control/>");
    EXPECT_EQ(reply.Header("Content-Type"), "text/xml");
    reply = Ask("/screenshot", nullptr, s);
    EXPECT_EQ(reply.body, "SCREEN");
    EXPECT_EQ(reply.Header("Content-Type"), "image/jpeg");
    EXPECT_EQ(Ask("/stage", nullptr, s).body, "STAGE");

    reply = Ask("/CueType5.jpg", nullptr, s);
    EXPECT_EQ(reply.body, "CUETYPE 5");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(Ask("/CueType18.jpg", nullptr, s).body, "");
    EXPECT_EQ(Ask("/CueType-1.jpg", nullptr, s).body, "");

    reply = Ask("/9_0.jpg", nullptr, s);
    EXPECT_EQ(reply.body, "PREVIEW 9 0");
    EXPECT_EQ(reply.Header("Content-Type"), "image/jpeg");
    reply = Ask("/7_2.jpg", nullptr, s);
    EXPECT_EQ(reply.body, "MADE 7 2");
    EXPECT_EQ(m_previewsAsked, (std::vector<std::pair<int, int>>{{7, 2}}));

    // A file held by a writer longer than the reader waits: an empty answer of its kind.
    std::thread writer([&] {
        m_screenLock.AcquireWriterLock(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        m_screenLock.ReleaseWriterLock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reply = Ask("/screen", nullptr, s);
    writer.join();
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.Header("Content-Type"), "image/jpeg");
    EXPECT_EQ(reply.Header("Content-Length"), "0");
}

TEST_F(RemoteServer, FireOnlyPostsTheFullCueAndPage)
{
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    const std::pair<const char*, std::vector<Fired>> cases[] = {
        {"nm=12_3", {{0, 12, 3}}},
        {"nm=-1", {{-1, -1, 0}}},
        {"nm=-6", {{-6, -1, 0}}},
        {"nm=-7", {}},
        {"x=1", {{0, 0, 0}}},
        {"nm=_3", {{0, 0, 0}}},
        {"nm=abc", {{0, 0, 0}}},
        {"nm=70000_0", {{0, 70000, 0}}},
        {"nm=99999999999_2", {{0, 2147483647, 2}}},
        {"nm=4_5&other=1", {{0, 4, 5}}},
    };
    for (const auto& [form, expected] : cases) {
        SCOPED_TRACE(form);
        const std::string body = form;
        const Reply reply = Ask("/fire", &body, s);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "");
        EXPECT_EQ(TakeFired(), expected);
    }
}

// A browser posting the login form from a page of its own, as a companion app's page does,
// follows the redirect with a navigation from that page: the session cookie must be one a
// browser sends on it (SameSite Lax; a Strict one it withholds, and "/state" answered 403).
// A page of another site can send the browser to the server with that cookie only by GET,
// without a body: that way "/fire" fires nothing.
TEST_F(RemoteServer, TheSessionCookieGoesAlongOnABrowsersRedirectAfterAFormFromAnotherPage)
{
    for (const bool ssl : {false, true}) {
        SCOPED_TRACE(ssl ? "https" : "http");
        m_server.Stop();
        Start(Config(true, "pp", "vv"), ssl);
        for (const char* password : {"vv", "pp"}) {
            const Reply login = Login("/state", password);
            ASSERT_EQ(login.status, 302);
            std::string cookie = login.Header("Set-Cookie");
            std::transform(cookie.begin(), cookie.end(), cookie.begin(), [](unsigned char c) { return std::tolower(c); });
            std::vector<std::string> attributes;
            for (size_t at = cookie.find("; "); at != std::string::npos; at = cookie.find("; ", at + 2))
                attributes.push_back(cookie.substr(at + 2, cookie.find(';', at + 2) - at - 2));
            std::sort(attributes.begin(), attributes.end());
            std::vector<std::string> expected = {"httponly", "path=/", "samesite=lax"};
            if (ssl)
                expected.push_back("secure");
            EXPECT_EQ(attributes, expected) << cookie;
        }
    }
    const std::string presenter = Session("pp");
    EXPECT_EQ(Ask("/fire", nullptr, presenter).status, 403);   // a GET without a body
    EXPECT_TRUE(TakeFired().empty());
    const std::string form = "nm=3";
    EXPECT_EQ(Ask("/fire", &form, presenter).status, 200);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 3, 0}}));
}

TEST_F(RemoteServer, NoRequestReachesAFileOutsideTheFolder)
{
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    const char* paths[] = {
        "/../secret.jpg",          "/%2e%2e/secret.jpg",         "/..%2fsecret.jpg",
        "/9_0.jpg/../../secret.jpg", "//etc/passwd.jpg",          "/%2Fetc%2Fpasswd.jpg",
        "/screen/../../secret.jpg", "/CueType/../../secret.jpg", "/0_0.jpg",
        "/etc/passwd",             "/script.xml/../../secret.jpg",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const Reply reply = Ask(path, nullptr, s);
        EXPECT_EQ(reply.body.find("SECRET"), std::string::npos);
        EXPECT_EQ(reply.body.find("root:"), std::string::npos);
    }
}

// Raw bytes to the port; the answer's status line, or empty when the connection closed
// without one.
std::string RawExchange(int port, const std::string& request)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return "no connection";
    }
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[256] = {};
    const ssize_t n = recv(s, buffer, sizeof buffer - 1, 0);
    close(s);
    const std::string answer(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return answer.substr(0, answer.find("\r\n"));
}

// Sends the request on a new connection and reads the answer until the server ends the
// connection (or 5 s pass without a byte); whether it ended it.
bool AnswerUntilClosed(int port, const std::string& request, std::string& answer)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return false;
    }
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[512];
    ssize_t n;
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    close(s);
    return n == 0;
}

// True when the server answers 413 and then ends the connection.
bool ClosedAfterReply(int port, const std::string& request, const std::string& status = " 413 ")
{
    std::string answer;
    return AnswerUntilClosed(port, request, answer) && answer.find(status) != std::string::npos;
}

TEST_F(RemoteServer, MalformedAndOversizedRequestsAreRefusedAndTheServerGoesOn)
{
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    const std::string longHeader = "GET /state HTTP/1.1\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n";
    const std::string requests[] = {
        "GARBAGE\r\n\r\n",
        "GET\r\n\r\n",
        "GET /state HTTP/9.9\r\n\r\n",
        "GET /state HTTP/1.1\r\nNo colon here\r\n\r\n",
        "POST /fire HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "POST /fire HTTP/1.1\r\nContent-Length: abc\r\n\r\n",
        "DELETE /state HTTP/1.1\r\nCookie: CantivoSessionID=" + s + "\r\n\r\n",
        longHeader,
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, 40));
        const std::string status = RawExchange(m_port, request);
        EXPECT_TRUE(status.empty() || status.find(" 4") != std::string::npos || status.find(" 5") != std::string::npos)
            << status;
    }
    // A declared body above 8 KB: 413, never read, never fired.
    const std::string big = "nm=5&pad=" + std::string(9000, 'x');
    const Reply reply = Ask("/fire", &big, s);
    EXPECT_EQ(reply.status, 413);
    const std::string chunked = "POST /fire HTTP/1.1\r\nCookie: CantivoSessionID=" + s +
                                "\r\nTransfer-Encoding: chunked\r\n\r\n2400\r\n" + std::string(0x2400, 'x') + "\r\n0\r\n\r\n";
    EXPECT_NE(RawExchange(m_port, chunked).find("413"), std::string::npos);
    // A huge declared body that never comes: answered at once and the connection ends,
    // so no worker sits reading it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ClosedAfterReply(m_port, "POST /fire HTTP/1.1\r\nCookie: CantivoSessionID=" + s +
                                             "\r\nContent-Length: 100000000\r\n\r\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(TakeFired().empty());
    EXPECT_EQ(Ask("/state", nullptr, s).body, "-6_-1:");
}

TEST_F(RemoteServer, RepeatedFailedLoginsAreSlowed)
{
    Start(Config(true, "pp", "vv"));
    for (int i = 0; i < CLoginThrottle::kFreeFailures; ++i)
        EXPECT_EQ(Login("", "wrong").status, 403);
    // Now even the right password is refused for a while ...
    EXPECT_EQ(Login("", "pp").status, 403);
    EXPECT_EQ(Login("PW_CHK", "pp").status, 403);
    // ... until the wait is over; a success forgets the failures.
    m_server.Handler()->Throttle().Age(std::chrono::seconds(2));
    EXPECT_EQ(Login("", "pp").status, 302);
    EXPECT_EQ(Login("", "wrong").status, 403);
    EXPECT_EQ(Login("", "pp").status, 302);
}

// A connection to the server from a loopback address of its own (127.0.0.2 ...), so a
// test can be another host; -1 when it cannot be made.
int ConnectFrom(const char* source, int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// True when the server ends the connection within the time, without a word from us (a
// refusal's few words before the end are read past).
bool ClosedWithin(int s, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[512];
        const ssize_t n = recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
    }
}

// Spins for the time on the calling thread's own clock, as a slow hash would.
void BurnCpu(std::chrono::milliseconds time)
{
    timespec start{}, now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < time.count());
}

// Every byte passes through the gate in front of the server library: a picture of some
// megabytes, over HTTP and HTTPS, with the body of a post on the way in.
TEST_F(RemoteServer, ALargeAnswerPassesTheGateWhole)
{
    std::string picture(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFile(m_folder + "screen.jpg", picture);
    for (const bool ssl : {false, true}) {
        SCOPED_TRACE(ssl ? "https" : "http");
        m_server.Stop();
        Start(Config(true, "pp", ""), ssl);
        const std::string s = Session("pp");
        const Reply reply = Ask("/screen", nullptr, s);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body == picture) << reply.body.size();
        const std::string form = "nm=7_1&pad=" + std::string(8000, 'x');
        EXPECT_EQ(Ask("/fire", &form, s).status, 200);
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 7, 1}}));
    }
    // A client that ends its side once the request is sent still gets the whole answer.
    m_server.Stop();
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    const int client = ConnectFrom("127.0.0.1", m_port);
    ASSERT_GE(client, 0);
    const std::string request = "GET /screen HTTP/1.1\r\nCookie: CantivoSessionID=" + s + "\r\n\r\n";
    send(client, request.data(), request.size(), MSG_NOSIGNAL);
    shutdown(client, SHUT_WR);
    timeval timeout{10, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(client, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    close(client);
    EXPECT_EQ(n, 0);
    const size_t body = answer.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_TRUE(answer.compare(body + 4, std::string::npos, picture) == 0) << answer.size();
}

TEST_F(RemoteServer, ParallelWrongPasswordsAreCheckedOnlyUntilTheLockOut)
{
    auto checks = std::make_shared<std::atomic<int>>(0);
    RemoteServerConfig config = Config(true, "pp", "vv");
    config.checkPassword = [checks](const wxString& stored, const wxString& typed) {
        if (stored == "stored:pp") {
            ++*checks;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return stored == "stored:" + typed;
    };
    Start(std::move(config));
    std::vector<std::thread> guessers;
    std::atomic<int> refused{0};
    for (int i = 0; i < 12; ++i)
        guessers.emplace_back([&] {
            const long status = Login("", "wrong").status;
            if (status == 403 || status == 503)   // 503: over the host's connections
                ++refused;
        });
    for (std::thread& guesser : guessers)
        guesser.join();
    EXPECT_EQ(refused, 12);
    EXPECT_EQ(*checks, CLoginThrottle::kFreeFailures);
    EXPECT_EQ(Login("", "pp").status, 403);   // locked out, unchecked
    EXPECT_EQ(*checks, CLoginThrottle::kFreeFailures);
}

// With no viewer password every login is at least a viewer, so a flood of wrong passwords
// is never locked out. Its host's checks wait on one another, never another host's: the
// right password is checked beside a check of the flood.
TEST_F(RemoteServer, ALoginFloodFromOneHostNeverRefusesAnotherHostsRightPassword)
{
    struct Checks {
        std::atomic<int> flood{0}, right{0}, mostFlood{0}, besideFlood{0};
    };
    auto checks = std::make_shared<Checks>();
    RemoteServerConfig config = Config(true, "pp", "");
    config.checkPassword = [checks](const wxString& stored, const wxString& typed) {
        if (stored.empty())
            return typed.empty();
        std::atomic<int>& mine = typed == "pp" ? checks->right : checks->flood;
        const int running = ++mine;
        if (typed == "pp" && checks->flood > 0)
            ++checks->besideFlood;
        if (typed != "pp")
            checks->mostFlood = std::max(checks->mostFlood.load(), running);
        BurnCpu(std::chrono::milliseconds(40));   // as the slow hash does
        if (typed == "pp" && checks->flood > 0)
            ++checks->besideFlood;
        --mine;
        return stored == "stored:" + typed;
    };
    Start(std::move(config));
    const int probe = ConnectFrom("127.0.0.2", m_port);
    if (probe < 0)
        GTEST_SKIP() << "no second loopback address here";
    close(probe);
    std::atomic<bool> stop{false};
    std::atomic<int> floodChecked{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 16; ++i)
        flood.emplace_back([&] {
            const std::string form = "REQUEST_DATA=/state&PW=wrong";
            while (!stop) {
                if (Ask("/", &form, std::string(), "127.0.0.2").status == 302)
                    ++floodChecked;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int letIn = 0;
    for (int i = 0; i < 16; ++i)
        if (Login("", "pp").status == 302)
            ++letIn;
    stop = true;
    for (std::thread& client : flood)
        client.join();
    EXPECT_EQ(letIn, 16);
    EXPECT_GT(floodChecked, 0);
    EXPECT_EQ(checks->mostFlood, 1);       // one check at a time for the flooding host
    EXPECT_GT(checks->besideFlood, 0);     // and the other host's beside it
}

// The status line of the answer to a request on an open connection.
std::string StatusOn(int s, const std::string& request)
{
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[256] = {};
    const ssize_t n = recv(s, buffer, sizeof buffer - 1, 0);
    const std::string answer(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(RemoteServer, IdleConnectionsCountAgainstTheirHostFromTheAcceptAndEndUnlessTheyBeginInTime)
{
    for (const bool ssl : {false, true}) {
        SCOPED_TRACE(ssl ? "https" : "http");
        m_server.Stop();
        Start(Config(true, "pp", ""), ssl);
        const std::string s = Session("pp");
        // One host opens 400 connections and sends nothing on any of them.
        std::vector<int> idle;
        for (int i = 0; i < 400; ++i) {
            const int socket = ConnectFrom("127.0.0.2", m_port);
            if (socket < 0)
                break;
            idle.push_back(socket);
        }
        if (idle.size() < 400) {
            for (int socket : idle)
                close(socket);
            GTEST_SKIP() << "no second loopback address here, or too few open files";
        }
        // Another host is served at once.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Ask("/state", nullptr, s).body, "-6_-1:");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // All but the host's share are ended at once; that share when no byte has come in time.
        std::vector<int> counted;
        for (int socket : idle)
            if (!ClosedWithin(socket, std::chrono::milliseconds(10)))
                counted.push_back(socket);
        EXPECT_EQ(counted.size(), size_t(CConnectionCounter::kPerAddress));
        int endedLater = 0;
        for (int socket : counted)
            if (ClosedWithin(socket, CRemoteServerGate::kFirstByteWait + std::chrono::milliseconds(1500)))
                ++endedLater;
        for (int socket : idle)
            close(socket);
        EXPECT_EQ(endedLater, CConnectionCounter::kPerAddress);
    }

    // Connections kept open after a request count as well: one more is refused.
    m_server.Stop();
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    const std::string request = "GET /state HTTP/1.1\r\nCookie: CantivoSessionID=" + s + "\r\n\r\n";
    std::vector<int> kept;
    for (int i = 0; i <= CConnectionCounter::kPerAddress; ++i) {
        kept.push_back(ConnectFrom("127.0.0.3", m_port));
        EXPECT_EQ(StatusOn(kept.back(), request).substr(0, 12),
                  i < CConnectionCounter::kPerAddress ? "HTTP/1.1 200" : "HTTP/1.1 503") << i;
    }
    EXPECT_EQ(Ask("/state", nullptr, s).status, 200);   // another host is served
    for (int socket : kept)
        close(socket);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int again = ConnectFrom("127.0.0.3", m_port);
    EXPECT_EQ(StatusOn(again, request).substr(0, 12), "HTTP/1.1 200");
    close(again);
}

// The bytes a browser engine (WebKitGTK 2.50) sent for a login form, captured once: a
// hidden REQUEST_DATA of "/screen.jpg" and the password "Señor & Rey+1 100%" typed in,
// both encoded as browsers encode forms ("%2F", "%C3%B1", "+", "%26", "%2B", "%25").
TEST_F(RemoteServer, ABrowsersFormLoginMatchesItsPasswordAndGoesToTheDecodedPage)
{
    std::ifstream in(std::string(CANTIVO_TEST_DATA) + "/browser-form-login.http", std::ios::binary);
    const std::string post((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(post.find("PW=Se%C3%B1or+%26+Rey%2B1+100%25"), std::string::npos);
    RemoteServerConfig config = Config(true, "", "viewer");
    config.presenterPassword = "stored:" + wxString::FromUTF8("Señor & Rey+1 100%");
    Start(config);

    const int s = ConnectFrom("127.0.0.1", m_port);
    ASSERT_GE(s, 0);
    send(s, post.data(), post.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[1024];
    ssize_t n;
    while (reply.find("\r\n\r\n") == std::string::npos && (n = recv(s, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<size_t>(n));
    close(s);
    EXPECT_EQ(reply.substr(0, 13), "HTTP/1.1 302 ");
    EXPECT_NE(reply.find("\r\nLocation: /screen.jpg\r\n"), std::string::npos) << reply;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(reply, m, std::regex("CantivoSessionID=([0-9a-f]{32})")));
    EXPECT_EQ(Ask("/script.xml", nullptr, m[1]).status, 200);   // a presenter's session
    EXPECT_EQ(Ask("/screen.jpg", nullptr, m[1]).body, "SCREEN");

    // A page decoded to a header's end is refused; a page outside ASCII goes into the
    // location encoded.
    m_server.Stop();
    config.presenterPassword = "stored:a+b%";
    config.viewerPassword = "stored:" + wxString::FromUTF8("für");
    Start(config);
    EXPECT_EQ(Login("", "a%2Bb%25").status, 302);
    EXPECT_EQ(Login("PW_CHK", "a+b%25").body, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Cantivo_Control>"
                                                "<Permission>Fail</Permission></Cantivo_Control>");
    EXPECT_EQ(Login("%2Fa%0D%0ASet-Cookie%3A+x%3D1", "a+b%").status, 403);
    const Reply viewer = Login("%2Fst%C3%A4ge+1", "f%C3%BCr");
    EXPECT_EQ(viewer.status, 302);
    EXPECT_EQ(viewer.Header("Location"), "/st%C3%A4ge%201");
    EXPECT_EQ(Login("", "f\xFCr").status, 302);   // one byte a letter, as an 8-bit client sends it
}

// A form login's fields are read once, as its media type says: a form as browsers encode
// it, where "+" is a blank, and any other body as sent. With the password "Lob+Preis" a
// form that says "Lob Preis" was let in, since the password was also tried as sent.
TEST_F(RemoteServer, AFormLoginIsDecodedOnceAsItsMediaTypeSays)
{
    RemoteServerConfig config = Config(true, "Lob+Preis", "viewer");
    Start(config);
    struct Case {
        const char* contentType;   // nullptr: no such header
        const char* password;      // as it goes into the body
        const char* permission;
    };
    const Case cases[] = {
        {"application/x-www-form-urlencoded", "Lob%2BPreis", "Presenter"},
        {"Application/X-WWW-Form-Urlencoded; charset=UTF-8", "Lob%2BPreis", "Presenter"},
        {"application/x-www-form-urlencoded", "Lob+Preis", "Fail"},   // "Lob Preis"
        {"application/x-www-form-urlencoded", "Lob%20Preis", "Fail"},
        {nullptr, "Lob+Preis", "Presenter"},                          // as typed
        {"text/plain", "Lob+Preis", "Presenter"},
        {nullptr, "Lob%2BPreis", "Fail"},
        {nullptr, "Lob Preis", "Fail"},
    };
    for (const Case& c : cases) {
        const std::string body = std::string("REQUEST_DATA=PW_CHK&PW=") + c.password;
        std::string request = "POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n";
        if (c.contentType)
            request += std::string("Content-Type: ") + c.contentType + "\r\n";
        request += "\r\n" + body;
        std::string reply;
        AnswerUntilClosed(m_port, request, reply);
        EXPECT_NE(reply.find(std::string("<Permission>") + c.permission + "</Permission>"), std::string::npos)
            << (c.contentType ? c.contentType : "(none)") << " " << c.password << "\n" << reply;
    }
}

// kPerAddress connections from each host, each sending the headers of a post declaring
// 8,000 bytes and then its body 25 bytes every quarter second (about 100 bytes a second,
// so only the request's whole time ends them), until Stop or the end.
class SlowBodies {
public:
    SlowBodies(const std::vector<std::string>& hosts, int port, const std::string& session)
        : m_wanted(hosts.size() * CConnectionCounter::kPerAddress)
    {
        for (const std::string& host : hosts)
            for (int i = 0; i < CConnectionCounter::kPerAddress; ++i)
                if (const int socket = ConnectFrom(host.c_str(), port); socket >= 0)
                    m_sockets.push_back(socket);
        if (!Complete())
            return;
        const std::string head = "POST /fire HTTP/1.1\r\nCookie: CantivoSessionID=" + session + "\r\nContent-Length: 8000\r\n\r\n";
        for (int socket : m_sockets)
            send(socket, head.data(), head.size(), MSG_NOSIGNAL);
        m_dribble = std::thread([this] {
            const std::string piece(25, 'x');
            while (!m_stop) {
                for (int socket : m_sockets)
                    send(socket, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
    }
    ~SlowBodies()
    {
        Stop();
        for (int socket : m_sockets)
            close(socket);
    }
    // False when this machine has too few loopback addresses for them.
    bool Complete() const { return m_sockets.size() == m_wanted; }
    const std::vector<int>& Sockets() const { return m_sockets; }
    void Stop()
    {
        m_stop = true;
        if (m_dribble.joinable())
            m_dribble.join();
    }

private:
    size_t m_wanted;
    std::vector<int> m_sockets;
    std::atomic<bool> m_stop{false};
    std::thread m_dribble;
};

// Many hosts send their request's headers and then its body a little at a time, as slowly
// as each request's bounds allow (about 100 bytes a second, so only the whole time ends
// them). With two workers in all, another host is still served at once: a plain HTTP
// request reaches the library only when it is whole. Each slow connection is ended when
// its request's time is up.
TEST_F(RemoteServer, SlowRequestsTakeNoWorkerAndEndWhenTheirTimeIsUp)
{
    Start(Config(true, "pp", ""), false, 2);
    const std::string s = Session("pp");
    SlowBodies slow({"127.0.0.2", "127.0.0.3", "127.0.0.4"}, m_port, s);
    if (!slow.Complete())
        GTEST_SKIP() << "no further loopback addresses here";
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Login("", "pp").status, 302);
        EXPECT_EQ(Ask("/state", nullptr, s).body, "-6_-1:");
    }
    int ended = 0;
    for (int socket : slow.Sockets())
        if (ClosedWithin(socket, CRequestWatch::kRequestTime + std::chrono::seconds(2)))
            ++ended;
    slow.Stop();
    EXPECT_EQ(ended, int(slow.Sockets().size()));
    EXPECT_TRUE(TakeFired().empty());
    EXPECT_EQ(Ask("/state", nullptr, s).status, 200);
}

// 32 hosts of one network each held their 8 connections with bodies sent just fast
// enough, 256 in all, the server's whole limit: every other host got "503". A host of
// another network now gets in, a slow connection of the busiest network making room for
// it, for each of its requests; the busy hosts themselves get no more than they hold.
TEST_F(RemoteServer, AHostThatHoldsNoConnectionGetsInWhenSlowHostsTakeThemAll)
{
    // Both ends of every connection and the gate's joins live in this process.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2048) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2048);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2048)
        GTEST_SKIP() << "too few open files allowed";
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    std::vector<std::string> hosts;
    for (int host = 1; host <= CRemoteServerGate::kMaxConnections / CConnectionCounter::kPerAddress; ++host)
        hosts.push_back("127.0.1." + std::to_string(host));
    SlowBodies slow(hosts, m_port, s);
    if (!slow.Complete())
        GTEST_SKIP() << "no further loopback addresses here";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // every slow one accepted
    // A busy host asks for a ninth, another of the busy network for a first beside them.
    const int ninth = ConnectFrom("127.0.1.1", m_port);
    EXPECT_EQ(StatusOn(ninth, "GET /state HTTP/1.1\r\n\r\n").substr(0, 12), "HTTP/1.1 503");
    close(ninth);
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Login("", "pp").status, 302);
        EXPECT_EQ(Ask("/state", nullptr, s).body, "-6_-1:");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    slow.Stop();
    // The connections ended to make room: reset or closed by the server.
    int ended = 0;
    for (int socket : slow.Sockets()) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
        pollfd p{socket, POLLIN | POLLRDHUP, 0};
        if (error != 0 || (poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))))
            ++ended;
    }
    EXPECT_GE(ended, 1);
    EXPECT_TRUE(TakeFired().empty());
}

TEST_F(RemoteServer, LoginHashingIsRationedAndRunsBelowTheWindowsPriority)
{
    auto checks = std::make_shared<std::atomic<int>>(0);
    auto niceness = std::make_shared<std::atomic<int>>(-100);
    RemoteServerConfig config = Config(true, "pp", "");   // no viewer password: every login is a viewer
    config.checkPassword = [checks, niceness](const wxString& stored, const wxString& typed) {
        if (!stored.empty()) {
            ++*checks;
            *niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            BurnCpu(std::chrono::milliseconds(20));
        }
        return stored.empty() ? typed.empty() : stored == "stored:" + typed;
    };
    Start(std::move(config));
    const int ownNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i)
        clients.emplace_back([&] {
            while (!stop)
                Login("/state", "any");
        });
    // The flood lasts 1.5 s, longer where the machine is so busy that the checks, which run
    // below the window's priority, have not had their turn six times yet.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500) ||
           (*checks <= 5 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    for (std::thread& client : clients)
        client.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each check costs 20 ms of a core: at most half of one core goes to them.
    EXPECT_GT(*checks, 5);
    EXPECT_LE(*checks * 0.020, 0.55 * wall) << *checks << " checks in " << wall << " s";
    if (ownNiceness < 19) {
        EXPECT_GT(*niceness, ownNiceness);
    }
}

TEST_F(RemoteServer, ExpectContinueWithoutABodyIsAnsweredAtOnce)
{
    Start(Config(true, "pp", ""));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ClosedAfterReply(m_port, "POST / HTTP/1.1\r\nContent-Length: 20\r\nExpect: 100-continue\r\n\r\n", " 417 "));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Login("", "pp").status, 302);
}

TEST_F(RemoteServer, SessionsExpireWhenIdle)
{
    Start(Config(true, "pp", ""));
    const std::string s = Session("pp");
    EXPECT_EQ(Ask("/state", nullptr, s).status, 200);
    m_server.Handler()->Sessions().Age(std::chrono::hours(3));
    EXPECT_EQ(Ask("/state", nullptr, s).status, 200);   // use starts the idle time again
    m_server.Handler()->Sessions().Age(std::chrono::hours(5));
    EXPECT_EQ(Ask("/state", nullptr, s).status, 403);
}

TEST_F(RemoteServer, HttpsWithTheCertificateMadeAtFirstStart)
{
    Start(Config(true, "pp", ""), true);
    struct stat info{};
    ASSERT_EQ(stat(m_certificate.utf8_string().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(m_certificate.utf8_string());
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(pem.find("BEGIN PRIVATE KEY"), std::string::npos);
    EXPECT_NE(pem.find("BEGIN CERTIFICATE"), std::string::npos);

    const Reply login = Login("", "pp");
    EXPECT_EQ(login.status, 302);
    EXPECT_NE(login.head.find("; HttpOnly; SameSite=Lax; Secure\r\n"), std::string::npos);
    const std::string s = Session("pp");
    EXPECT_EQ(Ask("/state", nullptr, s).body, "-6_-1:");

    // A second start keeps the certificate.
    m_server.Stop();
    ASSERT_TRUE(EnsureRemoteCertificate(m_certificate, "otherhost", {}));
    std::ifstream again(m_certificate.utf8_string());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), pem);
}

TEST_F(RemoteServer, ItsLibrariesAreMappedOnlyWhenItStarts)
{
    const auto mapped = [](const char* library) {
        std::ifstream maps("/proc/self/maps");
        const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        return text.find(library) != std::string::npos;
    };
    // Each test runs in a process of its own.
    EXPECT_FALSE(IsServerModuleLoaded());
    EXPECT_FALSE(IsCryptoModuleLoaded());
    for (const char* library : {"libcantivo_server", "libcivetweb", "sslshim/libssl.so", "libcantivo_crypto"})
        EXPECT_FALSE(mapped(library)) << library;
    Start(Config(true, "pp", ""), true);
    EXPECT_TRUE(IsServerModuleLoaded());
    EXPECT_TRUE(IsCryptoModuleLoaded());   // for the certificate
    for (const char* library : {"libcantivo_server", "libcivetweb", "sslshim/libssl.so", "libcantivo_crypto"})
        EXPECT_TRUE(mapped(library)) << library;
    EXPECT_EQ(Login("", "pp").status, 302);
}

TEST_F(RemoteServer, APortInUseFailsWithAReason)
{
    Start(Config(false, "", ""));
    CRemoteServer second;
    RemoteServerOptions options;
    options.port = m_port;
    options.listenAddress = "127.0.0.1";
    wxString error;
    EXPECT_FALSE(second.Start(options, Config(false, "", ""), Hooks(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(second.IsRunning());
}

TEST(RemoteServerOptions, PortAndCertificateOfTheSettings)
{
    RemoteServerOptions options;
    options.port = 8080;
    options.ssl = true;
    options.certificatePath = "/home/u/.config/cert.pem";
    const std::vector<std::string> list = RemoteServerOptionList(options);
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0], "listening_ports");
    EXPECT_EQ(list[1], "8080s");
    const auto at = std::find(list.begin(), list.end(), "ssl_certificate");
    ASSERT_NE(at, list.end());
    EXPECT_EQ(*(at + 1), "/home/u/.config/cert.pem");
}

// The bytes of one connection as the gate watches them: each step is bytes that come
// (or the library speaking) at a time from the start, and whether the request they
// belong to is still within its bounds.
TEST(RemoteRequestWatch, RequestsAreBoundedByAWholeTimeAndALeastRate)
{
    using namespace std::chrono_literals;
    struct Step {
        std::chrono::milliseconds at;
        std::string bytes;   // empty: the library speaks
        bool ok = true;
    };
    struct Case {
        const char* what;
        bool framed;
        std::vector<Step> steps;
        bool whole;          // the first request counts as whole at the end
        std::chrono::milliseconds expiredAt{0};   // when given, expired by then without a byte
    };
    const std::string slowHead = "POST /fire HTTP/1.1\r\nContent-Length: 8000\r\n\r\n";
    const std::string get = "GET /state HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string form = "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n";
    std::vector<Step> steady;   // 200 bytes a second: only the whole time ends it
    steady.push_back({0ms, slowHead});
    for (int second = 1; second <= 10; ++second)
        steady.push_back({second * 1000ms, std::string(200, 'x')});
    steady.push_back({10500ms, "x", false});
    const Case cases[] = {
        {"a request at once", true, {{0ms, get}}, true},
        {"a body in pieces, in time", true, {{0ms, form}, {1000ms, "12345"}, {1900ms, "67890"}}, true},
        {"a request after a long keep-alive pause", true, {{0ms, get}, {60000ms, get}}, true},
        {"two requests in one piece, then a third begun", true, {{0ms, get + get + "GET /st"}}, true, 4000ms},
        {"a body a byte every 2.5 s", true, {{0ms, slowHead}, {2500ms, "x"}, {5000ms, "x", false}}, false},
        {"a silent body", true, {{0ms, slowHead}}, false, 3500ms},
        {"headers a byte every 2.5 s", true, {{0ms, "GET /state HTTP/1.1\r\nHost: x\r\nCookie: a=b\r\n"}, {2500ms, "X"}, {5000ms, "X", false}}, false},
        {"a steady body past the whole time", true, steady, false},
        {"headers at a steady pace past their time", true,
         {{0ms, "GET /state HTTP/1.1\r\n"}, {1000ms, std::string(200, 'h')}, {2000ms, std::string(200, 'h')},
          {3000ms, std::string(200, 'h')}, {3500ms, "h", false}}, false},
        {"headers that stop", true, {{0ms, "GET /state HTTP/1.1\r\nHost: x\r\nCookie: " + std::string(200, 'c')}}, false, 3100ms},
        {"the last byte of a body too late", true, {{0ms, form}, {1000ms, "123456789"}, {10100ms, "0", false}}, false},
        {"a body that pauses too long", true, {{0ms, slowHead}, {100ms, std::string(4000, 'x')}, {3700ms, "x", false}}, false,
         3200ms},
        {"bytes that are not HTTP are not framed", true, {{0ms, "\x16\x03\x01\x00\xa5\x01"}}, true},
        {"a chunked body is not framed", true, {{0ms, "POST /fire HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"}}, true},
        {"an Expect is not framed", true, {{0ms, "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"}}, true},
        {"a body above the limit is not framed", true, {{0ms, "POST / HTTP/1.1\r\nContent-Length: 9000\r\n\r\n"}}, true},
        {"two lengths are not framed", true, {{0ms, "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"}}, true},
        {"headers past the library's limit are not framed", true, {{0ms, "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a')}}, true},
        {"TLS: runs end when the library speaks", false, {{0ms, std::string(500, 't')}, {100ms, ""}, {20000ms, std::string(30, 't')},
                                                           {25000ms, "t", false}}, true},
        {"TLS: a long wait for the answer", false, {{0ms, std::string(500, 't')}}, true, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRequestWatch watch(c.framed);
        const auto start = CRequestWatch::Clock::now();
        for (const Step& step : c.steps) {
            if (step.bytes.empty())
                watch.LibrarySpoke();
            else
                EXPECT_EQ(watch.ClientBytes(step.bytes.data(), step.bytes.size(), start + step.at), step.ok)
                    << "at " << step.at.count() << " ms";
        }
        EXPECT_EQ(watch.FirstRequestWhole(), c.whole);
        const auto last = c.steps.back().at;
        if (c.steps.back().ok) {
            EXPECT_FALSE(watch.Expired(start + last + 1ms));
        }
        if (c.expiredAt > 0ms) {
            EXPECT_TRUE(watch.Expired(start + c.expiredAt));
        } else if (c.steps.back().ok) {
            EXPECT_FALSE(watch.Expired(start + last + 60s)) << "a whole request, or one waiting for its answer";
        }
    }
}

// Workers go first come, first served until three quarters of them are taken; the last
// quarter goes only to hosts that hold none.
TEST(RemoteServerGateWorkers, TheLastQuarterIsKeptForHostsThatHoldNone)
{
    struct Case {
        int joined, heldByHost, workers;
        bool may;
    };
    const Case cases[] = {
        {0, 0, 128, true},    {95, 8, 128, true},  {96, 1, 128, false}, {96, 0, 128, true},
        {127, 0, 128, true},  {128, 0, 128, false}, {1, 1, 2, true},    {2, 0, 2, false},
        {0, 0, 1, true},      {5, 5, 8, true},      {6, 5, 8, false},    {7, 0, 8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRemoteServerGate::MayTakeWorker(c.joined, c.heldByHost, c.workers), c.may)
            << c.joined << " taken, " << c.heldByHost << " by the host, " << c.workers << " in all";
}

TEST(RemoteForms, FieldsNumbersAndCookies)
{
    EXPECT_EQ(GetUrlParamA("REQUEST_DATA=/state&PW=a%20b", "PW"), "a%20b");
    using namespace std::string_view_literals;
    const std::pair<std::string_view, std::string_view> values[] = {
        {"a+b", "a b"},         {"%2Fscreen.jpg", "/screen.jpg"}, {"Se%C3%b1or", "Se\xC3\xB1or"}, {"100%25", "100%"},
        {"%26%3D%2B", "&=+"},   {"50%", "50%"},                   {"%4", "%4"},                  {"%zz%4g", "%zz%4g"},
        {"", ""},               {"%00x", "\0x"sv},
    };
    for (const auto& [sent, meant] : values)
        EXPECT_EQ(DecodeFormValue(sent), meant) << sent;
    EXPECT_EQ(GetFormField("REQUEST_DATA=%2Fstate&PW=a+b", "REQUEST_DATA"), "/state");
    EXPECT_EQ(TypedText("f\xC3\xBCr"), wxString::FromUTF8("für"));
    EXPECT_EQ(TypedText("f\xFCr"), wxString::FromUTF8("für"));
    EXPECT_EQ(GetUrlParamA("REQUEST_DATA=/state&PW=", "PW"), "");
    EXPECT_EQ(GetUrlParamA("XPW=1&PW=2", "PW"), "1");   // the first occurrence, as before
    EXPECT_EQ(LeadingNumber("  -12abc"), -12);
    EXPECT_EQ(LeadingNumber("+7"), 7);
    EXPECT_EQ(LeadingNumber("-99999999999"), INT32_MIN);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(SessionFromCookie("a=b; CantivoSessionID=abc; c=d"), "abc");
    EXPECT_EQ(SessionFromCookie("XCantivoSessionID=abc"), "");
    EXPECT_EQ(SessionFromCookie("CantivoSessionID=abc"), "abc");
}

} // namespace
