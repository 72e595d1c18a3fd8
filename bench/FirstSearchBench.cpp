// The first searches of a fresh process, as a user meets them after starting the program:
// a library of 10,000 generated songs and the King James Version are made once, then each
// figure is taken in a process of its own (this program started again), which opens the
// library as the program does at start and times
// - the library's open itself;
// - the first common-word lyric search "lord", title search and whole-Bible search "lord",
//   each beside the same search repeated in that process.
// Before each process the system forgets the files, as after the computer started; the
// process reads them in the background once started, as the program does, and the user
// searches after that reading (its time is shown) and after the Bible finder readied its
// version, as it does when its books are loaded. Each first figure is the median of
// three fresh processes.
#include "app/tests/ChildProcess.h"
#include "bench/BenchKjv.h"
#include "bench/BenchSongLibrary.h"
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "decks/BibleDatabase.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "platform/FilePrefetch.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSongs = 10000;
constexpr int kFreshProcesses = 3;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Case {
    const char* name;
    const char* what; // the child's argument
    double firstLimitMs;
};

const Case kCases[] = {
    {"library opened", "open", 20},
    {"lyric search \"lord\"", "lyric", 60},
    {"title search \"mercy 12\"", "title", 10},
    {"whole-Bible search \"lord\"", "bible", 40},
};

// In the child: the first figure and the repeated one (0 when not repeated), printed as
// "figures <first> <repeated> <found> <background reading>".
int RunChild(const std::string& what, const wxString& folder)
{
    const auto openStart = std::chrono::steady_clock::now();
    CSongLibraryState& library = TheSongLibrary();
    library.SongLibraryPath = folder + "/Songs4.db";
    UpgradeSongLibrarySchema(false);
    const double open = Since(openStart);
    if (!library.SongLibraryReady) return 1;
    if (what == "open") {
        std::printf("figures %.3f 0 1 0\n", open);
        return 0;
    }
    const auto prefetchStart = std::chrono::steady_clock::now();
    PrefetchFiles({library.SongLibraryPath.utf8_string(), (folder + "/Bibles/kjv.msb").utf8_string()}).wait();
    const double prefetch = Since(prefetchStart);
    size_t found = 0;
    std::function<void()> search;
    CBibleBookList books;
    if (what == "bible") {
        SetBibleLibraryFolder(folder + "/Bibles");
        CProfileFile profile(folder + "/settings.ini");
        LoadBibleVersions(folder + "/Bibles", profile, "Bibles");
        wxString version = "King James Version";
        if (!books.LoadBooks(version)) return 1;
        // The finder readies the version when its window is next idle; a user's typing
        // takes far longer than that, so the search meets it done. CANTIVO_BENCH_COLD_FINDER
        // set leaves it out, to compare.
        if (!std::getenv("CANTIVO_BENCH_COLD_FINDER")) books.WarmForSearches();
        search = [&] {
            std::vector<CExcerpt> excerpts;
            wxString message;
            found = SearchBible(books, "lord", SearchEntireBible, 0, 0, excerpts, message);
        };
    } else {
        const bool lyric = what == "lyric";
        search = [&, lyric] {
            found = SearchSongLibrary(library.SongLibrarySession, lyric ? "lord" : "mercy 12",
                                      lyric ? SONG_SEARCH_LYRICS : SONG_SEARCH_TITLE, -1, true)
                        .size();
        };
    }
    const auto start = std::chrono::steady_clock::now();
    search();
    const double first = Since(start);
    const benchtiming::Timing repeated = benchtiming::Measure(9, search);
    std::printf("figures %.3f %.3f %zu %.3f\n", first, repeated.median, found, prefetch);
    library.Close();
    return 0;
}

// Lets the system forget the folder's files, as after the computer started: the first
// search reads them from the disk.
void ForgetFiles(const std::string& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

bool MakeLibrary(const wxString& folder)
{
    CSongLibraryState& library = TheSongLibrary();
    library.SongLibraryPath = folder + "/Songs4.db";
    if (!CreateSongLibraryFile(library.SongLibraryPath)) return false;
    UpgradeSongLibrarySchema(false);
    if (!library.SongLibraryReady) return false;
    CBenchSongMaker maker;
    std::vector<std::unique_ptr<CLyricItem>> songs;
    std::vector<CLyricItem*> batch;
    for (int i = 0; i < kSongs; ++i) batch.push_back(songs.emplace_back(maker.Make(i, "F-")).get());
    const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
    library.Close();
    return std::count(saved.begin(), saved.end(), true) == kSongs;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 2;
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], wxString::FromUTF8(argv[3]));

    const benchkjv::KjvLibrary kjv = benchkjv::MakeKjvLibrary("firstsearch");
    if (kjv.folder.empty()) return 2;
    if (!MakeLibrary(kjv.folder)) {
        std::fprintf(stderr, "the library of %d songs could not be made\n", kSongs);
        return 2;
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 2;
    const std::vector<std::string> env = testchild::Environment({});
    int failure = 0;
    for (const Case& c : kCases) {
        std::vector<double> firsts, repeats, prefetches;
        unsigned long found = 0;
        for (int run = 0; run < kFreshProcesses; ++run) {
            ForgetFiles(kjv.folder.utf8_string());
            testchild::Child child = testchild::Start({"--child", c.what, kjv.folder.utf8_string()}, env, self);
            const testchild::Result result = testchild::Finish(child);
            double first = 0, repeated = 0, prefetch = 0;
            if (result.exitCode != 0 ||
                std::sscanf(result.out.c_str(), "figures %lf %lf %lu %lf", &first, &repeated, &found, &prefetch) != 4) {
                std::fprintf(stderr, "%s: the fresh process failed (%d): %s\n", c.name, result.exitCode,
                             result.err.c_str());
                failure = 2;
                break;
            }
            firsts.push_back(first);
            repeats.push_back(repeated);
            prefetches.push_back(prefetch);
        }
        if (firsts.empty()) continue;
        const auto median = [](std::vector<double>& values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double first = median(firsts);
        if (std::strcmp(c.what, "open") == 0) {
            std::printf("%s, first of a fresh process: median %.2f ms, worst %.2f ms (target <= %.0f ms) %s\n", c.name,
                        first, firsts.back(), c.firstLimitMs, benchverdict::AtMost(first, c.firstLimitMs));
            continue;
        }
        const double repeated = median(repeats);
        const double prefetch = median(prefetches);
        std::printf("  %s: files read in the background in %.0f ms; repeated search %.2f ms\n", c.name, prefetch,
                    repeated);
        std::printf("%s, first of a fresh process (%lu found): median %.2f ms, worst %.2f ms (target <= %.0f ms) %s\n",
                    c.name, found, first, firsts.back(), c.firstLimitMs, benchverdict::AtMost(first, c.firstLimitMs));
    }
    wxFileName::Rmdir(kjv.folder, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode(failure);
}
