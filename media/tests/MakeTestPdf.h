// Writes small PDF documents for tests through Cairo's PDF surface: one page per size
// (in points), each filled with one colour.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>
#include <utility>
#include <vector>

struct TestPdfPage {
    double width = 0;
    double height = 0;
    double red = 1, green = 0, blue = 0;
};

inline bool MakeTestPdf(const std::string& path, const std::vector<TestPdfPage>& pages)
{
    if (pages.empty())
        return false;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages[0].width, pages[0].height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    for (const TestPdfPage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        cairo_set_source_rgb(cr, page.red, page.green, page.blue);
        cairo_paint(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
