/*
 * Tracks down media files and discs that a cue names but that are gone from their path, and sorts
 * source names into kinds. SearchMissingMedia tries a replacement remembered in the state, then
 * the callback, then the file index, and may hand the cue to the dialog hook. The state carries
 * the folder list, the index, the replacements and the flags from layer to layer, so one answer
 * can settle the same path in later cues. CDirArray fills the folder list up front, and
 * CMissingMediaSearch turns each layer's outcome into flags for the cues. Windows folders are
 * mapped onto mount points from the system's mount table.
 */
#include "model/MediaLocation.h"

#include "base/GlobalHelpers.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "model/Item.h"
#include "model/LyricItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/MissingMedia.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Gives -1 for a character that is no hex digit; FileUrlToPath then keeps the percent sign as
// plain text.
int HexValue(wxUniChar c)
{
    const int v = static_cast<int>(c.GetValue());
    if (v >= '0' && v <= '9')
        return v - '0';
    if (v >= 'a' && v <= 'f')
        return v - 'a' + 10;
    if (v >= 'A' && v <= 'F')
        return v - 'A' + 10;
    return -1;
}

// Judged by the colon in second place alone, so "C:" without a separator counts too.
bool IsWindowsPath(const wxString& path)
{
    return path.length() >= 2 && path[1] == ':';
}

// AddSearchFolder compares folders as string prefixes and relies on the form made here: forward
// slashes and a closing slash. An empty folder stays empty instead of turning into "/", the root.
wxString WithSlash(wxString folder)
{
    folder.Replace("\\", "/");
    if (!folder.empty() && !folder.EndsWith("/"))
        folder += '/';
    return folder;
}

// The folder part of a path, up to and including its last separator.
wxString FolderOf(const wxString& path)
{
    const size_t cut = path.find_last_of(wxS("/\\"));
    return cut == wxString::npos ? wxString() : path.Left(cut + 1);
}

std::string DecodeMountField(const std::string& field)
{
    // The mount table writes blanks, tabs, newlines and backslashes as \ooo.
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three octal digits must follow, else the backslash is kept. "My\040Disk" gives "My
        // Disk": octal 040 is 32, the blank. The index skips the digits here and the loop steps
        // over the backslash.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string oct = field.substr(i + 1, 3);
            if (oct.size() == 3 && std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool IsPseudoFileSystem(const std::string& type, const std::string& source)
{
    static const std::set<std::string> pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2",
        "securityfs", "pstore", "debugfs", "tracefs", "mqueue", "hugetlbfs", "configfs",
        "fusectl", "binfmt_misc", "autofs", "bpf", "efivarfs", "rpc_pipefs", "nsfs",
        "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "squashfs", "nfsd", "overlay"};
    // A mount ruled out here is no volume, so a Windows folder is not looked for on a tmpfs or
    // overlay mount. A source of "none" rules a mount out whatever its type.
    return pseudo.count(type) != 0 || source == "none";
}

bool IsFolderEntry(const std::string& path, const dirent* entry, bool& isFile)
{
    // Links are judged by themselves: a link to a folder is never entered, a link to
    // a file counts as a file.
    unsigned char type = entry->d_type;
    struct stat st {};
    // Some file systems do not fill in d_type, so lstat is asked instead; it does not follow
    // links. An entry that cannot be examined counts as neither folder nor file.
    if (type == DT_UNKNOWN) {
        if (lstat(path.c_str(), &st) != 0)
            return isFile = false;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_LNK) {
        // Unlike lstat, stat follows the link. It fails for a broken link, which then is no file
        // either.
        isFile = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        return false;
    }
    isFile = type == DT_REG;
    return type == DT_DIR;
}

// Stays on the file system it starts on: a mount point below a search folder (/proc and
// /sys below "/" among them) is not entered; real volumes are search folders of their own.
// False when `entry` stopped the walk.
bool WalkTree(const std::string& folder, dev_t device, std::unordered_map<std::string, std::string>& names,
              const std::function<bool()>& entry)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return true;  // unreadable: skipped
    // Subfolders are collected and entered only after this folder has been read and closed. A
    // folder's own files so reach the map before those below it, and as emplace keeps the first
    // path for a name, this order decides which duplicate wins. It also keeps just one directory
    // open at a time, however deep the tree.
    std::vector<std::string> subfolders;
    bool going = true;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry && !entry()) {
            going = false;
            break;
        }
        const std::string path = folder + name;
        bool isFile = false;
        if (IsFolderEntry(path, item, isFile)) {
            struct stat st {};
            // A mount point reports the device of what is mounted on it, so a different st_dev
            // marks the border of the file system.
            if (lstat(path.c_str(), &st) == 0 && st.st_dev == device)
                subfolders.push_back(path + '/');
        }
        else if (isFile)
            names.emplace(name, path);
    }
    closedir(dir);
    for (size_t i = 0; going && i < subfolders.size(); ++i)
        going = WalkTree(subfolders[i], device, names, entry);
    return going;
}

