// Printing of the script view without a printer: the printout on a 600-dpi memory page
// (page starts, the compact switch and back, the selection, the "Thumbnails only"
// pages), and the script printed to PDF files through the toolkit's Cairo drawing,
// read back with pdfinfo and pdftotext. The Convert menu's commands reach the view.
#include "ScriptViewFixture.h"

#include "frame/CueConversions.h"
#include "frame/ScriptPrint.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/ScriptPrinting.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"

#include <wx/dcmemory.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <cairo-pdf.h>

#include <filesystem>

using namespace scriptviewtest;

namespace {

struct ScriptPrintingTest : ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        GetScriptPrintHooks() = ScriptPrintHooks{};
        StoreScriptPrintSettings(ScriptPrintSettings{});
        folder = std::filesystem::temp_directory_path() / ("scriptprint-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        ScriptViewTest::TearDown();
    }

    void Lyrics(int count)
    {
        for (int i = 1; i <= count; ++i)
            Lyric(i);
        Rebuild();
    }
    void Images(int count, int firstUid)
    {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
            cue->UniqueNumber = firstUid + i;
            cue->Title = wxString::Format("picture %d", i + 1);
            doc->Cues.Add(cue.release());
        }
        doc->RenumberCues();
        Rebuild();
    }

    // The printout on a memory page of 600 dpi: letter paper (8.5 x `inchesHigh`
    // inches), printable everywhere but a quarter inch; drawn a tenth of its size.
    void OnMemoryPage(CScriptPrintout& printout, double inchesHigh = 11.0)
    {
        const int width = 5100, height = static_cast<int>(inchesHigh * 600);
        dc.SelectObject(wxNullBitmap);
        bitmap.Create(width / 10, height / 10);
        dc.SelectObject(bitmap);
        printout.SetQuiet(true);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(600, 600);
        printout.SetPageSizePixels(width - 300, height - 300);
        printout.SetPaperRectPixels(wxRect(-150, -150, width, height));
        printout.SetDC(&dc);
        printout.OnPreparePrinting();
    }

    // Prints to a PDF file without a dialog, through the toolkit's Cairo drawing on a PDF
    // surface: letter paper at 72 dots per inch with a quarter inch not printable. GTK's
    // own "Print to File" printer cannot be used without its dialog (a print without the
    // dialog skips virtual printers). Returns the page count pdfinfo reads (0: none).
    int PrintToPdf(CScriptPrintout& printout, const std::filesystem::path& pdf)
    {
        printout.SetQuiet(true);
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
        cairo_t* cr = cairo_create(surface);
        {
            wxGCDC gcdc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
            printout.SetPPIScreen(96, 96);
            printout.SetPPIPrinter(72, 72);
            printout.SetPageSizePixels(576, 756);
            printout.SetPaperRectPixels(wxRect(-18, -18, 612, 792));
            printout.SetDC(&gcdc);
            printout.OnPreparePrinting();
            printout.OnBeginPrinting();
            EXPECT_TRUE(printout.OnBeginDocument(1, printout.GetPageCount()));
            for (int page = 1; printout.HasPage(page); ++page) {
                EXPECT_TRUE(printout.OnPrintPage(page));
                gcdc.GetGraphicsContext()->Flush();
                cairo_show_page(cr);
            }
            printout.OnEndDocument();
            printout.OnEndPrinting();
            printout.SetDC(nullptr);
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        return PdfPages(pdf);
    }
    static std::string Run(const std::vector<std::string>& command)
    {
        wxArrayString output;
        wxString line;
        for (const auto& a : command)
            line << (line.empty() ? "" : " ") << '"' << wxString(a) << '"';
        wxExecute(line, output, wxEXEC_SYNC | wxEXEC_NODISABLE);
        std::string text;
        for (const wxString& l : output)
            text += l.ToStdString() + "\n";
        return text;
    }
    static int PdfPages(const std::filesystem::path& pdf)
    {
        if (!std::filesystem::exists(pdf))
            return 0;
        const std::string info = Run({"pdfinfo", pdf.string()});
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    }
    static std::string PdfPageText(const std::filesystem::path& pdf, int page)
    {
        const std::string p = std::to_string(page);
        return Run({"pdftotext", "-f", p, "-l", p, "-layout", pdf.string(), "-"});
    }

    std::filesystem::path folder;
    wxBitmap bitmap;
    wxMemoryDC dc;
};

