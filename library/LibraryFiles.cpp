/*
 * Copies library files so that the target name holds either its old content or the complete new
 * one. The data goes to a locked temporary file in the target's folder, is flushed, and is then
 * renamed over the target, after which the folder is flushed too. New empty libraries are made the
 * same way from the template in the program folder. A replaceable fault function, shared by the
 * whole process, lets tests make a write fail.
 */
#include "library/LibraryFiles.h"

#include "library/LibraryFileNames.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<bool(uint64_t)>& WriteFault()
{
    static std::function<bool(uint64_t)> fault;
    return fault;
}

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Reads errno, so it must run before close or another call can change it.
wxString ErrnoText(const char* what)
{
    return wxString::Format("%s: %s", what, std::strerror(errno));
}

// A rename survives a power loss only once its folder is flushed. This is best effort: failures
// are not reported.
void SyncFolderOf(const std::string& path)
{
    const wxString folder = Paths::FolderOf(wxString::FromUTF8(path));
    const int fd = ::open(folder.empty() ? "." : Utf8(folder).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void SetLibraryWriteFaultForTests(std::function<bool(uint64_t)> fault)
{
    WriteFault() = std::move(fault);
}

// Gets the bytes written so far. A test function returning true from 65536 on stops a larger copy
// after its first full block.
bool LibraryWriteFaultNow(uint64_t written)
{
    return WriteFault() && WriteFault()(written);
}

void RemoveLibraryCopyLeftovers(const wxString& folder)
{
    RemoveUnheldTemporaryFiles(folder.empty() ? wxString(".") : folder, kLibraryCopyMarker, {"-journal"});
}

// The caller owns the descriptor and the file named in temp, and closing the descriptor gives up
// the lock. A negative result means no file was created.
int MakeLibraryCopyFile(const wxString& target, std::string& temp)
{
    const wxString folder = Paths::FolderOf(target);
    // What copies into this folder killed midway left goes first.
    RemoveLibraryCopyLeftovers(folder);
    // mkostemp replaces the six X's in place, so temp holds the real name afterwards.
    temp = Utf8(Paths::Join(folder, "." + Paths::FileNameOf(target) + kLibraryCopyMarker + "XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    // Held until the copy is renamed or removed: a clean-up meanwhile leaves it alone.
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}

bool CopyLibraryFile(const wxString& source, const wxString& target, const LibraryCopyProgress& progress,
                     wxString* error, const std::function<void()>& beforeReplace)
{
    wxString ignored;
    wxString& why = error ? *error : ignored;
    const std::string from = Utf8(source);
    const std::string to = Utf8(target);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = ErrnoText("open");
        return false;
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so the type is checked before anything is created
    // beside the target.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(in);
        return false;
    }
    std::string temp;
    const int out = MakeLibraryCopyFile(target, temp);
    if (out < 0) {
        why = ErrnoText("create");
        ::close(in);
        return false;
    }
    bool ok = true;
    const uint64_t total = uint64_t(st.st_size);
    uint64_t done = 0;
    if (progress) progress(0, total);
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = ErrnoText("read");
            ok = false;
            break;
        }
        if (n == 0) break;
        // A write may take less than asked: if 40000 of 65536 bytes go out, the next round writes
        // the remaining 25536 from there.
        ssize_t off = 0;
        while (off < n) {
            if (LibraryWriteFaultNow(done)) {
                errno = EIO;
                why = ErrnoText("write");
                ok = false;
                break;
            }
            const ssize_t w = ::write(out, buffer + off, size_t(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                why = ErrnoText("write");
                ok = false;
                break;
            }
            off += w;
            done += uint64_t(w);
        }
        if (ok && progress) progress(done, total);
    }
    ::close(in);
    // mkostemp creates the file readable by its owner only; the finished library gets ordinary
    // permissions before it appears under its name.
    if (ok && ::fchmod(out, 0644) != 0) ok = false;
    // Flushed ahead of the rename, or a crash could leave the target name on incomplete data.
    if (ok && ::fsync(out) != 0) {
        why = ErrnoText("flush");
        ok = false;
    }
    // Runs only once the new content is complete on disk, as the last step while the old target
    // still exists.
    if (ok && beforeReplace) beforeReplace();
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0) {
        why = ErrnoText("rename");
        ok = false;
    }
    // Removed before the descriptor closes, so the lock holds for as long as the temporary name
    // exists.
    if (!ok) ::unlink(temp.c_str());
    ::close(out);
    if (!ok) return false;
    SyncFolderOf(to);
    return true;
}

wxString GetEmptySongLibraryTemplatePath()
{
    return Paths::Join(GetProgramFolder(), kEmptySongLibraryTemplate);
}

bool CopyEmptySongLibrary(const wxString& target, wxString* error)
{
    return CopyLibraryFile(GetEmptySongLibraryTemplatePath(), target, {}, error);
}
