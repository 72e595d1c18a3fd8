#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"

#include "base/ReaderWriterLock.h"
#include "model/TextItem.h"
#include "media/ImageFilters.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/gui/WebLayer.h"
#include "output/tests/ServerReading.h"
#include "platform/MessageBox.h"
#include "platform/gui/WebView.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/file.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <filesystem>

namespace {

const wxString kWhiteText = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                            "\\f0\\cf1\\fs200 HI\\par}";

// What the X server shows at a rectangle of the root window.
wxImage GrabRoot(const wxRect& rect)
{
    wxImage image(rect.width, rect.height);
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
    if (!pixbuf)
        return image;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

bool PixelNear(const unsigned char* p, int r, int g, int b, int tolerance = 8)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// Share of the image's pixels near the colour.
double ShareOf(const wxImage& image, int r, int g, int b)
{
    const unsigned char* p = image.GetData();
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight());
    size_t count = 0;
    for (size_t i = 0; i < n; ++i, p += 3)
        count += PixelNear(p, r, g, b) ? 1 : 0;
    return n ? double(count) / double(n) : 0;
}

// Waits (a bounded while) until the screen shows what the check wants.
template <class Check>
bool ScreenSoon(const wxRect& rect, Check check)
{
    for (int i = 0; i < 100; ++i) {
        YieldRounds(2);
        if (check(GrabRoot(rect)))
            return true;
    }
    return false;
}

// One slide of white text on a colour background (0x00BBGGRR).
std::unique_ptr<CTextItem> TextCue(int32_t number, uint32_t colour, int pages = 1)
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = number;
    cue->Slides.RemoveAll();
    for (int i = 0; i < pages; ++i) {
        CVerse slide(SlideText);
        slide.Text = kWhiteText;
        // A cut: these checks look at the new picture at once.
        slide.Foreground.TransNumber1 = 0;
        slide.Background.SourceType = i == 0 ? kSourceColor : kSourceNone;
        slide.Background.BackgroundColor = int32_t(colour);
        cue->Slides.Add(slide);
    }
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = int32_t(colour);
    cue->CurrentPage = 0;
    return cue;
}

constexpr uint32_t kBlue = 0xFF0000;

// The program's monitor configuration over a list of displays of the test's choosing
// (the first one is the Xvfb screen), with the output windows laid out by each apply.
struct OutputFixture {
    std::vector<CDisplayDescription> displays;
    CDisplayOptions options;
    int rectChanges = 0;
    bool aspectChanged = false;
    wxWindow* substitute = nullptr;
    std::vector<std::pair<wxEvtHandler*, int32_t>> advances;
    std::vector<int32_t> fired;
    wxString snapshot;
    // The stamps set for "screen.jpg", each once its picture was written.
    std::vector<wxString> stamps;

    explicit OutputFixture(int displayCount = 1)
    {
        MessageBoxTestMode::Enable(true);
        SetTextEdgeSoftening(0, 0);
        CDisplayDescription first;
        first.geometry = first.workArea = {0, 0, 1920, 1080};
        first.primary = true;
        displays.push_back(first);
        if (displayCount > 1) {
            CDisplayDescription second;
            second.geometry = second.workArea = {1920, 0, 3200, 720};
            displays.push_back(second);
        }
        options.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        options.MainEnable = displayCount > 1 ? 1 : 0;
        options.OverlayFullScreen = 0;
        options.MouseMode = 0;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [this] { return displays; };
        hooks.reloadOptions = [this](CDisplayOptions& o) { o = options; };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        TheMonitorConfig().SetHooks(hooks);

        COutputWindowsHooks windows;
        windows.substitutePreview = [this] { return substitute; };
        windows.alwaysOnTop = [] { return true; };
        windows.outputRectChanged = [this](bool aspect, int) {
            ++rectChanges;
            aspectChanged = aspect;
        };
        TheOutputWindows().SetHooks(windows);
        TheMonitorConfig().Refresh();
        YieldRounds(20);

        snapshot = wxString::FromUTF8(testsupport::MakeTempDir("screenjpg") + "/screen.jpg");
        CMonitorHooks monitor;
        monitor.postAdvanceDue = [this](wxEvtHandler* target, int32_t code) { advances.emplace_back(target, code); };
        monitor.itemFired = [this](int, int32_t number, int32_t) { fired.push_back(number); };
        monitor.screenSnapshotPath = [this] { return snapshot; };
        monitor.setScreenStamp = [this](const wxString& stamp) { stamps.push_back(stamp); };
        Monitor()->SetHooks(monitor);
    }
    ~OutputFixture()
    {
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetHooks({});
        YieldRounds(5);
    }
    CMonitorWnd* Monitor() const { return TheOutputWindows().GetMonitorWindow(); }
    // Pumps (a bounded while) until that many stamps were set.
    bool StampsSoon(size_t count)
    {
        for (int i = 0; i < 500 && stamps.size() < count; ++i)
            YieldRounds(1);
        return stamps.size() >= count;
    }
    // The picture rectangle in screen coordinates.
    wxRect ScreenPicture() const
    {
        wxRect r = Monitor()->GetPictureRect();
        r.SetPosition(Monitor()->ClientToScreen(r.GetPosition()));
        return r;
    }
};

