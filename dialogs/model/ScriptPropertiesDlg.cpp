/*
 * Shows a script's properties on three pages, Summary, Media and Songs, and applies a change of
 * the script lock after OK. The sheet first collects everything into Data, and the pages are then
 * filled from it. The Media page keeps its filter checks and sort order, and rebuilds the visible
 * rows from them whenever either changes. Print and Copy take their rows from the lists as they
 * stand, so the media output follows the current filter and sorting. Printing goes through
 * CListPrintout, which must measure its line height and page layout before it can draw a page.
 */
#include "dialogs/model/ScriptPropertiesDlg.h"

#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/DataExchange.h"
#include "controls/gui/IconButton.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/ModelDialogHooks.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <numeric>

namespace {

// Has the plain shape of a function from seconds to text, so that MediaRowTexts can take it as its
// date formatter.
wxString FormatModified(int64_t seconds)
{
    return FormatFileTime(FileTimeFromUnixSeconds(seconds));
}

// Returns false when the clipboard can't be opened or refuses the data. A hook, when set, replaces
// the system clipboard entirely and its result is passed on.
bool CopyText(const wxString& text)
{
    if (GetModelDialogHooks().copyTextToClipboard)
        return GetModelDialogHooks().copyTextToClipboard(text);
    // The locker closes the clipboard again on every way out of the function.
    wxClipboardLocker lock;
    if (!lock)
        return false;
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

// The size is given in device-independent pixels and scaled for the parent's display, so callers
// must not scale it beforehand.
wxListCtrl* MakeReportList(wxWindow* parent, int id, const wxSize& size, bool gridLines)
{
    long style = wxLC_REPORT | wxLC_SINGLE_SEL;
    if (gridLines)
        style |= wxLC_HRULES | wxLC_VRULES;
    return new wxListCtrl(parent, id, wxDefaultPosition, parent->FromDIP(size), style);
}

// Small pictures of the two list buttons, drawn here so the sheet does not wait for the
// icon theme: a printer and two sheets of paper.
wxBitmap DrawListButtonIcon(bool printer)
{
    // The picture is a fixed 16 by 16 pixels, and the coordinates below depend on that size.
    wxBitmap bitmap(16, 16, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(70, 70, 70)));
    if (printer) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(4, 1, 8, 6);
        dc.SetBrush(wxBrush(wxColour(150, 150, 160)));
        dc.DrawRectangle(1, 6, 14, 6);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(4, 10, 8, 5);
    } else {
        dc.SetBrush(wxBrush(wxColour(225, 230, 240)));
        dc.DrawRectangle(1, 1, 9, 11);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(6, 4, 9, 11);
    }
    // The bitmap has to be released from the DC before it is converted, as it can't be relied on
    // while still selected.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    // Pure white becomes transparent, both around the drawing and inside the shapes filled with
    // the white brush, so the button face shows through there.
    image.SetMaskColour(255, 255, 255);
    return wxBitmap(image);
}

// The two list buttons of a page: Print (1282) and Copy (1279).
wxBoxSizer* MakeListButtons(CBasePage* page, const wxString& printTip, const wxString& copyTip,
                            std::function<void()> print, std::function<void()> copy)
{
    // Both buttons are children of the page and hold copies of the callbacks. The pages pass
    // callbacks that capture the page itself, which is sound because the buttons are destroyed
    // along with it.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* printButton = new CIconButton(page, 1282, wxString());
    printButton->SetIcon(DrawListButtonIcon(true));
    printButton->SetToolTip(printTip);
    auto* copyButton = new CIconButton(page, 1279, wxString());
    copyButton->SetIcon(DrawListButtonIcon(false));
    copyButton->SetToolTip(copyTip);
    row->Add(printButton, wxSizerFlags().Border(wxRIGHT, page->FromDIP(4)));
    row->Add(copyButton);
    printButton->Bind(wxEVT_BUTTON, [print](wxCommandEvent&) { print(); });
    copyButton->Bind(wxEVT_BUTTON, [copy](wxCommandEvent&) { copy(); });
    return row;
}

// Reads the widths as they are at the moment, so columns the user has dragged wider also get a
// larger share of the printed line.
std::vector<int> ColumnWidths(const wxListCtrl* list)
{
    std::vector<int> widths;
    for (int i = 0; i < list->GetColumnCount(); ++i)
        widths.push_back(list->GetColumnWidth(i));
    return widths;
}

