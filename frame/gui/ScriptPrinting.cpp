/*
 * Prints the report view as a list of rows or as pages of thumbnails with note lines. The menu
 * handlers load the stored settings, build a printout over the live view and hand it to the
 * wxWidgets printer or preview. Preparing a job sets the scale, derives the body rectangle and
 * fills the page tables, which the drawing methods then read by page number. Pages are drawn from
 * the view's current rows, not from a copy, so the rows and their heights must stay as they were
 * when the pages were worked out. Printouts of one job share a CCompactForPrint, which holds the
 * view in its compact mode until the last of them is gone.
 */
#include "frame/gui/ScriptPrinting.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/PageSetupDlg.h"
#include "controls/gui/ProgressDisplays.h"
#include "frame/ReportViewCore.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "output/ItemPicture.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/gtk/print.h>
#include <wx/printdlg.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

constexpr int kPageSetupCommand = 57605;
constexpr int kPrintCommand = 57607;
constexpr int kPrintDirectCommand = 57608;
// Serves twice: mapped as a menu command, and as the string resource that, stripped of its menu
// codes, titles the preview frame.
constexpr int kPrintPreviewCommand = 57609;
// A string resource id, unlike the command ids above it; its text opens the progress window.
constexpr int kCalculatingPagesText = 947;

// Copies the first three bytes of each pixel and drops the rest, so the result carries no
// transparency.
wxImage ToImage(const CRgbaPicture& picture)
{
    wxImage image(picture.GetWidth(), picture.GetHeight());
    // The buffer belongs to the image and is packed three bytes to a pixel, row after row without
    // padding, so one running pointer is enough. In a picture 2 pixels wide, pixel (0, 1) lands at
    // bytes 6 to 8.
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint8_t* p = picture.Pixel(x, y);
            *rgb++ = p[0];
            *rgb++ = p[1];
            *rgb++ = p[2];
        }
    return image;
}

// The picture of a cue's page, drawn now: a printout cannot wait for the thumbnail thread.
wxBitmap RenderPagePicture(const CMainItem& cue, int page, int width, int height)
{
    // The renderer works on a clone, so whatever it sets on the item object itself stays off the
    // cue that the view shows. The clone is freed on return, after the pixels are in the picture.
    std::unique_ptr<CMainItem> copy = cue.Clone();
    CRgbaPicture picture(width, height);
    RenderItemPicture(copy.get(), picture, page, true, true, -1, false, RENDER_NO_ERRORS);
    return wxBitmap(ToImage(picture));
}

// A cell's text cut with an ellipsis to its width: the page is drawn without clipping,
// which not every printer context keeps.
wxString FitText(wxDC& dc, const wxString& text, int width)
{
    // A column narrower than its padding gives a negative width: a 5 unit header cell less 6
    // leaves -1, and its text is simply left out.
    if (width <= 0)
        return wxString();
    // The text is measured with the font now selected in the context, so callers must set the font
    // before they ask.
    return wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, width);
}

// SetUpScale measures this font and DrawHeading draws with it; both take it from here so that the
// height reserved fits the text.
wxFont HeadingFont()
{
    return wxFont(wxFontInfo(thumbnail_layout::HeadingPoints).FaceName("Arial"));
}

} // namespace

// ---------------------------------------------------------------- compact switch

CCompactForPrint::CCompactForPrint(CReportView& view, int printType) : m_view(view)
{
    // Only a view that is in the full mode is switched. One that was compact already leaves
    // m_switched false, and the destructor then leaves it compact.
    if (printType == PrintTypeCompactView && view.Core().Columns().IsFullView()) {
        view.HideThumbnailColumn();
        m_switched = true;
    }
}

CCompactForPrint::~CCompactForPrint()
{
    // The address is compared before the reference is used: a preview frame can keep this object
    // for long, and by then the script view may be another one or none.
    if (m_switched && CReportView::GetScriptView() == &m_view)
        m_view.ShowThumbnailColumn();
}

// ---------------------------------------------------------------- printout

CScriptPrintout::CScriptPrintout(CReportView& view, const ScriptPrintSettings& settings, bool selectionOnly,
                                 std::shared_ptr<CCompactForPrint> compact)
    : wxPrintout(wxString::Format("Cantivo: %s", view.GetDocument() ? view.GetDocument()->GetUserReadableName() : "")),
      m_view(view), m_settings(settings), m_selectionOnly(selectionOnly), m_compact(std::move(compact))
{
}

