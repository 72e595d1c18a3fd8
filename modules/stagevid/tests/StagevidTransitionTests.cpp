/*
 * Checks how the video mixer runs picture transitions, from loading a plug-in to the pixels of the
 * composed frame. Most tests attach solid-colour sources to a mixer with a headless target, set
 * the steps by hand and read the result of ComposeNow, so no timing is involved. The last test
 * drives generated clips through the movie window and samples the target while the fade runs. The
 * plug-in tests rely on a fixture that builds a temporary folder and registers it with the mixer
 * through a static setting.
 */
#include "modules/stagevid/DibImage.h"
#include "modules/stagevid/MovieWindow.h"
#include "modules/stagevid/VideoMixer.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "testsupport/TestEnvironment.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Hands out the same opaque frame on every call and drops the listener, so it never announces a
// new picture; the tests call ComposeNow themselves.
class Solid : public IFrameSource {
public:
    Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        auto f = std::make_shared<CVideoFrame>();
        f->width = w;
        f->height = h;
        f->opaque = true;
        // Four bytes per pixel in the order red, green, blue, alpha, with no padding between rows;
        // the pixel checks index by the same layout.
        for (int i = 0; i < w * h; ++i)
            f->pixels.insert(f->pixels.end(), {r, g, b, 255});
        m_frame = f;
    }
    std::shared_ptr<const CVideoFrame> CurrentFrame() override { return m_frame; }
    void SetFrameListener(std::function<void()>) override {}

private:
    std::shared_ptr<const CVideoFrame> m_frame;
};

// A VideoTransitions folder with the left-to-right plug-in and one without the mask
// exports; the mixer loads only from there.
struct PluginFolder {
    PluginFolder()
    {
        root = fs::path(testsupport::MakeTempDir("transitions"));
        folder = root / "VideoTransitions";
        fs::create_directories(folder / "inner");
        const fs::path built(TEST_PLUGIN_DIR);
        fs::copy_file(built / "libtest_WipeTransition.so", folder / "wipe.so");
        fs::copy_file(built / "libtest_ZigzagTransition.so", folder / "zigzag.so");
        // These copies are the same binary as wipe.so, so a refusal of one of them can only come
        // from where it lies.
        fs::copy_file(built / "libtest_WipeTransition.so", folder / "inner" / "nested.so");
        fs::copy_file(built / "libtest_WipeTransition.so", root / "outside.so");
        // The link sits inside the folder but its target does not, which tells a check of the
        // resolved path from a check of the name.
        fs::create_symlink(root / "outside.so", folder / "link.so");
        CVideoMixer::SetTransitionFolder(wxString::FromUTF8(folder.string()));
    }
    // The folder is a static setting that outlives each mixer, so it is reset here to keep one
    // test's folder from reaching the next.
    ~PluginFolder() { CVideoMixer::SetTransitionFolder(wxString()); }
    wxString Path(const fs::path& p) const { return wxString::FromUTF8(p.string()); }
    fs::path root, folder;
};

// The limits leave room for colours that shift a little in video encoding. x and y must lie inside
// the frame, as nothing is checked here.
bool IsBlue(const CVideoFrame& f, int x, int y)
{
    const uint8_t* p = f.pixels.data() + (size_t(y) * f.width + x) * 4;
    return p[2] > 200 && p[0] < 60;
}
bool IsRed(const CVideoFrame& f, int x, int y)
{
    const uint8_t* p = f.pixels.data() + (size_t(y) * f.width + x) * 4;
    return p[0] > 200 && p[2] < 60;
}

} // namespace

