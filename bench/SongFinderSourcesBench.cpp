// The song finder's Teamlyre source (run under xvfb-run). Targets: switching the deck page
// from Standard to Teamlyre with 50 sets listed under 50 ms; a set of 30 items copied
// into a script of 2,000 cues under 30 ms.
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
#include "model/LyricItem.h"
#include "model/gui/QuilletDoc.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"
#include "online/gui/PageSongFinder.h"

#include <cstdio>

namespace {

// Makes songs with a single stanza in one transaction. The sets refer to these songs by title and
// SongID, so the two formats here must agree with those in FillSets.
bool FillLibrary(int songs)
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    BeginTransaction(session);
    for (int i = 0; i < songs; ++i) {
        const int record = InsertSongRecord(wxString::Format("B%05d", i), wxString::Format("Song of praise %d", i), "",
                                            "", "", "", "", 0, 0, 0, "");
        if (record < 0)
            return false;
        InsertVerseRow(&session, record, 0, 1, "Holy holy holy\nLord God almighty", false);
        InsertPlayOrderRow(record, 0, 1, 0);
    }
    return CommitTransactionFlags(session);
}

// 50 sets of 30 items: linked songs, songs not linked yet and comments in turn.
void FillSets()
{
    CTeamlyreData& data = TheTeamlyreData();
    for (int s = 0; s < 50; ++s) {
        CTeamlyreSet set;
        // The sets get the numbers 100 to 149 and the names "Service 0" to "Service 49"; their
        // items are alike from set to set.
        set.m_setId = 100 + s;
        set.m_name = wxString::Format("Service %d", s);
        for (int i = 0; i < 30; ++i) {
            // The remainder chooses the kind: 0 a linked song, 1 a song not linked yet, 2 a
            // comment. Items 0, 1 and 2 are thus one of each, and a set holds ten of each kind.
            if (i % 3 == 2) {
                auto comment = std::make_unique<CTeamlyreItemComment>();
                comment->m_name = wxString::Format("Note %d", i);
                comment->MakeCue();
                set.m_items.Add(std::move(comment));
                continue;
            }
            auto song = std::make_unique<CTeamlyreItemSong>();
            song->m_name = wxString::Format("Item %d", i);
            song->m_songState = i % 3 == 0 ? 1 : 2;
            song->m_lyric = std::make_unique<CLyricItem>();
            // Item 3 becomes "Song of praise 3" with "B00003", which is a song that FillLibrary
            // has stored. The highest song item is 28, well within the 200 songs.
            song->m_lyric->SongTitle = wxString::Format("Song of praise %d", i);
            song->m_lyric->SongID = wxString::Format("B%05d", i);
            song->m_lyric->SetTitle(song->m_lyric->SongTitle);
            set.m_items.Add(std::move(song));
        }
        // Moved because the set holds its items through unique pointers handed over above; the
        // local set is not used afterwards.
        data.m_sets.push_back(std::move(set));
    }
}

// Times two things on one finder page: the switch of source with its painted list, then the
// copying of a set into the open script. The sets and their settings are put in place before the
// page is created.
bool SongFinderSources()
{
    CScratchSongLibrary library("finder-sources-bench");
    if (!library.IsReady() || !FillLibrary(200)) {
        std::fprintf(stderr, "the library could not be made\n");
        return false;
    }
    FillSets();
    SetTeamlyreSets(&TheTeamlyreSetsView());
    TheTeamlyreSettings().m_insertAsSection = 1;
    TheTeamlyreSettings().m_sectionName = "(Use set name)";

    InstallScriptFireManagers();
    CQuietFiringHost host;
    SetFiringHost(&host);
    auto* manager = new CMyDocManager;
    new wxDocTemplate(manager, "Cantivo Script", "*.cvk", "", "cvk", "CQuilletDoc", "CReportView",
                      wxCLASSINFO(CQuilletDoc), wxCLASSINFO(CReportView));
    auto* frame = new CMainFrame(manager, "bench");
    frame->SetSize(0, 0, 1280, 900);
    SetMainFrameWindow(frame);
    frame->Show();
    auto* doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
    for (int i = 0; i < 2000; ++i) {
        auto cue = std::make_unique<CCommentItem>();
        cue->UniqueNumber = i;
        cue->SetTitle(wxString::Format("Cue %d", i));
        doc->Cues.Add(cue.release());
    }
    doc->RenumberCues();
    CReportView::GetScriptView()->RebuildRows();

    auto* pane = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(600, 800));
    auto* page = new CPageSongFinder(-1, FinderDeck, pane);
    pane->Show();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);

    // Declared outside the block because the report and the final check need it after the list of
    // runs is gone.
    benchtiming::Timing toTeamlyre{};
    {
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i) {
            // Goes back to Standard and paints it outside the timing, so that each measured step
            // is a real change of source.
            page->SetSourceKind(FinderStandard, true);
            page->GetList()->Update();
            toTeamlyre = benchtiming::Measure(1, [&] {
                page->SetSourceKind(FinderTeamlyre, true);
                page->GetList()->Update();
            });
            // Each pass overwrites toTeamlyre with a single time, so the times are gathered here.
            // After the loop its median and worst are replaced by those of all nine passes.
            runs.push_back(toTeamlyre.median);
        }
        std::sort(runs.begin(), runs.end());
        toTeamlyre.median = runs[runs.size() / 2];
        toTeamlyre.worst = runs.back();
    }
    // The final check wants 50 entries in the source box and 30 rows in the list, the items of one
    // set.
    const int sets = static_cast<int>(page->GetSourceCombo()->GetCount());
    const int rows = page->GetList()->GetRowCount();

    const int before = doc->Cues.GetSize();
    // Nothing is undone between the runs, so the script grows with each copy and the later runs
    // work on somewhat more than 2,000 cues.
    const benchtiming::Timing copy = benchtiming::Measure(9, [&] { page->RunTeamlyreCommand(kFinderTlCopySet); });
    // Looks for growth over all the runs together, not for an exact number of cues.
    const bool copied = doc->Cues.GetSize() > before;

    std::printf("Standard to Teamlyre with %d sets listed (%d rows): median %.2f ms, worst %.2f ms (target < 50 ms) %s\n",
                sets, rows, toTeamlyre.median, toTeamlyre.worst, benchverdict::Below(toTeamlyre.median, 50));
    std::printf("30-item set copied into a 2,000-cue script: median %.2f ms, worst %.2f ms (target < 30 ms)%s %s\n",
                copy.median, copy.worst, copied ? "" : " -- nothing was copied", benchverdict::Below(copy.median, 30));
    pane->Destroy();
    // Without the modified mark the document closes with no question about saving.
    doc->Modify(false);
    manager->CloseDocuments(true);
    frame->Destroy();
    SetMainFrameWindow(nullptr);
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    delete manager;
    // The host is a local object, so its address must be withdrawn before the function ends. The
    // sets view is likewise unregistered before its data is cleared.
    SetFiringHost(nullptr);
    SetTeamlyreSets(nullptr);
    TheTeamlyreData().ClearSets();
    return sets == 50 && rows == 30 && copied && toTeamlyre.median < 50 && copy.median < 30;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SongFinderSources});
}
