#include "editor/gui/TextControlEditWnd.h"

#include "editor/gui/TextControlWindow.h"

#include <wx/dcclient.h>

namespace {
constexpr int kTextControlId = 1333;
}

CTextControlEditWnd::~CTextControlEditWnd()
{
    // The control's window goes with ours and deletes the control. It goes here, while
    // this is still a container: its destroy notice reaches our handler, which the base
    // window's destructor would run on what is left of us.
    DestroyChildren();
    m_control = nullptr;
}

bool CTextControlEditWnd::Create(wxWindow* parent, const wxRect& rect)
{
    if (!wxWindow::Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxCLIP_CHILDREN,
                          wxS("Text Control container")))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTextControlEditWnd::OnPaint, this);
    Bind(wxEVT_SET_FOCUS, &CTextControlEditWnd::OnFocus, this);
    Bind(wxEVT_SIZE, &CTextControlEditWnd::OnSize, this);
    // The control's notifications go on to our parent at once, as they came.
    Bind(EVT_TEXTCTRL_NOTIFY, [this](CTextControlNotifyEvent& event) {
        if (event.GetEventObject() == this || !GetParent())
            return;
        CTextControlNotifyEvent copy(event);
        copy.SetEventObject(this);
        GetParent()->GetEventHandler()->ProcessEvent(copy);
    });
    return true;
}

CTextControl* CTextControlEditWnd::EnsureTextControl(int width)
{
    if (!GetHandle())
        return nullptr;
    if (m_control)
        return m_control;
    SetWindowStyleFlag(GetWindowStyleFlag() & ~(wxCLIP_CHILDREN | wxCLIP_SIBLINGS));
    auto* control = new CTextControl;
    if (!control->Create(this, wxRect(wxPoint(0, 0), GetClientSize()), false, true, kTextControlId)) {
        delete control;
        return nullptr;
    }
    if (width > 0)
        control->SetPageSize(width, control->GetPageHeight());
    control->SetViewMode(ViewModeEdit);
    control->SetInteractive(true);
    m_control = control;
    wxWindow* window = control->GetWindow();
    window->Bind(wxEVT_DESTROY, [this, window, control](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window && m_control == control)
            m_control = nullptr;
        event.Skip();
    });
    return m_control;
}

void CTextControlEditWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
}

void CTextControlEditWnd::OnFocus(wxFocusEvent& event)
{
    if (m_control && m_control->GetWindow())
        m_control->GetWindow()->SetFocus();
    event.Skip();
}

void CTextControlEditWnd::OnSize(wxSizeEvent& event)
{
    if (m_control && m_control->GetWindow())
        m_control->GetWindow()->SetSize(GetClientSize());
    event.Skip();
}
