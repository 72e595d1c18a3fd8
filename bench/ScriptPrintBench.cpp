// Printing and exports of the script view on a real display (run under xvfb-run -s
// "-screen 0 1920x1080x24"): the pages of a 2,000-cue script in the full view on a
// 600-dpi letter page, the same script printed in the compact view to a PDF file
// through the toolkit's Cairo drawing, and the rich-text export of 100 four-page lyric
// cues.
#include "WindowBenchMain.h"

#include "BenchTiming.h"
#include "controls/gui/ControlHooks.h"
#include "editor/TextControl.h"
#include "firing/ScriptFireManager.h"
#include "frame/CueConversions.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ScriptPrinting.h"
#include "model/LyricItem.h"
#include "model/gui/QuilletDoc.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>

#include <cairo-pdf.h>

#include <cstdio>

namespace {

// Appends count cues with the given number of pages each. The unique numbers start at 0 on every
// call, so the document should be empty first.
void AddLyrics(CQuilletDoc& doc, int count, int pages)
{
    for (int i = 0; i < count; ++i) {
        auto cue = std::make_unique<CLyricItem>();
        // Drops any page the constructor made, so that each cue has exactly the number asked for.
        cue->Slides.RemoveAll();
        for (int p = 0; p < pages; ++p) {
            CVerse slide(SlideVerse);
            slide.Text = wxString::Format("{\\rtf1 Verse %d of song %d\\par Amazing grace how sweet the sound\\par}", p + 1, i);
            cue->Slides.Add(slide);
        }
        cue->UniqueNumber = i;
        cue->CueNameType = 1;
        cue->Title = wxString::Format("Song %d", i);
        doc.Cues.Add(cue.release());
    }
    doc.RenumberCues();
}

// Takes the place of the toolkit's print loop: resolution, page size and DC are set first, because
// OnPreparePrinting lays out the pages from them, and then pages are drawn from 1 until HasPage
// says no. The caller can still read the page count afterwards.
void PrintToPdf(CScriptPrintout& printout, const wxString& path)
{
    printout.SetQuiet(true);
    // The size is in points, 72 to the inch: 612 x 792 is 8.5 x 11 inches, a letter page.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.utf8_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    {
        // The inner block ends the DC's life before cairo_destroy drops the context it draws on.
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(72, 72);
        // At 72 dots per inch a pixel is a point. A margin of 18 on each side leaves 612 - 36 =
        // 576 by 792 - 36 = 756, and the paper's corner lies at -18, -18 as seen from the
        // printable area.
        printout.SetPageSizePixels(576, 756);
        printout.SetPaperRectPixels(wxRect(-18, -18, 612, 792));
        printout.SetDC(&dc);
        printout.OnPreparePrinting();
        for (int page = 1; printout.HasPage(page); ++page) {
            printout.OnPrintPage(page);
            // Pending drawing must reach Cairo before cairo_show_page ends the page.
            dc.GetGraphicsContext()->Flush();
            cairo_show_page(cr);
        }
        // The printout outlives this DC, so it must not keep the pointer.
        printout.SetDC(nullptr);
    }
    cairo_destroy(cr);
    // Finishing the surface writes the rest of the PDF, so the measured time includes completing
    // the file.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

bool ScriptPrintBench()
{
    InstallScriptFireManagers();
    auto* manager = new CMyDocManager;
    // The manager owns the template from here on and deletes it with itself. As it is the only
    // one, CreateDocument can make a new document without asking for a type.
    new wxDocTemplate(manager, "Cantivo Script", "*.cvk", "", "cvk", "CQuilletDoc", "CReportView",
                      wxCLASSINFO(CQuilletDoc), wxCLASSINFO(CReportView));
    auto* frame = new CMainFrame(manager, "bench");
    frame->SetSize(0, 0, 1280, 900);
    SetMainFrameWindow(frame);
    frame->Show();
    auto* doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
    CReportView* view = CReportView::GetScriptView();
    AddLyrics(*doc, 2000, 1);
    view->RebuildRows();
    // Lets the events left by building the window and the rows run now, outside the timings.
    wxTheApp->Yield(true);

    wxBitmap bitmap(510, 660);
    wxMemoryDC dc(bitmap);
    int pages = 0;
    // This step only splits the script into pages; OnPrintPage is not called. A new printout in
    // each run makes the layout start from nothing.
    const benchtiming::Timing paginate = benchtiming::Measure(5, [&] {
        CScriptPrintout printout(*view, ScriptPrintSettings{}, false, nullptr);
        printout.SetQuiet(true);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(600, 600);
        // The letter page again, at 600 dots per inch: 5100 x 6600 for the paper, less 150 (a
        // quarter inch) on each side, gives 4800 x 6300.
        printout.SetPageSizePixels(4800, 6300);
        printout.SetPaperRectPixels(wxRect(-150, -150, 5100, 6600));
        printout.SetDC(&dc);
        printout.OnPreparePrinting();
        pages = printout.GetPageCount();
    });

    const wxString pdf = wxFileName::CreateTempFileName("script-print") + ".pdf";
    int compactPages = 0;
    const benchtiming::Timing print = benchtiming::Measure(3, [&] {
        ScriptPrintSettings compact;
        compact.PrintType = PrintTypeCompactView;
        // The compact rows are built inside the measured call, so their cost counts as part of the
        // printing.
        CScriptPrintout printout(*view, compact, false, std::make_shared<CCompactForPrint>(*view, compact.PrintType));
        PrintToPdf(printout, pdf);
        compactPages = printout.GetPageCount();
    });
    wxRemoveFile(pdf);

    CQuilletDoc* lyrics = doc;
    // The same document is used again, so the 2,000 cues have to go before the 100 longer ones are
    // added.
    lyrics->DeleteContents();
    AddLyrics(*lyrics, 100, 4);
    const wxString rtf = wxFileName::CreateTempFileName("script-export") + ".rtf";
    // Answers the save prompt with a fixed path and format, so the export runs without a dialog
    // waiting for a user.
    GetCueConversionHooks().promptSaveText = [&rtf](wxString& path, int& format) {
        path = rtf;
        format = FileTypeRtf;
        return true;
    };
    CTextControl control;
    control.Create(true);
    bool exported = false;
    const benchtiming::Timing exportRtf = benchtiming::Measure(3, [&] { exported = ExportCuesToRtf(lyrics->Cues, control); });
    wxRemoveFile(rtf);

    std::printf("script print: pages of 2000 cues in the full view (%d pages) %.1f ms median, %.1f worst (limit 150) %s\n",
                pages, paginate.median, paginate.worst, benchverdict::AtMost(paginate.median, 150));
    std::printf("script print: 2000 cues compact to PDF (%d pages) %.0f ms median, %.0f worst (limit 3000) %s\n",
                compactPages, print.median, print.worst, benchverdict::AtMost(print.median, 3000));
    std::printf("script export: 100 lyric cues of 4 pages to RTF %.0f ms median, %.0f worst (limit 1000)%s %s\n",
                exportRtf.median, exportRtf.worst, exported ? "" : " FAILED",
                benchverdict::AtMost(exportRtf.median, 1000));

    // With the modified mark cleared, closing has no changes to ask about.
    doc->Modify(false);
    manager->CloseDocuments(true);
    SetMainFrameWindow(nullptr);
    // Destroy only schedules the frame for deletion. The event loop gets a turn to carry it out
    // before the manager the frame was built with is deleted.
    frame->Destroy();
    wxTheApp->Yield(true);
    delete manager;
    return exported && paginate.median <= 150 && print.median <= 3000 && exportRtf.median <= 1000;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&ScriptPrintBench});
}
