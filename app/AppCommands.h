// The application's own commands: those that no window, view or document took reach
// the application last. Here are the rules that enable and check them, what each does
// with the parts it drives, the function keys, the keyboard filter and the Escape hot
// key's requests. The window code binds them to the toolkit's events.
#pragma once

#include "app/ApplicationServices.h"

#include <chrono>
#include <functional>
#include <vector>

// Command ids of the application's table.
enum AppCommandId : int {
    ID_APP_ABOUT = 57664,
    ID_FILE_CLOSE = 57602,
    ID_FILE_PRINT_SETUP = 57606,
    ID_HELP = 57670,
    ID_HELP_FINDER = 57667,
    ID_KEYED_MESSAGES_HELP = 33018,
    ID_SCRIPT_PROPERTIES = 33025,
    ID_CHECK_MEDIA_FILES = 32982,
    ID_PACKER = 40006,
    ID_SETTINGS = 32821,
    ID_SETUP_ASSISTANT = 32822,
    ID_RESOURCE_MANAGER = 40001,
    ID_START_PAGE = 991,
    ID_RECONCILE = 33388,
    ID_TUTORIALS = 14575,
    ID_ONLINE_SUPPORT = 7896,
    ID_GET_NEW_MEDIA = 33419,
    ID_CHECK_FOR_UPDATES = 33351,
    ID_MEDIA_STORE = 33415,
    ID_CUSTOMIZE = 35001,
    ID_CUSTOMIZE_BARS = 9123,
    ID_PLAY_LOGO = 8976,
    ID_PLAY_BLACK = 8977,
    ID_PLAY_BARS = 8978,
    ID_PLAY_LOGO_KEY = 226,
    ID_PLAY_BLACK_KEY = 225,
    ID_PLAY_BARS_KEY = 224,
    ID_STOP_ALL = 8979,
    ID_PLAY_NEXT = 32782,
    ID_PLAY_PREVIOUS = 32783,
    ID_PLAY_SELECTED = 32791,
    ID_PLAY_TEXT = 32934,
    ID_MEDIA_PLAY = 32815,
    ID_MEDIA_PAUSE = 32813,
    ID_MEDIA_STOP = 32811,
    ID_FADE_PLAY = 34787,
    ID_FADE_PAUSE = 34785,
    ID_FADE_STOP = 34786,
    ID_SINGLE_SCREEN = 33027,
    ID_DUAL_SCREEN = 33028,
    ID_TRIPLE_SCREEN = 40005,
    ID_OVERLAY_DISPLAY = 32985,
    ID_DISPLAY_ON_PRIMARY = 33031,
    ID_DISPLAY_ON_SECONDARY = 33032,
    ID_DISPLAY_PROPERTIES = 34813,
    ID_AUTO_SCROLL = 33051,
    ID_PLAYBACK_NORMAL = 40064,
    ID_PLAYBACK_MANUAL = 40065,
    ID_PLAYBACK_AUTO = 40066,
    ID_PLAYBACK_LOOP = 40067,
    ID_PLAYBACK_SHUFFLE = 40068,
    ID_PLAYBACK_SLIDE_SHOW = 40070,
    ID_PLAYBACK_COMBO = 34783,
    ID_FULL_SCRIPT = 40049,
    ID_COMPACT_SCRIPT = 40050,
    ID_COLLAPSE_ALL = 40045,
    ID_EXPAND_ALL = 40046,
    ID_CONVERT_BG_GRAPHIC = 14497,
    ID_CONVERT_BG_VIDEO = 39990,
    ID_CONVERT_BG_ANIMATION = 40034,
    ID_CONVERT_FG_BIBLE = 40036,
    ID_CONVERT_FG_TEXT = 40037,
    ID_EXPORT_TEXT_RTF = 40039,
    ID_TEXT_TO_SONG_LIBRARY = 40052,
    ID_EXPORT_CUE_GRAPHIC = 39991,
    ID_IMPORT_SLIDES = 39979,
    ID_IMPORT_SONG_FILES = 32780,
    ID_APPLY_FADES = 40260,
    ID_F12_COMMAND = 32804,
};

// The built-in items' edit commands (posted to the main window as message 0x43C).
inline constexpr int kBuiltInEditCommands[] = {33236, 32817, 32819, 33232, 33233, 33234, 33235};
// Select Cues commands, one per kind of cue.
inline constexpr int kSelectCuesCommands[] = {40160, 40161, 40162, 40048, 40025, 40026, 40027,
                                              40029, 40163, 40031, 40032, 40038, 40040, 40069};

