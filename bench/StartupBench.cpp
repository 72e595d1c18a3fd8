// Start-up and idle memory of the whole program (run under xvfb-run, after building the
// cantivo target), with a song library of 10,000 songs and the King James Version in its
// user data folder:
// - the time from the process start to the main window mapped, and to its panes laid out,
//   with where it goes (the program's own notes of its start steps, CANTIVO_START_TIMES);
// - the memory of the process and its children (proportional set size) 5 s after the main
//   window showed, empty and with a 2,000-cue script open, and the largest holders.
// Pin it to two cores to compare figures: taskset -c 0,1 xvfb-run -a bin/StartupBench
#include "app/tests/ChildProcess.h"
#include "bench/BenchSongLibrary.h"
#include "bench/BenchVerdict.h"
#include "bench/ProcessMemory.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "bench/BenchProgram.h"
#include "bench/BenchScript.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"
#include "tools/sword2bible/SwordToBible.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchscript::WriteScript;

constexpr double kStartLimitMs = 400;
constexpr double kIdleLimitMiB = 100;
constexpr double kScriptLimitMiB = 160;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string FindFile(const std::string& root, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
        if (entry.path().filename() == name)
            return entry.path().string();
    return {};
}

bool FillSongs(const std::string& path, int count)
{
    CSongLibraryState& lib = TheSongLibrary();
    lib.SongLibraryPath = wxString::FromUTF8(path);
    UpgradeSongLibrarySchema(false);
    if (!lib.SongLibraryReady)
        return false;
    const char* words[] = {"grace", "mercy", "glory", "light", "holy", "king", "lamb", "cross", "river", "peace"};
    std::vector<std::unique_ptr<CLyricItem>> songs;
    for (int i = 0; i < count; ++i) {
        auto song = std::make_unique<CLyricItem>();
        song->SongTitle = wxString::Format("%s %s %d", words[i % 10], words[(i / 10) % 10], i);
        song->SetTitle(song->SongTitle);
        song->SongID = wxString::Format("B-%05d", i);
        song->Author = wxString::Format("Author %d", i % 97);
        for (int n = 1; n <= 6; ++n) {
            wxString text;
            for (int line = 0; line < 4; ++line)
                text += wxString::Format("the %s of the %s, line %d%s", words[(i + line) % 10], words[(n + line) % 10],
                                         line, line < 3 ? "\n" : "");
            AddBenchStanza(*song, n, n == 2 ? SlideChorus : SlideVerse, text);
        }
        songs.push_back(std::move(song));
    }
    std::vector<CLyricItem*> batch;
    for (auto& song : songs)
        batch.push_back(song.get());
    const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
    lib.Close();
    return std::count(saved.begin(), saved.end(), true) == count;
}

struct StartRun {
    double mappedMs = 0;
    std::vector<std::pair<std::string, double>> steps;   // since the process start
    double pssKiB = 0;
    std::map<std::string, double> holders;
    bool ok = false;
};

StartRun StartOnce(testchild::XScreen& screen, const std::vector<std::string>& env,
                   const std::vector<std::string>& args, const std::string& title)
{
    StartRun run;
    const double spawned = NowMs();
    testchild::Child program = testchild::Start(args, env);
    if (program.pid <= 0)
        return run;
    const bool shown = screen.WaitForWindow(program.pid, title, 60000);
    run.mappedMs = NowMs() - spawned;
    if (shown) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        run.pssKiB = benchmemory::TreePss(program.pid, &run.holders);
    }
    kill(program.pid, SIGTERM);
    const testchild::Result result = testchild::Finish(program, std::chrono::seconds(60));
    std::istringstream lines(result.err);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("start-time ", 0) != 0)
            continue;
        const size_t last = line.rfind(' ');
        run.steps.emplace_back(line.substr(11, last - 11), std::atof(line.c_str() + last + 1) - spawned);
    }
    run.ok = shown && !result.timedOut;
    return run;
}

