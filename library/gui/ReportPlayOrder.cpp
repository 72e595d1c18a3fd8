/*
 * Shows a cue's pages in a virtual list: the control holds only a row count, and wxWidgets asks
 * the OnGetItem overrides for text, pictures and colours as it paints. InitControl has to run
 * before the first fill, because it makes the columns and pictures those answers refer to.
 * FillFromLyricItem rebuilds the labels, writes them back to the cue's slides and selects the
 * current page. Mouse movement goes through ToolTipAt to set or clear the tip.
 */
#include "library/gui/ReportPlayOrder.h"

#include "base/GlobalHelpers.h"
#include "model/MediaItem.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

constexpr unsigned kPageNameString = 153;
constexpr unsigned kPlayTipString = 41837;

} // namespace

wxBitmap DrawReportPlayOrderIcon(int image)
{
    wxBitmap bitmap(16, 16, 32);
    {
        // The bitmap stays selected into the memory DC for as long as the DC lives, so the inner
        // braces end the DC before the bitmap is returned.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        if (image == 1) {
            const wxPoint play[] = {{5, 3}, {12, 8}, {5, 13}};
            dc.DrawPolygon(3, play);
        } else if (image == 2) {
            // Without the transparent brush the page would be filled white and its white text
            // lines would vanish.
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(4, 2, 9, 12);
            dc.DrawLine(6, 5, 11, 5);
            dc.DrawLine(6, 8, 11, 8);
            dc.DrawLine(6, 11, 11, 11);
        } else {
            dc.DrawCircle(8, 8, 3);
        }
    }
    return bitmap;
}

CReportPlayOrder::CReportPlayOrder(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_NONE),
      m_images(16, 16, true), m_rowLook(*wxWHITE, *wxBLACK, wxNullFont)
{
}

void CReportPlayOrder::InitControl()
{
    // The dark look: black rows with white text; the grid lines are black on black.
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    SetTextColour(*wxWHITE);
    // The order of adding fixes the picture indices: 1 and 2 have to match kPlayImage and
    // kPageImage.
    for (int image = 0; image < 3; ++image)
        m_images.Add(DrawReportPlayOrderIcon(image));
    // SetImageList does not take ownership, so the pictures stay in a member that lives as long as
    // the list.
    SetImageList(&m_images, wxIMAGE_LIST_SMALL);
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT, FromDIP(18));
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT, FromDIP(18));
    AppendColumn(LoadResString(kPageNameString), wxLIST_FORMAT_LEFT, FromDIP(280));
    // The rows' window hands its mouse events to the list first.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        const wxString tip = ToolTipAt(event.GetPosition());
        // Motion events keep coming within one cell; only a change of tip touches the window.
        if (tip == m_tip)
            return;
        m_tip = tip;
        // The tip belongs to the rows' window: the list's own lies under it. That window is
        // the child below the header.
        wxWindow* rows = nullptr;
        // The lowest child wins: with a header at y 0 and rows at y 25, the rows' window is taken
        // in either order.
        for (wxWindow* child : GetChildren())
            if (!rows || child->GetPosition().y >= rows->GetPosition().y)
                rows = child;
        if (!rows)
            return;
        if (tip.empty())
            rows->UnsetToolTip();
        else
            rows->SetToolTip(tip);
    });
}

wxString CReportPlayOrder::ToolTipAt(const wxPoint& point) const
{
    int flags = 0;
    const long row = HitTest(point, flags);
    wxRect cell;
    if (row < 0 || !GetSubItemRect(row, 0, cell, wxLIST_RECT_BOUNDS))
        return wxString();
    // HitTest has already settled the row, so only x is compared. A play cell 18 wide starting at
    // 0 gives the tip for x 0 to 17.
    return point.x >= cell.GetLeft() && point.x <= cell.GetRight() ? LoadResString(kPlayTipString) : wxString();
}

void CReportPlayOrder::FillFromLyricItem(CMainItem* cue)
{
    // The cast yields null both for a null cue and for an item of another kind, so one test covers
    // both.
    auto* media = dynamic_cast<CMediaItem*>(cue);
    if (!media || media->GetPageCount() <= 0)
        return;
    DeleteAllItems();
    // The smaller count keeps Slides[i] in range: 12 pages with 10 slides give 10 rows.
    const int count = std::min(media->GetPageCount(), media->Slides.GetSize());
    m_labels.clear();
    m_labels.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const wxString label = media->GetPageLabel(i, true);
        // The page keeps the name its row shows.
        media->Slides[i].Title = label;
        m_labels.push_back(label);
    }
    // The labels are complete before the count is set, since painting may ask for any row from
    // then on.
    SetItemCount(count);
    Refresh();
    // A negative current page falls back to the first row; one past the last row selects nothing.
    const int current = std::max(0, media->CurrentPage);
    if (current < GetItemCount()) {
        SetItemState(current, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(current);
    }
}

wxString CReportPlayOrder::OnGetItemText(long item, long column) const
{
    return column == 2 && item >= 0 && size_t(item) < m_labels.size() ? m_labels[size_t(item)] : wxString();
}

int CReportPlayOrder::OnGetItemColumnImage(long /*item*/, long column) const
{
    return column == 0 ? kPlayImage : column == 1 ? kPageImage : -1;
}

wxItemAttr* CReportPlayOrder::OnGetItemAttr(long /*item*/) const
{
    // The list does not free this pointer, so one member can serve every row; it is mutable
    // because this method is const.
    return &m_rowLook;
}

int CReportPlayOrder::GetSelectedIndex() const
{
    return int(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}
