// The front door of the remote-control server. It owns the listening socket on the
// settings' port and counts every connection against its address from the moment it is
// accepted; a connection that has sent nothing within kFirstByteWait is ended there. A
// plain HTTP connection is joined to the server library, which listens on a loopback port
// of its own, only once its first request has come whole (a TLS one with its first byte);
// from then on the gate copies the bytes both ways. Every request must come whole within
// CRequestWatch's time and at its least rate, or the connection is ended. So connections
// that are slow or silent take none of the library's workers, no host holds more than
// CConnectionCounter::kPerAddress connections at once, and the last quarter of the
// workers is kept for hosts that hold none. When all kMaxConnections are taken, a host that
// holds fewer still gets in: the busiest network's busiest hosts make room for it.
#pragma once

#include "online/RemoteRequests.h"

#include <wx/string.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

// Watches the bytes a client sends for the requests they make, and bounds each request
// by a whole time and a least rate (its headers, and its pauses, by the library's own
// time). On plain HTTP the requests are framed (headers up to the blank line, then the
// body of the declared length), so the watch knows when each request is whole; what it
// cannot frame (bytes that are not HTTP, a chunked body, an "Expect", a body above the
// handler's limit, headers past the library's limit) and every TLS connection are
// watched as runs of bytes instead: a run starts with the client's first byte after the
// library last spoke and is bounded by the whole time and the least rate.
class CRequestWatch {
public:
    using Clock = std::chrono::steady_clock;
    // A request's headers and body together must come within this time ...
    static constexpr std::chrono::seconds kRequestTime{10};
    // ... and, past the grace, at kLeastRate bytes a second on average after the grace.
    static constexpr std::chrono::seconds kRateGrace{2};
    static constexpr int kLeastRate = 64;
    // The headers alone within this time, as the library itself asks of them.
    static constexpr std::chrono::seconds kHeadTime{3};
    // Nor may a framed request pause longer than this between its bytes (the library's
    // own wait for a read).
    static constexpr std::chrono::seconds kLongestPause{3};
    // Headers longer than the library takes are not framed: the library refuses them.
    static constexpr size_t kMaxHead = 8192;

    explicit CRequestWatch(bool framed) : m_framed(framed) {}

    // Bytes from the client came at now. False when the request they belong to has
    // broken its bounds (the connection is to end).
    bool ClientBytes(const char* data, size_t size, Clock::time_point now);
    // The library sent bytes to the client: a run of unframed bytes ends.
    void LibrarySpoke();
    // True when a framed request under way has broken its bounds by now, though no byte
    // came (a run of unframed bytes may be a whole request waiting for its answer).
    bool Expired(Clock::time_point now) const;
    // True once the first request has come whole, or the bytes cannot be framed.
    bool FirstRequestWhole() const { return m_requestsWhole > 0 || !m_framed; }
    // True while the bytes are framed as requests.
    bool Framed() const { return m_framed; }

private:
    enum class Stage { Between, Head, Body };
    bool Broken(Clock::time_point now) const;
    void EndHead();

    bool m_framed;
    Stage m_stage = Stage::Between;
    bool m_running = false;   // a request (or a run of unframed bytes) is under way
    Clock::time_point m_start{};
    uint64_t m_bytes = 0;     // of the request under way
    Clock::time_point m_lastByte{};
    int m_methodLength = 0;   // of the request line so far; -1 once the method is whole
    std::string m_head;
    uint64_t m_bodyLeft = 0;
    int m_requestsWhole = 0;
};

// Puts the calling thread of the server below the window's threads (ten steps nicer, at
// most 19), so a flood of connections or requests never makes firing cues slower.
void LowerServerThreadPriority();

