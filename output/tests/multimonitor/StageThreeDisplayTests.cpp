// Run under XDUMMY_DISPLAYS=3 output/tests/xdummy-run.sh: 1920x1080 at 0,0 (primary), 1280x720
// at 1920,0 and 1024x768 at 3200,0.
#include "output/ScreenCopyThread.h"
#include "output/gui/MonitorDisplays.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/StageDisplayManager.h"
#include "output/gui/StageWnd.h"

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

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>

namespace {

// Drives the output and the stage display on three real displays and judges them by window
// rectangles and by pixels read back from the screen. One test sets the display configuration
// through hooks, shows a song on the stage, then plays a video cue on the main output, and last
// drops to two displays. The windows and the configuration are shared by the whole process, so the
// steps build on each other and the test takes the windows down at its end. Windows and pictures
// change only while events run, so such checks poll through IterateUntil, which gives up after ten
// seconds.
template <class Condition>
bool IterateUntil(Condition done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        // The waiting events are handled before the condition is tested, so it sees their effects.
        // The 10 ms sleep below keeps the wait from spinning.
        while (gtk_events_pending())
            gtk_main_iteration_do(false);
        if (done())
            return true;
        g_usleep(10000);
    }
    return false;
}

// Lit pixels of the screen in a rectangle.
int LitPixels(const wxRect& rect)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    // A failed capture gives -1, which passes neither a "more than" check nor the check for
    // exactly 0 lit pixels.
    if (!pixbuf)
        return -1;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    int lit = 0;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            // Rows are found by the stride, which may be more than width times channels, and a
            // pixel may carry a fourth, alpha byte.
            const guchar* p = data + y * stride + x * channels;
            // A pixel counts as lit if any of its three channels is not 0, so only pure black is
            // left out.
            lit += (p[0] | p[1] | p[2]) ? 1 : 0;
        }
    g_object_unref(pixbuf);
    return lit;
}

// The screen's pixels of a rectangle, RGB.
std::vector<guchar> ScreenPixels(const wxRect& rect)
{
    std::vector<guchar> out;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf)
        return out;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            out.insert(out.end(), data + y * stride + x * channels, data + y * stride + x * channels + 3);
    g_object_unref(pixbuf);
    return out;
}

// The real video control module, registered for this process.
bool RegisterVideoModule(const std::string& folder)
{
    // Both variables are set before the module is loaded, so they are in place when it loads and
    // registers. The registry file lies in the test's own folder.
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    // RTLD_NOW makes an unresolved symbol fail here, as a null module, and not later in a call.
    // The handle is not closed, so the registered code stays loaded.
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    if (!module)
        return false;
    auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
    return reg && reg() == S_OK;
}

