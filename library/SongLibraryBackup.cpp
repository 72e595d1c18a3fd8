/*
 * Copies a SQLite library into a folder of backups, thins those out, and puts a copy back in the
 * library's place. MakeSongLibraryBackup builds the name, lets CopyDatabaseFile write the file and
 * prunes only after that has succeeded. CopyDatabaseFile sends a database through BackUpDatabase
 * into a temporary file that gets its final name by a rename; other files go to CopyLibraryFile.
 * Nothing is remembered between calls: the names and modification times in the folder are the only
 * record of the backups.
 */
#include "library/SongLibraryBackup.h"

#include "library/OleDb.h"
#include "platform/Paths.h"

#include <sqlite3.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

CFileData FileDataOf(const wxString& folder, const wxString& name)
{
    CFileData data;
    data.FileName = name;
    data.Folder = Paths::WithTrailingSeparator(folder);
    // Mid(1) drops the dot, so the record holds "db" and not ".db".
    data.Extension = Paths::ExtensionOf(name).Mid(1).Lower();
    struct stat st {};
    // A file that vanished since the folder was listed still gets a record, only without size and
    // time from the disk.
    if (::stat(Utf8(data.Folder + name).c_str(), &st) == 0) {
        data.Size = uint32_t(st.st_size);
        data.Modified = int64_t(st.st_mtime);
    }
    return data;
}

// Both results are ignored: a file that cannot be deleted simply stays, and the next pruning finds
// it again.
void RemoveFileForced(const wxString& path)
{
    const std::string p = Utf8(path);
    ::chmod(p.c_str(), 0644);
    ::unlink(p.c_str());
}