// Gives the path, or the title for a document without a path, and an empty string when the view
// has no document.
wxString CScriptPrintout::PathOrTitle() const
{
    const CMainScriptDoc* doc = const_cast<CReportView&>(m_view).Core().GetDocument();
    if (!doc)
        return wxString();
    return doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
}

// Runs when the job is prepared and again for each page, because the scale belongs to the device
// context and a preview may bring a different one each time. It also recomputes m_body and the
// header heights, which pagination and drawing both depend on.
void CScriptPrintout::SetUpScale()
{
    wxDC* dc = GetDC();
    int screenX = 96, screenY = 96, printerX = 96, printerY = 96;
    GetPPIScreen(&screenX, &screenY);
    GetPPIPrinter(&printerX, &printerY);
    // The resolutions are divisors below, so a reported 0 is raised to 1.
    screenX = std::max(screenX, 1);
    screenY = std::max(screenY, 1);
    printerX = std::max(printerX, 1);
    printerY = std::max(printerY, 1);
    int pageW = 0, pageH = 0;
    GetPageSizePixels(&pageW, &pageH);
    int dcW = pageW, dcH = pageH;
    if (dc)
        dc->GetSize(&dcW, &dcH);
    // A drawing context that does not know its size draws at the printer's.
    if (dcW <= 0 || dcH <= 0) {
        dcW = pageW;
        dcH = pageH;
    }
    // One logical unit is one screen pixel at its size on paper; a preview draws the
    // page smaller than the printer would.
    const double deviceX = pageW > 0 ? double(dcW) / pageW : 1.0;
    const double deviceY = pageH > 0 ? double(dcH) / pageH : 1.0;
    // With a 600 dpi printer, a 96 dpi screen and a preview context a quarter of the page's pixel
    // width, the scale is 600 / 96 * 0.25 = 1.5625 device pixels to the unit.
    m_scaleX = double(printerX) / screenX * deviceX;
    m_scaleY = double(printerY) / screenY * deviceY;
    if (dc) {
        dc->SetUserScale(m_scaleX, m_scaleY);
        // The origin stays at the page's corner because m_body carries the margin offset itself.
        dc->SetDeviceOrigin(0, 0);
    }
    // In printer pixels relative to the printable page, so the paper's corner can have negative
    // coordinates. The margins are taken from the paper's edge, not from the printable area's.
    const wxRect paper = GetPaperRectPixels();
    const PrintRect inside = GetMarginRect(PrintRect{paper.x, paper.y, paper.width, paper.height},
                                           PrintRect{0, 0, pageW, pageH}, printerX, printerY, m_settings.Margins);
    // Converts printer pixels to logical units, widening first so that the product cannot overflow
    // an int. 4800 pixels at 600 dpi become 4800 * 96 / 600 = 768 units on a 96 dpi screen.
    const auto toX = [&](int v) { return static_cast<int>(int64_t(v) * screenX / printerX); };
    const auto toY = [&](int v) { return static_cast<int>(int64_t(v) * screenY / printerY); };
    m_body = PrintRect{toX(inside.x), toY(inside.y), toX(inside.width), toY(inside.height)};
    // The heights are logical units, so they are measured only after the user scale is set.
    // Without a context they keep their former values.
    if (dc) {
        dc->SetFont(HeadingFont());
        m_headingHeight = dc->GetCharHeight();
        dc->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        // Three units above the caption and three below, matching the offset at which
        // PrintReportPage draws it.
        m_columnHeaderHeight = dc->GetCharHeight() + 6;
    }
}

void CScriptPrintout::OnPreparePrinting()
{
    // Both kinds of page need m_body.height, so the scale comes first. wxWidgets asks GetPageInfo
    // after this method, when m_pages is settled.
    SetUpScale();
    if (m_settings.PrintType == PrintTypeThumbnailsOnly)
        PrepareThumbnails();
    else
        PrepareReport();
}

// Fixes the list of entries for the whole job. The entries point at the script's cues, which
// therefore have to live until the last page is drawn.
void CScriptPrintout::PrepareThumbnails()
{
    m_perPage = ThumbnailEntriesPerPage(m_body.height);
    m_entries = CollectThumbnailEntries(m_view.Core().Rows());
    m_pages = ThumbnailPageCount(CountThumbnailEntries(m_view.Core().Rows()), m_perPage);
}

