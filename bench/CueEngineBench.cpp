// A deck's advance: FireNextCue over 1,000 rows mixing comments, skipped cues, cues of a
// type the skip table marks and counted loops, in the looping play mode so the walk never
// ends. The firing entry is a host that takes the cue and does nothing else, so only the
// engine's own work is timed. Limit: median 0.1 ms per advance; the worst is reported.
#include "bench/BenchTiming.h"

#include "firing/CueEngine.h"
#include "firing/FiringHost.h"
#include "model/CommentItem.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kMedianLimitMs = 0.1;
constexpr int kRows = 1000;
constexpr int kAdvances = 20000;

class NullHost : public IFiringHost {
public:
    bool FireItem(CMainItem*, int, wxEvtHandler*, uint32_t, int, int) override
    {
        ++fires;
        return true;
    }
    void StopAndClearOutput() override {}
    int GetPlaybackMode() const override { return 3; }
    int GetSlideShowEndOption() const override { return 0; }
    CMainItem* GetOutputItem() override { return nullptr; }
    void KillOutputAdvanceTimer() override {}
    void HandAdvanceToOutputItem(int32_t, int32_t) override {}
    std::vector<IOutputLayer*> GetNowPlaying() override { return {}; }
    void RemoveNowPlaying(IOutputLayer*) override {}
    IOutputLayer* GetOutputLayer(int) override { return nullptr; }
    IOutputLayer* FindExtraLayer(int32_t, bool) override { return nullptr; }
    void UpdatePreviewEngineLiveStates() override {}
    void ShowOnStageDisplay(CMainItem*, int) override {}
    uint32_t GetTickCount() override { return 0; }
    long fires = 0;
};

// Blocks of ten rows: image, three comments, a skipped image, a sound cue (skipped by
// the table), image, comment, a loop back five rows taken once, image.
std::vector<std::unique_ptr<CMainItem>> MakeRows()
{
    std::vector<std::unique_ptr<CMainItem>> rows;
    for (int block = 0; rows.size() < static_cast<size_t>(kRows); ++block) {
        const int base = block * 10;
        rows.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        for (int i = 0; i < 3; ++i)
            rows.push_back(std::make_unique<CCommentItem>());
        auto skipped = std::make_unique<CMediaItem>(CueTypeImage);
        skipped->Skip = 1;
        rows.push_back(std::move(skipped));
        rows.push_back(std::make_unique<CMediaItem>(CueTypeSound));
        rows.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        rows.push_back(std::make_unique<CCommentItem>());
        auto loop = std::make_unique<CLoopItem>(ControlScript);
        loop->Go = base + 3;
        loop->GoLast = -1;
        loop->PlayTimes = 1;
        loop->Infinity = 0;
        rows.push_back(std::move(loop));
        rows.push_back(std::make_unique<CMediaItem>(CueTypeImage));
    }
    return rows;
}

} // namespace

int main()
{
    NullHost host;
    SetFiringHost(&host);
    CueListColors& colors = GetCueListColors();
    for (int32_t& skip : colors.CueSkip)
        skip = 0;
    colors.CueSkip[CueTypeSound] = 1;

    ICueDeckWindow window;
    CCueEngine engine(CueListDeck, 100, &window);
    engine.SetPlayMode(3);
    engine.InsertItems(MakeRows(), 0, 0);
    engine.SelectAndFireRow(0, 0, kCueDeckSourceId);

    std::vector<double> times;
    times.reserve(kAdvances);
    for (int i = 0; i < kAdvances; ++i) {
        const benchtiming::Timing t = benchtiming::Measure(1, [&] { engine.FireNextCue(0, 0, kCueDeckSourceId); });
        times.push_back(t.median);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    std::printf("FireNextCue over %d rows (skips, comments, loops): median %.4f ms, worst %.4f ms, %ld fires "
                "(limit median %.1f ms)\n",
                engine.Rows().GetCount(), median, worst, host.fires, kMedianLimitMs);
    SetFiringHost(nullptr);
    return median <= kMedianLimitMs ? 0 : 1;
}