std::vector<wxString> ColumnNames(const wxListCtrl* list)
{
    std::vector<wxString> names;
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        wxListItem column;
        // GetColumn fills in only what the mask asks for; without it the text would come back
        // empty.
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(i, column);
        names.push_back(column.GetText());
    }
    return names;
}

// Reads the cells back from the control in display order, one inner vector for each row and one
// text for each column.
std::vector<std::vector<wxString>> ListRows(const wxListCtrl* list)
{
    std::vector<std::vector<wxString>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        std::vector<wxString> cells;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            cells.push_back(list->GetItemText(row, column));
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

// ------------------------------------------------------------------ printout

CListPrintout::CListPrintout(const wxString& title, std::vector<wxString> columns, std::vector<int> widths,
                             std::vector<std::vector<wxString>> rows)
    : wxPrintout(title), m_columns(std::move(columns)), m_widths(std::move(widths)), m_rows(std::move(rows))
{
}

// A hook can supply the area instead. Otherwise the margins follow from the printer's resolution:
// at 600 dots per inch the area starts 300 pixels in and is 600 pixels narrower and lower than the
// page.
wxRect CListPrintout::PrintableRect() const
{
    if (GetModelDialogHooks().printMarginRect)
        return GetModelDialogHooks().printMarginRect(*this);
    // Half an inch all round.
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    int width = 0, height = 0;
    GetPageSizePixels(&width, &height);
    return wxRect(ppiX / 2, ppiY / 2, width - ppiX, height - ppiY);
}

// Runs before the page count is asked for, since GetPageInfo and OnPrintPage both use the layout
// worked out here. Without a DC it returns early and leaves the layout and line height unchanged.
void CListPrintout::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    if (!dc)
        return;
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    // Falls back to the DC's own resolution when the printer reports none, so that the font size
    // below is not derived from zero.
    if (ppiY <= 0)
        ppiY = dc->GetPPI().y;
    // A 10-point font at the printer's resolution.
    dc->SetFont(wxFont(wxFontInfo(wxSize(0, std::max(1, ppiY * 10 / 72))).Family(wxFONTFAMILY_SWISS)));
    wxCoord width = 0, height = 0, descent = 0, leading = 0;
    dc->GetTextExtent("Xg", &width, &height, &descent, &leading);
    m_lineHeight = std::max(1, static_cast<int>(height + leading));
    // The line height must be known first, because the number of rows on a page depends on it.
    m_layout = ComputePrintPageLayout(PrintableRect().height, m_lineHeight, static_cast<int>(m_rows.size()));
}

void CListPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    *minPage = *selFrom = 1;
    *maxPage = *selTo = m_layout.Pages;
}

bool CListPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page))
        return false;
    const wxRect area = PrintableRect();
    // At least 1, so that empty or zero widths can't cause a division by zero.
    const int total = std::max(1, std::accumulate(m_widths.begin(), m_widths.end(), 0));
    std::vector<int> lefts;
    std::vector<int> widths;
    int x = area.x;
    for (int width : m_widths) {
        // Stretches or shrinks the columns in proportion to fill the printable width. List widths
        // of 300 and 150 on an area 900 wide become 600 and 300. The product is formed as long
        // long because width times printer pixels could exceed an int, and rounding down keeps the
        // columns inside the area.
        const int scaled = static_cast<int>(static_cast<long long>(width) * area.width / total);
        lefts.push_back(x);
        widths.push_back(scaled);
        x += scaled;
    }
    auto drawRow = [&](const std::vector<wxString>& cells, int y) {
        // Stops at the shorter of cells and columns, so a row with too many cells loses the extra
        // ones and a short row leaves blanks.
        for (size_t i = 0; i < cells.size() && i < lefts.size(); ++i) {
            const wxRect cell(lefts[i], y, widths[i], m_lineHeight);
            // Clips each text to its cell, so a long path can't run into the next column.
            wxDCClipper clip(*dc, cell);
            dc->DrawText(cells[i], cell.x + m_lineHeight / 4, cell.y);
        }
    };
    dc->SetPen(*wxTRANSPARENT_PEN);
    // The column names are repeated on a shaded band at the top of each page, and the data rows
    // start one line below it.
    dc->SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU)));
    dc->DrawRectangle(area.x, area.y, area.width, m_lineHeight);
    dc->SetTextForeground(*wxBLACK);
    drawRow(m_columns, area.y);
    // Pages count from 1 and rows from 0. With 40 rows to a page, page 3 starts at row 80 and ends
    // before row 120, or earlier if the list runs out.
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(m_layout.RowsPerPage);
    const size_t last = std::min(m_rows.size(), first + static_cast<size_t>(m_layout.RowsPerPage));
    int y = area.y + m_lineHeight;
    for (size_t row = first; row < last; ++row, y += m_lineHeight) {
        drawRow(m_rows[row], y);
        ++m_rowsPrinted;
    }
    return true;
}

