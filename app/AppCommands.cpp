/*
 * Decides for a command id whether it is enabled and checked, carries the command out, and turns
 * key presses into command ids. State flows one way: GatherContext copies the current state into a
 * CommandContext, and GetCommandUi answers from that copy alone. Keys go through FilterAppKey,
 * which takes the remote's keys and the overlay's keys and posts commands or calls the script view
 * directly; Execute then maps an id to a call on the script view or on a hook. Playback mode, auto
 * scroll and full view are ints held by reference, so a change made here is seen at once by their
 * owner. Execute does not ask GetCommandUi again, so a caller that wants the rules respected has
 * to ask first.
 */
#include "app/AppCommands.h"

#include "app/Startup.h"

#include <wx/defs.h>

#include <algorithm>

namespace {

template <size_t N>
bool In(int id, const int (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// For commands without a check mark: -1 tells the toolkit to leave the mark as it is, whereas 0
// would clear it.
CommandUi Enabled(bool enabled)
{
    return {enabled, -1};
}

// Mark and enabling are independent, so an entry can be greyed and still show its mark.
CommandUi Checked(bool checked, bool enabled = true)
{
    return {enabled, checked ? 1 : 0};
}

// Media transport of the layer selected in the "Now Playing" list.
CommandUi MediaTransportUi(int id, const IMediaLayerState* layer)
{
    // Nothing is selected in the list, so all six transport commands are off.
    if (!layer)
        return Enabled(false);
    // Strictly greater: a layer resting exactly on its start mark counts as not started, and there
    // is nothing to stop.
    const bool pastStart = layer->GetMediaPosition() > layer->GetStartMark();
    // The plain commands are settled before the audio test below, so they work for a layer without
    // loaded audio. The fade ids match no case here and fall through to that test.
    switch (id) {
    case ID_MEDIA_PLAY: return Enabled(layer->IsFinished(false));
    case ID_MEDIA_PAUSE: return Enabled(layer->IsPlaying() && !layer->IsAudioFadeRunning(false));
    case ID_MEDIA_STOP:
        return Enabled(layer->IsLiveCapture() || (pastStart && !layer->IsAudioFadeRunning(false)));
    default: break;
    }
    // A fade needs loaded audio. This comes before the live capture rule, so even a live layer
    // gets no Fade Stop without it.
    if (!layer->IsAudioLoaded())
        return Enabled(false);
    switch (id) {
    case ID_FADE_PLAY: return Enabled(layer->IsFinished(true));
    case ID_FADE_PAUSE: return Enabled(layer->IsPlaying() && !layer->IsAudioFadeRunning(true));
    // Stricter than plain Stop: a layer past its start mark must also be playing. A paused layer
    // at 5000 with its start mark at 1000 can be stopped but not faded out. Live capture passes
    // regardless of position.
    case ID_FADE_STOP:
        return Enabled(layer->IsLiveCapture() ||
                       (pastStart && !layer->IsAudioFadeRunning(true) && layer->IsPlaying()));
    default: return Enabled(false);
    }
}

} // namespace

// The switch answers first, then the two id groups, then the default. The view may be null, so
// each rule tests it before calling it; a new rule must do the same.
CommandUi GetCommandUi(int id, const CommandContext& c)
{
    const IScriptViewCommands* view = c.scriptView;
    switch (id) {
    case ID_FILE_CLOSE:
    case ID_SCRIPT_PROPERTIES:
    case ID_CHECK_MEDIA_FILES: return Enabled(view != nullptr);
    case ID_SETTINGS: return Enabled(c.settingsAvailable);
    case ID_HELP:
    case ID_HELP_FINDER:
    case ID_KEYED_MESSAGES_HELP: return Enabled(c.helpAvailable);
    case ID_DISPLAY_PROPERTIES: return Enabled(c.displaySettingsAvailable);
    case ID_PLAY_LOGO:
    case ID_PLAY_LOGO_KEY: return Checked(c.outputSource == 2);
    case ID_PLAY_BLACK:
    case ID_PLAY_BLACK_KEY: return Checked(c.outputSource == 1);
    case ID_PLAY_BARS:
    case ID_PLAY_BARS_KEY: return Checked(c.outputSource == 3);
    case ID_PLAY_NEXT: return Enabled(view && view->GetCueCount() > 0);
    // Off only when there is neither a current cue nor an earlier page. Cue -1 with page 0 is off;
    // cue -1 with page 1 is on, and so is cue 0 with page 0.
    case ID_PLAY_PREVIOUS:
        return Enabled(view && !(view->GetCurrentCueIndex() < 0 && view->GetCurrentPageIndex() < 1));
    case ID_PLAY_SELECTED: {
        // The state needs the lowest bit and at least one of the bits in 0x3C. State 0x05 passes
        // both masks (1 and 4); 0x01 and 0x03 fail the second. A missing view reads as 0.
        const unsigned state = view ? view->GetSelectionState() : 0;
        return Enabled(view && (state & 1) && (state & 0x3C) && view->CanFireFocusedCue());
    }
    case ID_MEDIA_PLAY:
    case ID_MEDIA_PAUSE:
    case ID_MEDIA_STOP:
    case ID_FADE_PLAY:
    case ID_FADE_PAUSE:
    case ID_FADE_STOP: return MediaTransportUi(id, c.nowPlaying);
    // The overlay, mode 1, also runs on a single screen, so in that mode this entry and the
    // overlay entry are both checked.
    case ID_SINGLE_SCREEN: return Checked(c.displayMode == 0 || c.displayMode == 1);
    // The mark follows the mode and the enabling follows the monitors: if a monitor goes away in
    // mode 2, the entry turns grey but keeps its mark.
    case ID_DUAL_SCREEN: return Checked(c.displayMode == 2, c.monitorCount > 1);
    case ID_TRIPLE_SCREEN: return Checked(c.displayMode == 3, c.monitorCount > 2);
    // The overlay can be switched on only from single screen; in modes 2 and 3 the entry is grey.
    case ID_OVERLAY_DISPLAY: return Checked(c.displayMode == 1, c.displayMode == 0 || c.displayMode == 1);
    case ID_DISPLAY_ON_PRIMARY:
    case ID_DISPLAY_ON_SECONDARY: {
        if (c.monitorCount <= 1)
            return Enabled(false);
        // The entry that would change something is enabled and unchecked; the one describing the
        // present state is grey and checked. With role 2 on a monitor that is not primary, "on
        // primary" is enabled and "on secondary" is checked.
        const bool onSecondaryNow = c.role2Exists && !c.role2IsPrimary;
        const bool enabled = id == ID_DISPLAY_ON_PRIMARY ? onSecondaryNow : (c.role2Exists && c.role2IsPrimary);
        return Checked(!enabled, enabled);
    }
    case ID_AUTO_SCROLL: return Checked(c.autoScroll);
    case ID_PLAYBACK_NORMAL:
    case ID_PLAYBACK_MANUAL:
    case ID_PLAYBACK_AUTO:
    case ID_PLAYBACK_LOOP:
    case ID_PLAYBACK_SHUFFLE:
    case ID_PLAYBACK_SLIDE_SHOW: {
        // The first five ids are consecutive, so the mode is the distance from Normal: Shuffle is
        // 40068 - 40064 = 4. Slide Show is 40070, which would give 6, so its mode 5 is written
        // out.
        const int mode = id == ID_PLAYBACK_SLIDE_SHOW ? 5 : id - ID_PLAYBACK_NORMAL;
        return Checked(c.playbackMode == mode, view != nullptr);
    }
    case ID_FULL_SCRIPT: return Checked(c.fullView);
    case ID_COMPACT_SCRIPT: return Checked(!c.fullView);
    case ID_CONVERT_BG_GRAPHIC:
    case ID_CONVERT_BG_VIDEO:
    case ID_CONVERT_BG_ANIMATION: {
        const int type = id == ID_CONVERT_BG_GRAPHIC ? 2 : id == ID_CONVERT_BG_VIDEO ? 3 : 8;
        return Enabled(view && !view->IsScriptLocked() && view->CueArrayHasMediaCueInUse(type) && !c.cueBoxVisible);
    }
    case ID_CONVERT_FG_BIBLE:
    case ID_CONVERT_FG_TEXT: return Enabled(view && view->SelectionHasPictureMediaCue() && !c.cueBoxVisible);
    case ID_EXPORT_TEXT_RTF: return Enabled(view && view->SelectionHasTextItem() && !c.cueBoxVisible);
    case ID_TEXT_TO_SONG_LIBRARY: return Enabled(view && c.songLibraryWritable && view->SelectionIsOnlyTextCues());
    case ID_EXPORT_CUE_GRAPHIC: return Enabled(view && view->SelectionHasPictureContent() && !c.cueBoxVisible);
    // Works without a script view; only an open script that is locked blocks it.
    case ID_IMPORT_SLIDES: return Enabled(c.powerPointInstalled && !(view && view->IsScriptLocked()));
    case ID_IMPORT_SONG_FILES: return Enabled(c.songLibraryWritable);
    case ID_APPLY_FADES: return Checked(c.hasCurrentViewer && c.viewerAppliesFades, c.hasCurrentViewer);
    default: break;
    }
    // These ids are scattered between those of other commands, so they are looked up in the table
    // and not tested as a range.
    if (In(id, kSelectCuesCommands))
        return Enabled(view && view->HasRows());
    // Eight editor commands, both ends included. GetAppCommandIds adds the same range to the
    // table, so the two must change together. Without an editorConfigured function they are off.
    if (id >= 40178 && id <= 40185)
        return Enabled(c.editorConfigured && c.editorConfigured(id));
    // An id without a rule, such as ID_STOP_ALL, ends here enabled with its mark untouched. A new
    // command that can be unavailable therefore needs its own case above.
    return {};
}

// The list is built on the first call and kept for the life of the program, so the reference stays
// valid. Having a rule in GetCommandUi does not put an id here: ID_FILE_CLOSE and ID_APPLY_FADES
// have rules but are not listed.
const std::vector<int>& GetAppCommandIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> list{ID_APP_ABOUT,
                              ID_FILE_PRINT_SETUP,
                              ID_HELP,
                              ID_HELP_FINDER,
                              ID_KEYED_MESSAGES_HELP,
                              ID_SCRIPT_PROPERTIES,
                              ID_CHECK_MEDIA_FILES,
                              ID_PACKER,
                              ID_SETTINGS,
                              ID_SETUP_ASSISTANT,
                              ID_RESOURCE_MANAGER,
                              ID_START_PAGE,
                              ID_RECONCILE,
                              ID_TUTORIALS,
                              ID_ONLINE_SUPPORT,
                              ID_GET_NEW_MEDIA,
                              ID_CHECK_FOR_UPDATES,
                              ID_MEDIA_STORE,
                              ID_CUSTOMIZE,
                              ID_CUSTOMIZE_BARS,
                              ID_PLAY_LOGO,
                              ID_PLAY_BLACK,
                              ID_PLAY_BARS,
                              ID_PLAY_LOGO_KEY,
                              ID_PLAY_BLACK_KEY,
                              ID_PLAY_BARS_KEY,
                              ID_STOP_ALL,
                              ID_PLAY_NEXT,
                              ID_PLAY_PREVIOUS,
                              ID_PLAY_SELECTED,
                              ID_PLAY_TEXT,
                              ID_MEDIA_PLAY,
                              ID_MEDIA_PAUSE,
                              ID_MEDIA_STOP,
                              ID_FADE_PLAY,
                              ID_FADE_PAUSE,
                              ID_FADE_STOP,
                              ID_SINGLE_SCREEN,
                              ID_DUAL_SCREEN,
                              ID_TRIPLE_SCREEN,
                              ID_OVERLAY_DISPLAY,
                              ID_DISPLAY_ON_PRIMARY,
                              ID_DISPLAY_ON_SECONDARY,
                              ID_DISPLAY_PROPERTIES,
                              ID_AUTO_SCROLL,
                              ID_PLAYBACK_NORMAL,
                              ID_PLAYBACK_MANUAL,
                              ID_PLAYBACK_AUTO,
                              ID_PLAYBACK_LOOP,
                              ID_PLAYBACK_SHUFFLE,
                              ID_PLAYBACK_SLIDE_SHOW,
                              ID_FULL_SCRIPT,
                              ID_COMPACT_SCRIPT,
                              ID_COLLAPSE_ALL,
                              ID_EXPAND_ALL,
                              ID_CONVERT_BG_GRAPHIC,
                              ID_CONVERT_BG_VIDEO,
                              ID_CONVERT_BG_ANIMATION,
                              ID_CONVERT_FG_BIBLE,
                              ID_CONVERT_FG_TEXT,
                              ID_EXPORT_TEXT_RTF,
                              ID_TEXT_TO_SONG_LIBRARY,
                              ID_EXPORT_CUE_GRAPHIC,
                              ID_IMPORT_SLIDES,
                              ID_IMPORT_SONG_FILES,
                              ID_F12_COMMAND};
        for (int id = 40178; id <= 40185; ++id)
            list.push_back(id);
        list.insert(list.end(), std::begin(kSelectCuesCommands), std::end(kSelectCuesCommands));
        list.insert(list.end(), std::begin(kBuiltInEditCommands), std::end(kBuiltInEditCommands));
        return list;
    }();
    return ids;
}

