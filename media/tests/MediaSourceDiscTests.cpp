// Media data over the machine's discs and live inputs: a DVD source is available only
// while its disc is in a drive, a file inside a mounted disc's VIDEO_TS folder becomes
// that disc's source, and the program lists the same test capture devices the video
// module plays.
#include "media/CaptureDevices.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "media/tests/FakeMediaOwner.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Owner = FakeMediaOwner;

// One drive, /dev/sr0, holding a video disc labelled CHOIR mounted at /media/u/CHOIR.
class OneDisc final : public IDvdDriveSystem {
public:
    bool inserted = true;
    std::vector<wxString> ListOpticalDrives() override { return {wxS("/dev/sr0")}; }
    bool HasVideoDvd(const wxString&) override { return inserted; }
    bool ReadLabel(const wxString&, wxString& label) override
    {
        label = wxS("CHOIR");
        return inserted;
    }
    wxString MountPoint(const wxString&) override { return inserted ? wxS("/media/u/CHOIR") : wxString(); }
};

class MediaSourceDisc : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDvdDriveSystem(&m_drives);
        SetDvdLengthProbe({});
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override
    {
        SetDvdDriveSystem(nullptr);
        MessageBoxTestMode::Clear();
    }
    OneDisc m_drives;
};

} // namespace

TEST_F(MediaSourceDisc, AFileInsideAMountedDiscBecomesThatDiscsSource)
{
    Owner video(3);
    CMediaDataFG data;
    data.DVDTitle = 4;
    data.DVDChapter = 7;
    data.SetSource(wxS("/media/u/CHOIR/VIDEO_TS/VTS_01_1.VOB"), kSourceFile, &video, kLayerForeground);
    EXPECT_EQ(data.SourceType, kSourceDvd);
    EXPECT_EQ(data.Path, wxS("/dev/sr0/VIDEO_TS/CHOIR"));
    EXPECT_EQ(data.DVDTitle, 1);
    EXPECT_EQ(data.DVDChapter, 1);

    // A VIDEO_TS folder on no disc is still a DVD source: the folder, as a copied disc.
    CMediaDataFG folder;
    folder.SetSource(wxS("/home/u/movie/VIDEO_TS/VTS_01_1.VOB"), kSourceFile, &video, kLayerForeground);
    EXPECT_EQ(folder.SourceType, kSourceDvd);
    EXPECT_EQ(folder.Path, wxS("/home/u/movie/VIDEO_TS"));

    // Only a video cue turns a file into a disc; an ordinary file stays a file.
    Owner picture(2);
    CMediaDataFG still;
    still.SetSource(wxS("/media/u/CHOIR/VIDEO_TS/VTS_01_1.VOB"), kSourceFile, &picture, kLayerForeground);
    EXPECT_EQ(still.SourceType, kSourceFile);
    CMediaDataFG clip;
    clip.SetSource(wxS("/home/u/clip.mp4"), kSourceFile, &video, kLayerForeground);
    EXPECT_EQ(clip.SourceType, kSourceFile);
}

TEST_F(MediaSourceDisc, ADvdSourceIsAvailableWhileItsDiscIsIn)
{
    Owner video(3);
    struct Case {
        const char* path;
        bool available;
    } cases[] = {
        {"/dev/sr0/VIDEO_TS/CHOIR", true},
        {"/dev/sr0/VIDEO_TS/choir", true},   // labels compare without case
        {"/dev/sr1/VIDEO_TS/CHOIR", false},  // the same disc named in another drive
        {"E:\\VIDEO_TS\\CHOIR", true},       // the Windows program's path: by label
        {"/dev/sr0/VIDEO_TS/SERMON", false}, // another disc
        {"DVD", true},
    };
    for (const Case& c : cases) {
        CMediaDataFG data;
        data.SourceType = kSourceDvd;
        data.Path = wxString::FromUTF8(c.path);
        MessageBoxTestMode::Clear();
        EXPECT_EQ(data.IsSourceAvailable(&video, 3, kLayerForeground), c.available) << c.path;
        EXPECT_EQ(MessageBoxTestMode::Shown().size(), c.available ? 0u : 1u) << c.path;
        if (IsPlaybackEngineAvailable()) {
            EXPECT_EQ(data.CheckSourceAvailable(&video, kLayerForeground, true), c.available) << c.path;
        }
    }
    m_drives.inserted = false;
    CMediaDataFG data;
    data.SourceType = kSourceDvd;
    data.Path = wxS("DVD");
    EXPECT_FALSE(data.CheckSourceAvailable(&video, kLayerForeground, true));
}

TEST(DvdPathForms, BothProgramsPathsAndTheGenericDriveAreDvdPaths)
{
    struct Case {
        const char* path;
        bool dvd;
    } cases[] = {
        {"DVD", true},
        {"dvd", false},
        {"", false},
        {"/dev/sr0/VIDEO_TS/CHOIR", true},
        {"/media/u/CHOIR/VIDEO_TS/VTS_01_1.VOB", true},
        {"E:\\VIDEO_TS\\MOVIE", true},
        {"e:\\video_ts\\movie", true},
        {"E:\\VIDEO_TS\\", true},
        {"/home/u/clip.mp4", false},
        {"/home/u/VIDEO_TS", true},   // a disc copied to a folder
        {"/home/u/film", false},
        {"Capture://Cam", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDVDPath(wxString::FromUTF8(c.path)), c.dvd) << c.path;
}

TEST(CaptureDeviceList, TestDevicesAreTheVideoModulesOnes)
{
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Cam A:snow;audio:Mic:ticks;video:Cam A:ball;bogus;video:Deck 2:smpte", 1);
    std::vector<wxString> video, audio;
    EnumerateCaptureDevices(video, true);
    EnumerateCaptureDevices(audio, false);
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
    EXPECT_EQ(video, (std::vector<wxString>{wxS("Cam A"), wxS("Cam A"), wxS("Deck 2")}));
    EXPECT_EQ(audio, (std::vector<wxString>{wxS("Mic")}));
}
