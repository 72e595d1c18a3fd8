// Firing entry: the fire notification to 64 handlers, and the built-in items file
// written and read back.
#include "BenchVerdict.h"
#include "app/BuiltInItems.h"
#include "firing/FireNotify.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times each part in repeated rounds, takes the median and compares it with a fixed limit. The
// handlers do almost nothing, so the first figure is mostly the cost of reaching them. A missed
// limit doesn't stop the run: both results are printed, and the exit code is 1 if either failed.
struct CountingHandler : IFireNotifyHandler {
    int calls = 0;
    void OnItemFired(int, int32_t, int32_t) override { ++calls; }
};

// Needs at least one round. With an odd count the middle sorted time is the median: index 4 of 9,
// index 10 of 21.
template <class F>
double MedianMs(int rounds, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    bool ok = true;

    std::vector<std::unique_ptr<CountingHandler>> handlers;
    // Held by pointer, so a handler's address stays the same while the vector grows.
    for (int i = 0; i < 64; ++i) {
        handlers.push_back(std::make_unique<CountingHandler>());
        handlers.back()->Register();
    }
    constexpr int kCalls = 10000;
    // Milliseconds per batch become microseconds per notification: 20 ms for 10000 calls gives
    // 2.0.
    const double notify = MedianMs(9, [] {
                              for (int i = 0; i < kCalls; ++i)
                                  NotifyItemFired(2000, i, 0);
                          }) * 1000.0 / kCalls;
    std::printf("fire notification to 64 handlers: %.3f us (limit 2) %s\n", notify, benchverdict::AtMost(notify, 2.0));
    ok = ok && notify <= 2.0;
    handlers.clear();

    const wxString path = wxFileName::CreateTempFileName("items") + ".dat";
    CBuiltInItems items;
    const double save = MedianMs(21, [&] { items.Save(path); });
    CBuiltInItems loaded;
    // Reads what the last save left, so saving must come first.
    const double load = MedianMs(21, [&] { loaded.LoadFile(path); });
    wxRemoveFile(path);
    std::printf("built-in items saved: %.2f ms, loaded: %.2f ms (limit 15 each) %s\n", save, load,
                benchverdict::Verdict(save <= 15.0 && load <= 15.0));
    ok = ok && save <= 15.0 && load <= 15.0;
    return ok ? 0 : 1;
}