StartPageOutcome GetStartPageOutcome(int result)
{
    // Starts as Nothing with zero flags and command, which is what the OK, Cancel and closed
    // answers return unchanged.
    StartPageOutcome outcome;
    switch (result) {
    case START_PAGE_OK:
    case START_PAGE_CANCEL:
    case START_PAGE_CLOSED: break;
    // The outcome carries no path; the caller has to know which one the page chose.
    case ID_FILE_MRU_FILE1:
        outcome.action = StartPageOutcome::OpenPath;
        outcome.openFlags = OPEN_NEW_ON_FAILURE;
        break;
    default:
        outcome.action = StartPageOutcome::PostCommand;
        outcome.command = result;
        break;
    }
    return outcome;
}

// ---------------------------------------------------------------- keys

bool GetRemoteKeys(int set, int& previous, int& next)
{
    // One row per set, previous key first. The letters are capitals because the toolkit reports
    // letter keys in key-down events that way, whatever the Shift state.
    static constexpr int kKeys[4][2] = {
        {WXK_PAGEUP, WXK_PAGEDOWN}, {WXK_UP, WXK_DOWN}, {'B', 'N'}, {WXK_LEFT, WXK_RIGHT}};
    // On failure the two outputs are left untouched, so callers set them beforehand.
    if (set < 0 || set > 3)
        return false;
    previous = kKeys[set][0];
    next = kKeys[set][1];
    return true;
}

