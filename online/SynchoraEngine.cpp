/*
 * Carries announcements from a UDP multicast socket to the engine and short messages back over
 * TCP. The receive loop passes an announcement with a changed sequence number to the notify
 * function, then pauses. The engine parses that XML into its mode, profile id and controller host,
 * and needs the host before it can send. Loop and watchdog share an activity counter: the loop
 * raises it while handling a datagram, and the watchdog moves it from 0 to -1 when giving the
 * state up, which makes the loop forget the last sequence number.
 */
#include "online/SynchoraEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kDatagramBufferSize = 32767;
// How often the receive loop looks at its run flag while nothing arrives.
constexpr int kRunFlagCheckMs = 250;

std::mutex g_notifyMutex;
CSocketComm::NotifyFunction g_notify;

std::mutex g_threadMutex;
std::thread g_receiveThread;
std::atomic<int> g_runFlag{0};
std::atomic<bool> g_receiving{false};

// Sleeps in slices of at most 50 ms so that a cleared run flag ends the pause early. The added
// millisecond makes up for the truncating cast: with 0.4 ms left the cast gives 0, and the loop
// would spin instead of sleeping.
void PauseWhileRunning(uint32_t ms, const std::atomic<int>* runFlag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (*runFlag && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(50),
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()) +
                std::chrono::milliseconds(1)));
}

void Complain(const char* what, int error)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
}

}   // namespace

// The fields are plain values without a lock, so they need to be set before the receive thread
// starts reading them.
SynchoraStationSeam& GetSynchoraStationSeam()
{
    static SynchoraStationSeam seam;
    return seam;
}

SynchoraStationCounters& GetSynchoraStationCounters()
{
    static SynchoraStationCounters counters;
    return counters;
}

// Waits for a notification in progress, because the receive loop holds the same mutex during the
// call. The notify function must therefore not call this itself: the mutex is not recursive.
void SetSynchoraNotify(CSocketComm::NotifyFunction notify)
{
    std::lock_guard<std::mutex> lock(g_notifyMutex);
    g_notify = std::move(notify);
}

// ---------------------------------------------------------------- receive thread

bool CSocketComm::ReceiveMulticast(uint16_t port, const std::atomic<int>* runFlag)
{
    SynchoraStationCounters& counters = GetSynchoraStationCounters();
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd == -1) {
        Complain("socket", errno);
        return false;
    }
    const int yes = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) {
        std::fprintf(stderr, "Reusing ADDR failed\n");
        close(fd);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, since the output in Complain may change errno before the EACCES test.
        const int error = errno;
        Complain("bind", error);
        if (error == EACCES && port < 1024)
            std::fprintf(stderr,
                         "The Synchora station needs the capability CAP_NET_BIND_SERVICE to listen on port %u; "
                         "the station stays off.\n",
                         unsigned(port));
        close(fd);
        return false;
    }
    ip_mreq membership{};
    inet_pton(AF_INET, kSynchoraGroup, &membership.imr_multiaddr);
    // Text that is not a dotted IPv4 address falls back to any interface.
    if (inet_pton(AF_INET, GetSynchoraStationSeam().interfaceAddress.c_str(), &membership.imr_interface) != 1)
        membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        Complain("multicast group", errno);
        close(fd);
        return false;
    }
    m_socket = fd;
    counters.lastSequence = 0;

    std::vector<uint8_t> buffer(kDatagramBufferSize);
    while (*runFlag) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, kRunFlagCheckMs);
        // A timeout and a failed poll both lead back to the run flag.
        if (ready <= 0)
            continue;
        const ssize_t count = recv(fd, buffer.data(), buffer.size(), 0);
        if (count < 0)
            continue;
        // Set anew for each datagram, because a failed exchange overwrites it with the current
        // count. A successful one marks the first datagram after a reset, so an announcement
        // repeated with its old number is passed on again.
        int idle = -1;
        if (counters.activity.compare_exchange_strong(idle, 0))
            counters.lastSequence = 0;
        ++counters.activity;
        if (count > 6) {
            uint32_t sequence;
            // The number starts at offset 2, which is not aligned for a uint32_t, hence the copy;
            // it is read in the host's byte order.
            std::memcpy(&sequence, buffer.data() + 2, sizeof sequence);
            if (sequence != counters.lastSequence.load()) {
                // Leaves out the 6 leading bytes and the last one: a datagram of 107 bytes yields
                // a payload of 100, one of 7 bytes an empty payload.
                auto payload = std::make_unique<CSynchoraBuffer>(static_cast<uint32_t>(count - 7), buffer.data() + 6);
                std::lock_guard<std::mutex> lock(g_notifyMutex);
                if (m_notify)
                    m_notify(kSynchoraStateKind, std::move(payload));
                counters.lastSequence = sequence;
            }
        }
        // The counter stays raised during the pause, so the watchdog sees the station as active;
        // datagrams arriving meanwhile wait in the socket.
        PauseWhileRunning(GetSynchoraStationSeam().pauseMs, runFlag);
        --counters.activity;
    }
    counters.activity = -1;
    // The exchange hands the descriptor to one taker, so it is not closed twice.
    const int own = m_socket.exchange(-1);
    if (own != -1)
        ShutdownAndClose(own);
    return true;
}

