// The displays of the machine as the set-up assistant sees them: one record per output
// with its modes, the display list (primary first), the arithmetic that places the
// displays side by side and keeps their roles unique, and the two display features.
// The displays themselves are read and changed through IDisplaySystem (XRandR here).
#pragma once

#include "setup/SetupAssistantFeatures.h"

#include <wx/string.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct DisplayDeviceRecord {
    wxString deviceName;           // the output's name, the key of the map
    wxString adapterDescription;
    wxString monitorDescription;
    bool primary = false;
    bool attached = false;         // takes part in the desktop
    int height = 0;
    int width = 0;
    int x = 0;
    int y = 0;
    int bitsPerPixel = 32;
};

// The roles of the monitor configuration: 1 control display, 2 main output, 4 stage
// display; 0 none.
struct DisplayWithRole {
    DisplayDeviceRecord record;
    int role = 0;
};

// (height, width) ordered by width first, then height.
struct DisplaySizeOrder {
    bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const
    {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    }
};
using DisplayModes = std::map<std::pair<int, int>, std::set<int>, DisplaySizeOrder>;

struct DisplayDeviceEntry {
    DisplayDeviceRecord record;
    DisplayModes modes;
};
using DisplayDeviceMap = std::map<wxString, DisplayDeviceEntry>;

// The display system: reads the outputs and changes them.
class IDisplaySystem {
public:
    virtual ~IDisplaySystem() = default;
    // False where displays cannot be read or changed (no XRandR, as under Wayland).
    virtual bool IsAvailable() = 0;
    // The outputs in enumeration order: with includeAll also the connected ones that are
    // not part of the desktop.
    virtual std::vector<DisplayDeviceEntry> Enumerate(bool includeAll) = 0;
    // Notes a display's new mode (size, position, primary; width 0 takes it off the
    // desktop); nothing changes before ApplyAll.
    virtual void StoreMode(const DisplayDeviceRecord& record) = 0;
    // Applies the noted modes as a whole; with none noted, redraws the screens.
    virtual void ApplyAll() = 0;
};

// The program's display system (XRandR unless replaced, as tests do).
IDisplaySystem& GetDisplaySystem();
void SetDisplaySystem(std::unique_ptr<IDisplaySystem> system);
// The XRandR display system of the running X server.
std::unique_ptr<IDisplaySystem> MakeXRandRDisplaySystem();

void RefreshDisplayDevices(DisplayDeviceMap& map, bool includeAll);
// The records of the map, the primary first; refreshed (include-all) when asked or empty.
std::vector<DisplayDeviceRecord> GetDisplayList(DisplayDeviceMap& map, bool refresh);
// Throws std::runtime_error "Wrong Device name" for a device not in the map.
const DisplayDeviceRecord& GetDisplayDevice(DisplayDeviceMap& map, const wxString& name);
void ApplyDisplayMode(DisplayDeviceMap& map, const DisplayDeviceRecord& record);
std::vector<std::pair<int, int>> GetResolutions(const DisplayDeviceMap& map, const wxString& name);
std::vector<int> GetColorDepths(const DisplayDeviceMap& map, const wxString& name, std::pair<int, int> size);

using DisplayViews = std::array<std::optional<DisplayWithRole>, 3>;

// The display page's proposal for the first three displays of the list: roles 1, 2, 4,
// the first primary, all attached, sizes of at most 1024 by 768 raised to that.
DisplayViews ProposeDisplayViews(const std::vector<DisplayDeviceRecord>& list);

// Keeps the roles and the primary flag unique after view `changed` (0-2) changed; the
// other views take what is left. Returns which views changed (bit i for view i).
unsigned ResolveDisplayRoles(DisplayViews& views, int changed);

// The "Display" keys the display settings write: role of each view (0 when absent or
// off the desktop) and whether the main and stage views exist.
struct DisplayRoleKeys {
    int monitorIndexCD = 0, monitorIndexMD = 0, monitorIndexSD = 0;
    int mainEnable = 0, stageEnable = 0;
};
// Places the views side by side with the primary at x = 0 (views off the desktop get a
// zero rectangle) and gives the keys to write.
DisplayRoleKeys PlaceDisplays(DisplayViews& views);
// Writes the keys in section "Display" of a settings file.
void WriteDisplayRoleKeys(const wxString& settingsPath, const DisplayRoleKeys& keys);

// "Turn on my Extended Desktop": the second display at 1024 by 768 right of the primary.
class CExtendedDispFeature : public CLauncherFeatureImpl {
public:
    CExtendedDispFeature();
    bool IsAvailable() const override;
    void Apply() override;
};

// "Change Display Settings": the display page's views applied and their roles written.
class CDispSettingsFeature : public CLauncherFeatureImpl {
public:
    explicit CDispSettingsFeature(DisplayDeviceMap* map);
    bool IsAvailable() const override;
    void SetDisplays(const DisplayViews& views) { m_views = views; }
    const DisplayViews& GetDisplays() const { return m_views; }
    void Apply() override;

private:
    DisplayViews m_views;
    DisplayDeviceMap* m_map;
};
