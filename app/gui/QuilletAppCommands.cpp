// The application's command table, its keyboard, help, the About box and the outside
// programs it opens.
#include "app/gui/QuilletApp.h"
#include "app/gui/WiringFiring.h"
#include "app/gui/WiringModelDialogs.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/ImportServices.h"
#include "app/OutsideEditors.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/WebAddresses.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/AppServicesGui.h"
#include "app/gui/AppKeyboard.h"
#include "app/gui/CustomizeSheet.h"
#include "app/gui/DisplaySettingsGui.h"
#include "app/gui/EscapeHotKey.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/HelpBookWindow.h"
#include "app/gui/MainFrame.h"
#include "app/gui/SettingsApp.h"
#include "app/gui/StartPage.h"
#include "app/gui/WiringSongImport.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/PageSetupDlg.h"
#include "library/SongLibrary.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "output/MonitorConfig.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PdfView.h"

#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <thread>

namespace {
// The clock pane is kept from input while Escape changes the display mode.
constexpr int kClockPaneId = 5020;

// The outside programs found on the search path, looked for once: the enabling rules
// ask for them whenever the menus update.
const std::vector<wxString>& ImpressCommand()
{
    static const std::vector<wxString> command = FindImpressCommand(wxGetenv("PATH"));
    return command;
}

const std::vector<wxString>& DisplaySettingsCommand()
{
    static const std::vector<wxString> command = FindDisplaySettingsCommand(wxGetenv("PATH"));
    return command;
}

// File > Open: the script dialog over the given folder (the script folder moves with the
// user's choice), then the chosen script opens.
void OpenScriptThroughDialog(CQuilletApp& app, wxString* folder)
{
    CSelectScriptDialog dialog(wxString(), folder, app.GetMainFrame());
    if (dialog.DoModal() == wxID_OK)
        app.OpenOrInsertFile(dialog.GetPathName(), 0);
}
} // namespace

// Every command of the table goes to one handler that hands it on by its own id; the
// update handler asks the rule of that command. The toolkit takes ids below 32767
// only, so each entry carries the mapped id.
#define APP_COMMAND(id)                                                                                             \
    EVT_MENU(MapCommandId(id), CQuilletApp::OnAppCommand)                                                           \
    EVT_UPDATE_UI(MapCommandId(id), CQuilletApp::OnUpdateAppCommand)

