// Times the song download browser and the Planning Center Online settings on a real
// display (run under xvfb-run): the download dialog until its first local page is loaded
// (limit 500 ms), as the user's road opens it: the engine's view started when the song
// finder's source menu opens, the service picked half a second later and its token
// request answered in 700 ms; for comparison, started 3 s ahead, with a slower pick, at
// the token request alone and with nothing started ahead; and the settings
// grid of an organisation with 200 service types built (limit 50 ms). Prints the median
// and the worst run in milliseconds.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "online/OAuthClient.h"
#include "online/SecretStore.h"
#include "online/gui/HTMLDialog.h"
#include "online/gui/PCOSettingsDialog.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"
#include "testsupport/TestEnvironment.h"

#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

using benchtiming::Measure;
using benchtiming::Timing;

bool Report(const char* name, const Timing& timing, double limit)
{
    const bool ok = timing.median <= limit;
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  limit %5.0f ms  %s\n", name, timing.median, timing.worst,
                limit, benchverdict::Verdict(ok));
    return ok;
}

std::string g_dir;
std::unique_ptr<CProfileFile> g_profile;

bool Prepare()
{
    g_dir = testsupport::MakeTempDir("songdownloadbench");
    g_profile = std::make_unique<CProfileFile>(wxString::FromUTF8(g_dir + "/Cantivo.ini"));
    SetOnlineServicesProfile(g_profile.get(), nullptr);
    SetSecretStore(std::make_unique<CFileSecretStore>(wxString::FromUTF8(g_dir + "/secrets")));
    SetSongDownloadFolderOverride(wxString::FromUTF8(g_dir));
    std::ofstream(g_dir + "/page.html") << "<!DOCTYPE html><html><head><title>Songs</title></head><body>"
                                          "<form><input name='q'></form></body></html>";
    return true;
}

void PumpFor(int milliseconds)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
}

// The dialog made and shown until its page is loaded and the browser takes input; false
// when the page did not load within 5 s.
bool OpenDialogToFirstPage()
{
    const wxString page = "file://" + wxString::FromUTF8(g_dir) + "/page.html";
    auto* dialog = new CSongDownloaderDlg({page, wxString(), wxString()}, nullptr);
    dialog->Show();
    const wxLongLong end = wxGetLocalTimeMillis() + 5000;
    while (!dialog->GetBrowserWindow()->IsEnabled() && wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    const bool loaded = dialog->GetBrowserWindow()->IsEnabled();
    dialog->Destroy();
    wxTheApp->Yield(true);
    return loaded;
}

// Median and worst of runs timed after an untimed preparation each.
Timing MeasureAfter(int runs, const std::function<void()>& prepare, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

bool DownloadDialogToFirstPage()
{
    if (!CWebView::IsBackendAvailable()) {
        std::printf("no browser engine: download dialog not timed\n");
        return true;
    }
    bool loaded = true;
    // The main window, which keeps the view started ahead.
    auto* keeper = new wxFrame(nullptr, wxID_ANY, "keeper");
    // The token request given time for the engine to start, and one as quick as a
    // service on the internet answers (name look-up, TLS handshake, answer).
    const auto afterRequestOf = [&](int milliseconds) {
        return MeasureAfter(
            7,
            [&] {
                CWebView::PrepareView(keeper);
                PumpFor(milliseconds);
            },
            [&] { loaded = OpenDialogToFirstPage() && loaded; });
    };
    // On the user's road the view starts when the finder's source menu opens: a quick
    // user picks the service in half a second, then the token request takes its 700 ms.
    const Timing fromMenu = afterRequestOf(500 + 700);
    const Timing slowUser = afterRequestOf(1500 + 700);
    const Timing ahead = afterRequestOf(3000);
    const Timing quickRequest = afterRequestOf(700);
    keeper->Destroy();
    wxTheApp->Yield(true);
    const Timing cold = Measure(5, [&] { loaded = OpenDialogToFirstPage() && loaded; });
    if (!loaded)
        std::printf("the page did not load\n");
    const auto compare = [](const char* name, const Timing& timing) {
        std::printf("%-52s median %7.2f ms  worst %7.2f ms  (for comparison)\n", name, timing.median, timing.worst);
    };
    compare("Download dialog, started 3 s ahead", ahead);
    compare("Download dialog, source picked in 1.5 s", slowUser);
    compare("Download dialog, started at the token request", quickRequest);
    compare("Download dialog, nothing started ahead", cold);
    return Report("Download dialog, started at the source menu", fromMenu, 500) && loaded;
}

bool SettingsGridOf200ServiceTypes()
{
    wxString reply = "<organization><name>Bench Church</name><service-type-folders>";
    for (int folder = 0; folder < 10; ++folder) {
        reply << "<service-type-folder><name>Folder " << folder << "</name><service-types>";
        for (int type = 0; type < 20; ++type)
            reply << "<service-type><id>" << (folder * 100 + type + 1) << "</id><name>Type " << folder << "."
                  << type << "</name></service-type>";
        reply << "</service-types></service-type-folder>";
    }
    reply << "</service-type-folders></organization>";
    g_profile->WriteProfileString("CantaSinger", "PCOExcludedFolders", "101;205;");
    auto* dialog = new CPCOSettingsDialog(nullptr, [] { return nullptr; });
    dialog->Show();
    const Timing timing = Measure(9, [&] {
        dialog->GetGrid()->Clear();
        dialog->FillGrid(reply);
    });
    dialog->Destroy();
    wxTheApp->Yield(true);
    return Report("Settings grid of 200 service types built", timing, 50);
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&Prepare, &DownloadDialogToFirstPage, &SettingsGridOf200ServiceTypes});
}
