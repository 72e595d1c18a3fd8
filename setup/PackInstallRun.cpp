#include "setup/PackInstallRun.h"

#include "platform/AtomicFile.h"
#include "setup/ResourcePack.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Journal lines are "folder<TAB>temporary name<TAB>name", the folder's parts joined by
// "/"; names may hold anything but "/" and NUL, so "%", TAB and line ends are escaped.
std::string Escape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[static_cast<unsigned char>(c) >> 4];
            out += hex[static_cast<unsigned char>(c) & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() && text[i] == '%' ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string JournalText(const std::vector<PendingTargetFile>& files)
{
    std::string text;
    for (const PendingTargetFile& file : files) {
        std::string folder;
        for (const std::string& part : file.folder) folder += (folder.empty() ? "" : "/") + Escape(part);
        text += folder + "\t" + Escape(file.tempName) + "\t" + Escape(file.name) + "\n";
    }
    return text;
}

std::vector<PendingTargetFile> ParseJournal(const std::string& text)
{
    std::vector<PendingTargetFile> files;
    for (const std::string& line : SplitAt(text, '\n')) {
        const std::vector<std::string> fields = SplitAt(line, '\t');
        if (fields.size() != 3) continue;
        PendingTargetFile file;
        if (!fields[0].empty())
            for (const std::string& part : SplitAt(fields[0], '/')) file.folder.push_back(Unescape(part));
        file.tempName = Unescape(fields[1]);
        file.name = Unescape(fields[2]);
        // Only what this program writes is renamed: a temporary file, in a folder below
        // the user data folder, over a plain name.
        const auto plain = [](const std::string& part) {
            return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos;
        };
        bool below = true;
        for (const std::string& part : file.folder) below = below && plain(part);
        if (below && plain(file.name) && plain(file.tempName) && IsTargetTempFileName(file.tempName))
            files.push_back(std::move(file));
    }
    return files;
}

// Removes the temporary files of the installer in the folder open at fd and below it;
// links are not followed. Closes fd.
void RemoveTempFilesBelow(int fd, int depth)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && IsTargetTempFileName(name)) {
            ::unlinkat(fd, name.c_str(), 0);
        } else if (S_ISDIR(st.st_mode) && depth < 64) {
            const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0) RemoveTempFilesBelow(below, depth + 1);
        }
    }
    ::closedir(dir);
}

// What killed installs left, done while holding the folder: the journal's files put in
// place, then every temporary file of the pack folders removed, then the journal.
void FinishKilledInstalls(const wxString& root, const wxString& journal)
{
    std::string text;
    if (ReadWholeFile(journal, text))
        for (const PendingTargetFile& file : ParseJournal(text)) CommitPendingTargetFile(root, file);
    for (const int type : {PACK_MEDIA, PACK_BIBLES_ENGLISH, PACK_BIBLES_OTHER, PACK_BIBLES_LEGACY}) {
        std::vector<std::string> parts;
        if (!SplitRelativeTargetPath(PackTargetFolder(type), parts)) continue;
        const int folder = OpenFolderBelow(root, parts, false);
        if (folder >= 0) RemoveTempFilesBelow(folder, 0);
    }
    ::unlink(journal.utf8_string().c_str());
}

int OpenHold(const wxString& root, bool create)
{
    return OpenFolderBelow(root, {}, create);
}

} // namespace

CPackInstallRun::CPackInstallRun(const wxString& userDataFolder) : m_root(userDataFolder)
{
    if (!m_root.EndsWith("/")) m_root += "/";
}

CPackInstallRun::~CPackInstallRun()
{
    if (m_hold < 0) return;
    Discard();
    ::unlink(Journal().utf8_string().c_str());
    ::close(m_hold);   // lets the folder go
}

wxString CPackInstallRun::Journal() const
{
    return m_root + kPackInstallJournalName;
}

bool CPackInstallRun::Begin(const std::function<bool()>& cancelled)
{
    if (m_hold >= 0) return true;
    const int hold = OpenHold(m_root, true);
    if (hold < 0) return false;
    // Another instance's install is waited for, as long as this one is not cancelled.
    while (::flock(hold, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || (cancelled && cancelled())) {
            ::close(hold);
            return false;
        }
        ::usleep(100000);
    }
    m_hold = hold;
    FinishKilledInstalls(m_root, Journal());
    // An empty journal: an install is under way and has nothing to finish yet.
    WriteFileAtomically(Journal(), "");
    return true;
}

void CPackInstallRun::Add(const PendingTargetFile& file, const wxString& entryName)
{
    m_pending.push_back(file);
    m_pendingNames.Add(entryName);
}

bool CPackInstallRun::IsPending(const std::vector<std::string>& folder, const std::string& name) const
{
    for (const PendingTargetFile& file : m_pending)
        if (file.folder == folder && file.name == name) return true;
    return false;
}

wxArrayString CPackInstallRun::Commit()
{
    wxArrayString failed;
    if (m_pending.empty()) return failed;
    // The files' contents reach the disk before the journal that puts them in place.
    ::syncfs(m_hold);
    if (!WriteFileAtomically(Journal(), JournalText(m_pending))) {
        failed = m_pendingNames;
        Discard();
        return failed;
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
        if (CommitPendingTargetFile(m_root, m_pending[i])) continue;
        failed.Add(m_pendingNames[i]);
        RemoveFile(m_pending[i]);
    }
    m_pending.clear();
    m_pendingNames.clear();
    WriteFileAtomically(Journal(), "");
    return failed;
}

void CPackInstallRun::RemoveFile(const PendingTargetFile& file) const
{
    const int folder = OpenFolderBelow(m_root, file.folder, false);
    if (folder < 0) return;
    ::unlinkat(folder, file.tempName.c_str(), 0);
    ::close(folder);
}

void CPackInstallRun::Discard()
{
    for (const PendingTargetFile& file : m_pending) RemoveFile(file);
    m_pending.clear();
    m_pendingNames.clear();
}

void FinishKilledPackInstall(const wxString& userDataFolder)
{
    wxString root = userDataFolder;
    if (!root.EndsWith("/")) root += "/";
    const wxString journal = root + kPackInstallJournalName;
    struct stat st {};
    if (::lstat(root.utf8_string().c_str(), &st) != 0) return;
    // The journal's own temporary files, of an install killed while writing it.
    RemoveLeftoverTemporaryFiles(root);
    if (::lstat(journal.utf8_string().c_str(), &st) != 0) return;
    const int hold = OpenHold(root, false);
    if (hold < 0) return;
    if (::flock(hold, LOCK_EX | LOCK_NB) == 0) FinishKilledInstalls(root, journal);   // else an install runs
    ::close(hold);
}
