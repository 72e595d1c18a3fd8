/*
 * Checks how menu ids, key presses and start-page results become actions, without a window or a
 * real keyboard. A fake script view answers state queries from plain fields and writes the actions
 * asked of it into a string log, while lambdas set as hooks record the calls that would reach the
 * main window. Tests set up state, send a command or key, then compare enabled flags, results or
 * whole logs, so the order of calls counts too. Time is handed in as a value, so key repeat
 * intervals are tested without waiting.
 */
#include "app/AppCommands.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <string>
#include <vector>

namespace {

using Clock = CFunctionKeyTranslator::Clock;

// Stands in for the script view: the const queries return the public fields, and the action
// methods only add a line to the log. No action changes a field, so FireNextCue leaves current
// where it was and a test must move it by hand.
class FakeScriptView : public IScriptViewCommands {
public:
    // The starting state is a filled script on its first cue with nothing selected, so a case
    // needs to set only what differs from that.
    int cues = 3, rows = 3, current = 0, page = 0;
    // A set of bits, not a count: the play-selected cases turn on the lowest bit, so 0x05 allows
    // the command and 0x04 does not.
    unsigned selection = 0;
    // Conditions that allow a command start as true and the lock starts as false, so a case that
    // expects a disabled command shows which single condition blocks it.
    bool canFire = true, locked = false, mediaInUse = true, pictureMedia = true, textItem = true, onlyText = true,
         pictureContent = true;
    // Calls in the order they came, with the argument in the text, such as "relative -1", so a
    // wrong step or id fails the comparison as surely as a wrong order.
    std::vector<std::string> log;

