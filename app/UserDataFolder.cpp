/*
 * Inspects, offers and builds the folder tree that holds the program's user data. Candidates come
 * from the current folder, the default one and the fixed mounted volumes; a scan counts the parts
 * of one folder, and the formatting functions turn those counts into the cells of a list row. A
 * chosen folder is scanned again before its paths go into the options. Laying out a new tree is a
 * separate route that works through links, a converter process and callbacks. Scanned and listed
 * paths end with a slash, because subpaths are appended by plain concatenation.
 */
#include "app/UserDataFolder.h"

#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "base/GlobalHelpers.h"
#include "decks/BibleVersions.h"
#include "library/LibraryFileNames.h"
#include "library/SongLibrarySchema.h"

#include <wx/tokenzr.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// The environment table of the C library; POSIX leaves its declaration to the program. RunProgram
// hands it on, so the child inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {
fs::path ToPath(const wxString& path) { return fs::path(path.utf8_string()); }

// The English text stands in when the string table yields nothing for the id, so a cell or status
// still has words.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString(english) : text;
}

// An empty path stays empty instead of becoming "/", the root folder. ListUserDataFolderCandidates
// relies on this when it tests for a folder that was not given.
wxString WithSeparator(wxString path)
{
    if (!path.empty() && !path.EndsWith("/"))
        path += '/';
    return path;
}

// The extension comes back without its dot: "Songs.DB" gives "db". A name that is only a dot and
// letters, such as ".db", has no extension for std::filesystem and gives an empty string.
wxString LowerExtension(const fs::path& path)
{
    std::string ext = path.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    return wxString::FromUTF8(ext).Lower();
}

// Every regular file below the folder; links to folders are not followed, so a link
// back up the tree cannot make the walk endless.
template <class Visit>
void WalkFiles(const wxString& folder, Visit visit)
{
    // The error-code overloads keep an unreadable or missing folder from throwing: the walk then
    // ends early or visits nothing, and the callers' counts stay at what was found so far.
    std::error_code error;
    fs::recursive_directory_iterator it(ToPath(folder), fs::directory_options::skip_permission_denied, error);
    for (fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // This test follows links to files, so a linked file is visited although linked folders
        // are not entered. The dictionary links made by LinkDictionaries are counted for this
        // reason.
        if (it->is_regular_file(typeError))
            visit(it->path());
    }
}
} // namespace

// ---------------------------------------------------------------- column set

int CColumnSet::Compare(const CColumnSet& a, const CColumnSet& b, long columnAndOrder)
{
    // The packed value 0x10003 means column 3 in order 1, which sorts by the number of Bible
    // libraries, highest first.
    const int column = static_cast<int>(columnAndOrder & 0xFFFF);
    const int order = static_cast<int>((columnAndOrder >> 16) & 0xFFFF);
    int result = 0;
    // Only the first record is asked for the column's kind, so both records must share one column
    // layout. Texts compare case-sensitively, and a missing text on either side leaves the rows
    // equal.
    if (a.IsTextColumn(column)) {
        const wxString* left = a.GetTextField(column);
        const wxString* right = b.GetTextField(column);
        if (left && right)
            result = left->compare(*right) < 0 ? -1 : left->compare(*right) > 0 ? 1 : 0;
    } else {
        const int left = a.GetNumberField(column);
        const int right = b.GetNumberField(column);
        result = left < right ? -1 : left > right ? 1 : 0;
    }
    if (order == 0)
        return result;
    if (order == 1)
        return -result;
    // An unknown order makes all rows equal, which is still a consistent ordering for a sort.
    return 0;
}

// ---------------------------------------------------------------- contents

const wxString* CMyCantaContents::GetTextField(int column) const
{
    // Columns 0 to 8 run in the same order as the cells of FormatUserDataFolderRow; the two text
    // columns here must also match IsTextColumn. A new or moved column has to change in all of
    // these places and in GetNumberField.
    return column == 0 ? &Path : column == 8 ? &Notes : nullptr;
}

