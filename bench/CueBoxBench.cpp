// The cue properties box on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): a 12-page lyric cue selected into the box (copy, nine components, grid
// built; limit 30 ms), a tab switch with its grid built again (limit 10 ms), and a value
// committed in the grid until Apply is enabled and the grid redrawn (limit 5 ms); and the
// box opened on a six-stanza song, as a double click on the song's cue opens it: the first
// time after the box was made and prepared at start-up, to its first paint (limit 30 ms;
// the median of five fresh processes, as each has one first open), and again for another
// song until the window system has mapped the box (limit 8 ms: the box is kept and shown
// again), with the time to its first paint beside it.
#include "bench/BenchChild.h"
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"

#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "model/LyricItem.h"

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/propgrid/propgrid.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kShowLimitMs = 30.0;
constexpr double kTabLimitMs = 10.0;
constexpr double kCommitLimitMs = 5.0;
constexpr double kFirstOpenLimitMs = 30.0;
constexpr double kOpenLimitMs = 8.0;
constexpr int kRuns = 30;
constexpr int kFreshProcesses = 5;

// A song without pages, "Song <uid>" with the id "<prefix>-<uid>".
std::unique_ptr<CLyricItem> EmptySong(int32_t uid, const char* prefix)
{
    auto song = std::make_unique<CLyricItem>();
    song->UniqueNumber = uid;
    song->SongTitle = wxString::Format("Song %d", uid);
    song->SetTitle(song->SongTitle);
    song->SongID = wxString::Format("%s-%d", prefix, uid);
    song->Slides.RemoveAll();
    return song;
}

std::unique_ptr<CLyricItem> TwelvePageSong(int32_t uid)
{
    auto song = EmptySong(uid, "B");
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

// A song of six stanzas of four lines, laid out in pages as the library loads it.
std::unique_ptr<CLyricItem> SixStanzaSong(int32_t uid)
{
    auto song = EmptySong(uid, "S");
    song->Author = "Author One";
    song->Copyright = "Public Domain";
    for (int n = 1; n <= 6; ++n) {
        const uint8_t type = n == 2 ? SlideChorus : SlideVerse;
        wxString text;
        for (int line = 1; line <= 4; ++line)
            text += wxString::Format("Line %d of stanza %d of the song%s", line, n, line < 4 ? "\n" : "");
        CVerse10WithText stanza(n, type);
        stanza.Text = text;
        int position = 0;
        FindVerse10Position(song->Content, stanza, position);
        song->Content.insert(song->Content.begin() + position, stanza);
        CVerse page(type);
        page.Number = n;
        page.Text = text;
        song->Slides.Add(page);
    }
    song->Rebuild(true);
    return song;
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The times of one open, in ms from the call: loaded and shown (before the window system
// had the box), mapped (the window system tells the box it is on the screen, as a watcher
// of the screen sees it appear) and first painted.
struct OpenTimes {
    double loaded = 1e9;
    double mapped = 1e9;
    double painted = 1e9;
};

struct MapWatch {
    std::chrono::steady_clock::time_point start;
    double mapped = 1e9;
    static gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* watch = static_cast<MapWatch*>(data);
        if (watch->mapped == 1e9)
            watch->mapped = MsSince(watch->start);
        return FALSE;
    }
};

// Opens the song in the hidden box and waits for its first paint.
OpenTimes OpenToFirstPaint(wxFrame* frame, CCuePropertiesDialog2* box, CLyricItem* song)
{
    OpenTimes times;
    MapWatch map{std::chrono::steady_clock::now()};
    const gulong mapHandler = g_signal_connect(box->GetHandle(), "map-event", G_CALLBACK(&MapWatch::OnMapped), &map);
    box->ShowCue(frame, song, -1, PageCue, false, -1, ViewStandard, false, false);
    times.loaded = MsSince(map.start);
    benchmain::PaintWatch watch(box);
    while (!watch.Painted() && std::chrono::steady_clock::now() - map.start < std::chrono::seconds(5))
        wxTheApp->Yield(true);
    if (watch.Painted())
        times.painted = MsSince(map.start);
    times.mapped = map.mapped;
    g_signal_handler_disconnect(box->GetHandle(), mapHandler);
    box->CloseForDocument(nullptr, nullptr);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    return times;
}

// The main window and the box as the program has them once started: made hidden, then
// prepared.
struct OpenBench {
    wxFrame* frame = nullptr;
    CCuePropertiesDialog2* box = nullptr;
    std::vector<std::unique_ptr<CLyricItem>> songs;

    OpenBench()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "cue box open bench", wxDefaultPosition, wxSize(1200, 800));
        frame->Show();
        wxTheApp->Yield(true);
        box = new CCuePropertiesDialog2(frame);
        for (int i = 0; i < 16; ++i) songs.push_back(SixStanzaSong(100 + i));
        box->PrepareFirstOpen();
        wxTheApp->Yield(true);
    }
    ~OpenBench()
    {
        box->Destroy();
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    OpenBench(const OpenBench&) = delete;
    OpenBench& operator=(const OpenBench&) = delete;
};

// In a fresh process (this program started with --first-open): the first open only.
bool FirstOpenOnly()
{
    OpenBench bench;
    std::printf("first-open %.3f\n", OpenToFirstPaint(bench.frame, bench.box, bench.songs[0].get()).painted);
    return true;
}

bool OpenTimings()
{
    std::vector<double> firsts;
    for (int run = 0; run < kFreshProcesses; ++run) {
        const double ms = benchchild::FigureOfFreshProcess("--first-open", "first-open");
        if (ms < 0) {
            std::printf("A fresh process of the first open failed.\n");
            return false;
        }
        firsts.push_back(ms);
    }
    OpenBench bench;
    // The first open of this process, not timed: the repeated opens follow one.
    OpenToFirstPaint(bench.frame, bench.box, bench.songs[0].get());
    // Each open is timed alone: the closing after it is not part of the user's wait.
    std::vector<double> mapped, painted, loaded;
    for (size_t i = 1; i < bench.songs.size(); ++i) {
        const OpenTimes times = OpenToFirstPaint(bench.frame, bench.box, bench.songs[i].get());
        mapped.push_back(times.mapped);
        painted.push_back(times.painted);
        loaded.push_back(times.loaded);
    }
    bool ok = Report("Open a 6-stanza song, first after start", benchtiming::Summarize(firsts), kFirstOpenLimitMs);
    ok = Report("Open a 6-stanza song until the box is mapped", benchtiming::Summarize(mapped), kOpenLimitMs) && ok;
    // No limit of their own: where the repeated open's time goes, up to the box's first
    // frame drawn (the toolkit draws it at its next frame after the box is mapped).
    const benchtiming::Timing load = benchtiming::Summarize(loaded);
    const benchtiming::Timing paint = benchtiming::Summarize(painted);
    std::printf("%-44s median %7.2f ms  worst %7.2f ms\n", "  of which loaded and shown", load.median, load.worst);
    std::printf("%-44s median %7.2f ms  worst %7.2f ms\n", "  and to its first paint", paint.median, paint.worst);
    if (paint.worst == 1e9) {
        std::printf("The box was not painted within 5 s.\n");
        ok = false;
    }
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
    if (argc == 2 && std::strcmp(argv[1], "--first-open") == 0) {
        int toolkitArgc = 1;
        return benchmain::RunWindowBenchmarks(toolkitArgc, argv, {&FirstOpenOnly});
    }
    return benchmain::RunWindowBenchmarks(argc, argv, {&OpenTimings, &CueBoxTimings});
}
