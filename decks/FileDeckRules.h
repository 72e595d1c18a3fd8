// The file deck's rules: the history of visited folders, the fast folders (kept in the
// profile as "FastFolder List" entries), the filter kinds and their patterns, the media
// kind of a file, the name of a new folder, shortcuts (symbolic links and ".desktop"
// links to local files) and the listing of a folder that a worker reads.
#pragma once

#include "controls/PathHistory.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class IProfileValues;

inline constexpr int kFileDeckOwner = 2003;
inline constexpr int kFileDeckPaneId = 5015;
inline constexpr int kFolderHistorySlots = 10;
inline constexpr int kFileFilterKindCount = 11;
inline constexpr const char* kFileDeckSection = "Files";

enum FileDeckView : int { FileViewIcons = 0, FileViewSmallIcons = 1, FileViewList = 2, FileViewDetails = 3, FileViewThumbnails = 4 };
enum FileDeckSort : int { FileSortName = 0, FileSortSize = 1, FileSortType = 2, FileSortModified = 3 };

// The ten visited folders, oldest first; the slots after the index are the forward part.
class CFolderHistory {
public:
    CFolderHistory() { Clear(); }
    void Clear();
    int GetIndex() const { return m_index; }
    const wxString& GetSlot(int n) const { return m_slots[size_t(n)]; }
    wxString GetCurrent() const { return m_index >= 0 ? m_slots[size_t(m_index)] : wxString(); }

    // A folder entered: the forward part is forgotten; an 11th folder drops the oldest.
    void Push(const wxString& folder);
    void RemoveEntry(int n);
    bool CanBack() const { return m_index > 0; }
    bool CanForward() const;
    // The folder Back goes to; empty when there is none.
    wxString Back();
    // The folder Forward goes to; a folder that no longer exists is removed and gives an
    // empty answer.
    wxString Forward(const std::function<bool(const wxString&)>& exists);

private:
    int m_index = -1;
    std::array<wxString, kFolderHistorySlots> m_slots;
};

// The fast folders as the combo holds them: display text and full path.
class CFastFolderList {
public:
    enum class AddResult { Added, AlreadyThere, Empty };

    // "FastFolder List" entries of section "Folder"; a folder that does not exist is left out.
    void Load(IProfileValues& profile, const std::function<bool(const wxString&)>& exists);
    void Save(IProfileValues& profile) const;

    // The user data folder's own places, each when it exists and is not a fast folder
    // yet; then every fast folder that has gone is dropped.
    void AddSpecialFolders(const wxString& userDataFolder, const std::function<bool(const wxString&)>& exists);

    // Only a fast folder of exactly this path (letter case included) refuses it.
    AddResult Add(const wxString& path);
    // Every fast folder shown by this text goes; true when one went.
    bool RemoveByText(const wxString& text);
    void RemoveAt(int index);
    // Paths and texts compared without regard to case; -1 when none.
    int FindPath(const wxString& path) const;
    int FindText(const wxString& text) const;

    int GetCount() const { return int(m_entries.size()); }
    const HistoryEntry& Get(int index) const { return m_entries[size_t(index)]; }
    const std::vector<HistoryEntry>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

private:
    std::vector<HistoryEntry> m_entries;
};

// The text a fast folder shows: the whole path for the root ("/"), else its last part.
wxString FastFolderText(const wxString& path);
// A stored path made plain: one trailing separator goes (the root stays "/").
wxString TrimFolderPath(const wxString& path);
// The last component of a folder path (empty for the root).
wxString FolderNameOf(const wxString& path);
// The parent folder; the root has none (empty).
wxString ParentFolderOf(const wxString& path);

// The filter kinds' patterns (0 "All files" and 10 "Scripts/Boxes" included); "*" for all.
wxString FileFilterPatterns(int kind);
// The string ids of the kinds' names, by kind.
unsigned FileFilterNameId(int kind);

// The media kind of a file name: graphics 4, text 1, audio 8, video 16, Flash 32,
// PowerPoint 64, anything else 0.
int FileMediaKind(const wxString& name);

// "New Folder", else "New Folder(1)", "New Folder(2)", ... in the folder.
wxString NextNewFolderPath(const wxString& folder, const std::function<bool(const wxString&)>& exists);

// A shortcut's target: the target of a symbolic link, or the local file a ".desktop"
// link names (Type=Link, URL=file://...); empty when the path is no shortcut or its
// target cannot be read.
bool IsShortcutPath(const wxString& path);
wxString ResolveShortcut(const wxString& path);

// One entry of the folder combo: a folder shown by its name, indented by its depth in the
// combo's tree.
struct FolderComboEntry {
    wxString path;
    wxString name;   // the folder's name; "/" for the file system's root
    int indent = 0;
    bool current = false;
};

// The folder combo as a tree: the home folder and the file system's root at the top, the
// home's places (Desktop, Documents...) and the mounted volumes under them, and the
// current folder with every folder between it and its root, each entry under its nearest
// listed ancestor, siblings by name. Places that are not folders (empty paths) are left
// out; a path listed twice appears once.
std::vector<FolderComboEntry> BuildFolderComboEntries(const wxString& current, const wxString& home,
                                                      const std::vector<wxString>& places);

// One row of a folder's listing.
struct FileRow {
    wxString name;
    wxString path;
    bool folder = false;
    uint64_t size = 0;
    int64_t modified = 0;   // seconds since the epoch
    int mediaKind = 0;
};

// The folder's rows (hidden names left out), folders first, each group sorted by the
// sort type; files filtered by the patterns (ignoring case). An unreadable folder gives
// no rows.
std::vector<FileRow> ReadFolderRows(const wxString& folder);
void SortFileRows(std::vector<FileRow>& rows, int sortType);
std::vector<FileRow> FilterFileRows(const std::vector<FileRow>& rows, const wxString& patterns);
