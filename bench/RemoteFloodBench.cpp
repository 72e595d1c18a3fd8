// The remote-control server while one other host attacks it: that host (127.0.0.2) keeps
// 1,000 connections open that send nothing (opening a new one whenever the server ends
// one) and has 16 clients posting wrong passwords as fast as they are answered. Meanwhile
// this host (127.0.0.1), as a phone would, logs in with the right presenter password and
// asks for "/state" with a viewer's session, each on a new connection, a number of rounds.
// Each answer must come within 1 s. The password check costs what the program's own does
// (PBKDF2-SHA-256, 100,000 rounds); there is no viewer password, so every login is at
// least a viewer and the flood is never locked out.
// The flood alone is measured first. Then 16 other hosts (127.0.1.1 to 127.0.1.16) hold 8
// connections each that send a request's headers declaring a body of 8,000 bytes and
// then the body a byte every 2.5 s, opening a new one whenever the server ends one; a
// right login and "/state" from this host must each come within 0.5 s meanwhile. The same
// again with 32 and 64 hosts sending their bodies at 70 bytes a second, just above the
// least rate: 256 and 512 connections for the server's 256.
// Usage: RemoteFloodBench [rounds] [idle connections]
#include "BenchRemoteServer.h"
#include "BenchVerdict.h"
#include "base/ReaderWriterLock.h"
#include "online/RemoteServer.h"
#include "platform/CryptoModule.h"

#include <curl/curl.h>
#include <wx/init.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchremote::Collect;

struct Answer {
    long status = 0;
    double seconds = 0;
    std::string head, body;
};

// One request on a new connection from the source address; a body makes it a POST.
Answer Ask(const std::string& url, const char* source, const std::string* form, const std::string& cookie,
           long timeoutSeconds)
{
    Answer answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_INTERFACE, (std::string("host!") + source).c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.head);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (form) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(form->size()));
    }
    if (!cookie.empty())
        curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
    const auto start = Clock::now();
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    curl_easy_cleanup(curl);
    return answer;
}

// A non-blocking connection from the source address; -1 when none could be made.
int OpenIdle(const char* source, int port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        close(s);
        return -1;
    }
    return s;
}

// Keeps `count` connections from the source open that never send a byte, opening a new one
// for each the server ends, until `until` or `stop`. Returns how many the server ended.
long HoldIdle(const char* source, int port, int count, Clock::time_point until, const std::atomic<bool>& stop,
              std::atomic<int>& open)
{
    std::vector<pollfd> sockets;
    for (int i = 0; i < count; ++i)
        if (const int s = OpenIdle(source, port); s >= 0)
            sockets.push_back({s, POLLIN, 0});
    open = static_cast<int>(sockets.size());
    long ended = 0;
    while (!stop && Clock::now() < until) {
        if (poll(sockets.data(), sockets.size(), 50) <= 0)
            continue;
        for (pollfd& p : sockets) {
            if (p.revents == 0)
                continue;
            char byte;
            if (recv(p.fd, &byte, 1, MSG_DONTWAIT) > 0)
                continue;   // a refusal's words: the end follows
            if (errno == EAGAIN && !(p.revents & (POLLHUP | POLLERR)))
                continue;
            close(p.fd);
            ++ended;
            p.fd = OpenIdle(source, port);
            p.revents = 0;
        }
        std::erase_if(sockets, [](const pollfd& p) { return p.fd < 0; });
    }
    for (const pollfd& p : sockets)
        close(p.fd);
    return ended;
}

