// Outside programs run as child processes: started from an argument vector (never a
// shell), in a process group of their own so that a stop or a time limit ends everything
// they started, with no input and their output discarded.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

enum class ChildRunResult {
    Succeeded,    // exited with status 0
    Failed,       // exited otherwise, or was killed by someone else
    NotStarted,   // the program could not be started
    TimedOut,     // outlived its time limit and was stopped
    Stopped,      // keepGoing answered false and it was stopped
};

// Runs args[0] (a path) with the arguments and waits for it, at most timeoutMs. While it
// runs, keepGoing (when given) is asked about every 20 ms; false stops the child.
ChildRunResult RunChildProcess(const std::vector<std::string>& args, int timeoutMs,
                               const std::function<bool()>& keepGoing = {});

// Runs the program and collects what it writes to its standard output (at most
// maxBytes). False unless it exits with status 0 within timeoutMs.
bool RunChildProcessForOutput(const std::vector<std::string>& args, int timeoutMs, std::string& output,
                              size_t maxBytes = 65536);

// A child that runs beside the program and talks to it through its standard input and
// output (its errors are discarded), in a process group of its own: stopping it ends
// everything it started.
class CPipedChild {
public:
    CPipedChild() = default;
    ~CPipedChild();
    CPipedChild(const CPipedChild&) = delete;
    CPipedChild& operator=(const CPipedChild&) = delete;

    bool Start(const std::vector<std::string>& args);
    bool IsStarted() const { return m_pid > 0; }
    int GetPid() const { return m_pid; }
    // Writes all of the text to its input; false when it no longer reads.
    bool Write(const std::string& text);
    // Blocks for the next line of its output (without the line end); false at its end.
    // One reader at a time.
    bool ReadLine(std::string& line);
    // Its input ends (it reads end of file).
    void CloseInput();
    // True once it ended (reaped; its group is then stopped too).
    bool HasExited();
    // Closes its input, waits up to graceMs for it to end, then stops its group (a reader
    // blocked in ReadLine then reads the end).
    void Stop(int graceMs);
    // Closes the read end; only the reader may, once ReadLine returned false.
    void CloseOutput();
    int GetOutputFd() const { return m_output; }

private:
    std::atomic<int> m_pid{0};
    std::atomic<int> m_input{-1};
    std::atomic<int> m_output{-1};
    std::string m_buffer;
};

// The absolute path of a program found on the PATH of this process; empty when none.
std::string FindProgramOnSearchPath(const std::string& name);

// The program's own folder below the system's temporary folder, readable only by this
// user ("cantivo-<uid>", mode 0700); created on first use. Empty when it cannot be made
// or is not safely ours (another owner, a symbolic link, open to others).
std::filesystem::path GetPrivateTempFolder();

// A fresh folder of its own inside a parent folder (the private temporary folder when
// none is given), removed with its content when the object goes.
class CScratchFolder {
public:
    explicit CScratchFolder(const std::string& prefix, const std::filesystem::path& parent = {});
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// "file://" address of a local path with every byte outside the unreserved set escaped.
std::string FileAddressOf(const std::filesystem::path& path);