int CMyCantaContents::GetNumberField(int column) const
{
    switch (column) {
    case 1: return SongLibrary;
    case 2: return SongLibraryBackups;
    case 3: return BibleLibraries;
    case 4: return BibleBookbacks;
    case 5: return CueTemplates;
    case 6: return Dictionaries;
    case 7: return UserDataFiles;
    default: return 0;
    }
}

void CMyCantaContents::Scan(const wxString& folder)
{
    // Path and ReadOnly are set and the counts cleared before the "V4" test, so a record used for
    // a second scan keeps no numbers from the first. Notes is left as it was.
    Path = WithSeparator(folder);
    ReadOnly = IsFolderReadOnly(Path);
    SongLibrary = SongLibraryBackups = BibleLibraries = BibleBookbacks = CueTemplates = Dictionaries = UserDataFiles = 0;
    if (!FolderExists(Path + "V4"))
        return;
    const wxString library = Path + "V4/Song Library/";
    // This is a flag rather than a count: a folder with both the converted and the old library
    // still gives 1.
    SongLibrary = FileExists(library + kSongLibraryFileName) || FileExists(library + "Songs4.mdb") ? 1 : 0;
    // Backups made before the conversion are Jet files.
    SongLibraryBackups = CountFilesWithExtension(library + "Backup/", "db") + CountFilesWithExtension(library + "Backup/", "mdb");
    BibleLibraries = CountBibleLibraries(Path + "V4/Bible Library/");
    BibleBookbacks = CountSubfolders(Path + "Cantable Library/Bookbacks/");
    CueTemplates = CountFilesWithExtension(Path + "V4/Plugins/Cue Templates/", "cvt");
    Dictionaries = CountDictionaries(Path + "V4/Plugins/Dictionaries/");
    const wxString shared = GetSharedItemsFilePath(Path);
    const wxString own = GetUserItemsFilePath(Path, GetItemsFileLoginName());
    // Both paths can name the same file, which must count once. The result is therefore 0, 1 or 2.
    UserDataFiles = (FileExists(shared) ? 1 : 0) + (own != shared && FileExists(own) ? 1 : 0);
}

bool CMyCantaContents::IsComplete() const
{
    // Backups, bookbacks and user data files may be missing; a folder that cannot be written to is
    // incomplete even with all its parts.
    return SongLibrary > 0 && BibleLibraries > 0 && Dictionaries > 0 && CueTemplates > 0 && !ReadOnly;
}

// The extension to look for must be given in lower case and without a dot, because it is compared
// with what LowerExtension returns.
int CountFilesWithExtension(const wxString& folder, const wxString& ext)
{
    int count = 0;
    WalkFiles(folder, [&](const fs::path& path) {
        if (LowerExtension(path) == ext)
            ++count;
    });
    return count;
}

// Unlike the file counts, this looks one level deep: folders nested inside a bookback set do not
// raise the number.
int CountSubfolders(const wxString& folder)
{
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it(ToPath(folder), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            ++count;
    }
    return count;
}

int CountDictionaries(const wxString& folder)
{
    int count = 0;
    WalkFiles(folder, [&](const fs::path& path) {
        if (LowerExtension(path) != "dic")
            return;
        fs::path affix = path;
        std::error_code error;
        // The ".dic" test ignores case, but the file system may not, so the affix file is tried in
        // both spellings. The second call works on the already changed path, where replacing
        // ".aff" by ".AFF" leaves the base name alone. "en_US.dic" without either file is not
        // counted.
        if (fs::is_regular_file(affix.replace_extension(".aff"), error) ||
            fs::is_regular_file(affix.replace_extension(".AFF"), error))
            ++count;
    });
    return count;
}

int CountBibleLibraries(const wxString& folder)
{
    if (!FolderExists(folder))
        return 0;
    CBibleDescArray versions;
    versions.AddFolder(folder);
    return static_cast<int>(versions.size());
}

