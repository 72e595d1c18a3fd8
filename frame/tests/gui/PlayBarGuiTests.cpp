// The main window's play bar: its tools in order, the reset to the panic buttons, the
// pressed look of the panic button of what the output shows, and the position display of
// the "Now Playing" medium.
#include "frame/gui/PlayBar.h"

#include "base/CommandIds.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSeparator = -1;

void Pump(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// The bar's tools by command, separators as kSeparator.
std::vector<int> ToolsOf(wxAuiToolBar& bar)
{
    std::vector<int> tools;
    for (size_t i = 0; i < bar.GetToolCount(); ++i) {
        const wxAuiToolBarItem* tool = bar.FindToolByIndex(static_cast<int>(i));
        tools.push_back(tool->GetKind() == wxITEM_SEPARATOR ? kSeparator : UnmapCommandId(tool->GetId()));
    }
    return tools;
}

template <class T>
T* Control(wxAuiToolBar& bar, int command)
{
    wxAuiToolBarItem* tool = bar.FindTool(MapCommandId(command));
    return tool ? dynamic_cast<T*>(tool->GetWindow()) : nullptr;
}

// A main window with its settings in memory, closed and gone at the end.
class MainWindow {
public:
    MainWindow()
    {
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &m_registry;
        GetFrameHooks().settings = &m_settings;
        frame = new CMainFrame(&m_manager, "main");
        frame->Show();
        Pump();
    }
    ~MainWindow()
    {
        frame->Close(true);
        while (wxTopLevelWindows.Find(frame))   // gone before its settings are
            wxTheApp->Yield(true);
        GetFrameHooks() = CFrameHooks{};
    }
    CMainFrame* frame = nullptr;

private:
    CMemoryFrameProfile m_registry;
    CMemoryFrameProfile m_settings;
    CMyDocManager m_manager;
};

// The bar carries the cue firing buttons, the panic buttons, the two boxes, the media
// transport and the position display in that order; the time texts start at zero; a
// reset leaves exactly the four panic buttons and hides every control.
TEST(PlayBar, MainWindowBarInOrderAndItsReset)
{
    MainWindow main;
    auto* bar = dynamic_cast<CPlayBar*>(main.frame->GetPlayBar());
    ASSERT_NE(bar, nullptr);
    const std::vector<int> expected = {32783, 32791, 32782, kSeparator, 8976, 8977, 8978, 8979, kSeparator,
                                       34783, kSeparator, 33314, 33163, kSeparator, 32815, 32813, 32811,
                                       kSeparator, 34787, 34785, 34786, kSeparator, 1683, 168, 1586};
    EXPECT_EQ(ToolsOf(*bar), expected);
    for (int command : {CPlayBar::kElapsedCommand, CPlayBar::kRemainingCommand}) {
        auto* text = Control<wxStaticText>(*bar, command);
        ASSERT_NE(text, nullptr) << command;
        EXPECT_EQ(text->GetLabel(), "00:00:00") << command;
    }
    wxSlider* slider = bar->GetPositionSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(Control<wxSlider>(*bar, CPlayBar::kPositionCommand), slider);
    EXPECT_EQ(Control<wxComboBox>(*bar, 33163), main.frame->GetNowPlayingControl());
    // Every button but the panic ones names itself in its tip only.
    for (int command : {32783, 32791, 32782, 32815, 32813, 32811, 34787, 34785, 34786}) {
        const wxAuiToolBarItem* tool = bar->FindTool(MapCommandId(command));
        EXPECT_TRUE(tool->GetLabel().empty()) << command;
        EXPECT_FALSE(tool->GetShortHelp().empty()) << command;
        EXPECT_TRUE(tool->GetBitmapBundle().IsOk()) << command;
    }

    // The buttons take their enabling from the window's command updates, also on a
    // timer tick while a modal dialog has the window disabled.
    const std::map<int, bool> enabling = {{32815, false}, {32813, true}, {32811, false},
                                          {34787, true},  {34785, false}, {34786, true}};
    for (const auto& [command, enabled] : enabling)
        main.frame->Bind(wxEVT_UPDATE_UI, [on = enabled](wxUpdateUIEvent& event) { event.Enable(on); },
                         MapCommandId(command));
    main.frame->Disable();
    bar->OnRefreshTick();
    main.frame->Enable();
    for (const auto& [command, enabled] : enabling)
        EXPECT_EQ(bar->GetToolEnabled(MapCommandId(command)), enabled) << command;

    std::vector<wxWindow*> controls;
    for (size_t i = 0; i < bar->GetToolCount(); ++i)
        if (wxWindow* window = bar->FindToolByIndex(static_cast<int>(i))->GetWindow())
            controls.push_back(window);
    EXPECT_EQ(controls.size(), 6u);
    bar->Reset();
    EXPECT_EQ(ToolsOf(*bar), (std::vector<int>{8976, 8977, 8978, 8979}));
    for (wxWindow* window : controls)
        EXPECT_FALSE(window->IsShown()) << UnmapCommandId(window->GetId());
}

// Logo, Black and Bars look pressed while the window's command update checks them (as it
// does while the output shows what they fired), one at a time, and no more once the check
// goes; the look follows the idle updates and the ticks under a modal dialog, and is
// drawn on the screen.
TEST(PlayBar, PanicButtonsLookPressedWhileTheirCommandIsChecked)
{
    // The output's source as the Play menu reads it: 1 Black, 2 Logo, 3 Bars. It outlives
    // the window, whose updates read it until the window is gone.
    int shown = 0;
    MainWindow main;
    auto* bar = dynamic_cast<CPlayBar*>(main.frame->GetPlayBar());
    ASSERT_NE(bar, nullptr);
    const std::map<int, int> sourceOf = {{8976, 2}, {8977, 1}, {8978, 3}};
    for (const auto& [command, source] : sourceOf)
        main.frame->Bind(wxEVT_UPDATE_UI, [&shown, s = source](wxUpdateUIEvent& event) { event.Check(shown == s); },
                         MapCommandId(command));
    // A point inside the button, off its picture: the bar's background unless pressed.
    const auto corner = [&](int command) {
        const wxRect rect = bar->GetToolRect(MapCommandId(command));
        return testsupport::ScreenColour(bar->ClientToScreen(rect.GetTopLeft() + wxPoint(2, 2)));
    };
    Pump();
    const wxColour background = corner(8979);

    struct Case {
        const char* name;
        int shown;
        bool modal;
        std::vector<int> pressed;
    };
    const Case cases[] = {
        {"nothing shown", 0, false, {}},
        {"black", 1, false, {8977}},
        {"bars under a modal dialog", 3, true, {8978}},
        {"logo", 2, false, {8976}},
        {"cleared", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown = c.shown;
        if (c.modal) {
            main.frame->Disable();
            bar->OnRefreshTick();
            main.frame->Enable();
        } else {
            wxTheApp->ProcessIdle();
        }
        bar->Update();
        Pump();
        for (int command : {8976, 8977, 8978}) {
            const bool pressed = std::find(c.pressed.begin(), c.pressed.end(), command) != c.pressed.end();
            EXPECT_EQ(bar->IsPanicPressed(command), pressed) << command;
            EXPECT_EQ(corner(command) != background, pressed) << command;
        }
        EXPECT_FALSE(bar->IsPanicPressed(8979));
    }
}

// Each tick shows the selected entry's elapsed and remaining time and moves the slider
// over its play range; with nothing selected, or an entry whose medium is gone, the
// display is back at zero.
TEST(PlayBar, PositionDisplayFollowsTheSelectedEntry)
{
    MainWindow main;
    auto* bar = dynamic_cast<CPlayBar*>(main.frame->GetPlayBar());
    ASSERT_NE(bar, nullptr);
    std::map<void*, NowPlayingTimes> media;
    int anthem = 0, hymn = 0, flash = 0, gone = 0;
    media[&anthem] = {42000, 0, 180000, false};
    media[&hymn] = {52000, 10000, 70000, false};
    media[&flash] = {41, 0, 100, true};   // counts frames from 1
    SetNowPlayingTimesSource([&](void* entry, NowPlayingTimes& times) {
        const auto found = media.find(entry);
        if (found == media.end())
            return false;
        times = found->second;
        return true;
    });
    main.frame->UpdateNowPlaying(true, &gone, "/media/gone.mp3");
    main.frame->UpdateNowPlaying(true, &flash, "/media/intro.swf");
    main.frame->UpdateNowPlaying(true, &hymn, "/media/hymn.mp3");
    main.frame->UpdateNowPlaying(true, &anthem, "/media/anthem.mp3");
    EXPECT_TRUE(bar->IsRefreshTimerRunning());
    wxComboBox* combo = main.frame->GetNowPlayingControl();
    ASSERT_EQ(combo->GetCount(), 4u);

    struct Case {
        const char* name;
        int selection;   // index in the box, wxNOT_FOUND for none
        const char* elapsed;
        const char* remaining;
        int sliderMaximum;
        int sliderValue;
        bool modal;   // a modal dialog has the window disabled
    };
    const Case cases[] = {
        {"from the start of the file", 0, "00:00:42", "00:02:18", 180000, 42000, false},
        {"from a start mark", 1, "00:00:42", "00:00:18", 60000, 42000, false},
        {"under a modal dialog", 0, "00:00:42", "00:02:18", 180000, 42000, true},
        {"embedded player", 2, "42", "58", 99, 41, false},
        {"medium gone", 3, "00:00:00", "00:00:00", 1, 0, false},
        {"nothing selected", wxNOT_FOUND, "00:00:00", "00:00:00", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetSelection(c.selection);
        main.frame->Enable(!c.modal);
        bar->OnRefreshTick();
        main.frame->Enable();
        EXPECT_EQ(Control<wxStaticText>(*bar, CPlayBar::kElapsedCommand)->GetLabel(), c.elapsed);
        EXPECT_EQ(Control<wxStaticText>(*bar, CPlayBar::kRemainingCommand)->GetLabel(), c.remaining);
        EXPECT_EQ(bar->GetPositionSlider()->GetMax(), c.sliderMaximum);
        EXPECT_EQ(bar->GetPositionSlider()->GetValue(), c.sliderValue);
    }
    bar->StopRefreshTimer();
    SetNowPlayingTimesSource(nullptr);
}

} // namespace