TEST_F(ScriptPrintingTest, FullViewPagesHoldWhatFitsBelowTheHeadingAndColumnHeaders)
{
    Lyrics(30);
    ScriptPrintSettings settings;
    settings.Margins = {1000, 1000, 1000, 1000};
    CScriptPrintout printout(*view, settings, false, nullptr);
    OnMemoryPage(printout);
    // One-inch margins on the 11-inch page leave nine inches of 96 screen pixels.
    EXPECT_EQ(printout.GetBodyRect().height, 864);
    const std::vector<int>& starts = printout.GetPageStarts();
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts.front(), 0);
    const int rowHeight = Report().GetRowHeight(0);
    const int perPage = starts[1];
    EXPECT_GT(perPage, 0);
    for (size_t i = 1; i + 1 < starts.size(); ++i)
        EXPECT_EQ(starts[i + 1] - starts[i], perPage);
    // A page holds the rows that fit and one more row would not.
    const int rowsBody = 864 - rowHeight * perPage;
    EXPECT_GE(rowsBody, 0);
    EXPECT_LT(rowsBody, rowHeight + 64);
    EXPECT_EQ(printout.GetPageCount(), static_cast<int>(starts.size()));
    for (int page = 1; page <= printout.GetPageCount(); ++page)
        EXPECT_TRUE(printout.OnPrintPage(page)) << page;
    EXPECT_FALSE(printout.HasPage(printout.GetPageCount() + 1));
}

TEST_F(ScriptPrintingTest, TextOnlyPrintsCompactAndTheViewReturnsToFull)
{
    Lyrics(30);
    ASSERT_TRUE(view->Core().Columns().IsFullView());
    ScriptPrintSettings full;
    CScriptPrintout fullPrintout(*view, full, false, nullptr);
    OnMemoryPage(fullPrintout);
    ScriptPrintSettings compactSettings;
    compactSettings.PrintType = PrintTypeCompactView;
    {
        auto compact = std::make_shared<CCompactForPrint>(*view, compactSettings.PrintType);
        EXPECT_FALSE(view->Core().Columns().IsFullView());
        CScriptPrintout printout(*view, compactSettings, false, compact);
        compact.reset();
        OnMemoryPage(printout);
        EXPECT_LT(printout.GetPageCount(), fullPrintout.GetPageCount());
        EXPECT_FALSE(view->Core().Columns().IsFullView());
    }
    EXPECT_TRUE(view->Core().Columns().IsFullView());
    // A job that is not "Text only", or a view already compact, switches nothing.
    { CCompactForPrint none(*view, PrintTypeFullView); EXPECT_TRUE(view->Core().Columns().IsFullView()); }
}

TEST_F(ScriptPrintingTest, ExpandCollapsedPrintsTheChildrenAndLeavesThemExpanded)
{
    CSectionItem* section = Section(100);
    for (int i = 0; i < 30; ++i)
        Lyric(i + 1, section);
    section->Expanded = 0;
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 1);
    ScriptPrintSettings settings;
    CScriptPrintout collapsed(*view, settings, false, nullptr);
    OnMemoryPage(collapsed);
    EXPECT_EQ(collapsed.GetPageCount(), 1);
    settings.ExpandCollapsed = true;
    CScriptPrintout expanded(*view, settings, false, nullptr);
    OnMemoryPage(expanded);
    EXPECT_GT(expanded.GetPageCount(), 2);
    EXPECT_EQ(section->Expanded, 1);
    EXPECT_EQ(Rows().GetRowCount(), 32);   // the section, its cues and its end row
}

TEST_F(ScriptPrintingTest, TheSelectionPrintedAlsoWhenCollapsedContentIsExpanded)
{
    CSectionItem* section = Section(100);
    for (int i = 1; i <= 3; ++i)
        Lyric(i, section);
    section->Expanded = 0;
    Lyric(50);
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 2);
    Rows().ClearSelection();
    Rows().SelectRow(1);   // "cue 50"
    ScriptPrintSettings settings;
    settings.ExpandCollapsed = true;
    CScriptPrintout printout(*view, settings, true, nullptr);
    const std::filesystem::path pdf = folder / "expanded-selection.pdf";
    ASSERT_EQ(PrintToPdf(printout, pdf), 1);
    const std::string text = PdfPageText(pdf, 1);
    EXPECT_NE(text.find("cue 50"), std::string::npos) << text;
    EXPECT_EQ(text.find("cue 2"), std::string::npos) << text;
    // The section's rows are there now; the selection is the same cue's row.
    EXPECT_EQ(Rows().GetRowCount(), 6);
    EXPECT_EQ(Rows().GetSelectedCount(), 1);
    EXPECT_TRUE(Rows().IsRowSelected(5));
}

