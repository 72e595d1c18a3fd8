// The media handle and the probes over the real video control module, with clips that
// GStreamer makes when the tests start.
#include "media/MediaClassification.h"
#include "media/MediaHandle.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class RecordingOwner : public wxEvtHandler {
public:
    RecordingOwner() { Bind(EVT_MEDIA_CLIP_ENDED, [this](CClipEndedEvent& e) { slots.push_back(e.GetSlot()); }); }
    std::vector<LONG> slots;
};

// Delivers queued events until the condition holds or the wait runs out.
template <class Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds limit = 10s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

class RenderTarget final : public IRenderTarget {
public:
    void GetRenderSize(LONG* w, LONG* h) override
    {
        *w = 320;
        *h = 240;
    }
    std::mutex* GetDrawingLock() override { return &m_lock; }
    void PresentFrame(std::shared_ptr<const CVideoFrame>) override {}

private:
    std::mutex m_lock;
};

class MediaHandleStagevid : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        setenv("CANTIVO_MEDIA_SYNC", "0", 1);
        s_folder = testsupport::MakeTempDir("mediahandle");
        ASSERT_EQ(stagevidtest::RegisterStagevidModule(s_folder), "");
        s_clip = s_folder + "/clip.webm";
        ASSERT_TRUE(stagevidtest::MakeClip(s_clip, "ball", 50, 320, 240));
    }
    void TearDown() override { SetVideoProbeAccess(nullptr, nullptr); }

    static inline std::string s_folder, s_clip;
    RenderTarget m_target;
};

TEST_F(MediaHandleStagevid, ControlIsMadeOnFirstUseAndLoopsThenReportsOnce)
{
    RecordingOwner owner;
    CMediaHandle handle;
    EXPECT_FALSE(handle.HasControl());
    ASSERT_TRUE(handle.AddRenderWindow(&m_target, nullptr, 0));
    ASSERT_TRUE(handle.HasControl());
    ASSERT_TRUE(handle.LoadSource(wxString::FromUTF8(s_clip), nullptr, 0, &owner));
    EXPECT_TRUE(handle.IsVideoLoaded(0));
    EXPECT_NEAR(handle.GetClipLength(0), 2000, 40);
    LONG w = 0, h = 0;
    handle.GetVideoClipDimension(0, w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    handle.SetSlotEntry(0, 2);
    handle.Play(0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !owner.slots.empty(); }));
    EXPECT_EQ(owner.slots, std::vector<LONG>{0});
    EXPECT_EQ(handle.GetLayerPlayCount(0), 0);
    // Paused at its end, not stopped, so the last frame stays.
    EXPECT_EQ(handle.GetPlaybackState(0), 1);
}

TEST_F(MediaHandleStagevid, OwnerDestroyedBeforeTheEndArrivesGetsNothing)
{
    auto owner = std::make_unique<RecordingOwner>();
    CMediaHandle handle;
    ASSERT_TRUE(handle.AddRenderWindow(&m_target, nullptr, 0));
    ASSERT_TRUE(handle.LoadSource(wxString::FromUTF8(s_clip), nullptr, 0, owner.get()));
    handle.PutPosition(0, 1900);
    handle.Play(0, 0);
    // Wait for the listener to finish with the clip without delivering its event.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (handle.GetPlaybackState(0) == 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_NE(handle.GetPlaybackState(0), 2);
    owner.reset();
    PumpUntil([] { return false; }, 200ms);
    SUCCEED(); // no delivery to freed memory (the sanitiser and valgrind runs check it)
}

TEST_F(MediaHandleStagevid, HandleDestroyedWhileItsClipEndsIsSafe)
{
    RecordingOwner owner;
    for (int round = 0; round < 5; ++round) {
        CMediaHandle handle;
        ASSERT_TRUE(handle.AddRenderWindow(&m_target, nullptr, 0));
        ASSERT_TRUE(handle.LoadSource(wxString::FromUTF8(s_clip), nullptr, 0, &owner));
        handle.SetSlotEntry(0, -1);
        handle.PutPosition(0, 1950);
        handle.Play(0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * round));
    }
    PumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(owner.slots.empty()); // endless loops never report
}

