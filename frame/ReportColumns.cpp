/*
 * Builds the script view's column table from sizes scaled to the screen, then adjusts it for the
 * view options. Setup keeps the metrics from ForDpi and fills the table, and the show and hide
 * methods change single entries of it. They index the table directly, so it must be filled first;
 * the constructor sees to that. The flag set together with the thumbnail column later picks the
 * row height.
 */
#include "frame/ReportColumns.h"

#include "base/GlobalHelpers.h"

#include "frame/ReportRecords.h"

#include <cstdint>

namespace {

// Rounded a * b / c, as the toolkit scales sizes.
int MulDivRounded(int a, int b, int c)
{
    const int64_t product = static_cast<int64_t>(a) * b;
    // Adding half the divisor away from zero rounds to nearest: 16 at 120 DPI is 1920 / 96 = 20.
    const int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

constexpr unsigned kThumbnailCaption = 50014;
constexpr unsigned kNoteCaption = 41782;

} // namespace

ReportMetrics ReportMetrics::ForDpi(int dpi)
{
    ReportMetrics m;
    m.Scaled16 = MulDivRounded(16, dpi, 96);
    m.Scaled1600 = MulDivRounded(1600, dpi, 96);
    // Icons come in fixed sizes, so the scaled size is rounded down to one of them: 20 at 120 DPI,
    // 24 at 144 DPI and above.
    m.IconSize = m.Scaled16 < 20 ? 16 : m.Scaled16 < 24 ? 20 : 24;
    return m;
}

int ReportMetrics::ThumbnailWidth() const
{
    // At 96 DPI this is 89 x 4 / 3, rounded to 119, plus 1 = 120.
    return MulDivRounded(4 * Scaled16 + 25, 4, 3) + 1;
}

void CReportColumns::Setup(const ReportMetrics& metrics, const ReportColumnOptions& options)
{
    m_metrics = metrics;
    const int S = metrics.Scaled16;
    const int I = metrics.IconSize;
    const int T = metrics.ThumbnailWidth();
    m_columns.assign(kReportColumnCount, CReportColumn{});
    m_columns[ColumnExpander] = {RecordItemExpander, {}, I + 4, 0, false, true, ColumnAlignment::Center, true};
    m_columns[ColumnNumber] = {RecordItemNumber, {}, 52, 52, true, true, ColumnAlignment::Left, true};
    m_columns[ColumnPlay] = {RecordItemPlay, {}, S + 6, 0, false, false, ColumnAlignment::Center, true};
    m_columns[ColumnAdvance] = {RecordItemAdvance, {}, S + 6, 0, false, false, ColumnAlignment::Center, true};
    m_columns[ColumnType] = {RecordItemType, {}, S + 6, 0, false, false, ColumnAlignment::Center, true};
    m_columns[ColumnThumbnail] = {RecordItemThumbnail, LoadResString(kThumbnailCaption), T, T, false, false,
                                  ColumnAlignment::Center, true};
    m_columns[ColumnComponents] = {RecordItemComponents, {}, S + 6, 0, false, false, ColumnAlignment::Left, true};
    m_columns[ColumnName] = {RecordItemName, LoadResString(kNoteCaption), metrics.Scaled1600, 0, true, false,
                             ColumnAlignment::Left, true};
    // Runs after the table is filled, because both branches replace the component column's width
    // given above.
    if (options.FullViewMode)
        ShowThumbnailColumn();
    else
        HideThumbnailColumn();
    ShowCuePropertiesColumn(options.EnableCueProperties);
    ShowCueFireColumn(options.EnableCueFire);
}

int CReportColumns::FindColumnOfItem(int itemIndex) const
{
    // Positions and item indexes differ: item 0, the number, sits at position 1.
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        if (m_columns[i].ItemIndex == itemIndex)
            return i;
    return -1;
}

void CReportColumns::ShowThumbnailColumn()
{
    m_columns[ColumnThumbnail].Visible = true;
    m_columns[ColumnComponents].Width = m_metrics.Scaled16 + 6;
    m_fullView = true;
}

void CReportColumns::HideThumbnailColumn()
{
    m_columns[ColumnThumbnail].Visible = false;
    // Room for four icon cells of S + 6 each: 88 at 96 DPI.
    m_columns[ColumnComponents].Width = 4 * m_metrics.Scaled16 + 24;
    m_fullView = false;
}

void CReportColumns::ShowCueFireColumn(bool show)
{
    m_columns[ColumnPlay].Visible = show;
}

void CReportColumns::ShowCuePropertiesColumn(bool show)
{
    m_columns[ColumnComponents].Visible = show;
}

int CReportColumns::GetRowHeight() const
{
    return m_fullView ? m_metrics.FullRowHeight() : m_metrics.CompactRowHeight();
}
