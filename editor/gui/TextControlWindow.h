// The window of a visible text control: paints the control's layout, turns keys, the
// input method's characters and the mouse into the control's editing calls, and sends
// the control's notifications to its parent as events.
#pragma once

#include "editor/TextControl.h"

#include <wx/event.h>
#include <wx/window.h>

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

    CTextControl* m_control;
    int m_scrollY = 0;
    bool m_caretHidden = false;
    bool m_dragging = false;
    uint64_t m_paintedRevision = ~uint64_t(0);
    CharRange m_paintedSel{-1, -1};
};
