// Every dialog of the program opens inside its owner's rectangle, centred over it: over its
// parent when the parent is on the screen, over the main window when the parent is a window
// that never shows (dialogs opened in the screen's corner from the application's hidden
// top window), and where a caller placed it when it was placed before showing.
#include "app/gui/AboutDlg.h"
#include "app/gui/ElementDeckProperties.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/StartPage.h"
#include "app/gui/UserDataFolderDlg.h"
#include "controls/gui/BaseDialog.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/OpenWithDlg.h"
#include "controls/gui/PageSetupDlg.h"
#include "controls/gui/ProgressDisplays.h"
#include "dialogs/library/RestoreSongLibraryDialog.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "dialogs/library/SongLibraryConnectionDlg.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "dialogs/library/SongWizard.h"
#include "dialogs/model/MissingMediaDialogs.h"
#include "dialogs/model/PrintModeDlg.h"
#include "editor/gui/TextFormatDialogs.h"
#include "frame/gui/TimeTriggerStatus.h"
#include "frame/gui/WarningDlg.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ExportDialogs.h"
#include "impex/gui/ImpexResult.h"
#include "impex/gui/ImportDialogs.h"
#include "impex/slides/gui/SlideImportWizard.h"
#include "library/OleDb.h"
#include "library/gui/ErrorsDialog.h"
#include "model/MissingMedia.h"
#include "online/gui/SynchoraSettingsDlg.h"
#include "platform/gui/DialogOwner.h"
#include "setup/gui/SetupAssistantWizard.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Works off queued events in several passes, since handling one batch can queue another. It also
// gives windows released with Destroy() their chance to go, as the toolkit puts off deleting a
// top-level window until idle time.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
}

// Gives each test a shown owner and a never-shown keeper, placed so that the two cannot be
// confused. The owner starts at 120,60 and the keeper is one pixel in the corner at 0,0, so a
// dialog centred over the keeper falls outside the owner's rectangle.
struct DialogPlacementTable : ::testing::Test {
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(120, 60), wxSize(1600, 960));
        owner->Show();
        // A top window that never shows, placed where the window system starts windows.
        keeper = new wxFrame(nullptr, wxID_ANY, "keeper", wxPoint(0, 0), wxSize(1, 1));
        // The owner doubles as the program's main window, which is where a dialog with the hidden
        // keeper for a parent is expected to appear.
        SetMainFrameWindow(owner);
        folder = wxString::FromUTF8(testsupport::MakeTempDir("placement"));
        Pump();
    }
    void TearDown() override
    {
        // Cleared while the frame still exists, so the registered main window is never a destroyed
        // one.
        SetMainFrameWindow(nullptr);
        keeper->Destroy();
        owner->Destroy();
        Pump();
    }
    wxFrame* owner = nullptr;
    wxFrame* keeper = nullptr;
    wxString folder;
};

