#include "frame/Discovery.h"

#include "base/GlobalHelpers.h"
#include "platform/MessageBox.h"

#include <wx/log.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kRequest[] = "Hello from Zephon!";
constexpr unsigned kNoSocketId = 73000;
constexpr unsigned kNotBoundId = 73001;

// The reason goes to the log on standard error; the box says only what failed.
void LogProblem(const wxString& text)
{
    std::fprintf(stderr, "%s\n", text.utf8_string().c_str());
    wxLogDebug("%s", text);
}

std::string LocalHostName()
{
    char name[129] = {};
    if (gethostname(name, 128) != 0)
        return std::string();
    return name;
}

} // namespace

std::string CDiscoveryResponder::MakeReply(const std::string& hostName, int webPort)
{
    return "CVComputerName:" + hostName + ":" + std::to_string(webPort);
}

bool CDiscoveryResponder::StartDiscoveryListener(int port)
{
    if (m_socket >= 0)
        return true;
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        LogProblem(wxString::Format("Remote app discovery: no socket (%s)", strerror(errno)));
        if (m_beforeStartBox)
            m_beforeStartBox();
        ShowMessageBoxId(kNoSocketId, MB_OK);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        LogProblem(wxString::Format("Remote app discovery: UDP port %d not available (%s)", port, strerror(errno)));
        close(s);
        if (m_beforeStartBox)
            m_beforeStartBox();
        ShowMessageBoxId(kNotBoundId, MB_OK);
        return false;
    }
    m_socket = s;
    return true;
}

void CDiscoveryResponder::CloseDiscoverySocket()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

int CDiscoveryResponder::BoundPort() const
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void CDiscoveryResponder::PollDiscoverySocket()
{
    if (m_socket < 0)
        return;
    // Everything that arrived since the last tick is read, so junk datagrams cannot
    // queue up in front of a real search; a bound keeps a flood from holding the
    // window's thread.
    for (int i = 0; i < kMaxDatagramsPerPoll; ++i) {
        char buffer[1024];
        sockaddr_in sender{};
        socklen_t size = sizeof sender;
        const ssize_t n = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;   // nothing more waiting (the socket never blocks), or an error
        if (static_cast<size_t>(n) != sizeof kRequest - 1 || std::memcmp(buffer, kRequest, sizeof kRequest - 1) != 0)
            continue;
        // A reply to a broadcast address or to port 0 could be turned against others.
        const uint32_t to = ntohl(sender.sin_addr.s_addr);
        if (size < sizeof sender || sender.sin_family != AF_INET || sender.sin_port == 0 || to == INADDR_BROADCAST ||
            to == INADDR_ANY || (to >> 28) == 0xE)
            continue;
        const wxString host = m_hostName ? m_hostName() : wxString::FromUTF8(LocalHostName());
        const std::string reply = MakeReply(host.utf8_string(), m_webPort ? m_webPort() : 0);
        if (sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&sender), size) < 0) {
            // A reply that cannot go is the network's matter, not the operator's: no box
            // over the screen during a service, a line in the log, once for each reason
            // in a row, so searches that keep failing do not fill it.
            const int error = errno;
            if (error != m_lastSendError) {
                const wxString line = wxString::Format("Remote app discovery: reply to %s not sent (%s)",
                                                       inet_ntoa(sender.sin_addr), strerror(error));
                if (m_log)
                    m_log(line);
                else
                    LogProblem(line);
            }
            m_lastSendError = error;
            continue;
        }
        m_lastSendError = 0;
    }
}

CDiscoveryResponder& TheDiscoveryResponder()
{
    static CDiscoveryResponder responder;
    return responder;
}
