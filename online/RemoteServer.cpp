#include "online/RemoteServer.h"

#include "online/ServerModule.h"

#include <wx/log.h>

#include <cstdlib>
#include <string_view>

namespace {

// Used only while a server started through it runs, so the module is already loaded.
const servermodule::Functions& Server() { return *ServerLibrary(); }

// The server library tells why a start failed through its log callback only.
thread_local wxString* t_startError = nullptr;

int LogMessage(const mg_connection*, const char* message)
{
    if (t_startError && t_startError->empty())
        *t_startError = wxString::FromUTF8(message);
    wxLogDebug("Remote server: %s", message);
    return 1;
}

void WriteAll(mg_connection* connection, const std::string& bytes)
{
    if (!bytes.empty())
        Server().write(connection, bytes.data(), bytes.size());
}

// Worker threads run below the window's thread, so a flood of requests (and the slow
// password hash of logins) never makes firing cues slower.
void* LowerWorkerPriority(const mg_context*, int threadType)
{
    if (threadType == 1)
        LowerServerThreadPriority();
    return nullptr;
}

CRemoteServer* ServerOf(const mg_request_info* info)
{
    return static_cast<CRemoteServer*>(info ? info->user_data : nullptr);
}

} // namespace

std::vector<std::string> RemoteServerOptionList(const RemoteServerOptions& options)
{
    std::string ports = std::to_string(options.port) + (options.ssl ? "s" : "");
    if (!options.listenAddress.empty())
        ports = options.listenAddress.ToStdString() + ":" + ports;
    std::vector<std::string> list = {
        "listening_ports", ports,
        "num_threads", std::to_string(options.workers),
        "enable_keep_alive", "yes",
        // An idle connection gives its worker back soon: a request's first line and
        // headers must come within the request time, the next request of a kept-alive
        // connection within the keep-alive time. Each connection holds a worker from
        // its first byte, so there are far more workers than browsers on the network.
        "keep_alive_timeout_ms", "2000",
        "request_timeout_ms", "3000",
        // Request lines and headers; bodies are bounded by the handler.
        "max_request_size", "8192",
        "enable_directory_listing", "no",
    };
    if (options.ssl) {
        list.insert(list.end(), {"ssl_certificate", options.certificatePath.utf8_string(), "ssl_protocol_version", "4"});
    }
    return list;
}

CRemoteServer::CRemoteServer() = default;

CRemoteServer::~CRemoteServer() { Stop(); }

bool CRemoteServer::Start(const RemoteServerOptions& options, RemoteServerConfig config, RemoteRequestHooks hooks,
                          wxString* error)
{
    Stop();
    if (!ServerLibrary(error))
        return false;
    if (!m_gate.Open(options.listenAddress, options.port, error))
        return false;
    m_handler = std::make_unique<CRemoteRequestHandler>(std::move(config), std::move(hooks));

    // The library itself listens on a loopback port of its choosing, for the gate only.
    RemoteServerOptions inner = options;
    inner.listenAddress = "127.0.0.1";
    inner.port = 0;
    const std::vector<std::string> list = RemoteServerOptionList(inner);
    std::vector<const char*> pointers;
    for (const std::string& item : list)
        pointers.push_back(item.c_str());
    pointers.push_back(nullptr);

    mg_callbacks callbacks{};
    callbacks.begin_request = &CRemoteServer::RemoteServerCallback;
    callbacks.log_message = &LogMessage;
    callbacks.init_thread = &LowerWorkerPriority;
    wxString reason;
    t_startError = &reason;
    m_context = Server().start(&callbacks, this, pointers.data());
    t_startError = nullptr;
    mg_server_port port{};
    if (m_context && (Server().get_server_ports(m_context, 1, &port) != 1 || port.port <= 0)) {
        Server().stop(m_context);
        m_context = nullptr;
        reason = "the server's loopback port is not known";
    }
    if (!m_context || !m_gate.Run(port.port, options.ssl, options.workers, &reason)) {
        Stop();
        if (reason.empty())
            reason = wxString::Format("port %d could not be opened", options.port);
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

void CRemoteServer::Stop()
{
    m_gate.Stop();
    if (m_context) {
        Server().stop(m_context);
        m_context = nullptr;
    }
    m_handler.reset();
}

int CRemoteServer::RemoteServerCallback(mg_connection* connection)
{
    const mg_request_info* info = Server().get_request_info(connection);
    CRemoteServer* server = ServerOf(info);
    CRemoteRequestHandler* handler = server ? server->m_handler.get() : nullptr;
    if (!handler)
        return 0;
    // Every connection comes through the gate, which knows the client's address; one that
    // reached the loopback port some other way is not served.
    const std::string address = std::string_view(info->remote_addr) == "127.0.0.1"
                                    ? server->m_gate.ClientAddress(info->remote_port)
                                    : std::string();
    if (address.empty()) {
        WriteAll(connection, MakeForbiddenReply());
        return 403;
    }
    RemoteRequest request;
    request.method = info->request_method ? info->request_method : "";
    request.uri = info->local_uri ? info->local_uri : "";
    // The raw path decides: the library's cleaned-up form could turn "/x/../script.xml"
    // into a name the client did not send.
    if (info->local_uri_raw)
        request.uri = info->local_uri_raw;
    request.query = info->query_string ? info->query_string : "";
    request.address = address;
    if (const char* cookie = Server().get_header(connection, "Cookie"))
        request.cookie = cookie;
    if (const char* type = Server().get_header(connection, "Content-Type"))
        request.contentType = type;

    // A client waiting for "100 Continue" before it sends the body is answered at once
    // rather than kept waiting for a body that may never come; the connection ends.
    if (Server().get_header(connection, "Expect")) {
        Server().send_http_error(connection, 417, "%s", "");
        return 417;
    }
    // A declared body above the limit is refused before it is read; the connection ends.
    if (info->content_length > static_cast<long long>(CRemoteRequestHandler::kMaxBody)) {
        Server().send_http_error(connection, 413, "%s", "");
        return 413;
    }
    char buffer[1024];
    for (;;) {
        const int n = Server().read(connection, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(n));
        if (request.body.size() > CRemoteRequestHandler::kMaxBody) {   // a chunked body past the limit
            Server().send_http_error(connection, 413, "%s", "");
            return 413;
        }
    }
    const std::string reply = handler->HandleRemoteRequest(request);
    WriteAll(connection, reply);
    const size_t space = reply.find(' ');
    return space == std::string::npos ? 200 : std::atoi(reply.c_str() + space + 1);
}
