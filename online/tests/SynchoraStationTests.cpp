// The socket component and the Synchora station with real peers on the loopback
// interface: a multicast sender for the announcements, a TCP controller for the messages.
#include "online/SocketComm.h"
#include "online/SynchoraEngine.h"
#include "online/tests/FakeOnlineService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A TCP listener on 127.0.0.1 that takes one connection at a time; its queue holds one
// more than the backlog.
class Listener {
public:
    explicit Listener(int backlog = 4)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, backlog);
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_fd); }
    // The next connection, -1 when none comes within the limit.
    int Accept(int limitMs = 2000)
    {
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, limitMs) <= 0)
            return -1;
        return accept(m_fd, nullptr, nullptr);
    }
    // Everything the peer sends until it closes or goes quiet for the limit.
    static std::string ReadAll(int fd, int quietMs = 300)
    {
        std::string all;
        char buffer[4096];
        for (;;) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, quietMs) <= 0)
                break;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            all.append(buffer, size_t(n));
        }
        return all;
    }
    // True when the peer closed its end within the limit.
    static bool PeerClosed(int fd, int limitMs = 2000)
    {
        char byte;
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, limitMs) > 0 && recv(fd, &byte, 1, 0) == 0;
    }
    int port = 0;

private:
    int m_fd = -1;
};

class Watched : public CSocketComm {
public:
    using CSocketComm::CSocketComm;
    std::atomic<int> lostEvents{0};
    std::atomic<int> bytes{0};
    using CSocketComm::Run;

protected:
    void OnDataReceived(const uint8_t*, int count) override { bytes += count; }
    void OnEvent(int code) override
    {
        if (code == 2)
            ++lostEvents;
    }
};

TEST(SocketComm, WatcherAndConnectRefusals)
{
    Listener controller;
    Watched comm;
    EXPECT_FALSE(comm.StartWatcher());   // closed
    ASSERT_TRUE(comm.Connect("127.0.0.1", wxString::Format("%d", controller.port), AF_INET, SOCK_STREAM));
    const int peer = controller.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_FALSE(comm.Connect("127.0.0.1", wxString::Format("%d", controller.port), AF_INET, SOCK_STREAM));
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_TRUE(comm.StartWatcher());
    EXPECT_FALSE(comm.StartWatcher());   // one runs
    send(peer, "abc", 3, 0);
    // A peer that closes makes the watcher report the lost connection and end.
    close(peer);
    const auto start = Clock::now();
    while (comm.lostEvents == 0 && MsSince(start) < 2000)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(comm.lostEvents, 1);
    EXPECT_EQ(comm.bytes, 3);
    comm.Close();
    EXPECT_FALSE(comm.IsOpen());
}

TEST(SocketComm, QuietReadTimesOutAndCloseEndsTheWatcherQuickly)
{
    Listener controller;
    Watched comm;
    ASSERT_TRUE(comm.Connect("127.0.0.1", wxString::Format("%d", controller.port), AF_INET, SOCK_STREAM));
    const int peer = controller.Accept();
    ASSERT_GE(peer, 0);
    char buffer[16];
    auto start = Clock::now();
    EXPECT_EQ(comm.Read(buffer, sizeof buffer, 100), 0);
    EXPECT_GE(MsSince(start), 90);
    EXPECT_EQ(comm.Read(nullptr, 5, 100), 0);
    EXPECT_EQ(comm.Read(buffer, 0, 100), 0);

    ASSERT_TRUE(comm.StartWatcher());
    std::this_thread::sleep_for(30ms);
    start = Clock::now();
    comm.Close();
    EXPECT_LT(MsSince(start), 200);
    EXPECT_EQ(comm.lostEvents, 0);
    EXPECT_TRUE(Listener::PeerClosed(peer));
    close(peer);
}

TEST(SocketComm, ConnectFailsFastAndWriteNeedsASocket)
{
    Watched comm;
    const int unused = FreeLoopbackPort(SOCK_STREAM);
    EXPECT_FALSE(comm.Connect("127.0.0.1", wxString::Format("%d", unused), AF_INET, SOCK_STREAM));
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.Write("x", 1, 100), 0);
    comm.Close();   // safe when closed
}

