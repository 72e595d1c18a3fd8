// The displays changed for real, under Xorg's dummy driver with two outputs (run under
// output/tests/xdummy-run.sh): DUMMY0 1920x1080 at 0,0 (primary), DUMMY1 1280x720 right
// of it.
#include "platform/Profile.h"
#include "setup/Display.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/gui/DisplayPropertiesPage.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <wx/bookctrl.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// A mode of the given size and refresh, made on the server when it has none of that name.
RRMode MakeMode(Display* dpy, unsigned width, unsigned height, unsigned rate)
{
    const Window root = DefaultRootWindow(dpy);
    // The "Current" call returns the configuration the server already holds, without probing the
    // outputs again.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, root);
    // The name is the lookup key, so 1920, 1080 and 240 give "1920x1080_240" and a second call
    // with the same numbers reuses the mode instead of creating it twice.
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(rate);
    RRMode mode = None;
    for (int i = 0; i < resources->nmode; ++i)
        if (name == resources->modes[i].name)
            mode = resources->modes[i].id;
    XRRFreeScreenResources(resources);
    if (mode != None)
        return mode;
    XRRModeInfo info{};
    // XRRModeInfo takes a non-const char pointer, so the name is copied into a buffer that must
    // live until XRRCreateMode has returned.
    std::string text = name;
    info.width = width;
    info.height = height;
    info.hSyncStart = width + 48;
    info.hSyncEnd = width + 80;
    info.hTotal = width + 160;
    info.vSyncStart = height + 3;
    info.vSyncEnd = height + 8;
    info.vTotal = height + 30;
    // The dot clock is total pixels per frame times the refresh. For 1920x1080 at 240 that is 2080
    // * 1110 * 240 = 554112000. The cast comes first so that the product is computed in unsigned
    // long.
    info.dotClock = static_cast<unsigned long>(info.hTotal) * info.vTotal * rate;
    info.name = text.data();
    info.nameLength = unsigned(text.size());
    return XRRCreateMode(dpy, root, &info);
}

// The output's CRTC and the mode it shows.
std::pair<RRCrtc, RRMode> ShownMode(Display* dpy, const char* name)
{
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    // This value comes back unchanged when no output has the name or the named one drives no CRTC,
    // so callers must check the mode for None.
    std::pair<RRCrtc, RRMode> shown{0, None};
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(dpy, resources, resources->outputs[i]);
        if (std::strcmp(output->name, name) == 0 && output->crtc) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, resources, output->crtc);
            shown = {output->crtc, crtc->mode};
            XRRFreeCrtcInfo(crtc);
        }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return shown;
}

// The dummy outputs are given a 1024x768 mode, which the extended desktop asks for.
void AddMode1024(Display* dpy)
{
    const Window root = DefaultRootWindow(dpy);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, root);
    RRMode mode = None;
    // Any mode of this size will do, whatever its name or refresh; if several match, the last one
    // wins.
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].width == 1024 && resources->modes[i].height == 768)
            mode = resources->modes[i].id;
    if (mode == None) {
        XRRModeInfo info{};
        char name[] = "1024x768_60";
        info.width = 1024;
        info.height = 768;
        // 65000000 / (1344 * 806) gives a refresh of about 60 Hz, as the name says.
        info.dotClock = 65000000;
        info.hSyncStart = 1048;
        info.hSyncEnd = 1184;
        info.hTotal = 1344;
        info.vSyncStart = 771;
        info.vSyncEnd = 777;
        info.vTotal = 806;
        info.name = name;
        info.nameLength = unsigned(std::strlen(name));
        info.modeFlags = RR_HSyncNegative | RR_VSyncNegative;
        mode = XRRCreateMode(dpy, root, &info);
    }
    // A mode made on the server belongs to no output until it is added to one. The resource list
    // may predate the new mode, but only its outputs are used here.
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(dpy, resources, resources->outputs[i]);
        bool has = false;
        for (int m = 0; m < output->nmode; ++m)
            has = has || output->modes[m] == mode;
        if (!has && output->connection == RR_Connected)
            XRRAddOutputMode(dpy, resources->outputs[i], mode);
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    // Waits until the server has handled the requests, so that other connections, such as that of
    // the xrandr process, find the modes in place.
    XSync(dpy, False);
}

// "xrandr -q" lines of the connected outputs, e.g. "DUMMY1 connected 1024x768+1920+0".
wxString XrandrQuery()
{
    wxArrayString output, errors;
    wxExecute("xrandr -q", output, errors, wxEXEC_SYNC);
    wxString text;
    // The leading space matters: "disconnected" also contains "connected", but not with a space
    // before it.
    for (const wxString& line : output)
        if (line.Contains(" connected"))
            text += line + "\n";
    return text;
}