TEST(LiveOutput, AFiredTextCueShowsItsBackgroundAndTextAndSwitchesASingleScreenToTheOverlay)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(0);
    YieldRounds(20);
    ASSERT_NE(f.Monitor(), nullptr);
    EXPECT_FALSE(TheOutputWindows().GetOutputFrame()->IsShown()); // no preview to host it

    // A sound cue leaves the single screen alone.
    CMediaItem sound(CueTypeSound);
    sound.UniqueNumber = 5;
    f.Monitor()->ShowItem(&sound, FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    EXPECT_EQ(TheMonitorConfig().GetDisplayMode(), 0);

    auto cue = TextCue(7, kBlue);
    f.Monitor()->ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    EXPECT_EQ(TheMonitorConfig().GetDisplayMode(), 1);
    ASSERT_TRUE(TheOutputWindows().GetOutputFrame()->IsShown());
    EXPECT_EQ(f.fired.back(), 7);
    const wxRect picture = f.ScreenPicture();
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_TRUE(ScreenSoon(picture, [](const wxImage& grab) {
        // Mostly the blue background, with some white text.
        return ShareOf(grab, 0, 0, 255) > 0.5 && ShareOf(grab, 255, 255, 255) > 0.005;
    }));
}

TEST(LiveOutput, AClearGivesBlackAndABlackSnapshotWhileTheServerIsOn)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    f.Monitor()->Hooks().serverOn = [] { return true; };
    auto cue = TextCue(8, kBlue);
    f.Monitor()->ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    ASSERT_TRUE(f.StampsSoon(1));
    wxImage jpg;
    ASSERT_TRUE(jpg.LoadFile(f.snapshot, wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(jpg.GetWidth(), 1024);
    EXPECT_EQ(jpg.GetHeight(), 768); // the main output's stored 800 x 600 (no second display)
    EXPECT_GT(ShareOf(jpg, 0, 0, 255), 0.5);
    const wxRect picture = f.ScreenPicture();
    ASSERT_TRUE(ScreenSoon(picture, [](const wxImage& grab) { return ShareOf(grab, 0, 0, 255) > 0.5; }));

    f.Monitor()->ShowItem(nullptr, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(f.Monitor()->GetShownItem(), nullptr);
    EXPECT_EQ(f.fired.back(), -1);
    ASSERT_TRUE(f.StampsSoon(2));
    ASSERT_TRUE(jpg.LoadFile(f.snapshot, wxBITMAP_TYPE_JPEG));
    EXPECT_GT(ShareOf(jpg, 0, 0, 0), 0.99);
    EXPECT_TRUE(ScreenSoon(picture, [](const wxImage& grab) { return ShareOf(grab, 0, 0, 0) > 0.99; }));
}

// While the server reads "screen.jpg" the fires go on without writing or stamping it;
// once it has read, the file ends with the last cue fired, each picture written is stamped
// once, and no earlier picture comes after the last.
TEST(LiveOutput, TheSnapshotAndItsStampFollowTheFiresWithoutHoldingThemUp)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    CMonitorWnd& w = *f.Monitor();
    CReaderWriterLock lock;
    w.Hooks().serverOn = [] { return true; };
    w.Hooks().remoteFilesLock = [&lock] { return &lock; };
    auto release = outputtests::ServerReads(lock);

    const uint32_t colours[] = {kBlue, 0x0000FF, 0x00FF00};
    std::vector<std::unique_ptr<CTextItem>> cues;
    for (uint32_t colour : colours) {
        cues.push_back(TextCue(int32_t(30 + cues.size()), colour));
        w.ShowItem(cues.back().get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
        YieldRounds(2);
    }
    YieldRounds(20);
    EXPECT_FALSE(wxFileExists(f.snapshot));
    EXPECT_TRUE(f.stamps.empty());

    release();
    ASSERT_TRUE(f.StampsSoon(1));
    wxImage jpg;
    bool green = false;
    for (int i = 0; i < 500 && !green; ++i) {
        YieldRounds(1);
        wxLogNull quiet;
        green = jpg.LoadFile(f.snapshot, wxBITMAP_TYPE_JPEG) && ShareOf(jpg, 0, 255, 0) > 0.5;
    }
    ASSERT_TRUE(green) << "the last cue's picture";
    YieldRounds(20);
    ASSERT_TRUE(jpg.LoadFile(f.snapshot, wxBITMAP_TYPE_JPEG));
    EXPECT_GT(ShareOf(jpg, 0, 255, 0), 0.5);
    // The picture in hand when the server let go, and the newest after it.
    EXPECT_GE(f.stamps.size(), 1u);
    EXPECT_LE(f.stamps.size(), 2u);

    // The writer drew the text cue itself: the file has the bytes of the cue drawn here.
    CRgbaPicture drawn(jpg.GetWidth(), jpg.GetHeight());
    RenderItemPicture(cues.back().get(), drawn, 0, true, true, -1, false, 0);
    wxImage image(drawn.GetWidth(), drawn.GetHeight(), false);
    for (int y = 0; y < drawn.GetHeight(); ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x) {
            const uint8_t* p = drawn.Pixel(x, y);
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream expected;
    ASSERT_TRUE(image.SaveFile(expected, wxBITMAP_TYPE_JPEG));
    wxFile file(f.snapshot);
    std::string bytes(size_t(file.Length()), '\0'), want(expected.GetSize(), '\0');
    ASSERT_EQ(file.Read(bytes.data(), bytes.size()), ssize_t(bytes.size()));
    expected.CopyTo(want.data(), want.size());
    EXPECT_TRUE(bytes == want) << "the snapshot's bytes differ from the cue drawn on this thread";
}

// The live output with the screen copy pointed at it and a stage display that shows
// every cue, so the copy runs; web cues of pages of one colour.
struct WebCopyFixture : OutputFixture {
    WebCopyFixture()
    {
        TheMonitorConfig().SetDisplayMode(1);
        YieldRounds(20);
        GetScreenCopyThread().Start();
        Monitor()->TargetScreenCopy();
        Monitor()->Hooks().stageShowsItem = [](const CMainItem*) { return true; };
        folder = testsupport::MakeTempDir("webcopy");
    }
    ~WebCopyFixture() { GetScreenCopyThread().Disable(); }

    // A cue of a page in a colour ("#20c040") that the output's own picture never has;
    // a layout in twips lays it in the middle at that size.
    std::unique_ptr<CMediaItem> WebCue(int32_t number, const char* colour, int widthTwips = 0, int heightTwips = 0)
    {
        const wxString page = wxString::FromUTF8(folder + "/page" + std::to_string(number) + ".html");
        wxFile file(page, wxFile::write);
        file.Write(wxString::Format("<html><body style='margin:0;background:%s;overflow:hidden'></body></html>",
                                    colour));
        auto cue = std::make_unique<CMediaItem>(CueTypeWeb);
        cue->UniqueNumber = number;
        cue->Foreground.SourceType = kSourceWeb;
        cue->Foreground.Path = wxS("file://") + page;
        if (widthTwips > 0) {
            cue->Foreground.sizeX = cue->Foreground.sizeY = 1;
            cue->Foreground.LayoutType2 = 1;
            cue->Foreground.Layout.Width = widthTwips;
            cue->Foreground.Layout.Height = heightTwips;
        }
        return cue;
    }
    // A point of the shown picture in the middle of the page's browser.
    wxPoint PageProbe() const
    {
        const wxRect picture = Monitor()->GetPictureRect();
        CWebView* browser = FindWebBrowser(Monitor());
        const wxRect place = browser ? browser->GetRect().Intersect(picture) : wxRect();
        return place.GetPosition() + place.GetSize() / 2 - picture.GetPosition();
    }
    // Pumps (calling `each` every round) until the screen copy has brought the colour
    // to the shown picture at the point.
    template <class Each>
    bool CopiedSoon(const wxPoint& at, int r, int g, int b, Each each)
    {
        for (int i = 0; i < 500; ++i) {
            each();
            YieldRounds(1);
            const CRgbaPicture shown = Monitor()->GetShownPicture();
            if (shown.IsOk() && at.x < shown.GetWidth() && at.y < shown.GetHeight() &&
                PixelNear(shown.Pixel(at.x, at.y), r, g, b))
                return true;
        }
        return false;
    }
    bool CopiedSoon(const wxPoint& at, int r, int g, int b)
    {
        return CopiedSoon(at, r, g, b, [] {});
    }

    std::string folder;
};

TEST(LiveOutput, AWebPageIsInTheScreenCopyAndTheSnapshot)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web view backend";
    WebCopyFixture f;
    CMonitorWnd& w = *f.Monitor();
    w.Hooks().serverOn = [] { return true; };
    auto cue = f.WebCue(40, "#20c040");
    w.ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    CWebView* browser = FindWebBrowser(&w);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(GetScreenCopyThread().IsEnabled());

    // What the screen copy hands the window (the shown picture) holds the page where
    // its browser lies.
    const wxPoint probe = f.PageProbe();
    ASSERT_TRUE(f.CopiedSoon(probe, 0x20, 0xc0, 0x40)) << "the screen copy has the page";
    EXPECT_TRUE(w.GetWebPageLayer().IsLayerShown());
    EXPECT_EQ(w.GetWebPageLayer().GetLayerPlace(), browser->GetRect());
    // The presenter's composition, which the program boxes paint too, has it.
    const CRgbaPicture composed = w.GetPresenter().GetLastFrame();
    ASSERT_TRUE(composed.IsOk());
    EXPECT_TRUE(PixelNear(composed.Pixel(probe.x, probe.y), 0x20, 0xc0, 0x40));

    // "screen.jpg" was written again with the page.
    bool written = false;
    for (int i = 0; i < 500 && !written; ++i) {
        YieldRounds(1);
        wxImage jpg;
        wxLogNull quiet;
        written = jpg.LoadFile(f.snapshot, wxBITMAP_TYPE_JPEG) && ShareOf(jpg, 0x20, 0xc0, 0x40) > 0.3;
    }
    EXPECT_TRUE(written) << "the snapshot has the page";

    // A clear takes the page away from the copy and the snapshot.
    const size_t stamped = f.stamps.size();
    w.ShowItem(nullptr, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(FindWebBrowser(&w), nullptr);
    EXPECT_FALSE(w.GetWebPageLayer().IsLayerShown());
    // A page's picture still being written may be stamped before the clear's; none after.
    ASSERT_TRUE(f.StampsSoon(stamped + 1));
    YieldRounds(20);
    wxImage jpg;
    ASSERT_TRUE(jpg.LoadFile(f.snapshot, wxBITMAP_TYPE_JPEG));
    EXPECT_GT(ShareOf(jpg, 0, 0, 0), 0.99);
}

TEST(LiveOutput, TheScreenCopyHasAWebPageOverAPlayingVideo)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web view backend";
    WebCopyFixture f;
    CMonitorWnd& w = *f.Monitor();
    // A page smaller than the picture, in its middle.
    auto cue = f.WebCue(41, "#20c040", 6000, 4500);
    w.ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    CWebView* browser = FindWebBrowser(&w);
    ASSERT_NE(browser, nullptr);
    const wxPoint page = f.PageProbe(), corner(4, 4);
    ASSERT_FALSE(browser->GetRect().Contains(corner + w.GetPictureRect().GetPosition()));

    // The background video plays: red frames from the mixer, one a round.
    LONG width = 0, height = 0;
    w.GetRenderSize(&width, &height);
    auto frame = std::make_shared<CVideoFrame>();
    frame->width = int(width);
    frame->height = int(height);
    frame->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < frame->pixels.size(); i += 4)
        frame->pixels[i] = frame->pixels[i + 3] = 255;
    w.m_backgroundVideoRunning = 1;
    auto play = [&] {
        std::lock_guard drawing(*w.GetDrawingLock());
        w.PresentFrame(frame);
    };
    // The copy has the video around the page and the page over it.
    EXPECT_TRUE(f.CopiedSoon(corner, 255, 0, 0, play)) << "the copy follows the video";
    EXPECT_TRUE(f.CopiedSoon(page, 0x20, 0xc0, 0x40, play)) << "the page lies over the video in the copy";
    EXPECT_TRUE(PixelNear(w.GetShownPicture().Pixel(corner.x, corner.y), 255, 0, 0));

    w.m_backgroundVideoRunning = 0;
    std::lock_guard drawing(*w.GetDrawingLock());
    w.PresentFrame(nullptr);
}

TEST(LiveOutput, AWebPageThatChangesAfterATransitionReachesTheCopyWhileTheStageShowsIt)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web view backend";
    WebCopyFixture f;
    CMonitorWnd& w = *f.Monitor();
    auto cue = f.WebCue(42, "#20c040");
    w.ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    CWebView* browser = FindWebBrowser(&w);
    ASSERT_NE(browser, nullptr);
    const wxPoint probe = f.PageProbe();
    ASSERT_TRUE(f.CopiedSoon(probe, 0x20, 0xc0, 0x40));

    const wxRect rect = w.GetPictureRect();
    auto runTransition = [&] {
        // A short dissolve (two blends) of the window over what it shows; the page stays up.
        const CRgbaPicture shown = w.GetShownPicture();
        constexpr int kDissolve = 100000, kTwoBlends = 34;
        w.GetTransition().Start(shown, shown, {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1},
                                kDissolve, kTwoBlends, 0);
        for (int i = 0; i < 1000 && w.GetTransition().IsRunning(); ++i)
            YieldRounds(1);
        YieldRounds(5);
        return !w.GetTransition().IsRunning();
    };
    ASSERT_TRUE(runTransition());
    ASSERT_TRUE(browser->RunScript("document.body.style.background = '#c04020';"));
    EXPECT_TRUE(f.CopiedSoon(probe, 0xc0, 0x40, 0x20)) << "the changed page reaches the copy";

    // With nobody on the stage display the copy stays off after a transition.
    w.Hooks().stageShowsItem = [](const CMainItem*) { return false; };
    ASSERT_TRUE(runTransition());
    EXPECT_FALSE(GetScreenCopyThread().IsEnabled());
}