TEST(SocketComm, AddressFunctions)
{
    EXPECT_EQ(ResolvePort("779"), 779);
    EXPECT_EQ(ResolvePort("0"), 0);
    EXPECT_EQ(ResolvePort("65537"), 1);   // low 16 bits
    EXPECT_EQ(ResolvePort("no-such-service-name"), 0);
    const wxString broadcast = "255.255.255.255";
    EXPECT_EQ(ResolveAddress(&broadcast), 0xFFFFFFFFu);
    const wxString loopback = "127.0.0.1";
    EXPECT_EQ(ResolveAddress(&loopback), 0x7F000001u);
    EXPECT_TRUE(IsDottedIPv4("192.168.1.20"));
    EXPECT_FALSE(IsDottedIPv4("controller.example"));
    EXPECT_FALSE(IsDottedIPv4(""));

    wchar_t name[256];
    EXPECT_FALSE(GetLocalHostName(nullptr, 10));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(GetLocalHostName(name, 0));
    EXPECT_FALSE(GetLocalHostName(name, 1));
    EXPECT_EQ(errno, ERANGE);
    EXPECT_TRUE(GetLocalHostName(name, 256));

    sockaddr_in address;
    const wxString zero = "0.0.0.0";
    EXPECT_FALSE(MakeSocketAddress(address, &zero, "0", AF_INET));
    EXPECT_TRUE(MakeSocketAddress(address, &loopback, "779", AF_INET));
    EXPECT_EQ(ntohs(address.sin_port), 779);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), 0x7F000001u);
}

// ---------------------------------------------------------------- station

// Datagrams to the group on the loopback interface.
class Announcer {
public:
    explicit Announcer(uint16_t port) : m_port(port)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        in_addr loopback{};
        inet_pton(AF_INET, "127.0.0.1", &loopback);
        setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
        const unsigned char on = 1;
        setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on);
    }
    ~Announcer() { close(m_fd); }
    void Send(uint32_t sequence, const std::string& payload)
    {
        std::string datagram(6, '\0');
        std::memcpy(&datagram[2], &sequence, 4);
        datagram += payload;
        datagram += '\0';
        SendRaw(datagram);
    }
    void SendRaw(const std::string& bytes)
    {
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_port = htons(m_port);
        inet_pton(AF_INET, kSynchoraGroup, &group.sin_addr);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    }

private:
    int m_fd = -1;
    uint16_t m_port;
};

std::string StateText(const std::string& profile, const std::string& message, const std::string& stations = "")
{
    return "<StateSync><ProfileID>" + profile + "</ProfileID><Message>" + message +
           "</Message><CurrentOrderIndex>1</CurrentOrderIndex><Stations>" + stations + "</Stations></StateSync>";
}

std::string Station(const std::string& address, const std::string& controller)
{
    return "<Station><IPAddress>" + address + "</IPAddress><IsController>" + controller + "</IsController></Station>";
}

