/*
 * Computes the geometry and page breaks for printing a script, leaving the drawing to the caller.
 * Settings come from the installed hooks or, where a hook is empty, from one copy in memory.
 * Margins go from thousandths of an inch through hundredths of a millimetre to device units before
 * they are cut from the paper. The thumbnail format turns report rows into entries and divides
 * them over pages by a fixed row height. The report format turns columns into cells, adapts those
 * to a row by its span start, and breaks pages by summing row heights.
 */
#include "frame/ScriptPrint.h"

#include "frame/ReportColumns.h"
#include "frame/ReportRows.h"
#include "model/MediaItem.h"

#include <algorithm>

namespace {
// Returned by reference because StoreScriptPrintSettings assigns through it when no store hook is
// installed.
ScriptPrintSettings& MemorySettings()
{
    static ScriptPrintSettings settings;
    return settings;
}

bool PrintsNothingAsThumbnail(int cueType)
{
    switch (cueType) {
    case CueTypeComment:
    case CueTypeScriptControl:
    case CueTypeSoundControl:
    case CueTypeSection:
    case CueTypeEndSection: return true;
    default: return false;
    }
}
} // namespace

ScriptPrintHooks& GetScriptPrintHooks()
{
    static ScriptPrintHooks hooks;
    return hooks;
}

ScriptPrintSettings LoadScriptPrintSettings()
{
    // The settings are copied, so the correction below changes what the caller gets and not what
    // is stored.
    ScriptPrintSettings settings = GetScriptPrintHooks().load ? GetScriptPrintHooks().load() : MemorySettings();
    if (settings.PrintType < PrintTypeFullView || settings.PrintType > PrintTypeThumbnailsOnly)
        settings.PrintType = PrintTypeFullView;
    return settings;
}

void StoreScriptPrintSettings(const ScriptPrintSettings& settings)
{
    if (GetScriptPrintHooks().store)
        GetScriptPrintHooks().store(settings);
    else
        MemorySettings() = settings;
}

int MarginToHundredthsMm(int thousandthsInch)
{
    // The product is made in 64 bits so that a large margin cannot overflow before the division.
    // 1000 gives 2540; fractions are cut, so 5 gives 12.
    return static_cast<int>(static_cast<int64_t>(thousandthsInch) * 254 / 100);
}

int HundredthsMmToUnits(int hundredthsMm, int dpi)
{
    // 2540 hundredths of a millimetre are one inch, so 1270 at 600 dpi gives 300 units.
    return static_cast<int>(static_cast<int64_t>(hundredthsMm) * dpi / 2540);
}

PrintRect GetMarginRect(const PrintRect& paper, const PrintRect& printable, int dpiX, int dpiY,
                        const std::array<int, 4>& marginsThousandths)
{
    // Left and right margins use the horizontal resolution, top and bottom the vertical one, as
    // the two can differ on a device.
    const int left = HundredthsMmToUnits(MarginToHundredthsMm(marginsThousandths[0]), dpiX);
    const int top = HundredthsMmToUnits(MarginToHundredthsMm(marginsThousandths[1]), dpiY);
    const int right = HundredthsMmToUnits(MarginToHundredthsMm(marginsThousandths[2]), dpiX);
    const int bottom = HundredthsMmToUnits(MarginToHundredthsMm(marginsThousandths[3]), dpiY);
    // The larger of margin edge and printable edge wins here, the smaller one at the right and
    // bottom. With paper.x -50, a left margin of 30 units would start at -20, so the printable
    // edge at 0 is used.
    int x0 = std::max(paper.x + left, printable.x);
    int y0 = std::max(paper.y + top, printable.y);
    int x1 = std::min(paper.x + paper.width - right, printable.x + printable.width);
    int y1 = std::min(paper.y + paper.height - bottom, printable.y + printable.height);
    // Margins wider than the paper leave an empty rectangle, never a negative one.
    x1 = std::max(x1, x0);
    y1 = std::max(y1, y0);
    return PrintRect{x0, y0, x1 - x0, y1 - y0};
}

// ---------------------------------------------------------------- "Thumbnails only"

int ThumbnailEntriesPerPage(int printableHeight)
{
    // A height of 1000 gives 4 rows. A height below one row still gives 1, which keeps the page
    // count finite.
    return std::max(1, printableHeight / thumbnail_layout::RowHeight);
}

