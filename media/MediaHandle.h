// The main program's handle on one video control object: every media layer owns one.
// The handle creates its control on first use, keeps what the control does not (media
// names, volumes and mute, where a replay starts, how often to loop, DVD bookmarks),
// and turns the end of a clip into a loop, a replay or an event to the layer's owner.
// Two process-wide probes read a picture and the length of a file, capture device or
// DVD through a separate probe object that the application creates at start-up.
#pragma once

#include "media/DibPicture.h"
#include "modules/stagevid/StagevidInterfaces.h"

#include <wx/event.h>
#include <wx/string.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>

class CMediaHandle;
class CMediaEventSink;
struct CClipEndedOwnerLink;

// A clip ended and is not looped (the layer window's message 1079): queued to the owner
// given at load time, on the owner's thread; an owner destroyed meanwhile gets nothing.
class CClipEndedEvent : public wxEvent {
public:
    CClipEndedEvent(CMediaHandle* handle = nullptr, LONG slot = 0);
    CMediaHandle* GetHandle() const { return m_handle; }
    LONG GetSlot() const { return m_slot; }
    wxEvent* Clone() const override { return new CClipEndedEvent(*this); }
    // Where the handle queued it (internal to the hand-over).
    const std::shared_ptr<CClipEndedOwnerLink>& OwnerLink() const { return m_link; }

private:
    friend class CMediaHandle;
    CMediaHandle* m_handle;
    LONG m_slot;
    std::shared_ptr<CClipEndedOwnerLink> m_link; // set only on the queued copy
};
wxDECLARE_EVENT(EVT_MEDIA_CLIP_ENDED, CClipEndedEvent);

// Creates a video control object by ProgID through the registration file.
HRESULT CreateStagevidByProgId(const wxString& progId, ComPtr<ICVOVideoplaybackControl>& out);

// The "VideoSettings" values the handles pass on: render flags for AddRenderWindow, the
// video text flag and whether pictures go to the module as power-of-two squares.
void SetVideoRenderSettings(ULONG renderFlags, ULONG videoTextFlag, bool powerOfTwo);
ULONG GetVideoRenderFlags();
ULONG GetVideoTextFlag();
bool GetPowerOfTwoPictures();

// The application's probe object and its lock. Without an accessor, or when it answers
// none, the probes answer false.
void SetVideoProbeAccess(std::function<ComPtr<ICVOVideoplaybackControl>()> probe, std::mutex* lock);
// The lock shared by the probes and frame grabs (the application's, or our own).
std::mutex& MediaProbeLock();

// Reads the length (ms) and a picture at a position of a file or "Capture://" device.
bool ProbeMediaWithStagevid(CDibPicture& bitmap, const wxString& path, LONG positionMs, LONG& lengthMs);
// The same for a DVD title (or a bookmark text, when not empty): the disc must be in its
// drive, or the path must name a VIDEO_TS folder.
bool ProbeDvdWithStagevid(CDibPicture& bitmap, const wxString& dvdPath, LONG title, LONG positionMs,
                          const wxString& bookmark, LONG& lengthMs);

// Makes the DVD probe answer the media data's question for a title's length.
void InstallDvdLengthProbe();

// The layout kind of a foreground or background media data in the legacy numbering.
int ConvertToLegacyLayoutKind(int layoutKind, int cueType);

class CMediaHandle {
public:
    static constexpr char kProgId[] = "Stagevid.CoCVOStagevid.2";

    CMediaHandle();
    ~CMediaHandle();
    CMediaHandle(const CMediaHandle&) = delete;
    CMediaHandle& operator=(const CMediaHandle&) = delete;

