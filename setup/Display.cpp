/*
 * Reads, proposes, arranges and applies the displays, with the display system behind one
 * replaceable global object. Data starts in a map keyed by output name, which
 * RefreshDisplayDevices fills; GetDisplayList turns it into a list, from which ProposeDisplayViews
 * takes up to three views. ResolveDisplayRoles corrects the views after an edit and PlaceDisplays
 * gives them positions. Changes go the other way in two steps: ApplyDisplayMode only notes a
 * record, and ApplyAll must follow to make the noted records take effect.
 */
#include "setup/Display.h"

#include "base/GlobalHelpers.h"
#include "platform/Profile.h"
#include "setup/SetupAssistantHooks.h"

#include <mutex>
#include <stdexcept>

namespace {
std::mutex g_systemLock;
std::unique_ptr<IDisplaySystem> g_system;
} // namespace

IDisplaySystem& GetDisplaySystem()
{
    std::lock_guard<std::mutex> hold(g_systemLock);
    // Created on first use, so a replacement set before that keeps the XRandR system from being
    // made. Setting a null system brings it back on the next call.
    if (!g_system)
        g_system = MakeXRandRDisplaySystem();
    return *g_system;
}

void SetDisplaySystem(std::unique_ptr<IDisplaySystem> system)
{
    std::lock_guard<std::mutex> hold(g_systemLock);
    g_system = std::move(system);
}

void RefreshDisplayDevices(DisplayDeviceMap& map, bool includeAll)
{
    map.clear();
    // The map orders by name, so the enumeration order is lost here, and of two entries with the
    // same name the later one stays.
    for (DisplayDeviceEntry& entry : GetDisplaySystem().Enumerate(includeAll)) {
        const wxString name = entry.record.deviceName;
        map[name] = std::move(entry);
    }
}

std::vector<DisplayDeviceRecord> GetDisplayList(DisplayDeviceMap& map, bool refresh)
{
    if (refresh || map.empty())
        RefreshDisplayDevices(map, true);
    std::vector<DisplayDeviceRecord> list;
    // The map gives the names in order and the primary jumps to the front: DP-1, HDMI-1 (primary),
    // VGA-1 becomes HDMI-1, DP-1, VGA-1.
    for (const auto& [name, entry] : map) {
        if (entry.record.primary)
            list.insert(list.begin(), entry.record);
        else
            list.push_back(entry.record);
    }
    return list;
}

const DisplayDeviceRecord& GetDisplayDevice(DisplayDeviceMap& map, const wxString& name)
{
    // Unlike GetDisplayList, this fills an empty map with attached displays only. The returned
    // reference points into the map and ends with the next refresh.
    if (map.empty())
        RefreshDisplayDevices(map, false);
    const auto found = map.find(name);
    if (found == map.end())
        throw std::runtime_error("Wrong Device name");
    return found->second.record;
}

void ApplyDisplayMode(DisplayDeviceMap& map, const DisplayDeviceRecord& record)
{
    // Called only for its exception: a name not in the map must not reach StoreMode.
    GetDisplayDevice(map, record.deviceName);
    GetDisplaySystem().StoreMode(record);
}

std::vector<std::pair<int, int>> GetResolutions(const DisplayDeviceMap& map, const wxString& name)
{
    std::vector<std::pair<int, int>> sizes;
    const auto found = map.find(name);
    if (found != map.end())
        for (const auto& [size, depths] : found->second.modes)
            sizes.push_back(size);
    return sizes;
}

std::vector<int> GetColorDepths(const DisplayDeviceMap& map, const wxString& name, std::pair<int, int> size)
{
    const auto found = map.find(name);
    if (found == map.end())
        return {};
    const auto mode = found->second.modes.find(size);
    if (mode == found->second.modes.end())
        return {};
    return {mode->second.begin(), mode->second.end()};
}

DisplayViews ProposeDisplayViews(const std::vector<DisplayDeviceRecord>& list)
{
    static const int roles[3] = {1, 2, 4};
    DisplayViews views;
    for (size_t i = 0; i < 3 && i < list.size(); ++i) {
        DisplayWithRole view{list[i], roles[i]};
        view.record.primary = i == 0;
        view.record.attached = true;
        // Both sides must be small: 800 by 600 becomes 1024 by 768, as does a display that is off
        // with 0 by 0, but 1280 by 720 stays because of its width.
        if (view.record.height <= 768 && view.record.width <= 1024) {
            view.record.width = 1024;
            view.record.height = 768;
        }
        views[i] = view;
    }
    return views;
}

namespace {
int RoleOf(const std::optional<DisplayWithRole>& view) { return view ? view->role : 0; }

// The first role of 1, 2, 4 that neither of the two others holds.
int FreeRole(int first, int second)
{
    if (first != 1 && second != 1)
        return 1;
    if (first != 2 && second != 2)
        return 2;
    // Two holders can't cover three roles, so 4 is free once 1 and 2 are both held.
    return 4;
}
} // namespace