TEST(LiveOutput, EdgeCasesOfFiring)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    CMonitorWnd& w = *f.Monitor();
    wxEvtHandler fireManager;

    // A page step of the same lyric cue (0x10) is a continuation: the second page has
    // no background of its own and keeps the first one's.
    auto song = TextCue(20, kBlue, 2);
    w.ShowItem(song.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, 0, 0, 0);
    song->CurrentPage = 1;
    EXPECT_TRUE(w.IsContinuation(song.get(), &fireManager, false));
    EXPECT_FALSE(w.IsContinuation(song.get(), &fireManager, true)); // 0x4000 restarts
    w.ShowItem(song.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, OUTPUT_RESHOW, 0, 0);
    EXPECT_EQ(w.GetCurrentPage(), 1);
    const CRgbaPicture& picture = w.GetPicture();
    // Blue (the fill is the colour moved one step), not the near-black of no background.
    EXPECT_TRUE(PixelNear(picture.Pixel(2, 2), 0, 0, 255, 2));

    struct Case {
        const char* name;
        int32_t advance;   // 1 after the time, 5 at once
        uint32_t flags;
        bool timer;
        size_t advances;
        int32_t command = ControlNone;   // the cue's command kind
        int32_t target = -3;             // what the fire manager is told
    } cases[] = {
        {"a timed cue starts the timer", 1, 0, true, 0},
        {"not when only the background changes", 1, OUTPUT_ONLY_BACKGROUND, false, 0},
        {"an advance at once is posted to the fire manager", 5, 0, false, 1},
        {"never with 0x8000", 5, OUTPUT_NO_ADVANCE, false, 0},
        {"nor a timer with 0x8000", 1, OUTPUT_NO_ADVANCE, false, 0},
        {"a cue with time triggers names its target", 5, 0, false, 1, ControlTimeTrigger, 7},
        {"so does one with a sound-control command", 5, 0, false, 1, ControlSound, 7},
    };
    int32_t number = 30;
    for (const Case& c : cases) {
        w.ShowItem(nullptr, 0, nullptr, 0, 0, 0);
        f.advances.clear();
        auto cue = TextCue(++number, 0x00FF00);
        cue->Advance = c.advance;
        cue->Slides[0].Advance = c.advance;
        cue->AdvanceTime = cue->Slides[0].AdvanceTime = 60000;
        cue->LoopCommand.ControlType = c.command;
        cue->AdvanceTarget = 7;
        w.ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, c.flags, 0, 0);
        EXPECT_EQ(w.IsAdvanceTimerRunning(), c.timer) << c.name;
        ASSERT_EQ(f.advances.size(), c.advances) << c.name;
        if (c.advances) {
            EXPECT_EQ(f.advances[0].first, &fireManager) << c.name;
            EXPECT_EQ(f.advances[0].second, c.target) << c.name;
        }
    }

    // Extra layers are closed and taken out of "Now Playing" once each by a clear.
    std::vector<CMotionManager*> unlisted;
    w.Hooks().unlistNowPlaying = [&](CMotionManager* layer) { unlisted.push_back(layer); };
    for (int i = 0; i < 3; ++i)
        w.GetExtraLayers().push_back(std::make_unique<CMotionManager>());
    w.ShowItem(nullptr, 0, nullptr, 0, 0, 0);
    EXPECT_TRUE(w.GetExtraLayers().empty());
}

