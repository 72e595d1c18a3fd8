#include "online/RemoteServerGate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kListenTag = 0;
constexpr uint64_t kWakeTag = 1;
constexpr uint32_t kIn = EPOLLIN;
constexpr uint32_t kOut = EPOLLOUT;
constexpr int kAcceptsPerTurn = 64;
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
// When the process is out of open files, accepting waits this long before trying again
// rather than spinning on a socket that stays readable.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

void NoDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

wxString Reason(const char* what)
{
    return wxString::Format("%s: %s", what, std::strerror(errno));
}

} // namespace

// ---------------------------------------------------------------- the request watch

bool CRequestWatch::Broken(Clock::time_point now) const
{
    const auto elapsed = now - m_start;
    if (elapsed > kRequestTime || (m_framed && m_stage == Stage::Head && elapsed > kHeadTime))
        return true;
    if (m_framed && now - m_lastByte > kLongestPause)
        return true;
    if (elapsed <= kRateGrace)
        return false;
    const double late = std::chrono::duration<double>(elapsed - kRateGrace).count();
    return static_cast<double>(m_bytes) < late * kLeastRate;
}

void CRequestWatch::EndHead()
{
    // Only what decides where the request ends is read; the library reads the rest.
    bool unframed = false;
    bool sawLength = false;
    uint64_t length = 0;
    size_t at = m_head.find('\n');
    while (at != std::string::npos && at + 1 < m_head.size()) {
        const size_t end = m_head.find('\n', at + 1);
        std::string_view line(m_head.data() + at + 1, (end == std::string::npos ? m_head.size() : end) - at - 1);
        at = end;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (name == "transfer-encoding" || name == "expect") {
            unframed = true;
        } else if (name == "content-length") {
            // A second length, or one that is not plain digits, is the library's to refuse.
            if (sawLength || value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                unframed = true;
            else
                length = std::stoull(std::string(value));
            sawLength = true;
        }
    }
    if (unframed || length > CRemoteRequestHandler::kMaxBody) {
        // The library answers such a request at once, or reads it its own way: the rest of
        // the connection is watched as runs of bytes, this request the first of them.
        m_framed = false;
        m_stage = Stage::Between;
        m_head.clear();
        return;
    }
    m_head.clear();
    m_bodyLeft = length;
    m_stage = Stage::Body;
}

bool CRequestWatch::ClientBytes(const char* data, size_t size, Clock::time_point now)
{
    // A pause that ended with these bytes counts against the request under way.
    if (m_running && m_framed && now - m_lastByte > kLongestPause)
        return false;
    m_lastByte = now;
    size_t i = 0;
    while (i < size) {
        if (!m_framed) {
            if (!m_running) {
                m_running = true;
                m_start = now;
                m_bytes = 0;
            }
            m_bytes += size - i;
            break;
        }
        if (m_stage == Stage::Between) {
            m_stage = Stage::Head;
            m_running = true;
            m_start = now;
            m_bytes = 0;
            m_methodLength = 0;
        }
        if (m_stage == Stage::Head) {
            while (i < size && m_stage == Stage::Head && m_framed) {
                const char c = data[i++];
                m_head.push_back(c);
                ++m_bytes;
                if (m_methodLength >= 0) {
                    // A request begins with its method, capitals and a blank (blank lines
                    // before it aside); anything else is for the library to refuse now.
                    if (c == ' ' && m_methodLength > 0) {
                        m_methodLength = -1;
                    } else if (c >= 'A' && c <= 'Z' && m_methodLength < 16) {
                        ++m_methodLength;
                    } else if (!((c == '\r' || c == '\n') && m_methodLength == 0)) {
                        m_framed = false;
                        m_head.clear();
                        continue;
                    }
                }
                if (m_head.ends_with("\r\n\r\n") || m_head.ends_with("\n\n")) {
                    // Blank lines before a request line are passed over, as the library does.
                    if (m_head.find_first_not_of("\r\n") == std::string::npos)
                        continue;
                    EndHead();
                } else if (m_head.size() > kMaxHead) {
                    m_framed = false;
                    m_head.clear();
                }
            }
        } else {
            const uint64_t take = std::min<uint64_t>(m_bodyLeft, size - i);
            m_bodyLeft -= take;
            m_bytes += take;
            i += static_cast<size_t>(take);
        }
        if (m_framed && m_stage == Stage::Body && m_bodyLeft == 0) {
            // The request is whole: it had to be within its bounds when its last byte came.
            if (Broken(now))
                return false;
            m_stage = Stage::Between;
            m_running = false;
            ++m_requestsWhole;
        }
    }
    return !(m_running && Broken(now));
}

void CRequestWatch::LibrarySpoke()
{
    if (!m_framed)
        m_running = false;
}

bool CRequestWatch::Expired(Clock::time_point now) const
{
    return m_framed && m_running && Broken(now);
}

// ---------------------------------------------------------------- the gate

void LowerServerThreadPriority()
{
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(now + 10, 19));
}

