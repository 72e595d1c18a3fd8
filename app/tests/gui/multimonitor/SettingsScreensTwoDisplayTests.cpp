// Run under output/tests/xdummy-run.sh: two displays, 1920x1080 primary at 0,0 and
// 1280x720 at 1920,0. The Screens page of the Settings dialog over the system's own
// display list.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/Wiring.h"
#include "app/WiringMedia.h"
#include "app/gui/ControlScreenPage.h"
#include "app/gui/WiringMonitors.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "output/MonitorConfig.h"
#include "output/gui/MonitorDisplays.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "platform/MessageBox.h"
#include "testsupport/DummyDisplays.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The toolkit learns of the server's changed displays through its event loop.
bool WaitForDisplayCount(unsigned count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        if (wxDisplay::GetCount() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The second display of output/tests/xdummy-run.sh, switched off for a while and always
// given back.
struct SecondDisplayOff {
    SecondDisplayOff() { ok = testsupport::SwitchSecondDummyDisplayOff() && WaitForDisplayCount(1); }
    ~SecondDisplayOff()
    {
        testsupport::SwitchSecondDummyDisplayOn();
        WaitForDisplayCount(2);
    }
    bool ok = false;
};

void FreshSettings()
{
    MessageBoxTestMode::Enable(true);
    GetAppProfile().UseIniProfile();
    if (wxFileExists(GetSettingsIniPath()))
        wxRemoveFile(GetSettingsIniPath());
    ASSERT_TRUE(PrepareSettingsFile());
    GetAppOptions().SetDefaults(OPTGROUP_ALL);
}

template <class T>
T* Ctrl(wxWindow* parent, int id)
{
    auto* control = dynamic_cast<T*>(parent->FindWindow(SettingsControlId(id)));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The Screens page over a working copy of the options, in a window of its own.
struct ScreensPage {
    explicit ScreensPage(CAppOptions& working)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "settings", wxDefaultPosition, wxSize(900, 700));
        page = new CPagePrefsDisplay(frame);
        page->SetOptions(&working);
        page->SetOwnerWindow(frame);
        page->Init();
        frame->Show();
        wxTheApp->Yield(true);
    }
    ~ScreensPage()
    {
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    wxFrame* frame = nullptr;
    CPagePrefsDisplay* page = nullptr;
};

TEST(SettingsScreensOnTwoDisplays, TheStageStaysOffAndApplyMakesTheSecondDisplayTheMainOutput)
{
    ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
    MessageBoxTestMode::Enable(true);
    GetAppProfile().UseIniProfile();
    if (wxFileExists(GetSettingsIniPath()))
        wxRemoveFile(GetSettingsIniPath());
    ASSERT_TRUE(PrepareSettingsFile());
    CMonitorConfigHooks hooks = MakeMonitorConfigHooks();
    UseSystemDisplays(hooks);
    TheMonitorConfig().SetHooks(hooks);
    TheMonitorConfig().Refresh();
    ASSERT_EQ(TheMonitorConfig().GetMonitorCount(), 2);

    CAppOptions working(GetAppOptions());
    working.MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
    ScreensPage screens(working);
    CPagePrefsDisplay* page = screens.page;

    EXPECT_TRUE(Ctrl<wxCheckBox>(page, IDC_SCREEN_MAIN_ENABLE)->IsEnabled());
    EXPECT_FALSE(Ctrl<wxCheckBox>(page, IDC_SCREEN_STAGE_ENABLE)->IsEnabled());
    EXPECT_EQ(Ctrl<wxChoice>(page, IDC_SCREEN_MAIN_MONITOR)->GetCount(), 2u);
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_CONTROL_RESOLUTION)->GetValue(), "1920 x 1080");
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_MAIN_RESOLUTION)->GetValue(), "1280 x 720");
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_STAGE_RESOLUTION)->GetValue(), "");

    auto* main = Ctrl<wxCheckBox>(page, IDC_SCREEN_MAIN_ENABLE);
    main->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, main->GetId());
    click.SetEventObject(main);
    click.SetInt(1);
    main->ProcessWindowEvent(click);
    page->OnApply();
    EXPECT_EQ(TheMonitorConfig().GetDisplayMode(), 2);
    EXPECT_EQ(TheMonitorConfig().GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{1280, 720}));
    EXPECT_EQ(GetAppProfile().GetProfileInt("Display", "MainEnable", -1), 1);
    // Text is laid out and judged for the main output's monitor, whatever size the
    // settings file still keeps: applying the settings again (the dialog's OK) keeps it.
    GetAppOptions().MainDisplayCx = 800;
    GetAppOptions().MainDisplayCy = 600;
    ApplyOptionsToSubsystems();
    EXPECT_EQ(GetMainOutputSizeForSubsystems(), (std::pair<int, int>{1280, 720}));

    TheMonitorConfig().SetHooks({});
}

