// The answers of the remote-control web server: the login of a remote client with the
// presenter or viewer password, the script as XML, firing a cue, the live state, the
// output and stage snapshots, cue previews and the cue-type pictures. This part knows
// nothing of the server library: a request comes in as its parts and the reply goes
// out as the exact bytes to send, so it can be checked byte for byte.
//
// Unlike the program this replaces, every path but the login needs a session: the login
// hands out a random session token in the cookie, and the role it was given decides
// what the client may ask for. No part of a request ever becomes a file path.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class CReaderWriterLock;

// ---------------------------------------------------------------- form fields

// The text after the first "<name>=" up to the next "&" or the end; empty when the
// name does not occur. No percent-decoding.
std::string GetUrlParamA(std::string_view text, std::string_view name);

// A form field's or query parameter's value as browsers encode it
// (application/x-www-form-urlencoded): "+" stands for a blank and "%XX" for the byte XX;
// a "%" not followed by two hexadecimal digits stays as it is. The bytes are the
// browser's (UTF-8 from our pages).
std::string DecodeFormValue(std::string_view value);
// GetUrlParamA's value, decoded.
std::string GetFormField(std::string_view text, std::string_view name);
// Whether a "Content-Type" names a form as browsers encode it, whose fields are decoded.
bool IsFormMediaType(std::string_view contentType);
// Text a client typed, from its bytes: UTF-8 when they are, else one character a byte.
wxString TypedText(std::string_view bytes);

// The leading number of a text as atoi reads it (white space, sign, digits; 0 when
// none), held to the 32-bit range.
int32_t LeadingNumber(std::string_view text);

// A cue and page as the "nm" field and the preview names write them: the number, then
// the page after the first "_" when one stands after the first character.
struct CuePage {
    int32_t cue = 0;
    int32_t page = 0;
};
CuePage ParseCuePage(std::string_view text);

// ---------------------------------------------------------------- roles and sessions

enum class RemoteRole { None, Viewer, Presenter };

// The sessions of logged-in clients: random 128-bit tokens from the operating system,
// each with its role, dropped after a time without use. Thread-safe.
class CRemoteSessions {
public:
    using Clock = std::chrono::steady_clock;
    explicit CRemoteSessions(std::chrono::seconds idleLimit = std::chrono::hours(4));

    // A new session; the token as 32 lower-case hexadecimal digits (empty when the
    // operating system gave no random bytes).
    std::string Open(RemoteRole role);
    // The role of a session, None when unknown or expired; a known session's idle time
    // starts again.
    RemoteRole Find(std::string_view token);
    // Test hook: pretend this much time has passed.
    void Age(std::chrono::seconds by);

private:
    struct Session {
        RemoteRole role;
        Clock::time_point lastUse;
    };
    std::mutex m_mutex;
    std::chrono::seconds m_idleLimit;
    Clock::duration m_offset{};
    std::map<std::string, Session, std::less<>> m_sessions;
};

// Password checks of logins. Repeated failed logins from one address are slowed: after
// a few failures the address is refused at once, without looking at the password, for a
// time that doubles with each further failure (up to a minute); a success forgets the
// failures. The check itself is a deliberately slow hash, so checks are also rationed:
// each attempt counts as a failure before its check starts (parallel guesses cannot all
// be checked before one failure counts); one check runs at a time per address, and after
// each the address's next one waits as long as it took, so one address never has more
// than half of one core; at most kChecksAtOnce run in all, and when one ends the turn
// goes to the attempt that has waited longest among the addresses that may go. So a
// flood from one host waits on itself and never on another host's right password.
// Thread-safe.
class CLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 5;
    static constexpr int kChecksAtOnce = 2;
    // How long an attempt waits for its turn before it is refused.
    static constexpr std::chrono::milliseconds kTurnWait{3000};

    // Begins the check of an attempt from the address, counted as a failure until
    // EndCheck says otherwise. False: refused without a check (the address is locked
    // out, or no turn came within kTurnWait).
    bool BeginCheck(const std::string& address);
    // Ends the check BeginCheck allowed.
    void EndCheck(const std::string& address, bool succeeded);
    bool IsRefused(const std::string& address);
    void Age(std::chrono::milliseconds by);

