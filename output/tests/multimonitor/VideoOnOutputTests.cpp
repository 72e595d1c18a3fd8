// Run under output/tests/xdummy-run.sh: a video cue fired to the output on the second
// display (1280x720 at 1920,0) plays there, through the real video control module.
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/tests/multimonitor/SecondDisplayOutput.h"

#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "platform/MessageBox.h"
#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Visits the screen's pixels (RGB) in a rectangle, every `step`th pixel of every
// `step`th row; false when the screen cannot be read.
template <class Visit>
bool EachScreenPixel(const wxRect& rect, int step, Visit visit)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf)
        return false;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; y += step)
        for (int x = 0; x < rect.width; x += step)
            visit(data + y * stride + x * channels);
    g_object_unref(pixbuf);
    return true;
}

bool IsLit(const guchar* p)
{
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

// The screen's pixels in a rectangle (RGB), and how many of them are lit.
std::vector<guchar> Screen(const wxRect& rect, int& lit)
{
    std::vector<guchar> out;
    lit = 0;
    EachScreenPixel(rect, 1, [&](const guchar* p) {
        out.insert(out.end(), p, p + 3);
        lit += IsLit(p) ? 1 : 0;
    });
    return out;
}

// What the display shows at one moment, from every fourth pixel of every fourth row:
// the share of lit pixels, their mean brightness (0-255), and how much brighter than the
// rest the places are that were lit in an earlier look (`marked`: the words shown before).
struct ScreenLook {
    double lit = 0;
    double mean = 0;
    double standsOut = 0;
    std::vector<bool> litPlaces;
};

ScreenLook Look(const wxRect& rect, const std::vector<bool>& marked = {})
{
    ScreenLook look;
    size_t lit = 0, all = 0, inMarked = 0;
    double sum = 0, sumMarked = 0;
    const bool read = EachScreenPixel(rect, 4, [&](const guchar* p) {
        const double brightness = (p[0] + p[1] + p[2]) / 3.0;
        lit += IsLit(p) ? 1 : 0;
        sum += brightness;
        look.litPlaces.push_back(IsLit(p));
        if (all < marked.size() && marked[all]) {
            ++inMarked;
            sumMarked += brightness;
        }
        ++all;
    });
    if (!read)
        return look;
    look.lit = all ? double(lit) / double(all) : 0;
    look.mean = all ? sum / double(all) : 0;
    if (inMarked && inMarked < all)
        look.standsOut = sumMarked / double(inMarked) - (sum - sumMarked) / double(all - inMarked);
    return look;
}

// The output on the second display, with the real video control module registered.
class VideoOnOutput : public testing::Test {
protected:
    void SetUp() override
    {
        if (wxDisplay::GetCount() < 2)
            GTEST_SKIP() << "run under output/tests/xdummy-run.sh";
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        m_folder = testsupport::MakeTempDir("videoonoutput");
        setenv("CANTIVO_COM_REGISTRY", (m_folder + "/registry.ini").c_str(), 1);
        void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
        const std::string skip =
            testsupport::MakeGstMediaFile(testsupport::GstMediaFormats().front(), m_folder, 6, m_path);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        MessageBoxTestMode::Enable(true);

        ASSERT_NE(testsupport::ShowOutputOnSecondDisplay(), nullptr);
        m_monitor = TheOutputWindows().GetMonitorWindow();
    }
    void TearDown() override
    {
        if (m_monitor)
            m_monitor->ShowItem(nullptr, FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetHooks({});
    }

    std::unique_ptr<CMainItem> VideoCue(int32_t number)
    {
        std::unique_ptr<CMainItem> cue = CreateEmptyItemOfType(CueTypeVideo, wxString::FromUTF8(m_path), number);
        if (cue)
            static_cast<CMediaItem*>(cue.get())->Foreground.TransNumber1 = 0;
        return cue;
    }

    // The display shows the video, and its pictures move on.
    void ExpectVideoPlays()
    {
        int lit = 0;
        std::vector<guchar> first;
        ASSERT_TRUE(testsupport::IterateUntil([&] {
            first = Screen(kDisplay, lit);
            return lit > kDisplay.width * kDisplay.height / 2;
        })) << "the output display stays black";
        EXPECT_TRUE(testsupport::IterateUntil([&] {
            const std::vector<guchar> later = Screen(kDisplay, lit);
            return lit > kDisplay.width * kDisplay.height / 2 && later != first;
        })) << "the output display keeps one still picture";
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    }

    static inline const wxRect kDisplay = testsupport::kSecondDisplay;
    std::string m_folder;
    std::string m_path;
    CMonitorWnd* m_monitor = nullptr;
};

TEST_F(VideoOnOutput, AFiredMpeg1VideoPlaysOnTheSecondDisplay)
{
    std::unique_ptr<CMainItem> cue = VideoCue(31);
    ASSERT_TRUE(cue);
    m_monitor->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
    ExpectVideoPlays();
}

// Words first, then the video, as a service runs.
TEST_F(VideoOnOutput, AVideoFiredAfterATextCuePlays)
{
    std::unique_ptr<CMainItem> text = CreateEmptyItemOfType(CueTypeText, wxString(), 30);
    std::unique_ptr<CMainItem> cue = VideoCue(31);
    ASSERT_TRUE(text && cue);
    m_monitor->ShowItem(text.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
    testsupport::IterateUntil([] { return false; }, 300);
    m_monitor->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
    ExpectVideoPlays();
}

// A video cue whose transition is a dissolve, fired after words, a picture or another
// video: the display, read again and again while the change runs, never goes black, the
// shown picture dissolves into the moving clip (no darker middle than either end), the
// words still stand out of the clip while it comes in, and the change takes its time
// (pictures between the two are seen).
TEST_F(VideoOnOutput, AVideoDissolvesFromWordsAPictureOrAVideoWithoutBlack)
{
    const wxString picturePath = wxString::FromUTF8(m_folder + "/grey.bmp");
    wxImage grey(1280, 720);
    grey.SetRGB(wxRect(0, 0, 1280, 720), 40, 40, 40);
    ASSERT_TRUE(grey.SaveFile(picturePath, wxBITMAP_TYPE_BMP));
    auto words = std::make_unique<CTextItem>();
    words->UniqueNumber = 40;
    words->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "Welcome to our service";
    slide.Foreground.TransNumber1 = 0;
    words->Slides.Add(slide);
    words->Foreground.SourceType = kSourceEmbeddedText;
    std::unique_ptr<CMainItem> picture = CreateEmptyItemOfType(CueTypeImage, picturePath, 41);
    std::unique_ptr<CMainItem> video = VideoCue(42);
    ASSERT_TRUE(picture && video);
    enum class Before { Words, Picture, Video };
    const struct {
        const char* name;
        const CMainItem* item;
        Before kind;
    } cases[] = {{"words", words.get(), Before::Words},
                 {"picture", picture.get(), Before::Picture},
                 {"video", video.get(), Before::Video}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_monitor->ShowItem(nullptr, FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        m_monitor->ShowItem(c.item, FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
        testsupport::IterateUntil([] { return false; }, 1500);
        const ScreenLook before = Look(kDisplay);
        ASSERT_GT(before.lit, 0.002) << "nothing shows before the video";
        std::unique_ptr<CMainItem> cue = VideoCue(43);
        ASSERT_TRUE(cue);
        auto* clip = static_cast<CMediaItem*>(cue.get());
        clip->Foreground.TransNumber1 = 1;
        clip->Foreground.Grain = 750; // a dissolve of two seconds
        m_monitor->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
        std::vector<ScreenLook> series;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3200);
        while (std::chrono::steady_clock::now() < until) {
            while (gtk_events_pending())
                gtk_main_iteration_do(false);
            wxTheApp->ProcessPendingEvents();
            series.push_back(Look(kDisplay, before.litPlaces));
            g_usleep(5000);
        }
        ASSERT_GE(series.size(), 10u);
        const ScreenLook after = series.back();
        EXPECT_GT(after.lit, 0.3) << "the clip does not show";
        std::string told;
        int black = 0, between = 0, wordsOverClip = 0;
        double darkest = 255;
        const double low = std::min(before.mean, after.mean), high = std::max(before.mean, after.mean);
        for (const ScreenLook& look : series) {
            char entry[48];
            std::snprintf(entry, sizeof entry, " %.0f/%.3f/%+.0f", look.mean, look.lit, look.standsOut);
            told += entry;
            black += look.lit < std::min(0.005, before.lit * 0.2) ? 1 : 0;
            darkest = std::min(darkest, look.mean);
            between += look.mean > low + 0.15 * (high - low) && look.mean < high - 0.15 * (high - low) ? 1 : 0;
            wordsOverClip += look.lit > 0.3 && look.standsOut > 60 ? 1 : 0;
        }
        // The figures of the change: mean brightness / lit share / how much the places
        // lit before stand out, every read.
        std::printf("[%s] before %.0f/%.3f, every read:%s\n", c.name, before.mean, before.lit, told.c_str());
        EXPECT_EQ(black, 0) << "black on the output while the clip dissolves in:" << told;
        switch (c.kind) {
        case Before::Words:
            EXPECT_GE(wordsOverClip, 3) << "the words are gone before the clip comes in:" << told;
            break;
        case Before::Picture:
            EXPECT_GE(darkest, 0.75 * low) << "the change dips to dark:" << told;
            EXPECT_GE(between, 3) << "no picture between the two:" << told;
            break;
        case Before::Video:
            EXPECT_GE(darkest, 0.75 * low) << "the change dips to dark:" << told;
            break;
        }
    }
}
} // namespace