CRemoteServerGate::~CRemoteServerGate() { Stop(); }

bool CRemoteServerGate::Open(const wxString& address, int port, wxString* error)
{
    Stop();
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && inet_pton(AF_INET, address.utf8_string().c_str(), &where.sin_addr) != 1) {
        if (error)
            *error = wxString::Format("%s is not an IPv4 address", address);
        return false;
    }
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (m_listen < 0 || setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(m_listen, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(m_listen, SOMAXCONN) != 0) {
        if (error)
            *error = Reason(wxString::Format("port %d could not be opened", port).utf8_string().c_str());
        Stop();
        return false;
    }
    return true;
}

bool CRemoteServerGate::Run(int loopbackPort, bool tls, int workers, wxString* error)
{
    if (m_listen < 0 || m_thread.joinable())
        return false;
    m_loopbackPort = loopbackPort;
    m_tls = tls;
    m_workers = std::max(1, workers);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listenEvent{EPOLLIN, {.u64 = kListenTag}};
    epoll_event wakeEvent{EPOLLIN, {.u64 = kWakeTag}};
    if (m_epoll < 0 || m_wake < 0 || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listenEvent) != 0 ||
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wakeEvent) != 0) {
        if (error)
            *error = Reason("the connection watch could not be made");
        Stop();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CRemoteServerGate::Stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    while (!m_links.empty())
        Close(*m_links.begin()->second);
    for (int* fd : {&m_listen, &m_epoll, &m_wake}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    m_acceptPaused = false;
    m_waiting.clear();
    m_joined = 0;
    m_joinedBy.clear();
}

std::string CRemoteServerGate::ClientAddress(int loopbackPort) const
{
    std::lock_guard lock(m_portsMutex);
    const auto it = m_ports.find(loopbackPort);
    return it == m_ports.end() ? std::string() : it->second;
}

void CRemoteServerGate::Loop()
{
    LowerServerThreadPriority();
    epoll_event events[64];
    auto nextSweep = Clock::now() + kSweepEvery;
    while (!m_stop) {
        const int count = epoll_wait(m_epoll, events, 64, static_cast<int>(kSweepEvery.count()));
        for (int i = 0; i < count && !m_stop; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kWakeTag)
                return;
            if (tag == kListenTag) {
                AcceptAll();
                continue;
            }
            // A link closed earlier in this turn is gone; its tag is never used again.
            const auto it = m_links.find(tag >> 1);
            if (it != m_links.end())
                Service(*it->second, (tag & 1) != 0, events[i].events);
        }
        const auto now = Clock::now();
        if (now >= nextSweep) {
            Sweep(now);
            nextSweep = now + kSweepEvery;
        }
        if (!m_waiting.empty() && m_joined < m_workers)
            JoinWaiting();
    }
}