TEST(StageThreeDisplays, InModeThreeTheOutputAndTheStageDisplayCoverTheirDisplays)
{
    if (wxDisplay::GetCount() < 3)
        GTEST_SKIP() << "run under XDUMMY_DISPLAYS=3 output/tests/xdummy-run.sh";
    CMonitorConfig& config = TheMonitorConfig();
    CMonitorConfigHooks hooks;
    UseSystemDisplays(hooks);
    CDisplayOptions stored;
    stored.MainEnable = 1;
    stored.StageEnable = 1;
    stored.MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
    hooks.reloadOptions = [&](CDisplayOptions& o) { o = stored; };
    // The stage window is updated in the same layout pass, after the output windows are created.
    hooks.layOutOutputWindows = [](int) {
        TheOutputWindows().CreateOutputWindows();
        TheStageDisplayManager().UpdateStageWindow();
    };
    // The hooks go in before the refresh and the mode change, so both run with this test's options
    // and layout.
    config.SetHooks(hooks);
    config.Refresh();
    config.SetDisplayMode(3);
    ASSERT_EQ(config.GetDisplayMode(), 3);
    const CMonitorInfo* stage = config.GetMonitorByRole(ROLE_STAGE);
    ASSERT_NE(stage, nullptr);
    // The rectangle holds edges, not a size: 3200 + 1024 = 4224.
    ASSERT_EQ(stage->m_rcMonitor, (MonitorRect{3200, 0, 4224, 768}));

    // The live output covers the main output's display exactly.
    wxFrame* output = TheOutputWindows().GetOutputFrame();
    ASSERT_NE(output, nullptr);
    // The window system places the frame some time after it is asked to, so its position is waited
    // for, not checked at once.
    ASSERT_TRUE(IterateUntil([&] { return output->IsShown() && output->GetScreenRect() == wxRect(1920, 0, 1280, 720); }))
        << output->GetScreenRect().x << "," << output->GetScreenRect().y << " " << output->GetScreenRect().width
        << "x" << output->GetScreenRect().height;
    // The client area equals the whole display, so no border or title bar takes space from the
    // picture.
    EXPECT_EQ(TheOutputWindows().GetMonitorWindow()->GetClientSize(), wxSize(1280, 720));

    CStageDisplayManager& manager = TheStageDisplayManager();
    wxFrame* frame = manager.GetStageFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(IterateUntil([&] { return frame->IsShown() && frame->GetScreenRect() == wxRect(3200, 0, 1024, 768); }))
        << frame->GetScreenRect().x << "," << frame->GetScreenRect().y << " " << frame->GetScreenRect().width << "x"
        << frame->GetScreenRect().height;
    EXPECT_EQ(manager.GetStageWindow()->GetClientSize(), wxSize(1024, 768));

    CTextItem song;
    song.SetTitle("Song");
    // Emptied first, so the song holds only the verse added below.
    song.Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Title = "Verse 1";
    slide.Text = "Amazing grace";
    song.Slides.Add(slide);
    manager.ShowItem(&song, StageNextItem{});
    EXPECT_TRUE(IterateUntil([] { return LitPixels(wxRect(3200, 0, 1024, 768)) > 500; }));
    // The text stays on the stage display: the main output's display shows none of it.
    EXPECT_EQ(LitPixels(wxRect(1920, 0, 1280, 720)), 0);

    // A video cue that the stage display shows plays on the main output's display, its
    // moving picture reaches the output's shown picture (the program the viewers and the
    // stage take), and the stage display shows the cue.
    std::string path;
    const std::string folder = testsupport::MakeTempDir("stagevideo");
    // Empty when the clip was made, otherwise the reason, which is reported as a failure in the
    // else branch.
    const std::string skip = RegisterVideoModule(folder)
                                 ? testsupport::MakeGstMediaFile(testsupport::GstMediaFormats().front(), folder, 6, path)
                                 : "the video module did not register";
    if (skip.empty()) {
        // Started at start-up by the application.
        GetScreenCopyThread().Start();
        CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
        CMonitorHooks monitorHooks;
        // Answers yes for every cue, so the test covers the case where the stage shows the same
        // cue as the output.
        monitorHooks.stageShowsItem = [](const CMainItem*) { return true; };
        monitor->SetHooks(monitorHooks);
        std::unique_ptr<CMainItem> cue = CreateEmptyItemOfType(CueTypeVideo, wxString::FromUTF8(path), 31);
        ASSERT_TRUE(cue);
        cue->SetTitle("Opening video");
        static_cast<CMediaItem*>(cue.get())->Foreground.TransNumber1 = 0;
        monitor->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
        const wxRect mainDisplay(1920, 0, 1280, 720);
        std::vector<guchar> first;
        // The capture is taken anew in each round, so it ends as the picture of the round that
        // passed: more than 460,800 of 921,600 pixels lit. The next wait looks for a picture that
        // differs from it.
        EXPECT_TRUE(IterateUntil([&] {
            first = ScreenPixels(mainDisplay);
            return LitPixels(mainDisplay) > mainDisplay.width * mainDisplay.height / 2;
        })) << "the main output's display stays black";
        EXPECT_TRUE(IterateUntil([&] { return ScreenPixels(mainDisplay) != first; }))
            << "the main output's display keeps one still picture";
        const CRgbaPicture shown = monitor->GetShownPicture();
        EXPECT_TRUE(IterateUntil([&] {
            const CRgbaPicture later = monitor->GetShownPicture();
            // An invalid picture does not count as a change, so the wait goes on until a real one
            // differs.
            return later.IsOk() && later.Pixels() != shown.Pixels();
        })) << "the output's shown picture does not follow the video";
        EXPECT_TRUE(IterateUntil([] { return LitPixels(wxRect(3200, 0, 1024, 768)) > 200; }))
            << "the stage display shows nothing of the cue";
        // The output is cleared while the cue still exists, because the cue is destroyed at the
        // end of this block.
        monitor->ShowItem(nullptr, FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        monitor->SetHooks({});
    } else {
        // Records the failure without leaving the test, so the windows below are still taken down.
        ADD_FAILURE() << skip;
    }

    // Two screens: the stage display goes.
    config.SetDisplayMode(2);
    // The frame is asked whether it is shown before DestroyWindow, while the pointer is still
    // good.
    EXPECT_TRUE(IterateUntil([&] { return !frame->IsShown(); }));
    manager.DestroyWindow();
    TheOutputWindows().DestroyWindows();
}

} // namespace
