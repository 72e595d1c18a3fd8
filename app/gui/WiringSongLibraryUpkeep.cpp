/*
 * Backs up, restores, compacts and checks the song library file, and supplies the dialog that asks
 * for its place. Menu commands, settings buttons and the closing main window all lead to the same
 * few functions here. They share the library state: a restore closes it, replaces the file and
 * opens it again through the schema upgrade, in that order. Compacting, checking and a restore
 * that reaches the copy end with a library-changed message to the main window, which makes the
 * song views reload.
 */
#include "app/gui/WiringSongLibraryUpkeep.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/ProgressDisplays.h"
#include "library/SongLibrary.h"
#include "library/SongLibraryBackup.h"
#include "library/SongLibraryMaintenance.h"
#include "library/SongLibrarySchema.h"
#include "dialogs/library/RestoreSongLibraryDialog.h"
#include "dialogs/library/SongLibraryConnectionDlg.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

// The command numbers before MapCommandId turns them into the bound ids. The finder's tools menu
// posts 33385, 33386 and 33425 as plain numbers, so a change here must be made there too.
enum : int {
    ID_BACK_UP_LIBRARY = 33385,
    ID_COMPACT_LIBRARY = 33386,
    ID_RESTORE_LIBRARY = 33425,
    ID_CHECK_LIBRARY = 33340
};
constexpr unsigned kBackupMadeText = 74800;

// The file of the library: the one the program has open, else the configured one.
wxString LibraryFile()
{
    // The result is a copy, so it stays valid when the shared state is closed or gets another
    // path.
    const wxString& open = TheSongLibrary().SongLibraryPath;
    return open.empty() ? SongLibraryPath : open;
}

// The copy's progress in the progress window, in kilobytes so that large files fit.
LibraryCopyProgress ProgressOf(CProgress& window)
{
    // The window is captured by reference, so the callback must not outlive it. A 3 GB file has
    // 3221225472 bytes, too many for an int, but only 3145728 kilobytes; a file below 1024 bytes
    // would give a total of 0, which is raised to 1.
    return [&window](uint64_t done, uint64_t total) {
        window.SetProgress(int(done / 1024), int(std::max<uint64_t>(total / 1024, 1)));
    };
}

void SongLibraryChanged()
{
    if (wxWindow* frame = GetMainFrameWindow())
        PostMessageEvent(frame, EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE, 2);
}

void CompactSongLibrary(const wxString& path)
{
    CompactAndRepairSongLibrary(path, false, false);
    SongLibraryChanged();
}

SongLibraryConnectionServices ConnectionServices()
{
    SongLibraryConnectionServices services;
    services.configuredLibraryPath = [] { return GetAppOptions().GetSongLibraryPath(); };
    services.searchFolders = [] {
        return SongLibrarySearchFolders(GetDefaultUserDataFolder(), GetAppOptions().MyCantaFolder, CurrentMountPoints(),
                                        wxFileName::GetTempDir());
    };
    services.hasBackups = [] { return HasSongLibraryBackups(GetAppOptions().SongBackupPath); };
    services.chooseDatabase = [](wxWindow* parent, wxString& chosen) {
        // Static because the dialog gets its address: the value left there by one choice is handed
        // to the next for as long as the program runs.
        static wxString folder;
        CSelectDatabaseDialog dialog(&folder, parent);
        if (dialog.DoModal() != wxID_OK)
            return false;
        chosen = dialog.GetPathName();
        return !chosen.empty();
    };
    return services;
}

// The start-up's question when the library does not open: Done with the path to open.
ServiceStatus AskSongLibraryConnection(wxString& path)
{
    CSongLibraryConnection dialog(GetMainFrameWindow(), ConnectionServices());
    dialog.m_strLibraryPath = path;
    const int result = dialog.ShowModal();
    // Asked before the result, since a wish to restore counts however the dialog was closed. The
    // restore opens the library itself, so path stays unchanged and the caller gets no file to
    // open.
    if (dialog.RestoreRequested()) {
        RestoreSongLibraryFromBackup();
        return ServiceStatus::Failed;
    }
    if (result != wxID_OK)
        return ServiceStatus::Failed;
    path = dialog.m_strLibraryPath;
    return ServiceStatus::Done;
}

// Opens the library again through the schema check, which reports what it finds wrong.
void CheckSongLibrary()
{
    {
        // The inner block ends the busy cursor before the message box appears.
        wxBusyCursor wait;
        UpgradeSongLibrarySchema(true);
    }
    if (TheSongLibrary().SongLibrarySession.IsOpen())
        ShowMessageBox(LoadResString(51821), MB_OK | MB_ICONINFORMATION);
    SongLibraryChanged();
}

} // namespace

// True only when a copy was made, and only then is made written. A missing folder setting, a
// missing library file and a skipped backup return false without a box; a failed folder or copy
// shows one first.
bool BackUpSongLibrary(bool archive, wxString* made)
{
    const CAppOptions& options = GetAppOptions();
    const wxString library = LibraryFile();
    if (options.SongBackupPath.empty() || !wxFileName::FileExists(library))
        return false;
    SongBackupOutcome outcome;
    wxWindow* main = GetMainFrameWindow();
    if (main && main->IsBeingDeleted()) {
        // The close-time backup: no progress window (its loop would run inside the
        // destruction of the main window).
        outcome = MakeSongLibraryBackup(library, options.SongBackupPath, options.AutoBackUpSongVersion, archive);
    } else {
        CProgress progress(LoadResString(129), archive ? 126 : 127, true, main);
        outcome = MakeSongLibraryBackup(library, options.SongBackupPath, options.AutoBackUpSongVersion, archive,
                                        ProgressOf(progress));
    }
    switch (outcome.result) {
    case SongBackupResult::FolderFailed:
        ShowMessageBox(wxString::Format(LoadResString(194), outcome.path), MB_OK | MB_ICONERROR);
        return false;
    case SongBackupResult::CopyFailed:
        ShowMessageBox(wxString::Format(LoadResString(195), outcome.path), MB_OK);
        return false;
    case SongBackupResult::Made:
        if (made)
            *made = outcome.path;
        return true;
    case SongBackupResult::Skipped:
        break;
    }
    return false;
}

