// The title bar of the song finder page and of the quick Bible deck: a hint label, a
// drag button that shows the title of what the host offers (a song, a plan, a passage)
// and starts dragging it into the script, and two small buttons beside it.
#pragma once

#include "controls/ControlRules.h"

#include <wx/button.h>

class CColorStatic;

// The drag button began a drag (sent to its parent).
wxDECLARE_EVENT(EVT_DRAGTITLE_BEGIN, wxCommandEvent);

enum : int {
    kTitleHint = 1031,
    kTitleFirstButton = 1110,
    kTitleDragButton = 5496,
    kTitleSecondButton = 1109,
};

// The button that shows the title and starts dragging it into the script.
class CDragenButton : public wxButton {
public:
    CDragenButton(wxWindow* parent, wxWindowID id);
    bool IsArmed() const { return m_armed != 0; }
    void Disarm() { m_armed = 0; }
    // A move with the mouse state (TitleMouseFlags); true when it started the drag.
    bool OnMove(unsigned mouseFlags);

private:
    void OnButtonDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    int m_armed = 0;
};

// Ids of a host's title bar controls.
struct TitleBarIds {
    int hint = kTitleHint;
    int first = kTitleFirstButton;
    int drag = kTitleDragButton;
    int second = kTitleSecondButton;
};

// The title bar: hint label, first (hidden) button, drag button, second button.
class CTitleBarGroup {
public:
    CTitleBarGroup() = default;
    virtual ~CTitleBarGroup() = default;

    // Makes the controls on the host window; an empty hint is the song's ("Drag song title
    // to script to insert.").
    void CreateTitleBar(wxWindow* host, const TitleBarIds& ids = TitleBarIds(), const wxString& hint = wxString());
    void InitTitleBar();
    // mode 0: show or hide the drag button and hint; 1 a song; other values a plan.
    void ShowDragTitle(bool show, int mode);
    // 1 while the bar offers a song, 2 a plan (its drag button spans both small buttons).
    int GetTitleMode() const { return m_titleMode; }
    // The picture the drag button shows: 1 a song's, 2 a plan's.
    int GetDragPicture() const { return m_dragPicture; }
    static constexpr int kPlanPicture = 16334;

    CColorStatic* GetHint() const { return m_hint; }
    wxButton* GetFirstButton() const { return m_first; }
    CDragenButton* GetDragButton() const { return m_drag; }
    wxButton* GetSecondButton() const { return m_second; }

    // The shared bold title font.
    static wxFont GetTitleFont(wxWindow* window);

protected:
    CColorStatic* m_hint = nullptr;
    wxButton* m_first = nullptr;
    CDragenButton* m_drag = nullptr;
    wxButton* m_second = nullptr;
    wxRect m_dragRect;
    int m_titleMode = 1;
    int m_dragPicture = 0;

private:
    void SetDragPicture(int mode);
};