int ThumbnailPageCount(int entries, int perPage)
{
    perPage = std::max(1, perPage);
    // Rounds up: 9 entries at 4 per page give (9 + 3) / 4 = 3 pages. A negative entry count is
    // treated as none.
    return std::max(1, (std::max(0, entries) + perPage - 1) / perPage);
}

std::vector<int> ThumbnailNoteLineOffsets()
{
    using namespace thumbnail_layout;
    std::vector<int> offsets;
    // With the present constants this gives 18, 54, 90, 126 and 162; 198 would lie below the
    // picture.
    for (int y = NoteFirst; y < PictureHeight; y += NoteStep)
        offsets.push_back(y);
    return offsets;
}

// Walks the rows by cue and not by row: a cue adds its entries at its first row, and the page rows
// that follow it are then skipped so its pages are not added twice.
std::vector<ThumbnailEntry> CollectThumbnailEntries(const CReportRows& rows)
{
    std::vector<ThumbnailEntry> entries;
    int r = 0;
    while (r < rows.GetRowCount()) {
        const CReportRow* row = rows.GetRowAt(r);
        CMainItem* cue = row && row->GetRecord() ? row->GetRecord()->GetCue() : nullptr;
        if (!cue || PrintsNothingAsThumbnail(cue->GetCueType())) {
            ++r;
            continue;
        }
        const auto* media = dynamic_cast<const CMediaItem*>(cue);
        // Pages are taken from the cue itself, so a collapsed cue yields the same entries as an
        // expanded one. A cue that is no media item or has no pages falls through to a single
        // entry with page 0.
        if (media && media->GetPageCount() > 0) {
            for (int page = 0; page < media->Slides.GetSize(); ++page)
                if (!(media->IsTextItem() && media->Slides[page].IsBlankSub1()))
                    entries.push_back({cue, page});
        } else {
            entries.push_back({cue, 0});
        }
        // Past the cue's own rows: its page rows follow it while it is expanded.
        int next = r + 1;
        // Comparing the cue as well as the row type stops the skip at rows belonging to another
        // cue.
        while (next < rows.GetRowCount() && rows.GetRowAt(next)->GetItem() &&
               rows.GetRowAt(next)->GetItem()->GetCueType() == CueTypePageRow &&
               rows.GetRowAt(next)->GetRecord()->GetCue() == cue)
            ++next;
        r = next;
    }
    return entries;
}

int CountThumbnailEntries(const CReportRows& rows)
{
    int count = 0;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const CItem* entry = rows.GetRowAt(r)->GetItem();
        if (!entry || !entry->IsMediaItem())
            continue;
        // The cast relies on IsMediaItem having been checked just above. A cue showing 3 pages and
        // one showing none count 3 + 1 = 4.
        const int pages = static_cast<const CMainItem*>(entry)->GetDisplayPageCount();
        count += pages > 0 ? pages : 1;
    }
    return count;
}

wxString ScriptPrintHeading(const wxString& pathOrTitle, int page, int pages)
{
    return wxString::Format("Cantivo: %s, page %d of %d", pathOrTitle, page, pages);
}

wxString FitScriptPrintHeading(const wxString& pathOrTitle, int page, int pages,
                               const std::function<bool(const wxString&)>& fits)
{
    wxString heading = ScriptPrintHeading(pathOrTitle, page, pages);
    // Without a fits function there is nothing to measure against, so the full heading is
    // returned.
    if (!fits || fits(heading))
        return heading;
    // Drop characters from the middle of the path until the line fits.
    const size_t length = pathOrTitle.length();
    for (size_t cut = 1; cut <= length; ++cut) {
        const size_t keep = length - cut;
        // The head gets the odd character: 9 kept characters split into 5 in front and 4 behind
        // the dots.
        const size_t head = (keep + 1) / 2;
        const wxString path = pathOrTitle.Left(head) + "..." + pathOrTitle.Right(keep - head);
        heading = ScriptPrintHeading(path, page, pages);
        if (fits(heading))
            return heading;
    }
    // Reached when even "..." alone does not fit, or when the path is empty; the last heading
    // tried is returned although fits refused it.
    return heading;
}

// ---------------------------------------------------------------- report pages

