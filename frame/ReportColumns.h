// The eight columns of the script view: which record item each shows, its width at the
// screen's DPI, and when it is visible (options, full and compact view).
#pragma once

#include <wx/string.h>

#include <vector>

// Sizes the columns are measured in: I the icon size for 16 pixels (16, 20 or 24),
// S 16 pixels scaled to the screen, and 1600 pixels scaled likewise.
struct ReportMetrics {
    int IconSize = 16;
    int Scaled16 = 16;
    int Scaled1600 = 1600;

    // The sizes at a DPI (96 is 100 %).
    static ReportMetrics ForDpi(int dpi);
    // The thumbnail column's width: MulDiv(4 x S + 25, 4, 3) + 1.
    int ThumbnailWidth() const;
    // Row heights of the full and compact view.
    int FullRowHeight() const { return 4 * Scaled16 + 25; }
    int CompactRowHeight() const { return Scaled16 + 6; }
};

enum class ColumnAlignment { Left, Center, Right };

struct CReportColumn {
    int ItemIndex = 0;        // the record item the column draws
    wxString Caption;
    int Width = 0;
    int MinWidth = 0;
    bool AutoSize = false;    // takes a share of spare width
    bool BestFit = false;     // a double click on the divider fits the contents
    ColumnAlignment Alignment = ColumnAlignment::Left;
    bool Visible = true;
};

// Positions of the columns (left to right on screen).
enum ReportColumnPosition : int {
    ColumnExpander = 0,
    ColumnNumber = 1,
    ColumnPlay = 2,
    ColumnAdvance = 3,
    ColumnType = 4,
    ColumnThumbnail = 5,
    ColumnComponents = 6,
    ColumnName = 7,
};
constexpr int kReportColumnCount = 8;

// What decides which columns are shown.
struct ReportColumnOptions {
    bool FullViewMode = true;          // "FullViewMode": thumbnails shown
    bool EnableCueFire = true;         // "EnableCueFire": the play column
    bool EnableCueProperties = true;   // "EnableCueProperties": the component column
};

class CReportColumns {
public:
    CReportColumns() { Setup(ReportMetrics{}, ReportColumnOptions{}); }

    // Makes the eight columns for the sizes and options.
    void Setup(const ReportMetrics& metrics, const ReportColumnOptions& options);
    const ReportMetrics& GetMetrics() const { return m_metrics; }
    const std::vector<CReportColumn>& GetColumns() const { return m_columns; }
    const CReportColumn& GetColumn(int position) const { return m_columns[position]; }
    // The position of the column showing a record item; -1 when none does.
    int FindColumnOfItem(int itemIndex) const;

    // Full view: thumbnail column shown, component column one icon wide.
    void ShowThumbnailColumn();
    // Compact view: thumbnail column hidden, component column four icons wide.
    void HideThumbnailColumn();
    bool IsFullView() const { return m_fullView; }
    void ShowCueFireColumn(bool show);
    void ShowCuePropertiesColumn(bool show);
    // The height of a row in the current view mode.
    int GetRowHeight() const;

private:
    ReportMetrics m_metrics;
    std::vector<CReportColumn> m_columns;
    bool m_fullView = true;
};
