/*
 * Builds the feature lists of two assistant pages and carries out the two features that depend on
 * hooks. Each Apply fetches its hook when it runs and tells the user when the hook is empty. The
 * template conversion reads its folders from the old and the current settings and passes the work
 * to the hook as a function, so the hook decides what happens around it.
 */
#include "setup/SetupAssistantUpgrade.h"

#include "base/GlobalHelpers.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "setup/Migration.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantDesktopOptions.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/SetupAssistantTemplates.h"

#include <filesystem>

namespace {
void ShowNotAvailable(const wxString& what)
{
    MessageBoxRequest request;
    request.text = FormatResString(63787, {what});
    request.caption = LoadResString(63760);
    request.type = MB_OK | MB_ICONINFORMATION;
    PlatformMessageBox(request);
}
} // namespace

CSongsImportFeature::CSongsImportFeature() : CLauncherFeatureImpl(LoadResString(51940), LoadResString(60135)) {}

void CSongsImportFeature::Apply()
{
    const auto& hook = GetSetupAssistantHooks().importPreviousSongs;
    if (!hook) {
        // A missing hook ends in a message and a normal return, not in an exception.
        ShowNotAvailable(GetName());
        return;
    }
    hook();
}

CTemplatesFeature::CTemplatesFeature() : CLauncherFeatureImpl(LoadResString(60136), LoadResString(60139)) {}

void CTemplatesFeature::Apply()
{
    const auto& hook = GetSetupAssistantHooks().convertPreviousTemplates;
    if (!hook) {
        ShowNotAvailable(GetName());
        return;
    }
    const wxString oldFolder =
        Paths::WithTrailingSeparator(ResolvePreviousVersionPath(ReadPreviousSetting("Folder", "TemplatesFolder")));
    const wxString newFolder = Paths::WithTrailingSeparator(ReadCurrentSetting("Folder", "TemplatesFolder"));
    const wxString dataFolder =
        Paths::WithTrailingSeparator(ResolvePreviousVersionPath(ReadPreviousSetting("Options", "MyCantaFolder")));
    std::error_code error;
    // The error code overload keeps a failed creation from throwing; the conversion is started
    // either way. An empty setting creates nothing.
    if (!newFolder.empty())
        std::filesystem::create_directories(std::filesystem::path(newFolder.utf8_string()), error);
    // The function refers to this method's local paths, so the hook has to run it before returning
    // and must not keep it for later.
    hook([&] { ConvertTemplates(oldFolder, newFolder, dataFolder, &CancelSignal()); });
}

// With a previous version the order is settings, templates, dictionary, songs, CCLI number,
// Bibles; without one only songs and Bibles remain. The songs are offered in both cases, so the
// CCLI number needs a second test to keep its place after them.
std::vector<std::unique_ptr<ILauncherFeature>> MakeUpdatingFeatures(bool hasPreviousVersion)
{
    std::vector<std::unique_ptr<ILauncherFeature>> features;
    if (hasPreviousVersion) {
        features.push_back(std::make_unique<CUserSettingsFeature>());
        features.push_back(std::make_unique<CTemplatesFeature>());
        features.push_back(std::make_unique<CUserDictionaryFeature>());
    }
    features.push_back(std::make_unique<CSongsImportFeature>());
    if (hasPreviousVersion)
        features.push_back(std::make_unique<CCCLINumberFeature>());
    features.push_back(std::make_unique<CInstalledBiblesFeature>());
    return features;
}

std::vector<std::unique_ptr<ILauncherFeature>> MakeWindowsOptionFeatures()
{
    std::vector<std::unique_ptr<ILauncherFeature>> features;
    features.push_back(std::make_unique<CDisableScreenSaver>());
    features.push_back(std::make_unique<CMuteSystemSounds>());
    features.push_back(std::make_unique<CPowerPlan>());
    features.push_back(std::make_unique<CDisplayNeverTurnOff>());
    features.push_back(std::make_unique<CHDDNeverTurnOff>());
    features.push_back(std::make_unique<CNeverSleep>());
    return features;
}
