// The video diagnostics: the element inventory of the whole registry written to the log,
// IsVideoType of a 1080p clip through libclipscan.so, and the diagnostic tool's window
// shown after the start (the GStreamer start and the inventory included).
// Targets: 300 ms, 30 ms and 400 ms. Run under xvfb-run.
#include "WindowBenchMain.h"

#include "BenchTiming.h"
#include "tools/discprobe/FilterInventory.h"
#include "tools/discprobe/TraceLog.h"
#include "tools/discprobe/gui/DiscprobeDlg.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

bool Report(const char* what, benchtiming::Timing t, double target)
{
    std::printf("%-44s median %8.3f ms  worst %8.3f ms  target %6.1f ms  %s\n", what, t.median, t.worst, target,
                t.worst <= target ? "ok" : "SLOW");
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
    return benchmain::RunWindowBenchmarks(argc, argv, {WindowShown, Inventory, IsVideoTypeOf1080p});
}
