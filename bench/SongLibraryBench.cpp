// Song library import and searches on a library of 10,000 generated songs (5 to 8
// stanzas of four lines, about 900 characters of lyrics each).
// Targets: the 10,000 songs saved whole (rows and cue document) in under 5 s into a file
// under 60 MB; title search and rare-word lyric search under 5 ms each; a common-word
// lyric search that matches most songs under 20 ms, result records included.
// Then the library grown to 50,000 songs: the file within 3.5 KB a song, a rare word
// within 1 ms (the first search after the library opened and repeated) and "lord",
// which 45,000 songs hold, within 10 ms repeated, each as the song finder's list makes it
// (the records found and the texts of its first page); the first "lord" after the opening
// and "lord" with every row's texts are reported beside them, and so are lyric searches
// for texts of several words, which the song finder runs as the user types.
// SONG_BENCH_ONE_BY_ONE=1 also times 500 songs saved each in its own transaction.
#include "bench/BenchSongLibrary.h"
#include "bench/BenchVerdict.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Timing {
    double best, median, worst;
    size_t rows;
};

template <typename F> Timing Measure(F&& run)
{
    std::vector<double> ms;
    size_t rows = 0;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rows = run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back(), rows};
}

// limitMs 0: a figure printed without a limit.
void PrintFigure(const char* name, const Timing& t, double limitMs, bool judged = true)
{
    if (limitMs <= 0) {
        std::printf("%-42s %6zu songs  median %7.2f ms  worst %7.2f ms  %s\n", name, t.rows, t.median, t.worst,
                    benchverdict::Reported());
        return;
    }
    std::printf("%-42s %6zu songs  median %7.2f ms  worst %7.2f ms  (limit %.0f ms) %s\n", name, t.rows, t.median,
                t.worst, limitMs, judged ? benchverdict::AtMost(t.median, limitMs) : benchverdict::Reported());
}

// Texts of several words: whole words, a word's end and start, one with a leading space,
// and one with a wildcard.
const char* const kPhrases[] = {"river of light", "lord is", "of li", " of light", "river%light"};

// A lyric search as the song finder's list makes it: the records of the songs found, and
// the texts of the first page of rows.
size_t ListFill(CDbSession& s, const char* text)
{
    std::vector<uint32_t> records = SearchSongRecords(s, wxString::FromUTF8(text), SONG_SEARCH_LYRICS, -1, true);
    if (!std::is_sorted(records.begin(), records.end())) std::sort(records.begin(), records.end());
    std::vector<CSongSearchRow> page;
    ReadSongListRows(s, records.data(), std::min<size_t>(records.size(), 64), page);
    return records.size();
}