TEST(LiveOutput, TheFiredCueGoesLiveEvenASoundCueThatLeavesThePictureAndABackgroundChangeRedrawsTheScript)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    CMonitorWnd& w = *f.Monitor();
    wxEvtHandler fireManager;
    std::vector<int32_t> live;
    std::vector<wxEvtHandler*> askedNext;
    int redraws = 0;
    w.Hooks().publishLiveCue = [&](int32_t number, int32_t) { live.push_back(number); };
    w.Hooks().nextItem = [&](const CMainItem*, wxEvtHandler* notify) {
        askedNext.push_back(notify);
        return StageNextItem{};
    };
    w.Hooks().redrawCurrentCue = [&] { ++redraws; };

    auto cue = TextCue(60, kBlue);
    w.ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, 0, 0, 0);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live.back(), 60);
    // The stage display's next cue is asked of the window that fired.
    ASSERT_FALSE(askedNext.empty());
    EXPECT_EQ(askedNext.back(), &fireManager);

    CMediaItem sound(CueTypeSound);
    sound.UniqueNumber = 61;
    sound.Soundtrack.Path = wxS("/nowhere/hymn.ogg");
    w.ShowItem(&sound, FIRE_SOURCE_CUE_MANAGER, &fireManager, 0, 0, 0);
    ASSERT_NE(w.GetShownItem(), nullptr);
    EXPECT_EQ(w.GetShownItem()->GetUniqueNumber(), 60); // the picture stays
    // ... and carries the sound cue's soundtrack settings.
    auto* shown = dynamic_cast<CMediaItem*>(const_cast<CMainItem*>(w.GetShownItem()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetCurrentSoundtrackData().Path, wxS("/nowhere/hymn.ogg"));
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live.back(), 61);

    // A deck puts another background under the shown cue.
    auto other = TextCue(62, 0x00FF00);
    w.ShowItemBackground(other.get(), 2003);
    EXPECT_TRUE(w.HasBackgroundOverride());
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(w.ClearBackgroundOverride(2003));
    w.ShowItem(nullptr, 0, nullptr, 0, 0, 0);
}

