// Exit time of the program (run under xvfb-run, after building the cantivo target): with a
// script of 2,000 cues open, the main window is asked to close and the time until the
// process is gone is taken. The request is the window manager's close of the main window,
// which runs the same close as File > Exit (no question: the script is unchanged). Where
// the time goes comes from the program's own notes of its shutdown steps (printed under
// CANTIVO_EXIT_TIMES, counted from the close).
#include "app/tests/ChildProcess.h"
#include "bench/BenchProgram.h"
#include "bench/BenchScript.h"
#include "bench/BenchVerdict.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

constexpr double kLimitMs = 1000;

// "exit-time <step> <ms>" lines: milliseconds since the request, per step.
std::vector<std::pair<std::string, double>> Steps(const std::string& err)
{
    std::vector<std::pair<std::string, double>> steps;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("exit-time ", 0) != 0)
            continue;
        const size_t last = line.rfind(' ');
        steps.emplace_back(line.substr(10, last - 10), std::atof(line.c_str() + last + 1));
    }
    return steps;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    int runs = 5;
    int cueCount = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc)
            cueCount = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--cues N]\n", argv[0]);
            return 1;
        }
    }
    testchild::XScreen screen;
    if (!screen) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const std::string root = testsupport::MakeTempDir("exit-bench");
    const std::vector<std::string> env = benchprogram::PrepareProgram(root, "CANTIVO_EXIT_TIMES");
    if (env.empty())
        return 1;
    const std::string picture = root + "/picture.png";
    // A run stopped before its end leaves its folder behind: the picture is written again.
    fs::copy_file(CANTIVO_SOURCE_DIR "/media/tests/data/picture-3x2.png", picture, fs::copy_options::overwrite_existing);
    const std::string script = root + "/Benchmark.cvk";
    if (!WriteScript(script, picture, cueCount)) {
        std::fprintf(stderr, "the script could not be written\n");
        return 1;
    }

    std::vector<double> totals;
    std::map<std::string, std::vector<double>> steps;
    std::vector<std::string> order;
    for (int run = 0; run < runs; ++run) {
        testchild::Child program = testchild::Start({script}, env);
        if (program.pid <= 0) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        const pid_t pid = program.pid;
        Window main = 0;
        for (int i = 0; i < 600 && !main; ++i) {
            for (const testchild::ShownWindow& window : screen.WindowsOf(pid))
                if (!window.dialog && window.title.find("Benchmark") != std::string::npos)
                    main = window.id;
            if (!main)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!main) {
            kill(pid, SIGKILL);
            testchild::Finish(program);
            std::fprintf(stderr, "the script did not open\n");
            return 1;
        }
        // The checks that follow an open and the first paint have time to end.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto start = Clock::now();
        screen.CloseWindow(main);
        const testchild::Result result = testchild::Finish(program, std::chrono::seconds(60));
        const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result.timedOut || result.exitCode != 0) {
            std::fprintf(stderr, "the program did not end cleanly (exit %d):\n%s\n", result.exitCode,
                         result.err.c_str());
            return 1;
        }
        totals.push_back(total);
        double previous = 0;
        for (const auto& [step, at] : Steps(result.err)) {
            if (!steps.count(step))
                order.push_back(step);
            steps[step].push_back(at - previous);
            previous = at;
        }
        steps["process gone (after main)"].push_back(total - previous);
    }
    order.push_back("process gone (after main)");

    std::printf("Exit with a %d-cue script open, %d runs (time of each step since the one before, median):\n",
                cueCount, runs);
    for (const std::string& step : order)
        std::printf("  %-52s %8.1f ms\n", step.c_str(), Median(steps[step]));
    const double median = Median(totals);
    const double worst = *std::max_element(totals.begin(), totals.end());
    const bool ok = median <= kLimitMs;
    std::printf("%-54s median %8.1f ms  worst %8.1f ms  (limit %.0f ms) %s\n", "request to process gone", median, worst,
                kLimitMs, benchverdict::Verdict(ok));
    fs::remove_all(root);
    return ok ? 0 : 1;
}