TEST(StagevidTransitions, PluginMaskUncoversTheNewSourceFromTheLeft)
{
    PluginFolder plugins;
    // Sources and target are declared before the mixer, which holds pointers to them, so they are
    // destroyed after it.
    Solid outgoing(64, 8, 250, 0, 0), incoming(64, 8, 0, 0, 250);
    CHeadlessRenderTarget target(64, 8);
    CVideoMixer mixer(&target, nullptr, 0);
    DWORD a = 0, b = 0;
    ASSERT_EQ(mixer.Attach(&outgoing, &a), S_OK);
    ASSERT_EQ(mixer.Attach(&incoming, &b), S_OK);
    TransitionDescription d;
    ASSERT_EQ(mixer.LoadTransition(plugins.Path(plugins.folder / "wipe.so"), 0, d), S_OK);
    EXPECT_EQ(d.words[0], 2);
    EXPECT_EQ(d.words[1], 2);
    EXPECT_EQ(d.words[5], 10);
    struct Step {
        LONG step;
        int edge; // first column of the old source
    };
    // The edge is width * step / 10 rounded down: step 3 gives 64 * 3 / 10 = 19, so columns 0 to
    // 18 are blue and 19 to 63 red. Steps 0 and 10 cover the all-old and all-new ends.
    for (const Step& s : {Step{0, 0}, Step{3, 19}, Step{5, 32}, Step{10, 64}}) {
        ASSERT_EQ(mixer.SetTransitionStep(b, s.step, 10, true), S_OK);
        // The old source counts down as the new one counts up, so the two steps always add up to
        // the total of 10.
        ASSERT_EQ(mixer.SetTransitionStep(a, 10 - s.step, 10, false), S_OK);
        auto f = mixer.ComposeNow();
        for (int y : {0, 7})
            for (int x = 0; x < 64; ++x) {
                if (x < s.edge)
                    EXPECT_TRUE(IsBlue(*f, x, y)) << "step " << s.step << " column " << x;
                else
                    EXPECT_TRUE(IsRed(*f, x, y)) << "step " << s.step << " column " << x;
            }
    }
    // Once ended, the new source is drawn whole without a mask.
    ASSERT_EQ(mixer.EndTransition(), S_OK);
    // With the old source detached, blue in the last column can only come from the new source.
    ASSERT_EQ(mixer.Detach(a), S_OK);
    auto f = mixer.ComposeNow();
    EXPECT_TRUE(IsBlue(*f, 63, 4));
}

TEST(StagevidTransitions, OnlyPluginsInsideTheFolderWithTheExportsLoad)
{
    PluginFolder plugins;
    Solid source(8, 8, 250, 0, 0);
    CHeadlessRenderTarget target(8, 8);
    CVideoMixer mixer(&target, nullptr, 0);
    DWORD id = 0;
    ASSERT_EQ(mixer.Attach(&source, &id), S_OK);
    TransitionDescription d;
    const fs::path& f = plugins.folder;
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(plugins.root / "outside.so"), 0, d), E_INVALIDARG);
    // This names the same file as the line above, but the text begins with the folder, so
    // comparing path prefixes alone would let it through.
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / ".." / "outside.so"), 0, d), E_INVALIDARG);
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / "link.so"), 0, d), E_INVALIDARG);
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / "inner" / "nested.so"), 0, d), E_INVALIDARG);
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / "inner"), 0, d), E_INVALIDARG);
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / "missing.so"), 0, d), E_INVALIDARG);
    // The name exports alone do not make a transition the mixer can run.
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / "zigzag.so"), 0, d), E_FAIL);
    // After seven refused loads the description still reads 0 here, so a failed load leaves no
    // step count behind.
    EXPECT_EQ(d.words[5], 0);
    // Without a loaded transition a step is a plain alpha.
    ASSERT_EQ(mixer.SetTransitionStep(id, 0, 10, true), S_OK);
    auto frame = mixer.ComposeNow();
    EXPECT_EQ(frame->pixels[0], 0);
    CVideoMixer::SetTransitionFolder(wxString());
    EXPECT_EQ(mixer.LoadTransition(plugins.Path(f / "wipe.so"), 0, d), E_INVALIDARG);
}