// Writes a found path into the cue and raises the flags that SearchLayer reads. The foreground of
// a media cue goes through the cue's own SetContent; otherwise `data` itself is changed, so it
// must be that layer's data of this same cue.
void ApplyPath(MissingMediaState& state, CMainItem& cue, CMediaData& data, int layer, const wxString& path)
{
    auto* media = dynamic_cast<CMediaItem*>(&cue);
    if (layer == kLayerForeground && media && cue.GetCueType() != CueTypeSound)
        media->SetContent(path, kSourceFile);
    else  // a sound cue's file is its soundtrack, whatever layer the walk calls it
        data.SetSource(path, kSourceFile, &cue, cue.GetCueType() == CueTypeSound ? kLayerSoundtrack : layer);
    if (layer == kLayerSoundtrack)
        state.soundtrackChanged = true;
    state.changed = true;
}

// The dialog works on a copy of the cue, so that its preview can try the candidate; only
// a replacement is written back.
void AskForFile(MissingMediaState& state, CMainItem& cue, int layer, const wxString& candidate)
{
    auto* media = dynamic_cast<CMediaItem*>(&cue);
    const auto& ask = GetMissingMediaHooks().askForFile;
    if (!media || !ask)
        return;
    std::unique_ptr<CMainItem> copy = CloneItem(cue);
    auto* work = dynamic_cast<CMediaItem*>(copy.get());
    if (!work)
        return;
    // MissingMediaPlace and DisplayedPageNumber read the index and the page from the cue they are
    // given, so the copy must carry the same ones as the original.
    work->Index = cue.Index;
    work->SetCurrentPage(cue.CurrentPage);
    // A sound cue's file is its soundtrack, whatever layer the walk calls it.
    const int shown = cue.GetCueType() == CueTypeSound ? kLayerSoundtrack : layer;
    // Edits made on the copy reach the cue only with the replaced result; with the others they are
    // dropped together with the copy. The hook also gets the state itself, and what it changes
    // there stays.
    const int result = ask(state, *work, shown, candidate);
    if (result == kMissingFileReplaced)
        CloneByArchive(*work, cue);
    else if (result == kMissingFileTemplateDeleted)
        state.templateDeleted = true;
    else if (result == kMissingFileSearchCancelled)
        state.cancelled = true;
}

// A disc gone from its drive is looked for by its label in the other drives. It is moved
// there with its title, streams and marks; the other forms (a copied disc's folder, a
// Windows program's path, "DVD") are found where they are or not at all.
void SearchMissingDisc(MissingMediaState& state, CMainItem& cue, CMediaData& data, int layer)
{
    const wxString missing = data.Path;
    if (IsDvdPresent(missing))
        return;
    const wxString moved = FindDvdInOtherDrive(missing);
    if (!moved.empty() && !state.ask) {
        // Only the path changes, which leaves the rest of the disc's data alone. Nothing is noted
        // in `replacements` here, so the next cue with this disc asks the drives again.
        data.Path = moved;
        state.changed = true;
        return;
    }
    if (moved.empty() && state.silent)
        return;
    AskForFile(state, cue, layer, moved);
}

}  // namespace

bool IsFileUrl(const wxString& text)
{
    return text.length() > 8 && text.Left(8).Lower() == wxS("file:///");
}

