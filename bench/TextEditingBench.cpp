// The text control as an editor: one keystroke in a 40-line stanza in page view, laid
// out and cut into pages again; pasting ten pages of RTF; a 20-page PDF loaded. With
// a display (run under xvfb-run), one keystroke to the repainted window as well.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "bench/TextBenchSetup.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "editor/gui/TextControlWindow.h"

#include <cairo.h>
#include <wx/defs.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <cstdio>

namespace {

struct BenchClipboard : ITextClipboard {
    std::string rtf;
    bool GetUnicodeText(wxString&) override { return false; }
    bool GetRtf(std::string& out) override
    {
        out = rtf;
        return true;
    }
    void Set(const wxString&, const std::string&) override {}
};

wxString Stanza(int lines)
{
    wxString text;
    for (int i = 1; i <= lines; ++i)
        text += wxString::Format("Line %d: Amazing grace, how sweet the sound%s", i, i < lines ? "\n" : "");
    return text;
}


bool Report(const char* what, benchtiming::Timing t, double limit)
{
    std::printf("%s: median %.2f ms, worst %.2f ms (limit %.0f) %s\n", what, t.median, t.worst, limit,
                benchverdict::AtMost(t.median, limit));
    return t.median <= limit;
}

bool BenchKeystroke()
{
    CTextControl tc;
    tc.Create(false, true);
    PrepareCueText(tc, Stanza(40));
    tc.SetViewMode(ViewModePage);
    tc.GetPageCount();
    long caret = 20 * 45;
    const auto t = benchtiming::Measure(41, [&] {
        tc.SetSel(caret, caret);
        tc.TypeChar(U'x');
        tc.GetPageCount();
        caret += 1;
    });
    return Report("keystroke in a 40-line stanza, laid out and paginated", t, 5);
}

bool BenchPaste()
{
    CTextControl source;
    source.Create(true, false);
    // Cue text as the output shows it, as many lines as fill ten pages.
    int lines = 10;
    do {
        lines += 10;
        PrepareCueText(source, Stanza(lines));
        source.SetViewMode(ViewModePage);
    } while (source.GetPageCount() < 10);
    std::printf("RTF of %d pages (%d lines)\n", source.GetPageCount(), lines);
    BenchClipboard clipboard;
    clipboard.rtf = std::string(source.GetText(FileTypeRtf, false).ToAscii());

    CTextControl tc;
    tc.Create(false, true);
    tc.SetClipboard(&clipboard);
    PrepareCueText(tc, wxS("Before"));
    const auto t = benchtiming::Measure(15, [&] {
        tc.SetSel(0, -1);
        tc.PasteSpecial();
    });
    return Report("pasting ten pages of RTF", t, 20);
}

bool BenchPdf()
{
    CTextControl tc;
    tc.Create(true, false);
    PrepareCueText(tc, wxString());
    for (int page = 0; page < 20; ++page)
        tc.AddText(Stanza(12), true, false, page < 19 ? 12 : 0, false);
    const wxString path = wxFileName::CreateTempFileName("pdfbench") + ".pdf";
    if (tc.SaveFile(path, FileTypePdf) != 1) {
        std::printf("could not write the PDF\n");
        return false;
    }
    CTextControl reader;
    reader.Create(true, false);
    const auto t = benchtiming::Measure(9, [&] { reader.LoadFile(path); });
    wxRemoveFile(path);
    return Report("a 20-page PDF loaded", t, 200);
}

bool BenchWindowKeystroke()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 700));
    auto* control = new CTextControl;
    control->Create(frame, wxRect(0, 0, 960, 540), false, true, 1333);
    PrepareCueText(*control, Stanza(40));
    control->SetViewMode(ViewModePage);
    frame->Show();
    auto* window = static_cast<CTextControlWindow*>(control->GetWindow());
    // The window's paint handler draws into the toolkit's Cairo context; here the same
    // drawing goes into an image of the window's size, so the time does not wait for the
    // toolkit's next frame.
    const wxSize size = window->GetClientSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
    long caret = 20 * 45;
    const auto t = benchtiming::Measure(31, [&] {
        control->SetSel(caret, caret);
        control->TypeChar(U'x');
        window->UpdateView();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        control->PaintView(cr, size.x, window->GetScrollY(), true);
        cairo_destroy(cr);
        caret += 1;
    });
    cairo_surface_destroy(surface);
    frame->Destroy();
    return Report("keystroke to the window's page painted", t, 8);
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchKeystroke, &BenchPaste, &BenchPdf, &BenchWindowKeystroke});
}
