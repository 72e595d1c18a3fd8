// The pop-up video window: plays one video file on its own, outside the script and the
// output (the start page's tutorial videos). The file is wrapped in a temporary text
// cue whose background is the clip and shown through a plain select engine on the
// preview's background layer, with Play/Pause, a position slider and read-out, a pop-up
// volume slider, full screen on the control display with a three-second hint, and Close.
// The window ends by itself when the clip has played to its end.
#pragma once

#include "base/CommandIds.h"
#include "frame/gui/SelectEngine.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/slider.h>

#include <memory>

class CIconButton;
class CMediaItem;
class wxStaticText;

// Control ids of the window.
enum : int {
    IDC_POPUP_PLAY_PAUSE = 1204,
    IDC_POPUP_FULL_SCREEN = 1205,
    IDC_POPUP_VOLUME = 1206,
    IDC_POPUP_CLOSE = 2,
    IDC_POPUP_READOUT = 32940,
};
// The read-out's window id (its number is past the toolkit's window ids).
constexpr int kPopupReadOutWindowId = MapCommandId(IDC_POPUP_READOUT);
constexpr int kPopupHintTimerId = 4;
constexpr int kPopupHintMs = 3000;

// "MM:SS/MM:SS": minutes and seconds of the position and of the length (the hours of a
// long clip are left out).
wxString FormatPopupReadOut(long positionMs, long lengthMs);

// The face the full-screen hint asks for, as fontconfig resolves it on this system.
wxString ResolveHintFace();

// The volume slider: it hides itself when the focus goes anywhere but the Volume button.
class CPVWSliderCtrl : public wxSlider {
public:
    CPVWSliderCtrl(wxWindow* parent, wxWindowID id);
};

class CPopupVideoWnd : public COwnerPlaced<wxDialog>, public CSelectEngine {
public:
    explicit CPopupVideoWnd(wxWindow* parent);
    ~CPopupVideoWnd() override;

    // Plays the file in the modal window; false, with no window opened, when the file
    // is missing or is not a video.
    bool PlayFile(const wxString& path);
    // The window built, the cue loaded and playing, not yet modal (PlayFile runs it).
    bool Open(const wxString& path);

    void OnPlayPause();
    void OnVolumeButton();
    void EnterFullScreen();
    void LeaveFullScreen();
    void OnHintTimer();
    // The position timer's tick after the engine's: the read-out and the end test.
    void OnReadOutTick();

    bool IsFullScreenOn() const { return m_fullScreen; }
    bool HasEnded() const { return m_ended; }
    CMediaItem* GetCue() const { return m_cue.get(); }
    wxString GetReadOut() const;
    CPVWSliderCtrl* GetVolumeSlider() const { return m_volumeSlider; }

protected:
    // The playing layer as the read-out sees it.
    virtual long ReadOutPosition();
    virtual long ReadOutLength();
    virtual bool ReadOutPlaying();

    bool ProcessEvent(wxEvent& event) override;

private:
    void BuildControls();
    void BuildCue(const wxString& path);
    void UpdatePlayPauseIcon(bool playing);
    void OnCharHook(wxKeyEvent& event);
    void EndWindow();
    bool AddHintPage();
    void ShowPage(int page);

    std::unique_ptr<CMediaItem> m_cue;
    wxRect m_savedPreviewRect;
    wxRect m_savedDialogRect;
    bool m_fullScreen = false;
    bool m_ended = false;
    bool m_startPending = false;
    CIconButton* m_playPause = nullptr;
    CIconButton* m_volume = nullptr;
    CIconButton* m_fullScreenButton = nullptr;
    CIconButton* m_close = nullptr;
    wxStaticText* m_readOut = nullptr;
    CPVWSliderCtrl* m_volumeSlider = nullptr;
    wxTimer m_hintTimer;
};