TEST_F(ScriptPrintingTest, PreviewShowsThePagesOfTheJob)
{
    Lyrics(100);
    ScriptPrintSettings settings;
    settings.PrintType = PrintTypeCompactView;
    wxPrintDialogData data;
    auto compact = std::make_shared<CCompactForPrint>(*view, settings.PrintType);
    auto* preview = new wxPrintPreview(new CScriptPrintout(*view, settings, false, compact), nullptr, &data);
    compact.reset();
    ASSERT_TRUE(preview->IsOk());
    auto* window = new wxPreviewFrame(preview, frame, "preview");
    window->Initialize();
    Settle();
    // The preview works out the pages when it first draws one, at its canvas's idle
    // time; until then it holds the count the printout gave before it was prepared.
    // Drawing page 1 here does not wait for an idle time that a busy machine may delay.
    ASSERT_TRUE(preview->RenderPage(1));
    EXPECT_GE(preview->GetMaxPage(), 2);
    // Each page holds rows at their heights on screen, and no more than fit.
    const auto* printout = static_cast<const CScriptPrintout*>(preview->GetPrintout());
    const std::vector<int>& starts = printout->GetPageStarts();
    ASSERT_EQ(static_cast<int>(starts.size()), preview->GetMaxPage());
    for (size_t page = 0; page < starts.size(); ++page) {
        const int end = page + 1 < starts.size() ? starts[page + 1] : Rows().GetRowCount();
        int height = 0;
        for (int r = starts[page]; r < end; ++r)
            height += view->GetReportControl()->GetRowHeight(r);
        EXPECT_LE(height, printout->GetBodyRect().height) << "page " << page + 1;
    }
    EXPECT_FALSE(view->Core().Columns().IsFullView());   // compact while the preview shows
    window->Close(true);   // as the user closes it: the frame lets go of what it disabled
    Settle();
    EXPECT_TRUE(view->Core().Columns().IsFullView());
}

TEST_F(ScriptPrintingTest, SelectionOnlyPrintsTheSelectedRows)
{
    Lyrics(30);
    Rows().ClearSelection();
    for (int r : {2, 17, 25})
        Rows().SelectRow(r);
    CScriptPrintout printout(*view, ScriptPrintSettings{}, true, nullptr);
    OnMemoryPage(printout);
    EXPECT_EQ(printout.GetPageCount(), 1);
    EXPECT_TRUE(printout.OnPrintPage(1));
    // The print dialog's Selection choice, read as the pages are worked out.
    CScriptPrintout chosen(*view, ScriptPrintSettings{}, false, nullptr);
    chosen.SetSelectionChoice([] { return true; });
    OnMemoryPage(chosen);
    EXPECT_EQ(chosen.GetPageCount(), 1);
    CScriptPrintout all(*view, ScriptPrintSettings{}, false, nullptr);
    all.SetSelectionChoice([] { return false; });
    OnMemoryPage(all);
    EXPECT_GT(all.GetPageCount(), 1);
}

TEST_F(ScriptPrintingTest, ThumbnailsOnlyTenMediaCuesAtFivePerPageMakeTwoPages)
{
    Images(10, 1);
    Lyric(50);   // one page, one more entry
    doc->Cues.Add(new CCommentItem);
    doc->RenumberCues();
    Rebuild();
    ScriptPrintSettings settings;
    settings.PrintType = PrintTypeThumbnailsOnly;
    settings.Margins = {1000, 1000, 1000, 0};
    CScriptPrintout printout(*view, settings, false, nullptr);
    // 12.5 inches less one inch: 1104 screen pixels, five rows of 220.
    OnMemoryPage(printout, 12.75);
    EXPECT_EQ(printout.GetEntriesPerPage(), 5);
    EXPECT_EQ(printout.GetPageCount(), 3);   // eleven entries
    for (int last = 0; last < 2; ++last) {   // the comment and the lyric
        delete doc->Cues[doc->Cues.GetSize() - 1];
        doc->Cues.RemoveAt(doc->Cues.GetSize() - 1);
    }
    doc->RenumberCues();
    Rebuild();
    CScriptPrintout ten(*view, settings, false, nullptr);
    OnMemoryPage(ten, 12.75);
    EXPECT_EQ(ten.GetPageCount(), 2);
    EXPECT_TRUE(ten.OnPrintPage(2));
}