void CScriptPrintout::PrepareReport()
{
    // Asked now and not when the printout is built, because the user makes the choice in a dialog
    // that opens later. Without a callback the constructor's flag stands.
    if (m_selectionChoice)
        m_selectionOnly = m_selectionChoice();
    CReportViewCore& core = m_view.Core();
    if (m_settings.ExpandCollapsed && core.GetDocument()) {
        // The rows are made again with everything expanded, which clears the selection:
        // the selected rows are found again by what they show.
        struct Shown {
            RecordForm form;
            const CMainItem* cue;
            int page;
            bool operator==(const Shown&) const = default;
        };
        // Row objects do not survive the rebuild, so a row is known by its record's form, cue and
        // page together.
        const auto shownBy = [](const CReportRow& row) {
            const CBaseRecord* record = row.GetRecord();
            return Shown{record->GetForm(), record->GetCue(), record->GetPage()};
        };
        std::vector<Shown> selected;
        for (int r = 0; r < core.Rows().GetRowCount(); ++r)
            if (core.Rows().IsRowSelected(r) && core.Rows().GetRowAt(r)->GetRecord())
                selected.push_back(shownBy(*core.Rows().GetRowAt(r)));
        // Expansion is set on the document's cues first, and RebuildRows then makes the rows from
        // them; the other way round the rows would still show the collapsed state.
        CReportViewCore::SetExpandedRecursive(core.GetDocument()->Cues, true);
        m_view.RebuildRows();
        // Row indices have shifted by now, so the new rows are searched from the start. Rows that
        // only the expansion revealed match nothing in the list and are not picked.
        CReportRows& rebuilt = core.Rows();
        for (int r = 0; r < rebuilt.GetRowCount(); ++r)
            if (rebuilt.GetRowAt(r)->GetRecord() &&
                std::find(selected.begin(), selected.end(), shownBy(*rebuilt.GetRowAt(r))) != selected.end())
                rebuilt.SelectRow(r);
    }
    const CReportRows& rows = core.Rows();
    const CReportControl* control = m_view.GetReportControl();
    std::vector<int> heights(static_cast<size_t>(rows.GetRowCount()));
    // Runs parallel to the rows: one flag and one height for each row index. All rows print unless
    // the job is limited to the selection.
    m_printed.assign(heights.size(), true);
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        // PrintReportPage takes its row heights in the same way; if the two differed, rows would
        // run past the foot of the page or leave it short.
        heights[static_cast<size_t>(r)] = control ? control->GetRowHeight(r) : core.Columns().GetRowHeight();
        if (m_selectionOnly)
            m_printed[static_cast<size_t>(r)] = rows.IsRowSelected(r);
    }
    // The room under the heading and its gap of 2, the same offset at which PrintReportPage
    // starts. A body of 960 with a heading of 20 leaves 938. The column header is passed on
    // separately, as it is not part of the rows.
    const int body = m_body.height - m_headingHeight - 2;
    CProgressWnd progress;
    if (!m_quiet) {
        progress.GoModal(LoadResString(kCalculatingPagesText));
        const wxWindow* frame = m_view.GetFrame();
        const wxString frameTitle = frame ? frame->GetLabel() : wxString();
        progress.SetText(wxString::Format("%s\n%s", frameTitle,
                                          GetApplicationPrintData().GetPrinterName()));
    }
    m_pageStarts = PaginateReportRows(heights, m_printed, body, m_columnHeaderHeight, [&](int pages) {
        if (m_quiet)
            return true;
        progress.SetText(wxString::Format("%d", pages));
        // Pagination runs in the interface thread, so pending events are handled here; otherwise a
        // click on Cancel would not be noticed until the end.
        progress.PeekAndPump();
        return !progress.Cancelled();
    });
    if (!m_quiet)
        progress.DestroyWindow();
    // An empty table of page starts is read as cancelled. The page count drops to 0 and
    // OnBeginDocument then refuses the job.
    m_cancelled = m_pageStarts.empty();
    m_pages = m_cancelled ? 0 : static_cast<int>(m_pageStarts.size());
}