    int GetCueCount() const override { return cues; }
    bool HasRows() const override { return rows > 0; }
    int GetCurrentCueIndex() const override { return current; }
    int GetCurrentPageIndex() const override { return page; }
    unsigned GetSelectionState() const override { return selection; }
    bool CanFireFocusedCue() const override { return canFire; }
    bool IsScriptLocked() const override { return locked; }
    // The index is ignored: one flag answers for every cue, so this fake cannot show which cue was
    // asked about.
    bool CueArrayHasMediaCueInUse(int) const override { return mediaInUse; }
    bool SelectionHasPictureMediaCue() const override { return pictureMedia; }
    bool SelectionHasTextItem() const override { return textItem; }
    bool SelectionIsOnlyTextCues() const override { return onlyText; }
    bool SelectionHasPictureContent() const override { return pictureContent; }
    void FireNextCue() override { log.push_back("next"); }
    void FireRelativeCue(int step) override { log.push_back("relative " + std::to_string(step)); }
    void OnPlaySelected() override { log.push_back("selected"); }
    void OnTypeAheadKey(int key) override { log.push_back("typeahead " + std::to_string(key)); }
    void SetMouseCapture(bool capture) override { log.push_back(capture ? "capture" : "release"); }
    void RunCommand(int id) override { log.push_back("run " + std::to_string(id)); }
};

// Runs each case through GetCommandUi and compares both the enabled state and the check mark,
// since a command can be disabled and still be checked, as with the display on the secondary
// monitor.
TEST(CommandRules, EnablingRulesAgainstTheScriptView)
{
    FakeScriptView view;
    struct Case {
        const char* what;
        int command;
        // Changes the default context or fake for one case. An empty {} in the table means the
        // defaults are the case.
        std::function<void(CommandContext&, FakeScriptView&)> set;
        bool enabled;
        // 1 is checked and 0 unchecked; -1 is expected for commands that carry no check mark at
        // all.
        int check;
    };
    // Neighbouring rows differ by one condition, so a pair shows which one decides. With current
    // at -1, previous is disabled on page 0 but enabled on page 1, because an earlier page is left
    // to go to. Output source 2 checks the logo and leaves black unchecked. Dual screen needs
    // monitorCount 2, and is checked once displayMode is 2. A new command should get a row for
    // each side of its rule.
    const Case cases[] = {
        {"close without view", ID_FILE_CLOSE, [](CommandContext& c, FakeScriptView&) { c.scriptView = nullptr; }, false, -1},
        {"close with view", ID_FILE_CLOSE, {}, true, -1},
        {"next in empty script", ID_PLAY_NEXT, [](CommandContext&, FakeScriptView& v) { v.cues = 0; }, false, -1},
        {"previous before the first cue", ID_PLAY_PREVIOUS,
         [](CommandContext&, FakeScriptView& v) { v.current = -1; v.page = 0; }, false, -1},
        {"previous on a later page", ID_PLAY_PREVIOUS,
         [](CommandContext&, FakeScriptView& v) { v.current = -1; v.page = 1; }, true, -1},
        {"selected needs bit 1", ID_PLAY_SELECTED, [](CommandContext&, FakeScriptView& v) { v.selection = 0x04; }, false, -1},
        {"selected", ID_PLAY_SELECTED, [](CommandContext&, FakeScriptView& v) { v.selection = 0x05; }, true, -1},
        {"selected, focused cue cannot fire", ID_PLAY_SELECTED,
         [](CommandContext&, FakeScriptView& v) { v.selection = 0x05; v.canFire = false; }, false, -1},
        {"convert BG while the cue box shows", ID_CONVERT_BG_GRAPHIC,
         [](CommandContext& c, FakeScriptView&) { c.cueBoxVisible = true; }, false, -1},
        {"convert BG", ID_CONVERT_BG_GRAPHIC, {}, true, -1},
        {"convert BG in a locked script", ID_CONVERT_BG_VIDEO,
         [](CommandContext&, FakeScriptView& v) { v.locked = true; }, false, -1},
        {"text to library, library locked", ID_TEXT_TO_SONG_LIBRARY, {}, false, -1},
        {"text to library", ID_TEXT_TO_SONG_LIBRARY,
         [](CommandContext& c, FakeScriptView&) { c.songLibraryWritable = true; }, true, -1},
        {"song import, library closed", ID_IMPORT_SONG_FILES, {}, false, -1},
        {"song import", ID_IMPORT_SONG_FILES, [](CommandContext& c, FakeScriptView&) { c.songLibraryWritable = true; },
         true, -1},
        {"select cues without rows", 40160, [](CommandContext&, FakeScriptView& v) { v.rows = 0; }, false, -1},
        {"logo checked while shown", ID_PLAY_LOGO, [](CommandContext& c, FakeScriptView&) { c.outputSource = 2; }, true, 1},
        {"black unchecked then", ID_PLAY_BLACK, [](CommandContext& c, FakeScriptView&) { c.outputSource = 2; }, true, 0},
        {"single screen in overlay", ID_SINGLE_SCREEN, [](CommandContext& c, FakeScriptView&) { c.displayMode = 1; }, true, 1},
        {"dual with one monitor", ID_DUAL_SCREEN, {}, false, 0},
        {"dual with two", ID_DUAL_SCREEN,
         [](CommandContext& c, FakeScriptView&) { c.monitorCount = 2; c.displayMode = 2; }, true, 1},
        {"overlay in dual", ID_OVERLAY_DISPLAY, [](CommandContext& c, FakeScriptView&) { c.displayMode = 2; }, false, 0},
        {"display on primary while on the secondary", ID_DISPLAY_ON_PRIMARY,
         [](CommandContext& c, FakeScriptView&) { c.monitorCount = 2; c.role2Exists = true; }, true, 0},
        {"display on secondary then", ID_DISPLAY_ON_SECONDARY,
         [](CommandContext& c, FakeScriptView&) { c.monitorCount = 2; c.role2Exists = true; }, false, 1},
        {"playback radio", ID_PLAYBACK_SLIDE_SHOW, [](CommandContext& c, FakeScriptView&) { c.playbackMode = 5; }, true, 1},
        {"playback without view", ID_PLAYBACK_AUTO, [](CommandContext& c, FakeScriptView&) { c.scriptView = nullptr; }, false, 0},
        {"editor not configured", 40178, {}, false, -1},
        {"help without book", ID_HELP, {}, false, -1},
        {"help with the book", ID_HELP, [](CommandContext& c, FakeScriptView&) { c.helpAvailable = true; }, true, -1},
        {"help topics without book", ID_HELP_FINDER, {}, false, -1},
        {"help topics with the book", ID_HELP_FINDER,
         [](CommandContext& c, FakeScriptView&) { c.helpAvailable = true; }, true, -1},
        {"keyed decks' help without book", ID_KEYED_MESSAGES_HELP, {}, false, -1},
        {"keyed decks' help", ID_KEYED_MESSAGES_HELP,
         [](CommandContext& c, FakeScriptView&) { c.helpAvailable = true; }, true, -1},
        {"settings until its dialog", ID_SETTINGS, {}, false, -1},
        {"media play with nothing selected", ID_MEDIA_PLAY, {}, false, -1},
    };
    for (const Case& c : cases) {
        // A new fake and context for each row keep one case's changes out of the next.
        FakeScriptView fake;
        CommandContext context;
        // Must come before the set function, because some rows clear this pointer to test the
        // state with no script open.
        context.scriptView = &fake;
        // Calling an empty std::function would throw, so rows with {} skip the change.
        if (c.set)
            c.set(context, fake);
        const CommandUi ui = GetCommandUi(c.command, context);
        EXPECT_EQ(ui.enabled, c.enabled) << c.what;
        EXPECT_EQ(ui.check, c.check) << c.what;
    }
}

// One key press with the state it arrives in and the expected answer. The rows form a sequence, as
// ms is compared with earlier presses.
struct Press {
    int key;
    bool ctrl, shift;
    int mode, set, ms;   // playback mode, remote set, milliseconds since the start
    CFunctionKeyTranslator::Result result;
    // The id to be posted, or 0 when the press is swallowed or not handled.
    int command;
};

TEST(FunctionKeys, KeysRemoteSetsAndTheInterval)
{
    using R = CFunctionKeyTranslator::Result;
    // With the 500 ms interval, Right posts at 1000 and is swallowed at 1200, only 200 ms later.
    // At 1500 it posts again: exactly 500 ms is enough, and the swallowed press did not restart
    // the count, or only 300 ms would have passed. Left posts at 1250 because each direction keeps
    // its own time. Both F9 rows post at time 0, so the interval does not hold back that key. N
    // works in set 2 but not in set 3.
    const Press presses[] = {
        {WXK_F9, false, false, 0, 0, 0, R::Posted, ID_PLAY_PREVIOUS},
        {WXK_F9, false, false, 5, 3, 0, R::Posted, ID_PLAY_PREVIOUS},
        {WXK_F5, false, false, 2, 0, 0, R::Posted, ID_PLAY_LOGO_KEY},
        {WXK_F1, false, false, 0, 0, 0, R::Posted, ID_HELP},
        {WXK_F12, false, false, 0, 0, 0, R::Posted, ID_F12_COMMAND},
        {'O', true, true, 0, 0, 0, R::Posted, ID_OVERLAY_DISPLAY},
        {WXK_NUMPAD_DIVIDE, true, true, 0, 0, 0, R::Posted, ID_OVERLAY_DISPLAY},
        {'O', true, false, 0, 0, 0, R::NotHandled, 0},
        {WXK_RIGHT, false, false, 0, 3, 0, R::NotHandled, 0},           // not in mouse mode
        {WXK_RIGHT, false, false, 5, 3, 1000, R::Posted, ID_PLAY_NEXT},
        {WXK_RIGHT, false, false, 5, 3, 1200, R::Swallowed, 0},          // inside the interval
        {WXK_LEFT, false, false, 5, 3, 1250, R::Posted, ID_PLAY_PREVIOUS},   // its own time
        {WXK_RIGHT, false, false, 5, 3, 1500, R::Posted, ID_PLAY_NEXT},
        {'B', false, false, 5, 2, 3000, R::Posted, ID_PLAY_PREVIOUS},
        {'N', false, false, 5, 2, 3000, R::Posted, ID_PLAY_NEXT},
        {'N', false, false, 5, 3, 4000, R::NotHandled, 0},
        {WXK_PAGEDOWN, false, false, 5, 0, 5000, R::Posted, ID_PLAY_NEXT},
        {WXK_DOWN, false, false, 5, 7, 6000, R::NotHandled, 0},          // a set outside 0-3: no remote keys
        {WXK_DOWN, false, false, 5, -1, 6000, R::NotHandled, 0},
    };
    // Shared by all rows, because it remembers when the last press was accepted. A new translator
    // for each row would have nothing to compare with and would swallow no press.
    CFunctionKeyTranslator translator;
    const Clock::time_point start = Clock::now();
    for (const Press& p : presses) {
        KeyInput key;
        key.keyCode = p.key;
        key.ctrl = p.ctrl;
        key.shift = p.shift;
        // Starts at a value no row expects, so the 0 in unhandled and swallowed rows proves that
        // Translate writes the command itself.
        int command = -1;
        const R result = translator.Translate(key, p.mode, p.set, 500, start + std::chrono::milliseconds(p.ms), command);
        EXPECT_EQ(result, p.result) << p.key << " at " << p.ms;
        EXPECT_EQ(command, p.command) << p.key << " at " << p.ms;
    }
    KeyInput up;
    up.keyCode = WXK_F9;
    // F9 posts in the table when pressed, so the release alone is what makes this call unhandled.
    up.keyDown = false;
    int command = 0;
    EXPECT_EQ(translator.Translate(up, 0, 0, 500, start, command), R::NotHandled);
}

// Follows the request bits through a full cycle. Bits 1 and 4 are reasons to hold the key, while 8
// is a switch that lets go of it for a while without forgetting those reasons.
TEST(EscapeHotKey, RequestsAndTheTemporaryRelease)
{
    // Declared before hotKey, so it is destroyed after it; the lambda keeps a reference to this
    // vector.
    std::vector<bool> grabs;
    CEscapeHotKeyRequests hotKey;
    hotKey.SetGrab([&](bool grab) {
        grabs.push_back(grab);
        return true;
    });
    hotKey.EnableEscapeHotKey(false, 8);   // nothing pending: nothing happens
    // The switch alone is no reason to grab, so the key stays free while no request is pending.
    hotKey.EnableEscapeHotKey(true, 8);
    EXPECT_TRUE(grabs.empty());
    hotKey.EnableEscapeHotKey(true, 1);
    hotKey.EnableEscapeHotKey(true, 4);   // already grabbed
    EXPECT_EQ(grabs, (std::vector<bool>{true}));
    hotKey.EnableEscapeHotKey(false, 8);
    EXPECT_FALSE(hotKey.IsRegistered());
    // 5 is 1 + 4: the temporary release freed the key but kept both requests, which is what lets
    // the next call grab it again.
    EXPECT_EQ(hotKey.GetRequests(), 5u);
    hotKey.EnableEscapeHotKey(true, 8);   // comes back
    EXPECT_TRUE(hotKey.IsRegistered());
    hotKey.EnableEscapeHotKey(false, 2);  // not pending
    // Drops bit 1 and leaves 4, so the key stays held until that last request goes two lines
    // below.
    hotKey.ReleaseOverlayRequest();
    EXPECT_TRUE(hotKey.IsRegistered());
    hotKey.EnableEscapeHotKey(false, 4);
    EXPECT_FALSE(hotKey.IsRegistered());
    // Four changes came out of nine calls: the callback runs only when the key really passes from
    // free to grabbed or back.
    EXPECT_EQ(grabs, (std::vector<bool>{true, false, true, false}));
}

// Sends keys through FilterAppKey and changes parts between the calls, so the steps depend on
// their order. True means the filter took the key; false leaves it to the window.
TEST(KeyFilter, OverlayKeysAndMouseMode)
{
    FakeScriptView view;
    std::vector<std::string> log;
    KeyFilterParts parts;
    parts.scriptView = &view;
    // Mode 1 is the overlay, where Space, Return and Escape control the show.
    parts.displayMode = 1;
    parts.remoteSet = 3;
    parts.postCommand = [&](int id) { log.push_back("post " + std::to_string(id)); };
    parts.leavePlaybackMode = [&] { log.push_back("leave playback"); };
    parts.setDisplayMode = [&](int mode) { log.push_back("display " + std::to_string(mode)); };
    parts.enableOverlayPane = [&](bool on) { log.push_back(on ? "pane on" : "pane off"); };
    CFunctionKeyTranslator translator;
    const auto now = Clock::now();
    const auto key = [](int code, bool down = true, bool shift = false) {
        KeyInput k;
        k.keyCode = code;
        k.keyDown = down;
        k.shift = shift;
        return k;
    };

    EXPECT_TRUE(FilterAppKey(key(WXK_SPACE), false, parts, translator, now));
    EXPECT_TRUE(FilterAppKey(key(WXK_SPACE, true, true), false, parts, translator, now));
    // Return acts on release, so the press in the next line is left alone and "selected" is logged
    // once.
    EXPECT_TRUE(FilterAppKey(key(WXK_RETURN, false), false, parts, translator, now));
    EXPECT_FALSE(FilterAppKey(key(WXK_RETURN, true), false, parts, translator, now));
    EXPECT_EQ(view.log, (std::vector<std::string>{"next", "relative -1", "selected"}));

    EXPECT_TRUE(FilterAppKey(key(WXK_ESCAPE), false, parts, translator, now));
    // The pane is switched off before the display mode changes and on again after it, and the log
    // holds that order.
    EXPECT_EQ(log, (std::vector<std::string>{"pane off", "display 0", "pane on"}));

    log.clear();
    // In mode 5 Escape leaves playback and keeps the display mode. The hook only logs, so
    // playbackMode stays 5 for the steps that follow.
    parts.playbackMode = 5;
    EXPECT_TRUE(FilterAppKey(key(WXK_ESCAPE), false, parts, translator, now));
    EXPECT_EQ(log, (std::vector<std::string>{"pane off", "leave playback", "pane on"}));
    // The hot key's Escape in mouse mode goes to the script view instead.
    log.clear();
    // The second argument marks the hot key, so an empty KeyInput is enough. 27 is the code of
    // Escape, passed on as a typed key.
    EXPECT_TRUE(FilterAppKey(KeyInput{}, true, parts, translator, now));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.log.back(), "typeahead 27");
    // The remote keys of the set reach the translator first.
    EXPECT_TRUE(FilterAppKey(key(WXK_RIGHT), false, parts, translator, now));
    EXPECT_EQ(log, (std::vector<std::string>{"post " + std::to_string(ID_PLAY_NEXT)}));

