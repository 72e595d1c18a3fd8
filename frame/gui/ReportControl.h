// The report of the script view: a column header over an owner-drawn, virtual list of
// the rows of a CReportRows table. Only the rows in sight are painted; rows may differ
// in height. The control keeps the selection, the focused row and the top row in the
// table, so the view's logic reads them there.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/vscroll.h>

#include <functional>
#include <memory>
#include <vector>

class CBaseRecord;
class CPaintManager;
class CReportColumns;
class CReportRows;
class CReportRow;
class wxDC;

// The 43 icons of the script view at one size, from the six strips.
class CReportIcons {
public:
    // I: 16, 20 or 24 pixels (other sizes take the nearest).
    explicit CReportIcons(int size);
    int GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_icons.size()); }
    // Null bitmap for an index outside the list.
    const wxBitmap& Get(int index) const;
    // The bitmap ids of the strips at a size, in strip order.
    static std::vector<int> StripIds(int size);

private:
    int m_size;
    std::vector<wxBitmap> m_icons;
};

// Where a point of the report lies.
struct ReportHit {
    int row = -1;        // row index, -1 for none
    int column = -1;     // column position, -1 for none
    int itemIndex = -1;  // the record item the column shows
    wxPoint point;       // the point in the body
};

class CReportControl : public wxPanel {
public:
    CReportControl(wxWindow* parent, wxWindowID id, CReportRows& rows, CReportColumns& columns);
    ~CReportControl() override;

    // What the view does with the user's input; each returns true when it took it.
    struct Handlers {
        std::function<bool(bool left)> mouseDown;   // before selection handling
        std::function<bool(bool left)> mouseUp;
        // A left button release the view did not take in mouseUp.
        std::function<void(const ReportHit& hit)> leftUp;
        // The mouse moved over the rows (tips, focus follows the mouse).
        std::function<void(const ReportHit& hit)> mouseMove;
        std::function<void(const ReportHit& hit)> doubleClick;
        std::function<void(const ReportHit& hit)> click;
        std::function<void(const ReportHit& hit)> rightClick;
        std::function<void(int rowIndex)> expanderClick;
        std::function<void()> selectionChanged;
        std::function<bool(int keyCode, bool shift, bool ctrl)> key;
        // The live fill of a row (null entry: none).
        std::function<bool(const CReportRow& row)> isLive;
        // Drawn over the painted rows (the drop mark of a drag).
        std::function<void(wxDC& dc)> paintOverlay;
    };
    Handlers& GetHandlers() { return m_handlers; }

    // The columns or the row table changed: headers, sizes and rows again.
    void RefreshColumns();
    void RefreshRows();
    ReportHit HitTest(const wxPoint& bodyPoint) const;
    // Row rectangle in body coordinates (empty when not in sight).
    wxRect GetRowRect(int rowIndex) const;
    int GetRowHeight(int rowIndex) const;
    CPaintManager& GetPaintManager() const { return *m_paint; }
    // The cell of a row and column position in body coordinates (empty when not in sight).
    wxRect GetCellRect(int rowIndex, int position) const;
    // The rows that fit the body at once.
    int GetVisibleRowCapacity() const;
    int GetBodyClientHeight() const;
    wxWindow* GetBody() const;
    // The right-button press became something else (a drag): its release opens no menu.
    void ForgetRightPress();
    const CReportIcons& GetIcons() const { return *m_icons; }
    // Moves the focus row by a key (arrows, page keys, Home, End); shift extends.
    bool MoveFocus(int keyCode, bool shift);
    // Painting of one row into a DC (also used for the full redraw of the benchmark).
    void PaintRow(wxDC& dc, int rowIndex, const wxRect& rect) const;
    // Column x ranges of the visible columns in position order (position, left, width).
    struct ColumnSpan {
        int position;
        int left;
        int width;
    };
    const std::vector<ColumnSpan>& GetColumnSpans() const { return m_spans; }

private:
    class Body;
    friend class Body;
    class Header;
    void LayoutColumns();
    void OnSize(wxSizeEvent& event);
    void SelectOnClick(int row, bool ctrl, bool shift);
    void OnMotion(const wxPoint& point);

    CReportRows& m_rows;
    CReportColumns& m_columns;
    Header* m_header = nullptr;
    Body* m_body = nullptr;
    std::unique_ptr<CReportIcons> m_icons;
    std::unique_ptr<CPaintManager> m_paint;
    wxPoint m_mouse{-1, -1};
    int m_hotRow = -1;
    std::vector<ColumnSpan> m_spans;
    Handlers m_handlers;
    int m_anchorRow = -1;
};