// Refusing ends the job as a failure for the printer; RunPrint asks WasCancelled so that a user
// who cancelled is not told of a printer problem.
bool CScriptPrintout::OnBeginDocument(int startPage, int endPage)
{
    if (m_cancelled)
        return false;
    // The base class starts the document on the device context, so an accepted job has to pass
    // through it.
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

// Five pages give 1, 5, 1, 5. With no pages the answer is 1, 0, 0, 0, an empty range.
void CScriptPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = m_pages;
    *pageFrom = m_pages > 0 ? 1 : 0;
    *pageTo = m_pages;
}

bool CScriptPrintout::HasPage(int page)
{
    // Pages count from 1 as in wxWidgets, while the page tables count from 0; hence the page - 1
    // where they are read.
    return page >= 1 && page <= m_pages;
}

bool CScriptPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // False tells wxWidgets to abandon the job, so it is kept for a lost context or a page out of
    // range.
    if (!dc || !HasPage(page))
        return false;
    SetUpScale();
    // Text is drawn without its own background, which would otherwise paint boxes over the grey
    // column headers.
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawHeading(*dc, page);
    if (m_settings.PrintType == PrintTypeThumbnailsOnly)
        PrintThumbnailPage(*dc, page);
    else
        PrintReportPage(*dc, page);
    return true;
}

void CScriptPrintout::DrawHeading(wxDC& dc, int page)
{
    // The font comes first: the callback below measures candidate lines in this context, and the
    // heading is shortened by what it answers.
    dc.SetFont(HeadingFont());
    dc.SetTextForeground(*wxBLACK);
    const wxString text = FitScriptPrintHeading(PathOrTitle(), page, m_pages, [&](const wxString& line) {
        return dc.GetTextExtent(line).x <= m_body.width;
    });
    const wxSize size = dc.GetTextExtent(text);
    // Centred in both directions: a 400 unit line in a 640 unit body starts 120 units in.
    dc.DrawText(text, m_body.x + (m_body.width - size.x) / 2, m_body.y + (m_headingHeight - size.y) / 2);
}

void CScriptPrintout::PrintReportPage(wxDC& dc, int page)
{
    const CReportRows& rows = m_view.Core().Rows();
    const CReportColumns& columns = m_view.Core().Columns();
    const std::vector<PrintCell> layout = LayoutPrintColumns(columns, m_body.x, m_body.width);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // PrepareReport subtracted this same heading and gap from the body, so the two places must
    // change together.
    int y = m_body.y + m_headingHeight + 2;
    // Column headers with their frames.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(230, 230, 230)));
    for (const PrintCell& cell : layout) {
        dc.DrawRectangle(cell.left, y, cell.width, m_columnHeaderHeight);
        // Three units of padding on either side of the caption account for the 6 taken from its
        // width.
        dc.DrawText(FitText(dc, columns.GetColumn(cell.position).Caption, cell.width - 6), cell.left + 3, y + 3);
    }
    y += m_columnHeaderHeight;
    // Rows from first up to, but not including, end. The row count closes the last page, which has
    // no following start.
    const auto [first, end] = PageRowRange(m_pageStarts, page - 1, rows.GetRowCount());
    const CReportControl* control = m_view.GetReportControl();
    for (int r = first; r < end; ++r) {
        // Skipped rows do not move y, so selected rows that lie apart in the view stand directly
        // below each other on paper.
        if (!m_printed.empty() && !m_printed[static_cast<size_t>(r)])
            continue;
        const int height = control ? control->GetRowHeight(r) : columns.GetRowHeight();
        PrintRow(dc, r, layout, y, height);
        y += height;
    }
}