    // Creation and binding.
    bool AddRenderWindow(IRenderTarget* window, const RECT* imageRect, ULONG marginColour);
    bool LoadSource(const wxString& path, const RECT* rect, LONG slot, wxEvtHandler* owner);
    bool LoadAudioSource(const wxString& path, wxEvtHandler* owner);
    // Binds a control made elsewhere instead of creating one (a recording control in
    // tests); connects the event sink when the control offers a connection point.
    void AttachControl(ComPtr<ICVOVideoplaybackControl> control);
    bool HasControl() const { return bool(m_control); }
    ICVOVideoplaybackControl* GetControl() const { return m_control.Get(); }

    // Slot state.
    void SetPlaySpan(LONG slot, LONG start, LONG finish, const wxString& bookmark);
    void SetSlotEntry(LONG slot, LONG loopCount);
    wxString GetMediaName(LONG slot) const;
    void SetVolume(LONG slot, LONG volume, LONG fade);
    void SetMute(LONG slot, bool mute);
    bool IsMuted(LONG slot) const;
    void Close(LONG slot);
    // How often the slot's clip ended since it was loaded.
    LONG GetLayerPlayCount(LONG slot) const;

    // Forwarding.
    void Play(LONG slot, LONG fade);
    // The control's answer (S_OK without a control).
    HRESULT Pause(LONG slot, LONG fade);
    HRESULT Stop(LONG slot, LONG fade);
    void NewSource();
    HRESULT SetPicturePosition(LONG slot, const RECT* rect);
    void GetVideoClipDimension(LONG slot, LONG& width, LONG& height);
    LONG GetClipLength(LONG slot);
    LONG GetPosition(LONG slot);
    HRESULT PutPosition(LONG slot, LONG ms);
    LONG GetPlaybackState(LONG slot);
    bool IsFadeRunning();
    bool IsVideoLoaded(LONG slot);
    bool IsAudioLoaded();
    bool IsSourceLoaded(LONG slot);
    void RunTransition(LONG duration, const wxString& transitionPath, LONG subTransition);
    void PlayDvdTitle(LONG slot, LONG title, LONG audioStream, LONG subpictureStream);
    // Puts the slot at a position and keeps it paused when it was not running.
    HRESULT SeekInState(LONG slot, LONG ms);

    // Pictures and grabs.
    void SetPictureOnVideo(const CDibPicture* bitmap, ULONG transparentColour, const RECT* rect, ULONG flags,
                           LONG speed);
    void SetBitmap(LONG movie, LONG slot, const CDibPicture* bitmap, BYTE alpha, bool useColourKey,
                   ULONG colourKey, const RECT* rect);
    bool CaptureFrame(LONG slot, CDibPicture& bitmap);
    // The picture a live input's slot shows now, read without stopping it (the input on
    // the output goes on); a slot with no picture yet is grabbed as CaptureFrame does.
    bool CaptureShownFrame(LONG slot, CDibPicture& bitmap);
    bool GoToDvdBookmark(LONG slot, const wxString& bookmark);

    // The end of a clip, on the control's listener thread.
    HRESULT OnEndOfClip(VARIANT_BOOL flag, LONG nMovie, LONG nFG);

private:
    static bool ValidSlot(LONG slot) { return slot == 0 || slot == 1; }
    void SetOwner(wxEvtHandler* owner);
    // Whether a seek answer means the seek was done (the control answers S_FALSE then).
    static bool SeekDone(HRESULT hr) { return hr == S_FALSE; }

    // Guards the per-slot state and the owner link against the listener thread.
    mutable std::mutex m_stateLock;
    std::array<int, 2> m_mute{};
    std::array<LONG, 2> m_savedVolume{};
    std::array<LONG, 2> m_playFrom{};
    std::array<LONG, 2> m_loopCount{};
    std::array<LONG, 2> m_playCount{};
    std::array<wxString, 2> m_mediaName;
    std::array<wxString, 2> m_dvdBookmark;
    ComPtr<ICVOVideoplaybackControl> m_control;
    ComPtr<CMediaEventSink> m_sink;
    DWORD m_cookie = 0;
    std::shared_ptr<CClipEndedOwnerLink> m_owner;
    LONG m_lastVolume = 0;
};