TEST_F(MediaHandleStagevid, ProbeGivesLengthAndAPictureOfTheClipsSize)
{
    ComPtr<ICVOVideoplaybackControl> probe;
    ASSERT_EQ(CreateStagevidByProgId("Stagevid.CoCVOStagevid.2", probe), S_OK);
    std::mutex lock;

    CDibPicture picture;
    LONG length = -1;
    EXPECT_FALSE(ProbeMediaWithStagevid(picture, wxString::FromUTF8(s_clip), 1000, length)); // no probe object yet

    SetVideoProbeAccess([&] { return probe; }, &lock);
    EXPECT_EQ(&MediaProbeLock(), &lock);
    ASSERT_TRUE(ProbeMediaWithStagevid(picture, wxString::FromUTF8(s_clip), 1000, length));
    EXPECT_NEAR(length, 2000, 40);
    EXPECT_EQ(picture.GetWidth(), 320);
    EXPECT_EQ(picture.GetHeight(), 240);

    // The probe object stays usable after a failure.
    EXPECT_FALSE(ProbeMediaWithStagevid(picture, wxString::FromUTF8(s_folder + "/absent.webm"), 0, length));
    EXPECT_FALSE(ProbeDvdWithStagevid(picture, wxString::FromUTF8(s_folder + "/no-disc"), 1, 0, "", length));
    length = -1;
    ASSERT_TRUE(ProbeMediaWithStagevid(picture, wxString::FromUTF8(s_clip), 0, length));
    EXPECT_NEAR(length, 2000, 40);
}

TEST_F(MediaHandleStagevid, ProbeOfACaptureDevicePlaysItAndGrabsItsPicture)
{
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Probe Cam:snow", 1);
    ComPtr<ICVOVideoplaybackControl> probe;
    ASSERT_EQ(CreateStagevidByProgId("Stagevid.CoCVOStagevid.2", probe), S_OK);
    SetVideoProbeAccess([&] { return probe; }, nullptr);
    CDibPicture picture;
    LONG length = -7;
    EXPECT_TRUE(ProbeMediaWithStagevid(picture, "capture://Probe Cam", 5000, length));
    EXPECT_EQ(picture.GetWidth(), 320);
    EXPECT_EQ(length, -7); // a live input has no length to give
    EXPECT_FALSE(ProbeMediaWithStagevid(picture, "CAPTURE://", 0, length));
    EXPECT_FALSE(ProbeMediaWithStagevid(picture, "CAPTURE://Gone Cam", 0, length));
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}

