// "/state" requests per second against the remote-control server on loopback, each client
// keeping its connection alive, with the process pinned to two cores.
// Usage: RemoteStateBench [seconds] [clients]
#include "base/ReaderWriterLock.h"
#include "online/RemoteServer.h"

#include <curl/curl.h>
#include <wx/init.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

int FreePort()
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

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 4;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    CPU_SET(1, &cores);
    const bool pinned = sched_setaffinity(0, sizeof cores, &cores) == 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    CReaderWriterLock script, screen, stage;
    RemoteServerOptions options;
    options.port = FreePort();
    options.listenAddress = "127.0.0.1";
    RemoteServerConfig config;
    config.presenterOn = true;
    config.presenterPassword = "pw";
    config.checkPassword = [](const wxString& stored, const wxString& typed) { return stored == typed; };
    RemoteRequestHooks hooks;
    hooks.state = [] { return RemoteState{12, 3, "12101112"}; };
    hooks.scriptLock = &script;
    hooks.screenLock = &screen;
    hooks.stageLock = &stage;
    CRemoteServer server;
    wxString error;
    if (!server.Start(options, config, hooks, &error)) {
        std::fprintf(stderr, "server did not start: %s\n", error.utf8_string().c_str());
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(options.port);

    // One session for every client.
    std::string head, body;
    CURL* login = curl_easy_init();
    curl_easy_setopt(login, CURLOPT_URL, (base + "/").c_str());
    curl_easy_setopt(login, CURLOPT_POSTFIELDS, "REQUEST_DATA=/state&PW=pw");
    curl_easy_setopt(login, CURLOPT_HEADERFUNCTION, &Collect);
    curl_easy_setopt(login, CURLOPT_HEADERDATA, &head);
    curl_easy_setopt(login, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(login, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(login);
    curl_easy_cleanup(login);
    std::smatch m;
    if (!std::regex_search(head, m, std::regex("CantivoSessionID=([0-9a-f]{32})"))) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    const std::string cookie = "CantivoSessionID=" + m[1].str();

    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failed{0}, connections{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            CURL* curl = curl_easy_init();
            std::string reply;
            curl_easy_setopt(curl, CURLOPT_URL, (base + "/state").c_str());
            curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
            while (!stop) {
                reply.clear();
                if (curl_easy_perform(curl) == CURLE_OK && reply == "12_3:12101112")
                    ++done;
                else
                    ++failed;
            }
            long opened = 0;
            curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened);
            connections += opened;
            curl_easy_cleanup(curl);
        });
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.Stop();
    std::printf("/state over keep-alive: %ld requests in %.2f s by %d clients = %.0f per second (%ld failed, "
                "%ld connections made in the last round, %s)\n",
                done.load(), elapsed, clients, done / elapsed, failed.load(), connections.load(),
                pinned ? "pinned to 2 cores" : "not pinned");
    curl_global_cleanup();
    return failed == 0 ? 0 : 2;
}
