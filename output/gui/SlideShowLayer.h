// The output window's slide-show layer: a presentation cue's slides shown one at a time
// from the document's PDF (made when the cue's slides were made), each drawn at the size
// of the host rectangle, the next one drawn in advance. The layer is one of the output
// window's picture layers, so whatever shows or copies the composed output (the window,
// its transitions, the screen copy) has the slide. It keeps the order of a slide
// show: hidden slides are passed over, the file's own first slide number counts, passing
// the last slide reports the advance (and keeps that slide on screen), and a looping file
// starts again at its first shown slide. The presentation file itself is never changed.
#pragma once

#include "output/gui/PreviewWnd.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainItem;
class CPdfDocument;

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
    // The same file, unchanged since the show started.
    bool IsSamePresentationFile(const wxString& path) const;

    int GetSlideCount() const { return m_count; }
    int GetFirstSlideOffset() const { return m_firstOffset; }
    bool IsLooping() const { return m_loop; }
    const wxString& GetPresentationPath() const { return m_path; }
    // The host rectangle in the parent's client coordinates.
    void SetHostRect(const wxRect& rect) { m_hostRect = rect; }
    const wxRect& GetHostRect() const { return m_hostRect; }
    // The slide as drawn now, the size of the layer.
    CPaintSurface& GetSlideSurface() { return GetLayerSurface(); }
    // The index (from 1) whose picture waits drawn in advance; 0 for none.
    int GetPreparedSlide() const { return m_readySlide; }

private:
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
