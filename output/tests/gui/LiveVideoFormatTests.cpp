// A video cue fired to the live output, with files of the common kinds made by GStreamer's
// encoders when the tests run, through the real video control module: the cue knows the
// file's length, the output's layer counts to it, and the frames of the playing video
// reach the window on the screen.
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"

#include "media/MediaClassification.h"
#include "media/MediaEnvironment.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "output/MonitorConfig.h"
#include "output/ViewerProperties.h"
#include "platform/MessageBox.h"
#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string kModule = CANTIVO_BINARY_DIR "/bin/libstagevid.so";
constexpr int kSeconds = 4;

template <class Condition>
bool SettleUntil(Condition done, std::chrono::milliseconds limit = 15s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A one-page text cue showing "Welcome" (a cut), over a background of that source type.
std::unique_ptr<CTextItem> WelcomeCue(int32_t number, int backgroundSource)
{
    auto text = std::make_unique<CTextItem>();
    text->UniqueNumber = number;
    text->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "Welcome";
    slide.Foreground.TransNumber1 = 0;
    slide.Background.SourceType = backgroundSource;
    text->Slides.Add(slide);
    text->Foreground.SourceType = kSourceEmbeddedText;
    text->Background.SourceType = backgroundSource;
    return text;
}

using testsupport::LitShare;
using testsupport::SamePixels;

class LiveVideo : public ::testing::TestWithParam<testsupport::GstMediaFormat> {
protected:
    static void SetUpTestSuite()
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        s_folder = testsupport::MakeTempDir("livevideo");
        setenv("CANTIVO_COM_REGISTRY", (s_folder + "/registry.ini").c_str(), 1);
        void* module = dlopen(kModule.c_str(), RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }

    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        CDisplayDescription screen;
        screen.geometry = screen.workArea = {0, 0, 1920, 1080};
        screen.primary = true;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [screen] { return std::vector<CDisplayDescription>{screen}; };
        hooks.reloadOptions = [](CDisplayOptions& o) {
            o.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
            o.MainEnable = 0;
            o.OverlayFullScreen = 0;
            o.MouseMode = 0;
        };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        TheMonitorConfig().SetHooks(hooks);
        TheMonitorConfig().Refresh();
        TheMonitorConfig().SetDisplayMode(1);
        SettleUntil([] { return false; }, 200ms);
    }
    void TearDown() override
    {
        if (CMonitorWnd* monitor = Monitor())
            monitor->ShowItem(nullptr, FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetHooks({});
        SettleUntil([] { return false; }, 100ms);
    }
    static CMonitorWnd* Monitor() { return TheOutputWindows().GetMonitorWindow(); }
    // The layer that plays the cue's video (the foreground, in the background's control)
    // with the handle and slot it plays in.
    static CMotionManager* VideoLayer(CMediaHandle*& handle, LONG& slot)
    {
        for (int index : {1, 0}) {
            CMotionManager* layer = Monitor()->GetLayer(index);
            handle = layer->m_pFollow ? layer->m_pFollow->GetHandle() : layer->GetHandle();
            slot = layer->m_pFollow ? 1 : 0;
            if (handle && handle->HasControl() && handle->IsVideoLoaded(slot))
                return layer;
        }
        return nullptr;
    }
    // The made file, or an empty path with the reason to skip.
    std::string File(const testsupport::GstMediaFormat& format, std::string& skip)
    {
        std::string path;
        skip = testsupport::MakeGstMediaFile(format, s_folder, kSeconds, path);
        return skip.empty() ? path : std::string();
    }
    // Fires a video cue of the file, made as Insert > Video File... makes it.
    std::unique_ptr<CMediaItem> Fire(const std::string& path, const std::function<void(CMediaItem&)>& change = {})
    {
        std::unique_ptr<CMainItem> made = CreateEmptyItemOfType(CueTypeVideo, wxString::FromUTF8(path), 21);
        auto* cue = dynamic_cast<CMediaItem*>(made.get());
        EXPECT_NE(cue, nullptr);
        if (!cue)
            return nullptr;
        made.release();
        std::unique_ptr<CMediaItem> item(cue);
        item->Foreground.TransNumber1 = 0; // a cut: the checks look at the video at once
        if (change)
            change(*item);
        Monitor()->ShowItem(item.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
        return item;
    }
    // The layer that plays the video counts to the clip's end, as the play bar's clock
    // shows it, and the video plays on the screen.
    void ExpectPlayingToTheEnd(double length, CMediaHandle*& handle, LONG& slot)
    {
        CMotionManager* layer = VideoLayer(handle, slot);
        ASSERT_NE(layer, nullptr);
        EXPECT_NEAR(double(layer->m_clipLength), length, 150);
        EXPECT_NEAR(double(layer->m_playTo), length, 150);
        ExpectMovingPictureOnScreen();
    }
    // The video plays on the screen: the picture is lit and changes while it runs.
    void ExpectMovingPictureOnScreen()
    {
        wxImage first;
        ASSERT_TRUE(SettleUntil([&] {
            first = testsupport::GrabWindow(Monitor());
            return LitShare(first) > 0.5;
        })) << "the output stays black";
        EXPECT_TRUE(SettleUntil([&] {
            const wxImage later = testsupport::GrabWindow(Monitor());
            return LitShare(later) > 0.5 && !SamePixels(later, first);
        })) << "the output keeps one still picture";
    }

    static inline std::string s_folder;
};

TEST_P(LiveVideo, TheCueHasTheFilesLengthAndItsFramesPlayOnTheOutputWindow)
{
    std::string skip;
    const std::string path = File(GetParam(), skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    const double length = testsupport::FfprobeLengthMs(path);
    ASSERT_GT(length, 0);
    std::unique_ptr<CMediaItem> cue = Fire(path);
    ASSERT_TRUE(cue);
    EXPECT_NEAR(double(cue->Foreground.Duration), length, 150);
    EXPECT_NEAR(double(cue->Foreground.PlayTo), length, 150);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    CMediaHandle* handle = nullptr;
    LONG slot = 0;
    ExpectPlayingToTheEnd(length, handle, slot);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return handle->GetPosition(slot) > 500; }));
    EXPECT_EQ(handle->GetPlaybackState(slot), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, LiveVideo, ::testing::ValuesIn(testsupport::GstMediaFormats()),
                         testsupport::GstMediaFormatName);

// Marks left at 0 (a file whose length the dialog did not show) still play the whole
// clip, and the clock runs to its end.
TEST_F(LiveVideo, ACueWithoutMarksPlaysTheWholeClip)
{
    std::string skip;
    const std::string path = File(testsupport::GstMediaFormats().front(), skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    const double length = testsupport::FfprobeLengthMs(path);
    std::unique_ptr<CMediaItem> cue = Fire(path, [](CMediaItem& item) {
        item.Foreground.PlayFrom = item.Foreground.PlayTo = item.Foreground.PiconMark = 0;
        item.Foreground.Duration = 0;
    });
    ASSERT_TRUE(cue);
    CMediaHandle* handle = nullptr;
    LONG slot = 0;
    ExpectPlayingToTheEnd(length, handle, slot);
}

// A cue that replaces the video, or Stop All's clear, takes it off "Now Playing".
TEST_F(LiveVideo, TheVideoLeavesNowPlayingWhenAnotherCueReplacesIt)
{
    std::string skip;
    const std::string path = File(testsupport::GstMediaFormats().front(), skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    const wxString picturePath = wxString::FromUTF8(s_folder + "/picture.bmp");
    ASSERT_TRUE(wxImage(320, 240).SaveFile(picturePath, wxBITMAP_TYPE_BMP));
    std::unique_ptr<CMainItem> picture = CreateEmptyItemOfType(CueTypeImage, picturePath, 23);
    ASSERT_TRUE(picture);
    const std::unique_ptr<CTextItem> text = WelcomeCue(22, kSourceColor);
    const std::pair<const char*, const CMainItem*> next[] = {{"text", text.get()}, {"picture", picture.get()},
                                                            {"clear", nullptr}};
    for (const auto& [name, item] : next) {
        std::unique_ptr<CMediaItem> cue = Fire(path);
        ASSERT_TRUE(cue);
        EXPECT_EQ(Monitor()->GetNowPlaying().size(), 1u) << name;
        Monitor()->ShowItem(item, item ? FIRE_SOURCE_OTHER : FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        EXPECT_TRUE(Monitor()->GetNowPlaying().empty()) << name;
    }
}

// With the cue's own fade from what was shown (black here), the picture brightens and
// stays: once the video shows, no black picture comes between its pictures.
TEST_F(LiveVideo, TheVideoFadesInWithoutBlackPicturesBetween)
{
    std::string skip;
    const std::string path = File(testsupport::GstMediaFormats().front(), skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    std::unique_ptr<CMediaItem> cue = Fire(path, [](CMediaItem& item) {
        item.Foreground.TransNumber1 = 1;
        item.Foreground.Grain = 1000; // a fade of a second
    });
    ASSERT_TRUE(cue);
    int lit = 0, blackAfterLit = 0, presenterBlack = 0;
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        const double share = LitShare(testsupport::GrabWindow(Monitor()));
        if (share > 0.3)
            ++lit;
        else if (lit > 2 && share < 0.05)
            ++blackAfterLit;
        const CRgbaPicture shown = Monitor()->GetPresenter().CopyShownFrame();
        if (lit > 2 && shown.IsOk()) {
            size_t bright = 0;
            for (int y = 0; y < shown.GetHeight(); y += 8)
                for (int x = 0; x < shown.GetWidth(); x += 8) {
                    const uint8_t* p = shown.Pixel(x, y);
                    bright += (p[0] > 24 || p[1] > 24 || p[2] > 24) ? 1 : 0;
                }
            presenterBlack += bright == 0 ? 1 : 0;
        }
        std::this_thread::sleep_for(15ms);
    }
    // The video showed (a loaded machine grabs only a few pictures in the three seconds).
    EXPECT_GE(lit, 3);
    EXPECT_EQ(blackAfterLit, 0);
    EXPECT_EQ(presenterBlack, 0);
}

// A text cue without a background, then a video cue with the fade such a cue gets by
// default (grain 0: five seconds): the fade starts from black, and the clip's first
// frame, readied while its file opens, does not show at full brightness before it.
TEST_F(LiveVideo, AVideoAfterATextCueDoesNotShowItsFirstFrameBeforeItsFade)
{
    std::string skip;
    const std::string path = File(testsupport::GstMediaFormats().front(), skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    const std::unique_ptr<CTextItem> text = WelcomeCue(41, kSourceNone);
    Monitor()->ShowItem(text.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    // The share of the pixels of the picture the window paints that are brighter than
    // the fade's first pictures can be.
    const auto bright = [] {
        Monitor()->Present();
        const CRgbaPicture shown = Monitor()->GetPresenter().GetLastFrame();
        size_t count = 0, all = 0;
        for (int y = 0; y < shown.GetHeight(); y += 4)
            for (int x = 0; x < shown.GetWidth(); x += 4, ++all) {
                const uint8_t* p = shown.Pixel(x, y);
                count += std::max({p[0], p[1], p[2]}) > 160 ? 1 : 0;
            }
        return all ? double(count) / double(all) : 1.0;
    };
    SettleUntil([] { return false; }, 200ms);
    ASSERT_EQ(Monitor()->GetShownItem()->GetUniqueNumber(), 41);

    std::unique_ptr<CMediaItem> cue = Fire(path, [](CMediaItem& item) {
        item.Foreground.TransNumber1 = 1;
        item.Foreground.Grain = 0;
    });
    ASSERT_TRUE(cue);
    for (int sample = 0; sample < 4; ++sample) {
        EXPECT_LT(bright(), 0.05) << "sample " << sample << " shows the clip bright";
        wxTheApp->Yield(true);
    }
    CMediaHandle* handle = nullptr;
    LONG slot = 0;
    EXPECT_NE(VideoLayer(handle, slot), nullptr);
}

// A video cue with Advance "Manual": with Play times 1 the clip plays once and rests on
// its last picture (paused at its end, still on the output, the cue still shown); with
// Play times "Loop", a new video cue's setting, it starts again at its end.
TEST_F(LiveVideo, AManualCuesClipPlaysOnceAndRestsOnItsLastPictureUnlessItLoops)
{
    std::string skip;
    const std::string path = File(testsupport::GstMediaFormats().front(), skip);
    if (path.empty())
        GTEST_SKIP() << skip;
    const double length = testsupport::FfprobeLengthMs(path);
    ASSERT_GT(length, 0);
    for (const int playTimes : {1, 0}) {
        SCOPED_TRACE(playTimes == 0 ? "Play times Loop" : "Play times 1");
        std::unique_ptr<CMediaItem> cue = Fire(path, [playTimes](CMediaItem& item) {
            EXPECT_EQ(item.Foreground.PlayTimes, 0) << "a new video cue loops";
            EXPECT_EQ(item.Advance, 0) << "a new video cue advances by hand";
            item.Foreground.PlayTimes = playTimes;
        });
        ASSERT_TRUE(cue);
        CMediaHandle* handle = nullptr;
        LONG slot = 0;
        ASSERT_TRUE(SettleUntil([&] { return VideoLayer(handle, slot) && handle->GetPosition(slot) > 500; }));
        // Past the clip's end: the position comes back to the start only when it loops.
        LONG last = 0;
        bool startedAgain = false;
        SettleUntil(
            [&] {
                const LONG now = handle->GetPosition(slot);
                startedAgain = startedAgain || now + 1000 < last;
                last = now;
                return false;
            },
            std::chrono::milliseconds(int(length) + 1500));
        ASSERT_EQ(Monitor()->GetShownItem()->GetUniqueNumber(), 21) << "a manual cue does not advance";
        if (playTimes == 0) {
            EXPECT_TRUE(startedAgain);
            EXPECT_EQ(handle->GetPlaybackState(slot), 2);
            continue;
        }
        EXPECT_FALSE(startedAgain);
        EXPECT_NE(handle->GetPlaybackState(slot), 2) << "the clip goes on playing";
        EXPECT_NEAR(double(last), length, 400);
        // Its last picture stays on the output.
        const wxImage first = testsupport::GrabWindow(Monitor());
        SettleUntil([] { return false; }, 400ms);
        const wxImage later = testsupport::GrabWindow(Monitor());
        EXPECT_GT(LitShare(later), 0.5) << "the output is black after the clip";
        EXPECT_TRUE(SamePixels(first, later)) << "the output moves after the clip";
    }
}

// The Preview box of the script opens the selected video or sound cue paused on its
// start, and plays it there when asked (the script's play box drives that layer) before
// it goes live.
TEST_F(LiveVideo, APreviewBoxOpensTheSelectedVideoOrSoundAndPlaysItInTheBox)
{
    std::string skip;
    const std::string video = File(testsupport::GstMediaFormats().front(), skip);
    if (video.empty())
        GTEST_SKIP() << skip;
    std::string sound;
    const auto wav = std::find_if(testsupport::MediaFormats().begin(), testsupport::MediaFormats().end(),
                                  [](const testsupport::MediaFormat& format) { return !format.video; });
    ASSERT_NE(wav, testsupport::MediaFormats().end());
    skip = testsupport::MakeMediaFormatFile(*wav, s_folder, sound);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    struct Case {
        int type;
        std::string path;
        int layerIndex;   // the box's layer that holds the medium
    } cases[] = {{CueTypeVideo, video, 1}, {CueTypeSound, sound, 2}};
    GetViewerManager().LoadNames();
    for (const Case& c : cases) {
        std::unique_ptr<CMainItem> cue = CreateEmptyItemOfType(c.type, wxString::FromUTF8(c.path), 41);
        ASSERT_TRUE(cue);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        PreviewEngineHooks().paneItem = [&cue](int32_t pane, bool, const CItem*& item, int&) {
            item = cue.get();
            return pane == 62000;
        };
        auto* frame = new wxFrame(nullptr, wxID_ANY, "viewers", wxPoint(0, 0), wxSize(700, 400), wxBORDER_NONE);
        frame->Show();
        CViewerSource preview(1, ViewerSourcePreview, -1, ViewerDisplayMain, true, true);
        auto* viewer = new CViewer();
        ASSERT_TRUE(viewer->Create(frame, "Viewer_0", wxRect(10, 10, 480, 300)));
        viewer->SetSources({&preview});
        SettleUntil([] { return false; }, 200ms);
        RefreshPreviewEnginesForItem(CPreviewChange{2, 62000, nullptr});

        CPreviewWndWithDrop* box = viewer->GetEngine().GetDropChild();
        ASSERT_NE(box, nullptr);
        CMotionManager* layer = box->GetLayer(c.layerIndex);
        CMediaHandle* handle = layer->m_pFollow ? layer->m_pFollow->GetHandle() : layer->GetHandle();
        const LONG slot = layer->m_pFollow ? 1 : 0;
        ASSERT_TRUE(handle && handle->HasControl() && (handle->IsVideoLoaded(slot) || handle->IsAudioLoaded()))
            << c.type << ": the box holds the medium";
        EXPECT_NE(handle->GetPlaybackState(slot), 2) << c.type << ": it does not play by itself";
        if (c.type == CueTypeVideo) {
            ASSERT_TRUE(SettleUntil([&] { return box->HasVideoFrame(); }));
            const wxImage first = testsupport::GrabWindow(box);
            layer->Play(0);
            EXPECT_TRUE(SettleUntil([&] {
                const wxImage later = testsupport::GrabWindow(box);
                return LitShare(later) > 0.3 && !SamePixels(later, first);
            })) << "the box plays the video";
        } else {
            layer->Play(0);
            EXPECT_TRUE(SettleUntil([&] { return handle->GetPosition(slot) > 0; })) << "the box plays the sound";
        }
        EXPECT_TRUE(Monitor()->GetNowPlaying().empty()) << c.type << ": nothing went live";
        frame->Destroy();
        PreviewEngineHooks() = CPreviewEngineHooks{};
        SettleUntil([] { return false; }, 100ms);
    }
}

} // namespace
