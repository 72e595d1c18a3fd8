// Run under output/tests/xdummy-run.sh: a video cue fired to the output on the second
// display (1280x720 at 1920,0) plays there, through the real video control module.
#include "output/gui/MonitorDisplays.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"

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

#include <chrono>

namespace {

template <class Condition>
bool IterateUntil(Condition done, int ms = 15000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending())
            gtk_main_iteration_do(false);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        g_usleep(10000);
    }
    return false;
}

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

        CMonitorConfig& config = TheMonitorConfig();
        CMonitorConfigHooks hooks;
        UseSystemDisplays(hooks);
        CDisplayOptions stored;
        stored.MainEnable = 1;
        stored.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        hooks.reloadOptions = [stored](CDisplayOptions& o) { o = stored; };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        config.SetHooks(hooks);
        config.Refresh();
        config.SetDisplayMode(2);
        wxFrame* output = TheOutputWindows().GetOutputFrame();
        ASSERT_NE(output, nullptr);
        ASSERT_TRUE(IterateUntil([&] { return output->IsShown() && output->GetScreenRect() == kDisplay; }));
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
        ASSERT_TRUE(IterateUntil([&] {
            first = Screen(kDisplay, lit);
            return lit > kDisplay.width * kDisplay.height / 2;
        })) << "the output display stays black";
        EXPECT_TRUE(IterateUntil([&] {
            const std::vector<guchar> later = Screen(kDisplay, lit);
            return lit > kDisplay.width * kDisplay.height / 2 && later != first;
        })) << "the output display keeps one still picture";
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    }

    static inline const wxRect kDisplay{1920, 0, 1280, 720};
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
    IterateUntil([] { return false; }, 300);
    m_monitor->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
    ExpectVideoPlays();
}

} // namespace
