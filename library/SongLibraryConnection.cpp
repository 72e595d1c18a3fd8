/*
 * Finds out why a library file does not open, tries the cures and searches folders for other
 * libraries. DiagnoseSongLibrary looks at the file first and at the mounted volumes only when the
 * file is missing; FixReadOnlySongLibrary takes up its read-only answer, and both end in TryOpen,
 * which turns the result of opening into a dialog step. SongLibrarySearchFolders supplies the
 * folders that SearchSongLibraries walks, and ReplaceLibraryFile can then put a found file in
 * place. The mount points are passed in as a list, so the decisions about volumes do not read the
 * system themselves.
 */
#include "library/SongLibraryConnection.h"

#include "library/JetLibraryImport.h"
#include "library/LibraryFiles.h"
#include "library/OleDb.h"
#include "platform/Paths.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

bool HasColumn(CDbSession& session, const char* column)
{
    // A missing table Songs gives no rows and so a count of 0, not an error. Upper and lower case
    // do not matter in the column's name.
    CDbStatement q(session, "SELECT count(*) FROM pragma_table_info('Songs') WHERE name=? COLLATE NOCASE");
    q.Bind(1, column);
    return q.Step() && q.ColumnInt(0) > 0;
}

bool IsBelow(const wxString& path, const wxString& folder)
{
    const wxString f = Paths::WithoutTrailingSeparator(folder);
    // The added slash keeps "/mnt2" from passing as below "/mnt". The root folder has its slash
    // already, and a second one would match nothing. A folder counts as below itself, so callers
    // that mind test for that.
    return path == f || path.StartsWith(f == "/" ? f : f + "/");
}

const std::vector<wxString>& VolumeRoots()
{
    static const std::vector<wxString> roots{"/media", "/run/media", "/mnt"};
    return roots;
}

// The octal escapes of /proc/self/mounts (a blank is "\040").
wxString UnescapeMountPath(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // In "My\040Disk" the three digits are 32 in octal, a blank, giving "My Disk"; i += 3 and
        // the loop's own step pass over all four characters. A backslash without three octal
        // digits after it is kept.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    // Decoded only at the end, since one UTF-8 character may be made of several escaped bytes.
    return wxString::FromUTF8(out);
}

// Only the owner's write bit is looked at, not whether this process may write. The readable flag
// says no more than that stat succeeded.
bool IsOwnerWritable(const wxString& path, bool& readable)
{
    struct stat st {};
    readable = ::stat(Utf8(path).c_str(), &st) == 0;
    return readable && (st.st_mode & S_IWUSR) != 0;
}

// The step once the file exists and its mode allows writing.
int TryOpen(const wxString& path, int openedReadWrite, int openedReadOnly, int failed)
{
    CDbSession session;
    // Writing is tried first, so the read-only result means that the file is sound enough to open
    // but cannot be opened for writing.
    if (OpenJetDatabase(session, path, false)) return openedReadWrite;
    return OpenJetDatabase(session, path, true) ? openedReadOnly : failed;
}

CFileData FoundFile(const wxString& folder, const wxString& name, const struct stat& st, int version)
{
    CFileData data;
    data.FileName = name;
    data.Folder = Paths::WithTrailingSeparator(folder);
    data.Extension = Paths::ExtensionOf(name).Mid(1).Lower();
    // Callers pass only 3 or 4, so whatever is not 4 is "v3".
    data.TypeName = version == 4 ? "v4" : "v3";
    data.Size = uint32_t(st.st_size);
    data.Modified = int64_t(st.st_mtime);
    return data;
}

