// Text files handed to the program as text cues, cut into one slide a page on a 16:9
// output: the time the window's thread spends and the memory the process grows by, for
// the files that held the window for minutes when every page laid the rest out again.
#include "BenchVerdict.h"
#include "editor/TextControl.h"
#include "model/TextItem.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Resident memory of this process in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{1920, 1080}; });
    GetSharedTextControl();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("textfilecue-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;   // the most time the window's thread may spend
        long kib;         // the most the process may grow by
    };
    std::string lines;
    for (int i = 1; i <= 20000; ++i)
        lines += "Line " + std::to_string(i) + " of a long text file handed to the program\n";
    std::string longLine;
    while (longLine.size() < (size_t(8) << 20))
        longLine += "word ";
    Case cases[] = {
        {"4,000 page breaks", std::string(), 1.0, 64 << 10},
        {"20,000 lines (1.2 MB)", lines, 1.0, 256 << 10},
        {"one 8 MB line", longLine, 2.0, 512 << 10},
        {"1 MB of carriage returns", std::string(size_t(1) << 20, '\r'), 2.0, 512 << 10},
    };
    for (int i = 0; i < 4000; ++i)
        cases[0].bytes += "a\f";
    // A number (1-4) runs only that case.
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    for (const Case& c : cases) {
        if (only > 0 && &c != &cases[only - 1])
            continue;
        const std::filesystem::path file = folder / "text.txt";
        std::ofstream(file, std::ios::binary) << c.bytes;
        const long before = ResidentKiB();
        const auto start = std::chrono::steady_clock::now();
        CTextItem cue;
        cue.SetContent(wxString::FromUTF8(file.string()), 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long grown = ResidentKiB() - before;
        std::printf("%s: %d slides in %.3f s (target: at most %.1f s) %s; memory grew by %ld KiB (limit %ld) %s\n", c.name,
                    cue.Slides.GetSize(), seconds, c.seconds, benchverdict::AtMost(seconds, c.seconds), grown, c.kib,
                    benchverdict::AtMost(double(grown), double(c.kib)));
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return benchverdict::ExitCode();
}
