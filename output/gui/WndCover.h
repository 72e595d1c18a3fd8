// The cover of the live output: an input-only X window laid over the output's client
// area, above embedded players (web pages, PDF views, slide shows), while such a player
// is on the output. It takes the clicks so that the audience screen cannot be steered
// by a stray mouse, shows the blank cursor when "HideCursor" is set, and hands the
// focus back to the control window. An input-only window shows nothing, so it needs no
// painting and no alpha: SetOpacity only shows it.
#pragma once

#include <functional>

class wxWindow;
struct _GdkWindow;

// What decides whether the output needs its cover.
struct CoverState {
    bool itemShown = false;
    bool slideShow = false;                   // a presentation cue
    bool hideCursor = false;                  // "HideCursor"
    bool showCursorOverAnimationAndWeb = false;
    bool hasPlayerOrHostedView = false;       // an embedded player window or a hosted view
    bool outputVisible = false;
};

// True when the cover must stay away: no item; for anything but a slide show, when the
// cursor is not hidden, or shown over animations and web pages, or nothing is embedded;
// a slide show always gets it while the output is visible.
bool IsCoverUnneeded(const CoverState& state);

class CWndCover {
public:
    CWndCover() = default;
    ~CWndCover();
    CWndCover(const CWndCover&) = delete;
    CWndCover& operator=(const CWndCover&) = delete;

    // Makes the cover for the output window (hidden). False without an X display.
    bool Create(wxWindow* output);
    void Destroy();
    bool IsWindow() const { return m_window != nullptr; }

    // 5 lays the cover over the output and keeps it there; -1 hides it and forgets it;
    // 1 (minimised) hides it; anything else re-lays it when it is meant to be shown.
    void FollowOutputWindow(int command);
    // Shows the cover (an input-only window has no alpha).
    void SetOpacity(int alpha);
    // Places or removes the cover for the output's state; the output is disabled while
    // covered, so the mouse reaches only the cover.
    void UpdateCover(const CoverState& state);

    bool IsShown() const { return m_shown; }
    bool IsVisible() const { return m_visible; }
    // Where the cover lies, in the output window's client coordinates, and the size.
    void GetPlacement(int& x, int& y, int& width, int& height) const;

    // "HideCursor": the blank cursor over the cover.
    void SetHideCursor(bool hide);
    // Called for a click on the cover: the program hands the focus to the control window
    // (and the script view captures the mouse when it is the remote).
    void SetClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }
    int GetClickCount() const { return m_clicks; }
    // The cover's X window (0 when none).
    unsigned long GetXWindow() const;

    // The input filter's report of a click on the cover.
    void OnCoverClick();

private:
    void Lay();
    void Hide();

    wxWindow* m_output = nullptr;
    _GdkWindow* m_window = nullptr;
    bool m_shown = false;
    bool m_visible = false;
    bool m_hideCursor = false;
    int m_rect[4] = {0, 0, 0, 0};
    int m_clicks = 0;
    std::function<void()> m_onClick;
};