TEST(LiveOutput, ACueWithoutPagesShowsItsBackground)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    auto cue = TextCue(65, kBlue);
    cue->Slides.RemoveAll();
    cue->CurrentPage = -1;
    f.Monitor()->ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    ASSERT_NE(f.Monitor()->GetShownItem(), nullptr);
    const CRgbaPicture& picture = f.Monitor()->GetPicture();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_TRUE(PixelNear(picture.Pixel(picture.GetWidth() / 2, picture.GetHeight() / 2), 0, 0, 255, 2));
    f.Monitor()->ShowItem(nullptr, 0, nullptr, 0, 0, 0);
}

TEST(OutputWindows, DualToSingleMakesTheSurfaceChild987OfThePreviewAndBack)
{
    OutputFixture f(2);
    TheMonitorConfig().SetDisplayMode(2);
    YieldRounds(20);
    CMonitorWnd* surface = f.Monitor();
    wxFrame* frame = TheOutputWindows().GetOutputFrame();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetParent(), frame);
    EXPECT_EQ(frame->GetRect(), wxRect(1920, 0, 1280, 720));
    EXPECT_TRUE(frame->GetWindowStyleFlag() & wxSTAY_ON_TOP);

    // The same lay-out again moves nothing and asks nothing.
    const int moves = TheOutputWindows().GetMoveCount();
    const int changes = f.rectChanges;
    TheOutputWindows().CreateOutputWindows();
    EXPECT_EQ(TheOutputWindows().GetMoveCount(), moves);
    EXPECT_EQ(f.rectChanges, changes);

    auto* control = new wxFrame(nullptr, wxID_ANY, "control", wxPoint(0, 0), wxSize(640, 480), wxBORDER_NONE);
    auto* pane = new wxWindow(control, wxID_ANY);
    auto* preview = new wxWindow(pane, wxID_ANY, wxPoint(20, 20), wxSize(320, 180));
    control->Show();
    YieldRounds(20);
    f.substitute = preview;
    TheMonitorConfig().SetDisplayMode(0);
    YieldRounds(20);
    EXPECT_EQ(f.Monitor(), surface); // moved, not made again
    EXPECT_EQ(surface->GetParent(), preview);
    EXPECT_EQ(surface->GetId(), CMonitorWnd::kWindowId);
    EXPECT_EQ(surface->GetSize(), wxSize(320, 180));
    EXPECT_FALSE(frame->IsShown());

    TheMonitorConfig().SetDisplayMode(2);
    YieldRounds(20);
    EXPECT_EQ(f.Monitor(), surface);
    EXPECT_EQ(surface->GetParent(), frame);
    EXPECT_NE(surface->GetId(), CMonitorWnd::kWindowId);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->GetWindowStyleFlag() & wxSTAY_ON_TOP);
    EXPECT_EQ(surface->GetSize(), wxSize(1280, 720));
    f.substitute = nullptr;
    control->Destroy();
}

