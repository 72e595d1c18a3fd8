#include "online/RemoteServer.h"

#include "online/ServerModule.h"

#include <wx/log.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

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
    if (threadType == 1) {
        const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(now + 10, 19));
    }
    return nullptr;
}

// A connection's marker in its user data: counted against its address.
char g_counted;

CRemoteRequestHandler* HandlerOf(const mg_connection* connection)
{
    const mg_context* context = Server().get_context(connection);
    return static_cast<CRemoteRequestHandler*>(context ? Server().get_user_data(context) : nullptr);
}

void CloseConnection(const mg_connection* connection)
{
    const mg_request_info* info = Server().get_request_info(connection);
    CRemoteRequestHandler* handler = HandlerOf(connection);
    if (handler && info && Server().get_user_connection_data(connection) == &g_counted)
        handler->Connections().Leave(info->remote_addr);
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
    m_handler = std::make_unique<CRemoteRequestHandler>(std::move(config), std::move(hooks));

    const std::vector<std::string> list = RemoteServerOptionList(options);
    std::vector<const char*> pointers;
    for (const std::string& item : list)
        pointers.push_back(item.c_str());
    pointers.push_back(nullptr);

    mg_callbacks callbacks{};
    callbacks.begin_request = &CRemoteServer::RemoteServerCallback;
    callbacks.log_message = &LogMessage;
    callbacks.init_thread = &LowerWorkerPriority;
    callbacks.connection_close = &CloseConnection;
    wxString reason;
    t_startError = &reason;
    m_context = Server().start(&callbacks, m_handler.get(), pointers.data());
    t_startError = nullptr;
    if (!m_context) {
        m_handler.reset();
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
    if (m_context) {
        Server().stop(m_context);
        m_context = nullptr;
    }
    m_handler.reset();
}

int CRemoteServer::RemoteServerCallback(mg_connection* connection)
{
    const mg_request_info* info = Server().get_request_info(connection);
    auto* handler = static_cast<CRemoteRequestHandler*>(info ? info->user_data : nullptr);
    if (!handler)
        return 0;
    // A connection counts against its address from its first request until it closes
    // (the server library calls nothing of ours before a request has arrived, so a
    // connection that never sends one is ended by the request time alone).
    if (!Server().get_user_connection_data(connection)) {
        if (!handler->Connections().Enter(info->remote_addr)) {
            Server().send_http_error(connection, 503, "%s", "");
            return 503;
        }
        Server().set_user_connection_data(connection, &g_counted);
    }
    RemoteRequest request;
    request.method = info->request_method ? info->request_method : "";
    request.uri = info->local_uri ? info->local_uri : "";
    // The raw path decides: the library's cleaned-up form could turn "/x/../script.xml"
    // into a name the client did not send.
    if (info->local_uri_raw)
        request.uri = info->local_uri_raw;
    request.query = info->query_string ? info->query_string : "";
    request.address = info->remote_addr;
    if (const char* cookie = Server().get_header(connection, "Cookie"))
        request.cookie = cookie;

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
