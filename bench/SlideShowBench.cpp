// Presentation cues through LibreOffice (run under xvfb-run, with LibreOffice Impress
// installed): the slides of a 20-slide presentation made (texts, pictures, record) with
// the converter's profile prepared; a cue's slides read again from the cached record; the
// next slide of a running show on a 1920 x 1080 output.
// Limits: the next slide within one frame (16.7 ms), the cached slides within 2 ms.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "media/ThumbnailCache.h"
#include "platform/OfficeConverter.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "output/gui/SlideShowLayer.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Path of the PowerPoint file the steps share. ConvertTwentySlides sets it once the file exists;
// while it is empty the two later steps have nothing to show and return true at once.
wxString g_presentation;

// A flat ODP of `slides` slides, each with a title, a few lines and its own fill.
std::string MakeFlatPresentation(int slides)
{
    // One pass fills both strings, because the styles belong in the head of the document and the
    // pages in its body. Page i finds its fill through the shared name p followed by i.
    std::string pages, styles;
    for (int i = 0; i < slides; ++i) {
        // Eight characters hold the hash sign, six hex digits and the terminator; the remainders
        // by 256 keep each part at two digits. For i = 3 the parts are 141, 17 and 119, which
        // gives #8d1177.
        char colour[8];
        std::snprintf(colour, sizeof(colour), "#%02x%02x%02x", (i * 47) % 256, (i * 91) % 256, (i * 13 + 80) % 256);
        styles += "<style:style style:name=\"p" + std::to_string(i) +
                  "\" style:family=\"drawing-page\"><style:drawing-page-properties draw:fill=\"solid\" "
                  "draw:fill-color=\"" + colour + "\"/></style:style>";
        // Names count from 0 but the visible text from 1: page s0 reads Slide 1.
        pages += "<draw:page draw:name=\"s" + std::to_string(i) + "\" draw:style-name=\"p" + std::to_string(i) +
                 "\" draw:master-page-name=\"Default\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"30cm\" "
                 "svg:height=\"12cm\"><draw:text-box><text:p>Slide " + std::to_string(i + 1) +
                 "</text:p><text:p>Amazing grace, how sweet the sound<text:line-break/>that saved a wretch like "
                 "me</text:p><text:p>I once was lost, but now am found</text:p></draw:text-box></draw:frame></draw:page>";
    }
    // The page of 33.867 by 19.05 cm has the 16:9 shape of the 1920 x 1080 output used later.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="33.867cm" fo:page-height="19.05cm"/></style:page-layout>)" +
           styles + R"(</office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>)" + pages + "</office:presentation></office:body></office:document>";
}

// Makes the file for the other steps, then times the rendering of its slides. The return value
// tells whether all 20 slides came; the time limit counts only in the printed verdict.
bool ConvertTwentySlides()
{
    const std::string program = FindOfficeProgram();
    if (program.empty()) {
        // A machine without Impress counts as a skip, not a failure, and the shared path stays
        // empty.
        std::printf("conversion: LibreOffice Impress is not installed; skipped\n");
        return true;
    }
    const fs::path folder = testsupport::MakeTempDir("bench");
    // The thumbnails go below a new temporary folder, so no record of an earlier run can stand in
    // for the work timed here. This must be set before RenderSlideImages.
    SetThumbnailRootFolder(wxString::FromUTF8((folder / "Thumbnails").string()));
    const fs::path flat = folder / "twenty.fodp";
    if (!WriteFileAtomically(wxString::FromUTF8(flat.string()), MakeFlatPresentation(20)))
        return false;
    // Making the PowerPoint file is preparation and is not timed. Returning here leaves the shared
    // path empty.
    if (ConvertWithOffice(program, flat, "pptx", folder, {}) != OfficeResult::Done)
        return false;
    g_presentation = wxString::FromUTF8((folder / "twenty.pptx").string());
    ConnectPowerPoint();
    // The profile is made once at start-up in the program; here before the clock runs.
    PrepareOfficeProfileInBackground(program);
    // A conversion for warming up only: its output goes to a folder of its own, and neither that
    // nor the result is used.
    ConvertWithOffice(program, flat, "odp", folder / "warm", {});

    const auto start = std::chrono::steady_clock::now();
    CSlideRecordArray slides;
    const bool ok = RenderSlideImages(g_presentation, slides, false);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A quick run does not pass by time alone: the call must have succeeded and given exactly 20
    // slides.
    std::printf("conversion of 20 slides (.pptx to texts, PDF and 20 pictures): %.0f ms (target 8000 ms)%s %s\n", ms,
                ok && slides.size() == 20 ? "" : " FAILED",
                benchverdict::Verdict(ok && slides.size() == 20 && ms <= 8000));
    return ok && slides.size() == 20;
}

