// The pop-up video window to the first frame of a generated 1280 x 720 clip (run under
// xvfb-run): the clock starts when the window is asked to play the file and stops when
// its preview holds the clip's first picture. Limit 300 ms; prints the median and worst
// of five runs.
#include "bench/VideoBenchSetup.h"
#include "bench/WindowBenchMain.h"
#include "frame/gui/PopupVideoWnd.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace videobench;

bool PopupToFirstFrame()
{
    const std::string clip = ClipWithVideoModule("popupbench", 1280, 720);
    if (clip.empty())
        return false;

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
    std::printf("pop-up video window to the first frame of a 720p clip: median %.1f ms, worst %.1f ms (limit 300)%s %s\n",
                times[2], times.back(), allShown ? "" : "  NO FRAME", benchverdict::AtMost(times[2], 300.0));
    return allShown && times[2] <= 300.0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&PopupToFirstFrame});
}
