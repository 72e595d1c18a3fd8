#include "frame/gui/ReportControl.h"

#include "controls/gui/ControlHooks.h"
#include "frame/ReportColumns.h"
#include "frame/ReportRecords.h"
#include "frame/ReportRows.h"
#include "frame/gui/PaintManager.h"
#include "frame/gui/ReportCells.h"
#include "model/Item.h"
#include "platform/gui/PngImage.h"
#include "resources/icons/BuiltInIcons.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <utility>

namespace {

// Strips: first icon, count, bitmap ids at 16, 20 and 24 pixels.
struct IconStrip {
    int first;
    int count;
    int ids[3];
};
constexpr IconStrip kStrips[] = {
    {0, 18, {1003, 29966, 494}},   {18, 16, {160, 29967, 29968}}, {34, 2, {14478, 29969, 29970}},
    {36, 4, {14479, 29971, 29972}}, {40, 1, {6080, 29973, 29974}}, {41, 2, {694, 29975, 29976}},
};

int SizeSlot(int size)
{
    return size >= 24 ? 2 : size >= 20 ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------- icons

CReportIcons::CReportIcons(int size) : m_size(size >= 24 ? 24 : size >= 20 ? 20 : 16)
{
    const int slot = SizeSlot(m_size);
    m_icons.resize(kReportIconCount);
    for (const IconStrip& strip : kStrips) {
        const wxImage image = ImageFromPng(GetBuiltInIconStripPng(strip.ids[slot]));
        if (!image.IsOk())
            continue;
        for (int k = 0; k < strip.count && (k + 1) * m_size <= image.GetWidth(); ++k)
            m_icons[strip.first + k] = wxBitmap(image.GetSubImage(wxRect(k * m_size, 0, m_size, m_size)));
    }
}

const wxBitmap& CReportIcons::Get(int index) const
{
    static const wxBitmap none;
    return index >= 0 && index < GetCount() ? m_icons[index] : none;
}

std::vector<int> CReportIcons::StripIds(int size)
{
    std::vector<int> ids;
    for (const IconStrip& strip : kStrips)
        ids.push_back(strip.ids[SizeSlot(size)]);
    return ids;
}

// ---------------------------------------------------------------- body

class CReportControl::Body : public wxVScrolledWindow {
public:
    void ForgetRightPress() { m_rightPressPending = false; }
    explicit Body(CReportControl* owner)
        : wxVScrolledWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE),
          m_owner(owner)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Body::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &Body::OnMouseDown, this);
        Bind(wxEVT_RIGHT_DOWN, &Body::OnMouseDown, this);
        Bind(wxEVT_LEFT_UP, &Body::OnMouseUp, this);
        Bind(wxEVT_RIGHT_UP, &Body::OnMouseUp, this);
        Bind(wxEVT_LEFT_DCLICK, &Body::OnDoubleClick, this);
        Bind(wxEVT_KEY_DOWN, &Body::OnKeyDown, this);
        Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
            event.Skip();
            m_owner->OnMotion(event.GetPosition());
        });
        Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
            event.Skip();
            m_owner->OnMotion(wxPoint(-1, -1));
        });
    }

    wxCoord OnGetRowHeight(size_t row) const override { return m_owner->GetRowHeight(static_cast<int>(row)); }

    // The y of a row in the window, or -1 when it is not in sight.
    int RowTop(int row) const
    {
        const int first = static_cast<int>(GetVisibleRowsBegin());
        if (row < first)
            return -1;
        int y = 0;
        for (int r = first; r < row; ++r) {
            y += m_owner->GetRowHeight(r);
            if (y > GetClientSize().y)
                return -1;
        }
        return y;
    }

    int RowAt(int y) const
    {
        int top = 0;
        const int count = static_cast<int>(GetRowCount());
        for (int r = static_cast<int>(GetVisibleRowsBegin()); r < count; ++r) {
            const int h = m_owner->GetRowHeight(r);
            if (y >= top && y < top + h)
                return r;
            top += h;
            if (top > GetClientSize().y)
                break;
        }
        return -1;
    }

    bool m_syncing = false;

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        CReportRows& rows = m_owner->m_rows;
        const int first = static_cast<int>(GetVisibleRowsBegin());
        if (first != rows.GetTopRowIndex() && !m_syncing) {
            m_syncing = true;
            rows.SetTopRow(first);
            m_syncing = false;
        }
        const wxSize size = GetClientSize();
        if (rows.GetRowCount() == 0) {
            // An empty script says how cues come in.
            const CPaintManager& paint = m_owner->GetPaintManager();
            dc.SetFont(paint.GetTextFont());
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
            const wxRect text(FromDIP(10), FromDIP(10), std::max(0, size.x - FromDIP(20)), size.y);
            dc.SetBackground(wxBrush(window));
            dc.Clear();
            dc.DrawLabel(wxControl::Ellipsize(paint.m_strNoItems, dc, wxELLIPSIZE_END, text.width),
                         text, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
        }
        // Rows paint their whole rectangle: only the space below them is cleared.
        int y = 0;
        for (int r = first; r < rows.GetRowCount() && y < size.y; ++r) {
            const int h = m_owner->GetRowHeight(r);
            m_owner->PaintRow(dc, r, wxRect(0, y, size.x, h));
            y += h;
        }
        if (rows.GetRowCount() > 0 && y < size.y) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(window));
            dc.DrawRectangle(0, y, size.x, size.y - y);
        }
        if (m_owner->m_handlers.paintOverlay)
            m_owner->m_handlers.paintOverlay(dc);
    }

    void OnMouseDown(wxMouseEvent& event)
    {
        SetFocus();
        const bool left = event.LeftDown();
        Handlers& handlers = m_owner->m_handlers;
        if (handlers.mouseDown && handlers.mouseDown(left))
            return;
        const ReportHit hit = m_owner->HitTest(event.GetPosition());
        CReportRows& rows = m_owner->m_rows;
        if (hit.row < 0) {
            if (left && rows.GetSelectedCount() > 0) {
                rows.ClearSelection();
                if (handlers.selectionChanged)
                    handlers.selectionChanged();
            }
            // Below the rows the menu still offers the insert commands.
            if (!left)
                NoteRightPress(hit);
            return;
        }
        if (left && hit.itemIndex == RecordItemExpander && rows.GetRowAt(hit.row)->HasChildren()) {
            if (handlers.expanderClick)
                handlers.expanderClick(hit.row);
            return;
        }
        if (left || !rows.IsRowSelected(hit.row))
            m_owner->SelectOnClick(hit.row, left && event.ControlDown(), left && event.ShiftDown());
        if (left && handlers.click)
            handlers.click(hit);
        if (!left)
            NoteRightPress(hit);
    }

    // The menu of a right click opens on the release, as the list controls' do: a press
    // that becomes a drag instead (its "Copy Here / Move Here" menu) opens none.
    void NoteRightPress(const ReportHit& hit)
    {
        m_rightPress = hit;
        m_rightPressPending = true;
    }

    void OnMouseUp(wxMouseEvent& event)
    {
        Handlers& handlers = m_owner->m_handlers;
        const bool rightClick = event.RightUp() && std::exchange(m_rightPressPending, false);
        if (handlers.mouseUp && handlers.mouseUp(event.LeftUp()))
            return;
        if (event.LeftUp() && handlers.leftUp)
            handlers.leftUp(m_owner->HitTest(event.GetPosition()));
        if (rightClick && handlers.rightClick)
            handlers.rightClick(m_rightPress);
        event.Skip();
    }

    void OnDoubleClick(wxMouseEvent& event)
    {
        Handlers& handlers = m_owner->m_handlers;
        if (handlers.doubleClick)
            handlers.doubleClick(m_owner->HitTest(event.GetPosition()));
    }

    void OnKeyDown(wxKeyEvent& event)
    {
        Handlers& handlers = m_owner->m_handlers;
        if (handlers.key && handlers.key(event.GetKeyCode(), event.ShiftDown(), event.ControlDown()))
            return;
        if (!m_owner->MoveFocus(event.GetKeyCode(), event.ShiftDown()))
            event.Skip();
    }

    CReportControl* m_owner;
    ReportHit m_rightPress;
    bool m_rightPressPending = false;
};

