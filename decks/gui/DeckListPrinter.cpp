/*
 * Prints a list control as a boxed table, from a copy of its texts taken at construction. Layout
 * turns a page height and resolution into fonts, column widths and the first row of each page;
 * DrawPage reads those results and draws nothing until Layout has run. In a print job the toolkit
 * calls OnPreparePrinting, which runs Layout on the job's DC, and then OnPrintPage. The measuring
 * helpers leave their font selected in the DC, so drawing code selects its own first.
 */
#include "decks/gui/DeckListPrinter.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/listctrl.h>

#include <algorithm>

namespace {

constexpr int kTitlePoints = 18;
constexpr int kBodyPoints = 10;
constexpr int kHeaderPoints = 12;
const wxString kDocumentName = "Periodical List";

// An em of points × dpiY / 72 device units, as a bitmap shows a font of that pixel size. A
// printer DC sizes fonts by its own rule, so there the size is set to give its text the
// height the bitmap gives it.
wxFont ArialFont(wxDC& dc, int points, int dpiY)
{
    wxFont font(wxFontInfo().FaceName("Arial"));
    // Integer division: 10 points at 600 dpi give 6000 / 72 = 83 pixels. The lower bound of 1
    // keeps a very low resolution from asking for a zero height.
    font.SetPixelSize(wxSize(0, std::max(1, points * dpiY / 72)));
    if (!dynamic_cast<wxPrinterDC*>(&dc))
        return font;
    wxBitmap probe(1, 1);
    // A memory DC needs a bitmap selected to measure text; 1 by 1 is enough, as nothing is drawn.
    wxMemoryDC memory(probe);
    memory.SetFont(font);
    const int wanted = memory.GetTextExtent("Width").y;
    wxFont sized(wxFontInfo(static_cast<float>(points)).FaceName("Arial"));
    dc.SetFont(sized);
    const int got = dc.GetTextExtent("Width").y;
    // Scales by the ratio of heights: 10 points with wanted 95 and got 100 become 9.5. A zero
    // height on either side keeps the plain size and avoids a division by zero.
    if (got > 0 && wanted > 0)
        sized.SetFractionalPointSize(points * static_cast<double>(wanted) / got);
    return sized;
}

int TextHeight(wxDC& dc, const wxFont& font, const wxString& text)
{
    dc.SetFont(font);
    return dc.GetTextExtent(text).y;
}

} // namespace

CDeckListPrinter::CDeckListPrinter(wxListCtrl& list, const wxString& title) : wxPrintout(kDocumentName), m_title(title)
{
    // A list without columns is taken as one untitled column, so the table has at least one width
    // and one cell per row.
    const int columns = std::max(1, list.GetColumnCount());
    for (int c = 0; c < columns; ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        if (list.GetColumnCount() > 0)
            list.GetColumn(c, column);
        m_columns.push_back(column.GetText());
    }
    for (long row = 0; row < list.GetItemCount(); ++row) {
        std::vector<wxString> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back(list.GetItemText(row, c));
        m_rows.push_back(std::move(cells));
    }
}

// Does no range check: row and column must lie within the copied table.
const wxString& CDeckListPrinter::GetCellText(int row, int column) const
{
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

bool CDeckListPrinter::Print(wxWindow* parent)
{
    if (m_rows.empty())
        return false;
    wxPrintDialogData data;
    data.SetMinPage(1);
    data.SetMaxPage(1);
    data.SetFromPage(1);
    data.SetToPage(1);
    wxPrinter printer(&data);
    // wxPrinter does not take ownership of the printout, so this object must live until the call
    // returns.
    return printer.Print(parent, this, true);
}

// Takes the widest of the column title, the cells and the whole list title, plus 30 units: a title
// of 200 over cells of at most 120 gives 230. Counting the title in lets it fit its box even over
// a single column. Layout must have set the fonts before.
int CDeckListPrinter::GetColumnWidth(wxDC& dc, int column) const
{
    dc.SetFont(m_headerFont);
    int width = dc.GetTextExtent(m_columns[static_cast<size_t>(column)]).x;
    dc.SetFont(m_bodyFont);
    for (const auto& row : m_rows) {
        const wxString& text = row[static_cast<size_t>(column)];
        width = std::max(width, dc.GetTextExtent(text.empty() ? wxString("E") : text).x);
    }
    dc.SetFont(m_titleFont);
    width = std::max(width, dc.GetTextExtent(m_title).x);
    return width + 30;
}

void CDeckListPrinter::Layout(wxDC& dc, int pageHeight, int dpiY)
{
    m_pageHeight = pageHeight;
    m_titleFont = ArialFont(dc, kTitlePoints, dpiY);
    m_bodyFont = ArialFont(dc, kBodyPoints, dpiY);
    m_headerFont = ArialFont(dc, kHeaderPoints, dpiY);
    m_titleBottom = kTop + 3 * kMargin + TextHeight(dc, m_titleFont, "Width") + TextHeight(dc, m_headerFont, "Width");
    // An empty title is measured by a sample word, because this height also sizes the row of
    // column titles.
    m_titleHeight = TextHeight(dc, m_titleFont, m_title.empty() ? wxString("Width") : m_title);
    m_bodyHeight = TextHeight(dc, m_bodyFont, "Width");
    m_widths.clear();
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_widths.push_back(GetColumnWidth(dc, static_cast<int>(c)));
    const int headerTop = m_titleBottom + 3 * kMargin;
    m_headerBottom = headerTop + 4 * kMargin + m_titleHeight;

    // The rows of each page: a row that would reach below the page starts the next one.
    m_pageStarts.assign(1, 0);
    int y = m_headerBottom;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        // With rows of 36, a first row at 260 and a page of 400, three rows end at 368 and the
        // fourth would reach 404, so it opens page two at 130. The test against kTop keeps a row
        // taller than the page from opening page after page. If not even row 0 fits under the
        // headings, page one holds the headings alone.
        if (y + GetRowHeight() > pageHeight && y > kTop) {
            m_pageStarts.push_back(static_cast<int>(row));
            y = kTop;
        }
        y += GetRowHeight();
    }
}