void CScriptPrintout::PrintRow(wxDC& dc, int rowIndex, const std::vector<PrintCell>& layout, int y, int height)
{
    const CReportRow* row = m_view.Core().Rows().GetRowAt(rowIndex);
    // A row without a record draws nothing, not even its rule, but the caller still moves on by
    // its height.
    if (!row || !row->GetRecord())
        return;
    const CBaseRecord& record = *row->GetRecord();
    const CReportColumns& columns = m_view.Core().Columns();
    const CReportControl* control = m_view.GetReportControl();
    const int pad = 3;
    dc.SetTextForeground(*wxBLACK);
    // The cells are worked out for each row, since the start of the name span is a property of the
    // row.
    for (const PrintCell& cell : RowPrintCells(layout, PrintNameSpanStart(*row))) {
        const wxRect rect(cell.left, y, cell.width, height);
        // The layout speaks of column positions and the record of item indices; the column
        // translates between them.
        const int itemIndex = columns.GetColumn(cell.position).ItemIndex;
        const CRecordItem& item = record.GetRecordItem(itemIndex);
        const auto drawIcon = [&](int index, int x, int iy) {
            if (!control)
                return;
            const wxBitmap& bitmap = control->GetIcons().Get(index);
            if (bitmap.IsOk())
                dc.DrawBitmap(bitmap, x, iy, true);
        };
        const int iconSize = control ? control->GetIcons().GetSize() : 16;
        switch (item.Kind) {
        case RecordItemKind::Text:
            dc.DrawText(FitText(dc, record.GetNumberText(), rect.width - 2 * pad), rect.x + pad, rect.y + (rect.height - dc.GetCharHeight()) / 2);
            break;
        case RecordItemKind::Icon:
            if (item.Icon == IconComponentStrip) {
                const std::vector<int>& strip = record.GetComponentIcons();
                // Icons run from the left with a gap of 2. At a size of 16 the third one starts 3
                // + 2 * 18 = 39 units into the cell.
                for (size_t i = 0; i < strip.size(); ++i)
                    drawIcon(strip[i], rect.x + pad + int(i) * (iconSize + 2), rect.y + (rect.height - iconSize) / 2);
            } else if (item.Icon >= 0 && item.Icon != IconExpander) {
                // Single icons are centred in the cell. Negative indices and the expander sign do
                // not get here, so the cell stays blank for them.
                drawIcon(item.Icon, rect.x + (rect.width - iconSize) / 2, rect.y + (rect.height - iconSize) / 2);
            }
            break;
        case RecordItemKind::Thumbnail: {
            wxRect frame = rect;
            frame.Deflate(pad);
            CMainItem* cue = record.GetCue();
            // A negative page number stands for a row that names no page, and such a row gets the
            // picture of page 0. Padding can use up a small cell entirely, hence the size test.
            if (cue && frame.width > 0 && frame.height > 0)
                dc.DrawBitmap(RenderPagePicture(*cue, std::max(record.GetPage(), 0), frame.width, frame.height),
                              frame.GetTopLeft());
            break;
        }
        default:
            // Of the remaining item kinds only the name column is printed.
            if (itemIndex != RecordItemName)
                break;
            // Each level of depth indents by 12 units, so a row at depth 2 starts 3 + 24 = 27
            // units into its cell.
            const int x = rect.x + pad + row->GetDepth() * 12;
            // GetRight is the last unit inside the cell. A 200 unit cell at 0 with depth 1 has x =
            // 15 and room for 199 - 15 - 3 = 181 units.
            const int room = rect.GetRight() - x - pad;
            // Only the full mode has room for a second line, which takes the first line of the
            // note. In other cases the name is centred in the row by itself.
            if (columns.IsFullView() && !record.GetNote().empty()) {
                dc.DrawText(FitText(dc, record.m_strName, room), x, rect.y + pad);
                dc.DrawText(FitText(dc, record.GetNote().BeforeFirst('\n'), room), x,
                            rect.y + pad + dc.GetCharHeight() + 2);
            } else {
                dc.DrawText(FitText(dc, record.m_strName, room), x, rect.y + (rect.height - dc.GetCharHeight()) / 2);
            }
            break;
        }
    }
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    // The rule lies on the row's last unit, so it does not touch the row below, and spans the body
    // whatever the column widths.
    dc.DrawLine(m_body.x, y + height - 1, m_body.x + m_body.width, y + height - 1);
}