void SearchFolder(const wxString& folder, std::vector<CFileData>& found,
                  const std::function<void(const wxString&)>& status)
{
    if (status) status(folder);
    DIR* dir = ::opendir(Utf8(folder).c_str());
    // A folder that cannot be opened is passed over and the search goes on with the others.
    if (!dir) return;
    std::vector<wxString> subfolders;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const wxString wname = wxString::FromUTF8(name);
        const wxString full = Paths::Join(folder, wname);
        struct stat st {};
        // lstat: a link to a folder is never followed.
        if (::lstat(Utf8(full).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            subfolders.push_back(full);
            continue;
        }
        // Because of lstat a link to a file is no regular file here, so linked libraries are left
        // out as well.
        if (!S_ISREG(st.st_mode)) continue;
        const wxString ext = Paths::ExtensionOf(wname).Lower();
        if (ext != ".db" && ext != ".mdb") continue;
        // The extension is tested first because this opens the file. A ".db" file of another
        // program gives 0 or -1 and is dropped.
        const int version = GetSongLibraryFileVersion(full);
        if (version == 3 || version == 4) found.push_back(FoundFile(folder, wname, st, version));
    }
    ::closedir(dir);
    // The subfolders wait until this folder is closed, so only one folder is open at a time,
    // however deep the tree goes.
    for (const wxString& sub : subfolders) SearchFolder(sub, found, status);
}

} // namespace

// The newer column is asked for first, so a table with both columns is version 4. A database error
// while asking counts as 0, like a file that is no song library.
int GetSongLibraryVersion(CDbSession& session)
{
    try {
        if (HasColumn(session, "ModificationTime")) return 4;
        if (HasColumn(session, "Cue")) return 3;
    } catch (const COLEDBException&) {
    }
    return 0;
}

int GetSongLibraryFileVersion(const wxString& path)
{
    // Old Jet files are recognised before SQLite gets to try them, and have their own way of
    // telling the version.
    if (IsJetDatabaseFile(path)) return GetJetSongLibraryVersion(path);
    CDbSession session;
    if (!OpenJetDatabase(session, path, true)) return -1;
    return GetSongLibraryVersion(session);
}

std::vector<wxString> CurrentMountPoints()
{
    std::vector<wxString> points;
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point;
        // Blanks separate the fields, so a blank inside a mount point is escaped in the file and
        // may be restored only after the split.
        if (fields >> device >> point) points.push_back(UnescapeMountPath(point));
    }
    return points;
}

bool IsOnUnmountedVolume(const wxString& rawPath, const std::vector<wxString>& mountPoints)
{
    const wxString path = Paths::ToForwardSlashes(rawPath);
    for (const wxString& root : VolumeRoots()) {
        // The volume roots themselves are ordinary folders and never count as a missing drive.
        if (!IsBelow(path, root) || path == root) continue;
        // The volume is mounted when a mount point below the root holds the path.
        for (const wxString& point : mountPoints)
            if (IsBelow(point, root) && point != root && IsBelow(path, point)) return false;
        // With "/media/usb" mounted, "/media/usb/Songs.db" has returned false above; without it,
        // or with an empty list of mount points, the path ends here.
        return true;
    }
    return false;
}

int DiagnoseSongLibrary(const wxString& rawPath, const std::vector<wxString>& mountPoints)
{
    wxString path = rawPath;
    path.Trim(true).Trim(false);
    // Also catches an empty path and one made of blanks, which the trimming has emptied.
    if (path.length() < 3) return CONNECT_MISSING_FILE;
    if (wxFileName::FileExists(path)) {
        bool readable = false;
        if (!IsOwnerWritable(path, readable)) return CONNECT_READ_ONLY;
        // A file that opens for writing has nothing wrong with it, and leads to the same step as
        // one whose mode was repaired.
        return TryOpen(path, CONNECT_READ_ONLY_FIXED, CONNECT_READ_ONLY, CONNECT_CORRUPTED);
    }
    if (IsOnUnmountedVolume(path, mountPoints)) return CONNECT_MISSING_DRIVE;
    // A folder of the path that should be there but is not a folder (a file in its place)
    // is no drive: the file is missing.
    return CONNECT_MISSING_FILE;
}