class CRemoteServerGate {
public:
    using Clock = std::chrono::steady_clock;
    // How long an accepted connection may stay silent before its first byte.
    static constexpr std::chrono::milliseconds kFirstByteWait{3000};
    // A joined connection along which nothing has moved for this long is ended (the
    // library ends idle ones itself much sooner).
    static constexpr std::chrono::seconds kStalledLimit{30};
    // Connections of all hosts together, so the open files stay well within the usual limit.
    static constexpr int kMaxConnections = 256;

    CRemoteServerGate() = default;
    ~CRemoteServerGate();
    CRemoteServerGate(const CRemoteServerGate&) = delete;
    CRemoteServerGate& operator=(const CRemoteServerGate&) = delete;

    // Listens on the address (empty: every address) and port; false with the reason.
    bool Open(const wxString& address, int port, wxString* error);
    // Starts handing connections to the library's loopback port, at most `workers` at once
    // (the library's worker threads). A refused connection of a plain HTTP server is told
    // "503" before it is closed; a TLS one is only closed.
    bool Run(int loopbackPort, bool tls, int workers, wxString* error);
    // Ends every connection and stops listening.
    void Stop();

    // Whether a host that holds heldByHost of the workers may take one more, with
    // joinedInAll of them taken.
    static bool MayTakeWorker(int joinedInAll, int heldByHost, int workers);

    // The client's address of the connection the library sees coming from this loopback
    // port; empty when no joined connection has it.
    std::string ClientAddress(int loopbackPort) const;

private:
    struct Pipe {   // bytes read from one side and not yet written to the other
        std::array<char, 16384> bytes;
        size_t begin = 0, end = 0;
        bool Empty() const { return begin == end; }
        bool Full() const { return end == bytes.size(); }
    };
    struct Link {
        uint64_t id = 0;
        int client = -1;
        int server = -1;   // -1 until the client's first byte came
        std::string address;
        int loopbackPort = 0;
        bool connecting = false;
        bool clientDone = false;   // the client sent its last byte
        bool serverDone = false;   // the library sent its last byte
        bool serverShut = false;   // the library was told no more bytes come
        uint32_t clientEvents = 0, serverEvents = 0;
        bool clientWatched = false, serverWatched = false;
        bool joined = false;       // holds a worker of the library
        bool waiting = false;      // in the queue for a worker
        Clock::time_point deadline;
        Pipe up, down;   // client to library, library to client
        CRequestWatch watch{true};
    };

    void Loop();
    void AcceptAll();
    void Refuse(int socket);
    // With every connection taken: ends a connection of the busiest network and host that
    // has not yet sent its first request whole, so that a host of a network (or, in the
    // same network, a host) that holds fewer, even with this connection, gets in. False
    // when none may be ended for it.
    bool MakeRoomFor(const std::string& address);
    static std::string NetworkOf(const std::string& address);
    bool Join(Link& link);
    // Joins the link when a worker may be given to its address now, else queues it.
    // False when the join failed (the link is to be closed).
    bool JoinOrWait(Link& link);
    // Whether a worker may go to the address now.
    bool MayJoin(const std::string& address) const;
    void JoinWaiting();
    void Service(Link& link, bool serverSide, uint32_t events);
    bool Pump(Link& link, bool readClient, bool readServer);
    void Watch(Link& link);
    void Close(Link& link);
    void Sweep(Clock::time_point now);

    int m_listen = -1;
    int m_epoll = -1;
    int m_wake = -1;
    int m_loopbackPort = 0;
    bool m_tls = false;
    int m_workers = 1;
    int m_joined = 0;   // links joined to the library: each holds a worker
    std::unordered_map<std::string, int> m_joinedBy;
    std::deque<uint64_t> m_waiting;   // links whose request is whole, oldest first
    bool m_acceptPaused = false;
    Clock::time_point m_acceptAgain{};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    uint64_t m_nextId = 2;   // 0 and 1 name the listening socket and the wake-up
    std::unordered_map<uint64_t, std::unique_ptr<Link>> m_links;
    CConnectionCounter m_counter;
    mutable std::mutex m_portsMutex;
    std::unordered_map<int, std::string> m_ports;
};
