// Video control benchmark: time from loading and playing a full-HD clip to the first
// composed picture, and sustained composition of two full-HD sources at 30 frames a
// second with the count of pictures that came late. Clips are generated on the fly.
#include "BenchVerdict.h"
#include "modules/stagevid/CoCVOStagevid.h"
#include "modules/stagevid/VideoMixer.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Has GStreamer's command line tool make two test clips and plays them through the video control
// into a render target without a window. The first part times a single clip up to its first
// picture. The second runs two clips together, samples the target's picture count at a fixed rate
// and takes the mixer's counters before and after. TimedTarget sits between the mixer's output and
// the headless target to record the gaps between pictures, and a mutex guards its times because
// pictures can arrive while main is reading them.
extern char** environ;
using Clock = std::chrono::steady_clock;

namespace {
// The tool is started directly, without a shell, so the "!" separators need no quoting. The result
// is true only if it could be started, was waited for and ended normally with exit code 0.
bool MakeClip(const std::string& path, const std::string& pattern, int frames)
{
    std::vector<std::string> args = {"gst-launch-1.0", "-q", "-e", "videotestsrc", "num-buffers=" + std::to_string(frames),
        "pattern=" + pattern, "!", "video/x-raw,width=1920,height=1080,framerate=30/1", "!", "vp8enc", "deadline=1",
        "cpu-used=16", "!", "webmmux", "!", "filesink", "location=" + path};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn. The
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid
        && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// User and system time of all threads of this process. It can grow faster than real time, so the
// percentage printed later may pass 100.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Records the longest wait between two pictures once measuring starts.
class TimedTarget : public CHeadlessRenderTarget {
public:
    using CHeadlessRenderTarget::CHeadlessRenderTarget;
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override
    {
        // The time is taken before waiting for the lock, so a wait there does not shift it.
        const auto now = Clock::now();
        {
            std::lock_guard lock(m_timesMutex);
            // An empty m_previous means that no picture has come since measuring started; that
            // first picture sets the base and gives no gap.
            if (m_measuring && m_previous != Clock::time_point())
                m_longest = std::max(m_longest, now - m_previous);
            m_previous = now;
        }
        // Passed on after the lock is released, so the base class does its work without holding up
        // a reader of the times.
        CHeadlessRenderTarget::PresentFrame(std::move(frame));
    }
    void StartMeasuring()
    {
        std::lock_guard lock(m_timesMutex);
        m_measuring = true;
        // Forgetting the last picture keeps a gap that began during the start-up out of the
        // result.
        m_previous = Clock::time_point();
    }
    double LongestGapMs()
    {
        std::lock_guard lock(m_timesMutex);
        return Ms(m_longest);
    }

private:
    std::mutex m_timesMutex;
    bool m_measuring = false;
    Clock::time_point m_previous;
    // Stays zero until two pictures have come after StartMeasuring.
    Clock::duration m_longest{};
};
} // namespace

int main()
{
    // The last argument 0 keeps a value already set in the environment. This has to come before a
    // control is created.
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 0);
    char folder[] = "/tmp/stagevid-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string a = std::string(folder) + "/a.webm", b = std::string(folder) + "/b.webm";
    std::printf("generating two 1920x1080 clips of 4 s...\n");
    // 120 frames at 30 a second make 4 s, longer than the 3.6 s sampled below.
    if (!MakeClip(a, "ball", 120) || !MakeClip(b, "smpte", 120)) {
        std::fprintf(stderr, "gst-launch-1.0 could not make the clips\n");
        return 1;
    }

    // 1. Load + Play to the first composed picture.
    {
        // The window outlives the control object, which draws into it until its last Release.
        CHeadlessRenderTarget target(1920, 1080);
        ComPtr<ICVOVideoplaybackControl> control;
        CCoCVOStagevid::CreateInstance(IID_ICVOVideoplaybackControl, control.PutVoid());
        control->AddRenderWindow(&target, nullptr, 0, 0);
        const auto start = Clock::now();
        ComBSTR media(wxString::FromUTF8(a));
        const HRESULT loaded = control->PreLoadSource(1, media.Get());
        const auto afterLoad = Clock::now();
        control->Play(1, 0);
        // Waits up to 5 s for one picture. If none comes, the time printed is far over the target
        // and the line also says FAILED.
        const bool got = target.WaitForFrames(1, 5000);
        const double ms = Ms(Clock::now() - start);
        std::printf("load + play to first composed frame: %.1f ms (load %.1f ms)%s  [target < 150 ms] %s\n", ms,
                    Ms(afterLoad - start), SUCCEEDED(loaded) && got ? "" : " (FAILED)", benchverdict::Below(ms, 150));
    }