// A station on the loopback interface with its receive thread; what the thread posts is
// queued and handed to the engine by Pump, as the main window does.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedSeam = GetSynchoraStationSeam();
        SynchoraStationSeam& seam = GetSynchoraStationSeam();
        seam.port = static_cast<uint16_t>(FreeLoopbackPort(SOCK_DGRAM));
        seam.interfaceAddress = "127.0.0.1";
        seam.controllerService = wxString::Format("%d", m_controller.port);
        seam.pauseMs = 60;
        GetSynchoraHooks().allowConnect = [this] { return m_allow.load(); };
        SetSynchoraNotify([this](int kind, std::unique_ptr<CSynchoraBuffer> buffer) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.emplace_back(kind, std::move(buffer));
            m_arrived.notify_all();
        });
        m_engine = std::make_unique<CSynchoraEngine>();
        m_engine->SetWindows({[this](const wxString& message, int) { m_messages.push_back(message); },
                              [this](int period) { m_timerStarts.push_back(period); }});
    }
    void TearDown() override
    {
        StopSynchoraMulticastThread();
        SetSynchoraNotify({});
        m_engine.reset();
        GetSynchoraHooks().allowConnect = {};
        GetSynchoraStationSeam() = m_savedSeam;
    }
    void StartListening()
    {
        ASSERT_TRUE(StartSynchoraMulticastThread());
        // The thread joins the group on its own; give it a moment.
        std::this_thread::sleep_for(100ms);
    }
    // Payloads posted within the limit (at least `count`, or all when it ends first).
    std::vector<std::string> Wait(size_t count, int limitMs = 1500)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return m_queue.size() >= count; });
        std::vector<std::string> payloads;
        for (auto& [kind, buffer] : m_queue) {
            EXPECT_EQ(kind, kSynchoraStateKind);
            payloads.emplace_back(buffer->GetBytes().begin(), buffer->GetBytes().end());
        }
        return payloads;
    }
    // Hands everything queued to the engine.
    void Pump()
    {
        std::deque<std::pair<int, std::unique_ptr<CSynchoraBuffer>>> queue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            queue.swap(m_queue);
        }
        for (auto& [kind, buffer] : queue)
            m_engine->OnServiceMessage(kind, buffer.get());
    }
    void Accept(const std::string& state)
    {
        CSynchoraBuffer buffer(static_cast<uint32_t>(state.size()), state.data());
        m_engine->OnServiceMessage(kSynchoraStateKind, &buffer);
    }
    void WaitIdle()
    {
        const auto start = Clock::now();
        while (GetSynchoraStationCounters().activity != 0 && MsSince(start) < 2000)
            std::this_thread::sleep_for(5ms);
    }

    Listener m_controller;
    std::atomic<bool> m_allow{true};
    std::unique_ptr<CSynchoraEngine> m_engine;
    std::vector<wxString> m_messages;
    std::vector<int> m_timerStarts;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::pair<int, std::unique_ptr<CSynchoraBuffer>>> m_queue;
    SynchoraStationSeam m_savedSeam;
};

TEST_F(StationTest, SequenceRuleShortDatagramsAndTheWatchdogsReset)
{
    StartListening();
    Announcer announcer(GetSynchoraStationSeam().port);
    announcer.Send(5, "first");
    announcer.Send(5, "second, same sequence");
    announcer.SendRaw(std::string(6, '\x07'));   // carries nothing
    announcer.Send(6, "");                        // 7 bytes: an empty payload
    const std::vector<std::string> got = Wait(2);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(Wait(2).size(), 2u);
    EXPECT_EQ(got[0], "first");
    EXPECT_EQ(got[1], "");

    // The empty text changes nothing.
    Pump();
    EXPECT_EQ(m_engine->GetMode(), 0);

    // After the watchdog fired, the same sequence number is passed on again.
    Accept(StateText("P1", "Hello"));
    ASSERT_EQ(m_engine->GetMode(), 2);
    WaitIdle();
    m_engine->OnWatchdogTimer();
    EXPECT_EQ(m_engine->GetMode(), 0);
    EXPECT_EQ(GetSynchoraStationCounters().activity, -1);
    announcer.Send(6, "again");
    const std::vector<std::string> later = Wait(1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0], "again");
}

TEST_F(StationTest, RepeatingControllerKeepsTheStationSilenceDropsIt)
{
    GetSynchoraStationSeam().pauseMs = 500;
    StartListening();
    Announcer announcer(GetSynchoraStationSeam().port);
    const std::string state = StateText("P1", "Hi");
    std::atomic<bool> repeating{true};
    std::thread controller([&] {
        while (repeating) {
            announcer.Send(9, state);
            std::this_thread::sleep_for(400ms);
        }
    });
    Wait(1);
    Pump();
    ASSERT_EQ(m_engine->GetMode(), 2);
    // Ticks while the controller repeats itself (the sequence never changes).
    for (int tick = 0; tick < 3; ++tick) {
        std::this_thread::sleep_for(300ms);
        m_engine->OnWatchdogTimer();
        EXPECT_EQ(m_engine->GetMode(), 2) << tick;
    }
    repeating = false;
    controller.join();
    std::this_thread::sleep_for(700ms);
    m_engine->OnWatchdogTimer();
    EXPECT_EQ(m_engine->GetMode(), 0);
}

