// The packer's windows: the folder page's refusals, the existing-folder question, the
// missing-media warning and a cancel while a large file is copied.
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/PackerDialogs.h"
#include "platform/MessageBox.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/PathText.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// These tests drive the packer's windows without a user. Fields are set directly on the folder
// page, AnswerNextDialog is armed with a callback before the call that opens the modal dialog, and
// MessageBoxTestMode records message boxes so that their number and text can be checked. What the
// page accepts lands in a PackerJob, and the choices made in the dialogs are read back from
// ThePackerChoices(). AddPicture builds the image cues for the tests that need media, whether the
// file exists or not.
void AddPicture(CScriptDoc& doc, const fs::path& picture)
{
    auto cue = CreateItemByCueType(CueTypeImage, false);
    auto* media = static_cast<CMediaItem*>(cue.get());
    media->Foreground.ApplySource(media, PathText(picture), kSourceFile, kLayerForeground);
    doc.Cues.Add(cue.release());
}

} // namespace

// Each refused row must make TransferDataFromWindow return false with exactly one message box. The
// accepted entry at the end shows how the page completes what was typed before it reaches the job.
TEST(PackerDialogs, FolderPageRefusesItsOwnFolderEmptyNamesAndPathsInTheName)
{
    MessageBoxTestMode::Enable(true);
    // Boxes recorded by an earlier test would otherwise be counted here.
    MessageBoxTestMode::Clear();
    const fs::path root = testsupport::MakeTempDir("packer-page");
    fs::create_directories(root / "scripts");
    // The alias is a second path to the script's own folder, so comparing the two paths as text
    // would not be enough to refuse it.
    fs::create_directory_symlink(root / "scripts", root / "alias");
    CScriptDoc script(true);
    script.SetPathName(PathText(root / "scripts" / "Sunday.cvk"), false);
    // The hook outlives this test, so root is captured by value and the hook is reset at the end.
    GetModelDialogHooks().userDataFolder = [root] { return PathText(root / "data") + "/"; };
    PackerJob job;
    wxWizard wizard(nullptr, wxID_ANY, "Packer");
    // The wizard is the page's parent and deletes it, so there is no delete here.
    auto* page = new CPackerPresentationFolder(&wizard, job, script);
    EXPECT_EQ(page->GetScriptEdit()->GetValue(), "Sunday.cvk");
    // The proposed folder is the user data folder plus the script name without its extension:
    // Sunday.cvk gives data/Sunday/.
    EXPECT_EQ(page->GetFolderEdit()->GetValue(), PathText(root / "data" / "Sunday") + "/");

    // A null message means that only the refusal and its single box are checked, not the wording.
    const struct {
        fs::path folder;
        const char* name;
        const char* message;
    } refused[] = {
        {root / "alias", "Sunday.cvk",
         "Packer cannot copy a Cantivo presentation to its original folder. Please choose a different folder."},
        {root / "out", "", "Script file name is empty"},
        {root / "out", "../Sunday.cvk", "Incorrect file name"},
        {root / "no" / "such" / "out", "Sunday", nullptr},
    };
    for (const auto& c : refused) {
        MessageBoxTestMode::Clear();
        page->GetFolderEdit()->SetValue(PathText(c.folder));
        page->GetScriptEdit()->SetValue(c.name);
        EXPECT_FALSE(page->TransferDataFromWindow()) << c.folder;
        // This has to be an ASSERT, because the next check reads element 0 of the list.
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u) << c.folder;
        if (c.message) {
            EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, c.message);
        }
    }
    // "out" does not exist yet but its parent does, unlike no/such/out above. The name without an
    // extension becomes Easter.cvk, and the folder gains a trailing slash.
    page->GetFolderEdit()->SetValue(PathText(root / "out"));
    page->GetScriptEdit()->SetValue("Easter");
    EXPECT_TRUE(page->TransferDataFromWindow());
    EXPECT_EQ(job.ScriptName, "Easter.cvk");
    EXPECT_EQ(job.Folder, PathText(root / "out") + "/");
    GetModelDialogHooks().userDataFolder = nullptr;
}