void CRemoteServerGate::AcceptAll()
{
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int client = accept4(m_listen, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_listen, nullptr);
                m_acceptPaused = true;
                m_acceptAgain = Clock::now() + kAcceptPause;
            }
            return;   // nothing more waiting, or a connection that went away meanwhile
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        // With every connection taken, a host that holds none still gets in: a slow
        // connection of the busiest hosts makes room for it.
        if ((static_cast<int>(m_links.size()) >= kMaxConnections && !MakeRoomFor(text)) || !m_counter.Enter(text)) {
            Refuse(client);
            continue;
        }
        auto link = std::make_unique<Link>();
        link->id = m_nextId++;
        link->client = client;
        link->address = text;
        link->deadline = Clock::now() + kFirstByteWait;
        link->watch = CRequestWatch(!m_tls);
        NoDelay(client);
        Link& added = *link;
        m_links.emplace(added.id, std::move(link));
        Watch(added);
    }
}

void CRemoteServerGate::Refuse(int socket)
{
    if (!m_tls) {
        // What the client may have sent already is read first: closing a socket with
        // unread bytes would reset the connection and lose the answer.
        char scratch[4096];
        for (int i = 0; i < 4 && recv(socket, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
        }
        static constexpr char kBusy[] =
            "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        [[maybe_unused]] const ssize_t n = send(socket, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    close(socket);
}

std::string CRemoteServerGate::NetworkOf(const std::string& address)
{
    // The first three parts of a dotted address: hosts of one network (a /24) that
    // share out many addresses count together.
    const size_t last = address.rfind('.');
    return last == std::string::npos ? address : address.substr(0, last);
}

bool CRemoteServerGate::MakeRoomFor(const std::string& address)
{
    std::unordered_map<std::string, int> byAddress, byNetwork;
    for (const auto& [id, link] : m_links) {
        ++byAddress[link->address];
        ++byNetwork[NetworkOf(link->address)];
    }
    // The connection to end: one still sending its first request (joined and queued ones
    // have theirs whole), of the network and then the host that hold the most, the
    // oldest of those.
    Link* victim = nullptr;
    std::pair<int, int> most{0, 0};
    for (const auto& [id, link] : m_links) {
        if (link->joined || link->waiting)
            continue;
        const std::pair<int, int> held{byNetwork[NetworkOf(link->address)], byAddress[link->address]};
        if (!victim || held > most || (held == most && link->id < victim->id)) {
            victim = link.get();
            most = held;
        }
    }
    // Room only goes from the busiest to those that hold less, even with the newcomer's
    // connection: never to a host as busy, so busy hosts cannot push each other out.
    const auto has = [](const std::unordered_map<std::string, int>& counts, const std::string& key) {
        const auto it = counts.find(key);
        return it == counts.end() ? 0 : it->second;
    };
    const std::pair<int, int> newcomer{has(byNetwork, NetworkOf(address)) + 1, has(byAddress, address) + 1};
    const bool sameNetwork = victim && NetworkOf(victim->address) == NetworkOf(address);
    if (!victim || (sameNetwork ? newcomer.second >= most.second : newcomer.first >= most.first))
        return false;
    Close(*victim);
    return true;
}

bool CRemoteServerGate::Join(Link& link)
{
    link.server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (link.server < 0)
        return false;
    // Ended with a reset when the gate ends it, so the gate's side keeps no closed
    // connections waiting out their time on loopback.
    const linger abort{1, 0};
    setsockopt(link.server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    NoDelay(link.server);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m_loopbackPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(link.server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS)
            return false;
        link.connecting = true;
    }
    // The port is known once connect has chosen it; the library cannot ask for the
    // client's address before the first byte is passed on, which comes after this.
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(link.server, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    link.loopbackPort = ntohs(local.sin_port);
    {
        std::lock_guard lock(m_portsMutex);
        m_ports[link.loopbackPort] = link.address;
    }
    link.deadline = Clock::now() + kStalledLimit;
    link.joined = true;
    ++m_joined;
    ++m_joinedBy[link.address];
    return true;
}

bool CRemoteServerGate::MayTakeWorker(int joinedInAll, int heldByHost, int workers)
{
    if (joinedInAll >= workers)
        return false;
    // The last quarter of the workers goes only to hosts that hold none.
    return heldByHost == 0 || joinedInAll < workers - workers / 4;
}

bool CRemoteServerGate::MayJoin(const std::string& address) const
{
    const auto it = m_joinedBy.find(address);
    return MayTakeWorker(m_joined, it == m_joinedBy.end() ? 0 : it->second, m_workers);
}

bool CRemoteServerGate::JoinOrWait(Link& link)
{
    if (link.waiting)
        return true;
    if (m_waiting.empty() && MayJoin(link.address))
        return Join(link);
    link.waiting = true;
    link.deadline = Clock::now() + kStalledLimit;
    m_waiting.push_back(link.id);
    return true;
}

void CRemoteServerGate::JoinWaiting()
{
    for (auto it = m_waiting.begin(); it != m_waiting.end() && m_joined < m_workers;) {
        const auto found = m_links.find(*it);
        if (found == m_links.end()) {
            it = m_waiting.erase(it);
            continue;
        }
        Link& link = *found->second;
        if (!MayJoin(link.address)) {
            ++it;   // a host that holds none may still go
            continue;
        }
        it = m_waiting.erase(it);
        link.waiting = false;
        if (Join(link))
            Watch(link);
        else
            Close(link);   // not in the queue any more
    }
}

void CRemoteServerGate::Service(Link& link, bool serverSide, uint32_t events)
{
    if (!serverSide && (events & (EPOLLERR | EPOLLHUP))) {
        Close(link);   // the client is gone: its answer has nowhere to go
        return;
    }
    if (link.server < 0) {
        // Not joined yet: the request is gathered here until it is whole (on TLS, until
        // its first byte), then it waits for a worker if none may go to its host now.
        if (!Pump(link, true, false)) {
            Close(link);
            return;
        }
        const bool whole = link.watch.FirstRequestWhole() && !link.up.Empty();
        if (link.clientDone && !whole) {
            Close(link);   // gone before its request was whole, or without a byte
            return;
        }
        if ((whole || link.up.Full()) && !JoinOrWait(link)) {
            Close(link);
            return;
        }
        Watch(link);
        return;
    }
    if (serverSide && link.connecting) {
        int failure = 0;
        socklen_t size = sizeof failure;
        if (getsockopt(link.server, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) {
            Close(link);
            return;
        }
        if (!(events & EPOLLOUT) && !(events & (EPOLLERR | EPOLLHUP)))
            return;
        link.connecting = false;
    }
    const bool readable = (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0;
    if (!Pump(link, !serverSide && readable, serverSide && readable)) {
        Close(link);
        return;
    }
    Watch(link);
}

bool CRemoteServerGate::Pump(Link& link, bool readClient, bool readServer)
{
    bool moved = false;
    // Reads into a pipe: the count read, 0 when nothing came (or the end), -1 on an error
    // that ends the link.
    const auto fill = [&moved](int from, Pipe& pipe, bool& done) -> ssize_t {
        if (done || pipe.Full())
            return 0;
        const ssize_t n = recv(from, pipe.bytes.data() + pipe.end, pipe.bytes.size() - pipe.end, 0);
        if (n > 0) {
            pipe.end += static_cast<size_t>(n);
            moved = true;
            return n;
        }
        if (n == 0)
            done = true;
        else if (!WouldBlock())
            return -1;
        return 0;
    };
    const auto drain = [&moved](int to, Pipe& pipe) {
        if (pipe.Empty())
            return true;
        const ssize_t n = send(to, pipe.bytes.data() + pipe.begin, pipe.end - pipe.begin, MSG_NOSIGNAL);
        if (n > 0) {
            pipe.begin += static_cast<size_t>(n);
            if (pipe.Empty())
                pipe.begin = pipe.end = 0;   // room for a whole read again
            moved = true;
        } else if (n < 0 && !WouldBlock()) {
            return false;
        }
        return true;
    };
    // Only a side that has something to read is read: a read that would block costs a
    // call on every request passed on.
    if (readClient) {
        const size_t at = link.up.end;
        const ssize_t n = fill(link.client, link.up, link.clientDone);
        // A request that is too slow, or has taken too long, ends its connection.
        if (n < 0 || (n > 0 && !link.watch.ClientBytes(link.up.bytes.data() + at, static_cast<size_t>(n), Clock::now())))
            return false;
    }
    const bool serverReady = link.server >= 0 && !link.connecting;
    if (serverReady) {
        if (!drain(link.server, link.up))
            return false;
        if (link.clientDone && link.up.Empty() && !link.serverShut) {
            shutdown(link.server, SHUT_WR);
            link.serverShut = true;
        }
        if (readServer) {
            const ssize_t n = fill(link.server, link.down, link.serverDone);
            if (n < 0)
                return false;
            if (n > 0)
                link.watch.LibrarySpoke();
        }
    }
    if (!drain(link.client, link.down))
        return false;
    if (moved)
        link.deadline = Clock::now() + kStalledLimit;
    // The library ended the connection and all it said has been passed on.
    return !(link.serverDone && link.down.Empty());
}

void CRemoteServerGate::Watch(Link& link)
{
    const auto set = [this, &link](int fd, bool serverSide, uint32_t wanted, uint32_t& current, bool& watched) {
        epoll_event event{wanted, {.u64 = link.id << 1 | (serverSide ? 1u : 0u)}};
        // A socket that is not wanted is taken out of the watch altogether: a hang-up is
        // reported even with no events asked for, and would be reported again and again.
        if (wanted == 0) {
            if (watched)
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
            watched = false;
        } else if (!watched) {
            epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
            watched = true;
        } else if (wanted != current) {
            epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
        }
        current = wanted;
    };
    // Before the join too the client is read as long as there is room in the pipe.
    const uint32_t client = (link.clientDone || link.up.Full() ? 0 : kIn) | (link.down.Empty() ? 0 : kOut);
    set(link.client, false, client, link.clientEvents, link.clientWatched);
    if (link.server >= 0) {
        uint32_t server = kOut;
        if (!link.connecting)
            server = (link.serverDone || link.down.Full() ? 0 : kIn) | (link.up.Empty() ? 0 : kOut);
        set(link.server, true, server, link.serverEvents, link.serverWatched);
    }
}

void CRemoteServerGate::Close(Link& link)
{
    for (int fd : {link.client, link.server})
        if (fd >= 0) {
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
            close(fd);
        }
    if (link.loopbackPort != 0) {
        std::lock_guard lock(m_portsMutex);
        m_ports.erase(link.loopbackPort);
    }
    if (link.joined) {
        --m_joined;
        if (const auto it = m_joinedBy.find(link.address); it != m_joinedBy.end() && --it->second <= 0)
            m_joinedBy.erase(it);
    }
    m_counter.Leave(link.address);
    m_links.erase(link.id);   // link is gone from here on
}

void CRemoteServerGate::Sweep(Clock::time_point now)
{
    std::vector<Link*> expired;
    for (auto& [id, link] : m_links)
        if (now >= link->deadline || link->watch.Expired(now))
            expired.push_back(link.get());
    for (Link* link : expired)
        Close(*link);
    if (m_acceptPaused && now >= m_acceptAgain) {
        epoll_event listenEvent{EPOLLIN, {.u64 = kListenTag}};
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listenEvent) == 0)
            m_acceptPaused = false;
    }
}