wxBEGIN_EVENT_TABLE(CQuilletApp, wxApp)
    APP_COMMAND(ID_APP_ABOUT)
    APP_COMMAND(ID_FILE_PRINT_SETUP)
    APP_COMMAND(ID_HELP)
    APP_COMMAND(ID_HELP_FINDER)
    APP_COMMAND(ID_KEYED_MESSAGES_HELP)
    APP_COMMAND(ID_FILE_CLOSE)
    APP_COMMAND(ID_SCRIPT_PROPERTIES)
    APP_COMMAND(ID_CHECK_MEDIA_FILES)
    APP_COMMAND(ID_PACKER)
    APP_COMMAND(ID_SETTINGS)
    APP_COMMAND(ID_SETUP_ASSISTANT)
    APP_COMMAND(ID_RESOURCE_MANAGER)
    APP_COMMAND(ID_START_PAGE)
    APP_COMMAND(ID_RECONCILE)
    APP_COMMAND(ID_TUTORIALS)
    APP_COMMAND(ID_ONLINE_SUPPORT)
    APP_COMMAND(ID_GET_NEW_MEDIA)
    APP_COMMAND(ID_CHECK_FOR_UPDATES)
    APP_COMMAND(ID_MEDIA_STORE)
    APP_COMMAND(ID_CUSTOMIZE)
    APP_COMMAND(ID_CUSTOMIZE_BARS)
    APP_COMMAND(ID_PLAY_LOGO)
    APP_COMMAND(ID_PLAY_BLACK)
    APP_COMMAND(ID_PLAY_BARS)
    APP_COMMAND(ID_PLAY_LOGO_KEY)
    APP_COMMAND(ID_PLAY_BLACK_KEY)
    APP_COMMAND(ID_PLAY_BARS_KEY)
    APP_COMMAND(ID_STOP_ALL)
    APP_COMMAND(ID_PLAY_NEXT)
    APP_COMMAND(ID_PLAY_PREVIOUS)
    APP_COMMAND(ID_PLAY_SELECTED)
    APP_COMMAND(ID_PLAY_TEXT)
    APP_COMMAND(ID_MEDIA_PLAY)
    APP_COMMAND(ID_MEDIA_PAUSE)
    APP_COMMAND(ID_MEDIA_STOP)
    APP_COMMAND(ID_FADE_PLAY)
    APP_COMMAND(ID_FADE_PAUSE)
    APP_COMMAND(ID_FADE_STOP)
    APP_COMMAND(ID_SINGLE_SCREEN)
    APP_COMMAND(ID_DUAL_SCREEN)
    APP_COMMAND(ID_TRIPLE_SCREEN)
    APP_COMMAND(ID_OVERLAY_DISPLAY)
    APP_COMMAND(ID_DISPLAY_ON_PRIMARY)
    APP_COMMAND(ID_DISPLAY_ON_SECONDARY)
    APP_COMMAND(ID_DISPLAY_PROPERTIES)
    APP_COMMAND(ID_AUTO_SCROLL)
    APP_COMMAND(ID_PLAYBACK_NORMAL)
    APP_COMMAND(ID_PLAYBACK_MANUAL)
    APP_COMMAND(ID_PLAYBACK_AUTO)
    APP_COMMAND(ID_PLAYBACK_LOOP)
    APP_COMMAND(ID_PLAYBACK_SHUFFLE)
    APP_COMMAND(ID_PLAYBACK_SLIDE_SHOW)
    APP_COMMAND(ID_FULL_SCRIPT)
    APP_COMMAND(ID_COMPACT_SCRIPT)
    APP_COMMAND(ID_COLLAPSE_ALL)
    APP_COMMAND(ID_EXPAND_ALL)
    APP_COMMAND(ID_CONVERT_BG_GRAPHIC)
    APP_COMMAND(ID_CONVERT_BG_VIDEO)
    APP_COMMAND(ID_CONVERT_BG_ANIMATION)
    APP_COMMAND(ID_CONVERT_FG_BIBLE)
    APP_COMMAND(ID_CONVERT_FG_TEXT)
    APP_COMMAND(ID_EXPORT_TEXT_RTF)
    APP_COMMAND(ID_TEXT_TO_SONG_LIBRARY)
    APP_COMMAND(ID_EXPORT_CUE_GRAPHIC)
    APP_COMMAND(ID_IMPORT_SLIDES)
    APP_COMMAND(ID_IMPORT_SONG_FILES)
    APP_COMMAND(ID_F12_COMMAND)
    // The outside editors.
    EVT_MENU_RANGE(MapCommandId(40178), MapCommandId(40185), CQuilletApp::OnAppCommand)
    EVT_UPDATE_UI_RANGE(MapCommandId(40178), MapCommandId(40185), CQuilletApp::OnUpdateAppCommand)
    // Select Cues of a kind.
    APP_COMMAND(40160) APP_COMMAND(40161) APP_COMMAND(40162) APP_COMMAND(40048) APP_COMMAND(40025)
    APP_COMMAND(40026) APP_COMMAND(40027) APP_COMMAND(40029) APP_COMMAND(40163) APP_COMMAND(40031)
    APP_COMMAND(40032) APP_COMMAND(40038) APP_COMMAND(40040) APP_COMMAND(40069)
    // Edit or properties of the built-in items.
    APP_COMMAND(33236) APP_COMMAND(32817) APP_COMMAND(32819) APP_COMMAND(33232) APP_COMMAND(33233)
    APP_COMMAND(33234) APP_COMMAND(33235)
    // The viewer menu: Apply Fades, then the entries handed to the current viewer.
    EVT_MENU_RANGE(MapCommandId(ID_APPLY_FADES), MapCommandId(41000), CQuilletApp::OnAppCommand)
    EVT_UPDATE_UI(MapCommandId(ID_APPLY_FADES), CQuilletApp::OnUpdateAppCommand)
wxEND_EVENT_TABLE()

#undef APP_COMMAND

void CQuilletApp::OnAppCommand(wxCommandEvent& event)
{
    const int id = UnmapCommandId(event.GetId());
    if (RunModelDialogCommand(*this, id))
        return;
    m_commands.Execute(id);
}