bool StartSynchoraMulticastThread()
{
    SynchoraHooks& hooks = GetSynchoraHooks();
    if (!hooks.allowConnect || !hooks.allowConnect())
        return false;
    std::lock_guard<std::mutex> lock(g_threadMutex);
    if (g_receiving)
        return true;
    // A thread that ended by itself is still joinable, and assigning to a joinable std::thread
    // terminates the program.
    if (g_receiveThread.joinable())
        g_receiveThread.join();
    g_runFlag = 1;
    // Set before the thread exists, so that a second start right after this one finds it. The
    // result true means launched; a socket that fails later shows in
    // IsSynchoraMulticastThreadRunning.
    g_receiving = true;
    g_receiveThread = std::thread([] {
        // The receive loop posts through the program's notify function, taken at each
        // datagram, so a main window that comes later still gets the announcements.
        CSocketComm receiver([](int kind, std::unique_ptr<CSynchoraBuffer> buffer) {
            // Read without locking here, because ReceiveMulticast already holds g_notifyMutex
            // around the call.
            if (g_notify)
                g_notify(kind, std::move(buffer));
        });
        receiver.ReceiveMulticast(GetSynchoraStationSeam().port, &g_runFlag);
        g_receiving = false;
    });
    return true;
}

void StopSynchoraMulticastThread()
{
    // Held during the join, which cannot deadlock on this mutex because the receive loop does not
    // take it.
    std::lock_guard<std::mutex> lock(g_threadMutex);
    g_runFlag = 0;
    if (g_receiveThread.joinable())
        g_receiveThread.join();
}

bool IsSynchoraMulticastThreadRunning()
{
    return g_receiving;
}

// ---------------------------------------------------------------- sender

void CSynchoraSender::ResetAnswer()
{
    m_received = 0;
    m_expected = 0;
    m_begun = false;
    m_answer.clear();
    m_head.clear();
}

bool CSynchoraSender::SetControllerHost(const wxString& host)
{
    if (!IsDottedIPv4(host))
        return false;
    m_controllerHost = host;
    return true;
}

void CSynchoraSender::OnDataReceived(const uint8_t* data, int count)
{
    if (!m_begun) {
        // Seven bytes with "Run" at offset 4 are a complete answer, whatever the first four bytes
        // hold; this is tested only on a first read.
        if (m_head.empty() && count == 7 && std::memcmp(data + 4, "Run", 3) == 0) {
            ++m_answersDone;
            DropConnection();
            return;
        }
        // A first read shorter than the 4 count bytes waits for the rest of them.
        m_head.insert(m_head.end(), data, data + count);
        if (m_head.size() < 4)
            return;
        // The count is little-endian: 05 01 00 00 announces 261 bytes. It excludes these 4 bytes,
        // so a first read of 10 bytes contributes 6.
        m_expected = uint32_t(m_head[0]) | uint32_t(m_head[1]) << 8 | uint32_t(m_head[2]) << 16 |
                     uint32_t(m_head[3]) << 24;
        m_begun = true;
        m_answer.reserve(std::min(m_expected, kSynchoraMaxAnswerBytes));
        // A copy, because m_head is cleared next. The data pointer then refers to it, so the bytes
        // must be stored before this block ends.
        const std::vector<uint8_t> rest(m_head.begin() + 4, m_head.end());
        m_head.clear();
        data = rest.data();
        count = static_cast<int>(rest.size());
        // The rest of the first read counts as the answer's first bytes.
        const size_t room = std::min<size_t>(kSynchoraMaxAnswerBytes - m_answer.size(), size_t(count));
        m_answer.insert(m_answer.end(), data, data + room);
        m_received += static_cast<uint32_t>(count);
    } else {
        // Bytes beyond the bound are counted but not kept; the stored size never exceeds the
        // bound, so the subtraction cannot wrap.
        const size_t room = std::min<size_t>(kSynchoraMaxAnswerBytes - m_answer.size(), size_t(count));
        m_answer.insert(m_answer.end(), data, data + room);
        m_received += static_cast<uint32_t>(count);
    }
    // An answer is done at its announced count, or once the bound is reached: its content
    // is not used, and a peer that announces more is not waited for.
    if (m_received >= m_expected || m_answer.size() >= kSynchoraMaxAnswerBytes) {
        // The received count stays readable until ResetAnswer. An announced count of 0 gets here
        // with the first read.
        m_answer.clear();
        m_answer.shrink_to_fit();
        m_begun = false;
        ++m_answersDone;
        DropConnection();
    }
}

