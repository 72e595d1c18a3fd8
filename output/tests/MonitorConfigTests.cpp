/*
 * Checks how displays, stored options and roles turn into a display mode, monitor rectangles and
 * picture layouts. A CMonitorConfig reaches its surroundings through hooks, so the tests supply
 * the display list and the options themselves: hooks go in first, then Refresh reads both and
 * assigns the roles, and the getters show the result. Later changes to the list or the options
 * take effect with the next Refresh. The remaining tests cover the arithmetic and the option
 * limits that these results rest on. Modes appear as numbers: 0 single, 1 overlay, 2 dual and 3
 * triple screen.
 */
#include "output/MonitorConfig.h"

#include "media/MediaEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds edges from a corner and a size. The work area starts 30 below the top, so that a test can
// tell it from the full monitor rectangle. DPI is left at its default.
CDisplayDescription Display(int left, int top, int width, int height, bool primary = false)
{
    CDisplayDescription d;
    d.geometry = {left, top, left + width, top + height};
    d.workArea = {left, top + 30, left + width, top + height};
    d.primary = primary;
    d.bitsPerPixel = 24;
    d.name = wxString::Format("OUT-%d", left);
    return d;
}

// Displays side by side, the first primary.
std::vector<CDisplayDescription> Displays(int count)
{
    std::vector<CDisplayDescription> list;
    // Left edges run 0, 1920, 3840 and so on. Only index 0 is primary, so positions in the
    // configuration match the indices of this list.
    for (int i = 0; i < count; ++i)
        list.push_back(Display(i * 1920, 0, 1920, 1080, i == 0));
    return list;
}

// Counts how often the configuration calls its hooks, to tell a repeated action from one that was
// refused.
struct Recorder {
    int hotKeys = 0;
    int mouseModes = 0;
    int layouts = 0;
};

// A configuration over a fake display list, refreshed with the given stored options.
class MonitorConfigTest : public ::testing::Test {
protected:
    void Start(int displays, CDisplayOptions stored)
    {
        m_displays = Displays(displays);
        m_stored = stored;
        CMonitorConfigHooks hooks;
        // The hooks read the members at the time of the call. A test can therefore replace
        // m_displays or m_stored after Start and call Refresh to act out a change in the system or
        // in the profile.
        hooks.listDisplays = [this] { return m_displays; };
        hooks.reloadOptions = [this](CDisplayOptions& o) { o = m_stored; };
        // The configuration identifies itself with the number 2 when it asks for the escape key.
        hooks.requestEscapeHotKey = [this](int requester) {
            EXPECT_EQ(requester, 2);
            ++m_rec.hotKeys;
        };
        hooks.enterMousePlaybackMode = [this] { ++m_rec.mouseModes; };
        hooks.layOutOutputWindows = [this](int) { ++m_rec.layouts; };
        m_config.SetHooks(hooks);
        // Has to come after SetHooks, because the displays and options are fetched through them.
        m_config.Refresh();
    }

    std::vector<CDisplayDescription> m_displays;
    CDisplayOptions m_stored;
    Recorder m_rec;
    CMonitorConfig m_config;
};

