#include "app/gui/QuilletApp.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/BuiltInItems.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "app/OptionsStorage.h"
#include "app/OutsideEditors.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/Startup.h"
#include "app/Wiring.h"
#include "app/gui/AppIcon.h"
#include "app/gui/AppKeyboard.h"
#include "app/gui/AppServicesGui.h"
#include "app/gui/DisplaySettingsGui.h"
#include "app/gui/EscapeHotKey.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ShortListKeys.h"
#include "app/gui/Splash.h"
#include "app/gui/StartPage.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringGui.h"
#include "app/gui/WiringSongLibraryUpkeep.h"
#include "app/gui/WiringMonitors.h"
#include "app/gui/WiringSetupAssistant.h"
#include "app/gui/WiringViewerRecords.h"
#include "frame/gui/ScriptChecksView.h"
#include "app/WiringMedia.h"
#include "library/SongLibraryBackup.h"
#include "library/gui/ErrorsDialog.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/ModalQuestions.h"
#include "media/CaptureDevices.h"
#include "media/DeviceNotice.h"
#include "media/MediaEnvironment.h"
#include "media/FlashCues.h"
#include "media/PictureFile.h"
#include "model/ItemClipboard.h"
#include "model/MediaItem.h"
#include "model/gui/QuilletDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/gui/MessageBoxPresenter.h"
#include "setup/PackInstallRun.h"

#include <wx/filename.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/snglinst.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <wx/filefn.h>

#include <future>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

wxIMPLEMENT_APP_NO_MAIN(CQuilletApp);

namespace {
volatile std::sig_atomic_t g_terminationRequested = 0;
// Written to by the signal handler so that the event loop wakes at once.
int g_wakePipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    g_terminationRequested = 1;
    NoteExitRequest();
    if (g_wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_wakePipe[1], &byte, 1);
    }
}

// Wakes the user-interface thread when a termination request came, in any event loop.
class CTerminationWake : public wxEventLoopSourceHandler {
public:
    explicit CTerminationWake(std::function<void()> handle) : m_handle(std::move(handle)) {}
    void OnReadWaiting() override
    {
        char bytes[16];
        while (::read(g_wakePipe[0], bytes, sizeof bytes) > 0) {
        }
        m_handle();
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    std::function<void()> m_handle;
};

wxString LoadText(int id, const wxString& english)
{
    const wxString text = LoadResString(static_cast<unsigned>(id));
    return text.empty() ? english : text;
}

// Optical drives the kernel lists (sr0, sr1, ...); the Windows program counted the
// drive letters of type CD-ROM.
int CountOpticalDrives()
{
    int count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/sys/block", error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("sr", 0) == 0)
            ++count;
    return count;
}

// Not inside a box, dialog or yield of the main loop.
bool InMainLoop()
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && loop->IsMain() && !loop->IsYielding();
}

} // namespace

CQuilletApp::CQuilletApp()
    : m_commands(GetAppOptions().PlayBackMode, GetAppSettings().EnableAutoScroll, GetAppSettings().FullViewMode)
{
}

CQuilletApp::~CQuilletApp() = default;

// A session ending or a service manager asks with SIGTERM: the program then closes as if
// the user had closed the main window. The signal handler only sets a flag and wakes the
// user-interface thread through a pipe; a timer looks again while the close must wait.
void CQuilletApp::WatchForTermination()
{
    if (::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_terminationWake = std::make_unique<CTerminationWake>([this] { HandleTerminationRequest(); });
        m_terminationSource.reset(
            wxEventLoopBase::AddSourceForFD(g_wakePipe[0], m_terminationWake.get(), wxEVENT_SOURCE_INPUT));
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    m_terminationTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HandleTerminationRequest(); });
    m_terminationTimer.Start(200);
}

