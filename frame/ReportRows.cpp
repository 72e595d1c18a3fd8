/*
 * Flattens a tree of records into an indexed list of visible rows and keeps selection, focus and
 * scroll position over it. Selection and expansion are stored in the records and focus as a record
 * pointer, so they outlive the rows that Populate throws away. Adding records or changing
 * expansion leaves the rows as they were until Populate runs. Row pointers and indexes hold until
 * the next Populate or ResetContent.
 */
#include "frame/ReportRows.h"

#include <algorithm>

void CReportRows::ResetContent()
{
    m_rows.clear();
    m_records.clear();
    // The focused record was owned by m_records and has just been destroyed, so the pointer must
    // go too.
    m_focused = nullptr;
    Changed();
}

void CReportRows::AddRecord(std::unique_ptr<CBaseRecord> record)
{
    if (record)
        m_records.push_back(std::move(record));
}

void CReportRows::AddRows(CBaseRecord* record, CReportRow* parent, int depth)
{
    // The index is the row count before the push, so rows are numbered depth first with a parent
    // ahead of its children.
    m_rows.push_back(std::make_unique<CReportRow>(record, parent, static_cast<int>(m_rows.size()), depth));
    CReportRow* row = m_rows.back().get();
    if (!record->IsExpanded())
        return;
    for (int i = 0; i < record->GetChildCount(); ++i)
        AddRows(record->GetChild(i), row, depth + 1);
}

void CReportRows::Populate()
{
    m_rows.clear();
    for (const auto& record : m_records)
        AddRows(record.get(), nullptr, 0);
    // Fewer rows may remain than before: a top row of 9 with 5 rows becomes 4, and with no rows it
    // becomes 0.
    m_topRow = std::clamp(m_topRow, 0, std::max(0, GetRowCount() - 1));
    Changed();
}

CReportRow* CReportRows::GetRowAt(int index) const
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return m_rows[index].get();
}

CReportRow* CReportRows::FindRow(const CBaseRecord* record) const
{
    for (const auto& row : m_rows)
        if (row->GetRecord() == record)
            return row.get();
    return nullptr;
}

void CReportRows::SetRowExpanded(CReportRow* row, bool expanded)
{
    if (row)
        row->GetRecord()->SetExpanded(expanded);
}

namespace {

// Visits hidden children as well, so ClearSelection also reaches records inside collapsed parents;
// SelectAll goes by the rows and does not.
template <class F>
void ForEachRecord(const std::vector<std::unique_ptr<CBaseRecord>>& records, F&& f)
{
    struct Walk {
        F& f;
        void operator()(CBaseRecord* r)
        {
            f(r);
            for (int i = 0; i < r->GetChildCount(); ++i)
                (*this)(r->GetChild(i));
        }
    } walk{f};
    for (const auto& record : records)
        walk(record.get());
}

} // namespace

void CReportRows::ClearSelection()
{
    ForEachRecord(m_records, [](CBaseRecord* r) { r->SetSelected(false); });
    Changed();
}

void CReportRows::SelectRow(int index, bool selected)
{
    if (CReportRow* row = GetRowAt(index)) {
        row->GetRecord()->SetSelected(selected);
        Changed();
    }
}

bool CReportRows::IsRowSelected(int index) const
{
    const CReportRow* row = GetRowAt(index);
    return row && row->IsSelected();
}

int CReportRows::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return r->IsSelected(); }));
}

std::vector<int> CReportRows::GetSelectedRowIndexes() const
{
    std::vector<int> indexes;
    for (const auto& row : m_rows)
        if (row->IsSelected())
            indexes.push_back(row->GetIndex());
    return indexes;
}

void CReportRows::SelectAll()
{
    for (const auto& row : m_rows)
        row->GetRecord()->SetSelected(true);
    Changed();
}

int CReportRows::GetFocusedRowIndex() const
{
    const CReportRow* row = GetFocusedRow();
    return row ? row->GetIndex() : -1;
}

CReportRow* CReportRows::GetFocusedRow() const
{
    // Null as well while the focused record is hidden; the focus returns once its row exists
    // again.
    return m_focused ? FindRow(m_focused) : nullptr;
}

void CReportRows::SetFocusedRow(int index)
{
    const CReportRow* row = GetRowAt(index);
    m_focused = row ? row->GetRecord() : nullptr;
    Changed();
}

void CReportRows::SetTopRow(int index)
{
    m_topRow = std::clamp(index, 0, std::max(0, GetRowCount() - 1));
    Changed();
}

void CReportRows::EnsureVisible(int index)
{
    if (!GetRowAt(index))
        return;
    // A count of 0 is treated as one row. With 10 visible rows and top row 0, index 12 scrolls to
    // 3.
    const int visible = std::max(1, m_visibleRows);
    if (index < m_topRow)
        SetTopRow(index);
    else if (index >= m_topRow + visible)
        SetTopRow(index - visible + 1);
}

void CReportRows::EndUpdate()
{
    // Nested updates notify at the outermost end, and only if something changed meanwhile.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_pendingChange) {
        m_pendingChange = false;
        if (m_changed)
            m_changed();
    }
}

void CReportRows::Changed()
{
    if (m_updateDepth > 0) {
        m_pendingChange = true;
        return;
    }
    if (m_changed)
        m_changed();
}
