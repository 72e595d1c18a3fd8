// Video DVD (33358) is offered while a drive holds a video DVD and no DVD plays on the
// output. The drives are looked at off the window's thread: the answer follows a disc a
// moment after its notice, and asking never waits for a drive.
#include "app/gui/WiringMediaDialog.h"
#include "firing/tests/FiringFakes.h"
#include "frame/tests/gui/ScriptViewFixture.h"
#include "media/DeviceNotice.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "testsupport/FakeDvdDrives.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

namespace {

using scriptviewtest::ScriptViewTest;

// The output shows one video cue whose foreground layer the test plays or stops.
class DvdOutputHost : public scriptviewtest::RecordingHost {
public:
    CMainItem* GetOutputItem() override { return cue.get(); }
    IOutputLayer* GetOutputLayer(int index) override { return index == kLayerForeground ? &layer : nullptr; }

    std::unique_ptr<CMediaItem> cue = std::make_unique<CMediaItem>(CueTypeVideo);
    firingtest::FakeLayer layer{nullptr, "foreground", false};
};

// The answer settles within a few seconds of looking.
bool Becomes(bool wanted)
{
    for (int i = 0; i < 300; ++i) {
        if (IsVideoDvdInsertAvailable() == wanted)
            return true;
        wxMilliSleep(10);
        wxTheApp->Yield(true);
    }
    return false;
}

TEST_F(ScriptViewTest, VideoDvdFollowsTheDrivesAndTheDvdOnTheOutput)
{
    DvdOutputHost output;
    output.cue->Foreground.SourceType = kSourceDvd;
    SetFiringHost(&output);
    using DriveList = std::vector<std::pair<wxString, wxString>>;
    FakeDvdDrives drives(DriveList{{"/dev/sr0", "EASTER"}});
    EXPECT_TRUE(Becomes(true)) << "a video DVD in a drive";

    output.layer.playing = true;
    EXPECT_FALSE(IsVideoDvdInsertAvailable()) << "a DVD plays on the output";
    output.layer.playing = false;
    EXPECT_TRUE(IsVideoDvdInsertAvailable());

    drives.drives.clear();
    AnnounceDeviceNotice(kDeviceNoticeDisc, false);
    EXPECT_TRUE(Becomes(false)) << "the disc was taken out";
    drives.drives = DriveList{{"/dev/sr1", "CHOIR"}};
    AnnounceDeviceNotice(kDeviceNoticeDisc, true);
    EXPECT_TRUE(Becomes(true)) << "another disc came";
    SetFiringHost(&host);
}

} // namespace
