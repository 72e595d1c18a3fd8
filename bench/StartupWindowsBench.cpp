// Start-up windows on a real display (run under xvfb-run): the splash on screen after
// the program starts (the first of a process, in five processes), the start page shown
// with 10 recent scripts and 30 samples, and the scan of a user data folder candidate of
// 5,000 files.
#include "bench/BenchTiming.h"
#include "WindowBenchMain.h"

#include "app/AppOptions.h"
#include "app/UserDataFolder.h"
#include "app/gui/Splash.h"
#include "app/gui/StartPage.h"
#include "testsupport/TestEnvironment.h"

#include <wx/evtloop.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchtiming::Measure;
using benchtiming::Timing;

bool Report(const char* what, double median, double worst, double limit)
{
    const bool ok = median <= limit;
    std::printf("%-62s median %8.2f ms  worst %8.2f ms  (limit %.0f ms) %s\n", what, median, worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Until the window is mapped and its first paint has been handled.
void ShowAndWait(wxWindow* window)
{
    window->Show();
    window->Update();
    for (int i = 0; i < 500 && !window->IsShownOnScreen(); ++i) {
        wxEventLoopBase::GetActive() ? wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL) : wxYield();
        usleep(200);
    }
    wxYield();
}

// Milliseconds since the process started, from the kernel's start time in clock ticks.
double MillisecondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startTicks = std::stod(field);
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    return seconds * 1000.0 - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The first splash of a process pays for the first window of the toolkit, as the
// program's does. Run alone in a process started for it: prints its time.
bool FirstSplashAlone()
{
    const double toolkitStarted = MillisecondsSinceProcessStart();
    const auto start = Clock::now();
    CSplashDlg* first = ShowSplashWindow();
    ShowAndWait(first);
    const double firstSplash = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double sinceProcess = MillisecondsSinceProcessStart();
    first->Destroy();
    wxYield();
    std::printf("%.3f %.0f %.0f\n", firstSplash, toolkitStarted, sinceProcess);
    return true;
}

bool BenchSplash()
{
    // A process has one first splash: five processes are started for it, each timing
    // its own, and the median and worst of the five are given.
    std::vector<double> firsts;
    double toolkitStarted = 0, sinceProcess = 0;
    std::error_code error;
    const std::string self = fs::read_symlink("/proc/self/exe", error).string();
    const std::string command = "'" + self + "' --first-splash-alone";
    for (int run = 0; run < 5; ++run) {
        FILE* child = self.empty() ? nullptr : popen(command.c_str(), "r");
        double first = -1, toolkit = 0, since = 0;
        if (!child || std::fscanf(child, "%lf %lf %lf", &first, &toolkit, &since) != 3 || first < 0) {
            if (child)
                pclose(child);
            std::fprintf(stderr, "the first splash could not be timed in a process of its own\n");
            return false;
        }
        pclose(child);
        firsts.push_back(first);
        toolkitStarted += toolkit / 5;
        sinceProcess += since / 5;
    }
    std::sort(firsts.begin(), firsts.end());
    std::printf("(process start to toolkit up %.0f ms, to splash on screen %.0f ms, means of five, in 10 ms ticks)\n",
                toolkitStarted, sinceProcess);
    const bool firstOk = Report("first splash of the process on screen (five processes)", firsts[2], firsts.back(),
                                100.0);
    const Timing timing = Measure(9, [] {
        CSplashDlg* splash = ShowSplashWindow();
        ShowAndWait(splash);
        splash->Destroy();
        wxYield();
    });
    return Report("splash made, painted and on screen", timing.median, timing.worst, 100.0) && firstOk;
}

bool BenchStartPage()
{
    const fs::path folder = fs::path(testsupport::MakeTempDir("bench-start")) / "My Canta";
    for (int i = 0; i < 15; ++i) {
        Touch(folder / "V4/Tutorials" / ("Sample " + std::to_string(i) + ".cvk"));
        Touch(folder / "V4/Tutorials/Videos" / ("Lesson " + std::to_string(i) + ".mp4"));
    }
    StartPageInputs inputs;
    inputs.userDataFolder = wxString::FromUTF8((folder.string() + "/"));
    for (int i = 0; i < 10; ++i)
        inputs.recentFiles.push_back(wxString::Format("/home/worship/Scripts/Service %d.cvk", i));
    GetAppOptions().FirstRun = 0;
    const Timing timing = Measure(9, [&] {
        auto* page = new CStartPageDlg(nullptr, inputs);
        ShowAndWait(page);
        page->Destroy();
        wxYield();
    });
    return Report("start page shown, 10 recent scripts and 30 samples", timing.median, timing.worst, 150.0);
}

bool BenchCandidateScan()
{
    const fs::path folder = fs::path(testsupport::MakeTempDir("bench-scan")) / "My Canta";
    const char* const places[] = {"V4/Song Library/Backup", "V4/Plugins/Cue Templates", "V4/Plugins/Dictionaries",
                                  "Cantable Library/Bookbacks", "Cantable Library/Velmora/Graphics"};
    const char* const extensions[] = {".db", ".cvt", ".dic", ".mp3", ".jpg"};
    for (int i = 0; i < 5000; ++i) {
        const int place = i % 5;
        Touch(folder / places[place] / ("set " + std::to_string(i % 40)) / ("file " + std::to_string(i) + extensions[place]));
    }
    Touch(folder / "V4/Song Library/Songs4.db");
    const wxString path = wxString::FromUTF8(folder.string());
    const Timing timing = Measure(9, [&] {
        CMyCantaContents contents;
        contents.Scan(path);
    });
    return Report("user data folder candidate of 5,000 files scanned", timing.median, timing.worst, 50.0);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--first-splash-alone") == 0)
        return benchmain::RunWindowBenchmarks(1, argv, {&FirstSplashAlone});
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchSplash, &BenchStartPage, &BenchCandidateScan});
}
