// The application object: start-up and shutdown of the program, the hand-over from a
// second start, the first script, and the settings load and save.
#pragma once

#include "app/ApplicationServices.h"
#include "app/StartupInstance.h"
#include "media/TransitionTable.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>

class CMainFrame;
class IStatusProgress;
class wxFrame;
class wxSingleInstanceChecker;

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
    void RefreshCaptureDevices();
    // Opens a script, or makes a cue of a media file; a missing path does nothing.
    void OpenOrInsertFile(const wxString& path, int flags);

    // True when this start handed its file to the running program and ended.
    bool HandedOver() const { return m_handedOver; }
    bool IsStarted() const { return m_started; }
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

private:
    bool CheckSingleInstance();
    void ShowSplash();
    void CloseSplash();
    void StartInstanceServer();
    void OnHandOver(const wxString& fileName);
    void OpenFirstScript();
    void InstallOptionsStorageHooks();
    void WatchForTermination();

    std::unique_ptr<wxSingleInstanceChecker> m_instanceChecker;
    CInstanceServer m_instanceServer;
    bool m_handedOver = false;
    bool m_started = false;
    wxString m_programFolder;
    wxString m_helpFilePath;
    wxString m_fileDialogFolder;
    int m_cdDriveCount = -1;
    int m_powerPointVersion = 0;
    CVideoEffectArray m_videoTransitions;
    CMainFrame* m_mainFrame = nullptr;
    CStatusProgressCounter m_statusProgress;
    std::unique_ptr<IStatusProgressView> m_statusView;
    std::unique_ptr<IStatusProgress> m_modelProgress;
    int m_screenDpi = 96;
    PrintMargins m_printMargins;
    // Cleared by the toolkit when the splash goes, also when a termination request
    // closes it as the top window during start-up.
    wxWeakRef<wxFrame> m_splash;
    wxTimer m_terminationTimer;
};

wxDECLARE_APP(CQuilletApp);
