// Run under output/tests/xdummy-run.sh: two displays, 1920x1080 primary at 0,0 and
// 1280x720 at 1920,0. The Screens page of the Settings dialog over the system's own
// display list.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Wiring.h"
#include "app/WiringMedia.h"
#include "app/gui/ControlScreenPage.h"
#include "output/MonitorConfig.h"
#include "output/gui/MonitorDisplays.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

template <class T>
T* Ctrl(wxWindow* parent, int id)
{
    auto* control = dynamic_cast<T*>(parent->FindWindow(SettingsControlId(id)));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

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
    auto* frame = new wxFrame(nullptr, wxID_ANY, "settings", wxDefaultPosition, wxSize(900, 700));
    auto* page = new CPagePrefsDisplay(frame);
    page->SetOptions(&working);
    page->SetOwnerWindow(frame);
    page->Init();
    frame->Show();
    wxTheApp->Yield(true);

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

    frame->Destroy();
    wxTheApp->Yield(true);
    TheMonitorConfig().SetHooks({});
}

} // namespace
