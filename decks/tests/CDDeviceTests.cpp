// The CD layer over a disc image made at test time: raw 44.1 kHz stereo samples written by
// GStreamer with a CUE sheet of three tracks, listed as a drive through CANTIVO_CD_IMAGES
// and played into a discarding sink.
#include "decks/CDAudio.h"
#include "decks/CDDevice.h"
#include "testsupport/TestEnvironment.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// Track lengths of the disc in seconds.
constexpr int kTrackSeconds[] = {3, 4, 2};

// The disc image is made once for the whole suite and shared through the static paths; each test
// then builds its own device and CCDAudio over it. The tests only read the image, so their order
// does not matter.
class CDImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gst_init(nullptr, nullptr);
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        s_folder = testsupport::MakeTempDir("cdimage");
        const std::string bin = s_folder + "/TestDisc.bin";
        int total = 0;
        for (int seconds : kTrackSeconds)
            total += seconds;
        // Each buffer holds 44100 samples per channel, one second at this rate, so the buffer
        // count is the disc length: 3 + 4 + 2 gives 9 buffers. With two channels of 16 bits that
        // is 9 * 44100 * 4 = 1587600 bytes.
        const std::string launch = "audiotestsrc num-buffers=" + std::to_string(total) +
                                   " samplesperbuffer=44100 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
                                   "filesink location=" + bin;
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
        ASSERT_NE(pipeline, nullptr) << (error ? error->message : "");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        // The sample file is complete only at end of stream, so the suite waits for it here. The
        // wait ends early on an error message and gives null after 20 seconds.
        GstMessage* done = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                      static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(GST_MESSAGE_TYPE(done), GST_MESSAGE_EOS);
        gst_message_unref(done);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);

        s_cue = s_folder + "/TestDisc.cue";
        std::ofstream cue(s_cue);
        cue << "FILE \"TestDisc.bin\" BINARY\n";
        int start = 0;
        // Each INDEX 01 is the sum of the lengths before it: 00:00:00, 00:03:00 and 00:07:00. The
        // frames field stays 00 because the tracks last whole seconds.
        for (int track = 1; track <= 3; ++track) {
            cue << "  TRACK 0" << track << " AUDIO\n";
            cue << "    INDEX 01 " << (start / 60 < 10 ? "0" : "") << start / 60 << ":" << (start % 60 < 10 ? "0" : "")
                << start % 60 << ":00\n";
            start += kTrackSeconds[track - 1];
        }
    }
    // The variable is set before the test body makes its device and removed afterwards, so no
    // image drive is left listed for other tests in the process.
    void SetUp() override { setenv("CANTIVO_CD_IMAGES", s_cue.c_str(), 1); }
    void TearDown() override { unsetenv("CANTIVO_CD_IMAGES"); }

    // Polls up to 100 times, 50 ms apart, so a condition that stays false costs about five
    // seconds. The last call catches a change during the final sleep.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 100; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

    static std::string s_folder;
    static std::string s_cue;
};
std::string CDImageTest::s_folder;
std::string CDImageTest::s_cue;

TEST_F(CDImageTest, TheImageIsADriveWithItsTracksAndLengths)
{
    const std::vector<wxString> drives = ListCDDrives();
    ASSERT_NE(std::find(drives.begin(), drives.end(), "TestDisc"), drives.end());
    auto device = MakeSystemCDDevice();
    CCDAudio cd(*device);
    ASSERT_EQ(cd.Open("TestDisc"), 0u);
    EXPECT_EQ(cd.GetAlias(), "CD_TestDisc");
    EXPECT_TRUE(cd.IsReady());
    EXPECT_TRUE(cd.IsMediaPresent());
    ASSERT_EQ(cd.GetTrackCount(), 3);
    for (int track = 1; track <= 3; ++track)
        EXPECT_EQ(cd.GetTrackLengthSeconds(track), kTrackSeconds[track - 1]) << track;
    // Starts are disc times, not track numbers or lengths: track 2 begins after 3 seconds, track 3
    // after 3 + 4 = 7.
    EXPECT_EQ(cd.GetTrackStartSeconds(2), 3);
    EXPECT_EQ(cd.GetTrackStartSeconds(3), 7);
}

TEST_F(CDImageTest, ATrackPlaysPausesAndSeeks)
{
    auto device = MakeSystemCDDevice();
    CCDAudio cd(*device);
    ASSERT_EQ(cd.Open("TestDisc"), 0u);
    ASSERT_EQ(cd.SeekToTrack(2), 0u);
    ASSERT_EQ(cd.Play(), 0u);
    EXPECT_TRUE(cd.IsPlaying());
    EXPECT_EQ(cd.GetCurrentTrack(), 2);
    // The position is disc time too, so track 2 cannot report less than its start at second 3.
    EXPECT_GE(cd.GetPositionSeconds(), 3);
    // The position answer counts the frames (75 a second) of a playing track.
    EXPECT_TRUE(WaitFor([&] {
        wxString answer;
        device->SendCommand(cd.BuildCommand("status %s position"), answer);
        return answer.length() == 8 && !answer.EndsWith(":00");
    }));
    ASSERT_EQ(cd.Pause(), 0u);
    EXPECT_TRUE(cd.IsPaused());
    ASSERT_EQ(cd.Play(), 0u);
    // Playing on: the seek goes to disc time 8 s, the second second of track 3.
    ASSERT_EQ(cd.SeekTo(8), 0u);
    EXPECT_EQ(cd.GetCurrentTrack(), 3);
    EXPECT_TRUE(WaitFor([&] { return cd.GetPositionSeconds() >= 8; }));
    // Besides ending playback, this stop puts the current track back from 3 to 1.
    ASSERT_EQ(cd.Stop(true), 0u);
    EXPECT_FALSE(cd.IsPlaying());
    EXPECT_EQ(cd.GetCurrentTrack(), 1);
    cd.Close();
    EXPECT_FALSE(cd.IsOpen());
}

TEST_F(CDImageTest, AnUnknownDriveDoesNotOpen)
{
    auto device = MakeSystemCDDevice();
    CCDAudio cd(*device);
    EXPECT_NE(cd.Open("NoSuchDrive"), 0u);
    EXPECT_FALSE(cd.IsOpen());
    EXPECT_FALSE(cd.IsMediaPresent());
    // Play answers 0 even though no drive is open, so a zero result alone does not show that a
    // disc is playing.
    EXPECT_EQ(cd.Play(), 0u);
}

} // namespace