bool IsFolderReadOnly(const wxString& folder)
{
    // mkstemp overwrites the six X characters with a unique ending, so it needs a writable buffer,
    // and unlink must use that same buffer to find the real name.
    std::string probe = (WithSeparator(folder) + ".cantivo-write-test-XXXXXX").utf8_string();
    const int fd = ::mkstemp(probe.data());
    // Any failure counts as read-only, including a folder that does not exist.
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

// ---------------------------------------------------------------- rows

wxString FormatPresenceCell(int count, bool withNumber)
{
    if (count == 0)
        return Text(41774, "No");
    wxString text = Text(50232, "Yes");
    if (withNumber)
        text += wxString::Format(" (%d)", count);
    return text;
}

wxString FormatNotesCell(const CMyCantaContents& contents)
{
    // Completeness is checked first, so a note on an unusable folder is not shown.
    if (!contents.IsComplete())
        return Text(41772, "Unusable");
    return contents.Notes.empty() ? Text(41773, "Recommended") : contents.Notes;
}

std::vector<wxString> FormatUserDataFolderRow(const CMyCantaContents& c)
{
    wxString location = c.Path;
    // The final slash is dropped for display only; the length test keeps the root folder "/" from
    // becoming an empty cell.
    if (location.length() > 1 && location.EndsWith("/"))
        location.RemoveLast();
    return {location,
            FormatPresenceCell(c.SongLibrary, false),
            FormatPresenceCell(c.SongLibraryBackups, true),
            FormatPresenceCell(c.BibleLibraries, true),
            FormatPresenceCell(c.BibleBookbacks, true),
            FormatPresenceCell(c.CueTemplates, true),
            FormatPresenceCell(c.Dictionaries, true),
            FormatPresenceCell(c.UserDataFiles, true),
            FormatNotesCell(c)};
}

// ---------------------------------------------------------------- candidates

namespace {
// Mount points escape blanks and a few other characters as octal numbers.
wxString UnescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A mount point "/media/My\040Disk" becomes "/media/My Disk": the digits 040 are octal for
        // 32, the blank. Skipping three characters plus the loop's own step passes the whole
        // escape. A backslash without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return wxString::FromUTF8(out);
}

// A file that cannot be opened gives an empty string, which the device checks below take as no
// information.
std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsRemovableDevice(const std::string& majorMinor)
{
    // A partition keeps the removable flag on its disk, one folder up.
    const std::string device = "/sys/dev/block/" + majorMinor;
    // The sysfs entry is a link to the device's own folder, so ".." leads to the parent of the
    // real device. The first file with content decides, and the parent is asked only when the
    // device has no flag itself.
    for (const char* file : {"/removable", "/../removable"}) {
        const std::string value = ReadSmallFile(device + file);
        if (!value.empty())
            return value[0] == '1';
    }
    return false;
}

bool IsOpticalDevice(const std::string& majorMinor)
{
    const std::string data = ReadSmallFile("/run/udev/data/b" + majorMinor);
    return data.find("E:ID_CDROM=1") != std::string::npos;
}
} // namespace

std::vector<MountedVolume> ListMountedVolumes()
{
    std::vector<MountedVolume> volumes;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options ... - type source super-options
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint;
        fields >> id >> parent >> majorMinor >> root >> mountPoint;
        // The number of optional fields before the dash varies, so the type and source cannot be
        // reached by counting fields from the start.
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type, source;
        tail >> type >> source;
        // This drops file systems without a device path, such as proc or tmpfs, and mounts that
        // show only a subfolder of their file system, such as bind mounts of one.
        if (source.rfind("/dev/", 0) != 0 || root != "/")
            continue;
        MountedVolume volume;
        volume.mountPoint = UnescapeMountField(mountPoint);
        volume.removable = IsRemovableDevice(majorMinor);
        // Major number 11 is Linux's SCSI CD-ROM driver, so such a drive is recognised even when
        // udev has no data for it. The colon keeps a number like 110 from matching.
        volume.optical = IsOpticalDevice(majorMinor) || majorMinor.rfind("11:", 0) == 0;
        volumes.push_back(volume);
    }
    return volumes;
}

