#include "setup/Display.h"

#include "platform/Profile.h"
#include "setup/SetupAssistantHooks.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

DisplayDeviceRecord Record(const char* name, int width, int height, bool primary = false, bool attached = true)
{
    DisplayDeviceRecord record;
    record.deviceName = name;
    record.width = width;
    record.height = height;
    record.primary = primary;
    record.attached = attached;
    return record;
}

// Displays as the test sets them; the modes noted and the applications counted.
class FakeDisplays : public IDisplaySystem {
public:
    std::vector<DisplayDeviceEntry> entries;
    std::vector<DisplayDeviceRecord> stored;
    int applied = 0;
    bool available = true;

    bool IsAvailable() override { return available; }
    std::vector<DisplayDeviceEntry> Enumerate(bool includeAll) override
    {
        std::vector<DisplayDeviceEntry> result;
        for (const auto& entry : entries)
            if (includeAll || entry.record.attached)
                result.push_back(entry);
        return result;
    }
    void StoreMode(const DisplayDeviceRecord& record) override { stored.push_back(record); }
    void ApplyAll() override { ++applied; }
};

struct DisplayFixture : ::testing::Test {
    FakeDisplays* fake = nullptr;
    void SetUp() override
    {
        auto system = std::make_unique<FakeDisplays>();
        fake = system.get();
        SetDisplaySystem(std::move(system));
    }
    void TearDown() override { SetDisplaySystem(nullptr); }
    void Add(const DisplayDeviceRecord& record, DisplayModes modes = {})
    {
        fake->entries.push_back({record, std::move(modes)});
    }
};

TEST_F(DisplayFixture, TheListPutsThePrimaryFirstThenTheOthersByName)
{
    Add(Record("VGA-1", 800, 600));
    Add(Record("HDMI-1", 1920, 1080, true));
    Add(Record("DP-1", 1024, 768, false, false));
    DisplayDeviceMap map;
    const auto list = GetDisplayList(map, false);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].deviceName, "HDMI-1");
    EXPECT_EQ(list[1].deviceName, "DP-1");
    EXPECT_EQ(list[2].deviceName, "VGA-1");
    EXPECT_THROW(GetDisplayDevice(map, "LVDS-1"), std::runtime_error);
    try {
        GetDisplayDevice(map, "LVDS-1");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Wrong Device name");
    }
}

TEST_F(DisplayFixture, ResolutionsRunByWidthThenHeightAndDepthsAscend)
{
    DisplayModes modes;
    modes[{1024, 1280}] = {24};
    modes[{768, 1024}] = {16, 24};
    modes[{600, 800}] = {24};
    modes[{960, 1280}] = {24};
    Add(Record("DUMMY0", 1024, 768, true), modes);
    DisplayDeviceMap map;
    RefreshDisplayDevices(map, true);
    const auto sizes = GetResolutions(map, "DUMMY0");
    const std::vector<std::pair<int, int>> expected = {{600, 800}, {768, 1024}, {960, 1280}, {1024, 1280}};
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(GetColorDepths(map, "DUMMY0", {768, 1024}), (std::vector<int>{16, 24}));
    EXPECT_TRUE(GetColorDepths(map, "DUMMY0", {1, 1}).empty());
    EXPECT_TRUE(GetResolutions(map, "NONE").empty());
}

TEST_F(DisplayFixture, ExtendedDesktopWithOneDisplayChangesNothing)
{
    Add(Record("DUMMY0", 1280, 1024, true));
    CExtendedDispFeature feature;
    feature.Apply();
    EXPECT_TRUE(fake->stored.empty());
    EXPECT_EQ(fake->applied, 0);
}

TEST_F(DisplayFixture, ExtendedDesktopPutsTheSecondAt1024By768RightOfThePrimary)
{
    Add(Record("DUMMY0", 1280, 1024, true));
    Add(Record("DUMMY1", 640, 480, false, false));
    Add(Record("DUMMY2", 800, 600, false, false));
    CExtendedDispFeature feature;
    feature.Apply();
    ASSERT_EQ(fake->stored.size(), 2u);
    EXPECT_EQ(fake->stored[0].deviceName, "DUMMY0");
    EXPECT_TRUE(fake->stored[0].primary);
    EXPECT_EQ(fake->stored[0].x, 0);
    const DisplayDeviceRecord& second = fake->stored[1];
    EXPECT_EQ(second.deviceName, "DUMMY1");
    EXPECT_FALSE(second.primary);
    EXPECT_TRUE(second.attached);
    EXPECT_EQ(second.width, 1024);
    EXPECT_EQ(second.height, 768);
    EXPECT_EQ(second.bitsPerPixel, 32);
    EXPECT_EQ(second.x, 1280);
    EXPECT_EQ(second.y, 0);
    EXPECT_EQ(fake->applied, 1);
}

TEST(DisplayPlacement, PrimaryAtZeroOthersSideBySideAndTheRoleKeys)
{
    DisplayViews views;
    views[0] = DisplayWithRole{Record("A", 1280, 1024, true), 1};
    views[1] = DisplayWithRole{Record("B", 1024, 768), 2};
    views[2] = DisplayWithRole{Record("C", 800, 600, false, false), 4};
    const DisplayRoleKeys keys = PlaceDisplays(views);
    EXPECT_EQ(views[0]->record.x, 0);
    EXPECT_EQ(views[1]->record.x, 1280);
    EXPECT_EQ(views[2]->record.x, 0);
    EXPECT_EQ(views[2]->record.width, 0);
    EXPECT_EQ(views[2]->record.height, 0);
    EXPECT_EQ(keys.monitorIndexCD, 1);
    EXPECT_EQ(keys.monitorIndexMD, 2);
    EXPECT_EQ(keys.monitorIndexSD, 0);
    EXPECT_EQ(keys.mainEnable, 1);
    EXPECT_EQ(keys.stageEnable, 1);

    DisplayViews second;
    second[0] = DisplayWithRole{Record("A", 800, 600), 2};
    second[1] = DisplayWithRole{Record("B", 1024, 768, true), 1};
    const DisplayRoleKeys two = PlaceDisplays(second);
    EXPECT_EQ(second[0]->record.x, -800);
    EXPECT_EQ(second[1]->record.x, 0);
    EXPECT_EQ(two.stageEnable, 0);
}

