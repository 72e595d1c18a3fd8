/*
 * Supplies the rules behind the file deck: where Back and Forward lead, which fast folders are
 * kept, how the folder combo's tree is built, and which files a folder shows. A listing runs in
 * steps: ReadFolderRows reads the disk in directory order, and SortFileRows and FilterFileRows
 * then work on the rows in memory without touching the disk. CFolderHistory and CFastFolderList
 * hold the only lasting state, and most questions about whether a folder exists go through
 * callbacks given by the caller.
 */
#include "decks/FileDeckRules.h"

#include "controls/FileKinds.h"
#include "platform/Profile.h"

#include <wx/filename.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kScriptPatterns = "*.cvk;*.cvm;*.box";
// Indexed by filter kind, so the order must follow the kinds 0 to 10.
constexpr unsigned kFilterNameIds[kFileFilterKindCount] = {66500, 66501, 66502, 66503, 66504, 66505,
                                                           66506, 66507, 66508, 66509, 66510};

fs::path ToPath(const wxString& text)
{
    // Paths cross between wxString and std::filesystem as UTF-8 in both directions; FromPath is
    // the reverse step.
    return fs::path(text.utf8_string());
}

wxString FromPath(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

} // namespace

// ---------------------------------------------------------------- history

void CFolderHistory::Clear()
{
    // An index of -1 means no folder has been visited. The slots must be emptied too, because
    // CanForward would otherwise find a folder in slot 0.
    m_index = -1;
    for (wxString& slot : m_slots)
        slot.clear();
}

void CFolderHistory::Push(const wxString& folder)
{
    ++m_index;
    if (m_index >= kFolderHistorySlots) {
        // All ten slots are in use, so everything moves down one place, slot 0 is lost and the new
        // folder takes slot 9.
        std::move(m_slots.begin() + 1, m_slots.end(), m_slots.begin());
        m_index = kFolderHistorySlots - 1;
    } else {
        // Emptying from the new index onward forgets the forward part. After A, B, C and one Back,
        // entering D leaves A, B, D.
        for (int i = m_index; i < kFolderHistorySlots; ++i)
            m_slots[size_t(i)].clear();
    }
    m_slots[size_t(m_index)] = folder;
}

void CFolderHistory::RemoveEntry(int n)
{
    if (n < 0 || n >= kFolderHistorySlots)
        return;
    // The later entries close the gap and the last slot is emptied, so the used slots stay
    // contiguous, which CanForward relies on.
    std::move(m_slots.begin() + n + 1, m_slots.end(), m_slots.begin() + n);
    m_slots.back().clear();
    --m_index;
}

bool CFolderHistory::CanForward() const
{
    // The bounds test comes first so that slot 10 is never read. An empty slot marks the end of
    // the visited folders.
    return m_index < kFolderHistorySlots - 1 && !m_slots[size_t(m_index + 1)].empty();
}

wxString CFolderHistory::Back()
{
    if (!CanBack())
        return wxString();
    // Only the index moves; the folder just left stays in its slot for Forward.
    --m_index;
    return m_slots[size_t(m_index)];
}

wxString CFolderHistory::Forward(const std::function<bool(const wxString&)>& exists)
{
    if (!CanForward())
        return wxString();
    ++m_index;
    // Copied, not referenced, because RemoveEntry below shifts the slots.
    const wxString folder = m_slots[size_t(m_index)];
    if (exists && !exists(folder)) {
        // The removal also steps the index back, so it points at the folder it had before the
        // call. A second Forward then tries the entry that followed the missing one.
        RemoveEntry(m_index);
        return wxString();
    }
    return folder;
}

// ---------------------------------------------------------------- fast folders

wxString TrimFolderPath(const wxString& path)
{
    wxString result = path;
    // The length test keeps "/" from becoming empty. Only one separator is removed.
    if (result.length() > 1 && result.EndsWith("/"))
        result.RemoveLast();
    return result;
}

