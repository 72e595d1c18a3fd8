// The preview engine of the panes on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): a 12-page lyric cue and a 1080p picture cue set and reloaded into a
// 480x270 preview, the next page shown, and one position update while a generated clip
// plays.
#include "WindowBenchMain.h"

#include "bench/VideoBenchSetup.h"

#include "frame/gui/SelectEngine.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/VideoPreviewWnd.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs step `runs` times, handing it the run number, and returns the middle of the sorted times:
// index 5 of 11, index 50 of 101. An even count gives the upper of the two middle values. `runs`
// must be at least 1, since zero runs would index an empty vector.
template <class F> double MedianMs(int runs, F&& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        step(i);
        times.push_back(Ms(Clock::now() - t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One engine serves all four measurements in turn, so each part starts from the cue the part
// before it left. The result is true only when all four medians are under their limits.
bool SelectEngineBench()
{
    wxInitAllImageHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 500));
    auto* host = new wxPanel(frame);
    // The preview area and the page list are made under their own ids before AttachToDialog is
    // handed their parent panel.
    new wxStaticText(host, kSelPreviewFrame, "", wxPoint(10, 10), wxSize(480, 270));
    new wxListBox(host, kSelPageList, wxPoint(500, 10), wxSize(200, 270));
    frame->Show();
    wxTheApp->Yield(true);

    CLyricItem song;
    // Emptied first, so the cue has exactly the twelve pages added below, whatever a new item
    // starts with.
    song.Slides.RemoveAll();
    for (int page = 1; page <= 12; ++page) {
        CVerse slide(SlideVerse);
        for (int line = 1; line <= 4; ++line)
            slide.Text += wxString::Format("Stanza %d, line %d of the song we sing%s", page, line, line < 4 ? "\n" : "");
        song.Slides.Add(slide);
    }
    song.CurrentPage = 0;

    wxImage image(1920, 1080);
    // The remainders keep each channel within 0 to 255: the pixel at x = 300, y = 100 becomes 44,
    // 100, 144.
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            image.SetRGB(x, y, x % 256, y % 256, (x + y) % 256);
    // CreateTempFileName also creates the file it names, so there are two files to remove at the
    // end: this one and the picture beside it.
    const wxString base = wxFileName::CreateTempFileName("bench");
    const wxString path = base + ".png";
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    CMediaItem picture(CueTypeImage);
    picture.SetMediaSource(path, kSourceFile);

    CSelectEngine engine(false, false, nullptr);
    engine.m_layer = 1;
    engine.m_previewFlags = 1;
    engine.AttachToDialog(host);

    // Each cue is set after the other one, so every run composes its picture anew.
    auto timedAfter = [&](CMainItem& before, CMainItem& timed) {
        std::vector<double> times;
        for (int i = 0; i < 15; ++i) {
            // Setting the other cue stays outside the clock; only the change to the timed cue is
            // counted.
            engine.SetItemAndReload(&before);
            const auto t = Clock::now();
            engine.SetItemAndReload(&timed);
            times.push_back(Ms(Clock::now() - t));
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    // The first argument is the cue to come from and the second the one timed, so this measures
    // the lyric and the next line the picture.
    const double lyric = timedAfter(picture, song);
    const double still = timedAfter(song, picture);
    engine.SetItemAndReload(&song);
    // Eleven runs match the eleven page changes a twelve-page cue has between its first page and
    // its last.
    const double next = MedianMs(11, [&](int) { engine.GoToNextPage(); });

    // The timer's update reads the position of a running clip.
    double position = -1;
    const std::string clip = videobench::ClipWithVideoModule("selectenginebench", 320, 240);
    CMediaItem video(CueTypeVideo);
    video.Foreground.SourceType = kSourceFile;
    video.Foreground.Path = wxString::FromUTF8(clip);
    // Without a clip, position keeps its -1, which fails the last check below.
    if (!clip.empty()) {
        engine.m_layer = 0;
        engine.m_previewFlags = 3;
        engine.SetItemAndReload(&video);
        auto* preview = dynamic_cast<CVideoPreviewWnd*>(engine.GetPreviewWnd());
        // Play waits for a first video frame, for at most five seconds. If the preview window is
        // of another class the cast gives null, and the wait is skipped.
        const bool frame = preview && videobench::PumpUntil([&] { return preview->HasVideoFrame(); },
                                                            std::chrono::seconds(5));
        engine.Play();
        // The wait calls UpdatePosition itself before each look at the elapsed time, so the
        // measurement starts only once the engine reports a position past zero.
        const bool running = frame && videobench::PumpUntil([&] {
            engine.UpdatePosition();
            return engine.GetElapsed() > 0;
        }, std::chrono::seconds(5));
        if (running)
            position = MedianMs(101, [&](int) { engine.UpdatePosition(); });
        else
            std::printf("preview engine: the clip did not play\n");
        engine.Stop();
    }

    using benchverdict::Below;
    std::printf("preview engine: 12-page lyric cue set and reloaded %.2f ms median (limit 16) %s\n", lyric,
                Below(lyric, 16));
    std::printf("preview engine: 1080p picture cue set and reloaded %.2f ms median (limit 16) %s\n", still,
                Below(still, 16));
    std::printf("preview engine: next page shown %.2f ms median (limit 16) %s\n", next, Below(next, 16));
    // The lower bound matters: the -1 of a clip that did not play would otherwise count as below
    // 0.5.
    std::printf("preview engine: position update of a playing clip %.3f ms median (limit 0.5) %s\n", position,
                benchverdict::Verdict(position >= 0 && position < 0.5));

    // The engine lets go of its cue while everything is still alive. The video item is declared
    // after the engine, so it would be destroyed before it on return.
    engine.SetItemAndReload(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
    wxRemoveFile(path);
    wxRemoveFile(base);
    return lyric < 16 && still < 16 && next < 16 && position >= 0 && position < 0.5;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SelectEngineBench});
}
