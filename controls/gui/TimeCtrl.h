// The time-entry control: a duration in milliseconds shown as hours:minutes:seconds with
// as many hour digits as needed, typed or stepped with the arrow keys and the spin
// arrows (up and down change the field under the caret). In counting style it shows a
// plain count from 1 instead.
#pragma once

#include <wx/panel.h>

class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

// Style bit: show a count from 1.
constexpr long TIMECTRL_COUNT = 0x0002;

class CTimeCtrl : public wxPanel {
public:
    CTimeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long timeStyle = 0);

    // The value in milliseconds (a count in counting style). Text that does not read
    // leaves the value as it was.
    void SetValue(int value);
    int GetValue() const;

    bool IsCounting() const { return (m_timeStyle & TIMECTRL_COUNT) != 0; }
    long GetTimeStyle() const { return m_timeStyle; }
    // Switches between time and count; the value stays.
    void SetTimeStyle(long timeStyle);
    wxTextCtrl* GetEdit() const { return m_edit; }
    bool SetFont(const wxFont& font) override;

    // The spin arrows beside the field; an in-place editor of a narrow cell goes without
    // them (the arrow keys still step).
    void ShowSpinButton(bool show);

    // One step of the field under the caret (hours, minutes or seconds).
    void StepField(int delta);

private:
    void FitSpinButton();
    void ShowValue();
    void Commit();
    void OnEditKey(wxKeyEvent& event);
    void OnEditKillFocus(wxFocusEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSize(wxSizeEvent& event);

    wxTextCtrl* m_edit = nullptr;
    wxSpinButton* m_spin = nullptr;
    bool m_spinWanted = true;
    long m_timeStyle;
    mutable int m_value = 0;
};
