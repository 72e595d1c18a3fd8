/*
 * Runs the office program without windows as a child process, to convert files and to set up the
 * private profile it works on. Conversions and the background preparation take turns on that
 * profile: ConversionLock orders the threads of this process, ProfileLock the processes, taken in
 * that order. A conversion first joins a preparation thread still running. One stop flag, polled
 * while a child runs, ends both kinds of work. The profile is also marked with the installed
 * version by editing its settings file as text.
 */
#include "platform/OfficeConverter.h"

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::mutex& ConversionLock()
{
    static std::mutex lock;
    return lock;
}

// Atomic because running children's callbacks poll it without a lock. It stays set until
// AllowOfficeConversions.
std::atomic<bool> g_stopped{false};

// The lock guards the thread object and is held while joining. That cannot deadlock as long as the
// thread's own work does not take this lock.
struct ProfileThread {
    std::mutex lock;
    std::thread thread;
};

ProfileThread& Preparation()
{
    static ProfileThread preparation;
    return preparation;
}

// The part of the installation that opens and converts presentations. Debian ships it
// as its own package beside the office core.
bool HasPresentationComponent(const std::string& program)
{
    std::error_code error;
    // The program found may be a link; the installation's files lie beside the file it leads to.
    const fs::path real = fs::canonical(program, error);
    if (error)
        return false;
    const fs::path folder = real.parent_path();
    return fs::exists(folder / "libslideshowlo.so", error);
}

