#include "dialogs/output/PictureToolbarCPB.h"

#include "base/GlobalHelpers.h"
#include "model/Item.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Both boxes are as wide as the longest entry the bar expects, and keep it.
constexpr int kFormatWidth = 140;
constexpr int kRotationWidth = 64;
constexpr unsigned kPictureFormatLabel = 74801, kRotateLabel = 74802;

int CueTypeOf(const CItem* item)
{
    return item ? item->GetCueType() : -1;
}

// Sets the text of an editable combo box without a change event, keeping the caret and
// the selected part of the text where they were.
void ChangeEditText(wxComboBox* combo, const wxString& text)
{
    long from = 0, to = 0;
    combo->GetSelection(&from, &to);
    combo->ChangeValue(text);
    const long length = long(text.length());
    combo->SetSelection(std::min(from, length), std::min(to, length));
}

} // namespace

CPictureToolbarCPB::CPictureToolbarCPB(wxWindow* parent, CPictureToolbarLogic::FormatFiller fillFormats)
    : CBaseForm(IDD, parent), m_logic(&CueTypeOf, std::move(fillFormats), [] { wxBell(); })
{
    BuildControls();
    Bind(wxEVT_COMBOBOX, &CPictureToolbarCPB::OnFormatSelChange, this, IDC_PICTURE_FORMAT);
    Bind(wxEVT_COMBOBOX, &CPictureToolbarCPB::OnRotationSelChange, this, IDC_ROTATE);
    Bind(wxEVT_TEXT, &CPictureToolbarCPB::OnRotationText, this, IDC_ROTATE);
}

CPictureToolbarCPB::~CPictureToolbarCPB()
{
    // The subject does not own its observers: it must not call a bar that is gone.
    if (m_subject)
        m_subject->Detach(this);
}

