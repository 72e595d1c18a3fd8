// What start-up and shutdown call on in other parts of the program: the output
// windows, decks, text control, song library, set-up assistant, remote server, built-in
// items and so on. Each part installs its own function when it joins the program;
// until then the entry answers ServiceStatus::NotAvailable and changes nothing, so the
// program starts without that function rather than pretending it ran.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

enum class ServiceStatus {
    Done,           // the service ran
    Failed,         // the service is there and failed
    NotAvailable,   // this part of the program is not there yet
};

struct CAppServices {
    CAppServices();

    // ---- Output windows and transitions
    // Re-reads the monitors (and derives the display mode when asked).
    std::function<ServiceStatus(bool deriveMode)> RefreshMonitorConfig;
    // Applies the monitor configuration and makes the output windows.
    std::function<ServiceStatus()> ApplyMonitorLayout;
    std::function<ServiceStatus()> PrepareViewerNames;
    // Switches desktop composition when it can be controlled.
    std::function<ServiceStatus(bool enable)> SetDesktopComposition;
    // The screen-copy worker of the viewers, made idle.
    std::function<ServiceStatus()> CreateScreenCopyThread;
    // The Windows versions tuned the taskbar here; nothing of that kind exists on this
    // system, so there is no entry for it.

    // ---- Decks
    std::function<ServiceStatus()> RegisterDeckKinds;

    // ---- Set-up assistant (asks first at start-up); Done when it finished.
    std::function<ServiceStatus(bool atStartup)> RunSetupAssistantPrompted;
    // Done when the assistant's changes need the program to start again.
    std::function<ServiceStatus()> SetupAssistantRestartRequested;

    // ---- Cue editor and text editing
    // The shared hidden text control's window, a child of the main window. Failed stops
    // start-up with its message.
    std::function<ServiceStatus(wxWindow* mainWindow)> CreateTextControlWindow;
    std::function<ServiceStatus(wxWindow* mainWindow)> CreateCuePropertiesBox;

    // ---- Main window and script view
    std::function<ServiceStatus()> StartThumbnailThread;
    std::function<ServiceStatus()> SuspendThumbnailThread;
    std::function<ServiceStatus(wxWindow* mainWindow)> SwitchWorkspace;
    // A media file handed to the program becomes a cue of the open script.
    std::function<ServiceStatus(const wxString& path)> InsertMediaFile;

    // ---- Built-in items
    std::function<ServiceStatus()> CreateBuiltInItems;
    std::function<ServiceStatus()> LoadBuiltInItems;
    std::function<ServiceStatus()> CheckBuiltInItemMedia;
    std::function<ServiceStatus()> SaveBuiltInItems;

    // ---- Templates, lists and folders
    std::function<ServiceStatus()> LoadCueTemplates;
    std::function<ServiceStatus()> BuildFileDialogFilters;
    std::function<ServiceStatus()> LoadRecentValueLists;
    std::function<ServiceStatus()> SaveRecentValueLists;
    std::function<ServiceStatus()> LoadPlaceholderFolders;
    // The user data folder check and its dialog.
    std::function<ServiceStatus()> CheckUserDataFolder;

    // ---- Song library
    // Opens (and upgrades) the library at the path; Failed when it cannot be opened.
    std::function<ServiceStatus(const wxString& path)> OpenSongLibrary;
    // The connection dialog: Done with another path, Failed when cancelled.
    std::function<ServiceStatus(wxString& path)> AskSongLibraryConnection;
    std::function<ServiceStatus()> CloseSongLibrary;
    // Once started: the song library and the Bible versions read into the system's file
    // cache in the background, so the first search does not wait for the disk.
    std::function<ServiceStatus()> PrefetchSearchFiles;

    // ---- Online services and remote control
    std::function<ServiceStatus()> StartSynchoraListener;
    std::function<ServiceStatus()> LoadTeamlyreData;
    std::function<ServiceStatus()> StartRemoteServer;
    std::function<ServiceStatus()> StopRemoteServer;

    // ---- Splash and start page
    // Runs the start page; Done with its result (and the chosen path for a recent or
    // sample script).
    std::function<ServiceStatus(wxWindow* parent, int& result, wxString& chosenPath)> RunStartPage;

    // ---- Outside programs
    // The presentation program's major version (0 when none).
    std::function<ServiceStatus(int& majorVersion)> ReadPowerPointVersion;
    std::function<ServiceStatus()> StartPowerPointHelper;
    std::function<ServiceStatus()> NotifyPowerPointHelperOfExit;
    std::function<ServiceStatus()> DetectWordAutomation;
    std::function<ServiceStatus()> QuitWordAutomation;
    // Starts a configured program line with a file, falling back to the desktop's
    // handlers for the file.
    std::function<ServiceStatus(const wxString& program, const wxString& file)> ShellOpenWithProgram;

    // ---- Set-up assistant and resource packs
    // Runs the resource manager on the user data folder; Failed when it cannot be made.
    std::function<ServiceStatus(const wxString& userDataFolder)> ShowResourceManager;
};

// The program's one set of services.
CAppServices& GetAppServices();

// Calls a service; an empty entry counts as not available.
template <class F, class... Args>
ServiceStatus CallService(const F& service, Args&&... args)
{
    return service ? service(std::forward<Args>(args)...) : ServiceStatus::NotAvailable;
}