// Relies on the record that RenderSlideImages left for the same file, so it has to run after the
// conversion step and with the same thumbnail folder.
bool CachedSlides()
{
    if (g_presentation.empty())
        return true;
    CPowerPointItem cue;
    // The same cue is filled again each time, so the check for 20 slides below also shows that a
    // call replaces the list; appending would leave far more than 20.
    const benchtiming::Timing t = benchtiming::Measure(50, [&] { cue.SetContent(g_presentation, kSourceFile); });
    const bool ok = cue.Slides.GetSize() == 20 && t.median <= 2.0;
    std::printf("SetContent from the cached record (20 slides): median %.3f ms, worst %.3f ms (limit 2 ms) %s\n",
                t.median, t.worst, benchverdict::Verdict(ok));
    return ok;
}

// Steps through the whole show in real windows: the frame holds the output, and the output holds
// the layer that plays the slides.
bool NextSlideOnFullHd()
{
    if (g_presentation.empty())
        return true;
    // Without a border the whole 1920 x 1080 is left for the output. The frame is released with
    // Destroy, as wxWidgets asks for top-level windows, and not with delete.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(1920, 1080), wxBORDER_NONE);
    frame->Show();
    auto* output = new CPreviewWnd();
    output->CreatePreviewWindow(wxRect(0, 0, 1920, 1080), frame);
    auto layer = std::make_unique<CPPViewCtrl>();
    layer->Create(output, wxRect(0, 0, 1920, 1080));
    // Several passes of the event loop let the new windows appear and paint before the show
    // starts, so that this work does not fall into the first timed slide.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    if (!layer->StartSlideShow(g_presentation, 0, nullptr, std::vector<int>(20, 0))) {
        std::printf("next slide: the show did not start\n");
        // The layer goes before the frame, since it was created on a window inside it; the normal
        // end below keeps the same order.
        layer.reset();
        frame->Destroy();
        return false;
    }
    std::vector<double> times;
    // Nineteen steps lead from slide 1 to slide 20; one more would go past the last slide.
    for (int i = 0; i < 19; ++i) {
        // The show waits between slides, so the next one is drawn in advance.
        for (int round = 0; round < 5; ++round)
            wxTheApp->Yield(true);
        // The clock starts after the waiting passes, so drawing done in advance is left out, as it
        // would be in a service where the slide stands for a while.
        const auto start = std::chrono::steady_clock::now();
        layer->NextSlide();
        // Update paints what is pending at once. Without it the painting would wait for the event
        // loop and fall outside the measured time.
        output->Update();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 19 times the index is 9, the tenth smallest and so the true middle.
    const double median = times[times.size() / 2];
    // The slide number counts from 1, so 20 proves that every one of the nineteen steps moved the
    // show on.
    const bool ok = median <= 16.7 && layer->GetCurrentSlide() == 20;
    std::printf("next slide on 1920x1080 (shown and painted): median %.2f ms, worst %.2f ms (limit 16.7 ms) %s\n",
                median, times.back(), benchverdict::Verdict(ok));
    layer.reset();
    frame->Destroy();
    return ok;
}

} // namespace

// The order of the list matters: the first step makes the file and the cached record that the
// other two use.
int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {ConvertTwentySlides, CachedSlides, NextSlideOnFullHd});
}
