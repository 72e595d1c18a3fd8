#include "app/OutsidePrograms.h"

#include "base/GlobalHelpers.h"
#include "platform/DesktopApps.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_wordAvailable{false};

wxString FindProgramOnPath(const wxString& program)
{
    wxPathList path;
    path.AddEnvList("PATH");
    return path.FindAbsoluteValidPath(program);
}

// The first content type of the list for which the desktop names a default program.
wxString DefaultEditorFor(std::initializer_list<const char*> contentTypes)
{
    for (const char* type : contentTypes) {
        DesktopApp app;
        if (GetDefaultAppForContentType(type, app))
            return app.EditorEntry();
    }
    return wxString();
}

// Runs the argument vector in a process group of its own; false when it cannot start,
// fails, or outlives the time limit (then the whole group is stopped).
bool RunAndWait(const std::vector<std::string>& args, int timeoutMs)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder of its own below the temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "cantivo-word-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            fs::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// "file://" address of a local folder, every byte outside the unreserved set escaped.
std::string FileAddress(const fs::path& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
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

} // namespace

wxString GetEditorCommand(const wxString& entry)
{
    const size_t tab = entry.find('\t');
    return tab == wxString::npos ? entry : entry.Left(tab);
}

void ValidateEditorPath(wxString& entry)
{
    if (entry.empty())
        return;
    // The program-wide split of command lines: an unquoted folder with blanks still names
    // its program.
    wxString program, arguments;
    SplitCommandLine(GetEditorCommand(entry), program, arguments);
    bool present = false;
    if (program.empty())
        present = false;
    else if (wxFileName(program).IsAbsolute())
        present = wxFileName::FileExists(program);
    else
        present = !FindProgramOnPath(program).empty();   // a bare name is looked up on the path
    if (!present)
        entry.clear();
}

void GetOpenWithList(const wxString& extension, std::vector<wxString>& list)
{
    list.clear();
    for (const DesktopApp& app : ListAppsForExtension(extension))
        list.push_back(app.EditorEntry());
}

wxString GetDefaultSlideshowEditor()
{
    return DefaultEditorFor({"application/vnd.openxmlformats-officedocument.presentationml.presentation",
                             "application/vnd.ms-powerpoint", "application/vnd.oasis.opendocument.presentation"});
}

wxString GetDefaultTextEditor()
{
    return DefaultEditorFor({"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                             "application/msword", "application/vnd.oasis.opendocument.text"});
}

wxString GetDefaultPdfEditor()
{
    return DefaultEditorFor({"application/pdf"});
}

bool DetectWordAutomation()
{
    const bool available = !FindProgramOnPath("soffice").empty();
    SetWordProcessorAvailable(available);
    return available;
}

bool IsWordProcessorAvailable()
{
    return g_wordAvailable;
}

void SetWordProcessorAvailable(bool available)
{
    g_wordAvailable = available;
}

bool OpenFileInWord(const wxString& path, std::string& rtf, int timeoutMs)
{
    rtf.clear();
    if (!IsWordProcessorAvailable())
        return false;
    const wxString office = FindProgramOnPath("soffice");
    if (office.empty())
        return false;
    const fs::path document(path.utf8_string());
    {
        std::ifstream probe(document, std::ios::binary);
        if (!probe)
            return false;   // missing or unreadable
    }
    TempFolder temp;
    if (temp.Path().empty())
        return false;
    const fs::path outFolder = temp.Path() / "out";
    const fs::path profile = temp.Path() / "profile";
    std::error_code error;
    fs::create_directories(outFolder, error);
    const std::vector<std::string> args{office.utf8_string(),
                                        "-env:UserInstallation=" + FileAddress(profile),
                                        "--headless",
                                        "--norestore",
                                        "--convert-to",
                                        "rtf",
                                        "--outdir",
                                        outFolder.string(),
                                        fs::absolute(document, error).string()};
    if (!RunAndWait(args, timeoutMs))
        return false;
    const fs::path result = outFolder / document.stem().concat(".rtf");
    std::ifstream in(result, std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    rtf = bytes.str();
    return !rtf.empty();
}
