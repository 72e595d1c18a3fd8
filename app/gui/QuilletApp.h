// The application object: start-up and shutdown of the program, the hand-over from a
// second start, the first script, and the settings load and save.
#pragma once

#include "app/AppCommands.h"
#include "app/ApplicationServices.h"
#include "app/SongSync.h"
#include "app/StartupInstance.h"
#include "media/TransitionTable.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class CAppKeyboard;
class CDisplaySettingsLauncher;
class CMainFrame;
class CX11EscapeGrab;
class IStatusProgress;
class wxFileHistory;
class CHelpBookWindow;
class wxUpdateUIEvent;
class wxFrame;
class wxSingleInstanceChecker;
class wxEventLoopSource;
class wxEventLoopSourceHandler;

class CQuilletApp : public wxApp {
public:
    CQuilletApp();
    ~CQuilletApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Start-up; false stops the program.
    bool InitInstance();
    // Shutdown; the saving steps run only after a completed start-up.
    int ExitInstance();

    void LoadSettings();
    void SaveSettingsOnExit();
    void LoadRecentFileList(int count);
    void SaveRecentFileList();
    // From the main window's close until the main loop ends, the saves of the settings
    // file and the registry are held and then written once: each setting the closing
    // panes stored had rewritten a whole file.
    void HoldProfileSaves();
    void RefreshCaptureDevices();
    // Marks the capture devices listed as present, adds new ones, and tells the windows.
    void ApplyCaptureDevices(std::vector<wxString> names);
    // Opens a script, or makes a cue of a media file; a missing path does nothing.
    void OpenOrInsertFile(const wxString& path, int flags);

    // True when this start handed its file to the running program and ended.
    bool HandedOver() const { return m_handedOver; }
    bool IsStarted() const { return m_started; }
    // A termination request came: passes waiting on boxes stop, and the program closes
    // once they have unwound.
    bool IsEnding() const { return m_ending; }
    CMainFrame* GetMainFrame() const { return m_mainFrame; }
    const wxString& GetProgramFolder() const { return m_programFolder; }
    const wxString& GetHelpFilePath() const { return m_helpFilePath; }
    int GetCdDriveCount() const { return m_cdDriveCount; }
    CVideoEffectArray& GetVideoTransitions() { return m_videoTransitions; }

    // The splash window: hidden before every message box of start-up.
    void HideSplash();

    // The status progress of the main window; nested runs share the outer one's gauge.
    int BeginStatusProgress(int lower, int upper, const wxString& text);
    void StepStatusProgress(int position, bool set);
    void EndStatusProgress(bool reset);
    int GetStatusProgressDepth() const { return m_statusProgress.GetDepth(); }

    // Vertical pixels per logical inch of the screen, read once at start.
    int GetScreenDpi() const { return m_screenDpi; }
    const PrintMargins& GetPrintMargins() const { return m_printMargins; }
    void SetPrintMargins(const PrintMargins& margins) { m_printMargins = margins; }

    // ---- Panes
    // The pane window registered in the main window under the id, or none.
    wxWindow* GetPaneWindow(int paneId) const;
    // 62000: the script view's window; -1: the active deck; otherwise the pane's window.
    wxWindow* FindPaneWindow(int id) const;
    // The script view's window and the active deck; installed by their parts.
    void SetScriptViewWindowSource(std::function<wxWindow*()> source) { m_scriptViewWindow = std::move(source); }
    void SetActiveDeckSource(std::function<wxWindow*()> source) { m_activeDeck = std::move(source); }
    wxFileHistory* GetRecentFileList() const;
    // The decks' preview links and the quick-lyrics panes; installed by the decks.
    void SetPreviewDeckSources(std::function<IPreviewLinkDeck*()> cueDeck, std::function<IPreviewLinkDeck*()> fileDeck)
    {
        m_cueDeckLink = std::move(cueDeck);
        m_fileDeckLink = std::move(fileDeck);
    }
    // The file deck's link alone (the file deck installs it; the cue deck its own).
    void SetFileDeckLinkSource(std::function<IPreviewLinkDeck*()> fileDeck) { m_fileDeckLink = std::move(fileDeck); }
    void SetQuickLyricsPaneSource(std::function<std::vector<IQuickLyricsPane*>()> panes)
    {
        m_quickLyricsPanes = std::move(panes);
    }
    // The output calls it for every shown item.
    void SelectPreviewDeck(int origin)
    {
        ::SelectPreviewDeck(origin, m_cueDeckLink ? m_cueDeckLink() : nullptr,
                            m_fileDeckLink ? m_fileDeckLink() : nullptr);
    }
    void RefreshVerselPanes(int cueType)
    {
        ::RefreshVerselPanes(cueType, m_quickLyricsPanes ? m_quickLyricsPanes() : std::vector<IQuickLyricsPane*>{});
    }
    void SelectInVerselPanes(int cueType, const wxString& entry)
    {
        ::SelectInVerselPanes(cueType, entry,
                              m_quickLyricsPanes ? m_quickLyricsPanes() : std::vector<IQuickLyricsPane*>{});
    }

