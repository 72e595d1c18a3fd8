/*
 * Edits a millisecond duration or a count through a text field with spin arrows. m_value holds the
 * last value that could be read and the field may hold newer typing, so GetValue parses the field
 * first, and the steps, the commit and the style change all go through it. ShowValue then writes
 * the value back in the current style, and a step also tells listeners through a wxEVT_TEXT event.
 */
#include "controls/gui/TimeCtrl.h"

#include "controls/TimeText.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <climits>

CTimeCtrl::CTimeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long timeStyle)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER), m_timeStyle(timeStyle)
{
    m_edit = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    m_spin->SetRange(-1000, 1000);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_edit, 1, wxEXPAND);
    sizer->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    SetSizer(sizer);
    if (size == wxDefaultSize)
        SetInitialSize(sizer->GetMinSize());
    FitSpinButton();
    m_value = IsCounting() ? 1 : 0;
    ShowValue();
    m_edit->Bind(wxEVT_KEY_DOWN, &CTimeCtrl::OnEditKey, this);
    m_edit->Bind(wxEVT_KILL_FOCUS, &CTimeCtrl::OnEditKillFocus, this);
    m_spin->Bind(wxEVT_SPIN_UP, &CTimeCtrl::OnSpin, this);
    m_spin->Bind(wxEVT_SPIN_DOWN, &CTimeCtrl::OnSpin, this);
    Bind(wxEVT_SIZE, &CTimeCtrl::OnSize, this);
}

bool CTimeCtrl::SetFont(const wxFont& font)
{
    const bool changed = wxPanel::SetFont(font);
    if (m_edit)
        m_edit->SetFont(font);
    return changed;
}

void CTimeCtrl::ShowSpinButton(bool show)
{
    // The wish is kept apart from the actual visibility, so a button hidden for lack of height
    // returns when OnSize finds room again.
    m_spinWanted = show;
    FitSpinButton();
    Layout();
}

void CTimeCtrl::FitSpinButton()
{
    // The desktop's spin button has a least height of its own; squeezed below it, it is
    // drawn cut and the toolkit complains. A control lower than that keeps its arrow keys.
    const bool fits = GetClientSize().y >= m_spin->GetBestSize().y;
    m_spin->Show(m_spinWanted && fits);
}

void CTimeCtrl::SetValue(int value)
{
    m_value = IsCounting() ? (value < 1 ? 1 : value) : (value < 0 ? 0 : value);
    ShowValue();
}

void CTimeCtrl::SetTimeStyle(long timeStyle)
{
    if (timeStyle == m_timeStyle)
        return;
    GetValue();   // text typed so far reads in the style it was typed in
    m_timeStyle = timeStyle;
    // The old text must go at once, since the next GetValue reads the field with the new style's
    // parser.
    ShowValue();
}

int CTimeCtrl::GetValue() const
{
    // Parsing works on a copy, so unreadable text leaves m_value alone whatever the parser wrote.
    int value = m_value;
    const wxString text = m_edit->GetValue();
    if (IsCounting() ? ParseTimeCtrlCount(text, value) : ParseTimeCtrlText(text, value))
        m_value = value;
    return m_value;
}

void CTimeCtrl::ShowValue()
{
    const long caret = m_edit->GetInsertionPoint();
    // ChangeValue sends no wxEVT_TEXT, so rewriting the field is silent; StepField sends its own
    // event.
    m_edit->ChangeValue(IsCounting() ? FormatTimeCtrlCount(m_value) : FormatTimeCtrlText(m_value));
    m_edit->SetInsertionPoint(std::min<long>(caret, m_edit->GetLastPosition()));
}

void CTimeCtrl::Commit()
{
    GetValue();
    ShowValue();
}

void CTimeCtrl::StepField(int delta)
{
    const int value = GetValue();
    long long next = value;
    if (IsCounting()) {
        next = value + delta;
        if (next < 1)
            next = 1;
    } else {
        // The field under the caret: hours before the first colon, minutes before the
        // second, seconds after it.
        const wxString text = m_edit->GetValue();
        const long caret = m_edit->GetInsertionPoint();
        const int firstColon = text.Find(':');
        const int lastColon = text.Find(':', true);
        // With 1:05:30 the colons are at 1 and 4: caret 0 or 1 steps hours, 2 to 4 minutes, 5 and
        // beyond seconds.
        long long unit = 1000;
        if (firstColon != wxNOT_FOUND && caret <= firstColon)
            unit = 3600000;
        else if (lastColon != wxNOT_FOUND && lastColon != firstColon && caret <= lastColon)
            unit = 60000;
        next = value + delta * unit;
        if (next < 0)
            next = 0;
    }
    // A step past the int range is dropped, not clamped: an hour added to 596 hours makes
    // 2149200000, above 2147483647, so the value stays.
    if (next > INT_MAX)
        next = value;
    m_value = static_cast<int>(next);
    ShowValue();
    wxCommandEvent changed(wxEVT_TEXT, GetId());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}

void CTimeCtrl::OnEditKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // Not skipped, so the text field does not also act on the arrow key.
        StepField(1);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        StepField(-1);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        Commit();
        event.Skip();
        return;
    default:
        event.Skip();
    }
}

void CTimeCtrl::OnEditKillFocus(wxFocusEvent& event)
{
    Commit();
    event.Skip();
}

void CTimeCtrl::OnSpin(wxSpinEvent& event)
{
    StepField(event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1);
    // Only the direction counts; put back to 0 after each step, the button does not run into an
    // end of its range.
    m_spin->SetValue(0);
}

void CTimeCtrl::OnSize(wxSizeEvent& event)
{
    FitSpinButton();
    Layout();
    event.Skip();
}
