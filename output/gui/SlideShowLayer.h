// The output window's slide-show layer. On the live output window of a display mode with
// an output display the presentation runs as its own slide show in LibreOffice Impress
// (media/office/ImpressShow), full screen on that display above the output window, with
// its builds, transitions and media: the layer steps it, hears its slide changes and its
// end, lets clicks on it through to the output below, and while the screen copy runs
// takes the show's pixels from the screen into its picture, so the viewers and the stage
// display follow it. Everywhere else, and while the show starts, or when it cannot run
// (no Impress with windows, a file Impress cannot open: said once in a message), the
// slides are still pictures drawn from the document's PDF (made when the cue's slides
// were made) at the size of the host rectangle, the next one drawn in advance. Both keep
// the order of a slide show: hidden slides are passed over, passing the last slide
// reports the advance (and keeps that slide on screen), and a looping file starts again
// at its first shown slide. The presentation file itself is never changed.
#pragma once

#include "media/office/ImpressShow.h"
#include "output/gui/PreviewWnd.h"

#include <algorithm>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainItem;
class CPdfDocument;
class CShowGrabber;

// Where a live show may run: the output display (screen coordinates) and the office's
// display numbers to try for it.
struct SlideShowPlace {
    wxRect screen;
    std::vector<int> displays;
};
// The live output window in display modes 2 and 3: its display; false elsewhere.
bool FindLiveSlideShowPlace(const CPreviewWnd* host, SlideShowPlace& place);

// What the layer needs of the program around it; the application installs them.
struct SlideShowHooks {
    // The fire managers' advance message (target -10: the show passed its last slide)
    // and their slide message (the show is on slide n), queued to the notify target.
    std::function<void(wxEvtHandler* target, int32_t code)> postAdvanceDue;
    std::function<void(wxEvtHandler* target, int32_t slide, long extra)> postSlideChanged;
    // Clicks and keys on the show act as the operator's input on the main window.
    std::function<void(int commandId)> postMainCommand;
    std::function<void(wxKeyEvent& event)> handleAppKey;
    // The "HideCursor" option: the pointer is hidden over the show.
    std::function<bool()> hideCursor;
    // Asks for the application's Escape hot key for the show (its own requester).
    std::function<void()> requestEscapeHotKey;
    // Gives the keyboard back to the control window after a show starts or moves.
    std::function<void()> activateControlWindow;
    // Says why a show runs as still slides (the application's message box).
    std::function<void(const wxString& text)> showMessage;
};
void SetSlideShowHooks(SlideShowHooks hooks);

class CPPViewCtrl : public wxEvtHandler, public CPictureLayer {
public:
    static constexpr int kControlId = 1363;

    CPPViewCtrl();
    ~CPPViewCtrl() override;
    // The layer "PPSlideWindow" over the host rectangle of an output window, which also
    // hands it the clicks and keys inside that rectangle.
    bool Create(CPreviewWnd* host, const wxRect& rect);
    void SetHost(CPreviewWnd* host);
    // Places the layer over the rectangle (window client coordinates); a new size draws
    // the slide again.
    void SetRect(const wxRect& rect);
    wxRect GetRect() const { return GetLayerPlace(); }
    bool IsShown() const { return IsLayerShown(); }
    void Show(bool show = true) { ShowLayer(show); }
    void Hide() { ShowLayer(false); }
    static wxString GetName() { return "PPSlideWindow"; }

    // Opens the presentation's show on its first slide not hidden (the caller then moves
    // it to slide index `slide`, from 0). hidden holds one entry per slide, not 0 for a
    // slide to pass over. 0 when the presentation has no show files.
    int StartSlideShow(const wxString& path, int slide, wxEvtHandler* notify, const std::vector<int>& hidden);
    void StopSlideShow();
    bool IsSlideShowActive() const;
    // The slide's number as the file counts (first slide number + index - 1); -1 without
    // a show.
    int GetCurrentSlide() const;
    // Moves to slide `slide` (from 1): one step forward or back moves as the show does
    // (passing hidden slides), any other distance or a jump goes straight there. The
    // slide reached (from 1); -1 without a show.
    int GoToSlide(int slide, bool jump);
    // The show's own step forward (a click on the show).
    void NextSlide();
    // The builds of the current slide have all run (still slides have none).
    bool AreSlideClicksComplete();
    // The same file, unchanged since the show started.
    bool IsSamePresentationFile(const wxString& path) const;