    // ---- Commands and keys
    // Where the commands' targets are reached; each part installs its own.
    CAppCommandHooks& CommandHooks() { return m_commands.Hooks(); }
    void SetPlaybackMode(int mode) { m_commands.SetPlaybackMode(mode); }
    void LeavePlaybackMode() { m_commands.LeavePlaybackMode(); }
    void EnterMousePlaybackMode() { m_commands.EnterMousePlaybackMode(); }
    bool TranslateFunctionKey(const wxKeyEvent& event);
    // The Escape hot key's requests (each requester a bit; 8 suspends and restores).
    void EnableEscapeHotKey(bool enable, unsigned request);
    // Gives the keyboard and the screen back to the program's windows.
    void ActivateControlWindow();
    // Shows a topic of the help book; nothing without a book.
    void WinHelp(uint32_t context, unsigned command);
    // Shows a page of the help book by its file name; nothing without a book.
    void ShowHelpPage(const wxString& page);
    bool HasHelpBook() const;
    // The help window over the book of the program's language (made on first use).
    CHelpBookWindow& HelpBook();
    // Posts a command to the main window, through the program's id mapping.
    bool PostCommandToMainWindow(int commandId);

    // ---- Song cue synchronisation
    CSongSynchronizer& SongSync() { return m_songSync; }
    bool CanUpdateSongCues() const { return m_songSync.CanUpdateSongCues(); }
    void UpdateSongEverywhere(const CLyricItem* song, int flag, int* answer)
    {
        m_songSync.UpdateSongEverywhere(song, flag, answer);
    }
    void ReconcileSongs(const std::vector<CMainItem*>& cues, bool ask) { m_songSync.ReconcileSongs(cues, ask); }

    // ---- Files and outside programs
    void EditFileExternally(const wxString& path, int cueType);
    void LoadPlaceholderFolders();
    const std::vector<wxString>& GetPlaceholderFolders() const { return m_placeholderFolders; }

    int FilterEvent(wxEvent& event) override;

    // The options storage's questions to the running program (the right Ctrl key held).
    static void InstallOptionsStorageHooks();

private:
    void OnAppCommand(wxCommandEvent& event);
    void OnUpdateAppCommand(wxUpdateUIEvent& event);
    void RunApplicationCommand(int commandId);
    void InstallCommandParts();
    KeyFilterParts GetKeyFilterParts();
    void OpenDisplaySettings();
    void ShowAboutBox();
    void RunSetupAssistant();

    bool CheckSingleInstance();
    void ShowSplash();
    void CloseSplash();
    void StartInstanceServer();
    void OnHandOver(const wxString& fileName);
    void OpenFirstScript();
    // Clears what killed saves left beside the known scripts that are not open.
    void RemoveLeftoverScriptSaves();
    void WatchForTermination();
    void HandleTerminationRequest();
    void StopWatchingForTermination();
    void CloseAfterTermination();

    std::unique_ptr<wxSingleInstanceChecker> m_instanceChecker;
    CInstanceServer m_instanceServer;
    bool m_handedOver = false;
    bool m_started = false;
    wxString m_programFolder;
    wxString m_helpFilePath;
    wxString m_fileDialogFolder;
    int m_cdDriveCount = -1;
    // The capture devices, listed at start on a thread of their own: the media library's
    // start and its device probes run while the main window is made.
    std::future<std::vector<wxString>> m_startCaptureDevices;
    int m_powerPointVersion = 0;
    CVideoEffectArray m_videoTransitions;
    CMainFrame* m_mainFrame = nullptr;
    CStatusProgressCounter m_statusProgress;
    std::unique_ptr<IStatusProgressView> m_statusView;
    std::unique_ptr<IStatusProgress> m_modelProgress;
    int m_screenDpi = 96;
    PrintMargins m_printMargins;
    CAppCommands m_commands;
    std::unique_ptr<CAppKeyboard> m_keyboard;
    std::unique_ptr<CX11EscapeGrab> m_escapeGrab;
    CEscapeHotKeyRequests m_hotKeyRequests;
    CSongSynchronizer m_songSync;
    std::vector<wxString> m_placeholderFolders;
    std::unique_ptr<CHelpBookWindow> m_helpBook;
    std::unique_ptr<CDisplaySettingsLauncher> m_displaySettings;
    std::function<wxWindow*()> m_scriptViewWindow;
    std::function<wxWindow*()> m_activeDeck;
    std::function<IPreviewLinkDeck*()> m_cueDeckLink;
    std::function<IPreviewLinkDeck*()> m_fileDeckLink;
    std::function<std::vector<IQuickLyricsPane*>()> m_quickLyricsPanes;

    wxDECLARE_EVENT_TABLE();
    // Cleared by the toolkit when the splash goes, also when a termination request
    // closes it as the top window during start-up.
    wxWeakRef<wxFrame> m_splash;
    wxTimer m_terminationTimer;
    std::unique_ptr<wxEventLoopSourceHandler> m_terminationWake;
    std::unique_ptr<wxEventLoopSource> m_terminationSource;
    // A termination request during start-up closes the program once start-up has ended
    // (it cannot be cut short halfway).
    bool m_closeWhenStarted = false;
    bool m_ending = false;
    std::vector<std::unique_ptr<CProfileFile::Batch>> m_heldProfileSaves;
};

wxDECLARE_APP(CQuilletApp);
