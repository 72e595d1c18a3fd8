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
    // Runs the conversion of the previous version's templates with the song library left
    // alone (locked, not synchronised) and reloads the templates afterwards.
    std::function<void(const std::function<void()>& convert)> convertPreviousTemplates;
    // Points the application's templates folder at the given folder (runs on the worker).
    std::function<void(const wxString& folder)> setTemplatesFolder;
    // Sets the application's help context and returns the one before.
    std::function<int(int context)> exchangeHelpContext;
};

SetupAssistantHooks& GetSetupAssistantHooks();
// The settings file's path, or empty when nobody installed it.
wxString GetSetupSettingsIniPath();