// ---------------------------------------------------------------- engine

CSynchoraEngine& GetSynchoraEngine()
{
    static CSynchoraEngine engine;
    return engine;
}

CSynchoraEngine::~CSynchoraEngine()
{
    m_sender.Close();
}

void CSynchoraEngine::OnServiceMessage(int kind, const CSynchoraBuffer* buffer)
{
    if (kind != kSynchoraStateKind || !buffer)
        return;
    const wxString text = buffer->ToString();
    CSynchoraStateSync state;
    // The same text is read twice, first for the state and then for its stations. A state lacking
    // a field leaves the mode alone, but the stations are still searched.
    CSynchoraRecordReader reader("StateSync", &state);
    if (!reader.LoadXml(text))
        return;
    if (reader.ReadNext()) {
        m_mode = 2;
        m_profileId = state.GetValueAt(CSynchoraStateSync::ProfileID);
        m_lastStateText = text;
        long index = 0;
        // A failed conversion may still have changed the number, so it is set back to 0.
        if (!state.GetValueAt(CSynchoraStateSync::CurrentOrderIndex).ToLong(&index))
            index = 0;
        if (m_windows.stateAccepted)
            m_windows.stateAccepted(state.GetValueAt(CSynchoraStateSync::Message), static_cast<int>(index));
    }
    CSynchoraStaton station;
    CSynchoraRecordReader stations("StateSync/Stations/Station", &station);
    if (!stations.LoadXml(text))
        return;
    while (stations.ReadNext()) {
        const wxString flag = station.GetValueAt(CSynchoraStaton::IsController);
        if (!flag.empty() && (flag[0] == 'T' || flag[0] == 't')) {
            // The first station flagged as controller ends the search, even if its address is
            // refused and the former host stays.
            m_sender.SetControllerHost(station.GetValueAt(CSynchoraStaton::IPAddress));
            break;
        }
    }
    if (m_windows.restartWatchdog)
        m_windows.restartWatchdog(kSynchoraWatchdogMs);
}

void CSynchoraEngine::OnWatchdogTimer()
{
    SynchoraStationCounters& counters = GetSynchoraStationCounters();
    if (m_mode != 2 || counters.activity != 0)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(GetSynchoraStationSeam().pauseMs));
    // A datagram that arrived during the sleep and is still being handled has raised the counter
    // to 1, so the exchange fails and the state is kept. Testing and resetting in one step leaves
    // no gap for the receive thread.
    int idle = 0;
    if (counters.activity.compare_exchange_strong(idle, -1))
        SetMode(0);
}

void CSynchoraEngine::SetMode(int mode)
{
    if (mode == m_mode)
        return;
    if (mode == 0) {
        Close();
        m_sender.Close();
    }
    m_mode = mode;
}

bool CSynchoraEngine::SendMessage(int kind, size_t payloadLength, const char* payload)
{
    const SynchoraHooks& hooks = GetSynchoraHooks();
    if (m_mode != 2 || !hooks.allowConnect || !hooks.allowConnect())
        return false;
    // Closed and reset before each message, so that the counts of an earlier answer do not carry
    // over.
    m_sender.Close();
    m_sender.ResetAnswer();
    // Without an announced controller there is nowhere to send.
    if (m_sender.GetControllerHost().empty())
        return false;
    if (!payload)
        payloadLength = 0;
    // Must precede the cast to one header byte: 300 becomes 255 here, while the cast alone would
    // turn it into 44.
    payloadLength = std::min(payloadLength, kSynchoraMaxMessageBytes);
    if (!m_sender.Connect(m_sender.GetControllerHost(), GetSynchoraStationSeam().controllerService, AF_INET,
                          SOCK_STREAM))
        return false;
    m_sender.StartWatcher();
    // For kind 22 and the text "Hello" the header is 22, 5, 0, 0, 0, followed by the 5 text bytes.
    const uint8_t header[5] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(payloadLength), 0, 0, 0};
    constexpr uint32_t kWriteLimitMs = 3000;
    if (m_sender.Write(header, sizeof header, kWriteLimitMs) != int(sizeof header))
        return false;
    if (payloadLength == 0)
        return true;
    return m_sender.Write(payload, payloadLength, kWriteLimitMs) == int(payloadLength);
}
