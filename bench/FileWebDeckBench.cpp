// Times the file, web and element decks on a real display (run under xvfb-run): a
// folder of 5,000 files listed with its first screen painted; a filter change there; a
// selected 1080p picture made into the deck's cue; the element deck's availability
// refresh; a local page loaded to its document-complete with the history refilled. Each
// prints its median and worst run in milliseconds.
#include "bench/WindowBenchMain.h"
#include "controls/FileKinds.h"
#include "controls/MRUList.h"
#include "decks/gui/ElementPane.h"
#include "decks/gui/FileDeck.h"
#include "decks/gui/WebDeck.h"
#include "model/MediaItem.h"
#include "output/gui/WebLayer.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"
#include "testsupport/TestEnvironment.h"

#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double median = 0;
    double worst = 0;
};

// Handling one event can queue others or leave idle work, so events and idle handlers get three
// rounds. Yield(true) returns quietly when a yield is already running.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// Polls without sleeping, so the end of the work is noticed right after the yield that brought it.
// The condition is tested first, so one that already holds costs no yield. The deadline is checked
// between yields, and a slow handler can overrun it. A timed step that gives up still counts at
// about its limit, such as 3000 ms for a listing.
bool PumpUntil(const std::function<bool()>& done, int limitMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        wxTheApp->Yield(true);
    }
    return true;
}

// Only step is inside the timer; prepare puts the deck back into its starting state, and both get
// the run's index. At least one run is needed, as the sorted times are indexed. Seven runs take
// the fourth value; with an even count such as 50 it is the upper of the two middle ones.
Timing Measure(int runs, const std::function<void(int)>& prepare, const std::function<void(int)>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare(i);
        const auto start = Clock::now();
        step(i);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// The median alone decides, and a value equal to the limit passes; the worst run is only printed.
bool Report(const char* what, const Timing& timing, double limit)
{
    const bool ok = timing.median <= limit;
    std::printf("%-62s median %7.2f ms  worst %7.2f ms  (limit %.0f ms) %s\n", what, timing.median, timing.worst,
                limit, benchverdict::Verdict(ok));
    return ok;
}

// Both are filled by BenchFileDeck and used by the benchmarks after it. The profile services hand
// out the bare pointer, so the profile has to outlive the decks that ask for it.
wxString g_root;
std::unique_ptr<CProfileFile> g_profile;

bool BenchFileDeck()
{
    BuildFileFilters();
    // Without the PNG handler registered here the test picture below could not be saved.
    wxInitAllImageHandlers();
    g_root = wxString::FromUTF8(testsupport::MakeTempDir("filedeckbench"));
    g_profile = std::make_unique<CProfileFile>(g_root + "/settings.ini");
    const wxString folder = g_root + "/many";
    wxFileName::Mkdir(folder);
    const char* const kinds[] = {"jpg", "mp3", "txt", "mp4", "doc"};
    // The kinds take turns, which gives 1,000 files of each of the five extensions. Each file is
    // closed at the end of its pass.
    for (int i = 0; i < 5000; ++i) {
        wxFFile file(wxString::Format("%s/file %04d.%s", folder, i, kinds[i % 5]), "w");
        file.Write(wxString("x"));
    }
    // The picture lies in the root, not in the big folder, which keeps that one at exactly 5,000
    // files.
    const wxString picture = g_root + "/full-hd.png";
    wxImage big(1920, 1080);
    big.SetRGB(wxRect(0, 0, 1920, 1080), 30, 90, 160);
    big.SaveFile(picture, wxBITMAP_TYPE_PNG);
    // The settings and the profile service are in place before the pane is made, so they are there
    // for it from the start.
    g_profile->WriteProfileString(kFileDeckSection, "CurrentFolder", g_root);
    g_profile->WriteProfileInt(kFileDeckSection, "ViewMode", FileViewDetails);
    GetFileDeckServices().profile = [] { return g_profile.get(); };

    auto* frame = new wxFrame(nullptr, wxID_ANY, "files", wxPoint(0, 0), wxSize(420, 700));
    auto* pane = new CPaneBrowsel(frame, kFileDeckPaneId);
    frame->Show();
    Pump();
    CFileDeck* deck = pane->GetDeck();
    // Lets any listing begun by the new pane end before the first measurement.
    PumpUntil([&] { return !deck->IsListing(); }, 3000);
    bool ok = true;

    // The untimed part returns to the small root folder, so each timed run changes into the big
    // one anew.
    const Timing listing = Measure(
        7, [&](int) { deck->Populate(g_root, false, true); PumpUntil([&] { return !deck->IsListing(); }, 3000); Pump(); },
        [&](int) {
            // A listing can still be going on when Populate returns, so the step waits for it.
            // Update then paints at once, which brings the paint inside the timed part instead of
            // leaving it to a later event.
            deck->Populate(folder, false);
            PumpUntil([&] { return !deck->IsListing(); }, 3000);
            deck->GetList()->Update();
        });
    // Report stands to the left of the && so that it runs and prints even after an earlier
    // failure.
    ok = Report("folder of 5,000 files listed, first screen painted", listing, 100) && ok;

    // Even runs go from filter 0 to 4 and odd runs from 1 to 7, so every timed call is a real
    // change.
    const Timing filter = Measure(
        9, [&](int i) { deck->SetFilterKind(i % 2 ? 1 : 0); Pump(); },
        [&](int i) {
            deck->SetFilterKind(i % 2 ? 7 : 4);
            deck->GetList()->Update();
        });
    ok = Report("filter change over 5,000 files", filter, 30) && ok;

    // The picture's row can be looked up only once the root is listed again.
    deck->Populate(g_root, false);
    PumpUntil([&] { return !deck->IsListing(); }, 3000);
    const int row = deck->FindRow("full-hd.png");
    // Clearing the selection and passing that on to the deck before each run makes the timed call
    // start from no selected file.
    const Timing select = Measure(
        7, [&](int) { deck->SelectRow(-1); deck->OnListClick(); Pump(); },
        [&](int) { deck->OnFileSelected(row); });
    ok = Report("selected 1080p picture made the deck's cue", select, 40) && ok;

    // The toolkit deletes a destroyed frame later, from its event loop. Pumping lets that happen
    // before the services the deck uses are reset.
    frame->Destroy();
    Pump();
    GetFileDeckServices() = FileDeckServices();
    return ok;
}

// The two availability services answer at once with no disc and no capture device, so the time of
// probing real hardware stays out of the figure.
bool BenchElementAvailability()
{
    ElementDeckServices& services = GetElementDeckServices();
    services.profile = [] { return g_profile.get(); };
    services.availability.dvdInDrive = [] { return false; };
    services.availability.firstCaptureDevice = [] { return wxString(); };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "elements", wxPoint(0, 0), wxSize(300, 600));
    auto* pane = new CPaneElements(frame, kElementsPaneId);
    frame->Show();
    Pump();
    const Timing timing = Measure(50, [](int) {}, [&](int) { pane->RefreshAvailability(); });
    frame->Destroy();
    Pump();
    // The variable is a reference, so this resets the shared services themselves.
    services = ElementDeckServices();
    return Report("element deck availability refresh", timing, 1);
}

