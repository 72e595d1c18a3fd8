// The keyed-message overlay of a program box follows the box: after the box changes
// size, the message is drawn again and covers the box's new picture on the screen, and
// a box that stops showing the program hides it.
#include "frame/gui/DropPreview.h"

#include "output/MonitorConfig.h"
#include "output/ViewerProperties.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"
#include "platform/MessageBox.h"

#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <vector>

namespace {

void Settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

using testsupport::GrabWindow;

bool IsRed(const wxImage& image, const wxPoint& p)
{
    return image.GetRed(p.x, p.y) > 230 && image.GetGreen(p.x, p.y) < 25 && image.GetBlue(p.x, p.y) < 25;
}

// Three displays with an output screen, so a dual-play program box mirrors the output
// rather than hosting it.
struct ScreenFixture {
    std::vector<CDisplayDescription> displays;
    wxFrame* frame = nullptr;

    ScreenFixture()
    {
        MessageBoxTestMode::Enable(true);
        const MonitorRect rects[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 720}, {3200, 0, 4480, 720}};
        for (const MonitorRect& r : rects) {
            CDisplayDescription d;
            d.geometry = d.workArea = r;
            d.primary = displays.empty();
            displays.push_back(d);
        }
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [this] { return displays; };
        hooks.reloadOptions = [](CDisplayOptions& o) {
            o.MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
            o.MainEnable = 0;
            o.OverlayFullScreen = 0;
            o.MouseMode = 0;
        };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        TheMonitorConfig().SetHooks(hooks);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        PreviewEngineHooks().layOutOutputWindows = [] { TheOutputWindows().CreateOutputWindows(); };
        DropPreviewHooks() = CDropPreviewHooks{};
        DropPreviewHooks().keyedMessageActive = [] { return true; };
        InstallDropPreviewHandling();
        ViewerHooks() = CViewerHooks{};
        GetViewerManager().LoadNames();
        TheMonitorConfig().Refresh();
        TheMonitorConfig().SetDisplayMode(1);
        TheMonitorConfig().SetDisplayMode(2);
        frame = new wxFrame(nullptr, wxID_ANY, "viewers", wxPoint(0, 0), wxSize(1000, 700), wxBORDER_NONE);
        frame->Show();
        Settle();
    }
    ~ScreenFixture()
    {
        frame->Hide();
        frame->Destroy();
        Settle(5);
        TheOutputWindows().DestroyWindows();
        TheOutputWindows().SetHooks({});
        TheMonitorConfig().SetHooks({});
        TheMonitorConfig().Monitors().clear();
        TheMonitorConfig().Options() = CDisplayOptions{};
        TheMonitorConfig().SetDisplayMode(0);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        DropPreviewHooks() = CDropPreviewHooks{};
        ViewerHooks() = CViewerHooks{};
        Settle(5);
    }
};

TEST(DropPreviewScreen, TheKeyedMessageCoversAProgramBoxAfterItsSizeChanged)
{
    ScreenFixture f;
    CViewerSource program(1, ViewerSourceProgram, kViewerAnyDeck, ViewerDisplayMain, true, true);
    program.SetDualPlay(true);
    auto* viewer = new CViewer();
    ASSERT_TRUE(viewer->Create(f.frame, "Viewer_0", wxRect(10, 10, 320, 220)));
    viewer->SetSources({&program});
    Settle();
    CPreviewEngine& engine = viewer->GetEngine();
    ASSERT_TRUE(engine.IsShowingProgram());
    CPreviewWndWithDrop* box = engine.GetDropChild();
    ASSERT_NE(box, nullptr);

    // An opaque red message over the box's picture, drawn at the picture's size; the
    // application draws it again when asked.
    CNotikLayer& overlay = engine.GetOverlay();
    overlay.AttachTo(box);
    overlay.Relayout();
    overlay.SetLayerColourKey(std::nullopt);
    const auto drawMessage = [&overlay] {
        const wxSize size = overlay.GetLayerPlace().GetSize();
        overlay.SetLayerPicture(CRgbaPicture(size.x, size.y, 255, 0, 0));
        overlay.Raise();
    };
    int redrawn = 0;
    DropPreviewHooks().reshowKeyedMessage = [&] {
        ++redrawn;
        drawMessage();
    };
    drawMessage();
    Settle();

    // The box grows: the overlay's place follows its new picture.
    viewer->SetSize(wxRect(10, 10, 640, 420));
    Settle(30);
    const wxRect picture = box->GetPictureRect();
    ASSERT_GT(picture.width, 400);
    EXPECT_EQ(overlay.GetLayerPlace(), picture);
    EXPECT_GE(redrawn, 1) << "the message drawn for the old size is drawn again";
    EXPECT_TRUE(overlay.IsVisible());
    const wxImage grab = GrabWindow(box);
    EXPECT_TRUE(IsRed(grab, picture.GetTopLeft() + wxPoint(2, 2)));
    EXPECT_TRUE(IsRed(grab, picture.GetBottomRight() - wxPoint(2, 2)));
    EXPECT_TRUE(IsRed(grab, wxPoint(picture.x + picture.width / 2, picture.y + picture.height / 2)));

    // An idle pass puts a misplaced overlay back over the picture.
    overlay.SetLayerPlace(wxRect(0, 0, 10, 10));
    Settle();
    EXPECT_EQ(overlay.GetLayerPlace(), box->GetPictureRect());

    // Hidden, the box hides the overlay and leaves it so.
    viewer->Hide();
    Settle();
    EXPECT_FALSE(overlay.IsVisible());
    DropPreviewHooks().reshowKeyedMessage = nullptr;
}

} // namespace
