// The set-up assistant: the wizard shown with its first page (target <= 300 ms), the
// 160 user settings taken over from a previous version's settings file (target <= 20 ms)
// and 100 old templates converted (target <= 3 s). Run under xvfb-run.
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "library/CueDocumentDictionary.h"
#include "platform/Profile.h"
#include "setup/Migration.h"
#include "setup/SetupAssistantTemplates.h"
#include "setup/gui/SetupAssistantWizard.h"

#include <wx/filename.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Each run makes a new wizard, adds its pages and lays it out before showing it, so the time
// covers the whole way to a painted first page.
bool WizardShown()
{
    const benchtiming::Timing shown = benchtiming::Measure(7, [] {
        auto* sheet = new CLauncherWizard;
        AddSetupAssistantPages(*sheet);
        sheet->LayoutDialog();
        sheet->Show();
        sheet->SetActivePage(0);
        // Paints at once, within the timed run, instead of when events are next handled.
        sheet->Update();
        sheet->Destroy();
        // Lets the put-off deletion of the wizard happen now, so closed wizards do not pile up
        // over the seven runs.
        wxTheApp->Yield(true);
    });
    std::printf("Set-up assistant shown: median %.2f ms, worst %.2f ms (target <= 300 ms) %s\n", shown.median,
                shown.worst, benchverdict::AtMost(shown.median, 300));
    return shown.median <= 300;
}

// Writes one old settings file from the migration table itself, so a row added to the table is
// covered without a change here. Every run then reads that same file.
bool SettingsMigrated()
{
    const std::filesystem::path folder = std::filesystem::path(testsupport::MakeTempDir("migrate"));
    // Every key of the table with a value, as a previous version writes them.
    {
        // The stream lives in its own block: leaving it closes the file, so everything is on disk
        // before the first run reads it.
        std::ofstream old(folder / "Cantivo 3.ini");
        const char* section = "";
        int n = 0;
        for (const SettingsMigrationRow& row : UserSettingsMigrationTable()) {
            // A header is written only when the section changes from one row to the next. Rows in
            // sections A, A, B give [A], two keys, [B], one key.
            if (std::string(section) != row.section) {
                section = row.section;
                old << "[" << section << "]\r\n";
            }
            // The values are a running number, so every key has a value and no two are alike.
            old << row.key << "=" << ++n << "\r\n";
        }
    }
    int run = 0;
    const benchtiming::Timing migrated = benchtiming::Measure(9, [&] {
        // A new target name for each run, "Cantivo 4-0.ini" and so on, so no run finds settings an
        // earlier one wrote.
        const std::filesystem::path target = folder / ("Cantivo 4-" + std::to_string(run++) + ".ini");
        CProfileFile oldFile(wxString::FromUTF8((folder / "Cantivo 3.ini").string()));
        CProfileFile newFile(wxString::FromUTF8(target.string()));
        MigrationContext context;
        // Accepts every dictionary name, so the migration does not depend on which dictionaries
        // are installed.
        context.validateDictionary = [](const wxString&, bool) { return true; };
        MigrateSettings(UserSettingsMigrationTable(), oldFile, newFile, nullptr, context);
    });
    std::printf("160 settings migrated: median %.2f ms, worst %.2f ms (target <= 20 ms) %s\n", migrated.median,
                migrated.worst, benchverdict::AtMost(migrated.median, 20));
    return migrated.median <= 20;
}

// 100 lyric templates as the previous version left them: no transition of their own, and
// every other one with a picture from a folder that is gone, found by name below the old
// data folder among 200 other files.
bool TemplatesConverted()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testsupport::MakeTempDir("templates"));
    const fs::path oldFolder = root / "Templates3";
    const fs::path data = root / "MyCanta3";
    for (int folder = 0; folder < 20; ++folder) {
        const fs::path pictures = data / ("Backgrounds " + std::to_string(folder));
        fs::create_directories(pictures);
        for (int file = 0; file < 10; ++file)
            std::ofstream(pictures / ("other" + std::to_string(file) + ".jpg")) << "x";
    }
    fs::create_directories(oldFolder);
    const std::string dictionary(kCueDocumentDictionary);
    const std::string background = "<Background><SourceType>-1</SourceType>";
    // The search starts at the end of the play order, so a background block before that point is
    // not taken. If the play order is not found, this search and the next fail as well, and the
    // check below reports it.
    const size_t backgroundAt = dictionary.find(background, dictionary.find("</PlayOrder>"));
    const size_t pathAt = dictionary.find("<Path/>", backgroundAt);
    if (backgroundAt == std::string::npos || pathAt == std::string::npos) {
        std::printf("templates: the cue dictionary has no cue background\n");
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        // Each template starts from the untouched dictionary text, so the two positions found
        // above hold for all of them.
        std::string text = dictionary;
        if (i % 2 == 0) {
            const std::string picture = "pic" + std::to_string(i) + ".jpg";
            // The real picture lies in a folder chosen by number: template 26 gets pic26.jpg in
            // "Backgrounds 6". Its template names a different folder, so only the file name can
            // lead to it.
            std::ofstream(data / ("Backgrounds " + std::to_string(i % 20)) / picture) << "x";
            // The path is replaced before the background because it stands later in the text. The
            // other order would make the text one character shorter ahead of it and leave pathAt
            // wrong. The 7 is the length of "<Path/>".
            text.replace(pathAt, 7, "<Path>C:\\Gone\\" + picture + "</Path>");
            text.replace(backgroundAt, background.size(), "<Background><SourceType>0</SourceType>");
        }
        // Binary mode writes the text byte for byte, without changing line ends.
        std::ofstream(oldFolder / ("Lyric - T" + std::to_string(i) + ".cvt"), std::ios::binary) << text;
    }
    int run = 0;
    size_t converted = 0;
    const benchtiming::Timing timing = benchtiming::Measure(3, [&] {
        // Every run converts into an empty folder of its own, so files from an earlier run can
        // neither be reused nor counted.
        const fs::path newFolder = root / ("Templates4-" + std::to_string(run++));
        fs::create_directories(newFolder);
        ConvertTemplates(wxString::FromUTF8(oldFolder.string()), wxString::FromUTF8(newFolder.string()),
                         wxString::FromUTF8(data.string()), nullptr);
        // Counts the entries of the new folder. Each run overwrites the number, so the check below
        // sees the last run's count.
        converted = size_t(std::distance(fs::directory_iterator(newFolder), fs::directory_iterator()));
    });
    std::printf("100 old templates converted: median %.0f ms, worst %.0f ms (target <= 3000 ms) %s\n", timing.median,
                timing.worst, benchverdict::AtMost(timing.median, 3000));
    // Checked apart from the time: a fast run that left templates out still fails.
    if (converted != 100) {
        std::printf("templates: %zu of 100 converted\n", converted);
        return false;
    }
    return timing.median <= 3000;
}

} // namespace

// The three benchmarks share no data: the first two work in temporary folders of their own, and
// the wizard uses neither.
int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SettingsMigrated, TemplatesConverted, WizardShown});
}
