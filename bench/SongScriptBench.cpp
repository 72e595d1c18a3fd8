// A script of songs in the whole program (run under xvfb-run, after building cantivo):
// - the song library file of 10,000 songs imported from one ChordPro file;
// - a script of 2,000 lyric cues taken from that library: its file size;
// - the program started on that script: the open (from the program's panes laid out to its
//   window titled with the script), the memory of the process tree (PSS) 5 s after, and
//   the processor time it still spends from 5 s to 10 s after (it should be idle).
//
//   SongScriptBench [--keep DIR]   keep the library and the script in DIR
#include "app/tests/ChildProcess.h"
#include "bench/BenchProgram.h"
#include "bench/BenchVerdict.h"
#include "bench/ProcessMemory.h"
#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

namespace {
namespace fs = std::filesystem;

// Builds its input in a temporary folder and then measures the real program on it from outside.
// ChordProSongs makes the text, FillLibrary imports it into the global song library, and
// WriteSongScript loads songs back from there and saves them as a script. OpenInProgram starts the
// program as a child process, waits for its window on the X display and reads a start time from
// its standard error. The steps depend on one another in that order, and one that reports failure
// ends the run with exit code 1.
constexpr int kSongs = 10000;
constexpr int kScriptSongs = 2000;
constexpr double kLibraryLimitMB = 35;
constexpr double kOpenLimitMs = 500;
constexpr double kMemoryLimitMiB = 160;
constexpr double kIdleLimitCpuSeconds = 0.25;

// The monotonic clock is shared by the processes of one system, so a reading taken here can be
// compared with one the child program took. A wall clock could jump between the two.
double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// Songs of four verses of four lines and a chorus sung after each verse, with chords.
std::string ChordProSongs()
{
    const char* words[] = {"grace", "mercy", "glory", "light", "holy", "king", "lamb", "cross", "river", "peace"};
    std::string text;
    for (int i = 0; i < kSongs; ++i) {
        // Words are taken in rotation from the song number: for song 7, word(0) is "cross" and
        // word(3) wraps round to "grace". Word pairs repeat every ten songs, so the number at the
        // end keeps the titles distinct.
        const auto word = [&](int n) { return std::string(words[(i + n) % 10]); };
        text += "{title:" + word(0) + " " + word(3) + " " + std::to_string(i) + "}\n{artist:Author " +
                std::to_string(i % 97) + "}\n{copyright:2001 Maker of Songs}\n{ccli:" + std::to_string(100000 + i) +
                "}\n{key:G}\n\n";
        for (int verse = 1; verse <= 4; ++verse) {
            for (int line = 0; line < 4; ++line)
                text += "The [G]" + word(verse + line) + " of the [C]" + word(verse * line + 1) + " is [D]ours, line " +
                        std::to_string(line) + "\n";
            text += "\n{soc}\n";
            // The chorus lines are written after the first verse; later verses are followed by an
            // empty {soc} and {eoc} pair that marks where the chorus comes again.
            if (verse == 1)
                for (int line = 0; line < 4; ++line)
                    text += "Sing [G]" + word(line) + " and [C]" + word(line + 5) + " to the [D]king\n";
            text += "{eoc}\n\n";
        }
    }
    return text;
}

bool FillLibrary(const std::string& folder)
{
    const std::string file = folder + "/songs.cho";
    {
        // The stream is closed at the end of this block, so the buffered text is in the file
        // before the import opens it.
        std::ofstream out(file, std::ios::binary);
        out << ChordProSongs();
        if (!out)
            return false;
    }
    UpgradeSongLibrarySchema(false);
    if (!TheSongLibrary().SongLibraryReady)
        return false;
    CImportExportEngine engine;
    engine.Kind = IMPEX_CHORDPRO;
    engine.IsImport = true;
    engine.ImportAll = true;
    engine.SourceFiles = wxArrayString(1, wxString::FromUTF8(file));
    CImportRun run(engine);
    // The result of Prepare needs no separate report: if it fails, Run is left out and the count
    // of imported lines below does not reach kSongs.
    if (run.Prepare())
        run.Run();
    fs::remove(file);
    return engine.ImportedLines.size() == size_t(kSongs);
}

// Every fifth song of the library as a lyric cue of a script.
bool WriteSongScript(const std::string& path)
{
    CMainScriptDoc doc;
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    std::vector<int> records;
    {
        // The statement ends with this block, before the loads below use the same session.
        CDbStatement rows(session, "SELECT Record FROM Songs ORDER BY Record");
        while (rows.Step())
            records.push_back(rows.ColumnInt(0));
    }
    int32_t unique = 1;
    // The step is 10,000 / 2,000 = 5, which takes the records at indexes 0, 5, 10 and so on up to
    // 9,995. The division is in whole numbers, so the loop needs at least kScriptSongs records to
    // move forward.
    for (size_t i = 0; i < records.size() && doc.Cues.GetSize() < kScriptSongs; i += records.size() / kScriptSongs) {
        // The pointer frees the song if its load fails; after release() the cue list holds it
        // instead.
        auto song = std::make_unique<CLyricItem>();
        if (!LoadFromSongLibrary(*song, session, records[i], true, false))
            return false;
        song->UniqueNumber = unique++;
        doc.Cues.Add(song.release());
    }
    doc.RenumberCues();
    return doc.Cues.GetSize() == kScriptSongs && doc.OnSaveDocument(wxString::FromUTF8(path));
}

double FileMB(const std::string& path)
{
    // The error code overload keeps a missing file from throwing; the size is then given as 0.
    // Megabytes are decimal here, while the memory figure uses MiB.
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : double(size) / 1e6;
}

// The figures are meaningful when ok is true. busyCpu also serves as the base from which idleCpu
// is counted.
struct OpenRun {
    bool ok = false;
    double openMs = 0;
    double pssMiB = 0;
    double busyCpu = 0;   // from the process start to 5 s after the open
    double idleCpu = 0;   // from 5 s to 10 s after the open
};

OpenRun OpenInProgram(testchild::XScreen& screen, const std::vector<std::string>& env, const std::string& script)
{
    OpenRun run;
    testchild::Child program = testchild::Start({script}, env);
    if (program.pid <= 0)
        return run;
    // The window is looked for by the script's file name without its extension, "Benchmark" for
    // Benchmark.cvk, with up to 120 s to appear.
    const bool shown = screen.WaitForWindow(program.pid, fs::path(script).stem().string(), 120000);
    // Read straight after the wait, before the sleeps, because this is the end point of the open
    // time.
    const double titled = NowMs();
    if (shown) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        run.pssMiB = benchmemory::TreePss(program.pid, nullptr) / 1024;
        run.busyCpu = benchmemory::TreeCpuSeconds(program.pid);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // The second reading also runs from the process start, so the first is taken off to leave
        // the five seconds in between.
        run.idleCpu = benchmemory::TreeCpuSeconds(program.pid) - run.busyCpu;
    }
    // The child is stopped even if no window came, so that Finish can collect its output instead
    // of waiting for a program that keeps running.
    kill(program.pid, SIGTERM);
    const testchild::Result result = testchild::Finish(program, std::chrono::seconds(60));
    // The start of the measured time comes from the child itself. A line such as "start-time panes
    // laid out 5321.4" gives 5321.4, the text after its last space, and if several lines match the
    // last one counts. With no such line, before stays 0 and the run is not ok.
    std::istringstream lines(result.err);
    std::string line;
    double before = 0;
    while (std::getline(lines, line))
        if (line.rfind("start-time panes laid out ", 0) == 0)
            before = std::atof(line.c_str() + line.rfind(' ') + 1);
    run.openMs = titled - before;
    run.ok = shown && before > 0 && !result.timedOut;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        // A --keep without a folder after it falls through to the usage message, like an unknown
        // argument.
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--keep DIR]\n", argv[0]);
            return 1;
        }
    }
    testchild::XScreen screen;
    if (!screen) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const std::string root = testsupport::MakeTempDir("song-script-bench");
    const std::vector<std::string> env = benchprogram::PrepareProgram(root, "CANTIVO_START_TIMES");
    if (env.empty())
        return 1;
    // The library file is searched for by name in the prepared folder; if it isn't there the
    // string stays empty and the check below stops the run.
    std::string library;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "Songs4.db")
            library = entry.path().string();
    // FillLibrary and WriteSongScript work on the global library, so its path has to be set before
    // they are called.
    TheSongLibrary().SongLibraryPath = wxString::FromUTF8(library);
    if (library.empty() || !FillLibrary(root)) {
        std::fprintf(stderr, "the song library could not be filled\n");
        return 1;
    }
    const std::string script = root + "/Benchmark.cvk";
    const bool written = WriteSongScript(script);
    // Closed on success and failure alike, and before the file is measured, opened by the
    // program's run or copied.
    TheSongLibrary().Close();
    if (!written) {
        std::fprintf(stderr, "the script could not be written\n");
        return 1;
    }
    const double libraryMB = FileMB(library);
    std::printf("%-58s %8.1f MB  (limit %.0f MB) %s\n", "song library file of 10,000 imported songs", libraryMB,
                kLibraryLimitMB, benchverdict::AtMost(libraryMB, kLibraryLimitMB));
    std::printf("script of 2,000 lyric cues from the library: %.1f MB, %.1f KB a cue\n", FileMB(script),
                FileMB(script) * 1000 / kScriptSongs);
    // The long wait for the program comes next; flushing shows the first results before it even
    // when the output goes to a pipe.
    std::fflush(stdout);

    const OpenRun run = OpenInProgram(screen, env, script);
    if (!run.ok) {
        std::fprintf(stderr, "the script did not open in the program\n");
        return 1;
    }
    std::printf("%-58s %8.0f ms  (limit %.0f ms) %s\n", "open of the 2,000-song script in a fresh program", run.openMs,
                kOpenLimitMs, benchverdict::AtMost(run.openMs, kOpenLimitMs));
    std::printf("%-58s %8.1f MiB (limit %.0f MiB) %s\n", "memory 5 s after the open (PSS of the process tree)",
                run.pssMiB, kMemoryLimitMiB, benchverdict::AtMost(run.pssMiB, kMemoryLimitMiB));
    std::printf("processor time from the start to 5 s after the open: %.2f s\n", run.busyCpu);
    std::printf("%-58s %8.2f s   (limit %.2f s) %s\n", "processor time from 5 s to 10 s after the open", run.idleCpu,
                kIdleLimitCpuSeconds, benchverdict::AtMost(run.idleCpu, kIdleLimitCpuSeconds));
    // The copies are taken after the run and must come before the temporary folder is removed. A
    // run that failed earlier does not get here, so it keeps nothing.
    if (!keep.empty()) {
        fs::create_directories(keep);
        fs::copy_file(library, keep + "/Songs4.db", fs::copy_options::overwrite_existing);
        fs::copy_file(script, keep + "/Benchmark.cvk", fs::copy_options::overwrite_existing);
    }
    fs::remove_all(root);
    return benchverdict::ExitCode();
}
