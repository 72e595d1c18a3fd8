// The previous major version's settings file and the files taken over from it: the
// search for "Cantivo 3.ini", file copying by pattern, the recursive file search, and
// the user dictionary and installed Bibles features.
#pragma once

#include "setup/SetupAssistantFeatures.h"

#include <wx/string.h>

#include <vector>

class CCancelSignal;

// The previous version's settings file in a folder (the common data folder's
// "Velmora/Cantivo/"): "Cantivo 3.ini" before "Cantivo 3 Arvex.ini"; empty when neither.
// There is no Windows folder here: the file is copied from the old machine.
wxString FindPreviousSettingsFile(const wxString& folder);
// The search above in the common data folder, kept for the process once found.
wxString GetPreviousSettingsPath();
bool HasPreviousVersion();
// Forgets a path found before (the next call searches again).
void ForgetPreviousSettingsPath();

// A value of the old file, as written; empty when absent or when there is no old file.
wxString ReadPreviousSetting(const wxString& section, const wxString& key);
// A value of the program's settings file.
wxString ReadCurrentSetting(const wxString& section, const wxString& key);

// A path written on Windows resolved here: a drive letter stands for every mounted
// volume ("D:\Bibles" -> "<volume>/Bibles", the first that exists, else below the first
// volume); backslashes become slashes.
wxString ResolvePreviousVersionPath(const wxString& path, const std::vector<wxString>& volumes);
wxString ResolvePreviousVersionPath(const wxString& path);

// Whether a file name matches a pattern of '*' and '?', without regard to case.
bool MatchesFilePattern(const wxString& name, const wxString& pattern);

enum class CopyOverwrite { No, Yes };

// Copies the files of source matching the pattern into destination, and with depth > 0
// the matching files of each subfolder into a subfolder of the same name, depth levels
// down. Nothing is copied when the destination begins with the source (case ignored),
// which also covers an empty source. A raised cancel signal stops the copy in progress
// (its partial file is removed) and every later one. Failures are not reported.
void CopyFilesMatching(const wxString& source, const wxString& pattern, const wxString& destination,
                       const CCancelSignal* cancel, CopyOverwrite overwrite, int depth);

// A file of the name (case ignored) in root or below, depth first (a folder's own entry
// before its subfolders). True with its path when found and not cancelled.
bool FindFileRecursive(const wxString& root, const wxString& name, wxString& found, const CCancelSignal* cancel);

// "User Dictionary": the old data folder's Plugins/Dictionaries "*.lex" and "*.dic" files
// into the new data folder's V4/Plugins/Dictionaries, never replacing a file.
class CUserDictionaryFeature : public CLauncherFeatureImpl {
public:
    CUserDictionaryFeature();
    void Apply() override;
    int GetPriority() const override { return 2; }
};

// "Installed Bibles": the "*.m?b" Bible files of the old Bibles folder and its direct
// subfolders into the new Bibles folder, never replacing a file.
class CInstalledBiblesFeature : public CLauncherFeatureImpl {
public:
    CInstalledBiblesFeature();
    void Apply() override;
};
