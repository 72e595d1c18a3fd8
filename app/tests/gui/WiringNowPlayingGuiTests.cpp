// The media transport commands on the layer selected in "Now Playing": what each one
// does to the layer, and when each is enabled.
#include "app/gui/WiringNowPlaying.h"

#include "app/AppCommands.h"
#include "media/tests/FakeVideoControl.h"
#include "output/MotionManager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kTransport[] = {ID_MEDIA_PLAY, ID_MEDIA_PAUSE, ID_MEDIA_STOP, ID_FADE_PLAY, ID_FADE_PAUSE, ID_FADE_STOP};

// A layer whose own handle drives a recording control, and the commands aimed at it.
struct Fixture {
    int playbackMode = 0, autoScroll = 0, fullView = 0;
    CAppCommands commands{playbackMode, autoScroll, fullView};
    CMotionManager layer;
    CFakeVideoControl* control = new CFakeVideoControl;
    bool selected = true;

    Fixture()
    {
        layer.GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(control));
        layer.m_playFrom = 0;
        layer.m_playTo = 100000;
        InstallNowPlayingCommands(commands.Hooks(), [this] { return selected ? static_cast<void*>(&layer) : nullptr; });
        control->Take();
    }
    void Set(LONG mediaType, LONG state, LONG position, LONG fadeFinished)
    {
        control->slots[0].mediaType = mediaType;
        control->slots[0].state = state;
        control->slots[0].position = position;
        control->fadeFinished = fadeFinished;
    }
    std::array<bool, 6> Enabled()
    {
        std::array<bool, 6> enabled{};
        for (size_t i = 0; i < enabled.size(); ++i)
            enabled[i] = GetCommandUi(kTransport[i], commands.GatherContext(CommandContext{})).enabled;
        return enabled;
    }
};

// Each command reaches the selected layer with its fade time (the options' play fade
// for Fade Play, the pause/stop fade for Fade Pause and Fade Stop, none for the rest).
TEST(NowPlayingTransport, CommandsReachTheLayerWithTheirFadeTimes)
{
    struct Case {
        int command;
        const char* call;
    };
    const Case cases[] = {
        {ID_MEDIA_PLAY, "Play(0,0)"},     {ID_MEDIA_PAUSE, "Pause(0,0)"},     {ID_MEDIA_STOP, "Stop(0,0)"},
        {ID_FADE_PLAY, "Play(0,2000)"},   {ID_FADE_PAUSE, "Pause(0,3000)"},   {ID_FADE_STOP, "Stop(0,3000)"},
    };
    Fixture f;
    f.Set(2, 0, 0, 1);   // sound, stopped at its start
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        f.commands.Hooks().mediaTransport(c.command, FadeTimeForCommand(c.command, 20, 30));
        EXPECT_EQ(f.control->Take(), std::vector<std::string>{c.call});
    }
    // With nothing selected no command reaches a layer.
    f.selected = false;
    for (int command : kTransport)
        f.commands.Hooks().mediaTransport(command, FadeTimeForCommand(command, 20, 30));
    EXPECT_TRUE(f.control->Take().empty());
}

// Play, Pause, Stop, Fade Play, Fade Pause, Fade Stop enabled by the layer's state.
TEST(NowPlayingTransport, EnablingFollowsTheLayerState)
{
    struct Case {
        const char* name;
        bool selected;
        LONG mediaType;   // 1 video, 2 sound
        LONG state;       // 0 stopped, 1 paused, 2 running
        LONG position;
        LONG fadeFinished;
        std::array<bool, 6> enabled;
    };
    const Case cases[] = {
        {"nothing selected", false, 2, 2, 5000, 1, {false, false, false, false, false, false}},
        {"sound stopped at its start", true, 2, 0, 0, 1, {true, false, false, true, false, false}},
        {"sound playing", true, 2, 2, 5000, 1, {false, true, true, false, true, true}},
        {"sound playing in a fade", true, 2, 2, 5000, 0, {false, true, true, false, false, false}},
        {"sound paused in a fade", true, 2, 1, 5000, 0, {true, false, true, false, false, false}},
        {"video playing", true, 1, 2, 5000, 1, {false, true, true, false, false, false}},
    };
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.selected = c.selected;
        f.Set(c.mediaType, c.state, c.position, c.fadeFinished);
        EXPECT_EQ(f.Enabled(), c.enabled);
    }
}

// A deck's media bar drives a layer that holds a sound, an open stream in either slot or
// an embedded player; one that follows another answers for the followed layer's media;
// a layer the live output does not list is never the output's.
TEST(NowPlayingTransport, TheMediaBarCountsALayerActiveByTheMediaItHolds)
{
    struct Case {
        const char* name;
        LONG slot0, slot1;   // media types: 0 none, 1 video, 2 sound
        bool active;
    };
    const Case cases[] = {
        {"nothing loaded", 0, 0, false},
        {"a sound", 2, 0, true},
        {"a video in the first slot", 1, 0, true},
        {"a video in the second slot", 0, 1, true},
    };
    Fixture f;
    CMotionManager follower;
    follower.m_pFollow = &f.layer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.control->slots[0].mediaType = c.slot0;
        f.control->slots[1].mediaType = c.slot1;
        EXPECT_EQ(HoldsActiveMedia(f.layer), c.active);
        EXPECT_EQ(HoldsActiveMedia(follower), c.active);
        EXPECT_FALSE(IsOutputLayerActive(&f.layer)) << "no live output lists the layer";
    }
    EXPECT_FALSE(IsOutputLayerActive(nullptr));
}

} // namespace
