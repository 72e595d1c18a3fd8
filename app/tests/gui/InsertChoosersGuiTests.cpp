// The insert commands choose their cue's media: a picture cue's file in the media open
// dialog, a web cue's address in the web address dialog; Cancel inserts nothing.
#include "app/AppOptions.h"
#include "app/gui/WiringMediaDialog.h"
#include "controls/FileKinds.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/WebAddressDlg.h"
#include "frame/gui/MediaFileDlg.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/button.h>
#include <wx/filectrl.h>
#include <wx/image.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

namespace {

template <class Dialog> Dialog* OpenDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Runs the insert command; `act` is called on a timer until it answers true (it ends the
// modal dialog it found) or 20 s pass.
int Insert(int command, CMainItemArray& list, const std::function<bool()>& act)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (act() || std::chrono::steady_clock::now() > until)
            steps.Stop();
    });
    steps.Start(50);
    const int made = CreateItemForCommand(command, list, true);
    steps.Stop();
    return made;
}

struct InsertChoosersTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        BuildFileFilters();
        InstallInsertCommandChoosers();
    }
    void TearDown() override
    {
        SetInsertCommandServices({});
        list.DeleteAll();
    }
    CMainItemArray list;
};

TEST_F(InsertChoosersTest, APictureCueTakesTheFileChosenInTheMediaDialogAndCancelInsertsNothing)
{
    const wxString picture = wxString::FromUTF8(testsupport::MakeTempDir("insertpicture")) + "/still.png";
    wxInitAllImageHandlers();
    wxImage image(64, 36);
    image.SetRGB(wxRect(0, 0, 64, 36), 10, 200, 30);
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_PNG));

    EXPECT_EQ(Insert(32774, list, [] {
                  auto* dialog = OpenDialog<CSelectFileDlg>();
                  if (dialog)
                      dialog->EndModal(wxID_CANCEL);
                  return dialog != nullptr;
              }),
              0);
    EXPECT_EQ(list.GetSize(), 0);

    EXPECT_EQ(Insert(32774, list, [&] {
                  auto* dialog = OpenDialog<CSelectFileDlg>();
                  if (!dialog)
                      return false;
                  if (dialog->GetFileCtrl()->GetPath() != picture) {
                      dialog->GetFileCtrl()->SetPath(picture);
                      return false;   // the chooser takes it in its own time
                  }
                  dialog->OnFileNameChange();
                  wxCommandEvent ok(wxEVT_BUTTON, dialog->GetOkButton()->GetId());
                  ok.SetEventObject(dialog->GetOkButton());
                  dialog->GetOkButton()->GetEventHandler()->ProcessEvent(ok);
                  return true;
              }),
              1);
    ASSERT_EQ(list.GetSize(), 1);
    auto* cue = dynamic_cast<CMediaItem*>(list.GetAt(0));
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->GetCueType(), CueTypeImage);
    EXPECT_EQ(cue->Foreground.Path, picture);
}

TEST_F(InsertChoosersTest, AWebCueOpensTheWebAddressDialog)
{
    bool opened = false;
    EXPECT_EQ(Insert(33428, list, [&] {
                  auto* dialog = OpenDialog<CSelectWebDlg>();
                  if (dialog) {
                      opened = true;
                      dialog->EndModal(wxID_CANCEL);
                  }
                  return dialog != nullptr;
              }),
              0);
    EXPECT_TRUE(opened);
    EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(InsertChoosersTest, TheWebDialogsBrowseStartsInTheTextsFolderAndTakesTheChosenPage)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("insertweb"));
    const wxString page = folder + "/order.html";
    wxFFile(page, "w").Write("<html><body>Order of service</body></html>");
    const wxString keptFolder = GetAppOptions().CurrentFolder[FolderTexts];
    GetAppOptions().CurrentFolder[FolderTexts] = folder;

    bool browsed = false;
    wxString chooserFolder, address;
    Insert(33428, list, [&] {
        if (auto* chooser = OpenDialog<CSelectFileDialog>()) {
            chooserFolder = chooser->GetFileCtrl()->GetDirectory();
            if (chooser->GetFileCtrl()->GetPath() != page) {
                chooser->GetFileCtrl()->SetPath(page);
                return false;
            }
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(chooser->GetOkButton());
            chooser->GetOkButton()->GetEventHandler()->ProcessEvent(ok);
            return false;
        }
        auto* dialog = OpenDialog<CSelectWebDlg>();
        if (!dialog)
            return false;
        if (!browsed) {
            browsed = true;
            // Pressed after this step returns: the chooser runs its own modal loop.
            dialog->CallAfter([dialog] {
                wxCommandEvent click(wxEVT_BUTTON, CSelectWebDlg::IDC_BROWSE);
                click.SetEventObject(dialog->FindWindow(CSelectWebDlg::IDC_BROWSE));
                dialog->FindWindow(CSelectWebDlg::IDC_BROWSE)->ProcessWindowEvent(click);
            });
            return false;
        }
        // Once the preview has loaded the page, the field shows it as the page's file URL.
        const wxString shown = dialog->GetAddress();
        if (shown != page && shown != wxFileSystem::FileNameToURL(wxFileName(page)))
            return false;
        address = page;
        dialog->EndModal(wxID_CANCEL);
        return true;
    });
    EXPECT_EQ(chooserFolder, folder);
    EXPECT_EQ(address, page);
    EXPECT_EQ(GetAppOptions().CurrentFolder[FolderTexts], folder);
    GetAppOptions().CurrentFolder[FolderTexts] = keptFolder;
}

} // namespace