TEST_F(MediaHandleStagevid, DvdProbeOfAFolderGivesTheTitleLengthAndAPicture)
{
    // A 3-second PAL title made with ffmpeg and dvdauthor.
    const std::string mpg = s_folder + "/title.mpg";
    ASSERT_TRUE(stagevidtest::RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc=size=720x576:rate=25", "-t", "3", "-target", "pal-dvd", mpg}));
    setenv("VIDEO_FORMAT", "PAL", 1);
    ASSERT_TRUE(stagevidtest::RunProgram({"sh", "-c", "dvdauthor -o '" + s_folder + "/disc' -t '" + mpg +
                                                          "' >/dev/null 2>&1 && dvdauthor -o '" + s_folder +
                                                          "/disc' -T >/dev/null 2>&1"}));
    ComPtr<ICVOVideoplaybackControl> probe;
    ASSERT_EQ(CreateStagevidByProgId("Stagevid.CoCVOStagevid.2", probe), S_OK);
    SetVideoProbeAccess([&] { return probe; }, nullptr);
    CDibPicture picture;
    LONG length = 0;
    ASSERT_TRUE(ProbeDvdWithStagevid(picture, wxString::FromUTF8(s_folder + "/disc/VIDEO_TS"), 1, 1000, "", length));
    EXPECT_EQ(length, 3000);
    EXPECT_EQ(picture.GetHeight(), 576);
    // A folder that is no disc, and an unreadable bookmark.
    EXPECT_FALSE(ProbeDvdWithStagevid(picture, wxString::FromUTF8(s_folder), 1, 0, "", length));
    EXPECT_FALSE(ProbeDvdWithStagevid(picture, wxString::FromUTF8(s_folder + "/disc/VIDEO_TS"), 1, 0, "00ff", length));
}

TEST_F(MediaHandleStagevid, CaptureFrameOfAPausedSlotGivesAPicture)
{
    CMediaHandle handle;
    ASSERT_TRUE(handle.AddRenderWindow(&m_target, nullptr, 0));
    ASSERT_TRUE(handle.LoadSource(wxString::FromUTF8(s_clip), nullptr, 0, nullptr));
    handle.Pause(0, 0);
    CDibPicture picture;
    ASSERT_TRUE(handle.CaptureFrame(0, picture));
    EXPECT_EQ(picture.GetWidth(), 320);
    EXPECT_EQ(picture.GetHeight(), 240);
    EXPECT_EQ(handle.GetPlaybackState(0), 0);
}

// Files of the containers and codecs users bring (made by ffmpeg when the tests run),
// through what the program does with them: the classifier, the stream probe's length and
// size, the picture probe that the media stills and thumbnails come from, and a layer's
// media handle playing them to their end.
class MediaFormats : public MediaHandleStagevid, public ::testing::WithParamInterface<testsupport::MediaFormat> {
protected:
    void SetUp() override
    {
        const std::string failure = testsupport::MakeMediaFormatFile(GetParam(), s_folder, m_path);
        if (!failure.empty())
            GTEST_SKIP() << failure;
        m_file = wxString::FromUTF8(m_path);
        m_length = testsupport::FfprobeLengthMs(m_path);
        ASSERT_GT(m_length, 0);
    }
    // How many distinct colours (to 4 bits a channel) the picture holds: the test picture
    // has bars of many colours, a black or a grey picture one or two.
    static size_t ColourCount(const CDibPicture& picture)
    {
        std::set<uint32_t> colours;
        for (int y = 0; y < picture.GetHeight(); y += 4)
            for (int x = 0; x < picture.GetWidth(); x += 4) {
                const uint8_t* p = picture.Pixel(x, y);
                colours.insert(uint32_t(p[0] >> 4) << 8 | uint32_t(p[1] >> 4) << 4 | uint32_t(p[2] >> 4));
            }
        return colours.size();
    }

    std::string m_path;
    wxString m_file;
    double m_length = 0;
};

TEST_P(MediaFormats, ClassifiedProbedAndPlayedOnALayerToTheEnd)
{
    const bool video = GetParam().video;
    EXPECT_EQ(GetMediaType(m_file, false), video ? kMediaVideo : kMediaSound);
    MediaStreamInfo info;
    ASSERT_TRUE(DiscoverMediaFile(m_file, info));
    EXPECT_EQ(info.HasVideo, video);
    EXPECT_TRUE(info.HasAudio);
    EXPECT_NEAR(double(info.DurationMs), m_length, 100);
    if (video) {
        EXPECT_EQ(info.Width, 160);
        EXPECT_EQ(info.Height, 120);
    }

    ComPtr<ICVOVideoplaybackControl> probe;
    ASSERT_EQ(CreateStagevidByProgId("Stagevid.CoCVOStagevid.2", probe), S_OK);
    SetVideoProbeAccess([&] { return probe; }, nullptr);
    // Asked past the clip's end, the grab still gives a picture of the clip.
    for (const LONG at : {LONG(0), LONG(1000), LONG(m_length) + 3000}) {
        SCOPED_TRACE(at);
        CDibPicture picture;
        LONG length = -1;
        // A sound file has no picture to show or to keep as a thumbnail.
        ASSERT_EQ(ProbeMediaWithStagevid(picture, m_file, at, length), video);
        if (!video)
            continue;
        EXPECT_NEAR(double(length), m_length, 100);
        EXPECT_EQ(picture.GetWidth(), 160);
        EXPECT_EQ(picture.GetHeight(), 120);
        EXPECT_GE(ColourCount(picture), 6u);
    }

    RecordingOwner owner;
    CMediaHandle handle;
    ASSERT_TRUE(handle.AddRenderWindow(&m_target, nullptr, 0));
    if (video) {
        ASSERT_TRUE(handle.LoadSource(m_file, nullptr, 0, &owner));
        EXPECT_TRUE(handle.IsVideoLoaded(0));
        LONG w = 0, h = 0;
        handle.GetVideoClipDimension(0, w, h);
        EXPECT_EQ(w, 160);
        EXPECT_EQ(h, 120);
    } else {
        ASSERT_TRUE(handle.LoadAudioSource(m_file, &owner));
        EXPECT_TRUE(handle.IsAudioLoaded());
    }
    EXPECT_NEAR(double(handle.GetClipLength(0)), m_length, 100);
    handle.SetSlotEntry(0, 1);
    handle.Play(0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !owner.slots.empty(); }));
    EXPECT_EQ(owner.slots, std::vector<LONG>{0});
}

INSTANTIATE_TEST_SUITE_P(Files, MediaFormats, ::testing::ValuesIn(testsupport::MediaFormats()),
                         testsupport::MediaFormatName);

} // namespace