bool PrintList(wxWindow* parent, const std::vector<wxString>& columns, const std::vector<int>& widths,
               const std::vector<std::vector<wxString>>& rows)
{
    wxPrintDialogData data;
    data.SetAllPages(true);
    // Page ranges, selections and printing to a file are switched off, so the print dialog offers
    // the list as a whole.
    data.EnablePageNumbers(false);
    data.EnableSelection(false);
    data.EnablePrintToFile(false);
    wxPrinter printer(&data);
    wxString title = LoadResString(57344);
    if (title.empty())
        title = "Cantivo";
    CListPrintout printout(title, columns, widths, rows);
    // Without a printer the toolkit tells the user and nothing is printed.
    return printer.Print(parent, &printout, true);
}

// ------------------------------------------------------------------ summary

CPageSummary::CPageSummary(wxWindow* parent, const ScriptPropertiesData& data) : CBasePage(102, parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* facts = new wxFlexGridSizer(2, FromDIP(4), FromDIP(8));
    auto addFact = [&](const char* label, const wxString& value) {
        facts->Add(new wxStaticText(this, wxID_ANY, label));
        facts->Add(new wxStaticText(this, wxID_ANY, value));
    };
    addFact("File:", data.Path);
    // A modification time of zero is shown as blank instead of being formatted as a date.
    addFact("Modified:", data.Modified ? FormatModified(data.Modified) : wxString());
    addFact("File Size:", FormatFileSize(data.ScriptSize));
    // The script's own size is widened before the media total is added, so the sum is not limited
    // to a narrower type.
    addFact("Total Size:", FormatFileSize(static_cast<long long>(data.ScriptSize) + data.MediaTotalSize));
    top->Add(facts, wxSizerFlags().Border(wxALL, FromDIP(10)));
    m_counts = MakeReportList(this, 1802, wxSize(160, 260), false);
    m_counts->AppendColumn("Type", wxLIST_FORMAT_LEFT, FromDIP(100));
    m_counts->AppendColumn("Count", wxLIST_FORMAT_RIGHT, FromDIP(40));
    // The rows follow the order of kSummaryCueTypes, while the counts are looked up by the type
    // number itself, not by the row.
    for (int type : kSummaryCueTypes) {
        const long row = m_counts->InsertItem(m_counts->GetItemCount(), GetCueTypeName(type));
        m_counts->SetItem(row, 1, wxString::Format("%u", data.Counts[static_cast<size_t>(type)]));
    }
    top->Add(m_counts, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    auto* total = new wxBoxSizer(wxHORIZONTAL);
    total->Add(new wxStaticText(this, wxID_ANY, "TOTAL:"), wxSizerFlags().Border(wxRIGHT, FromDIP(8)));
    total->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%u", data.TotalCues)));
    top->Add(total, wxSizerFlags().Border(wxALL, FromDIP(10)));
    m_lock = new wxCheckBox(this, wxID_ANY, "Lock this Script");
    m_lock->SetValue(data.Locked);
    // A read-only script shows its lock state but doesn't let it be changed. Ticking the box
    // alters nothing by itself; ShowScriptProperties reads it after OK.
    m_lock->Enable(!data.ReadOnly);
    top->Add(m_lock, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10)));
    SetSizerAndFit(top);
}

bool CPageSummary::GetLocked() const
{
    return m_lock->GetValue();
}

// ------------------------------------------------------------------ media

