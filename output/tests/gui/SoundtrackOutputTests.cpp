// The live output's soundtracks and its advance at the end of a clip or of its timer,
// on a live output window whose layers drive recording video controls.
#include "output/gui/MonitorWnd.h"
#include "output/gui/SoundtrackOutput.h"

#include "media/tests/FakeVideoControl.h"
#include "model/TextItem.h"
#include "output/SoundtrackLayers.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

using Calls = std::vector<std::string>;

// Compares whole recorded calls, arguments included, so "Close(0)" is not satisfied by "Close(1)"
// or a bare "Close".
bool Has(const Calls& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// A text cue of `pages` pages, advancing as asked.
std::unique_ptr<CTextItem> TextCue(int32_t number, int pages, int32_t advance)
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = number;
    // Emptied first so that the cue has exactly `pages` slides, whatever a new cue starts with.
    cue->Slides.RemoveAll();
    for (int i = 0; i < pages; ++i) {
        CVerse slide(SlideText);
        slide.Background.SourceType = kSourceColor;
        slide.Advance = advance;
        slide.AdvanceTime = 60000;
        cue->Slides.Add(slide);
    }
    cue->Background.SourceType = kSourceColor;
    cue->Advance = advance;
    cue->AdvanceTime = 60000;
    cue->CurrentPage = 0;
    return cue;
}

// Puts a recording control under a layer, with a medium of the type loaded in slot 0.
CFakeVideoControl* Fake(CMotionManager& layer, LONG type)
{
    // The layer gets the control as a ComPtr and the caller only a bare pointer to read the record
    // from: it must not delete it, nor use it once the layer has let the control go.
    auto* control = new CFakeVideoControl;
    layer.GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(control));
    // The slot is filled by hand, so no load call appears in the record.
    control->slots[0].mediaType = type;
    control->slots[0].state = 2;
    return control;
}

// An output window whose hooks write into the two vectors instead of reaching a fire manager. The
// helpers hand their events straight to the window's handler, so the vectors can be checked as
// soon as a helper returns, without waiting for the event loop. The hooks capture `this`, so a
// fixture must stay where it was built.
struct OutputFixture {
    wxFrame* frame = nullptr;
    CMonitorWnd* window = nullptr;
    wxEvtHandler fireManager;
    std::vector<int32_t> advances;
    std::vector<std::pair<int32_t, int>> finished;

    OutputFixture()
    {
        MessageBoxTestMode::Enable(true);
        frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(640, 360), wxBORDER_NONE);
        window = new CMonitorWnd;
        EXPECT_TRUE(window->CreatePreviewWindow(wxRect(0, 0, 640, 360), frame));
        frame->Show();
        YieldRounds(10, 5);
        window->Reposition();
        // Hooked up last: nothing posted while the window is created and placed gets into the
        // vectors.
        CMonitorHooks hooks;
        hooks.postAdvanceDue = [this](wxEvtHandler*, int32_t target) { advances.push_back(target); };
        hooks.mediaFinished = [this](int32_t item, int kind) { finished.emplace_back(item, kind); };
        window->SetHooks(hooks);
    }
    ~OutputFixture()
    {
        // wxWidgets puts off deleting a destroyed frame until events are handled. The rounds after
        // it give that a chance to happen while the hooks' vectors and fireManager, which are
        // members here, still exist.
        frame->Hide();
        frame->Destroy();
        YieldRounds(3, 5);
    }
    void Show(CMainItem& cue, int source, uint32_t flags = 0)
    {
        // The vectors are emptied after the cue is shown, so a test sees only what follows the
        // showing. Records from before a second Show are gone too.
        window->ShowItem(&cue, source, &fireManager, flags, 0, 0);
        advances.clear();
        finished.clear();
    }
    void TimerFires()
    {
        // This timer is never started; it only lends its id to the event, which the window then
        // takes for its own advance timer running out.
        wxTimer timer(window, CMonitorWnd::kAdvanceTimerId);
        wxTimerEvent event(timer);
        window->GetEventHandler()->ProcessEvent(event);
    }
    void ClipEnds(CMotionManager& layer, LONG slot)
    {
        // The event names the layer only by its media handle, so the window has to find the layer
        // from that.
        CClipEndedEvent event(layer.GetHandle(), slot);
        window->GetEventHandler()->ProcessEvent(event);
    }
};

TEST(OutputSoundtracks, TheTimerKeepsThePageSoundtrackUntilTheLastPage)
{
    OutputFixture f;
    auto cue = TextCue(10, 2, 1);
    cue->Soundtrack.EndsWithCue = 1;
    f.Show(*cue, FIRE_SOURCE_CUE_MANAGER);
    CFakeVideoControl* track = Fake(f.window->GetSoundtrackLayer(), 2);

    f.TimerFires();
    EXPECT_FALSE(Has(track->Take(), "Close(0)")) << "not on the last page: the soundtrack stays";
    EXPECT_EQ(f.advances, (std::vector<int32_t>{-3}));

    // Page 1 is the last of the two. The second show empties `advances`, so the single -3 expected
    // below is a new one and not the one from page 0.
    cue->CurrentPage = 1;
    f.Show(*cue, FIRE_SOURCE_CUE_MANAGER, OUTPUT_RESHOW);
    // Drops the calls made by showing the page again, so a Close(0) found below comes from the
    // timer.
    track->Take();
    f.TimerFires();
    EXPECT_TRUE(Has(track->Take(), "Close(0)")) << "on the last page it ends with the cue";
    EXPECT_EQ(f.advances, (std::vector<int32_t>{-3}));
}

