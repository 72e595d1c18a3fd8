// The preview engine's rules without windows: volume bars and the master percent, fire
// flags, the page list without automatic blank pages, the switching of the host's
// controls, show flags, item-changed steps, cue pane drops and the item holders.
#include "firing/SelectEngineRules.h"

#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Volumes run from -10000 to 0, a hundred units for each bar position. A horizontal bar is loudest
// at 100 and a vertical one at 0, so position 25 on a vertical bar gives -2500.
TEST(SelectEngineRules, VolumeBarsAndMasterPercent)
{
    struct Case { int position; bool vertical; int volume; };
    const Case cases[] = {
        {100, false, 0}, {0, false, -10000}, {50, false, -5000},
        {0, true, 0}, {100, true, -10000}, {25, true, -2500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeFromBar(c.position, c.vertical), c.volume) << c.position << " " << c.vertical;

    // The percent scales the distance from silence, not the negative number: -2000 lies 8000 above
    // -10000, half of that is 4000, and the result is -6000.
    EXPECT_EQ(ApplyMasterPercent(-2000, 50), -6000);
    EXPECT_EQ(ApplyMasterPercent(-2000, 100), -2000);
    EXPECT_EQ(ApplyMasterPercent(0, 0), -10000);

    // A positive volume or a percent of 101 leaves the stored value alone.
    CPreviewVolume v;
    // Set returns the volume after the master percent but stores the two inputs separately, so
    // each can be left alone while the other changes.
    EXPECT_EQ(v.Set(-2000, 101), -2000);
    EXPECT_EQ(v.percent, 100);
    // The 1 is ignored and the stored -2000 is used with the new percent, giving -6000.
    EXPECT_EQ(v.Set(1, 50), -6000);
    EXPECT_EQ(v.volume, -2000);
    EXPECT_EQ(v.percent, 50);
    // Zero is a real volume and replaces the -2000; the 50 percent from the call before still
    // applies, hence -5000.
    EXPECT_EQ(v.Set(0, 101), -5000);
}

TEST(SelectEngineRules, FadePresetsInMilliseconds)
{
    // With no source installed a fade of 3000 ms is used.
    EXPECT_EQ(FadeInMs(0), 3000);
    // Presets are in tenths of a second: preset 1 fades in with 11, which becomes 1100 ms, and
    // preset 2 fades out with 22, which becomes 2200 ms.
    SetFadePresetSource([](int preset) { return CFadePreset{10 + preset, 20 + preset}; });
    EXPECT_EQ(FadeInMs(1), 1100);
    EXPECT_EQ(FadeOutMs(2), 2200);
    EXPECT_EQ(FadeOutMs(7), 2000);   // outside the three presets: the first
    // The source is shared by the whole program, so it is removed again to keep this test's
    // presets out of later tests.
    SetFadePresetSource(nullptr);
}

// A cue with no current page gets its own flag and the request to set the first page. Page 0 needs
// no flag, and the later page 3 is fired with 16.
TEST(SelectEngineRules, FireFlagsByCurrentPage)
{
    struct Case { int32_t page; uint32_t flags; bool firstPage; };
    const Case cases[] = {{-1, 0x4000, true}, {0, 0, false}, {3, 16, false}};
    for (const Case& c : cases) {
        const CSelectFire fire = SelectFireFlags(c.page);
        EXPECT_EQ(fire.flags, c.flags) << c.page;
        EXPECT_EQ(fire.setFirstPage, c.firstPage) << c.page;
    }
}

TEST(SelectEngineRules, PageListLeavesOutAutomaticBlankPages)
{
    // Five pages with one blank of each kind. Only the Sub value tells them apart, so page 2 is
    // left out of the list and page 4 stays.
    CLyricItem lyric;
    lyric.Slides.SetSize(5);
    lyric.Slides[2].SlideType = SlideBlank;
    lyric.Slides[2].Sub = 1;       // automatic blank between stanzas
    lyric.Slides[4].SlideType = SlideBlank;
    lyric.Slides[4].Sub = 0;       // a blank page the user asked for stays
    const std::vector<int> rows = PageListRows(lyric);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 3, 4}));
    // The page count still includes the automatic blank, so row numbers and page numbers must not
    // be mixed up after it.
    EXPECT_EQ(rows.size() + 1, static_cast<size_t>(lyric.GetPageCount()));
    // The row after the blank selects the page after it.
    EXPECT_EQ(rows[2], 3);
    // This lookup is exact and gives -1 for a page without a row, while the selection lookup below
    // always finds a row to select.
    EXPECT_EQ(PageListRowOfPage(lyric, 2), -1);
    EXPECT_EQ(PageListRowOfPage(lyric, 3), 2);
    // The row selected for a page: a blank page between stanzas selects the page after it.
    const int selected[][2] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {9, 3}};
    for (const auto& [page, row] : selected)
        EXPECT_EQ(PageListSelectionRow(lyric, page), row) << page;
    EXPECT_EQ(PageListSelectionRow(CLyricItem(), 0), 0);
}

