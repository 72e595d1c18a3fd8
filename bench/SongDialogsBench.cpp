// The song dialogs (run under xvfb-run). Targets: the page list of a 500-page cue filled
// under 10 ms; Finish of the New Song Wizard on a twelve-stanza song under 50 ms; the song
// selector opened and painted with 10,000 songs listed under 100 ms; in the song picker
// over 10,000 songs, a keystroke's filter to the refilled and painted list under 16 ms and
// a finder row to its composed preview under 20 ms.
#include "BenchSongLibrary.h"
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongWizard.h"
#include "library/gui/ReportPlayOrder.h"
#include "model/Item.h"
#include "model/LyricItem.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SelectSongDlg.h"
#include "online/gui/SongSelector.h"
#include "platform/MessageBox.h"

#include <wx/combobox.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdio>

namespace {

// Builds the cue in memory, so no song library is needed. The timed step clears the report and
// fills it again, which means a run that follows another also pays for removing the old rows. The
// test passes when the rows are complete and the median is within the limit.
bool PageListFilled()
{
    CLyricItem cue;
    for (int n = 1; n <= 500; ++n) {
        // Pages 3, 6, 9 and so on up to 498 become choruses, 166 of the 500; the other 334 are
        // verses. Numbers run through both kinds, so the first chorus carries number 3.
        CVerse slide(n % 3 == 0 ? SlideChorus : SlideVerse);
        slide.Number = n;
        slide.Text = wxString::Format("Line one of page %d\nLine two", n);
        cue.Slides.Add(slide);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages", wxDefaultPosition, wxSize(300, 600));
    auto* report = new CReportPlayOrder(frame, wxID_ANY);
    frame->Show();
    // Set up once before the timing, so the figure holds the filling and not the preparation of
    // the control.
    report->InitControl();
    const benchtiming::Timing fill = benchtiming::Measure(9, [&] {
        report->DeleteAllItems();
        report->FillFromLyricItem(&cue);
    });
    // Because a run empties the list before it fills it, the count must be exactly 500 however
    // many runs went before.
    const bool filled = report->GetItemCount() == 500;
    std::printf("page list of 500 pages filled: median %.2f ms, worst %.2f ms (target <= 10 ms)%s %s\n",
                fill.median, fill.worst, filled ? "" : " ROWS MISSING", benchverdict::AtMost(fill.median, 10));
    // Destroy queues the deletion of a top-level window, and the Yield gives the event loop a turn
    // to carry it out before the next benchmark opens its own. The argument true makes a nested
    // Yield return quietly instead of asserting.
    frame->Destroy();
    wxTheApp->Yield(true);
    return filled && fill.median <= 10;
}

// The timed step is the wizard's whole pass: building its sheet, filling the song, finishing from
// the play order page and destroying the sheet. The median therefore bounds more than the save
// alone.
bool WizardFinish()
{
    CScratchSongLibrary library("songwizardbench");
    if (!library.IsReady())
        return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "wizard");
    int run = 0;
    bool saved = true;
    const benchtiming::Timing finish = benchtiming::Measure(9, [&] {
        SongWizardPass pass;
        BuildSongWizardPass(pass, frame, false);
        CLyricItem& song = *pass.song;
        // The counter is raised here and read again for the SongID below, so the two lines must
        // keep this order. The first run gives "Wizard Song 1" with "U-W0001", the second "Wizard
        // Song 2" with "U-W0002", so no run saves a song that is already stored.
        song.SongTitle = wxString::Format("Wizard Song %d", ++run);
        song.SetTitle(song.SongTitle);
        song.SongID = wxString::Format("U-W%04d", run);
        // Stanzas 4, 8 and 12 are choruses and the other nine are verses.
        for (int n = 1; n <= 12; ++n)
            AddBenchStanza(song, n, n % 4 == 0 ? SlideChorus : SlideVerse,
                           wxString::Format("First line of %d\nSecond line\nThird line\nFourth line", n));
        // OnWizardFinish stands left of the && so that it still runs after an earlier run has
        // failed. The other way round, a false value would skip the save and the remaining runs
        // would be timed without it.
        saved = pass.playOrderPage->OnWizardFinish() && saved;
        pass.sheet->Destroy();
    });
    // A result of true from the wizard is not enough: the first run's song must also be found in
    // the library by its title and SongID. A record number of 0 or more counts as found.
    const bool stored = saved && FindSongRecordInLibrary("Wizard Song 1", "U-W0001") >= 0;
    std::printf("wizard Finish of a 12-stanza song: median %.2f ms, worst %.2f ms (target <= 50 ms)%s %s\n",
                finish.median, finish.worst, stored ? "" : " NOT SAVED", benchverdict::AtMost(finish.median, 50));
    frame->Destroy();
    wxTheApp->Yield(true);
    return stored && finish.median <= 50;
}

// Fills the scratch library that the caller has made ready, with one stanza and one play order row
// to a song. It gives up at the first song that is refused; otherwise the result of the commit
// decides. Numbers are padded to five digits, so song 123 is "B00123", "Song of praise 00123", and
// sorting by text agrees with sorting by number up to 99,999.
bool FillLibrary(int songs)
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    BeginTransaction(session);
    for (int i = 0; i < songs; ++i) {
        const int record = InsertSongRecord(wxString::Format("B%05d", i), wxString::Format("Song of praise %05d", i),
                                            "", "", "", "", "", 0, 0, 0, "");
        if (record < 0)
            return false;
        InsertVerseRow(&session, record, 0, 1, "First line\nSecond line", false);
        // Repeats the 0, 1 of the verse row above, so that the order entry refers to that stanza;
        // the last 0 is its place in the order.
        InsertPlayOrderRow(record, 0, 1, 0);
    }
    return CommitTransactionFlags(session);
}

