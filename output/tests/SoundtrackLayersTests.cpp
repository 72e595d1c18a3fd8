/*
 * Checks how soundtrack layers are found by key, opened, closed when the fire moves on, and driven
 * by sound commands, without playing anything. Layers are built on a recording fake control, and
 * the open and close steps are callbacks that only write down what was asked of them. A test sets
 * up layers with chosen keys, calls one function, then compares the recorded strings or calls. A
 * key is a cue number, a page (-1 for the cue's own soundtrack) and a notification window, and
 * nearly every expectation turns on which of these three match.
 */
#include "output/SoundtrackLayers.h"

#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "media/tests/FakeVideoControl.h"
#include "model/LoopCommand.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Only the addresses matter: two distinct objects give two different window identities, although
// both hold 0.
const int kNotify = 0;
const void* const N = &kNotify;
const int kOtherNotify = 0;
const void* const OtherN = &kOtherNotify;

// A layer on a recording control, with sound (media type 2) or video (1) loaded.
std::unique_ptr<CMotionManager> MakeLayer(CFakeVideoControl*& control, const CLayerKey& key, LONG type = 2)
{
    auto layer = std::make_unique<CMotionManager>();
    // The raw pointer goes back to the caller so that it can read the recorded calls. It keeps
    // nothing alive, so use it only while the layer exists.
    control = new CFakeVideoControl;
    layer->GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(control));
    control->slots[0].mediaType = type;
    layer->m_key = key;
    layer->m_playTo = 2000;
    return layer;
}

// A lyric cue with pages: per page its slide type, sub-page number and whether its
// soundtrack ends with the page.
struct PageSpec {
    uint8_t type;
    int sub;
    bool ends;
};
// The ends flag of a page and ownEnds are separate settings: the first goes to the slide's
// soundtrack, the second to the cue's own.
std::unique_ptr<CLyricItem> Lyric(int32_t number, std::vector<PageSpec> pages, bool ownEnds = false)
{
    auto item = std::make_unique<CLyricItem>();
    item->UniqueNumber = number;
    // Emptied first so that page numbers in the tests equal positions in the pages argument.
    item->Slides.RemoveAll();
    for (const PageSpec& p : pages) {
        CVerse slide(p.type);
        slide.Sub = p.sub;
        slide.Soundtrack.SourceType = kSourceFile;
        slide.Soundtrack.EndsWithCue = p.ends ? 1 : 0;
        item->Slides.Add(slide);
    }
    item->Soundtrack.EndsWithCue = ownEnds ? 1 : 0;
    return item;
}

// Holds one own layer, a list of extra layers and a log of close requests. Closing is only logged,
// so the extra layers stay in place and their indexes remain valid over several calls within a
// test.
class SoundtrackLayersTest : public ::testing::Test {
protected:
    CMotionManager own;
    CExtraLayers extra;
    std::vector<std::string> events;
    // The index is a position in extra, or -1 for the own layer. Both callbacks write to the same
    // log, so the tests also pin the order in which they are called.
    CSoundtrackClosing closing{[this](int index) { events.push_back("close " + std::to_string(index)); },
                               [this](int32_t item, int kind) {
                                   events.push_back("finished " + std::to_string(item) + "," + std::to_string(kind));
                               }};
    // The position in extra is the order of the calls, and the tests rely on it when they expect
    // "close 1" and the like.
    void AddExtra(const CLayerKey& key)
    {
        CFakeVideoControl* control;
        extra.push_back(MakeLayer(control, key));
    }
};