// What the commands need of the script view; absent while there is none.
class IScriptViewCommands {
public:
    virtual ~IScriptViewCommands() = default;
    virtual int GetCueCount() const = 0;
    virtual bool HasRows() const = 0;
    virtual int GetCurrentCueIndex() const = 0;
    virtual int GetCurrentPageIndex() const = 0;
    // Bit 1: something selected; bits 0x3C: what is selected.
    virtual unsigned GetSelectionState() const = 0;
    virtual bool CanFireFocusedCue() const = 0;
    virtual bool IsScriptLocked() const = 0;
    // The selection holds a media cue that can become this cue type.
    virtual bool CueArrayHasMediaCueInUse(int cueType) const = 0;
    // A selected cue is a media cue of type 3, 2 or 8.
    virtual bool SelectionHasPictureMediaCue() const = 0;
    // With several rows a selected cue, else the focused cue, is a text item.
    virtual bool SelectionHasTextItem() const = 0;
    // The selection is not empty and holds text cues only.
    virtual bool SelectionIsOnlyTextCues() const = 0;
    // With several rows a selected cue, else the focused cue, has picture content.
    virtual bool SelectionHasPictureContent() const = 0;

    virtual void FireNextCue() = 0;
    virtual void FireRelativeCue(int step) = 0;
    virtual void OnPlaySelected() = 0;
    virtual void OnTypeAheadKey(int key) = 0;
    virtual void SetMouseCapture(bool capture) = 0;
    virtual void RunCommand(int commandId) = 0;   // the view's own work for a command
};

// The state the enabling rules read, gathered when the toolkit asks.
struct CommandContext {
    IScriptViewCommands* scriptView = nullptr;
    int playbackMode = 0;
    int displayMode = 0;
    int monitorCount = 1;
    bool role2Exists = false;
    bool role2IsPrimary = false;
    int outputSource = 0;   // 1 Black, 2 Logo, 3 Bars shown on the output
    bool autoScroll = false;
    bool fullView = false;
    bool cueBoxVisible = false;
    bool songLibraryWritable = false;
    bool powerPointInstalled = false;
    bool hasCurrentViewer = false;
    bool viewerAppliesFades = false;
    const IMediaLayerState* nowPlaying = nullptr;
    std::function<bool(int commandId)> editorConfigured;
    bool helpAvailable = false;
    bool displaySettingsAvailable = false;
    bool settingsAvailable = false;
};

// What the toolkit shows for a command.
struct CommandUi {
    bool enabled = true;
    int check = -1;   // -1 leave alone, 0 off, 1 on
};

// The rules, one per kind of command; the default leaves the command enabled.
CommandUi GetCommandUi(int commandId, const CommandContext& context);
// The commands the application's table handles (without the viewer range).
const std::vector<int>& GetAppCommandIds();

// What the Start Page command does with the page's answer: OK, Cancel and closing end
// it; the first recent-file command opens the chosen path (a new script when that
// fails, as every open request from the page does); any other answer is posted to the
// main window as a command.
struct StartPageOutcome {
    enum Action { Nothing, OpenPath, PostCommand } action = Nothing;
    int openFlags = 0;
    int command = 0;
};
StartPageOutcome GetStartPageOutcome(int result);

// ---------------------------------------------------------------- keys

struct KeyInput {
    int keyCode = 0;    // the toolkit's key code (WXK_F1, 'B', ...)
    bool keyDown = true;
    bool ctrl = false;
    bool shift = false;
};

// The presentation-remote key sets (previous, next); false for a set outside 0-3.
bool GetRemoteKeys(int set, int& previous, int& next);

// The function keys and, in playback mode 5, the remote's keys, turned into commands.
class CFunctionKeyTranslator {
public:
    using Clock = std::chrono::steady_clock;
    enum class Result { NotHandled, Posted, Swallowed };

    // The command posted for a handled key is written to `command`.
    Result Translate(const KeyInput& key, int playbackMode, int remoteSet, int intervalMs, Clock::time_point now,
                     int& command);

private:
    bool Accept(Clock::time_point& last, bool& seen, Clock::time_point now, int intervalMs);
    Clock::time_point m_lastPrevious{};
    Clock::time_point m_lastNext{};
    bool m_seenPrevious = false;
    bool m_seenNext = false;
};

