/*
 * Builds a popup from buttons and coloured cells and turns a click on one into a menu command at
 * the owner. The constructor stacks the top entry, the grid and the bottom entry and binds each to
 * Choose, which closes the popup and queues the command.
 */
#include "controls/gui/ColorGridPopup.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>

CColorGridPopup::CColorGridPopup(wxWindow* owner, const Entry& top, const std::vector<Swatch>& swatches, int columns,
                                 const Entry& bottom)
    : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), m_owner(owner)
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int gap = FromDIP(3);
    const auto addEntry = [&](const Entry& entry) {
        if (!entry.id)
            return;
        // A check mark in front says the entry is on, as a menu's check would.
        auto* button = new wxButton(panel, entry.id, (entry.checked ? wxString::FromUTF8("\u2713 ") : wxString()) + entry.text,
                                    wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBU_LEFT);
        // The id is captured by value, since the entry belongs to the caller and may be gone by
        // the time of the click.
        button->Bind(wxEVT_BUTTON, [this, id = entry.id](wxCommandEvent&) { Choose(id); });
        sizer->Add(button, wxSizerFlags().Expand().Border(wxALL, gap));
        m_entries.push_back(button);
    };
    addEntry(top);
    // A column count below 1 becomes 1. Ten swatches in 4 columns make 3 rows.
    auto* grid = new wxGridSizer(std::max(columns, 1), gap, gap);
    const wxSize swatchSize = FromDIP(wxSize(18, 18));
    for (const Swatch& swatch : swatches) {
        auto* cell = new wxPanel(panel, swatch.id, wxDefaultPosition, swatchSize, wxBORDER_SIMPLE);
        cell->SetBackgroundColour(swatch.colour);
        cell->SetToolTip(swatch.tip);
        cell->Bind(wxEVT_LEFT_UP, [this, id = swatch.id](wxMouseEvent&) { Choose(id); });
        grid->Add(cell);
        m_entries.push_back(cell);
    }
    sizer->Add(grid, wxSizerFlags().Border(wxALL, gap));
    addEntry(bottom);
    panel->SetSizerAndFit(sizer);
    SetClientSize(panel->GetSize());
}

void CColorGridPopup::PopupAt(const wxPoint& clientPoint)
{
    // The zero size keeps the popup at the point itself instead of moving it past an anchor
    // rectangle.
    Position(m_owner->ClientToScreen(clientPoint), wxSize(0, 0));
    Popup();
}

wxWindow* CColorGridPopup::GetEntryWindow(int id) const
{
    for (wxWindow* entry : m_entries)
        if (entry->GetId() == id)
            return entry;
    return nullptr;
}

void CColorGridPopup::OnDismiss()
{
    // Destruction waits until pending events are done, since the window may still be inside the
    // event that closes it.
    wxTheApp->ScheduleForDestruction(this);
}

void CColorGridPopup::Choose(int id)
{
    Dismiss();
    // After this window's own event: the owner's handler may open a dialog or close it.
    wxWindow* owner = m_owner;
    // The call captures the owner and not this popup, which may no longer exist when it runs. It
    // is queued on the owner, so it is dropped if the owner is destroyed first.
    owner->CallAfter([owner, id] {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(owner);
        owner->GetEventHandler()->ProcessEvent(command);
    });
}
