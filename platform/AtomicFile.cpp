#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

private:
    int m_fd;
};

const char kTempMarker[] = ".cantivo-tmp-";
const size_t kTempRandomChars = 6;   // the XXXXXX of mkstemp

wxString SystemError(const wxString& what, const wxString& path, int error)
{
    return wxString::Format("%s %s: %s", what, path, wxString::FromUTF8(std::strerror(error)));
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names, its symbolic links followed (a relative link from the
// link's own folder). A missing file is named by the path itself.
bool ResolveLinks(std::string path, std::string& resolved)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = path;
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return false;
        target.resize(static_cast<size_t>(n));
        path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

// Temporary names must fit the file system's name limit: a long name is cut (on a
// character boundary), the same way every time, so leftovers are still recognised.
std::string TempPrefixForName(std::string name)
{
    const size_t limit = NAME_MAX - 1 - (sizeof kTempMarker - 1) - kTempRandomChars;
    if (name.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return "." + name + kTempMarker;
}

// A file another process may not write must not be replaced behind its back. The mode
// bits decide first, as the super-user may write anything.
bool IsReadOnly(const std::string& path, const struct stat& st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0)
        return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// Whether a name is that of a temporary file: prefix + the random characters, where an
// empty prefix stands for any target's ("." + name + marker).
bool IsTempName(std::string_view name, const std::string& prefix, std::string_view marker = kTempMarker)
{
    if (!prefix.empty())
        return name.size() == prefix.size() + kTempRandomChars && name.starts_with(prefix);
    const size_t at = name.rfind(marker);
    return name.starts_with('.') && at != std::string_view::npos && at > 0 &&
           name.size() == at + marker.size() + kTempRandomChars;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Temporary files of this target that no save holds any more: every writer keeps its
// temporary file locked until it is renamed, and a killed writer's lock goes with it.
// A companion (a file named after a temporary file, as a database's journal) goes with
// its temporary file, or alone when that is gone.
void RemoveLeftovers(const std::string& folder, const std::string& prefix, std::string_view marker = kTempMarker,
                     const std::vector<std::string_view>& companions = {})
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        for (const std::string_view companion : companions) {
            if (name.ends_with(companion) && IsTempName(name.substr(0, name.size() - companion.size()), prefix, marker) &&
                !Exists(folder + "/" + std::string(name.substr(0, name.size() - companion.size()))))
                ::unlink((folder + "/" + std::string(name)).c_str());
        }
        if (!IsTempName(name, prefix, marker))
            continue;
        const std::string path = folder + "/" + std::string(name);
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {}, named {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;   // a save in progress
        if (::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            for (const std::string_view companion : companions)
                ::unlink((path + std::string(companion)).c_str());
            ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
}

void SyncFolder(const std::string& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}
} // namespace

namespace {
// A read that a signal broke off is tried again.
ssize_t ReadSome(int fd, char* to, size_t most)
{
    for (;;) {
        const ssize_t n = ::read(fd, to, most);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}
} // namespace

bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    bytes.clear();
    FileDescriptor fd(::open(path.utf8_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    // Room for a regular file at once: files of megabytes are not copied while they grow.
    struct stat status {};
    if (::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode))
        bytes.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadSome(fd.Get(), buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool ReadFileInPieces(const wxString& path, const std::function<bool(const FilePieceReader&)>& use)
{
    FileDescriptor fd(::open(path.utf8_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    return use([&fd](char* to, size_t most) -> ptrdiff_t { return ReadSome(fd.Get(), to, most); });
}

void RemoveLeftoverTemporaryFiles(const wxString& folder)
{
    RemoveUnheldTemporaryFiles(folder, kTempMarker);
}

void RemoveUnheldTemporaryFiles(const wxString& folder, std::string_view marker,
                                const std::vector<std::string_view>& companions)
{
    std::string path = folder.utf8_string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    RemoveLeftovers(path.empty() ? "." : path, std::string(), marker, companions);
}

void RemoveLeftoverTemporaryFilesOf(const wxString& path)
{
    std::string target;
    if (!ResolveLinks(path.utf8_string(), target))
        target = path.utf8_string();
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    RemoveLeftovers(folder, TempPrefixForName(NameOf(target)));
}

std::string AtomicTempNamePrefix(const wxString& path)
{
    std::string target;
    if (!ResolveLinks(path.utf8_string(), target))
        target = path.utf8_string();
    return TempPrefixForName(NameOf(target));
}

namespace {
// The checks that come before writing: the final target of path, its state now, and
// whether it may be replaced at all (error set when not).
bool CheckTarget(const wxString& path, std::string& target, struct stat& old, bool& exists, wxString* error)
{
    const auto fail = [&](int code) {
        if (error)
            *error = SystemError("Cannot write", path, code);
        return false;
    };
    if (!ResolveLinks(path.utf8_string(), target))
        return fail(errno);
    exists = ::stat(target.c_str(), &old) == 0;
    if (!exists) {
        struct stat folder {};
        if (::stat(FolderOf(target).c_str(), &folder) != 0)
            return fail(errno);
        return S_ISDIR(folder.st_mode) || fail(ENOTDIR);
    }
    if (!S_ISREG(old.st_mode))
        return fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    if (IsReadOnly(target, old))
        return fail(EACCES);
    return true;
}
} // namespace

bool CanReplaceFile(const wxString& path, wxString* error)
{
    std::string target;
    struct stat old {};
    bool exists = false;
    return CheckTarget(path, target, old, exists, error);
}

namespace {

// Kicks off the disk writes of what a streamed save has handed over so far, every
// megabyte, so its closing flush waits only for the last of them.
constexpr off_t kWriteBackStep = 1 << 20;

// The save of WriteFileAtomically with the contents written by write(fd), which leaves
// errno set when it fails.
bool ReplaceAtomically(const wxString& path, const std::function<bool(int)>& write, wxString* error)
{
    const auto fail = [&](const wxString& what, int code) {
        if (error)
            *error = SystemError(what, path, code);
        return false;
    };
    std::string target;
    struct stat old {};
    bool exists = false;
    if (!CheckTarget(path, target, old, exists, error))
        return false;

    const std::string folder = FolderOf(target);
    const std::string prefix = TempPrefixForName(NameOf(target));
    std::string temp = folder + "/" + prefix + std::string(kTempRandomChars, 'X');
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return fail("Cannot create a temporary file beside", errno);
    ::flock(fd.Get(), LOCK_EX);   // held until the rename; see RemoveLeftovers

    const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode();
    bool written = true;
    if (exists && ::fchown(fd.Get(), old.st_uid, old.st_gid) != 0)
        written = errno == EPERM;   // a file of another owner becomes ours, as any copy would
    try {
        written = written && ::fchmod(fd.Get(), mode) == 0 && write(fd.Get()) && ::fsync(fd.Get()) == 0;
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    const int writeError = errno;
    // Leftovers of killed saves go once the new contents are safe on the disk, and
    // before they replace the old: a kill after the rename then leaves nothing older
    // than the saved file. Our own temporary file is locked, so it stays.
    if (written)
        RemoveLeftovers(folder, prefix);
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = written ? errno : writeError;
        ::unlink(temp.c_str());
        return fail("Cannot write", code);
    }
    fd.Close();
    SyncFolder(folder);
    return true;
}

} // namespace

bool WriteFileAtomically(const wxString& path, std::string_view bytes, wxString* error)
{
    return ReplaceAtomically(path, [bytes](int fd) { return WriteAll(fd, bytes); }, error);
}

bool WriteFileAtomicallyInPieces(const wxString& path, const std::function<bool(const FileSink&)>& produce,
                                 wxString* error)
{
    return ReplaceAtomically(
        path,
        [&produce](int fd) {
            bool failed = false;
            int failure = 0;
            off_t handed = 0;
            off_t flushed = 0;
            const FileSink sink = [&](std::string_view piece) {
                if (failed)
                    return false;
                if (!WriteAll(fd, piece)) {
                    failed = true;
                    failure = errno;
                    return false;
                }
                handed += static_cast<off_t>(piece.size());
                if (handed - flushed >= kWriteBackStep) {
                    ::sync_file_range(fd, flushed, handed - flushed, SYNC_FILE_RANGE_WRITE);
                    flushed = handed;
                }
                return true;
            };
            const bool made = produce(sink);
            if (failed) {
                errno = failure;
                return false;
            }
            if (!made) {
                errno = ECANCELED;
                return false;
            }
            return true;
        },
        error);
}
