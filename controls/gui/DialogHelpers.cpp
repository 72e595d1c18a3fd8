/*
 * Moves values between dialog controls and variables, steps a decimal value with a spin button and
 * fills tool bars from tables. The exchanges look their control up by id when called, so they keep
 * no state and depend only on the dialog and the direction they are given. Number and time
 * conversion is left to helper functions, and the code here decides which control gets the text,
 * whether a change event goes out and where the focus lands after a refusal. The icon provider is
 * the one piece of shared state: install it before filling a bar, since pictures are fetched while
 * buttons are added.
 */
#include "controls/gui/DialogHelpers.h"

#include "base/GlobalHelpers.h"
#include "controls/DataExchange.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/TimeCtrl.h"

#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

// ---------------------------------------------------------------- float spin

CFloatSpinButtonCtrl::CFloatSpinButtonCtrl(wxWindow* parent, wxWindowID id, double decimalUnit, double step,
                                           const wxPoint& pos, const wxSize& size)
    : wxSpinButton(parent, id, pos, size, wxSP_VERTICAL | wxSP_ARROW_KEYS), m_dStep(step),
      m_decimals(FloatSpinDecimals(decimalUnit))
{
    Bind(wxEVT_SPIN_UP, &CFloatSpinButtonCtrl::OnSpin, this);
    Bind(wxEVT_SPIN_DOWN, &CFloatSpinButtonCtrl::OnSpin, this);
}

void CFloatSpinButtonCtrl::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    const wxSize least = GetBestSize();
    // wxDefaultCoord is -1 and means "not specified", so it passes through; raising it would turn
    // an open dimension into a fixed one.
    if (width != wxDefaultCoord && width < least.x)
        width = least.x;
    if (height != wxDefaultCoord && height < least.y)
        height = least.y;
    wxSpinButton::DoSetSize(x, y, width, height, sizeFlags);
}

void CFloatSpinButtonCtrl::SetPos(double value)
{
    m_dValue = value;
    SetValue(FloatSpinPosition(value, m_dStep));
    // ChangeValue sends no text event, so a value set by code does not look like typing. The edit
    // shows the rounded text while m_dValue keeps the full value.
    if (m_buddy)
        m_buddy->ChangeValue(FormatFloatSpin(value, m_decimals));
}

double CFloatSpinButtonCtrl::GetPos() const
{
    double value = 0;
    // Reads the edit, not m_dValue, so typed text counts at once. Text that does not parse gives
    // 0, the same as a typed 0.
    if (m_buddy && ParseFloatText(m_buddy->GetValue(), value))
        return value;
    return 0.0;
}

void CFloatSpinButtonCtrl::OnDeltaPos(int delta)
{
    // Stepping starts from what the user typed; if that does not parse, current still holds the
    // last value set or stepped.
    double current = m_dValue;
    if (m_buddy)
        ParseFloatText(m_buddy->GetValue(), current);
    const FloatSpinResult result = FloatSpinDelta(current, m_dStep, GetMin(), GetMax(), delta);
    // Value and position are stored before the edit changes, because its text event runs handlers
    // at once and they may ask for GetFloatValue.
    m_dValue = result.value;
    SetValue(result.position);
    if (m_buddy)
        // As if typed: the edit's change reaches the dialog.
        m_buddy->SetValue(FormatFloatSpin(m_dValue, m_decimals));
}

void CFloatSpinButtonCtrl::OnSpin(wxSpinEvent& event)
{
    OnDeltaPos(event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1);
    // The control never moves its own position.
    event.Veto();
}

// ---------------------------------------------------------------- exchanges

namespace {

wxTextCtrl* EditOf(wxWindow* dialog, int id)
{
    // The cast makes a missing id and a control of another kind the same case: null.
    return dialog ? dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)) : nullptr;
}

void FailOn(wxWindow* dialog, int id)
{
    if (wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr)
        control->SetFocus();
}

} // namespace

bool DDX_FloatText(Exchange direction, wxWindow* dialog, int id, double& value, int decimals)
{
    wxTextCtrl* edit = EditOf(dialog, id);
    if (!edit)
        return false;
    if (direction == Exchange::Load) {
        edit->ChangeValue(FormatFloatText(value, decimals));
        return true;
    }
    if (ParseFloatText(edit->GetValue(), value))
        return true;
    // No message is shown here, unlike in the integer exchange; the focus alone points to the
    // refused field.
    FailOn(dialog, id);
    return false;
}

bool DDV_NotEmpty(Exchange direction, wxWindow* dialog, int id, const wxString& value, unsigned messageId)
{
    // Tests the bound value, not the control, so call it after the exchange that saves into that
    // value. A text of blanks is not empty and passes.
    if (direction == Exchange::Load || !value.empty())
        return true;
    ShowMessageBoxId(messageId, MB_ICONEXCLAMATION);
    FailOn(dialog, id);
    return false;
}

bool DDX_IntOrEmpty(Exchange direction, wxWindow* dialog, int id, int& value, bool allowEmpty)
{
    wxTextCtrl* edit = EditOf(dialog, id);
    if (!edit)
        return false;
    if (direction == Exchange::Load) {
        edit->ChangeValue(FormatIntOrEmpty(value, allowEmpty));
        return true;
    }
    if (ParseIntOrEmpty(edit->GetValue(), allowEmpty, value))
        return true;
    ShowMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
    FailOn(dialog, id);
    return false;
}