// The Escape hot key's requests: each requester owns a bit; request 8 suspends and
// restores the key without changing the set.
class CEscapeHotKeyRequests {
public:
    // Grabs (true) or releases (false) the key.
    void SetGrab(std::function<bool(bool grab)> grab) { m_grab = std::move(grab); }
    void EnableEscapeHotKey(bool enable, unsigned request);
    // Bit 1 (the overlay's request) is given back when the control window returns.
    void ReleaseOverlayRequest();
    unsigned GetRequests() const { return m_requests; }
    bool IsRegistered() const { return m_registered; }

private:
    void Grab(bool grab);
    std::function<bool(bool)> m_grab;
    unsigned m_requests = 0;
    bool m_registered = false;
};

// The application-wide keyboard filter before any window sees a key.
struct KeyFilterParts {
    IScriptViewCommands* scriptView = nullptr;
    int playbackMode = 0;
    int displayMode = 0;
    int remoteSet = 0;
    int intervalMs = 500;
    // Posts a command to the main window.
    std::function<void(int commandId)> postCommand;
    // Leaving the overlay: playback mode 0 from mouse mode, else display mode 0.
    std::function<void()> leavePlaybackMode;
    std::function<void(int mode)> setDisplayMode;
    // Pane 5020's window, disabled while the mode changes.
    std::function<void(bool enable)> enableOverlayPane;
};

// True when the key was taken. `hotKeyEscape`: the key came from the Escape hot key.
bool FilterAppKey(const KeyInput& key, bool hotKeyEscape, const KeyFilterParts& parts,
                  CFunctionKeyTranslator& translator, CFunctionKeyTranslator::Clock::time_point now);

// ---------------------------------------------------------------- handlers

// What the handlers drive in other parts of the program; each is installed by its part
// and a command whose part is missing does nothing.
struct CAppCommandHooks {
    std::function<IScriptViewCommands*()> scriptView;
    std::function<int()> displayMode;
    std::function<void(int mode)> setDisplayMode;
    std::function<int()> monitorCount;
    // The monitors of roles 1 and 2 exchange roles and the layout is applied again.
    std::function<void()> swapControlAndMainRoles;
    std::function<bool()> role2Exists;
    std::function<bool()> role2IsPrimary;
    std::function<int()> outputSource;
    std::function<void()> stopAll;
    std::function<void(int commandId)> logoBlackBars;
    std::function<bool()> cueBoxVisible;
    std::function<const IMediaLayerState*()> nowPlaying;
    // Play, pause or stop the "Now Playing" layer with a fade time (0: none).
    std::function<void(int commandId, int fadeTime)> mediaTransport;
    std::function<void(int mode)> selectPlaybackCombo;
    std::function<void(int mode)> playBoxSelectSource;
    // Message 0x43C to the main window: open a built-in item in the cue box.
    std::function<void(int commandId)> editBuiltInItem;
    // Command 1023 to the named cue pane (5005).
    std::function<void()> playText;
    std::function<bool()> hasCurrentViewer;
    std::function<bool()> viewerAppliesFades;
    std::function<void(int commandId)> viewerCommand;
    std::function<bool()> songLibraryWritable;
    std::function<bool()> powerPointInstalled;
    // Everything else the application itself does (About, help, links, editors, ...).
    std::function<void(int commandId)> applicationCommand;
};

class CAppCommands {
public:
    CAppCommands(int& playbackMode, int& autoScroll, int& fullView)
        : m_playbackMode(playbackMode), m_autoScroll(autoScroll), m_fullView(fullView)
    {
    }
    CAppCommandHooks& Hooks() { return m_hooks; }

    // The state the enabling rules read now. `base` brings what the application knows
    // itself (help book, editors, settings).
    CommandContext GatherContext(CommandContext base) const;
    void Execute(int commandId);

    void SetPlaybackMode(int mode);
    void LeavePlaybackMode();
    void EnterMousePlaybackMode();
    int GetPlaybackMode() const { return m_playbackMode; }

private:
    IScriptViewCommands* View() const { return m_hooks.scriptView ? m_hooks.scriptView() : nullptr; }
    void ChangeDisplayMode(int mode);

    CAppCommandHooks m_hooks;
    int& m_playbackMode;
    int& m_autoScroll;
    int& m_fullView;
};

// The fade times of the options (tenths of a second) for the fade commands, in
// milliseconds: the play fade for Fade Play, the pause/stop fade for the others.
int FadeTimeForCommand(int commandId, int playFadeTenths, int stopFadeTenths);