TEST(OutputWindows, AKeyedMessageCoversThePictureExceptWhereItHasTheKeyColour)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    CMonitorWnd& w = *f.Monitor();
    auto cue = TextCue(40, kBlue);
    w.ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);

    auto message = TextCue(41, 0x0000FF); // a red box
    message->BuiltInKeyItem = 1;
    message->StoredCueType = CueTypeText;
    CNotikLayer& notik = TheOutputWindows().GetNotik();
    notik.ShowMessage(*message, nullptr);
    ASSERT_TRUE(notik.IsVisible());
    w.Present();
    const CRgbaPicture frame = w.GetPresenter().GetLastFrame();
    const CRgbaPicture& over = notik.GetLayerPicture();
    const CRgbaPicture& under = w.GetPicture();
    ASSERT_EQ(frame.GetWidth(), over.GetWidth());
    ASSERT_EQ(frame.GetHeight(), over.GetHeight());
    size_t keyed = 0, covered = 0, wrong = 0;
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x) {
            const uint8_t* o = over.Pixel(x, y);
            const bool key = o[0] == 31 && o[1] == 118 && o[2] == 201;
            const uint8_t* expected = key ? under.Pixel(x, y) : o;
            (key ? keyed : covered)++;
            if (!std::equal(expected, expected + 3, frame.Pixel(x, y)))
                ++wrong;
        }
    EXPECT_GT(keyed, 0u);
    EXPECT_GT(covered, 0u);
    EXPECT_EQ(wrong, 0u);

    // The screen shows it too.
    const wxRect picture = f.ScreenPicture();
    EXPECT_TRUE(ScreenSoon(picture, [](const wxImage& grab) {
        return ShareOf(grab, 0, 0, 255) > 0.1 && ShareOf(grab, 31, 118, 201) < 0.001;
    }));
    notik.ResetToKey();
    EXPECT_FALSE(notik.IsVisible());
}

} // namespace

