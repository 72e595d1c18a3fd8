/*
 * Lets the user edit the first and last slide of a presentation cue, each in a text box with spin
 * arrows. The page holds the address of the caller's item pointer, and DoDataExchange moves values
 * between that item and the edits in both directions. Typing and spinning only report a change;
 * the item is written when an edit loses focus. OnKillFocus then validates, repairs a value
 * outside its range, shows the result and reports to the top-level window. SetItem must have
 * accepted an item before anything is stored.
 */
#include "dialogs/firing/CuePropertiesPartPPT.h"

#include "base/GlobalHelpers.h"
#include "firing/CueKinds.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

wxDEFINE_EVENT(EVT_CUE_PAGE_CHANGED, wxCommandEvent);

namespace {

enum : unsigned { kNotAnInteger = 64444, kSlideInTitle = 64445, kSlideOutTitle = 64446, kAppCaption = 57344 };

// Gives null for a null address, a null pointer or an item of another kind, so callers need one
// check.
CPresentationItem* AsPresentation(CMainItem** item)
{
    if (!item || !*item || !(*item)->IsPresentation())
        return nullptr;
    return dynamic_cast<CPresentationItem*>(*item);
}

void ShowRangeMessage(wxWindow* owner, const wxString& text)
{
    MessageBoxRequest box;
    box.owner = owner;
    box.text = text;
    box.caption = LoadResString(kAppCaption);
    box.type = MB_OK | MB_ICONEXCLAMATION;
    PlatformMessageBox(box);
}

} // namespace

CCuePropertiesPartPPT::CCuePropertiesPartPPT(wxWindow* parent, unsigned templateId) : CBaseForm(templateId, parent)
{
    BuildLayout();
}

void CCuePropertiesPartPPT::BuildLayout()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The edit and spin parameters are references to the member pointers, so each call fills in
    // one pair of members.
    auto addGroup = [&](unsigned title, int editId, int spinId, wxTextCtrl*& edit, wxSpinButton*& spin) {
        auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, LoadResString(title));
        wxWindow* box = group->GetStaticBox();
        edit = new wxTextCtrl(box, editId, "1", wxDefaultPosition, wxSize(FromDIP(60), -1));
        spin = new wxSpinButton(box, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        // The arrows have no room to move until DoDataExchange sets the real range from an item.
        spin->SetRange(1, 1);
        group->Add(edit, wxSizerFlags().CenterVertical().Border(wxALL, FromDIP(4)));
        group->Add(spin, wxSizerFlags().Expand().Border(wxTOP | wxBOTTOM | wxRIGHT, FromDIP(4)));
        top->Add(group, wxSizerFlags().Border(wxALL, FromDIP(8)));
    };
    addGroup(kSlideInTitle, IDC_SLIDE_IN, IDC_SLIDE_IN_SPIN, m_slideIn, m_slideInSpin);
    addGroup(kSlideOutTitle, IDC_SLIDE_OUT, IDC_SLIDE_OUT_SPIN, m_slideOut, m_slideOutSpin);
    SetSizerAndFit(top);

    m_slideIn->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEditChange(); });
    m_slideOut->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEditChange(); });
    m_slideIn->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        // The focus event has to travel on, because the native text control needs it for its own
        // focus handling.
        event.Skip();
        OnSlideInKillFocus();
    });
    m_slideOut->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        OnSlideOutKillFocus();
    });
    m_slideInSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) { OnSpin(event, m_slideIn); });
    m_slideOutSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) { OnSpin(event, m_slideOut); });
}

void CCuePropertiesPartPPT::OnSpin(wxSpinEvent& event, wxTextCtrl* edit)
{
    // ChangeValue sends no text event, so the change is reported by hand on the next line.
    edit->ChangeValue(wxString::Format("%d", event.GetPosition()));
    OnEditChange();
}

// Keeps the address and not the item, so the caller's pointer must outlive its use here. A
// rejected item leaves the earlier one in place.
bool CCuePropertiesPartPPT::SetItem(CMainItem** item)
{
    if (!AsPresentation(item))
        return false;
    m_item = item;
    DoDataExchange(false);
    return true;
}

