#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"

#include "media/TransitionTable.h"
#include "model/TextItem.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <glib.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <vector>

namespace {

// The colour the X server shows at a screen point.
wxColour ScreenAt(const wxPoint& at)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!pixbuf)
        return wxColour();
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    const wxColour colour(p[0], p[1], p[2]);
    g_object_unref(pixbuf);
    return colour;
}

bool NearRgb(const wxColour& c, int r, int g, int b, int tolerance = 8)
{
    return c.IsOk() && std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
           std::abs(c.Blue() - b) <= tolerance;
}

// The table position of the picture transition group with this code.
int GroupOf(int code)
{
    const CEffectArray& table = GetPictureTransitionTable();
    for (size_t i = 0; i < table.size(); ++i)
        for (const CLTrans2Gr& variant : table[i].Variants)
            if (variant.Code == code)
                return int(i);
    return -1;
}

// A one-slide text cue without text on a colour (0x00BBGGRR) with a picture transition.
std::unique_ptr<CTextItem> ColourCue(int32_t number, uint32_t colour, int code, int grain, int delay = 0)
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = number;
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Background.SourceType = kSourceColor;
    slide.Background.BackgroundColor = int32_t(colour);
    slide.Foreground.TransNumber1 = GroupOf(code);
    slide.Foreground.SubTrans = 0;
    slide.Foreground.Grain = grain;
    slide.Foreground.StepDelay = delay;
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = int32_t(colour);
    cue->CurrentPage = 0;
    return cue;
}

constexpr uint32_t kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00FF00;
constexpr int kCut = 1000, kDissolve = 100000, kWipeMedium = 100008;

// The live output on the Xvfb screen in the overlay mode.
struct LiveFixture {
    explicit LiveFixture()
    {
        MessageBoxTestMode::Enable(true);
        CDisplayDescription first;
        first.geometry = first.workArea = {0, 0, 1920, 1080};
        first.primary = true;
        displays.push_back(first);
        options.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        options.MainEnable = 0;
        options.OverlayFullScreen = 0;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [this] { return displays; };
        hooks.reloadOptions = [this](CDisplayOptions& o) { o = options; };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        TheMonitorConfig().SetHooks(hooks);
        TheOutputWindows().SetHooks({});
        TheMonitorConfig().Refresh();
        TheMonitorConfig().SetDisplayMode(1);
        YieldRounds(20, 5);
        GetScreenCopyThread().Start();
    }
    ~LiveFixture()
    {
        GetScreenCopyThread().Disable();
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetHooks({});
        YieldRounds(5, 5);
    }
    CMonitorWnd& Monitor() const { return *TheOutputWindows().GetMonitorWindow(); }
    // A point near the picture's top left corner, on the screen.
    wxPoint Probe() const
    {
        const wxRect r = Monitor().GetPictureRect();
        return Monitor().ClientToScreen(wxPoint(r.x + 8, r.y + 8));
    }
    // A point near the picture's bottom right corner, on the screen.
    wxPoint FarProbe() const
    {
        const wxRect r = Monitor().GetPictureRect();
        return Monitor().ClientToScreen(wxPoint(r.GetRight() - 8, r.GetBottom() - 8));
    }
    // Pumps until the screen shows the colour; the colours seen on the way (near the
    // bottom right corner as well, when asked).
    bool ShowsSoon(int r, int g, int b, std::vector<wxColour>* seen = nullptr, std::vector<wxColour>* seenFar = nullptr)
    {
        for (int i = 0; i < 2000; ++i) {
            // While the colours on the way are watched, one turn of the main loop at a
            // time: a turn that ran until nothing was pending would paint many frames of
            // a quick dissolve (the thread draws the next one while the last is painted)
            // and the screen would be looked at only after the last of them.
            if (seen)
                g_main_context_iteration(nullptr, FALSE);
            else
                wxTheApp->Yield(true);
            const wxColour c = ScreenAt(Probe());
            if (seen && (seen->empty() || seen->back() != c))
                seen->push_back(c);
            if (seenFar) {
                const wxColour far = ScreenAt(FarProbe());
                if (seenFar->empty() || seenFar->back() != far)
                    seenFar->push_back(far);
            }
            if (NearRgb(c, r, g, b) && !Monitor().GetTransition().IsRunning())
                return true;
            wxMilliSleep(1);
        }
        return false;
    }

