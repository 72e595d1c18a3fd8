/*
 * Works out settings decisions from the values passed in: path text is trimmed, split or joined,
 * and the state on the page is compared with the live one. What exists on disk is told by the
 * caller, as a flag or through callbacks. The two restore functions write into the caller's
 * options, while the others return a result and leave their arguments alone. The two ClickToFire
 * conversions undo each other for 0-2, so they have to change together.
 */
#include "app/SettingsRules.h"

#include "app/AppOptions.h"

#include <wx/filename.h>

namespace {
bool IsSeparator(wxUniChar c)
{
    return c == '/' || c == '\\';
}

wxString WithoutTrailingSeparators(wxString path)
{
    // Stops at one character, so the root "/" survives while "/a/Backup//" becomes "/a/Backup".
    while (path.length() > 1 && IsSeparator(path.Last()))
        path.RemoveLast();
    return path;
}
} // namespace

wxString LibraryPathTail(const wxString& path)
{
    wxString trimmed = path;
    if (!trimmed.empty() && IsSeparator(trimmed.Last()))
        trimmed.RemoveLast();
    // In "/a/Songs.db" the last separator has index 2, so cut ends at 3 and the tail is
    // "Songs.db". Without a separator cut stays 0 and the whole text is kept.
    size_t cut = 0;
    for (size_t i = 0; i < trimmed.length(); ++i)
        if (IsSeparator(trimmed[i]))
            cut = i + 1;
    wxString tail = trimmed.Mid(cut);
    tail.Replace("\\", "");
    tail.Replace("/", "");
    return tail;
}

wxString ResolveTypedLibraryPath(const wxString& typed, const wxString& currentLibrary)
{
    const wxString text = typed.Strip(wxString::both);
    if (text.empty() || text[0] == '/')
        return text;
    const wxString folder = wxFileName(currentLibrary).GetPath();
    // With no folder to build on, the typed name is returned as it is.
    if (folder.empty())
        return text;
    wxFileName resolved(folder + "/" + text);
    // Folds "." and ".." parts: "../New.db" typed beside "/a/b/Old.db" gives "/a/New.db".
    resolved.Normalize(wxPATH_NORM_DOTS);
    return resolved.GetFullPath();
}

bool IsInsideBackupFolder(const wxString& file, const wxString& backupFolder)
{
    const wxString folder = WithoutTrailingSeparators(backupFolder);
    if (folder.empty() || file.length() < folder.length())
        return false;
    if (!file.Left(folder.length()).IsSameAs(folder, false))
        return false;
    // An equal beginning is not enough: after "/a/Backup" (9 characters) the file needs a
    // separator at index 9. The last test is for the root "/", which already ends in one.
    return file.length() == folder.length() || IsSeparator(file[folder.length()]) || IsSeparator(folder.Last());
}

wxString DefaultSongBackupFolder(const wxString& userDataFolder)
{
    wxString folder = userDataFolder;
    if (!folder.empty() && !IsSeparator(folder.Last()))
        folder += "/";
    return folder + "V4/Song Library/Backup";
}

bool ShouldReopenSongLibrary(const wxString& pagePath, const wxString& currentPath, bool libraryOpen,
                             bool fileExists)
{
    // The comparison is exact, letter case included, and a changed path counts even when its file
    // is missing.
    if (pagePath != currentPath)
        return true;
    return !libraryOpen && fileExists;
}

bool SongCuesNeedUpdating(bool alreadySet, int newSynchronize, int newLock, int liveSynchronize, int liveLock)
{
    if (alreadySet || newSynchronize == 2 || newLock != 0)
        return false;
    // newLock is 0 here, so the lock part is true when the live lock was set. With both locks 0,
    // going from rule 2 to 1 gives true and from 0 to 1 gives false.
    return newLock != liveLock || (newSynchronize != liveSynchronize && (newSynchronize == 2 || liveSynchronize == 2));
}

void RestoreSongLibraryDefaults(CAppOptions& options, wxString& libraryPath,
                                const std::function<bool(const wxString&)>& folderExists,
                                const std::function<bool(const wxString&)>& fileExists)
{
    // Both callbacks must be set, since they are called untested. MyCantaFolder is joined without
    // a separator and has to bring its own.
    if (!folderExists(options.BiblesLibraryFolder))
        options.BiblesLibraryFolder = options.MyCantaFolder + "V4/Bible Library/";
    if (!fileExists(libraryPath))
        libraryPath = options.GetSongLibraryPath();
    options.Synchronize = 1;
    options.AutoBackUpSongVersion = 3;
    options.AutoBackUpSongLibraryOnClose = 1;
    options.LockSongLibrary = 0;
    options.WarnIfLibBackupDisable = 1;
    options.UseWizardForNewSongs = 1;
    options.ShowSongWizardIntroduction = 1;
    options.SearchFields[0] = 1;
    options.SearchFields[1] = 1;
}

void RestoreControlPageDefaults(CAppOptions& options)
{
    options.AutoOpenCueProperties = 0;
    options.DoNotShowApplyTemplateDialog = 0;
    options.DoNotShowApplyDefaultStyleDialog = 0;
    options.ClickToFire = 0;
    options.WarnDeleteStageText = 1;
}

std::optional<ViewerFiringControls> ViewerFiringForClickToFire(int clickToFire)
{
    switch (clickToFire) {
    case 0: return ViewerFiringControls{true, true};
    case 1: return ViewerFiringControls{true, false};
    case 2: return ViewerFiringControls{false, true};
    default: return std::nullopt;
    }
}

int ClickToFireFromControls(bool enabled, bool singleClick)
{
    // A disabled state gives 2 whatever singleClick says, which matches the pair {false, true}
    // returned for 2.
    if (!enabled)
        return 2;
    return singleClick ? 0 : 1;
}
