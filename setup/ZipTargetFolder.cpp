/*
 * Walks from a base folder to a target folder by directory descriptors and writes files there
 * under temporary names until their data is complete. A relative path is split into plain parts,
 * and each part is opened from the descriptor of the one before. The writer takes over the last
 * descriptor and goes from Begin through Write to Commit, which renames at once, or to Complete,
 * which leaves the rename to CommitPendingTargetFile. Whatever the writer still holds at the end
 * is given back by Discard.
 */
#include "setup/ZipTargetFolder.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SplitRelativeTargetPath(const wxString& path, std::vector<std::string>& parts)
{
    parts.clear();
    const std::string text = path.utf8_string();
    if (text.empty() || text[0] == '/' || text[0] == '\\') return false;
    if (text.find(':') != std::string::npos) return false;
    std::string part;
    // The loop runs one step past the text so that the last part is closed by the same branch as
    // the others. "a\b/" gives a and b and stops at the empty rest, while "a//b" is refused at its
    // empty middle part.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            const bool last = i == text.size();
            if (part.empty()) {
                if (last && !parts.empty()) break;   // a trailing separator
                return false;
            }
            if (part == ".." || part == ".") return false;
            parts.push_back(part);
            part.clear();
        } else {
            part += text[i];
        }
    }
    return !parts.empty();
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the folder open at fd is root or lies below it, found by climbing its own
// parents (the folder that was opened, whatever a link now says).
bool IsFolderWithin(int fd, const struct stat& root)
{
    struct stat here {};
    if (::fstat(fd, &here) != 0) return false;
    int current = ::dup(fd);
    for (int depth = 0; current >= 0 && depth < 4096; ++depth) {
        if (SameFile(here, root)) {
            ::close(current);
            return true;
        }
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        current = parent;
        struct stat above {};
        // The parent of the topmost folder is that folder itself, so equal identities mean the
        // climb ended without meeting root.
        if (current < 0 || ::fstat(current, &above) != 0 || SameFile(above, here)) break;   // the top
        here = above;
    }
    if (current >= 0) ::close(current);
    return false;
}

// Opens the folder part in fd. A plain folder is opened without following anything; a
// link is followed only when the folder it leads to lies inside root.
int OpenPart(int fd, const std::string& part, const struct stat& root)
{
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // With O_NOFOLLOW a link fails as ELOOP or ENOTDIR, depending on the system, and a plain file
    // also gives ENOTDIR, so the entry's own type decides next. Other errors, ENOENT among them,
    // go straight back for the caller to act on.
    if (next >= 0 || (errno != ELOOP && errno != ENOTDIR)) return next;
    struct stat link {};
    if (::fstatat(fd, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) return -1;
    const int linked = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (linked < 0) return -1;
    if (IsFolderWithin(linked, root)) return linked;
    ::close(linked);
    // The caller takes ENOENT as leave to make the folder, so a refused link needs an error of its
    // own, set after close, which may change errno.
    errno = EXDEV;
    return -1;
}

} // namespace

int OpenFolderBelow(const wxString& base, const std::vector<std::string>& parts, bool create)
{
    const std::string baseText = base.utf8_string();
    if (baseText.empty()) return -1;
    if (create) {
        // The base folder is the caller's own choice: made with its parents.
        std::string made;
        for (size_t i = 0; i < baseText.size(); ++i) {
            made += baseText[i];
            // "/a/b" tries "/a/" and then "/a/b". Folders that exist just fail with EEXIST, and
            // the open below tells whether the base is there.
            if ((baseText[i] == '/' && i > 0) || i + 1 == baseText.size()) ::mkdir(made.c_str(), 0777);
        }
    }
    int fd = ::open(baseText.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat root {};
    if (::fstat(fd, &root) != 0) {
        ::close(fd);
        return -1;
    }
    for (const std::string& part : parts) {
        int next = OpenPart(fd, part, root);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means that the name was taken since the first try, or that it is a link
            // leading nowhere; the second OpenPart applies the link check all the same.
            if (::mkdirat(fd, part.c_str(), 0777) == 0 || errno == EEXIST) next = OpenPart(fd, part, root);
        }
        ::close(fd);
        if (next < 0) return -1;
        fd = next;
    }
    return fd;
}

CTargetFileWriter::~CTargetFileWriter()
{
    Discard();
}

