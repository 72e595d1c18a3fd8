// The answer to the companion remote app's search for computers on the network: a UDP
// socket on port 1818 of every address, polled by a frame timer every 100 ms, answers
// the datagram "Hello from Zephon!" with this computer's name and the web server's
// port. It runs exactly while the remote-control web server runs.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>

class CDiscoveryResponder {
public:
    static constexpr int kPort = 1818;
    static constexpr int kTimerId = 11;
    static constexpr int kTimerMs = 100;
    static constexpr int kMaxDatagramsPerPoll = 512;

    CDiscoveryResponder() = default;
    ~CDiscoveryResponder() { CloseDiscoverySocket(); }
    CDiscoveryResponder(const CDiscoveryResponder&) = delete;
    CDiscoveryResponder& operator=(const CDiscoveryResponder&) = delete;

    // Opens the socket (non-blocking) when there is none; false, with the program's box
    // and the reason logged, when it could not be made or bound. port: tests pass
    // another (0: any free port).
    bool StartDiscoveryListener(int port = kPort);
    void CloseDiscoverySocket();
    bool IsOpen() const { return m_socket >= 0; }
    int BoundPort() const;

    // Reads every waiting datagram (up to kMaxDatagramsPerPoll) at the frame timer's
    // tick and answers each exact search. The reply's port is the web server's, read
    // when the answer is sent. A reply that cannot be sent is logged (once while the same
    // reason repeats), never shown.
    void PollDiscoverySocket();
    void SetWebPort(std::function<int()> webPort) { m_webPort = std::move(webPort); }
    void SetHostName(std::function<wxString()> hostName) { m_hostName = std::move(hostName); }
    // Where the lines of replies not sent go (standard error unless set).
    void SetLog(std::function<void(const wxString&)> log) { m_log = std::move(log); }
    // Runs before a box of the start (the splash window must not hide it).
    void SetBeforeStartBox(std::function<void()> before) { m_beforeStartBox = std::move(before); }

    static std::string MakeReply(const std::string& hostName, int webPort);

private:
    int m_socket = -1;
    std::function<int()> m_webPort;
    std::function<wxString()> m_hostName;
    std::function<void()> m_beforeStartBox;
    std::function<void(const wxString&)> m_log;
    int m_lastSendError = 0;   // of the last reply tried, 0 when it went
};

// The main frame's responder.
CDiscoveryResponder& TheDiscoveryResponder();