void CQuilletApp::HandleTerminationRequest()
{
    if (!g_terminationRequested)
        return;
    m_ending = true;
    // From here on a changed script is saved without a question, to its own file or
    // beside the scripts the user saved last.
    wxString folder = GetAppSettings().CurrentScriptFolder;
    if (folder.empty() || !wxDirExists(folder))
        folder = GetAppOptions().MyCantaFolder;
    CScriptDoc::SetUnattendedSave(true, folder);
    // A box on screen, or one asked for while closing, would hold the shutdown until
    // somebody answers it; so would the dialogs of start-up, any other dialog, and work
    // in a loop of its own (an import, a drag), which stops at its next step. Dialogs
    // inside one another end one a look, the innermost first.
    CloseMessageBoxes(MessageBoxClosing::AllBoxes);
    CloseStartupDialogs();
    EndQuestionsForSessionEnd();
    if (!m_started) {
        g_terminationRequested = 0;
        m_closeWhenStarted = true;
        return;
    }
    // The boxes just closed return to their callers only after this handler: the script
    // and its windows close from the main loop, once those callers (a script pass among
    // them) have unwound. The timer looks again.
    if (!InMainLoop() || ScriptPassRunning() || ModalQuestionShowing())
        return;
    g_terminationRequested = 0;
    NoteExitStep("request handled");
    CloseAfterTermination();
}

