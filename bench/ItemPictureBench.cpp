// Times the item pictures: a lyric slide with shadow and outline drawn at 1920 x 1080,
// a 240 x 135 thumbnail of the same slide drawn from a snapshot, and the read of a
// cached thumbnail picture.
#include "BenchVerdict.h"
#include "editor/TextControl.h"
#include "media/MediaEnvironment.h"
#include "media/ThumbnailCache.h"
#include "model/LyricItem.h"
#include "model/TextLayout.h"
#include "output/ItemPicture.h"
#include "output/ItemSnapshot.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Builds the same slide afresh on each call and hands it to the caller, so main can alter one copy
// without touching the other.
std::unique_ptr<CLyricItem> LyricSlide()
{
    auto cue = std::make_unique<CLyricItem>();
    cue->Slides.RemoveAll();
    CVerse stanza(SlideVerse);
    stanza.Text =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}\\f0\\cf1\\fs96 "
        "Amazing grace, how sweet the sound\\par That saved a wretch like me\\par I once was lost, but now am "
        "found\\par Was blind, but now I see\\par}";
    cue->Slides.Add(stanza);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0x402010;
    // Comes after the colour is set and the stanza is added, since it takes the cue's background
    // as it stands and needs slide 0 to exist.
    cue->Slides[0].Background = cue->Background;
    TextEffect& fx = cue->TextData.Effect;
    fx.TextEffectType = 3;
    fx.OutlineWidth = 3;
    fx.OutlineOpacity = 100;
    fx.ShadowX = 6;
    fx.ShadowY = 6;
    fx.ShadowOpacity = 60;
    cue->CurrentPage = 0;
    return cue;
}

// Returns the mean in milliseconds per call. f runs once more than runs says, and that first call
// is not timed: with 30 runs taking 240 ms in all, f is called 31 times and the result is 8. runs
// must be above zero, as it is the divisor.
template <typename F>
double TimeEach(int runs, F f)
{
    f();   // warm the font and picture caches as the running program has them
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    return Milliseconds(Clock::now() - start) / runs;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    SetMainOutputMetrics(1920, 1080, 96, 96);
    SetMainOutputSize(1920, 1080);
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });

    auto cue = LyricSlide();
    CRgbaPicture full(1920, 1080);
    const double render = TimeEach(30, [&] { RenderItemPicture(cue.get(), full, 0, true, true, -1, true, 0); });

    // A second slide rather than a change to the first, because the snapshot below still needs the
    // effect on.
    auto plainCue = LyricSlide();
    plainCue->TextData.Effect.TextEffectType = 0;
    const double plain = TimeEach(30, [&] { RenderItemPicture(plainCue.get(), full, 0, true, true, -1, true, 0); });

    // Taken once, outside the timed call, so the thumbnail figure holds the drawing alone. 240 x
    // 135 is an eighth of the output each way, which keeps its shape.
    CItemSnapshot snapshot(*cue);
    CRgbaPicture small(240, 135);
    const double thumb = TimeEach(100, [&] { RenderItemSnapshot(snapshot, small, 0, true, true, -1, 0, 0); });

    const wxString root = wxFileName::CreateTempFileName("cantivo-bench");
    // CreateTempFileName leaves an empty file behind; removing it frees the name for use as a
    // folder.
    wxRemoveFile(root);
    SetThumbnailRootFolder(root);
    const wxString media = root + "-clip.mp4";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the thumbnail is saved.
    std::ofstream(media.utf8_str().data()) << "a clip";
    // Stores the picture left in small by the last timed drawing, under the same path and "1000"
    // that the timed read asks for.
    SaveThumbnailImage(media, "1000", small, true);
    CRgbaPicture read;
    const double cached = TimeEach(200, [&] { LoadThumbnailImage(media, "1000", read); });

    std::printf("RenderItemPicture, lyric slide with shadow and outline, 1920x1080: %.3f ms (target < 8 ms) %s\n", render,
                benchverdict::Below(render, 8));
    std::printf("  the same slide without shadow and outline: %.3f ms\n", plain);
    std::printf("RenderItemSnapshot, 240x135: %.3f ms (target < 1.5 ms) %s\n", thumb, benchverdict::Below(thumb, 1.5));
    std::printf("cached thumbnail read (240x135 JPEG): %.3f ms (target < 1 ms)%s %s\n", cached,
                read.IsOk() ? "" : " (nothing read)", benchverdict::Below(cached, 1));
    // The clip lies beside the root folder, not in it, so removing the folder would leave it.
    wxRemoveFile(media);
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}
