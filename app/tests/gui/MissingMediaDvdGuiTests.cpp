// DVD sources of a video cue, the way a user gets there, with the real preview component
// (the generated test disc stands in a drive):
// - a cue whose file is missing takes a DVD instead: the missing-file dialog's "Browse for
//   File" opens the program's media dialog, its "Video DVD" source hosts the DVD selector,
//   and OK makes the chosen title of the disc the cue's medium;
// - a disc copied to a folder: browsed in the selector and a title chosen, OK makes the
//   folder the cue's DVD source; the script keeps it through saving and opening, and the
//   reopened cue plays the folder's title again in the selector.
#include "app/gui/WiringMediaDialog.h"
#include "app/gui/WiringMissingMedia.h"
#include "frame/gui/MediaFileDlg.h"
#include "media/DvdDrives.h"
#include "dialogs/media/DVDSelector.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/MissingMediaDialogs.h"
#include "platform/MessageBox.h"
#include "testsupport/FakeDvdDrives.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

const wxString kDisc = DVD_FIXTURE_DIR "/VIDEO_TS";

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

// The generated disc, quiet sound and message boxes, the program's media dialog.
bool PrepareDisc()
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    InstallMediaDialog();
    return std::system("sh '" DVD_FIXTURE_SCRIPT "' '" DVD_FIXTURE_DIR "'") == 0;
}

TEST(MissingMediaDvd, BrowseForFileReachesTheDvdSelectorAndTakesTheChosenTitle)
{
    ASSERT_TRUE(PrepareDisc());
    FakeDvdDrives drive({{kDisc, "CANTIVO"}});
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

    EXPECT_TRUE(sawSelector) << "the media dialog hosts the DVD selector";
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(cue->Foreground.SourceType, kSourceDvd);
    EXPECT_EQ(cue->Foreground.Path, DVD_FIXTURE_DIR "/VIDEO_TS/VIDEO_TS/CANTIVO");
    EXPECT_EQ(cue->Foreground.DVDTitle, 2);
    EXPECT_EQ(cue->Foreground.PlayTo, 3000);
    EXPECT_EQ(state.replacements[missing], cue->Foreground.Path);
}

// Shows the media dialog for the cue's foreground and runs `step` on a timer while it is
// up, with the dialog and its DVD selector (null until hosted), until `step` answers
// true. The dialog's result.
int RunMediaDialog(CMediaItem& cue, const std::function<bool(CSelectFileDlg&, CDVDSelector*)>& step)
{
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CSelectFileDlg* media = OpenMediaDialog();
        if (!media)
            return;
        if (std::chrono::steady_clock::now() > until) {
            steps.Stop();
            ADD_FAILURE() << "the media dialog did not get there in time";
            media->EndModal(wxID_CANCEL);
            return;
        }
        if (step(*media, dynamic_cast<CDVDSelector*>(media->GetSelectorWindow())))
            steps.Stop();
    });
    steps.Start(50);
    const int result = dialog.DoModal();
    steps.Stop();
    return result;
}

TEST(DvdFolderSource, ABrowsedFolderIsTheCuesSourceThroughSavingAndOpening)
{
    ASSERT_TRUE(PrepareDisc());
    FakeDvdDrives drive({{kDisc, "CANTIVO"}});

    // The disc copied to a folder of the user's.
    const fs::path home = testsupport::MakeTempDir("dvdfolder");
    fs::create_directories(home / "Easter");
    fs::copy(DVD_FIXTURE_DIR "/VIDEO_TS", home / "Easter/VIDEO_TS", fs::copy_options::recursive);
    const wxString folder = wxString::FromUTF8((home / "Easter/VIDEO_TS").string());

    std::unique_ptr<CMediaItem> cue(static_cast<CMediaItem*>(CreateItemByCueType(CueTypeVideo, false).release()));
    bool browsed = false, choseTitle = false;
    const int chosen = RunMediaDialog(*cue, [&](CSelectFileDlg& media, CDVDSelector* selector) {
        if (!selector) {
            media.ApplySourceButton(IDC_MFD_SRC_DVD);
            return false;
        }
        CDvdSelectorModel& model = selector->Model();
        // Once the disc in the drive has opened, what "Browse DVD Folder..." does with the
        // folder the user picked: the copied VIDEO_TS.
        if (!browsed) {
            if (model.openedSource != kDisc)
                return false;
            model.OnBrowseFolder(folder);
            browsed = true;
            return false;
        }
        if (model.openedSource != folder)
            return false;
        if (!choseTitle && model.domain == kDomainTitleSetMenu && !model.titleList.empty()) {
            choseTitle = model.SelectTitle(2);
            return false;
        }
        if (choseTitle && model.domain == kDomainTitle && model.title == 2 && media.GetOkButton()->IsEnabled()) {
            Click(media.GetOkButton());
            return true;
        }
        return false;
    });
    ASSERT_EQ(chosen, wxID_OK);
    EXPECT_EQ(cue->Foreground.SourceType, kSourceDvd);
    EXPECT_EQ(cue->Foreground.Path, folder);
    EXPECT_EQ(cue->Foreground.DVDTitle, 2);
    EXPECT_EQ(cue->Foreground.PlayTo, 3000);
    EXPECT_EQ(cue->GetDefaultName(), "Easter");
    MessageBoxTestMode::Clear();
    EXPECT_TRUE(cue->Foreground.IsForegroundSourceAvailable(cue.get()));

    // Saved and opened again.
    const fs::path file = home / "service.cvk";
    {
        CScriptDoc script;
        script.Cues.Add(cue.release());
        ASSERT_TRUE(script.OnSaveDocument(wxString::FromUTF8(file.string())));
    }
    CScriptDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(wxString::FromUTF8(file.string())));
    ASSERT_EQ(reopened.Cues.GetSize(), 1);
    auto* back = dynamic_cast<CMediaItem*>(reopened.Cues[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Foreground.SourceType, kSourceDvd);
    EXPECT_EQ(back->Foreground.Path, folder);
    EXPECT_EQ(back->Foreground.DVDTitle, 2);
    EXPECT_TRUE(back->Foreground.IsForegroundSourceAvailable(back));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty()) << "no file-not-found message";

    // The reopened cue's folder plays its title in the selector again.
    bool played = false;
    const int again = RunMediaDialog(*back, [&](CSelectFileDlg& media, CDVDSelector* selector) {
        if (!selector)
            return false;
        CDvdSelectorModel& model = selector->Model();
        if (model.openedSource == folder && model.domain == kDomainTitle && model.title == 2) {
            played = true;
            EXPECT_EQ(model.GetSelectionName(), folder);
            media.EndModal(wxID_CANCEL);
            return true;
        }
        return false;
    });
    EXPECT_EQ(again, wxID_CANCEL);
    EXPECT_TRUE(played);
}

} // namespace
