// Times the Settings dialog on a real display (run under xvfb-run): the dialog with every
// page built and shown (limit 200 ms), and Apply when the song library stays the same
// (limit 20 ms). Prints the median and the worst run in milliseconds.
#include "bench/BenchTiming.h"
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/gui/SettingsDlg.h"
#include "base/Globals.h"
#include "bench/WindowBenchMain.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "testsupport/TestEnvironment.h"

#include <wx/filename.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Yield handles the waiting events and ProcessIdle runs the idle handlers. Idle work can raise new
// events, so the pair is repeated.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

using benchtiming::Measure;
using benchtiming::Timing;

// The median decides, and a median equal to the limit still passes. The worst run is printed but
// has no say in the result.
bool Report(const char* name, const Timing& timing, double limit)
{
    const bool ok = timing.median <= limit;
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  limit %5.0f ms  %s\n", name, timing.median, timing.worst,
                limit, benchverdict::Verdict(ok));
    return ok;
}

// Changes the live options and the global library path in place. The benchmarks below copy those
// options, so this has to run before them.
void PrepareProgram()
{
    PrepareSettingsFile();
    GetAppProfile().UseIniProfile();
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("settingsbench"));
    CAppOptions& live = GetAppOptions();
    live.MyCantaFolder = dir + "/";
    live.BiblesLibraryFolder = dir + "/Bibles/";
    wxFileName::Mkdir(live.BiblesLibraryFolder);
    SongLibraryPath = dir + "/Songs4.db";
    CreateSongLibraryFile(SongLibraryPath);
    // The schema upgrade takes no path, so the library object is pointed at the newly created file
    // first.
    TheSongLibrary().SongLibraryPath = SongLibraryPath;
    UpgradeSongLibrarySchema(false);
}

bool DialogBuiltAndShown()
{
    const Timing timing = Measure(9, [] {
        CAppOptions working(GetAppOptions());
        auto* dialog = new CSettingsDlg(nullptr, working);
        // Going through every page before Show makes the timed run cover all of them, not just the
        // page a user would see first.
        for (int page = 0; page < CSettingsDlg::PageCount; ++page)
            dialog->SetStartPage(page);
        dialog->Show();
        Pump();
        // Closing the dialog and the event passes after it are inside the timed run too, so each
        // run starts with the previous dialog dealt with.
        dialog->Destroy();
        Pump();
    });
    return Report("Settings dialog, every page built and shown", timing, 200);
}

// The dialog is opened once, outside the clock, and nothing edits its options between the 15
// calls, so the library path stays the same. The working copy must outlive the dialog, hence
// Destroy and Pump before returning.
bool ApplyWithoutLibraryChange()
{
    CAppOptions working(GetAppOptions());
    auto* dialog = new CSettingsDlg(nullptr, working);
    dialog->Show();
    Pump();
    const Timing timing = Measure(15, [dialog] { dialog->ApplyAll(); });
    dialog->Destroy();
    Pump();
    return Report("Apply, same song library", timing, 20);
}

} // namespace

int main(int argc, char** argv)
{
    // Wrapped to return true, because the list takes functions with a bool result and
    // PrepareProgram has none.
    return benchmain::RunWindowBenchmarks(argc, argv, {[] {
                                                           PrepareProgram();
                                                           return true;
                                                       },
                                                       &DialogBuiltAndShown, &ApplyWithoutLibraryChange});
}
