// Times the text control on a full-HD output: cutting a 40-line stanza into pages, and
// laying out and drawing one full-screen page. Pagination is timed twice: again over the
// same text, as when a cue is shown once more, and over text not laid out before; and
// once over one paragraph of 30,000 letters with no blank, whose pages each used to lay
// out all the text left.
#include "BenchVerdict.h"
#include "bench/TextBenchSetup.h"
#include "editor/TextControl.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Verse 0 is the stanza timed again and again; other verses differ in every line.
wxString Stanza(int verse = 0)
{
    const wxString name = verse ? wxString::Format("stanza %d", verse) : wxString("the stanza");
    wxString text;
    for (int i = 1; i <= 40; ++i)
        text += wxString::Format("Line %d of %s: Amazing grace, how sweet the sound%s", i, name, i < 40 ? "\n" : "");
    return text;
}


int Paginate(CTextControl& tc)
{
    int pages = 0;
    tc.SetViewMode(ViewModePage);
    // As the cue pagination asks: whether a second page starts.
    while (tc.CountPagesUpTo(2) > 1) {
        CharRange range;
        std::pair<long, long> frameEnd{0, 0};
        tc.SelectPage(range, frameEnd, 1);
        (void)tc.GetText(FileTypeRtf, true);
        tc.ReplaceSel(wxString());
        ++pages;
    }
    (void)tc.GetText(FileTypeRtf, false);
    return pages + 1;
}

} // namespace

int main()
{
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
    CTextControl tc;
    tc.Create(true, false);
    const wxString text = Stanza();

    // Warm up the font caches once, as the running program has them warm.
    PrepareCueText(tc, text);
    const int pages = Paginate(tc);

    constexpr int kRuns = 50;
    Clock::duration paginate{};
    for (int i = 0; i < kRuns; ++i) {
        PrepareCueText(tc, text);
        const auto start = Clock::now();
        Paginate(tc);
        paginate += Clock::now() - start;
    }

    Clock::duration paginateNew{};
    for (int i = 0; i < kRuns; ++i) {
        PrepareCueText(tc, Stanza(i + 1));
        const auto start = Clock::now();
        Paginate(tc);
        paginateNew += Clock::now() - start;
    }

    // Letters in no repeating order: no two pieces of the paragraph are alike.
    wxString letters;
    for (uint32_t i = 0, x = 1; i < 30000; ++i, x = x * 1103515245u + 12345u)
        letters += wxUniChar('a' + (x >> 16) % 26);
    PrepareCueText(tc, letters);
    const auto longStart = Clock::now();
    const int longPages = Paginate(tc);
    const double longRun = Milliseconds(Clock::now() - longStart);

    Clock::duration draw{};
    size_t checksum = 0;
    for (int i = 0; i < kRuns; ++i) {
        PrepareCueText(tc, text);
        const auto start = Clock::now();
        const RgbaImage image = tc.RenderPage(1920, 0, false);
        draw += Clock::now() - start;
        checksum += image.pixels.size();
    }

    std::printf("paginate 40-line stanza into %d pages (1920x1080): %.3f ms (target < 2 ms) %s\n", pages,
                Milliseconds(paginate) / kRuns, benchverdict::Below(Milliseconds(paginate) / kRuns, 2));
    std::printf("paginate a stanza not laid out before: %.3f ms\n", Milliseconds(paginateNew) / kRuns);
    std::printf("paginate one paragraph of 30,000 letters into %d pages: %.0f ms (target < 1000 ms) %s\n", longPages,
                longRun, benchverdict::Below(longRun, 1000));
    std::printf("lay out and draw one 1920x1080 page: %.3f ms (target < 10 ms)%s %s\n", Milliseconds(draw) / kRuns,
                checksum ? "" : " (no picture)", benchverdict::Below(Milliseconds(draw) / kRuns, 10));
    return benchverdict::ExitCode();
}
