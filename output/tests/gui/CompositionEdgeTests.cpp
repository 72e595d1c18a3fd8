// Composing a text cue over a background video in the live output, with a recording
// video control in place of the real one.
#include "output/gui/MonitorWnd.h"
#include "output/gui/PreviewWnd.h"

#include "media/MediaHandle.h"
#include "media/tests/FakeVideoControl.h"
#include "model/CommentItem.h"
#include "model/TextItem.h"
#include "output/ItemPicture.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/file.h>
#include <wx/frame.h>

#include <algorithm>
#include <mutex>

namespace {

const wxString kWhiteText = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                            "\\f0\\cf1\\fs200 HI\\par}";

using Calls = std::vector<std::string>;

// The calls whose text starts with `prefix`.
Calls Starting(const Calls& calls, const std::string& prefix)
{
    Calls out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return out;
}

// A window composing as the live output does, drawing the video into itself.
class LiveWindow : public CPreviewWnd, public IRenderTarget {
public:
    std::mutex drawing;
    bool IsPreviewWindow() const override { return false; }
    bool IsLiveOutputWindow() const override { return true; }
    IRenderTarget* GetRenderTarget() override { return this; }
    void GetRenderSize(LONG* w, LONG* h) override
    {
        *w = GetPictureRect().width;
        *h = GetPictureRect().height;
    }
    std::mutex* GetDrawingLock() override { return &drawing; }
    void PresentFrame(std::shared_ptr<const CVideoFrame>) override {}
};

class CompositionEdge : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        SetTextEdgeSoftening(0, 0);
        m_folder = testsupport::MakeTempDir("compositionedge");
        m_clip = wxString::FromUTF8(m_folder + "/clip.mp4");
        wxFile(m_clip, wxFile::write).Write("a clip the recording control pretends to play");
        CPreviewWnd::SetTextTransitionWindows(&m_textIn, &m_textOut);
    }
    void TearDown() override
    {
        CPreviewWnd::SetTextTransitionWindows(nullptr, nullptr);
        CPreviewWnd::SetTextWindowOption(0);
        m_textIn.AttachTo(nullptr);
        m_textOut.AttachTo(nullptr);
        if (m_frame) {
            m_frame->Destroy();
            YieldRounds(3);
        }
    }
    // The window is 400 x 300 (the clip's 4:3 fills it) or 640 x 360 (it does not).
    LiveWindow* MakeWindow(wxSize size)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "compose", wxPoint(0, 0), size, wxBORDER_NONE);
        auto* window = new LiveWindow();
        EXPECT_TRUE(window->CreatePreviewWindow(wxRect(wxPoint(0, 0), size), m_frame));
        m_frame->Show();
        YieldRounds(5);
        window->Reposition();
        m_control = new CFakeVideoControl;
        window->GetOwnLayer().GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(m_control));
        return window;
    }
    // One slide of white text over the clip, faded in at the given speed (none when negative).
    std::unique_ptr<CTextItem> TextOverVideo(int32_t number, int fadeSpeed)
    {
        auto cue = std::make_unique<CTextItem>();
        cue->UniqueNumber = number;
        cue->Slides.RemoveAll();
        CVerse slide(SlideText);
        slide.Text = kWhiteText;
        slide.Foreground.TransNumber1 = 0;
        slide.FGTransition = fadeSpeed < 0 ? 0 : 1;
        slide.FGTransitionSpeed = fadeSpeed < 0 ? 0 : fadeSpeed;
        slide.Background.ApplySourceForCueType(CueTypeText, m_clip, kSourceFile, kLayerBackground);
        slide.Background.TransNumber1 = 0;
        cue->Slides.Add(slide);
        cue->Foreground.SourceType = kSourceEmbeddedText;
        cue->Background = cue->Slides[0].Background;
        cue->CurrentPage = 0;
        return cue;
    }

    std::string m_folder;
    wxString m_clip;
    wxFrame* m_frame = nullptr;
    CFakeVideoControl* m_control = nullptr;
    CTransparentWnd m_textIn, m_textOut;
};