// ---------------------------------------------------------------- header

// The column captions on a dark bar: each column on the paint manager's gray, the
// captions in white, a dark line between columns.
class CReportControl::Header : public wxWindow {
public:
    explicit Header(CReportControl* owner) : wxWindow(owner, wxID_ANY), m_owner(owner)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(wxSize(-1, GetCharHeight() + FromDIP(8)));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    }

private:
    void OnPaint()
    {
        wxAutoBufferedPaintDC dc(this);
        const CPaintManager& paint = m_owner->GetPaintManager();
        const wxSize size = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
        dc.SetFont(GetFont());
        dc.SetTextForeground(*wxWHITE);
        for (const ColumnSpan& span : m_owner->m_spans) {
            const wxRect column(span.left, 0, span.width, size.y);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(paint.m_clrHeaderBack));
            dc.DrawRectangle(column);
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(column.GetRight(), 0, column.GetRight(), size.y);
            const wxString& caption = m_owner->m_columns.GetColumn(span.position).Caption;
            if (!caption.empty()) {
                wxDCClipper clip(dc, column);
                dc.DrawText(caption, column.x + FromDIP(4), (size.y - dc.GetCharHeight()) / 2);
            }
        }
    }

    CReportControl* m_owner;
};

// ---------------------------------------------------------------- control

