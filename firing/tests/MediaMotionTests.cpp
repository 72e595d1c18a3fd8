// The play box's transport over a media layer and over the CD player: seeking from the
// start point, the back pointer between a layer and its medium, the CD's whole-second
// seeks and its volume scale, and a medium with nothing attached.
#include "firing/MediaMotion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The play range of 1500 to 8000 lies inside a duration of 9000, so a result shows which of the
// three values a medium used.
struct FakeLayer : IMotionLayer {
    std::vector<std::string> log;
    CCustomMedia* back = nullptr;
    int32_t position = 0;
    bool IsPlaying() override { return true; }
    void Play(int fade) override { log.push_back("play " + std::to_string(fade)); }
    void Pause(int fade) override { log.push_back("pause " + std::to_string(fade)); }
    void Stop(int fade) override { log.push_back("stop " + std::to_string(fade)); }
    void Seek(int32_t p) override { log.push_back("seek " + std::to_string(p)); }
    int32_t GetMediaPosition() override { return position; }
    int32_t GetMediaDuration() override { return 9000; }
    bool HasPlayerWindow() override { return false; }
    int32_t GetPlayFrom() override { return 1500; }
    int32_t GetPlayTo() override { return 8000; }
    void SetMediaVolume(int level, int fade) override
    {
        log.push_back("volume " + std::to_string(level) + " " + std::to_string(fade));
    }
    void SetMotionBackPointer(CCustomMedia* media) override { back = media; }
    CCustomMedia* GetMotionBackPointer() const override { return back; }
};

TEST(MediaMotion, LayerMedium)
{
    FakeLayer layer;
    {
        // The inner scope ends the medium's life while the layer lives on, so that its destructor
        // has to clear the layer's back pointer.
        CCustomMedia media;
        media.Attach(&layer);
        EXPECT_EQ(layer.back, &media);
        // Positions count from the layer's start point: 1500 + 2000 gives the 3500 in the log.
        media.Seek(2000);
        media.Play(300);
        // The first level goes to the layer with fade 0; the second is the slider level, which is
        // kept and read back.
        media.SetVolume(-2000, -1000);
        EXPECT_EQ(media.GetVolume(), -1000);
        // The end is the layer's play-to point, not the 9000 of the whole medium.
        EXPECT_EQ(media.GetEndPosition(), 8000);
        EXPECT_EQ(media.GetDuration(), 9000);
        EXPECT_EQ(layer.log, (std::vector<std::string>{"seek 3500", "play 300", "volume -2000 0"}));
    }
    EXPECT_EQ(layer.back, nullptr);   // the medium went: the layer forgets it

    // The layer goes first: the medium forgets the layer and answers nothing.
    CCustomMedia media;
    media.Attach(&layer);
    // Detaching through the back pointer is the route open to a layer, which knows its medium only
    // by that pointer.
    layer.back->Detach();
    EXPECT_FALSE(media.IsAttached());
}

TEST(MediaMotion, NothingAttachedAnswersNothing)
{
    CCustomMedia media;
    media.Play(0);
    media.Stop(0);
    media.Seek(100);
    media.SetVolume(-500, -700);
    EXPECT_FALSE(media.IsAttached());
    EXPECT_FALSE(media.IsPlaying());
    EXPECT_FALSE(media.HasVideoWindow());
    EXPECT_EQ(media.GetPosition(), 0);
    EXPECT_EQ(media.GetDuration(), 0);
    EXPECT_EQ(media.GetStartPosition(), 0);
    EXPECT_EQ(media.GetEndPosition(), 0);
    EXPECT_EQ(media.GetVolume(), -700);   // the slider level is kept even without a layer

    CAudioMedia cd;
    cd.Play(0);
    cd.Seek(0);
    cd.SetVolume(-100, 0);
    EXPECT_FALSE(cd.IsAttached());
    EXPECT_EQ(cd.GetPosition(), 0);
    // Unlike the medium above, the CD does not keep a level when there is no player, so the -100
    // is lost.
    EXPECT_EQ(cd.GetVolume(), 0);
}

// Track 3 starts at second 600 of the disc and lasts 245 seconds, and the position 642 also counts
// from the start of the disc. Other tracks answer -1, so asking for the wrong one would show in
// the results.
struct FakeCd : ICDPlayer {
    std::vector<std::string> log;
    double volume = 1.0;
    bool IsPlaying() override { return false; }
    void Play() override { log.push_back("play"); }
    void Pause() override { log.push_back("pause"); }
    void Stop(bool rewind) override { log.push_back(rewind ? "stop rewind" : "stop"); }
    void SeekTo(int32_t s) override { log.push_back("seek " + std::to_string(s)); }
    int GetCurrentTrack() override { return 3; }
    int32_t GetTrackStartSeconds(int track) override { return track == 3 ? 600 : -1; }
    int32_t GetTrackLengthSeconds(int track) override { return track == 3 ? 245 : -1; }
    int32_t GetPositionSeconds() override { return 642; }
    void SetPlaybackVolume(double v) override { volume = v; }
    double GetPlaybackVolume() override { return volume; }
};

TEST(MediaMotion, CdPlayer)
{
    FakeCd player;
    CAudioMedia cd(&player);
    cd.Seek(0);       // one second into the track
    // The time is cut to whole seconds: 5400 becomes 5, and 600 + 5 gives 605. Only the seek to 0
    // lands a second later than its plain sum.
    cd.Seek(5400);
    // The fade has no effect on a CD. The stop is sent without rewind and followed by a seek to
    // 601, the same place as Seek(0).
    cd.Stop(2000);
    EXPECT_EQ(player.log, (std::vector<std::string>{"seek 601", "seek 605", "stop", "seek 601"}));
    // The track's start is taken off before the change to milliseconds: (642 - 600) * 1000.
    EXPECT_EQ(cd.GetPosition(), 42000);
    EXPECT_EQ(cd.GetDuration(), 245000);
    EXPECT_EQ(cd.GetEndPosition(), 245000);

    struct Case { int level; uint32_t value; int readBack; };
    // The middle case loses a step on the way back. Half of 65535 is cut to 32767, which is 4999.9
    // parts of 10000, cut again to 4999, so the level reads -5001.
    const Case cases[] = {{-10000, 0, -10000}, {0, 65535, 0}, {-5000, 32767, -5001}};
    for (const Case& c : cases) {
        EXPECT_EQ(CdVolumeValueFromLevel(c.level), c.value) << c.level;
        // The second level, 123, must not show up anywhere: what is read back comes from the
        // player's own volume.
        cd.SetVolume(c.level, 123);
        EXPECT_DOUBLE_EQ(player.volume, c.value / 65535.0);
        EXPECT_EQ(cd.GetVolume(), c.readBack) << c.level;
    }
}

} // namespace