void CDeckListPrinter::PrintHeader(wxDC& dc)
{
    const int top = m_titleBottom + 3 * kMargin;
    const int h = m_titleHeight;
    const wxColour grey(220, 220, 220);
    dc.SetTextForeground(wxColour(114, 106, 16));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int x = kLeft;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int w = m_widths[c];
        const wxRect box(wxPoint(x, top), wxPoint(x + w + 2 * kMargin, top + 4 * kMargin + h));
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(box);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(grey));
        dc.DrawRectangle(wxRect(box).Deflate(2));
        dc.SetFont(m_bodyFont);
        dc.DrawLabel(m_columns[c], wxRect(wxPoint(x + kMargin, top + kMargin), wxPoint(x + w + kMargin, top + 2 * kMargin + h)),
                     wxALIGN_CENTER);
        // The two-point wxRect includes its right edge: a width of 100 at x = 50 ends at 160, and
        // the next column starts at 161.
        x = box.GetRight() + 1;
    }
    // The title box over the columns.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(wxPoint(kLeft, kTop), wxPoint(x, m_titleBottom)));
    dc.SetFont(m_titleFont);
    dc.SetTextForeground(wxColour(0, 0, 255));
    dc.DrawLabel(m_title, wxRect(wxPoint(kLeft, 150 + kMargin), wxPoint(x, 150 + kMargin + h)), wxALIGN_CENTER);
}

void CDeckListPrinter::PrintRows(wxDC& dc, int first, int last, int y)
{
    dc.SetFont(m_bodyFont);
    dc.SetTextForeground(*wxBLACK);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int h = m_bodyHeight;
    for (int row = first; row < last; ++row) {
        int x = kLeft;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const int w = m_widths[c];
            const wxRect box(wxPoint(x, y), wxPoint(x + w + 2 * kMargin, y + 4 * kMargin + h));
            dc.DrawRectangle(box);
            dc.DrawLabel(GetCellText(row, static_cast<int>(c)),
                         wxRect(wxPoint(x + kMargin, y + kMargin), wxPoint(x + w + kMargin, y + 2 * kMargin + h)),
                         wxALIGN_LEFT | wxALIGN_TOP);
            x = box.GetRight() + 1;
        }
        // One unit less than the box's height, so neighbouring rows share a border line.
        y += 4 * kMargin + h;
    }
}

void CDeckListPrinter::DrawPage(wxDC& dc, int page)
{
    if (page < 1 || page > GetPageCount())
        return;
    const int first = m_pageStarts[static_cast<size_t>(page - 1)];
    // The last page has no following start and runs to the end of the rows: starts 0, 3, 10 with
    // 12 rows give page two rows 3 to 9 and page three rows 10 and 11.
    const int last = page < GetPageCount() ? m_pageStarts[static_cast<size_t>(page)] : static_cast<int>(m_rows.size());
    if (page == 1) {
        PrintHeader(dc);
        PrintRows(dc, first, last, m_headerBottom);
    } else {
        PrintRows(dc, first, last, kTop);
    }
}

void CDeckListPrinter::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    if (!dc)
        return;
    int width = 0, height = 0, dpiX = 0, dpiY = 0;
    GetPageSizePixels(&width, &height);
    GetPPIPrinter(&dpiX, &dpiY);
    // Without a known resolution, 72 makes a point equal one device unit.
    Layout(*dc, height, dpiY > 0 ? dpiY : 72);
}

void CDeckListPrinter::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = std::max(1, GetPageCount());
    *pageFrom = 1;
    *pageTo = *maxPage;
}

bool CDeckListPrinter::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // Returning false here ends the print job.
    if (!dc)
        return false;
    // Device units of the printer, as they are.
    dc->SetUserScale(1, 1);
    dc->SetDeviceOrigin(0, 0);
    DrawPage(*dc, page);
    return true;
}