namespace {

wxBitmap DrawCheckPicture(bool checked)
{
    wxBitmap bitmap(16, 16, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(110, 110, 110)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(2, 2, 12, 12);
    if (checked) {
        dc.SetPen(wxPen(wxColour(30, 30, 30), 2));
        dc.DrawLine(4, 8, 7, 11);
        dc.DrawLine(7, 11, 12, 4);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CCheckRowsList::CCheckRowsList(wxWindow* parent, int id, const wxSize& size)
    : wxListCtrl(parent, id, wxDefaultPosition, parent->FromDIP(size),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxLC_HRULES | wxLC_VRULES),
      m_images(16, 16, false, 2)
{
    // The order matters: picture 0 is the empty box and picture 1 the ticked one, and the picture
    // number is the only record of a row's state.
    m_images.Add(DrawCheckPicture(false));
    m_images.Add(DrawCheckPicture(true));
    // SetImageList leaves ownership with this object, so the pictures have to live as long as the
    // list that uses them.
    SetImageList(&m_images, wxIMAGE_LIST_SMALL);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        int flags = 0;
        const long row = HitTest(event.GetPosition(), flags);
        // Only a click on the box picture toggles. The event is passed on in either case, so the
        // usual selection and focus handling still takes place.
        if (row >= 0 && (flags & wxLIST_HITTEST_ONITEMICON))
            Toggle(row);
        event.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        // Space toggles the focused row and is consumed. Other keys, and Space with no focused
        // row, go on to the list's own handling.
        if (event.GetKeyCode() == WXK_SPACE && row >= 0)
            Toggle(row);
        else
            event.Skip();
    });
}

bool CCheckRowsList::IsChecked(long row) const
{
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    // A row that doesn't exist counts as unchecked.
    return GetItem(item) && item.GetImage() == 1;
}

// Changes the picture without calling OnToggled, so code can set a row without starting the
// reaction to a user's click.
void CCheckRowsList::Check(long row, bool checked)
{
    SetItemImage(row, checked ? 1 : 0);
}

void CCheckRowsList::Toggle(long row)
{
    // The new state is shown before the callback runs, so a handler that reads the rows already
    // sees it.
    const bool checked = !IsChecked(row);
    Check(row, checked);
    if (OnToggled)
        OnToggled(row, checked);
}

CMediaFilesList::CMediaFilesList(wxWindow* parent, int id, const wxSize& size)
    : wxListCtrl(parent, id, wxDefaultPosition, parent->FromDIP(size),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES)
{
}

void CMediaFilesList::SetRows(std::vector<std::array<wxString, 5>> rows)
{
    m_rows = std::move(rows);
    SetItemCount(static_cast<long>(m_rows.size()));
    // The list asks for texts only while painting. When the new rows are as many as the old ones,
    // the repaint is what makes the changed texts appear.
    Refresh();
}

wxString CMediaFilesList::OnGetItemText(long item, long column) const
{
    // Answers with empty text outside the stored rows or the five columns instead of indexing past
    // them.
    if (item < 0 || item >= static_cast<long>(m_rows.size()) || column < 0 || column >= 5)
        return wxString();
    return m_rows[static_cast<size_t>(item)][static_cast<size_t>(column)];
}

CPageMedia::CPageMedia(wxWindow* parent, const CFileDataArray& files) : CBasePage(210, parent), m_data(files)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_files = new CMediaFilesList(this, 1240, wxSize(640, 260));
    const struct {
        unsigned id;
        int width;
        wxListColumnFormat format;
    } columns[] = {{137, 100, wxLIST_FORMAT_LEFT}, {138, 240, wxLIST_FORMAT_LEFT}, {139, 80, wxLIST_FORMAT_RIGHT},
                   {140, 80, wxLIST_FORMAT_LEFT}, {141, 140, wxLIST_FORMAT_RIGHT}};
    for (const auto& column : columns)
        m_files->AppendColumn(LoadResString(column.id), column.format, FromDIP(column.width));
    top->Add(m_files, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* filterColumn = new wxBoxSizer(wxVERTICAL);
    filterColumn->Add(new wxStaticText(this, wxID_ANY, "Show Files:"));
    m_filter = new CCheckRowsList(this, 1787, wxSize(160, 150));
    m_filter->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, FromDIP(140));
    // The position in this list is the filter index handed to SetFilterCheck. Each row is inserted
    // with the ticked picture, and ShowFilterChecks then corrects those that m_checks holds as
    // off.
    for (const char* row : {"All types", "Text Doc", "Image", "Animation", "Video", "Sound", "Slideshow"})
        m_filter->InsertItem(m_filter->GetItemCount(), row, 1);
    ShowFilterChecks();
    filterColumn->Add(m_filter);
    bottom->Add(filterColumn, wxSizerFlags(1));
    bottom->Add(MakeListButtons(this, "Print", "Copy to clipboard", [this] { OnPrint(); }, [this] { OnCopy(); }),
                wxSizerFlags().Bottom());
    top->Add(bottom, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10)));
    SetSizerAndFit(top);

    m_filter->OnToggled = [this](long row, bool checked) {
        if (!m_changingChecks)
            SetFilterCheck(static_cast<int>(row), checked);
    };
    m_files->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
    // Comes last because it needs the columns and the filter state to be in place.
    FillFilesList();
}

