/*
 * Keeps the process's one trace log and passes status lines to the installed sink. WriteTraceLine
 * and WriteTraceText take s_logLock, fetch the log through ProcessLog, which makes it on first
 * use, and let CTraceLog::Write append the entry. Status lines take a separate path with a lock of
 * their own and are not written to the log from here.
 */
#include "tools/discprobe/TraceLog.h"

#include <glib.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

// An entry's message with its line feed fits this buffer (terminator included).
constexpr size_t kEntrySize = 260;

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

bool IsFolder(const char* path)
{
    struct stat st {};
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::mutex s_logLock;
std::unique_ptr<CTraceLog> s_processLog;
std::mutex s_statusLock;
std::function<void(const wxString&)> s_status;

// The caller holds s_logLock; the mutex is not recursive, so it is not taken again here.
CTraceLog& ProcessLog()
{
    if (!s_processLog)
        s_processLog = std::make_unique<CTraceLog>(DesktopFolder());
    return *s_processLog;
}

} // namespace

CTraceLog::CTraceLog(std::string folder, Clock clock) : m_folder(std::move(folder)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = LocalNow;
}

const std::string& CTraceLog::GetTraceLogPath()
{
    // An empty path marks the first call. Opening with "wb" then empties the log of an earlier
    // run; later calls just return the path.
    if (m_path.empty()) {
        m_path = m_folder + "/Discprobe.log";
        if (FILE* f = std::fopen(m_path.c_str(), "wb"))
            std::fclose(f);
    }
    return m_path;
}

void CTraceLog::Write(const std::string& message)
{
    const std::string& path = GetTraceLogPath();
    // The message and its line feed stay within the entry; a longer one is cut.
    std::string text = message.substr(0, kEntrySize - 2) + "\n";
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        if (FILE* created = std::fopen(path.c_str(), "wb"))
            std::fclose(created);
        f = std::fopen(path.c_str(), "ab");
        if (!f)
            return;
    }
    const std::tm t = m_clock();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d:%d:%d : ", t.tm_hour, t.tm_min, t.tm_sec);
    // text already ends in a line feed, so a blank line follows the entry: "Ready" at 09:05:03
    // becomes "9:5:3 :  Ready" and two line ends.
    std::string entry = std::string(stamp) + " " + text + "\n";
    // The log's lines end as CR LF.
    std::string out;
    out.reserve(entry.size() + 8);
    for (char c : entry) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

std::string DesktopFolder()
{
    const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    // The XDG lookup may give null or a folder that does not exist; both fall back to the home
    // folder.
    if (IsFolder(desktop))
        return desktop;
    return g_get_home_dir();
}

void SetTraceLogFolder(const std::string& folder, CTraceLog::Clock clock)
{
    std::lock_guard lock(s_logLock);
    s_processLog = std::make_unique<CTraceLog>(folder, std::move(clock));
}

std::string GetTraceLogPath()
{
    std::lock_guard lock(s_logLock);
    return ProcessLog().GetTraceLogPath();
}

void WriteTraceLine(const char* format, ...)
{
    char buffer[kEntrySize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::lock_guard lock(s_logLock);
    ProcessLog().Write(buffer);
}

void WriteTraceText(const wxString& text)
{
    std::lock_guard lock(s_logLock);
    ProcessLog().Write(std::string(text.utf8_str()));
}

void SetStatusSink(std::function<void(const wxString&)> sink)
{
    std::lock_guard lock(s_statusLock);
    s_status = std::move(sink);
}

void AppendStatusText(const wxString& text)
{
    std::function<void(const wxString&)> sink;
    {
        // The sink is copied under the lock and called outside it, so a sink that itself calls
        // AppendStatusText or SetStatusSink does not deadlock.
        std::lock_guard lock(s_statusLock);
        sink = s_status;
    }
    if (sink)
        sink(text);
}
