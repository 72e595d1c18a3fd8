/*
 * Keeps the one shared set of hooks, created empty on first use.
 */
#include "setup/SetupAssistantHooks.h"

SetupAssistantHooks& GetSetupAssistantHooks()
{
    static SetupAssistantHooks hooks;
    return hooks;
}

wxString GetSetupSettingsIniPath()
{
    const auto& hook = GetSetupAssistantHooks().settingsIniPath;
    return hook ? hook() : wxString();
}
