// The "1. Updating" features that hand over to other parts of the program: the song
// library import and the template conversion.
#pragma once

#include "setup/SetupAssistantFeatures.h"

// "Song Library": imports the previous version's song library into the current one.
class CSongsImportFeature : public CLauncherFeatureImpl {
public:
    CSongsImportFeature();
    void Apply() override;
};

// "Templates": converts the previous version's templates into the templates folder.
class CTemplatesFeature : public CLauncherFeatureImpl {
public:
    CTemplatesFeature();
    void Apply() override;
};

// The features of the "1. Updating" page in the order the page offers them: the settings,
// templates, dictionary and CCLI features only when the previous version's file exists.
std::vector<std::unique_ptr<ILauncherFeature>> MakeUpdatingFeatures(bool hasPreviousVersion);
// The features of the "3. Desktop Options" page, in page order.
std::vector<std::unique_ptr<ILauncherFeature>> MakeWindowsOptionFeatures();