// The common starting point for the switching tests: a video cue whose layer plays over time. Each
// case changes a field or the layer number, so a different plan can be traced to that change.
CSelectControlState MediaState(int layer)
{
    CSelectControlState s;
    s.hasItem = true;
    s.mediaCue = true;
    s.cueType = CueTypeVideo;
    s.layer = layer;
    s.layerPlaysOverTime = true;
    return s;
}

// Final takes the control's earlier state as its last argument. The tests pass the opposite of
// what they expect, so a plan that says nothing about a control fails instead of passing by luck.
TEST(SelectEngineRules, ControlSwitching)
{
    using P = CSelectControlPlan;
    {   // a video on the foreground: everything of the transport
        const P plan = PlanSelectControls(MediaState(1), true, true);
        for (int id : {kSelPlay, kSelPause, kSelStop, kSelPosition, kSelElapsed, kSelInPoint, kSelMarkThumb,
                       kSelPlayFade, kSelVolume})
            EXPECT_TRUE(P::Final(plan.available, id, false)) << id;
        EXPECT_FALSE(plan.countFromOne);
    }
    {   // a live capture: Play, Stop and the thumbnail mark, no timed controls
        CSelectControlState s = MediaState(1);
        // The layer still counts as playing over time here, so the capture flag has to win over it
        // for the timed controls to go.
        s.layerIsCapture = true;
        const P plan = PlanSelectControls(s, true, false);
        for (int id : {kSelPlay, kSelStop, kSelMarkThumb, kSelThumbLabel})
            EXPECT_TRUE(P::Final(plan.available, id, false)) << id;
        for (int id : {kSelPause, kSelPlayFade, kSelPauseFade, kSelStopFade, kSelPosition, kSelElapsed,
                       kSelRemaining, kSelInPoint, kSelOutPoint, kSelMarkIn, kSelMarkOut, kSelMute})
            EXPECT_FALSE(P::Final(plan.available, id, true)) << id;
    }
    {   // the soundtrack layer never shows the thumbnail controls
        const P plan = PlanSelectControls(MediaState(2), true, false);
        for (int id : {kSelMarkThumb, kSelThumbPoint, kSelThumbLabel})
            EXPECT_FALSE(P::Final(plan.shown, id, true)) << id;
    }
    {   // preview off: no transport, mute off
        CSelectControlState s = MediaState(1);
        s.previewOn = false;
        const P plan = PlanSelectControls(s, true, false);
        for (int id : {kSelPlay, kSelMute, kSelStop})
            EXPECT_FALSE(P::Final(plan.available, id, true)) << id;
    }
    {   // an animation counts from 1
        CSelectControlState s = MediaState(1);
        s.layerIsAnimation = true;
        EXPECT_TRUE(PlanSelectControls(s, true, false).countFromOne);
    }
}

// Being shown and being enabled are decided apart. A one-page lyric shows the page list but has
// nowhere to go, so its button is off; a key cue hides the list and yet has the button enabled.
TEST(SelectEngineRules, PageButtons)
{
    struct Case { int cueType; bool textLike; int pages; bool box; bool shown; bool enabled; };
    const Case cases[] = {
        {CueTypeLyric, true, 3, true, true, true},
        {CueTypeLyric, true, 1, true, true, false},
        {CueTypeLyric, true, 3, false, true, false},   // preview box unchecked
        {CueTypeKey, true, 3, true, false, true},
        {CueTypePDF, false, 4, true, true, true},
        {CueTypeImage, false, 1, true, false, false},
    };
    for (const Case& c : cases) {
        CSelectControlState s;
        s.hasItem = s.mediaCue = true;
        s.cueType = c.cueType;
        s.textLike = c.textLike;
        s.pageCount = c.pages;
        s.previewBoxCheckedOrAbsent = c.box;
        const CSelectControlPlan plan = PlanSelectControls(s, false, true);
        EXPECT_EQ(CSelectControlPlan::Final(plan.shown, kSelPageList, !c.shown), c.shown) << c.cueType;
        EXPECT_EQ(CSelectControlPlan::Final(plan.enabled, kSelNextPage, !c.enabled), c.enabled) << c.cueType;
    }
}

