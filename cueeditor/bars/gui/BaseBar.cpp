/*
 * Stacks rows of tool bars at the top of a panel and makes room for them by moving the other
 * controls and growing the panel. Rows are added first, then SetReady starts the layout; later
 * size events and PlaceOverWindow run it again. RecalcLayout hands three callbacks to the layout
 * object, which holds the state between passes.
 */
#include "cueeditor/bars/gui/BaseBar.h"

#include <wx/aui/auibar.h>

#include <algorithm>

CBaseBar::CBaseBar(wxWindow* parent, wxWindowID id) : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
{
    Bind(wxEVT_SIZE, &CBaseBar::OnSize, this);
}

void CBaseBar::AddRow(wxAuiToolBar* row)
{
    // A null row or one already in the list is ignored, so no row is measured or placed twice.
    if (row && std::find(m_rows.begin(), m_rows.end(), row) == m_rows.end())
        m_rows.push_back(row);
}

void CBaseBar::SetReady()
{
    m_layout.SetReady(true);
    RecalcLayout();
}

void CBaseBar::RecalcLayout()
{
    const wxSize client = GetClientSize();
    auto measure = [this] {
        BarInsets insets;
        // Hidden rows take no room here, and the place step skips them in the same way.
        for (wxAuiToolBar* row : m_rows)
            if (row->IsShown())
                insets.top += row->GetBestSize().y;
        return insets;
    };
    auto apply = [this](const BarLayoutChange& change) {
        for (wxWindow* child : GetChildren()) {
            // Rows are left out because the place step positions them itself; only the other
            // controls shift by the change.
            if (std::find(m_rows.begin(), m_rows.end(), child) != m_rows.end())
                continue;
            child->Move(child->GetPosition() + wxPoint(change.moveX, change.moveY));
        }
        SetSize(GetSize() + wxSize(change.growWidth, change.growHeight));
    };
    auto place = [this] {
        int y = 0;
        // The width is read afresh, since the apply step may have resized the panel after client
        // was taken.
        const int width = GetClientSize().x;
        for (wxAuiToolBar* row : m_rows) {
            if (!row->IsShown())
                continue;
            const int height = row->GetBestSize().y;
            row->SetSize(0, y, width, height);
            y += height;
        }
    };
    m_layout.Recalc(std::max(client.x, 1), std::max(client.y, 1), false, measure, apply, place);
}

wxSize CBaseBar::NaturalSize() const
{
    // Hidden rows count here too: rows of 300x28 and 240x30 give 300x58.
    wxSize size;
    for (wxAuiToolBar* row : m_rows) {
        const wxSize best = row->GetBestSize();
        size.x = std::max(size.x, best.x);
        size.y += best.y;
    }
    return size;
}

void CBaseBar::PlaceOverWindow(wxWindow* target)
{
    // The target is stored before the check, so passing null clears it and leaves the bar where it
    // is.
    m_target = target;
    if (!target || !GetParent())
        return;
    wxRect rect = target->GetRect();
    // GetRect is relative to the target's own parent; when the bar has another parent, the
    // position goes through screen coordinates.
    if (target->GetParent() != GetParent())
        rect.SetPosition(GetParent()->ScreenToClient(target->GetParent()->ClientToScreen(rect.GetPosition())));
    const BarRect placed = PlaceOverRect({rect.x, rect.y, rect.width, rect.height}, GetDPI().y);
    SetSize(placed.x, placed.y, placed.width, placed.height);
    Refresh();
    // Called outright because a placement that leaves the size unchanged need not raise a size
    // event.
    RecalcLayout();
}

void CBaseBar::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The layout resizes the panel itself, so without this check its own size events would start a
    // nested pass.
    if (!m_layout.IsLayingOut())
        RecalcLayout();
}