void CQuilletApp::OnUpdateAppCommand(wxUpdateUIEvent& event)
{
    CommandContext base;
    base.helpAvailable = HasHelpBook();
    base.displaySettingsAvailable = m_mainFrame && !DisplaySettingsCommand().empty();
    base.settingsAvailable = true;
    OutsideProgramHooks programs;
    programs.isPowerPointInstalled = [] { return !ImpressCommand().empty(); };
    base.editorConfigured = [programs](int id) { return IsEditorCommandEnabled(id, GetAppOptions(), programs); };
    const CommandUi ui = GetCommandUi(UnmapCommandId(event.GetId()), m_commands.GatherContext(base));
    event.Enable(ui.enabled);
    if (ui.check >= 0)
        event.Check(ui.check != 0);
}

bool CQuilletApp::PostCommandToMainWindow(int commandId)
{
    if (!m_mainFrame)
        return false;
    auto* event = new wxCommandEvent(wxEVT_MENU, MapCommandId(commandId));
    event->SetEventObject(m_mainFrame);
    wxQueueEvent(m_mainFrame->GetEventHandler(), event);
    return true;
}

// ---------------------------------------------------------------- outside programs

namespace {

OutsideProgramHooks ProgramHooks()
{
    OutsideProgramHooks hooks;
    hooks.shellOpenWithProgram = [](const wxString& program, const wxString& file) {
        CallService(GetAppServices().ShellOpenWithProgram, program, file);
    };
    hooks.isPowerPointInstalled = [] { return !ImpressCommand().empty(); };
    hooks.openInPowerPoint = [](const wxString& file) { OpenInPowerPoint(file); };
    return hooks;
}

void OpenAddress(const wxString& address)
{
    wxLaunchDefaultBrowser(address);
}

} // namespace

void CQuilletApp::EditFileExternally(const wxString& path, int cueType)
{
    ::EditFileExternally(path, cueType, GetAppOptions(), ProgramHooks());
}

void CQuilletApp::LoadPlaceholderFolders()
{
    m_placeholderFolders = ::LoadPlaceholderFolders(GetAppOptions().BookBacksParentFolder);
}

void CQuilletApp::OpenDisplaySettings()
{
    if (!m_mainFrame)
        return;
    const std::vector<wxString>& command = DisplaySettingsCommand();
    // The program's window opens on the control screen; until the monitor configuration
    // knows it, the screen the main window is on stands for it.
    wxRect screen;
    if (MonitorRect control; GetControlScreenRect(TheMonitorConfig(), control)) {
        screen = wxRect(control.left, control.top, control.Width(), control.Height());
    } else {
        const int index = wxDisplay::GetFromWindow(m_mainFrame);
        screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
    }
    if (!m_displaySettings)
        m_displaySettings = std::make_unique<CDisplaySettingsLauncher>();
    m_displaySettings->Launch(command, screen);
}

void CQuilletApp::ShowAboutBox()
{
    CAppProfile& profile = GetAppProfile();
    CAboutDlg dialog(m_mainFrame, m_programFolder, profile.GetProfileString("User Info", "Name"),
                     profile.GetProfileString("User Info", "Company"),
                     GetOnlineSupportUrl(profile.GetProfileString("Help", "OnlineHelpUrl")));
    dialog.ShowModal();
}