// The two toggles are shown or hidden together but enabled one by one. A sound cue hides both and
// enables only the foreground, while a key cue hides both and enables both.
TEST(SelectEngineRules, LayerToggles)
{
    struct Case { int cueType; bool mediaCue; bool shown; bool fgEnabled; bool bgEnabled; };
    const Case cases[] = {
        {CueTypeImage, true, true, true, true},
        {CueTypeSound, true, false, true, false},
        {CueTypeKey, true, false, true, true},
        {CueTypeComment, false, false, false, false},
    };
    for (const Case& c : cases) {
        CSelectControlState s;
        s.hasItem = true;
        s.mediaCue = c.mediaCue;
        s.cueType = c.cueType;
        const CSelectControlPlan plan = PlanSelectControls(s, false, false);
        EXPECT_EQ(plan.foregroundShown, c.shown) << c.cueType;
        EXPECT_EQ(plan.backgroundShown, c.shown) << c.cueType;
        EXPECT_EQ(plan.foregroundEnabled, c.fgEnabled) << c.cueType;
        EXPECT_EQ(plan.backgroundEnabled, c.bgEnabled) << c.cueType;
    }
}

TEST(SelectEngineRules, ControlStateOfRealCues)
{
    CMediaItem video(CueTypeVideo);
    // Layer 1 in the calls below is this foreground, so its source type is what makes the state a
    // capture.
    video.Foreground.SourceType = kSourceCapture;
    video.Foreground.Path = "Camera";
    CSelectControlState s = ReadSelectControlState(&video, 1, true, true);
    EXPECT_TRUE(s.layerPlaysOverTime);
    EXPECT_TRUE(s.layerIsCapture);
    // The cue is the same, but without a chosen layer there is nothing to play over time.
    EXPECT_FALSE(ReadSelectControlState(&video, kSelNoLayer, true, true).layerPlaysOverTime);
    EXPECT_FALSE(ReadSelectControlState(nullptr, 1, true, true).hasItem);
    // A null cue is allowed and gives a plan with no entries for available, rather than one that
    // switches each control off.
    EXPECT_TRUE(PlanSelectControls(ReadSelectControlState(nullptr, 1, true, true), true, true).available.empty());
}

// The flags add up: 1 with the extra 0x20 and the first switch's 4 makes 0x25, and 1 with both
// switches, 4 and 8, makes 13.
TEST(SelectEngineRules, ShowFlagsAndPreviewCheck)
{
    EXPECT_EQ(PreviewShowFlags(3, 0, false, false), 3u);
    EXPECT_EQ(PreviewShowFlags(1, 0x20, true, false), 0x25u);
    EXPECT_EQ(PreviewShowFlags(1, 0, true, true), 13u);
    // Unchecking asks for 4 and 8 together. When checked, the second argument decides: 1 gives 1,
    // 0 gives 2, and 2 asks for nothing.
    EXPECT_EQ(PreviewCheckRefreshFlags(false, 1), 12u);
    EXPECT_EQ(PreviewCheckRefreshFlags(true, 1), 1u);
    EXPECT_EQ(PreviewCheckRefreshFlags(true, 0), 2u);
    EXPECT_EQ(PreviewCheckRefreshFlags(true, 2), 0u);
}