void CPageMedia::ShowFilterChecks()
{
    m_changingChecks = true;
    // Goes through all rows, not just the clicked one, so any further checks altered by
    // ChangeMediaFilterCheck are shown too. Rows that already agree are not touched.
    for (int i = 0; i < kMediaFilterRows; ++i)
        if (m_filter->IsChecked(i) != m_checks[static_cast<size_t>(i)])
            m_filter->Check(i, m_checks[static_cast<size_t>(i)]);
    m_changingChecks = false;
}

void CPageMedia::SetFilterCheck(int row, bool checked)
{
    ChangeMediaFilterCheck(m_checks, row, checked);
    ShowFilterChecks();
    // A filter change also drops the sorting, and the header arrow with it, so the files return to
    // the order of m_data.
    m_sortColumn = -1;
    m_files->RemoveSortIndicator();
    FillFilesList();
}

// Rebuilds the view in three steps: filter, sort, then format. m_shown only borrows pointers to
// the entries of m_data and is valid as long as they are.
void CPageMedia::FillFilesList()
{
    m_shown.clear();
    for (const auto& file : m_data)
        if (FileMatchesFilter(*file, m_checks))
            m_shown.push_back(file.get());
    if (m_sortColumn >= 0) {
        const int column = m_sortColumn;
        const bool ascending = m_sortAscending;
        // The stable sort leaves files that compare equal in their m_data order, both ascending
        // and descending. Descending tests for order > 0 rather than negating the ascending test,
        // which would call equal files less than each other and break the sort's requirements.
        std::stable_sort(m_shown.begin(), m_shown.end(), [column, ascending](const CFileData* a, const CFileData* b) {
            const int order = CompareFileData(*a, *b, column);
            return ascending ? order < 0 : order > 0;
        });
    }
    std::vector<std::array<wxString, 5>> rows;
    rows.reserve(m_shown.size());
    for (const CFileData* file : m_shown)
        rows.push_back(MediaRowTexts(*file, FormatModified));
    m_files->SetRows(std::move(rows));
}

void CPageMedia::SortByColumn(int column)
{
    // A header click beyond the last column reports -1 and is ignored.
    if (column < 0 || column >= 5)
        return;
    // A second click on the same column reverses it, and a new column starts ascending. Clicking
    // 1, 1, 2 gives ascending, descending, then ascending by column 2. The comparison has to come
    // before m_sortColumn is overwritten.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    m_files->ShowSortIndicator(column, m_sortAscending);
    FillFilesList();
}

namespace {

// Turns the fixed five-text rows into the vectors that printing and copying share with the song
// list. The rows come from the list's own store, not from cells read back from the control.
std::vector<std::vector<wxString>> MediaRows(const CMediaFilesList* list)
{
    std::vector<std::vector<wxString>> rows;
    for (const auto& row : list->GetRows())
        rows.emplace_back(row.begin(), row.end());
    return rows;
}

} // namespace

wxString CPageMedia::GetCopyText() const
{
    return JoinRowsForClipboard(MediaRows(m_files));
}

void CPageMedia::OnCopy()
{
    CopyText(GetCopyText());
}

void CPageMedia::OnPrint()
{
    PrintList(this, ColumnNames(m_files), ColumnWidths(m_files), MediaRows(m_files));
}

// ------------------------------------------------------------------ songs

