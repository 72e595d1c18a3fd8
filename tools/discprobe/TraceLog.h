// The tool's trace log and status box. The log "Discprobe.log" lies in the desktop folder
// and is started anew by every run; each entry is opened, written and closed, so it can
// be read while the tool runs. Status lines go to whatever box the main window installs.
#pragma once

#include <wx/string.h>

#include <ctime>
#include <functional>
#include <string>

// One log file. Each entry: the local time as "%d:%d:%d", " : ", a space, the message
// (cut to fit the 260-byte entry) and two line ends, written as CR LF.
class CTraceLog {
public:
    using Clock = std::function<std::tm()>;
    // folder: where the log lies; clock: the local time of an entry (tests inject one).
    explicit CTraceLog(std::string folder, Clock clock = {});

    // The log's path; the first call also creates the file empty.
    const std::string& GetTraceLogPath();
    void Write(const std::string& message);
    // The path without creating anything (empty until the first entry).
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    Clock m_clock;
    std::string m_path;
};

// The desktop folder of the user (XDG), else the home folder.
std::string DesktopFolder();

// The process's log: in the desktop folder unless tests point it elsewhere (before the
// first entry; resets the log).
void SetTraceLogFolder(const std::string& folder, CTraceLog::Clock clock = {});
std::string GetTraceLogPath();
// printf rules; the result is cut at the entry's size.
void WriteTraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A text logged as it stands (never read as a format).
void WriteTraceText(const wxString& text);

// The status box of the main window; nothing happens without one.
void SetStatusSink(std::function<void(const wxString&)> sink);
void AppendStatusText(const wxString& text);
