// The song finder over a library of 10,000 generated songs (run under xvfb-run).
// Targets: the whole library listed and painted in the song list under 40 ms; a title
// search to the painted list under 15 ms; all rows sorted by title under 15 ms; the tiles
// of a twelve-stanza song shown under 20 ms.
#include "BenchSongLibrary.h"
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "library/OleDb.h"
#include "library/SongTable.h"
#include "online/gui/Chapters.h"
#include "online/gui/PageSongFinder.h"

#include <wx/frame.h>

#include <cstdio>
#include <random>

namespace {

// "mercy" and "grace" have to stay in this list, because the title search below looks for them.
const char* const kWords[] = {"grace", "mercy", "light", "heaven", "glory", "praise", "holy", "spirit", "peace",
                              "joy",   "love",  "faith", "hope",   "river", "king",   "cross", "morning", "song"};

// Makes a library of random but repeatable titles; the caller must have the scratch library ready.
// Two words drawn from 18 give just 324 pairs, so the running number at the end is what keeps the
// titles apart.
bool FillLibrary(int songs)
{
    // The C++ standard fixes the sequence of mt19937 for a given seed, so results from separate
    // runs of the program can be compared.
    std::mt19937 rng(7);
    // The division yields the number of words, 18 at present, so the index stays within 0 to 17
    // and follows the array when words are added.
    const auto word = [&] { return wxString(kWords[rng() % (sizeof kWords / sizeof *kWords)]); };
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    BeginTransaction(session);
    for (int i = 0; i < songs; ++i) {
        const wxString title = word() + " " + word() + wxString::Format(" %d", i);
        const int record = InsertSongRecord(wxString::Format("B%05d", i), title, "", "", "", "", "", 0, 0, 0, "");
        if (record < 0)
            return false;
        // The first song, "B00000", gets twelve stanzas for the tile timing, and SongFinder looks
        // it up by that SongID. The others get two.
        const int stanzas = i == 0 ? 12 : 2;
        for (int n = 1; n <= stanzas; ++n) {
            InsertVerseRow(&session, record, 0, n, word() + " " + word() + "\n" + word() + " " + word(), false);
            // Places in the order count from 0 while stanzas count from 1, hence n - 1.
            InsertPlayOrderRow(record, 0, n, n - 1);
        }
    }
    return CommitTransactionFlags(session);
}

// Four timings share one finder page, and their order matters: the search narrows the list, so the
// full list is restored before the sort and the tiles are measured.
bool SongFinder()
{
    CScratchSongLibrary library("songfinderbench");
    const int songs = 10000;
    if (!library.IsReady() || !FillLibrary(songs)) {
        std::fprintf(stderr, "the library could not be made\n");
        return false;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(600, 800));
    auto* page = new CPageSongFinder(-1, FinderDeck, frame);
    frame->Show();
    // Lets the new window lay itself out and paint first, so that this work does not fall into the
    // first timing.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    CListSong* list = page->GetList();

    const benchtiming::Timing whole = benchtiming::Measure(9, [&] {
        page->GetSearchBox()->ChangeValue(wxString());
        page->Search(wxString(), wxString(), false);
        list->Update();
    });
    // Has to be read here, before the search below replaces the rows.
    const bool listed = list->GetRowCount() == songs;
    const benchtiming::Timing search = benchtiming::Measure(9, [&] {
        // About one title in 324, some 31 of the 10,000, begins with exactly this pair of words.
        page->GetSearchBox()->ChangeValue("mercy grace");
        page->Search(wxString(), wxString(), false);
        list->Update();
    });
    const int found = list->GetRowCount();
    // Brings back all rows, untimed. Without this the sort would handle the few rows found, and
    // the twelve-stanza song might not be among them.
    page->GetSearchBox()->ChangeValue(wxString());
    page->Search(wxString(), wxString(), false);
    const benchtiming::Timing sort = benchtiming::Measure(9, [&] {
        // Title ascending and descending in turn: every run sorts all rows.
        list->SortByColumn(1);
        // When the first call leaves the sort mode at 0, a second call follows in the same run, so
        // that run still ends with the titles sorted.
        if (list->GetSortMode() == 0)
            list->SortByColumn(1);
        list->Update();
    });

    page->ShowSectionsView();
    // The sort has moved the rows, so the song is searched for by its SongID. The entry is fetched
    // after the last refill of the list and used with no further search in between.
    CSongListEntry* twelve = nullptr;
    for (int row = 0; row < list->GetRowCount() && !twelve; ++row)
        if (list->GetEntry(row)->SongID == "B00000")
            twelve = list->GetEntry(row);
    const benchtiming::Timing tiles = benchtiming::Measure(9, [&] {
        page->ShowSections(twelve, 0);
        page->GetSections()->Update();
    });
    const int tileCount = page->GetSections()->GetTileCount();

    std::printf("whole library listed and painted: median %.2f ms, worst %.2f ms, %d rows (target < 40 ms)%s %s\n",
                whole.median, whole.worst, list->GetRowCount(), listed ? "" : " -- not every song is listed",
                benchverdict::Below(whole.median, 40));
    std::printf("title search to the painted list: median %.2f ms, worst %.2f ms, %d rows (target < 15 ms) %s\n",
                search.median, search.worst, found, benchverdict::Below(search.median, 15));
    std::printf("all rows sorted by title: median %.2f ms, worst %.2f ms (target < 15 ms) %s\n", sort.median,
                sort.worst, benchverdict::Below(sort.median, 15));
    std::printf("twelve-stanza song's tiles shown: median %.2f ms, worst %.2f ms, %d tiles (target < 20 ms) %s\n",
                tiles.median, tiles.worst, tileCount, benchverdict::Below(tiles.median, 20));
    frame->Destroy();
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    // Besides the four medians, the full list and one tile for each of the twelve stanzas are
    // required. The limits are strict: a search median of exactly 15 ms fails.
    return listed && tileCount == 12 && whole.median < 40 && search.median < 15 && sort.median < 15 &&
           tiles.median < 20;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SongFinder});
}
