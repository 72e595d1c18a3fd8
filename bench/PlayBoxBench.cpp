// One tick of the play box timer on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): a box showing a playing medium refreshes its buttons, position
// slider, labels, volume and tips.
#include "WindowBenchMain.h"

#include "BenchTiming.h"
#include "frame/gui/PlayBox.h"
#include "output/MotionManager.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdio>
#include <memory>

namespace {

// A medium that moves on by 250 ms at each question of its position.
struct MovingMedia final : IMediaMotion {
    int32_t position = 0;
    bool IsAttached() const override { return true; }
    bool IsPlaying() override { return true; }
    void Play(int) override {}
    void Pause(int) override {}
    void Stop(int) override {}
    void Seek(int32_t) override {}
    int32_t GetPosition() override { return position = (position + 250) % 3600000; }
    int32_t GetDuration() override { return 3600000; }
    bool HasVideoWindow() override { return false; }
    int32_t GetStartPosition() override { return 0; }
    int32_t GetEndPosition() override { return 3600000; }
    void SetVolume(int, int) override {}
    int GetVolume() override { return -1500; }
};

bool PlayBoxTimerBench()
{
    InitPlayBoxRegistry();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(600, 200));
    auto* host = new wxPanel(frame);
    frame->Show();
    wxTheApp->Yield(true);

    CMotionManager slot;
    slot.m_deckId = 2000;
    slot.m_mediaName = "/media/clips/anthem.mp4";
    GetPlayBoxHooks().nowPlaying = [&slot] { return std::vector<CMotionManager*>{&slot}; };
    GetPlayBoxHooks().makeMedia = [](CPlayBox&, CMotionManager*) -> std::unique_ptr<IMediaMotion> {
        return std::make_unique<MovingMedia>();
    };
    CPlayBox* box = GetOrCreatePlayBox(host);
    box->SetMediaSource(2000, kSourceMediaSlots, nullptr);
    box->OnTimerTick();
    const benchtiming::Timing tick = benchtiming::Measure(401, [box] { box->OnTimerTick(); });
    std::printf("play box: timer tick %.3f ms median, %.3f ms worst (limit 0.5) %s\n", tick.median, tick.worst,
                benchverdict::AtMost(tick.median, 0.5));

    DestroyAllPlayBoxes();
    frame->Destroy();
    wxTheApp->Yield(true);
    return tick.median <= 0.5;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {PlayBoxTimerBench});
}