void CScriptPrintout::PrintThumbnailPage(wxDC& dc, int page)
{
    using namespace thumbnail_layout;
    int screenX = 96, screenY = 96;
    GetPPIScreen(&screenX, &screenY);
    const int top = m_body.y + screenY / 2;   // half an inch below the top margin
    // With 4 entries to a page, page 3 starts at entry 8. The last page may hold fewer, so the
    // loop also stops at the end of the list.
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(m_perPage);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    for (int k = 0; k < m_perPage && first + k < m_entries.size(); ++k) {
        const ThumbnailEntry& entry = m_entries[first + static_cast<size_t>(k)];
        const int y = top + PictureTop + RowHeight * k;
        const int x = m_body.x + PictureLeft;
        dc.DrawBitmap(RenderPagePicture(*entry.cue, entry.page, PictureWidth, PictureHeight), x, y);
        const wxString name = entry.cue->GetName();
        const wxSize size = dc.GetTextExtent(name);
        dc.DrawText(name, x + (PictureWidth - size.x) / 2, y + PictureHeight);
        dc.SetPen(wxPen(*wxBLACK, NotePenWidth));
        // The offsets count from the top of the picture, so the note lines move with their entry.
        for (int offset : ThumbnailNoteLineOffsets())
            dc.DrawLine(m_body.x + NoteLeft, y + offset, m_body.x + m_body.width - NoteRightInset, y + offset);
    }
}

// ---------------------------------------------------------------- commands

namespace {

void OnFilePageSetup(CReportView& view)
{
    ScriptPrintSettings settings = LoadScriptPrintSettings();
    CCustomPageSetupDlg dialog(0, view.GetFrame());
    dialog.GetPageSetupData() = wxPageSetupDialogData(GetApplicationPrintData());
    dialog.SetMarginsThousandths(settings.Margins);
    // The dialog counts its formats from 0 and the stored print type from 1; the value is shifted
    // back after OK.
    dialog.m_nPrintFormat = settings.PrintType - 1;
    dialog.m_bExpandCollapsed = settings.ExpandCollapsed;
    if (dialog.DoModal() != wxID_OK)
        return;
    settings.PrintType = dialog.m_nPrintFormat + 1;
    settings.ExpandCollapsed = dialog.m_bExpandCollapsed;
    settings.Margins = dialog.GetMarginsThousandths();
    StoreScriptPrintSettings(settings);
    // Paper and orientation go to the print data shared by the whole application, while the
    // margins and the format belong to the script settings stored above. Cancelling changes
    // neither.
    GetApplicationPrintData() = dialog.GetPageSetupData().GetPrintData();
}

// GTK's print dialog offers "Selection" only when asked, and the toolkit does not ask:
// while the script's dialog runs, a hook asks every print dialog that shows.
extern "C" {
// The general GTK header does not declare these two, as they belong to the separate Unix printing
// interface.
void gtk_print_unix_dialog_set_support_selection(GtkWidget* dialog, gboolean support);
void gtk_print_unix_dialog_set_has_selection(GtkWidget* dialog, gboolean has);
}

// An emission hook runs for every widget that emits the signal, so the first value, the emitting
// object, is tested for its type before anything is set on it.
gboolean OfferSelection(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    // The lookup gives 0 until GTK has registered the dialog type, and the hook then does nothing.
    const GType dialogType = g_type_from_name("GtkPrintUnixDialog");
    GObject* object = count > 0 && G_VALUE_HOLDS_OBJECT(&values[0]) ? G_OBJECT(g_value_get_object(&values[0])) : nullptr;
    if (dialogType && object && G_TYPE_CHECK_INSTANCE_TYPE(object, dialogType)) {
        gtk_print_unix_dialog_set_support_selection(GTK_WIDGET(object), TRUE);
        gtk_print_unix_dialog_set_has_selection(GTK_WIDGET(object), TRUE);
    }
    // TRUE keeps the hook installed. FALSE would remove it after the first widget of whatever kind
    // had been shown.
    return TRUE;
}

// Installs the hook for its own lifetime only, because the hook sees each widget shown in the
// process.
class CSelectionOffer {
public:
    explicit CSelectionOffer(bool offer)
    {
        if (offer)
            m_hook = g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, &OfferSelection,
                                                nullptr, nullptr);
    }
    ~CSelectionOffer()
    {
        if (m_hook)
            g_signal_remove_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), m_hook);
    }
    // A copy would remove the same hook a second time.
    CSelectionOffer(const CSelectionOffer&) = delete;
    CSelectionOffer& operator=(const CSelectionOffer&) = delete;

private:
    gulong m_hook = 0;
};

