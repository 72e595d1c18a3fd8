// The pop-up video window: its read-out, its end, full screen with the hint page, the
// volume slider, and files it refuses. Clips are made at test time and played by the
// real video module.
#include "frame/gui/PopupVideoWnd.h"

#include "media/MediaHandle.h"
#include "model/MediaItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/slider.h>

#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

const std::string kModule = CANTIVO_BINARY_DIR "/bin/libstagevid.so";

template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A clip of the pattern in a fresh folder, the real video module registered there.
std::string MakeTestClip(const char* name, int frames)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_MEDIA_SYNC", "0", 1);
    const std::string folder = testsupport::MakeTempDir(name);
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    void* module = dlopen(kModule.c_str(), RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    if (!stagevidtest::MakeClip(clip, "ball", frames, 320, 240) || !reg || reg() != S_OK)
        return std::string();
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    return clip;
}

const int kFullScreenHides[] = {IDC_POPUP_CLOSE, IDC_POPUP_PLAY_PAUSE, kPopupReadOutWindowId, IDC_POPUP_FULL_SCREEN,
                                IDC_POPUP_VOLUME};

// The window over a layer whose position, length and state the test sets.
class FakeLayerPopup : public CPopupVideoWnd {
public:
    using CPopupVideoWnd::CPopupVideoWnd;
    long position = 0, length = 0;
    bool playing = true;

protected:
    long ReadOutPosition() override { return position; }
    long ReadOutLength() override { return length; }
    bool ReadOutPlaying() override { return playing; }
};

} // namespace

