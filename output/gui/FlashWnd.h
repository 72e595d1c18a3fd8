// The Flash container of a media layer: the Flash player's view over the container
// (output/gui/FlashPlayerView.h). Without the player's files or the browser engine the
// container answers as a player without a movie (never playing, no frames) and shows the
// Flash placeholder with a notice. The layers drive it by the container's messages; its
// frame range timer reports the end of a range. It lives on the user-interface thread,
// where every window of the toolkit lives (the player itself runs in the engine's page
// process, so a slow movie does not hold the program).
#pragma once

#include "output/MotionManager.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>

class CFlashPlayerView;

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
    // Whether movies play here (else the placeholder stands in).
    static bool HasPlayer();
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
    // The movie's sound: on, or off as the cue's options ask.
    void SetMuted(bool muted);
    // The player's view, or null where the placeholder stands in.
    CFlashPlayerView* GetPlayer() const { return m_player.get(); }

private:
    bool IsPlaying() const;
    int TotalFrames() const;
    int CurrentFrame() const;
    void CacheStill();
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
    std::unique_ptr<CFlashPlayerView> m_player;
    int m_headerFrames = 0;      // the movie's frames by its header, until the player tells
    int m_stillLayout = -1;      // a still to cache once the movie is in: its layout kind
    wxTimer m_rangeTimer;
    // The placeholder as last fitted to the window.
    wxBitmap m_placeholder;
    wxSize m_placeholderFor;
};
