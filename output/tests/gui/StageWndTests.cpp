/*
 * Checks the stage window and its manager by what really reaches the screen: the tests show a cue
 * in red text on black, let the event loop run, then count red and lit pixels in a grab of the
 * root window. The first test drives a stage window directly through its text, no-text and comment
 * states. The second sets up three displays, installs the manager's hooks and follows its window
 * through creation, mode changes and destruction, reading back the JPEG snapshot as well. Painting
 * needs event processing, so rounds of yielding come before each grab.
 */
#include "output/gui/StageDisplayManager.h"
#include "output/gui/StageWnd.h"

#include "model/CommentItem.h"
#include "model/TextItem.h"
#include "testsupport/EventPump.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <memory>

namespace {

// Pure red text lets GrabScreen tell the cue's words from other lit pixels, such as a header or
// footer in another colour.
std::unique_ptr<CTextItem> RedSong()
{
    auto cue = std::make_unique<CTextItem>();
    cue->SetTitle("Song");
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Title = "Verse 1";
    slide.Text = "Amazing grace how sweet the sound";
    cue->Slides.Add(slide);
    cue->CurrentPage = 0;
    SetFaceName(cue->StageTextData.cf, wxS("Liberation Sans"));
    cue->StageTextData.cf.crTextColor = MakeColorRef(255, 0, 0);
    return cue;
}

// What the screen shows in a rectangle (screen coordinates): red and other lit pixels.
struct Grab {
    int red = 0;
    int lit = 0;
};
// If the grab yields no pixbuf, the image keeps its initial black and both counts are 0. A check
// for zero therefore means something only beside one that finds red pixels by the same route.
Grab GrabScreen(const wxRect& rect)
{
    // The X server's own pixels of the root window: what the screen shows.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
    wxImage image(rect.width, rect.height);
    if (pixbuf) {
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                // Rows can be padded and pixels can carry an alpha byte, so the offset uses the
                // pixbuf's stride and channel count, not width times 3.
                const guchar* p = data + y * stride + x * channels;
                image.SetRGB(x, y, p[0], p[1], p[2]);
            }
        // The grab returns a reference that the caller owns.
        g_object_unref(pixbuf);
    }
    Grab grab;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if (r + g + b > 0)
                ++grab.lit;
            // Full red (255, 0, 0) counts as lit and red. White is only lit, and so is a dim edge
            // pixel such as (120, 0, 0), because 120 is not above 128.
            if (r > 128 && g < 64 && b < 64)
                ++grab.red;
        }
    return grab;
}

wxRect ScreenRectOf(wxWindow* window)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
}

TEST(StageWnd, ShowsTheCueTextAndGoesBlackWithoutIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "stage test", wxPoint(0, 0), wxSize(640, 360), wxBORDER_NONE);
    frame->SetBackgroundColour(*wxBLACK);
    frame->Show();
    auto* stage = new CStageWnd;
    ASSERT_TRUE(stage->CreatePreviewWindow(wxRect(0, 0, 640, 360), frame));
    EXPECT_EQ(stage->GetName(), "Stage Window");
    EXPECT_EQ(CStageWnd::AllWindows().size(), 1u);
    YieldRounds(30);

    auto song = RedSong();
    stage->ShowItem(song.get(), StageNextItem{}, 0);
    stage->Update();
    YieldRounds(30);
    const Grab shown = GrabScreen(ScreenRectOf(stage));
    EXPECT_GT(shown.red, 200);

    // Flag 8: no text at all, header and footer included.
    stage->ShowItem(song.get(), StageNextItem{}, kStageFlagNoText);
    stage->Update();
    YieldRounds(30);
    EXPECT_EQ(GrabScreen(ScreenRectOf(stage)).lit, 0);

    stage->ShowItem(song.get(), StageNextItem{}, 0);
    YieldRounds(30);
    EXPECT_GT(GrabScreen(ScreenRectOf(stage)).red, 200);
    CCommentItem comment;
    stage->ShowItem(&comment, StageNextItem{}, 0);
    stage->Update();
    YieldRounds(30);
    EXPECT_EQ(GrabScreen(ScreenRectOf(stage)).lit, 0);

    frame->Destroy();
    // Destroying a top-level window is deferred to the event loop, so the list of stage windows
    // can be checked only after these rounds.
    YieldRounds(30);
    EXPECT_TRUE(CStageWnd::AllWindows().empty());
}