TEST_F(ScriptPrintingTest, PrintedToPdfWithHeadingsAndPageCountsPerType)
{
    Lyrics(12);
    const wxString path = wxString((folder / "easter.cvk").string());
    static_cast<CMainScriptDoc*>(doc)->SetPathName(path, false);
    // A long path is shortened in its middle to fit the line (the test folder's path
    // depends on TMPDIR), so the heading is checked by its ends.
    const std::string headingStart = "Cantivo: /";

    ScriptPrintSettings full;
    CScriptPrintout fullPrintout(*view, full, false, nullptr);
    const std::filesystem::path fullPdf = folder / "full.pdf";
    const int fullPages = PrintToPdf(fullPrintout, fullPdf);
    ASSERT_GE(fullPages, 2) << "no PDF from the file printer";
    EXPECT_EQ(fullPages, fullPrintout.GetPageCount());
    const std::string second = PdfPageText(fullPdf, 2);
    const std::size_t start = second.find(headingStart);
    EXPECT_NE(start, std::string::npos) << second;
    EXPECT_NE(second.find(wxString::Format("easter.cvk, page 2 of %d", fullPages).ToStdString(), start),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("cue "), std::string::npos) << second;

    ScriptPrintSettings compact;
    compact.PrintType = PrintTypeCompactView;
    CScriptPrintout compactPrintout(*view, compact, false, std::make_shared<CCompactForPrint>(*view, 2));
    const int compactPages = PrintToPdf(compactPrintout, folder / "compact.pdf");
    EXPECT_EQ(compactPages, compactPrintout.GetPageCount());
    EXPECT_LT(compactPages, fullPages);

    Rows().ClearSelection();
    Rows().SelectRow(3);
    CScriptPrintout selection(*view, full, true, nullptr);
    EXPECT_EQ(PrintToPdf(selection, folder / "selection.pdf"), 1);
    const std::string selected = PdfPageText(folder / "selection.pdf", 1);
    EXPECT_NE(selected.find("cue 4"), std::string::npos) << selected;
    EXPECT_EQ(selected.find("cue 5"), std::string::npos) << selected;

    ScriptPrintSettings thumbnails;
    thumbnails.PrintType = PrintTypeThumbnailsOnly;
    CScriptPrintout thumbnailPrintout(*view, thumbnails, false, nullptr);
    const int thumbnailPages = PrintToPdf(thumbnailPrintout, folder / "thumbnails.pdf");
    EXPECT_EQ(thumbnailPages, ThumbnailPageCount(12, thumbnailPrintout.GetEntriesPerPage()));
    EXPECT_NE(PdfPageText(folder / "thumbnails.pdf", 1).find("cue 1"), std::string::npos);
}

TEST_F(ScriptPrintingTest, ConvertAndPrintCommandsAreOnTheMenusAndReachTheView)
{
    std::unique_ptr<wxMenuBar> bar(BuildMainMenuBar(nullptr));
    for (int id : {57605, 57607, 57609, 14497, 40034, 39990, 40036, 40037, 40039, 39991})
        EXPECT_NE(bar->FindItem(MapCommandId(id)), nullptr) << id;
    // A video cue: its FG conversion is offered, the Bible one waits for the passage dialog.
    std::unique_ptr<CMainItem> video = CreateItemByCueType(CueTypeVideo, false);
    video->UniqueNumber = 9;
    doc->Cues.Add(video.release());
    doc->RenumberCues();
    Rebuild();
    Rows().SelectRow(0);
    // As the main window's menu sends them: through the window to the script view.
    const auto enabled = [&](int id) {
        wxUpdateUIEvent event(MapCommandId(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetSetEnabled() && event.GetEnabled();
    };
    EXPECT_TRUE(enabled(40037));
    EXPECT_FALSE(enabled(40036));
    EXPECT_FALSE(enabled(14497));
    EXPECT_TRUE(enabled(39991));
    EXPECT_FALSE(enabled(40039));
    wxCommandEvent command(wxEVT_MENU, MapCommandId(40037));
    command.SetEventObject(frame);
    frame->ProcessWindowEvent(command);
    ASSERT_NE(doc->FindItem(9, true), nullptr);
    EXPECT_EQ(doc->FindItem(9, true)->GetCueType(), CueTypeText);
    EXPECT_TRUE(enabled(40039));
    // File > Print Preview opens the script's preview (not the document manager's): a
    // "Text only" preview shows the view compact.
    ScriptPrintSettings compactSettings;
    compactSettings.PrintType = PrintTypeCompactView;
    StoreScriptPrintSettings(compactSettings);
    ASSERT_TRUE(view->Core().Columns().IsFullView());
    EXPECT_TRUE(enabled(57609));
    wxCommandEvent previewCommand(wxEVT_MENU, MapCommandId(57609));
    previewCommand.SetEventObject(frame);
    frame->ProcessWindowEvent(previewCommand);
    wxPreviewFrame* previewWindow = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<wxPreviewFrame*>(window); found && !found->IsBeingDeleted())
            previewWindow = found;
    ASSERT_NE(previewWindow, nullptr);
    EXPECT_FALSE(view->Core().Columns().IsFullView());
    previewWindow->Close(true);
    Settle();
    EXPECT_TRUE(view->Core().Columns().IsFullView());
}

} // namespace
