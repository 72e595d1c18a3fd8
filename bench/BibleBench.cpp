// Timings of the Bible engine: converting the whole King James module, loading a
// ten-verse passage, and whole-Bible searches for a common and a rare word.
#include "BenchTiming.h"
#include "BenchVerdict.h"
#include "decks/BiblePassage.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tools/sword2bible/SwordToBible.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Conversion {
    bool ok = false;
    int books = 0;
    int verses = 0;
    double seconds = 0;
    char error[512] = {};
};

// The program converts a module with its converter, a program of its own, so its
// searches never run in a process that has been through a conversion: the conversion
// is timed in a child process, and the searches run in this one.
Conversion ConvertInChild(const SwordConvertOptions& options)
{
    Conversion done;
    int channel[2];
    if (pipe(channel) != 0) {
        std::snprintf(done.error, sizeof done.error, "no pipe");
        return done;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Conversion report;
        const auto start = std::chrono::steady_clock::now();
        const SwordConvertResult result = ConvertSwordModule(options);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        report.ok = result.ok;
        report.books = result.books;
        report.verses = result.verses;
        report.seconds = spent.count();
        std::snprintf(report.error, sizeof report.error, "%s", static_cast<const char*>(result.error.utf8_str()));
        const bool written = write(channel[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        std::snprintf(done.error, sizeof done.error, "no child process");
        return done;
    }
    if (read(channel[0], &done, sizeof done) != static_cast<ssize_t>(sizeof done)) {
        done = Conversion();
        std::snprintf(done.error, sizeof done.error, "the converting process ended without a report");
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return done;
}

// The median of the repeats, so that one stall of the machine does not decide the figure.
double Millis(const std::function<void()>& work, int repeats, const std::function<void()>& after = {})
{
    work(); // warm the caches once
    if (after)
        after();
    return benchtiming::Measure(repeats, work, after).median;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    char pattern[] = "/tmp/biblebench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 2;
    const wxString folder = wxString::FromUTF8(made);
    const wxString library = Paths::Join(folder, wxT("Bibles"));
    wxFileName::Mkdir(library, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);

    SwordConvertOptions options;
    options.moduleName = wxT("engKJV2006eb");
    options.outputPath = Paths::Join(library, wxT("kjv.msb"));
    options.versionName = wxT("King James Version");
    options.abbreviation = wxT("KJV");
    const Conversion result = ConvertInChild(options);
    if (!result.ok) {
        std::fprintf(stderr, "conversion failed: %s\n", result.error);
        return 1;
    }
    std::printf("convert whole KJV (%d books, %d verses): %.2f s (target < 5 s) %s\n", result.books, result.verses,
                result.seconds, benchverdict::Below(result.seconds, 5));

    CProfileFile profile(Paths::Join(folder, wxT("settings.ini")));
    LoadBibleVersions(library, profile, wxT("Bibles"));

    CBiblePassage cue;
    const double load = Millis([&] { LoadBiblePassage(cue, wxT("King James Version"), 303, 3, 3, 7, 16, 1, true); }, 200);
    std::printf("load John 3:7-16 (%zu verses): %.3f ms (target < 1 ms) %s\n", cue.slides.size(), load,
                benchverdict::Below(load, 1));

    CBibleBookList books;
    wxString version = wxT("King James Version");
    books.LoadBooks(version);
    std::vector<CExcerpt> excerpts;
    wxString message;
    unsigned hits = 0;
    const double common = Millis([&] { hits = SearchBible(books, wxT("lord"), SearchEntireBible, 0, 0, excerpts, message); }, 20);
    std::printf("search whole Bible for \"lord\" (%u verses): %.2f ms (target < 10 ms) %s\n", hits, common,
                benchverdict::Below(common, 10));
    // The first search of a finder window has no earlier excerpts whose strings it can
    // reuse. Its results stay shown until the next search refills them or the window
    // closes, so they are let go outside the clock.
    std::vector<CExcerpt> fresh;
    const double first = Millis([&] { hits = SearchBible(books, wxT("lord"), SearchEntireBible, 0, 0, fresh, message); }, 20,
                                [&] { std::vector<CExcerpt>().swap(fresh); });
    std::printf("  the same into an empty result list: %.2f ms (target < 10 ms) %s\n", first,
                benchverdict::Below(first, 10));
    const double rare = Millis([&] { hits = SearchBible(books, wxT("Melchisedec"), SearchEntireBible, 0, 0, excerpts, message); }, 50);
    std::printf("search whole Bible for \"Melchisedec\" (%u verses): %.2f ms (target < 5 ms) %s\n", hits, rare,
                benchverdict::Below(rare, 5));
    const double phrase = Millis([&] { hits = SearchBible(books, wxT("so loved the world"), SearchEntireBible, 0, 0, excerpts, message); }, 50);
    std::printf("search whole Bible for \"so loved the world\" (%u verses): %.2f ms (target < 5 ms) %s\n", hits, phrase,
                benchverdict::Below(phrase, 5));
    // The module sets its apostrophes as U+2019: the plain one typed must fold to match.
    const double apostrophe = Millis([&] { hits = SearchBible(books, wxT("Lord's"), SearchEntireBible, 0, 0, excerpts, message); }, 20);
    std::printf("search whole Bible for \"Lord's\" (%u verses): %.2f ms (target < 10 ms) %s\n", hits, apostrophe,
                benchverdict::Below(apostrophe, 10));
    CBiblePassage numbered;
    wxString reference = wxT("II Kings 2:11");
    bool changed = false;
    const double parse = Millis([&] {
        CBibleBookList list;
        wxString typed = reference;
        list.ParseReference(numbered, typed, wxT("King James Version"), changed);
    }, 100);
    std::printf("parse and load \"II Kings 2:11\" (%zu verse): %.3f ms (target < 2 ms) %s\n", numbered.slides.size(), parse,
                benchverdict::Below(parse, 2));

    PublishBibleVersions({});
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}
