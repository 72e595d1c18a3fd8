// A deck's advance: FireNextCue over 1,000 rows mixing comments, skipped cues, cues of a
// type the skip table marks and counted loops, in the looping play mode so the walk never
// ends. The firing entry is a host that takes the cue and does nothing else, so only the
// engine's own work is timed. Limit: median 0.1 ms per advance; the worst is reported.
// Then pasting 500 cues (pictures, texts, sounds, comments, loops and sections of two)
// from a clipboard block into a deck of 100 rows: reading, section expansion, loop
// targets, insertion and numbering. Limit: median 30 ms.
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"

#include "firing/CueEngine.h"
#include "firing/FiringHost.h"
#include "model/CommentItem.h"
#include "model/ItemClipboard.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kMedianLimitMs = 0.1;
constexpr int kRows = 1000;
constexpr int kAdvances = 20000;

class NullHost : public CQuietFiringHost {
public:
    bool FireItem(CMainItem*, int, wxEvtHandler*, uint32_t, int, int) override
    {
        ++fires;
        return true;
    }
    int GetPlaybackMode() const override { return 3; }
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

constexpr double kPasteLimitMs = 30;
constexpr int kPasted = 500;
constexpr int kPasteRuns = 15;

// A clipboard that always holds the same block.
class BlockClipboard : public ICueClipboard {
public:
    bool PutCueBlock(const std::vector<uint8_t>& data) override
    {
        block = data;
        return true;
    }
    bool GetCueBlock(std::vector<uint8_t>& data) override
    {
        data = block;
        return true;
    }
    std::vector<wxString> GetFiles() override { return {}; }
    bool HasCuesOrFiles() override { return true; }
    std::vector<uint8_t> block;
};

class PasteWindow : public ICueDeckWindow {
public:
    ICueClipboard* GetClipboard() override { return &clipboard; }
    BlockClipboard clipboard;
};

// 500 pasted rows in blocks of ten: picture, text, sound, comment, loop, picture, a
// section of two pictures (its children give two rows), sound, picture.
std::vector<uint8_t> MakePasteBlock()
{
    CMainItemArray cues;
    int count = 0;
    for (int32_t unique = 1000; count < kPasted; unique += 10) {
        cues.Add(new CMediaItem(CueTypeImage));
        cues.Add(new CTextItem());
        cues.Add(new CMediaItem(CueTypeSound));
        cues.Add(new CCommentItem());
        auto* loop = new CLoopItem(ControlScript);
        loop->Go = unique;
        loop->PlayTimes = 2;
        loop->Infinity = 0;
        cues.Add(loop);
        cues.Add(new CMediaItem(CueTypeImage));
        auto* section = new CSectionItem();
        for (int i = 0; i < 2; ++i) {
            auto* child = new CMediaItem(CueTypeImage);
            child->Index = section->Index + 1 + i;
            section->InsertChild(child);
        }
        cues.Add(section);
        cues.Add(new CMediaItem(CueTypeSound));
        cues.Add(new CMediaItem(CueTypeImage));
        count += 10;
    }
    int32_t unique = 1000;
    for (CItem* item : cues)
        static_cast<CMainItem*>(item)->UniqueNumber = unique++;
    std::vector<uint8_t> block = CopyToSharedMemory(cues);
    cues.DeleteAll();
    return block;
}

// The pasting case; true within the limit.
bool BenchPaste()
{
    const std::vector<uint8_t> block = MakePasteBlock();
    std::vector<double> times;
    int rows = 0;
    for (int run = 0; run < kPasteRuns; ++run) {
        PasteWindow window;
        window.clipboard.block = block;
        CCueEngine engine(CueListDeck, 100, &window);
        std::vector<std::unique_ptr<CMainItem>> existing;
        for (int i = 0; i < 100; ++i)
            existing.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        engine.InsertItems(std::move(existing), 0, 0);
        engine.Rows().ClearSelection();
        engine.Rows().Select(49, true);
        times.push_back(benchtiming::Measure(1, [&] { engine.PasteCues(2072); }).median);
        rows = engine.Rows().GetCount();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("pasting 500 cues into a deck of 100 rows (%d rows after): median %.2f ms, worst %.2f ms "
                "(limit median %.0f ms) %s\n",
                rows, median, times.back(), kPasteLimitMs, benchverdict::AtMost(median, kPasteLimitMs));
    return median <= kPasteLimitMs && rows == 100 + kPasted;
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
                "(limit median %.1f ms) %s\n",
                engine.Rows().GetCount(), median, worst, host.fires, kMedianLimitMs,
                benchverdict::AtMost(median, kMedianLimitMs));
    SetFiringHost(nullptr);
    const bool pasted = BenchPaste();
    return median <= kMedianLimitMs && pasted ? 0 : 1;
}
