// What the set-up assistant needs of the rest of the program, installed by the
// application's wiring at start-up. An empty entry is a part that is not there.
#pragma once

#include <wx/string.h>

#include <functional>

class CCancelSignal;

struct SetupAssistantHooks {
    // The program's settings file.
    std::function<wxString()> settingsIniPath;
    // Re-reads the monitors (deriving a new display mode when asked).
    std::function<void(bool deriveMode)> refreshMonitorConfig;
    // Imports the previous version's song library (runs on the worker thread).
    std::function<void()> importPreviousSongs;
    // Converts the previous version's templates from the old to the new templates folder,
    // looking for missing media below the old data folder.
    std::function<void(const wxString& oldFolder, const wxString& newFolder, const wxString& oldDataFolder,
                       const CCancelSignal& cancel)>
        convertPreviousTemplates;
    // Sets the application's help context and returns the one before.
    std::function<int(int context)> exchangeHelpContext;
};

SetupAssistantHooks& GetSetupAssistantHooks();
// The settings file's path, or empty when nobody installed it.
wxString GetSetupSettingsIniPath();