TEST_F(SoundtrackLayersTest, LookupsByKeyHandleAndItem)
{
    // The own layer and the first extra layer share this key on purpose, to show which of them a
    // lookup prefers.
    own.m_key = CLayerKey{10, -1, N};
    AddExtra({10, -1, N});
    AddExtra({20, 2, N});
    AddExtra({20005, 3, N}); // a page key of cue 20
    AddExtra({20, 4, N});
    EXPECT_EQ(FindLayerByKey(own, extra, {10, -1, N}), &own) << "the own layer comes first";
    EXPECT_EQ(FindLayerByKey(own, extra, {20, 2, N}), extra[1].get());
    EXPECT_EQ(FindLayerByKey(own, extra, {20, 2, OtherN}), nullptr) << "another notification window";
    EXPECT_EQ(FindExtraLayerByKey(extra, {10, -1, N}), 0);
    EXPECT_EQ(FindExtraLayerByKey(extra, {99, -1, N}), -1);
    EXPECT_EQ(FindLayerOfHandle(extra, extra[3]->GetHandle()), 3);
    EXPECT_EQ(FindLayerOfHandle(extra, own.GetHandle()), -1);
    EXPECT_EQ(FindLayerOfHandle(extra, nullptr), -1);
    // Three layers belong to cue 20, at indexes 1, 2 and 3. With false the first of them is
    // returned, with true the last.
    EXPECT_EQ(FindExtraLayerByItem(extra, 20, false), extra[1].get());
    EXPECT_EQ(FindExtraLayerByItem(extra, 20, true), extra[3].get());
    EXPECT_EQ(FindExtraLayerByItem(extra, 99, true), nullptr);
    CExtraLayers onlyPage;
    CFakeVideoControl* control;
    onlyPage.push_back(MakeLayer(control, {20005, 3, N}));
    // 20005 / 1000 is 20 in whole numbers, so a layer keyed by page still counts as one of cue 20.
    EXPECT_EQ(FindExtraLayerByItem(onlyPage, 20, false), onlyPage[0].get()) << "item number / 1000";
}

TEST_F(SoundtrackLayersTest, ASoundtrackOpensInTheDecksLayerTheOwnLayerOrANewOne)
{
    std::vector<std::string> opened;
    bool succeed = true;
    // The log entry contains the layer's deck id, which shows that the id is already set when the
    // opener runs. Changing succeed later affects both openers, as it is captured by reference.
    CSoundtrackOpeners openers{[&](CMediaData&, const CLayerKey&) {
                                   opened.push_back("own");
                                   return succeed;
                               },
                               [&](CMotionManager& layer, CMediaData&, const CLayerKey& key) {
                                   opened.push_back("layer " + std::to_string(layer.m_deckId));
                                   layer.m_key = key;
                                   return succeed;
                               }};
    CMediaData media(kLayerSoundtrack);
    media.SourceType = kSourceFile;

    // A cue's own soundtrack that ends with the cue plays in the own layer.
    media.EndsWithCue = 1;
    EXPECT_EQ(OpenOutputSoundtrack(own, extra, media, {5, -1, N}, 2000, openers), &own);
    EXPECT_EQ(own.m_deckId, 2000);
    EXPECT_TRUE(extra.empty());

    // A page's, or one that runs on, gets a layer of its own.
    CMotionManager* page = OpenOutputSoundtrack(own, extra, media, {5, 1, N}, 2000, openers);
    // The soundtrack still has EndsWithCue set here; page 1 in the key is enough to keep it out of
    // the own layer.
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(page, extra[0].get());
    media.EndsWithCue = 0;
    CMotionManager* runsOn = OpenOutputSoundtrack(own, extra, media, {6, -1, N}, 2000, openers);
    EXPECT_EQ(runsOn, extra.back().get());
    EXPECT_EQ(extra.size(), 2u);

    // An audio deck plays in its own layer once it has one.
    CMotionManager* deck = OpenOutputSoundtrack(own, extra, media, {7, -1, N}, 501701, openers);
    ASSERT_EQ(extra.size(), 3u);
    EXPECT_EQ(deck->m_deckId, 501701);
    // The key changes from cue 7 to cue 8, yet the same layer is returned because the deck id
    // 501701 matches.
    EXPECT_EQ(OpenOutputSoundtrack(own, extra, media, {8, -1, N}, 501701, openers), deck);
    EXPECT_EQ(extra.size(), 3u);

    // Nothing is left behind by a soundtrack that does not open.
    succeed = false;
    // The opener does run, as the log below shows, but the layer made for it is gone again
    // afterwards and the count stays at 3.
    EXPECT_EQ(OpenOutputSoundtrack(own, extra, media, {9, -1, N}, 2000, openers), nullptr);
    EXPECT_EQ(extra.size(), 3u);
    media.EndsWithCue = 1;
    EXPECT_EQ(OpenOutputSoundtrack(own, extra, media, {9, -1, N}, 2000, openers), nullptr);
    EXPECT_EQ(extra.size(), 3u);
    EXPECT_EQ(opened, (std::vector<std::string>{"own", "layer 2000", "layer 2000", "layer 501701", "layer 501701",
                                                "layer 2000", "own"}));
}

