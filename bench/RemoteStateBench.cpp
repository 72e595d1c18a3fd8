// "/state" requests per second against the remote-control server on loopback, each client
// keeping its connection alive, with the process pinned to two cores: alone, then while
// the live output's transition thread cross-fades two full-HD pictures for a 60 Hz display
// (no frame may be lost, no display frame may go without a new picture).
// Usage: RemoteStateBench [seconds] [clients]
#include "BenchRemoteServer.h"
#include "BenchVerdict.h"
#include "base/ReaderWriterLock.h"
#include "bench/TransitionDisplay.h"
#include "online/RemoteServer.h"

#include <curl/curl.h>
#include <wx/init.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchremote::Collect;

struct Load {
    long done = 0;
    long failed = 0;
    long connections = 0;
    double seconds = 0;
};

// Clients asking "/state" over kept-alive connections while `during` runs, as fast as they
// can, or together `perSecond` requests a second when that is given.
Load RunClients(const std::string& base, const std::string& cookie, int clients, const std::function<void()>& during,
                int perSecond = 0)
{
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failed{0}, connections{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // The clients stand for phones and tablets on the network: on this machine they
            // run below the program's own threads, as the server's workers do.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            CURL* curl = curl_easy_init();
            std::string reply;
            curl_easy_setopt(curl, CURLOPT_URL, (base + "/state").c_str());
            curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
            const auto interval = std::chrono::nanoseconds(perSecond > 0 ? 1000000000LL * clients / perSecond : 0);
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                if (perSecond > 0) {
                    next += interval;
                    std::this_thread::sleep_until(next);
                }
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
    during();
    stop = true;
    for (auto& t : threads)
        t.join();
    Load load;
    load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    load.done = done;
    load.failed = failed;
    load.connections = connections;
    return load;
}

struct CrossFades {
    int count = 0;
    uint64_t presented = 0;
    uint64_t lost = 0;
    uint64_t emptyTicks = 0;
    double worstGapMs = 0;
};

// Dissolves between two full-HD pictures, one after the other, for that many seconds.
CrossFades CrossFadeFor(int seconds)
{
    using namespace transitiondisplay;
    const int w = 1920, h = 1080;
    const CRgbaPicture a = Gradient(w, h, 0), b = Gradient(w, h, 97);
    std::mutex pictureLock;
    // The output window's paint surface is there before its transitions (the program
    // has shown pictures of that size already): the display's copy of each frame goes
    // into one kept picture, not into memory the process touches for the first time.
    CRgbaPicture surface(w, h);
    CrossFades fades;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        Presenter presenter;
        presenter.surface = &surface;
        const bool toB = fades.count % 2 == 0;
        CGDIThread thread(&presenter, toB ? b : a, toB ? a : b, pictureLock, w, h, {0, 0, w, h}, 100000, 0, 0);
        thread.Resume();
        presenter.Run(thread);
        thread.Stop();
        ++fades.count;
        fades.presented += presenter.presented;
        fades.lost += presenter.lost;
        fades.emptyTicks += presenter.emptyTicks;
        fades.worstGapMs = std::max(fades.worstGapMs, presenter.worstGapMs);
    }
    return fades;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 4;
    // Two cores: the first two of those the process was given (a runner may have pinned
    // it to others), cores 0 and 1 when it was given all.
    cpu_set_t given, cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof given, &given) != 0) {
        CPU_ZERO(&given);
        CPU_SET(0, &given);
        CPU_SET(1, &given);
    }
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < 2; ++core)
        if (CPU_ISSET(core, &given)) {
            CPU_SET(core, &cores);
            ++taken;
        }
    const bool pinned = CPU_COUNT(&cores) == 2 && sched_setaffinity(0, sizeof cores, &cores) == 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    CReaderWriterLock script, screen, stage;
    RemoteServerConfig config;
    config.presenterOn = true;
    config.presenterPassword = "pw";
    config.checkPassword = [](const wxString& stored, const wxString& typed) { return stored == typed; };
    CRemoteServer server;
    const int port = benchremote::StartStateServer(server, config, script, screen, stage);
    if (port == 0)
        return 1;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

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

    // The requests alone as fast as they go, then 5,000 a second while the live output's
    // transition thread cross-fades two full-HD pictures back and forth for a display at
    // 60 Hz.
    const Load alone = RunClients(base, cookie, clients, [&] { std::this_thread::sleep_for(std::chrono::seconds(seconds)); });
    CrossFades fades;
    const Load fading = RunClients(base, cookie, clients, [&] { fades = CrossFadeFor(seconds); }, 5050);
    server.Stop();
    for (const auto& [name, load] : {std::pair{"alone", alone}, std::pair{"during cross-fades", fading}})
        std::printf("/state over keep-alive, %s: %ld requests in %.2f s by %d clients = %.0f per second (limit 5000; "
                    "%ld failed, %ld connections made in the last round, %s) %s\n",
                    name, load.done, load.seconds, clients, double(load.done) / load.seconds, load.failed,
                    load.connections, pinned ? "pinned to 2 cores" : "not pinned",
                    benchverdict::Verdict(load.failed == 0 && double(load.done) / load.seconds >= 5000));
    std::printf("cross-fades of two 1920x1080 pictures meanwhile: %d, frames presented %llu, lost %llu, display frames "
                "without a new picture %llu, longest gap %.2f ms (limit 16.7) %s\n",
                fades.count, (unsigned long long)fades.presented, (unsigned long long)fades.lost,
                (unsigned long long)fades.emptyTicks, fades.worstGapMs,
                benchverdict::Verdict(fades.lost == 0 && fades.emptyTicks == 0));
    curl_global_cleanup();
    return benchverdict::ExitCode();
}