    // Outside the overlay Space is the window's own key.
    parts.displayMode = 0;
    // Both modes go back to 0, so neither the overlay rule nor the mouse-mode rule can claim the
    // keys.
    parts.playbackMode = 0;
    EXPECT_FALSE(FilterAppKey(key(WXK_SPACE), false, parts, translator, now));
    EXPECT_FALSE(FilterAppKey(key(WXK_ESCAPE), false, parts, translator, now));
}

// Switches the playback mode through menu commands and checks the stored value, the controls that
// follow it and the mouse capture, which is taken for mode 5 and released for the others.
TEST(CommandHandlers, PlaybackModesFromTheMenu)
{
    FakeScriptView view;
    int mode = 0, autoScroll = 0, fullView = 1;
    std::vector<std::string> log;
    // The three variables are held by reference: the commands write the new mode into them, and
    // the test reads it from there.
    CAppCommands commands(mode, autoScroll, fullView);
    IScriptViewCommands* current = &view;
    // The view is asked for through the lambda, so setting current to null later acts like closing
    // the script without building the commands anew.
    commands.Hooks().scriptView = [&] { return current; };
    commands.Hooks().selectPlaybackCombo = [&](int m) { log.push_back("combo " + std::to_string(m)); };
    commands.Hooks().playBoxSelectSource = [&](int m) { log.push_back("play box " + std::to_string(m)); };

    commands.Execute(ID_PLAYBACK_AUTO);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"combo 2"}));
    EXPECT_EQ(view.log, (std::vector<std::string>{"release"}));
    commands.Execute(ID_PLAYBACK_AUTO);   // unchanged: nothing again
    EXPECT_EQ(log.size(), 1u);

    commands.Execute(ID_PLAYBACK_SLIDE_SHOW);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(view.log.back(), "capture");
    commands.Execute(ID_PLAYBACK_NORMAL);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(log.back(), "play box 0");
    EXPECT_EQ(view.log.back(), "release");

    // Without a script view the mode is still stored, nothing else happens.
    current = nullptr;
    log.clear();
    commands.Execute(ID_PLAYBACK_LOOP);
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(log.empty());
    // These commands need a script view, and must return quietly when the hook gives null.
    commands.Execute(ID_PLAY_NEXT);
    commands.Execute(40160);
    commands.Execute(ID_CHECK_MEDIA_FILES);
    // Auto scroll is a plain switch, so it turns from 0 to 1 even with no view.
    commands.Execute(ID_AUTO_SCROLL);
    EXPECT_EQ(autoScroll, 1);
}

