// The Songs deck's search box as a user searches with it (run under xvfb-run): over a
// library of 10,000 generated songs, a search text in the box and Enter pressed, timed
// from Enter to the list's rows painted with the songs found. The first search of
// the deck and the same searches again; common lyric word "lord" (9,000 songs) and a
// title (2 songs). Limits: 60 ms for the common word, 30 ms for the title.
#include "BenchSongLibrary.h"
#include "WindowBenchMain.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "online/SongList.h"
#include "online/gui/Chapters.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"

#include <wx/combobox.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSongs = 10000;

bool FillLibrary()
{
    CBenchSongMaker maker;
    std::vector<std::unique_ptr<CLyricItem>> songs;
    std::vector<CLyricItem*> batch;
    for (int i = 0; i < kSongs; ++i) batch.push_back(songs.emplace_back(maker.Make(i, "K-")).get());
    const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
    return std::count(saved.begin(), saved.end(), true) == kSongs;
}

void Pump(int times)
{
    for (int i = 0; i < times; ++i)
        wxTheApp->Yield(true);
}

// Puts the text in the search box as typed and presses Enter there (the box's own Enter
// event; the search starts at Enter, so the typing itself is not timed); the time from
// Enter to the list painted with the expected number of rows, or a negative time.
double TypeAndSearch(CPageSongFinder& page, const char* text, int expected, bool& painted)
{
    wxComboBox* box = page.GetSearchBox();
    box->SetFocus();
    box->ChangeValue(text);
    Pump(3);
    painted = false;
    const auto start = std::chrono::steady_clock::now();
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
    enter.SetEventObject(box);
    enter.SetString(box->GetValue());
    box->GetEventHandler()->ProcessEvent(enter);
    const auto limit = start + std::chrono::seconds(5);
    while (!(painted && page.GetList()->GetRowCount() == expected) && std::chrono::steady_clock::now() < limit)
        wxTheApp->Yield(true);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return page.GetList()->GetRowCount() == expected && painted ? ms : -1;
}

bool SearchBox()
{
    CScratchSongLibrary library("searchboxbench");
    if (!library.IsReady() || !FillLibrary()) {
        std::fprintf(stderr, "the library could not be made\n");
        return false;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(600, 800));
    auto* page = new CPageSongFinder(-1, FinderDeck, frame);
    frame->Show();
    frame->Raise();
    Pump(10);
    bool painted = false;
    benchmain::WatchPaints(page->GetList(), painted);

    struct Case {
        const char* name;
        const char* text;
        int expected;
        double limitMs;
    } cases[] = {
        {"common lyric word \"lord\"", "lord", 9000, 60},
        {"title \"mercy 12\"", "mercy 12", -1, 30},
    };
    // The rows a title search finds, whatever words the generated titles took.
    cases[1].expected = int(SearchSongLibrary(TheSongLibrary().SongLibrarySession, "mercy 12",
                                              SearchFieldsFromMask(page->GetFieldMask()), -1, true)
                                .size());
    bool ok = true;
    for (const Case& c : cases) {
        const double first = TypeAndSearch(*page, c.text, c.expected, painted);
        std::vector<double> again;
        for (int run = 0; run < 7; ++run) {
            // Another list in between, as the user's next search leaves it.
            TypeAndSearch(*page, "zephyrine", 3, painted);
            again.push_back(TypeAndSearch(*page, c.text, c.expected, painted));
        }
        std::sort(again.begin(), again.end());
        const double median = again[again.size() / 2];
        const bool done = first >= 0 && again.front() >= 0;
        if (!done) std::printf("%s: the list did not show the %d songs\n", c.name, c.expected);
        std::printf("search box, %s, Enter to the list painted (%d songs): first %.2f ms, then median %.2f "
                    "ms, worst %.2f ms (target <= %.0f ms) %s\n",
                    c.name, c.expected, first, median, again.back(), c.limitMs,
                    benchverdict::Verdict(done && first <= c.limitMs && median <= c.limitMs));
        ok = ok && done;
    }
    frame->Destroy();
    Pump(3);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SearchBox});
}
