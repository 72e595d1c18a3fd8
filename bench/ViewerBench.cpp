// The viewers' picture boxes on a real display (run under xvfb-run): a change notice of
// the script reaching 8 boxes of 480 x 270 that show a 12-slide lyric cue, until every
// box has painted (limit 16.7 ms, one frame); and a 1920 x 1080 output picture mirrored
// into 4 program boxes, composed once and painted scaled into each (limit 4 ms a frame).
#include "bench/BenchTiming.h"
#include "bench/OutputBenchSetup.h"
#include "bench/WindowBenchMain.h"

#include "output/ViewerProperties.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"

#include <wx/frame.h>
#include <wx/log.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace outputbench;

// One refresh at 60 Hz: 1000 / 60 is about 16.7 ms.
constexpr double kNoticeLimitMs = 16.7;
constexpr double kMirrorLimitMs = 4.0;
constexpr int kRounds = 40;
// The pane hook and the change notice must both use this number, as the hook returns false for any
// other pane.
constexpr int kScriptPane = 62000;

// The Xvfb screen controls; the output is a 1920 x 1080 display beside it.
bool Setup()
{
    // The second display begins at x = 1920, exactly where the first ends, so the two do not
    // overlap.
    const bool made = SetUpOutput({Display(0, 0, 1920, 1080, true), Display(1920, 0, 1920, 1080)}, 1, 2);
    GetViewerManager().LoadNames();
    Settle();
    return made;
}

// Places the boxes in rows of four: box 5 goes to x = 480, y = 320. Each box is given the address
// of the caller's source, so callers keep that source alive until they have destroyed the boxes.
std::vector<CViewer*> MakeBoxes(wxFrame* frame, int count, CViewerSource& source)
{
    std::vector<CViewer*> boxes;
    for (int i = 0; i < count; ++i) {
        auto* box = new CViewer();
        box->Create(frame, "Viewer_0", wxRect((i % 4) * 480, (i / 4) * 320, 480, 320));
        box->SetSources({&source});
        boxes.push_back(box);
    }
    Settle();
    // Each picture is 480 x 270 once the button bar is under it.
    for (CViewer* box : boxes) {
        // Read after the first Settle, once the new boxes have had their events handled. The
        // picture keeps its position and only its size is forced.
        wxRect picture;
        box->GetPictureRect(picture);
        box->GetEngine().GetChild()->SetSize(wxRect(picture.x, picture.y, 480, 270));
    }
    Settle();
    return boxes;
}

bool ChangeNotice(wxFrame* frame)
{
    auto cue = VerseCue(300, 12, true);
    // The hook holds the local cue by reference, so it has to be cleared before this function
    // returns.
    PreviewEngineHooks().paneItem = [&cue](int32_t pane, bool, const CItem*& item, int&) {
        item = cue.get();
        return pane == kScriptPane;
    };
    CViewerSource source(1, ViewerSourcePreview, kViewerAnyDeck, ViewerDisplayMain, true, true);
    std::vector<CViewer*> boxes = MakeBoxes(frame, 8, source);
    int page = 0;
    const benchtiming::Timing t = benchtiming::Measure(kRounds, [&] {
        // Pages run 0 to 11 and start over, so each notice asks for another slide than the one
        // before and the boxes cannot pass with an unchanged picture.
        cue->CurrentPage = page++ % 12;
        RefreshPreviewEnginesForItem(CPreviewChange{ViewerDisplayMain, kScriptPane, nullptr});
        // Update repaints the invalidated areas of the frame and its children at once, which
        // brings the painting inside the timed round instead of leaving it to a later event.
        frame->Update();
    });
    std::printf("change notice to 8 boxes of 480x270 (12-slide lyric cue), all painted: median %.2f ms, worst "
                "%.2f ms (limit %.1f) %s\n",
                t.median, t.worst, kNoticeLimitMs, benchverdict::AtMost(t.median, kNoticeLimitMs));
    for (CViewer* box : boxes)
        box->Destroy();
    PreviewEngineHooks().paneItem = nullptr;
    Settle();
    return t.median <= kNoticeLimitMs;
}

bool Mirroring(wxFrame* frame)
{
    CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
    const wxRect rect = output->GetPictureRect();
    CRgbaPicture picture(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            // The casts keep the low 8 bits, so the colours repeat every 256 pixels: x = 300 gives
            // 44. Alpha stays 255, fully opaque.
            uint8_t* p = picture.Pixel(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
            p[3] = 255;
        }
    output->SetPicture(picture);
    Settle();
    CViewerSource source(1, ViewerSourceProgram, kViewerAnyDeck, ViewerDisplayMain, true, true);
    source.SetDualPlay(true);
    std::vector<CViewer*> boxes = MakeBoxes(frame, 4, source);
    // Counted because boxes that do not show the program could make the redraw look fast; the
    // result needs all 4 as well as the time.
    int shown = 0;
    for (CViewer* box : boxes)
        shown += box->GetEngine().IsShowingProgram() ? 1 : 0;
    const benchtiming::Timing t = benchtiming::Measure(kRounds, [] { RedrawProgramEngines(); });
    std::printf("%dx%d output mirrored into %d program boxes of 480x270: median %.2f ms, worst %.2f ms a frame "
                "(limit %.1f) %s\n",
                rect.width, rect.height, shown, t.median, t.worst, kMirrorLimitMs,
                benchverdict::AtMost(t.median, kMirrorLimitMs));
    for (CViewer* box : boxes)
        box->Destroy();
    Settle();
    return shown == 4 && t.median <= kMirrorLimitMs;
}

bool Benchmarks()
{
    // SetActiveTarget returns the previous log target, which then belongs to the caller, hence the
    // delete. Log messages go to stderr from here on.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!Setup()) {
        std::fprintf(stderr, "The output window was not made.\n");
        return false;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "viewers", wxPoint(0, 0), wxSize(1920, 700), wxBORDER_NONE);
    frame->Show();
    Settle();
    // Both results are taken before they are combined, so a miss in the first benchmark does not
    // skip the second.
    const bool notice = ChangeNotice(frame);
    const bool mirror = Mirroring(frame);
    frame->Destroy();
    Settle();
    TheOutputWindows().DestroyWindows();
    return notice && mirror;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&Benchmarks});
}
