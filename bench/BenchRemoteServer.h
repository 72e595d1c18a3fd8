// What the remote server's benchmarks share: the server on a free loopback port with a
// fixed "/state", and the HTTP client's collector of reply bytes.
#pragma once

#include "base/ReaderWriterLock.h"
#include "online/RemoteServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace benchremote {

inline int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// The HTTP client's write and header callback: appends to the std::string given.
inline size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The server on 127.0.0.1 with the settings given; "/state" answers 12_3:12101112. The
// port, or 0 (the reason printed) when it did not start.
inline int StartStateServer(CRemoteServer& server, const RemoteServerConfig& config, CReaderWriterLock& script,
                            CReaderWriterLock& screen, CReaderWriterLock& stage)
{
    RemoteServerOptions options;
    options.port = FreePort();
    options.listenAddress = "127.0.0.1";
    RemoteRequestHooks hooks;
    hooks.state = [] { return RemoteState{12, 3, "12101112"}; };
    hooks.scriptLock = &script;
    hooks.screenLock = &screen;
    hooks.stageLock = &stage;
    wxString error;
    if (!server.Start(options, config, hooks, &error)) {
        std::fprintf(stderr, "server did not start: %s\n", error.utf8_string().c_str());
        return 0;
    }
    return options.port;
}

} // namespace benchremote