// The dialog's rectangle while it runs modally, the way its callers run it (ShowModal,
// or a DoModal of its own that builds the window first).
wxRect SeenWhileModal(wxDialog& dialog, const std::function<void(wxDialog&)>& run = nullptr)
{
    // Stays an empty rectangle at 0,0 if the queued call below never runs. That point lies outside
    // the owner, so the containment check would fail rather than pass unnoticed.
    wxRect seen;
    // Queued before the dialog runs, because the modal call below blocks until the dialog ends.
    // The modal loop picks the call up, reads the rectangle while the dialog is up and then closes
    // it. Capturing `seen` by reference works because this function is still waiting in the modal
    // call at that moment.
    dialog.CallAfter([&] {
        seen = dialog.GetScreenRect();
        // EndModal is valid only for a dialog that is running modally, hence the check.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    if (run)
        run(dialog);
    else
        dialog.ShowModal();
    return seen;
}

struct PlacementCase {
    // Names the case in failure messages, as all cases share the same assertions.
    const char* what;
    // Returns a new dialog on the heap for the given parent; the test that calls it must release
    // it with Destroy().
    std::function<wxDialog*(wxWindow* parent)> make;
    // Left empty, the dialog is run with ShowModal. It is set only where the caller's way in is a
    // different method, as for the warning dialog's DoModal.
    std::function<void(wxDialog&)> run = nullptr;
};

} // namespace

// Builds and runs each case twice, once under the visible owner and once under the hidden keeper,
// and expects the same place both times: centred over the owner. A new dialog is covered by adding
// a row to the table.
TEST_F(DialogPlacementTable, EveryDialogOpensCentredInsideItsOwner)
{
    // The locals from here to the table are handed to dialogs by the lambdas, some by address, so
    // they are declared outside the loop and outlive every dialog made in it.
    CImportExportEngine engine;
    engine.IsImport = true;
    std::atomic<bool> carryOn{true};
    int showFlag = 1;
    int includeOtherDrives = 0, promptBeforeReplace = 0;
    CVerseArray10WithText stanza;
    const PlacementCase cases[] = {
        {"base dialog", [](wxWindow* p) { return new CBaseDialog(1000, p, "base", wxDefaultPosition, wxSize(400, 300)); }},
        {"save dialog", [](wxWindow* p) { return new CSPFileDialog(false, "cvk", "New Script", OFN_OVERWRITEPROMPT,
                                                                   "Scripts (*.cvk)|*.cvk||", p); }},
        {"open with", [](wxWindow* p) { return new COpenWithDlg("txt", p); }},
        {"page set-up", [](wxWindow* p) { return new CCustomPageSetupDlg(0, p); }},
        {"progress", [&](wxWindow* p) { return new CProgressDialog(p, "Working", "%d", true, &carryOn); }},
        {"warning", [&](wxWindow* p) { return new CWarningDlg(IDD_WARN_DELETE_STAGE_TEXT, &showFlag, p); },
         [](wxDialog& d) { static_cast<CWarningDlg&>(d).DoModal(); }},
        {"library back-up warning", [](wxWindow* p) { return new CWarnLibBackUpDisabled(p); }},
        {"text recorder", [](wxWindow* p) {
             // Built in two steps: the constructor takes no parent, so the parent is given to
             // Create.
             auto* dialog = new CTBMRecordControlDlg;
             dialog->Create(p);
             return dialog;
         }},
        {"font", [](wxWindow* p) { return new CTextFontDialog(p, CHARFORMAT2W{}); }},
        {"paragraph", [](wxWindow* p) { return new CTextParagraphDialog(p, ParaFormatRecord{}); }},
        {"insert table", [](wxWindow* p) { return new CInsertTableDialog(p, 2, 3); }},
        {"table columns", [](wxWindow* p) { return new CTableColumnsDialog(p, std::vector<int32_t>{1440, 1440}); }},
        {"database errors", [](wxWindow* p) { return new CErrorsDialog(COLEDBException(), p); }},
        {"start page", [&](wxWindow* p) { return new CStartPageDlg(p, StartPageInputs{{}, folder + "/"}); }},
        {"user data folder", [&](wxWindow* p) { return new CChangeMyCantaDialog(p, folder, folder, {}); }},
        {"element deck properties", [](wxWindow* p) { return new CAddSubCueType(p, nullptr); }},
        {"folder browser", [&](wxWindow* p) { return new CFolderBrowserDialog(p, "Choose", folder); }},
        {"about", [](wxWindow* p) { return new CAboutDlg(p, wxString(), "Pat", "Grace Church", "https://example.invalid/"); }},
        {"import kinds", [&](wxWindow* p) { return new CDBImportDlg(&engine, p); }},
        {"import source", [&](wxWindow* p) { return new CImpexPathDialog(&engine, p); }},
        {"import options", [&](wxWindow* p) {
             // Here the constructor takes only the engine; the parent under test comes in through
             // Create.
             auto* dialog = new CImportCVDataDlg(&engine);
             dialog->Create(p);
             return dialog;
         }},
        {"import results", [&](wxWindow* p) { return new CImpexResult(engine, p); }},
        {"export scope", [&](wxWindow* p) { return new CDBExportDlg(&engine, p); }},
        {"export duplicate", [](wxWindow* p) { return new CDialogExportDublicate("Amazing Grace", p); }},
        {"slide import progress", [](wxWindow* p) { return new CSlideImportStatusBar(p, "Reading", 10); }},
        {"print mode", [](wxWindow* p) { return new CPrintModeDlg(p, 3, 1); }},
        {"missing media", [&](wxWindow* p) {
             return new CMissingMediaDialog(IDD_MISSING_MEDIA, p, includeOtherDrives, promptBeforeReplace);
         }},
        {"new song group", [](wxWindow* p) { return new CNewSongGroup(false, p); }},
        {"restore song library", [&](wxWindow* p) { return new CRestoreSongLibraryDialog(p, folder); }},
        {"new song record", [](wxWindow* p) { return new CCreateNewSongDialog(p); }},
        {"save song", [](wxWindow* p) { return new CSaveSongDialog(p); }},
        {"new stanza", [&](wxWindow* p) { return new CNewStanzaDialog(stanza, p); }},
        {"library details", [&](wxWindow* p) { return new CSongLibraryConnectionDetailsDlg(p, folder + "/Songs4.db"); }},
        {"song wizard", [](wxWindow* p) { return new CWizardSheet(p, "New Song"); }},
        {"Synchora in the song finder", [](wxWindow* p) { return new CSynchoraInCPBDlg(p); }},
        {"set-up alert", [](wxWindow* p) { return new CSetupAssistAlertDialog(p); }},
    };
    // Read once, as nothing in the loop moves the owner; both parents are measured against this
    // same rectangle.
    const wxRect inside = owner->GetScreenRect();
    for (const PlacementCase& c : cases)
        for (wxWindow* parent : {static_cast<wxWindow*>(owner), static_cast<wxWindow*>(keeper)}) {
            const char* how = parent == owner ? "over its parent" : "whose parent is not on the screen";
            wxDialog* dialog = c.make(parent);
            const wxRect seen = SeenWhileModal(*dialog, c.run);
            // Destroy only schedules the deletion, so the events are pumped before the next dialog
            // is made. The checks below use the copied rectangle and do not touch the dialog.
            dialog->Destroy();
            Pump();
            EXPECT_TRUE(inside.Contains(seen)) << c.what << " " << how << ": " << seen.x << "," << seen.y << " "
                                               << seen.width << "x" << seen.height;
            // Centred: as much room on either side.
            EXPECT_NEAR(seen.x - inside.x, inside.GetRight() - seen.GetRight(), 2) << c.what << " " << how;
            // With the owner at y 60 and 960 high, a dialog 300 high belongs at y 390: 330 above
            // it, and 1019 - 689 = 330 below. Each pixel off centre changes the difference by two,
            // so the tolerance of 2 allows one pixel, which also covers an odd amount of spare
            // room.
            EXPECT_NEAR(seen.y - inside.y, inside.GetBottom() - seen.GetBottom(), 2) << c.what << " " << how;
        }
}

// A dialog whose caller centres it on its parent (CentreOnParent) is centred over the owner
// it is seen with, not over a parent that is not on the screen.
TEST_F(DialogPlacementTable, CentringOnAHiddenParentCentresOverTheMainWindow)
{
    // The keeper is the parent on purpose. Centred on it and held at the screen's corner, the
    // dialog would sit at 0,0, with a left gap of -120 against a right gap of 1420, and the checks
    // below would fail.
    auto* dialog = new COwnerPlaced<wxDialog>(keeper, wxID_ANY, "centred", wxDefaultPosition, wxSize(300, 200));
    dialog->CentreOnParent();
    const wxRect seen = SeenWhileModal(*dialog);
    dialog->Destroy();
    const wxRect inside = owner->GetScreenRect();
    EXPECT_NEAR(seen.x - inside.x, inside.GetRight() - seen.GetRight(), 2);
    EXPECT_NEAR(seen.y - inside.y, inside.GetBottom() - seen.GetBottom(), 2);
}

// A dialog placed before it shows (a restored placement) stays where it was put.
TEST_F(DialogPlacementTable, APlacementGivenBeforeShowingIsKept)
{
    // The same kind of dialog is in the table above, where it is centred when nobody places it, so
    // the Move below is the only difference.
    auto* dialog = new CNewSongGroup(false, owner);
    // An x of 60 is left of the owner's edge at 120, so neither centring nor pulling the dialog
    // inside its owner could give this position by chance.
    dialog->Move(60, 70);
    const wxRect seen = SeenWhileModal(*dialog);
    dialog->Destroy();
    // Only the position is compared; the size is left to the dialog.
    EXPECT_EQ(seen.GetPosition(), wxPoint(60, 70));
}
