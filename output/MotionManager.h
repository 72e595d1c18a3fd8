// A media layer: one running medium of a preview or output window (the background, the
// foreground, the soundtrack, or an extra layer of the live output). Its transport
// operations hide where the medium really plays: in a slot of its own video control, in
// render slot 1 of another layer's control (a followed layer), or in an embedded player
// window. Opening media into a layer is done by the windows; this record only drives it.
#pragma once

#include "media/MediaHandle.h"

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>

// Messages to the embedded player window (sent, not posted).
enum : unsigned {
    WM_PLAYER_PAUSE_STOP = 1044, // wParam 0 pause, 1 stop
    WM_PLAYER_PLAY = 1048,
    WM_PLAYER_SEEK = 1049,       // wParam the position
    WM_PLAYER_STATE = 1050,      // answers non-zero while playing
    WM_PLAYER_CLOSE = 16,
};

// The embedded player window of a Flash medium.
class IPlayerWindow {
public:
    // False once the window has been destroyed.
    virtual bool IsWindow() const = 0;
    virtual intptr_t Send(unsigned message, intptr_t wParam, intptr_t lParam) = 0;

protected:
    ~IPlayerWindow() = default;
};

// The view of a PDF medium; the windows own and close it.
class IPdfView {
protected:
    ~IPdfView() = default;
};

// The transport box that shows a layer in the play bar.
class IPlayBox {
public:
    virtual void Close() = 0;

protected:
    ~IPlayBox() = default;
};

// The window that opened a layer's medium, as far as the layer needs it.
class IMediaLayerOwner {
public:
    virtual bool IsPreviewWindow() const = 0;
    virtual bool IsLiveOutputWindow() const = 0;
    // The preview shows a still of a Flash medium instead of playing it.
    virtual bool GetStillFlash() const = 0;
    virtual void SetStillFlash(bool on) = 0;
    // The parent window's event handler; null when there is no parent window.
    virtual wxEvtHandler* GetParentHandler() = 0;
    // A picture of the live input the window shows: its foreground layer's when that
    // shows one, else its background layer's. False when it shows none.
    virtual bool GrabShownCaptureFrame(CDibPicture& frame);

protected:
    ~IMediaLayerOwner() = default;
};

// Sent synchronously to the owner's parent: the item changed (1426; a live capture
// layer found its device free and nothing loaded, wParam 1) and refresh the preview
// (1062; a still Flash preview is to be played, wParam 0).
class CPreviewNotifyEvent : public wxEvent {
public:
    CPreviewNotifyEvent(wxEventType type = wxEVT_NULL, intptr_t wParam = 0, intptr_t lParam = 0)
        : wxEvent(0, type), m_wParam(wParam), m_lParam(lParam)
    {
    }
    intptr_t GetWParam() const { return m_wParam; }
    intptr_t GetLParam() const { return m_lParam; }
    wxEvent* Clone() const override { return new CPreviewNotifyEvent(*this); }

private:
    intptr_t m_wParam;
    intptr_t m_lParam;
};
wxDECLARE_EVENT(EVT_PREVIEW_ITEM_CHANGED, CPreviewNotifyEvent);
wxDECLARE_EVENT(EVT_PREVIEW_REFRESH, CPreviewNotifyEvent);

// The capture devices of the options record, each with the window that shows it now:
// the lookup answers the address of the named device's window entry, or null when the
// device is not listed. Installed by the application.
using CaptureDeviceLookup = std::function<IMediaLayerOwner**(const wxString& deviceName)>;
void SetCaptureDeviceLookup(CaptureDeviceLookup lookup);
// The picture of a capture device that a window shows now (the window the lookup names),
// taken from that window on the user-interface thread; a caller on another thread waits
// for it a few seconds at most. `shown` tells whether a window shows the device (also
// when the answer did not come in time).
bool GrabCaptureDeviceFrame(const wxString& deviceName, CDibPicture& frame, bool& shown);

// The window whose layer plays MIDI (one MIDI output for the process).
void SetMidiOwner(IMediaLayerOwner* owner);
IMediaLayerOwner* GetMidiOwner();
bool IsMidiFile(const wxString& path);

// Writes a picture as the thumbnail of a medium (size key as text) and records it;
// installed by the thumbnail cache. False, after its own error box, on failure.
using VideoThumbnailWriter = std::function<bool(const CDibPicture& picture, const wxString& mediaName, const wxString& sizeKey)>;
void SetVideoThumbnailWriter(VideoThumbnailWriter writer);

// What a soundtrack layer plays: the item's unique number, its page (-1 for the item's
// own record) and the notification window.
struct CLayerKey {
    LONG item = -1;
    LONG page = -1;
    const void* notify = nullptr;
    friend bool operator==(const CLayerKey&, const CLayerKey&) = default;
};

class CMotionManager {
public:
    CMotionManager();
    ~CMotionManager();
    CMotionManager(const CMotionManager&) = delete;
    CMotionManager& operator=(const CMotionManager&) = delete;

    void Play(LONG fade);
    HRESULT Pause(LONG fade);
    HRESULT Stop(LONG fade);
    HRESULT Seek(LONG position);
    bool IsPlaying();
    bool IsFinished(bool askFade);
    bool IsAudioFadeRunning(bool askFade);
    bool IsLiveCapture() const;
    bool IsPlayingDvd();
    CLayerKey GetSourceKey() const { return m_key; }
    void SetVolumeStep(int step, LONG fade);
    bool SaveVideoThumbnail(int sizeKey, bool scaleToFullHd);
    // A picture of the live input the layer shows, read as it shows (the input goes on):
    // from slot 1 of the followed layer's control, else from `ownSlot` of its own. False
    // when the layer's own medium is no live input.
    bool GrabLiveFrame(LONG ownSlot, CDibPicture& frame);
    void Close(IMediaLayerOwner* window);

    CMediaHandle* GetHandle() { return m_pHandle; }
    // The handle the layer's medium plays in: the followed layer's (slot 1 there), else
    // its own.
    CMediaHandle* GetPlayingHandle() { return m_pFollow ? m_pFollow->GetHandle() : m_pHandle; }

    // Fields, set by the windows that open media into the layer.
    IPlayBox* m_pPlayBox = nullptr;
    RECT m_rcVideo{};
    IPlayerWindow* m_playerWindow = nullptr;
    wxString m_mediaName;
    LONG m_clipLength = -1;
    LONG m_fadeIn = 0;
    LONG m_fadeOut = 0;
    wxString m_startBookmark;
    IMediaLayerOwner* m_pOwner = nullptr;
    IPdfView* m_pPdfView = nullptr;
    CMotionManager* m_pFollow = nullptr;
    CLayerKey m_key;
    LONG m_liveCapture = 0;
    LONG m_deckId = 0;
    LONG m_playFrom = 0;
    LONG m_playTo = 0;

private:
    bool PlayerWindowExists() const { return m_playerWindow && m_playerWindow->IsWindow(); }
    // Back to the start of the play range: the start bookmark of a DVD, else play-from.
    void Rewind(CMediaHandle& handle, LONG slot);
    // Plays the slot on, or from the start of the range when it is past the range or
    // rests at the end of its clip.
    void PlayFromWhereItIs(CMediaHandle& handle, LONG slot, LONG fade);
    // The handle and slot that play this layer's video, or null.
    CMediaHandle* FollowedHandle() const { return m_pFollow ? m_pFollow->m_pHandle : nullptr; }

    CMediaHandle* m_pHandle;
    CMediaHandle m_handle;
};
