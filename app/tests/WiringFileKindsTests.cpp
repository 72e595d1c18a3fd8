// The file kinds at start-up: the "FileFilters" section of the settings file reaches the
// kind tests and the media classifier through the start-up service.
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/Wiring.h"
#include "app/WiringFileKinds.h"
#include "controls/FileKinds.h"
#include "media/MediaClassification.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

namespace {

// The settings file and the service table outlive a single test, so the fixture starts from a
// fresh file and puts both back afterwards.
class WiringFileKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAppProfile().UseIniProfile();
        if (wxFileExists(GetSettingsIniPath()))
            wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
    }
    void TearDown() override
    {
        GetAppServices() = CAppServices();
        if (wxFileExists(GetSettingsIniPath()))
            wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        // The filter lists are rebuilt last, from the fresh file, so the "clp" and "ogg" lists do
        // not leak into other tests. The direct call is needed because the service table was
        // emptied above.
        BuildFileDialogFiltersFromSettings();
    }
};

} // namespace

TEST_F(WiringFileKindsTest, SettingsSectionReachesKindTestsAndClassifier)
{
    InstallSubsystemConnections();
    ASSERT_TRUE(GetAppServices().BuildFileDialogFilters);

    // No section: the built-in lists.
    EXPECT_EQ(CallService(GetAppServices().BuildFileDialogFilters), ServiceStatus::Done);
    EXPECT_TRUE(IsVideoFile("divx"));
    EXPECT_EQ(GetMediaType("/clips/a.divx", false), kMediaVideo);

    // Writing the section is not enough: the lists change when the service runs again.
    GetAppProfile().WriteProfileString("FileFilters", "VideoFileFilter0", "Clips (*.clp)|*.clp");
    GetAppProfile().WriteProfileString("FileFilters", "AudioFileFilter0", "Ogg (*.OGG)|*.OGG");
    EXPECT_EQ(CallService(GetAppServices().BuildFileDialogFilters), ServiceStatus::Done);
    EXPECT_TRUE(IsVideoFile("clp"));
    // A stored filter replaces the built-in video list instead of adding to it, so "avi" is no
    // longer a video.
    EXPECT_FALSE(IsVideoFile("avi"));
    EXPECT_EQ(GetMediaType("/clips/a.clp", false), kMediaVideo);
    const std::vector<wxString> audio = GetMediaExtensions(MediaExtensionList::Audio);
    ASSERT_EQ(audio.size(), 1u);
    // The pattern "*.OGG" is reduced to a bare lower-case extension.
    EXPECT_EQ(audio[0], "ogg");
}
