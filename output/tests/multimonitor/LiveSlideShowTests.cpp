// Run under output/tests/xdummy-run.sh: a presentation cue fired to the output on the
// second display (1280x720 at 1920,0) runs as LibreOffice Impress's own slide show there,
// with its build and its transition, stepped as the fire manager steps a cue's pages.
#include "output/gui/SlideShowLayer.h"

#include "media/ThumbnailCache.h"
#include "media/office/ImpressShow.h"
#include "media/office/PowerPointCues.h"
#include "media/office/tests/OfficeFixtures.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/gui/MonitorDisplays.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const wxRect kOutputDisplay(1920, 0, 1280, 720);

// How many pixels of a screen rectangle are near a colour.
int CountColour(const wxRect& rect, int r, int g, int b)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf)
        return 0;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    int count = 0;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const guchar* p = data + y * stride + x * channels;
            count += std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24 ? 1 : 0;
        }
    g_object_unref(pixbuf);
    return count;
}

// The slides' colours: slide 1's blue page, its white box (the build), slide 2's yellow.
struct Seen {
    int blue = 0, white = 0, yellow = 0;
};

Seen Look()
{
    return {CountColour(kOutputDisplay, 0, 0, 0xc0), CountColour(kOutputDisplay, 0xff, 0xff, 0xff),
            CountColour(kOutputDisplay, 0xe0, 0xe0, 0)};
}

constexpr int kArea = 1280 * 720;

bool WaitFor(const std::function<bool()>& condition, int seconds)
{
    return PumpUntil(condition, seconds * 1000);
}

struct Posted {
    std::vector<int32_t> advances;
    std::vector<std::pair<int32_t, long>> slides;
    std::vector<wxString> messages;
};

class LiveSlideShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (wxDisplay::GetCount() < 2)
            GTEST_SKIP() << "run under output/tests/xdummy-run.sh";
        if (FindOfficeProgram().empty())
            GTEST_SKIP() << "LibreOffice Impress is not installed";
        MessageBoxTestMode::Enable(true);
        SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails");
        ResetPowerPointConnection();
        ASSERT_TRUE(ConnectPowerPoint());

        // The presentation: the flat text converted to PowerPoint's format, its still
        // slides made as a cue's are.
        std::string error;
        const fs::path converted =
            officetest::ConvertedFixture("pptx", error, fs::path(CANTIVO_TEST_DATA) / "build-and-transition.fodp");
        ASSERT_FALSE(converted.empty()) << error;
        const fs::path path = fs::path(testsupport::MakeTempDir("media")) / "build-and-transition.pptx";
        fs::copy_file(converted, path);
        presentation = wxString::FromUTF8(path.string());
        CSlideRecordArray slides;
        ASSERT_TRUE(RenderSlideImages(presentation, slides, false));

        SlideShowHooks hooks;
        hooks.postAdvanceDue = [this](wxEvtHandler*, int32_t code) { posted.advances.push_back(code); };
        hooks.postSlideChanged = [this](wxEvtHandler*, int32_t slide, long extra) {
            posted.slides.push_back({slide, extra});
        };
        hooks.hideCursor = [] { return true; };
        hooks.showMessage = [this](const wxString& text) { posted.messages.push_back(text); };
        SetSlideShowHooks(hooks);

        CMonitorConfig& config = TheMonitorConfig();
        CMonitorConfigHooks configHooks;
        UseSystemDisplays(configHooks);
        configHooks.reloadOptions = [](CDisplayOptions& o) {
            o = CDisplayOptions();
            o.MainEnable = 1;
            o.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        };
        configHooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        config.SetHooks(configHooks);
        config.Refresh();
        config.SetDisplayMode(2);
        wxFrame* output = TheOutputWindows().GetOutputFrame();
        ASSERT_NE(output, nullptr);
        ASSERT_TRUE(WaitFor([&] { return output->IsShown() && output->GetScreenRect() == kOutputDisplay; }, 15));
        monitor = TheOutputWindows().GetMonitorWindow();
        notify = new wxFrame(nullptr, wxID_ANY, "control", wxPoint(100, 100), wxSize(400, 300));
        notify->Show();

        cue.SetContent(presentation, kSourceFile);
        ASSERT_EQ(cue.Slides.GetSize(), 2);
        cue.UniqueNumber = 41;
    }

    void TearDown() override
    {
        if (monitor)
            monitor->ShowItem(nullptr, FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        CImpressShow::Get().Shutdown();
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetHooks({});
        SetSlideShowHooks({});
        if (notify)
            notify->Destroy();
        YieldRounds(5);
    }

    // The cue on page `page` (from 0) as the fire manager fires it: the first fire, or a
    // step of its pages (Play Next, Play Previous).
    void Fire(int page, bool step)
    {
        cue.SetCurrentPage(page);
        monitor->ShowItem(&cue, FIRE_SOURCE_CUE_MANAGER, notify, step ? 0x410 : 0, 0, 0);
    }

    wxString presentation;
    CPowerPointItem cue;
    CMonitorWnd* monitor = nullptr;
    wxFrame* notify = nullptr;
    Posted posted;
};

