/*
 * Edits the font face and size of one character-format record through two combo boxes. CreateChild
 * stores the record and builds the controls, and SetFormat later replaces it and refreshes them.
 * User actions pass through ChooseFont, ChooseSize or TypeSize, which write the record first and
 * then call NotifyChanged to send the parent an event that points at it. Sizes are held in twips,
 * 20 to the point, and the mask bits tell which fields of the record are stated.
 */
#include "cueeditor/bars/gui/ChildFontDialog.h"

#include "cueeditor/bars/TextToolRules.h"
#include "output/FontDialogData.h"

#include <wx/combobox.h>
#include <wx/sizer.h>

#include <algorithm>
#include <set>

wxDEFINE_EVENT(EVT_FONTPAGE_CHANGE, wxCommandEvent);

CSizeComboBox::CSizeComboBox(wxWindow* parent, wxWindowID id, const wxSize& size)
    : CEnterComboBox(parent, id, wxDefaultPosition, size)
{
}

void CSizeComboBox::OnEnterKey()
{
    // The callback may be unset, and calling an empty std::function would throw.
    if (onEnter)
        onEnter();
}

CChildFontDialog::CChildFontDialog(bool showFontControls) : m_showFontControls(showFontControls)
{
    // The window itself does not exist yet, only the records; CreateChild makes it.
    InitDefaultCharFormat(m_cf);
    InitParaFormat(m_pf);
}

bool CChildFontDialog::CreateChild(wxWindow* host, const CHARFORMAT2W& initial)
{
    // The record has to be in place before InitPage, which selects the face and fills the sizes
    // from it. InitPage is virtual and runs here, not in the constructor, so a derived override
    // takes effect.
    m_cf = initial;
    if (!Create(host, wxID_ANY))
        return false;
    InitPage();
    return true;
}

bool CChildFontDialog::CreateEmbedded(int placeholderId, wxWindow* host, const CHARFORMAT2W& initial)
{
    if (!CreateChild(host, initial))
        return false;
    if (wxWindow* placeholder = host->FindWindow(placeholderId)) {
        SetPosition(placeholder->GetPosition());
        // The page is only ever widened to the placeholder's width; a page that is already wider
        // keeps its size.
        if (GetSize().x < placeholder->GetSize().x)
            SetSize(placeholder->GetSize().x, -1);
    }
    Show();
    return true;
}

void CChildFontDialog::InitPage()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString faces;
    for (const wxString& face : ScalableFontFamilies())
        faces.Add(face);
    m_fontBox = new wxComboBox(this, kFontPageFontBox, wxString(), wxDefaultPosition, wxSize(FromDIP(170), -1), faces,
                               wxCB_READONLY);
    m_sizeBox = new CSizeComboBox(this, kFontPageSizeBox, wxSize(FromDIP(60), -1));
    row->Add(m_fontBox, wxSizerFlags(1).Border(wxRIGHT, 4));
    row->Add(m_sizeBox, wxSizerFlags());
    SetSizerAndFit(row);

    m_fontBox->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ChooseFont(m_fontBox->GetValue()); });
    m_fontBox->Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) {
        m_fontBox->SetToolTip(m_fontBox->GetValue());
        e.Skip();
    });
    m_sizeBox->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        // A list choice uses the twips stored with the entry, so its text is not parsed again.
        const int index = m_sizeBox->GetSelection();
        if (index >= 0)
            ChooseSize(int(m_sizeBox->GetItemData(index)));
    });
    m_sizeBox->onEnter = [this] { TypeSize(m_sizeBox->GetValue()); };
    // Leaving the box commits typed text just as Enter does. The event is skipped so that the
    // toolkit still does its own focus handling.
    m_sizeBox->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        TypeSize(m_sizeBox->GetValue());
        e.Skip();
    });
    m_sizeBox->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent&) {
        // The typed size must be taken over before the refill, which rewrites the box text from
        // the record and would lose it.
        TypeSize(m_sizeBox->GetValue());
        FillSizeList();
    });
    SelectFace();
    FillSizeList();
    if (!m_showFontControls) {
        m_fontBox->Hide();
        m_sizeBox->Hide();
    }
}

const std::vector<int>& CChildFontDialog::GetSizeTable() const
{
    return FontPageSizeTable();
}

