// The main window's "Panic Buttons" bar and the push button that drops a menu down.
#pragma once

#include "frame/gui/CueDropToolBar.h"

#include <wx/button.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>

class wxMenu;
class wxSlider;

// Pop-up menus by resource id, built in code; the panes that use them register them.
using PopupMenuBuilder = std::function<wxMenu*()>;
void RegisterPopupMenu(int menuId, PopupMenuBuilder builder);
// The first sub-menu of the menu resource (the caller owns it), or null.
wxMenu* LoadPopupMenu(int menuId);

// A push button that drops the first sub-menu of a menu resource down below itself.
class CPopupButton : public wxButton {
public:
    CPopupButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // Shows the menu left-aligned under the button; the chosen command goes to the
    // target (null: the main window). Returns the chosen command id, 0 when none.
    int ShowMenu(int menuId, wxWindow* target);
    // The menu's choice, replaced by tests (the menu, the button, the point).
    using MenuTracker = std::function<int(wxMenu& menu, wxWindow& owner, const wxPoint& at)>;
    static void SetMenuTracker(MenuTracker tracker);
};

// Sends a menu command (our id) to a window's handlers.
void SendCommandTo(wxWindow* target, int commandId);

// Where the play bar finds the cue a panic slot holds (0 Logo, 1 Black, 2 Bars): installed
// at start-up by the owner of the panic cues. A drop on a slot goes the way of a drop on
// the panic button pane (its replaceSlotCue hook).
using PanicSlotCueSource = std::function<CMainItem*(int slot)>;
void SetPanicSlotCueSource(PanicSlotCueSource source);

// Where the medium of a "Now Playing" entry (its item data) is, in milliseconds: its
// position, the start and end of its play range, and whether it plays in an embedded
// player (whose positions are counts). False when the entry has nothing to show.
struct NowPlayingTimes {
    int32_t position = 0;
    int32_t start = 0;
    int32_t end = 0;
    bool embeddedPlayer = false;
};
using NowPlayingTimesSource = std::function<bool(void* entry, NowPlayingTimes& times)>;
// Installed at start-up by the owner of the output's media layers.
void SetNowPlayingTimesSource(NowPlayingTimesSource source);

// The play bar: the cue firing buttons, the panic buttons, the playback mode and "Now
// Playing" boxes, the media transport buttons and a position display of the medium
// selected in "Now Playing", which a refresh timer keeps moving. Logo, Black and Bars
// hold the panic cues: a cue dropped on one of them becomes its cue, and a copy of it
// can be dragged off.
class CPlayBar : public CCVBar {
public:
    static constexpr int kRefreshTimerId = 2;
    // The four panic buttons the reset leaves.
    static constexpr int kPanicCommands[4] = {8976, 8977, 8978, 8979};
    // The position display: elapsed time, position slider, remaining time.
    static constexpr int kElapsedCommand = 1683;
    static constexpr int kPositionCommand = 168;
    static constexpr int kRemainingCommand = 1586;
    static constexpr int kNowPlayingCommand = 33163;

    CPlayBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~CPlayBar() override;

    // Back to the four panic buttons: every other tool leaves the bar, its control hidden.
    void Reset();
    // Starts the timer when none runs (the position display goes to 0 then).
    void StartRefreshTimer(int intervalMs);
    void StopRefreshTimer();
    bool IsRefreshTimerRunning() const { return m_timer.IsRunning(); }
    void SetPositionSlider(wxSlider* slider) { m_positionSlider = slider; }
    wxSlider* GetPositionSlider() const { return m_positionSlider; }
    // One tick of the refresh timer.
    void OnRefreshTick();
    // Logo, Black and Bars look pressed while their command is checked (the output shows
    // what they fired). The toolkit's bar keeps the check of check tools only, and a tool
    // with a drop-down arrow cannot be one, so the bar asks for the check itself.
    void ShowPanicPressed();
    void OnInternalIdle() override;
    bool IsPanicPressed(int command) const;
    // Shows where the medium selected in "Now Playing" is; with none, zero times and
    // the slider at its start.
    void ShowNowPlayingPosition();

protected:
    // Slots by command, not by place: the bar's tools need not start with play buttons,
    // and a reset leaves the panic buttons first.
    int SlotOfTool(int toolIndex) const override;

private:
    void OnTimer(wxTimerEvent& event);
    // A control of the bar by command; null when it is not on the bar.
    template <class T>
    T* FindControl(int command) const;

    wxSlider* m_positionSlider = nullptr;
    wxTimer m_timer;
};