// Each change of display mode must first stop what is playing, so "stop all" comes before every
// "display" entry in the log.
TEST(CommandHandlers, DisplayModesStopEverythingFirst)
{
    int mode = 0, autoScroll = 0, fullView = 0, display = 0;
    std::vector<std::string> log;
    CAppCommands commands(mode, autoScroll, fullView);
    commands.Hooks().displayMode = [&] { return display; };
    commands.Hooks().stopAll = [&] { log.push_back("stop all"); };
    commands.Hooks().setDisplayMode = [&](int m) {
        // Storing the mode matters: the next command asks for it through the displayMode hook, and
        // the second overlay command turns the overlay off only because it reads 1 here.
        display = m;
        log.push_back("display " + std::to_string(m));
    };
    commands.Execute(ID_OVERLAY_DISPLAY);
    commands.Execute(ID_OVERLAY_DISPLAY);
    commands.Execute(ID_DUAL_SCREEN);
    commands.Execute(ID_SINGLE_SCREEN);
    // Overlay goes 0 to 1, overlay again goes back to 0, dual goes to 2 and single returns to 0.
    EXPECT_EQ(log, (std::vector<std::string>{"stop all", "display 1", "stop all", "display 0", "stop all", "display 2",
                                             "stop all", "display 0"}));
    // Stop All, panic and viewer commands whose parts are missing do nothing.
    commands.Hooks() = {};
    commands.Execute(ID_STOP_ALL);
    commands.Execute(ID_PLAY_LOGO);
    commands.Execute(40300);
    // The setting is multiplied by 100, so 30 becomes 3000 and 20 becomes 2000. The first number
    // belongs to fade and play, the second to fade and stop.
    EXPECT_EQ(FadeTimeForCommand(ID_FADE_PLAY, 30, 20), 3000);
    EXPECT_EQ(FadeTimeForCommand(ID_FADE_STOP, 30, 20), 2000);
}

