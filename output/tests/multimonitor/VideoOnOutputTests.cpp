// Run under output/tests/xdummy-run.sh: a video cue fired to the output on the second
// display (1280x720 at 1920,0) plays there, through the real video control module.
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/tests/multimonitor/SecondDisplayOutput.h"

#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "platform/MessageBox.h"
#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dlfcn.h>

namespace {

// The screen's pixels in a rectangle (RGB), and how many of them are lit.
std::vector<guchar> Screen(const wxRect& rect, int& lit)
{
    std::vector<guchar> out;
    lit = 0;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf)
        return out;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const guchar* p = data + y * stride + x * channels;
            out.insert(out.end(), p, p + 3);
            lit += (p[0] > 24 || p[1] > 24 || p[2] > 24) ? 1 : 0;
        }
    g_object_unref(pixbuf);
    return out;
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

} // namespace