int PrintNameSpanStart(const CReportRow& row)
{
    const CItem* entry = row.GetItem();
    if (!entry)
        return -1;
    switch (entry->GetCueType()) {
    case CueTypeEndSection: return ColumnPlay;
    case CueTypeSection:
    case CueTypeComment:
    case CueTypeSound:
    case CueTypeSoundControl:
    case CueTypeScriptControl: return ColumnType;
    default: break;
    }
    // Other cue types widen the name only when their record has several children; -1 leaves the
    // layout untouched in RowPrintCells.
    return row.GetRecord()->GetChildCount() > 1 ? ColumnType : -1;
}

std::vector<PrintCell> LayoutPrintColumns(const CReportColumns& columns, int left, int width)
{
    std::vector<PrintCell> cells;
    int x = left;
    for (int position = 0; position < kReportColumnCount; ++position) {
        const CReportColumn& column = columns.GetColumn(position);
        if (!column.Visible)
            continue;
        // A hidden column takes no space and gets no cell, so a cell's index in the result can
        // differ from its column position.
        cells.push_back({position, x, column.Width});
        x += column.Width;
    }
    for (PrintCell& cell : cells)
        if (cell.position == ColumnName)
            cell.width = std::max(cell.width, left + width - cell.left);
    return cells;
}

std::vector<PrintCell> RowPrintCells(const std::vector<PrintCell>& layout, int nameSpanStart)
{
    if (nameSpanStart < 0)
        return layout;
    int spanLeft = -1;
    // Ends as the right edge of the last visible cell up to the span column, and stays -1 if all
    // of those are hidden.
    for (const PrintCell& cell : layout)
        if (cell.position <= nameSpanStart)
            spanLeft = cell.left + cell.width;
    std::vector<PrintCell> cells;
    for (const PrintCell& cell : layout) {
        if (cell.position <= nameSpanStart) {
            cells.push_back(cell);
        } else if (cell.position == ColumnName) {
            const int from = spanLeft >= 0 ? spanLeft : cell.left;
            // The left edge moves and the right edge stays. With the type cell ending at 100 and
            // the name cell at 300, 500 wide, the name becomes 100, 700 wide. Other cells past the
            // span column are dropped, as the name would cover them or the row does not show them.
            cells.push_back({cell.position, from, cell.left + cell.width - from});
        }
    }
    return cells;
}

std::vector<int> PaginateReportRows(const std::vector<int>& rowHeights, const std::vector<bool>& printed,
                                    int bodyHeight, int headerHeight, const std::function<bool(int pages)>& pageDone)
{
    // The first page starts at row 0 even if that row is not printed.
    std::vector<int> starts{0};
    int used = headerHeight;
    bool pageHasRows = false;
    const int count = static_cast<int>(rowHeights.size());
    for (int r = 0; r < count; ++r) {
        // Rows beyond the end of printed count as printed, so an empty vector prints everything.
        if (r < static_cast<int>(printed.size()) && !printed[static_cast<size_t>(r)])
            continue;
        const int height = rowHeights[static_cast<size_t>(r)];
        // The break needs a row already placed, so an oversized first row does not leave an empty
        // page before it. With header 20, body 100 and three rows of 40, the third would reach
        // 140, giving starts 0 and 2.
        if (pageHasRows && used + height > bodyHeight) {
            if (pageDone && !pageDone(static_cast<int>(starts.size())))
                return {};
            starts.push_back(r);
            used = headerHeight;
        }
        used += height;
        pageHasRows = true;
    }
    // The last page is reported here, since the loop reports a page only when the next one begins.
    if (pageDone && !pageDone(static_cast<int>(starts.size())))
        return {};
    return starts;
}

std::pair<int, int> PageRowRange(const std::vector<int>& pageStarts, int page, int rowCount)
{
    // A page out of range gives an empty range at the end, so a loop over it draws nothing.
    if (page < 0 || page >= static_cast<int>(pageStarts.size()))
        return {rowCount, rowCount};
    // The end is exclusive. Rows left out by printed still lie inside the range, so whoever draws
    // it has to skip them again.
    const int end = page + 1 < static_cast<int>(pageStarts.size()) ? pageStarts[static_cast<size_t>(page) + 1] : rowCount;
    return {pageStarts[static_cast<size_t>(page)], end};
}