wxString FolderNameOf(const wxString& path)
{
    const wxString trimmed = TrimFolderPath(path);
    if (trimmed == "/")
        return wxString();
    // Both "/media/usb/" and "/media/usb" give "usb".
    return trimmed.AfterLast('/');
}

wxString ParentFolderOf(const wxString& path)
{
    const wxString trimmed = TrimFolderPath(path);
    if (trimmed.empty() || trimmed == "/")
        return wxString();
    const wxString parent = trimmed.BeforeLast('/');
    // For "/usr" nothing is left before the last separator, which means the parent is the root. An
    // empty answer is kept for the root and for an empty path, and loops that climb the tree stop
    // on it.
    return parent.empty() ? wxString("/") : parent;
}

std::vector<FolderComboEntry> BuildFolderComboEntries(const wxString& current, const wxString& home,
                                                      const std::vector<wxString>& places)
{
    // The folders in the tree, by path; a folder's parent is its nearest listed ancestor.
    std::vector<wxString> paths;
    // Keeps each path once and skips anything that is not absolute, empty places included.
    const auto add = [&paths](const wxString& raw) {
        const wxString path = raw == "/" ? raw : TrimFolderPath(raw);
        if (!path.StartsWith("/") || std::find(paths.begin(), paths.end(), path) != paths.end())
            return;
        paths.push_back(path);
    };
    const wxString homePath = home.empty() ? wxString() : TrimFolderPath(home);
    const auto within = [](const wxString& path, const wxString& root) {
        // The separator is added before comparing so that "/home/ab" does not count as lying in
        // "/home/a".
        return path == root || (root == "/" ? path.StartsWith("/") : path.StartsWith(root + "/"));
    };
    if (!homePath.empty())
        add(homePath);
    add("/");
    for (const wxString& place : places)
        add(place);
    // The current folder and its ancestors up to its root (home when it lies in it).
    const wxString here = current == "/" ? current : TrimFolderPath(current);
    if (here.StartsWith("/")) {
        // With home /home/u, a current folder of /home/u/Music/Live adds Live and Music and stops
        // at home. For /mnt/usb/a the climb adds a, usb and mnt and goes on to "/".
        const wxString root = !homePath.empty() && within(here, homePath) ? homePath : wxString("/");
        for (wxString folder = here; !folder.empty(); folder = ParentFolderOf(folder)) {
            add(folder);
            if (folder == root)
                break;
        }
    }
    // Climbs from a path until it meets a listed folder, so unlisted levels are skipped: if /mnt
    // is not listed, /mnt/usb hangs directly under "/". Home and "/" have no parent here, which
    // makes them the top rows even though home lies below "/" on disk.
    const auto parentOf = [&](const wxString& path) -> wxString {
        if (path == homePath || path == "/")
            return wxString();
        for (wxString up = ParentFolderOf(path); !up.empty(); up = ParentFolderOf(up))
            if (std::find(paths.begin(), paths.end(), up) != paths.end() && (up != "/" || homePath.empty() ||
                                                                               !within(path, homePath)))
                return up;
        return wxString();
    };
    std::vector<FolderComboEntry> entries;
    // Depth first: a folder's row is written before its children's rows, so the flat list reads as
    // a tree once each row is indented. An empty parent asks for the top rows.
    const std::function<void(const wxString&, int)> walk = [&](const wxString& parent, int indent) {
        std::vector<wxString> children;
        for (const wxString& path : paths)
            if (parentOf(path) == parent && (!parent.empty() || path == homePath || path == "/"))
                children.push_back(path);
        // The roots keep their order (home first); other siblings go by name.
        if (!parent.empty())
            std::sort(children.begin(), children.end(), [](const wxString& a, const wxString& b) {
                return FolderNameOf(a).CmpNoCase(FolderNameOf(b)) < 0;
            });
        for (const wxString& child : children) {
            FolderComboEntry entry;
            entry.path = child;
            entry.name = child == "/" ? child : FolderNameOf(child);
            entry.indent = indent;
            entry.current = child == here;
            entries.push_back(entry);
            walk(child, indent + 1);
        }
    };
    walk(wxString(), 0);
    return entries;
}

