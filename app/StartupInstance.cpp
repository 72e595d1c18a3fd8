/*
 * Passes a file name from a second start of the program to the running one over a Unix stream
 * socket. The receiving side runs one thread that polls the listening socket, a wake pipe and the
 * connected clients, collecting each client's bytes until it closes its sending half. That end of
 * stream is the only mark of a finished message; the answer is a short acknowledgement, and a
 * refused client sees its connection close without one. Stopping writes to the wake pipe and joins
 * the thread before closing the descriptors that thread uses.
 */
#include "app/StartupInstance.h"

#include "platform/CodePage.h"

#include <wx/utils.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// A second start sends its few bytes at once; a client still silent after this is not
// handing anything over.
constexpr int kClientReadTimeoutMs = 500;
constexpr size_t kMaxOpenClients = 16;
// The array counts its terminating NUL, so sizeof is 3 while the 2 bytes on the wire are sizeof
// kAck - 1.
const char kAck[] = "OK";

// Closes a descriptor when it goes.
class FdHolder {
public:
    explicit FdHolder(int fd = -1) : m_fd(fd) {}
    ~FdHolder() { Reset(); }
    FdHolder(const FdHolder&) = delete;
    FdHolder& operator=(const FdHolder&) = delete;
    int Get() const { return m_fd; }
    // Gives up ownership: the destructor then finds -1 and leaves the descriptor open for its new
    // owner.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The length is measured in UTF-8 bytes and must leave room for a terminating NUL, which the
// memset supplies. With the 108-byte sun_path of Linux, 107 bytes fit and 108 are refused.
bool FillAddress(const wxString& path, sockaddr_un& address)
{
    const std::string bytes = path.utf8_string();
    if (bytes.empty() || bytes.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.data(), bytes.size());
    return true;
}

// Milliseconds left until the deadline, at least 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    // The cast cuts fractions off, so 0.9 ms left already counts as 0, that is, as out of time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

bool IsPrivateFolder(const wxString& folder)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test even
    // when its target would pass.
    if (::lstat(folder.utf8_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Only the write bits matter: modes 0700 and 0755 pass, 0775 does not.
    return info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

wxString GetInstanceRuntimeFolder(wxString* error)
{
    wxString folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = wxString::FromUTF8(runtime);
    } else {
        folder = wxString::Format("/tmp/cantivo-%u", static_cast<unsigned>(::getuid()));
        // An existing entry is accepted here because IsPrivateFolder below decides whether it is a
        // folder, ours and closed to other writers.
        if (::mkdir(folder.utf8_str(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = "cannot create " + folder;
            return wxString();
        }
    }
    if (!IsPrivateFolder(folder)) {
        if (error)
            *error = folder + " is not a private folder of this user";
        return wxString();
    }
    return folder;
}

wxString GetInstanceSocketPath(const wxString& folder) { return folder + "/Cantivo30.sock"; }

wxString GetInstanceLockName() { return "Cantivo30.lock"; }

// ---------------------------------------------------------------- server

CInstanceServer::~CInstanceServer() { Stop(); }

bool CInstanceServer::Start(const wxString& socketPath, Handler handler, wxString* error)
{
    Stop();
    const auto fail = [error](const wxString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    sockaddr_un address{};
    if (!FillAddress(socketPath, address))
        return fail("the socket path is too long: " + socketPath);

    FdHolder listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        return fail(wxString::FromUTF8(std::strerror(errno)));
    // Only the program holding the single-instance lock gets here, so a socket file
    // left at the path belongs to a program that has ended.
    ::unlink(address.sun_path);
    // bind creates the socket file with the rights the mask leaves, so no other user gets access
    // even before the chmod. The mask belongs to the whole process and is put back straight away.
    const mode_t oldMask = ::umask(0077);
    const int bound = ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(oldMask);
    if (bound != 0)
        return fail(wxString::FromUTF8(std::strerror(errno)));
    ::chmod(address.sun_path, 0600);
    // From here on the socket file exists, and closing the descriptor does not remove it; each
    // later failure has to unlink it.
    if (::listen(listener.Get(), 4) != 0) {
        ::unlink(address.sun_path);
        return fail(wxString::FromUTF8(std::strerror(errno)));
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::unlink(address.sun_path);
        return fail(wxString::FromUTF8(std::strerror(errno)));
    }
    // The members are filled only once nothing else can fail, so IsRunning stays false after an
    // error. They must be set before the thread starts, since Run reads them without a lock.
    m_listenFd = listener.Release();
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_path = socketPath;
    m_handler = std::move(handler);
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Must not be called from the handler: that runs on the thread joined here, and a thread cannot
// join itself. A repeated call does nothing, as the thread is no longer joinable and the
// descriptors are -1.
void CInstanceServer::Stop()
{
    if (m_thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &byte, 1);
        m_thread.join();
    }
    if (m_listenFd >= 0)
        ::unlink(m_path.utf8_str());
    CloseFd(m_listenFd);
    CloseFd(m_wakeRead);
    CloseFd(m_wakeWrite);
}

// The deadline is set once, on accepting, and bytes that arrive do not extend it.
struct CInstanceServer::Connection {
    explicit Connection(int fd)
        : socket(fd), deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientReadTimeoutMs))
    {
    }
    FdHolder socket;
    std::string message;
    std::chrono::steady_clock::time_point deadline;
};

void CInstanceServer::Run()
{
    std::vector<std::unique_ptr<Connection>> clients;
    for (;;) {
        // Slot 0 is the listener, slot 1 the wake pipe, and client i sits in slot i + 2.
        std::vector<pollfd> fds = {{m_listenFd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        int timeout = -1;
        for (const auto& client : clients) {
            fds.push_back({client->socket.Get(), POLLIN, 0});
            const int left = MillisecondsLeft(client->deadline);
            // The nearest deadline wins: with 300 and 120 ms left, poll waits 120. Without clients
            // it stays -1 and waits indefinitely.
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        // Readable clients first, then the ones out of time: a client that does not
        // finish sending within its time is dropped.
        std::vector<std::unique_ptr<Connection>> open;
        for (size_t i = 0; i < clients.size(); ++i) {
            Connection& client = *clients[i];
            // Reading comes before the time check, so a message that is already complete is still
            // handled when its deadline passed during a long handler call.
            if (fds[i + 2].revents && !Receive(client))
                continue;
            if (MillisecondsLeft(client.deadline) == 0)
                continue;
            open.push_back(std::move(clients[i]));
        }
        clients = std::move(open);
        if (!(fds[0].revents & POLLIN))
            continue;
        // Newcomers join only after the loop above, which needs clients and fds to match by index.
        // The listener does not block, so accept4 fails once the queue is empty and ends this
        // loop.
        for (;;) {
            FdHolder accepted(::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (accepted.Get() < 0)
                break;
            // Only programs of the same user may hand over files.
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(accepted.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
                continue;
            // Too many clients at once: what they sent is read first, then the oldest
            // that sent nothing makes room for the newcomer (else the oldest), so a
            // flood of silent connections never pushes out a real hand-over.
            if (clients.size() >= kMaxOpenClients) {
                // The predicate does the reading itself: finished clients are answered and
                // removed. New clients are appended at the end, so the first match below is the
                // oldest.
                std::erase_if(clients, [this](const std::unique_ptr<Connection>& client) { return !Receive(*client); });
                if (clients.size() >= kMaxOpenClients) {
                    auto silent = std::find_if(clients.begin(), clients.end(),
                                               [](const std::unique_ptr<Connection>& client) { return client->message.empty(); });
                    clients.erase(silent != clients.end() ? silent : clients.begin());
                }
            }
            clients.push_back(std::make_unique<Connection>(accepted.Release()));
        }
    }
}

bool CInstanceServer::Receive(Connection& connection)
{
    const int client = connection.socket.Get();
    std::string& message = connection.message;
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // Nothing more to read for now keeps the connection; other errors end it.
        if (n < 0)
            return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
        // The client has closed its sending half, so the message is complete; with no bytes before
        // it, the message is empty.
        if (n == 0)
            break;
        message.append(buffer, static_cast<size_t>(n));
        if (message.size() > kMaxHandoverBytes)
            return false;
    }
    // Only well-formed text names a file: an encoded NUL or other malformed UTF-8
    // would reach the file functions as something else than was sent.
    if (message.find('\0') != std::string::npos || !IsStrictUtf8(message))
        return false;
    // Answered before the handler runs, so the sender does not wait for the file to open: the
    // reply confirms receipt, not success.
    [[maybe_unused]] const ssize_t sent = ::send(client, kAck, sizeof kAck - 1, MSG_NOSIGNAL);
    if (m_handler)
        m_handler(wxString::FromUTF8(message.data(), message.size()));
    return false;
}

// ---------------------------------------------------------------- client

bool SendToRunningInstance(const wxString& socketPath, const wxString& fileName, int timeoutMs)
{
    const std::string bytes = fileName.utf8_string();
    if (bytes.size() > kMaxHandoverBytes)
        return false;
    sockaddr_un address{};
    if (!FillAddress(socketPath, address))
        return false;
    FdHolder fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0 || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    // One deadline covers sending and waiting for the reply: if sending took 1000 of 3000 ms, 2000
    // remain.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    // An empty name skips this loop; the shutdown after it alone delivers the empty message.
    while (sent < bytes.size()) {
        pollfd p{fd.Get(), POLLOUT, 0};
        if (const int ready = ::poll(&p, 1, MillisecondsLeft(deadline)); ready <= 0) {
            // A signal that broke the wait off leaves the time that is left.
            if (ready < 0 && errno == EINTR && MillisecondsLeft(deadline) > 0)
                continue;
            return false;
        }
        // MSG_NOSIGNAL turns a connection closed by the receiver into an error return instead of a
        // SIGPIPE that would end the program.
        const ssize_t n = ::send(fd.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd.Get(), SHUT_WR);
    std::string reply;
    // A stream may deliver the reply in pieces, so reading goes on until two bytes are there.
    while (reply.size() < sizeof kAck - 1) {
        pollfd p{fd.Get(), POLLIN, 0};
        if (const int ready = ::poll(&p, 1, MillisecondsLeft(deadline)); ready <= 0) {
            if (ready < 0 && errno == EINTR && MillisecondsLeft(deadline) > 0)
                continue;
            return false;
        }
        char buffer[8];
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the receiver closed without confirming, as it does for a refused message.
        if (n <= 0)
            return false;
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply == kAck;
}