// A new selector is made in each run, so the time covers reading and listing the whole library as
// well as painting.
bool SelectorShown()
{
    CScratchSongLibrary library("songselectorbench");
    const int songs = 10000;
    if (!library.IsReady() || !FillLibrary(songs))
        return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "selector");
    frame->Show();
    int listed = 0;
    const benchtiming::Timing open = benchtiming::Measure(9, [&] {
        SongSelection selection;
        auto* dialog = new CSongSelector(selection, frame);
        dialog->Show();
        // Paints now what would otherwise wait for the event loop, outside the measured step.
        dialog->Update();
        // Read while the dialog still exists; after the timing the last run's count is compared
        // with the 10,000 songs.
        listed = dialog->GetList()->GetRowCount();
        dialog->Destroy();
    });
    // The dialogs destroyed during the runs are cleared away in these rounds, after the timing.
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    std::printf("song selector with %d songs opened and painted: median %.2f ms, worst %.2f ms (target <= 100 ms) %s\n",
                listed, open.median, open.worst, benchverdict::AtMost(open.median, 100));
    frame->Destroy();
    wxTheApp->Yield(true);
    return listed == songs && open.median <= 100;
}

// Both timings use one open dialog. The filter is measured first, then the search text is cleared
// so that the full list is back before rows are picked for the preview.
bool PickerFilterAndPreview()
{
    CScratchSongLibrary library("songpickerbench");
    const int songs = 10000;
    if (!library.IsReady() || !FillLibrary(songs))
        return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "picker");
    frame->Show();
    CMainItemArray chosen;
    auto* dialog = new CSelectSongDlg(chosen, true, frame);
    dialog->Show();
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    CPageSongFinder* finder = dialog->GetFinder();
    CListSong* list = finder->GetList();
    // Each keystroke narrows or widens the text, as typing and erasing do.
    const wxString texts[] = {"praise 01", "praise 012", "praise 01", "praise 0"};
    int run = 0;
    int found = 0;
    const benchtiming::Timing filter = benchtiming::Measure(9, [&] {
        // The texts are used in turn and start again at the fifth run. "praise 0" occurs in all
        // 10,000 titles, "praise 01" in 1,000 and "praise 012" in 100, so the refill varies widely
        // in size. ChangeValue sends no text event, which leaves the Search call below as the one
        // that is timed.
        finder->GetSearchBox()->ChangeValue(texts[run++ % 4]);
        finder->Search(wxString(), wxString(), false);
        list->Update();
        // Keeps the largest list seen, since the texts match different numbers of songs. It is
        // printed for information and does not affect the verdict.
        found = std::max(found, list->GetRowCount());
    });
    finder->GetSearchBox()->ChangeValue(wxString());
    finder->Search(wxString(), wxString(), false);
    const bool listed = list->GetRowCount() == songs;
    int row = 0;
    const benchtiming::Timing preview = benchtiming::Measure(9, [&] {
        // Moves on 37 rows a run, to rows 37, 74, 111 and so on, so that a run does not ask for
        // the song already in the preview. The notification is called directly, as no user moves
        // the focus.
        list->SelectRow(row += 37, false);
        dialog->OnFinderNotify(FinderFocusChanged);
        dialog->Update();
    });
    const bool shown = dialog->GetPreviewSong() && !dialog->GetPreviewSong()->SongTitle.empty();
    std::printf("picker filter over %d songs, list refilled and painted: median %.2f ms, worst %.2f ms, up to %d rows "
                "(target <= 16 ms)%s %s\n",
                songs, filter.median, filter.worst, found, listed ? "" : " NOT EVERY SONG LISTED",
                benchverdict::AtMost(filter.median, 16));
    std::printf("picker finder row to its composed preview: median %.2f ms, worst %.2f ms (target <= 20 ms)%s %s\n",
                preview.median, preview.worst, shown ? "" : " NOTHING SHOWN", benchverdict::AtMost(preview.median, 20));
    dialog->Destroy();
    frame->Destroy();
    wxTheApp->Yield(true);
    return listed && shown && filter.median <= 16 && preview.median <= 20;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before any dialog is opened, since nobody is there to answer a message box in an
    // unattended run.
    MessageBoxTestMode::Enable(true);
    return benchmain::RunWindowBenchmarks(argc, argv, {PageListFilled, WizardFinish, SelectorShown, PickerFilterAndPreview});
}