CReportControl::CReportControl(wxWindow* parent, wxWindowID id, CReportRows& rows, CReportColumns& columns)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_rows(rows), m_columns(columns)
{
    m_icons = std::make_unique<CReportIcons>(columns.GetMetrics().IconSize);
    m_paint = std::make_unique<CPaintManager>(columns);
    m_header = new Header(this);
    m_body = new Body(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 0, wxEXPAND);
    sizer->Add(m_body, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_SIZE, &CReportControl::OnSize, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_body->SetFocus(); });
    m_rows.SetChangedHandler([this] { RefreshRows(); });
    RefreshColumns();
    RefreshRows();
}

CReportControl::~CReportControl()
{
    m_rows.SetChangedHandler(nullptr);
}

wxWindow* CReportControl::GetBody() const
{
    return m_body;
}

void CReportControl::ForgetRightPress()
{
    m_body->ForgetRightPress();
}

int CReportControl::GetRowHeight(int rowIndex) const
{
    return std::max(1, m_paint->GetRowHeight(m_rows.GetRowAt(rowIndex)));
}

wxRect CReportControl::GetCellRect(int rowIndex, int position) const
{
    const wxRect row = GetRowRect(rowIndex);
    if (row.IsEmpty())
        return row;
    for (const ColumnSpan& span : m_spans)
        if (span.position == position)
            return wxRect(span.left, row.y, span.width, row.height);
    return wxRect();
}

void CReportControl::OnMotion(const wxPoint& point)
{
    m_mouse = point;
    const ReportHit hit = point.x < 0 ? ReportHit{} : HitTest(point);
    // The play button under the mouse looks pressed.
    const int hot = hit.column == ColumnPlay ? hit.row : -1;
    if (hot != m_hotRow) {
        for (int row : {m_hotRow, hot})
            if (const wxRect rect = GetRowRect(row); !rect.IsEmpty())
                m_body->RefreshRect(rect, false);
        m_hotRow = hot;
    }
    if (m_handlers.mouseMove)
        m_handlers.mouseMove(hit);
}

int CReportControl::GetBodyClientHeight() const
{
    return m_body->GetClientSize().y;
}

int CReportControl::GetVisibleRowCapacity() const
{
    return std::max(1, GetBodyClientHeight() / std::max(1, m_columns.GetRowHeight()));
}

void CReportControl::LayoutColumns()
{
    m_spans.clear();
    int fixed = 0;
    for (int p = 0; p < kReportColumnCount; ++p) {
        const CReportColumn& column = m_columns.GetColumn(p);
        if (column.Visible && p != ColumnName)
            fixed += column.Width;
    }
    const int width = std::max(GetClientSize().x, 200);
    int left = 0;
    for (int p = 0; p < kReportColumnCount; ++p) {
        const CReportColumn& column = m_columns.GetColumn(p);
        if (!column.Visible)
            continue;
        // The name column takes what the others leave.
        const int w = p == ColumnName ? std::max(width - fixed, FromDIP(100)) : column.Width;
        m_spans.push_back({p, left, w});
        left += w;
    }
}

void CReportControl::RefreshColumns()
{
    LayoutColumns();
    m_header->Refresh(false);
    m_rows.SetVisibleRowCount(GetVisibleRowCapacity());
    m_body->RefreshAll();
}

