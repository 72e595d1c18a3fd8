// The front door of the remote-control server. It owns the listening socket on the
// settings' port and counts every connection against its address from the moment it is
// accepted; a connection that has sent nothing within kFirstByteWait is ended there. Only
// a connection that has begun its request (or its TLS handshake) is joined to the server
// library, which listens on a loopback port of its own, and the gate copies the bytes both
// ways. So connections that never send a request take none of the library's workers, and
// no host holds more than CConnectionCounter::kPerAddress connections at once.
#pragma once

#include "online/RemoteRequests.h"

#include <wx/string.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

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
    // Starts handing connections to the library's loopback port. A refused connection of a
    // plain HTTP server is told "503" before it is closed; a TLS one is only closed.
    bool Run(int loopbackPort, bool tls, wxString* error);
    // Ends every connection and stops listening.
    void Stop();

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
        Clock::time_point deadline;
        Pipe up, down;   // client to library, library to client
    };

    void Loop();
    void AcceptAll();
    void Refuse(int socket);
    bool Join(Link& link);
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