// A private folder (mode 700) on the memory file system, gone with the object; empty where
// there is none.
struct MemoryRuntimeFolder {
    std::string path;
    MemoryRuntimeFolder()
    {
        struct statfs info{};
        char folder[] = "/dev/shm/startup-bench-run-XXXXXX";
        if (statfs("/dev/shm", &info) == 0 && info.f_type == TMPFS_MAGIC && mkdtemp(folder))
            path = folder;
    }
    ~MemoryRuntimeFolder()
    {
        if (!path.empty())
            fs::remove_all(path);
    }
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
            return 1;
        }
    }
    testchild::XScreen screen;
    if (!screen) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const std::string root = testsupport::MakeTempDir("startup-bench");
    std::vector<std::string> env = benchprogram::PrepareProgram(root, "CANTIVO_START_TIMES");
    if (env.empty())
        return 1;
    // A login's runtime folder is a memory file system: the single-instance lock the start
    // writes and syncs there costs nothing, where on the disk of a busy machine its sync
    // took 20 ms and more.
    const MemoryRuntimeFolder runtime;
    if (!runtime.path.empty())
        for (std::string& entry : env)
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
                entry = "XDG_RUNTIME_DIR=" + runtime.path;
    const std::string library = FindFile(root, "Songs4.db");
    if (library.empty() || !FillSongs(library, 10000)) {
        std::fprintf(stderr, "the song library could not be filled\n");
        return 1;
    }
    const fs::path bibles = fs::path(library).parent_path().parent_path() / "Bible Library";
    fs::create_directories(bibles);
    SwordConvertOptions kjv;
    kjv.moduleName = wxT("engKJV2006eb");
    kjv.outputPath = wxString::FromUTF8((bibles / "kjv.msb").string());
    kjv.versionName = wxT("King James Version");
    kjv.abbreviation = wxT("KJV");
    const bool withKjv = ConvertSwordModule(kjv).ok;
    const std::string picture = root + "/picture.png";
    fs::copy_file(CANTIVO_SOURCE_DIR "/media/tests/data/picture-3x2.png", picture);
    const std::string script = root + "/Benchmark.cvk";
    if (!WriteScript(script, picture, 2000)) {
        std::fprintf(stderr, "the script could not be written\n");
        return 1;
    }

    // A first start makes the caches a warm start finds (fonts, the toolkit's modules).
    StartOnce(screen, env, {}, "Cantivo 4");
    std::vector<double> mapped, idle;
    std::map<std::string, std::vector<double>> steps;
    std::vector<std::string> order;
    std::map<std::string, double> holders;
    for (int i = 0; i < runs; ++i) {
        const StartRun run = StartOnce(screen, env, {}, "Cantivo 4");
        if (!run.ok) {
            std::fprintf(stderr, "the main window did not show\n");
            return 1;
        }
        mapped.push_back(run.mappedMs);
        idle.push_back(run.pssKiB / 1024);
        holders = run.holders;
        for (const auto& [step, at] : run.steps) {
            if (!steps.count(step))
                order.push_back(step);
            steps[step].push_back(at);
        }
    }
    std::printf("Start with 10,000 songs%s, %d warm runs (median time since the process started):\n",
                withKjv ? " and the King James Version" : " (no King James Version: its SWORD module is missing)",
                runs);
    for (const std::string& step : order)
        std::printf("  %-52s %8.1f ms\n", step.c_str(), Median(steps[step]));
    const double startMs = Median(mapped);
    const bool startOk = startMs <= kStartLimitMs;
    std::printf("%-54s median %8.1f ms  worst %8.1f ms  (limit %.0f ms) %s\n", "process start to main window mapped",
                startMs, *std::max_element(mapped.begin(), mapped.end()), kStartLimitMs,
                benchverdict::Verdict(startOk));

    std::vector<std::pair<double, std::string>> largest;
    for (const auto& [name, kib] : holders)
        largest.emplace_back(kib, name);
    std::sort(largest.rbegin(), largest.rend());
    std::printf("Largest holders 5 s after the main window showed (PSS of the process tree):\n");
    for (size_t i = 0; i < largest.size() && i < 12; ++i)
        std::printf("  %8.1f MiB  %s\n", largest[i].first / 1024, largest[i].second.c_str());
    const double idleMiB = Median(idle);
    const bool idleOk = idleMiB <= kIdleLimitMiB;
    std::printf("%-54s %8.1f MiB  (limit %.0f MiB) %s\n", "idle memory of the process tree (PSS)", idleMiB,
                kIdleLimitMiB, benchverdict::Verdict(idleOk));
    // The start figures above stand even when the script run below fails.
    std::fflush(stdout);
    const StartRun withScript = StartOnce(screen, env, {script}, "Benchmark");
    if (!withScript.ok) {
        std::fprintf(stderr, "the script did not open\n");
        return 1;
    }
    const double scriptMiB = withScript.pssKiB / 1024;
    const bool scriptOk = scriptMiB <= kScriptLimitMiB;
    std::printf("%-54s %8.1f MiB  (limit %.0f MiB) %s\n", "idle memory with a 2,000-cue script (PSS)", scriptMiB,
                kScriptLimitMiB, benchverdict::Verdict(scriptOk));
    fs::remove_all(root);
    return startOk && idleOk && scriptOk ? 0 : 2;
}