TEST(OutputSoundtracks, ALogoAdvanceStepsThePageOrClearsLocally)
{
    OutputFixture f;
    auto cue = TextCue(11, 2, 0);
    f.Show(*cue, FIRE_SOURCE_LOGO);
    // With two pages the first step goes from page 0 to page 1; the second finds no page 2 and
    // clears the output.
    f.window->Advance();
    ASSERT_NE(f.window->GetShownItem(), nullptr);
    EXPECT_EQ(f.window->GetCurrentPage(), 1);
    f.window->Advance();
    EXPECT_EQ(f.window->GetShownItem(), nullptr) << "past the last page the output clears";
    EXPECT_TRUE(f.advances.empty()) << "nothing goes to the fire manager";
}

TEST(OutputSoundtracks, TheEndOfTheBackgroundRestartsItAndStillAdvances)
{
    OutputFixture f;
    auto cue = TextCue(12, 3, 2);
    f.Show(*cue, FIRE_SOURCE_CUE_MANAGER);
    CMotionManager& background = *f.window->GetLayer(0);
    CFakeVideoControl* video = Fake(background, 1);
    background.m_playFrom = 500;
    background.m_playTo = 2000;
    // Set by hand, so that the test alone decides which end the window waits for: in these tests 1
    // is the timer, 2 the background, 3 the foreground and 4 a soundtrack.
    f.window->m_advanceType = 2;
    f.ClipEnds(background, 0);
    const Calls calls = video->Take();
    EXPECT_TRUE(Has(calls, "PutPosition(0,500)"));
    EXPECT_TRUE(Has(calls, "Play(0,0)"));
    EXPECT_EQ(f.finished, (std::vector<std::pair<int32_t, int>>{{-1, 0}}));
    EXPECT_EQ(f.advances, (std::vector<int32_t>{-3}));
}

TEST(OutputSoundtracks, TheEndOfAnExtraSoundtrackOnlyReportsUnlessTheCueWaitsForIt)
{
    OutputFixture f;
    auto cue = TextCue(13, 1, 3);
    f.Show(*cue, FIRE_SOURCE_CUE_MANAGER);
    auto layer = std::make_unique<CMotionManager>();
    CFakeVideoControl* track = Fake(*layer, 2);
    // The number reported at the clip's end comes from this key: 13 here, where the background's
    // end reports -1.
    layer->m_key = CLayerKey{13, -1, &f.fireManager};
    // Moving the unique_ptr into the window's list leaves the layer itself in place, so this
    // reference stays good. It must not be used after the second end below, which takes the layer
    // off the list.
    CMotionManager& extra = *layer;
    f.window->GetExtraLayers().push_back(std::move(layer));

    f.window->m_advanceType = 3;
    f.ClipEnds(extra, 0);
    EXPECT_EQ(f.finished, (std::vector<std::pair<int32_t, int>>{{13, 2}}));
    EXPECT_TRUE(f.advances.empty());
    EXPECT_EQ(f.window->GetExtraLayers().size(), 1u) << "the layer stays";

    f.finished.clear();
    f.window->m_advanceType = 4;
    f.ClipEnds(extra, 0);
    EXPECT_EQ(f.finished, (std::vector<std::pair<int32_t, int>>{{13, 2}}));
    EXPECT_TRUE(f.window->GetExtraLayers().empty()) << "closed when the cue waits for it";
    EXPECT_EQ(f.advances, (std::vector<int32_t>{-3}));
    (void)track;

    // A handle of no layer is ignored, also by a cue that waits for its foreground's end.
    f.advances.clear();
    f.finished.clear();
    CMediaHandle stray;
    CClipEndedEvent event(&stray, 1);
    f.window->m_advanceType = 3;
    f.window->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(f.advances.empty());
    EXPECT_TRUE(f.finished.empty());
}

// Once the output is cleared nothing it showed may advance the script: a late end of
// the cleared cue's clips or of its timer fires no next cue.
TEST(OutputSoundtracks, AClearedOutputAdvancesOnNoLateEnd)
{
    struct Case {
        int32_t advance;   // of the cue shown before the output was cleared
        LONG slot;
    } cases[] = {{3, 1}, {2, 0}, {4, 0}, {1, 0}};
    for (const Case& c : cases) {
        // A new window for each case, so no wait or layer carries over from the one before.
        OutputFixture f;
        auto cue = TextCue(16, 1, c.advance == 1 ? 1 : 0);
        f.Show(*cue, FIRE_SOURCE_CUE_MANAGER);
        // Set before the clearing, so it is the clearing that has to end the wait.
        f.window->m_advanceType = c.advance;
        f.window->ShowItem(nullptr, FIRE_SOURCE_CUE_MANAGER, &f.fireManager, 0, 0, 0);
        // Anything posted by the clearing itself is left out; only the late ends below count.
        f.advances.clear();
        // Each case gets all three ends, whichever it waited for: a clip of layer 0, the
        // soundtrack and the timer.
        f.ClipEnds(*f.window->GetLayer(0), c.slot);
        f.ClipEnds(f.window->GetSoundtrackLayer(), 0);
        f.TimerFires();
        EXPECT_TRUE(f.advances.empty()) << "advance type " << c.advance;
    }
}