wxString FileUrlToPath(const wxString& url)
{
    if (url.length() < 8)
        return wxString();
    // The 8 characters cut off include the slash that begins a Linux path; it is put back at the
    // end.
    wxString rest = url.Mid(8);
    // Bytes are collected first and decoded together, because one character may be spread over
    // several escapes. "%C3%A9" gives 12 * 16 + 3 = 195 and 10 * 16 + 9 = 169, which only as a
    // pair make one letter.
    std::string bytes;
    for (size_t i = 0; i < rest.length(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.length()) {
            const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += wxString(rest[i]).utf8_string();
    }
    wxString path = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 returns an empty string for malformed input, so an empty path made from a non-empty
    // byte string means that the decoding failed.
    if (path.empty() && !bytes.empty())
        path = wxString(bytes.data(), wxConvISO8859_1, bytes.size());  // not UTF-8: bytes as they are
    if (IsWindowsPath(path))
        path.Replace("/", "\\");
    else
        path = "/" + path;
    return path;
}

bool IsNotLocalPath(const wxString& text)
{
    // A bare name such as "clip.mp4" counts as not local, since its second character is neither a
    // colon nor a backslash. A single character is never "not local" and ends up as a file in
    // GetSourceTypeFromName.
    return text.length() >= 2 && text[1] != ':' && text[1] != '\\' && text[0] != '/' && !IsFileUrl(text);
}

int GetSourceTypeFromName(const wxString& name, const std::vector<wxString>& placeholders)
{
    // Labels are compared in the loaded language; the English text stands in when the resource is
    // empty.
    auto text = [](unsigned id, const char* fallback) {
        const wxString loaded = LoadResString(id);
        return loaded.empty() ? wxString(fallback) : loaded;
    };
    if (name == wxS(" "))
        return -2;
    if (name.empty() || name == text(41802, "(none)") || name == text(101, "(Inherit from current)"))
        return -1;
    if (name == text(264, "(Inherit from stanza)"))
        return kSourceInheritStanza;
    if (name == text(263, "(Inherit from cue)"))
        return kSourceInheritCue;
    if (name == text(41785, "(embedded text)"))
        return kSourceEmbeddedText;
    if (name == text(32779, "(color)"))
        return kSourceColor;
    if (name == text(41902, "XXXXXXX - Need to delete it"))
        return kSourceObsolete;
    // Placeholders and live inputs must be tested before the path form. A placeholder like
    // "Blue(BB)" would pass IsNotLocalPath and come back as a web source.
    for (const wxString& placeholder : placeholders)
        if (placeholder.CmpNoCase(name) == 0)
            return kSourceBookBack;
    if (IsLiveInputSource(name))
        return kSourceCapture;
    if (IsNotLocalPath(name))
        return kSourceWeb;
    return kSourceFile;
}

bool CanEditItem(const CMainItem* cue, bool hasImageEditor)
{
    if (!cue)
        return false;
    const int type = cue->GetCueType();
    return type == CueTypeText || type == CueTypeBible || (type == CueTypeImage && hasImageEditor);
}

bool UsesDvd(const CMainItem* cue)
{
    // A null cue is allowed: the cast gives null and the answer is false.
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    return media && media->GetCueType() == CueTypeVideo &&
           (media->Foreground.SourceType == kSourceDvd || media->Background.SourceType == kSourceDvd);
}

std::vector<wxString> ParseMountedVolumes(const std::string& mountTable)
{
    std::vector<wxString> volumes;
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, mountPoint, type;
        // The line is split at blanks before anything is decoded, so an escaped blank cannot break
        // a mount point apart. "/dev/sdb1 /media/My\040Disk vfat rw" gives "/media/My Disk/".
        // Lines with fewer than three fields are skipped.
        if (!(fields >> source >> mountPoint >> type))
            continue;
        if (IsPseudoFileSystem(type, source))
            continue;
        wxString point = WithSlash(wxString::FromUTF8(DecodeMountField(mountPoint)));
        if (std::find(volumes.begin(), volumes.end(), point) == volumes.end())
            volumes.push_back(point);
    }
    return volumes;
}

std::vector<wxString> GetMountedVolumes()
{
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    // If the table cannot be read, the text stays empty and so does the list; Windows folders then
    // have no volume to be mapped to.
    text << in.rdbuf();
    return ParseMountedVolumes(text.str());
}

void AddSearchFolder(std::vector<wxString>& folders, const wxString& folder)
{
    if (folder.empty() || !FolderExists(folder))
        return;
    // As both sides end in a slash, the prefix tests respect folder borders: "/a/media2/" does not
    // start with "/a/media/", so both are listed.
    const wxString added = WithSlash(folder);
    // Linux names differ by case: "Media/" and "media/" are two folders, both searched.
    for (const wxString& listed : folders)
        if (added.StartsWith(listed))
            return;
    auto inside = [&added](const wxString& listed) { return listed.StartsWith(added); };
    auto first = std::find_if(folders.begin(), folders.end(), inside);
    if (first == folders.end()) {
        folders.push_back(added);
        return;
    }
    *first = added;
    // The scan starts behind `first`, which now holds the new folder and would match itself.
    // Adding "/m" to "/m/a/", "/x/", "/m/b/" leaves "/m/", "/x/".
    folders.erase(std::remove_if(first + 1, folders.end(), inside), folders.end());
}