TEST(PopupVideoReadOut, MinutesAndSecondsOfPositionAndLength)
{
    const struct {
        long position, length;
        const char* text;
    } cases[] = {
        {42000, 65000, "00:42/01:05"},
        {0, 0, "00:00/00:00"},
        {3723000, 3900000, "02:03/05:00"},   // past an hour: the hours are left out
        {59999, 60000, "00:59/01:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPopupReadOut(c.position, c.length), c.text) << c.position;
}

TEST(PopupVideoWnd, MissingOrNonVideoFilesOpenNothing)
{
    const std::string folder = testsupport::MakeTempDir("popupbad");
    const wxString text = wxString::FromUTF8(folder + "/notes.txt");
    wxFFile(text, "w").Write("not a video");
    const wxString picture = wxString::FromUTF8(folder + "/picture.png");
    wxFFile(picture, "w").Write("png");
    for (const wxString& path : {wxString(), wxString::FromUTF8(folder + "/missing.webm"), text, picture}) {
        CPopupVideoWnd window(nullptr);
        EXPECT_FALSE(window.PlayFile(path)) << path;
        EXPECT_FALSE(window.IsShown());
        EXPECT_EQ(window.GetCue(), nullptr);
    }
}

TEST(PopupVideoWnd, TheReadOutAndTheEndFollowTheLayer)
{
    const std::string clip = MakeTestClip("popupfake", 25);
    ASSERT_FALSE(clip.empty());
    const struct {
        long position, length;
        bool playing;
        const char* text;
        bool ended;
    } steps[] = {
        {42000, 65000, true, "00:42/01:05", false},
        {65000, 65000, true, "01:05/01:05", false},   // still playing: not the end yet
        {64960, 65000, false, "01:04/01:05", false},  // paused short of the end
        {65040, 65000, false, "01:05/01:05", true},   // the position passed the probed length
    };
    FakeLayerPopup window(nullptr);
    ASSERT_TRUE(window.Open(wxString::FromUTF8(clip)));
    for (const auto& s : steps) {
        window.position = s.position;
        window.length = s.length;
        window.playing = s.playing;
        window.OnReadOutTick();
        EXPECT_EQ(window.GetReadOut(), s.text);
        EXPECT_EQ(window.HasEnded(), s.ended) << s.position;
    }
}

TEST(PopupVideoWnd, AClipPlayedToItsEndClosesTheWindow)
{
    const std::string clip = MakeTestClip("popupend", 50);
    ASSERT_FALSE(clip.empty());
    // At its own pace: played as fast as it decodes, the clip can end (and the bus's notice
    // close the window) before the application's queued checks below get their turn.
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    CPopupVideoWnd window(nullptr);
    bool ran = false;
    // A check still queued when this test ends must not reach the window it outlived.
    const auto alive = std::make_shared<bool>(true);
    // Queued on the application, so the window's own queued work runs while this waits.
    wxTheApp->CallAfter([&, alive] {
        if (!*alive)
            return;
        ran = true;
        auto* preview = dynamic_cast<CVideoPreviewWnd*>(window.GetPreviewWnd());
        ASSERT_NE(preview, nullptr);
        // A text cue whose page inherits the clip as background: the preview's background
        // layer plays the clip.
        ASSERT_NE(window.GetCue(), nullptr);
        EXPECT_TRUE(window.GetCue()->IsTextItem());
        EXPECT_EQ(window.GetCue()->Slides[0].Background.SourceType, kSourceInheritCue);
        EXPECT_EQ(preview->GetLayer(0)->m_mediaName, wxString::FromUTF8(clip));
        EXPECT_TRUE(PumpUntil([&] { return preview->HasVideoFrame(); }));
        // The window ends by itself; a test that outlives the clip by far closes it.
        if (!PumpUntil([&] { return window.HasEnded(); }, std::chrono::seconds(15))) {
            std::fprintf(stderr, "read-out %s\n", static_cast<const char*>(window.GetReadOut().utf8_str()));
            ADD_FAILURE() << "the window stayed open after the clip";
            window.EndModal(0);
        }
    });
    EXPECT_TRUE(window.PlayFile(wxString::FromUTF8(clip)));
    *alive = false;
    EXPECT_TRUE(ran);
    EXPECT_TRUE(window.HasEnded());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST(PopupVideoWnd, FullScreenShowsTheHintPageOnceAndEscLeaves)
{
    const std::string clip = MakeTestClip("popupfull", 100);
    ASSERT_FALSE(clip.empty());
    for (bool twoPages : {false, true}) {
        SCOPED_TRACE(twoPages ? "cue with two pages" : "cue with one page");
        CPopupVideoWnd window(nullptr);
        ASSERT_TRUE(window.Open(wxString::FromUTF8(clip)));
        window.Show();
        CMediaItem* cue = window.GetCue();
        ASSERT_NE(cue, nullptr);
        ASSERT_EQ(cue->Slides.GetSize(), 1);
        if (twoPages)
            cue->Slides.Add(CVerse(SlideText));
        const wxRect before = window.GetRect();
        window.EnterFullScreen();
        EXPECT_TRUE(window.IsFullScreenOn());
        EXPECT_EQ(cue->Slides.GetSize(), 2) << "a hint page is added only to a one-page cue";
        EXPECT_EQ(cue->GetCurrentPage(true), 1);
        if (!twoPages) {
            EXPECT_NE(cue->Slides[1].Text.Find("Press Esc to exit full screen mode"), wxNOT_FOUND);
            EXPECT_NE(cue->Slides[1].Text.Find(ResolveHintFace()), wxNOT_FOUND);
            EXPECT_EQ(cue->Slides[1].Background.SourceType, kSourceInheritCue);
        }
        for (int id : kFullScreenHides)
            EXPECT_FALSE(window.FindWindow(id)->IsShown()) << id;
        // The hint's time runs out: back to the video's page.
        window.OnHintTimer();
        EXPECT_EQ(cue->GetCurrentPage(true), 0);
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(&window);
        window.ProcessWindowEvent(esc);
        EXPECT_FALSE(window.IsFullScreenOn());
        EXPECT_FALSE(window.HasEnded()) << "Esc in full screen only leaves full screen";
        EXPECT_EQ(window.GetRect(), before);
        for (int id : kFullScreenHides)
            EXPECT_TRUE(window.FindWindow(id)->IsShown()) << id;
        window.Hide();
    }
}

TEST(PopupVideoWnd, FullScreenLeavesTheClipPlayingOrPausedAsItWas)
{
    const std::string clip = MakeTestClip("popupfullplay", 250);
    ASSERT_FALSE(clip.empty());
    setenv("CANTIVO_MEDIA_SYNC", "1", 1); // at its own pace, so it is still running below
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        CPopupVideoWnd window(nullptr);
        ASSERT_TRUE(window.Open(wxString::FromUTF8(clip)));
        window.Show();
        CMotionManager* layer = window.GetPreviewWnd()->GetLayer(0);
        ASSERT_TRUE(PumpUntil([&] { return layer->IsPlaying(); }));
        // The clip shows through the empty text page: the pattern's ball is white on black.
        auto* preview = dynamic_cast<CVideoPreviewWnd*>(window.GetPreviewWnd());
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(PumpUntil([&] {
            preview->Refresh();
            preview->Update();
            const CRgbaPicture shown = preview->GetShownFrame();
            for (int y = 0; y < shown.GetHeight(); ++y)
                for (int x = 0; x < shown.GetWidth(); ++x)
                    if (shown.Pixel(x, y)[0] > 200 && shown.Pixel(x, y)[1] > 200 && shown.Pixel(x, y)[2] > 200)
                        return true;
            return false;
        }));
        if (!playing) {
            window.OnPlayPause();
            ASSERT_TRUE(PumpUntil([&] { return !layer->IsPlaying(); }));
        }
        // Full screen hides the Play button: the hint page, its end and Esc change nothing.
        const auto asItWas = [&] {
            return PumpUntil([&] { return layer->IsPlaying() == playing; }, std::chrono::seconds(2));
        };
        window.EnterFullScreen();
        EXPECT_TRUE(asItWas()) << "hint page";
        window.OnHintTimer();
        EXPECT_TRUE(asItWas()) << "back to the clip's page";
        window.LeaveFullScreen();
        EXPECT_TRUE(asItWas()) << "windowed again";
        window.Hide();
    }
    setenv("CANTIVO_MEDIA_SYNC", "0", 1);
}

TEST(PopupVideoWnd, AClickIntoTheVideoHidesTheVolumeSlider)
{
    const std::string clip = MakeTestClip("popupvolume", 50);
    ASSERT_FALSE(clip.empty());
    CPopupVideoWnd window(nullptr);
    ASSERT_TRUE(window.Open(wxString::FromUTF8(clip)));
    window.Show();
    window.OnVolumeButton();
    EXPECT_TRUE(window.GetVolumeSlider()->IsShown());
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(window.GetPreviewWnd());
    window.GetPreviewWnd()->ProcessWindowEvent(click);
    EXPECT_FALSE(window.GetVolumeSlider()->IsShown());
    // The Volume button opens it again and closes it.
    window.OnVolumeButton();
    EXPECT_TRUE(window.GetVolumeSlider()->IsShown());
    window.OnVolumeButton();
    EXPECT_FALSE(window.GetVolumeSlider()->IsShown());
    window.Hide();
}