// The slow bodies: `perHost` connections from each of `hosts` addresses 127.0.1.x, each
// sending the headers of a post declaring 8,000 bytes, then `piece` body bytes every
// `every`; one the server ends (or refuses) is opened again, at most five times a second.
// Until `stop`; how many the server ended.
long HoldSlowBodies(int port, int hosts, int perHost, int piece, std::chrono::milliseconds every,
                    const std::atomic<bool>& stop, std::atomic<int>& open)
{
    static const std::string head = "POST /fire HTTP/1.1\r\nHost: x\r\nContent-Length: 8000\r\n\r\n";
    struct Slow {
        std::string host;
        int fd = -1;
        Clock::time_point again{};
    };
    const auto connectFrom = [port](const std::string& host) {
        const int s = OpenIdle(host.c_str(), port);
        if (s < 0)
            return -1;
        pollfd writable{s, POLLOUT, 0};
        if (poll(&writable, 1, 2000) <= 0 || send(s, head.data(), head.size(), MSG_NOSIGNAL) != ssize_t(head.size())) {
            close(s);
            return -1;
        }
        return s;
    };
    std::vector<Slow> slow;
    for (int h = 1; h <= hosts; ++h)
        for (int i = 0; i < perHost; ++i) {
            const std::string host = "127.0.1." + std::to_string(h);
            slow.push_back({host, connectFrom(host), Clock::now()});
        }
    open = static_cast<int>(std::count_if(slow.begin(), slow.end(), [](const Slow& c) { return c.fd >= 0; }));
    long ended = 0;
    const std::string bytes(size_t(std::max(1, piece)), 'x');
    auto nextPiece = Clock::now() + every;
    while (!stop) {
        std::vector<pollfd> watched;
        for (const Slow& c : slow)
            watched.push_back({c.fd, POLLIN, 0});
        poll(watched.data(), watched.size(), 50);
        const auto now = Clock::now();
        for (size_t i = 0; i < slow.size(); ++i) {
            if (slow[i].fd >= 0 && watched[i].revents == 0)
                continue;
            if (slow[i].fd >= 0) {
                close(slow[i].fd);
                slow[i].fd = -1;
                ++ended;
            }
            if (now < slow[i].again)
                continue;
            slow[i].again = now + std::chrono::milliseconds(200);
            slow[i].fd = connectFrom(slow[i].host);
        }
        if (now >= nextPiece) {
            for (const Slow& c : slow)
                if (c.fd >= 0)
                    send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            nextPiece += every;
        }
    }
    for (const Slow& c : slow)
        if (c.fd >= 0)
            close(c.fd);
    return ended;
}

struct Attack {
    int idleOpen = 0;
    long idleEnded = 0, floodAnswered = 0, floodRefused = 0;
    int loginsRight = 0, statesRight = 0;
    double worstLogin = 0, worstState = 0;
};

// As a phone on this host would, `rounds` times: a login with the right presenter
// password and "/state" with the viewer's session `cookie`, each on a new connection,
// then the pause.
void AskAsAPhone(Attack& attack, const std::string& base, int rounds, const std::string& presenterForm,
                 const std::string& cookie, std::chrono::milliseconds pause)
{
    for (int round = 0; round < rounds; ++round) {
        const Answer login = Ask(base + "/", "127.0.0.1", &presenterForm, std::string(), 10);
        attack.worstLogin = std::max(attack.worstLogin, login.seconds);
        if (login.status == 302 && login.head.find("Location: /script\r\n") != std::string::npos)
            ++attack.loginsRight;
        const Answer state = Ask(base + "/state", "127.0.0.1", nullptr, cookie, 10);
        attack.worstState = std::max(attack.worstState, state.seconds);
        if (state.status == 200 && state.body == "12_3:12101112")
            ++attack.statesRight;
        std::this_thread::sleep_for(pause);
    }
}

