// Runs the built program as a child process (argument vector, no shell) and collects
// its exit status and output; for the tests of the program as a whole.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testchild {
// A program built with the address sanitizer starts and runs several times slower: the
// waits for it stretch by this much.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 5;
#else
inline constexpr int kSlowdown = 1;
#endif
} // namespace testchild

namespace testchild {

inline std::string ProgramPath() { return std::string(CANTIVO_BINARY_DIR) + "/bin/cantivo"; }

struct Result {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;   // -1 when ended by a signal
    std::string out, err;
};

// The current environment with some variables changed (a null value removes one).
inline std::vector<std::string> Environment(const std::map<std::string, const char*>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!changes.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value)
            env.push_back(name + "=" + value);
    return env;
}

// A started program whose output is still being collected.
struct Child {
    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
};

// Starts the program (default: the built one) with an argument vector, no shell; pid -1
// when it cannot start.
inline Child Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& program = std::string())
{
    Child child;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return child;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> argvStrings{program.empty() ? ProgramPath() : program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : argvStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return child;
    }
    return Child{pid, outPipe[0], errPipe[0]};
}

// Collects the output until the program ends; after aliveFor (when not zero) a program
// still running is asked to end with SIGTERM. timeout kills a hung program.
inline Result Finish(Child& child, std::chrono::milliseconds timeout = std::chrono::seconds(30),
                     std::chrono::milliseconds aliveFor = std::chrono::milliseconds(0))
{
    Result result;
    if (child.pid < 0)
        return result;
    timeout *= kSlowdown;
    result.started = true;
    const pid_t pid = child.pid;
    const auto start = std::chrono::steady_clock::now();
    pollfd fds[2] = {{child.outFd, POLLIN, 0}, {child.errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool terminated = false;
    while (open > 0) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!terminated && aliveFor.count() > 0 && elapsed >= aliveFor) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (elapsed >= timeout) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (poll(fds, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    child = Child();
    return result;
}

// Runs the program to its end (see Finish).
inline Result Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30),
                  std::chrono::milliseconds aliveFor = std::chrono::milliseconds(0))
{
    Child child = Start(args, env);
    return Finish(child, timeout, aliveFor);
}

// Asks the check every 100 ms until it holds; false after 30 s (longer under the sanitizer).
inline bool WaitFor(const std::function<bool()>& check)
{
    for (int i = 0; i < 300 * kSlowdown; ++i) {
        if (check())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace testchild