TEST(StagevidTransitions, NoStepsOrAFailingMaskEndWithTheNewSource)
{
    PluginFolder plugins;
    // With a working mask, step 3 of 10 would turn only the first 4 of 16 columns blue. Both
    // sub-transitions must instead show the new source across the whole row.
    for (LONG sub : {1, 2}) {
        Solid outgoing(16, 4, 250, 0, 0), incoming(16, 4, 0, 0, 250);
        CHeadlessRenderTarget target(16, 4);
        CVideoMixer mixer(&target, nullptr, 0);
        DWORD a = 0, b = 0;
        ASSERT_EQ(mixer.Attach(&outgoing, &a), S_OK);
        ASSERT_EQ(mixer.Attach(&incoming, &b), S_OK);
        TransitionDescription d;
        ASSERT_EQ(mixer.LoadTransition(plugins.Path(plugins.folder / "wipe.so"), sub, d), S_OK);
        ASSERT_EQ(mixer.SetTransitionStep(b, 3, d.words[5], true), S_OK);
        ASSERT_EQ(mixer.SetTransitionStep(a, 7, d.words[5], false), S_OK);
        auto f = mixer.ComposeNow();
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(IsBlue(*f, x, 2)) << "sub-transition " << sub << " column " << x;
    }
}

TEST(StagevidTransitions, ForegroundFlagRaisesTheForegroundSlotOverImages)
{
    Solid background(4, 4, 0, 250, 0), foreground(4, 4, 0, 0, 250);
    CHeadlessRenderTarget target(40, 20);
    CVideoMixer mixer(&target, nullptr, 0);
    DWORD back = 0, front = 0;
    ASSERT_EQ(mixer.Attach(&background, &back), S_OK);
    ASSERT_EQ(mixer.Attach(&foreground, &front), S_OK);
    ASSERT_EQ(mixer.SetForegroundStream(front, true), S_OK);
    EXPECT_EQ(mixer.SetForegroundStream(999, true), E_INVALIDARG);
    // On the 40-pixel target the foreground stream covers columns 0 to 19 and the still, placed
    // below, columns 10 to 29. Columns 5, 15, 25 and 35 therefore sample each combination once.
    ASSERT_EQ(mixer.SetOutputRect(front, 0, 0, 0.5f, 1), S_OK);
    // A white still over the middle of the picture.
    CVideoFrame white;
    white.width = white.height = 2;
    white.pixels.assign(16, 255);
    size_t size = 0;
    BYTE* bmp = EncodeDibBlock(white, true, 0, &size);
    DWORD image = 0;
    ASSERT_EQ(mixer.AddImage(&image, bmp, LONG(size), 1, false, 0, 255), S_OK);
    // The block is freed before anything is composed, so the mixer must not need it after AddImage
    // returns.
    CoTaskMemFree(bmp);
    ASSERT_EQ(mixer.SetOutputRect(image, 0.25f, 0, 0.75f, 1), S_OK);
    auto at = [](const CVideoFrame& f, int x) { return f.pixels.data() + (size_t(10) * 40 + x) * 4; };
    struct Case {
        bool flag;
        uint8_t blueAt15; // column 15: the foreground stream and the still overlap
    };
    // Blue differs by only 5 between the two pictures, so red is compared as well: 255 for the
    // still, 0 for the stream. The third case checks that clearing the flag puts the still back on
    // top.
    for (const Case& c : {Case{false, 255}, Case{true, 250}, Case{false, 255}}) {
        mixer.SetForegroundFlag(c.flag);
        EXPECT_EQ(mixer.GetForegroundFlag(), c.flag ? 1 : 0);
        auto f = mixer.ComposeNow();
        EXPECT_EQ(at(*f, 15)[2], c.blueAt15) << c.flag;
        EXPECT_EQ(at(*f, 15)[0], c.flag ? 0 : 255) << c.flag;
        EXPECT_EQ(at(*f, 5)[2], 250);   // the foreground stream alone
        EXPECT_EQ(at(*f, 25)[0], 255);  // the still over the background
        EXPECT_EQ(at(*f, 35)[1], 250);  // the background alone
    }
}

namespace {
// Drops the movie window's pump requests; the test below only sleeps and polls.
class NoPump : public IMovieWindowOwner {
public:
    void RequestPump() override {}
};
} // namespace