void CQuilletApp::RunSetupAssistant()
{
    if (CallService(GetAppServices().RunSetupAssistantPrompted, false) != ServiceStatus::Done)
        return;
    if (m_mainFrame)
        m_mainFrame->Refresh(true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    GetAppOptions().Load(-1);
    if (CallService(GetAppServices().SetupAssistantRestartRequested) == ServiceStatus::Done &&
        ShowMessageBoxId(841, MB_OKCANCEL | MB_ICONQUESTION) == IDOK && m_mainFrame) {
        // The close request is posted: this command's own stack unwinds before the main
        // window starts to close.
        wxWindow* frame = m_mainFrame;
        frame->CallAfter([frame] { frame->Close(); });
    }
}

void CQuilletApp::RunApplicationCommand(int id)
{
    CAppServices& services = GetAppServices();
    switch (id) {
    case ID_APP_ABOUT: ShowAboutBox(); return;
    case ID_FILE_PRINT_SETUP: {
        CSPPrintDialog dialog(true, GetApplicationPrintData(), m_mainFrame);
        dialog.DoModal();
        return;
    }
    case ID_HELP:
        // F1: the running dialog's topic, else the general one.
        WinHelp(HelpCommandContext(), kHelpContextCommand);
        return;
    case ID_HELP_FINDER:
        // Help Topics: the book at its start topic.
        WinHelp(kMainWindowHelpContext, kHelpContextCommand);
        return;
    // The Help of the keyed-message and clock decks' options menus.
    case ID_KEYED_MESSAGES_HELP: WinHelp(helptopic::kKeyedMessages, 0); return;
    case ID_SETUP_ASSISTANT: RunSetupAssistant(); return;
    case ID_RESOURCE_MANAGER:
        if (CallService(services.ShowResourceManager, GetAppOptions().MyCantaFolder) == ServiceStatus::Failed)
            ShowMessageBox("Error loading RM Dialog", MB_OK);
        return;
    case ID_START_PAGE: {
        int result = 0;
        wxString path;
        if (CallService(services.RunStartPage, static_cast<wxWindow*>(m_mainFrame), result, path) !=
            ServiceStatus::Done)
            return;
        const StartPageOutcome outcome = GetStartPageOutcome(result);
        if (outcome.action == StartPageOutcome::OpenPath && m_mainFrame)
            m_mainFrame->PostOpenScript(path, outcome.openFlags);
        else if (outcome.action == StartPageOutcome::PostCommand)
            PostCommandToMainWindow(outcome.command);
        return;
    }
    case ID_RECONCILE: m_songSync.OnReconcile(); return;
    case ID_TUTORIALS: {
        // With no tutorial script to choose from, the help book says where tutorials come
        // from instead of a chooser over an empty folder.
        if (ListTutorialScripts(GetAppOptions().MyCantaFolder).empty() && HasHelpBook()) {
            ShowHelpPage(kHelpPageTutorials);
            return;
        }
        // The tutorials' folder is not remembered as the script folder.
        wxString folder = GetAppOptions().MyCantaFolder + "V4/Tutorials";
        OpenScriptThroughDialog(*this, &folder);
        return;
    }
    case ID_ONLINE_SUPPORT:
        OpenAddress(GetOnlineSupportUrl(GetAppProfile().GetProfileString("Help", "OnlineHelpUrl")));
        return;
    case ID_GET_NEW_MEDIA: OpenAddress(kMediaPageUrl); return;
    case ID_MEDIA_STORE: OpenAddress(kMediaStoreUrl); return;
    case ID_CUSTOMIZE:
    case ID_CUSTOMIZE_BARS:
        if (m_mainFrame)
            RunCustomizeSheet(*m_mainFrame, GetAppOptions().SetScriptFocus);
        return;
    case ID_CHECK_FOR_UPDATES: {
        long build = 0;
        ProgramVersionParts[3].ToLong(&build);
        OpenAddress(GetUpdateCheckUrl(static_cast<int>(build)));
        return;
    }
    case ID_DISPLAY_PROPERTIES: OpenDisplaySettings(); return;
    case ID_SETTINGS: RunSettingsDialog(*this, 0); return;
    case ID_IMPORT_SLIDES: RunSlideImport(wxString()); return;
    case ID_IMPORT_SONG_FILES: RunSongImportFromFiles(m_mainFrame); return;
    case ID_MEDIA_PLAY:
    case ID_MEDIA_PAUSE:
    case ID_MEDIA_STOP:
    case ID_FADE_PLAY:
    case ID_FADE_PAUSE:
    case ID_FADE_STOP:
        if (m_commands.Hooks().mediaTransport) {
            const CAppOptions& options = GetAppOptions();
            m_commands.Hooks().mediaTransport(id, FadeTimeForCommand(id, options.FadeTimes[0], options.FadeTimes[1]));
        }
        return;
    default: break;
    }
    if (EditorKindOfCommand(id) != EditorKind::None)
        RunEditorCommand(id, GetAppOptions(), ProgramHooks());
    // The rest wait for their parts.
}

// ---------------------------------------------------------------- keys

KeyFilterParts CQuilletApp::GetKeyFilterParts()
{
    const CAppCommandHooks& hooks = m_commands.Hooks();
    KeyFilterParts parts;
    parts.scriptView = hooks.scriptView ? hooks.scriptView() : nullptr;
    parts.playbackMode = m_commands.GetPlaybackMode();
    parts.displayMode = hooks.displayMode ? hooks.displayMode() : 0;
    parts.remoteSet = GetAppOptions().RemouteControlDevice;
    parts.intervalMs = GetAppOptions().DurationApart;
    parts.postCommand = [this](int id) { PostCommandToMainWindow(id); };
    parts.leavePlaybackMode = [this] { m_commands.LeavePlaybackMode(); };
    parts.setDisplayMode = hooks.setDisplayMode;
    parts.enableOverlayPane = [this](bool enable) {
        if (wxWindow* pane = GetPaneWindow(kClockPaneId))
            pane->Enable(enable);
    };
    return parts;
}

void CQuilletApp::InstallCommandParts()
{
    m_commands.Hooks().applicationCommand = [this](int id) { RunApplicationCommand(id); };
    InstallModelDialogHooks(*this);
    // The display modes and monitor roles are the monitor configuration's.
    CAppCommandHooks& hooks = m_commands.Hooks();
    hooks.displayMode = [] { return TheMonitorConfig().GetDisplayMode(); };
    // The panes are laid out again for the new screens once the mode changed.
    hooks.setDisplayMode = [this](int mode) {
        TheMonitorConfig().SetDisplayMode(mode);
        if (m_mainFrame)
            m_mainFrame->PostRelayoutPanes();
    };
    hooks.monitorCount = [] { return TheMonitorConfig().GetMonitorCount(); };
    hooks.role2Exists = [] { return TheMonitorConfig().GetMonitorByRole(ROLE_MAIN) != nullptr; };
    hooks.role2IsPrimary = [] {
        const CMonitorInfo* main = TheMonitorConfig().GetMonitorByRole(ROLE_MAIN);
        return main && main->m_primary != 0;
    };
    hooks.swapControlAndMainRoles = [] {
        const CMonitorInfo* control = TheMonitorConfig().GetMonitorByRole(ROLE_CONTROL);
        const CMonitorInfo* main = TheMonitorConfig().GetMonitorByRole(ROLE_MAIN);
        if (control && main && control != main)
            TheMonitorConfig().SwapRoles(ROLE_CONTROL, ROLE_MAIN);
    };
    // Twips go by the control screen's resolution; until the configuration has read the
    // displays, by the display the main window is on.
    SetControlScreenDpiSource([] {
        const ScreenDpi dpi = GetControlScreenDpi(TheMonitorConfig());
        return dpi.x > 0 && dpi.y > 0 ? dpi : GetMainWindowDisplayDpi();
    });
    m_commands.Hooks().playText = [this] {
        // The named cue pane plays its text on its own command 1023.
        if (wxWindow* pane = GetPaneWindow(5005))
            wxQueueEvent(pane->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, 1023));
    };
    m_commands.Hooks().editBuiltInItem = [this](int id) {
        if (m_mainFrame) {
            auto* event = new wxCommandEvent(EVT_EDIT_BUILT_IN_ITEM, MapCommandId(id));
            event->SetInt(ID_EDIT_BUILT_IN_ITEM_MESSAGE);
            wxQueueEvent(m_mainFrame->GetEventHandler(), event);
        }
    };
    InstallFiringEntryCommands(hooks, [this] { return static_cast<wxWindow*>(m_mainFrame); },
                               [this] { return m_commands.GetPlaybackMode(); });
    m_commands.Hooks().songLibraryWritable = [] { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_WRITABLE); };
    m_commands.Hooks().powerPointInstalled = [] { return !ImpressCommand().empty(); };
    m_keyboard = std::make_unique<CAppKeyboard>([this] { return GetKeyFilterParts(); });
    SetFunctionKeyTranslator([this](const wxKeyEvent& event) { return TranslateFunctionKey(event); });
    SetHelpBookCheck([this] { return HasHelpBook(); });
    m_escapeGrab = std::make_unique<CX11EscapeGrab>([this] {
        if (m_keyboard)
            m_keyboard->OnHotKeyEscape();
    });
    m_hotKeyRequests.SetGrab([this](bool grab) { return m_escapeGrab && m_escapeGrab->Grab(grab); });
    // The main window holds the Escape hot key back while another program is active
    // (request 8) and gives it back when the program is active again.
    Bind(wxEVT_ACTIVATE_APP, [this](wxActivateEvent& event) {
        if (m_mainFrame)
            EnableEscapeHotKey(event.GetActive(), 8);
        event.Skip();
    });

    CSongSyncParts& sync = m_songSync.Parts();
    sync.isLibraryOpen = [] { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN); };
    sync.synchronizeOption = [] { return GetAppOptions().Synchronize; };
    sync.hasMainWindow = [this] { return m_mainFrame != nullptr; };
    sync.waitCursor = [](bool on) {
        if (on)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    };

    MediaItemServices media = GetMediaItemServices();
    media.editFileExternally = [this](const wxString& path, int cueType) { EditFileExternally(path, cueType); };
    SetMediaItemServices(std::move(media));

    // The open and save dialogs start in the script folder and the last save folder;
    // File > Open is the document manager's script dialog.
    FileDialogFolders folders;
    folders.scriptFolder = [] { return GetAppSettings().CurrentScriptFolder; };
    folders.lastSaveFolder = [this] { return m_fileDialogFolder; };
    folders.setLastSaveFolder = [this](const wxString& folder) { m_fileDialogFolder = folder; };
    SetFileDialogFolders(std::move(folders));
    // The file chooser's own texts come from the toolkit's catalogues: in Spanish they
    // follow the interface language, as the program's own buttons do.
    if (GetProgramLanguage() == LANGUAGE_SPANISH && IsSpanishTranslationOn())
        wxSetEnv("LANGUAGE", "es");

    // The PDF host shows the output's page view of the document's first page.
    SetPdfPageViewFactory([](wxWindow* parent, const wxString& path, const wxRect& rect) -> wxWindow* {
        auto* view = new CPDFWnd;
        if (!view->Create(parent, rect)) {
            delete view;
            return nullptr;
        }
        view->ShowDocumentPage(path, 1);
        return view;
    });

    // Start-up reads the placeholder list with the settings.
    GetAppServices().LoadPlaceholderFolders = [this] {
        LoadPlaceholderFolders();
        return ServiceStatus::Done;
    };
}

