// The program's icon button: a push, check or radio button with one icon and optionally
// its caption, drawn by us through the toolkit's renderer (native look when themed,
// the generic look otherwise). It keeps its own check state, including the
// indeterminate state shown by an overlay picture, tracks the mouse for a hot look, and
// clears the other buttons of its group when a radio-type button is checked.
#pragma once

#include "controls/ControlRules.h"

#include <wx/bitmap.h>
#include <wx/control.h>

class wxDC;

// Own style bits.
constexpr unsigned ICONBUTTON_SHOWTEXT = 1;   // caption beside the icon, the icon 4 pixels from the left
constexpr unsigned ICONBUTTON_NOFACE = 2;     // no background
constexpr unsigned ICONBUTTON_CENTER = 4;     // icon and caption centred as one block
constexpr unsigned ICONBUTTON_THEMED = 8;     // the native look

class CIconButton : public wxControl {
public:
    // buttonType is one of BUTTON_TYPE_*; a button with groupStart begins a group of
    // sibling icon buttons that runs to the next group start.
    CIconButton(wxWindow* parent, wxWindowID id, const wxString& label, unsigned buttonType = BUTTON_TYPE_PUSH,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, bool groupStart = false);

    // A null bitmap changes nothing (false). (-1, -1) is 16 x 16 scaled to the screen.
    bool SetIcon(const wxBitmap& icon, wxSize size = wxSize(-1, -1));
    void ModifyButtonStyle(unsigned add, unsigned remove) { m_ownStyle = (m_ownStyle & ~remove) | add; Refresh(); }
    void SetShowText(bool on) { ModifyButtonStyle(on ? ICONBUTTON_SHOWTEXT : 0u, on ? 0u : ICONBUTTON_SHOWTEXT); }
    void SetCenterContent(bool on) { ModifyButtonStyle(on ? ICONBUTTON_CENTER : 0u, on ? 0u : ICONBUTTON_CENTER); }
    void SetThemed(bool on) { ModifyButtonStyle(on ? ICONBUTTON_THEMED : 0u, on ? 0u : ICONBUTTON_THEMED); }
    unsigned GetOwnStyle() const { return m_ownStyle; }

    int GetCheck() const { return m_check; }
    void SetCheck(int state);
    unsigned GetButtonType() const { return m_buttonType; }
    bool IsGroupStart() const { return m_groupStart; }
    // The dialog's default button (drawn with the default look).
    void SetDefaultButton(bool on) { m_default = on; Refresh(); }
    bool IsDefaultButton() const { return m_default; }
    bool IsHot() const { return m_hot; }

    // Layout of the content for a button of this size, as drawn.
    struct Layout {
        wxRect content;
        int margin = 0;
        wxPoint icon;
        bool blackFrame = false;
    };
    Layout ComputeLayout(const wxSize& size, bool pressed, bool focused) const;

    // The theme's font and colours, as the toolkit gives them for any icon button.
    wxVisualAttributes GetDefaultAttributes() const override;
    bool AcceptsFocus() const override { return true; }
    bool HasTransparentBackground() override { return (m_ownStyle & ICONBUTTON_NOFACE) != 0; }

    // Draws the button as it paints itself.
    void PaintTo(wxDC& dc);

    // The shared picture drawn over the icon in the indeterminate state.
    static const wxBitmap& IndeterminateOverlay(wxSize size);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void DrawBackground(wxDC& dc, wxRect& rect, bool pressed, bool focused);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void Click();
    void ClearGroup();

    wxBitmap m_icon;
    wxSize m_iconSize;
    unsigned m_ownStyle = 0;
    unsigned m_buttonType;
    int m_check = CHECK_CLEAR;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_default = false;
    bool m_groupStart;
};

// The 38 x 19 picture of an options button: a small drop-down arrow on a see-through
// ground.
wxBitmap DrawOptionsArrow();

// Gives an existing button its icon when there is one; false otherwise.
bool SetButtonIcon(CIconButton* button, const wxBitmap& icon, wxSize size = wxSize(-1, -1));

// The theme support: the renderer always draws, so themes are available whenever the
// toolkit has a native renderer.
class CXThemeHelper {
public:
    bool IsAppThemed() const { return true; }
    bool IsThemeActive() const { return true; }
    // Draws a push button face in the state (1 normal, 2 hot, 3 pressed, 4 disabled,
    // 5 defaulted); false without a window or device context.
    bool DrawThemeBackground(wxWindow* window, wxDC& dc, int state, const wxRect& rect);
};

// The control-colour step of a top-level dialog: in the command bars' theme 2 it takes
// the bars' background; otherwise nothing changes. True when it changed the colour.
bool ApplyThemedCtlColor(wxWindow* dialog);
