/*
 * Turns a configured program line into an argument vector and starts it, falling back to the
 * desktop's opener. The line is expanded, cut at its last tab and split before the file is put in,
 * and that order keeps the file's characters from being read as syntax. Process starts go through
 * one replaceable starter, shared by the program and a mutex. A true result tells that a process
 * started, not that it could open the file.
 */
#include "app/ShellOpen.h"

#include <glib.h>

#include <cstdlib>
#include <mutex>

namespace {

bool IsNameStart(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(wxUniChar c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// The variable's value; false when it is not set.
bool LookUp(const wxString& name, wxString& value)
{
    // A variable that is set but empty counts as found, so its reference is replaced by nothing.
    const char* text = std::getenv(name.utf8_str());
    if (!text)
        return false;
    value = wxString::FromUTF8(text);
    return true;
}

bool RealStart(const std::vector<wxString>& argv)
{
    std::vector<std::string> bytes;
    bytes.reserve(argv.size());
    for (const wxString& argument : argv)
        bytes.emplace_back(argument.utf8_str());
    // The pointers refer to the buffers inside bytes, so they are taken once bytes is complete and
    // bytes must not change until the spawn call returns. The closing null marks the end of the
    // vector for GLib.
    std::vector<char*> pointers;
    for (std::string& argument : bytes)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD the child is reaped by GLib: no zombie is left.
    const gboolean started = g_spawn_async(nullptr, pointers.data(), nullptr,
                                           static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
                                           nullptr, nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    return started != FALSE;
}

std::mutex& StarterLock()
{
    static std::mutex lock;
    return lock;
}

ProcessStarter& Starter()
{
    static ProcessStarter starter;
    return starter;
}

bool Start(const std::vector<wxString>& argv)
{
    ProcessStarter starter;
    {
        // Copies the starter and releases the lock before the call, so a starter may itself call
        // SetProcessStarter without blocking.
        std::lock_guard guard(StarterLock());
        starter = Starter();
    }
    return starter ? starter(argv) : RealStart(argv);
}

// The program's full path when it is an executable file; empty otherwise.
wxString FindExecutable(const wxString& program)
{
    // GLib hands over a newly allocated string, which is freed once it is copied.
    gchar* found = g_find_program_in_path(program.utf8_str());
    if (!found)
        return wxString();
    wxString path = wxString::FromUTF8(found);
    g_free(found);
    return path;
}

bool PathExists(const wxString& path)
{
    return !path.empty() && g_file_test(path.utf8_str(), G_FILE_TEST_EXISTS);
}

// The document a line without a file names: the whole line (a path may hold blanks),
// else its first part; empty when neither exists.
wxString ExistingDocument(const wxString& programLine, const std::vector<wxString>& argv)
{
    wxString line = ExpandEnvironmentReferences(programLine);
    const size_t tab = line.rfind('\t');
    if (tab != wxString::npos)
        line.Truncate(tab);
    line.Trim(true).Trim(false);
    // The whole line goes first because splitting would break "/docs/My Song.pdf" at the blank. A
    // quoted path fails here, quotes included, and is found through argv[0], where the split has
    // removed them.
    if (PathExists(line))
        return line;
    if (!argv.empty() && PathExists(argv[0]))
        return argv[0];
    return wxString();
}

} // namespace

// Goes over the line once, and inserted values are not scanned again. When a reference fails, just
// its first character is copied and the scan goes on behind it. In "%1 %HOME%" the first "%" pairs
// with the second as the name "1 ", which normally is not set, and "%HOME%" is still found
// afterwards.
wxString ExpandEnvironmentReferences(const wxString& line)
{
    wxString out;
    const size_t n = line.length();
    size_t i = 0;
    while (i < n) {
        const wxUniChar c = line[i];
        if (c == '$' && i + 1 < n) {
            if (line[i + 1] == '{') {
                const size_t close = line.find('}', i + 2);
                // Leaves "${}" as written and makes sure that name[0] exists.
                if (close != wxString::npos && close > i + 2) {
                    const wxString name = line.Mid(i + 2, close - i - 2);
                    bool valid = IsNameStart(name[0]);
                    for (size_t k = 1; valid && k < name.length(); ++k)
                        valid = IsNameChar(name[k]);
                    wxString value;
                    if (valid && LookUp(name, value)) {
                        out += value;
                        i = close + 1;
                        continue;
                    }
                }
            } else if (IsNameStart(line[i + 1])) {
                size_t end = i + 2;
                // Takes the longest possible name, so "$HOMEDIR" looks up HOMEDIR and never HOME.
                while (end < n && IsNameChar(line[end]))
                    ++end;
                wxString value;
                if (LookUp(line.Mid(i + 1, end - i - 1), value)) {
                    out += value;
                    i = end;
                    continue;
                }
            }
        } else if (c == '%') {
            const size_t close = line.find('%', i + 1);
            // Two adjacent percent signs hold no name and are not looked up. Other text between
            // percent signs is looked up without a check of its characters.
            if (close != wxString::npos && close > i + 1) {
                wxString value;
                if (LookUp(line.Mid(i + 1, close - i - 1), value)) {
                    out += value;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::vector<wxString> BuildProgramArguments(const wxString& programLine, const wxString& file)
{
    // Expansion precedes the cut and the split, so a tab or an unquoted blank inside a variable's
    // value acts like one typed in the line.
    wxString line = ExpandEnvironmentReferences(programLine);
    const size_t tab = line.rfind('\t');
    if (tab != wxString::npos)
        line.Truncate(tab);
    if (line.Strip(wxString::both).empty())
        return {};

    gint count = 0;
    gchar** parts = nullptr;
    // Fails on an unclosed quote, for example; there is then no vector to free.
    if (!g_shell_parse_argv(line.utf8_str(), &count, &parts, nullptr))
        return {};
    std::vector<wxString> argv;
    for (gint k = 0; k < count; ++k)
        argv.push_back(wxString::FromUTF8(parts[k]));
    g_strfreev(parts);
    if (argv.empty() || argv[0].empty())
        return {};

    if (file.empty()) {
        argv.resize(1);
        return argv;
    }
    // The placeholder: the first "%" of the arguments and the character after it.
    wxString placeholder;
    // Starts at 1, so a "%" in the program's own path is never taken as the placeholder.
    for (size_t k = 1; k < argv.size() && placeholder.empty(); ++k) {
        const size_t percent = argv[k].find('%');
        if (percent != wxString::npos)
            placeholder = argv[k].Mid(percent, 2);
    }
    if (placeholder.empty())
        return {argv[0], file};
    // With "player -f %1 --title=%1" and the file "/s/a b.mp3" the arguments become "-f", "/s/a
    // b.mp3" and "--title=/s/a b.mp3".
    for (size_t k = 1; k < argv.size(); ++k)
        argv[k].Replace(placeholder, file);
    return argv;
}

ProcessStarter SetProcessStarter(ProcessStarter starter)
{
    // Swaps under the lock and returns the old starter, so that a caller can put it back later.
    std::lock_guard guard(StarterLock());
    ProcessStarter old = std::move(Starter());
    Starter() = std::move(starter);
    return old;
}

bool ShellOpenWithProgram(const wxString& programLine, const wxString& file)
{
    std::vector<wxString> argv = BuildProgramArguments(programLine, file);
    bool isProgram = false;
    if (!argv.empty()) {
        const wxString program = FindExecutable(argv[0]);
        if (!program.empty()) {
            // Remembered even when the start fails, so that without a file a program is not handed
            // to the desktop as a document.
            isProgram = true;
            argv[0] = program;
            if (Start(argv))
                return true;
        }
    }
    if (file.empty()) {
        // Without a file the line may name a document (a cue's file action): the
        // desktop opens it with its usual program.
        if (isProgram)
            return false;
        const wxString document = ExistingDocument(programLine, argv);
        return !document.empty() && Start({"xdg-open", document});
    }
    // Reached when there was no usable program or its start failed. The bare name works because
    // RealStart searches the path.
    return Start({"xdg-open", file});
}