bool CQuilletApp::TranslateFunctionKey(const wxKeyEvent& event)
{
    return m_keyboard && m_keyboard->TranslateFunctionKey(event);
}

int CQuilletApp::FilterEvent(wxEvent& event)
{
    // Before any table sees it.
    MapPostedCommandId(event);
    if (m_keyboard)
        return m_keyboard->FilterEvent(event);
    return wxApp::FilterEvent(event);
}

void CQuilletApp::EnableEscapeHotKey(bool enable, unsigned request)
{
    m_hotKeyRequests.EnableEscapeHotKey(enable, request);
}

void CQuilletApp::ActivateControlWindow()
{
    m_hotKeyRequests.ReleaseOverlayRequest();
    const int mode = m_commands.Hooks().displayMode ? m_commands.Hooks().displayMode() : 0;
    // With one screen the output (over the control screen) comes forward; with two or
    // three the main window does.
    if (mode < 2) {
        if (wxFrame* output = TheOutputWindows().GetOutputFrame(); output && output->IsShown())
            output->Raise();
    } else if (m_mainFrame) {
        m_mainFrame->Raise();
        m_mainFrame->SetFocus();
    }
}

// ---------------------------------------------------------------- help

CHelpBookWindow& CQuilletApp::HelpBook()
{
    if (!m_helpBook)
        m_helpBook = std::make_unique<CHelpBookWindow>(GetHelpBookPath(m_helpFilePath),
                                                       GetProgramLanguage() == LANGUAGE_SPANISH);
    return *m_helpBook;
}

void CQuilletApp::ShowHelpPage(const wxString& page)
{
    HelpBook().ShowPage(page);
}

bool CQuilletApp::HasHelpBook() const
{
    return !m_helpFilePath.empty() && wxFileName::FileExists(GetHelpBookPath(m_helpFilePath));
}

void CQuilletApp::WinHelp(uint32_t context, unsigned command)
{
    HelpBook().ShowTopic(ResolveHelpContext(context, command));
}
