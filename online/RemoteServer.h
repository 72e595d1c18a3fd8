// The embedded web server of the remote control: listens on the port of the settings
// (with TLS when SSL is on), hands every request to the request handler on a bounded
// set of worker threads and writes the handler's reply. Nothing is ever served from
// the file system by the server library itself. The port of the settings belongs to the
// gate (CRemoteServerGate), which passes each connection that has begun its request to
// the library on a loopback port.
#pragma once

#include "online/RemoteRequests.h"
#include "online/RemoteServerGate.h"

#include <wx/string.h>

#include <memory>

struct mg_context;
struct mg_connection;

struct RemoteServerOptions {
    int port = 8080;
    bool ssl = false;
    wxString certificatePath;   // a PEM with the key and the certificate, for SSL
    wxString listenAddress;     // empty: every address (tests use 127.0.0.1)
    // Every connection the gate passes on holds a worker until it closes or times out:
    // many more workers than one address may hold (CConnectionCounter) or browsers use.
    int workers = 128;
};

class CRemoteServer {
public:
    CRemoteServer();
    ~CRemoteServer();
    CRemoteServer(const CRemoteServer&) = delete;
    CRemoteServer& operator=(const CRemoteServer&) = delete;

    // Starts listening; false with the reason when the port or the certificate could not
    // be used. A running server is stopped first.
    bool Start(const RemoteServerOptions& options, RemoteServerConfig config, RemoteRequestHooks hooks,
               wxString* error = nullptr);
    // Returns when no request is in progress any more.
    void Stop();
    bool IsRunning() const { return m_context != nullptr; }
    CRemoteRequestHandler* Handler() { return m_handler.get(); }

    // The library's callback for each request: reads it, answers it, returns the status.
    static int RemoteServerCallback(mg_connection* connection);

private:
    mg_context* m_context = nullptr;
    std::unique_ptr<CRemoteRequestHandler> m_handler;
    CRemoteServerGate m_gate;
};

// The option list handed to the server library, as name and value pairs.
std::vector<std::string> RemoteServerOptionList(const RemoteServerOptions& options);