bool CTargetFileWriter::Begin(int folder, const std::string& name)
{
    Discard();
    // Taken over before the name is checked, so that Discard closes the descriptor even when Begin
    // refuses.
    m_folder = folder;
    m_name = name;
    if (m_folder < 0 || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    static thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        // The cut at 200 bytes keeps the whole name to 215 at most (1 + 200 + 6 + 8), within the
        // usual limit of 255.
        m_tempName = "." + name.substr(0, 200) + ".part-" + suffix;
        // O_EXCL refuses a name already there, links included, so the data goes into a new file;
        // only EEXIST leads to another try with a new suffix.
        m_fd = ::openat(m_folder, m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    return m_fd >= 0;
}

bool CTargetFileWriter::Write(const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

timespec FileTimeToTimespec(uint64_t fileTime)
{
    timespec t{};
    if (fileTime == 0) {
        t.tv_nsec = UTIME_OMIT;
        return t;
    }
    const int64_t ticks = static_cast<int64_t>(fileTime) - static_cast<int64_t>(kUnixEpochFileTime);
    int64_t seconds = ticks / 10000000;
    int64_t rest = ticks % 10000000;
    // Division rounds toward zero, but tv_nsec may not be negative: one tick before 1970 gives 0
    // and -1, which becomes -1 second and 9999999 ticks, or 999999900 ns.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>(rest * 100);
    return t;
}

} // namespace

bool CTargetFileWriter::Finish(uint64_t accessTime, uint64_t writeTime, bool readOnly)
{
    if (m_fd < 0) return false;
    // Creation times cannot be set on this system; access and write times can.
    const timespec times[2] = {FileTimeToTimespec(accessTime), FileTimeToTimespec(writeTime)};
    ::futimens(m_fd, times);
    if (readOnly) {
        struct stat st {};
        if (::fstat(m_fd, &st) == 0) ::fchmod(m_fd, st.st_mode & ~static_cast<mode_t>(0222));
    }
    // Closing can still report a failed write, so the file counts as complete only after it. The
    // descriptor is forgotten before Discard could close it twice.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed) Discard();
    return closed;
}

bool CTargetFileWriter::Commit(uint64_t accessTime, uint64_t writeTime, bool readOnly)
{
    if (!Finish(accessTime, writeTime, readOnly)) return false;
    if (::renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) != 0) {
        Discard();
        return false;
    }
    // The temporary name no longer exists; with it cleared, Discard closes the folder and has
    // nothing to remove.
    m_tempName.clear();
    Discard();
    return true;
}

bool CTargetFileWriter::Complete(uint64_t accessTime, uint64_t writeTime, bool readOnly, std::string& tempName)
{
    // A folder of the target's name refuses the rename: said now, as Commit says it.
    struct stat target {};
    if (::fstatat(m_folder, m_name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(target.st_mode)) {
        Discard();
        return false;
    }
    if (!Finish(accessTime, writeTime, readOnly)) return false;
    tempName = m_tempName;
    m_tempName.clear();   // kept
    Discard();
    return true;
}

void CTargetFileWriter::Discard()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_folder >= 0) {
        // Removal goes through the folder's descriptor, so it has to come before that is closed.
        if (!m_tempName.empty()) ::unlinkat(m_folder, m_tempName.c_str(), 0);
        ::close(m_folder);
    }
    m_folder = -1;
    m_tempName.clear();
}

bool IsTargetTempFileName(std::string_view name)
{
    constexpr std::string_view marker = ".part-";
    constexpr size_t digits = 8;
    if (name.size() < 2 + marker.size() + digits || name[0] != '.') return false;
    const std::string_view tail = name.substr(name.size() - digits);
    return name.substr(name.size() - digits - marker.size(), marker.size()) == marker &&
           tail.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool CommitPendingTargetFile(const wxString& base, const PendingTargetFile& file)
{
    const int folder = OpenFolderBelow(base, file.folder, false);
    if (folder < 0) return false;
    struct stat st {};
    bool done = false;
    if (::fstatat(folder, file.tempName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        done = errno == ENOENT;   // put in place before
    else if (S_ISREG(st.st_mode))
        done = ::renameat(folder, file.tempName.c_str(), folder, file.name.c_str()) == 0;
    ::close(folder);
    return done;
}

uint64_t LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second)
{
    // FileTimeToTimespec turns a time of 0 into "leave unchanged". Day 31 passes in each month;
    // mktime carries the surplus over, so 31 April becomes 1 May.
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const time_t seconds = std::mktime(&local);
    if (seconds == static_cast<time_t>(-1)) return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(seconds) * 10000000 + static_cast<int64_t>(kUnixEpochFileTime));
}

uint64_t DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime)
{
    // 0x5921 splits into 44, 9 and 1: year 2024, month 9, day 1. 0x6C30 splits into 13, 33 and 16:
    // 13:33:32. A date of 0 has month 0 and comes back as 0.
    return LocalTimeToFileTime(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                               (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
}
