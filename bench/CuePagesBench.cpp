// The cue editor's command pages and bars on a real display (run under xvfb-run): the
// grid of a script-control cue built in a 2,000-cue script (limit 10 ms), a content bar's
// path combo filled from a 20-entry recent list (limit 3 ms) and the song groups list
// filled with 500 groups (limit 10 ms).
#include "bench/BenchSongLibrary.h"
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"

#include "controls/MRUList.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "library/SongGroups.h"
#include "library/SongTable.h"
#include "library/gui/SongGroupsList.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "platform/MessageBox.h"

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/log.h>

#include <cstdio>

namespace {

// Times three fills of editor controls: a command grid over a large script, a path combo over a
// recent list and a checkable list over a song library. Each case prepares its data first and
// times only the fill, repeated on the same control. The contexts and hooks refer to local objects
// by pointer or reference, so those objects must outlive their use, and the global hooks are reset
// once the combo has been timed.
constexpr double kCommandGridLimitMs = 10.0;
constexpr double kPathComboLimitMs = 3.0;
constexpr double kGroupsLimitMs = 10.0;
constexpr int kRuns = 30;

bool Report(const char* what, const benchtiming::Timing& t, double limit)
{
    // A median equal to the limit still passes, and the worst run has no say in the result.
    const bool ok = t.median <= limit;
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  limit %5.1f ms  %s\n", what, t.median, t.worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

bool PageTimings()
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
    MessageBoxTestMode::Enable(true);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue pages bench", wxDefaultPosition, wxSize(1000, 800));
    auto* placeholder = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(420, 700));
    frame->Show();
    bool ok = true;

    CMainScriptDoc script;
    for (int i = 0; i < 2000; ++i) {
        // The remainder is 0 for every third cue, beginning with the first, so 667 of the 2,000
        // are sound cues and the rest are images.
        auto cue = std::make_unique<CMediaItem>(i % 3 ? CueTypeImage : CueTypeSound);
        cue->UniqueNumber = i + 1;
        cue->Title = wxString::Format("Cue %d", i + 1);
        cue->CueNameType = 1;
        cue->Soundtrack.SourceType = kSourceFile;
        cue->Soundtrack.Path = wxString::Format("/media/sound%d.mp3", i);
        // The list is given a raw pointer, so release() stops the unique_ptr from deleting the cue
        // at the end of the pass.
        script.Cues.Add(cue.release());
    }
    script.RenumberCues();
    CLoopItem control(ControlScript);
    // The control cue is never added to the script; its Index alone places it, halfway through the
    // 2,000 cues.
    control.Index = 1000;
    CueEditContext context;
    context.copy = &control;
    context.scriptCues = &script.Cues;
    {
        CPropertiesScriptControlGridBuilder builder;
        int fromScript = ContentSourceScript;   // the target lists are the script's
        builder.Create(placeholder, &context, &fromScript);
        // Done once before the timing, so the samples cover only the repeated Build().
        builder.BuildItems();
        ok = Report("Script Control grid in a 2,000-cue script",
                    benchtiming::Measure(kRuns, [&] { builder.Build(); }), kCommandGridLimitMs) && ok;
    }

    // Counting down makes track 01 the last one added; it is also the path that the image cue's
    // soundtrack uses below.
    CMRUArray recent;
    for (int i = 20; i > 0; --i)
        recent.AddItem(wxString::Format("/media/sounds/track %02d.mp3", i), MRU_SOURCE_FILE, false);
    // The hook keeps a reference to the local list, so it must not stay installed after this
    // function returns.
    GetContentBarHooks().recentList = [&recent](int) { return &recent; };
    CMediaItem image(CueTypeImage);
    image.Soundtrack.SourceType = kSourceFile;
    image.Soundtrack.Path = "/media/sounds/track 01.mp3";
    CueEditContext barContext;
    barContext.copy = &image;
    auto* bar = new CContentToolBarST(frame, &barContext, 0);
    ok = Report("Path combo from a 20-entry recent list", benchtiming::Measure(kRuns, [&] { bar->FillPathList(); }),
                kPathComboLimitMs) && ok;
    // Drops the hook while the list it refers to still exists.
    GetContentBarHooks() = ContentBarHooks{};

    {
        CScratchSongLibrary library("cuepagesbench");
        // A library that can't be opened counts as a failure, so the case can't be skipped
        // unnoticed.
        if (!library.IsReady()) {
            std::printf("The scratch song library did not open.\n");
            ok = false;
        } else {
            // Groups go in from 499 down to 000, so a list that merely kept the order of insertion
            // would fail the check of its first row.
            for (int i = 0; i < 500; ++i)
                AddSongGroup(wxString::Format("Group %03d", 499 - i));
            auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 400),
                                        wxLC_REPORT | wxLC_NO_HEADER);
            // Report mode needs a column to show rows at all, even with the header hidden.
            list->InsertColumn(0, wxString());
            list->EnableCheckBoxes(true);
            ok = Report("Song groups list with 500 groups", benchtiming::Measure(kRuns, [&] { FillSongGroupsList(list); }),
                        kGroupsLimitMs) && ok;
            std::vector<SongGroupRow> rows;
            // Clearing inside the sample starts each read from an empty vector, while the capacity
            // gained in the first run is kept.
            const benchtiming::Timing read = benchtiming::Measure(kRuns, [&] { rows.clear(); ReadSongGroups(rows); });
            std::printf("%-52s median %7.2f ms  worst %7.2f ms\n", "  of which the query", read.median, read.worst);
            // After all the runs the list must hold 500 rows: a fill that appended instead of
            // replacing would leave 15,000 after 30 runs. The first row shows whether the names
            // were sorted.
            if (list->GetItemCount() != 500 || list->GetItemText(0) != "Group 000") {
                std::printf("The list holds %d rows.\n", list->GetItemCount());
                ok = false;
            }
        }
    }
    frame->Destroy();
    // Lets the deferred deletion of the frame and its children go ahead while the cues and
    // contexts they were given still exist.
    wxTheApp->Yield(true);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&PageTimings});
}
