// The script view's keyboard: typing a cue number (and ".page") selects that cue or
// page after a pause, Enter fires the one selected row or commits an open in-place
// edit, Space plays the next (Shift: previous) cue, Delete deletes the selection, and
// in the slide-show mode the function keys and a presentation remote's key pair drive
// the output. Keys are the platform-neutral virtual key codes below.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <wx/string.h>

class CReportViewCore;
class CMainItem;

// Virtual key codes of the keyboard handler.
enum VirtualKey : int {
    VkEnter = 0x0D,
    VkEscape = 0x1B,
    VkSpace = 0x20,
    VkPageUp = 0x21,
    VkPageDown = 0x22,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkDelete = 0x2E,
    VkKeypad0 = 0x60,
    VkDecimal = 0x6E,
    VkF5 = 0x74,
    VkF6 = 0x75,
    VkF7 = 0x76,
    VkF8 = 0x77,
    VkF9 = 0x78,
    VkF10 = 0x79,
    VkPeriod = 0xBE,
};

// The toolkit's key code as a virtual key; 0 for keys the handler does not know.
int VirtualKeyFromToolkit(int toolkitKeyCode);

// Previous and Next keys of a presentation remote, by the option "RemouteControlDevice".
struct RemoteKeyPair {
    int previous;
    int next;
};
RemoteKeyPair RemoteControlKeys(int device);

constexpr int kTypeAheadTimerId = 8;
constexpr int kTypeAheadTimerMs = 1000;
constexpr int kPlayNextCommand = 32782;
constexpr int kPlayPreviousCommand = 32783;
constexpr int kLeavePlaybackMessage = 0x468;

// What the keys ask of the windows and the application; empty entries do nothing.
struct TypeAheadHooks {
    std::function<void()> startTimer;   // timer 8, 1000 ms
    std::function<void()> killTimer;
    std::function<bool()> isEditorVisible;
    std::function<void()> commitInPlaceEdit;
    std::function<void(int commandId)> postCommand;   // to the main frame
    std::function<void()> deleteSelected;
    std::function<void()> postLeavePlayback;          // 0x468 to the view
    std::function<int()> displayMode;
    std::function<void()> setSingleDisplayMode;
    std::function<void(int commandId)> logoBlackBars;
    std::function<void()> stopAll;
    std::function<void()> playNext;
    std::function<void()> playPrevious;
    std::function<void()> restartLiveTimer;
    std::function<void()> updateWindow;
};

struct TypeAheadOptions {
    int PlaybackMode = 0;           // "PlayBackMode"
    int RemoteControlDevice = 0;    // "RemouteControlDevice"
    int DurationApart = 0;          // "DurationApart", ms
};

class CTypeAhead {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit CTypeAhead(CReportViewCore& core);

    TypeAheadHooks& Hooks() { return m_hooks; }
    TypeAheadOptions& Options() { return m_options; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    const wxString& TypedNumber() const { return m_typed; }

    // True when the key was used; false lets the default handling have it.
    bool OnTypeAheadKey(int virtualKey, bool shift);
    // Selects the cue or page typed so far and empties the text (timer 8, Enter).
    void GoToTypedNumber();
    // Cue numbers of the script: top-level cues plus the children of sections.
    int CountCueNumbers() const;
    // The cue whose index field is the index: top-level cues, each section's children
    // right after the section.
    CMainItem* FindCueByIndex(int index) const;

private:
    bool AcceptRemotePress(std::chrono::steady_clock::time_point& last);

    CReportViewCore& m_core;
    TypeAheadHooks m_hooks;
    TypeAheadOptions m_options;
    Clock m_clock;
    wxString m_typed;
    std::chrono::steady_clock::time_point m_lastPrevious{};
    std::chrono::steady_clock::time_point m_lastNext{};
    bool m_pressedPrevious = false;
    bool m_pressedNext = false;
};