TEST_F(CompositionEdge, AVideoCoveringThePictureGetsNoOverlayOneThatDoesNotGetsOne)
{
    struct Case {
        int width, height; // the video's placed size; none fills the picture
        bool overlay;
    } cases[] = {{0, 0, false}, {160, 120, true}};
    LiveWindow* w = MakeWindow({640, 360});
    int32_t number = 10;
    for (const Case& c : cases) {
        auto cue = TextOverVideo(++number, -1);
        cue->Slides[0].Background.sizeX = c.width;
        cue->Slides[0].Background.sizeY = c.height;
        cue->Slides[0].Background.LayoutType2 = 0; // its own size, centred
        cue->Background = cue->Slides[0].Background;
        w->ShowItem(cue.get(), nullptr, 0x3, 0, 0, -1, 0);
        const Calls calls = m_control->Take();
        // Slot 0 of movie 1 is the overlay: an empty one clears it.
        const Calls overlays = Starting(calls, "SetBitmap(1,0,");
        ASSERT_FALSE(overlays.empty()) << c.width;
        const bool withPicture = overlays.back().find(",1,255,") != std::string::npos;
        EXPECT_EQ(withPicture, c.overlay) << c.width << " " << overlays.back();
        w->ShowItem(nullptr, nullptr, 0, 0, 0, -1, 0);
        m_control->Take();
    }
}

TEST_F(CompositionEdge, AKeptBackgroundStillGetsItsOverlayLaidAgainAndACueWithoutMediaClosesTheVideo)
{
    LiveWindow* w = MakeWindow({640, 360});
    auto first = TextOverVideo(50, -1);
    w->ShowItem(first.get(), nullptr, 0x3, 0, 0, -1, 0);
    ASSERT_TRUE(w->GetOwnLayer().GetHandle()->IsVideoLoaded(0));
    m_control->Take();

    // The next cue over the same running video: what lay over the video for the last
    // cue is replaced, not left on the kept background; the video still covers the
    // whole picture, so the overlay is empty rather than a picture hiding it.
    auto second = TextOverVideo(51, -1);
    w->ShowItem(second.get(), nullptr, 0x3, 0, 1, -1, 0);
    const Calls calls = m_control->Take();
    EXPECT_TRUE(Starting(calls, "PreLoadSource").empty());
    const Calls overlays = Starting(calls, "SetBitmap(1,0,");
    ASSERT_FALSE(overlays.empty());
    EXPECT_EQ(overlays.back().find(",1,255,"), std::string::npos) << overlays.back();
    EXPECT_TRUE(w->GetOwnLayer().GetHandle()->IsVideoLoaded(0));

    // A cue of no media of its own does not show over the last cue's video.
    CCommentItem comment;
    comment.UniqueNumber = 52;
    w->ShowItem(&comment, nullptr, 0x3, 0, 0, -1, 0);
    EXPECT_FALSE(w->GetOwnLayer().GetHandle()->IsVideoLoaded(0));
}

TEST_F(CompositionEdge, RecomposingInPlaceRepositionsTheVideoWithoutOpeningItAgain)
{
    LiveWindow* w = MakeWindow({640, 360});
    auto cue = TextOverVideo(20, -1);
    w->ShowItem(cue.get(), nullptr, 0x3, 0, 0, -1, 0);
    ASSERT_EQ(Starting(m_control->Take(), "PreLoadSource(0,").size(), 1u);
    ASSERT_TRUE(w->GetOwnLayer().GetHandle()->IsVideoLoaded(0));

    // The stored copy is used: the item given is ignored.
    w->ShowItem(nullptr, nullptr, kShowItemRecompose, 0, 0, -1, 0);
    const Calls calls = m_control->Take();
    EXPECT_TRUE(Starting(calls, "PreLoadSource").empty());
    EXPECT_TRUE(Starting(calls, "Close").empty());
    EXPECT_FALSE(Starting(calls, "SetPicturePosition(0,").empty());
    EXPECT_TRUE(w->GetOwnLayer().GetHandle()->IsVideoLoaded(0));
    ASSERT_NE(w->GetShownItem(), nullptr);
    EXPECT_EQ(w->GetShownItem()->GetUniqueNumber(), 20);
}

