#include "online/RemoteRequests.h"

#include "base/ReaderWriterLock.h"
#include "platform/AtomicFile.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kReadLockMs = 1000;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

wxString FromBytes(const std::string& bytes)
{
    return wxString::From8BitData(bytes.data(), bytes.size());
}

// A redirect target goes into a header line: nothing that could end the line or the header.
bool IsHeaderSafe(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7F;
    });
}

// A page's path as a header's location: blanks and bytes outside ASCII (the decoded
// form's UTF-8) written as %XX, so the browser asks for the very page it was given.
std::string LocationOf(std::string_view page)
{
    std::string location;
    for (const char c : page) {
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ' || u >= 0x80) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            location += escaped;
        } else {
            location += c;
        }
    }
    return location;
}

} // namespace

// ---------------------------------------------------------------- form fields

std::string GetUrlParamA(std::string_view text, std::string_view name)
{
    const std::string key = std::string(name) + "=";
    const size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::string();
    const size_t start = at + key.size();
    const size_t end = text.find('&', start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string DecodeFormValue(std::string_view value)
{
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string decoded;
    decoded.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < value.size() && hex(value[i + 1]) >= 0 && hex(value[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(value[i + 1]) * 16 + hex(value[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::string GetFormField(std::string_view text, std::string_view name)
{
    return DecodeFormValue(GetUrlParamA(text, name));
}

bool IsFormMediaType(std::string_view contentType)
{
    // The type before any parameter ("; charset=UTF-8"), blanks around it and case aside.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    static constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    return type.size() == kForm.size() &&
           std::equal(type.begin(), type.end(), kForm.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

wxString TypedText(std::string_view bytes)
{
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!utf8.empty() || bytes.empty())
        return utf8;
    return FromBytes(std::string(bytes));
}

int32_t LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

CuePage ParseCuePage(std::string_view text)
{
    CuePage result;
    result.cue = LeadingNumber(text);
    const size_t underscore = text.find('_');
    if (underscore != std::string_view::npos && underscore > 0)
        result.page = LeadingNumber(text.substr(underscore + 1));
    return result;
}

// ---------------------------------------------------------------- sessions

CRemoteSessions::CRemoteSessions(std::chrono::seconds idleLimit) : m_idleLimit(idleLimit) {}

std::string CRemoteSessions::Open(RemoteRole role)
{
    unsigned char random[16];
    size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n <= 0)
            return std::string();
        got += static_cast<size_t>(n);
    }
    std::string token;
    char hex[3];
    for (unsigned char byte : random) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now() + m_offset;
    // Forget the expired ones now and then, so the table stays small.
    std::erase_if(m_sessions, [&](const auto& entry) { return now - entry.second.lastUse > m_idleLimit; });
    m_sessions[token] = Session{role, now};
    return token;
}

RemoteRole CRemoteSessions::Find(std::string_view token)
{
    if (token.empty())
        return RemoteRole::None;
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return RemoteRole::None;
    const auto now = Clock::now() + m_offset;
    if (now - it->second.lastUse > m_idleLimit) {
        m_sessions.erase(it);
        return RemoteRole::None;
    }
    it->second.lastUse = now;
    return it->second.role;
}

void CRemoteSessions::Age(std::chrono::seconds by)
{
    std::lock_guard lock(m_mutex);
    m_offset += by;
}

bool CLoginThrottle::IsRefused(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(address);
    return it != m_entries.end() && Clock::now() + m_offset < it->second.until;
}

bool CLoginThrottle::MayGo(const std::string& address, Clock::time_point now) const
{
    const auto it = m_entries.find(address);
    if (it == m_entries.end())
        return true;
    const Entry& entry = it->second;
    return !entry.checking && now >= entry.nextCheck && now + m_offset >= entry.until;
}

void CLoginThrottle::Forget(Clock::time_point now)
{
    // Addresses with nothing to remember any more; a flood of addresses starts over
    // rather than grows.
    const bool tooMany = m_entries.size() > 4096;
    std::erase_if(m_entries, [&](const auto& item) {
        const Entry& entry = item.second;
        return !entry.checking && (tooMany || (entry.failures == 0 && now >= entry.nextCheck));
    });
}

bool CLoginThrottle::BeginCheck(const std::string& address)
{
    std::unique_lock lock(m_mutex);
    const Clock::time_point giveUp = Clock::now() + kTurnWait;
    const uint64_t ticket = m_nextTicket++;
    m_waiting.emplace(ticket, address);
    const auto leave = [&](bool started) {
        m_waiting.erase(ticket);
        // The turn may now belong to an attempt that waited behind this one.
        m_turn.notify_all();
        return started;
    };
    for (;;) {
        const Clock::time_point now = Clock::now();
        const auto it = m_entries.find(address);
        if (it != m_entries.end() && now + m_offset < it->second.until)
            return leave(false);
        bool go = m_checking < kChecksAtOnce && MayGo(address, now);
        // An older attempt that may go goes first.
        for (auto w = m_waiting.begin(); go && w->first != ticket; ++w)
            if (MayGo(w->second, now))
                go = false;
        if (go)
            break;
        if (now >= giveUp)
            return leave(false);
        Clock::time_point wake = giveUp;
        if (it != m_entries.end() && it->second.nextCheck > now)
            wake = std::min(wake, it->second.nextCheck);
        m_turn.wait_until(lock, wake);
    }
    m_waiting.erase(ticket);
    const Clock::time_point now = Clock::now();
    Forget(now);
    Entry& entry = m_entries[address];
    entry.checking = true;
    ++m_checking;
    entry.checkStarted = now;
    ++entry.failures;
    if (entry.failures >= kFreeFailures) {
        const int doublings = std::min(entry.failures - kFreeFailures, 6);
        entry.until = now + m_offset + std::chrono::seconds(1) * (1 << doublings);
    }
    lock.unlock();
    m_turn.notify_all();   // another address may have its turn beside this one
    return true;
}

void CLoginThrottle::EndCheck(const std::string& address, bool succeeded)
{
    {
        std::lock_guard lock(m_mutex);
        --m_checking;
        const auto it = m_entries.find(address);
        if (it != m_entries.end()) {
            Entry& entry = it->second;
            entry.checking = false;
            const Clock::time_point now = Clock::now();
            entry.nextCheck = now + (now - entry.checkStarted);
            if (succeeded) {
                entry.failures = 0;
                entry.until = {};
            }
        }
    }
    m_turn.notify_all();
}

void CLoginThrottle::Age(std::chrono::milliseconds by)
{
    std::lock_guard lock(m_mutex);
    m_offset += by;
}

bool CConnectionCounter::Enter(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    int& open = m_open[address];
    if (open >= kPerAddress)
        return false;
    ++open;
    return true;
}

void CConnectionCounter::Leave(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(address);
    if (it != m_open.end() && --it->second <= 0)
        m_open.erase(it);
}

std::string SessionFromCookie(std::string_view cookie)
{
    static constexpr std::string_view kName = "CantivoSessionID=";
    size_t at = 0;
    while ((at = cookie.find(kName, at)) != std::string_view::npos) {
        if (at == 0 || cookie[at - 1] == ' ' || cookie[at - 1] == ';') {
            const size_t start = at + kName.size();
            const size_t end = cookie.find(';', start);
            std::string_view value = cookie.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            return std::string(value);
        }
        at += kName.size();
    }
    return std::string();
}

// ---------------------------------------------------------------- replies

std::string MakeRemoteReply(int kind, std::string_view body)
{
    static constexpr const char* kTypes[] = {"image/jpeg\r\n", "text/html\r\n", "text/xml\r\n"};
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: ";
    reply += kTypes[kind >= 0 && kind <= 2 ? kind : 1];
    reply += "Connection: Keep-Alive\r\nCache-Control: no-cache\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply += body;
    return reply;
}

std::string MakeForbiddenReply()
{
    return "HTTP/1.1 403 Forbidden\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nContent-Length: 0\r\n\r\n";
}

// ---------------------------------------------------------------- the handler

CRemoteRequestHandler::CRemoteRequestHandler(RemoteServerConfig config, RemoteRequestHooks hooks)
    : m_config(std::move(config)), m_hooks(std::move(hooks))
{
}

std::string CRemoteRequestHandler::HandleRemoteRequest(const RemoteRequest& request)
{
    if (request.method != "GET" && request.method != "POST")
        return MakeForbiddenReply();
    if (request.uri == "/")
        return HandleLogin(request);
    const RemoteRole role = m_sessions.Find(SessionFromCookie(request.cookie));
    if (role == RemoteRole::None)
        return MakeForbiddenReply();
    int kind = ReplyPage;
    const std::optional<std::string> body = ServeRemoteGet(request, role, kind);
    if (!body)
        return MakeForbiddenReply();
    return MakeRemoteReply(kind, *body);
}

std::string CRemoteRequestHandler::HandleLogin(const RemoteRequest& request)
{
    // The body is read as its media type says, once: a form as browsers encode it ("+" a
    // blank, %XX a byte), anything else as sent, as the program this replaces read it. A
    // password is never tried both ways: "a+b" would let "a b" in as well.
    const bool encoded = IsFormMediaType(request.contentType);
    const auto field = [&](std::string_view name) {
        return encoded ? GetFormField(request.body, name) : GetUrlParamA(request.body, name);
    };
    const std::string target = field("REQUEST_DATA");
    const wxString typed = TypedText(field("PW"));
    if (!m_throttle.BeginCheck(request.address))
        return MakeForbiddenReply();
    const auto matches = [&](const wxString& stored) {
        return m_config.checkPassword ? m_config.checkPassword(stored, typed) : stored == typed;
    };
    const bool presenter = m_config.presenterOn && !m_config.presenterPassword.empty() && matches(m_config.presenterPassword);
    // Each check is a slow hash on purpose: a presenter's login is not hashed again for
    // the viewer's password, which changes nothing for a presenter.
    const bool viewerMatch = !presenter && matches(m_config.viewerPassword);
    const bool viewer = viewerMatch || m_config.viewerPassword.empty();
    const RemoteRole role = presenter ? RemoteRole::Presenter : viewer ? RemoteRole::Viewer : RemoteRole::None;
    m_throttle.EndCheck(request.address, role != RemoteRole::None);

    if (target == "PW_CHK") {
        const char* permission = presenter ? "Presenter" : viewer ? "Viewer" : "Fail";
        return MakeRemoteReply(ReplyXml, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><Cantivo_Control><Permission>") +
                                             permission + "</Permission></Cantivo_Control>");
    }
    if (role == RemoteRole::None || !IsHeaderSafe(target))
        return MakeForbiddenReply();
    std::string location = LocationOf(target);
    if (target.empty() && presenter)
        location = "/script";
    else if (viewerMatch && !presenter && target == "/script.xml")
        location.clear();
    const std::string token = m_sessions.Open(role);
    if (token.empty())
        return MakeForbiddenReply();
    // Lax, not Strict: a browser posting the login form from another page (a companion
    // app's) follows the redirect with a navigation from that page, and sends a Strict
    // cookie on none of it. Lax cookies go along on such navigations only by GET, which
    // is why "/fire" is not carried out for a GET without a body.
    std::string reply = "HTTP/1.1 302 Object moved\r\nLocation: " + location +
                        "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nContent-Type: text/html\r\n"
                        "Set-Cookie: CantivoSessionID=" + token + "; path=/; HttpOnly; SameSite=Lax";
    if (m_config.ssl)
        reply += "; Secure";
    // Without a length a kept-alive client would wait for a body until the connection ends.
    reply += "\r\nContent-Length: 0\r\n\r\n";
    return reply;
}

std::string CRemoteRequestHandler::ReadLocked(CReaderWriterLock* lock, const wxString& name)
{
    std::string bytes;
    if (!lock || m_hooks.folder.empty())
        return bytes;
    CReaderLockScope scope(*lock, kReadLockMs);
    if (scope.IsHeld() && !ReadWholeFile(m_hooks.folder + name, bytes))
        bytes.clear();
    return bytes;
}

std::optional<std::string> CRemoteRequestHandler::ServeRemoteGet(const RemoteRequest& request, RemoteRole role, int& kind)
{
    const std::string& uri = request.uri;
    const bool presenter = role == RemoteRole::Presenter;
    if (uri == "/script.xml") {
        if (!presenter)
            return std::nullopt;
        kind = ReplyXml;
        return ReadLocked(m_hooks.scriptLock, wxS("script.xml"));
    }
    if (uri == "/fire") {
        // A page of another site can send the browser here with its session cookie only by
        // a plain GET, which never has a body: such a request fires nothing.
        if (!presenter || (request.method == "GET" && request.body.empty()))
            return std::nullopt;
        const std::string field = GetFormField(request.body, "nm");
        const CuePage target = ParseCuePage(field);
        if (m_hooks.postFire) {
            if (target.cue < 0) {
                if (target.cue >= -6)   // the commands; other negative numbers name nothing
                    m_hooks.postFire(target.cue, -1, 0);
            } else
                m_hooks.postFire(0, target.cue, target.page);
        }
        kind = ReplyPage;
        return std::string();
    }
    if (uri == "/state") {
        const RemoteState state = m_hooks.state ? m_hooks.state() : RemoteState{};
        kind = ReplyPage;
        return std::to_string(state.cue) + "_" + std::to_string(state.page) + ":" + state.stamp;
    }
    if (StartsWith(uri, "/screen")) {
        kind = ReplyPicture;
        return ReadLocked(m_hooks.screenLock, wxS("screen.jpg"));
    }
    if (StartsWith(uri, "/stage")) {
        kind = ReplyPicture;
        return ReadLocked(m_hooks.stageLock, wxS("stage.jpg"));
    }
    if (!EndsWith(uri, ".jpg")) {
        kind = ReplyPage;
        return std::string();
    }
    if (StartsWith(uri, "/CueType")) {
        const int32_t type = LeadingNumber(std::string_view(uri).substr(8));
        kind = ReplyPage;
        if (type < 0 || type > 17 || !m_hooks.cueTypePicture)
            return std::string();
        return m_hooks.cueTypePicture(type);
    }
    // A cue preview: two numbers, never a name taken from the request.
    if (!presenter)
        return std::nullopt;
    CuePage preview;
    preview.cue = LeadingNumber(std::string_view(uri).substr(1));
    if (const size_t underscore = uri.find('_'); underscore != std::string::npos && underscore > 0)
        preview.page = LeadingNumber(std::string_view(uri).substr(underscore + 1));
    kind = ReplyPicture;
    if (preview.cue < 0 || preview.page < 0 || m_hooks.folder.empty())
        return std::string();
    const wxString name = wxString::Format("%d_%d.jpg", preview.cue, preview.page);
    // Asked for before the read lock is taken: the user-interface thread that makes it
    // may need the writer side meanwhile.
    if (!wxFileExists(m_hooks.folder + name) && m_hooks.makePreview)
        m_hooks.makePreview(preview.cue, preview.page);
    return ReadLocked(m_hooks.scriptLock, name);
}