// The same page is submitted twice with the same folder. Only the choice in the question differs:
// 0 refuses to leave the page, 1 lets it go on.
TEST(PackerDialogs, ReplaceAllIsWithheldForTheHomeFolderAndChoiceZeroKeepsThePage)
{
    MessageBoxTestMode::Enable(true);
    const fs::path home = wxGetHomeDir().utf8_string();
    // This guarantees that the home folder exists with something in it when the page looks at it.
    // The file is removed again at the end.
    std::ofstream(home / "note.txt") << "x";
    CScriptDoc script(true);
    PackerJob job;
    wxWizard wizard(nullptr, wxID_ANY, "Packer");
    auto* page = new CPackerPresentationFolder(&wizard, job, script);
    page->GetFolderEdit()->SetValue(PathText(home));
    page->GetScriptEdit()->SetValue("Sunday.cvk");
    // It starts as true so that the check below also fails if the question never appears.
    bool offered = true;
    wxString question;
    // The callback runs inside TransferDataFromWindow while the question is modal, so the values
    // are copied out here and compared after the dialog is gone.
    AnswerNextDialog<CPackerExistingFolderDialog>([&](CPackerExistingFolderDialog& d) {
        offered = d.IsReplaceAllOffered();
        question = d.GetQuestion();
        d.EndModal(wxID_OK);   // choice 0
    });
    EXPECT_FALSE(page->TransferDataFromWindow());
    EXPECT_FALSE(offered);
    EXPECT_EQ(question, "The folder " + PathText(home) + "/ already exists. What do you want to do?");

    // The first answer was used up by the first question, so the second one needs its own.
    AnswerNextDialog<CPackerExistingFolderDialog>([&](CPackerExistingFolderDialog& d) {
        d.SetChoice(1);
        d.EndModal(wxID_OK);
    });
    EXPECT_TRUE(page->TransferDataFromWindow());
    // The choice must arrive both in this job and in the choices kept outside it.
    EXPECT_EQ(job.ExistingFolderChoice, 1);
    EXPECT_EQ(ThePackerChoices().ExistingFolderChoice, 1);
    fs::remove(home / "note.txt");
}

