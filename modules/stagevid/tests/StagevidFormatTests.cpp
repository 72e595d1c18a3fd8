// Files of the containers and codecs users bring (made by ffmpeg when the tests run):
// each opens with its picture and its sound, gives ffprobe's length and a picture of its
// size, and plays to its end.
#include "modules/stagevid/MediaPipeline.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>

namespace {

using namespace std::chrono_literals;
using testsupport::MediaFormat;

// How many distinct colours (to 4 bits a channel) the picture holds: the test picture has
// bars of many colours, a black or a grey picture one or two.
size_t ColourCount(const CVideoFrame& frame)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < frame.height; y += 4)
        for (int x = 0; x < frame.width; x += 4) {
            const uint8_t* p = frame.Row(y) + size_t(x) * 4;
            colours.insert(uint32_t(p[0] >> 4) << 8 | uint32_t(p[1] >> 4) << 4 | uint32_t(p[2] >> 4));
        }
    return colours.size();
}

class StagevidFormats : public ::testing::TestWithParam<MediaFormat> {
protected:
    static void SetUpTestSuite()
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        setenv("CANTIVO_MEDIA_SYNC", "0", 1);
        s_folder = testsupport::MakeTempDir("formats");
    }
    void SetUp() override
    {
        const std::string failure = testsupport::MakeMediaFormatFile(GetParam(), s_folder, m_path);
        if (!failure.empty())
            GTEST_SKIP() << failure;
    }

    static inline std::string s_folder;
    std::string m_path;
};

TEST_P(StagevidFormats, OpensWithPictureAndSoundAtFfprobesLengthAndPlaysToTheEnd)
{
    const MediaFormat& format = GetParam();
    CMediaPipeline pipeline;
    CMediaPipeline::Options options;
    options.videoRequired = format.video;
    ASSERT_EQ(pipeline.Open(wxString::FromUTF8(m_path), options), S_OK) << pipeline.LastError();
    EXPECT_EQ(pipeline.HasVideo(), format.video);
    EXPECT_TRUE(pipeline.HasAudio());
    const double probed = testsupport::FfprobeLengthMs(m_path);
    ASSERT_GT(probed, 0);
    EXPECT_NEAR(double(pipeline.Duration()) / 10000, probed, 100);

    if (format.video) {
        for (const int64_t at : {int64_t(0), int64_t(1000)}) {
            SCOPED_TRACE(at);
            const auto frame = pipeline.GrabFrameAt(at);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->width, 160);
            EXPECT_EQ(frame->height, 120);
            EXPECT_GE(ColourCount(*frame), 6u);
        }
    }
    ASSERT_EQ(pipeline.Run(), S_OK);
    EXPECT_TRUE(stagevidtest::WaitForEnd(pipeline, 10s));
}

INSTANTIATE_TEST_SUITE_P(Files, StagevidFormats, ::testing::ValuesIn(testsupport::MediaFormats()),
                         testsupport::MediaFormatName);

} // namespace
