// Timings of the decks' core: the active-deck update with unchanged focus, a typed
// reference taken into a Bible cue (its title and layout included), extending a
// passage by a verse, and splitting the first screen of "lord" hits around their match.
#include "bench/BenchKjv.h"
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "decks/BibleCue.h"
#include "decks/BiblePassage.h"
#include "decks/DeckManager.h"
#include "decks/ExcerptSplit.h"
#include "model/BibleItem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tools/sword2bible/SwordToBible.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

// The timings share state: the book list made for the typed reference also serves the later
// extension and search, and the cue it fills is loaded again by the extension. Exit code 2 means
// the toolkit did not initialise and 1 that the KJV library was not made; otherwise
// benchverdict::ExitCode() decides.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;

    // Focus that stays in one deck: the holder answers at once.
    int deck = 0, control = 0;
    // The addresses of two local ints serve as the deck and the focused control, and the lambdas
    // answer the holder's questions about them, so this timing needs no real window.
    CActiveDeckHolder::Services services;
    services.previewSource = [](CActiveDeckHolder::Window, int& source) {
        source = 5014;
        return true;
    };
    services.contains = [](CActiveDeckHolder::Window, CActiveDeckHolder::Window) { return true; };
    CActiveDeckHolder holder(services);
    holder.RegisterDeck(&deck);
    // Done once outside the timer, so that every timed call repeats the same control.
    holder.UpdateActiveDeck(&control);
    const int loops = 1000000;
    const benchtiming::Timing same = benchtiming::Measure(5, [&] {
        for (int i = 0; i < loops; ++i)
            holder.UpdateActiveDeck(&control);
    });
    // The median is in milliseconds for the whole loop: 50 ms over 1,000,000 calls is 50 * 1000 /
    // 1000000 = 0.05 us a call.
    std::printf("UpdateActiveDeck, unchanged focus: %.4f us (target <= 2 us) %s\n", same.median * 1000.0 / loops,
                benchverdict::AtMost(same.median * 1000.0 / loops, 2));

    const benchkjv::KjvLibrary kjv = benchkjv::MakeKjvLibrary("deckbench");
    if (kjv.folder.empty())
        return 1;
    const wxString folder = kjv.folder;

    CBibleBookList books;
    CBibleItem cue;
    // The first pass starts from an empty cue, later ones from the cue the pass before has filled.
    // A reference that does not parse leaves the cue as it was.
    const benchtiming::Timing typed = benchtiming::Measure(20, [&] {
        CBiblePassage passage = PassageOfCue(cue);
        wxString text = wxT("John 3:16-18");
        bool changed = false;
        if (books.ParseReference(passage, text, wxT("King James Version"), changed))
            TakeLoadedPassage(passage, cue, true);
    });
    std::printf("typed \"John 3:16-18\" into the cue (%d pages): %.3f ms median, %.3f worst (target <= 16 ms with "
                "the page strip) %s\n",
                cue.GetDisplayPageCount(), typed.median, typed.worst, benchverdict::AtMost(typed.median, 16));

    const benchtiming::Timing extend = benchtiming::Measure(20, [&] {
        // Each pass goes back to the single verse first, or the range would not start from 3:36
        // again. John 3 ends at that verse, so the step forward depends on the limits the two
        // callbacks supply.
        LoadBibleCuePassageByNumber(cue, wxT("King James Version"), 303, 3, 3, 36, 36, true);
        CPassageRange range{3, 3, 36, 36};
        ExtendPassageRange(range, true, [&] { return books.GetLastChapter(303); },
                           [&](int chapter) { return books.GetLastVerse(303, chapter); });
        LoadBibleCuePassageByNumber(cue, wxT("King James Version"), 303, range.firstChapter, range.lastChapter,
                                    range.firstVerse, range.lastVerse, true);
    });
    std::printf("extend next from John 3:36 (reload of both passages): %.3f ms median (target <= 16 ms) %s\n",
                extend.median, benchverdict::AtMost(extend.median, 16));

    std::vector<CExcerpt> hits;
    wxString message;
    // This untimed search supplies the hit count for the printed line.
    SearchBible(books, wxT("lord"), SearchEntireBible, 0, 0, hits, message);
    CExcerptMeasure measure;
    // A fixed 7 units a character keeps the result independent of fonts: a width of 400 holds 57
    // characters (399).
    measure.normal = [](const wxString& s) { return static_cast<int>(s.length()) * 7; };
    measure.match = measure.normal;
    // The search is repeated into an empty vector, so the figure covers the search and the
    // splitting of up to 40 hits.
    const benchtiming::Timing screen = benchtiming::Measure(20, [&] {
        std::vector<CExcerpt> fresh;
        SearchBible(books, wxT("lord"), SearchEntireBible, 0, 0, fresh, message);
        for (size_t i = 0; i < fresh.size() && i < 40; ++i)
            SplitAtMatch(wxT("lord"), fresh[i].text, 400, measure);
    });
    std::printf("\"lord\" over the KJV to the first screen of split hits (%zu hits): %.2f ms median (target <= 30 ms) %s\n",
                hits.size(), screen.median, benchverdict::AtMost(screen.median, 30));

    // The empty list is published before the folder that held the library is deleted.
    PublishBibleVersions({});
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}