CPageSongs::CPageSongs(wxWindow* parent, const CSongsTitlesArray& songs) : CBasePage(218, parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_songs = MakeReportList(this, 1291, wxSize(460, 300), true);
    m_songs->AppendColumn(LoadResString(51810), wxLIST_FORMAT_LEFT, FromDIP(300));
    m_songs->AppendColumn(LoadResString(51811), wxLIST_FORMAT_LEFT, FromDIP(150));
    // The songs are listed in the order they were collected; this page has no sorting or filter.
    for (const CSongData& song : songs) {
        const long row = m_songs->InsertItem(m_songs->GetItemCount(), song.Title);
        m_songs->SetItem(row, 1, song.SongID);
    }
    top->Add(m_songs, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    top->Add(MakeListButtons(this, "Print", "Copy to clipboard", [this] { OnPrint(); }, [this] { OnCopy(); }),
             wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10)));
    SetSizerAndFit(top);
}

wxString CPageSongs::GetCopyText() const
{
    return JoinRowsForClipboard(ListRows(m_songs));
}

void CPageSongs::OnCopy()
{
    CopyText(GetCopyText());
}

void CPageSongs::OnPrint()
{
    PrintList(this, ColumnNames(m_songs), ColumnWidths(m_songs), ListRows(m_songs));
}

// ------------------------------------------------------------------ the sheet

CScriptPropertiesSheet::CScriptPropertiesSheet(wxWindow* parent, const CMainItemArray& cues,
                                               const CScriptDoc& document)
{
    wxBusyCursor wait;
    // Collecting comes before the window is created, since the pages read Data in their
    // constructors. The busy cursor stays until the sheet is complete.
    CollectScriptProperties(cues, document, Data);
    wxString title = LoadResString(32892);
    if (title.empty())
        title = "Script Properties";
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateButtons(wxOK | wxCANCEL);
    wxBookCtrlBase* book = GetBookCtrl();
    // The pages are children of the book, which destroys them. The Summary pointer is therefore
    // usable only while the sheet exists, even after it has closed.
    Summary = new CPageSummary(book, Data);
    Media = new CPageMedia(book, Data.Files);
    Songs = new CPageSongs(book, Data.Songs);
    book->AddPage(Summary, "Summary", true);
    book->AddPage(Media, "Media");
    book->AddPage(Songs, "Songs");
    // Relabelling needs the buttons to exist already, and it comes before the layout so that the
    // new labels are measured.
    if (GetModelDialogHooks().relabelStandardButtons)
        GetModelDialogHooks().relabelStandardButtons(this);
    LayoutDialog();
}

// Does nothing but refresh the title when the lock already has the wanted value, and then returns
// true. Otherwise it sets the lock and saves at once, through saveDeck if given and else through
// the document itself.
bool ApplyScriptLockChange(CScriptDoc& document, bool locked, const std::function<bool()>& saveDeck)
{
    bool saved = true;
    const int32_t value = locked ? 1 : 0;
    if (value != document.Locked) {
        const int32_t old = document.Locked;
        // The lock is set before saving because the saved script has to contain the new value.
        document.Locked = value;
        document.SetModifiedFlag(true);
        if (saveDeck) {
            saved = saveDeck();
        } else {
            // When the document's own save fails, the lock goes back to its old value, so memory
            // doesn't claim a lock that was not saved.
            saved = document.DoFileSave();
            if (!saved)
                document.Locked = old;
        }
    }
    // The title shows the lock.
    if (!document.GetPathName().empty())
        document.SetPathName(document.GetPathName(), false);
    return saved;
}

int ShowScriptProperties(wxWindow* parent, const CMainItemArray& cues, CScriptDoc& document,
                         std::function<bool()> saveDeck)
{
    const auto& exchange = GetModelDialogHooks().exchangePromptHelpContext;
    // The previous help context is kept and put back at the end. Without the hook, neither
    // exchange takes place.
    const unsigned old = exchange ? exchange(helptopic::kScriptProperties) : 0;
    int result = wxID_CANCEL;
    {
        // The inner block destroys the sheet before the help context is restored, and the lock is
        // read inside it while the Summary page still exists. Any result other than OK leaves the
        // document untouched.
        CScriptPropertiesSheet sheet(parent, cues, document);
        result = sheet.ShowModal();
        if (result == wxID_OK)
            ApplyScriptLockChange(document, sheet.Summary->GetLocked(), saveDeck);
    }
    if (exchange)
        exchange(old);
    return result;
}