void CQuilletApp::StopWatchingForTermination()
{
    m_terminationTimer.Stop();
    m_terminationSource.reset();
    m_terminationWake.reset();
    for (int& end : g_wakePipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void CQuilletApp::CloseAfterTermination()
{
    // The main window closes the program (the hidden splash may still count as the first
    // top window).
    if (wxWindow* top = m_mainFrame ? static_cast<wxWindow*>(m_mainFrame) : wxTheApp->GetTopWindow()) {
        top->Close();
        NoteExitStep("main window closed");
    } else
        wxTheApp->ExitMainLoop();
}

// The resolution the program draws with: the toolkit's standard one scaled as the
// desktop scales, as Windows reports its logical resolution.
static int ReadScreenDpi()
{
    const int dpi = static_cast<int>(std::lround(wxDisplay::GetStdPPIValue() * wxDisplay().GetScaleFactor()));
    return dpi > 0 ? dpi : 96;
}

bool CQuilletApp::OnInit()
{
    m_screenDpi = ReadScreenDpi();
    SetScreenDpiForScaling(m_screenDpi);
    // wxApp::OnInit is left out: its command-line parser would refuse the script file
    // names the program accepts.
    SetAppName("Cantivo");
    SetAppDisplayName("Cantivo");
    InstallMessageBoxPresenter();
    InstallShortListKeys();
    // Every box of start-up first hides the splash, so the splash never covers it.
    MessageBoxPresenter shown = SetMessageBoxPresenter(nullptr);
    SetMessageBoxPresenter([this, shown](const MessageBoxRequest& request) {
        HideSplash();
        return shown ? shown(request) : DefaultMessageBoxAnswer(request.type);
    });
    WatchForTermination();
    const bool started = InitInstance();
    // The timer closes the program from the main loop.
    if (started && m_closeWhenStarted)
        g_terminationRequested = 1;
    return started;
}

void CQuilletApp::HoldProfileSaves()
{
    if (!m_heldProfileSaves.empty())
        return;
    for (const wxString& path : {GetSettingsIniPath(), RegistryStorePath(HKEY_CURRENT_USER)})
        if (!path.empty())
            m_heldProfileSaves.push_back(std::make_unique<CProfileFile::Batch>(path));
}

int CQuilletApp::OnExit()
{
    NoteExitStep("main loop ended");
    // What the main window stored as it went reaches the disk before the exit's saves.
    m_heldProfileSaves.clear();
    NoteExitStep("settings of the closed window written");
    // The main loop has ended: a box a worker thread asks for now would never be shown.
    CloseMessageBoxes(MessageBoxClosing::WorkerBoxes);
    const int code = ExitInstance();
    SetPictureDecodedHandler(nullptr);
    SetFlashStillMaker(nullptr);
    RemoveMonitorConnections();
    StopWatchingForTermination();
    SetMessageBoxPresenter(nullptr);
    RemoveShortListKeys();
    wxApp::OnExit();
    NoteExitStep("monitor connections removed, toolkit exit");
    return code;
}

// ---------------------------------------------------------------- single instance

bool CQuilletApp::CheckSingleInstance()
{
    wxString error;
    const wxString folder = GetInstanceRuntimeFolder(&error);
    if (folder.empty()) {
        // Without a private folder no other program may be trusted to hand files over.
        std::fprintf(stderr, "cantivo: %s; starting without the single-instance check.\n",
                     static_cast<const char*>(error.utf8_str()));
        return true;
    }
    m_instanceChecker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_instanceChecker->Create(GetInstanceLockName(), folder) || !m_instanceChecker->IsAnotherRunning())
        return true;

    std::vector<wxString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    const wxString fileName = MakeHandoverPath(JoinCommandLine(arguments), wxGetCwd());
    // The running program may still be starting: its channel opens with its window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!SendToRunningInstance(GetInstanceSocketPath(folder), fileName)) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_handedOver = true;
    return false;
}

void CQuilletApp::StartInstanceServer()
{
    const wxString folder = GetInstanceRuntimeFolder();
    if (folder.empty() || !m_instanceChecker)
        return;
    wxString error;
    if (!m_instanceServer.Start(GetInstanceSocketPath(folder),
                                [this](const wxString& name) { CallAfter([this, name] { OnHandOver(name); }); },
                                &error))
        std::fprintf(stderr, "cantivo: a second start cannot hand over its files: %s\n",
                     static_cast<const char*>(error.utf8_str()));
}

void CQuilletApp::OnHandOver(const wxString& fileName)
{
    if (!m_mainFrame)
        return;
    m_mainFrame->BringToFront();
    if (!fileName.empty())
        m_mainFrame->PostOpenScript(fileName, 0);
}

// ---------------------------------------------------------------- splash

void CQuilletApp::ShowSplash()
{
    // The splash lives on the user-interface thread: the toolkit draws only there.
    m_splash = ShowSplashWindow();
}

void CQuilletApp::HideSplash()
{
    if (m_splash)
        m_splash->Hide();
}

void CQuilletApp::CloseSplash()
{
    if (m_splash)
        m_splash->Destroy();
    m_splash = nullptr;
}

// ---------------------------------------------------------------- start-up

void CQuilletApp::InstallOptionsStorageHooks()
{
    COptionsStorageHooks& hooks = GetOptionsStorageHooks();
    // Only the right Ctrl key: a left Ctrl held for a shortcut while the settings load must
    // not turn the outputs off.
    hooks.IsRightCtrlDown = &IsRightCtrlKeyDown;
    // The Bible version refresh is one of the subsystem connections.
    SetFlashGrabSettingsSource([] {
        FlashGrabSettings settings;
        settings.FlashGrabMode = GetAppOptions().FlashGrabMode;
        settings.BrokenSWF = GetAppOptions().BrokenSWF;
        return settings;
    });
}

bool CQuilletApp::InitInstance()
{
    CAppServices& services = GetAppServices();
    WatchModalQuestions();
    if (!CheckSingleInstance())
        return false;
    // The shell library versions of Windows have no counterpart here.
    if (!CheckSettingsFileExists())
        return false;
    // The QuickTime source filter's registry switch, COM, rich edit and the ActiveX
    // container belong to Windows; the profile switch remains.
    GetAppProfile().UseIniProfile();

    const int requested = GetAppProfile().GetProfileInt("Options", "Language", LANGUAGE_ENGLISH);
    SetStandardDialogsTranslation(GetAppProfile().GetProfileInt("Options", "StandardDialogsTranslation", 0) != 0);
    m_programFolder = GetProgramFolderWithSeparator();
    SetProgramVersionParts(GetProgramFileVersion());
    const int language = SelectStartupLanguage(requested, m_programFolder);
    // The grid control needs no window class registration here.

    InstallBuiltInItemsServices();
    CallService(services.CreateBuiltInItems);
    BuildTransitionTable(GetPictureTransitionTable(), LoadText);
    InstallMonitorConnections();
    CallService(services.RefreshMonitorConfig, false);
    // The picture loaders of the toolkit stand in for the imaging library's. The program's
    // icon goes in before the first window, the start-up question, is shown.
    wxInitAllImageHandlers();
    InstallApplicationIcon();
    InstallSetupAssistant(services);
    CallService(services.RunSetupAssistantPrompted, true);
    InstallViewerRecordWindowConnections(services);
    CallService(services.PrepareViewerNames);
    InstallDeckKindsService(services);
    CallService(services.RegisterDeckKinds);
    // The Windows 8 taskbar adjustment has no counterpart here.

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_helpFilePath = ::GetHelpFilePath(m_programFolder, language);
    // Dialog Help buttons open the book at the dialog's own context.
    if (HasHelpBook())
        SetErrorsDialogHelp([this](uint32_t context) { WinHelp(context, 1); });

    ShowSplash();
    CallService(services.ReadPowerPointVersion, m_powerPointVersion);
    // The time-entry control, OLE and the XML parser are part of the program here and
    // cannot be missing.
    CheckComponents(m_programFolder);

    auto* docManager = new CMyDocManager;
    // The recent files go into the document manager's list, so they need the manager.
    LoadRecentFileList(10);
    m_cdDriveCount = CountOpticalDrives();

    InstallOptionsStorageHooks();
    InstallSubsystemConnectionsGui();
    InstallCommandParts();
    InstallStartupWindowParts();
    NoteStartStep("splash shown, parts installed");
    // Once nothing of the start changes the environment any more: the media library reads it.
    const auto listCaptureDevices = [] {
        std::vector<wxString> names;
        EnumerateCaptureDevices(names, true);
        return names;
    };
    try {
        m_startCaptureDevices = std::async(std::launch::async, listCaptureDevices);
    } catch (const std::system_error&) {
        // No thread to spare: the list is read here, as the window is made.
        m_startCaptureDevices = std::async(std::launch::deferred, listCaptureDevices);
    }
    LoadSettings();
    // What copies and installs killed midway (kill -9, power loss) left in the user's
    // folders goes; a pack install is finished or undone.
    RemoveSongLibraryLeftovers(SongLibraryPath, GetAppOptions().SongBackupPath);
    FinishKilledPackInstall(GetAppOptions().MyCantaFolder);
    ApplyOptionsToSubsystems();
    NoteStartStep("settings read");
    LoadTransitionPlugins(m_videoTransitions, GetTransitionPluginFolder(), LoadText);

    RegisterOwnVideoModule(m_programFolder);
    ProbeVideoControl();
    InstallMediaConnections();

    CMyDocManager::AddScriptTemplate(*docManager);

    // The main window starts hidden with an empty script.
    InstallMainWindowHooks(*this);
    NoteStartStep("video module and libraries opened");
    m_mainFrame = new CMainFrame(docManager, "Cantivo");
    m_mainFrame->SetIcons(GetApplicationIcons());
    m_mainFrame->Bind(EVT_OPEN_SCRIPT,
                      [this](wxCommandEvent& event) { OpenOrInsertFile(event.GetString(), event.GetInt()); });
    // File > Exit and the close button both close the main window: the exit's times
    // count from there.
    m_mainFrame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        NoteExitStep("main window asked to close");
        event.Skip();
    });
    SetTopWindow(m_mainFrame);
    SetMainFrameWindow(m_mainFrame);
    AttachSongLibraryUpkeep(m_mainFrame);
    if (auto* splash = dynamic_cast<CSplashDlg*>(m_splash.get()))
        splash->SetMainWindow(m_mainFrame);
    m_statusView = std::make_unique<CStatusBarProgressView>(
        [this] { return m_mainFrame ? m_mainFrame->GetStatusBar() : nullptr; },
        [this](int paneId) { return m_mainFrame ? m_mainFrame->FindStatusPane(paneId) : -1; });
    m_statusProgress.SetViewSource([this] { return m_mainFrame ? m_statusView.get() : nullptr; });
    m_modelProgress = std::make_unique<CModelStatusProgress>(m_statusProgress);
    SetStatusProgress(m_modelProgress.get());
    if (!docManager->CreateNewDocument()) {
        CloseSplash();
        return false;
    }
    const CAppSettings& settings = GetAppSettings();
    // A window the user left maximized comes back maximized, whichever monitor is the
    // control screen: the main window moves onto that screen keeping its state.
    const bool maximize = settings.Maximized != 0;
    CallService(services.CreateScreenCopyThread);

    if (CallService(services.CreateTextControlWindow, static_cast<wxWindow*>(m_mainFrame)) == ServiceStatus::Failed) {
        ShowMessageBox(StringTable::Load(51779),
                       MB_OK | MB_ICONERROR);
        m_started = false;
        CloseSplash();
        return false;
    }
    CallService(services.StartThumbnailThread);
    CallService(services.DetectWordAutomation);
    CallService(services.CreateCuePropertiesBox, static_cast<wxWindow*>(m_mainFrame));
    ApplyCaptureDevices(m_startCaptureDevices.get());
    CallService(services.LoadCueTemplates);
    CallService(services.LoadBuiltInItems);

    CallService(services.SwitchWorkspace, static_cast<wxWindow*>(m_mainFrame));
    HideSplash();
    if (maximize)
        m_mainFrame->Maximize();
    NoteStartStep("main window made");
    m_mainFrame->Show();
    m_mainFrame->Update();
    NoteStartStep("main window shown");
    wxQueueEvent(m_mainFrame, new wxCommandEvent(EVT_RESTORE_LAYOUT, ID_RESTORE_LAYOUT_MESSAGE));
    StartInstanceServer();
    // Sockets need no start-up call here.

    CallService(services.StartSynchoraListener);
    CallService(services.CheckBuiltInItemMedia);
    CallService(services.ApplyMonitorLayout);

    // The panes are laid out before the start page or a script opens over the window.
    static_cast<wxEvtHandler*>(m_mainFrame)->ProcessPendingEvents();
    NoteStartStep("panes laid out");
    OpenFirstScript();
    // The clipboard formats are registered by the cue clipboard code when first used.
    m_fileDialogFolder = wxGetCwd();
    CallService(services.LoadTeamlyreData);
    if (m_powerPointVersion >= 14)
        CallService(services.StartPowerPointHelper);

    m_started = true;
    CallService(services.StartRemoteServer);
    CloseSplash();
    NoteStartStep("started");
    // The reading waits for the disk's idle moments, after everything of the start.
    CallService(services.PrefetchSearchFiles);
    // After a script the start opens by a queued command is open too.
    CallAfter([this] { RemoveLeftoverScriptSaves(); });
    return true;
}

