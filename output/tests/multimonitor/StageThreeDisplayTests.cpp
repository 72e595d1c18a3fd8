// Run under XDUMMY_DISPLAYS=3 output/tests/xdummy-run.sh: 1920x1080 at 0,0 (primary), 1280x720
// at 1920,0 and 1024x768 at 3200,0.
#include "output/gui/MonitorDisplays.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/StageDisplayManager.h"
#include "output/gui/StageWnd.h"

#include "model/TextItem.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

namespace {

template <class Condition>
bool IterateUntil(Condition done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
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
    if (!pixbuf)
        return -1;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    int lit = 0;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const guchar* p = data + y * stride + x * channels;
            lit += (p[0] | p[1] | p[2]) ? 1 : 0;
        }
    g_object_unref(pixbuf);
    return lit;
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
    hooks.layOutOutputWindows = [](int) {
        TheOutputWindows().CreateOutputWindows();
        TheStageDisplayManager().UpdateStageWindow();
    };
    config.SetHooks(hooks);
    config.Refresh();
    config.SetDisplayMode(3);
    ASSERT_EQ(config.GetDisplayMode(), 3);
    const CMonitorInfo* stage = config.GetMonitorByRole(ROLE_STAGE);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->m_rcMonitor, (MonitorRect{3200, 0, 4224, 768}));

    // The live output covers the main output's display exactly.
    wxFrame* output = TheOutputWindows().GetOutputFrame();
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(IterateUntil([&] { return output->IsShown() && output->GetScreenRect() == wxRect(1920, 0, 1280, 720); }))
        << output->GetScreenRect().x << "," << output->GetScreenRect().y << " " << output->GetScreenRect().width
        << "x" << output->GetScreenRect().height;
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
    song.Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Title = "Verse 1";
    slide.Text = "Amazing grace";
    song.Slides.Add(slide);
    manager.ShowItem(&song, StageNextItem{});
    EXPECT_TRUE(IterateUntil([] { return LitPixels(wxRect(3200, 0, 1024, 768)) > 500; }));
    // The text stays on the stage display: the main output's display shows none of it.
    EXPECT_EQ(LitPixels(wxRect(1920, 0, 1280, 720)), 0);

    // Two screens: the stage display goes.
    config.SetDisplayMode(2);
    EXPECT_TRUE(IterateUntil([&] { return !frame->IsShown(); }));
    manager.DestroyWindow();
    TheOutputWindows().DestroyWindows();
}

} // namespace
