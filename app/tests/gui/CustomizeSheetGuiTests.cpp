// The customize sheet over the main window's bars: its categories, commands put on a bar
// and taken off it (by its buttons' operations and by its drop handlers), the bars'
// state kept over a restart of the window, and the reset of each bar.
#include "app/gui/CustomizeSheet.h"
#include "base/CommandIds.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PlayBar.h"
#include "frame/tests/gui/MainFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/dnd.h>

#include <algorithm>

namespace {

bool Has(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

using CustomizeSheetTest = MainFrameFixture;

TEST_F(CustomizeSheetTest, CategoriesAreTheMenusAllCommandsAndTheBuiltInMenus)
{
    CMainFrame* frame = Start();
    {
        CCustomizeSheet sheet(*frame);
        ASSERT_EQ(sheet.GetCategoryCount(), GetMainMenuPopupCount() + 2);
        EXPECT_EQ(sheet.GetCategoryName(0), "File");
        EXPECT_EQ(sheet.GetCategoryName(5), "Tools");
        EXPECT_EQ(sheet.GetCategoryName(GetMainMenuPopupCount()), "All Commands");
        EXPECT_EQ(sheet.GetCategoryName(GetMainMenuPopupCount() + 1), "Built-in Menus");
        // A menu's commands, those of its popups included.
        EXPECT_TRUE(Has(sheet.GetCategoryCommands(0), 39979));
        EXPECT_TRUE(Has(sheet.GetCategoryCommands(5), 35001));
        EXPECT_TRUE(Has(sheet.GetCategoryCommands(5), 40185));
        const std::vector<int>& all = sheet.GetCategoryCommands(GetMainMenuPopupCount());
        for (int command : {57600, 32782, 7896, 33027, 40104})
            EXPECT_TRUE(Has(all, command)) << command;
        EXPECT_EQ(std::count(all.begin(), all.end(), 57600), 1);
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](int a, int b) {
            return CCustomizeSheet::CommandLabel(a).CmpNoCase(CCustomizeSheet::CommandLabel(b)) < 0;
        }));
        const std::vector<int>& menus = sheet.GetCategoryCommands(GetMainMenuPopupCount() + 1);
        ASSERT_EQ(menus.size(), static_cast<size_t>(GetMainMenuPopupCount()));
        EXPECT_EQ(CCustomizeSheet::CommandLabel(menus[1]), "Edit");
    }
    Close(frame);
}

TEST_F(CustomizeSheetTest, CommandOnTheStandardBarSurvivesARestartUntilReset)
{
    CMainFrame* first = Start();
    const std::vector<int> initial = first->GetBarCommands(CommandBar::Standard);
    EXPECT_EQ(initial, (std::vector<int>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57643, 57644}));
    {
        CCustomizeSheet sheet(*first);
        // Settings onto the bar through the drop handler of the bar, as a drag ends.
        auto* target = dynamic_cast<wxTextDropTarget*>(first->GetStandardBar()->GetDropTarget());
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->OnDropText(5, 5, MakeCommandDragText(32821, false)));
        // A second drop of the same command adds nothing.
        EXPECT_FALSE(target->OnDropText(5, 5, MakeCommandDragText(32821, false)));
        // The Tools menu as a button of its own.
        EXPECT_TRUE(sheet.AddCommand(kBarMenuPopup - 5));
    }
    // The sheet gave the bar its drop target back.
    EXPECT_EQ(first->GetStandardBar()->GetDropTarget(), nullptr);
    EXPECT_NE(first->GetStandardBar()->FindTool(MapCommandId(32821)), nullptr);
    Close(first);

    CMainFrame* second = Start();
    std::vector<int> expected = initial;
    expected.push_back(32821);
    expected.push_back(kBarMenuPopup - 5);
    EXPECT_EQ(second->GetBarCommands(CommandBar::Standard), expected);
    EXPECT_NE(second->GetStandardBar()->FindTool(MapCommandId(32821)), nullptr);
    {
        CCustomizeSheet sheet(*second);
        // A bar's command dragged off onto the sheet leaves the bar.
        int command = 0;
        bool fromBar = false;
        ASSERT_TRUE(ParseCommandDragText(MakeCommandDragText(kBarMenuPopup - 5, true), command, fromBar));
        EXPECT_TRUE(fromBar);
        EXPECT_TRUE(sheet.RemoveCommand(command));
        EXPECT_FALSE(Has(second->GetBarCommands(CommandBar::Standard), kBarMenuPopup - 5));
        sheet.ResetBar();
    }
    EXPECT_EQ(second->GetBarCommands(CommandBar::Standard), initial);
    Close(second);

    CMainFrame* third = Start();
    EXPECT_EQ(third->GetBarCommands(CommandBar::Standard), initial);
    EXPECT_EQ(third->GetStandardBar()->FindTool(MapCommandId(32821)), nullptr);
    Close(third);
}

TEST_F(CustomizeSheetTest, PlayBarResetLeavesThePanicButtonsAfterARestart)
{
    CMainFrame* first = Start();
    {
        CCustomizeSheet sheet(*first);
        sheet.SelectBar(CommandBar::PanicButtons);
        EXPECT_TRUE(Has(first->GetBarCommands(CommandBar::PanicButtons), 32782));
        sheet.ResetBar();
    }
    const std::vector<int> panic{8976, 8977, 8978, 8979};
    EXPECT_EQ(first->GetBarCommands(CommandBar::PanicButtons), panic);
    Close(first);

    CMainFrame* second = Start();
    EXPECT_EQ(second->GetBarCommands(CommandBar::PanicButtons), panic);
    {
        // The playback mode box comes back when it is put on the bar again.
        CCustomizeSheet sheet(*second);
        sheet.SelectBar(CommandBar::PanicButtons);
        EXPECT_TRUE(sheet.AddCommand(34783));
    }
    EXPECT_TRUE(second->FindPlaybackModeControl()->IsShown());
    Close(second);
}

TEST_F(CustomizeSheetTest, ScriptFocusIsOffWhileTheSheetIsOpen)
{
    CMainFrame* frame = Start();
    int setScriptFocus = 1;
    int seen = -1;
    bool found = false;
    wxTheApp->CallAfter([&] {
        seen = setScriptFocus;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* sheet = dynamic_cast<CCustomizeSheet*>(window)) {
                found = true;
                sheet->EndModal(wxID_CANCEL);
            }
    });
    RunCustomizeSheet(*frame, setScriptFocus);
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(setScriptFocus, 1);
    Close(frame);
}

} // namespace
