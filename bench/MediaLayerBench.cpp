// Media handle and layer benchmark over the video module: the probe of a full-HD clip
// (its length and a picture at 1 s), and a media layer's Play to the first picture the
// mixer composes after it. The clip is generated on the fly; the module is registered in
// a registration file of a temporary folder.
#include "BenchVerdict.h"
#include "media/MediaHandle.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/MotionManager.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Counts the composed pictures; a waiter learns when the count passes a mark.
class CountingTarget final : public IRenderTarget {
public:
    void GetRenderSize(LONG* w, LONG* h) override
    {
        *w = 1920;
        *h = 1080;
    }
    std::mutex* GetDrawingLock() override { return &m_drawingLock; }
    void PresentFrame(std::shared_ptr<const CVideoFrame>) override
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_arrived.notify_all();
    }
    uint64_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool WaitBeyond(uint64_t mark, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_count > mark; });
    }

private:
    std::mutex m_drawingLock;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    uint64_t m_count = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main()
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 0);
    char folder[] = "/tmp/medialayer-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string registry = std::string(folder) + "/registry.ini";
    setenv("CANTIVO_COM_REGISTRY", registry.c_str(), 1);
    void* module = dlopen(CANTIVO_STAGEVID_MODULE, RTLD_NOW);
    auto registerServer = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    if (!registerServer || registerServer() != S_OK) {
        std::fprintf(stderr, "the video module %s could not be registered\n", CANTIVO_STAGEVID_MODULE);
        return 1;
    }
    const std::string clip = std::string(folder) + "/clip1080.webm";
    std::printf("generating a 1920x1080 clip of 3 s...\n");
    if (!stagevidtest::MakeClip(clip, "ball", 75, 1920, 1080)) {
        std::fprintf(stderr, "gst-launch-1.0 could not make the clip\n");
        return 1;
    }
    const wxString path = wxString::FromUTF8(clip);

    // 1. The probe: length and the picture at 1 s, through the program-wide probe object.
    {
        ComPtr<ICVOVideoplaybackControl> probe;
        if (FAILED(CreateStagevidByProgId(wxString::FromAscii(CMediaHandle::kProgId), probe))) {
            std::fprintf(stderr, "no probe object\n");
            return 1;
        }
        std::mutex lock;
        SetVideoProbeAccess([&] { return probe; }, &lock);
        std::vector<double> times;
        bool ok = true;
        LONG length = 0;
        CDibPicture picture;
        for (int run = 0; run < 6; ++run) {
            const auto start = Clock::now();
            ok = ProbeMediaWithStagevid(picture, path, 1000, length) && ok;
            times.push_back(Ms(Clock::now() - start));
        }
        const double first = times.front();
        times.erase(times.begin());
        const double median = Median(times);
        // Once its memory is warm a probe takes 80-100 ms (the accurate seek decodes 25
        // full-HD frames from the key frame). The first of a process also starts the media
        // library and faults in the memory of its frames; the threads of later probes share
        // the heaps of the earlier ones (KeepPictureBlocksInHeap), so they find it warm.
        std::printf("probe of a 1080p clip (length %ld ms, picture %dx%d at 1 s): first %.1f ms, median of 5 more "
                    "%.1f ms%s  [target < 250 ms] %s\n",
                    long(length), picture.GetWidth(), picture.GetHeight(), first, median, ok ? "" : " (FAILED)",
                    benchverdict::Below(median, 250));
        SetVideoProbeAccess(nullptr, nullptr);
    }

    // 2. A layer's Play to the first picture composed after it.
    {
        std::vector<double> times;
        bool ok = true;
        for (int run = 0; run < 5; ++run) {
            // The target outlives the layer, whose control draws into it until released.
            CountingTarget target;
            CMotionManager layer;
            CMediaHandle& handle = *layer.GetHandle();
            ok = handle.AddRenderWindow(&target, nullptr, 0) && handle.LoadSource(path, nullptr, 0, nullptr) && ok;
            layer.m_mediaName = path;
            layer.m_clipLength = handle.GetClipLength(0);
            layer.m_playTo = layer.m_clipLength;
            // A paused clip may show its first picture on loading: wait until the pictures
            // of the load are in, so only what Play brings is counted.
            uint64_t before = target.Count();
            while (target.WaitBeyond(before, 150))
                before = target.Count();
            const auto start = Clock::now();
            layer.Play(0);
            ok = target.WaitBeyond(before, 5000) && ok;
            times.push_back(Ms(Clock::now() - start));
            layer.Stop(0);
        }
        const double first = times.front();
        times.erase(times.begin());
        const double median = Median(times);
        std::printf("layer Play to the first composed picture: first %.1f ms, median of 4 more %.1f ms%s  "
                    "[target < 100 ms] %s\n",
                    first, median, ok ? "" : " (FAILED)", benchverdict::Below(median, 100));
    }
    std::remove(clip.c_str());
    std::remove(registry.c_str());
    rmdir(folder);
    return benchverdict::ExitCode();
}