unsigned ResolveDisplayRoles(DisplayViews& views, int changed)
{
    if (changed < 0 || changed > 2 || !views[size_t(changed)])
        return 0;
    const size_t ci = size_t(changed);
    // The two other views in index order: for changed 0 they are 1 and 2, for 1 they are 0 and 2,
    // for 2 they are 0 and 1.
    const size_t ai = changed == 0 ? 1 : 0;
    const size_t bi = changed == 2 ? 1 : 2;
    DisplayWithRole& c = *views[ci];
    std::optional<DisplayWithRole>& a = views[ai];
    std::optional<DisplayWithRole>& b = views[bi];
    unsigned result = 0;
    if (c.record.primary) {
        if (a && a->record.primary) {
            a->record.primary = false;
            result |= 1u << ai;
        }
        if (b && b->record.primary) {
            b->record.primary = false;
            result |= 1u << bi;
        }
    }
    if (a && c.role == a->role) {
        // A primary keeps its role and the changed view gives way: with a as primary on 1 and b on
        // 2, c set to 1 ends on 4.
        if (a->record.primary) {
            c.role = RoleOf(b) == 2 ? 4 : 2;
            result |= 1u << ci;
        } else {
            // Otherwise the other view gives way: with roles 1, 2, 4 and view 0 set to 2, view 1
            // gets FreeRole(2, 4) = 1 and the result is 2.
            a->role = FreeRole(c.role, RoleOf(b));
            result |= 1u << ai;
        }
    }
    if (b && c.role == b->role) {
        if (b->record.primary) {
            c.role = RoleOf(a) == 2 ? 4 : 2;
            result |= 1u << ci;
        } else {
            b->role = FreeRole(c.role, RoleOf(a));
            result |= 1u << bi;
        }
    }
    return result;
}

DisplayRoleKeys PlaceDisplays(DisplayViews& views)
{
    // Sums the widths left of the primary. Widths 1024, 1920 (primary), 1280 give 1024, so the row
    // starts at -1024 and x becomes -1024, 0, 1920.
    int passed = 0;
    bool primaryMet = false;
    for (const auto& view : views) {
        if (!view)
            break;
        if (view->record.primary) {
            primaryMet = true;
            break;
        }
        if (view->record.attached)
            passed += view->record.width;
    }
    int left = primaryMet ? -passed : 0;
    int roles[3] = {0, 0, 0};
    for (size_t i = 0; i < views.size(); ++i) {
        if (!views[i])
            break;
        DisplayDeviceRecord& record = views[i]->record;
        if (record.attached) {
            record.x = left;
            record.y = 0;
            roles[i] = views[i]->role;
        } else {
            // The zero width keeps the next view's x unchanged and is also what tells StoreMode to
            // take the display off.
            record.x = record.y = record.width = record.height = 0;
        }
        left += record.width;
    }
    DisplayRoleKeys keys;
    keys.monitorIndexCD = roles[0];
    keys.monitorIndexMD = roles[1];
    keys.monitorIndexSD = roles[2];
    keys.mainEnable = views[1] ? 1 : 0;
    keys.stageEnable = views[2] ? 1 : 0;
    return keys;
}

void WriteDisplayRoleKeys(const wxString& settingsPath, const DisplayRoleKeys& keys)
{
    if (settingsPath.empty())
        return;
    CProfileFile file(settingsPath);
    CProfileFile::Batch batch(file);
    file.WriteInt("Display", "MonitorIndexCD", keys.monitorIndexCD);
    file.WriteInt("Display", "MonitorIndexMD", keys.monitorIndexMD);
    file.WriteInt("Display", "MonitorIndexSD", keys.monitorIndexSD);
    file.WriteInt("Display", "MainEnable", keys.mainEnable);
    file.WriteInt("Display", "StageEnable", keys.stageEnable);
}

CExtendedDispFeature::CExtendedDispFeature() : CLauncherFeatureImpl(LoadResString(60130), LoadResString(60131)) {}

bool CExtendedDispFeature::IsAvailable() const { return GetDisplaySystem().IsAvailable(); }

void CExtendedDispFeature::Apply()
{
    DisplayDeviceMap map;
    // The map is empty, so the list is read anew, displays off the desktop included, even with
    // refresh false.
    const std::vector<DisplayDeviceRecord> list = GetDisplayList(map, false);
    if (list.size() < 2)
        return;
    DisplayDeviceRecord first = list[0];
    first.primary = true;
    first.attached = true;
    first.x = first.y = 0;
    ApplyDisplayMode(map, first);
    DisplayDeviceRecord second = list[1];
    second.primary = false;
    second.attached = true;
    second.width = 1024;
    second.height = 768;
    second.bitsPerPixel = 32;
    second.x = first.width;
    second.y = 0;
    ApplyDisplayMode(map, second);
    GetDisplaySystem().ApplyAll();
}

CDispSettingsFeature::CDispSettingsFeature(DisplayDeviceMap* map)
    : CLauncherFeatureImpl(LoadResString(60132), LoadResString(60133)), m_map(map)
{
}

bool CDispSettingsFeature::IsAvailable() const { return GetDisplaySystem().IsAvailable(); }

void CDispSettingsFeature::Apply()
{
    // Placement works on a copy, so the sizes in m_views survive for a view that is off.
    DisplayViews views = m_views;
    const DisplayRoleKeys keys = PlaceDisplays(views);
    DisplayDeviceMap own;
    DisplayDeviceMap& map = m_map ? *m_map : own;
    for (const auto& view : views) {
        if (!view)
            break;
        // An unknown name throws here, before the keys are written or anything is applied.
        ApplyDisplayMode(map, view->record);
    }
    WriteDisplayRoleKeys(GetSetupSettingsIniPath(), keys);
    GetDisplaySystem().ApplyAll();
    // Reads the displays again so that the owner of the shared map sees the result.
    GetDisplayList(map, true);
}