TEST_F(CompositionEdge, TextFadesOverVideoTakeOneSecondAtFullSpeedAndThreeAtNone)
{
    struct Case {
        int speed;
        int32_t duration;
    } cases[] = {{100, 1000}, {0, 3000}};

    // With the text windows option the two text windows cross-fade over the video.
    CPreviewWnd::SetTextWindowOption(1);
    LiveWindow* w = MakeWindow({640, 360});
    int32_t number = 30;
    for (const Case& c : cases) {
        auto cue = TextOverVideo(++number, c.speed);
        CTransparentWnd* incoming = CPreviewWnd::GetTextTransitionWindow(1);
        w->m_textFadeDuration = 0;
        w->ShowItem(cue.get(), nullptr, 0x3, 0, 0, -1, 0);
        EXPECT_EQ(w->m_textFadeDuration, c.duration) << c.speed;
        // The windows were swapped: the incoming one shows the new picture.
        EXPECT_EQ(CPreviewWnd::GetTextTransitionWindow(0), incoming) << c.speed;
        EXPECT_EQ(incoming->GetLayerPicture().GetWidth(), w->GetPicture().GetWidth()) << c.speed;
        EXPECT_EQ(incoming->GetLayerPlace(), w->GetPictureRect()) << c.speed;
    }

    // Without it the picture goes onto the video, fading (flags 3) at the slide's speed.
    CPreviewWnd::SetTextWindowOption(0);
    for (const Case& c : cases) {
        m_control->Take();
        auto cue = TextOverVideo(++number, c.speed);
        w->ShowItem(cue.get(), nullptr, 0x3, 0, 0, -1, 0);
        const Calls onVideo = Starting(m_control->Take(), "SetPictureOnVideo(");
        ASSERT_EQ(onVideo.size(), 1u) << c.speed;
        // The control is given the inverse of the speed.
        const std::string tail = ",3," + std::to_string(100 - c.speed) + ")";
        EXPECT_TRUE(onVideo[0].size() > tail.size() &&
                    onVideo[0].compare(onVideo[0].size() - tail.size(), tail.size(), tail) == 0)
            << onVideo[0];
    }

    // No fade asked: the picture is put on at once (flags 2).
    auto still = TextOverVideo(++number, -1);
    m_control->Take();
    w->ShowItem(still.get(), nullptr, 0x3, 0, 0, -1, 0);
    const Calls onVideo = Starting(m_control->Take(), "SetPictureOnVideo(");
    ASSERT_EQ(onVideo.size(), 1u);
    EXPECT_NE(onVideo[0].find(",2,"), std::string::npos) << onVideo[0];
}