TEST_F(DisplayFixture, DisplaySettingsApplyEveryViewAndWriteTheDisplayKeys)
{
    const auto dir = testsupport::MakeTempDir("display");
    const wxString ini = wxString::FromUTF8(dir + "/Cantivo 4.ini");
    GetSetupAssistantHooks().settingsIniPath = [ini] { return ini; };
    Add(Record("A", 800, 600));
    Add(Record("B", 1024, 768, true));
    DisplayDeviceMap map;
    CDispSettingsFeature feature(&map);
    DisplayViews views;
    views[0] = DisplayWithRole{Record("A", 800, 600), 2};
    views[1] = DisplayWithRole{Record("B", 1024, 768, true), 1};
    feature.SetDisplays(views);
    feature.Apply();
    ASSERT_EQ(fake->stored.size(), 2u);
    EXPECT_EQ(fake->stored[0].x, -800);
    EXPECT_EQ(fake->stored[1].x, 0);
    CProfileFile file(ini);
    EXPECT_EQ(file.GetString("Display", "MonitorIndexCD"), "2");
    EXPECT_EQ(file.GetString("Display", "MonitorIndexMD"), "1");
    EXPECT_EQ(file.GetString("Display", "MonitorIndexSD"), "0");
    EXPECT_EQ(file.GetString("Display", "MainEnable"), "1");
    EXPECT_EQ(file.GetString("Display", "StageEnable"), "0");
    EXPECT_EQ(fake->applied, 1);

    views[2] = DisplayWithRole{Record("GONE", 800, 600), 4};
    feature.SetDisplays(views);
    EXPECT_THROW(feature.Apply(), std::runtime_error);
    GetSetupAssistantHooks().settingsIniPath = nullptr;
}

TEST(DisplayProposal, SmallDisplaysAreRaisedTo1024By768AndRolesGoOneTwoFour)
{
    const auto views = ProposeDisplayViews({Record("A", 800, 600, true), Record("B", 800, 600, false, false),
                                            Record("C", 1920, 1080), Record("D", 640, 480)});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(views[size_t(i)]);
    EXPECT_EQ(views[0]->record.width, 1024);
    EXPECT_EQ(views[1]->record.height, 768);
    EXPECT_TRUE(views[1]->record.attached);
    EXPECT_EQ(views[2]->record.width, 1920);
    EXPECT_EQ(views[0]->role, 1);
    EXPECT_EQ(views[1]->role, 2);
    EXPECT_EQ(views[2]->role, 4);
    EXPECT_TRUE(views[0]->record.primary);
    EXPECT_FALSE(views[2]->record.primary);
    EXPECT_FALSE(ProposeDisplayViews({})[0]);
}

// One role case: the views' roles and primary flags before, the view that changed,
// and the roles and flags after.
struct RoleCase {
    const char* what;
    std::vector<int> roles;        // 0 entries beyond the size: the view is missing
    std::vector<bool> primary;
    int changed;
    std::vector<int> expectedRoles;
    std::vector<bool> expectedPrimary;
    unsigned expectedChanged;
};

TEST(DisplayRoles, EveryRoleCase)
{
    const RoleCase cases[] = {
        {"control chosen on view 2 while the primary view 1 holds it", {1, 1}, {true, false}, 1, {1, 2},
         {true, false}, 0b10},
        {"the same with view 3 holding the main role", {1, 1, 2}, {true, false, false}, 1, {1, 4, 2},
         {true, false, false}, 0b10},
        {"main chosen on view 3 while view 2 holds it, view 1 not control", {4, 2, 2}, {false, false, false}, 2,
         {4, 1, 2}, {false, false, false}, 0b10},
        {"main chosen on view 3 while view 2 holds it, view 1 control (primary)", {1, 2, 2}, {true, false, false}, 2,
         {1, 4, 2}, {true, false, false}, 0b10},
        {"primary ticked on view 2 of roles 1, 2, 4", {1, 1, 4}, {true, true, false}, 1, {2, 1, 4},
         {false, true, false}, 0b01},
        {"no clash changes nothing", {1, 2, 4}, {true, false, false}, 2, {1, 2, 4}, {true, false, false}, 0},
        {"a lone view changes nothing", {1}, {true}, 0, {1}, {true}, 0},
        {"stage chosen on view 1 of two while view 2 is primary control", {1, 1}, {false, true}, 0, {2, 1},
         {false, true}, 0b01},
    };
    for (const RoleCase& c : cases) {
        DisplayViews views;
        for (size_t i = 0; i < c.roles.size(); ++i)
            views[i] = DisplayWithRole{Record("X", 1024, 768, c.primary[i]), c.roles[i]};
        const unsigned changed = ResolveDisplayRoles(views, c.changed);
        EXPECT_EQ(changed, c.expectedChanged) << c.what;
        for (size_t i = 0; i < c.roles.size(); ++i) {
            EXPECT_EQ(views[i]->role, c.expectedRoles[i]) << c.what << " view " << i + 1;
            EXPECT_EQ(views[i]->record.primary, c.expectedPrimary[i]) << c.what << " view " << i + 1;
        }
    }
}

} // namespace