TEST_F(SoundtrackLayersTest, ACueThatEndsTakesItsSoundtrackAlongWhenTheFireMovesOn)
{
    auto shown = Lyric(30, {{SlideVerse, 0, false}}, true);
    auto next = Lyric(31, {{SlideVerse, 0, false}});
    own.m_key = CLayerKey{30, -1, N};
    CloseEndedSoundtracks(own, extra, closing, next.get(), shown.get(), N, false, -1, 0, false);
    // The finished notice comes before the close, and -1 stands for the own layer.
    EXPECT_EQ(events, (std::vector<std::string>{"finished 30,2", "close -1"}));

    // In an extra layer it is closed by its index; a continuation keeps it.
    events.clear();
    // With the own key cleared, cue 30 can only be found in extra, where it sits at index 1 behind
    // cue 40.
    own.m_key = CLayerKey{};
    AddExtra({40, -1, N});
    AddExtra({30, -1, N});
    CloseEndedSoundtracks(own, extra, closing, shown.get(), shown.get(), N, true, -1, 0, false);
    EXPECT_TRUE(events.empty());
    CloseEndedSoundtracks(own, extra, closing, next.get(), shown.get(), N, false, -1, 0, false);
    EXPECT_EQ(events, (std::vector<std::string>{"finished 30,2", "close 1"}));

    // Keys of another notification window match nothing.
    events.clear();
    CloseEndedSoundtracks(own, extra, closing, next.get(), shown.get(), OtherN, false, -1, 0, false);
    EXPECT_TRUE(events.empty());
}

TEST_F(SoundtrackLayersTest, PageSoundtracksEndWithTheirPageExceptOnAStanzasBlankFirstPage)
{
    // Page 0 is a plain page that ends its soundtrack, page 1 a blank page opening a stanza (Sub
    // 1) with the same flag, and page 2 has the flag off. All three have a layer, so an empty
    // result comes from the rules and not from a missing layer.
    auto cue = Lyric(50, {{SlideVerse, 0, true}, {SlideBlank, 1, true}, {SlideVerse, 2, false}});
    AddExtra({50, 0, N});
    AddExtra({50, 1, N});
    AddExtra({50, 2, N});
    struct Case {
        const char* what;
        bool continuation;
        int oldPage;
        std::vector<std::string> expected;
    } cases[] = {
        {"step on from page 0", true, 0, {"close 0"}},
        {"step on from the blank first page", true, 1, {}},
        {"page without an ending soundtrack", true, 2, {}},
        {"old page beyond the last", true, 7, {}},
        {"a new cue after page 0", false, 0, {"close 0"}},
        {"no old page", true, -1, {}},
    };
    auto other = Lyric(51, {{SlideVerse, 0, false}});
    for (const Case& c : cases) {
        events.clear();
        // A continuation passes the same cue as new and old; otherwise a different cue takes over.
        CloseEndedSoundtracks(own, extra, closing, c.continuation ? cue.get() : other.get(), cue.get(), N,
                              c.continuation, -1, c.oldPage, true);
        EXPECT_EQ(events, c.expected) << c.what;
    }
}

