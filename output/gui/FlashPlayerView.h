// The Flash player in a browser view: a page that runs the player's files (the program
// folder's "flashplayer" folder) on one movie, driven by scripts and telling its state
// back by script messages. The player offers play, pause, volume and its movie's frame
// count and rate; it has no frame of its own to read or to go to, so the view counts the
// frames as the movie plays at its rate, and going to the first frame loads the movie
// again (no other frame can be gone to).
#pragma once

#include "media/RgbaPicture.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <functional>

class CWebView;
class CWebViewEvent;
class wxWindow;

class CFlashPlayerView : public wxEvtHandler {
public:
    // Whether a view can be made: the player's files and the browser engine are there.
    static bool IsAvailable();

    // A view filling `parent` that opens the movie, stopped on its first frame; stretched
    // to the view when `stretch`, else fitted. Null when the view cannot be made.
    static CFlashPlayerView* Create(wxWindow* parent, const wxString& moviePath, bool stretch, bool muted);
    ~CFlashPlayerView() override;

    CWebView* GetWebView() const { return m_view; }
    void SetRect(const wxRect& rect);

    void Play();
    // Stops; `rewind` puts the movie on its first frame.
    void Stop(bool rewind);
    void SetLoop(bool loop);
    void SetMuted(bool muted);
    void SetBackground(uint32_t colourRef);
    // Loads the movie again (or another), stopped on its first frame.
    void Load(const wxString& moviePath, bool stretch);

    // What the player told last.
    bool IsLoaded() const { return m_loaded; }
    bool IsPlaying() const { return m_playing; }
    bool Failed() const { return m_failed; }
    int GetTotalFrames() const { return m_frames; }
    int GetCurrentFrame() const { return m_frame; }
    double GetFrameRate() const { return m_rate; }

    // Asks for the frame shown, as a picture of width x height; `done` gets it (not
    // IsOk() when the player has none). One request at a time.
    void RequestStill(int width, int height, std::function<void(const CRgbaPicture&)> done);

    // Called on every change the player tells (load, frame, play state, failure).
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    CFlashPlayerView() = default;
    void OnMessage(CWebViewEvent& event);
    void Run(const wxString& script);
    void Push();

    wxWeakRef<CWebView> m_view;
    bool m_pageReady = false;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_playing = false;
    int m_frames = 0;
    int m_frame = 0;
    double m_rate = 0;
    // What the program asked for, given to the page once it is ready.
    wxString m_pendingLoad; // the load asked for before the page was ready
    bool m_wantPlay = false;
    bool m_loop = false;
    bool m_muted = false;
    std::function<void(const CRgbaPicture&)> m_stillDone;
    std::function<void()> m_changed;
};
