// Messages on the hand-over socket (a second start hands the running program the file of
// its command line): the input is sent on a connection of its own to the running
// program's channel, as any local process could. A message of well-formed text without a
// zero, within the limit, is answered and handed on exactly as sent; any other is refused
// without an answer; the channel takes the next connection either way. The second start's
// side makes its name from a command line (the input's text) and a working folder.
#include "app/Startup.h"
#include "app/StartupInstance.h"
#include "fuzz/FuzzTarget.h"
#include "platform/CodePage.h"

#include <wx/init.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

using fuzztarget::Finding;

struct Received {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<std::string> name;
};

// Sends the bytes, ends the sending side and reads the answer until the channel closes
// the connection.
std::string Send(const std::string& socketPath, std::string_view bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Finding("the channel takes no connection");
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;   // the channel refused a message past its limit and closed
        sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    // The fuzzer's own timer signal breaks waits off: only the time decides.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&p, 1, int(std::max<int64_t>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            Finding("the channel neither answered nor closed a connection");
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static Received received;
    static CInstanceServer server;
    static const std::string socketPath = [] {
        const std::string path = (fuzztarget::FreshFolder("handover") / "channel.sock").string();
        wxString error;
        if (!server.Start(wxString::FromUTF8(path),
                          [](const wxString& name) {
                              std::lock_guard lock(received.mutex);
                              received.name = name.utf8_string();
                              received.arrived.notify_all();
                          },
                          &error))
            Finding("the channel does not start: " + error.utf8_string());
        return path;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::lock_guard lock(received.mutex);
        received.name.reset();
    }
    const std::string answer = Send(socketPath, bytes);
    const bool wellFormed =
        size <= kMaxHandoverBytes && bytes.find('\0') == std::string_view::npos && IsStrictUtf8(bytes);
    if (wellFormed != !answer.empty())
        Finding(wellFormed ? "a well-formed message was not answered" : "a malformed message was answered");
    if (wellFormed) {
        std::unique_lock lock(received.mutex);
        received.arrived.wait_for(lock, std::chrono::seconds(5), [] { return received.name.has_value(); });
        if (!received.name || *received.name != bytes)
            Finding("the name handed on is not the one sent");
    }

    // The second start's side: its command line, made absolute against its folder.
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    const wxString joined = JoinCommandLine({text, text.AfterFirst(' ')});
    const wxString name = MakeHandoverPath(joined, wxString::FromUTF8(fuzztarget::ScratchFolder().string()));
    if (!joined.empty() && name.empty())
        Finding("a command line gave no name to hand over");
    return 0;
}