DisplayDeviceRecord Find(const wxString& name)
{
    for (const auto& entry : GetDisplaySystem().Enumerate(true))
        if (entry.record.deviceName == name)
            return entry.record;
    // A function that returns a value cannot use the fatal ASSERT macros, so a missing output is
    // recorded as a failure and the test carries on with a default record.
    ADD_FAILURE() << "no output " << name;
    return {};
}

// Holds an X connection of the test's own, separate from the display system under test, to prepare
// modes and watch the result. Tests are skipped, not failed, where there is no X server or fewer
// than two displays.
struct TwoOutputs : ::testing::Test {
    Display* dpy = nullptr;
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the dummy X server of output/tests/xdummy-run.sh";
        dpy = XOpenDisplay(nullptr);
        ASSERT_TRUE(dpy);
        // Installed before the count below, so that the count and every later Find ask XRandR.
        SetDisplaySystem(MakeXRandRDisplaySystem());
        if (GetDisplaySystem().Enumerate(false).size() < 2)
            GTEST_SKIP() << "needs two displays";
        AddMode1024(dpy);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when the connection may never have been
        // opened.
        if (dpy)
            XCloseDisplay(dpy);
    }
    // Waits until the toolkit's view of the displays has caught up with X.
    bool WxSees(unsigned index, const wxRect& rect)
    {
        // The count is tested first so that wxDisplay is not built with an index that does not
        // exist yet. Events are pumped because the toolkit learns of the change through them.
        return PumpUntil([&] { return wxDisplay::GetCount() > index && wxDisplay(index).GetGeometry() == rect; },
                         5000);
    }
};

TEST_F(TwoOutputs, TheExtendedDesktopPutsTheSecondOutputAt1024By768RightOfTheFirst)
{
    CExtendedDispFeature feature;
    ASSERT_TRUE(feature.IsAvailable());
    feature.Apply();
    const DisplayDeviceRecord first = Find("DUMMY0");
    const DisplayDeviceRecord second = Find("DUMMY1");
    EXPECT_TRUE(first.primary);
    EXPECT_EQ(second.x, first.width);
    EXPECT_EQ(second.y, 0);
    EXPECT_EQ(second.width, 1024);
    EXPECT_EQ(second.height, 768);
    // With a first output 1920 wide the text sought is "DUMMY1 connected 1024x768+1920+0", a check
    // by a separate program.
    EXPECT_TRUE(XrandrQuery().Contains(wxString::Format("DUMMY1 connected 1024x768+%d+0", first.width)))
        << XrandrQuery();
    // The toolkit may number the displays in another order than the outputs, so either index is
    // accepted; the second is tried only after the first wait runs out.
    EXPECT_TRUE(WxSees(1, wxRect(first.width, 0, 1024, 768)) || WxSees(0, wxRect(first.width, 0, 1024, 768)));
}

TEST_F(TwoOutputs, TheExtendedDesktopLeavesThePrimaryOnItsModeAndOn)
{
    // A faster mode of the primary's own size, which the primary must not be switched to.
    const std::pair<RRCrtc, RRMode> before = ShownMode(dpy, "DUMMY0");
    // With None here, the comparison after Apply would prove nothing.
    ASSERT_NE(before.second, RRMode(None));
    const DisplayDeviceRecord primary = Find("DUMMY0");
    const RRMode faster = MakeMode(dpy, unsigned(primary.width), unsigned(primary.height), 240);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(dpy, resources, resources->outputs[i]);
        if (std::strcmp(output->name, "DUMMY0") == 0)
            XRRAddOutputMode(dpy, resources->outputs[i], faster);
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    int eventBase = 0, errorBase = 0;
    // The server assigns RandR's event numbers at run time, so the base is needed to recognise
    // RRNotify below.
    ASSERT_TRUE(XRRQueryExtension(dpy, &eventBase, &errorBase));
    XRRSelectInput(dpy, DefaultRootWindow(dpy), RRCrtcChangeNotifyMask);
    // The selection must reach the server before Apply, or early CRTC changes would go unreported.
    XSync(dpy, False);

    CExtendedDispFeature feature;
    feature.Apply();
    // The round trip brings the events caused so far into the queue before it is drained. False
    // keeps them; True would throw them away.
    XSync(dpy, False);
    bool switchedOff = false;
    while (XPending(dpy)) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != eventBase + RRNotify)
            continue;
        const auto* notify = reinterpret_cast<const XRRNotifyEvent*>(&event);
        if (notify->subtype == RRNotify_CrtcChange) {
            const auto* change = reinterpret_cast<const XRRCrtcChangeNotifyEvent*>(&event);
            // The flag stays set once raised, so a CRTC that was turned off and on again is caught
            // even though its final state looks untouched.
            switchedOff = switchedOff || (change->crtc == before.first && change->mode == None);
        }
    }
    EXPECT_FALSE(switchedOff);
    EXPECT_EQ(ShownMode(dpy, "DUMMY0"), before);
    // Shows that Apply did its work; otherwise doing nothing would pass the checks above.
    EXPECT_EQ(Find("DUMMY1").width, 1024);
}