TEST(OutputMulDiv, RoundsToNearestAndAnswersMinusOneForZeroDivisor)
{
    // Halves round away from zero: 10/4 = 2.5 gives 3, -10/4 gives -3 and 7/-2 = -3.5 gives -4.
    // The last case, 0x40000000 * 8 / 2, is 4294967296, too big for an int, and gives -1 just as a
    // zero divisor does.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {1600, 800, 1000, 1280}, {800, 1000, 1600, 500}, {10, 1, 4, 3}, {10, 1, 3, 3}, {-10, 1, 4, -3},
        {7, 1, -2, -4},          {12000, 0, 0, -1},      {0x40000000, 8, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(MonitorArray, PrimaryTakesPositionZeroAndOrdinalsFollowTheSystemOrder)
{
    CMonitorArray array;
    // The primary display is second in the system's list. It moves to position 0 but keeps ordinal
    // 1, while the others follow in their order with ordinals 0 and 2. Position and ordinal must
    // therefore not be mixed up.
    std::vector<CDisplayDescription> list{Display(1920, 0, 1280, 720), Display(0, 0, 1920, 1080, true),
                                          Display(3200, 0, 800, 600)};
    array.EnumerateMonitors(list);
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[0].m_primary, 1);
    EXPECT_EQ(array[0].m_displayOrdinal, 1);
    EXPECT_EQ(array[0].m_rcMonitor, (MonitorRect{0, 0, 1920, 1080}));
    EXPECT_EQ(array[0].m_rcWork, (MonitorRect{0, 30, 1920, 1080}));
    EXPECT_EQ(array[1].m_displayOrdinal, 0);
    EXPECT_EQ(array[2].m_displayOrdinal, 2);
    EXPECT_EQ(array[2].m_adapterIndex, 2);
    EXPECT_NE(array[1].m_hMonitor, 0u);

    // A second enumeration without a primary display keeps position 0 as it was.
    array.EnumerateMonitors({Display(5000, 0, 640, 480)});
    // Two records for one display: position 0 is reserved for the primary, and displays that are
    // not primary are added behind it.
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0].m_rcMonitor, (MonitorRect{0, 0, 1920, 1080}));

    // The very first run without a primary display: the default record.
    CMonitorArray fresh;
    fresh.EnumerateMonitors({Display(5000, 0, 640, 480)});
    EXPECT_EQ(fresh[0].m_rcMonitor, (MonitorRect{0, 0, 800, 600}));
    EXPECT_EQ(fresh[0].m_dpiX, 96);
    EXPECT_EQ(fresh[0].m_displayOrdinal, -1);
}

TEST(MonitorInfo, DefaultAndRectangleRecordsDiffer)
{
    // A default record looks like an ordinary 96 dpi display on adapter 0. One made from a
    // rectangle belongs to no adapter (-1), has no dpi, and uses the whole rectangle as its work
    // area.
    const CMonitorInfo def;
    EXPECT_EQ(def.m_adapterIndex, 0);
    EXPECT_EQ(def.m_dpiX, 96);
    const CMonitorInfo rect = CMonitorInfo::FromRect({10, 20, 110, 220});
    EXPECT_EQ(rect.m_adapterIndex, -1);
    EXPECT_EQ(rect.m_dpiX, 0);
    EXPECT_EQ(rect.m_rcWork, (MonitorRect{10, 20, 110, 220}));
}

TEST_F(MonitorConfigTest, OneDisplayIsSingleScreenAndRefusesDualAndTriple)
{
    CDisplayOptions stored;
    stored.MainEnable = 1;
    stored.StageEnable = 1;
    // No position holds the control role, and the other two roles sit on displays that are not
    // there. Position 0 must become the control display all the same.
    stored.MonitorRole = {0, 2, 4, 0, 0, 0, 0, 0, 0};
    Start(1, stored);
    EXPECT_EQ(m_config.GetDisplayMode(), 0);
    EXPECT_EQ(m_config.Options().MonitorRole[0], ROLE_CONTROL);
    // The missing displays leave the operator's choice as stored.
    EXPECT_EQ(m_config.Options().MainEnable, 1);
    EXPECT_EQ(m_config.Options().StageEnable, 1);
    EXPECT_FALSE(m_config.SetDisplayMode(2));
    EXPECT_FALSE(m_config.SetDisplayMode(3));
    EXPECT_EQ(m_config.GetDisplayMode(), 0);
    EXPECT_EQ(m_config.GetMonitorByRole(ROLE_MAIN), nullptr);
    // With no main display present, the size comes from the stored intended resolution, 800 x 600
    // by default.
    EXPECT_EQ(m_config.GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{800, 600}));
}

