// Options load and save against the settings file: the time of one load of every option
// group followed by one save of them all, on a settings file the save itself filled.
//
//   SettingsBench [--rounds N]   N load + save rounds (50); prints the median and best
// The program's folders point at a fresh temporary folder, never the user's own.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    int rounds = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 1;
        }
    }
    testsupport::IsolateFolders();
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);

    wxString error;
    if (!PrepareSettingsFile(&error)) {
        std::fprintf(stderr, "cannot make the settings file: %s\n", static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    GetAppProfile().UseIniProfile();
    CAppOptions& options = GetAppOptions();
    options.Save(OPTGROUP_ALL);   // every key present, as after the first run

    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> times, loads, saves;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        options.Load(OPTGROUP_ALL);
        const auto loaded = Clock::now();
        options.CueSkip[0] = r & 1;   // a change, so the save has something new to write
        options.Save(OPTGROUP_ALL);
        const auto saved = Clock::now();
        times.push_back(ms(saved - start));
        loads.push_back(ms(loaded - start));
        saves.push_back(ms(saved - loaded));
    }
    for (auto* list : {&times, &loads, &saves})
        std::sort(list->begin(), list->end());
    std::printf("settings file: %ju bytes\n", static_cast<uintmax_t>(fs::file_size(GetSettingsIniPath().utf8_string())));
    std::printf("options load + save: median %.2f ms, best %.2f ms (%d rounds)\n", times[times.size() / 2], times[0],
                rounds);
    std::printf("  load: median %.2f ms; save: median %.2f ms\n", loads[loads.size() / 2], saves[saves.size() / 2]);
    return 0;
}