// Two instances of the office on one profile hand their work to each other, so the
// program's instances (and test processes) take turns through a lock file.
class ProfileLock {
public:
    ProfileLock()
    {
        const fs::path folder = GetPrivateTempFolder();
        if (folder.empty())
            return;
        // The lock belongs to the open file, so a child that inherited the descriptor could keep
        // it held; O_CLOEXEC closes it when the office is started. O_NOFOLLOW refuses a link under
        // this name.
        m_fd = ::open((folder / "office-profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Waits until another process has let go. Without a folder or a descriptor nothing is
        // locked and the work goes on.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ProfileLock()
    {
        // Closing the descriptor releases the lock; the file itself stays for the next user.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    int m_fd = -1;
};

// The "major.minor" version of the installation the program belongs to, read from the
// bootstrap file beside it ("ProductKey=LibreOffice 7.4"); empty when not found.
std::string OfficeSetupVersion(const std::string& program)
{
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    if (error)
        return {};
    std::ifstream in(real.parent_path() / "bootstraprc");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ProductKey=", 0) != 0)
            continue;
        // For "ProductKey=LibreOffice 7.4" the text after the last space is "7.4"; anything from
        // the first character that is neither digit nor dot is cut off.
        const size_t space = line.find_last_of(' ');
        const std::string version = space == std::string::npos ? std::string() : line.substr(space + 1);
        const size_t end = version.find_first_not_of("0123456789.");
        return version.substr(0, end == std::string::npos ? version.size() : end);
    }
    return {};
}

// Set once the profile records the running version as set up (see MarkOfficeProfileVersion).
std::atomic<bool> g_profileMarked{false};

void MarkProfileOnce(const std::string& program)
{
    if (g_profileMarked)
        return;
    const std::string version = OfficeSetupVersion(program);
    // An unknown version leaves nothing to record, so it also ends the attempts. A failed marking,
    // as when the profile does not exist yet, leaves the flag clear and the next call tries again.
    if (version.empty() || MarkOfficeProfileVersion(GetOfficeProfileFolder() / "user", version))
        g_profileMarked = true;
}

std::vector<std::string> BaseArguments(const std::string& program)
{
    return {program, "-env:UserInstallation=" + FileAddressOf(GetOfficeProfileFolder()), "--headless",
            "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck"};
}

} // namespace

std::string FindOfficeProgram()
{
    const std::string program = FindProgramOnSearchPath("soffice");
    if (program.empty() || !HasPresentationComponent(program))
        return std::string();
    return program;
}

bool HasOfficeWindowSystem(const std::string& program)
{
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    if (error)
        return false;
    // The office's window system plugins (the X11 one, the GTK ones); the installation
    // without them only converts.
    for (const auto& entry : fs::directory_iterator(real.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // The svp plugin draws into memory without a display, so it does not count as a window
        // system.
        if (name.rfind("libvclplug_", 0) == 0 && name != "libvclplug_svplo.so")
            return true;
    }
    return false;
}

// Creates the profile only when its settings file is missing, then marks it. It takes neither
// lock, so no other office run may be using the folder meanwhile.
bool PrepareOfficeProfileFolder(const std::string& program, const fs::path& folder,
                                const std::function<bool()>& keepGoing)
{
    std::error_code error;
    if (program.empty() || folder.empty())
        return false;
    if (!fs::exists(folder / "user" / "registrymodifications.xcu", error)) {
        std::vector<std::string> args{program,         "-env:UserInstallation=" + FileAddressOf(folder),
                                      "--headless",    "--invisible",
                                      "--nologo",      "--norestore",
                                      "--nodefault",   "--nolockcheck"};
        args.emplace_back("--terminate_after_init");
        // The result is not needed: without a settings file the marking below fails and reports
        // it. The limit is two minutes.
        RunChildProcess(args, 120000, keepGoing);
    }
    const std::string version = OfficeSetupVersion(program);
    return !version.empty() && MarkOfficeProfileVersion(folder / "user", version);
}

bool ReadOfficeVersion(const std::string& program, wxString& productName, wxString& version, int& major)
{
    std::string output;
    if (program.empty() || !RunChildProcessForOutput({program, "--version"}, 30000, output))
        return false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, name;
        while (words >> word) {
            // The first word starting with a digit is the version and the words before it are the
            // name: "LibreOffice 7.4" gives "LibreOffice", "7.4" and major 7, as atoi stops at the
            // dot. Lines without such a word are passed over.
            if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
                productName = wxString::FromUTF8(name);
                version = wxString::FromUTF8(word);
                major = std::atoi(word.c_str());
                return major > 0;
            }
            name += name.empty() ? word : " " + word;
        }
    }
    return false;
}

// Empty when there is no private temporary folder; ConvertWithOffice gives up on that.
fs::path GetOfficeProfileFolder()
{
    const fs::path temp = GetPrivateTempFolder();
    return temp.empty() ? fs::path() : temp / "office-profile";
}

OfficeResult ConvertWithOffice(const std::string& program, const fs::path& source, const std::string& filter,
                               const fs::path& outFolder, const std::function<bool()>& keepGoing, int timeoutMs,
                               const std::string& inFilter)
{
    if (program.empty() || GetOfficeProfileFolder().empty())
        return OfficeResult::Failed;
    {
        // A preparation still running finishes first: two instances on one profile would
        // hand the work to each other.
        std::lock_guard guard(Preparation().lock);
        // Joined before ConversionLock is taken: the thread needs that lock itself, so joining
        // while holding it would wait forever.
        if (Preparation().thread.joinable())
            Preparation().thread.join();
    }
    std::lock_guard guard(ConversionLock());
    // Tested after the wait for the lock, since the stop may have come during it.
    if (g_stopped)
        return OfficeResult::Cancelled;
    ProfileLock profile;
    MarkProfileOnce(program);
    std::vector<std::string> args = BaseArguments(program);
    if (!inFilter.empty())
        args.push_back("--infilter=" + inFilter);
    args.insert(args.end(), {"--convert-to", filter, "--outdir", outFolder.string(), FileAddressOf(source)});
    bool cancelled = false;
    const ChildRunResult result = RunChildProcess(args, timeoutMs, [&] {
        // Once set, the flag stays set, so a later poll cannot revive the run. An empty keepGoing
        // means that only the stop flag cancels.
        if (g_stopped || (keepGoing && !keepGoing()))
            cancelled = true;
        return !cancelled;
    });
    // On a fresh profile the first attempt found no settings file; the run may have written it by
    // now.
    MarkProfileOnce(program);
    switch (result) {
    case ChildRunResult::Succeeded: return OfficeResult::Done;
    case ChildRunResult::Stopped: return OfficeResult::Cancelled;
    case ChildRunResult::TimedOut: return OfficeResult::TimedOut;
    default: return OfficeResult::Failed;
    }
}

void PrepareOfficeProfileInBackground(const std::string& program)
{
    if (program.empty() || g_stopped)
        return;
    std::lock_guard guard(Preparation().lock);
    // A finished thread stays joinable until someone joins it, so repeated calls do not start a
    // second one before that.
    if (Preparation().thread.joinable())
        return;
    Preparation().thread = std::thread([program] {
        std::lock_guard conversion(ConversionLock());
        ProfileLock profile;
        std::error_code error;
        if (g_stopped)
            return;
        // Looked at only with both locks held, so a profile just made by another process is seen
        // and not made again.
        if (!fs::exists(GetOfficeProfileFolder() / "user", error)) {
            std::vector<std::string> args = BaseArguments(program);
            // Made in place: moving a temporary string in here trips GCC 12's bounds check at -O3.
            args.emplace_back("--terminate_after_init");
            RunChildProcess(args, 120000, [] { return !g_stopped.load(); });
        }
        MarkProfileOnce(program);
    });
}

void StopOfficeConversions()
{
    // Set before joining, so the preparation's child is told to stop at its next poll; otherwise
    // the join could last as long as the child's time limit.
    g_stopped = true;
    std::lock_guard guard(Preparation().lock);
    if (Preparation().thread.joinable())
        Preparation().thread.join();
}

void AllowOfficeConversions()
{
    g_stopped = false;
}

// Returns true when the file already records this version, without writing, or after it has been
// rewritten. A missing file or one without the expected tags gives false and is left unchanged.
bool MarkOfficeProfileVersion(const fs::path& profileUser, const std::string& version)
{
    const fs::path file = profileUser / "registrymodifications.xcu";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string value = "<value>" + version + "</value>";
    const std::string name = "oor:name=\"ooSetupLastVersion\"";
    const size_t at = text.find(name);
    if (at != std::string::npos) {
        const size_t open = text.find("<value>", at);
        const size_t close = open == std::string::npos ? open : text.find("</value>", open);
        if (close == std::string::npos)
            return false;
        // The 8 is the length of the closing tag. With the opening tag at 100 and a value of
        // "7.3", the closing tag is at 110 and the stretch compared is 18 characters, both tags
        // included.
        if (text.compare(open, close + 8 - open, value) == 0)
            return true;
        text.replace(open, close + 8 - open, value);
    } else {
        // No entry yet: a new one goes in just before the closing tag of the whole list.
        const size_t end = text.rfind("</oor:items>");
        if (end == std::string::npos)
            return false;
        text.insert(end, "<item oor:path=\"/org.openoffice.Setup/Product\"><prop " + name +
                             " oor:op=\"fuse\">" + value + "</prop></item>\n");
    }
    // Written beside and renamed over, so the office never reads half a file.
    const fs::path temporary = profileUser / "registrymodifications.xcu.new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Flushed here so that a failed write is noticed before the rename replaces the good file.
        if (!(out << text) || !out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    return !error;
}
