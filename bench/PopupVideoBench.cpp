// The pop-up video window to the first frame of a generated 1280 x 720 clip (run under
// xvfb-run): the clock starts when the window is asked to play the file and stops when
// its preview holds the clip's first picture. Limit 300 ms; prints the median and worst
// of five runs.
#include "bench/WindowBenchMain.h"
#include "frame/gui/PopupVideoWnd.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool PopupToFirstFrame()
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    const std::string folder = testsupport::MakeTempDir("popupbench");
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    if (!stagevidtest::MakeClip(clip, "ball", 50, 1280, 720)) {
        std::fprintf(stderr, "gst-launch-1.0 could not make the clip\n");
        return false;
    }
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    if (!reg || reg() != S_OK) {
        std::fprintf(stderr, "the video module did not register\n");
        return false;
    }
    MessageBoxTestMode::Enable(true);

    bool allShown = true;
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        CPopupVideoWnd window(nullptr);
        const auto start = Clock::now();
        double ms = 0;
        wxTheApp->CallAfter([&] {
            auto* preview = dynamic_cast<CVideoPreviewWnd*>(window.GetPreviewWnd());
            allShown = preview && PumpUntil([&] { return preview->HasVideoFrame(); }, std::chrono::seconds(5)) &&
                       allShown;
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (window.IsModal())
                window.EndModal(0);
        });
        allShown = window.PlayFile(wxString::FromUTF8(clip)) && allShown;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("pop-up video window to the first frame of a 720p clip: median %.1f ms, worst %.1f ms (limit 300)%s\n",
                times[2], times.back(), allShown ? "" : "  NO FRAME");
    return allShown && times[2] <= 300.0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&PopupToFirstFrame});
}