bool DDX_TimeCtrlPos(Exchange direction, wxWindow* dialog, int id, int& value, bool adjust)
{
    auto* time = dialog ? dynamic_cast<CTimeCtrl*>(dialog->FindWindow(id)) : nullptr;
    if (!time)
        return false;
    // The counting style is asked from the control in both directions, so it must not change
    // between load and save. With adjust and counting, 0 loads as 1 and saves as 0 again.
    if (direction == Exchange::Load)
        time->SetValue(TimeCtrlValueToSetting(value, adjust, time->IsCounting()));
    else
        value = TimeCtrlReadingToValue(time->GetValue(), adjust, time->IsCounting());
    return true;
}

bool DDX_FileTimeText(Exchange direction, wxWindow* dialog, int id, uint64_t fileTime)
{
    // Saving succeeds without looking for the control, so this can stand in a list of exchanges
    // run both ways.
    if (direction == Exchange::Save)
        return true;
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (!control)
        return false;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->ChangeValue(FormatFileTimeText(fileTime));
    else
        control->SetLabel(FormatFileTimeText(fileTime));
    return true;
}

// ---------------------------------------------------------------- check boxes and items

int SetTriStateCheckBoxes(wxWindow* dialog, const int* ids, int count)
{
    int changed = 0;
    for (int i = 0; dialog && i < count; ++i) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(ids[i]));
        // Boxes that already have three states are skipped, so a second call returns 0.
        if (!box || box->Is3State())
            continue;
        wxWindow* parent = box->GetParent();
        // The new box takes the same id. Pointers to the old box and handlers bound on it do not
        // carry over, so fetch the box by id afterwards.
        auto* fresh = new wxCheckBox(parent, box->GetId(), box->GetLabel(), box->GetPosition(), box->GetSize(),
                                     (box->GetWindowStyleFlag() & ~wxCHK_2STATE) | wxCHK_3STATE |
                                         wxCHK_ALLOW_3RD_STATE_FOR_USER);
        fresh->SetValue(box->GetValue());
        fresh->SetToolTip(box->GetToolTipText());
        // A new child comes last in the tab order. This step and the sizer's Replace need the old
        // box as their reference, so both come before Destroy.
        fresh->MoveAfterInTabOrder(box);
        if (wxSizer* sizer = box->GetContainingSizer())
            sizer->Replace(box, fresh);
        box->Destroy();
        ++changed;
    }
    return changed;
}

bool CollapseDlgItem(wxWindow* dialog, int id)
{
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (!control)
        return false;
    control->Hide();
    // A sizer gives hidden windows no room, so the new layout closes the gap. Without a sizer the
    // neighbours stay where they are.
    if (wxSizer* sizer = control->GetContainingSizer())
        sizer->Layout();
    return true;
}

// ---------------------------------------------------------------- tool-bar buttons

namespace {

CommandIconProvider& IconProvider()
{
    // Created on first use, so a provider can be installed even during static initialisation. It
    // is empty until then.
    static CommandIconProvider provider;
    return provider;
}

wxBitmap ClearIcon(int size)
{
    wxImage image(size, size);
    image.InitAlpha();
    // InitAlpha starts out opaque, so the black pixels of the new image must be made transparent
    // explicitly.
    std::fill_n(image.GetAlpha(), size * size, static_cast<unsigned char>(wxIMAGE_ALPHA_TRANSPARENT));
    return wxBitmap(image);
}

} // namespace

void SetCommandIconProvider(CommandIconProvider provider)
{
    IconProvider() = std::move(provider);
}

const CommandIconProvider& GetCommandIconProviderForControls()
{
    return IconProvider();
}

bool AddCommandBarButtons(wxAuiToolBar* bar, const CommandBarButtonEntry* table, bool hidden)
{
    if (!bar || !table)
        return false;
    for (const CommandBarButtonEntry* row = table; row->commandId != 0; ++row) {
        if (hidden)
            continue;
        // An empty bar gets no leading separator. Tools from an earlier table count too, so a
        // second table can open with one.
        if (row->beginGroup && bar->GetToolCount() > 0)
            bar->AddSeparator();
        const int size = ScaleByDpi(16);
        // Calling an empty std::function throws, hence the test first.
        wxBitmap icon = IconProvider() ? IconProvider()(row->iconId, size) : wxBitmap();
        // A button whose icon does not load shows no picture (a bitmap left as it was
        // made would show as a black square).
        if (!icon.IsOk())
            icon = ClearIcon(size);
        const wxString tip = row->tooltipId ? LoadResString(row->tooltipId) : wxString();
        // A refused row ends the filling: earlier buttons stay on the bar and Realize is not
        // reached.
        if (!bar->AddTool(static_cast<int>(row->commandId), wxString(), icon, tip))
            return false;
    }
    bar->Realize();
    return true;
}

void WriteAtFieldSelection(wxTextCtrl* field, const wxString& text)
{
    if (!field)
        return;
    long from = 0, to = 0;
    // The selection is read before SetFocus can change it and put back afterwards. With "cd"
    // selected in "abcdef", writing "X" gives "abXef"; with the whole text selected it would leave
    // just "X".
    field->GetSelection(&from, &to);
    field->SetFocus();
    field->SetSelection(from, to);
    field->WriteText(text);
}
