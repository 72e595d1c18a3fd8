// A song service of the tests on 127.0.0.1 (HTTP or HTTPS): it answers each path with
// the reply the test gave it and records every request line it received. It runs on the
// program's own web server module.
#pragma once

#include "online/ServerModule.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct FakeReply {
    FakeReply(int s = 200, std::string b = std::string(), bool l = true, std::string to = std::string())
        : status(s), body(std::move(b)), length(l), location(std::move(to))
    {
    }
    int status;
    std::string body;
    // False: no Content-Length; the body ends when the connection closes.
    bool length;
    // Sent as the Location of a redirect when not empty.
    std::string location;
    // The connection breaks off after this many bytes of the body (its full length is
    // announced); -1 sends it all.
    long long breakAfter = -1;
    std::string contentType = "text/xml";
};

struct SeenRequest {
    std::string method;
    std::string path;
    std::string query;
    long long bodyLength = 0;
    std::string body;
    std::string contentType;
};

// A port of 127.0.0.1 that nothing uses now (a datagram port with SOCK_DGRAM).
inline int FreeLoopbackPort(int type = SOCK_STREAM)
{
    const int s = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

class FakeOnlineService {
public:
    ~FakeOnlineService() { Stop(); }

    // certificate: a PEM file with key and certificate for HTTPS, empty for HTTP.
    bool Start(const std::string& certificate = std::string())
    {
        if (!ServerLibrary())
            return false;
        port = FreeLoopbackPort();
        const std::string ports = "127.0.0.1:" + std::to_string(port) + (certificate.empty() ? "" : "s");
        std::vector<const char*> options{"listening_ports", ports.c_str(), "num_threads", "2"};
        if (!certificate.empty()) {
            options.push_back("ssl_certificate");
            options.push_back(certificate.c_str());
        }
        options.push_back(nullptr);
        mg_callbacks callbacks{};
        callbacks.begin_request = &FakeOnlineService::OnRequest;
        callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
        m_context = Server().start(&callbacks, this, options.data());
        return m_context != nullptr;
    }
    void Stop()
    {
        if (m_context)
            Server().stop(m_context);
        m_context = nullptr;
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }

    void Answer(const std::string& path, FakeReply reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    // Answers every request in place of the replies by path.
    void AnswerWith(std::function<FakeReply(const SeenRequest&)> responder)
    {
        std::lock_guard lock(m_mutex);
        m_responder = std::move(responder);
    }
    std::vector<SeenRequest> Requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    void ClearRequests()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

    int port = 0;

private:
    static const servermodule::Functions& Server() { return *ServerLibrary(); }

    static int OnRequest(mg_connection* connection)
    {
        auto* self = static_cast<FakeOnlineService*>(Server().get_user_data(Server().get_context(connection)));
        const mg_request_info* info = Server().get_request_info(connection);
        SeenRequest seen;
        seen.method = info->request_method;
        seen.path = info->local_uri ? info->local_uri : "";
        seen.query = info->query_string ? info->query_string : "";
        seen.bodyLength = info->content_length;
        if (const char* type = Server().get_header(connection, "Content-Type"))
            seen.contentType = type;
        if (seen.bodyLength > 0 && seen.bodyLength < (1 << 20)) {
            seen.body.resize(size_t(seen.bodyLength));
            size_t got = 0;
            while (got < seen.body.size()) {
                const int n = Server().read(connection, seen.body.data() + got, seen.body.size() - got);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            seen.body.resize(got);
        }
        FakeReply reply{404, "not here"};
        {
            std::lock_guard lock(self->m_mutex);
            self->m_requests.push_back(seen);
            if (self->m_responder)
                reply = self->m_responder(seen);
            // An answer for the path with its query comes before one for the path alone.
            else if (auto exact = self->m_replies.find(seen.path + "?" + seen.query); exact != self->m_replies.end())
                reply = exact->second;
            else if (auto found = self->m_replies.find(seen.path); found != self->m_replies.end())
                reply = found->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: " + reply.contentType + "\r\n";
        if (reply.length)
            head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        if (!reply.location.empty())
            head += "Location: " + reply.location + "\r\n";
        head += "Connection: close\r\n\r\n";
        Server().write(connection, head.data(), head.size());
        const size_t sent = reply.breakAfter < 0 ? reply.body.size()
                                                 : std::min<size_t>(size_t(reply.breakAfter), reply.body.size());
        if (seen.method != "HEAD")
            for (size_t at = 0; at < sent; at += 4096)
                Server().write(connection, reply.body.data() + at, std::min<size_t>(4096, sent - at));
        return 1;
    }

    mg_context* m_context = nullptr;
    std::mutex m_mutex;
    std::map<std::string, FakeReply> m_replies;
    std::vector<SeenRequest> m_requests;
    std::function<FakeReply(const SeenRequest&)> m_responder;
};
