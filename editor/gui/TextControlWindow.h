// The window of a visible text control: paints the control's layout, turns keys, the
// input method's characters and the mouse into the control's editing calls, and sends
// the control's notifications to its parent as events.
#pragma once

#include "editor/TextControl.h"

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/window.h>

#include <functional>
#include <optional>

typedef struct _cairo cairo_t;

// Notification to the parent window: GetInt() is the code (1 to 7); code 4 carries the
// release point in client coordinates.
class CTextControlNotifyEvent : public wxCommandEvent {
public:
    CTextControlNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0, int code = 0, wxPoint point = wxPoint())
        : wxCommandEvent(type, id), m_point(point)
    {
        SetInt(code);
    }
    int GetCode() const { return GetInt(); }
    wxPoint GetPoint() const { return m_point; }
    wxEvent* Clone() const override { return new CTextControlNotifyEvent(*this); }

private:
    wxPoint m_point;
};

wxDECLARE_EVENT(EVT_TEXTCTRL_NOTIFY, CTextControlNotifyEvent);
// Page requests to the parent's parent; hosts answer them with the previous or next page.
wxDECLARE_EVENT(EVT_TEXTCTRL_PAGE_UP, wxCommandEvent);
wxDECLARE_EVENT(EVT_TEXTCTRL_PAGE_DOWN, wxCommandEvent);

class CTextControlWindow : public wxWindow {
public:
    // The window owns control from now on and deletes it when destroyed.
    CTextControlWindow(wxWindow* parent, int id, const wxRect& rect, CTextControl* control, bool hidden);
    ~CTextControlWindow() override;

    CTextControl* GetControl() const { return m_control; }
    // The caret is drawn while the window has the focus, unless hidden here.
    void SetCaretHidden(bool hidden);
    int GetScrollY() const { return m_scrollY; }
    // Brings the caret into view (edit view) and repaints.
    void UpdateView();

    bool AcceptsFocus() const override { return true; }

    // Hosts that lay the control over a picture of the output (edit on preview, the stage
    // editor) show the text where the output draws it: the output-aspect page (or the
    // control's own page) widthPx wide with its top left at origin in this window, over
    // what the host paints under the window or over a plain colour. Width 0 returns to
    // the control's own view.
    using BackgroundPainter = std::function<void(cairo_t* cr, const wxRect& windowInHost)>;
    void SetPageView(int widthPx, const wxPoint& origin, bool ownPageSize);
    void SetBackgroundPainter(BackgroundPainter painter) { m_background = std::move(painter); }
    void SetBackgroundFill(std::optional<wxColour> colour);
    // The zoom in percent the host set (the page view's scale follows widthPx).
    void SetZoom(int zoom) { m_zoom = zoom; }
    int GetZoom() const { return m_zoom; }
    // Redrawing off and on, nested.
    void SetRedraw(bool on);
    bool IsRedrawOn() const { return m_redrawOff == 0; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDouble(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCommand(wxCommandEvent& event);
    wxPoint ToTwips(const wxPoint& client) const;
    void EnsureCaretVisible();

    double Scale() const;

    CTextControl* m_control;
    BackgroundPainter m_background;
    std::optional<wxColour> m_fill;
    int m_pageViewWidth = 0;
    wxPoint m_pageViewOrigin;
    bool m_pageViewOwnPage = true;
    int m_zoom = 100;
    int m_redrawOff = 0;
    int m_scrollY = 0;
    bool m_caretHidden = false;
    bool m_dragging = false;
    uint64_t m_paintedRevision = ~uint64_t(0);
    CharRange m_paintedSel{-1, -1};
};
