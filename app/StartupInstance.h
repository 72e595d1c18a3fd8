// The channel between a second start of the program and the running one: a local
// socket in the user's runtime folder. The second start hands over the file name of
// its command line (possibly empty) and ends; the running program comes to the front
// and opens the file.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

// The longest message the running program accepts.
inline constexpr size_t kMaxHandoverBytes = 64 * 1024;

// The user's runtime folder ($XDG_RUNTIME_DIR, else a private folder of ours in the
// temporary folder), checked to belong to the user and be writable by nobody else.
// Empty, with the reason, when there is no such folder.
wxString GetInstanceRuntimeFolder(wxString* error = nullptr);
// True when the folder is ours and no one else may write into it.
bool IsPrivateFolder(const wxString& folder);
// The channel's socket path, and the name of the single-instance lock, in that folder.
wxString GetInstanceSocketPath(const wxString& folder);
wxString GetInstanceLockName();

// The receiving side. The handler runs on the server's own thread with each accepted
// message (an empty text: only bring the window to the front). Clients are served side
// by side, each given a short time to send, so one that connects and stays silent
// never holds up a real hand-over.
class CInstanceServer {
public:
    using Handler = std::function<void(const wxString& fileName)>;

    CInstanceServer() = default;
    ~CInstanceServer();
    CInstanceServer(const CInstanceServer&) = delete;
    CInstanceServer& operator=(const CInstanceServer&) = delete;

    // Listens at the path (a stale socket there is replaced); false with the reason.
    bool Start(const wxString& socketPath, Handler handler, wxString* error = nullptr);
    void Stop();
    bool IsRunning() const { return m_listenFd >= 0; }

private:
    struct Connection;
    void Run();
    // Reads what the client has sent so far; false when the connection is done with
    // (answered, refused or gone).
    bool Receive(Connection& connection);

    int m_listenFd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    wxString m_path;
    Handler m_handler;
    std::thread m_thread;
};

// Hands the name to the running program; true when it confirmed receipt within the
// time. Names longer than the limit are refused here already.
bool SendToRunningInstance(const wxString& socketPath, const wxString& fileName, int timeoutMs = 3000);