private:
    struct Entry {
        int failures = 0;
        bool checking = false;
        Clock::time_point until{};        // locked out until then (with the test offset)
        Clock::time_point checkStarted{};
        Clock::time_point nextCheck{};    // the address's next check not before then
    };
    // Whether an attempt from the address could start now.
    bool MayGo(const std::string& address, Clock::time_point now) const;
    void Forget(Clock::time_point now);

    std::mutex m_mutex;
    std::condition_variable m_turn;
    Clock::duration m_offset{};
    int m_checking = 0;
    uint64_t m_nextTicket = 0;
    std::map<uint64_t, std::string> m_waiting;   // attempts waiting for a turn, oldest first
    std::map<std::string, Entry> m_entries;
};

// The open connections of each address, counted from their accept, so one host cannot
// take every worker of the server with connections it keeps open. Thread-safe.
class CConnectionCounter {
public:
    static constexpr int kPerAddress = 8;

    // Counts a new connection; false when the address already has kPerAddress (the
    // connection is then not counted and must be closed).
    bool Enter(const std::string& address);
    void Leave(const std::string& address);

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_open;
};

// The session token in a "Cookie" header ("CantivoSessionID=..."), empty when none.
std::string SessionFromCookie(std::string_view cookieHeader);

// ---------------------------------------------------------------- settings and hooks

// What a request may use, copied when the server starts and never changed while it runs
// (a change of the settings restarts the server with a new copy).
struct RemoteServerConfig {
    bool presenterOn = false;
    wxString presenterPassword;   // the stored forms (hashes)
    wxString viewerPassword;
    bool ssl = false;
    // True when the typed password matches the stored form (empty matches empty only).
    std::function<bool(const wxString& stored, const wxString& typed)> checkPassword;
};

// The live state "/state" answers.
struct RemoteState {
    int32_t cue = -6;
    int32_t page = -1;
    std::string stamp;
};

// What the answers need of the presentation side. Every entry may be called on several
// server threads at once; none may wait for a reader of the locks below.
struct RemoteRequestHooks {
    wxString folder;   // the remote-control folder, ending in a separator
    CReaderWriterLock* scriptLock = nullptr;   // script.xml and the cue previews
    CReaderWriterLock* screenLock = nullptr;   // screen.jpg
    CReaderWriterLock* stageLock = nullptr;    // stage.jpg
    // Fire a cue (command 0) by its full unique number and page, or a command -1 to -6.
    // Only queues the request: never waits for the cue to fire.
    std::function<void(int32_t command, int32_t uniqueNumber, int32_t page)> postFire;
    std::function<RemoteState()> state;
    // Has the preview "<cue>_<page>.jpg" made at 400 x 300 when it is missing; returns
    // when it is written, at once when there is no such cue, or after at most 4 s.
    std::function<void(int32_t cue, int32_t page)> makePreview;
    // The JPEG bytes of cue-type picture n (0-17), made once.
    std::function<std::string(int type)> cueTypePicture;
};

// ---------------------------------------------------------------- requests

struct RemoteRequest {
    std::string method;
    std::string uri;      // decoded
    std::string query;
    std::string body;
    std::string cookie;   // the "Cookie" header
    std::string contentType;   // the "Content-Type" header
    std::string address;  // the client's address
};

// Reply kinds and their content types.
enum RemoteReplyKind { ReplyPicture = 0, ReplyPage = 1, ReplyXml = 2 };

// "200 OK" with the content type of the kind, keep-alive, no caching and the length.
std::string MakeRemoteReply(int kind, std::string_view body);
// "403 Forbidden" with an empty body.
std::string MakeForbiddenReply();

// The request handler of one running server.
class CRemoteRequestHandler {
public:
    static constexpr size_t kMaxBody = 8192;

    CRemoteRequestHandler(RemoteServerConfig config, RemoteRequestHooks hooks);

    // The whole reply to send (never empty).
    std::string HandleRemoteRequest(const RemoteRequest& request);

    // The body of the answer to a path other than "/" for a client with the role;
    // kind is preset to ReplyPage by the caller. Empty optional: refused (403).
    std::optional<std::string> ServeRemoteGet(const RemoteRequest& request, RemoteRole role, int& kind);

    CRemoteSessions& Sessions() { return m_sessions; }
    CLoginThrottle& Throttle() { return m_throttle; }

private:
    std::string HandleLogin(const RemoteRequest& request);
    std::string ReadLocked(CReaderWriterLock* lock, const wxString& name);

    const RemoteServerConfig m_config;
    const RemoteRequestHooks m_hooks;
    CRemoteSessions m_sessions;
    CLoginThrottle m_throttle;
};
