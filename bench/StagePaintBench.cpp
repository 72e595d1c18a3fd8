// Renders the stage picture of a lyric slide at 1920 x 1080 (header, fitted body,
// footer with the next slide) and prints the time of one PaintLayout. With a file name
// as argument the picture is also written there as a PPM file, to look at.
#include "BenchVerdict.h"
#include "model/LyricItem.h"
#include "output/StageRenderer.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Sets up a song of four slides, gives it to a renderer with a fixed output layout and times 20
// paints of the same picture. The subclass replaces the monitor with constant sizes and a constant
// 96 dpi, so the result does not depend on the screen of the machine. The layout is set in the
// constructor, before main hands over the song and calls PaintLayout.
class BenchRenderer : public CStageRenderer {
public:
    BenchRenderer()
    {
        COutputLayout layout;
        layout.monitorSize = {1920, 1080};
        layout.windowRect = {0, 0, 1920, 1080};
        layout.pictureRect = {0, 0, 1920, 1080};
        SetOutputLayout(layout);
    }
    int GetStageDpi() const override { return 96; }
};

// P6 is the binary form of PPM: a text header, then three bytes for each pixel, row by row from
// the top. If the file cannot be opened nothing is written, and the benchmark goes on.
void WritePpm(const CRgbaPicture& picture, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            std::fwrite(picture.Pixel(x, y), 1, 3, f);
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    CLyricItem song;
    song.SetTitle("Amazing Grace");
    song.Slides.RemoveAll();
    SetFaceName(song.StageTextData.cf, "Liberation Sans");
    // yHeight is in twips, 1,440 to the inch, so this is 72 points.
    song.StageTextData.cf.yHeight = 1440;
    for (int stanza = 1; stanza <= 4; ++stanza) {
        CVerse slide(SlideVerse);
        slide.Title = wxString::Format("Verse %d", stanza);
        for (int line = 1; line <= 6; ++line)
            slide.Text += wxString::Format("Stanza %d, line %d of the song we sing%s", stanza, line, line < 6 ? "\n" : "");
        song.Slides.Add(slide);
    }
    song.CurrentPage = 1;

    BenchRenderer renderer;
    renderer.SetItems(&song, StageNextItem{});
    std::vector<double> times;
    for (int run = 0; run < 20; ++run) {
        const auto start = std::chrono::steady_clock::now();
        renderer.PaintLayout(true);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    const double first = times.front();
    // The first run stays out of the sort because it is reported by itself. The other 19 times
    // fill indexes 1 to 19, so index 10 is their exact middle, and back() is the worst run after
    // the first.
    std::sort(times.begin() + 1, times.end());
    std::printf("Stage PaintLayout of a lyric slide at 1920 x 1080: first %.2f ms, median %.2f ms, worst %.2f ms "
                "(target: at most 10 ms) %s\n",
                first, times[times.size() / 2], times.back(), benchverdict::AtMost(times[times.size() / 2], 10));
    if (argc > 1)
        WritePpm(renderer.GetPicture(), argv[1]);
    return benchverdict::ExitCode();
}
