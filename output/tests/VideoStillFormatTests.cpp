// A video cue's still and its thumbnail for files of the containers and codecs users bring
// (made by ffmpeg when the tests run), through the real video control module: the first
// still is probed and kept in the thumbnail cache with the clip's length, the next comes
// from the cache.
#include "output/ItemPicture.h"

#include "media/MediaData.h"
#include "media/MediaHandle.h"
#include "media/ThumbnailCache.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::vector<testsupport::MediaFormat> VideoFormats()
{
    std::vector<testsupport::MediaFormat> rows;
    for (const auto& format : testsupport::MediaFormats())
        if (format.video)
            rows.push_back(format);
    return rows;
}

class VideoStills : public ::testing::TestWithParam<testsupport::MediaFormat> {
protected:
    static void SetUpTestSuite()
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        s_folder = testsupport::MakeTempDir("videostills");
        ASSERT_EQ(stagevidtest::RegisterStagevidModule(s_folder), "");
    }
    void SetUp() override
    {
        const std::string failure = testsupport::MakeMediaFormatFile(GetParam(), s_folder, m_path);
        if (!failure.empty())
            GTEST_SKIP() << failure;
        SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")));
        ASSERT_EQ(CreateStagevidByProgId("Stagevid.CoCVOStagevid.2", m_probe), S_OK);
        SetVideoProbeAccess([this] { return m_probe; }, nullptr);
    }
    void TearDown() override { SetVideoProbeAccess(nullptr, nullptr); }

    static inline std::string s_folder;
    std::string m_path;
    ComPtr<ICVOVideoplaybackControl> m_probe;
};

TEST_P(VideoStills, StillIsProbedKeptAsThumbnailAndThenTakenFromIt)
{
    const wxString path = wxString::FromUTF8(m_path);
    const double length = testsupport::FfprobeLengthMs(m_path);
    ASSERT_GT(length, 0);
    CMediaDataFG data;
    data.SourceType = kSourceFile;
    data.Path = path;
    data.PiconMark = 1000;
    CRgbaPicture still;
    EXPECT_NEAR(double(RenderVideoStill(still, path, data)), length, 100);
    EXPECT_EQ(still.GetWidth(), 160);
    EXPECT_EQ(still.GetHeight(), 120);
    EXPECT_TRUE(ThumbnailFileExists(path, data.GetThumbnailKey()));

    // Without the probe the still and the length come from the thumbnail cache.
    SetVideoProbeAccess(nullptr, nullptr);
    CRgbaPicture cached;
    EXPECT_NEAR(double(RenderVideoStill(cached, path, data)), length, 100);
    EXPECT_EQ(cached.GetWidth(), 160);
    EXPECT_EQ(cached.GetHeight(), 120);
}

INSTANTIATE_TEST_SUITE_P(Files, VideoStills, ::testing::ValuesIn(VideoFormats()), testsupport::MediaFormatName);

} // namespace
