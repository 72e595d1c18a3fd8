/*
 * Runs the search box of the song finder and wraps a combo box that may be absent. Each text
 * change is copied into one text shared by the search boxes, and Enter or a chosen entry stores it
 * again and queues a search event to the registered window. The event carries no text, so the
 * shared text is the channel between box and finder. Until a window is registered, a search only
 * updates that text and the tooltip.
 */
#include "online/gui/TitleBarGroup.h"

#include "controls/gui/BaseDialog.h"
#include "controls/gui/SmallControls.h"
#include "online/SongFinder.h"
#include "online/gui/FinderEvents.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>

namespace {

wxString g_sharedSearchText;
wxWindow* g_searchTarget = nullptr;

} // namespace

// ---------------------------------------------------------------- search box

void ShowPlaceholderAsHint(wxComboBox* box)
{
    // ChangeValue sends no text event, so emptying the box here does not overwrite the shared
    // search text by itself.
    if (box && !box->GetHint().empty() && box->GetValue() == box->GetHint())
        box->ChangeValue(wxString());
}

void UsePlaceholderHint(wxComboBox* box, const wxString& placeholder)
{
    // The hint has to be set first, because the next call compares the box's text with it.
    box->SetHint(placeholder);
    ShowPlaceholderAsHint(box);
    // Bound after the box's own handlers, so it runs before them (the later binding is
    // called first) and a search started by the choice reads the empty text.
    box->Bind(wxEVT_COMBOBOX, [box](wxCommandEvent& e) {
        ShowPlaceholderAsHint(box);
        e.Skip();
    });
}

CSearchComboBox::CSearchComboBox(wxWindow* parent, wxWindowID id, int width)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER)
{
    Bind(wxEVT_KEY_DOWN, &CSearchComboBox::OnKeyDown, this);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SearchNow(); });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        e.Skip();
        SearchNow();
    });
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        e.Skip();
        SharedSearchText() = GetValue();
    });
}

int CSearchComboBox::ChosenEntry() const
{
    const int selection = GetSelection();
    // With "(Search Here)" as both entry 0 and the hint, an empty box without a selection gives 0.
    // If entry 0 is some other text, the result stays wxNOT_FOUND.
    if (selection == wxNOT_FOUND && GetCount() > 0 && !GetHint().empty() && GetValue().empty() &&
        GetString(0) == GetHint())
        return 0;
    return selection;
}

wxString& CSearchComboBox::SharedSearchText()
{
    return g_sharedSearchText;
}

void CSearchComboBox::SetSearchTarget(wxWindow* window)
{
    g_searchTarget = window;
}

wxWindow* CSearchComboBox::GetSearchTarget()
{
    return g_searchTarget;
}

void CSearchComboBox::ShowTextAsTooltip()
{
    SetToolTip(GetValue());
}

void CSearchComboBox::SearchNow()
{
    SharedSearchText() = GetValue();
    ShowTextAsTooltip();
    if (!g_searchTarget)
        return;
    // The queue takes ownership of the event and delivers it later, so it must be on the heap.
    auto* search = new wxCommandEvent(EVT_SONGFINDER_SEARCH);
    search->SetInt(1);
    wxQueueEvent(g_searchTarget, search);
}

void CSearchComboBox::OnKeyDown(wxKeyEvent& event)
{
    // Enter searches once and goes no further (the text control's Enter would search again).
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        SearchNow();
        return;
    }
    // Other keys are passed on, or the box would never receive the typed characters.
    event.Skip();
}

// ---------------------------------------------------------------- combo of both forms

void CDeckOrDialogCombo::SetCurSel(int index)
{
    if (m_combo)
        m_combo->SetSelection(index);
}

int CDeckOrDialogCombo::GetCurSel() const
{
    return m_combo ? m_combo->GetSelection() : -1;
}

void* CDeckOrDialogCombo::GetItemData(int index) const
{
    // The range is checked before the cast: -1, which GetCurSel returns without a selection, would
    // otherwise become a huge unsigned index.
    return m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount())
               ? m_combo->GetClientData(static_cast<unsigned>(index))
               : nullptr;
}

void CDeckOrDialogCombo::SetItemData(int index, void* data)
{
    if (m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount()))
        m_combo->SetClientData(static_cast<unsigned>(index), data);
}

int CDeckOrDialogCombo::GetCount() const
{
    return m_combo ? static_cast<int>(m_combo->GetCount()) : 0;
}

int CDeckOrDialogCombo::AddString(const wxString& text)
{
    return m_combo ? m_combo->Append(text) : -1;
}

void CDeckOrDialogCombo::DeleteString(int index)
{
    if (m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount()))
        m_combo->Delete(static_cast<unsigned>(index));
}

void CDeckOrDialogCombo::SetTooltip(const wxString& text)
{
    // Only a combo that sits on a tool bar gets the tooltip; without a bar the call does nothing.
    if (m_combo && m_bar)
        m_combo->SetToolTip(text);
}

wxString CDeckOrDialogCombo::GetText() const
{
    return m_combo ? m_combo->GetValue() : wxString();
}
