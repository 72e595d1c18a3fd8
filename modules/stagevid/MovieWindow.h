// The playback engine of one video control object: four render slots (the current and
// the previous movie, two slots each) mixed into one render window, an audio-only
// player beside them, cross-fades between movies, fades of the sound and of the picture
// over the video, or, in single-graph mode, one file drawn straight into the window.
#pragma once

#include "modules/stagevid/AudioPlayer.h"
#include "modules/stagevid/MultigraphSession.h"
#include "modules/stagevid/SingleGraphPlayer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What the movie window needs of the object that owns it. The window never fires events
// itself: it hands them to its owner, which fires them once the window's call has
// returned, so a sink may close or destroy the window from its handler.
class IMovieWindowOwner {
public:
    // A source has graph events waiting for the listener.
    virtual void RequestPump() = 0;

protected:
    ~IMovieWindowOwner() = default;
};

// An event to fire: OnEndOfClip for the slot (EC_COMPLETE) or OnError (EC_ERROR_STILLPLAYING).
struct MovieEvent {
    LONG nFG = 0;
    LONG code = 0;
};

struct SlotRecord {
    DWORD imageA = 0;
    DWORD imageB = 0;
    CVMR9Subgraph* source = nullptr; // owned by the session
    LONG volume = 0;
    wxString mediaName;
    LONG state = 0;                  // 0 empty, 1 audio-only source, 2 mixer source
};

class CMovieWindow;

// Runs one fade at a time: long ones on a thread of their own, short ones at once.
class CFadeExecutor {
public:
    explicit CFadeExecutor(CMovieWindow* owner) : m_owner(owner) {}
    ~CFadeExecutor() { WaitForFade(-1, true); }

    // Mode bits: 0 fade out and stop, 1 audio-only fade, 3 seek the audio-only source to
    // its span start after stopping. Without bit 1 the fade is the cross-fade of movies.
    // onThread: a short fade runs on the thread too (one that waits for a first picture).
    void StartFade(LONG mode, LONG duration, const wxString& path, LONG value, bool onThread = false);
    // Waits for the running fade (timeoutMs < 0: as long as it takes), asking it to stop
    // when stop is set; true when no fade runs afterwards.
    bool WaitForFade(int timeoutMs, bool stop);
    bool IsRunning();
    TransitionDescription& Description() { return m_description; }

private:
    friend class CMovieWindow;
    void Execute();
    // Sleeps until the deadline or a stop request; false when asked to stop.
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);

    CMovieWindow* m_owner;
    std::mutex m_lock;
    std::thread m_thread;
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_done = true;
    std::atomic<bool> m_stop{false};
    LONG m_duration = 0;
    LONG m_mode = 0;
    wxString m_path;
    LONG m_subTransition = 0;
    TransitionDescription m_description;
};

class CMovieWindow {
public:
    explicit CMovieWindow(IMovieWindowOwner* owner);
    ~CMovieWindow();

    // Binds the render window (flags bit 0: single-graph mode); false when the set-up
    // failed, leaving the window unbound.
    bool Bind(IRenderTarget* window, const RECT* rcImage, ULONG margin, ULONG flags);
    IRenderTarget* BoundWindow() const { return m_window; }
    bool SingleGraphMode() const { return m_flags & 1; }
    bool HasSession() const { return m_session != nullptr; }
    bool HasAnySource();

    HRESULT Load(LONG nFG, const wxString& media);
    HRESULT LoadAudio(const wxString& media);
    HRESULT Close(LONG nFG);
    HRESULT NewSource();
    HRESULT PlayMovie(LONG duration, const wxString& dllPath, LONG subTransition);
    HRESULT Play(LONG nFG, LONG fade);
    HRESULT Stop(LONG fade);
    HRESULT Pause(LONG nFG, LONG fade);

