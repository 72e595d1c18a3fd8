// DVD preview engine on the generated test disc: opening the disc to its first picture,
// a chapter to its first picture, and the start time of every chapter of a title.
// Targets: 400 ms, 250 ms and 1 ms.
// A process's first open also loads the decoders' libraries, which swings from run to run
// with the machine's disk and caches: it is judged as the median of fresh processes.
#include "BenchChild.h"
#include "BenchTiming.h"
#include "BenchVerdict.h"
#include "modules/discview/Player.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class CountingTarget final : public IRenderTarget {
public:
    void GetRenderSize(LONG* width, LONG* height) override
    {
        *width = 352;
        *height = 288;
    }
    std::mutex* GetDrawingLock() override { return nullptr; }
    void PresentFrame(std::shared_ptr<const CVideoFrame>) override { ++frames; }
    std::atomic<uint64_t> frames{0};
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Milliseconds until the target has more than `after` pictures (or 5 s).
double WaitForPicture(CountingTarget& target, uint64_t after, Clock::time_point start)
{
    while (target.frames <= after && Clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return Ms(Clock::now() - start);
}

constexpr int kFreshProcesses = 5;

// Judges the worst, or with judgeMedian the median (when each sample is a process's one
// first open).
void Report(const char* what, std::vector<double> times, double target, bool judgeMedian = false)
{
    const benchtiming::Timing t = benchtiming::Summarize(std::move(times));
    std::printf("%-40s median %8.3f ms  worst %8.3f ms  target %6.1f ms  %s\n", what, t.median, t.worst, target,
                benchverdict::AtMost(judgeMedian ? t.median : t.worst, target));
}

// Opens the disc on a fresh player: the time to its first picture, negative when it did not open.
double OpenDisc(CPlayer& player, CountingTarget& target, const wxString& disc)
{
    player.SetVideoWindow(&target);
    const auto start = Clock::now();
    player.RenderDvd(disc);
    const double ms = WaitForPicture(target, 0, start);
    return player.State() == 2 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 0);
    if (std::system("sh '" DVD_FIXTURE_SCRIPT "' '" DVD_FIXTURE_DIR "'") != 0) {
        std::fprintf(stderr, "the test disc could not be made (ffmpeg, spumux, dvdauthor)\n");
        return 1;
    }
    const wxString disc = DVD_FIXTURE_DIR "/VIDEO_TS";
    if (argc == 2 && std::strcmp(argv[1], "--first-open") == 0) {
        CountingTarget target;
        CPlayer player;
        const double ms = OpenDisc(player, target, disc);
        player.SetVideoWindow(nullptr);
        std::printf("first-open %.3f\n", ms);
        return ms < 0 ? 1 : 0;
    }
    std::vector<double> firsts;
    for (int run = 0; run < kFreshProcesses; ++run) {
        const double ms = benchchild::FigureOfFreshProcess("--first-open", "first-open");
        if (ms < 0) {
            std::fprintf(stderr, "a fresh process did not open the disc\n");
            return 1;
        }
        firsts.push_back(ms);
    }
    std::vector<double> open, chapter, chapterTimes;
    for (int run = 0; run < 11; ++run) {
        CountingTarget target;
        CPlayer player;
        const double opened = OpenDisc(player, target, disc);
        if (opened < 0) {
            std::fprintf(stderr, "the disc did not open\n");
            return 1;
        }
        if (run > 0) // a first open of a process: those are timed in the fresh processes above
            open.push_back(opened);
        player.PlayTitle(1);
        for (LONG c : {3, 2, 1}) {
            const uint64_t before = target.frames;
            const auto t = Clock::now();
            player.PlayChapterInTitle(1, c);
            chapter.push_back(WaitForPicture(target, before, t));
        }
        for (ULONG c = 1; c <= 3; ++c) {
            ULONG ms = 0;
            const auto t = Clock::now();
            player.GetStartChapterTime(c, &ms);
            chapterTimes.push_back(Ms(Clock::now() - t));
        }
        player.SetVideoWindow(nullptr);
    }
    Report("RenderDVD to the first picture", open, 400);
    Report("  the first of a process (5 processes)", firsts, 400, true);
    Report("PlayChapterInTitle to its first picture", chapter, 250);
    Report("start time of a chapter", chapterTimes, 1);
    return benchverdict::ExitCode();
}
