// The cue properties box on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): a 12-page lyric cue selected into the box (copy, nine components, grid
// built; limit 30 ms), a tab switch with its grid built again (limit 10 ms), and a value
// committed in the grid until Apply is enabled and the grid redrawn (limit 5 ms).
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"

#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "model/LyricItem.h"

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/propgrid/propgrid.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double kShowLimitMs = 30.0;
constexpr double kTabLimitMs = 10.0;
constexpr double kCommitLimitMs = 5.0;
constexpr int kRuns = 30;

std::unique_ptr<CLyricItem> TwelvePageSong(int32_t uid)
{
    auto song = std::make_unique<CLyricItem>();
    song->UniqueNumber = uid;
    song->SongTitle = wxString::Format("Song %d", uid);
    song->SetTitle(song->SongTitle);
    song->SongID = wxString::Format("B-%d", uid);
    song->Slides.RemoveAll();
    for (int i = 0; i < 12; ++i) {
        CVerse page(SlideVerse);
        page.Number = i + 1;
        page.Text = wxString::Format("Line %d of the verse\nand its second line", i + 1);
        song->Slides.Add(page);
    }
    return song;
}

bool Report(const char* what, const benchtiming::Timing& t, double limit)
{
    const bool ok = t.median <= limit;
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  limit %5.1f ms  %s\n", what, t.median, t.worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

bool CueBoxTimings()
{
    // Toolkit messages go to the terminal, not to a log window at exit.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue box bench", wxDefaultPosition, wxSize(1200, 800));
    frame->Show();
    auto* box = new CCuePropertiesDialog2(frame);
    auto first = TwelvePageSong(1);
    auto second = TwelvePageSong(2);
    bool useFirst = false;
    const benchtiming::Timing show = benchtiming::Measure(kRuns, [&] {
        useFirst = !useFirst;
        box->ShowCue(frame, useFirst ? first.get() : second.get(), -1, PageCue, false, -1, ViewStandard, false, false);
    });
    wxTheApp->Yield(true);

    int page = PageCue;
    const benchtiming::Timing tab = benchtiming::Measure(kRuns, [&] {
        page = page == PageCue ? PageForeground : PageCue;
        box->SelectPage(page);
        wxTheApp->ProcessPendingEvents();
    });
    box->SelectPage(PageCue);
    wxTheApp->ProcessPendingEvents();

    wxPropertyGrid* grid = nullptr;
    for (const auto& component : box->GetComponents())
        if (component->Kind() == ComponentCue && component->GetBuilder())
            grid = component->GetBuilder()->GetGrid();
    wxPGProperty* skip = nullptr;
    for (wxPropertyGridIterator it = grid ? grid->GetIterator() : wxPropertyGridIterator(); grid && !it.AtEnd(); ++it)
        if (CCuePropertiesGridBuilder::GetItemId(*it) == kCueItemSkip)
            skip = *it;
    bool on = false;
    const benchtiming::Timing commit = benchtiming::Measure(kRuns, [&] {
        on = !on;
        if (skip)
            grid->ChangePropertyValue(skip, wxVariant(on));
        grid->Update();
    });
    const bool applied = box->FindWindow(kBoxApply) && box->FindWindow(kBoxApply)->IsEnabled();

    bool ok = Report("Select a 12-page lyric cue into the box", show, kShowLimitMs);
    ok = Report("Switch tabs, grid built again", tab, kTabLimitMs) && ok;
    ok = Report("Commit a grid value, Apply enabled, redrawn", commit, kCommitLimitMs) && ok;
    if (!skip || !applied) {
        std::printf("The Skip item was not found or did not enable Apply.\n");
        ok = false;
    }
    box->Destroy();
    frame->Destroy();
    wxTheApp->Yield(true);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&CueBoxTimings});
}