// Up to the closing of the library, leaving changes nothing in it. After that, each way out goes
// through the schema upgrade, so that the program is not left with the library closed.
void RestoreSongLibraryFromBackup()
{
    CRestoreSongLibraryDialog dialog(GetMainFrameWindow(), GetAppOptions().SongBackupPath);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxBusyCursor wait;
    const wxString library = LibraryFile();
    // A missing library file needs no archive and does not stop the restore. When an archive was
    // asked for and not made, the restore ends here, before the current library is replaced.
    if (dialog.GetArchiveFirst() && wxFileName::FileExists(library) && !BackUpSongLibrary(true))
        return;
    CSongLibraryState& state = TheSongLibrary();
    // Closed before the check below, so that the program's own connection does not count as a use
    // of the file.
    state.Close();
    // The upgrade is given no path, so the state must name the file even when no library was open
    // before.
    if (state.SongLibraryPath.empty())
        state.SongLibraryPath = library;
    if (IsDatabaseFileInUse(library)) {
        ShowWindowMessageBox(GetMainFrameWindow(), LoadResString(34926), LoadResString(34927), MB_OK | MB_ICONERROR);
        // The file was not touched, so the old library is opened again and no change is announced.
        UpgradeSongLibrarySchema(true);
        return;
    }
    bool copied = false;
    {
        // The block takes the progress window down before a failure box can appear.
        CProgress progress(LoadResString(129), 108, true, GetMainFrameWindow());
        copied = ReplaceSongLibraryFile(dialog.GetChosenFile(), library, ProgressOf(progress));
    }
    if (!copied)
        ShowMessageBox(wxString::Format(LoadResString(109), library), MB_OK);
    // Also runs after a failed copy, to open whatever file is now in place.
    UpgradeSongLibrarySchema(true);
    SongLibraryChanged();
}

bool FindEarlierSongLibrary(wxWindow* parent, const wxString& startPath, wxString& path)
{
    CSongLibraryConnection dialog(parent, ConnectionServices());
    dialog.m_strLibraryPath = startPath;
    // Must be set before the dialog is shown. On cancel the caller's path keeps its value.
    dialog.m_bImportMode = true;
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.m_strLibraryPath;
    return true;
}

void InstallSongLibraryUpkeep()
{
    SongLibraryUpkeepHooks hooks;
    hooks.libraryChanged = &SongLibraryChanged;
    // The song finders search again when the song views reload.
    hooks.requerySongFinders = &SongLibraryChanged;
    // Calls must come in pairs: wxWidgets counts the nested busy cursors, and each true needs its
    // own false.
    hooks.showBusy = [](bool busy) {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    };
    SetSongLibraryUpkeepHooks(std::move(hooks));

    GetAppServices().AskSongLibraryConnection = &AskSongLibraryConnection;

    SettingsHooks& settings = GetSettingsHooks();
    settings.restoreSongLibrary = &RestoreSongLibraryFromBackup;
    settings.compactSongLibrary = &CompactSongLibrary;

    // The hooks above work without an application object, but the menu commands are bound to it.
    if (!wxTheApp)
        return;
    const auto libraryExists = [](wxUpdateUIEvent& event) { event.Enable(wxFileName::FileExists(LibraryFile())); };
    // Asked for, a backup says where it went: a quick copy leaves no other trace on the screen.
    wxTheApp->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            wxString made;
            if (BackUpSongLibrary(false, &made))
                ShowMessageBox(wxString::Format(LoadResString(kBackupMadeText), made), MB_OK | MB_ICONINFORMATION);
        },
        MapCommandId(ID_BACK_UP_LIBRARY));
    wxTheApp->Bind(wxEVT_MENU, [](wxCommandEvent&) { CompactSongLibrary(SongLibraryPath); },
                   MapCommandId(ID_COMPACT_LIBRARY));
    wxTheApp->Bind(wxEVT_MENU, [](wxCommandEvent&) { RestoreSongLibraryFromBackup(); }, MapCommandId(ID_RESTORE_LIBRARY));
    wxTheApp->Bind(wxEVT_MENU, [](wxCommandEvent&) { CheckSongLibrary(); }, MapCommandId(ID_CHECK_LIBRARY));
    // The file is looked for at each update, so these two items follow the library as it comes and
    // goes. Restore stays enabled without a file, since it can bring one back.
    for (int id : {ID_BACK_UP_LIBRARY, ID_COMPACT_LIBRARY})
        wxTheApp->Bind(wxEVT_UPDATE_UI, libraryExists, MapCommandId(id));
}

void AttachSongLibraryUpkeep(wxWindow* mainWindow)
{
    // Destroy events of child windows travel up to this handler too, so the event's object is
    // compared with the main window; otherwise each closing child could start a backup. Skip comes
    // first so that the other handlers get the event on every path. A program that has not
    // finished starting makes no backup.
    mainWindow->Bind(wxEVT_DESTROY, [mainWindow](wxWindowDestroyEvent& event) {
        event.Skip();
        auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
        if (event.GetEventObject() != mainWindow || !app || !app->IsStarted())
            return;
        if (GetAppOptions().AutoBackUpSongLibraryOnClose != 0)
            BackUpSongLibrary(false);
    });
}
