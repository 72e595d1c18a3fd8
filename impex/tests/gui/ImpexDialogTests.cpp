// The "Import Status" dialog over a real run, and the result dialog with and without
// skipped and restricted songs.
#include "controls/gui/IconButton.h"
#include "impex/gui/ImpexExec.h"
#include "impex/gui/ImpexResult.h"
#include "impex/tests/ImpexTestSupport.h"

#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

namespace {

// Joins the cells of a row with "|" so that a whole list can be compared in one expectation. An
// empty last cell still leaves its separator, as in "Be Thou|U-0001|".
std::vector<std::string> Rows(const wxListCtrl* list)
{
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        std::string text;
        for (int col = 0; col < list->GetColumnCount(); ++col)
            text += (col ? "|" : "") + std::string(list->GetItemText(row, col).utf8_str());
        rows.push_back(text);
    }
    return rows;
}

class ImpexDialogTest : public ImpexTest {
protected:
    // Both hooks are static and the tests give them lambdas that capture locals by reference. Left
    // in place, they would be called by a later test's run after those locals are gone.
    void TearDown() override
    {
        CImpexExec::SetProgressHook({});
        CImpexExec::SetResultDialogHook({});
        ImpexTest::TearDown();
    }
};

} // namespace

TEST_F(ImpexDialogTest, ResultsWithoutSkippedOrRestrictedSongsShowOneList)
{
    CImportExportEngine engine;
    engine.AddImportedLine("Amazing Grace", "A-1", "A-2");
    engine.AddImportedLine("Be Thou", "", "U-0001");
    CImpexResult dialog(engine);
    EXPECT_EQ(dialog.GetTitle(), "Import Song Results");
    // The list swaps the last two arguments of AddImportedLine: "A-1", "A-2" is shown as
    // "A-2|A-1".
    EXPECT_EQ(Rows(dialog.GetMainList()), (std::vector<std::string>{"Amazing Grace|A-2|A-1", "Be Thou|U-0001|"}));
    EXPECT_TRUE(dialog.GetMainList()->IsEnabled());
    EXPECT_FALSE(dialog.GetSkippedList()->IsShown());
    EXPECT_FALSE(dialog.GetRestrictedList()->IsShown());
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_SELECTED), "Selected:    2");
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_IMPEXED), "Imported:    2");
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_UNABLE), "");
    // The main list has the room of the others.
    EXPECT_GT(dialog.GetMainList()->GetSize().y, dialog.GetClientSize().y / 2);
    // Escape closes the results.
    dialog.CallAfter([&dialog] {
        // Queued before ShowModal, this runs once the modal loop handles pending events. The key
        // code is set by hand because no real key is pressed.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

TEST_F(ImpexDialogTest, ResultsWithSkippedRestrictedAndFailedSongs)
{
    CImportExportEngine engine;
    engine.AddImportedLine("One", "1", "1");
    engine.AddSkippedLine("Two", "2");
    // Goes past AddSkippedLine to put a raw line into the array. Tabs divide the fields and the
    // list has two columns, so the third field, "3", is not shown.
    engine.SkippedLines.Add("Tab\ttitle\t3");
    engine.AddRestrictedLine("Three", "R-3");
    engine.AddFailedLine("Four", "F-4");
    CImpexResult dialog(engine);
    EXPECT_EQ(Rows(dialog.GetSkippedList()), (std::vector<std::string>{"Two|2", "Tab|title"}));
    EXPECT_EQ(Rows(dialog.GetRestrictedList()), (std::vector<std::string>{"Three|R-3", "Four|F-4"}));
    EXPECT_TRUE(dialog.GetSkippedList()->IsShown());
    EXPECT_TRUE(dialog.GetRestrictedList()->IsEnabled());
    // The counts do not follow the rows. The restricted list holds two rows, yet "Unable" reads 1,
    // and 4 is one imported, two skipped and one more.
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_SELECTED), "Selected:    4");
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_UNABLE), "Unable to Import:    1");
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_SKIPPED_TEXT), "Skipped Duplicates:    2");
    EXPECT_EQ(dialog.GetStaticText(CImpexResult::IDC_WHY_UNABLE),
              "The following songs were not imported due to copyright restrictions:");

    // The same lines with the direction flipped: the title and the count label take their wording
    // from IsImport.
    engine.IsImport = false;
    CImpexResult exported(engine);
    EXPECT_EQ(exported.GetTitle(), "Export Song Results");
    EXPECT_EQ(exported.GetStaticText(CImpexResult::IDC_IMPEXED), "Exported:    1");
}

