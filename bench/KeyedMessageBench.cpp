// The keyed message on the live output (run under xvfb-run): over a verse cue shown on a
// 1920 x 1080 output, a one-line message is composed on the keyed-message layer and the
// output's frame is presented with it; then the layer is cleared and the frame presented
// without it. Limit: 16.7 ms each (one frame).
#include "bench/OutputBenchSetup.h"
#include "bench/WindowBenchMain.h"
#include "output/gui/MonitorWnd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace outputbench;
using Clock = std::chrono::steady_clock;
constexpr double kFrameLimitMs = 16.7;
constexpr int kRounds = 30;

// A key item's message: white words on the layer, the rest the colour key.
std::unique_ptr<CTextItem> MessageCue(int32_t number)
{
    auto cue = VerseCue(number, 1);
    cue->BuiltInKeyItem = 1;
    cue->StoredCueType = CueTypeText;
    cue->Slides[0].Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs72 The car with plates 123 is blocking the exit\\par}";
    return cue;
}

bool Report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool ok = median <= kFrameLimitMs;
    std::printf("%-58s median %7.2f ms  worst %7.2f ms  (limit %.1f ms) %s\n", what, median, times.back(),
                kFrameLimitMs, benchverdict::Verdict(ok));
    return ok;
}

bool Benchmarks()
{
    if (!SetUpOutput({Display(0, 0, 1920, 1080, true)}, 0, 1)) {
        std::printf("no output window\n");
        return false;
    }
    CMonitorWnd& monitor = *TheOutputWindows().GetMonitorWindow();
    auto verse = VerseCue(1, 1);
    monitor.ShowItem(verse.get(), 0, nullptr, 0, 0, 0);
    Settle(20);
    auto message = MessageCue(2);
    CNotikLayer& notik = TheOutputWindows().GetNotik();
    std::vector<double> shown, hidden;
    for (int i = 0; i < kRounds; ++i) {
        auto start = Clock::now();
        notik.ShowMessage(*message, nullptr);
        monitor.Present();
        shown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        Settle();
        start = Clock::now();
        notik.ResetToKey();
        monitor.Present();
        hidden.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        Settle();
    }
    const bool ok = Report("keyed message composed and the frame presented", shown);
    return Report("keyed message cleared and the frame presented", hidden) && ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&Benchmarks});
}