namespace {

TEST(LiveOutput, MixerFramesAreComposedUnderTheLayersAndTheCursorHidesOnRequest)
{
    OutputFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    CMonitorWnd& w = *f.Monitor();
    auto cue = TextCue(50, kBlue);
    w.ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    auto message = TextCue(51, 0x0000FF);
    message->BuiltInKeyItem = 1;
    TheOutputWindows().GetNotik().ShowMessage(*message, nullptr);

    // A green frame of the window's size from the mixer, while the background video runs.
    LONG width = 0, height = 0;
    w.GetRenderSize(&width, &height);
    auto frame = std::make_shared<CVideoFrame>();
    frame->width = int(width);
    frame->height = int(height);
    frame->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < frame->pixels.size(); i += 4)
        frame->pixels[i + 1] = frame->pixels[i + 3] = 255;
    {
        std::lock_guard drawing(*w.GetDrawingLock());
        w.PresentFrame(frame);
    }
    w.m_backgroundVideoRunning = 1;
    w.Present();
    CRgbaPicture composed = w.GetPresenter().GetLastFrame();
    const CRgbaPicture& over = TheOutputWindows().GetNotik().GetLayerPicture();
    size_t green = 0, message_ = 0, wrong = 0;
    for (int y = 0; y < composed.GetHeight(); ++y)
        for (int x = 0; x < composed.GetWidth(); ++x) {
            const uint8_t* o = over.Pixel(x, y);
            const bool key = o[0] == 31 && o[1] == 118 && o[2] == 201;
            const uint8_t* c = composed.Pixel(x, y);
            if (key)
                (PixelNear(c, 0, 255, 0, 0) ? green : wrong)++;
            else
                (std::equal(o, o + 3, c) ? message_ : wrong)++;
        }
    EXPECT_GT(green, 0u);
    EXPECT_GT(message_, 0u);
    EXPECT_EQ(wrong, 0u);
    // Without the video the window's own picture is the base again.
    w.m_backgroundVideoRunning = 0;
    w.Present();
    composed = w.GetPresenter().GetLastFrame();
    EXPECT_FALSE(PixelNear(composed.Pixel(0, 0), 0, 255, 0, 0));
    TheOutputWindows().GetNotik().ResetToKey();

