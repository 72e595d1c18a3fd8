// A video cue whose file is missing takes a DVD instead, the way a user gets there: the
// missing-file dialog's "Browse for File" opens the program's media dialog, its "Video
// DVD" source hosts the DVD selector with the real preview component (the generated test
// disc stands in a drive), and OK makes the chosen title of the disc the cue's medium.
#include "app/gui/WiringMediaDialog.h"
#include "app/gui/WiringMissingMedia.h"
#include "frame/gui/MediaFileDlg.h"
#include "media/DvdDrives.h"
#include "media/dialogs/DVDSelector.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/dialogs/MissingMediaDialogs.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

class DiscDrive final : public IDvdDriveSystem {
public:
    wxString folder;
    std::vector<wxString> ListOpticalDrives() override { return {folder}; }
    bool HasVideoDvd(const wxString&) override { return true; }
    bool ReadLabel(const wxString&, wxString& label) override
    {
        label = "CANTIVO";
        return true;
    }
    wxString MountPoint(const wxString&) override { return wxString(); }
};

CSelectFileDlg* OpenMediaDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CSelectFileDlg*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST(MissingMediaDvd, BrowseForFileReachesTheDvdSelectorAndTakesTheChosenTitle)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    ASSERT_EQ(std::system("sh '" DVD_FIXTURE_SCRIPT "' '" DVD_FIXTURE_DIR "'"), 0);
    DiscDrive drive;
    drive.folder = DVD_FIXTURE_DIR "/VIDEO_TS";
    SetDvdDriveSystem(&drive);
    InstallMediaDialog();
    InstallMissingMediaDialogs();

    const wxString missing = wxString::FromUTF8(testsupport::MakeTempDir("missingdvd") + "/gone.mpg");
    auto* made = static_cast<CMediaItem*>(CreateItemByCueType(CueTypeVideo, false).release());
    std::unique_ptr<CMediaItem> cue(made);
    cue->Foreground.ApplySource(cue.get(), missing, kSourceFile, kLayerForeground);
    MissingMediaState state;
    CMissingMediaFileDialog question(IDD_MISSING_MEDIA_FILE, *cue, kLayerForeground, state, nullptr);

    // The steps run on a timer while the dialogs are modal, each once its window is there.
    bool sawSelector = false, choseTitle = false, confirmed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (std::chrono::steady_clock::now() > until) {
            steps.Stop();
            if (CSelectFileDlg* media = OpenMediaDialog())
                media->EndModal(wxID_CANCEL);
            return;
        }
        CSelectFileDlg* media = OpenMediaDialog();
        if (!media || confirmed)
            return;
        auto* selector = dynamic_cast<CDVDSelector*>(media->GetSelectorWindow());
        if (!selector) {
            media->ApplySourceButton(IDC_MFD_SRC_DVD);
            return;
        }
        sawSelector = true;
        CDvdSelectorModel& model = selector->Model();
        // The disc opens in its menu; the second title plays once chosen from the list.
        if (!choseTitle && model.domain == kDomainTitleSetMenu && !model.titleList.empty()) {
            EXPECT_FALSE(media->GetOkButton()->IsEnabled());
            choseTitle = model.SelectTitle(2);
            return;
        }
        if (choseTitle && model.domain == kDomainTitle && model.title == 2 && media->GetOkButton()->IsEnabled()) {
            confirmed = true;
            steps.Stop();
            Click(media->GetOkButton());
        }
    });
    wxTheApp->CallAfter([&] {
        steps.Start(50);
        Click(question.FindWindow(1002)); // "Browse for File"
    });
    EXPECT_EQ(question.ShowModal(), kMissingFileReplaced);
    steps.Stop();
    SetDvdDriveSystem(nullptr);

    EXPECT_TRUE(sawSelector) << "the media dialog hosts the DVD selector";
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(cue->Foreground.SourceType, kSourceDvd);
    EXPECT_EQ(cue->Foreground.Path, DVD_FIXTURE_DIR "/VIDEO_TS/VIDEO_TS/CANTIVO");
    EXPECT_EQ(cue->Foreground.DVDTitle, 2);
    EXPECT_EQ(cue->Foreground.PlayTo, 3000);
    EXPECT_EQ(state.replacements[missing], cue->Foreground.Path);
}

} // namespace
