// The base of the docked panes of the main window: a form whose children follow its size
// by their anchors, with a round options button (control 1375), Help (33084) and Close
// (33122). Command updates of its controls run while the program is idle, as for every
// window of the toolkit.
#pragma once

#include "base/HelpTopics.h"
#include "controls/gui/WindowResizeEngine.h"

#include <wx/control.h>

#include <functional>

// Commands of every pane.
constexpr int kPaneHelpCommand = 33084;
constexpr int kPaneCloseCommand = 33122;
constexpr int kPaneOptionsButton = 1375;

// The round options button, drawn by us in its four states (up, pressed, focused,
// disabled); only clicks inside the circle count.
class CRoundOptionsButton : public wxControl {
public:
    CRoundOptionsButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    bool AcceptsFocus() const override { return true; }
    // Whether a point of the client area lies inside the button's circle.
    bool HitsCircle(const wxPoint& point) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    bool m_pressed = false;
};

class CPaneBase : public CResizingFormView {
public:
    CPaneBase(unsigned formId, wxWindow* parent, wxWindowID id);

    unsigned GetFormId() const { return m_formId; }
    // The help context of the pane: 0x20000 plus its form id.
    int GetHelpContext() const { return static_cast<int>(helptopic::kPaneBase + m_formId); }

    // The first update of the pane, once its controls exist: the options button is made
    // round at the first call only.
    virtual void OnInitialUpdate();
    virtual void PaneHook() {}

    // The application's help, called with a help context; installed at start-up.
    static void SetHelpHandler(std::function<void(int context)> handler);
    static void ShowHelp(int context);

protected:
    void OnHelpCommand(wxCommandEvent& event);
    void OnCloseCommand(wxCommandEvent& event);
    void OnHelpRequest(wxHelpEvent& event);

private:
    unsigned m_formId;
    bool m_firstUpdateDone = false;
};
