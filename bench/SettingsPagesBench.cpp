// Times the Script Pane, Screens, Files and Applications settings pages on a real display
// (run under xvfb-run): each page built and filled (limit 50 ms), the Files page over a
// dictionaries folder of 50 dictionaries (limit 30 ms), and the Screens page's Apply
// without the output windows' re-layout (limit 10 ms). Prints the median and the worst
// run in milliseconds.
#include "bench/BenchTiming.h"
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/gui/ControlScreenPage.h"
#include "app/gui/FilesPage.h"
#include "app/gui/OutsideAppsPage.h"
#include "app/gui/ScriptAppearancePage.h"
#include "bench/WindowBenchMain.h"
#include "output/MonitorConfig.h"
#include "testsupport/TestEnvironment.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Three rounds, because idle handlers can raise events that need another pass to be handled.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

using benchtiming::Measure;
using benchtiming::Timing;

// Passes when the median is at or below the limit; a single slow run shows up as the worst time
// without failing the page.
bool Report(const char* name, const Timing& timing, double limit)
{
    const bool ok = timing.median <= limit;
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  limit %5.0f ms  %s\n", name, timing.median, timing.worst,
                limit, benchverdict::Verdict(ok));
    return ok;
}

// Parent and owner window of every page measured here. It is null until Prepare has run, and the
// page benchmarks use it without a check.
wxFrame* g_frame = nullptr;

// Sets up what the page benchmarks share: the settings file, the dictionaries folder, the monitor
// list and the frame. It must come first in the list in main.
bool Prepare()
{
    PrepareSettingsFile();
    GetAppProfile().UseIniProfile();
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("pagesbench"));
    GetAppOptions().MyCantaFolder = dir + "/";
    const wxString dictionaries = dir + "/V4/Plugins/Dictionaries/";
    // The full flag also creates the parent folders on the way, none of which exist yet in the new
    // temporary folder.
    wxFileName::Mkdir(dictionaries, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const char* const stems[] = {"en_US", "en_GB", "es_ES", "es_MX", "de_DE", "fr_FR", "it_IT", "pt_BR", "pt_PT", "nl_NL"};
    for (int i = 0; i < 50; ++i) {
        // The first ten names are the bare stems and later ones add their number, so all 50
        // differ: 3 gives es_MX and 13 gives es_MX_13.
        const wxString stem = wxString(stems[i % 10]) + (i >= 10 ? wxString::Format("_%d", i) : wxString());
        // The unnamed file object is closed again at the end of the statement, which leaves an
        // empty file. Each dictionary is such a pair, .dic and .aff.
        wxFFile(dictionaries + stem + ".dic", "w");
        wxFFile(dictionaries + stem + ".aff", "w");
    }
    // Three monitors, so that every group of the Screens page is in use.
    CMonitorConfigHooks hooks;
    hooks.listDisplays = [] {
        std::vector<CDisplayDescription> displays(3);
        for (int i = 0; i < 3; ++i) {
            // The displays stand side by side: the second gets 1920, 0, 3840, 1080, and its third
            // number is where the next display begins. The work area equals the whole display.
            displays[size_t(i)].geometry = displays[size_t(i)].workArea = {i * 1920, 0, (i + 1) * 1920, 1080};
            displays[size_t(i)].primary = i == 0;
            displays[size_t(i)].name = wxString::Format("HDMI-%d", i + 1);
        }
        return displays;
    };
    TheMonitorConfig().SetHooks(hooks);
    // Refresh follows SetHooks so that the monitor list is read through the hook and not from the
    // real display.
    TheMonitorConfig().Refresh();
    g_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 700));
    g_frame->Show();
    Pump();
    return true;
}

// Times a page from its constructor to Destroy, with options, owner and size set before Init fills
// it. Page can be any class with these methods and a constructor taking the parent window. Events
// are handled only after the measurement.
template <class Page>
bool PageBuilt(const char* name, double limit)
{
    // One copy serves all nine runs, so whatever a page writes to its options stays away from the
    // live ones.
    CAppOptions working(GetAppOptions());
    const Timing timing = Measure(9, [&working] {
        auto* page = new Page(g_frame);
        page->SetOptions(&working);
        page->SetOwnerWindow(g_frame);
        page->SetSize(g_frame->GetClientSize());
        page->Init();
        page->Destroy();
    });
    Pump();
    return Report(name, timing, limit);
}

// The page is built and filled once, untimed; only the repeated OnApply calls count. The options
// copy is a local the page points to, so the page is destroyed before returning.
bool ScreensApply()
{
    CAppOptions working(GetAppOptions());
    auto* page = new CPagePrefsDisplay(g_frame);
    page->SetOptions(&working);
    page->SetOwnerWindow(g_frame);
    page->Init();
    const Timing timing = Measure(15, [page] { page->OnApply(); });
    page->Destroy();
    Pump();
    return Report("Screens Apply, no output windows", timing, 10);
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(
        argc, argv,
        {&Prepare, [] { return PageBuilt<CPagePrefsAppearance>("Script Pane page built", 50); },
         [] { return PageBuilt<CPagePrefsDisplay>("Screens page built", 50); },
         [] { return PageBuilt<CPagePrefsFiles>("Files page built, 50 dictionaries", 30); },
         [] { return PageBuilt<CPageSettingsPictures>("Applications page built", 50); }, &ScreensApply});
}
