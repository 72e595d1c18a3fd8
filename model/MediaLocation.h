// Where media named by cues live: file addresses, local paths, the mounted volumes that
// stand for drive letters, and the search for media files that moved.
#pragma once

#include "model/MediaItem.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CMainItem;
class CMediaData;
class IMediaOwner;

// Longer than 8 characters and starting with "file:///" (any case).
bool IsFileUrl(const wxString& text);
// The path of a file address: every %XX decoded as UTF-8; "file:///C:/x" gives "C:\x",
// "file:///home/a" gives "/home/a".
wxString FileUrlToPath(const wxString& url);
// A name that is no local path: at least 2 characters, the second neither ':' nor '\',
// not starting with '/' and not a file address.
bool IsNotLocalPath(const wxString& text);

// The source kind of a name chosen in the content tool bars: -2 for a single blank; -1
// for empty, "(none)" and "(Inherit from current)"; 9, 8, 1, 7 and 5 for the stanza and
// cue inheritance, embedded text, colour and obsolete names; 6 for a placeholder (any
// case), 2 for a live input, 4 for a name that is no local path, else 0 (a file).
int GetSourceTypeFromName(const wxString& name, const std::vector<wxString>& placeholders);
// Text and Bible cues, and image cues when an outside picture editor is set.
bool CanEditItem(const CMainItem* cue, bool hasImageEditor);
// A video cue whose foreground or background is a disc.
bool UsesDvd(const CMainItem* cue);

// Mount points (each ending in '/') of the real file systems in a mount table of the
// /proc/self/mounts form; pseudo file systems are left out. These stand for the drive
// letters of old scripts.
std::vector<wxString> ParseMountedVolumes(const std::string& mountTable);
std::vector<wxString> GetMountedVolumes();

// A folder list in which no folder lies inside another. Adds nothing for a folder that
// does not exist or that a listed folder holds (names compare with case); a new folder
// that holds listed folders takes the place of the first of them and the others go.
// Folders end in '/'.
void AddSearchFolder(std::vector<wxString>& folders, const wxString& folder);
// The folder itself and the same folder below every other volume: a Windows folder
// "D:\Media\" stands for "<mount>/Media/" on each volume, a local one keeps its path
// below its own volume's mount point.
void AddSearchFolderOnDrives(std::vector<wxString>& folders, const wxString& folder,
                             const std::vector<wxString>& volumes);

// What a folder search shows while it walks: told of each folder of the list it starts
// on and of every entry it meets; the user may stop it there.
class IFindFileProgress {
public:
    virtual ~IFindFileProgress() = default;
    // The walk starts on folder `index` of the list.
    virtual void NextFolder(int index) = 0;
    // One more entry walked; false when the user stopped the search.
    virtual bool Entry() = 0;
};

// File names below search folders. Each folder tree is walked once, on first use;
// links to folders are not followed and unreadable folders are skipped. For a name
// found more than once the first in walk order counts (a folder's own files before its
// subfolders, subfolders depth first).
class CMediaFileIndex {
public:
    using ProgressFactory = std::function<std::unique_ptr<IFindFileProgress>()>;
    // The path of the file below the folders, searched in list order; empty if none.
    // The progress is made when a folder tree has to be walked; a walk that the user
    // stops ends the search with nothing found and is not kept.
    wxString Find(const std::vector<wxString>& folders, const wxString& fileName,
                  const ProgressFactory& makeProgress = {});
    // Number of folder trees walked to their end so far.
    int WalkCount() const { return m_walks; }
    // The last Find was stopped by the user.
    bool Stopped() const { return m_stopped; }

private:
    using NameMap = std::unordered_map<std::string, std::string>;
    const NameMap* Tree(const wxString& folder, const std::function<bool()>& entry);
    std::map<std::string, std::unique_ptr<NameMap>> m_trees;
    int m_walks = 0;
    bool m_stopped = false;
};

// One missing-media search over a script. Searches with a folder list of their own
// (CDirArray) are owned and deleted through this type.
struct MissingMediaState {
    MissingMediaState() = default;
    MissingMediaState(MissingMediaState&&) = default;
    MissingMediaState& operator=(MissingMediaState&&) = default;
    virtual ~MissingMediaState() = default;
    bool cancelled = false;
    bool changed = false;
    bool soundtrackChanged = false;
    bool silent = false;                  // no folder search, no dialog
    // Asked first for a new path of a missing file; true when it found one.
    std::function<bool(const wxString& missing, wxString& found)> callback;
    bool ask = false;                     // a found file is offered instead of taken
    std::vector<wxString> volumes;        // also searched: the same folders on these
    std::vector<wxString> searchFolders;
    std::map<wxString, wxString> replacements;  // missing path -> path that replaced it
    CMediaFileIndex index;
    int SearchKinds = 0;                  // the kind of place searched (the dialog's wording)
    bool templateDeleted = false;         // the user deleted the template being searched
};

// Looks for one layer's missing file and applies a replacement. Where the state asks, or
// nothing was found, the missing-file dialog decides over a working copy of the cue.
void SearchMissingMedia(MissingMediaState& state, CMainItem& cue, CMediaData& data, int layer);

// The folder list of a missing-media search: the folder of an extra file, the user data
// folder and the default one (on its own volume only).
class CDirArray : public MissingMediaState {
public:
    CDirArray(const wxString& extraPath, bool allDrives, int promptBeforeReplace, int searchKinds,
              const wxString& userDataFolder, const wxString& defaultUserDataFolder);
    int PromptBeforeReplace = 0;
    // The content library folders: sounds, videos, animations, (unused), graphics, texts.
    wxString LibraryFolders[6];
};

// The search that media cues walk their layers through.
class CMissingMediaSearch : public IMissingMediaSearch {
public:
    explicit CMissingMediaSearch(MissingMediaState& state) : m_state(state) {}
    void SearchLayer(CMainItem& cue, CMediaData& data, int layer) override;

private:
    MissingMediaState& m_state;
};

// The accompaniment file of a song: for a source named "<set>(BB)" (or "(BookBack)",
// standing for the first placeholder) the first file of "<parent>/<set>/" whose name
// holds the song number; empty otherwise.
wxString FindBookbackFile(const CMediaData& data, long songNumber, const wxString& bookBacksParent,
                          const std::vector<wxString>& placeholders);
// The same for a cue: the song number of a lyric cue (its song id); the placeholder list
// is only read for a "(BookBack)" source.
wxString FindBookbackFile(const CMediaData& data, const IMediaOwner* cue, const wxString& bookBacksParent,
                          const std::function<std::vector<wxString>()>& placeholders);
