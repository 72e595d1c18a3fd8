// The Flash container of a media layer. No Flash player exists on this system, so the
// container answers as a player without a movie (never playing, no frames) and shows
// the Flash placeholder with a notice. It keeps the container's messages, its frame
// range timer and its end-of-range report, so the layers drive it as they would a
// player. It lives on the user-interface thread, where every window of the toolkit
// lives.
#pragma once

#include "output/MotionManager.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>

// Messages of the container, besides those of output/MotionManager.h.
enum : unsigned {
    WM_FLASH_BACKGROUND = 1045, // wParam the colour
    WM_FLASH_LOOP = 1046,       // wParam the loop flag
    WM_FLASH_REWIND = 1047,
    WM_FLASH_FRAME_COUNT = 1051,
    WM_FLASH_CURRENT_FRAME = 1052,
    WM_FLASH_CREATE_CONTROL = 1053,
    WM_FLASH_LOAD = 1056,       // wParam a wxString* made with new, deleted here; lParam the scale mode
    WM_FLASH_PLAY_RANGE = 1057, // wParam low word start, high word end; lParam the repeat count
    WM_FLASH_CACHE_STILL = 1059,
};

constexpr int kFlashContainerId = 1001;
constexpr int kFlashRangeTimerMs = 500;

class CFlashWnd : public wxWindow, public IPlayerWindow {
public:
    CFlashWnd();
    ~CFlashWnd() override;

    // Creates the container as a visible child of the parent at the rectangle (the
    // parent's client coordinates) and its control.
    bool CreateContainer(wxWindow* parent, const wxRect& rect, const wxString& moviePath, int scaleMode);

    // IPlayerWindow
    bool IsWindow() const override { return GetHandle() != nullptr && !m_closed; }
    intptr_t Send(unsigned message, intptr_t wParam, intptr_t lParam) override;

    // One tick of the range timer (what the timer runs every 500 ms).
    void OnRangeTimer();
    bool IsRangeTimerRunning() const { return m_rangeTimer.IsRunning(); }
    bool IsRangeMode() const { return m_rangeMode; }
    int GetRepeatCounter() const { return m_repeatCounter; }
    const wxString& GetMoviePath() const { return m_moviePath; }

private:
    // The player's answers: there is no movie.
    bool IsPlaying() const { return false; }
    int TotalFrames() const { return 0; }
    int CurrentFrame() const { return 0; }
    void GoToFrame(int frame);
    void Play();
    bool RangeEndReached() const;
    void StartRangeTimer();

    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxString m_moviePath;
    int m_scaleMode = 0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_repeatCount = 0;
    int m_repeatCounter = 0;
    bool m_rangeMode = false;
    bool m_loop = false;
    uint32_t m_backgroundColour = 0;
    bool m_closed = false;
    wxTimer m_rangeTimer;
    // The placeholder as last fitted to the window.
    wxBitmap m_placeholder;
    wxSize m_placeholderFor;
};
