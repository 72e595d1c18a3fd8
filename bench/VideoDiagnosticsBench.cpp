// The video diagnostics: the element inventory of the whole registry written to the log,
// IsVideoType of a 1080p clip through libclipscan.so, and the diagnostic tool's window
// shown after the start (the GStreamer start and the inventory included), both as the
// window made inside a running process and as the program started anew: from the
// process's start to its window mapped on the display.
// Targets: 300 ms, 30 ms and 400 ms. Run under xvfb-run.
#include "WindowBenchMain.h"

#include "BenchTiming.h"
#include "tools/discprobe/FilterInventory.h"
#include "tools/discprobe/TraceLog.h"
#include "tools/discprobe/gui/DiscprobeDlg.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include "app/tests/ChildProcess.h"
#include "app/tests/ProgramWindows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

bool Report(const char* what, benchtiming::Timing t, double target)
{
    std::printf("%-44s median %8.3f ms  worst %8.3f ms  target %6.1f ms  %s\n", what, t.median, t.worst, target,
                benchverdict::AtMost(t.worst, target));
    return t.worst <= target;
}

bool WindowShown()
{
    // GStreamer's registry cache exists as it does after the first run on a machine (the
    // benchmark's folders are new); the start of GStreamer itself is counted.
    std::system("gst-inspect-1.0 >/dev/null 2>&1");
    SetTraceLogFolder(testsupport::MakeTempDir("discprobe-window"));
    const benchtiming::Timing t = benchtiming::Measure(5, [] {
        auto* dialog = new CDiscprobeDlg();
        dialog->Show();
        dialog->Update();
        wxTheApp->Yield(true);
        dialog->Destroy();
        wxTheApp->Yield(true);
    });
    return Report("discprobe window shown", t, 400);
}

// One start of the program: milliseconds from the spawn to its window mapped, or a
// negative number when it did not show within 10 s. The program is ended afterwards.
double StartToWindowMapped(testchild::XScreen& screen)
{
    const auto start = std::chrono::steady_clock::now();
    const auto sinceStart = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // The program inherits the benchmark's own home and temporary folders (its log and
    // its clip go there).
    testchild::Child program = testchild::Start({}, testchild::Environment({}), CANTIVO_BINARY_DIR "/bin/discprobe");
    if (program.pid <= 0)
        return -1;
    const bool shown = screen.WaitForWindow(program.pid, "Cantivo Video Diagnostic Tool", 10000,
                                            testchild::XScreen::TitleMatch::Exact);
    const double mapped = shown ? sinceStart() : -1;
    kill(program.pid, SIGTERM);
    testchild::Finish(program, std::chrono::seconds(10));
    return mapped;
}

bool ProgramStarted()
{
    testchild::XScreen screen;
    if (!screen) {
        std::printf("discprobe started: no display\n");
        return false;
    }
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const double ms = StartToWindowMapped(screen);
        if (ms < 0) {
            std::printf("discprobe started: the window did not show\n");
            return false;
        }
        times.push_back(ms);
    }
    // The first start also pays for cold disk and font caches and the toolkit's first
    // dialog; the median is of all seven starts.
    std::printf("%-44s first  %8.3f ms\n", "discprobe started, window mapped", times.front());
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-44s median %8.3f ms  worst %8.3f ms  target %6.1f ms  %s\n", "discprobe started, window mapped",
                median, times.back(), 400.0, benchverdict::AtMost(median, 400));
    return median <= 400;
}

bool Inventory()
{
    SetTraceLogFolder(testsupport::MakeTempDir("discprobe-inventory"));
    const benchtiming::Timing t = benchtiming::Measure(5, [] { LogDirectShowFilters(); });
    return Report("element inventory logged", t, 300);
}

bool IsVideoTypeOf1080p()
{
    const std::string folder = testsupport::MakeTempDir("clipscan-bench");
    const std::string clip = folder + "/full-hd.avi";
    const std::string command = "gst-launch-1.0 -q videotestsrc num-buffers=50 ! "
                                "video/x-raw,width=1920,height=1080,framerate=25/1 ! "
                                "jpegenc ! avimux ! filesink location='" + clip + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::printf("IsVideoType: the 1080p clip could not be made\n");
        return false;
    }
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libclipscan.so", RTLD_NOW);
    auto isVideoType = module ? reinterpret_cast<bool (*)(const wchar_t*, bool*)>(dlsym(module, "_Z11IsVideoTypePKwPb"))
                              : nullptr;
    if (!isVideoType) {
        std::printf("IsVideoType: libclipscan.so not found\n");
        return false;
    }
    const wxString path = wxString::FromUTF8(clip);
    bool audio = false;
    isVideoType(path.wc_str(), &audio); // GStreamer's start is not the call's
    const benchtiming::Timing t = benchtiming::Measure(20, [&] { isVideoType(path.wc_str(), &audio); });
    return Report("IsVideoType of a 1080p clip", t, 30);
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {WindowShown, ProgramStarted, Inventory, IsVideoTypeOf1080p});
}