int FixReadOnlySongLibrary(const wxString& path, const ModeChange& changeMode)
{
    struct stat st {};
    if (::stat(Utf8(path).c_str(), &st) != 0) return CONNECT_READ_ONLY_MANUAL;
    if ((st.st_mode & S_IWUSR) == 0) {
        // The mask drops the file type bits, which are no part of a mode to set; the other rights
        // stay: 0444 becomes 0644.
        const unsigned mode = unsigned(st.st_mode & 07777) | S_IWUSR;
        const bool changed = changeMode ? changeMode(path, mode) : ::chmod(Utf8(path).c_str(), mode) == 0;
        if (!changed) return CONNECT_READ_ONLY_MANUAL;
    }
    // Reached without a mode change when the owner's bit was set already. Opening decides, since
    // the bit alone does not prove that writing works.
    return TryOpen(path, CONNECT_READ_ONLY_FIXED, CONNECT_READ_ONLY_MANUAL, CONNECT_CORRUPTED);
}

std::vector<wxString> SongLibrarySearchFolders(const wxString& defaultUserData, const wxString& currentUserData,
                                               const std::vector<wxString>& mountPoints, const wxString& tempFolder)
{
    std::vector<wxString> folders;
    auto add = [&folders](const wxString& folder) {
        if (!folder.empty() && wxFileName::DirExists(folder)) folders.push_back(Paths::WithoutTrailingSeparator(folder));
    };
    add(defaultUserData);
    // Paths that differ only in case or in a trailing separator count as the same folder, so it is
    // not searched twice.
    if (Paths::WithoutTrailingSeparator(currentUserData).CmpNoCase(Paths::WithoutTrailingSeparator(defaultUserData)) != 0)
        add(currentUserData);
    for (const wxString& point : mountPoints)
        for (const wxString& root : VolumeRoots())
            if (IsBelow(point, root) && point != root) {
                // A volume mounted at "/media/usb" adds "/media/usb/My Canta", if that folder
                // exists.
                add(Paths::Join(point, "My Canta"));
                break;
            }
    add(tempFolder);
    return folders;
}

std::vector<CFileData> SearchSongLibraries(const std::vector<wxString>& folders,
                                           const std::function<void(const wxString&)>& status)
{
    std::vector<CFileData> found;
    for (const wxString& folder : folders) SearchFolder(folder, found, status);
    return found;
}

bool ReplaceLibraryFile(const wxString& source, const wxString& target, wxString* error)
{
    const wxString folder = Paths::FolderOf(target);
    if (!folder.empty() && !wxFileName::DirExists(folder)) {
        wxLogNull quiet;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    // The copy lies in the target's own folder because a rename works only within one file system.
    const wxString fresh = Paths::Join(folder, "." + Paths::FileNameOf(target) + ".replace");
    if (!CopyLibraryFile(source, fresh, {}, error)) return false;
    const std::string to = Utf8(target);
    const bool hadLibrary = wxFileName::FileExists(target);
    if (hadLibrary && ::rename(to.c_str(), (to + ".bak").c_str()) != 0) {
        if (error) *error = std::strerror(errno);
        ::unlink(Utf8(fresh).c_str());
        return false;
    }
    // The journal of the old library stays with it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string journal = to + suffix;
        // "Songs.db-journal" becomes "Songs.db.bak-journal", the name SQLite looks for beside
        // "Songs.db.bak". Left in place, it could be applied to the new library.
        if (::access(journal.c_str(), F_OK) == 0) ::rename(journal.c_str(), (to + ".bak" + suffix).c_str());
    }
    if (::rename(Utf8(fresh).c_str(), to.c_str()) != 0) {
        if (error) *error = std::strerror(errno);
        ::unlink(Utf8(fresh).c_str());
        if (hadLibrary) ::rename((to + ".bak").c_str(), to.c_str());
        return false;
    }
    return true;
}
