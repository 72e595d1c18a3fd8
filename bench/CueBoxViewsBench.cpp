// The cue properties box's views on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): the next page in the preview page (edit stored, page set, preview
// composed; limit 16 ms), the play-order tree of a 200-page song filled (limit 10 ms), a
// stanza dropped below the last node until tree and preview are refreshed (limit 20 ms),
// and a view-mode change with its full refresh (limit 30 ms).
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"

#include "controls/gui/PlayOrderTreeCtrl.h"
#include "cueeditor/box/gui/CueBoxViews.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "model/LyricItem.h"
#include "output/tests/PreviewEditFixtures.h"

#include <wx/frame.h>
#include <wx/log.h>

#include <cstdio>
#include <memory>

namespace {

// Drives one cue properties box through four user actions and passes only if the median of each
// stays within its limit. The cases share state and depend on their order: page turning runs on a
// short text cue, then the same box is closed and shown again on a 200-page song, whose tree and
// working copy serve the other three. Pointers to the box's views are fetched after the box has
// been shown and its events have been handled.
constexpr double kNextPageLimitMs = 16.0;
constexpr double kTreeLimitMs = 10.0;
constexpr double kDropLimitMs = 20.0;
constexpr double kViewModeLimitMs = 30.0;
constexpr int kRuns = 30;

// 200 pages: 50 stanzas of four pages each.
std::unique_ptr<CLyricItem> LongSong()
{
    auto song = std::make_unique<CLyricItem>();
    song->UniqueNumber = 1;
    song->SongTitle = "Long song";
    song->SetTitle(song->SongTitle);
    // The page count of 200 tested after the drops holds only if no other page is in the song
    // before the loop.
    song->Slides.RemoveAll();
    for (int stanza = 0; stanza < 50; ++stanza)
        for (int part = 1; part <= 4; ++part) {
            CVerse page(SlideVerse);
            // Four pages in a row share a Number and Sub tells them apart: the sixth page added
            // gets Number 2 and Sub 2.
            page.Number = stanza + 1;
            page.Sub = part;
            page.Text = editfixtures::Rtf(wxString::Format("Stanza %d, part %d", stanza + 1, part));
            song->Slides.Add(page);
        }
    return song;
}

bool Report(const char* what, const benchtiming::Timing& t, double limit)
{
    // The median alone decides, and one equal to the limit passes; a slow worst run is printed but
    // fails nothing.
    const bool ok = t.median <= limit;
    std::printf("%-50s median %7.2f ms  worst %7.2f ms  limit %5.1f ms  %s\n", what, t.median, t.worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

bool CueBoxViewsTimings()
{
    // SetActiveTarget() hands back the previous target, which the caller must delete. Logging to
    // stderr keeps wx from showing messages in a dialog that would wait for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue box views bench", wxDefaultPosition, wxSize(1200, 800));
    frame->Show();
    auto* box = new CCuePropertiesDialog2(frame);

    auto text = editfixtures::TextCue({"one", "two", "three", "four", "five", "six"});
    box->ShowCue(frame, text.get(), 0, PageForeground, false, -1, ViewStandard, false, false);
    // Handles the events that showing the box raised, so that the first sample isn't charged for
    // them.
    wxTheApp->Yield(true);
    CPropertiesPreview* page = box->GetViews()->GetPreviewPage();
    bool forward = true;
    const benchtiming::Timing next = benchtiming::Measure(kRuns, [&] {
        CMainItem* copy = box->GetCopy();
        // The direction turns round only at the ends, so each press has a page to go to. With six
        // pages it runs forward from 0 to 5, back to 0, and so on.
        if (copy->CurrentPage >= copy->GetPageCount() - 1)
            forward = false;
        else if (copy->CurrentPage <= 0)
            forward = true;
        page->OnPageButton(forward ? kPreviewNextPage : kPreviewPreviousPage);
        // Runs the handlers queued by the press inside the sample, so that deferred work is
        // counted too.
        wxTheApp->ProcessPendingEvents();
    });

    auto song = LongSong();
    box->CloseBox(true);
    box->ShowCue(frame, song.get(), 0, PageForeground, false, -1, ViewStandard, false, false);
    wxTheApp->Yield(true);
    CCueBoxViews* views = box->GetViews();
    const benchtiming::Timing tree = benchtiming::Measure(kRuns, [&] { views->FillTree(); });

    CPlayOrderTreeCtrl* control = views->GetTree();
    const benchtiming::Timing drop = benchtiming::Measure(kRuns, [&] {
        wxCommandEvent moved(EVT_PLAYORDER_MOVE, control->GetId());
        moved.SetEventObject(control);
        moved.SetInt(0);
        moved.SetExtraLong(-1);
        moved.SetString("end");
        // ProcessEvent() calls the parent's handler at once, without a real mouse drag, so the
        // move itself falls inside the sample; what it queues is run by the next call.
        control->GetParent()->GetEventHandler()->ProcessEvent(moved);
        wxTheApp->ProcessPendingEvents();
    });
    // A drop may reorder pages but not lose them, so a fast run that drops some still fails.
    const bool moved = box->GetCopy()->GetPageCount() == 200;

    int mode = ViewStandard;
    const benchtiming::Timing view = benchtiming::Measure(kRuns, [&] {
        // Starts from the mode given to ShowCue(), so that the first run, like the later ones, is
        // a real change of mode.
        mode = mode == ViewStandard ? ViewAdvanced : ViewStandard;
        box->SetViewMode(mode);
        wxTheApp->ProcessPendingEvents();
    });

    bool ok = Report("Next page in the preview page", next, kNextPageLimitMs);
    // Report() stands left of && so that its line is printed even when an earlier case has failed.
    ok = Report("Play-order tree of a 200-page song filled", tree, kTreeLimitMs) && ok;
    ok = Report("Stanza dropped at the end, tree and preview refreshed", drop, kDropLimitMs) && ok;
    ok = Report("View mode changed with a full refresh", view, kViewModeLimitMs) && ok;
    if (!moved) {
        std::printf("The dropped stanza lost pages.\n");
        ok = false;
    }
    box->CloseBox(true);
    box->Destroy();
    frame->Destroy();
    // Destroy() on a top-level window defers the deletion, so the event loop gets a turn here
    // while the cues are still alive.
    wxTheApp->Yield(true);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&CueBoxViewsTimings});
}