// Two generated clips through the movie window: the plug-in's middle frames show the new
// clip left and the old one right; without the mask exports, and from outside the folder,
// the clips cross-fade plainly.
TEST(StagevidTransitions, ClipsSwitchThroughThePluginOrCrossFadePlainly)
{
    // GStreamer must be initialised before any other use of it; repeated calls do no harm.
    gst_init(nullptr, nullptr);
    PluginFolder plugins;
    const std::string red = (plugins.root / "red.webm").string(), blue = (plugins.root / "blue.webm").string();
    ASSERT_TRUE(stagevidtest::MakeClip(red, "red", 100, 160, 120));
    ASSERT_TRUE(stagevidtest::MakeClip(blue, "blue", 100, 160, 120));
    struct Case {
        fs::path plugin;
        bool wipe;
    };
    // PlayMovie must return S_OK in all three cases; a plug-in that cannot be used changes the
    // look of the switch, not its success.
    for (const Case& c : {Case{plugins.folder / "wipe.so", true}, Case{plugins.folder / "zigzag.so", false},
                          Case{plugins.root / "outside.so", false}}) {
        NoPump owner;
        CHeadlessRenderTarget target(160, 120);
        CMovieWindow movie(&owner);
        ASSERT_TRUE(movie.Bind(&target, nullptr, 0, 0));
        ASSERT_EQ(movie.Load(0, wxString::FromUTF8(red)), S_OK);
        ASSERT_EQ(movie.PlayMovie(80, wxString(), 0), S_OK);
        for (int i = 0; i < 200 && !movie.FadeFinished(); ++i)
            std::this_thread::sleep_for(10ms);
        // Both clips are loaded with slot number 0, so NewSource has to come between the loads for
        // red to stay visible as the outgoing picture.
        ASSERT_EQ(movie.NewSource(), S_OK);
        ASSERT_EQ(movie.Load(0, wxString::FromUTF8(blue)), S_OK);
        ASSERT_EQ(movie.PlayMovie(1500, plugins.Path(c.plugin), 0), S_OK);
        int split = 0, blended = 0;
        // The deadline turns a fade that never ends into a failed assertion below instead of a
        // hang.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!movie.FadeFinished() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(15ms);
            auto f = target.LastFrame();
            if (!f)
                continue;
            // Blue columns, then red ones, along the middle row.
            int x = 0;
            while (x < 160 && IsBlue(*f, x, 60))
                ++x;
            const int edge = x;
            while (x < 160 && IsRed(*f, x, 60))
                ++x;
            // Counts only when a blue run followed directly by a red run fills the row: an edge at
            // 48 leaves red from 48 to 159 and x reaches 160. A blended row stops at x = 0, and
            // the edge limits drop frames showing a single clip.
            if (x == 160 && edge > 8 && edge < 152)
                ++split;
            const uint8_t* mid = f->pixels.data() + (size_t(60) * 160 + 80) * 4;
            // An even mix puts red and blue both near 125, inside the limits. Under a wipe the
            // centre pixel belongs to one clip or the other, so it is not counted.
            if (mid[0] > 70 && mid[0] < 185 && mid[2] > 70 && mid[2] < 185)
                ++blended;
        }
        ASSERT_TRUE(movie.FadeFinished());
        if (c.wipe) {
            EXPECT_GT(split, 0) << c.plugin;
            EXPECT_EQ(blended, 0) << c.plugin;
        } else {
            EXPECT_EQ(split, 0) << c.plugin;
            EXPECT_GT(blended, 0) << c.plugin;
        }
        // Leaves time for a frame composed after the end of the fade to become the last one.
        std::this_thread::sleep_for(100ms);
        auto last = target.LastFrame();
        ASSERT_TRUE(last);
        EXPECT_TRUE(IsBlue(*last, 5, 60));
        EXPECT_TRUE(IsBlue(*last, 155, 60));
        movie.ClearAllSlots();
    }
}
