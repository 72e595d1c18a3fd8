// A deck's Thumbnails view on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): a deck window holding 200 text cues is switched from List view to
// Thumbnails view, which draws every row's 96 x 96 picture (the cue's page with the grey
// frame) and shows them. Each run starts without the pictures the cues keep, so every
// page is drawn again; the time runs until the list has painted. Limit: 400 ms median.
#include "WindowBenchMain.h"

#include "BenchTiming.h"

#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "model/TextItem.h"

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCues = 200;
constexpr double kLimitMs = 400;

void Pump()
{
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

bool ThumbnailsView()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "deck", wxPoint(0, 0), wxSize(1000, 800));
    auto* deck = new CCueEngineWnd(frame, wxID_ANY, CueListDeck, 100, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU,
                                   kCueDeckSourceId);
    frame->Show();
    Pump();

    std::vector<std::unique_ptr<CMainItem>> cues;
    for (int i = 0; i < kCues; ++i) {
        auto cue = std::make_unique<CTextItem>();
        cue->Foreground.SourceType = kSourceEmbeddedText;
        cue->Slides.RemoveAll();
        CVerse page(SlideText);
        page.Text = wxString::Format("Page of cue %d\nThe second line of its text", i);
        cue->Slides.Add(page);
        cue->Title = wxString::Format("Cue %d", i);
        cues.push_back(std::move(cue));
    }
    CCueEngine& engine = deck->Engine();
    engine.InsertItems(std::move(cues), 0, 0);
    Pump();

    auto freePictures = [&engine] {
        for (int row = 0; row < engine.Rows().GetCount(); ++row)
            if (auto* text = dynamic_cast<CTextItem*>(engine.Rows().GetItem(row)))
                text->FreeThumbnails();
    };
    // The first switch warms the fonts and the renderer.
    engine.SetThumbnailView();
    deck->List().Update();
    bool ok = deck->List().GetThumbnailImages()->GetImageCount() == kCues;

    std::vector<double> runs;
    benchtiming::Measure(7, [&] {
        engine.SetListView();
        freePictures();
        Pump();
        const auto start = std::chrono::steady_clock::now();
        engine.SetThumbnailView();
        deck->List().Update();
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    ok = ok && deck->List().GetThumbnailImages()->GetImageCount() == kCues;
    std::printf("deck Thumbnails view of %d text cues (96 x 96 pictures drawn, framed, painted): "
                "median %.1f ms, worst %.1f ms (limit %.0f ms)%s %s\n",
                kCues, median, runs.back(), kLimitMs, ok ? "" : " -- pictures missing",
                benchverdict::AtMost(median, kLimitMs));
    frame->Destroy();
    Pump();
    return ok && median <= kLimitMs;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {ThumbnailsView});
}
