// The insert commands choose their cue's media: a picture cue's file in the media open
// dialog (several pictures at once make several cues), a video feed's camera and sound
// input in the live-input selector (kept through saving and reopening), a web cue's
// address in the web address dialog; Cancel inserts nothing.
#include "app/AppOptions.h"
#include "app/gui/WiringMediaDialog.h"
#include "controls/FileKinds.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/WebAddressDlg.h"
#include "frame/gui/MediaFileDlg.h"
#include "media/MediaEnvironment.h"
#include "dialogs/media/ExternalSelector.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptFile.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filectrl.h>
#include <wx/image.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

// Returns a top-level window of the wanted class, or of one derived from it, but only while it
// runs modal. The callers end it with EndModal, which needs a running modal loop. A null answer
// just means the dialog is not up yet, so the timer steps report false and look again at the next
// tick.
template <class Dialog> Dialog* OpenDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Presses a chooser's OK button as a click does.
void PressOk(CSPFileDialog& dialog)
{
    // The event goes straight to the button's handler, so whatever OK does has happened by the
    // time this returns; callers can check the dialog's state on the next line.
    wxCommandEvent ok(wxEVT_BUTTON, dialog.GetOkButton()->GetId());
    ok.SetEventObject(dialog.GetOkButton());
    dialog.GetOkButton()->GetEventHandler()->ProcessEvent(ok);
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
    // Started before the command because the command does not return while its dialog is up. The
    // ticks arrive through the dialog's own modal loop, which is how `act` gets to work on a
    // dialog that is blocking this function.
    steps.Start(50);
    const int made = CreateItemForCommand(command, list, true);
    // Covers a command that returned before `act` ever answered true, for instance one that opened
    // no dialog; the handler refers to locals of this call and must not fire after it.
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
        // The choosers installed in SetUp are held outside the fixture, so they are replaced with
        // empty services for whichever test runs next.
        SetInsertCommandServices({});
        list.DeleteAll();
    }
    CMainItemArray list;
};

// The same command runs twice on one list, first cancelled and then accepted, so the single cue at
// the end can only come from the second run.
TEST_F(InsertChoosersTest, APictureCueTakesTheFileChosenInTheMediaDialogAndCancelInsertsNothing)
{
    const wxString picture = wxString::FromUTF8(testsupport::MakeTempDir("insertpicture")) + "/still.png";
    // The PNG handler has to be registered before SaveFile can write the picture.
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
                  // The insert commands' chooser takes several files.
                  wxArrayString paths;
                  dialog->GetFileCtrl()->GetPaths(paths);
                  // Takes at least two ticks: one sets the path and answers false, and a later one
                  // finds exactly that path reported and goes on to OK. Until then the path is set
                  // again on each tick.
                  if (paths.size() != 1 || paths[0] != picture) {
                      dialog->GetFileCtrl()->SetPath(picture);
                      return false;   // the chooser takes it in its own time
                  }
                  dialog->OnFileNameChange();
                  PressOk(*dialog);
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
    // A result of 0 alone would also fit a command that never opened a dialog; this flag tells the
    // two apart.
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

// The step function works as a small state machine over the ticks: find the web dialog and queue
// one click on Browse, then choose the page in the file chooser, then wait for the address to
// reach the web dialog and cancel it. The command's result is not checked, as the test is about
// the address only.
TEST_F(InsertChoosersTest, TheWebDialogsBrowseStartsInTheTextsFolderAndTakesTheChosenPage)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("insertweb"));
    const wxString page = folder + "/order.html";
    wxFFile(page, "w").Write("<html><body>Order of service</body></html>");
    // The options are shared by the whole program, so the folder is kept here and put back at the
    // end.
    const wxString keptFolder = GetAppOptions().CurrentFolder[FolderTexts];
    GetAppOptions().CurrentFolder[FolderTexts] = folder;

    bool browsed = false;
    wxString chooserFolder, address;
    Insert(33428, list, [&] {
        // Looked for before the web dialog, because that one stays modal underneath while the
        // chooser is open and would otherwise be found first.
        if (auto* chooser = OpenDialog<CSelectFileDialog>()) {
            chooserFolder = chooser->GetFileCtrl()->GetDirectory();
            if (chooser->GetFileCtrl()->GetPath() != page) {
                chooser->GetFileCtrl()->SetPath(page);
                return false;
            }
            PressOk(*chooser);
            // Still false after OK: the web dialog remains open and has to be ended by a later
            // tick.
            return false;
        }
        auto* dialog = OpenDialog<CSelectWebDlg>();
        if (!dialog)
            return false;
        // Lets Browse be pressed once only, although several ticks may see the web dialog before
        // the chooser appears and after it closes.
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
        // Both spellings count, the plain path before the preview has loaded and the file URL
        // afterwards, since a tick may fall on either side of the loading.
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

TEST_F(InsertChoosersTest, ThreePicturesChosenAtOnceMakeThreeCues)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("insertseveral"));
    wxInitAllImageHandlers();
    std::vector<wxString> pictures;
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        // The pixels are left at their default; only the files' paths matter to this test.
        wxImage image(32, 18);
        pictures.push_back(folder + "/" + name);
        ASSERT_TRUE(image.SaveFile(pictures.back(), wxBITMAP_TYPE_PNG));
    }
    bool navigated = false;
    EXPECT_EQ(Insert(32774, list, [&] {
                  auto* dialog = OpenDialog<CSelectFileDlg>();
                  if (!dialog)
                      return false;
                  if (!navigated) {
                      // Done on the first tick only; later ticks leave the chooser in the folder
                      // and retry the selection.
                      dialog->NavigateToFolder(folder);
                      navigated = true;
                      return false;
                  }
                  // All three, as a user selecting the folder's files does.
                  gtk_file_chooser_select_all(GTK_FILE_CHOOSER(dialog->GetFileCtrl()->GetHandle()));
                  wxArrayString paths;
                  dialog->GetFileCtrl()->GetPaths(paths);
                  // The chooser fills its listing in its own time, so an early select-all may
                  // catch fewer than three files. The folder must hold nothing but these pictures,
                  // or the count would never be three.
                  if (paths.size() != 3)
                      return false;
                  PressOk(*dialog);
                  return true;
              }),
              3);
    ASSERT_EQ(list.GetSize(), 3);
    std::vector<wxString> inserted;
    for (int i = 0; i < 3; ++i) {
        auto* cue = dynamic_cast<CMediaItem*>(list.GetAt(i));
        ASSERT_NE(cue, nullptr);
        EXPECT_EQ(cue->GetCueType(), CueTypeImage);
        inserted.push_back(cue->Foreground.Path);
    }
    // The order of insertion is not part of the test, so both lists are sorted: one, two, three
    // becomes one, three, two on either side.
    std::sort(inserted.begin(), inserted.end());
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(inserted, pictures);
}