wxString FastFolderText(const wxString& path)
{
    if (path.EndsWith("/"))
        return path;
    return FolderNameOf(path);
}

// Replaces the list held so far. The stored text is kept as it is, while the path is trimmed so
// that later comparisons with trimmed paths work.
void CFastFolderList::Load(IProfileValues& profile, const std::function<bool(const wxString&)>& exists)
{
    m_entries.clear();
    for (const HistoryEntry& stored : LoadHistoryEntries(profile, FastFolderHistorySection, FastFolderHistoryPrefix)) {
        HistoryEntry entry{stored.text, TrimFolderPath(stored.path)};
        if (!exists || exists(entry.path))
            m_entries.push_back(entry);
    }
}

void CFastFolderList::Save(IProfileValues& profile) const
{
    SaveHistoryEntries(profile, FastFolderHistorySection, FastFolderHistoryPrefix, m_entries);
}

void CFastFolderList::AddSpecialFolders(const wxString& userDataFolder,
                                        const std::function<bool(const wxString&)>& exists)
{
    // Without a user data folder nothing happens at all, so the sweep for missing folders at the
    // end is skipped as well.
    if (userDataFolder.empty())
        return;
    const wxString base = TrimFolderPath(userDataFolder);
    const wxString library = base + "/V4/Cantable Library";
    const std::pair<const char*, wxString> places[] = {{"MyCanta", base},
                                                       {"Cantable Library", library},
                                                       {"Velmora", library + "/Velmora"},
                                                       {"Tutorials", base + "/V4/Tutorials"}};
    // FindPath ignores letter case, so a place already listed with different capitals is not added
    // again. Add is stricter and compares the path exactly.
    for (const auto& [text, path] : places)
        if ((!exists || exists(path)) && FindPath(path) < 0)
            m_entries.push_back({wxString(text), path});
    // The sweep covers the whole list, including folders the user added. Without a callback
    // nothing can be checked, so nothing is dropped.
    if (exists)
        std::erase_if(m_entries, [&](const HistoryEntry& entry) { return !exists(entry.path); });
}

CFastFolderList::AddResult CFastFolderList::Add(const wxString& path)
{
    if (path.empty())
        return AddResult::Empty;
    // Folders whose names differ only in case are different folders here: only the same
    // path counts as already added.
    const wxString plain = path == "/" ? path : TrimFolderPath(path);
    // Compared in trimmed form, so "/media/usb/" is refused when "/media/usb" is listed.
    if (std::any_of(m_entries.begin(), m_entries.end(), [&](const HistoryEntry& entry) { return entry.path == plain; }))
        return AddResult::AlreadyThere;
    m_entries.push_back({FastFolderText(path), plain});
    return AddResult::Added;
}

bool CFastFolderList::RemoveByText(const wxString& text)
{
    // Two folders can show the same text, such as /a/Songs and /b/Songs, and both go. The change
    // in size tells whether there was a match.
    const size_t before = m_entries.size();
    std::erase_if(m_entries, [&](const HistoryEntry& entry) { return entry.text == text; });
    return m_entries.size() != before;
}

void CFastFolderList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_entries.erase(m_entries.begin() + index);
}

int CFastFolderList::FindPath(const wxString& path) const
{
    const wxString wanted = path == "/" ? path : TrimFolderPath(path);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].path.IsSameAs(wanted, false))
            return int(i);
    return -1;
}