void RunPrint(CReportView& view, bool prompt)
{
    const ScriptPrintSettings settings = LoadScriptPrintSettings();
    // Made before the printout, so the rows and heights are those of the compact mode by the time
    // the pages are worked out.
    auto compact = std::make_shared<CCompactForPrint>(view, settings.PrintType);
    wxPrintDialogData data(GetApplicationPrintData());
    const bool rowsSelected = view.Core().Rows().GetSelectedCount() > 0;
    data.EnableSelection(rowsSelected);
    CScriptPrintout printout(view, settings, false, compact);
    // The dialog and the job are one print operation (the file printers take no job
    // without their dialog); the job reads the dialog's page choice from its settings,
    // which every copy of the print data shares.
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetPrintData().GetNativeData());
    // Thumbnail pages take no account of the selection, so no question is attached for them.
    if (prompt && settings.PrintType != PrintTypeThumbnailsOnly)
        printout.SetSelectionChoice([native] {
            // Looked up when the callback runs: the print operation holds the user's choice only
            // after the dialog has been answered.
            GtkPrintOperation* operation = native ? native->GetPrintJob() : nullptr;
            GtkPrintSettings* chosen = operation ? gtk_print_operation_get_print_settings(operation) : nullptr;
            return chosen && gtk_print_settings_get_print_pages(chosen) == GTK_PRINT_PAGES_SELECTION;
        });
    wxPrinter printer(&data);
    bool printed = false;
    {
        // The block ends the hook as soon as Print returns, before an error message can be shown.
        CSelectionOffer offer(prompt && rowsSelected && settings.PrintType != PrintTypeThumbnailsOnly);
        printed = printer.Print(view.GetFrame(), &printout, prompt);
    }
    // What the user chose in the dialog is remembered even when the job failed, but not when the
    // dialog was cancelled. The last error is meaningful only after a failure, so the result is
    // tested first.
    if (printed || wxPrinter::GetLastError() != wxPRINTER_CANCELLED)
        GetApplicationPrintData() = printer.GetPrintDialogData().GetPrintData();
    if (!printed && wxPrinter::GetLastError() == wxPRINTER_ERROR && !printout.WasCancelled())
        printer.ReportError(view.GetFrame(), &printout,
                            _("There was a problem printing.\nPerhaps your current printer is not set correctly?"));
}

void RunPreview(CReportView& view)
{
    const ScriptPrintSettings settings = LoadScriptPrintSettings();
    auto compact = std::make_shared<CCompactForPrint>(view, settings.PrintType);
    wxPrintDialogData data(GetApplicationPrintData());
    // One printout draws the preview and the other prints from it. The preview owns both, and they
    // share one compact switch, so the view returns to its full mode only after both are
    // destroyed.
    auto* preview = new wxPrintPreview(new CScriptPrintout(view, settings, false, compact),
                                       new CScriptPrintout(view, settings, false, compact), &data);
    if (!preview->IsOk()) {
        delete preview;
        ShowMessageBox(_("There was a problem previewing.\nPerhaps your current printer is not set correctly?"));
        return;
    }
    auto* frame = new wxPreviewFrame(preview, view.GetFrame(), wxStripMenuCodes(LoadResString(kPrintPreviewCommand)));
    // wxWidgets needs the frame initialized before it is shown. The frame then owns the preview
    // and deletes itself on closing, so nothing is freed here.
    frame->InitializeWithModality(wxPreviewFrame_AppModal);
    frame->Show();
}

} // namespace

void InstallScriptPrinting(CReportView& view)
{
    // The handlers are bound on the view they point to and go with it, so the captured pointer
    // does not outlive the view.
    CReportView* v = &view;
    view.Bind(wxEVT_MENU, [v](wxCommandEvent&) { OnFilePageSetup(*v); }, MapCommandId(kPageSetupCommand));
    view.Bind(wxEVT_MENU, [v](wxCommandEvent&) { RunPrint(*v, true); }, MapCommandId(kPrintCommand));
    view.Bind(wxEVT_MENU, [v](wxCommandEvent&) { RunPrint(*v, false); }, MapCommandId(kPrintDirectCommand));
    view.Bind(wxEVT_MENU, [v](wxCommandEvent&) { RunPreview(*v); }, MapCommandId(kPrintPreviewCommand));
    // All four commands are greyed while the view has no document.
    for (int id : {kPageSetupCommand, kPrintCommand, kPrintDirectCommand, kPrintPreviewCommand})
        view.Bind(wxEVT_UPDATE_UI, [v](wxUpdateUIEvent& event) { event.Enable(v->Core().GetDocument() != nullptr); },
                  MapCommandId(id));
}