// Limits how often a remote key acts. The interval runs from the last accepted press, not from a
// refused one: with 500 ms, presses at 0, 300 and 600 ms give accepted, refused, accepted. The
// seen flag lets the first press through without comparing it to an unset time.
bool CFunctionKeyTranslator::Accept(Clock::time_point& last, bool& seen, Clock::time_point now, int intervalMs)
{
    if (seen && now - last < std::chrono::milliseconds(intervalMs))
        return false;
    last = now;
    seen = true;
    return true;
}

// Posted comes with a command; Swallowed means the key was a remote key pressed too soon, so
// command stays 0 but the key must not travel on; NotHandled leaves the key to others. Key
// releases are never handled.
CFunctionKeyTranslator::Result CFunctionKeyTranslator::Translate(const KeyInput& key, int playbackMode,
                                                                 int remoteSet, int intervalMs, Clock::time_point now,
                                                                 int& command)
{
    command = 0;
    if (!key.keyDown)
        return Result::NotHandled;
    int previous = 0;
    int next = 0;
    // False unless the mode is 5 and the set exists. The comparisons below test it first, because
    // otherwise previous and next are still 0 and would match a key code of 0.
    const bool remote = playbackMode == 5 && GetRemoteKeys(remoteSet, previous, next);
    const auto remoteKey = [&](bool accepted, int id) {
        if (!accepted)
            return Result::Swallowed;
        command = id;
        return Result::Posted;
    };
    // Function keys are not subject to the interval: every key-down event yields a command,
    // repeats of a held key included.
    switch (key.keyCode) {
    case WXK_F1: command = ID_HELP; return Result::Posted;
    case WXK_F2: command = ID_PLAY_TEXT; return Result::Posted;
    case WXK_F5: command = ID_PLAY_LOGO_KEY; return Result::Posted;
    case WXK_F6: command = ID_PLAY_BLACK_KEY; return Result::Posted;
    case WXK_F7: command = ID_PLAY_BARS_KEY; return Result::Posted;
    case WXK_F8: command = ID_STOP_ALL; return Result::Posted;
    case WXK_F9: command = ID_PLAY_PREVIOUS; return Result::Posted;
    default: break;
    }
    // Previous and next keep separate times, so going back right after going forward is not
    // delayed.
    if (remote && key.keyCode == previous)
        return remoteKey(Accept(m_lastPrevious, m_seenPrevious, now, intervalMs), ID_PLAY_PREVIOUS);
    if (key.keyCode == WXK_F10) {
        command = ID_PLAY_NEXT;
        return Result::Posted;
    }
    if (remote && key.keyCode == next)
        return remoteKey(Accept(m_lastNext, m_seenNext, now, intervalMs), ID_PLAY_NEXT);
    if (key.keyCode == WXK_F11) {
        command = ID_PLAY_SELECTED;
        return Result::Posted;
    }
    if (key.keyCode == WXK_F12) {
        command = ID_F12_COMMAND;
        return Result::Posted;
    }
    if (key.ctrl && key.shift && (key.keyCode == 'O' || key.keyCode == WXK_NUMPAD_DIVIDE)) {
        command = ID_OVERLAY_DISPLAY;
        return Result::Posted;
    }
    return Result::NotHandled;
}