// The page is given an existing folder and an empty name, either of which could hold the user up.
// Back must get past both silently, and the same empty name must still be refused once the Back
// press is over.
TEST(PackerDialogs, BackFromTheFolderPageAsksNothingAndFinishStillChecks)
{
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    const fs::path root = testsupport::MakeTempDir("packer-back");
    fs::create_directories(root / "used");
    std::ofstream(root / "used" / "old.cvk") << "x";
    CScriptDoc script(true);
    PackerJob job;
    wxWizard wizard(nullptr, wxID_ANY, "Packer");
    auto* intro = new CPackerIntroductionDialog(&wizard);
    auto* page = new CPackerPresentationFolder(&wizard, job, script);
    // Chaining links the pages in both directions, which is what gives Back a page to go to.
    wxWizardPageSimple::Chain(intro, page);
    wizard.GetPageAreaSizer()->Add(intro);
    wizard.GetPageAreaSizer()->Add(page);
    bool asked = false;
    wxWizardPage* shownAfterBack = nullptr;
    // RunWizard blocks in its own event loop, so the steps are queued beforehand and run inside
    // it. Capturing by reference works because RunWizard returns only after the EndModal at the
    // end of the steps.
    wxTheApp->CallAfter([&] {
        wizard.ShowPage(page);
        page->GetFolderEdit()->SetValue(PathText(root / "used"));
        page->GetScriptEdit()->SetValue(wxString());
        // Were the folder questioned, this answers it (choice 0 keeps the page).
        AnswerNextDialog<CPackerExistingFolderDialog>([&](CPackerExistingFolderDialog& d) {
            asked = true;
            d.EndModal(wxID_OK);
        });
        auto* back = wizard.FindWindow(wxID_BACKWARD);
        wxCommandEvent click(wxEVT_BUTTON, wxID_BACKWARD);
        // wxWizard tells Back from Next by the event's object, so an id alone would not be enough.
        click.SetEventObject(back);
        back->GetEventHandler()->ProcessEvent(click);
        // ProcessEvent handles the click before it returns, so the page reached can be read at
        // once, before the wizard is closed.
        shownAfterBack = wizard.GetCurrentPage();
        wizard.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(wizard.RunWizard(intro));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(shownAfterBack, intro);

    // Finish checks again once the Back press is over.
    wxTheApp->ProcessPendingEvents();
    // This folder does not exist, so the empty name left from the Back test is the only thing to
    // refuse.
    page->GetFolderEdit()->SetValue(PathText(root / "new"));
    EXPECT_FALSE(page->TransferDataFromWindow());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Script file name is empty");
}

// Both dialogs are closed with wxID_OK, so it is the selected choice, not the button, that decides
// whether packing goes on.
TEST(PackerDialogs, MissingMediaWarningStopsOnlyForTheFirstChoice)
{
    const fs::path root = testsupport::MakeTempDir("packer-missing");
    CScriptDoc script(true);
    // gone.png is never created, which makes this the one cue with missing media.
    AddPicture(script, root / "gone.png");
    EXPECT_EQ(CountCuesWithMissingMedia(script), 1);
    AnswerNextDialog<CPackerWarningDialog>([](CPackerWarningDialog& d) { d.EndModal(wxID_OK); });
    EXPECT_FALSE(CheckMissingMediaForPacking(nullptr, script));
    AnswerNextDialog<CPackerWarningDialog>([](CPackerWarningDialog& d) {
        EXPECT_EQ(d.GetChoice(), 0);   // each question starts from the first choice
        d.SetChoice(1);
        d.EndModal(wxID_OK);
    });
    EXPECT_TRUE(CheckMissingMediaForPacking(nullptr, script));
    EXPECT_EQ(ThePackerChoices().MissingMediaChoice, 1);
}

// Cancelling must not leave a worker behind: when ShowModal returns, the job has stopped and
// neither the packed script nor the partial copy exists.
TEST(PackerDialogs, CancelClosesTheProgressOnlyAfterTheWorkerEnded)
{
    const fs::path root = testsupport::MakeTempDir("packer-progress");
    const fs::path big = root / "m" / "big.png";
    fs::create_directories(big.parent_path());
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking to the last position and writing one byte gives a file of 536,870,912 bytes (512
        // MiB) without writing them all, big enough to be caught in the middle of its copy.
        out.seekp((512ll << 20) - 1);
        out.put('x');
    }
    CScriptDoc script(true);
    AddPicture(script, big);
    // The job is shared with the dialog, so its state can still be read after the dialog is
    // destroyed.
    auto job = std::make_shared<PackerJob>();
    job->Folder = PathText(root / "out") + "/";
    job->ScriptName = "Sunday.cvk";
    PreparePackerJob(*job, script);
    const fs::path part = root / "out" / "big.png.part~";
    // The function is declared before it is assigned so that the lambda can queue itself again
    // through the reference.
    std::function<void()> cancelWhenCopying;
    cancelWhenCopying = [&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CPackerProgressDialog*>(window); dialog && dialog->IsModal()) {
                // The partial file shows that copying has begun. The second condition ends the
                // polling if the worker finishes before the file is ever seen.
                if (fs::exists(part) || !job->Running) {
                    dialog->OnCancel();
                    return;
                }
            }
        // Queuing again instead of looping here lets the dialog handle its own events between two
        // looks.
        wxTheApp->CallAfter(cancelWhenCopying);
    };
    wxTheApp->CallAfter(cancelWhenCopying);
    {
        CPackerProgressDialog dialog(nullptr, job);
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    }
    EXPECT_FALSE(job->Running);
    EXPECT_FALSE(fs::exists(root / "out" / "Sunday.cvk"));
    EXPECT_FALSE(fs::exists(part));
}
