// Times a PDF page into the thumbnail cache: a 20-page document of text and shapes is
// drawn page by page (800 x 600, letterboxed, JPEG), and the mean per page is printed.
#include "BenchVerdict.h"
#include "media/PdfCues.h"
#include "media/ThumbnailCache.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Pages like a slide deck: a title, lines of text and a few shapes on a Letter page.
bool MakeSlideDeck(const std::string& path, int pages)
{
    // The page size is in points, 72 to the inch, so 792 x 612 is 11 x 8.5 inches in landscape.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 792, 612);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (int page = 0; page < pages; ++page) {
        cairo_set_source_rgb(cr, 0.95, 0.95, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
        cairo_set_font_size(cr, 40);
        cairo_move_to(cr, 60, 90);
        cairo_show_text(cr, ("Slide " + std::to_string(page + 1)).c_str());
        cairo_set_font_size(cr, 22);
        for (int line = 0; line < 12; ++line) {
            // Baselines run from 150 down to 150 + 11 * 34 = 524, inside the page height of 612.
            cairo_move_to(cr, 70, 150 + line * 34);
            cairo_show_text(cr, "Amazing grace, how sweet the sound that saved a wretch like me");
        }
        // An alpha of 0.6 makes the circle blend with what is already painted, so it must come
        // after the background and text.
        cairo_set_source_rgba(cr, 0.9, 0.4, 0.1, 0.6);
        cairo_arc(cr, 650, 480, 80, 0, 6.283);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the document, so the status is read only afterwards, and
    // before the surface is destroyed. Cairo keeps the first error, so one check also covers the
    // earlier pages.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const wxString root = wxFileName::CreateTempFileName("cantivo-pdfbench");
    // CreateTempFileName has already created a file of this name, which must go before a directory
    // can take its place.
    wxRemoveFile(root);
    SetThumbnailRootFolder(root + "/Thumbnails");
    const wxString pdf = root + "/deck.pdf";
    // The directory must exist before the deck is written, as cairo creates only the file.
    wxFileName::Mkdir(root, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    constexpr int kPages = 20;
    if (!MakeSlideDeck(std::string(pdf.utf8_str()), kPages)) {
        std::printf("could not write the test document\n");
        return 1;
    }

    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const wxString folder = GetMediaThumbnailFolder(pdf);
        // Each run starts without the pages of the run before, which would otherwise be counted
        // instead of drawn. The removal stays outside the timed span.
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        CPDFInfo info;
        const auto start = Clock::now();
        const bool ok = RenderPdfPages(info, pdf);
        const double perPage = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kPages;
        if (!ok || info.PageCount != kPages) {
            std::printf("pages not drawn (%d)\n", info.PageCount);
            return 1;
        }
        // Keeps the fastest of the three run means: 30, 26 and 28 ms would give 26.
        best = std::min(best, perPage);
    }
    // A folder that is complete is only counted.
    CPDFInfo info;
    // The last run left its pages in place, so this call finds them there. Its time is for the
    // whole document, not divided by kPages.
    const auto start = Clock::now();
    RenderPdfPages(info, pdf);
    const double counted = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    std::printf("PDF page into the cache (800x600 JPEG), per page of %d: %.3f ms (target < 40 ms) %s\n", kPages, best,
                benchverdict::Below(best, 40));
    std::printf("  a complete folder counted again: %.3f ms for the document\n", counted);
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}
