// Laying the output out again when the monitors change: who is told about a new output
// rectangle (and whether its shape changed), and a keyed message that is up follows it.
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"

#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <vector>

namespace {

struct RectChange {
    bool aspectChanged;
    int mode;
};

// A keyed message: a red box with a word on it.
std::unique_ptr<CTextItem> Message()
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = 77;
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs100 KEY\\par}";
    slide.Foreground.TransNumber1 = 0;
    slide.Background.SourceType = kSourceColor;
    slide.Background.BackgroundColor = 0x0000FF;
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0x0000FF;
    cue->BuiltInKeyItem = 1;
    cue->StoredCueType = CueTypeText;
    return cue;
}

// Two fake displays (the first is the Xvfb screen); the second can change its size
// between lay-outs, as when another projector is plugged in.
struct RelayoutFixture {
    std::vector<CDisplayDescription> displays;
    CDisplayOptions options;
    std::vector<RectChange> changes;
    bool notikUp = false;
    int reshows = 0;
    std::unique_ptr<CTextItem> message = Message();

    RelayoutFixture()
    {
        MessageBoxTestMode::Enable(true);
        CDisplayDescription first;
        first.geometry = first.workArea = {0, 0, 1920, 1080};
        first.primary = true;
        displays.push_back(first);
        CDisplayDescription second;
        second.geometry = second.workArea = {1920, 0, 3200, 720};
        displays.push_back(second);
        options.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        options.MainEnable = 1;
        options.OverlayFullScreen = 0;
        options.MouseMode = 0;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [this] { return displays; };
        hooks.reloadOptions = [this](CDisplayOptions& o) { o = options; };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        TheMonitorConfig().SetHooks(hooks);

        COutputWindowsHooks windows;
        windows.alwaysOnTop = [] { return true; };
        windows.outputRectChanged = [this](bool aspect, int mode) { changes.push_back({aspect, mode}); };
        windows.notikUp = [this] { return notikUp; };
        // As the firing entry does: the message is rendered again for the new rectangle.
        windows.reshowNotik = [this] {
            ++reshows;
            TheOutputWindows().GetNotik().ShowMessage(*message, nullptr);
        };
        TheOutputWindows().SetHooks(windows);
        TheMonitorConfig().Refresh();
        YieldRounds(20);
        TheMonitorConfig().SetDisplayMode(2);
        YieldRounds(20);
        changes.clear();
        reshows = 0;
    }
    ~RelayoutFixture()
    {
        TheOutputWindows().DestroyWindows();
        TheOutputWindows().SetHooks({});
        TheMonitorConfig().SetHooks({});
        YieldRounds(5);
    }
    // (Display rectangles are left, top, right, bottom.)
    // The second display becomes w x h, and the configuration applies it.
    void ResizeSecond(int w, int h)
    {
        displays[1].geometry = displays[1].workArea = {1920, 0, 1920 + w, h};
        TheMonitorConfig().Refresh();
        YieldRounds(20);
    }
    CMonitorWnd* Monitor() const { return TheOutputWindows().GetMonitorWindow(); }
};

TEST(OutputRelayout, TheOutputRectangleChangeIsReportedOnceWithWhetherItsShapeChanged)
{
    RelayoutFixture f;
    ASSERT_NE(f.Monitor(), nullptr);
    ASSERT_EQ(TheOutputWindows().GetOutputFrame()->GetRect(), wxRect(1920, 0, 1280, 720));

    struct Case {
        int w, h;
        bool aspectChanged;
    };
    const Case cases[] = {
        {1600, 900, false}, // 16:9 to 16:9: text keeps its pages
        {1024, 768, true},  // 16:9 to 4:3
        {1024, 768, false}, // the same again: nothing moves, nobody is asked
        {1920, 1080, true}, // 4:3 back to 16:9
    };
    wxRect last(1920, 0, 1280, 720);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        f.changes.clear();
        const int moves = TheOutputWindows().GetMoveCount();
        f.ResizeSecond(c.w, c.h);
        const wxRect now(1920, 0, c.w, c.h);
        if (now == last) {
            EXPECT_TRUE(f.changes.empty());
            EXPECT_EQ(TheOutputWindows().GetMoveCount(), moves);
            continue;
        }
        ASSERT_EQ(f.changes.size(), 1u);
        EXPECT_EQ(f.changes[0].aspectChanged, c.aspectChanged);
        EXPECT_EQ(f.changes[0].mode, 2);
        EXPECT_EQ(TheOutputWindows().GetOutputFrame()->GetRect(), now);
        EXPECT_EQ(f.Monitor()->GetSize(), now.GetSize());
        last = now;
    }
}

TEST(OutputRelayout, TheOverlayModeIsPassedOnSoTheScriptViewIsNotAsked)
{
    RelayoutFixture f;
    TheMonitorConfig().SetDisplayMode(1);
    YieldRounds(20);
    const wxRect before = TheOutputWindows().GetOutputFrame()->GetRect();
    f.changes.clear();
    // The overlay screen changes shape.
    f.displays[0].geometry = f.displays[0].workArea = {0, 0, 1024, 768};
    TheMonitorConfig().Refresh();
    YieldRounds(20);
    const wxRect after = TheOutputWindows().GetOutputFrame()->GetRect();
    ASSERT_NE(after, before);
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_TRUE(f.changes[0].aspectChanged);
    EXPECT_EQ(f.changes[0].mode, 1);
}

TEST(OutputRelayout, AKeyedMessageThatIsUpIsShownAgainOnTheNewRectangle)
{
    RelayoutFixture f;
    CNotikLayer& notik = TheOutputWindows().GetNotik();

    // Not up: a lay-out leaves the message layer hidden and asks for nothing, and the
    // hidden layer holds no output-sized picture (nor its memory).
    f.ResizeSecond(1024, 768);
    EXPECT_EQ(f.reshows, 0);
    EXPECT_FALSE(notik.IsVisible());
    EXPECT_EQ(notik.GetLayerPicture().Pixels().capacity(), 0u);
    EXPECT_EQ(notik.GetLayerSurface().Words().capacity(), 0u);

    notik.ShowMessage(*f.message, nullptr);
    f.notikUp = true;
    ASSERT_TRUE(notik.IsVisible());
    f.ResizeSecond(1600, 900);
    EXPECT_GE(f.reshows, 1);
    EXPECT_TRUE(notik.IsVisible());
    // Rendered for the new picture, not stretched from the old one.
    const CRgbaPicture& picture = f.Monitor()->GetPicture();
    EXPECT_EQ(picture.GetWidth(), 1600);
    EXPECT_EQ(picture.GetHeight(), 900);
    EXPECT_EQ(notik.GetLayerPicture().GetWidth(), picture.GetWidth());
    EXPECT_EQ(notik.GetLayerPicture().GetHeight(), picture.GetHeight());

    f.notikUp = false;
    notik.ResetToKey();
    EXPECT_FALSE(notik.IsVisible());
    EXPECT_EQ(notik.GetLayerPicture().Pixels().capacity(), 0u);
}

} // namespace