TEST_F(MonitorConfigTest, TwoDisplaysGiveTheMainRoleToTheOneThatIsNotTheControlDisplay)
{
    // In these arrays 1 is the control role and 0 is none. Second case: control sits at position
    // 1, so main must go to position 0 and replaces the 4 stored there. In the third case the 4 at
    // position 1 gives way in the same manner.
    struct Case {
        std::array<int, 9> roles;
        int expectedMainPosition;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{4, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{1, 4, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        CMonitorConfig config;
        CDisplayOptions stored;
        stored.MainEnable = 1;
        stored.MonitorRole = c.roles;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [] { return Displays(2); };
        hooks.reloadOptions = [&](CDisplayOptions& o) { o = stored; };
        config.SetHooks(hooks);
        config.Refresh();
        EXPECT_EQ(config.GetDisplayMode(), 2);
        EXPECT_EQ(config.Options().MonitorRole[size_t(c.expectedMainPosition)], ROLE_MAIN);
        // Compares pointers: both getters must give the same record, not equal copies.
        EXPECT_EQ(config.GetMonitorByRole(ROLE_MAIN), config.GetMonitorByIndex(c.expectedMainPosition));
        EXPECT_EQ(config.Options().StageEnable, 0);
    }
}

// A church laptop prepared at home: each start reads the profile that the previous one
// saved at exit. A start that misses the projector (or the stage screen) shows only what
// it can, and the next start that finds the display brings the output back.
TEST(MonitorConfigStarts, AMissingDisplayDoesNotTurnItsOutputOffForLaterStarts)
{
    // One entry of modes belongs to each entry of displaysPerStart. With {3, 2, 3} and both
    // outputs enabled, the middle start runs dual and the last one is triple again.
    struct Case {
        const char* name;
        int mainEnable, stageEnable;
        std::vector<int> displaysPerStart;
        std::vector<int> modes;
    } cases[] = {
        {"projector missing once", 1, 0, {2, 1, 2}, {2, 0, 2}},
        {"projector missing twice", 1, 0, {2, 1, 1, 2}, {2, 0, 0, 2}},
        {"stage screen missing once", 1, 1, {3, 2, 3}, {3, 2, 3}},
        {"both missing once", 1, 1, {3, 1, 3}, {3, 0, 3}},
        {"single screen chosen stays off", 0, 0, {2, 1, 2}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives across the starts of one case, whereas the configuration is built anew for each
        // start, as after a real restart.
        CDisplayOptions profile;
        profile.MainEnable = c.mainEnable;
        profile.StageEnable = c.stageEnable;
        for (size_t start = 0; start < c.displaysPerStart.size(); ++start) {
            SCOPED_TRACE(start);
            CMonitorConfig config;
            CDisplayOptions record; // the options record saved at exit
            CMonitorConfigHooks hooks;
            const int count = c.displaysPerStart[start];
            hooks.listDisplays = [count] { return Displays(count); };
            hooks.reloadOptions = [&](CDisplayOptions& o) { o = profile; };
            // Catches the options as the refresh left them; this is what the next start will read.
            hooks.optionsChanged = [&](const CDisplayOptions& o) { record = o; };
            config.SetHooks(hooks);
            config.Refresh();
            EXPECT_EQ(config.GetDisplayMode(), c.modes[start]);
            // The mode may drop, but the enable flags must not. A flag cleared here would be saved
            // and would keep the output off after the display has returned.
            EXPECT_EQ(record.MainEnable, c.mainEnable);
            EXPECT_EQ(record.StageEnable, c.stageEnable);
            profile = record;
        }
    }
}

// The same without a restart: the projector is unplugged and plugged in again while the
// program runs (each change refreshes the configuration from the profile).
TEST_F(MonitorConfigTest, AProjectorPluggedInAgainBringsTheOutputBack)
{
    CDisplayOptions stored;
    stored.MainEnable = 1;
    Start(2, stored);
    ASSERT_EQ(m_config.GetDisplayMode(), 2);
    m_displays = Displays(1);
    m_config.Refresh();
    EXPECT_EQ(m_config.GetDisplayMode(), 0);
    EXPECT_EQ(m_config.GetMonitorByRole(ROLE_MAIN), nullptr);
    // The Display group is written meanwhile (the Screens page applied, or the exit).
    m_stored = m_config.Options();
    m_displays = Displays(2);
    m_config.Refresh();
    EXPECT_EQ(m_config.GetDisplayMode(), 2);
    EXPECT_EQ(m_config.GetMonitorByRole(ROLE_MAIN), m_config.GetMonitorByIndex(1));
}

TEST_F(MonitorConfigTest, TwoDisplaysWithMainDisabledStaySingleScreen)
{
    CDisplayOptions stored;
    stored.MainEnable = 0;
    Start(2, stored);
    EXPECT_EQ(m_config.GetDisplayMode(), 0);
    // Choosing dual screen switches MainEnable on, so the choice and the stored flag agree. Triple
    // needs a third display and is refused.
    EXPECT_TRUE(m_config.SetDisplayMode(2));
    EXPECT_EQ(m_config.Options().MainEnable, 1);
    EXPECT_FALSE(m_config.SetDisplayMode(3));
}

// Unlike a missing display, which leaves the enable flags alone, roles that cannot be given out on
// three present displays clear both flags and drop the mode to 0.
TEST_F(MonitorConfigTest, ThreeDisplaysWithClashingRolesAreResetToSingleScreen)
{
    const std::array<int, 9> clashes[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, 0}, // no free display for main or stage
        {2, 2, 2, 0, 0, 0, 0, 0, 0}, // control takes position 0, nothing free for stage
        {4, 1, 4, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& roles : clashes) {
        CMonitorConfig config;
        CDisplayOptions stored;
        stored.MainEnable = 1;
        stored.StageEnable = 1;
        stored.MonitorRole = roles;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [] { return Displays(3); };
        hooks.reloadOptions = [&](CDisplayOptions& o) { o = stored; };
        config.SetHooks(hooks);
        config.Refresh();
        EXPECT_EQ(config.GetDisplayMode(), 0);
        EXPECT_EQ(config.Options().MainEnable, 0);
        EXPECT_EQ(config.Options().StageEnable, 0);
        // The control display is the first of positions 0 and 1 that holds role 1, otherwise
        // position 0. {4, 1, 4} gives position 1 and {2, 2, 2} gives position 0. The other
        // positions must all end without a role.
        const int control = roles[0] == 1 ? 0 : roles[1] == 1 ? 1 : 0;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(config.Options().MonitorRole[size_t(i)], i == control ? ROLE_CONTROL : ROLE_NONE) << i;
        EXPECT_EQ(config.GetMonitorByRole(ROLE_MAIN), nullptr);
        EXPECT_EQ(config.GetMonitorByRole(ROLE_STAGE), nullptr);
    }
}

TEST_F(MonitorConfigTest, ThreeDisplaysGoTripleWhenBothOutputsAreEnabled)
{
    CDisplayOptions stored;
    stored.MainEnable = 1;
    stored.StageEnable = 1;
    // Only the control display is fixed. Main and stage take the free positions in order, 1 and
    // then 2.
    stored.MonitorRole = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    Start(3, stored);
    EXPECT_EQ(m_config.GetDisplayMode(), 3);
    EXPECT_EQ(m_config.Options().MonitorRole[1], ROLE_MAIN);
    EXPECT_EQ(m_config.Options().MonitorRole[2], ROLE_STAGE);
    EXPECT_EQ(m_config.GetOverlayRecord(), nullptr);
    EXPECT_EQ(m_config.GetMonitorByRole(ROLE_OVERLAY), nullptr);
}

TEST_F(MonitorConfigTest, TenthDisplayIsCountedOutAndNeverHasARole)
{
    CDisplayOptions stored;
    Start(10, stored);
    // The list of monitors keeps the tenth display, but the count stops at 9, the number of
    // entries in MonitorRole. A loop up to GetMonitorCount thus stays inside the role array, while
    // index 9 still gives a record.
    EXPECT_EQ(m_config.Monitors().size(), 10u);
    EXPECT_EQ(m_config.GetMonitorCount(), 9);
    EXPECT_NE(m_config.GetMonitorByIndex(9), nullptr);
    EXPECT_EQ(m_config.GetMonitorByIndex(10), nullptr);
    EXPECT_EQ(m_config.GetMonitorByIndex(-1), nullptr);
}

TEST_F(MonitorConfigTest, OverlayModeIsNotEnteredTwice)
{
    CDisplayOptions stored;
    // With MouseMode on, entering the overlay also starts mouse playback, which the second counter
    // shows.
    stored.MouseMode = 1;
    Start(1, stored);
    EXPECT_TRUE(m_config.SetDisplayMode(1));
    EXPECT_EQ(m_rec.hotKeys, 1);
    EXPECT_EQ(m_rec.mouseModes, 1);
    // Already in mode 1: the call returns false and must not ask for the escape key a second time.
    EXPECT_FALSE(m_config.SetDisplayMode(1));
    EXPECT_EQ(m_rec.hotKeys, 1);
    EXPECT_EQ(m_config.GetDisplayMode(), 1);
    // A refresh keeps the overlay.
    m_config.Refresh();
    EXPECT_EQ(m_config.GetDisplayMode(), 1);
    EXPECT_NE(m_config.GetMonitorByRole(ROLE_OVERLAY), nullptr);
    EXPECT_TRUE(m_config.SetDisplayMode(0));
}

TEST_F(MonitorConfigTest, OverlayRectanglePerFullScreenChoice)
{
    // Control display 1920 x 1080 with a work area 1920 x 1050 from y 30.
    struct Case {
        // Layout 0, 1 and 2 mean left or top, centre, and right or bottom of the work area.
        // Centring 800 x 600 gives left (1920 - 800) / 2 = 560 and top 30 + (1050 - 600) / 2 =
        // 255. At the minimum size the top is 30 + 825 / 2 = 442, the half being dropped. Choice 0
        // covers the whole monitor, and the unknown choice 7 leaves an 800 x 600 rectangle at the
        // origin.
        int fullScreen, layoutX, layoutY, overlayCx, overlayCy;
        MonitorRect expected;
    } cases[] = {
        {0, 1, 1, 800, 600, {0, 0, 1920, 1080}},
        {1, 1, 1, 800, 600, {560, 255, 1360, 855}}, // stored main size 800 x 600, centred
        {2, 0, 0, 800, 600, {0, 30, 800, 630}},
        {2, 1, 1, 800, 600, {560, 255, 1360, 855}},
        {2, 2, 2, 801, 601, {1119, 479, 1920, 1080}},
        {2, 1, 1, 100, 100, {760, 442, 1160, 667}}, // below the minimum: 400 x 225
        {7, 1, 1, 800, 600, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        CDisplayOptions stored;
        stored.MainEnable = 0;
        stored.OverlayFullScreen = c.fullScreen;
        stored.OverlayDisplayLayoutX = c.layoutX;
        stored.OverlayDisplayLayoutY = c.layoutY;
        stored.OverlaySizeCx = c.overlayCx;
        stored.OverlaySizeCy = c.overlayCy;
        CMonitorConfig config;
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [] { return Displays(1); };
        hooks.reloadOptions = [&](CDisplayOptions& o) { o = stored; };
        config.SetHooks(hooks);
        config.Refresh();
        // The overlay record already exists after a refresh in mode 0 with a single display; no
        // SetDisplayMode(1) is needed.
        const CMonitorInfo* overlay = config.GetMonitorByRole(ROLE_OVERLAY);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->m_rcMonitor, c.expected) << "full screen " << c.fullScreen << " layout " << c.layoutX;
        EXPECT_EQ(config.GetMonitorSizeByRole(ROLE_OVERLAY), (MonitorSize{c.expected.Width(), c.expected.Height()}));
    }
}

TEST_F(MonitorConfigTest, OverlayFollowsTheMainDisplaySizeWhenOneExists)
{
    // Mode 1 with two displays: the main display (1280 x 720) gives the overlay's size.
    CDisplayOptions stored;
    stored.MainEnable = 0;
    stored.OverlayFullScreen = 1;
    stored.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
    Start(2, stored);
    // Start builds displays of equal size, so the second one is replaced and read in by another
    // refresh.
    m_displays[1] = Display(1920, 0, 1280, 720);
    m_config.Refresh();
    ASSERT_TRUE(m_config.SetDisplayMode(1));
    // The 1280 x 720 area is centred in the control display's work area: left (1920 - 1280) / 2 =
    // 320, top 30 + (1050 - 720) / 2 = 195.
    EXPECT_EQ(m_config.GetMonitorByRole(ROLE_OVERLAY)->m_rcMonitor, (MonitorRect{320, 195, 1600, 915}));
}

TEST(FitPictureRect, LetterboxesAndShrinksForTv)
{
    // The picture takes the monitor's shape inside the given area: 800 wide at 1600:1000 is 500
    // high, centred from 150 to 650. The reduction is an inset on each side of half the missing
    // percentage, rounded to a whole percent: 95 gives 2.5, so 3, and 3 % of 800 is 24 and of 500
    // is 15. For 75 it is 13 %, hence 208 and 130. Both 0 and 100 mean no reduction.
    struct Case {
        int w, h;
        MonitorSize monitor;
        int percent;
        MonitorRect expected;
    } cases[] = {
        {1600, 1000, {1600, 1000}, 0, {0, 0, 1600, 1000}},
        {800, 800, {1600, 1000}, 0, {0, 150, 800, 650}},
        {800, 800, {1600, 1000}, 95, {24, 165, 776, 635}},
        {1000, 500, {800, 600}, 0, {166, 0, 833, 500}},
        {1600, 1000, {1600, 1000}, 100, {0, 0, 1600, 1000}},
        {1600, 1000, {1600, 1000}, 75, {208, 130, 1392, 870}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPictureRect(c.w, c.h, c.monitor, c.percent), c.expected) << c.w << "x" << c.h << " " << c.percent;
}

TEST_F(MonitorConfigTest, OutputLayoutUsesTheRolePercentageAndReportsChanges)
{
    CDisplayOptions stored;
    stored.MainEnable = 1;
    stored.ReduceForTV_MD = 1;
    stored.ReducePercent_MD = 95;
    stored.ReducePercent_SD = 80; // not used: stage reduction off
    Start(2, stored);
    m_displays[1] = Display(1920, 0, 1600, 1000);
    m_config.Refresh();

    COutputLayout layout;
    // Returns whether the layout changed. The identical call below must return false, so a caller
    // can skip work on an unchanged layout.
    EXPECT_TRUE(m_config.ComputeOutputLayout(layout, ROLE_MAIN, {0, 0, 800, 800}, 2000, 10));
    EXPECT_EQ(layout.pictureRect, (MonitorRect{24, 165, 776, 635}));
    EXPECT_EQ(layout.monitorSize, (MonitorSize{1600, 1000}));
    EXPECT_EQ(layout.displayOrdinal, 1);
    EXPECT_FALSE(m_config.ComputeOutputLayout(layout, ROLE_MAIN, {0, 0, 800, 800}, 2000, 10));
    EXPECT_TRUE(m_config.ComputeOutputLayout(layout, ROLE_STAGE, {0, 0, 800, 800}, -50, -50));
    // An 800 x 800 area at 4:3 gives a height of 600 from 100 to 700. No shrinking by the stored
    // 80 shows, and the ordinal is -1 because no display has the stage role.
    EXPECT_EQ(layout.pictureRect, (MonitorRect{0, 100, 800, 700})); // stored stage size 800 x 600
    EXPECT_EQ(layout.displayOrdinal, -1);
}

TEST_F(MonitorConfigTest, TheMainDisplayGoneTheOutputKeepsItsShape)
{
    // The stored intended resolution of a fresh setup (4:3); the main output is a 16:9
    // display of its own.
    CDisplayOptions stored;
    stored.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
    Start(2, stored);
    m_displays[1] = Display(1920, 0, 1280, 720);
    m_config.Refresh();
    EXPECT_EQ(m_config.GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{1280, 720}));
    // The refresh copies the real size of the main display into the stored resolution, which is
    // what makes the fallback below possible.
    EXPECT_EQ(m_config.Options().MainDisplayCx, 1280);
    EXPECT_EQ(m_config.Options().MainDisplayCy, 720);

    // One display left (the settings kept what the options said at the last run): the
    // output is laid out at the shape it last had, not at a stored 4:3.
    m_stored = m_config.Options();
    m_displays = Displays(1);
    m_config.Refresh();
    EXPECT_EQ(m_config.GetMonitorByRole(ROLE_MAIN), nullptr);
    EXPECT_EQ(m_config.GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{1280, 720}));
    // The layout width is fixed at 12000 and the height follows the shape: 12000 * 720 / 1280 =
    // 6750.
    EXPECT_EQ(m_config.GetLayoutSizeByRole(ROLE_MAIN), (MonitorSize{12000, 6750}));
}

TEST_F(MonitorConfigTest, LayoutSizeFollowsTheRoleAspect)
{
    CDisplayOptions stored;
    stored.MainEnable = 0;
    stored.StageDisplayCx = 1024;
    stored.StageDisplayCy = 768;
    Start(1, stored);
    // The control role uses its real display, 1920 x 1080. The stage role has no display, so its
    // stored 1024 x 768 counts: 12000 * 768 / 1024 = 9000.
    EXPECT_EQ(m_config.GetLayoutSizeByRole(ROLE_CONTROL), (MonitorSize{12000, 6750}));
    EXPECT_EQ(m_config.GetLayoutSizeByRole(ROLE_STAGE), (MonitorSize{12000, 9000}));
    // No display and no stored size: MulDiv's answer to a zero divisor.
    EXPECT_EQ(m_config.GetLayoutSizeByRole(ROLE_NONE), (MonitorSize{12000, -1}));
}

TEST_F(MonitorConfigTest, SizesAreClampedToTheWindowRangeAndTheRoleDisplay)
{
    CDisplayOptions stored;
    // A size out of range is replaced as a pair, not side by side. The minimum is tested first:
    // 100 x 9000 is too narrow and too high at once and becomes 400 x 225, while 9000 x 500
    // becomes 8000 x 6000.
    stored.MainDisplayCx = 100;
    stored.MainDisplayCy = 9000;
    stored.StageDisplayCx = 9000;
    stored.StageDisplayCy = 500;
    Start(1, stored);
    EXPECT_EQ(m_config.Options().MainDisplayCx, 400);
    EXPECT_EQ(m_config.Options().MainDisplayCy, 225);
    EXPECT_EQ(m_config.Options().StageDisplayCx, 8000);
    EXPECT_EQ(m_config.Options().StageDisplayCy, 6000);

    struct Case {
        MonitorSize in, out;
    } window[] = {{{399, 5000}, {400, 225}}, {{8001, 300}, {8000, 6000}}, {{1000, 1000}, {1000, 1000}}};
    for (const Case& c : window)
        EXPECT_EQ(CMonitorConfig::ClampWindowSize(c.in), c.out);
    // For a role, the upper limit is its display: 2000 x 500 becomes 1920 x 1080. With 2000 x 100
    // the minimum wins again.
    Case role[] = {{{300, 300}, {400, 225}}, {{2000, 100}, {400, 225}}, {{2000, 500}, {1920, 1080}}, {{640, 480}, {640, 480}}};
    for (const Case& c : role)
        EXPECT_EQ(m_config.ClampSizeToRoleMonitor(c.in, ROLE_CONTROL), c.out);
    // No display has the stage role here, so the size comes back unchanged, even below the
    // minimum.
    EXPECT_EQ(m_config.ClampSizeToRoleMonitor({10, 10}, ROLE_STAGE), (MonitorSize{10, 10}));
}

TEST_F(MonitorConfigTest, SwapRolesExchangesPositionsAndFeedsTheMainMetrics)
{
    CDisplayOptions stored;
    stored.MainEnable = 1;
    Start(2, stored);
    m_displays[1] = Display(1920, 0, 1280, 720);
    m_displays[1].dpiX = 120;
    m_config.Refresh();
    int w = 0, h = 0;
    // With no mainOutputMetrics hook installed, the configuration passes the size on to the
    // process-wide value read here.
    GetMainOutputSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);

    EXPECT_TRUE(m_config.SwapRoles(ROLE_MAIN, ROLE_CONTROL));
    EXPECT_EQ(m_config.Options().MonitorRole[0], ROLE_MAIN);
    EXPECT_EQ(m_config.Options().MonitorRole[1], ROLE_CONTROL);
    // The swap alone must update the size; no refresh happens in between.
    GetMainOutputSize(w, h);
    EXPECT_EQ(w, 1920);
    // A role nobody has: nothing changes, still true.
    EXPECT_TRUE(m_config.SwapRoles(ROLE_STAGE, ROLE_MAIN));
    EXPECT_EQ(m_config.Options().MonitorRole[0], ROLE_MAIN);

    // An installed hook receives the metrics instead.
    std::vector<int> metrics;
    CMonitorConfigHooks hooks;
    hooks.listDisplays = [this] { return m_displays; };
    hooks.reloadOptions = [this](CDisplayOptions& o) { o = m_stored; };
    hooks.mainOutputMetrics = [&](int cx, int cy, int dx, int dy) { metrics = {cx, cy, dx, dy}; };
    m_config.SetHooks(hooks);
    // Reads m_stored again, which the swap did not alter, since no writeOptions hook was
    // installed. Main is therefore back on the second display: 1280 x 720 with its horizontal dpi
    // of 120 and the default 96 vertically.
    m_config.Refresh();
    EXPECT_EQ(metrics, (std::vector<int>{1280, 720, 120, 96}));
}

// A mode or roles chosen from the Screens commands hold over the refresh that a change of
// the system's displays brings, though that refresh reads the profile again.
TEST_F(MonitorConfigTest, ChosenModeAndRolesOutliveTheNextRefresh)
{
    CDisplayOptions stored;
    stored.MainEnable = 0;
    Start(3, stored);
    CMonitorConfigHooks hooks;
    hooks.listDisplays = [this] { return m_displays; };
    hooks.reloadOptions = [this](CDisplayOptions& o) { o = m_stored; };
    int writes = 0;
    // Writes a choice back to the profile that reloadOptions reads. This is the link that lets a
    // choice survive the refresh.
    hooks.writeOptions = [&](const CDisplayOptions& o) {
        m_stored = o;
        ++writes;
    };
    m_config.SetHooks(hooks);
    ASSERT_EQ(m_config.GetDisplayMode(), 0);

    struct Step {
        const char* name;
        std::function<void()> choose;
        int mode;
        int controlPosition;
    };
    // The steps build on one another and their order matters: after the swap the control role
    // stays at position 1 through the triple and single screen steps.
    const Step steps[] = {
        {"Dual Screen", [&] { m_config.SetDisplayMode(2); }, 2, 0},
        {"Display on Secondary Monitor", [&] { m_config.SwapRoles(ROLE_CONTROL, ROLE_MAIN); }, 2, 1},
        {"Triple Screen", [&] { m_config.SetDisplayMode(3); }, 3, 1},
        {"Single Screen", [&] { m_config.SetDisplayMode(0); }, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.choose();
        m_config.Refresh();
        EXPECT_EQ(m_config.GetDisplayMode(), step.mode);
        EXPECT_EQ(m_config.Options().MonitorRole[size_t(step.controlPosition)], ROLE_CONTROL);
    }
    // One write per choice: the refreshes in between must not write the profile.
    EXPECT_EQ(writes, 4);
    // A refused choice writes nothing.
    m_displays = Displays(1);
    m_config.Refresh();
    EXPECT_FALSE(m_config.SetDisplayMode(2));
    EXPECT_EQ(writes, 4);
}

TEST(DisplayOptions, OutOfRangeValuesAreNormalised)
{
    CDisplayOptions o;
    // Position 0 falls back to 1, the control role, when its value is invalid; the others fall
    // back to 0. The 1 at position 6 stays, so normalising does not remove a duplicate role.
    o.MonitorRole = {6, 3, 2, 8, -1, 4, 1, 0, 99};
    // Values out of range are reset and not moved to the nearest limit: 120 and 10 both become 95,
    // and the layouts 5 and -1 both become 1, the centre.
    o.ReducePercent_MD = 120;
    o.ReducePercent_SD = 10;
    o.OverlayDisplayLayoutX = 5;
    o.OverlayDisplayLayoutY = -1;
    o.MainEnable = 7;
    o.Normalize();
    EXPECT_EQ(o.MonitorRole, (std::array<int, 9>{1, 0, 2, 0, 0, 4, 1, 0, 0}));
    EXPECT_EQ(o.ReducePercent_MD, 95);
    EXPECT_EQ(o.ReducePercent_SD, 95);
    EXPECT_EQ(o.OverlayDisplayLayoutX, 1);
    EXPECT_EQ(o.OverlayDisplayLayoutY, 1);
    EXPECT_EQ(o.MainEnable, 1);
}

} // namespace