void AddSearchFolderOnDrives(std::vector<wxString>& folders, const wxString& folder,
                             const std::vector<wxString>& volumes)
{
    if (folder.empty())
        return;
    AddSearchFolder(folders, folder);
    wxString rest;
    wxString own;
    if (IsWindowsPath(folder)) {
        // "D:\Media\" becomes "Media/", ready to be put behind a mount point. `own` stays empty,
        // so the loop below tries all the volumes.
        rest = WithSlash(folder.Mid(2));
        if (rest.StartsWith("/"))
            rest = rest.Mid(1);
    } else {
        const wxString local = WithSlash(folder);
        // The longest mount point that holds the folder is its own volume; "/" would match as
        // well. With "/", "/media/a/" and "/media/b/", the folder "/media/a/Film/" has the rest
        // "Film/" and adds "/Film/" and "/media/b/Film/" where these exist.
        for (const wxString& v : volumes)
            if (local.StartsWith(v) && v.length() > own.length())
                own = v;
        if (own.empty())
            return;
        rest = local.Mid(own.length());
    }
    for (const wxString& v : volumes)
        if (v != own)
            AddSearchFolder(folders, v + rest);
}

const CMediaFileIndex::NameMap* CMediaFileIndex::Tree(const wxString& folder, const std::function<bool()>& entry)
{
    const std::string key = WithSlash(folder).utf8_string();
    auto known = m_trees.find(key);
    // A known tree is answered from memory for as long as the index lives, so files put into it
    // later are not seen.
    if (known != m_trees.end())
        return known->second.get();
    auto names = std::make_unique<NameMap>();
    struct stat st {};
    // The walk is tied to the device of its start folder. A folder that cannot be examined is
    // stored as an empty tree and not tried again, while a stopped walk returns before the store
    // and drops the names read so far.
    if (stat(key.c_str(), &st) == 0 && !WalkTree(key, st.st_dev, *names, entry))
        return nullptr;  // stopped: walked again next time
    ++m_walks;
    return (m_trees[key] = std::move(names)).get();
}

wxString CMediaFileIndex::Find(const std::vector<wxString>& folders, const wxString& fileName,
                               const ProgressFactory& makeProgress)
{
    m_stopped = false;
    if (fileName.empty())
        return wxString();
    const std::string name = fileName.utf8_string();
    std::unique_ptr<IFindFileProgress> progress;
    bool asked = false;
    size_t i = 0;
    // The progress appears with the first tree that is not known yet.
    const std::function<bool()> entry = [&]() {
        // `asked` stays set even when the factory gives nothing, so it is called at most once in a
        // Find and the search then runs on without a display. The loop could not report folder `i`
        // to a progress that did not exist yet, so that is made up for here.
        if (!asked) {
            asked = true;
            if (makeProgress && (progress = makeProgress()))
                progress->NextFolder(int(i));
        }
        return !progress || progress->Entry();
    };
    for (; i < folders.size(); ++i) {
        if (progress)
            progress->NextFolder(int(i));
        const NameMap* names = Tree(folders[i], entry);
        // Null means a stopped walk and nothing else; a tree without files is an empty map. The
        // caller gets an empty path either way, and Stopped() tells the cases apart.
        if (!names) {
            m_stopped = true;
            return wxString();
        }
        auto hit = names->find(name);
        if (hit != names->end())
            return wxString::FromUTF8(hit->second);
    }
    return wxString();
}

void SearchMissingMedia(MissingMediaState& state, CMainItem& cue, CMediaData& data, int layer)
{
    // A deleted template's other layers are not asked for.
    if (state.cancelled || state.templateDeleted)
        return;
    if (data.SourceType == kSourceDvd) {
        SearchMissingDisc(state, cue, data, layer);
        return;
    }
    if (data.SourceType != kSourceFile)
        return;
    const wxString missing = data.Path;
    if (missing.empty() || FileExists(missing))
        return;
    // The folder list grows during the search. For "D:\Media\a.jpg" the folder "Media/" of each
    // volume that has one is added before the index is asked.
    if (!state.volumes.empty())
        AddSearchFolderOnDrives(state.searchFolders, FolderOf(missing), state.volumes);
    // An earlier answer is applied without asking again, even when `ask` is set.
    auto known = state.replacements.find(missing);
    if (known != state.replacements.end()) {
        ApplyPath(state, cue, data, layer, known->second);
        return;
    }
    wxString found;
    bool fromCallback = state.callback && state.callback(missing, found) && !found.empty();
    if (!fromCallback) {
        // The callback may have written to `found` and still returned false.
        found.clear();
        if (!state.silent) {
            const wxString name = GetFileNameFromPath(missing);
            const int folders = int(state.searchFolders.size());
            found = state.index.Find(state.searchFolders, name, [&name, folders]() {
                const auto& make = GetMissingMediaHooks().findFileProgress;
                return make ? make(name, folders) : nullptr;
            });
        }
    }
    if (!found.empty() && !state.ask) {
        // Noted so that later cues with the same missing path take this file without another
        // search.
        state.replacements[missing] = found;
        ApplyPath(state, cue, data, layer, found);
        return;
    }
    // From here the dialog decides. It gets the found file when `ask` is set, or an empty
    // candidate when there was no hit or the user stopped the walk.
    if (found.empty() && state.silent)
        return;
    AskForFile(state, cue, layer, found);
}