TEST(StageDisplayManager, CoversTheStageMonitorInModeThreeOnlyAndWritesTheSnapshot)
{
    // Three displays side by side on the one virtual screen.
    CMonitorConfig& config = TheMonitorConfig();
    std::vector<CDisplayDescription> displays(3);
    for (int i = 0; i < 3; ++i) {
        // Display i starts at x = 640 * i, so the third covers 1280 to 1920. That is the rectangle
        // grabbed below as the stage.
        displays[size_t(i)].geometry = {i * 640, 0, i * 640 + 640, 360};
        displays[size_t(i)].workArea = displays[size_t(i)].geometry;
        displays[size_t(i)].primary = i == 0;
    }
    config.EnumerateMonitors(displays);
    config.Options().MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
    config.SetDisplayMode(3);
    ASSERT_EQ(config.GetDisplayMode(), 3);

    const wxString folder = wxFileName::CreateTempFileName("stagesnap");
    // CreateTempFileName also creates the file, which must go before a directory can take its
    // name.
    wxRemoveFile(folder);
    wxMkdir(folder);
    CStageDisplayManager& manager = TheStageDisplayManager();
    CStageDisplayHooks hooks;
    hooks.settings = [] { return CStageDisplaySettings{true, true, true}; };
    hooks.snapshotPath = [folder] { return folder + "/stage.jpg"; };
    manager.SetHooks(hooks);

    // A cue that went live before the stage display existed shows as soon as it does.
    auto song = RedSong();
    manager.ShowItem(song.get(), StageNextItem{});
    // The cue was handed over first; this call brings up the window, which must then show that cue
    // without another ShowItem.
    manager.UpdateStageWindow();
    YieldRounds(30);
    EXPECT_GT(GrabScreen(wxRect(1280, 0, 640, 360)).red, 200);
    manager.ShowItem(nullptr, StageNextItem{});
    YieldRounds(30);
    EXPECT_EQ(GrabScreen(wxRect(1280, 0, 640, 360)).red, 0);
    wxFrame* frame = manager.GetStageFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Stage Display");
    EXPECT_EQ(frame->GetRect(), wxRect(1280, 0, 640, 360));
    EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
    {
        // A dialog without a parent of its own does not open over the stage.
        wxDialog dialog(nullptr, wxID_ANY, "question");
        EXPECT_NE(dialog.GetParentForModalDialog(), frame);
    }
    ASSERT_NE(manager.GetStageWindow(), nullptr);
    EXPECT_EQ(manager.GetStageWindow()->GetPictureRect(), (MonitorRect{0, 0, 640, 360}));

    manager.ShowItem(song.get(), StageNextItem{});
    YieldRounds(30);
    EXPECT_GT(GrabScreen(wxRect(1280, 0, 640, 360)).red, 200);

    // The snapshot is a JPEG of the stage picture.
    wxImage snapshot;
    ASSERT_TRUE(wxFileExists(folder + "/stage.jpg"));
    // Loading a JPEG needs a registered handler, and another test may have added it already.
    // wxImage takes ownership of the new handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    ASSERT_TRUE(snapshot.LoadFile(folder + "/stage.jpg", wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(snapshot.GetSize(), wxSize(640, 360));

    // Another mode hides the window; mode 3 shows it again.
    config.SetDisplayMode(2);
    manager.UpdateStageWindow();
    YieldRounds(30);
    // The frame is hidden, not destroyed: the same pointer is used again below and must report
    // itself shown in mode 3.
    EXPECT_FALSE(frame->IsShown());
    config.SetDisplayMode(3);
    manager.UpdateStageWindow();
    YieldRounds(30);
    EXPECT_TRUE(frame->IsShown());

    manager.DestroyWindow();
    YieldRounds(30);
    EXPECT_EQ(manager.GetStageFrame(), nullptr);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

} // namespace
