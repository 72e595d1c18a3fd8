// The play box's rules without a window: the owner a host stands for, which slots a box
// lists, the entry the script's box takes for the selected cue, the volume scale and its
// tip, the CD track commands, the position texts and the places of the controls.
#include "frame/PlayBox.h"

#include <gtest/gtest.h>

TEST(PlayBoxRules, OwnersOfHostsAndSlots)
{
    struct Case {
        int hostId;
        int owner;
    };
    const Case cases[] = {
        {5013, 2001}, {5014, 2002}, {5015, 2003}, {5016, 2004}, {501700, 2005}, {501709, 2005},
        // Past the tenth audio deck the id is no audio deck any more.
        {501710, 2000}, {5017, 2005}, {5005, 2000}, {289, 2000}, {0, 2000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayBoxOwnerOfHostId(c.hostId), c.owner) << c.hostId;

    EXPECT_EQ(NormalisedSlotOwner(501703), 2005);
    EXPECT_EQ(NormalisedSlotOwner(2001), 2001);
    EXPECT_TRUE(IsSlotListedFor(0, 2000));
    EXPECT_TRUE(IsSlotListedFor(0, 2003));
    EXPECT_TRUE(IsSlotListedFor(2003, 2003));
    EXPECT_FALSE(IsSlotListedFor(2001, 2000));
}

TEST(PlayBoxRules, VolumeScaleAndTip)
{
    EXPECT_EQ(VolumeTipPercent(0), 100);
    EXPECT_EQ(VolumeTipPercent(10000), 0);
    EXPECT_EQ(VolumeTipPercent(2500), 75);
    EXPECT_EQ(ScaledVolumeLevel(0, 100), 0);
    EXPECT_EQ(ScaledVolumeLevel(-2000, 100), -2000);
    EXPECT_EQ(ScaledVolumeLevel(0, 50), -5000);
    EXPECT_EQ(ScaledVolumeLevel(-10000, 60), -10000);
}

TEST(PlayBoxRules, TrackCommandsStayWithinTheDisc)
{
    struct Case {
        int command, current, count, target;
    };
    const Case cases[] = {
        {kPreviousTrackCommand, 1, 5, 0}, // previous on the first track
        {kNextTrackCommand, 5, 5, 0},     // next on the last track
        {kPreviousTrackCommand, 3, 5, 2}, {kNextTrackCommand, 2, 5, 3},
        {kTrackSeparator2 + 1, 4, 5, 1},  {kTrackSeparator2 + 5, 1, 5, 5},
        {kTrackSeparator2 + 6, 1, 5, 0},  // beyond the disc
        {kTrackSeparator2, 2, 5, 0},      {kNextTrackCommand, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackCommandTarget(c.command, c.current, c.count), c.target) << c.command << " at " << c.current;
}

TEST(PlayBoxRules, PositionTexts)
{
    // Times: elapsed from the start, remaining to the end, never below zero.
    PlayBoxTimes times = FormatPlayBoxTimes(65000, 5000, 125000, false);
    EXPECT_EQ(times.elapsed, "00:01:00");
    EXPECT_EQ(times.remaining, "00:01:00");
    times = FormatPlayBoxTimes(1000, 5000, 500, false);
    EXPECT_EQ(times.elapsed, "00:00:00");
    EXPECT_EQ(times.remaining, "00:00:00");
    // An embedded player's counts: raw numbers, one more elapsed and one less remaining.
    times = FormatPlayBoxTimes(10, 0, 40, true);
    EXPECT_EQ(times.elapsed, "11");
    EXPECT_EQ(times.remaining, "29");
    EXPECT_EQ(PositionSliderMaximum(0, 40, true), 39);
    EXPECT_EQ(PositionSliderMaximum(1000, 9000, false), 8000);
}

TEST(PlayBoxRules, LayoutOfTheStandardBox)
{
    const PlayBoxMetrics m; // unscaled
    const PlayBoxLayout l = ComputePlayBoxLayout(0, 0, 288, 72, m);
    EXPECT_EQ(l.volume, (PlayBoxRect{268, 4, 20, 64}));
    EXPECT_EQ(l.position, (PlayBoxRect{110, 4, 158, 24}));
    EXPECT_EQ(l.elapsed, (PlayBoxRect{110, 26, 79, 12}));
    EXPECT_EQ(l.remaining, (PlayBoxRect{189, 26, 79, 12}));
    EXPECT_EQ(l.source, (PlayBoxRect{12, 44, 98, 24}));
    // d = 4: options 23 high with its bottom at 66; play 32 square with its bottom at 72.
    EXPECT_EQ(l.options, (PlayBoxRect{119, 43, 24, 23}));
    EXPECT_EQ(l.play, (PlayBoxRect{161, 40, 32, 32}));
    EXPECT_EQ(l.stop, (PlayBoxRect{205, 42, 24, 24}));

    const PlayBoxMetrics doubled = ScalePlayBoxMetrics([](int v) { return v * 2; });
    EXPECT_EQ(doubled.volumeWidth, 40);
    EXPECT_EQ(doubled.margin, 8);
}

// After the script's selection changed, the script's box takes the selected cue's medium
// in a Preview box unless the output plays the same file; then, as after a fire, it
// keeps to entry 0.
TEST(PlayBoxRules, EntryTakenForTheSelectedCue)
{
    const PlayBoxEntryFacts liveAnthem{"/clips/anthem.mp4", true, false};
    const PlayBoxEntryFacts liveBells{"/clips/bells.ogg", true, false};
    const PlayBoxEntryFacts previewAnthem{"/clips/anthem.mp4", false, true};
    const PlayBoxEntryFacts previewIntro{"/clips/intro.webm", false, true};
    const PlayBoxEntryFacts otherPreview{"/clips/other.webm", false, false};
    struct Case {
        const char* name;
        std::vector<PlayBoxEntryFacts> entries;
        int taken;
    };
    const Case cases[] = {
        {"no entries", {}, -1},
        {"only the output", {liveAnthem, liveBells}, 0},
        {"only the preview", {previewIntro}, 0},
        {"the output plays something else", {liveAnthem, liveBells, previewIntro}, 2},
        {"the output plays the selected cue's file", {liveBells, liveAnthem, previewAnthem}, 0},
        {"the first Preview box of the selection", {liveBells, otherPreview, previewIntro, previewIntro}, 2},
        {"a Preview box of another source only", {liveBells, otherPreview}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryForSelectedCue(c.entries), c.taken) << c.name;
}
