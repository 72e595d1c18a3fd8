/*
 * Shows a tip text in a small popup, at once or after a delay. Create has to come before a show,
 * which does nothing without a window; SetText only stores the text, and the label receives it
 * when the tip appears. A delayed show keeps its position in the object and reaches ShowNow
 * through the timer. The object and its popup may go in either order, so m_wnd and the shared
 * m_self tell each side whether the other still exists.
 */
#include "controls/gui/FloatingToolTip.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

class CFloatingTipWindow : public wxPopupWindow {
public:
    CFloatingTipWindow(wxWindow* parent, bool balloon) : wxPopupWindow(parent, wxBORDER_SIMPLE), m_balloon(balloon)
    {
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        m_label = new wxStaticText(this, wxID_ANY, wxString());
        m_label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_label, wxSizerFlags().Border(wxALL, FromDIP(m_balloon ? 6 : 3)));
        SetSizer(sizer);
    }

    void SetTip(const wxString& text, int maxWidth)
    {
        // Wrap writes its line breaks into the label, so the unwrapped text has to go in again on
        // each show.
        m_label->SetLabel(text);
        // A known width wraps longer lines; without one the text stays on its lines.
        if (maxWidth > 0)
            m_label->Wrap(maxWidth);
        GetSizer()->Fit(this);
    }

    wxString GetTip() const { return m_label->GetLabel(); }

private:
    bool m_balloon;
    wxStaticText* m_label;
};

CFloatingToolTip::CFloatingToolTip() = default;

CFloatingToolTip::~CFloatingToolTip()
{
    *m_self = nullptr;
    // With m_self cleared, the destroy handler bound in Create leaves this object alone whenever
    // the popup goes.
    Destroy();
}

void CFloatingToolTip::Create(int ownerId, bool balloon, wxWindow* parent)
{
    if (m_wnd)
        return;
    m_ownerId = ownerId;
    m_balloon = balloon;
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    m_wnd = new CFloatingTipWindow(parent, balloon);
    // A parent that goes first takes the tip window with it.
    m_wnd->Bind(wxEVT_DESTROY, [self = m_self, wnd = m_wnd](wxWindowDestroyEvent& event) {
        // Destroy events travel up from child windows, so the label's own end arrives here too and
        // must not count. Comparing with m_wnd keeps the late end of an old popup from clearing a
        // newer one.
        if (*self && (*self)->m_wnd == wnd && event.GetEventObject() == wnd) {
            (*self)->m_timer.Stop();
            (*self)->m_wnd = nullptr;
        }
        event.Skip();
    });
}

wxWindow* CFloatingToolTip::GetTipWindow() const
{
    return m_wnd;
}

bool CFloatingToolTip::IsTipShown() const
{
    return m_wnd && m_wnd->IsShown();
}

int CFloatingToolTip::MeasureTipWidth(const wxString& text, wxWindow* window)
{
    wxString lines = text;
    lines.Replace("\r", "");
    lines.Replace("\t", "        ");
    wxScreenDC screen;
    if (window)
        screen.SetFont(window->GetFont());
    else
        screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // For "ab\nabcd\nabcdefgh" the result is the width of "abcd".
    int widest = 0;
    size_t start = 0;
    // Only lines ended by a line feed count; the text after the last one does not.
    for (size_t lf = lines.find('\n'); lf != wxString::npos; lf = lines.find('\n', start)) {
        widest = std::max(widest, screen.GetTextExtent(lines.Mid(start, lf - start)).x);
        start = lf + 1;
    }
    return widest;
}

void CFloatingToolTip::SetText(const wxString& text)
{
    // Zero means not measured yet: a text without a line feed leaves the measuring to the next
    // text, and a width once found also limits later texts.
    if (m_width == 0)
        m_width = MeasureTipWidth(text, m_wnd);
    m_text = text;
}

void CFloatingToolTip::Show(int x, int y, int steps)
{
    if (!m_wnd || m_text.empty())
        return;
    if (steps == 0) {
        ShowNow(x, y);
        return;
    }
    m_x = x;
    m_y = y;
    m_timer.Start(this, 0, steps, &CFloatingToolTip::OnDelayedShow);
}

void CFloatingToolTip::ShowNow(int x, int y)
{
    if (!m_wnd)
        return;
    m_wnd->SetTip(m_text, m_width);
    m_wnd->Move(x, y);
    m_wnd->Show();
    m_wnd->Raise();
}

void CFloatingToolTip::OnDelayedShow(void* owner, intptr_t argument)
{
    auto* tip = static_cast<CFloatingToolTip*>(owner);
    if (argument == 0)
        tip->ShowNow(tip->m_x, tip->m_y);
    // Once per start.
    tip->m_timer.Stop();
}

void CFloatingToolTip::Hide()
{
    m_timer.Stop();
    if (m_wnd)
        m_wnd->Hide();
}

void CFloatingToolTip::Destroy()
{
    m_timer.Stop();
    if (m_wnd) {
        m_wnd->Destroy();
        m_wnd = nullptr;
    }
}