TEST_F(TwoOutputs, DisplaySettingsWithTheSecondPrimaryPutTheFirstLeftOfItAndWriteTheKeys)
{
    const std::string dir = testsupport::MakeTempDir("keys");
    const wxString ini = wxString::FromUTF8(dir + "/Cantivo 4.ini");
    // The hook is global, and it sends the settings to a temporary folder. The lambda keeps its
    // own copy of the path.
    GetSetupAssistantHooks().settingsIniPath = [ini] { return ini; };
    DisplayDeviceMap map;
    CDispSettingsFeature feature(&map);
    DisplayViews views;
    DisplayDeviceRecord first = Find("DUMMY0");
    DisplayDeviceRecord second = Find("DUMMY1");
    // The roles are swapped relative to the starting layout, so the positions must change too:
    // DUMMY1 moves from the origin's right neighbour to being primary.
    first.primary = false;
    first.attached = true;
    second.primary = true;
    second.attached = true;
    second.width = 1024;
    second.height = 768;
    views[0] = DisplayWithRole{first, 2};
    views[1] = DisplayWithRole{second, 1};
    feature.SetDisplays(views);
    feature.Apply();
    const DisplayDeviceRecord nowFirst = Find("DUMMY0");
    const DisplayDeviceRecord nowSecond = Find("DUMMY1");
    EXPECT_TRUE(nowSecond.primary);
    EXPECT_FALSE(nowFirst.primary);
    // X places displays at non-negative positions: the row starts at 0.
    EXPECT_EQ(nowFirst.x, 0);
    EXPECT_EQ(nowSecond.x, nowFirst.width);
    EXPECT_TRUE(XrandrQuery().Contains("DUMMY1 connected primary 1024x768")) << XrandrQuery();
    CProfileFile keys(ini);
    EXPECT_EQ(keys.GetString("Display", "MonitorIndexCD"), "2");
    EXPECT_EQ(keys.GetString("Display", "MonitorIndexMD"), "1");
    EXPECT_EQ(keys.GetString("Display", "MainEnable"), "1");
    // Clears the global hook for later tests. The checks above are all non-fatal, so a failed one
    // does not skip this line.
    GetSetupAssistantHooks().settingsIniPath = nullptr;
}

TEST_F(TwoOutputs, IdentifyWindowsComeAndGoOnEachDisplay)
{
    CLauncherWizard sheet;
    AddSetupAssistantPages(sheet);
    sheet.LayoutDialog();
    auto* page = dynamic_cast<CLauncherDispProperties*>(sheet.GetBookCtrl()->GetPage(3));
    // The cast yields null if the page at index 3 is of another type, which stops the test before
    // the pointer is used.
    ASSERT_TRUE(page);
    page->SetSkip(false);
    page->OnSetActive();
    ASSERT_GE(page->GetViews().size(), 2u);
    page->IdentifyDisplays();
    ASSERT_EQ(page->GetIdentifyWindows().size(), size_t(wxDisplay::GetCount()));
    // Gives the new windows time to be placed before their positions are read.
    PumpEvents(100);
    // The windows are numbered in the outputs' order, which need not be the toolkit's:
    // each display shows exactly one of them.
    std::set<int> shown;
    for (size_t i = 0; i < page->GetIdentifyWindows().size(); ++i) {
        const int display = wxDisplay::GetFromPoint(page->GetIdentifyWindows()[i]->GetScreenRect().GetTopLeft());
        // Checked separately because wxNOT_FOUND also goes into the set: one window on display 0
        // and one off screen would still give two entries.
        EXPECT_NE(display, wxNOT_FOUND) << i;
        shown.insert(display);
    }
    // There are as many windows as displays, so equal sizes mean one each; two windows on display
    // 0 would leave a single entry.
    EXPECT_EQ(shown.size(), size_t(wxDisplay::GetCount()));
    // The test closes nothing itself: the windows must go away on their own while events are
    // pumped.
    EXPECT_TRUE(PumpUntil([&] { return page->GetIdentifyWindows().empty(); }, 4000));
}

} // namespace