TEST_F(CompositionEdge, TheLiveOutputsFadeTimerCrossFadesTheTextWindowsAndEndsOnTheNewOne)
{
    CPreviewWnd::SetTextWindowOption(1);
    m_frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(640, 360), wxBORDER_NONE);
    auto* w = new CMonitorWnd();
    ASSERT_TRUE(w->CreatePreviewWindow(wxRect(0, 0, 640, 360), m_frame));
    m_frame->Show();
    YieldRounds(5);
    w->Reposition();
    m_control = new CFakeVideoControl;
    w->GetOwnLayer().GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(m_control));

    auto first = TextOverVideo(40, 100);
    w->ShowItem(first.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    auto second = TextOverVideo(41, 0);
    w->ShowItem(second.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    EXPECT_EQ(w->m_textFadeDuration, 3000);
    ASSERT_TRUE(w->IsTextFadeRunning());
    CTransparentWnd* incoming = CPreviewWnd::GetTextTransitionWindow(0);
    CTransparentWnd* outgoing = CPreviewWnd::GetTextTransitionWindow(1);

    // Early in a long fade the new text is nearly transparent and the old one nearly opaque.
    w->m_textFadeDuration = 1000000000;
    YieldRounds(10);
    EXPECT_GE(incoming->GetLayerOpacity(), 0);
    EXPECT_LT(incoming->GetLayerOpacity(), 16);
    EXPECT_GT(outgoing->GetLayerOpacity(), 239);

    // Once the time is over the timer stops with only the new text showing.
    w->m_textFadeDuration = 1;
    for (int i = 0; i < 100 && w->IsTextFadeRunning(); ++i)
        YieldRounds(2);
    EXPECT_FALSE(w->IsTextFadeRunning());
    EXPECT_EQ(incoming->GetLayerOpacity(), 255);
    EXPECT_EQ(outgoing->GetLayerOpacity(), 0);
    w->ShowItem(nullptr, 0, nullptr, 0, 0, 0);
}

TEST_F(CompositionEdge, ALiveOutputPageStepKeepsTheVideoAndTheCuesSoundtrackARestartOpensTheSoundtrackAgain)
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(640, 360), wxBORDER_NONE);
    auto* w = new CMonitorWnd();
    ASSERT_TRUE(w->CreatePreviewWindow(wxRect(0, 0, 640, 360), m_frame));
    m_frame->Show();
    YieldRounds(5);
    w->Reposition();
    m_control = new CFakeVideoControl;
    w->GetOwnLayer().GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(m_control));
    auto* sound = new CFakeVideoControl;
    w->GetSoundtrackLayer().GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(sound));
    const auto loads = [](CFakeVideoControl* control) {
        const Calls calls = control->Take();
        return Starting(calls, "PreLoadSource(0,").size() + Starting(calls, "LoadAudioSource(").size();
    };

    // Two pages over one video, with a soundtrack of the whole cue.
    auto cue = TextOverVideo(70, -1);
    cue->Slides.Add(cue->Slides[0]);
    cue->Soundtrack.SourceType = kSourceFile;
    cue->Soundtrack.Path = m_clip;
    cue->Soundtrack.EndsWithCue = 1; // played in the output's own soundtrack layer
    wxEvtHandler fireManager;
    w->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, OUTPUT_RESTART, 0, 0);
    EXPECT_EQ(loads(m_control), 1u);
    EXPECT_EQ(loads(sound), 1u);

    cue->CurrentPage = 1;
    w->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, OUTPUT_RESHOW, 0, 0);
    EXPECT_EQ(w->GetCurrentPage(), 1);
    EXPECT_EQ(loads(m_control), 0u) << "the background video runs on";
    EXPECT_EQ(loads(sound), 0u) << "the cue's soundtrack runs on";

    w->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, &fireManager, OUTPUT_RESHOW | OUTPUT_RESTART, 0, 0);
    EXPECT_EQ(loads(sound), 1u) << "a restart opens the cue's soundtrack again";
    w->ShowItem(nullptr, 0, nullptr, 0, 0, 0);
}

TEST_F(CompositionEdge, RepaintingTheLiveOutputPutsEachLayerBackWhereItWas)
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(640, 360), wxBORDER_NONE);
    auto* w = new CMonitorWnd();
    ASSERT_TRUE(w->CreatePreviewWindow(wxRect(0, 0, 640, 360), m_frame));
    m_frame->Show();
    YieldRounds(5);
    w->Reposition();
    struct Layer {
        CMotionManager& layer;
        LONG position;
        CFakeVideoControl* control = nullptr;
    } layers[] = {{w->GetSoundtrackLayer(), 4321}, {w->GetOwnLayer(), 1234}};
    for (Layer& l : layers) {
        l.control = new CFakeVideoControl;
        l.layer.GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(l.control));
        l.control->slots[0].mediaType = &l.layer == &w->GetSoundtrackLayer() ? 2 : 1;
        l.control->slots[0].state = 2;
        l.control->slots[0].position = l.position;
        l.control->Take();
    }
    w->Repaint();
    for (Layer& l : layers)
        EXPECT_EQ(Starting(l.control->Take(), "PutPosition("),
                  Calls{"PutPosition(0," + std::to_string(l.position) + ")"})
            << l.position;
}

} // namespace