// Flag 2 reloads, closes the media and commits on that close. Adding 8 keeps the media open, which
// also drops the commit, while adding 16 still closes but without committing. Flags 4 and 32 both
// commit the edit, and only 4 refreshes as well.
TEST(SelectEngineRules, ItemChangedSteps)
{
    struct Case { uint32_t flags; bool close, commitOnClose, reload, commit, refresh; };
    const Case cases[] = {
        {2, true, true, true, false, false},
        {2 | 8, false, false, true, false, false},
        {2 | 16, true, false, true, false, false},
        {4, false, false, false, true, true},
        {32, false, false, false, true, false},
        {1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const CItemChangedSteps s = ItemChangedSteps(c.flags);
        EXPECT_EQ(s.closeMedia, c.close) << c.flags;
        EXPECT_EQ(s.commitOnClose, c.commitOnClose) << c.flags;
        EXPECT_EQ(s.reload, c.reload) << c.flags;
        EXPECT_EQ(s.commitEdit, c.commit) << c.flags;
        EXPECT_EQ(s.refresh, c.refresh) << c.flags;
    }
}

// The paths need not exist, as what is known about them is passed in as flags. A leading star is
// enough for a capture, and the DVD case comes before the plain file when both flags are set.
TEST(SelectEngineRules, LayerPathSourceType)
{
    EXPECT_EQ(SourceTypeForLayerPath("*Camera", false, false, false), kSourceCapture);
    EXPECT_EQ(SourceTypeForLayerPath("Webcam", true, false, false), kSourceCapture);
    EXPECT_EQ(SourceTypeForLayerPath("/media/dvd", false, true, true), kSourceDvd);
    EXPECT_EQ(SourceTypeForLayerPath("/x/a.png", false, false, true), kSourceFile);
    EXPECT_EQ(SourceTypeForLayerPath("/x/missing.png", false, false, false), kSourceNone);
}

// Sets only the foreground and soundtrack source types, which is all the drop cases below vary
// between cues of one type.
std::unique_ptr<CMediaItem> Cue(int type, int fgSource, int stSource = kSourceNone)
{
    auto cue = std::make_unique<CMediaItem>(type);
    cue->Foreground.SourceType = fgSource;
    cue->Soundtrack.SourceType = stSource;
    return cue;
}

TEST(SelectEngineRules, PaneDrops)
{
    const auto pictureFile = Cue(CueTypeImage, kSourceFile);
    const auto pictureWeb = Cue(CueTypeImage, kSourceWeb);
    // A sound cue has its file in the soundtrack and nothing in the foreground, so the drop rule
    // has to look at the soundtrack to accept it.
    const auto soundFile = Cue(CueTypeSound, kSourceNone, kSourceFile);
    const auto videoDvd = Cue(CueTypeVideo, kSourceDvd);
    const auto videoColour = Cue(CueTypeVideo, kSourceColor);
    const CTextItem text;
    const CLyricItem lyric;
    // The cues are borrowed as plain pointers from the locals above, which live until the end of
    // the test.
    struct Case { int pane; std::vector<const CMainItem*> dropped; PaneDropEffect effect; };
    const Case cases[] = {
        {CueTypeText, {pictureFile.get()}, PaneDropEffect::Copy},
        {CueTypeText, {pictureWeb.get()}, PaneDropEffect::None},
        {CueTypeText, {soundFile.get()}, PaneDropEffect::Copy},
        {CueTypeText, {videoDvd.get()}, PaneDropEffect::Copy},
        {CueTypeText, {videoColour.get()}, PaneDropEffect::None},
        {CueTypeText, {&text}, PaneDropEffect::Copy},
        {CueTypeLyric, {&lyric}, PaneDropEffect::None},       // same type, but a lyric pane
        {CueTypeText, {&lyric}, PaneDropEffect::None},
        {CueTypeText, {}, PaneDropEffect::None},
        {CueTypeText, {pictureFile.get(), &text}, PaneDropEffect::None},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PaneDropEffectFor(cases[i].pane, cases[i].dropped), cases[i].effect) << "case " << i;
    EXPECT_TRUE(PaneDropOffersMedia(CueTypeAnimation));
    EXPECT_FALSE(PaneDropOffersMedia(CueTypeText));
}

struct FakeHolder : IItemHolder {
    const CItem* held = nullptr;
    const CItem* GetHeldItem() const override { return held; }
    void ForgetHeldItem() override { held = nullptr; }
};

TEST(SelectEngineRules, DeletingAnItemClearsEveryHolder)
{
    // Allocated with new and never deleted here, because DeleteHeldItem takes over the object; a
    // second delete would free it twice.
    auto* doomed = new CMediaItem(CueTypeVideo);   // deleted by DeleteHeldItem
    CTextItem other;
    // Holders compare addresses as CItem pointers, so the pointer is converted through CMainItem,
    // the same type that is handed to DeleteHeldItem.
    const CItem* doomedBase = static_cast<CMainItem*>(doomed);
    FakeHolder a, b, c;
    a.held = b.held = doomedBase;
    c.held = &other;
    RegisterItemHolder(&a);
    RegisterItemHolder(&b);
    RegisterItemHolder(&b);   // listed once
    RegisterItemHolder(&c);
    DeleteHeldItem(static_cast<CMainItem*>(doomed));
    EXPECT_EQ(a.held, nullptr);
    EXPECT_EQ(b.held, nullptr);
    // Only holders of the deleted item are cleared; one that holds something else keeps it.
    EXPECT_EQ(c.held, &other);
    UnregisterItemHolder(&c);
    c.held = &other;
    // The other two are still registered but already hold null, so no listed holder has this item
    // and the result is 0.
    EXPECT_EQ(ItemDeleting(&other), 0);   // unregistered holders are not told
    EXPECT_EQ(c.held, &other);
    // The holders are locals, so each must leave the list before the test ends, or the list would
    // keep pointers to dead objects.
    UnregisterItemHolder(&a);
    UnregisterItemHolder(&b);
}

} // namespace