// A church laptop prepared at home: started with the projector (the output comes on by
// itself), once without it, and with it again. Each start reads the settings file the
// previous one wrote at exit; the start without the projector must not turn the main
// output off for the next.
TEST(SettingsScreensOnTwoDisplays, AStartWithoutTheProjectorLeavesTheMainOutputOnForTheNextStart)
{
    ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
    FreshSettings();
    CMonitorConfigHooks hooks = MakeMonitorConfigHooks();
    UseSystemDisplays(hooks);
    InstallMonitorConfig(hooks);
    CMonitorConfig& config = TheMonitorConfig();
    const auto start = [] { return CallService(GetAppServices().RefreshMonitorConfig, false); };
    const auto quit = [] { GetAppOptions().Save(OPTGROUP_DISPLAY); };

    ASSERT_EQ(start(), ServiceStatus::Done);
    EXPECT_EQ(config.GetDisplayMode(), 2);
    quit();
    {
        SecondDisplayOff off;
        ASSERT_TRUE(off.ok) << "xrandr could not switch the second display off";
        ASSERT_EQ(start(), ServiceStatus::Done);
        EXPECT_EQ(config.GetDisplayMode(), 0);
        EXPECT_EQ(config.GetMonitorByRole(ROLE_MAIN), nullptr);
        // The Screens page keeps the choice ticked; with one display it cannot be changed.
        {
            CAppOptions working(GetAppOptions());
            ScreensPage screens(working);
            EXPECT_TRUE(Ctrl<wxCheckBox>(screens.page, IDC_SCREEN_MAIN_ENABLE)->GetValue());
            EXPECT_FALSE(Ctrl<wxCheckBox>(screens.page, IDC_SCREEN_MAIN_ENABLE)->IsEnabled());
        }
        quit();
        EXPECT_EQ(GetAppProfile().GetProfileInt("Display", "MainEnable", -1), 1);
    }
    ASSERT_EQ(wxDisplay::GetCount(), 2u);
    ASSERT_EQ(start(), ServiceStatus::Done);
    EXPECT_EQ(config.GetDisplayMode(), 2);
    EXPECT_EQ(config.GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{1280, 720}));

    config.SetHooks({});
    GetAppServices() = CAppServices();
    GetAppOptions().SetDefaults(OPTGROUP_ALL);
}

// Apply on the Screens page, with the program's own monitor connections: the main window
// left on the second display comes back to the control display though the screens did
// not change, and the output's cover is brought up to date.
TEST(SettingsScreensOnTwoDisplays, ApplyFitsTheMainWindowToTheControlDisplayAndUpdatesTheCover)
{
    ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
    FreshSettings();
    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    GetFrameHooks() = CFrameHooks{};
    GetFrameHooks().registry = &registry;
    GetFrameHooks().settings = &settings;
    CMyDocManager manager;
    auto* mainFrame = new CMainFrame(&manager, "Cantivo");
    mainFrame->Show();
    wxTheApp->SetTopWindow(mainFrame);
    mainFrame->RestoreLayout();
    mainFrame->SetSize(800, 600);
    wxTheApp->Yield(true);

    InstallMonitorConnections();
    ASSERT_EQ(CallService(GetAppServices().RefreshMonitorConfig, false), ServiceStatus::Done);
    ASSERT_EQ(TheMonitorConfig().GetDisplayMode(), 2);
    const CMonitorConfigHooks& installed = TheMonitorConfig().Hooks();
    EXPECT_TRUE(installed.fitMainFrame);
    EXPECT_TRUE(installed.updateOutputCover);

    mainFrame->Move(2000, 100);
    wxTheApp->Yield(true);
    ASSERT_GE(mainFrame->GetPosition().x, 1920);
    {
        CAppOptions working(GetAppOptions());
        ScreensPage screens(working);
        screens.page->OnApply();
        wxTheApp->Yield(true);
        EXPECT_EQ(mainFrame->GetPosition(), wxPoint(80, 100));
    }

    // Nothing is shown: the output takes the mouse itself, with no cover over it.
    CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
    ASSERT_NE(output, nullptr);
    wxTheApp->Yield(true);
    output->Enable(false);
    if (installed.updateOutputCover)
        installed.updateOutputCover();
    EXPECT_TRUE(output->IsThisEnabled());

    RemoveMonitorConnections();
    TheMonitorConfig().SetHooks({});
    TheOutputWindows().DestroyWindows();
    GetAppServices() = CAppServices();
    mainFrame->Destroy();
    wxTheApp->Yield(true);
    GetFrameHooks() = CFrameHooks{};
    GetAppOptions().SetDefaults(OPTGROUP_ALL);
}

} // namespace
