// Requests to the remote-control web server as its request handler takes them from the
// server library (method, path, query, form body, cookie, address): a login whose form
// body is the input's, then a request with its session or the input's own cookie. Every
// answer is one well-formed reply whose head holds no line the input made up; a cue is
// fired only for a presenter's session, never by a plain GET without a body; the form and
// cookie readers agree with the handler. An input of parts (fuzz/FuzzTarget.h) names them
// ("login", "method", "uri", "query", "body", "cookie", "address"); any other input is
// the login's body and the request's body at once.
#include "base/ReaderWriterLock.h"
#include "fuzz/FuzzTarget.h"
#include "online/RemoteRequests.h"

#include <wx/init.h>

#include <string>
#include <vector>

namespace {

using fuzztarget::Finding;

struct Fired {
    int32_t command, cue, page;
};

// The head of a reply: "HTTP/1.1 " first, lines ended by CR LF and nothing else, then
// the blank line; a stated length is the body's.
void CheckReply(const std::string& reply)
{
    if (reply.rfind("HTTP/1.1 ", 0) != 0)
        Finding("a reply does not begin with its status line");
    const size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        Finding("a reply has no end of its head");
    const std::string head = reply.substr(0, end + 2);
    for (size_t at = 0; at < head.size();) {
        const size_t lineEnd = head.find("\r\n", at);
        const std::string line = head.substr(at, lineEnd - at);
        for (char c : line)
            if (c == '\r' || c == '\n' || c == '\0')
                Finding("a reply's head holds a line break or a zero inside a line");
        at = lineEnd + 2;
    }
    const std::string body = reply.substr(end + 4);
    const size_t length = head.find("Content-Length: ");
    if (length != std::string::npos) {
        const size_t value = length + 16;
        if (std::stoul(head.substr(value, head.find("\r\n", value) - value)) != body.size())
            Finding("a reply's length is not its body's");
    }
}

std::string CookieOf(const std::string& reply)
{
    const size_t at = reply.find("CantivoSessionID=");
    if (at == std::string::npos)
        return {};
    return reply.substr(at, reply.find(';', at) - at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static CReaderWriterLock scriptLock, screenLock, stageLock;
    static const wxString folder = [] {
        const auto made = fuzztarget::FreshFolder("remote");
        fuzztarget::WriteFile(made / "script.xml", "<Cantivo_Document/>");
        fuzztarget::WriteFile(made / "screen.jpg", "screen");
        fuzztarget::WriteFile(made / "3_1.jpg", "preview");
        return wxString::FromUTF8(made.string() + "/");
    }();
    using namespace fuzztarget;
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    std::vector<Part> parts = SplitParts(data, size);
    const bool named = !parts.empty();
    const auto part = [&](const char* name, std::string_view otherwise) {
        return named ? PartBytes(parts, name) : std::string(otherwise);
    };

    RemoteServerConfig config;
    config.presenterOn = true;
    config.presenterPassword = "present";
    config.viewerPassword = "view";
    config.checkPassword = [](const wxString& stored, const wxString& typed) { return stored == typed; };
    std::vector<Fired> fired;
    RemoteRequestHooks hooks;
    hooks.folder = folder;
    hooks.scriptLock = &scriptLock;
    hooks.screenLock = &screenLock;
    hooks.stageLock = &stageLock;
    hooks.postFire = [&](int32_t command, int32_t cue, int32_t page) { fired.push_back({command, cue, page}); };
    hooks.state = [] { return RemoteState{12, 1, "stamp"}; };
    hooks.makePreview = [](int32_t, int32_t) {};
    hooks.cueTypePicture = [](int type) { return std::string(size_t(type) + 1, 'j'); };
    CRemoteRequestHandler handler(config, hooks);

    RemoteRequest login;
    login.method = "POST";
    login.uri = "/";
    login.body = part("login", whole);
    login.address = part("address", "127.0.0.1");
    const std::string loginReply = handler.HandleRemoteRequest(login);
    CheckReply(loginReply);
    const std::string cookie = named && !PartBytes(parts, "cookie").empty() ? PartBytes(parts, "cookie") : CookieOf(loginReply);
    const RemoteRole role = handler.Sessions().Find(SessionFromCookie(cookie));

    RemoteRequest request;
    request.method = part("method", "POST");
    request.uri = part("uri", "/fire");
    request.query = part("query", "");
    request.body = part("body", whole);
    request.cookie = cookie;
    request.address = login.address;
    CheckReply(handler.HandleRemoteRequest(request));
    // A page of another site can send a browser to "/fire" with its cookie only by a plain
    // GET without a body: such a request fires nothing.
    if (!fired.empty() && (role != RemoteRole::Presenter || (request.method == "GET" && request.body.empty())))
        Finding("a cue was fired without a presenter's request");
    if (fired.size() > 1)
        Finding("one request fired more than once");

    // The readers of the fields, as the handler uses them.
    const CuePage cuePage = ParseCuePage(request.body);
    if (cuePage.cue != LeadingNumber(request.body))
        Finding("a cue field's number is not its leading number");
    const std::string session = SessionFromCookie(cookie);
    if (session.find(';') != std::string::npos)
        Finding("a session token runs past its cookie");
    (void)GetUrlParamA(request.body, "nm");
    (void)GetUrlParamA(request.query, "PW");
    return 0;
}
