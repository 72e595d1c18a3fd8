// Times the application's services on a real display (run under xvfb-run): 10,000 steps
// of the status progress on a main window's status-bar gauge against the same loop
// without progress; a function key turned into its posted command; and the gathering of
// a reconcile run over a 2,000-cue script with 500 lyric cues. Each prints its median
// and worst run in milliseconds.
#include "bench/BenchTiming.h"
#include "app/AppCommands.h"
#include "app/SongSync.h"
#include "app/gui/AppServicesGui.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "bench/WindowBenchMain.h"
#include "testsupport/TestEnvironment.h"

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchtiming::Measure;
using benchtiming::Timing;

// Only the median decides the result. The worst run is printed for the reader and cannot fail the
// benchmark, and a median equal to the limit still passes.
bool Report(const char* what, double median, double worst, double limit)
{
    const bool ok = median <= limit;
    std::printf("%-62s median %8.4f ms  worst %8.4f ms  (limit %.2f ms) %s\n", what, median, worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

// Volatile, so the compiler must keep each store and cannot drop the loop in Work as having no
// effect.
volatile long g_sink = 0;

void Work(int i)
{
    // A little work per step, as a loading loop does between its steps.
    long value = i;
    for (int k = 0; k < 50; ++k)
        value = value * 31 + k;
    g_sink = g_sink + value;
}

bool BenchStatusProgress()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 400));
    frame->CreateStatusBar(2);
    frame->Show();
    // Lets the pending show and layout events run before the first timed loop, so that their cost
    // stays out of the figures.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    // The status bar is looked up through the frame at each call, so the view must not be asked
    // for it once the frame is destroyed. Id 1001 maps to 1 and any other id to -1.
    CStatusBarProgressView view([frame] { return frame->GetStatusBar(); }, [](int id) { return id == 1001 ? 1 : -1; });
    CStatusProgressCounter counter;
    // The counter gets a pointer to a local. The view is declared before the counter and so
    // outlives it.
    counter.SetViewSource([&view] { return &view; });
    constexpr int kSteps = 10000;
    const Timing plain = Measure(7, [] {
        for (int i = 0; i < kSteps; ++i)
            Work(i);
    });
    // Begin and End are inside the timed part, so the figure covers a whole progress run. The last
    // step, 9,999, equals the upper bound given to Begin.
    const Timing progress = Measure(7, [&] {
        counter.BeginStatusProgress(0, kSteps - 1, "Load cues");
        for (int i = 0; i < kSteps; ++i) {
            Work(i);
            counter.StepStatusProgress(i, true);
        }
        counter.EndStatusProgress(true);
    });
    frame->Destroy();
    // Subtracting the plain loop leaves the cost of the progress alone: medians of 12 ms and 4 ms
    // would report 8 ms. The worst figure is the difference of the two worst runs, which need not
    // be the same run of each loop, so noise can even make it negative.
    return Report("10,000 status progress steps (added to the loop)", progress.median - plain.median,
                  progress.worst - plain.worst, 30.0);
}

bool BenchFunctionKey()
{
    CFunctionKeyTranslator translator;
    long posted = 0;
    const std::function<void(int)> post = [&posted](int id) { posted += id; };
    KeyInput key;
    key.keyCode = WXK_F9;
    constexpr int kKeys = 10000;
    const Timing timing = Measure(7, [&] {
        for (int i = 0; i < kKeys; ++i) {
            int command = 0;
            // The clock is read anew for each key, so that read is part of the time per key. The
            // command is used only when the result is Posted.
            if (translator.Translate(key, 5, 3, 500, Clock::now(), command) == CFunctionKeyTranslator::Result::Posted)
                post(command);
        }
    });
    // The limit holds per key: 0.1 ms each allows a run of 10,000 keys 1,000 ms.
    return Report("a function key to its posted command (per key)", timing.median / kKeys, timing.worst / kKeys, 0.1);
}

// Keeps a reference to the caller's cues, so the vector must outlive the holder. Only the
// gathering does work; the comparison and update do nothing.
class ScriptHolder : public ILyricCueHolder {
public:
    explicit ScriptHolder(std::vector<std::unique_ptr<CMainItem>>& cues) : m_cues(cues) {}
    int CompareLyricCuesWithLibrary(const CLyricItem*) override { return 0; }
    void UpdateLyricCues(const CLyricItem*, IUpdateLyricDialog&, const wxString&) override {}
    void AddLyricCuesToReconcile(IReconcileData& data) override
    {
        // AddCue casts what it gets to CLyricItem without a check, so this test must let through
        // lyric cues only.
        for (const auto& cue : m_cues)
            if (cue->GetCueType() == 5)
                data.AddCue(cue.get(), OWNER_SCRIPT);
    }

private:
    std::vector<std::unique_ptr<CMainItem>>& m_cues;
};

// Groups the collected cues by song, as the reconcile data does.
class GroupingData : public IReconcileData {
public:
    void AddCue(CMainItem* cue, int) override
    {
        const auto* lyric = static_cast<const CLyricItem*>(cue);
        // The separator keeps title and ID apart: without it, "Song 1" with "23" and "Song 12"
        // with "3" would give the same key.
        const wxString key = lyric->SongTitle + "\x01" + lyric->SongID;
        // A linear search, cheap here because the script below yields only 30 different songs.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (it == groups.end())
            groups.push_back({key, 1});
        else
            ++it->second;
    }
    void ResolveGroups() override {}
    void MarkScriptSongs(const std::vector<CMainItem*>&) override {}
    bool HasDifferences(int) const override { return false; }
    std::vector<std::pair<wxString, int>> groups;
};

bool BenchReconcileGathering()
{
    std::vector<std::unique_ptr<CMainItem>> cues;
    for (int i = 0; i < 2000; ++i) {
        // Every fourth of the 2,000 cues is a lyric cue, which makes 500. For these, i % 120 takes
        // the 30 values 0, 4 to 116, so each song comes up 16 or 17 times and the grouping meets
        // many duplicates.
        if (i % 4 == 0) {
            auto song = std::make_unique<CLyricItem>();
            song->SongTitle = wxString::Format("Song %d", i % 120);
            song->SongID = wxString::Format("%d", 1000 + i % 120);
            cues.push_back(std::move(song));
        } else {
            cues.push_back(std::make_unique<CTextItem>());
        }
    }
    ScriptHolder script(cues);
    CSongSynchronizer sync;
    CSongSyncParts parts;
    parts.isLibraryOpen = [] { return true; };
    parts.synchronizeOption = [] { return SYNCHRONIZE_ASK; };
    parts.scriptView = [&script] { return &script; };
    // Each call makes new, empty data, so groups from one run do not add to the next.
    parts.makeReconcileData = [] { return std::make_unique<GroupingData>(); };
    // Returns at once, so no run waits for a user.
    parts.runReconcileDialog = [](IReconcileData&, int) {};
    sync.SetParts(std::move(parts));
    const Timing timing = Measure(9, [&] { sync.ReconcileSongs({}, true); });
    return Report("reconcile gathering, 2,000 cues with 500 lyric cues", timing.median, timing.worst, 20.0);
}

} // namespace

int main(int argc, char** argv)
{
    // The status benchmark uses wxTheApp and a real frame, so it needs a running wxWidgets
    // application and is handed to the runner instead of being called here.
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchStatusProgress, &BenchFunctionKey, &BenchReconcileGathering});
}