    struct Case {
        bool hide;
        bool blank;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        w.Hooks().hideCursor = [c] { return c.hide; };
        wxSetCursorEvent event(10, 10);
        event.SetEventObject(&w);
        w.GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(event.HasCursor(), c.blank) << c.hide;
    }
}

} // namespace

namespace {

// A window that composes as the live output does, without the output's own steps.
class LiveComposer : public CPreviewWnd {
public:
    bool IsPreviewWindow() const override { return false; }
};

TEST(ItemComposition, AStillBackgroundCarriesOverToACueWithoutOneAVideoBackgroundDoesNot)
{
    SetTextEdgeSoftening(0, 0);
    MessageBoxTestMode::Enable(true);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "compose", wxPoint(0, 0), wxSize(400, 300), wxBORDER_NONE);
    auto* window = new LiveComposer();
    ASSERT_TRUE(window->CreatePreviewWindow(wxRect(0, 0, 400, 300), frame));
    frame->Show();
    YieldRounds(5);
    window->Reposition();

    auto still = TextCue(60, kBlue);
    auto bare = TextCue(61, kBlue);
    bare->Slides[0].Background.SourceType = kSourceNone;
    auto video = TextCue(62, kBlue);
    video->Slides[0].Background.ApplySourceForCueType(CueTypeText, "/nowhere/clip.mp4", kSourceFile, kLayerBackground);
    ASSERT_TRUE(video->Slides[0].Background.IsPlayable());

    window->ShowItem(still.get(), nullptr, 0, 0, 0, -1, 0);
    window->ShowItem(bare.get(), nullptr, 0, 0, 0, -1, 0);
    EXPECT_TRUE(PixelNear(window->GetPicture().Pixel(1, 1), 0, 0, 255, 2)) << "carried over";

    window->ShowItem(video.get(), nullptr, 0x800, 0, 0, -1, 0);
    auto bare2 = TextCue(63, kBlue);
    bare2->Slides[0].Background.SourceType = kSourceNone;
    window->ShowItem(bare2.get(), nullptr, 0, 0, 0, -1, 0);
    EXPECT_FALSE(PixelNear(window->GetPicture().Pixel(1, 1), 0, 0, 255, 2)) << "not after a video";

    // With no item everything closes and the stored copy goes.
    window->ShowItem(nullptr, nullptr, 0, 0, 0, -1, 0);
    EXPECT_EQ(window->GetShownItem(), nullptr);
    frame->Destroy();
    YieldRounds(3);
}

} // namespace
