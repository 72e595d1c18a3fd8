// The rules of the Settings dialog and its pages that need no window: the library path
// box, the backup folder, when song cues need updating, the restore of option groups
// to their defaults and the viewer-firing controls of a ClickToFire value.
#pragma once

#include <wx/string.h>

#include <array>
#include <functional>
#include <optional>

class CAppOptions;

// The groups of the restore notification, in the order their pages restore them.
inline constexpr std::array<int, 7> kRestoreGroupOrder{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
// The user settings (layouts, built-in items) are reset on the next Apply.
inline constexpr int kRestoreUserSettings = 0x80;
// A restore notification with this extra value only refreshes the library information.
inline constexpr long kRestoreRefreshLibraryInfo = 100;

// The backup count of the library lies in 1-10.
inline constexpr int kMinBackupVersions = 1;
inline constexpr int kMaxBackupVersions = 10;
inline bool IsBackupVersionCountValid(int count)
{
    return count >= kMinBackupVersions && count <= kMaxBackupVersions;
}

// What the library box shows of a path: the text after the last separator (a trailing
// separator is not counted), without separators.
wxString LibraryPathTail(const wxString& path);

// The library file a typed text names: a full path as it is; a name or relative path
// in the folder of the current library.
wxString ResolveTypedLibraryPath(const wxString& typed, const wxString& currentLibrary);

// True when the file lies in the backup folder (letter case ignored). An empty backup
// folder holds nothing, and "/a/Backup2" does not lie in "/a/Backup".
bool IsInsideBackupFolder(const wxString& file, const wxString& backupFolder);

// The backup folder an empty backup box takes.
wxString DefaultSongBackupFolder(const wxString& userDataFolder);

// Apply opens the library again when the path changed, or when no library is open and
// the file is there.
bool ShouldReopenSongLibrary(const wxString& pagePath, const wxString& currentPath, bool libraryOpen,
                             bool fileExists);

// Song cues need updating after Apply: they stay unlocked and synchronised, and either
// the lock changed or the rule changed to or from "Ignore the difference" (2).
bool SongCuesNeedUpdating(bool alreadySet, int newSynchronize, int newLock, int liveSynchronize, int liveLock);

// The song and Bible defaults of the page: missing folders and library file become the
// defaults under the user data folder, the switches their default values. Search
// fields 2-7 are left to the next Apply, which reads them from the list.
void RestoreSongLibraryDefaults(CAppOptions& options, wxString& libraryPath,
                                const std::function<bool(const wxString&)>& folderExists,
                                const std::function<bool(const wxString&)>& fileExists);

// The defaults the Options page restores; the other fields of its group stay.
void RestoreControlPageDefaults(CAppOptions& options);

// The viewer-firing controls for a ClickToFire value; nothing for values outside 0-2,
// which leave the controls as they are.
struct ViewerFiringControls {
    bool enabled = true;       // "Enable cue playing from viewers"
    bool singleClick = true;   // the radio button checked
};
std::optional<ViewerFiringControls> ViewerFiringForClickToFire(int clickToFire);
// ClickToFire from the controls.
int ClickToFireFromControls(bool enabled, bool singleClick);
