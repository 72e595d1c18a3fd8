// The small container window that owns one embedded, editable text control and sends
// the control's notifications on to its own parent.
#pragma once

#include "editor/TextControl.h"

#include <wx/window.h>

class CTextControlEditWnd : public wxWindow {
public:
    CTextControlEditWnd() = default;
    ~CTextControlEditWnd() override;
    bool Create(wxWindow* parent, const wxRect& rect);
    // The embedded control, made on first use filling the container; width is the page
    // width in twips (0 keeps the control's). Null when the container has no window.
    CTextControl* EnsureTextControl(int width);
    CTextControl* GetTextControl() const { return m_control; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);

    CTextControl* m_control = nullptr;
};