TEST_F(SoundtrackLayersTest, AStanzaSoundtrackEndsWhenTheGroupChanges)
{
    auto cue = Lyric(60, {{SlideBlank, 1, true}, {SlideVerse, 2, false}, {SlideBlank, 1, false}});
    // The layer belongs to page 0, the stanza's blank first page, while the page being left below
    // is page 1.
    AddExtra({60, 0, N});
    // Moving into another stanza of the same cue, and leaving the cue.
    CloseEndedSoundtracks(own, extra, closing, cue.get(), cue.get(), N, true, 0, 1, false);
    EXPECT_EQ(events, (std::vector<std::string>{"close 0"}));
    events.clear();
    // Differs from the first call only in the last argument, which is true when the stanza stays
    // the same.
    CloseEndedSoundtracks(own, extra, closing, cue.get(), cue.get(), N, true, 0, 1, true);
    EXPECT_TRUE(events.empty()) << "the same stanza keeps it";
    auto other = Lyric(61, {{SlideVerse, 0, false}});
    CloseEndedSoundtracks(own, extra, closing, other.get(), cue.get(), N, false, 0, 1, false);
    EXPECT_EQ(events, (std::vector<std::string>{"close 0"}));
}

TEST_F(SoundtrackLayersTest, SoundControlActsOnListedLayersWithSound)
{
    CFakeVideoControl *a, *b, *video;
    auto first = MakeLayer(a, {70, -1, N});
    auto second = MakeLayer(b, {71, 2, N});
    auto picture = MakeLayer(video, {72, -1, N}, 1);
    const std::vector<CMotionManager*> listed{first.get(), second.get(), picture.get()};

    // A UID of -1 reaches both sound layers. Otherwise cue and page must both match: 71 with page
    // 2 finds the second layer, 71 with page 3 finds none. The fade flag turns the pause time from
    // 0 into 2500.
    struct Case {
        int action, uid, page, fade;
        Calls a, b;
    } cases[] = {
        {0, -1, -1, 0, {"Play(0,0)"}, {"Play(0,0)"}},
        {1, -1, -1, 1, {"Pause(0,2500)"}, {"Pause(0,2500)"}},
        {3, -1, -1, 0, {"Stop(0,0)"}, {"Stop(0,0)"}},
        {4, 71, 2, 0, {}, {"PutVolume(0,-2000,0)"}},
        {2, 71, 3, 0, {}, {}},
        {2, 70, -1, 0, {"Play(0,0)"}, {}},
    };
    for (const Case& c : cases) {
        // State and recorded calls are reset for each case, since a layer that already plays would
        // not be started and older calls would mix with the new ones.
        a->slots[0].state = b->slots[0].state = 0;
        a->Take(), b->Take(), video->Take();
        CLoopCommand command;
        command.ControlType = ControlSound;
        command.Action = c.action;
        command.UID = c.uid;
        command.Page = c.page;
        command.Volume = 6;
        command.bIsFade = c.fade;
        ApplySoundControl(listed, command, N);
        EXPECT_EQ(a->Take(), c.a) << "action " << c.action;
        EXPECT_EQ(b->Take(), c.b) << "action " << c.action;
        EXPECT_TRUE(video->Take().empty()) << "a layer without sound is left alone";
    }
    // Playing layers are not started again.
    a->slots[0].state = 2;
    a->Take();
    CLoopCommand start;
    start.Action = 0;
    start.UID = -1;
    ApplySoundControl(listed, start, N);
    EXPECT_TRUE(a->Take().empty());
    // The target's key includes the notification window.
    b->Take();
    // Cue 71, page 2 is the key that matched in the table above, so only the other window can
    // explain that nothing is stopped.
    CLoopCommand targeted;
    targeted.Action = 3;
    targeted.UID = 71;
    targeted.Page = 2;
    ApplySoundControl(listed, targeted, OtherN);
    EXPECT_TRUE(b->Take().empty());
}

} // namespace