std::vector<UserDataFolderCandidate> ListUserDataFolderCandidates(const wxString& current, const wxString& defaultFolder,
                                                                  const std::vector<MountedVolume>& volumes)
{
    std::vector<UserDataFolderCandidate> candidates;
    const wxString currentFolder = WithSeparator(current);
    const auto listed = [&](const wxString& path) {
        // Several mounts can lead to the same path; paths differing only in case are treated as
        // one.
        for (const UserDataFolderCandidate& c : candidates)
            if (c.path.IsSameAs(path, false))
                return true;
        return false;
    };
    if (!currentFolder.empty() && FolderExists(currentFolder))
        candidates.push_back({currentFolder, Text(51941, "Current")});
    const wxString defaultPath = WithSeparator(defaultFolder);
    // Comparing with the current folder keeps a default folder that is also the current one listed
    // once, with the status "Current".
    if (!defaultPath.empty() && !defaultPath.IsSameAs(currentFolder, false) && FolderExists(defaultPath))
        candidates.push_back({defaultPath, Text(41771, "Default")});
    for (const MountedVolume& volume : volumes) {
        if (volume.removable || volume.optical)
            continue;
        const wxString path = WithSeparator(volume.mountPoint) + "My Canta/";
        if (path.IsSameAs(currentFolder, false) || listed(path) || !FolderExists(path))
            continue;
        candidates.push_back({path, wxString()});
    }
    return candidates;
}

bool IsUserDataFolderName(const wxString& path)
{
    return WithSeparator(path).Right(9).IsSameAs("My Canta/", false);
}

bool ApplyUserDataFolder(CAppOptions& options, const CMyCantaContents& chosen, wxString& songLibraryPath)
{
    if (options.MyCantaFolder == chosen.Path)
        return false;
    options.MyCantaFolder = chosen.Path;
    // The folder is counted anew, so the decisions below rest on what is on disk now and not on
    // the counts in the chosen record.
    CMyCantaContents fresh;
    fresh.Scan(chosen.Path);
    const wxString folder = fresh.Path;
    // Each dependent path moves if the new folder has that part or the old place has nothing to
    // lose. With 12 templates at the old place and none in the new folder, the old path stays;
    // with none at either, it moves.
    if (fresh.CueTemplates > 0 || CountFilesWithExtension(options.TemplatesFolder, "cvt") == 0)
        options.TemplatesFolder = folder + "V4/Plugins/Cue Templates/";
    if (fresh.SongLibrary > 0 || !FileExists(songLibraryPath)) {
        // The library and its backup folder move together, so backups stay beside the library they
        // belong to.
        songLibraryPath = folder + "V4/Song Library/" + kSongLibraryFileName;
        options.SongBackupPath = folder + "V4/Song Library/Backup";
    }
    if (fresh.BibleLibraries > 0 || CountBibleLibraries(options.BiblesLibraryFolder) == 0)
        options.BiblesLibraryFolder = folder + "V4/Bible Library/";
    if (fresh.BibleBookbacks > 0 || CountSubfolders(options.BookBacksParentFolder) == 0)
        options.BookBacksParentFolder = folder + "Cantable Library/Bookbacks/";
    return true;
}

bool UserDataFolderNeedsChoice(const CMyCantaContents& c, bool shiftDown)
{
    // Being read-only does not count here, in contrast to IsComplete, so such a folder alone does
    // not force a choice at start-up.
    return shiftDown || c.SongLibrary <= 0 || c.BibleLibraries <= 0 || c.CueTemplates <= 0 || c.Dictionaries <= 0;
}

// ---------------------------------------------------------------- installer layout