    std::vector<CDisplayDescription> displays;
    CDisplayOptions options;
};

// Colours strictly between blue and red on the way (a blend, not either end).
int Blends(const std::vector<wxColour>& seen)
{
    int count = 0;
    for (const wxColour& c : seen)
        count += c.Red() > 20 && c.Red() < 235 && c.Blue() > 20 && c.Blue() < 235 ? 1 : 0;
    return count;
}

} // namespace

TEST(LiveOutputTransition, AFiredCueDissolvesThroughIntermediateFramesToTheNewPicture)
{
    LiveFixture f;
    auto blue = ColourCue(1, kBlue, kCut, 0);
    f.Monitor().ShowItem(blue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    ASSERT_TRUE(f.ShowsSoon(0, 0, 255));

    // A dissolve with grain 0: 36 blends, each one painted before the next is drawn.
    auto red = ColourCue(2, kRed, kDissolve, 0);
    f.Monitor().ShowItem(red.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    CGDIThread* thread = f.Monitor().GetTransition().GetThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetCode(), kDissolve);
    // The frames cover the whole picture, which lies in the middle of the window: the
    // corner across from the picture's origin blends as well.
    std::vector<wxColour> seen, seenFar;
    ASSERT_TRUE(f.ShowsSoon(255, 0, 0, &seen, &seenFar));
    EXPECT_GE(Blends(seen), 3);
    EXPECT_GE(Blends(seenFar), 3);
    // The new picture is what the window shows from now on, the shown picture too.
    const CRgbaPicture shown = f.Monitor().GetShownPicture();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.Pixel(8, 8)[0], 255);
    EXPECT_EQ(shown.Pixel(8, 8)[2], 0);

    // A cue with the cut changes at once: no thread.
    auto cut = ColourCue(3, kBlue, kCut, 0);
    f.Monitor().ShowItem(cut.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    EXPECT_EQ(f.Monitor().GetTransition().GetThread(), nullptr);
    EXPECT_TRUE(f.ShowsSoon(0, 0, 255));
}

TEST(LiveOutputTransition, ASecondFireEndsTheRunningTransitionEarlyAndRunsTheNewOne)
{
    LiveFixture f;
    auto blue = ColourCue(1, kBlue, kCut, 0);
    f.Monitor().ShowItem(blue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    ASSERT_TRUE(f.ShowsSoon(0, 0, 255));

    // A slow wipe: 130 ms a step, far longer than this test.
    auto red = ColourCue(2, kRed, kWipeMedium, 0, 10);
    f.Monitor().ShowItem(red.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    YieldRounds(20, 5);
    CGDIThread* wipe = f.Monitor().GetTransition().GetThread();
    ASSERT_NE(wipe, nullptr);
    ASSERT_TRUE(f.Monitor().GetTransition().IsRunning());

    // The fire stops the wipe at its next step (well within a second) and starts the
    // dissolve to green from the red picture.
    auto green = ColourCue(3, kGreen, kDissolve, 0);
    const auto start = std::chrono::steady_clock::now();
    f.Monitor().ShowItem(green.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    CGDIThread* dissolve = f.Monitor().GetTransition().GetThread();
    ASSERT_NE(dissolve, nullptr);
    EXPECT_EQ(dissolve->GetCode(), kDissolve);
    std::vector<wxColour> seen;
    ASSERT_TRUE(f.ShowsSoon(0, 255, 0, &seen));
    // Red to green: blends with both.
    int blends = 0;
    for (const wxColour& c : seen)
        blends += c.Red() > 20 && c.Red() < 235 && c.Green() > 20 && c.Green() < 235 ? 1 : 0;
    EXPECT_GE(blends, 3);
}

TEST(LiveOutputTransition, TheScreenCopyFollowsTheShownFrameAndStopsAfterATransition)
{
    LiveFixture f;
    CMonitorWnd& w = f.Monitor();
    auto blue = ColourCue(1, kBlue, kCut, 0);
    w.ShowItem(blue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    ASSERT_TRUE(f.ShowsSoon(0, 0, 255));
    // The output windows pointed the copy at the output.
    EXPECT_EQ(GetScreenCopyThread().GetTarget(), &w);
    GetScreenCopyThread().Enable();

    // A green frame from the mixer while the background video runs.
    LONG width = 0, height = 0;
    w.GetRenderSize(&width, &height);
    auto frame = std::make_shared<CVideoFrame>();
    frame->width = int(width);
    frame->height = int(height);
    frame->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < frame->pixels.size(); i += 4)
        frame->pixels[i + 1] = frame->pixels[i + 3] = 255;
    w.m_backgroundVideoRunning = 1;
    const auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard drawing(*w.GetDrawingLock());
        w.PresentFrame(frame);
    }
    bool followed = false;
    while (!followed && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        wxTheApp->Yield(true);
        const CRgbaPicture shown = w.GetShownPicture();
        followed = shown.IsOk() && shown.Pixel(8, 8)[1] == 255 && shown.Pixel(8, 8)[2] == 0;
        wxMilliSleep(2);
    }
    // How fast it follows is the live output benchmark's to say: a loaded machine is slow.
    ASSERT_TRUE(followed);
    w.m_backgroundVideoRunning = 0;
    {
        std::lock_guard drawing(*w.GetDrawingLock());
        w.PresentFrame(nullptr);
    }

    // A transition that ends turns the copy off.
    auto red = ColourCue(2, kRed, kDissolve, 0);
    w.ShowItem(red.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    GetScreenCopyThread().Enable();
    ASSERT_TRUE(f.ShowsSoon(255, 0, 0));
    YieldRounds(5, 5);
    EXPECT_FALSE(GetScreenCopyThread().IsEnabled());
    const uint64_t copies = GetScreenCopyThread().GetCopyCount();
    YieldRounds(60, 5);
    EXPECT_LE(GetScreenCopyThread().GetCopyCount(), copies + 1);
}

TEST(LiveOutputTransition, TheCoverLiesOverTheOutput)
{
    LiveFixture f;
    CMonitorWnd& w = f.Monitor();
    CWndCover& cover = TheOutputWindows().GetCover();
    ASSERT_TRUE(cover.IsWindow());
    EXPECT_EQ(w.GetCover(), &cover);

    // A still cue needs no cover: the output stays enabled, the cover hidden.
    auto blue = ColourCue(1, kBlue, kCut, 0);
    w.Hooks().hideCursor = [] { return true; };
    w.ShowItem(blue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    YieldRounds(20, 5);
    EXPECT_TRUE(w.IsCoverUnneeded());
    EXPECT_FALSE(cover.IsVisible());
    EXPECT_TRUE(w.IsEnabled());

    // Laid over the output, it takes its whole client area.
    cover.FollowOutputWindow(5);
    YieldRounds(20, 5);
    int x = 0, y = 0, width = 0, height = 0;
    cover.GetPlacement(x, y, width, height);
    EXPECT_EQ(wxSize(width, height), w.GetClientSize());
    EXPECT_TRUE(cover.IsVisible());
    // A new cue that is no slide show takes it away.
    auto red = ColourCue(2, kRed, kCut, 0);
    w.ShowItem(red.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    EXPECT_FALSE(cover.IsVisible());
}
