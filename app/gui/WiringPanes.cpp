#include "app/gui/WiringPanes.h"

#include "app/AppOptions.h"
#include "firing/SelectEngineRules.h"
#include "frame/gui/PaneHolder.h"

void InstallPaneConnections()
{
    RegisterPaneHolderClass();
    // Presets 0-2 are the pairs of "SettingsSound" fade times, in tenths of a second.
    SetFadePresetSource([](int preset) {
        const auto& times = GetAppOptions().FadeTimes;
        return CFadePreset{times[static_cast<size_t>(preset * 2)], times[static_cast<size_t>(preset * 2 + 1)]};
    });
}