    // The presentation's slide count (the live show's copy that marks its end is not one
    // of them).
    int GetSlideCount() const { return m_live == Live::Running ? std::max(0, m_liveState.count - 1) : m_count; }
    int GetFirstSlideOffset() const { return m_live == Live::Running ? 0 : m_firstOffset; }
    bool IsLooping() const { return m_live == Live::Running ? m_liveLoop : m_loop; }
    // Impress runs the show (not the still slides), or is starting it.
    bool IsLiveShow() const { return m_live == Live::Running; }
    bool IsLiveShowStarting() const { return m_live == Live::Starting; }
    // The show's X window while Impress runs it.
    unsigned long GetShowWindow() const { return m_live == Live::Running ? m_showWindow : 0; }
    // Screen pictures of the live show taken into the layer.
    uint64_t GetShowPictureCount() const { return m_showPictures; }
    const wxString& GetPresentationPath() const { return m_path; }
    // The host rectangle in the parent's client coordinates.
    void SetHostRect(const wxRect& rect) { m_hostRect = rect; }
    const wxRect& GetHostRect() const { return m_hostRect; }
    // The slide as drawn now, the size of the layer.
    CPaintSurface& GetSlideSurface() { return GetLayerSurface(); }
    // The index (from 1) whose picture waits drawn in advance; 0 for none.
    int GetPreparedSlide() const { return m_readySlide; }

private:
    enum class Live { Off, Starting, Running };
    void StartLive(const SlideShowPlace& place, int start);
    void OnLiveOpened(unsigned token, const ImpressShowOpened& opened);
    void OnLiveEvent(CImpressShow::Event event, int slide);
    void LiveStep(bool ok, const ImpressShowState& state);
    void FallBackToStill(const wxString& reason);
    void TakeShowPicture(CRgbaPicture picture);
    void StopLive();
    bool StartStill(const wxString& path);
    void MoveTo(int index, bool report);
    void ShowPicture(int index);
    void PrepareNext();
    bool Render(int index, std::vector<uint32_t>& words);
    int NextShown(int from) const;
    int PreviousShown(int from) const;
    int FirstShown() const;
    void ReportSlide(int index);
    void ReportEnd();
    void BindHost(bool bind);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void OnHostDestroyed(wxWindowDestroyEvent& event);

    std::unique_ptr<CPdfDocument> m_document;
    wxString m_path;
    int64_t m_fileTime = 0;
    wxRect m_hostRect;
    wxWeakRef<wxEvtHandler> m_notify;
    std::vector<int> m_hidden;
    int m_count = 0;
    int m_current = 0;   // index from 1; 0 without a show
    int m_firstOffset = 0;
    bool m_loop = false;
    CPreviewWnd* m_boundHost = nullptr;
    // The next slide drawn in advance, in the surface's own words.
    std::vector<uint32_t> m_ready;
    wxSize m_readySize;
    int m_readySlide = 0;
    bool m_preparePending = false;

    // The live show.
    Live m_live = Live::Off;
    unsigned m_liveToken = 0;
    ImpressShowState m_liveState;
    bool m_liveLoop = false;
    unsigned long m_showWindow = 0;
    SlideShowPlace m_livePlace;
    int m_liveRestarts = 0;
    int m_mouseShown = -1;
    std::unique_ptr<CShowGrabber> m_grabber;
    uint64_t m_showPictures = 0;
    // The show's raise taken again after it opened (see OnLiveOpened).
    wxTimer m_raiseAgain;
    int m_raisesLeft = 0;

    friend class CShowGrabber;
    friend void DeliverLiveShowEvent(CImpressShow::Event event, int slide);
};

// The one slide-show layer of the output windows; null before the first show.
// The layer stays for the process; its host is the last output window that showed a cue.
CPPViewCtrl* GetOutputSlideShow();

// Shows a presentation cue's current page on the output: the layer goes over the
// rectangle of the parent, starts the show when the cue's file is not running, or moves
// the running show (advancing reports the slide; asking past the cue's last shown slide
// reports the advance). 1, or 0 when the show cannot start.
int ShowPowerPointCue(CMainItem* item, wxWindow* parent, const wxRect& rect, bool advance, wxEvtHandler* notify,
                      bool repositionOnly);
// Stops the show and hides the layer (another cue is shown).
void HidePowerPointCue();

// Ends the live show's office (the program closes).
void ShutdownLiveSlideShow();