void CChildFontDialog::SelectFace()
{
    if (!m_fontBox)
        return;
    // A record without CFM_FACE, or with a face that is not in the list, shows an empty box. The
    // search is case-sensitive.
    const int index = (m_cf.dwMask & CFM_FACE) ? m_fontBox->FindString(GetFaceName(m_cf), true) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        m_fontBox->SetValue(wxString());
    else
        m_fontBox->SetSelection(index);
}

void CChildFontDialog::FillSizes(CSizeComboBox& box, const std::vector<std::pair<wxString, int>>& sizes)
{
    // The held entries are reused only if count, texts, twips and the missing image all agree; the
    // first difference ends the loop and leads to a refill. Both paths leave nothing selected, so
    // the caller sets the selection afterwards.
    bool held = box.GetCount() == sizes.size();
    for (unsigned i = 0; held && i < sizes.size(); ++i)
        held = box.GetString(i) == sizes[i].first && box.GetItemData(int(i)) == wxUIntPtr(sizes[i].second) &&
               box.GetItemImage(int(i)) == -1;
    // As emptying the list would: no entry chosen, no text.
    if (held) {
        box.SetValue(wxString());
        return;
    }
    box.Clear();
    for (const auto& [text, twips] : sizes) {
        const int index = box.InsertItem(int(box.GetCount()), text);
        box.SetItemData(index, wxUIntPtr(twips));
    }
}

void CChildFontDialog::FillSizeList()
{
    if (!m_sizeBox)
        return;
    // Without CFM_SIZE the height in the record means nothing, so 0 is passed as the current size.
    const int current = (m_cf.dwMask & CFM_SIZE) ? m_cf.yHeight : 0;
    const SizeList list = BuildSizeList(GetSizeTable(), current);
    std::vector<std::pair<wxString, int>> sizes;
    for (const SizeListItem& item : list.items)
        sizes.emplace_back(item.text, item.twips);
    FillSizes(*m_sizeBox, sizes);
    if (list.selected >= 0)
        m_sizeBox->SetSelection(list.selected);
    else
        m_sizeBox->SetValue(wxString());
}

void CChildFontDialog::SetFormat(const CHARFORMAT2W& cf)
{
    m_cf = cf;
    SelectFace();
    FillSizeList();
}

void CChildFontDialog::NotifyChanged(uint32_t mask)
{
    // The bits are added to the mask before sending, so the handler sees the field as stated.
    // ProcessEvent runs the handler before it returns, and the pointer it gets refers to the
    // page's own record, not to a copy.
    m_cf.dwMask |= mask;
    wxCommandEvent event(EVT_FONTPAGE_CHANGE, GetId());
    event.SetEventObject(this);
    event.SetInt(int(mask));
    event.SetClientData(&m_cf);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

void CChildFontDialog::ChooseFont(const wxString& face)
{
    if (face.empty())
        return;
    SetFaceName(m_cf, face);
    // Character set and pitch belonged to the previous face, so they are reset along with the
    // name.
    m_cf.bCharSet = 0;
    m_cf.bPitchAndFamily = 0;
    NotifyChanged(CFM_FACE);
}

void CChildFontDialog::ChooseSize(int twips)
{
    // The validator is asked in whole points: 250 twips, or 12.5 points, is checked as 12. After a
    // refusal the refill puts the record's own size back in the box.
    if (m_validator && !m_validator->IsFontSizeAllowed(twips / 20)) {
        FillSizeList();
        return;
    }
    // A size equal to the record's height is still reported if the record did not state a size
    // before.
    if ((twips > 0 && !(m_cf.dwMask & CFM_SIZE)) || twips != m_cf.yHeight) {
        m_cf.yHeight = twips;
        NotifyChanged(CFM_SIZE);
    }
}

void CChildFontDialog::TypeSize(const wxString& text)
{
    int twips = 0;
    // Sizes below a twip are no sizes.
    if (!ParseTypedPoints(text, twips) || twips < 1 || !TypedSizeChangesRecord(twips, m_cf))
        return;
    m_cf.yHeight = ClampToRange(twips, 0, kMaxFontTwips);
    NotifyChanged(CFM_SIZE);
}