void CQuilletApp::RemoveLeftoverScriptSaves()
{
    std::vector<wxString> scripts, open;
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    if (wxFileHistory* history = manager ? manager->GetFileHistory() : nullptr)
        for (size_t i = 0; i < history->GetCount(); ++i)
            scripts.push_back(history->GetHistoryFile(i));
    scripts.push_back(GetAppOptions().DefaultPath);
    if (manager)
        for (wxDocument* document : manager->GetDocumentsVector())
            open.push_back(document->GetFilename());
    // On a thread of its own: a recent script on a network folder that does not answer
    // keeps no window waiting.
    try {
        std::thread([scripts = std::move(scripts), open = std::move(open)] {
            CScriptDoc::RemoveLeftoverSaves(scripts, open);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the next save of each script clears its own.
    }
}

void CQuilletApp::OpenFirstScript()
{
    std::vector<wxString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    FirstScriptInputs in;
    in.commandLineFile = JoinCommandLine(arguments);
    const CAppOptions& options = GetAppOptions();
    in.showStartPage = options.ShowStartPage != 0;
    in.runStartPage = [this](int& result, wxString& path) {
        return CallService(GetAppServices().RunStartPage, static_cast<wxWindow*>(m_mainFrame), result, path);
    };
    in.openType = options.OpenType;
    in.defaultPath = options.DefaultPath;
    if (wxFileHistory* history = wxDocManager::GetDocumentManager()->GetFileHistory();
        history && history->GetCount() > 0)
        in.firstRecentFile = history->GetHistoryFile(0);
    in.ctrlDown = wxGetKeyState(WXK_CONTROL);

    const FirstScriptChoice choice = ChooseFirstScript(in);
    switch (choice.action) {
    case FirstScriptChoice::OpenFile:
        OpenOrInsertFile(choice.path, choice.openFlags);
        break;
    case FirstScriptChoice::PostCommand:
        wxQueueEvent(m_mainFrame, new wxCommandEvent(wxEVT_MENU, choice.command));
        break;
    case FirstScriptChoice::NewScript:   // the empty script made with the window stays
    case FirstScriptChoice::Nothing:
        break;
    }
}

void CQuilletApp::OpenOrInsertFile(const wxString& path, int flags)
{
    // A file handed over while the program ends is not opened any more.
    if (path.empty() || m_ending)
        return;
    // A path that names nothing is let go without a word; a folder or a pipe gets the
    // program's message for a file it cannot open.
    if (!wxFileName::Exists(path))
        return;
    if (!wxFileExists(path)) {
        ShowMessageBox(FormatResString(61697, {path}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A question on screen (a dropped script's, say) keeps its script and its window: the
    // file waits until it is answered. The start page gives way: the file is the user's
    // choice of what to open.
    if (ModalQuestionShowing()) {
        CloseStartupDialogs();
        RunAfterModalQuestions([this, path, flags] { OpenOrInsertFile(path, flags); });
        return;
    }
    // A script pass waiting on a box stops first: its script is not closed under it.
    if (ScriptPassRunning()) {
        RunWhenScriptPassesEnded([this, path, flags] { OpenOrInsertFile(path, flags); });
        return;
    }
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    InsertFileSteps insert;
    insert.makesCue = [](const wxString& file) { return CreateMediaItemForFile(file) != nullptr; };
    insert.hasScript = [manager] { return !manager->GetDocumentsVector().empty(); };
    insert.openNewScript = [manager] { return manager->CreateNewDocument() != nullptr; };
    insert.insertMediaFile = GetAppServices().InsertMediaFile;
    if (!IsScriptFile(path) && InsertFileAsCue(path, insert))
        return;
    if (!manager->FindTemplateForPath(path)) {
        // The document manager would say so in a box of the toolkit's own, outside the
        // program's message boxes; the program's message for a file it cannot open
        // goes through them instead.
        ShowMessageBox(FormatResString(61697, {path}), MB_OK | MB_ICONEXCLAMATION);
    } else if (manager->CreateDocument(path, wxDOC_SILENT)) {
        return;
    }
    if (flags & OPEN_DROP_RECENT_ON_FAILURE) {
        wxFileHistory* history = manager->GetFileHistory();
        if (history && history->GetCount() > 0)
            history->RemoveFileFromHistory(0);
    }
    if ((flags & OPEN_NEW_ON_FAILURE) && manager->GetDocumentsVector().empty())
        manager->CreateNewDocument();
}

// ---------------------------------------------------------------- settings and lists

void CQuilletApp::LoadSettings()
{
    CAppServices& services = GetAppServices();
    LoadSettingsSteps steps;
    steps.transitions = &GetPictureTransitionTable();
    steps.loadLists = [&services] {
        CallService(services.BuildFileDialogFilters);
        CallService(services.LoadRecentValueLists);
        CallService(services.LoadPlaceholderFolders);
    };
    steps.refreshDisplay = [&services] {
        CallService(services.SetDesktopComposition, GetAppOptions().DisableAeroGlass == 0);
        CallService(services.RefreshMonitorConfig, false);
    };
    steps.checkUserDataFolder = [&services] { CallService(services.CheckUserDataFolder); };
    steps.openSongLibrary = [&services] {
        // Until a library opens the user may pick another one; Cancel runs without.
        wxString path = SongLibraryPath;
        while (CallService(services.OpenSongLibrary, path) == ServiceStatus::Failed) {
            if (CallService(services.AskSongLibraryConnection, path) != ServiceStatus::Done)
                break;
            SongLibraryPath = path;
        }
    };
    LoadAppSettings(GetAppSettings(), steps);
}

void CQuilletApp::SaveSettingsOnExit()
{
    SaveAppSettingsOnExit(GetAppSettings(), [] { CallService(GetAppServices().SaveRecentValueLists); });
}

void CQuilletApp::LoadRecentFileList(int count)
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    wxFileHistory* history = manager ? manager->GetFileHistory() : nullptr;
    if (!history)
        return;
    std::vector<wxString> entries = ReadRecentFileEntries(count);
    if (entries.empty()) {
        const wxString tutorial = GetDefaultUserDataFolder() + (GetProgramLanguage() == LANGUAGE_SPANISH
                                                                    ? "V4/Tutorials/Instrucciones.cvk"
                                                                    : "V4/Tutorials/Getting Started.cvk");
        if (FileExists(tutorial))
            entries.push_back(tutorial);
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        history->AddFileToHistory(*it);
}

void CQuilletApp::SaveRecentFileList()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    wxFileHistory* history = manager ? manager->GetFileHistory() : nullptr;
    if (!history)
        return;
    std::vector<wxString> entries;
    for (size_t i = 0; i < history->GetCount(); ++i)
        entries.push_back(history->GetHistoryFile(i));
    WriteRecentFileEntries(entries);
}

void CQuilletApp::RefreshCaptureDevices()
{
    std::vector<wxString> names;
    EnumerateCaptureDevices(names, true);
    ApplyCaptureDevices(std::move(names));
}

void CQuilletApp::ApplyCaptureDevices(std::vector<wxString> names)
{
    CDeviceInfoArray& devices = GetAppOptions().CaptureDevices;
    for (CDeviceInfo& device : devices)
        device.m_bPresent = false;
    // Devices of the same name are told apart by a copy number: "Camera", "Camera (2)".
    const auto hasCopyNumber = [](const wxString& name) {
        return name.EndsWith(")") && name.Find(" (") != wxNOT_FOUND;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        if (hasCopyNumber(names[i]))
            continue;
        int copy = 2;
        for (size_t j = i + 1; j < names.size(); ++j)
            if (names[j] == names[i])
                names[j] = wxString::Format("%s (%d)", names[i], copy++);
    }
    std::vector<wxString> present;
    for (const wxString& name : names) {
        auto known = std::find_if(devices.begin(), devices.end(),
                                  [&](const CDeviceInfo& d) { return d.m_strFriendlyName == name; });
        if (known != devices.end())
            known->m_bPresent = true;
        else
            devices.push_back(CDeviceInfo{name, true, nullptr});
        present.push_back(name);
    }
    SetPresentCaptureDevices(present);
    // Open selectors and the media open dialog list the devices again.
    AnnounceDeviceNotice(kDeviceNoticeCapture, true);
}

// ---------------------------------------------------------------- panes

wxWindow* CQuilletApp::GetPaneWindow(int paneId) const
{
    // While the main window goes its panes go with it: none is found (a deck's own
    // destructor may still ask).
    return m_mainFrame && !m_mainFrame->IsBeingDeleted() ? m_mainFrame->GetPane(paneId) : nullptr;
}

wxWindow* CQuilletApp::FindPaneWindow(int id) const
{
    if (m_mainFrame && m_mainFrame->IsBeingDeleted())
        return nullptr;
    return FindPaneWindowIn(id, m_mainFrame, m_scriptViewWindow ? m_scriptViewWindow() : nullptr,
                            m_activeDeck ? m_activeDeck() : nullptr);
}

wxFileHistory* CQuilletApp::GetRecentFileList() const
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    return manager ? manager->GetFileHistory() : nullptr;
}

// ---------------------------------------------------------------- status progress

int CQuilletApp::BeginStatusProgress(int lower, int upper, const wxString& text)
{
    return m_statusProgress.BeginStatusProgress(lower, upper, text);
}

void CQuilletApp::StepStatusProgress(int position, bool set)
{
    m_statusProgress.StepStatusProgress(position, set);
}

void CQuilletApp::EndStatusProgress(bool reset)
{
    m_statusProgress.EndStatusProgress(reset);
}

// ---------------------------------------------------------------- shutdown

int CQuilletApp::ExitInstance()
{
    m_instanceServer.Stop();
    if (GetStatusProgress() == m_modelProgress.get())
        SetStatusProgress(nullptr);
    SetMainFrameWindow(nullptr);
    SetFunctionKeyTranslator(nullptr);
    SetHelpBookCheck(nullptr);
    m_hotKeyRequests.SetGrab(nullptr);
    m_escapeGrab.reset();
    m_helpBook.reset();
    m_mainFrame = nullptr;
    CAppServices& services = GetAppServices();
    if (m_started) {
        CallService(services.NotifyPowerPointHelperOfExit);
        CallService(services.SuspendThumbnailThread);
        NoteExitStep("thumbnail thread suspended");
        SaveRecentFileList();
        GetAppOptions().PlayBackMode = 0;   // mouse mode is never stored
        SaveSettingsOnExit();
        NoteExitStep("settings saved");
        CallService(services.SaveBuiltInItems);
        NoteExitStep("built-in items saved");
        CallService(services.CloseSongLibrary);
        CallService(services.QuitWordAutomation);
        NoteExitStep("song library closed");
    }
    DestroyBuiltInItems();
    if (m_started)
        CleanThumbnailsFolder(GetThumbnailsFolder(GetAppOptions().MyCantaFolder), std::time(nullptr));
    NoteExitStep("thumbnails folder cleaned");
    CallService(services.StopRemoteServer);
    NoteExitStep("remote server stopped");
    {
        std::lock_guard lock(VideoProbeLock());
        VideoProbeInstance() = nullptr;
    }
    delete wxDocManager::GetDocumentManager();
    CloseSplash();
    m_instanceChecker.reset();
    NoteExitStep("video probe and document manager released");
    return 0;
}
