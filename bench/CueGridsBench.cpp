// The cue editor's grids on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): the Foreground grid of a Bible cue built with every Format item
// (limit 8 ms), "Font Size" committed in the box on a twelve-stanza song's copy and the
// copy repaginated on a 16:9 page (limit 20 ms), and the Background grid of a video cue
// built (limit 5 ms).
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"

#include "editor/TextControl.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/FGGridBuilder.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"

#include <wx/frame.h>
#include <wx/log.h>

#include <cstdio>
#include <memory>

namespace {

// Times two property grids built directly by their builders, then a font size change made through
// a complete properties box. The repagination is afterwards timed alone on a second copy of the
// song, which shows its share of the change; that figure has no limit and can't fail the run.
// Fixed output and monitor sizes are installed before the first grid is created, and the monitor
// source is removed only after the windows have been destroyed.
constexpr double kForegroundLimitMs = 8.0;
constexpr double kFontSizeLimitMs = 20.0;
constexpr double kBackgroundLimitMs = 5.0;
constexpr int kRuns = 30;

bool Report(const char* what, const benchtiming::Timing& t, double limit)
{
    // Only the median is held against the limit, with equality passing; the worst run is there to
    // be read.
    const bool ok = t.median <= limit;
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  limit %5.1f ms  %s\n", what, t.median, t.worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

std::unique_ptr<CLyricItem> TwelveStanzaSong()
{
    auto song = std::make_unique<CLyricItem>();
    song->UniqueNumber = 7;
    song->SongTitle = "Bench song";
    song->SetTitle(song->SongTitle);
    song->CurrentPage = -1;
    song->Slides.RemoveAll();
    for (int i = 0; i < 12; ++i) {
        // Each stanza is one slide of four lines, so the song starts with 48 lines of text.
        CVerse page(SlideVerse);
        page.Number = i + 1;
        page.Text = wxString::Format("Stanza %d, its first line\nits second line is longer than the first\n"
                                     "a third line\nand the last line of stanza %d",
                                     i + 1, i + 1);
        song->Slides.Add(page);
    }
    return song;
}

template <class Builder>
benchtiming::Timing TimeBuild(wxWindow* placeholder, CMainItem& cue, std::unique_ptr<Builder> builder,
                              std::size_t& items)
{
    // The context points at the caller's cue rather than at a copy, so the grid is built from that
    // very object.
    CueEditContext context;
    context.copy = &cue;
    builder->Create(placeholder, &context, nullptr);
    builder->BuildCategories();
    // Create() and BuildCategories() run once, outside the timing. Build() is then repeated on the
    // same builder, so it has to cope with a grid that an earlier run has filled.
    const benchtiming::Timing t = benchtiming::Measure(kRuns, [&] { builder->Build(); });
    items = builder->GetGrid()->GetRoot()->GetChildCount();
    // Adds the direct children of each category to those of the root; a slot without a category is
    // passed over. A root with 3 children whose categories hold 5, 4 and 6 gives 18.
    for (int slot = 0; slot < CCuePropertiesGridBuilder::SlotCount; ++slot)
        if (builder->GetCategory(slot))
            items += builder->GetCategory(slot)->GetChildCount();
    return t;
}

bool GridTimings()
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // A fixed 16:9 size keeps the measured layout independent of the display the run happens to
    // use.
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
    SetMarginMonitorSource([](int, int& w, int& h) { w = 1920; h = 1080; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue grids bench", wxDefaultPosition, wxSize(1200, 800));
    auto* placeholder = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(420, 700));
    frame->Show();
    bool ok = true;

    CBibleItem bible;
    bible.CurrentPage = -1;
    std::size_t items = 0;
    const benchtiming::Timing fg =
        TimeBuild(placeholder, bible, std::make_unique<CPropertiesFGGridBuilder>(), items);
    ok = Report("Foreground grid of a Bible cue, every Format item", fg, kForegroundLimitMs) && ok;

    CMediaItem video(CueTypeVideo);
    video.Foreground.SourceType = kSourceFile;
    video.Foreground.MediaTypeFlags = 8;
    video.Foreground.Duration = 60000;
    video.Background.SourceType = kSourceFile;
    video.Background.MediaTypeFlags = 8;
    video.Background.Duration = 60000;
    const benchtiming::Timing bg = TimeBuild(
        placeholder, video, std::make_unique<CPropertiesBGGridBuilder>(int(CPropertiesBGGridBuilder::ModeBackground)),
        items);
    ok = Report("Background grid of a video cue", bg, kBackgroundLimitMs) && ok;

    auto* box = new CCuePropertiesDialog2(frame);
    auto song = TwelveStanzaSong();
    box->ShowCue(frame, song.get(), -1, PageForeground, false, -1, ViewStandard, false, false);
    wxTheApp->Yield(true);
    // Stays null if no Foreground component has a builder; the search below then finds nothing and
    // the run fails.
    wxPropertyGrid* grid = nullptr;
    for (const auto& component : box->GetComponents())
        if (component->Kind() == ComponentForeground && component->GetBuilder())
            grid = component->GetBuilder()->GetGrid();
    wxPGProperty* size = nullptr;
    // Testing grid first keeps AtEnd() from being called on the empty iterator used when there is
    // no grid. The loop doesn't stop at a match, so the last matching item would win.
    for (wxPropertyGridIterator it = grid ? grid->GetIterator(wxPG_ITERATE_ALL) : wxPropertyGridIterator();
         grid && !it.AtEnd(); ++it)
        if (CCuePropertiesGridBuilder::GetItemId(*it) == kFGFontSize)
            size = *it;
    bool big = false;
    const benchtiming::Timing commit = benchtiming::Measure(kRuns, [&] {
        // Switches between 40 and 36, starting with 40, so that two runs in a row never commit the
        // same value.
        big = !big;
        // ChangePropertyValue() acts like an edit by the user, with validation and the change
        // event, whereas setting the value directly would not notify the box.
        if (size)
            grid->ChangePropertyValue(size, wxVariant(wxString(big ? "40" : "36")));
    });
    ok = Report("Font Size committed, a 12-stanza song repaginated", commit, kFontSizeLimitMs) && ok;
    // Without the item the timed callback does nothing and would pass with a time near zero, so
    // its absence has to fail the run.
    if (!size) {
        std::printf("The Font Size item was not found.\n");
        ok = false;
    }
    // The share of the paginator in it.
    auto copy = TwelveStanzaSong();
    const benchtiming::Timing paginate = benchtiming::Measure(kRuns, [&] {
        big = !big;
        // Heights are in twentieths of a point: 800 is 40 points and 720 is 36, the same two sizes
        // that the box was given.
        copy->TextData.cf.yHeight = big ? 800 : 720;
        RepaginateTextCue(*copy, 2);
    });
    std::printf("%-52s median %7.2f ms  worst %7.2f ms\n", "  of which the repagination", paginate.median,
                paginate.worst);
    box->Destroy();
    frame->Destroy();
    wxTheApp->Yield(true);
    // Comes after the yield, so that the windows have had their turn to go before the source is
    // removed.
    SetMarginMonitorSource(nullptr);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&GridTimings});
}