// The attacker's idle connections (none when idleCount is 0) and password flood, while the
// phones on this host log in with the right password and ask for "/state" with the viewer's
// session `cookie`, `rounds` times. The attack lasts as long as the rounds take and never
// longer than each round's two requests of at most 10 s and its pause.
Attack RunAttack(const std::string& base, int port, const char* attacker, int idleCount, int rounds,
                 const std::string& presenterForm, const std::string& cookie)
{
    // The attacker stands for another host: here it gets only what the server leaves.
    const auto asAnotherHost = [] { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19); };
    const auto attackEnd = Clock::now() + std::chrono::seconds(6 + rounds * 21);
    std::atomic<bool> stop{false};
    std::atomic<int> idleOpen{0};
    std::atomic<long> idleEnded{0}, floodAnswered{0}, floodRefused{0};
    std::thread idle([&] {
        asAnotherHost();
        idleEnded = HoldIdle(attacker, port, idleCount, attackEnd, stop, idleOpen);
    });
    if (idleCount > 0)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<std::thread> flood;
    const std::string wrongForm = "REQUEST_DATA=/state&PW=wrong";
    for (int i = 0; i < 16; ++i)
        flood.emplace_back([&] {
            asAnotherHost();
            while (!stop && Clock::now() < attackEnd) {
                const Answer a = Ask(base + "/", attacker, &wrongForm, std::string(), 10);
                const bool answered = a.status == 302 || a.status == 200;
                ++(answered ? floodAnswered : floodRefused);
                // A refusal comes at once: a short pause keeps the attacker's loop from
                // taking the cores the server and the phones need on this one machine.
                if (!answered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(2));

    Attack attack;
    AskAsAPhone(attack, base, rounds, presenterForm, cookie, std::chrono::milliseconds(300));
    stop = true;
    for (std::thread& t : flood)
        t.join();
    idle.join();
    attack.idleOpen = idleOpen;
    attack.idleEnded = idleEnded;
    attack.floodAnswered = floodAnswered;
    attack.floodRefused = floodRefused;
    return attack;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int idleCount = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1000;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The idle connections need descriptors of their own beside the server's.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    getrlimit(RLIMIT_NOFILE, &files);
    if (static_cast<long>(files.rlim_cur) < idleCount + 600) {
        std::fprintf(stderr, "only %ld open files allowed: %d idle connections cannot be made\n",
                     static_cast<long>(files.rlim_cur), idleCount);
        return 2;
    }

    const cryptomodule::Functions* crypto = CryptoLibrary();
    if (!crypto) {
        std::fprintf(stderr, "the crypto module is missing\n");
        return 2;
    }
    const unsigned char salt[16] = {7, 1, 4, 9, 2, 8, 3, 6, 5, 0, 11, 13, 12, 15, 14, 10};
    const auto derive = [crypto, salt](const wxString& typed) {
        const wxScopedCharBuffer utf8 = typed.utf8_str();
        std::string hash(32, '\0');
        crypto->pbkdf2Sha256(utf8.data(), utf8.length(), salt, sizeof salt, 100000,
                             reinterpret_cast<unsigned char*>(hash.data()), hash.size());
        return hash;
    };
    const std::string right = "right-presenter";
    RemoteServerConfig config;
    config.presenterOn = true;
    config.presenterPassword = wxString::From8BitData(derive(right).data(), 32);
    config.checkPassword = [derive](const wxString& stored, const wxString& typed) {
        if (stored.empty())
            return typed.empty();
        return derive(typed) == std::string(stored.To8BitData().data(), stored.length());
    };

    CReaderWriterLock script, screen, stage;
    CRemoteServer server;
    const int port = benchremote::StartStateServer(server, config, script, screen, stage);
    if (port == 0)
        return 2;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const char* attacker = "127.0.0.2";
    const int probe = OpenIdle(attacker, port);
    if (probe < 0) {
        std::fprintf(stderr, "no second loopback address (%s) here\n", attacker);
        return 2;
    }
    close(probe);

    // The viewer's phone logged in before the attack and keeps its session.
    const std::string viewerForm = "REQUEST_DATA=/state&PW=anything";
    const Answer viewer = Ask(base + "/", "127.0.0.1", &viewerForm, std::string(), 10);
    std::smatch m;
    if (!std::regex_search(viewer.head, m, std::regex("CantivoSessionID=([0-9a-f]{32})"))) {
        std::fprintf(stderr, "no viewer session\n");
        return 2;
    }
    const std::string cookie = "CantivoSessionID=" + m[1].str();

    // The password flood alone, then with the idle connections.
    const std::string presenterForm = "REQUEST_DATA=&PW=" + right;
    for (const int idleConnections : {0, idleCount}) {
        const Attack attack = RunAttack(base, port, attacker, idleConnections, rounds, presenterForm, cookie);
        const std::string during = idleConnections > 0 ? std::to_string(idleConnections) +
                                                             " idle connections and the password flood"
                                                       : std::string("the password flood alone");
        std::printf("attack from %s: %d idle connections held (%ld ended by the server and opened again), 16 "
                    "clients posting wrong passwords (%ld answered, %ld refused)\n",
                    attacker, attack.idleOpen, attack.idleEnded, attack.floodAnswered, attack.floodRefused);
        std::printf("right presenter login from another host during %s: %d of %d let in, slowest %.3f s (limit 1 s, "
                    "all let in) %s\n",
                    during.c_str(), attack.loginsRight, rounds, attack.worstLogin,
                    benchverdict::Verdict(attack.loginsRight == rounds && attack.worstLogin <= 1.0));
        std::printf("viewer's /state from another host during %s: %d of %d answered, slowest %.3f s (limit 1 s, all "
                    "answered) %s\n",
                    during.c_str(), attack.statesRight, rounds, attack.worstState,
                    benchverdict::Verdict(attack.statesRight == rounds && attack.worstState <= 1.0));
        if (idleCount == 0)
            break;
    }
    // The slow bodies: as a phone would, log in and ask for "/state" once a second. First
    // 16 hosts a byte every 2.5 s; then 32 and 64 hosts each with 8 connections sending
    // just above the least rate (70 bytes a second), as many as the server takes in all.
    struct Slow {
        int hosts;
        int piece;
        std::chrono::milliseconds every;
        const char* what;
    };
    const Slow attacks[] = {{16, 1, std::chrono::milliseconds(2500), "a byte every 2.5 s"},
                            {32, 17, std::chrono::milliseconds(250), "70 bytes a second"},
                            {64, 17, std::chrono::milliseconds(250), "70 bytes a second"}};
    for (const Slow& a : attacks) {
        const auto asAnotherHost = [] { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19); };
        std::atomic<bool> stop{false};
        std::atomic<int> open{0};
        std::atomic<long> ended{0};
        std::thread slow([&] {
            asAnotherHost();
            ended = HoldSlowBodies(port, a.hosts, 8, a.piece, a.every, stop, open);
        });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        Attack attack;
        AskAsAPhone(attack, base, rounds, presenterForm, cookie, std::chrono::seconds(1));
        stop = true;
        slow.join();
        std::printf("attack from %d hosts: %d connections sending a body at %s (%ld ended or refused by the server "
                    "and opened again)\n",
                    a.hosts, open.load(), a.what, ended.load());
        std::printf("right presenter login from another host during slow request bodies of %d hosts: %d of %d let in, "
                    "slowest %.3f s (limit 0.5 s, all let in) %s\n",
                    a.hosts, attack.loginsRight, rounds, attack.worstLogin,
                    benchverdict::Verdict(attack.loginsRight == rounds && attack.worstLogin <= 0.5));
        std::printf("viewer's /state from another host during slow request bodies of %d hosts: %d of %d answered, "
                    "slowest %.3f s (limit 0.5 s, all answered) %s\n",
                    a.hosts, attack.statesRight, rounds, attack.worstState,
                    benchverdict::Verdict(attack.statesRight == rounds && attack.worstState <= 0.5));
        std::fflush(stdout);
    }
    server.Stop();
    curl_global_cleanup();
    return benchverdict::ExitCode();
}