CDirArray::CDirArray(const wxString& extraPath, bool allDrives, int promptBeforeReplace, int searchKinds,
                     const wxString& userDataFolder, const wxString& defaultUserDataFolder)
    : PromptBeforeReplace(promptBeforeReplace)
{
    SearchKinds = searchKinds;
    ask = promptBeforeReplace != 0;
    if (!userDataFolder.empty()) {
        const wxString library = WithSlash(userDataFolder) + "Cantable Library/Velmora/";
        LibraryFolders[0] = library + "Sounds";
        LibraryFolders[1] = library + "Videos";
        LibraryFolders[2] = library + "Animations";
        LibraryFolders[4] = library + "Graphics";
        LibraryFolders[5] = library + "Texts";
    }
    // The volumes must be filled before the calls below, which only read them. Without `allDrives`
    // they stay empty and each call adds at most the folder itself. The order of the calls sets
    // the order in which the folders are searched.
    if (allDrives)
        volumes = GetMountedVolumes();
    if (!extraPath.empty())
        AddSearchFolderOnDrives(searchFolders, FolderOf(extraPath), volumes);
    AddSearchFolderOnDrives(searchFolders, userDataFolder, volumes);
    AddSearchFolder(searchFolders, defaultUserDataFolder);
}

void CMissingMediaSearch::SearchLayer(CMainItem& cue, CMediaData& data, int layer)
{
    // The flag is cleared so that it shows the effect of this one layer, then joined with its old
    // value. Otherwise a change in one layer would mark the later ones as replaced too.
    const bool before = m_state.changed;
    m_state.changed = false;
    SearchMissingMedia(m_state, cue, data, layer);
    if (m_state.changed) {
        if (layer == kLayerSoundtrack)
            SoundtrackReplaced = true;
        else
            PictureReplaced = true;
    }
    m_state.changed = m_state.changed || before;
    Stopped = m_state.cancelled;
}

wxString FindBookbackFile(const CMediaData& data, long songNumber, const wxString& bookBacksParent,
                          const std::vector<wxString>& placeholders)
{
    wxString name = data.GetSourceDisplayName();
    if (name == wxS("(BookBack)") && !placeholders.empty())
        name = placeholders.front();
    if (!name.EndsWith(wxS("(BB)")) || bookBacksParent.empty())
        return wxString();
    // Takes off the four characters of "(BB)": "Blue(BB)" names the folder "Blue".
    name.RemoveLast(4);
    // The set's name comes from the script: it must stay one folder below the parent.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(wxS("/\\")) != wxString::npos)
        return wxString();
    const std::string folder = (WithSlash(bookBacksParent) + name + "/").utf8_string();
    const std::string number = std::to_string(songNumber);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return wxString();
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        // "*<number>*.*": the number somewhere before the last dot.
        const size_t dot = entryName.rfind('.');
        if (dot == std::string::npos)
            continue;
        // For song 12, "012 Intro.mp3" fits: the number starts at 1 and ends before 3, ahead of
        // the dot at 9. "Intro.12" does not, as its digits follow the last dot.
        const size_t at = entryName.find(number);
        if (at != std::string::npos && at + number.size() <= dot)
            matches.push_back(entryName);
    }
    closedir(dir);
    if (matches.empty())
        return wxString();
    // The system gives no order; the smallest name makes the choice repeatable.
    return wxString::FromUTF8(folder + *std::min_element(matches.begin(), matches.end()));
}

wxString FindBookbackFile(const CMediaData& data, const IMediaOwner* cue, const wxString& bookBacksParent,
                          const std::function<std::vector<wxString>()>& placeholders)
{
    const auto* lyric = dynamic_cast<const CLyricItem*>(cue);
    long number = 0;
    // The id must be a whole number once the blanks around it are gone. A null cue or one that is
    // no lyric cue gives an empty path.
    if (!lyric || !lyric->SongID.Strip(wxString::both).ToLong(&number))
        return wxString();
    std::vector<wxString> list;
    if (data.GetSourceDisplayName() == wxS("(BookBack)") && placeholders)
        list = placeholders();
    return FindBookbackFile(data, number, bookBacksParent, list);
}