void CReportControl::RefreshRows()
{
    if (m_body->m_syncing)
        return;
    m_body->SetRowCount(static_cast<size_t>(m_rows.GetRowCount()));
    const int top = m_rows.GetTopRowIndex();
    if (top >= 0 && top < m_rows.GetRowCount() && static_cast<int>(m_body->GetVisibleRowsBegin()) != top) {
        m_body->m_syncing = true;
        m_body->ScrollToRow(static_cast<size_t>(top));
        m_body->m_syncing = false;
    }
    m_rows.SetVisibleRowCount(GetVisibleRowCapacity());
    m_body->Refresh(false);
}

void CReportControl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    CallAfter([this] { RefreshColumns(); });
}

ReportHit CReportControl::HitTest(const wxPoint& p) const
{
    ReportHit hit;
    hit.point = p;
    hit.row = m_body->RowAt(p.y);
    for (const ColumnSpan& span : m_spans)
        if (p.x >= span.left && p.x < span.left + span.width) {
            hit.column = span.position;
            hit.itemIndex = m_columns.GetColumn(span.position).ItemIndex;
        }
    return hit;
}

wxRect CReportControl::GetRowRect(int rowIndex) const
{
    const int top = m_body->RowTop(rowIndex);
    if (top < 0)
        return wxRect();
    return wxRect(0, top, m_body->GetClientSize().x, GetRowHeight(rowIndex));
}

void CReportControl::SelectOnClick(int row, bool ctrl, bool shift)
{
    m_rows.BeginUpdate();
    if (ctrl) {
        m_rows.SelectRow(row, !m_rows.IsRowSelected(row));
        m_anchorRow = row;
    } else if (shift && m_anchorRow >= 0) {
        m_rows.ClearSelection();
        for (int r = std::min(row, m_anchorRow); r <= std::max(row, m_anchorRow); ++r)
            m_rows.SelectRow(r);
    } else {
        m_rows.ClearSelection();
        m_rows.SelectRow(row);
        m_anchorRow = row;
    }
    m_rows.SetFocusedRow(row);
    m_rows.EndUpdate();
    if (m_handlers.selectionChanged)
        m_handlers.selectionChanged();
}

bool CReportControl::MoveFocus(int keyCode, bool shift)
{
    const int count = m_rows.GetRowCount();
    if (count == 0)
        return false;
    const int focus = m_rows.GetFocusedRowIndex();
    const int page = std::max(1, GetVisibleRowCapacity() - 1);
    int next = focus;
    switch (keyCode) {
    case WXK_UP: next = focus < 0 ? 0 : focus - 1; break;
    case WXK_DOWN: next = focus + 1; break;
    case WXK_PAGEUP: next = focus - page; break;
    case WXK_PAGEDOWN: next = focus + page; break;
    case WXK_HOME: next = 0; break;
    case WXK_END: next = count - 1; break;
    default: return false;
    }
    next = std::clamp(next, 0, count - 1);
    if (!shift || m_anchorRow < 0)
        m_anchorRow = next;
    SelectOnClick(next, false, shift);
    m_rows.EnsureVisible(next);
    return true;
}

void CReportControl::PaintRow(wxDC& dc, int rowIndex, const wxRect& rect) const
{
    const CReportRow* row = m_rows.GetRowAt(rowIndex);
    if (!row || !row->GetRecord())
        return;
    ReportPaintContext ctx;
    ctx.paint = m_paint.get();
    ctx.icons = m_icons.get();
    ctx.columns = &m_columns;
    ctx.window = m_body;
    ctx.isLive = m_handlers.isLive;
    ctx.mouse = m_mouse;
    for (const ColumnSpan& span : m_spans) {
        ctx.columnLeft[span.position] = span.left;
        ctx.columnWidth[span.position] = span.width;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(rect);
    // The grid line takes the row's last pixel line; the cells paint above it.
    const wxRect cells(rect.x, rect.y, rect.width, std::max(0, rect.height - 1));
    for (const ColumnSpan& span : m_spans) {
        const wxRect cell(span.left, cells.y, span.width, cells.height);
        wxDCClipper clip(dc, span.position == ColumnName ? cells : cell);
        DrawReportCell(CellDrawArgs{dc, *row, *row->GetRecord(), span.position, cell, ctx});
    }
    dc.SetPen(wxPen(m_paint->m_clrGrid));
    dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}
