// The text palette (run under xvfb-run): a size chosen in the palette with 40 lines of
// cue text selected in the target control, applied to the selection and the target's
// page painted again (limit 10 ms).
#include "bench/BenchTiming.h"
#include "bench/TextBenchSetup.h"
#include "bench/WindowBenchMain.h"
#include "editor/TextControl.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "editor/gui/TextControlWindow.h"
#include "output/FontDialogData.h"

#include <cairo.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdio>

namespace {

// Answers the palette's two questions: it accepts whatever size is asked about and hands back the
// control set in the field, null until the benchmark fills it in.
struct Host : IFontDialogData {
    CTextControl* control = nullptr;
    bool IsFontSizeAllowed(int) override { return true; }
    CTextControl* GetTextControl() override { return control; }
};

bool BenchPaletteSize()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 700));
    auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(1000, 700));
    auto* control = new CTextControl;
    control->Create(panel, wxRect(0, 60, 960, 540), false, true, 1333);
    wxString text;
    for (int i = 1; i <= 40; ++i)
        text += wxString::Format("Line %d: Amazing grace, how sweet the sound%s", i, i < 40 ? "\n" : "");
    PrepareCueText(*control, text);
    control->SetViewMode(ViewModePage);
    Host host;
    host.control = control;
    auto* palette = new CTextPaletteDialog();
    palette->SetSizeValidator(&host);
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    palette->CreateChild(panel, cf);
    frame->Show();
    // The rounds never select again, so this one selection must survive each size change for all
    // 40 lines to be reformatted every time.
    control->SelectAll();

    auto* window = static_cast<CTextControlWindow*>(control->GetWindow());
    const wxSize size = window->GetClientSize();
    // Created once, before the timing starts, so a round pays for drawing but not for allocating
    // the image.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
    int step = 0;
    const auto t = benchtiming::Measure(31, [&] {
        // Round 0 asks for 520, round 1 for 480, round 2 for 520 again: two rounds in a row never
        // ask for the same size, so each has a real change to apply.
        palette->PaletteChooseSize(step++ % 2 ? 480 : 520);
        window->UpdateView();
        cairo_t* cr = cairo_create(surface);
        // Black goes over the previous round's drawing first, because the surface is shared and
        // holds text laid out at the other size.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        control->PaintView(cr, size.x, window->GetScrollY(), false);
        cairo_destroy(cr);
    });
    cairo_surface_destroy(surface);
    frame->Destroy();
    std::printf("palette size change on 40 selected lines, applied and painted: median %.2f ms, worst %.2f ms "
                "(limit 10) %s\n", t.median, t.worst, benchverdict::AtMost(t.median, 10));
    // The median alone decides the result; the worst round is printed but cannot fail the run.
    return t.median <= 10;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchPaletteSize});
}
