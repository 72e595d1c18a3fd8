/*
 * Starts outside programs with posix_spawn and follows them to their end. Spawn sets up the pipes,
 * the process group and the redirections for all three ways of running: waiting only, collecting
 * output, or talking over two pipes. The waits poll waitpid against a steady-clock deadline, and
 * StopGroup kills and reaps a child that outlives it. CPipedChild keeps the process number and its
 * pipe ends between calls, with 0 and -1 standing for none, so Start comes before Write and
 * ReadLine, and CloseOutput after the last read. The remaining functions find programs on the
 * PATH, make private temporary folders and turn paths into file addresses.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// What Spawn hands back. The caller owns the descriptors and must close them, and must reap pid; a
// descriptor stays -1 unless it was asked for and the start succeeded.
struct SpawnedChild {
    pid_t pid = 0;
    int outputFd = -1;   // read end of its standard output, when asked for
    int inputFd = -1;    // write end of its standard input, when asked for
};

// Starts args[0] as a path, with no search of the PATH. On failure the pipe ends made here are
// closed again and the descriptors in child are left as they were.
bool Spawn(const std::vector<std::string>& args, bool captureOutput, SpawnedChild& child, bool feedInput = false)
{
    if (args.empty() || args.front().empty())
        return false;
    // The pointers borrow the strings of args, and posix_spawn needs a null pointer after the last
    // one.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    int inputFds[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of every program started meanwhile; a stray copy of the write
    // end would hold back the end of file. The dup2 actions below make copies without that flag,
    // so the child keeps its standard streams.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    if (feedInput && ::pipe2(inputFds, O_CLOEXEC) != 0) {
        if (captureOutput) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        return false;
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With group 0 the child leads a new group whose number is its own pid. That is what lets
    // kill(-pid) reach the processes it started as well.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feedInput)
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns the error number itself, so 0 is success and errno is not consulted.
    const int started = posix_spawn(&child.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must give up its copy of the write end, or its reads would wait forever after the
    // child ended.
    if (captureOutput) {
        ::close(pipeFds[1]);
        if (started != 0)
            ::close(pipeFds[0]);
        else
            child.outputFd = pipeFds[0];
    }
    // Likewise for the read end of the input: while the parent held a copy, a write to an ended
    // child would fill the pipe and block instead of failing with EPIPE.
    if (feedInput) {
        ::close(inputFds[0]);
        if (started != 0)
            ::close(inputFds[1]);
        else
            child.inputFd = inputFds[1];
    }
    return started == 0;
}

// The negative number addresses the whole group. Only the direct child can be reaped here, as its
// own children are not children of this process.
void StopGroup(pid_t pid)
{
    int status = 0;
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// lstat looks at the entry itself, so a symbolic link fails the folder test. Mode 0700 passes,
// while 0750 fails because 0750 & 077 leaves 050.
bool IsPrivateFolder(const fs::path& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

ChildRunResult RunChildProcess(const std::vector<std::string>& args, int timeoutMs,
                               const std::function<bool()>& keepGoing)
{
    SpawnedChild child;
    if (!Spawn(args, false, child))
        return ChildRunResult::NotStarted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // The exit is tested before keepGoing and the deadline, so a child found to have ended
        // reports its own result even when the time is up.
        const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid)
            break;
        if (done < 0)
            return ChildRunResult::Failed;
        if (keepGoing && !keepGoing()) {
            StopGroup(child.pid);
            return ChildRunResult::Stopped;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            StopGroup(child.pid);
            return ChildRunResult::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit status, so WIFEXITED must be asked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildRunResult::Succeeded : ChildRunResult::Failed;
}

// Works in two stages under one deadline: read to the end of the output, then wait for the exit.
// What was read before a failure stays in output, so callers must go by the return value.
bool RunChildProcessForOutput(const std::vector<std::string>& args, int timeoutMs, std::string& output,
                              size_t maxBytes)
{
    output.clear();
    SpawnedChild child;
    if (!Spawn(args, true, child))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::close(child.outputFd);
            StopGroup(child.pid);
            return false;
        }
        pollfd fd{child.outputFd, POLLIN, 0};
        // Waits for the time left but at most 100 ms; a timeout or an interrupted poll goes back
        // to the deadline test.
        if (::poll(&fd, 1, int(std::min<long long>(left.count(), 100))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(child.outputFd, buffer, sizeof(buffer));
        // The end of the output and a read error both finish the loop. Beyond maxBytes the reading
        // goes on and the bytes are dropped, so the child does not block on a full pipe: with
        // 65000 of 65536 bytes held, a piece of 4096 adds 536.
        if (got <= 0)
            open = false;
        else if (output.size() < maxBytes)
            output.append(buffer, std::min(size_t(got), maxBytes - output.size()));
    }
    ::close(child.outputFd);
    int status = 0;
    // A program can close its output and keep running, so the exit needs a wait of its own under
    // the same deadline.
    for (;;) {
        const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid)
            break;
        if (done < 0)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            StopGroup(child.pid);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------- CPipedChild

CPipedChild::~CPipedChild()
{
    Stop(0);
    CloseOutput();
}

bool CPipedChild::Start(const std::vector<std::string>& args)
{
    Stop(0);
    SpawnedChild child;
    if (!Spawn(args, true, child, true))
        return false;
    m_pid = child.pid;
    m_input = child.inputFd;
    m_output = child.outputFd;
    return true;
}

bool CPipedChild::Write(const std::string& text)
{
    if (m_input < 0)
        return false;
    // A child that ended must not end the program: SIGPIPE is held back for this
    // thread while it writes, and one it raised is taken before it is let through.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t wrote = ::write(m_input, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            ok = false;
            // The failed write left SIGPIPE pending. The zero timeout takes it without waiting;
            // left pending, it would be delivered as soon as the mask is restored.
            if (errno == EPIPE) {
                const timespec now{0, 0};
                sigtimedwait(&pipeSignal, nullptr, &now);
            }
            break;
        }
        // A pipe may accept only part of the text, so the next write goes on behind the bytes
        // already taken.
        done += size_t(wrote);
    }
    // Restoring the earlier mask, rather than unblocking, keeps SIGPIPE blocked for a caller that
    // had it so.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// Bytes behind the line end wait in m_buffer for the next call: after "a\nb" the call gives "a"
// and keeps "b". A last piece without a line end is not returned.
bool CPipedChild::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        if (m_output < 0)
            return false;
        char chunk[4096];
        const ssize_t got = ::read(m_output, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        m_buffer.append(chunk, size_t(got));
    }
}

void CPipedChild::CloseInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

bool CPipedChild::HasExited()
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    // A result below 0 also counts as ended, so that loops waiting on this function finish.
    if (done == m_pid || done < 0) {
        // Whatever it started in its group goes with it.
        ::kill(-m_pid, SIGKILL);
        // Once reaped, the number may be given to another process, so it must not be signalled
        // again.
        m_pid = 0;
        return true;
    }
    return false;
}

// Closing the input first lets a child that reads to the end of file leave by itself within
// graceMs.
void CPipedChild::Stop(int graceMs)
{
    CloseInput();
    if (m_pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        // HasExited is asked before the clock, so even a grace of 0 reaps a child that has already
        // ended. It clears m_pid, which is why that is tested again below.
        while (!HasExited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (m_pid > 0) {
            StopGroup(m_pid);
            m_pid = 0;
        }
    }
}

void CPipedChild::CloseOutput()
{
    if (m_output >= 0)
        ::close(m_output);
    m_output = -1;
    m_buffer.clear();
}

std::string FindProgramOnSearchPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    const char* path = std::getenv("PATH");
    if (!path)
        return std::string();
    const std::string list(path);
    size_t start = 0;
    // The <= lets the last entry be handled like the others: "/usr/bin:/bin" has 13 characters,
    // its entries start at 0 and 9, and start then becomes 14 and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty()) {
            const fs::path candidate = fs::path(folder) / name;
            struct stat st;
            // Folders usually carry the execute permission too, so it alone does not make a
            // program. stat follows links, so a link to a program counts.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
                std::error_code error;
                const fs::path absolute = fs::absolute(candidate, error);
                return error ? candidate.string() : absolute.string();
            }
        }
        start = end + 1;
    }
    return std::string();
}

fs::path GetPrivateTempFolder()
{
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error) / ("cantivo-" + std::to_string(::getuid()));
    if (error)
        return {};
    // An existing folder is the usual case after the first use; IsPrivateFolder then judges it
    // just like a new one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder : fs::path();
}

CScratchFolder::CScratchFolder(const std::string& prefix, const fs::path& parent)
{
    const fs::path base = parent.empty() ? GetPrivateTempFolder() : parent;
    if (base.empty())
        return;
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place and creates the folder with mode 0700. If it fails
    // m_path stays empty, and the destructor has nothing to remove.
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

CScratchFolder::~CScratchFolder()
{
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    if (!m_path.empty())
        fs::remove_all(m_path, error);
}

std::string FileAddressOf(const fs::path& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // The bytes must be unsigned: a negative char would index outside hex. A space (0x20) becomes
    // "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