TEST_F(StationTest, OneReceiveThreadThatEndsPromptly)
{
    StartListening();
    EXPECT_TRUE(IsSynchoraMulticastThreadRunning());
    EXPECT_TRUE(StartSynchoraMulticastThread());   // returns at once, no second thread
    const auto start = Clock::now();
    StopSynchoraMulticastThread();
    EXPECT_LT(MsSince(start), 400);
    EXPECT_FALSE(IsSynchoraMulticastThreadRunning());
    EXPECT_EQ(GetSynchoraStationCounters().activity, -1);

    m_allow = false;
    EXPECT_FALSE(StartSynchoraMulticastThread());
    EXPECT_FALSE(IsSynchoraMulticastThreadRunning());
}

TEST_F(StationTest, AcceptedStateAndTheController)
{
    struct Case {
        const char* flag;
        bool controller;
    };
    const Case cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"1", false}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        CSynchoraEngine engine;
        CSynchoraBuffer buffer(StateText("P7", "m", Station("10.0.0.1", "false") + Station("10.0.0.9", c.flag)));
        engine.OnServiceMessage(kSynchoraStateKind, &buffer);
        EXPECT_EQ(engine.GetMode(), 2);
        EXPECT_EQ(engine.GetSender().GetControllerHost(), c.controller ? "10.0.0.9" : "") << c.flag;
    }

    // A StateSync without its Message: no state, but the stations are still read.
    CSynchoraBuffer partial("<StateSync><ProfileID>P</ProfileID><CurrentOrderIndex>0</CurrentOrderIndex><Stations>" +
                            Station("10.0.0.5", "true") + "</Stations></StateSync>");
    m_engine->OnServiceMessage(kSynchoraStateKind, &partial);
    EXPECT_EQ(m_engine->GetMode(), 0);
    EXPECT_TRUE(m_engine->GetProfileId().empty());
    EXPECT_EQ(m_engine->GetSender().GetControllerHost(), "10.0.0.5");
    EXPECT_TRUE(m_messages.empty());

    // A name is never taken as the controller host; the last address stays.
    Accept(StateText("P2", "Welcome", Station("controller.example", "true")));
    EXPECT_EQ(m_engine->GetSender().GetControllerHost(), "10.0.0.5");
    EXPECT_EQ(m_engine->GetProfileId(), "P2");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Welcome");
    EXPECT_EQ(m_timerStarts.back(), 3000);

    // Text that is not a state document, and other kinds, change nothing.
    const size_t starts = m_timerStarts.size();
    Accept("not xml <");
    CSynchoraBuffer other(StateText("P3", "x"));
    m_engine->OnServiceMessage(22, &other);
    m_engine->OnServiceMessage(kSynchoraStateKind, nullptr);
    EXPECT_EQ(m_engine->GetProfileId(), "P2");
    EXPECT_EQ(m_timerStarts.size(), starts);
}

TEST_F(StationTest, MessagesToTheController)
{
    Accept(StateText("P", "", Station("127.0.0.1", "true")));
    ASSERT_EQ(m_engine->GetMode(), 2);

    // An empty text: the five bytes 23, 0, 0, 0, 0 and nothing else.
    ASSERT_TRUE(m_engine->SendMessage(kSynchoraClearMessagesKind, 0, nullptr));
    int peer = m_controller.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(Listener::ReadAll(peer), std::string("\x17\0\0\0\0", 5));
    close(peer);

    // 300 bytes leave as 255 after header byte 255.
    const std::string text(300, 'a');
    ASSERT_TRUE(m_engine->SendMessage(kSynchoraTextMessageKind, text.size(), text.data()));
    peer = m_controller.Accept();
    ASSERT_GE(peer, 0);
    const std::string got = Listener::ReadAll(peer);
    ASSERT_EQ(got.size(), 5u + 255u);
    EXPECT_EQ(uint8_t(got[0]), 22);
    EXPECT_EQ(uint8_t(got[1]), 255);
    EXPECT_EQ(got.substr(5), std::string(255, 'a'));
    // The "Run" answer ends the connection at once.
    send(peer, "\x03\0\0\0Run", 7, 0);
    EXPECT_TRUE(Listener::PeerClosed(peer));
    close(peer);

    // Mode 0, or the option off: nothing is sent.
    m_allow = false;
    EXPECT_FALSE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    m_allow = true;
    m_engine->SetMode(0);
    EXPECT_FALSE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    EXPECT_EQ(m_controller.Accept(200), -1);
}