// Maps the start page's result to an outcome: some codes do nothing, one opens a path, and the
// last two rows post the result itself as a command.
TEST(CommandHandlers, StartPageAnswers)
{
    struct Case {
        int result;
        StartPageOutcome::Action action;
        // Only the row that opens a path expects a flag here; 0 elsewhere checks that the outcome
        // leaves the field clear.
        int openFlags;
        int command;
    };
    const Case cases[] = {
        {1, StartPageOutcome::Nothing, 0, 0},
        {2, StartPageOutcome::Nothing, 0, 0},
        {8, StartPageOutcome::Nothing, 0, 0},
        // The chosen script opens, and a new one stands in when it cannot.
        {57616, StartPageOutcome::OpenPath, 1, 0},
        {57600, StartPageOutcome::PostCommand, 0, 57600},
        {ID_RESOURCE_MANAGER, StartPageOutcome::PostCommand, 0, ID_RESOURCE_MANAGER},
    };
    for (const Case& c : cases) {
        // Adds the result code to a failure message, since the expectations below do not name the
        // case.
        SCOPED_TRACE(c.result);
        const StartPageOutcome outcome = GetStartPageOutcome(c.result);
        EXPECT_EQ(outcome.action, c.action);
        EXPECT_EQ(outcome.openFlags, c.openFlags);
        EXPECT_EQ(outcome.command, c.command);
    }
}

} // namespace