TEST_F(LiveSlideShow, BuildAndTransitionPlayOnTheOutputDisplay)
{
    if (!WhyImpressShowUnavailable().empty())
        GTEST_SKIP() << WhyImpressShowUnavailable().utf8_string();
    if (!fs::exists("/usr/lib/python3/dist-packages/uno.py"))
        GTEST_SKIP() << "python3-uno is not installed";

    // The first slide, on the output display, without its box.
    Fire(0, false);
    CPPViewCtrl* layer = GetOutputSlideShow();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsSlideShowActive());
    ASSERT_TRUE(WaitFor([&] { return layer->IsLiveShow(); }, 150)) << (posted.messages.empty() ? wxString() : posted.messages[0]);
    EXPECT_NE(layer->GetShowWindow(), 0u);
    EXPECT_EQ(layer->GetCurrentSlide(), 1);
    EXPECT_EQ(layer->GetSlideCount(), 2);
    Seen seen;
    ASSERT_TRUE(WaitFor([&] { return (seen = Look()).blue > kArea * 9 / 10; }, 20))
        << "blue " << seen.blue << " white " << seen.white << " yellow " << seen.yellow;
    EXPECT_LT(seen.white, kArea / 100);

    // Play Next runs the build: the box comes in, the show stays on slide 1 (and tells
    // the fire manager so, which takes the page back).
    posted = Posted();
    Fire(1, true);
    EXPECT_EQ(layer->GetCurrentSlide(), 1);
    EXPECT_NE(std::find(posted.slides.begin(), posted.slides.end(), std::pair<int32_t, long>{1, 41}),
              posted.slides.end());
    for (const auto& [slide, number] : posted.slides)
        EXPECT_EQ(slide, 1);
    ASSERT_TRUE(WaitFor([&] { return (seen = Look()).white > kArea / 5; }, 10))
        << "blue " << seen.blue << " white " << seen.white;
    EXPECT_GT(seen.blue, kArea / 5);
    cue.SetCurrentPage(0);

    // Play Next again: the fade to slide 2.
    posted = Posted();
    Fire(1, true);
    EXPECT_EQ(layer->GetCurrentSlide(), 2);
    ASSERT_TRUE(WaitFor([&] { return (seen = Look()).yellow > kArea * 9 / 10; }, 15))
        << "blue " << seen.blue << " white " << seen.white << " yellow " << seen.yellow;
    ASSERT_TRUE(WaitFor([&] { return !posted.slides.empty() && posted.slides.back().first == 2; }, 5));

    // The Program viewer and the stage display take the screen copy, which runs while the
    // show is live: it has the show.
    EXPECT_TRUE(GetScreenCopyThread().IsEnabled());
    ASSERT_TRUE(WaitFor([&] { return layer->GetShowPictureCount() > 0; }, 5));
    // The copy follows the show to the end of its fade: slide 2's yellow in the middle.
    int red = 0, blue = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            const CRgbaPicture frame = monitor->GetPresenter().GetLastFrame();
            if (!frame.IsOk())
                return false;
            const uint8_t* middle =
                frame.Pixels().data() + (size_t(frame.GetHeight() / 2) * frame.GetWidth() + frame.GetWidth() / 2) * 4;
            red = middle[0];
            blue = middle[2];
            return std::abs(red - 0xe0) < 24 && blue < 24;
        },
        5))
        << "red " << red << " blue " << blue;

    // Play Previous: back to slide 1, its build done.
    Fire(0, true);
    EXPECT_EQ(layer->GetCurrentSlide(), 1);
    ASSERT_TRUE(WaitFor([&] { return (seen = Look()).white > kArea / 5 && seen.blue > kArea / 5; }, 10))
        << "blue " << seen.blue << " white " << seen.white << " yellow " << seen.yellow;

    // Past the last slide: the end report, and the last slide stays on the display. (A
    // step while the fade still plays finishes the fade instead.)
    layer->GoToSlide(2, true);
    ASSERT_TRUE(WaitFor([&] { return Look().yellow > kArea * 9 / 10; }, 15));
    posted = Posted();
    for (int step = 0; step < 4 && posted.advances.empty(); ++step) {
        layer->NextSlide();
        WaitFor([&] { return !posted.advances.empty(); }, 3);
    }
    EXPECT_EQ(posted.advances, std::vector<int32_t>{-10});
    YieldRounds(20);
    EXPECT_GT(Look().yellow, kArea * 9 / 10);

    // Impress ends on its own: the still slide stands in, and the show starts again.
    const int helper = CImpressShow::Get().GetHelperPid();
    ASSERT_GT(helper, 0);
    ::kill(-helper, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return !layer->IsLiveShow(); }, 10));
    EXPECT_TRUE(layer->IsSlideShowActive());
    ASSERT_TRUE(WaitFor([&] { return layer->IsLiveShow(); }, 150));
    ASSERT_TRUE(WaitFor([&] { return Look().yellow > kArea * 9 / 10; }, 20));

    // Another cue ends the show.
    auto text = std::make_unique<CTextItem>();
    monitor->ShowItem(text.get(), FIRE_SOURCE_CUE_MANAGER, notify, 0, 0, 0);
    EXPECT_FALSE(layer->IsSlideShowActive());
    EXPECT_TRUE(WaitFor([&] { return Look().yellow < kArea / 10; }, 10));
    EXPECT_TRUE(posted.messages.empty());
}

// Without Impress (it is not on the search path) the show says so once and runs its
// still slides.
TEST_F(LiveSlideShow, WithoutImpressTheSlidesStayStill)
{
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", testsupport::MakeTempDir("nothing").c_str(), 1);
    Fire(0, false);
    setenv("PATH", saved.c_str(), 1);
    CPPViewCtrl* layer = GetOutputSlideShow();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsSlideShowActive());
    EXPECT_FALSE(layer->IsLiveShow());
    EXPECT_FALSE(layer->IsLiveShowStarting());
    ASSERT_EQ(posted.messages.size(), 1u);
    EXPECT_NE(posted.messages[0].Find("still pictures"), wxNOT_FOUND);
    // The still slide on the output display.
    Seen seen;
    EXPECT_TRUE(WaitFor([&] { return (seen = Look()).blue > kArea / 2; }, 10)) << "blue " << seen.blue;
    Fire(1, true);
    EXPECT_EQ(layer->GetCurrentSlide(), 2);
    EXPECT_TRUE(WaitFor([&] { return (seen = Look()).yellow > kArea / 2; }, 10)) << "yellow " << seen.yellow;
    EXPECT_EQ(posted.messages.size(), 1u);
}

} // namespace