TEST_F(StationTest, AnswersAreBoundedAndMayComeInPieces)
{
    Accept(StateText("P", "", Station("127.0.0.1", "true")));
    // A count split over two reads, then the bytes it announces.
    ASSERT_TRUE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    int peer = m_controller.Accept();
    ASSERT_GE(peer, 0);
    Listener::ReadAll(peer, 100);
    send(peer, "\x05\0", 2, 0);
    std::this_thread::sleep_for(150ms);
    send(peer, "\0\0ab", 4, 0);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(m_engine->GetSender().GetAnswersDone(), 0);
    send(peer, "cde", 3, 0);
    EXPECT_TRUE(Listener::PeerClosed(peer));
    EXPECT_EQ(m_engine->GetSender().GetAnswersDone(), 1);
    close(peer);

    // An announced count of 4 GB: the sender keeps at most 64 KB and then lets go.
    ASSERT_TRUE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    peer = m_controller.Accept();
    ASSERT_GE(peer, 0);
    Listener::ReadAll(peer, 100);
    std::string answer("\xff\xff\xff\xff", 4);
    answer += std::string(70000, 'x');
    send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(Listener::PeerClosed(peer, 3000));
    EXPECT_EQ(m_engine->GetSender().GetAnswersDone(), 2);
    close(peer);
}

// A controller that takes the connection and never answers costs the sender nothing;
// one whose queue is full never takes it, and the connect gives up after 3 s.
TEST_F(StationTest, ASilentOrStuckControllerCannotHoldTheSender)
{
    Accept(StateText("P", "", Station("127.0.0.1", "true")));
    ASSERT_TRUE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    const int silent = m_controller.Accept();
    ASSERT_GE(silent, 0);
    EXPECT_EQ(Listener::ReadAll(silent, 100).size(), 7u);
    auto start = Clock::now();
    // The next message drops the unanswered connection at once.
    ASSERT_TRUE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    EXPECT_LT(MsSince(start), 500);
    EXPECT_TRUE(Listener::PeerClosed(silent));
    close(silent);
    const int second = m_controller.Accept();
    ASSERT_GE(second, 0);

    // A listener with no room in its queue: one connection fills it and further
    // handshakes are dropped, as with a controller that vanished from the network.
    Listener stuck(0);
    Watched filler;
    ASSERT_TRUE(filler.Connect("127.0.0.1", wxString::Format("%d", stuck.port), AF_INET, SOCK_STREAM));
    GetSynchoraStationSeam().controllerService = wxString::Format("%d", stuck.port);
    start = Clock::now();
    EXPECT_FALSE(m_engine->SendMessage(kSynchoraTextMessageKind, 2, "hi"));
    const long long waited = MsSince(start);
    EXPECT_GE(waited, 2900);
    EXPECT_LT(waited, 4000);
    EXPECT_FALSE(m_engine->GetSender().IsOpen());
    close(second);
}

TEST_F(StationTest, NoControllerAnnouncedSendsNothing)
{
    Accept(StateText("P", "", Station("127.0.0.1", "no")));
    ASSERT_EQ(m_engine->GetMode(), 2);
    EXPECT_FALSE(m_engine->SendMessage(kSynchoraClearMessagesKind, 0, nullptr));
    EXPECT_EQ(m_controller.Accept(200), -1);
}

}   // namespace
