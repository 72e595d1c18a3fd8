// Printing of the script without a printer: the stored print settings, the margins, the
// pages of the report (page start rows) and of the "Thumbnails only" layout, the entries
// that layout prints and the heading of its pages. The printout in frame/gui draws what
// these compute.
#pragma once

#include <wx/string.h>

#include <array>
#include <functional>
#include <vector>

class CMainItem;
class CReportColumns;
class CReportRow;
class CReportRows;

// The three print formats of the page set-up dialog.
enum ScriptPrintType : int {
    PrintTypeFullView = 1,        // "Text and thumbnails (Full view)"
    PrintTypeCompactView = 2,     // "Text only (Compact view)"
    PrintTypeThumbnailsOnly = 3,  // "Thumbnails only"
};

struct ScriptPrintSettings {
    int PrintType = PrintTypeFullView;                       // "PrintType"
    bool ExpandCollapsed = false;                            // "ExpandCollapsed"
    std::array<int, 4> Margins{1000, 1000, 1000, 1000};      // "PrintPageMargins": left, top, right, bottom (1/1000 in)
    bool operator==(const ScriptPrintSettings&) const = default;
};

// Where the settings live: the application installs its options; until then they are
// kept in memory.
struct ScriptPrintHooks {
    std::function<ScriptPrintSettings()> load;
    std::function<void(const ScriptPrintSettings&)> store;
};
ScriptPrintHooks& GetScriptPrintHooks();
ScriptPrintSettings LoadScriptPrintSettings();
void StoreScriptPrintSettings(const ScriptPrintSettings& settings);

// A margin in thousandths of an inch as hundredths of a millimetre (x 254 / 100).
int MarginToHundredthsMm(int thousandthsInch);
// Hundredths of a millimetre in units of a device with `dpi` dots per inch.
int HundredthsMmToUnits(int hundredthsMm, int dpi);

struct PrintRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PrintRect&) const = default;
};
// The rectangle inside the margins, in the coordinates of the printable area: the paper
// (relative to the printable area) less the margins, kept inside the printable area.
PrintRect GetMarginRect(const PrintRect& paper, const PrintRect& printable, int dpiX, int dpiY,
                        const std::array<int, 4>& marginsThousandths);

// ---------------------------------------------------------------- "Thumbnails only"

// The layout in screen pixels: one row per entry, 220 high, the picture at 20,20
// (240 x 180), the note lines from x 308 to the page width less 48, every 36 from 18
// below the picture's top while above its bottom, 3 wide.
namespace thumbnail_layout {
constexpr int RowHeight = 220;
constexpr int PictureLeft = 20;
constexpr int PictureTop = 20;
constexpr int PictureWidth = 240;
constexpr int PictureHeight = 180;
constexpr int NoteLeft = 308;
constexpr int NoteRightInset = 48;
constexpr int NoteFirst = 18;
constexpr int NoteStep = 36;
constexpr int NotePenWidth = 3;
constexpr int HeadingPoints = 12;
} // namespace thumbnail_layout

// Rows that fit a printable height (screen pixels); at least 1.
int ThumbnailEntriesPerPage(int printableHeight);
// Pages for the entries: whole pages, at least one (the heading alone).
int ThumbnailPageCount(int entries, int perPage);
// The y offsets of the note lines below a picture's top.
std::vector<int> ThumbnailNoteLineOffsets();

// An entry of the layout: a cue and the page whose picture is printed (0 for a cue
// without pages).
struct ThumbnailEntry {
    CMainItem* cue = nullptr;
    int page = 0;
    bool operator==(const ThumbnailEntry&) const = default;
};
// What the rows print: every media cue once, a cue with pages once per shown page
// (hidden blank sub-pages left out); comments, control cues, sections and end rows
// print nothing.
std::vector<ThumbnailEntry> CollectThumbnailEntries(const CReportRows& rows);
// The count the page count is made from: per row whose entry is a media cue, its shown
// pages, else 1.
int CountThumbnailEntries(const CReportRows& rows);

// "Cantivo: <path or title>, page <n> of <m>".
wxString ScriptPrintHeading(const wxString& pathOrTitle, int page, int pages);
// The same with the path shortened in its middle ("...") until `fits` accepts the text.
wxString FitScriptPrintHeading(const wxString& pathOrTitle, int page, int pages,
                               const std::function<bool(const wxString&)>& fits);

// ---------------------------------------------------------------- report pages

// The column whose right edge the name cell starts at: the type column for sections,
// comments, sound, sound-control and script-control cues and rows with more than one
// child row; the play column for a section's end row; -1 when the name keeps its column.
int PrintNameSpanStart(const CReportRow& row);

// A cell of a printed row: the column and its x range.
struct PrintCell {
    int position = 0;
    int left = 0;
    int width = 0;
    bool operator==(const PrintCell&) const = default;
};
// The visible columns at their widths from `left`; the name column takes what is left
// of the width (at least its own width).
std::vector<PrintCell> LayoutPrintColumns(const CReportColumns& columns, int left, int width);
// The cells of a row: those of the layout, the name cell widened over the spanned ones.
std::vector<PrintCell> RowPrintCells(const std::vector<PrintCell>& layout, int nameSpanStart);

// The page start rows of the report: each page holds the column header and then the
// printed rows that fit the body height; a row taller than a page still gets a page of
// its own. `printed` false leaves a row out (printing the selection). `pageDone` is told
// each page found and stops the pagination by answering false. Empty when stopped;
// otherwise at least one page (starting at row 0).
std::vector<int> PaginateReportRows(const std::vector<int>& rowHeights, const std::vector<bool>& printed,
                                    int bodyHeight, int headerHeight,
                                    const std::function<bool(int pages)>& pageDone = {});
// The rows of page `page` (from 0): from its start to the next page's start.
std::pair<int, int> PageRowRange(const std::vector<int>& pageStarts, int page, int rowCount);