void CPictureToolbarCPB::BuildControls()
{
    m_format = new wxComboBox(this, IDC_PICTURE_FORMAT, wxString(), wxDefaultPosition,
                              wxSize(FromDIP(kFormatWidth), -1), 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    m_rotation = new wxComboBox(this, IDC_ROTATE, wxString(), wxDefaultPosition, wxSize(FromDIP(kRotationWidth), -1),
                                0, nullptr, wxCB_DROPDOWN);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The dialog's own label was a placeholder name; the bar shows what the combo holds.
    row->Add(new wxStaticText(this, wxID_STATIC, LoadResString(kPictureFormatLabel)),
             wxSizerFlags().CenterVertical().Border(wxLEFT));
    row->Add(m_format, wxSizerFlags().CenterVertical().Border(wxLEFT));
    row->Add(new wxStaticText(this, wxID_STATIC, LoadResString(kRotateLabel)), wxSizerFlags().CenterVertical().Border(wxLEFT));
    row->Add(m_rotation, wxSizerFlags().CenterVertical().Border(wxLEFT | wxRIGHT));
    SetSizerAndFit(row);
}

bool CPictureToolbarCPB::OnInitDialog()
{
    CBaseForm::OnInitDialog();
    m_logic.InitDialog();
    ShowLogic();
    return true;
}

void CPictureToolbarCPB::SetSubject(CSubject* subject)
{
    if (m_subject && m_subject != subject)
        m_subject->Detach(this);
    m_subject = subject;
    // The logic tells this subject; the window is the one that observes it.
    m_logic.Subject = subject;
    if (subject)
        subject->Attach(this);
}

void CPictureToolbarCPB::SetItem(CItem* item, bool background)
{
    m_logic.SetItem(item, background);
    ShowLogic();
}

void CPictureToolbarCPB::Update(const CPictureToolbarState* hint, CItem* value)
{
    if (m_notifying || !m_subject)
        return;
    m_logic.Update(hint, value);
    ShowLogic();
}

CPictureToolbarState CPictureToolbarCPB::GetState()
{
    ReadControls();
    return m_logic.GetState();
}

void CPictureToolbarCPB::ShowLogic()
{
    const bool wasNotifying = m_notifying;
    m_notifying = true;
    wxArrayString formats;
    for (const wxString& entry : m_logic.FormatEntries)
        formats.Add(entry);
    if (m_format->GetStrings() != formats)
        m_format->Set(formats);
    const int formatCount = int(m_logic.FormatEntries.size());
    m_format->SetSelection(m_logic.FormatSelection >= 0 && m_logic.FormatSelection < formatCount
                               ? m_logic.FormatSelection
                               : wxNOT_FOUND);

    wxArrayString angles;
    for (const wxString& entry : m_logic.RotationEntries)
        angles.Add(entry);
    if (m_rotation->GetStrings() != angles)
        m_rotation->Set(angles);
    if (m_logic.RotationSelection >= 0 && m_logic.RotationSelection < int(m_logic.RotationEntries.size()))
        m_rotation->SetSelection(m_logic.RotationSelection);
    else if (m_rotation->GetValue() != m_logic.RotationText)
        ChangeEditText(m_rotation, m_logic.RotationText);
    m_rotation->Enable(m_logic.RotationEnabled);
    FitCombos();
    m_notifying = wasNotifying;
}

void CPictureToolbarCPB::FitCombos()
{
    // The combos hold their longest entry whole, in every language; the bar grows with
    // them. The form dropped its sizer once laid out, so the row is placed here again.
    bool grew = false;
    for (auto [combo, width] : {std::pair{m_format, kFormatWidth}, std::pair{m_rotation, kRotationWidth}}) {
        combo->InvalidateBestSize();
        const int wanted = std::max(FromDIP(width), combo->GetBestSize().x);
        if (combo->GetSize().x < wanted) {
            combo->SetSize(wanted, combo->GetSize().y);
            grew = true;
        }
    }
    if (!grew)
        return;
    const int border = wxSizerFlags::GetDefaultBorder();
    std::vector<wxWindow*> row(GetChildren().begin(), GetChildren().end());
    std::sort(row.begin(), row.end(), [](wxWindow* a, wxWindow* b) { return a->GetPosition().x < b->GetPosition().x; });
    int x = 0;
    for (wxWindow* child : row) {
        child->Move(x + border, child->GetPosition().y);
        x += border + child->GetSize().x;
    }
    SetSize(x + border, GetSize().y);
    GetResizeEngine().InitFromOwner();
}

void CPictureToolbarCPB::ReadControls()
{
    m_logic.FormatSelection = m_format->GetSelection();
    m_logic.RotationSelection = m_rotation->GetSelection();
    m_logic.RotationText = m_rotation->GetValue();
    m_logic.RotationEnabled = m_rotation->IsEnabled();
}

void CPictureToolbarCPB::OnFormatSelChange(wxCommandEvent&)
{
    if (m_notifying)
        return;
    ReadControls();
    m_notifying = true;
    m_logic.OnFormatSelChange(m_format->GetSelection());
    m_notifying = false;
}

void CPictureToolbarCPB::OnRotationSelChange(wxCommandEvent&)
{
    if (m_notifying)
        return;
    ReadControls();
    const int index = m_rotation->GetSelection();
    m_notifying = true;
    m_logic.OnRotationSelChange(index);
    // The chosen entry is the edit text.
    if (m_rotation->GetValue() != m_logic.RotationText)
        m_rotation->ChangeValue(m_logic.RotationText);
    m_notifying = false;
}

void CPictureToolbarCPB::OnRotationText(wxCommandEvent&)
{
    if (m_notifying)
        return;
    const wxString text = m_rotation->GetValue();
    // Picking an entry changes the text too; the selection's own event tells of it.
    const int index = m_rotation->GetSelection();
    if (index != wxNOT_FOUND && m_rotation->GetString(unsigned(index)) == text)
        return;
    ReadControls();
    m_notifying = true;
    // The angle is corrected first, then the subject hears of the text it ended as.
    m_logic.OnRotationEditUpdate(text);
    if (m_logic.RotationText != text)
        ChangeEditText(m_rotation, m_logic.RotationText);
    m_logic.OnRotationEditChange(m_logic.RotationText);
    m_notifying = false;
}
