// A selected cue's video played before it goes live: the script view's selection reaches
// a Preview picture box and the script's play box, whose Play, pressed as the user
// presses it, plays the video in the box with the clock moving, and plays it again from
// its start once it has ended. What is on the output is driven instead when it plays the
// same file, and after a fire.
#include "frame/gui/PlayBox.h"

#include "controls/gui/CustomDrawSlider.h"
#include "firing/FireNotify.h"
#include "frame/tests/gui/ScriptViewFixture.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "output/MotionManager.h"
#include "output/ViewerProperties.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"
#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using scriptviewtest::ScriptViewTest;

template <class Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds limit = 15s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        if (done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

void Wait(std::chrono::milliseconds span)
{
    PumpUntil([] { return false; }, span);
}

using testsupport::LitShare;
using testsupport::SamePixels;

class PlayBoxPreview : public ScriptViewTest {
protected:
    static constexpr int kSeconds = 3;

    void SetUp() override
    {
        ScriptViewTest::SetUp();
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        setenv("CANTIVO_MEDIA_SYNC", "1", 1);
        folder = testsupport::MakeTempDir("playboxpreview");
        setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
        void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
        auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
        ASSERT_TRUE(reg && reg() == S_OK);

        // The application's wiring between the script view, the viewers and the play box.
        PreviewEngineHooks() = CPreviewEngineHooks{};
        PreviewEngineHooks().paneItem = [this](int32_t paneId, bool next, const CItem*& item, int& page) {
            if (paneId != kScriptViewSourceId)
                return false;
            item = view->GetPreviewItem(next, page);
            return true;
        };
        GetFrameHooks().refreshPreviewEngines = [](const CPreviewSourceKey& key) {
            RefreshPreviewEnginesForItem(CPreviewChange{key.Mask, key.SourceId, nullptr});
        };
        ReportViewHooks& hooks = view->Core().Hooks();
        hooks.updatePlayBoxVisibility = [](CMainItem* cue) { UpdatePlayBoxVisibility(cue); };
        hooks.playBoxFollowsSelection = [](CMainItem* cue) { UpdatePlayBoxVisibility(cue, PlayBoxPick::SelectedCue); };

        InitPlayBoxRegistry();
        pane = new CPlayBoxPane(frame, CPlayBoxPane::kPaneId);
        frame->RegisterPane(CPlayBoxPane::kPaneId, pane);

        GetViewerManager().LoadNames();
        viewerFrame = new wxFrame(nullptr, wxID_ANY, "viewer", wxPoint(0, 0), wxSize(520, 340), wxBORDER_NONE);
        viewerFrame->Show();
        viewer = new CViewer();
        ASSERT_TRUE(viewer->Create(viewerFrame, "Viewer_0", wxRect(0, 0, 480, 300)));
        viewer->SetSources({&previewSource});
        Settle();
    }

    void TearDown() override
    {
        if (viewerFrame)
            viewerFrame->Destroy();
        Wait(50ms);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        ScriptViewTest::TearDown();
    }

    // A lyric and a video cue of a file that GStreamer's encoders make; empty with the
    // reason when the file cannot be made.
    std::string MakeScript()
    {
        std::string skip;
        const auto& formats = testsupport::GstMediaFormats();
        const auto webm = std::find_if(formats.begin(), formats.end(), [](const testsupport::GstMediaFormat& f) {
            return std::string(f.name) == "WebmVp8Vorbis";
        });
        skip = testsupport::MakeGstMediaFile(*webm, folder, kSeconds, videoPath);
        if (!skip.empty())
            return skip;
        Lyric(1);
        std::unique_ptr<CMainItem> video = CreateEmptyItemOfType(CueTypeVideo, wxString::FromUTF8(videoPath), 2);
        if (!video)
            return "no video cue";
        doc->Cues.Add(video.release());
        doc->RenumberCues();
        Rebuild();
        return std::string();
    }

    // The script view's row is clicked; the previews and the play box follow its timer.
    void SelectRow(int row)
    {
        Mouse(wxEVT_LEFT_DOWN, row);
        Mouse(wxEVT_LEFT_UP, row);
        Wait(500ms);
    }

    CPlayBox& Box() { return *pane->GetPlayBox(); }
    CPreviewWndWithDrop* Picture() { return viewer->GetEngine().GetDropChild(); }
    void Press(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    int Selection() { return Box().GetSourceCombo()->GetSelection(); }

    std::string folder;
    std::string videoPath;
    CPlayBoxPane* pane = nullptr;
    CViewerSource previewSource{1, ViewerSourcePreview, -1, ViewerDisplayMain, true, true};
    wxFrame* viewerFrame = nullptr;
    CViewer* viewer = nullptr;
};

TEST_F(PlayBoxPreview, PlayPlaysTheSelectedVideoInThePreviewBoxAndAgainAfterItsEnd)
{
    const std::string skip = MakeScript();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    SelectRow(1);
    ASSERT_NE(Picture(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Picture()->HasVideoFrame(); })) << "the Preview box shows the video's start";

    // Nothing is on the output: the box's one entry is the Preview box's video.
    ASSERT_EQ(Box().GetSourceCombo()->GetCount(), 1u);
    EXPECT_EQ(Box().GetSourceCombo()->GetStringSelection(), "vp8-vorbis.webm");
    ASSERT_NE(Box().GetMedia(), nullptr);
    EXPECT_EQ(Box().GetSelectedSlot(), Picture()->GetLayer(1));
    EXPECT_TRUE(Box().GetPlayButton()->IsEnabled());
    EXPECT_FALSE(Box().GetMedia()->IsPlaying()) << "it waits for Play";
    EXPECT_NEAR(Box().GetPositionSlider()->GetMax(), kSeconds * 1000, 200);

    const wxImage still = testsupport::GrabWindow(Picture());
    Press(Box().GetPlayButton());
    EXPECT_TRUE(Box().GetMedia()->IsPlaying());
    EXPECT_TRUE(PumpUntil([&] { return Box().GetElapsedLabel()->GetLabel() == "00:00:01"; })) << "the clock moves";
    EXPECT_GE(Box().GetPositionSlider()->GetValue(), 1000);
    EXPECT_EQ(Box().GetPlayIcon(), CPlayBox::IconPause);
    EXPECT_TRUE(PumpUntil([&] {
        const wxImage later = testsupport::GrabWindow(Picture());
        return LitShare(later) > 0.3 && !SamePixels(later, still);
    })) << "the video's frames reach the Preview box";
    EXPECT_EQ(Selection(), 0) << "the box stays on the video while it plays";

    // At its end the video rests; Play starts it again from its start.
    ASSERT_TRUE(PumpUntil([&] { return !Box().GetMedia()->IsPlaying(); }, 10s)) << "the video ends";
    Wait(300ms);
    EXPECT_EQ(Box().GetPlayIcon(), CPlayBox::IconPlay);
    EXPECT_GE(Box().GetPositionSlider()->GetValue(), kSeconds * 1000 - 600);
    Press(Box().GetPlayButton());
    EXPECT_TRUE(PumpUntil([&] { return Box().GetMedia()->IsPlaying(); }, 2s)) << "Play after the end plays";
    EXPECT_TRUE(PumpUntil([&] { return Box().GetPositionSlider()->GetValue() < 1000; }, 2s))
        << "from the start";
    EXPECT_TRUE(PumpUntil([&] { return Box().GetPositionSlider()->GetValue() >= 1000; }))
        << "and on from there";
    Press(Box().GetStopButton());
    EXPECT_TRUE(PumpUntil([&] { return !Box().GetMedia()->IsPlaying(); }, 2s));
}

// The output plays something: the box lists it first. A selection takes the Preview
// box's video unless the output plays that very file; a fire keeps to entry 0.
TEST_F(PlayBoxPreview, TheOutputsMediumIsDrivenWhenItPlaysTheSelectedFileOrAfterAFire)
{
    const std::string skip = MakeScript();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    SelectRow(1);
    ASSERT_NE(Picture(), nullptr);
    CMotionManager* preview = Picture()->GetLayer(1);

    CMotionManager other;
    other.m_mediaName = "/media/clips/anthem.mp4";
    CMotionManager same;
    same.m_mediaName = wxString::FromUTF8(videoPath);
    frame->UpdateNowPlaying(true, &other, "anthem.mp4");
    struct Step {
        const char* name;
        std::function<void()> run;
        CMotionManager* driven;
    };
    const Step steps[] = {
        {"the selection, the output plays another file", [&] { view->RestartLiveTimer(); Wait(500ms); }, preview},
        {"a fire", [&] { UpdatePlayBoxVisibility(view->GetCurrentItem()); }, &other},
        {"the selection, the output plays the same file",
         [&] {
             frame->UpdateNowPlaying(true, &same, "vp8-vorbis.webm");
             view->RestartLiveTimer();
             Wait(500ms);
         },
         &same},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(Box().GetSelectedSlot(), step.driven);
        ASSERT_NE(Box().GetMedia(), nullptr);
        EXPECT_EQ(Box().GetSourceCombo()->GetString(0), step.driven == &same ? "vp8-vorbis.webm" : "anthem.mp4");
    }
    frame->UpdateNowPlaying(false, &same, wxString());
    frame->UpdateNowPlaying(false, &other, wxString());
    UpdatePlayBoxVisibility(nullptr);
}

} // namespace