void CEscapeHotKeyRequests::Grab(bool grab)
{
    // Another program may hold the key; then the program goes on without it.
    const bool done = m_grab ? m_grab(grab) : true;
    // After a release this is false whatever the grab function answered; after a grab it is true
    // only on success. With no grab function installed, a grab counts as done.
    m_registered = grab && done;
}

// The key is grabbed for the first requester and released after the last. Requests 1 then 2 give
// the set 1, then 3, with one grab; dropping 1 leaves 2 and keeps the key, and dropping 2 empties
// the set and releases it. Bits are not counted: a requester that asks twice is gone after one
// release.
void CEscapeHotKeyRequests::EnableEscapeHotKey(bool enable, unsigned request)
{
    // Must come before the set is touched, or 8 would be stored as a requester of its own. With an
    // empty set nobody wants the key, so there is nothing to suspend or restore.
    if (request == 8) {
        // A temporary release and its return; the requests stay as they are.
        if (m_requests != 0)
            Grab(enable);
        return;
    }
    if (enable) {
        // Tested before the bit is added; afterwards the set would no longer be empty and the key
        // would not be grabbed.
        if (m_requests == 0)
            Grab(true);
        m_requests |= request;
        return;
    }
    // A release by someone who holds no request is ignored; otherwise, with an empty set, it would
    // release the key again.
    if ((m_requests & request) == 0)
        return;
    m_requests &= ~request;
    if (m_requests == 0)
        Grab(false);
}

