// Insert Song in Script from the song finder (run under xvfb-run). Target: 50 selected
// songs of the list inserted into a script of 2,000 cues, one undo step, under 50 ms.
#include "BenchSongLibrary.h"
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "firing/ScriptFireManager.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportView.h"
#include "library/OleDb.h"
#include "library/SongTable.h"
#include "model/CommentItem.h"
#include "model/gui/QuilletDoc.h"
#include "online/gui/PageSongFinder.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gives each song four stanzas and four play order rows inside one transaction, and stops at the
// first song that is refused. The second stanza is stored with 1 and the others with 0, in both
// tables alike.
bool FillLibrary(int songs)
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    BeginTransaction(session);
    for (int i = 0; i < songs; ++i) {
        const int record = InsertSongRecord(wxString::Format("B%05d", i), wxString::Format("Song of praise %d", i),
                                            "Author", "", "", "", "", 0, 0, 0, "");
        if (record < 0)
            return false;
        for (int n = 1; n <= 4; ++n) {
            InsertVerseRow(&session, record, n == 2 ? 1 : 0, n,
                           "Holy holy holy Lord God almighty\nEarly in the morning our song shall rise to thee", false);
            InsertPlayOrderRow(record, n == 2 ? 1 : 0, n, n - 1);
        }
    }
    return CommitTransactionFlags(session);
}

// Sets up a real document, its script view and a separate finder window, then inserts the same
// selected songs again and again. An undo after each insertion brings the script back to 2,000
// cues, so the runs have equal work.
bool SongFinderInsert()
{
    CScratchSongLibrary library("finder-insert-bench");
    if (!library.IsReady() || !FillLibrary(400)) {
        std::fprintf(stderr, "the library could not be made\n");
        return false;
    }
    InstallScriptFireManagers();
    // The host lives on the stack and is registered by address, so the pointer must be reset
    // before this function returns from the benchmark.
    CQuietFiringHost host;
    SetFiringHost(&host);
    auto* manager = new CMyDocManager;
    // The template registers itself with the manager, which owns it from then on and deletes it;
    // that is why the result of new is not kept.
    new wxDocTemplate(manager, "Cantivo Script", "*.cvk", "", "cvk", "CQuilletDoc", "CReportView",
                      wxCLASSINFO(CQuilletDoc), wxCLASSINFO(CReportView));
    auto* frame = new CMainFrame(manager, "bench");
    frame->SetSize(0, 0, 1280, 900);
    SetMainFrameWindow(frame);
    frame->Show();
    auto* doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
    for (int i = 0; i < 2000; ++i) {
        auto cue = std::make_unique<CCommentItem>();
        cue->UniqueNumber = i + 1;
        cue->SetTitle(wxString::Format("Cue %d", i));
        // release gives up the pointer, so the unique_ptr does not delete the cue that is now in
        // the script.
        doc->Cues.Add(cue.release());
    }
    doc->RenumberCues();
    CReportView* view = CReportView::GetScriptView();
    view->RebuildRows();
    // The songs go in the middle of the script, after cue 1,000.
    const auto selectMiddle = [view] {
        view->Core().Rows().ClearSelection();
        view->Core().Rows().SelectRow(1000);
        view->Core().Rows().SetFocusedRow(1000);
    };

    auto* pane = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(600, 800));
    auto* page = new CPageSongFinder(-1, FinderDeck, pane);
    pane->Show();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    page->Search(wxString(), wxString(), false);
    CListSong* list = page->GetList();
    // Every eighth of the 400 rows, from 0 to 392, makes the 50 songs that the final check asks
    // for.
    for (int row = 0; row < list->GetRowCount(); row += 8)
        list->SelectRow(row, false);
    const int selected = list->GetSelectedRowCount();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);

    // The first insertion stores each song's cue in the library, as the finder's first
    // loads do; the runs that count find the stored cues.
    selectMiddle();
    page->InsertSelectedSongs();
    // Takes the untimed insertion out again, so that the first timed run starts from 2,000 cues.
    view->Editing().Undo();
    std::vector<double> runs;
    bool inserted = true;
    for (int i = 0; i < 9; ++i) {
        selectMiddle();
        const int before = doc->Cues.GetSize();
        // Timed one insertion at a time, which keeps setting the selection and undoing out of the
        // figure. With a single run the median is simply the time of that run.
        runs.push_back(benchtiming::Measure(1, [&] { page->InsertSelectedSongs(); }).median);
        // The script must grow by exactly the number of selected songs, in each of the nine runs;
        // one miss fails the benchmark.
        inserted = inserted && doc->Cues.GetSize() == before + selected;
        view->Editing().Undo();
    }
    std::sort(runs.begin(), runs.end());
    // Entry 4 of the nine sorted times.
    const double median = runs[runs.size() / 2];

    std::printf("%d selected songs inserted into a 2,000-cue script: median %.2f ms, worst %.2f ms (target < 50 ms)%s %s\n",
                selected, median, runs.back(), inserted ? "" : " -- the songs were not inserted",
                benchverdict::Below(median, 50));
    pane->Destroy();
    // Clears the modified mark, so that closing the document does not ask whether to save it.
    doc->Modify(false);
    manager->CloseDocuments(true);
    frame->Destroy();
    SetMainFrameWindow(nullptr);
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    // Deleted after the documents are closed and the frames destroyed, with a few event rounds in
    // between for the queued deletions.
    delete manager;
    SetFiringHost(nullptr);
    return selected == 50 && inserted && median < 50;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SongFinderInsert});
}