// Without a web engine the benchmark counts as passed, so such a machine does not fail the run.
bool BenchWebPage()
{
    if (!CWebView::IsBackendAvailable()) {
        std::printf("no web engine: the page benchmark is skipped\n");
        return true;
    }
    // The service's lambda holds a share of the history, which keeps it alive until the services
    // are reset at the end.
    auto history = std::make_shared<CMRUArray>();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "web", wxPoint(0, 0), wxSize(700, 600));
    auto* host = new wxWindow(frame, wxID_ANY, wxPoint(380, 0), wxSize(320, 240));
    WebDeckServices& services = GetWebDeckServices();
    services.profile = [] { return g_profile.get(); };
    services.history = [history] { return history.get(); };
    services.hasPreviewEngine = [] { return true; };
    // Firing a page shows it in the host window, which starts at x = 380, to the right of the 370
    // wide pane.
    services.fire = [host](CMainItem* item, wxWindow* deck) {
        auto* media = dynamic_cast<CMediaItem*>(item);
        ShowWebBrowser(host, wxRect(0, 0, 320, 240), deck, media->Foreground.Path, 320);
    };
    auto* pane = new CPaneWebDeck(frame, kWebDeckPaneId);
    pane->SetSize(0, 0, 370, 600);
    frame->Show();
    Pump();
    CPartWebDeck* deck = pane->GetDeck();
    // Six pages give one for the untimed first load and a fresh one for each of the five timed
    // runs, which use pages 1 to 5.
    std::vector<wxString> pages;
    for (int i = 0; i < 6; ++i) {
        const wxString path = wxString::Format("%s/page%d.html", g_root, i);
        wxFFile file(path, "w");
        file.Write(wxString::Format("<html><body><h1>Page %d</h1><p>Words of the page.</p></body></html>", i));
        pages.push_back(wxFileName::FileNameToURL(wxFileName(path)));
    }
    // The browser is made by the first load.
    deck->GetUrlCombo()->SetValue(pages[0]);
    deck->GoToUrl();
    PumpUntil([&] { return deck->GetHistoryList()->GetItemCount() >= 1; }, 10000);
    const Timing timing = Measure(
        5, [](int) { Pump(); },
        [&](int i) {
            // The load counts as finished when the history list has grown past this count, which
            // is why no run loads a page already listed.
            const int before = deck->GetHistoryList()->GetItemCount();
            deck->GetUrlCombo()->SetValue(pages[size_t(i + 1)]);
            deck->GoToUrl();
            PumpUntil([&] { return deck->GetHistoryList()->GetItemCount() > before; }, 5000);
        });
    frame->Destroy();
    Pump();
    services = WebDeckServices();
    return Report("local page to document complete, history refilled", timing, 200);
}

} // namespace

// BenchFileDeck has to come first: it makes the temporary folder and the profile the other two
// rely on.
int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchFileDeck, &BenchElementAvailability, &BenchWebPage});
}
