// Times the song download browser and the Planning Center Online settings on a real
// display (run under xvfb-run): the download dialog until its first local page is loaded
// (limit 500 ms), and the settings grid of an organisation with 200 service types built
// (limit 50 ms). Prints the median and the worst run in milliseconds.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "online/OAuthClient.h"
#include "online/SecretStore.h"
#include "online/gui/HTMLDialog.h"
#include "online/gui/PCOSettingsDialog.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"
#include "testsupport/TestEnvironment.h"

#include <wx/propgrid/propgrid.h>
#include <wx/time.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

using benchtiming::Measure;
using benchtiming::Timing;

bool Report(const char* name, const Timing& timing, double limit)
{
    const bool ok = timing.median <= limit;
    std::printf("%-52s median %7.2f ms  worst %7.2f ms  limit %5.0f ms  %s\n", name, timing.median, timing.worst,
                limit, ok ? "ok" : "MISSED");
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

bool DownloadDialogToFirstPage()
{
    if (!CWebView::IsBackendAvailable()) {
        std::printf("no browser engine: download dialog not timed\n");
        return true;
    }
    const wxString page = "file://" + wxString::FromUTF8(g_dir) + "/page.html";
    bool loaded = true;
    const Timing timing = Measure(7, [&] {
        auto* dialog = new CSongDownloaderDlg({page, wxString(), wxString()}, nullptr);
        dialog->Show();
        const wxLongLong end = wxGetLocalTimeMillis() + 5000;
        while (!dialog->GetBrowserWindow()->IsEnabled() && wxGetLocalTimeMillis() < end) {
            wxTheApp->Yield(true);
            wxMilliSleep(1);
        }
        loaded = loaded && dialog->GetBrowserWindow()->IsEnabled();
        dialog->Destroy();
        wxTheApp->Yield(true);
    });
    if (!loaded)
        std::printf("the page did not load\n");
    return Report("Download dialog to its first local page loaded", timing, 500) && loaded;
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