TEST(OutputSoundtracks, TheEndOfABackgroundFlashMovieIsTheBackgroundsEnd)
{
    // The Flash container reports its end without a media handle, as the event's object.
    struct Player : wxObject, IPlayerWindow {
        bool IsWindow() const override { return true; }
        intptr_t Send(unsigned, intptr_t, intptr_t) override { return 0; }
    } player, other;
    struct Case {
        wxObject* reporter;
        int advanceType;
        std::pair<int32_t, int> finished;
        bool advances;
    } cases[] = {
        {&player, 2, {-1, 0}, true},    // the background's movie, waited for by the cue
        {&player, 3, {-1, 0}, false},   // not the foreground's end
        {&other, 3, {-1, 1}, true},     // another container: the foreground's end
    };
    for (const Case& c : cases) {
        OutputFixture f;
        auto cue = TextCue(15, 1, 0);
        f.Show(*cue, FIRE_SOURCE_CUE_MANAGER);
        f.window->GetLayer(0)->m_playerWindow = &player;
        f.window->m_advanceType = c.advanceType;
        CClipEndedEvent event(nullptr, 0);
        event.SetEventObject(c.reporter);
        f.window->GetEventHandler()->ProcessEvent(event);
        // The player lives on the test's stack and is not the layer's to keep; it is taken out
        // before the fixture destroys the window.
        f.window->GetLayer(0)->m_playerWindow = nullptr;
        EXPECT_EQ(f.finished, (std::vector<std::pair<int32_t, int>>{c.finished})) << c.advanceType;
        EXPECT_EQ(!f.advances.empty(), c.advances) << c.advanceType;
    }
}

TEST(OutputSoundtracks, SoundtracksOpenInTheLayerTheyBelongTo)
{
    OutputFixture f;
    auto cue = TextCue(14, 2, 0);
    f.Show(*cue, FIRE_SOURCE_CUE_MANAGER);
    CMediaData track(kLayerSoundtrack);
    track.SourceType = kSourceFile;
    track.Path = wxS("/nonexistent/sound.ogg");
    // The recording control answers every load.
    CFakeVideoControl* own = Fake(f.window->GetSoundtrackLayer(), 0);
    // A soundtrack that ends with its cue goes into the window's own soundtrack layer, so no extra
    // layer is made.
    track.EndsWithCue = 1;
    EXPECT_EQ(OpenMonitorSoundtrack(*f.window, track, CLayerKey{14, -1, &f.fireManager}, 2000),
              &f.window->GetSoundtrackLayer());
    EXPECT_TRUE(Has(own->Take(), "Play(0,0)")) << "the live output plays it at once";
    EXPECT_TRUE(f.window->GetExtraLayers().empty());
    EXPECT_EQ(FindMonitorLayerByKey(*f.window, CLayerKey{14, -1, &f.fireManager}), &f.window->GetSoundtrackLayer());
    // The number and fire manager match but the second part is 0 instead of -1: a layer is found
    // only by its whole key.
    EXPECT_EQ(FindMonitorLayerByKey(*f.window, CLayerKey{14, 0, &f.fireManager}), nullptr);
}

TEST(OutputSoundtracks, ANewMidiSoundtrackStopsTheOneTheOutputPlays)
{
    OutputFixture f;
    // The MIDI owner is shared beyond this window, so it is cleared here for a known start, and
    // again at the end so that it does not point to a window about to be destroyed.
    SetMidiOwner(nullptr);
    CFakeVideoControl* own = Fake(f.window->GetSoundtrackLayer(), 0);
    CMediaData hymn(kLayerSoundtrack);
    hymn.SourceType = kSourceFile;
    hymn.Path = wxS("/songs/hymn.mid");
    hymn.EndsWithCue = 1;
    ASSERT_EQ(OpenMonitorSoundtrack(*f.window, hymn, CLayerKey{30, -1, &f.fireManager}, 2000),
              &f.window->GetSoundtrackLayer());
    EXPECT_EQ(GetMidiOwner(), f.window);
    // Drops the calls of the first opening, so the Close(0) below can only come from opening the
    // next track.
    own->Take();

    // The next one runs on in a layer of its own; the one MIDI output is let go first.
    CMediaData next = hymn;
    next.Path = wxS("/songs/next.mid");
    next.EndsWithCue = 0;
    OpenMonitorSoundtrack(*f.window, next, CLayerKey{31, -1, &f.fireManager}, 2000);
    EXPECT_TRUE(Has(own->Take(), "Close(0)"));
    SetMidiOwner(nullptr);
}

} // namespace