    // 2. Two full-HD sources composed at 30 frames a second for 4 s.
    {
        // The window outlives the control object, which draws into it until its last Release.
        TimedTarget target(1920, 1080);
        ComPtr<ICVOVideoplaybackControl> control;
        CCoCVOStagevid::CreateInstance(IID_ICVOVideoplaybackControl, control.PutVoid());
        control->AddRenderWindow(&target, nullptr, 0, 0);
        ComBSTR ma(wxString::FromUTF8(a)), mb(wxString::FromUTF8(b));
        control->PreLoadSource(0, ma.Get());
        control->PreLoadSource(1, mb.Get());
        // Source 1 is placed in the right half of the 1920 x 1080 picture.
        RECT half{960, 0, 1920, 1080};
        control->SetPicturePosition(1, &half);
        // The mixer is reached through the concrete class, which the cast may assume because that
        // same class created the control. Without a movie window the statistics stay at their zero
        // defaults.
        auto* movie = static_cast<CCoCVOStagevid*>(control.Get())->MovieWindow();
        CVideoMixer* mixer = movie ? movie->Mixer() : nullptr;
        const double cpu0 = CpuSeconds();
        const auto start = Clock::now();
        control->Run(0, nullptr, 0);
        // The sources run at their own pace (real time); sample the composed count per 1/30 s.
        const MixerStatistics before = mixer ? mixer->Statistics() : MixerStatistics{};
        uint64_t late = 0, ticks = 0, last = target.FrameCount();
        // Ticks are fixed points in time, 33 ms after the start and then 33.333 ms apart, so a
        // late wake-up does not push back those that follow. That makes about 108 samples.
        for (auto tick = start + std::chrono::milliseconds(33); Clock::now() - start < std::chrono::milliseconds(3600);
             tick += std::chrono::microseconds(33333)) {
            std::this_thread::sleep_until(tick);
            const uint64_t now = target.FrameCount();
            // The first samples cover the start of playback: gaps are measured from the fourth
            // sample on, and late ticks are counted from the fifth.
            if (ticks == 3)
                target.StartMeasuring();
            // An unchanged count since the last sample means that no new picture was presented in
            // that interval.
            if (now == last && ticks > 3)
                ++late;
            last = now;
            ++ticks;
        }
        const double wall = Ms(Clock::now() - start) / 1000;
        const double cpu = CpuSeconds() - cpu0;
        MixerStatistics stats = mixer ? mixer->Statistics() : MixerStatistics{};
        // The running totals are reduced to what was added since the start. worstMs and
        // deepestQueue are peak values, which cannot be subtracted, so they are left as they are.
        stats.composed -= before.composed;
        stats.totalMs -= before.totalMs;
        stats.shown -= before.shown;
        stats.skipped -= before.skipped;
        stats.superseded -= before.superseded;
        std::printf("two 1080p sources: %llu pictures in %.2f s (%.1f/s), compose mean %.1f ms worst %.1f ms\n",
                    static_cast<unsigned long long>(stats.composed), wall, stats.composed / wall,
                    stats.composed ? stats.totalMs / stats.composed : 0.0, stats.worstMs);
        std::printf("  decoded frames shown %llu, skipped by the mixer %llu (passed over on purpose %llu, at most %llu "
                    "waiting); %llu of %llu 30-fps ticks without a new picture, longest gap %.1f ms; CPU %.0f%% of one "
                    "core  [target: 0 skipped on 2 cores] %s\n",
                    static_cast<unsigned long long>(stats.shown), static_cast<unsigned long long>(stats.skipped),
                    static_cast<unsigned long long>(stats.superseded), static_cast<unsigned long long>(stats.deepestQueue),
                    static_cast<unsigned long long>(late), static_cast<unsigned long long>(ticks),
                    target.LongestGapMs(), 100 * cpu / wall, benchverdict::Verdict(stats.skipped == 0));
    }
    // rmdir removes empty folders only, so both clips have to go first.
    std::remove(a.c_str());
    std::remove(b.c_str());
    rmdir(folder);
    return benchverdict::ExitCode();
}
