// The user settings and CCLI number taken over from the previous version's settings
// file: a table of section, key and an optional transform per row.
#pragma once

#include "setup/SetupAssistantFeatures.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

class CCancelSignal;
class CProfileFile;

// Where a value goes; a transform may rename the key.
struct MigrationTarget {
    wxString section;
    wxString key;
};

// What the transforms need besides the value: whether a dictionary file opens.
struct MigrationContext {
    // file name, custom flag -> the dictionary opens from the new data folder.
    std::function<bool(const wxString& fileName, bool custom)> validateDictionary;
    // Set by the "TextEditor" row, read by the "CustomTextEditor" row.
    bool textEditorWasSet = false;
};

using MigrationTransform =
    std::optional<wxString> (*)(MigrationTarget& target, const wxString& value, MigrationContext& context);

struct SettingsMigrationRow {
    const char* section;
    const char* key;
    MigrationTransform transform = nullptr;
};

const std::vector<SettingsMigrationRow>& UserSettingsMigrationTable();
const std::vector<SettingsMigrationRow>& CcliMigrationTable();

// Copies the table's non-empty old values into the new file in table order (a later row
// writing the same target wins); stops before the next row once cancel is raised.
void MigrateSettings(const std::vector<SettingsMigrationRow>& table, CProfileFile& oldFile, CProfileFile& newFile,
                     const CCancelSignal* cancel, MigrationContext& context);
// The same from the previous version's file (nothing when there is none) into newPath.
void MigrateSettings(const std::vector<SettingsMigrationRow>& table, const wxString& newPath,
                     const CCancelSignal* cancel);

// Whether a dictionary of that name in the new data folder's "V4/Plugins/Dictionaries/"
// opens in the spell checker (custom: as a personal word list). The old main
// dictionaries (".lex") have no counterpart here and never open.
bool ValidateDictionarySetting(const wxString& fileName, bool custom);

class CUserSettingsFeature : public CLauncherFeatureImpl {
public:
    CUserSettingsFeature();
    void Apply() override;
};

class CCCLINumberFeature : public CLauncherFeatureImpl {
public:
    CCCLINumberFeature();
    void Apply() override;
};