void SyncFolder(const wxString& folder)
{
    // A rename is a change to the folder, so the folder itself must be synced for the new name to
    // survive a power loss. An empty folder stands for the current one.
    const int fd = ::open(folder.empty() ? "." : Utf8(folder).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The database copy through the engine's backup: page by page while the source is held
// in one read transaction, so every step sees the same committed state.
bool BackUpDatabase(const wxString& source, const std::string& temp, const LibraryCopyProgress& progress,
                    wxString& why)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool ok = false;
    int rc = sqlite3_open_v2(Utf8(source).c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, 5000);
        // A plain BEGIN takes no lock until the first read, so the SELECT is what pins the state
        // that all later steps copy.
        rc = sqlite3_exec(from, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(temp.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* backup = rc == SQLITE_OK ? sqlite3_backup_init(to, "main", from, "main") : nullptr;
    if (backup) {
        int pageBytes = 4096;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(from, "PRAGMA page_size", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            pageBytes = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        for (;;) {
            // At most 128 pages a step, so the progress is told as the copy goes on; with pages of
            // 4096 bytes that is 524,288 bytes.
            rc = sqlite3_backup_step(backup, 128);
            const uint64_t total = uint64_t(sqlite3_backup_pagecount(backup)) * uint64_t(pageBytes);
            // With 1000 pages of 4096 bytes, 872 remain after the first step: 4,096,000 -
            // 3,571,712 = 524,288 bytes done.
            const uint64_t done = total - uint64_t(sqlite3_backup_remaining(backup)) * uint64_t(pageBytes);
            if (LibraryWriteFaultNow(done)) {
                rc = SQLITE_IOERR;
                break;
            }
            if (progress) progress(done, total);
            // SQLITE_OK means that pages remain, and a busy or locked database means that the step
            // is to be repeated. SQLITE_DONE and every other code end the loop.
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        }
        // Finishing is due after a failed step too, since it frees the backup object. The copy
        // counts only when the steps reached the end and the finish reports no error either.
        const int finish = sqlite3_backup_finish(backup);
        ok = rc == SQLITE_DONE && finish == SQLITE_OK;
        if (!ok) why = wxString::FromUTF8(sqlite3_errstr(rc == SQLITE_DONE ? finish : rc));
    } else {
        why = wxString::FromUTF8(sqlite3_errstr(rc == SQLITE_OK ? sqlite3_errcode(to) : rc));
    }
    // SQLite may hand out a connection even when opening fails, so the test is on the pointer and
    // not on rc.
    if (from) {
        sqlite3_exec(from, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(from);
    }
    // The target's connection must be closed before the caller syncs and renames the file; a close
    // that fails makes the whole copy fail.
    if (to && sqlite3_close(to) != SQLITE_OK) ok = false;
    return ok;
}

bool IsSqliteFile(const wxString& path)
{
    FILE* f = std::fopen(Utf8(path).c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // The 15 letters and the string's closing zero make up the 16 bytes compared. A shorter file,
    // also an empty one, is no database.
    return n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

} // namespace

wxString SongBackupFileName(const wxString& folder, const wxString& libraryPath, bool archive, const wxDateTime& when)
{
    const wxString name = wxFileName(libraryPath).GetName();
    // GetMonth counts from 0, hence the + 1. Numbers are not padded: 9:07:02 becomes "9.7.2", so
    // the names do not sort by time, and pruning goes by modification time instead.
    return wxString::Format("%s/%s-%s-%d_%d_%d-%d.%d.%d.db", Paths::WithoutTrailingSeparator(folder), name,
                            archive ? "Archive" : "Backup", when.GetYear(), int(when.GetMonth()) + 1, when.GetDay(),
                            when.GetHour(), when.GetMinute(), when.GetSecond());
}

std::vector<CFileData> ListSongLibraryBackups(const wxString& folder, bool archive)
{
    std::vector<CFileData> files;
    wxDir dir;
    if (folder.empty() || !wxDir::Exists(folder)) return files;
    {
        wxLogNull quiet;
        if (!dir.Open(folder)) return files;
    }
    wxString name;
    // These patterns must fit the names that SongBackupFileName builds. The part before the tag is
    // left open, so backups of differently named libraries are listed together.
    const wxString pattern = archive ? "*-Archive-*.db" : "*-Backup-*.db";
    for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        if (!name.StartsWith(".")) files.push_back(FileDataOf(folder, name));
    return files;
}

bool HasSongLibraryBackups(const wxString& folder)
{
    return !ListSongLibraryBackups(folder, false).empty() || !ListSongLibraryBackups(folder, true).empty();
}

void PruneSongLibraryBackups(const wxString& folder, int keep)
{
    std::vector<CFileData> files = ListSongLibraryBackups(folder, false);
    std::stable_sort(files.begin(), files.end(),
                     [](const CFileData& a, const CFileData& b) { return a.Modified < b.Modified; });
    // With 7 backups and keep 5, extra is 2 and the two oldest at the front go. A negative keep
    // counts as 0, and with fewer files than keep the loop does not run.
    const int extra = int(files.size()) - std::max(keep, 0);
    for (int i = 0; i < extra; ++i) RemoveFileForced(files[size_t(i)].Folder + files[size_t(i)].FileName);
}

bool CopyDatabaseFile(const wxString& source, const wxString& target, unsigned mode, const LibraryCopyProgress& progress,
                      wxString* error)
{
    wxString ignored;
    // The helpers can write their reason without asking whether the caller wants it.
    wxString& why = error ? *error : ignored;
    if (!IsSqliteFile(source)) {
        if (!CopyLibraryFile(source, target, progress, &why)) return false;
        ::chmod(Utf8(target).c_str(), mode);
        return true;
    }
    const wxString folder = Paths::FolderOf(target);
    std::string temp;
    // Kept open (and locked) until the copy is renamed; the engine closes its own
    // connection to the file before.
    const int fd = MakeLibraryCopyFile(target, temp);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = BackUpDatabase(source, temp, progress, why);
    // The data is synced before the rename, so that after a power loss the final name does not
    // stand for a file whose contents never reached the disk.
    if (ok) {
        ::fsync(fd);
        // The mode is set while the file still has its temporary name, so the target appears
        // complete and with its final rights in one step.
        ok = ::fchmod(fd, mode) == 0 && ::rename(temp.c_str(), Utf8(target).c_str()) == 0;
        if (!ok) why = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        ::unlink((temp + "-journal").c_str());
    }
    ::close(fd);
    if (!ok) return false;
    SyncFolder(folder);
    return true;
}

SongBackupOutcome MakeSongLibraryBackup(const wxString& libraryPath, const wxString& folder, int keep, bool archive,
                                        const LibraryCopyProgress& progress, const wxDateTime& when)
{
    SongBackupOutcome outcome;
    // The outcome starts as Skipped, so this return needs no more than the default.
    if (folder.empty() || !wxFileName::FileExists(libraryPath)) return outcome;
    if (!wxFileName::DirExists(folder)) {
        wxLogNull quiet;
        if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) || !wxFileName::DirExists(folder)) {
            outcome.result = SongBackupResult::FolderFailed;
            outcome.path = folder;
            return outcome;
        }
    }
    // Set before the copy, so that a failure can name the file too.
    outcome.path = SongBackupFileName(folder, libraryPath, archive, when);
    // A backup of the same second is replaced by the rename below.
    if (!CopyDatabaseFile(libraryPath, outcome.path, 0444, progress)) {
        outcome.result = SongBackupResult::CopyFailed;
        return outcome;
    }
    // Pruning comes last, so a failed copy never costs an older backup.
    if (!archive) PruneSongLibraryBackups(folder, keep);
    outcome.result = SongBackupResult::Made;
    return outcome;
}

bool IsDatabaseFileInUse(const wxString& path)
{
    if (!wxFileName::FileExists(path)) return false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(Utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // No waiting: a lock held by another connection is to show up at once.
        sqlite3_busy_timeout(db, 0);
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    // The low byte is the primary code of an extended one: 517 & 0xff is 5, SQLITE_BUSY. A file
    // that fails to open for another reason is reported as not in use.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

bool ReplaceSongLibraryFile(const wxString& source, const wxString& libraryPath, const LibraryCopyProgress& progress,
                            wxString* error)
{
    // The empty second argument leaves the backup folder alone.
    RemoveSongLibraryLeftovers(libraryPath, wxString());
    // A journal left beside the old file would be played into the new one.
    return CopyLibraryFile(source, libraryPath, progress, error, [&libraryPath] {
        for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink(Utf8(libraryPath + suffix).c_str());
    });
}

void RemoveSongLibraryLeftovers(const wxString& libraryPath, const wxString& backupFolder)
{
    if (!libraryPath.empty()) {
        RemoveLibraryCopyLeftovers(Paths::FolderOf(libraryPath));
        // The whole copy that restores of earlier versions put beside the library first.
        ::unlink(Utf8(Paths::Join(Paths::FolderOf(libraryPath), "." + Paths::FileNameOf(libraryPath) + ".restore")).c_str());
        // A compaction works beside the file a link names.
        char resolved[PATH_MAX];
        // When realpath fails, as for a library that is missing, the folder of the path as given
        // is used.
        RemoveCompactionLeftovers(::realpath(Utf8(libraryPath).c_str(), resolved)
                                      ? Paths::FolderOf(wxString::FromUTF8(resolved))
                                      : Paths::FolderOf(libraryPath));
    }
    if (!backupFolder.empty()) RemoveLibraryCopyLeftovers(backupFolder);
}
