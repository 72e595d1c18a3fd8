// The customize sheet over the main window's bars: its categories, commands put on a bar
// and taken off it, moved along it and from bar to bar (by its buttons' operations and
// by its drop handlers), the user's new menus, the options page, the bars' state kept
// over a restart of the window, the reset of each bar, and what the window allows while
// the sheet is open; the sheet over the Time Trigger window's bar with its keyboard page.
#include "app/gui/CustomizeSheet.h"
#include "base/CommandIds.h"
#include "frame/gui/CueDropToolBar.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PlayBar.h"
#include "frame/gui/TimeTriggerEditor.h"
#include "frame/tests/gui/MainFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/dnd.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

bool Has(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The window of the bar's last tool (a menu's button).
wxWindow* LastWindow(wxAuiToolBar& bar)
{
    return bar.FindToolByIndex(static_cast<int>(bar.GetToolCount()) - 1)->GetWindow();
}

struct CustomizeSheetTest : MainFrameFixture {
    // Shown, so that the bars have their tools laid out.
    CMainFrame* StartShown()
    {
        CMainFrame* frame = Start();
        frame->Show();
        for (int i = 0; i < 10; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return frame;
    }
    // Drops the drag onto the bar at the first quarter of the tool at `index` (past the
    // last tool: after it), as a drag ends there.
    static bool DropOnTool(CMainFrame& frame, CommandBar bar, int index, const CommandDrag& drag)
    {
        wxAuiToolBar* tools = frame.GetCommandBar(bar);
        const int count = static_cast<int>(tools->GetToolCount());
        const wxRect rect = tools->FindToolByIndex(std::min(index, count - 1))->GetSizerItem()->GetRect();
        const wxPoint at = index < count ? wxPoint(rect.x + rect.width / 4, rect.y + rect.height / 2)
                                         : wxPoint(rect.GetRight() - 1, rect.y + rect.height / 2);
        auto* target = dynamic_cast<wxTextDropTarget*>(tools->GetDropTarget());
        return target && target->OnDropText(at.x, at.y, MakeCommandDragText(drag));
    }
};

TEST_F(CustomizeSheetTest, CategoriesAreTheMenusAllCommandsTheBuiltInMenusAndNewMenu)
{
    CMainFrame* frame = Start();
    {
        CCustomizeSheet sheet(*frame);
        ASSERT_EQ(sheet.GetCategoryCount(), GetMainMenuPopupCount() + 3);
        EXPECT_EQ(sheet.GetCategoryName(0), "File");
        EXPECT_EQ(sheet.GetCategoryName(5), "Tools");
        EXPECT_EQ(sheet.GetCategoryName(GetMainMenuPopupCount()), "All Commands");
        EXPECT_EQ(sheet.GetCategoryName(GetMainMenuPopupCount() + 1), "Built-in Menus");
        EXPECT_EQ(sheet.GetCategoryName(GetMainMenuPopupCount() + 2), "New Menu");
        EXPECT_EQ(sheet.GetCategoryCommands(GetMainMenuPopupCount() + 2), std::vector<int>{kBarNewMenu});
        EXPECT_EQ(CCustomizeSheet::CommandLabel(kBarNewMenu), "New Menu");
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

TEST_F(CustomizeSheetTest, DragTextNamesCommandPlaceAndIndex)
{
    CommandDrag drag;
    ASSERT_TRUE(ParseCommandDragText(MakeCommandDragText({kBarMenuPopup - 5, CCustomizeSheet::kStandardPlace, 3}), drag));
    EXPECT_EQ(drag.command, kBarMenuPopup - 5);
    EXPECT_EQ(drag.source, CCustomizeSheet::kStandardPlace);
    EXPECT_EQ(drag.index, 3);
    for (const char* text : {"", "57600", "cantivo-command:57600", "cantivo-command:a:1:2", "other:1:2:3"})
        EXPECT_FALSE(ParseCommandDragText(text, drag)) << text;
}

TEST_F(CustomizeSheetTest, CommandsDroppedAndMovedOnTheStandardBarSurviveARestartUntilReset)
{
    CMainFrame* first = StartShown();
    const std::vector<int> initial = first->GetBarCommands(CommandBar::Standard);
    EXPECT_EQ(initial, (std::vector<int>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57643, 57644}));
    {
        CCustomizeSheet sheet(*first);
        // Settings dropped before Save (the third tool), as a drag from the lists ends.
        EXPECT_TRUE(DropOnTool(*first, CommandBar::Standard, 2, {32821, 0, -1}));
        // The Tools menu as a button of its own, added at the end.
        EXPECT_TRUE(sheet.AddCommand(kBarMenuPopup - 5));
        EXPECT_FALSE(sheet.AddCommand(kBarMenuPopup - 5));
        // New dragged along the bar to before Redo; Open dragged to the end.
        EXPECT_TRUE(DropOnTool(*first, CommandBar::Standard, 10, {57600, CCustomizeSheet::kStandardPlace, 0}));
        EXPECT_TRUE(DropOnTool(*first, CommandBar::Standard, 12, {57601, CCustomizeSheet::kStandardPlace, 0}));
        // The separator before Cut moved in the sheet's list to the front.
        EXPECT_TRUE(sheet.DropCommand({0, CCustomizeSheet::kStandardPlace, 2}, CCustomizeSheet::kStandardPlace, 0));
    }
    const std::vector<int> arranged{0, 32821, 57603, 57635, 57634, 57637, 0, 57643, 57600, 57644, kBarMenuPopup - 5, 57601};
    {
        // Groups begin and end on the bar's entries: not at its start, not twice.
        CCustomizeSheet sheet(*first);
        EXPECT_TRUE(sheet.BeginsGroup(CCustomizeSheet::kStandardPlace, 1));
        EXPECT_FALSE(sheet.ToggleGroup(CCustomizeSheet::kStandardPlace, 0));
        EXPECT_TRUE(sheet.ToggleGroup(CCustomizeSheet::kStandardPlace, 8));
        EXPECT_TRUE(sheet.BeginsGroup(CCustomizeSheet::kStandardPlace, 9));
        EXPECT_FALSE(first->InsertBarSeparator(CommandBar::Standard, 9));
        EXPECT_TRUE(sheet.ToggleGroup(CCustomizeSheet::kStandardPlace, 9));
        EXPECT_FALSE(sheet.BeginsGroup(CCustomizeSheet::kStandardPlace, 8));
    }
    EXPECT_EQ(first->GetBarCommands(CommandBar::Standard), arranged);
    // The sheet gave the bar its own drop target back.
    EXPECT_EQ(dynamic_cast<wxTextDropTarget*>(first->GetStandardBar()->GetDropTarget()), nullptr);
    Close(first);

    CMainFrame* second = StartShown();
    EXPECT_EQ(second->GetBarCommands(CommandBar::Standard), arranged);
    EXPECT_NE(second->GetStandardBar()->FindTool(MapCommandId(32821)), nullptr);
    {
        CCustomizeSheet sheet(*second);
        // A bar's command dragged off onto the sheet's lists leaves the bar.
        EXPECT_TRUE(sheet.RemoveEntry(CCustomizeSheet::kStandardPlace, 10));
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

TEST_F(CustomizeSheetTest, PlayBarTakesDroppedCommandsInPlaceAndKeepsItsOrder)
{
    CMainFrame* first = StartShown();
    const std::vector<int> initial = first->GetBarCommands(CommandBar::PanicButtons);
    ASSERT_EQ(initial[4], 8976);
    {
        CCustomizeSheet sheet(*first);
        // While the sheet is open the play bar takes commands, not cues.
        EXPECT_TRUE(DropOnTool(*first, CommandBar::PanicButtons, 4, {57600, 0, -1}));
        // Stop All dragged to the front; Save dragged from the Standard bar to the end.
        EXPECT_TRUE(DropOnTool(*first, CommandBar::PanicButtons, 0, {8979, CCustomizeSheet::kPanicButtonsPlace, 8}));
        const int end = static_cast<int>(first->GetPlayBar()->GetToolCount());
        EXPECT_TRUE(DropOnTool(*first, CommandBar::PanicButtons, end, {57603, CCustomizeSheet::kStandardPlace, 2}));
    }
    EXPECT_FALSE(Has(first->GetBarCommands(CommandBar::Standard), 57603));
    std::vector<int> arranged = initial;
    arranged.erase(std::find(arranged.begin(), arranged.end(), 8979));
    arranged.insert(arranged.begin(), 8979);
    arranged.insert(arranged.begin() + 5, 57600);
    arranged.push_back(57603);
    EXPECT_EQ(first->GetBarCommands(CommandBar::PanicButtons), arranged);
    // Closed, the sheet leaves the bar taking cues again.
    EXPECT_EQ(dynamic_cast<wxTextDropTarget*>(first->GetPlayBar()->GetDropTarget()), nullptr);
    EXPECT_NE(first->GetPlayBar()->GetDropTarget(), nullptr);
    Close(first);

    CMainFrame* second = StartShown();
    EXPECT_EQ(second->GetBarCommands(CommandBar::PanicButtons), arranged);
    // The panic buttons still hold their slots where they now stand.
    auto* bar = static_cast<CCVBar*>(second->GetPlayBar());
    const wxRect logo = bar->FindTool(MapCommandId(8976))->GetSizerItem()->GetRect();
    EXPECT_EQ(bar->SlotAt(logo.GetPosition() + wxPoint(2, 2)), 0);
    Close(second);
}

TEST_F(CustomizeSheetTest, PlayBarClosesUpWhenTheStandardBarShrinksAgainAfterARestart)
{
    CMainFrame* first = StartShown();
    {
        CCustomizeSheet sheet(*first);
        EXPECT_TRUE(sheet.AddCommand(kBarMenuPopup - 5));
    }
    const int standardEnd = first->GetStandardBar()->GetRect().GetRight();
    EXPECT_GT(first->GetPlayBar()->GetPosition().x, standardEnd);
    Close(first);

    // The saved layout places the play bar where it stood; a smaller Standard bar leaves
    // no gap before it.
    CMainFrame* second = StartShown();
    const int gap = second->GetPlayBar()->GetPosition().x - second->GetStandardBar()->GetRect().GetRight();
    {
        CCustomizeSheet sheet(*second);
        EXPECT_TRUE(sheet.RemoveCommand(kBarMenuPopup - 5));
        EXPECT_TRUE(sheet.RemoveCommand(57644));
    }
    EXPECT_EQ(second->GetPlayBar()->GetPosition().x - second->GetStandardBar()->GetRect().GetRight(), gap);
    Close(second);
}

TEST_F(CustomizeSheetTest, PlayBarResetLeavesThePanicButtonsAfterARestart)
{
    CMainFrame* first = Start();
    {
        CCustomizeSheet sheet(*first);
        sheet.SelectBar(CommandBar::PanicButtons);
        EXPECT_TRUE(Has(first->GetBarCommands(CommandBar::PanicButtons), 32782));
        EXPECT_TRUE(sheet.AddCommand(kBarNewMenu));
        sheet.SelectBar(CommandBar::PanicButtons);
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

TEST_F(CustomizeSheetTest, NewMenuIsFilledRenamedMovedAndKeptOverARestart)
{
    CMainFrame* first = StartShown();
    int menu = 0;
    {
        CCustomizeSheet sheet(*first);
        const int newMenuCategory = GetMainMenuPopupCount() + 2;
        ASSERT_TRUE(sheet.AddCommand(sheet.GetCategoryCommands(newMenuCategory)[0]));
        menu = first->GetBarCommands(CommandBar::Standard).back();
        ASSERT_TRUE(IsBarUserMenu(menu));
        EXPECT_EQ(first->GetUserMenuTitle(menu), "New Menu");
        // A second one is a menu of its own.
        ASSERT_TRUE(sheet.AddCommand(kBarNewMenu));
        const int second = first->GetBarCommands(CommandBar::Standard).back();
        EXPECT_NE(second, menu);
        EXPECT_TRUE(sheet.RemoveCommand(second));

        // Commands dropped onto the menu's button go into it.
        const wxWindow* button = LastWindow(*first->GetStandardBar());
        ASSERT_NE(button, nullptr);
        auto* target = dynamic_cast<wxTextDropTarget*>(first->GetStandardBar()->GetDropTarget());
        const wxPoint middle = button->GetRect().GetPosition() + button->GetSize() / 2;
        EXPECT_TRUE(target->OnDropText(middle.x, middle.y, MakeCommandDragText({32821, 0, -1})));
        EXPECT_TRUE(target->OnDropText(middle.x, middle.y, MakeCommandDragText({kBarMenuPopup - 1, 0, -1})));
        // Save dragged from the bar into the menu leaves the bar.
        EXPECT_TRUE(target->OnDropText(middle.x, middle.y, MakeCommandDragText({57603, CCustomizeSheet::kStandardPlace, 2})));
        EXPECT_FALSE(Has(first->GetBarCommands(CommandBar::Standard), 57603));
        // A menu does not go into itself, and takes no command twice.
        EXPECT_FALSE(sheet.InsertCommand(menu, menu, 0));
        EXPECT_TRUE(sheet.SelectPlace(menu));
        EXPECT_FALSE(sheet.AddCommand(32821));
        // Reordered in the sheet's list: Save first.
        EXPECT_TRUE(sheet.DropCommand({57603, menu, 2}, menu, 0));
        EXPECT_TRUE(sheet.RenameMenu(menu, "&Mine"));
        EXPECT_FALSE(sheet.RenameMenu(menu, ""));
    }
    const std::vector<int> filled{57603, 32821, kBarMenuPopup - 1};
    EXPECT_EQ(first->GetUserMenuCommands(menu), filled);
    {
        // Its button drops the menu down: the commands, the Edit menu as a popup.
        std::unique_ptr<wxMenu> popup(first->BuildUserMenu(menu));
        ASSERT_EQ(popup->GetMenuItemCount(), 3u);
        EXPECT_EQ(popup->FindItemByPosition(0)->GetId(), MapCommandId(57603));
        EXPECT_NE(popup->FindItemByPosition(2)->GetSubMenu(), nullptr);
        const wxWindow* button = LastWindow(*first->GetStandardBar());
        EXPECT_EQ(button->GetLabel(), "Mine");
    }
    Close(first);

    CMainFrame* second = StartShown();
    ASSERT_TRUE(Has(second->GetBarCommands(CommandBar::Standard), menu));
    EXPECT_EQ(second->GetUserMenuTitle(menu), "&Mine");
    EXPECT_EQ(second->GetUserMenuCommands(menu), filled);
    {
        CCustomizeSheet sheet(*second);
        EXPECT_EQ(sheet.GetPlaces(), (std::vector<int>{CCustomizeSheet::kStandardPlace, CCustomizeSheet::kPanicButtonsPlace, menu}));
        // Dragged onto the play bar, the menu moves there with its commands.
        const int index = static_cast<int>(second->GetBarCommands(CommandBar::Standard).size()) - 1;
        EXPECT_TRUE(DropOnTool(*second, CommandBar::PanicButtons, 0, {menu, CCustomizeSheet::kStandardPlace, index}));
    }
    EXPECT_FALSE(Has(second->GetBarCommands(CommandBar::Standard), menu));
    EXPECT_EQ(second->GetBarCommands(CommandBar::PanicButtons).front(), menu);
    EXPECT_EQ(second->GetUserMenuCommands(menu), filled);
    Close(second);

    CMainFrame* third = Start();
    EXPECT_EQ(third->GetBarCommands(CommandBar::PanicButtons).front(), menu);
    EXPECT_EQ(third->GetUserMenuTitle(menu), "&Mine");
    Close(third);
}

// A user's menu holds separators between its groups and menus of its own, which go into
// it from the New Menu category or from a bar, never into themselves or a menu inside
// them; the whole tree drops down from the button and is kept over a restart.
TEST_F(CustomizeSheetTest, UserMenuKeepsGroupsAndMenusOfItsOwnOverARestart)
{
    CMainFrame* first = StartShown();
    int outer = 0;
    int inner = 0;
    int loose = 0;
    {
        CCustomizeSheet sheet(*first);
        ASSERT_TRUE(sheet.AddCommand(kBarNewMenu));
        outer = first->GetBarCommands(CommandBar::Standard).back();
        ASSERT_TRUE(sheet.SelectPlace(outer));
        for (int command : {32821, 32822, 40001})
            ASSERT_TRUE(sheet.AddCommand(command));
        // Set-up Assistant begins a group; the first entry cannot, and no line goes next to
        // another.
        EXPECT_FALSE(sheet.ToggleGroup(outer, 0));
        EXPECT_TRUE(sheet.ToggleGroup(outer, 1));
        EXPECT_TRUE(sheet.BeginsGroup(outer, 2));
        EXPECT_FALSE(first->InsertUserMenuSeparator(outer, 1));
        // A new menu put into it is a menu of its own, listed after it among the places.
        ASSERT_TRUE(sheet.InsertCommand(outer, kBarNewMenu, 4));
        inner = first->GetUserMenuCommands(outer).back();
        ASSERT_TRUE(IsBarUserMenu(inner));
        EXPECT_NE(inner, outer);
        EXPECT_TRUE(sheet.RenameMenu(inner, "&Inner"));
        EXPECT_TRUE(sheet.InsertCommand(inner, 57603, 0));
        EXPECT_EQ(sheet.GetPlaces(),
                  (std::vector<int>{CCustomizeSheet::kStandardPlace, CCustomizeSheet::kPanicButtonsPlace, outer, inner}));
        // Neither goes into itself or into a menu inside it.
        EXPECT_FALSE(sheet.InsertCommand(outer, outer, 0));
        EXPECT_FALSE(sheet.InsertCommand(inner, outer, 0));
        // A menu of the bar dropped into the outer menu leaves the bar.
        ASSERT_TRUE(sheet.SelectPlace(CCustomizeSheet::kStandardPlace));
        ASSERT_TRUE(sheet.AddCommand(kBarNewMenu));
        loose = first->GetBarCommands(CommandBar::Standard).back();
        const int index = static_cast<int>(first->GetBarCommands(CommandBar::Standard).size()) - 1;
        EXPECT_TRUE(sheet.DropCommand({loose, CCustomizeSheet::kStandardPlace, index}, outer, 0));
        EXPECT_FALSE(Has(first->GetBarCommands(CommandBar::Standard), loose));
        // ... and back onto the bar it leaves the menu.
        EXPECT_TRUE(sheet.DropCommand({loose, outer, 0}, CCustomizeSheet::kStandardPlace, index));
        EXPECT_FALSE(Has(first->GetUserMenuCommands(outer), loose));
        EXPECT_TRUE(sheet.RemoveCommand(loose));
    }
    const std::vector<int> outerCommands{32821, kBarSeparator, 32822, 40001, inner};
    EXPECT_EQ(first->GetUserMenuCommands(outer), outerCommands);
    const auto dropsDown = [&](CMainFrame* frame) {
        std::unique_ptr<wxMenu> popup(frame->BuildUserMenu(outer));
        ASSERT_EQ(popup->GetMenuItemCount(), 5u);
        EXPECT_EQ(popup->FindItemByPosition(0)->GetId(), MapCommandId(32821));
        EXPECT_TRUE(popup->FindItemByPosition(1)->IsSeparator());
        const wxMenuItem* sub = popup->FindItemByPosition(4);
        ASSERT_NE(sub->GetSubMenu(), nullptr);
        EXPECT_EQ(sub->GetItemLabel(), "&Inner");
        ASSERT_EQ(sub->GetSubMenu()->GetMenuItemCount(), 1u);
        EXPECT_EQ(sub->GetSubMenu()->FindItemByPosition(0)->GetId(), MapCommandId(57603));
    };
    dropsDown(first);
    Close(first);

    CMainFrame* second = Start();
    EXPECT_EQ(second->GetUserMenuCommands(outer), outerCommands);
    EXPECT_EQ(second->GetUserMenuTitle(inner), "&Inner");
    EXPECT_EQ(second->GetUserMenuCommands(inner), std::vector<int>{57603});
    dropsDown(second);
    {
        // The line goes again, and a line never ends up at the menu's end.
        CCustomizeSheet sheet(*second);
        EXPECT_TRUE(sheet.ToggleGroup(outer, 2));
        EXPECT_FALSE(sheet.BeginsGroup(outer, 1));
        EXPECT_FALSE(second->InsertUserMenuSeparator(outer, 4));
    }
    EXPECT_EQ(second->GetUserMenuCommands(outer), (std::vector<int>{32821, 32822, 40001, inner}));
    Close(second);
}

TEST_F(CustomizeSheetTest, OptionsSetIconsAndTipsAndAreKept)
{
    CMainFrame* first = Start();
    const auto tip = [](CMainFrame* frame, CommandBar bar, int command) {
        return frame->GetCommandBar(bar)->FindTool(MapCommandId(command))->GetShortHelp();
    };
    const auto iconWidth = [](CMainFrame* frame, CommandBar bar, int command) {
        return frame->GetCommandBar(bar)->FindTool(MapCommandId(command))->GetBitmapBundle().GetDefaultSize().GetWidth();
    };
    const int small = iconWidth(first, CommandBar::Standard, 57600);
    EXPECT_EQ(tip(first, CommandBar::Standard, 57600), "New");
    {
        CCustomizeSheet sheet(*first);
        sheet.SetOptions({true, true, true});
        EXPECT_EQ(iconWidth(first, CommandBar::Standard, 57600), 2 * small);
        EXPECT_EQ(iconWidth(first, CommandBar::PanicButtons, 8976), 2 * small);
        EXPECT_EQ(tip(first, CommandBar::Standard, 57600), "New (Ctrl+N)");
        EXPECT_EQ(tip(first, CommandBar::PanicButtons, 32815), "Play Media");
        sheet.SetOptions({true, false, true});
        EXPECT_EQ(tip(first, CommandBar::Standard, 57600), "");
    }
    Close(first);

    CMainFrame* second = Start();
    EXPECT_EQ(second->GetCommandBarOptions(), (CommandBarOptions{true, false, true}));
    EXPECT_EQ(iconWidth(second, CommandBar::PanicButtons, 32815), 2 * small);
    EXPECT_EQ(tip(second, CommandBar::Standard, 57600), "");
    {
        CCustomizeSheet sheet(*second);
        sheet.SetOptions({});
        // A command put on a bar now takes the options as they stand.
        EXPECT_TRUE(sheet.AddCommand(32821));
    }
    EXPECT_EQ(tip(second, CommandBar::Standard, 57600), "New");
    EXPECT_EQ(tip(second, CommandBar::PanicButtons, 32815), "Play Media");
    EXPECT_EQ(iconWidth(second, CommandBar::Standard, 32821), small);
    Close(second);
}

TEST_F(CustomizeSheetTest, WhileOpenOnlyTheBarsAreInReachAndTheirButtonsRunNothing)
{
    CMainFrame* frame = StartShown();
    int setScriptFocus = 1;
    int seen = -1;
    int ran = 0;
    bool found = false;
    bool menuBarEnabled = true;
    bool frameEnabled = false;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++ran; }, MapCommandId(32782));
    wxTheApp->CallAfter([&] {
        seen = setScriptFocus;
        menuBarEnabled = frame->GetMenuBar()->IsEnabled();
        frameEnabled = frame->IsEnabled();
        // Play Next Cue on the play bar, clicked.
        wxCommandEvent click(wxEVT_MENU, MapCommandId(32782));
        click.SetEventObject(frame->GetPlayBar());
        frame->GetPlayBar()->GetEventHandler()->ProcessEvent(click);
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* sheet = dynamic_cast<CCustomizeSheet*>(window)) {
                found = true;
                sheet->Close();
            }
    });
    RunCustomizeSheet(*frame, setScriptFocus);
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(setScriptFocus, 1);
    EXPECT_FALSE(menuBarEnabled);
    EXPECT_TRUE(frameEnabled);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled());
    // Closed, the bar's buttons run their commands again.
    wxCommandEvent click(wxEVT_MENU, MapCommandId(32782));
    frame->GetPlayBar()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(ran, 1);
    Close(frame);
}

// The sheet over the Time Trigger window (customise 35001 of its bar): the window's
// commands and a new menu, a keyboard page that gives a command a key (taken from the
// command that had it), the options; only the window's bar stays in reach, and the
// window's own close ends the sheet.
TEST_F(CustomizeSheetTest, OverTheTimeTriggerWindowItsCommandsKeysAndOptions)
{
    CMainFrame* frame = StartShown();
    CTBMTrigger* window = GetTimeTriggerWindow(nullptr, nullptr, frame, true);
    ASSERT_NE(window, nullptr);
    window->Show();
    {
        CCustomizeSheet sheet(*window);
        ASSERT_EQ(sheet.GetCategoryCount(), 2);
        EXPECT_EQ(sheet.GetCategoryName(0), "All Commands");
        EXPECT_EQ(sheet.GetCategoryCommands(0).size(), 6u);
        EXPECT_EQ(sheet.GetCategoryName(1), "New Menu");
        std::vector<wxString> pages;
        for (wxWindow* child : sheet.GetChildren())
            if (auto* notebook = dynamic_cast<wxNotebook*>(child))
                for (size_t i = 0; i < notebook->GetPageCount(); ++i)
                    pages.push_back(notebook->GetPageText(i));
        EXPECT_EQ(pages, (std::vector<wxString>{"Commands", "Keyboard", "Options"}));
        EXPECT_EQ(sheet.GetPlaces(), (std::vector<int>{1}));

        EXPECT_TRUE(sheet.AddCommand(kBarNewMenu));
        const int menu = window->GetBarCommands(1).back();
        ASSERT_TRUE(IsBarUserMenu(menu));
        ASSERT_TRUE(sheet.SelectPlace(menu));
        EXPECT_TRUE(sheet.AddCommand(IdTriggerStop));
        EXPECT_EQ(window->GetUserMenuCommands(menu), (std::vector<int>{IdTriggerStop}));

        ASSERT_TRUE(sheet.HasKeyboardPage());
        sheet.SelectKeyCommand(IdTriggerPlayNext);
        sheet.TypeKey(WXK_CONTROL, wxMOD_CONTROL);   // a modifier alone names no key
        EXPECT_EQ(sheet.GetTypedKey(), "");
        sheet.TypeKey('n', wxMOD_CONTROL);
        EXPECT_EQ(sheet.GetTypedKey(), "Ctrl+N");
        EXPECT_EQ(sheet.GetTypedKeyOwner(), "[Unassigned]");
        EXPECT_TRUE(sheet.AssignTypedKey());
        EXPECT_EQ(sheet.GetTypedKeyOwner(), "Play next");
        sheet.SelectKeyCommand(IdTriggerSave);
        EXPECT_TRUE(sheet.AssignTypedKey());
        EXPECT_EQ(sheet.GetTypedKeyOwner(), "Save");
        EXPECT_TRUE(window->GetCommandKeys()->GetKeys(IdTriggerPlayNext).empty());
        EXPECT_TRUE(sheet.RemoveKey("Ctrl+N"));
        EXPECT_EQ(window->GetCommandKeys()->FindCommand("Ctrl+N"), 0);

        sheet.SetOptions({true, true, false});
        EXPECT_TRUE(window->GetBarOptions().largeIcons);
        ASSERT_TRUE(sheet.SelectPlace(1));
        sheet.ResetBar();
        EXPECT_FALSE(IsBarUserMenu(window->GetBarCommands(1).back()));
    }

    bool gridEnabled = true;
    bool barEnabled = false;
    wxTheApp->CallAfter([&] {
        gridEnabled = window->GetGrid()->IsEnabled();
        barEnabled = window->GetTriggerToolBar()->IsEnabled();
        window->Close();
    });
    RunCustomizeSheet(*window);
    EXPECT_FALSE(gridEnabled);
    EXPECT_TRUE(barEnabled);
    // The window's close waited for the sheet, then went ahead.
    for (int i = 0; i < 20 && FindTimeTriggerWindow(frame); ++i)
        wxTheApp->Yield(true);
    EXPECT_EQ(FindTimeTriggerWindow(frame), nullptr);
    Close(frame);
}

} // namespace