namespace {
bool MakeFolder(const wxString& path, wxString* error)
{
    std::error_code ec;
    // The error code is not consulted; what counts is whether the folder exists afterwards, so a
    // folder that was already there is a success. Parents are created too, which is why the layout
    // lists only the deepest folders.
    fs::create_directories(ToPath(path), ec);
    if (FolderExists(path))
        return true;
    if (error)
        *error = "Cannot create the folder " + path;
    return false;
}

// Runs a program with its arguments (no shell) and waits; true on exit status 0.
bool RunProgram(const std::vector<std::string>& arguments)
{
    // The pointers refer into the caller's strings, which must stay unchanged until the program is
    // started. The list needs its closing null, and the first argument must be a path because
    // posix_spawn does not search PATH.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The installer's own output stays clean: the converter's report goes nowhere.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so the wait is repeated in that
    // case.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LinkDictionaries(const wxString& from, const wxString& to)
{
    std::error_code error;
    for (fs::directory_iterator it(ToPath(from), error), end; !error && it != end; it.increment(error)) {
        const fs::path dic = it->path();
        if (dic.extension() != ".dic")
            continue;
        fs::path aff = dic;
        aff.replace_extension(".aff");
        std::error_code ec;
        // A word list without its affix file is of no use to Hunspell, so neither file is linked.
        if (!fs::exists(aff, ec))
            continue;
        for (const fs::path& file : {dic, aff}) {
            const fs::path link = ToPath(to) / file.filename();
            // symlink_status looks at the link itself, so a link whose target has gone still
            // counts as present and is left alone, as is a user's own file of that name.
            if (!fs::exists(fs::symlink_status(link, ec)))
                fs::create_symlink(file, link, ec);
        }
    }
}
} // namespace

bool LayOutUserDataFolder(const wxString& userFolder, const UserDataLayoutSteps& steps, wxString* error)
{
    const wxString folder = WithSeparator(userFolder);
    static const char* const kFolders[] = {
        "V4/Song Library/Backup",       "V4/Bible Library",
        "V4/Plugins/Cue Templates",     "V4/Plugins/Dictionaries",
        "V4/User Settings",             "V4/Tutorials/Videos",
        "V4/Thumbnails",                "Cantable Library/Bookbacks",
        "Cantable Library/Velmora/Graphics", "Cantable Library/Velmora/Animations",
        "Cantable Library/Velmora/Videos",   "Cantable Library/Velmora/Sounds",
        "Cantable Library/Velmora/Texts",
    };
    // The folders come first because every later step writes into one of them. The first failure
    // ends the layout, and folders made until then remain.
    for (const char* sub : kFolders)
        if (!MakeFolder(folder + sub, error))
            return false;

    const wxString library = folder + "V4/Song Library/" + kSongLibraryFileName;
    // An unconverted "Songs4.mdb" also counts as a library; an empty new one is not put beside it.
    if (!FileExists(library) && !FileExists(folder + "V4/Song Library/Songs4.mdb") && !CreateSongLibraryFile(library)) {
        if (error)
            *error = "Cannot create the song library " + library;
        return false;
    }

    LinkDictionaries(steps.hunspellFolder, folder + "V4/Plugins/Dictionaries");

    const wxString bibles = folder + "V4/Bible Library/";
    // One Bible of any version is enough to skip the conversion. A conversion that fails does not
    // fail the layout.
    if (!steps.swordConverter.empty() && CountBibleLibraries(bibles) == 0) {
        const wxString output = bibles + steps.bibleFileName;
        // A failed conversion leaves no half-written Bible behind.
        std::vector<std::string> command = {steps.swordConverter.utf8_string(), steps.swordModule.utf8_string(),
                                            output.utf8_string(), "--abbrev", steps.bibleAbbreviation.utf8_string()};
        if (!steps.bibleBooks.empty()) {
            command.push_back("--books");
            command.push_back(steps.bibleBooks.utf8_string());
        }
        if (!RunProgram(command))
            wxRemoveFile(output);
    }

    if (steps.writeTemplates)
        steps.writeTemplates(folder);
    // An unset callback skips the pictures; one that is set and reports failure makes the whole
    // layout fail.
    if (steps.writePictures && !steps.writePictures(folder + "Cantable Library/Velmora/Graphics/")) {
        if (error)
            *error = "Cannot write the pictures of the built-in items";
        return false;
    }
    return true;
}