TEST_F(ImpexDialogTest, StatusStaysResponsiveAndCancelStopsALongImport)
{
    std::vector<SourceSong> songs;
    // Enough songs that the run is still far from its end when the click at 100 arrives.
    for (int i = 1; i <= 2000; ++i) songs.push_back({"B-" + std::to_string(i), "Song " + std::to_string(i), "", false, {}});
    const wxString source = MakeSourceLibrary(dir + "/big.db", true, songs);
    CImportExportEngine engine;
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Path = source;
    bool shownWhileRunning = false;
    size_t clickedAt = 0;
    // The click comes from the display, as the user's: it is handled only when the run lets
    // the dialog's input through.
    CImpexExec::SetProgressHook([&](CImpexExec& dialog) {
        // clickedAt is also the once-only flag. After the click it is 100, so further calls return
        // at once even while the line count still stands at 100.
        if (engine.ImportedLines.size() != 100 || clickedAt) return;
        clickedAt = engine.ImportedLines.size();
        shownWhileRunning = dialog.IsShown();
        EXPECT_EQ(dialog.GetProgressBar()->GetRange(), 2000);
        wxUIActionSimulator sim;
        // The simulator works in screen coordinates, so the point is taken 10 pixels inside the
        // button's corner on the screen.
        sim.MouseMove(dialog.GetCancelButton()->GetScreenRect().GetPosition() + wxPoint(10, 10));
        sim.MouseClick();
    });
    CImpexExec dialog(&engine, false);
    // A run that reaches its end also returns 2, as the tests below show, so it is the line counts
    // that prove the cancel.
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_GE(engine.ImportedLines.size(), 100u);
    // The click takes its own time through the display, so the stop is given a range and no exact
    // count.
    EXPECT_LT(engine.ImportedLines.size(), 1000u);
    // Cancel keeps what was already imported: the library holds as many songs as lines were
    // reported.
    EXPECT_EQ(SongCount(), int64_t(engine.ImportedLines.size()));
}

TEST_F(ImpexDialogTest, OneFileWithoutResultsRunsWithoutTheDialog)
{
    CImportExportEngine engine;
    engine.Kind = IMPEX_CHORDPRO;
    engine.SourceFiles.Add(WriteBytes("one.cho", "{title:Alone}\nla la\n"));
    // Starts as true, so the check for false also proves that the hook was called.
    bool shown = true;
    CImpexExec::SetProgressHook([&](CImpexExec& dialog) { shown = dialog.IsShown(); });
    CImpexExec dialog(&engine, false);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(dialog.IsHidden());
    EXPECT_FALSE(shown);
    EXPECT_EQ(engine.ImportedLines.size(), 1u);
}

TEST_F(ImpexDialogTest, TheResultsFollowTheRunWhenAskedFor)
{
    CImportExportEngine engine;
    engine.Kind = IMPEX_SONG_TEXT_FILE;
    engine.SourceFiles.Add(WriteBytes("a.txt", "Title: A\r\nVerse 1:\r\nx\r\n"));
    std::vector<std::string> shownRows;
    CImpexExec::SetResultDialogHook([&](wxDialog& results) {
        // EndModal needs a running modal loop, so the work is queued for the dialog's own loop
        // instead of being done inside the hook.
        results.CallAfter([&results, &shownRows] {
            shownRows = Rows(static_cast<CImpexResult&>(results).GetMainList());
            results.EndModal(wxID_OK);
        });
    });
    CImpexExec dialog(&engine, true);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_FALSE(dialog.IsHidden());
    // The text gives no song number, so the new number fills the second column and the last stays
    // blank.
    EXPECT_EQ(shownRows, (std::vector<std::string>{"A|U-0001|"}));

    // A source that cannot be counted ends the dialog with 3 before it shows.
    CImportExportEngine bad;
    bad.Kind = IMPEX_LIBRARY_V4;
    bad.Path = dir + "/missing.db";
    CImpexExec refused(&bad, true);
    EXPECT_EQ(refused.DoModal(), 3);
}