    // gifEnded: set when an animated GIF in the slot was read at its end (the caller
    // fires the end of the clip).
    HRESULT GetPosition(LONG nFG, LONG* ms, bool* gifEnded);
    HRESULT PutPosition(LONG nFG, LONG ms);
    HRESULT GetDuration(LONG nFG, LONG* ms);
    LONG GetPlaybackState(LONG nFG);
    LONG GetMediaKind(LONG nFG);
    HRESULT GetVolume(LONG nFG, LONG* volume);
    HRESULT PutVolume(LONG nFG, LONG volume, LONG fade);
    HRESULT SetPlaySpan(LONG nFG, int64_t start, int64_t finish);
    HRESULT SetOutputRect(const RECT* rect, LONG nFG);
    HRESULT GetVideoSize(LONG nFG, LONG* width, LONG* height);
    HRESULT SetPictureOnVideo(const BYTE* picture, LONG size, ULONG colourKey, const RECT* rect, ULONG flags,
                              ULONG time);
    bool SetBitmap(LONG nMovie, LONG nFG, const BYTE* picture, LONG size, bool useColourKey, ULONG colourKey,
                   const RECT* rect);
    HRESULT GetImageAt(LONG nFG, LONG ms, BYTE** image);
    // Disc slots: play a title with chosen streams; restore a bookmark file's position.
    HRESULT PlayDvdTitle(LONG nFG, LONG title, LONG audioStream, LONG subpictureStream);
    HRESULT GoToDvdBookmark(LONG nFG, const wxString& file);
    LONG GetForegroundFlag();
    HRESULT SetForegroundFlag(LONG on);
    HRESULT Repaint();
    void DeleteStaticSource();

    bool FadeFinished() { return !m_fade.IsRunning(); }
    // Stops the running fade, waiting up to timeoutMs; S_OK.
    HRESULT StopFade(int timeoutMs);
    void StopPictureFade();
    void ClearAllSlots();

    // The listener's pump takes the waiting graph events one at a time, walking the
    // sources in turn from stage (0 at the start of a pump): the audio-only player, the
    // single-graph player, slot 0, slot 1. Fills fired with what the event fires (a
    // complete of the single graph is told for slot 1, then slot 0); false when no event
    // is left. The caller fires after this returns and asks again afterwards, so events
    // of a source a handler closed or replaced are never taken.
    bool TakeNextEvent(int& stage, std::vector<MovieEvent>& fired);
    // The mixer, for tests and benchmarks; null in single-graph mode.
    CVideoMixer* Mixer() const { return m_session ? m_session->Mixer() : nullptr; }

private:
    friend class CFadeExecutor;
    SlotRecord& Current(LONG nFG) { return m_slots[2 + (nFG & 1)]; }
    SlotRecord& Previous(LONG nFG) { return m_slots[nFG & 1]; }
    void ClearSlot(SlotRecord& slot);
    void SetStreamAlphaAndVolume(bool current, LONG i, LONG n);
    void SetTransitionStep(bool current, LONG i, LONG n);
    void CrossFade(CFadeExecutor& fade);
    // Whether every video of the current movie has a decoded picture to show.
    bool IncomingPicturesReady();
    void AudioFadeOut(CFadeExecutor& fade, LONG duration);
    void AudioFadeIn(CFadeExecutor& fade, LONG duration);
    void PictureFadeProc(DWORD oldId, DWORD newId, ULONG time);
    void WireNotify(CMediaPipeline& pipeline);

    IMovieWindowOwner* m_owner;
    SlotRecord m_slots[4];
    std::recursive_mutex m_movieLock;
    std::unique_ptr<CMultigraphSession> m_session;
    ULONG m_flags = 0;
    std::unique_ptr<CSingleGraphPlayer> m_player;
    IRenderTarget* m_window = nullptr;
    CAudioPlayer m_audio;

    std::thread m_pictureFade;
    std::atomic<bool> m_pictureFadeStop{false};

    CFadeExecutor m_fade{this};
};
