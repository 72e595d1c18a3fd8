// The set-up assistant: the wizard shown with its first page (target <= 300 ms) and the
// 160 user settings taken over from a previous version's settings file (target <= 20 ms).
// Run under xvfb-run.
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "platform/Profile.h"
#include "setup/Migration.h"
#include "setup/gui/SetupAssistantWizard.h"

#include <wx/filename.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool WizardShown()
{
    const benchtiming::Timing shown = benchtiming::Measure(7, [] {
        auto* sheet = new CLauncherWizard;
        AddSetupAssistantPages(*sheet);
        sheet->LayoutDialog();
        sheet->Show();
        sheet->SetActivePage(0);
        sheet->Update();
        sheet->Destroy();
        wxTheApp->Yield(true);
    });
    std::printf("Set-up assistant shown: median %.2f ms, worst %.2f ms (target <= 300 ms)\n", shown.median,
                shown.worst);
    return shown.median <= 300;
}

bool SettingsMigrated()
{
    const std::filesystem::path folder = std::filesystem::path(testsupport::MakeTempDir("migrate"));
    // Every key of the table with a value, as a previous version writes them.
    {
        std::ofstream old(folder / "Cantivo 3.ini");
        const char* section = "";
        int n = 0;
        for (const SettingsMigrationRow& row : UserSettingsMigrationTable()) {
            if (std::string(section) != row.section) {
                section = row.section;
                old << "[" << section << "]\r\n";
            }
            old << row.key << "=" << ++n << "\r\n";
        }
    }
    int run = 0;
    const benchtiming::Timing migrated = benchtiming::Measure(9, [&] {
        const std::filesystem::path target = folder / ("Cantivo 4-" + std::to_string(run++) + ".ini");
        CProfileFile oldFile(wxString::FromUTF8((folder / "Cantivo 3.ini").string()));
        CProfileFile newFile(wxString::FromUTF8(target.string()));
        MigrationContext context;
        context.validateDictionary = [](const wxString&, bool) { return true; };
        MigrateSettings(UserSettingsMigrationTable(), oldFile, newFile, nullptr, context);
    });
    std::printf("160 settings migrated: median %.2f ms, worst %.2f ms (target <= 20 ms)\n", migrated.median,
                migrated.worst);
    return migrated.median <= 20;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SettingsMigrated, WizardShown});
}