void CEscapeHotKeyRequests::ReleaseOverlayRequest()
{
    // Has the same effect as EnableEscapeHotKey(false, 1), and does nothing when the overlay holds
    // no request.
    if (m_requests & 1u) {
        m_requests &= ~1u;
        if (m_requests == 0)
            Grab(false);
    }
}

// The steps run in order of priority: the remote's keys, the hot key's Escape in mouse mode,
// Escape out of the overlay, then Space and Enter in the overlay. A key that no step takes returns
// false and goes on to the windows.
bool FilterAppKey(const KeyInput& key, bool hotKeyEscape, const KeyFilterParts& parts,
                  CFunctionKeyTranslator& translator, CFunctionKeyTranslator::Clock::time_point now)
{
    const auto post = [&](int command) {
        if (parts.postCommand)
            parts.postCommand(command);
    };
    int previous = 0;
    int next = 0;
    // Only the set's two keys reach the translator from here; function keys pass through this
    // filter untouched.
    if (parts.playbackMode == 5 && key.keyDown && !hotKeyEscape && GetRemoteKeys(parts.remoteSet, previous, next) &&
        (key.keyCode == previous || key.keyCode == next)) {
        int command = 0;
        const auto result = translator.Translate(key, parts.playbackMode, parts.remoteSet, parts.intervalMs, now, command);
        if (result == CFunctionKeyTranslator::Result::Posted)
            post(command);
        // A swallowed press is taken too, so that a repeat arriving within the interval does not
        // reach a window as an ordinary arrow or letter.
        if (result != CFunctionKeyTranslator::Result::NotHandled)
            return true;
    }
    if (hotKeyEscape && parts.playbackMode == 5) {
        // In mouse mode the hot key's Escape goes to the script view's type-ahead.
        if (parts.scriptView)
            parts.scriptView->OnTypeAheadKey(27);
        // Taken even without a script view. As a result, the mouse mode branch below is reached
        // only by an ordinary Escape key press.
        return true;
    }
    const bool escape = hotKeyEscape || (key.keyDown && key.keyCode == WXK_ESCAPE);
    if (parts.displayMode == 1 && escape) {
        // The pane is disabled before the change and enabled again after it, whichever branch
        // runs; a new early return between the two would leave it disabled.
        if (parts.enableOverlayPane)
            parts.enableOverlayPane(false);
        // One Escape undoes one step: in mouse mode it leaves only that mode and the overlay
        // stays. An Escape arriving when the playback mode is no longer 5 then sets display mode
        // 0.
        if (parts.playbackMode == 5) {
            if (parts.leavePlaybackMode)
                parts.leavePlaybackMode();
        } else if (parts.setDisplayMode) {
            parts.setDisplayMode(0);
        }
        if (parts.enableOverlayPane)
            parts.enableOverlayPane(true);
        return true;
    }
    if (parts.displayMode == 1 && parts.scriptView) {
        // Space acts when pressed, with Shift stepping back one cue as ID_PLAY_PREVIOUS does.
        if (key.keyDown && key.keyCode == WXK_SPACE) {
            if (key.shift)
                parts.scriptView->FireRelativeCue(-1);
            else
                parts.scriptView->FireNextCue();
            return true;
        }
        // Enter acts on release, unlike Space. Its key-down is not taken and still travels on to
        // the windows.
        if (!key.keyDown && (key.keyCode == WXK_RETURN || key.keyCode == WXK_NUMPAD_ENTER)) {
            parts.scriptView->OnPlaySelected();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- handlers

namespace {
// Reads a hook, or gives the fallback when none is installed. The result type comes from the
// fallback alone, which is why the null layer pointer in GatherContext needs its cast.
template <class R, class F>
R Ask(const F& hook, R fallback)
{
    return hook ? hook() : fallback;
}
} // namespace

// Works on its own copy of the base and overwrites every field except editorConfigured,
// helpAvailable, displaySettingsAvailable and settingsAvailable, which the caller must have filled
// in. The view and layer pointers are borrowed, so the result is for immediate use and not for
// keeping.
CommandContext CAppCommands::GatherContext(CommandContext c) const
{
    c.scriptView = View();
    c.playbackMode = m_playbackMode;
    c.autoScroll = m_autoScroll != 0;
    c.fullView = m_fullView != 0;
    c.displayMode = Ask(m_hooks.displayMode, 0);
    // Assuming one monitor when the hook is missing keeps the dual, triple and role commands off.
    c.monitorCount = Ask(m_hooks.monitorCount, 1);
    c.role2Exists = Ask(m_hooks.role2Exists, false);
    c.role2IsPrimary = Ask(m_hooks.role2IsPrimary, false);
    c.outputSource = Ask(m_hooks.outputSource, 0);
    c.cueBoxVisible = Ask(m_hooks.cueBoxVisible, false);
    c.nowPlaying = Ask(m_hooks.nowPlaying, static_cast<const IMediaLayerState*>(nullptr));
    c.hasCurrentViewer = Ask(m_hooks.hasCurrentViewer, false);
    c.viewerAppliesFades = Ask(m_hooks.viewerAppliesFades, false);
    c.songLibraryWritable = Ask(m_hooks.songLibraryWritable, false);
    c.powerPointInstalled = Ask(m_hooks.powerPointInstalled, false);
    return c;
}

// An option of 15 tenths becomes 1500. Commands without a fade get 0, which the media transport
// takes as no fade time.
int FadeTimeForCommand(int commandId, int playFadeTenths, int stopFadeTenths)
{
    switch (commandId) {
    case ID_FADE_PLAY: return playFadeTenths * 100;
    case ID_FADE_PAUSE:
    case ID_FADE_STOP: return stopFadeTenths * 100;
    default: return 0;
    }
}

// Everything is stopped before the outputs are rearranged. This happens even when the requested
// mode is already the current one.
void CAppCommands::ChangeDisplayMode(int mode)
{
    if (m_hooks.stopAll)
        m_hooks.stopAll();
    if (m_hooks.setDisplayMode)
        m_hooks.setDisplayMode(mode);
}

// The mode is stored even without a script view, but the combo and the mouse capture are then left
// alone. The play box is not told here, unlike in LeavePlaybackMode and EnterMousePlaybackMode.
void CAppCommands::SetPlaybackMode(int mode)
{
    if (mode == m_playbackMode)
        return;
    // Stored before the combo is set, so a call coming back with the same mode would end at the
    // test above.
    m_playbackMode = mode;
    IScriptViewCommands* view = View();
    if (!view)
        return;
    // Modes 0 to 4 have an entry in the combo; mouse mode, 5, has none and captures the mouse
    // instead.
    if (mode <= 4) {
        if (m_hooks.selectPlaybackCombo)
            m_hooks.selectPlaybackCombo(mode);
        view->SetMouseCapture(false);
    } else {
        view->SetMouseCapture(true);
    }
}

// More than SetPlaybackMode(0): the combo is reset even without a view, and the play box is told
// even when the mode was already 0.
void CAppCommands::LeavePlaybackMode()
{
    if (m_playbackMode != 0) {
        m_playbackMode = 0;
        if (m_hooks.selectPlaybackCombo)
            m_hooks.selectPlaybackCombo(0);
        if (IScriptViewCommands* view = View())
            view->SetMouseCapture(false);
    }
    if (m_hooks.playBoxSelectSource)
        m_hooks.playBoxSelectSource(m_playbackMode);
}

// Leaves the combo as it is, since mode 5 has no entry there, and tells the play box even when
// mouse mode was already on.
void CAppCommands::EnterMousePlaybackMode()
{
    if (m_playbackMode != 5) {
        m_playbackMode = 5;
        if (IScriptViewCommands* view = View())
            view->SetMouseCapture(true);
    }
    if (m_hooks.playBoxSelectSource)
        m_hooks.playBoxSelectSource(m_playbackMode);
}

// The view is fetched once for the whole call. A command whose view or hook is missing returns
// without effect and is not passed on to applicationCommand.
void CAppCommands::Execute(int id)
{
    IScriptViewCommands* view = View();
    switch (id) {
    case ID_PLAY_LOGO:
    case ID_PLAY_BLACK:
    case ID_PLAY_BARS:
    case ID_PLAY_LOGO_KEY:
    case ID_PLAY_BLACK_KEY:
    case ID_PLAY_BARS_KEY:
        if (m_hooks.logoBlackBars)
            m_hooks.logoBlackBars(id);
        return;
    case ID_STOP_ALL:
        if (m_hooks.stopAll)
            m_hooks.stopAll();
        return;
    case ID_PLAY_NEXT:
        if (view)
            view->FireNextCue();
        return;
    case ID_PLAY_PREVIOUS:
        if (view)
            view->FireRelativeCue(-1);
        return;
    case ID_PLAY_SELECTED:
        if (view)
            view->OnPlaySelected();
        return;
    case ID_PLAY_TEXT:
        if (m_hooks.playText)
            m_hooks.playText();
        return;
    case ID_MEDIA_PLAY:
    case ID_MEDIA_PAUSE:
    case ID_MEDIA_STOP:
    case ID_FADE_PLAY:
    case ID_FADE_PAUSE:
    case ID_FADE_STOP:
        // The fade time is the application's to add; it knows the options.
        if (m_hooks.applicationCommand)
            m_hooks.applicationCommand(id);
        return;
    case ID_SINGLE_SCREEN: ChangeDisplayMode(0); return;
    case ID_DUAL_SCREEN: ChangeDisplayMode(2); return;
    case ID_TRIPLE_SCREEN: ChangeDisplayMode(3); return;
    // A toggle: mode 1 goes to 0, any other mode to 1. GetCommandUi is what keeps it from being
    // chosen in modes 2 and 3.
    case ID_OVERLAY_DISPLAY: ChangeDisplayMode(Ask(m_hooks.displayMode, 0) == 1 ? 0 : 1); return;
    // Both ids perform the same exchange, whichever was chosen. The direction is right only
    // because GetCommandUi enables just the entry that differs from the present state.
    case ID_DISPLAY_ON_PRIMARY:
    case ID_DISPLAY_ON_SECONDARY:
        if (m_hooks.swapControlAndMainRoles)
            m_hooks.swapControlAndMainRoles();
        return;
    case ID_AUTO_SCROLL: m_autoScroll = m_autoScroll ? 0 : 1; return;
    // Goes through LeavePlaybackMode so that the play box is told as well.
    case ID_PLAYBACK_NORMAL: LeavePlaybackMode(); return;
    case ID_PLAYBACK_MANUAL:
    case ID_PLAYBACK_AUTO:
    case ID_PLAYBACK_LOOP:
    case ID_PLAYBACK_SHUFFLE: SetPlaybackMode(id - ID_PLAYBACK_NORMAL); return;
    case ID_PLAYBACK_SLIDE_SHOW: EnterMousePlaybackMode(); return;
    case ID_FULL_SCRIPT:
    case ID_COMPACT_SCRIPT:
        // Without a view the flag keeps its value, so the check mark does not move either. It is
        // written before RunCommand, so code run by the view already reads the new value.
        if (view) {
            m_fullView = id == ID_FULL_SCRIPT ? 1 : 0;
            view->RunCommand(id);
        }
        return;
    case ID_SCRIPT_PROPERTIES:
    case ID_CHECK_MEDIA_FILES:
    case ID_PACKER:
    case ID_COLLAPSE_ALL:
    case ID_EXPAND_ALL:
    case ID_CONVERT_BG_GRAPHIC:
    case ID_CONVERT_BG_VIDEO:
    case ID_CONVERT_BG_ANIMATION:
    case ID_CONVERT_FG_BIBLE:
    case ID_CONVERT_FG_TEXT:
    case ID_EXPORT_TEXT_RTF:
    case ID_TEXT_TO_SONG_LIBRARY:
    case ID_EXPORT_CUE_GRAPHIC:
        if (view)
            view->RunCommand(id);
        return;
    case ID_APPLY_FADES:
        if (m_hooks.viewerCommand)
            m_hooks.viewerCommand(id);
        return;
    case ID_F12_COMMAND: return;   // the panes handle it; nothing here
    default: break;
    }
    if (std::find(std::begin(kSelectCuesCommands), std::end(kSelectCuesCommands), id) != std::end(kSelectCuesCommands)) {
        if (view)
            view->RunCommand(id);
        return;
    }
    if (std::find(std::begin(kBuiltInEditCommands), std::end(kBuiltInEditCommands), id) != std::end(kBuiltInEditCommands)) {
        if (m_hooks.editBuiltInItem)
            m_hooks.editBuiltInItem(id);
        return;
    }
    // The viewer's range is 40261 to 41000; 40260 itself was taken by the switch. A new
    // application command with a number in this range would go to the viewer unless it gets a case
    // above.
    if (id > ID_APPLY_FADES && id <= 41000) {
        if (m_hooks.viewerCommand)
            m_hooks.viewerCommand(id);
        return;
    }
    // What remains is the application's own work, such as About, the imports and the editor
    // commands 40178 to 40185, which lie below the viewer's range.
    if (m_hooks.applicationCommand)
        m_hooks.applicationCommand(id);
}