int CFastFolderList::FindText(const wxString& text) const
{
    // The text must match exactly, letter case included, and the first of several equal texts is
    // returned.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == text)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- filters and kinds

wxString FileFilterPatterns(int kind)
{
    // Kind 10 has its patterns in this file; the others come from the shared table of file kinds,
    // where no patterns means no restriction.
    if (kind == 10)
        return kScriptPatterns;
    const wxString patterns = GetKindFilePatterns(kind);
    return patterns.empty() ? wxString("*") : patterns;
}

unsigned FileFilterNameId(int kind)
{
    return kind >= 0 && kind < kFileFilterKindCount ? kFilterNameIds[kind] : 0;
}

int FileMediaKind(const wxString& name)
{
    // Only the lower-case extension decides; the file is not opened. ReadFolderRows depends on
    // this when it reuses one answer for every file with the same extension.
    const wxString ext = wxFileName(name).GetExt().Lower();
    if (ext.empty())
        return 0;
    // The first matching test wins, so the order matters for an extension that more than one of
    // them accepts.
    if (IsGraphicFile(ext))
        return 4;
    if (IsTextFile(ext))
        return 1;
    if (IsAudioFile(ext))
        return 8;
    if (IsVideoFile(ext))
        return 16;
    if (IsFlashFile(ext))
        return 32;
    if (IsPowerPointFile(ext))
        return 64;
    return 0;
}

wxString NextNewFolderPath(const wxString& folder, const std::function<bool(const wxString&)>& exists)
{
    const wxString base = (folder.EndsWith("/") ? folder : folder + "/") + "New Folder";
    wxString candidate = base;
    // The callback is called without a test for an empty one, so it must be set, and the search
    // ends only when it answers false. Each try starts from the base name, giving "New Folder(2)"
    // and not "New Folder(1)(2)".
    for (int n = 1; exists(candidate); ++n)
        candidate = wxString::Format("%s(%d)", base, n);
    return candidate;
}

// ---------------------------------------------------------------- shortcuts

bool IsShortcutPath(const wxString& path)
{
    std::error_code error;
    // The error code overload keeps a path that cannot be read from throwing; it then counts as no
    // symbolic link.
    if (fs::is_symlink(ToPath(path), error))
        return true;
    // The name alone decides here. ResolveShortcut can still give an empty answer for such a file,
    // for instance when it is not a link entry.
    return path.Lower().EndsWith(".desktop");
}

wxString ResolveShortcut(const wxString& path)
{
    std::error_code error;
    const fs::path native = ToPath(path);
    if (fs::is_symlink(native, error)) {
        // Follows a chain of links to the final path. A link whose target is gone sets the error
        // and gives an empty answer.
        const fs::path target = fs::canonical(native, error);
        return error ? wxString() : FromPath(target);
    }
    if (!path.Lower().EndsWith(".desktop"))
        return wxString();
    std::ifstream in(native);
    std::string line;
    bool link = false;
    wxString url;
    while (std::getline(in, line)) {
        // Files with Windows line ends keep a carriage return after getline, which would make the
        // comparison with "Type=Link" fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "Type=Link")
            link = true;
        else if (line.rfind("URL=", 0) == 0)
            url = wxString::FromUTF8(line.substr(4));
    }
    // Both lines are needed, in whichever order they stand. An entry that starts a program, or one
    // with a web address, is not followed.
    if (!link || !url.StartsWith("file://"))
        return wxString();
    wxFileName target = wxFileName::URLToFileName(url);
    const wxString resolved = target.GetFullPath();
    // The target is checked on disk, so a link to something that has gone gives an empty answer.
    return wxFileName::Exists(resolved) ? resolved : wxString();
}

// ---------------------------------------------------------------- listing

std::vector<FileRow> ReadFolderRows(const wxString& folder)
{
    std::vector<FileRow> rows;
    std::error_code error;
    fs::directory_iterator it(ToPath(folder), fs::directory_options::skip_permission_denied, error);
    if (error)
        return rows;
    // One status read a row, and the media kind once per extension.
    std::unordered_map<std::wstring, int> kinds;
    for (const fs::directory_entry& entry : it) {
        const std::string native = entry.path().filename().string();
        // Names starting with a dot are hidden by Unix custom.
        if (native.empty() || native[0] == '.')
            continue;
        FileRow row;
        row.name = wxString::FromUTF8(native);
        row.path = FromPath(entry.path());
        struct stat status {};
        // stat follows symbolic links, so a link to a folder is listed as a folder. When it fails,
        // as for a broken link, the row stays as a file with size and time 0.
        if (::stat(entry.path().c_str(), &status) == 0) {
            row.folder = S_ISDIR(status.st_mode);
            row.size = row.folder ? 0 : uint64_t(status.st_size);
            row.modified = int64_t(status.st_mtime);
        }
        if (!row.folder) {
            // The last dot counts: "Take.2.WAV" gives "wav". A name without a dot uses the empty
            // extension as its key.
            const int dot = row.name.Find('.', true);
            const std::wstring ext = dot == wxNOT_FOUND ? std::wstring() : row.name.Mid(size_t(dot) + 1).Lower().ToStdWstring();
            const auto found = kinds.find(ext);
            row.mediaKind = found != kinds.end() ? found->second : (kinds[ext] = FileMediaKind(row.name));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void SortFileRows(std::vector<FileRow>& rows, int sortType)
{
    // The keys are made once a row (lower-case name and extension), not once a comparison.
    struct Key {
        std::wstring name, ext;
        // The row's place in the unsorted list. Sorting these small keys avoids moving whole rows
        // about while comparing.
        size_t row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        std::wstring name = rows[i].name.Lower().ToStdWstring();
        const size_t dot = name.rfind(L'.');
        std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
        keys.push_back({std::move(name), std::move(ext), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& ka, const Key& kb) {
        const FileRow& a = rows[ka.row];
        const FileRow& b = rows[kb.row];
        // Folders come first whatever the sort type.
        if (a.folder != b.folder)
            return a.folder;
        switch (sortType) {
        case FileSortSize:
            // Equal values leave the switch and fall through to the name. Folders all have size 0,
            // so a sort by size orders them by name.
            if (a.size != b.size)
                return a.size < b.size;
            break;
        case FileSortType:
            if (ka.ext != kb.ext)
                return ka.ext < kb.ext;
            break;
        case FileSortModified:
            if (a.modified != b.modified)
                return a.modified < b.modified;
            break;
        default:
            break;
        }
        // Names are compared in lower case; names equal in that form keep their earlier order
        // because the sort is stable.
        return ka.name < kb.name;
    });
    std::vector<FileRow> sorted;
    sorted.reserve(rows.size());
    // Rows are moved out only now, since the comparison above still reads them through the keys.
    for (const Key& key : keys)
        sorted.push_back(std::move(rows[key.row]));
    rows = std::move(sorted);
}

std::vector<FileRow> FilterFileRows(const std::vector<FileRow>& rows, const wxString& patterns)
{
    // These patterns let everything through, including names without a dot, which "*.*" taken
    // literally would reject.
    if (patterns == "*" || patterns == "*.*" || patterns.empty())
        return rows;
    // Patterns of the form "*.ext" are looked up by the name's extension; any other
    // pattern is matched as a wildcard.
    std::unordered_set<std::wstring> extensions;
    wxString wildcards;
    // The zero escape character turns off wxSplit's backslash handling, so a backslash in a
    // pattern stays as it is.
    for (wxString pattern : wxSplit(patterns, ';', '\0')) {
        pattern.Trim(true).Trim(false);
        const wxString rest = pattern.Mid(2);
        // "*.cvk" goes into the set as "cvk". "*.tar.gz" has a second dot, which a lookup by last
        // extension could not match, so it is handled as a wildcard.
        if (pattern.StartsWith("*.") && !rest.empty() && rest.find_first_of("*?.") == wxString::npos)
            extensions.insert(rest.Lower().ToStdWstring());
        else if (!pattern.empty())
            wildcards << pattern << ';';
    }
    std::vector<FileRow> kept;
    kept.reserve(rows.size());
    for (const FileRow& row : rows) {
        // Folders pass every filter, so the user can still move through them.
        bool keep = row.folder;
        if (!keep) {
            const int dot = row.name.Find('.', true);
            keep = dot != wxNOT_FOUND && extensions.count(row.name.Mid(size_t(dot) + 1).Lower().ToStdWstring()) > 0;
        }
        // The slower wildcard match runs only for files that the extension lookup did not keep.
        if (!keep && !wildcards.empty())
            keep = MatchesFilterPatterns(row.name, wildcards);
        if (keep)
            kept.push_back(row);
    }
    return kept;
}