// The library grown to 50,000 songs: its size a song and the lyric searches.
bool ScaleFigures(CSongLibraryState& lib, CBenchSongMaker& maker, int from, const wxString& path)
{
    constexpr int kScaleSongs = 50000;
    constexpr double kKiBPerSongLimit = 3.5;
    for (int start = from; start < kScaleSongs; start += 10000) {
        std::vector<std::unique_ptr<CLyricItem>> songs;
        for (int i = start; i < std::min(kScaleSongs, start + 10000); ++i) songs.push_back(maker.Make(i, "U-"));
        std::vector<CLyricItem*> batch;
        for (auto& song : songs) batch.push_back(song.get());
        const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
        if (std::count(saved.begin(), saved.end(), true) != int(batch.size())) return false;
    }
    lib.SongLibrarySession.Close();
    const double kib = wxFileName::GetSize(path).ToDouble() / 1024 / kScaleSongs;
    std::printf("%-42s %6d songs  %.2f KB a song  (limit %.1f KB) %s\n", "library file", kScaleSongs, kib,
                kKiBPerSongLimit, benchverdict::AtMost(kib, kKiBPerSongLimit));
    // The first searches after the library opened, as at the program's start, where the
    // lyric searches are readied when the program is next idle.
    UpgradeSongLibrarySchema(false);
    CDbSession& s = lib.SongLibrarySession;
    ReadySongSearches(s);
    // What the song finder's list waits for: the records found, and the texts of the rows
    // of its first page.
    auto search = [&](const char* text) { return ListFill(s, text); };
    auto wholeRows = [&](const char* text) {
        return SearchSongLibrary(s, wxString::FromUTF8(text), SONG_SEARCH_LYRICS, -1, true).size();
    };
    auto once = [&](const char* text) {
        const auto start = std::chrono::steady_clock::now();
        const size_t rows = search(text);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return Timing{ms, ms, ms, rows};
    };
    const Timing rareFirst = once("zephyrine");
    const Timing commonFirst = once("lord");
    const Timing rare = Measure([&] { return search("zephyrine"); });
    const Timing common = Measure([&] { return search("lord"); });
    const Timing commonRows = Measure([&] { return wholeRows("lord"); });
    PrintFigure("50,000 songs: rare word, first after opening", rareFirst, 1);
    PrintFigure("50,000 songs: rare word \"zephyrine\"", rare, 1);
    PrintFigure("50,000 songs: \"lord\", first after opening", commonFirst, 10, false);
    PrintFigure("50,000 songs: \"lord\" repeated", common, 10);
    PrintFigure("50,000 songs: \"lord\" with every row's texts", commonRows, 10, false);
    for (const char* phrase : kPhrases) {
        const std::string name = std::string("50,000 songs: \"") + phrase + "\"";
        PrintFigure(name.c_str(), Measure([&] { return search(phrase); }), 0, false);
    }
    return kib <= kKiBPerSongLimit && rareFirst.median <= 1 && rare.median <= 1 && common.median <= 10;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    // SONG_BENCH_OPEN=<library kept by SONG_BENCH_KEEP>: only the searches of the grown
    // library, for profiling them without building it again.
    if (const char* kept = getenv("SONG_BENCH_OPEN")) {
        CSongLibraryState& lib = TheSongLibrary();
        lib.SongLibraryPath = wxString::FromUTF8(kept);
        UpgradeSongLibrarySchema(false);
        if (!lib.SongLibraryReady) return 1;
        CDbSession& s = lib.SongLibrarySession;
        ReadySongSearches(s); // as the program does when next idle
        const int rounds = getenv("SONG_BENCH_ROUNDS") ? atoi(getenv("SONG_BENCH_ROUNDS")) : 15;
        // SONG_BENCH_ROWS=1: every row's texts, as the searches that hand out whole rows.
        const bool wholeRows = getenv("SONG_BENCH_ROWS") != nullptr;
        std::vector<const char*> texts = {"zephyrine", "lord"};
        texts.insert(texts.end(), std::begin(kPhrases), std::end(kPhrases));
        for (const char* text : texts) {
            std::vector<double> ms;
            size_t rows = 0;
            for (int i = 0; i < rounds; ++i) {
                const auto start = std::chrono::steady_clock::now();
                rows = wholeRows ? SearchSongLibrary(s, wxString::FromUTF8(text), SONG_SEARCH_LYRICS, -1, true).size()
                                 : ListFill(s, text);
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            std::printf("%-16s %6zu songs  first %7.2f ms", text, rows, ms.front());
            std::sort(ms.begin() + 1, ms.end());
            std::printf("  then median %7.2f ms\n", ms[1 + (ms.size() - 1) / 2]);
        }
        lib.Close();
        return 0;
    }
    char folder[] = "/tmp/songbench.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const wxString path = wxString(folder) + "/Songs4.db";
    if (!CreateSongLibraryFile(path)) return 1;
    CSongLibraryState& lib = TheSongLibrary();
    lib.SongLibraryPath = path;
    UpgradeSongLibrarySchema(false);
    if (!lib.SongLibraryReady) return 1;

    const int songCount = 10000;
    CBenchSongMaker maker;
    auto makeSong = [&](int i, const wxString& idPrefix) { return maker.Make(i, idPrefix); };

    std::vector<std::unique_ptr<CLyricItem>> songs;
    for (int i = 0; i < songCount; ++i) songs.push_back(makeSong(i, "U-"));
    std::vector<CLyricItem*> batch;
    for (auto& song : songs) batch.push_back(song.get());
    const size_t cueBytes = songs.front()->GetCueXml().utf8_str().length();

    const auto fillStart = std::chrono::steady_clock::now();
    const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
    const double fillSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count();
    if (std::count(saved.begin(), saved.end(), true) != songCount) return 1;
    const double megabytes = wxFileName::GetSize(path).ToDouble() / 1e6;
    const bool importOk = fillSeconds < 5 && megabytes < 60;
    std::printf("%d songs (cue document %zu bytes each) saved in one transaction in %.2f s, library %.1f MB "
                "(target < 5 s, < 60 MB) %s\n",
                songCount, cueBytes, fillSeconds, megabytes, benchverdict::Verdict(importOk));
    // The program lets go of songs once they are saved. Kept, the 10,000 songs (most of the
    // 400 MB the process holds, in small objects) left the searches a heap no user has and
    // doubled their times.
    batch.clear();
    songs.clear();

    CDbSession& s = lib.SongLibrarySession;
    const unsigned all = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR | SONG_SEARCH_COPYRIGHT |
                         SONG_SEARCH_SONGID | SONG_SEARCH_CCLI | SONG_SEARCH_HYMNAL | SONG_SEARCH_NOTES;
    struct Case {
        const char* name;
        const char* text;
        unsigned fields;
        double targetMs;
    } cases[] = {
        {"title search \"mercy 12\"", "mercy 12", SONG_SEARCH_TITLE, 5},
        {"rare-word lyric search \"zephyrine\"", "zephyrine", SONG_SEARCH_LYRICS, 5},
        {"common-word lyric search \"lord\"", "lord", SONG_SEARCH_LYRICS, 20},
        {"all fields \"canción\"", "canción", all, 0},
    };
    bool ok = importOk;
    for (const Case& c : cases) {
        const Timing t = Measure([&] { return SearchSongLibrary(s, wxString::FromUTF8(c.text), c.fields, -1, true).size(); });
        const bool pass = c.targetMs == 0 || t.median < c.targetMs;
        ok &= pass;
        if (c.targetMs == 0)
            std::printf("%-42s %6zu songs  median %7.2f ms  best %7.2f ms\n", c.name, t.rows, t.median, t.best);
        else
            std::printf("%-42s %6zu songs  median %7.2f ms  best %7.2f ms  (target < %.0f ms) %s\n", c.name, t.rows,
                        t.median, t.best, c.targetMs, benchverdict::Verdict(pass));
    }
    // Opening the library as the program does at start, its schema current: the checks
    // that bring older files up to date are skipped.
    {
        const Timing t = Measure([&] {
            lib.SongLibrarySession.Close();
            UpgradeSongLibrarySchema(false);
            return size_t(lib.SongLibraryReady ? 1 : 0);
        });
        const bool pass = t.rows == 1 && t.median < 5;
        ok &= pass;
        std::printf("%-42s %6s        median %7.2f ms  best %7.2f ms  (target < 5 ms) %s\n",
                    "library opened, schema current", "", t.median, t.best, benchverdict::Verdict(pass));
    }
    ok = ScaleFigures(lib, maker, songCount, path) && ok;
    // After the searches, so their figures are of the library alone.
    if (getenv("SONG_BENCH_ONE_BY_ONE")) {
        const int count = 500;
        std::vector<std::unique_ptr<CLyricItem>> more;
        for (int i = 0; i < count; ++i) more.push_back(makeSong(i, "W-"));
        const auto start = std::chrono::steady_clock::now();
        for (auto& song : more)
            if (!SaveSongToLibrary(*song, true)) return 1;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d songs saved one by one in %.2f s (%.2f ms a song)\n", count, seconds, seconds * 1000 / count);
    }
    lib.Close();
    if (getenv("SONG_BENCH_KEEP")) {
        std::printf("library kept at %s\n", (const char*)path.utf8_str());
    } else {
        wxRemoveFile(path);
        wxRmdir(folder);
    }
    return ok ? 0 : 2;
}