// The program's camera list has the fake camera; the sound inputs are the fake ones.
struct VideoFeedInsertTest : InsertChoosersTest {
    void SetUp() override
    {
        InsertChoosersTest::SetUp();
        // Taken before InstallMediaDialog, so that TearDown can put back the services as they
        // were.
        keptMedia = GetMediaItemServices();
        InstallMediaDialog();
        setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Hall Cam:blue;audio:Hall Mic:sine", 1);
        kept = GetAppOptions().CaptureDevices;
        // Two cameras are known to the options but only Hall Cam is reported present below, so the
        // selector is expected to leave Gone Cam out.
        GetAppOptions().CaptureDevices = {{"Gone Cam", false, nullptr}, {"Hall Cam", true, nullptr}};
        SetPresentCaptureDevices({"Hall Cam"});
    }
    void TearDown() override
    {
        SetPresentCaptureDevices({});
        GetAppOptions().CaptureDevices = kept;
        unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
        SetMediaFileDlgServices({});
        SetMediaItemServices(keptMedia);
        // The base goes last, undoing SetUp in reverse.
        InsertChoosersTest::TearDown();
    }
    CDeviceInfoArray kept;
    MediaItemServices keptMedia;
};

TEST_F(VideoFeedInsertTest, TheSelectorListsTheCameraAndTheCueKeepsItThroughSaving)
{
    std::vector<wxString> cameras, sounds;
    EXPECT_EQ(Insert(33357, list, [&] {
                  auto* dialog = OpenDialog<CSelectFileDlg>();
                  // Null both while no dialog is up and while it has no live-input selector yet;
                  // either way the next tick tries again. The lists are read only on the tick that
                  // answers true, so no name is collected twice.
                  auto* selector = dialog ? dynamic_cast<CExternalSelector*>(dialog->GetSelectorWindow()) : nullptr;
                  if (!selector)
                      return false;
                  for (unsigned i = 0; i < selector->VideoList()->GetCount(); ++i)
                      cameras.push_back(selector->VideoList()->GetString(i));
                  for (unsigned i = 0; i < selector->AudioList()->GetCount(); ++i)
                      sounds.push_back(selector->AudioList()->GetString(i));
                  // The command's camera is chosen; the sound input is picked here.
                  EXPECT_EQ(selector->VideoList()->GetStringSelection(), "Hall Cam");
                  // Index 1 is Hall Mic, after "(none)" at 0. SetSelection sends no event of its
                  // own, so the choice event is sent by hand below for the selector to notice the
                  // change.
                  selector->AudioList()->SetSelection(1);
                  wxCommandEvent chosen(wxEVT_CHOICE, selector->AudioList()->GetId());
                  chosen.SetEventObject(selector->AudioList());
                  selector->AudioList()->ProcessWindowEvent(chosen);
                  PressOk(*dialog);
                  // If OK did not close the dialog, it is cancelled here so the command returns
                  // and the count of 1 fails instead of the test hanging.
                  if (dialog->IsModal())
                      dialog->EndModal(wxID_CANCEL);
                  return true;
              }),
              1);
    EXPECT_EQ(cameras, std::vector<wxString>{"Hall Cam"});
    EXPECT_EQ(sounds, (std::vector<wxString>{"(none)", "Hall Mic"}));
    // A video cue playing the camera with the sound input, inserted and after reopening.
    auto expectFeedCue = [](const CMainItemArray& cues, const char* when) {
        ASSERT_EQ(cues.GetSize(), 1) << when;
        auto* cue = dynamic_cast<CMediaItem*>(cues.GetAt(0));
        ASSERT_NE(cue, nullptr) << when;
        EXPECT_EQ(cue->GetCueType(), CueTypeVideo) << when;
        EXPECT_EQ(cue->Foreground.SourceType, kSourceCapture) << when;
        EXPECT_EQ(cue->Foreground.GetSourceDescription(), "Capture://Hall Cam\nHall Mic") << when;
    };
    expectFeedCue(list, "inserted");

    // The round trip stays in memory: the list is written to XML text, parsed, and read into a
    // second, empty list, which must then pass the same checks as the first.
    const std::string bytes = WriteScriptXml(list, 40, 0, 0);
    pugi::xml_document xml;
    ASSERT_TRUE(ParseScriptXml(bytes, xml));
    CMainItemArray reopened;
    int32_t version = 0, locked = 0, packed = 0;
    ExchangeCueListXml(xml, false, reopened, version, locked, packed, wxString());
    expectFeedCue(reopened, "reopened");
    // This list is local to the test, so TearDown, which empties only the fixture's list, does not
    // reach it.
    reopened.DeleteAll();
}

} // namespace