bool CCuePropertiesPartPPT::ReadEdit(wxTextCtrl* edit, int& value)
{
    long number = 0;
    // Blanks around the number are accepted. The limit tests matter where long has 64 bits, since
    // the value is narrowed to int below.
    if (!edit->GetValue().Trim().Trim(false).ToLong(&number) || number < INT32_MIN || number > INT32_MAX) {
        ShowRangeMessage(this, LoadResString(kNotAnInteger));
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool CCuePropertiesPartPPT::DoDataExchange(bool saveAndValidate)
{
    // Without a presentation there is nothing to check, which counts as success.
    CPresentationItem* item = AsPresentation(m_item);
    if (!item)
        return true;
    const int count = SlideRangeCount(item->GetPageCount());
    if (!saveAndValidate) {
        m_exchanging = true;
        m_slideIn->ChangeValue(wxString::Format("%d", item->SlideIn));
        m_slideOut->ChangeValue(wxString::Format("%d", item->SlideOut));
        m_exchanging = false;
    } else {
        // Each value is taken into the item before it is checked, as the edits are
        // exchanged one after the other.
        auto exchange = [&](wxTextCtrl* edit, int32_t& field, int minimum, auto maximumOf) {
            int value = 0;
            if (!ReadEdit(edit, value))
                return false;
            field = value;
            const SlideRangeCheck check = CheckSlideValue(value, minimum, maximumOf());
            if (!check.ok)
                ShowRangeMessage(this, check.message);
            return check.ok;
        };
        bool ok;
        // The edit left last goes first. The limits come from the item, so the second check
        // already uses the value the first one stored; a failure in the first skips the second.
        if (m_lastEdit == IDC_SLIDE_OUT) {
            ok = exchange(m_slideOut, item->SlideOut, item->SlideIn, [&] { return count; }) &&
                 exchange(m_slideIn, item->SlideIn, 1, [&] { return static_cast<int>(item->SlideOut); });
        } else {
            ok = exchange(m_slideIn, item->SlideIn, 1, [&] { return static_cast<int>(item->SlideOut); }) &&
                 exchange(m_slideOut, item->SlideOut, item->SlideIn, [&] { return count; });
        }
        if (!ok)
            return false;
    }
    // Each spin is bounded by the other value, so the arrows can't cross. With slides 3 to 7 of
    // 10, the first spin runs 1 to 7 and the second 3 to 10. The ranges are set before the
    // positions.
    m_slideInSpin->SetRange(1, std::max(1, static_cast<int>(item->SlideOut)));
    m_slideOutSpin->SetRange(std::max(1, static_cast<int>(item->SlideIn)), count);
    long in = 1, out = 1;
    if (m_slideIn->GetValue().ToLong(&in))
        m_slideInSpin->SetValue(static_cast<int>(in));
    if (m_slideOut->GetValue().ToLong(&out))
        m_slideOutSpin->SetValue(static_cast<int>(out));
    return true;
}

void CCuePropertiesPartPPT::NotifyOwner()
{
    // A page that isn't visible reports nothing.
    if (!IsShownOnScreen())
        return;
    // The page is a window of its own: its owner is the top-level window it belongs to.
    wxWindow* owner = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
    wxCommandEvent event(EVT_CUE_PAGE_CHANGED, kItemChangedMessage);
    event.SetEventObject(this);
    (owner ? owner : this)->GetEventHandler()->ProcessEvent(event);
}

void CCuePropertiesPartPPT::OnEditChange()
{
    if (!m_exchanging)
        NotifyOwner();
}

void CCuePropertiesPartPPT::OnSlideInKillFocus()
{
    OnKillFocus(IDC_SLIDE_IN);
}

void CCuePropertiesPartPPT::OnSlideOutKillFocus()
{
    OnKillFocus(IDC_SLIDE_OUT);
}

void CCuePropertiesPartPPT::OnKillFocus(int editId)
{
    // Must be set before the exchange below, which picks its order from it.
    m_lastEdit = editId;
    CPresentationItem* item = AsPresentation(m_item);
    wxTextCtrl* edit = editId == IDC_SLIDE_IN ? m_slideIn : m_slideOut;
    if (edit->GetValue().Trim().empty()) {
        m_exchanging = true;
        edit->ChangeValue("1");
        m_exchanging = false;
    }
    if (!item)
        return;
    long value = 1;
    // The typed number is kept here because the repair below overwrites the edit's text.
    edit->GetValue().ToLong(&value);
    if (!DoDataExchange(true)) {
        // The rejected value is already in the item, so it is replaced by the other end of the
        // range. With slides 3 to 7, typing 2 as the last slide gives 3.
        if (editId == IDC_SLIDE_IN)
            item->SlideIn = item->SlideOut;
        else
            item->SlideOut = item->SlideIn;
        DoDataExchange(false);
    }
    const int count = SlideRangeCount(item->GetPageCount());
    // A number outside the whole document goes to the document's own end instead. With slides 3 to
    // 7 of 10, typing 15 as the last slide first gives 3 above, then 10 here.
    if (value > count || value < 1) {
        if (editId == IDC_SLIDE_IN)
            item->SlideIn = 1;
        else
            item->SlideOut = count;
        DoDataExchange(false);
    }
    NotifyOwner();
}
