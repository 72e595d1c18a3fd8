// The row table of the script view without its window: the records, the rows they
// show (a record's children only while it is expanded), the selection, the focused row
// and the top row. The report control draws it and moves it; the view's logic reads
// and rebuilds it.
#pragma once

#include "frame/ReportRecords.h"

#include <functional>
#include <memory>
#include <vector>

class CReportRow {
public:
    CReportRow(CBaseRecord* record, CReportRow* parent, int index, int depth)
        : m_record(record), m_parent(parent), m_index(index), m_depth(depth)
    {
    }

    CBaseRecord* GetRecord() const { return m_record; }
    CItem* GetItem() const { return m_record->GetItem(); }
    CReportRow* GetParentRow() const { return m_parent; }
    int GetIndex() const { return m_index; }
    int GetDepth() const { return m_depth; }
    bool HasChildren() const { return m_record->HasChildren(); }
    bool IsExpanded() const { return m_record->IsExpanded(); }
    bool IsSelected() const { return m_record->IsSelected(); }

private:
    CBaseRecord* m_record;
    CReportRow* m_parent;
    int m_index;
    int m_depth;
};

class CReportRows {
public:
    CReportRows() = default;
    CReportRows(const CReportRows&) = delete;
    CReportRows& operator=(const CReportRows&) = delete;

    // --- Records -----------------------------------------------------------------
    // Drops every record and row.
    void ResetContent();
    // Takes a top-level record (null adds nothing).
    void AddRecord(std::unique_ptr<CBaseRecord> record);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    CBaseRecord* GetRecord(int index) const { return m_records[index].get(); }

    // --- Rows --------------------------------------------------------------------
    // Makes the rows again from the records and their expansion; selection and focus
    // stay with their records, the top row is kept inside the rows.
    void Populate();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // Null outside the rows.
    CReportRow* GetRowAt(int index) const;
    // The row of a record, or null while it is hidden in a collapsed parent.
    CReportRow* FindRow(const CBaseRecord* record) const;
    // Expands or collapses the row's record (populate afterwards).
    void SetRowExpanded(CReportRow* row, bool expanded);

    // --- Selection and focus -----------------------------------------------------
    void ClearSelection();
    void SelectRow(int index, bool selected = true);
    bool IsRowSelected(int index) const;
    int GetSelectedCount() const;
    std::vector<int> GetSelectedRowIndexes() const;
    void SelectAll();
    // -1: no focused row.
    int GetFocusedRowIndex() const;
    CReportRow* GetFocusedRow() const;
    void SetFocusedRow(int index);

    // --- Scrolling ---------------------------------------------------------------
    int GetTopRowIndex() const { return m_topRow; }
    void SetTopRow(int index);
    // The rows the window shows at once (the window tells it when its size changes);
    // 0 until then.
    int GetVisibleRowCount() const { return m_visibleRows; }
    void SetVisibleRowCount(int count) { m_visibleRows = count; }
    // Scrolls as little as needed to show the row.
    void EnsureVisible(int index);

    // --- Updates -----------------------------------------------------------------
    // Between BeginUpdate and EndUpdate the window is not told; EndUpdate tells it once.
    void BeginUpdate() { ++m_updateDepth; }
    void EndUpdate();
    // Told after every change of rows, selection, focus or top row (outside updates).
    void SetChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void AddRows(CBaseRecord* record, CReportRow* parent, int depth);
    void Changed();

    std::vector<std::unique_ptr<CBaseRecord>> m_records;
    std::vector<std::unique_ptr<CReportRow>> m_rows;
    const CBaseRecord* m_focused = nullptr;
    int m_topRow = 0;
    int m_visibleRows = 0;
    int m_updateDepth = 0;
    bool m_pendingChange = false;
    std::function<void()> m_changed;
};
