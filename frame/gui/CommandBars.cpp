// The main window's command bars as the customize sheet changes them: the Standard bar
// and the play bar, the user's own menus on them, their options, and all of it kept in
// the registry profile.
#include "frame/gui/MainFrame.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "frame/CommandPrompts.h"
#include "controls/gui/CommandPictures.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PlayBar.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

namespace {

// The Standard bar's first set of buttons (0: a separator).
constexpr int kStandardBarCommands[] = {57600, 57601, 57603, kBarSeparator, 57635, 57634, 57637, kBarSeparator,
                                        57643, 57644};
// Window ids of the menus put on a bar: the menu bar's popups one after the other, then
// the user's menus.
constexpr int kFirstMenuTool = 16100;
// The hundred ids from 16100 to 16199 are for the menu bar's popups. CommandOfTool tests that
// range first, so a longer menu bar would take ids from the user's menus.
constexpr int kFirstUserMenuTool = 16200;
const wxString kCommandBarsSection = "CommandBars";

// These are the names of registry values, so changing one loses the bar a user has saved under it.
wxString BarKey(CommandBar bar)
{
    return bar == CommandBar::Standard ? "Standard" : "PanicButtons";
}

// User menus are numbered downwards from kBarUserMenu: that command itself gives "NewMenu0", the
// one below it "NewMenu1". The title is kept under the same key with "Title" added.
wxString UserMenuKey(int menu)
{
    return wxString::Format("NewMenu%d", kBarUserMenu - menu);
}

// The popups also count downwards: kBarMenuPopup is the first and kBarMenuPopup - 2 the third. The
// second test ends the range at the number of popups the menu bar really has.
bool IsMenuPopup(int command)
{
    return command <= kBarMenuPopup && kBarMenuPopup - command < GetMainMenuPopupCount();
}

// A bar tool needs a positive window id, while menus are known by descending command numbers, so
// the offset is turned round: kBarMenuPopup - 2 becomes 16102. CommandOfTool is the inverse, and
// the two must change together.
int ToolIdOf(int command)
{
    if (IsMenuPopup(command))
        return kFirstMenuTool + (kBarMenuPopup - command);
    if (IsBarUserMenu(command))
        return kFirstUserMenuTool + (kBarUserMenu - command);
    return MapCommandId(command);
}

// Turns a tool id back into its command, for instance 16201 into kBarUserMenu - 1. An id outside
// both menu ranges is taken for an ordinary mapped command.
int CommandOfTool(int id)
{
    if (id >= kFirstMenuTool && id < kFirstMenuTool + GetMainMenuPopupCount())
        return kBarMenuPopup - (id - kFirstMenuTool);
    if (id >= kFirstUserMenuTool && id < kFirstUserMenuTool + kBarUserMenuLimit)
        return kBarUserMenu - (id - kFirstUserMenuTool);
    return UnmapCommandId(id);
}

// The string resource holds the menu text with the shortcut after a tab, so "&Open\tCtrl+O" gives
// "Open": the shortcut is cut off first, then the mnemonic sign is stripped.
wxString CommandName(int command)
{
    return wxMenuItem::GetLabelText(LoadResString(static_cast<unsigned>(command)).BeforeFirst('\t'));
}

// Parts that are not numbers are dropped, so "12, x,,34" gives 12 and 34 and an empty text gives
// an empty list. The '\0' turns off the escape character of wxSplit.
std::vector<int> ParseBarCommands(const wxString& text)
{
    std::vector<int> commands;
    for (wxString part : wxSplit(text, ',', '\0')) {
        long value = 0;
        if (part.Trim().Trim(false).ToLong(&value))
            commands.push_back(static_cast<int>(value));
    }
    return commands;
}

// Writes the form ParseBarCommands reads. Numbers hold no comma, so nothing needs escaping.
wxString JoinBarCommands(const std::vector<int>& commands)
{
    wxArrayString parts;
    for (int command : commands)
        parts.Add(wxString::Format("%d", command));
    return wxJoin(parts, ',');
}

// A plain square picture for the panic buttons.
wxBitmap PanicBitmap(const wxColour& fill, bool bars, int size)
{
    wxBitmap bitmap(size, size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (bars) {
        const wxColour colours[] = {*wxWHITE, *wxYELLOW, *wxCYAN, *wxGREEN, wxColour(255, 0, 255), *wxRED, *wxBLUE};
        const int n = static_cast<int>(std::size(colours));
        for (int i = 0; i < n; ++i) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(colours[i]));
            // The extra pixel of width closes the gaps that integer division leaves. At size 32 a
            // bar would be 4 wide, yet the fourth starts at 13 and the fifth at 18; with width 5
            // the fourth reaches column 17.
            dc.DrawRectangle(1 + i * (size - 2) / n, 1, (size - 2) / n + 1, size - 2);
        }
    } else {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(1, 1, size - 2, size - 2);
    }
    // The bitmap has to leave the device context before it is handed out, since it may not be used
    // elsewhere while it is selected there.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The pictures of the play bar's cue and media buttons, drawn on a transparent ground;
// the fade buttons show a rising wedge under the sign.
enum class TransportPicture { Previous, Selected, Next, Play, Pause, Stop };

// The shapes are laid out on a grid of 16 by 16 and scaled to the size asked for: the point (13,
// 2) becomes (26, 4) at size 32. Cue signs are green and media signs blue.
wxBitmap TransportBitmap(TransportPicture picture, bool fade, int size)
{
    // This colour is made transparent at the end, so no sign may be painted with it.
    const wxColour ground(255, 0, 255);
    wxBitmap bitmap(size, size);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        const int unit = std::max(1, size / 16);
        const auto at = [&](int x, int y) { return wxPoint(x * size / 16, y * size / 16); };
        // With a fade the sign ends at grid row 11, which leaves rows 12 to 15 for the wedge.
        // Previous and Next do not use this value, as BarPicture never asks for them with a fade.
        const int bottom = fade ? 11 : 14;
        dc.SetPen(wxPen(wxColour(20, 20, 20), unit));
        const bool cue = picture == TransportPicture::Previous || picture == TransportPicture::Selected ||
                         picture == TransportPicture::Next;
        dc.SetBrush(wxBrush(cue ? wxColour(30, 140, 60) : wxColour(40, 80, 200)));
        switch (picture) {
        case TransportPicture::Previous: {
            const wxPoint sign[] = {at(13, 2), at(13, 14), at(5, 8)};
            dc.DrawPolygon(3, sign);
            dc.DrawRectangle(wxRect(at(2, 2), at(4, 14)));
            break;
        }
        case TransportPicture::Next: {
            const wxPoint sign[] = {at(3, 2), at(3, 14), at(11, 8)};
            dc.DrawPolygon(3, sign);
            dc.DrawRectangle(wxRect(at(12, 2), at(14, 14)));
            break;
        }
        case TransportPicture::Selected:
        case TransportPicture::Play: {
            const wxPoint sign[] = {at(4, 2), at(4, bottom), at(13, (2 + bottom) / 2)};
            dc.DrawPolygon(3, sign);
            break;
        }
        case TransportPicture::Pause:
            dc.DrawRectangle(wxRect(at(3, 2), at(6, bottom)));
            dc.DrawRectangle(wxRect(at(10, 2), at(13, bottom)));
            break;
        case TransportPicture::Stop: dc.DrawRectangle(wxRect(at(3, 2), at(13, bottom))); break;
        }
        if (fade) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(90, 90, 90)));
            const wxPoint wedge[] = {at(1, 15), at(15, 15), at(15, 12)};
            dc.DrawPolygon(3, wedge);
        }
    }
    // The mask is made after the inner block has ended, when the device context has let go of the
    // bitmap. The bitmap then owns the mask.
    bitmap.SetMask(new wxMask(bitmap, ground));
    return bitmap;
}

} // namespace

// The cast is unchecked, so whatever GetCommandBar returns must be a CCVBar. Null stays null, and
// callers test for it.
CCVBar* CMainFrame::Bar(CommandBar bar) const
{
    return static_cast<CCVBar*>(GetCommandBar(bar));
}

// The picture is made for the icon size in m_barOptions, scaled to the screen's resolution. Tools
// already on a bar keep their old picture until ApplyBarOptions asks for it again.
wxBitmapBundle CMainFrame::BarPicture(int command) const
{
    const int size = ScaleByDpi(m_barOptions.largeIcons ? 32 : 16);
    switch (command) {
    case 32783: return TransportBitmap(TransportPicture::Previous, false, size);
    case 32791: return TransportBitmap(TransportPicture::Selected, false, size);
    case 32782: return TransportBitmap(TransportPicture::Next, false, size);
    case 8976: return PanicBitmap(wxColour(40, 80, 200), false, size);
    case 8977: return PanicBitmap(*wxBLACK, false, size);
    case 8978: return PanicBitmap(*wxWHITE, true, size);
    case 8979: return PanicBitmap(*wxRED, false, size);
    case 32815: return TransportBitmap(TransportPicture::Play, false, size);
    case 32813: return TransportBitmap(TransportPicture::Pause, false, size);
    case 32811: return TransportBitmap(TransportPicture::Stop, false, size);
    case 34787: return TransportBitmap(TransportPicture::Play, true, size);
    case 34785: return TransportBitmap(TransportPicture::Pause, true, size);
    case 34786: return TransportBitmap(TransportPicture::Stop, true, size);
    default: break;
    }
    // A command without a picture of its own shows a plain command picture.
    const wxBitmapBundle own = GetCommandPicture(command, size);
    return own.IsOk() ? own : wxArtProvider::GetBitmapBundle(wxART_EXECUTABLE_FILE, wxART_TOOLBAR, wxSize(size, size));
}

// The name comes from the caller and the shortcut from the part of the string resource after the
// tab, giving for instance "Open (Ctrl+O)". With screen tips off the tip is empty, whatever the
// shortcut option says.
wxString CMainFrame::BarTip(int command, const wxString& name) const
{
    if (!m_barOptions.screenTips)
        return wxString();
    const wxString keys = LoadResString(static_cast<unsigned>(command)).AfterFirst('\t');
    if (!m_barOptions.shortcutsInTips || keys.empty())
        return name;
    return wxString::Format("%s (%s)", name, keys);
}

// The bar itself is the record of its contents; no separate list is kept. Each tool gives one
// entry, separators included, so a position in the result is also the tool's index on the bar.
// MoveBarCommand, InsertBarSeparator and ResetBar rely on that. A missing bar gives an empty list.
std::vector<int> CMainFrame::GetBarCommands(CommandBar bar) const
{
    std::vector<int> commands;
    wxAuiToolBar* tools = GetCommandBar(bar);
    if (!tools)
        return commands;
    for (size_t i = 0; i < tools->GetToolCount(); ++i) {
        const wxAuiToolBarItem* item = tools->FindToolByIndex(static_cast<int>(i));
        if (item)
            commands.push_back(item->GetKind() == wxITEM_SEPARATOR ? kBarSeparator : CommandOfTool(item->GetId()));
    }
    return commands;
}

// Has to follow a change to a bar's tools, or the docking manager goes on using the old size. A
// bar the manager does not know is laid out and nothing more.
void CMainFrame::RefitBar(wxAuiToolBar* tools)
{
    tools->Realize();
    wxAuiPaneInfo& pane = m_manager.GetPane(tools);
    if (!pane.IsOk())
        return;
    // Drops the cached size, so that the next line measures the tools as they are now.
    tools->InvalidateBestSize();
    const wxSize size = tools->GetBestSize();
    const bool across = pane.dock_direction == wxAUI_DOCK_TOP || pane.dock_direction == wxAUI_DOCK_BOTTOM;
    // Has to be worked out before the pane is given its new size, because the pane still holds the
    // old one. Bars docked at the top or bottom are compared by width, others by height.
    const int shrunk = across ? pane.best_size.x - size.x : pane.best_size.y - size.y;
    pane.BestSize(size);
    // The bars after it in its row keep their places: where it shrank they close up, as
    // far as they were pushed.
    if (shrunk > 0 && pane.IsDocked()) {
        wxAuiPaneInfoArray& panes = m_manager.GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i) {
            wxAuiPaneInfo& other = panes[i];
            if (other.IsToolbar() && other.window != tools && other.dock_direction == pane.dock_direction &&
                other.dock_layer == pane.dock_layer && other.dock_row == pane.dock_row && other.dock_pos > pane.dock_pos)
                other.dock_pos = std::max(pane.dock_pos + 1, other.dock_pos - shrunk);
        }
    }
    m_manager.Update();
}

// The command goes to the end of the bar. Unlike InsertBarCommand, which moves a command that is
// already there, this refuses it.
bool CMainFrame::AddBarCommand(CommandBar bar, int command)
{
    const std::vector<int> present = GetBarCommands(bar);
    if (std::find(present.begin(), present.end(), command) != present.end())
        return false;
    return InsertBarCommand(bar, command, static_cast<int>(present.size()));
}

// The menus are gathered from what the two bars hold at this moment, so the result changes as soon
// as a menu is put on a bar or taken off.
std::vector<int> CMainFrame::GetUserMenus() const
{
    std::vector<int> menus;
    m_userMenus.CollectMenus(GetBarCommands(CommandBar::Standard), menus);
    m_userMenus.CollectMenus(GetBarCommands(CommandBar::PanicButtons), menus);
    return menus;
}

// A positive command needs a string resource for its text and a mapped id below 32767, the same
// test PutOnBar makes for a plain button. Zero and negative numbers pass only as popups of the
// menu bar.
bool CMainFrame::UserMenuAccepts(int command) const
{
    if (command > 0)
        return MapCommandId(command) < 32767 && !LoadResString(static_cast<unsigned>(command)).empty();
    return IsMenuPopup(command);
}

// Takes any index and clamps it to the ends of the bar. A command already on this bar is moved; a
// new one is appended by PutOnBar and then brought to its place. False means that nothing was
// placed.
bool CMainFrame::InsertBarCommand(CommandBar bar, int command, int index)
{
    CCVBar* tools = Bar(bar);
    if (!tools || command == kBarSeparator)
        return false;
    // A menu sits in one place: on one bar, or in one of the user's menus.
    if (IsBarUserMenu(command) && m_userMenus.Has(command)) {
        const CommandBar other = bar == CommandBar::Standard ? CommandBar::PanicButtons : CommandBar::Standard;
        if (Bar(other) && Bar(other)->GetToolIndex(ToolIdOf(command)) != wxNOT_FOUND)
            RemoveBarCommand(other, command);
    }
    // The command to place may differ from the one asked for, so the code below must use the
    // result; a separator as the result means there is none. The menus are collected after the
    // removal above, so the list matches the bars as they now stand.
    command = m_userMenus.TakeForBar(command, GetUserMenus());
    if (command == kBarSeparator)
        return false;
    const int count = static_cast<int>(tools->GetToolCount());
    index = std::clamp(index, 0, count);
    const int from = tools->GetToolIndex(ToolIdOf(command));
    if (from != wxNOT_FOUND)
        return MoveBarCommand(bar, from, index);
    if (!PutOnBar(bar, command))
        return false;
    // The new tool was appended, so its index is the count taken before PutOnBar. With five tools
    // and index 2, the tool arrives at 5 and moves to 2.
    tools->MoveTool(count, index);
    RefitBar(tools);
    return true;
}

// The target is a gap counted while the tool is still in place. MoveBarEntry checks the move on a
// copy of the order, and the bar follows only if it agrees.
bool CMainFrame::MoveBarCommand(CommandBar bar, int from, int to)
{
    CCVBar* tools = Bar(bar);
    std::vector<int> order = GetBarCommands(bar);
    if (!tools || !MoveBarEntry(order, from, to))
        return false;
    // A move to the right loses one place once the tool has left its old one: in A B C D, moving 0
    // to gap 3 calls MoveTool(0, 2) and gives B C A D.
    tools->MoveTool(from, to > from ? to - 1 : to);
    RefitBar(tools);
    return true;
}

// A separator is refused at either end and beside another one. On a bar with two buttons only
// index 1 is possible.
bool CMainFrame::InsertBarSeparator(CommandBar bar, int index)
{
    CCVBar* tools = Bar(bar);
    const std::vector<int> commands = GetBarCommands(bar);
    const int count = static_cast<int>(commands.size());
    if (!tools || index <= 0 || index >= count || commands[static_cast<size_t>(index)] == kBarSeparator ||
        commands[static_cast<size_t>(index) - 1] == kBarSeparator)
        return false;
    tools->AddSeparator();
    tools->MoveTool(count, index);
    RefitBar(tools);
    return true;
}

// Appends one command at the end of the bar and does not lay the bar out again: the caller moves
// the tool and refits. It does not look for the command on the bar either, so the caller must have
// done that.
bool CMainFrame::PutOnBar(CommandBar bar, int command)
{
    wxAuiToolBar* tools = GetCommandBar(bar);
    if (!tools || command == kBarSeparator)
        return false;
    if (IsMenuPopup(command) || IsBarUserMenu(command)) {
        wxString title;
        if (IsMenuPopup(command)) {
            title = GetMainMenuPopupTitle(kBarMenuPopup - command);
        } else {
            if (!m_userMenus.Has(command))
                return false;
            title = m_userMenus.GetTitle(command);
        }
        // A menu on a bar is a button that drops the menu down below itself.
        auto* button = new wxButton(tools, ToolIdOf(command), wxMenuItem::GetLabelText(title), wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
        // The menu is built anew at each press, so changes made to it since then show without
        // touching the button. The unique_ptr frees it when PopupMenu returns.
        button->Bind(wxEVT_BUTTON, [this, button, command](wxCommandEvent&) {
            std::unique_ptr<wxMenu> menu(IsBarUserMenu(command) ? BuildUserMenu(command)
                                                                : BuildMainMenuPopup(kBarMenuPopup - command, nullptr));
            if (menu)
                button->PopupMenu(menu.get(), 0, button->GetSize().y);
        });
        tools->AddControl(button);
        return true;
    }
    // TakeOffBar leaves the play bar's controls as hidden children, which is why they can be found
    // here by their id. They must be looked for first, or a plain button would be made in their
    // place.
    if (auto* control = dynamic_cast<wxControl*>(tools->FindWindow(MapCommandId(command)));
        control && bar == CommandBar::PanicButtons) {
        // A control the bar had before comes back.
        tools->AddControl(control);
        control->Show();
        return true;
    }
    if (MapCommandId(command) >= 32767 || LoadResString(static_cast<unsigned>(command)).empty())
        return false;
    const wxString name = CommandName(command);
    const bool panic = std::find(std::begin(CPlayBar::kPanicCommands), std::end(CPlayBar::kPanicCommands), command) !=
                       std::end(CPlayBar::kPanicCommands);
    // Only the panic buttons show their names on the play bar.
    const wxString label = bar == CommandBar::Standard || panic ? name : wxString();
    // Keeps the bare name without the shortcut, from which ApplyBarOptions later rebuilds the tip.
    m_toolTips[MapCommandId(command)] = name;
    tools->AddTool(MapCommandId(command), label, BarPicture(command), BarTip(command, name));
    if (panic && command != CPlayBar::kPanicCommands[3])
        tools->SetToolDropDown(MapCommandId(command), true);
    return true;
}

// Leaves the layout to the caller, so that several tools can go before one refit.
void CMainFrame::TakeOffBar(wxAuiToolBar* tools, int index)
{
    wxAuiToolBarItem* item = tools->FindToolByIndex(index);
    if (!item)
        return;
    // The command and the window are read before DeleteByIndex, as the item is gone after it.
    const int command = CommandOfTool(item->GetId());
    wxWindow* window = item->GetWindow();
    tools->DeleteByIndex(index);
    // The play bar's controls stay its children, hidden, so that they can come back. A
    // menu's button goes once its events are over: it may be the one being dragged off.
    if (window)
        window->Hide();
    if (window && (IsMenuPopup(command) || IsBarUserMenu(command))) {
        // The button lives on for a moment after this. Without its id, FindWindow cannot return it
        // when the menu is renamed or put back on the bar in the meantime.
        window->SetId(wxID_ANY);
        wxTheApp->ScheduleForDestruction(window);
    }
}

bool CMainFrame::RemoveBarCommand(CommandBar bar, int command)
{
    wxAuiToolBar* tools = GetCommandBar(bar);
    if (!tools || command == kBarSeparator)
        return false;
    // A command that is not on the bar gives wxNOT_FOUND, which is negative and which
    // RemoveBarEntry turns down. Separators share one command number and can be taken off only by
    // index.
    return RemoveBarEntry(bar, tools->GetToolIndex(ToolIdOf(command)));
}

bool CMainFrame::RemoveBarEntry(CommandBar bar, int index)
{
    wxAuiToolBar* tools = GetCommandBar(bar);
    if (!tools || index < 0 || index >= static_cast<int>(tools->GetToolCount()))
        return false;
    TakeOffBar(tools, index);
    RefitBar(tools);
    return true;
}

void CMainFrame::ResetBar(CommandBar bar)
{
    if (bar == CommandBar::PanicButtons) {
        // The bar's reset hides what it takes off; the menus' buttons go for good.
        const std::vector<int> commands = GetBarCommands(bar);
        // Goes from the end, so that taking a tool off leaves the indexes still to come matching
        // the list.
        for (size_t i = commands.size(); i-- > 0;)
            if (IsMenuPopup(commands[i]) || IsBarUserMenu(commands[i]))
                TakeOffBar(m_playBar, static_cast<int>(i));
        static_cast<CPlayBar*>(m_playBar)->Reset();
        RefitBar(m_playBar);
        return;
    }
    ApplyBarCommands(bar, std::vector<int>(std::begin(kStandardBarCommands), std::end(kStandardBarCommands)));
    RefitBar(m_toolBar);
}

// Rearranges the bar in place and keeps the tools the list still names. With A B C on the bar and
// the list C, separator, A: B goes, C moves to 0, the separator is appended and moved to 1, and A
// is left at 2. An entry that PutOnBar refuses uses up no place. The caller must call RefitBar
// afterwards, because this ends with Realize alone.
void CMainFrame::ApplyBarCommands(CommandBar bar, const std::vector<int>& commands)
{
    CCVBar* tools = Bar(bar);
    if (!tools)
        return;
    // What the list leaves out goes; separators are laid anew.
    for (size_t i = tools->GetToolCount(); i-- > 0;) {
        const wxAuiToolBarItem* item = tools->FindToolByIndex(static_cast<int>(i));
        if (!item)
            continue;
        if (item->GetKind() == wxITEM_SEPARATOR)
            tools->DeleteByIndex(static_cast<int>(i));
        else if (std::find(commands.begin(), commands.end(), CommandOfTool(item->GetId())) == commands.end())
            TakeOffBar(tools, static_cast<int>(i));
    }
    // Then each entry takes its place in turn: the tools before `place` are settled.
    int place = 0;
    for (int command : commands) {
        int index = wxNOT_FOUND;
        if (command == kBarSeparator) {
            tools->AddSeparator();
            index = static_cast<int>(tools->GetToolCount()) - 1;
        } else {
            index = tools->GetToolIndex(ToolIdOf(command));
            if (index != wxNOT_FOUND && index < place)
                continue;   // the same command twice
            if (index == wxNOT_FOUND) {
                if (!PutOnBar(bar, command))
                    continue;
                index = static_cast<int>(tools->GetToolCount()) - 1;
            }
        }
        tools->MoveTool(index, place++);
    }
    tools->Realize();
}

wxString CMainFrame::GetUserMenuTitle(int menu) const
{
    return m_userMenus.GetTitle(menu);
}

// The button is found by the tool id of its menu. A new title changes its width, so the bar it
// sits on is refitted. A menu on neither bar just takes the new title.
bool CMainFrame::RenameUserMenu(int menu, const wxString& title)
{
    if (!m_userMenus.Rename(menu, title))
        return false;
    for (CommandBar bar : {CommandBar::Standard, CommandBar::PanicButtons})
        if (wxAuiToolBar* tools = GetCommandBar(bar))
            if (auto* button = dynamic_cast<wxButton*>(tools->FindWindow(ToolIdOf(menu)))) {
                button->SetLabel(wxMenuItem::GetLabelText(title));
                RefitBar(tools);
            }
    return true;
}

std::vector<int> CMainFrame::GetUserMenuCommands(int menu) const
{
    return m_userMenus.GetCommands(menu);
}

bool CMainFrame::InsertUserMenuCommand(int menu, int command, int index)
{
    // A menu holds commands, the menu bar's popups and menus of the user's own.
    return m_userMenus.Insert(
        menu, command, index, [this](int entry) { return UserMenuAccepts(entry); },
        [this](int moved) { TakeUserMenuOffBars(moved); }, GetUserMenus());
}

// Handed to Insert above as the callback for a menu that moves into another one, so that it does
// not stay on a bar as well.
void CMainFrame::TakeUserMenuOffBars(int menu)
{
    for (CommandBar bar : {CommandBar::Standard, CommandBar::PanicButtons}) {
        const std::vector<int> commands = GetBarCommands(bar);
        if (std::find(commands.begin(), commands.end(), menu) != commands.end())
            RemoveBarCommand(bar, menu);
    }
}

bool CMainFrame::InsertUserMenuSeparator(int menu, int index)
{
    return m_userMenus.InsertSeparator(menu, index);
}

bool CMainFrame::RemoveUserMenuEntry(int menu, int index)
{
    return m_userMenus.RemoveEntry(menu, index);
}

bool CMainFrame::MoveUserMenuCommand(int menu, int from, int to)
{
    return m_userMenus.Move(menu, from, to);
}

bool CMainFrame::RemoveUserMenuCommand(int menu, int command)
{
    return m_userMenus.Remove(menu, command);
}

// The caller owns the menu returned. The callback is given the plain commands and the menu bar's
// popups; the latter become submenus.
wxMenu* CMainFrame::BuildUserMenu(int menu) const
{
    return m_userMenus.Build(menu, [](wxMenu& popup, int command) {
        if (IsMenuPopup(command)) {
            const int index = kBarMenuPopup - command;
            popup.AppendSubMenu(BuildMainMenuPopup(index, nullptr), GetMainMenuPopupTitle(index));
        } else {
            // The whole resource text is passed on, since wxMenu itself splits off the shortcut
            // after the tab.
            popup.Append(MapCommandId(command), LoadResString(static_cast<unsigned>(command)), GetCommandPrompt(command));
        }
    });
}

void CMainFrame::SetCommandBarOptions(const CommandBarOptions& options)
{
    if (options == m_barOptions)
        return;
    m_barOptions = options;
    ApplyBarOptions();
}

void CMainFrame::ApplyBarOptions()
{
    for (CommandBar bar : {CommandBar::Standard, CommandBar::PanicButtons}) {
        wxAuiToolBar* tools = GetCommandBar(bar);
        if (!tools)
            continue;
        for (size_t i = 0; i < tools->GetToolCount(); ++i) {
            wxAuiToolBarItem* item = tools->FindToolByIndex(static_cast<int>(i));
            if (!item || item->GetKind() == wxITEM_SEPARATOR || item->GetWindow())
                continue;
            const int command = CommandOfTool(item->GetId());
            // The tip as the bar was made is the name the options start from.
            const auto tip = m_toolTips.emplace(item->GetId(), item->GetShortHelp()).first;
            item->SetBitmap(BarPicture(command));
            item->SetShortHelp(BarTip(command, tip->second));
        }
        RefitBar(tools);
    }
}

// Writes the bars as lists of command numbers and then the menus in use, each with a title and a
// list. Values of menus no longer in use are not read back, since LoadCommandBars reaches a menu
// only through the list of a bar or of another menu.
void CMainFrame::SaveCommandBars()
{
    IFrameProfile& registry = FrameRegistry();
    for (CommandBar bar : {CommandBar::Standard, CommandBar::PanicButtons})
        registry.WriteString(kCommandBarsSection, BarKey(bar), JoinBarCommands(GetBarCommands(bar)));
    for (int menu : GetUserMenus()) {
        registry.WriteString(kCommandBarsSection, UserMenuKey(menu) + "Title", GetUserMenuTitle(menu));
        registry.WriteString(kCommandBarsSection, UserMenuKey(menu), JoinBarCommands(GetUserMenuCommands(menu)));
    }
    registry.WriteInt(kCommandBarsSection, "LargeIcons", m_barOptions.largeIcons ? 1 : 0);
    registry.WriteInt(kCommandBarsSection, "ScreenTips", m_barOptions.screenTips ? 1 : 0);
    registry.WriteInt(kCommandBarsSection, "ShortcutsInTips", m_barOptions.shortcutsInTips ? 1 : 0);
}

// The order matters: PutOnBar draws pictures and tips from m_barOptions and refuses a menu that
// m_userMenus does not hold. So the options come first, then the menus a bar names, then the bar
// itself.
void CMainFrame::LoadCommandBars()
{
    IFrameProfile& registry = FrameRegistry();
    CommandBarOptions options;
    options.largeIcons = registry.GetInt(kCommandBarsSection, "LargeIcons", 0) != 0;
    options.screenTips = registry.GetInt(kCommandBarsSection, "ScreenTips", 1) != 0;
    options.shortcutsInTips = registry.GetInt(kCommandBarsSection, "ShortcutsInTips", 0) != 0;
    m_barOptions = options;
    // Each menu is read once, with the menus inside it; one named again is left out.
    std::set<int> read;
    std::function<void(int)> readMenu = [&](int menu) {
        // Marked before its entries are read, so a menu that lists itself, directly or through
        // another menu, is left out there and the recursion ends.
        read.insert(menu);
        const wxString title = registry.GetString(kCommandBarsSection, UserMenuKey(menu) + "Title", LoadResString(9162));
        m_userMenus.Set(menu, title);
        for (int entry : ParseBarCommands(registry.GetString(kCommandBarsSection, UserMenuKey(menu), wxString()))) {
            std::vector<int>& commands = m_userMenus.Entries(menu);
            if (entry == kBarSeparator) {
                // Drops a separator at the start and a second one in a row: with 0 as the
                // separator, "0,0,57600,0,0" leaves 57600 and one separator.
                if (!commands.empty() && commands.back() != kBarSeparator)
                    commands.push_back(entry);
            } else if (IsBarUserMenu(entry)) {
                if (read.count(entry) == 0) {
                    readMenu(entry);
                    // The list is fetched again, as reading the inner menu may have added menus
                    // and moved the one `commands` refers to.
                    m_userMenus.Entries(menu).push_back(entry);
                }
            } else {
                // Saved commands go through the same checks as those the user adds, so one the
                // program no longer has a text for is not taken over.
                InsertUserMenuCommand(menu, entry, static_cast<int>(commands.size()));
            }
        }
    };
    for (CommandBar bar : {CommandBar::Standard, CommandBar::PanicButtons}) {
        const std::vector<int> commands = ParseBarCommands(registry.GetString(kCommandBarsSection, BarKey(bar), wxString()));
        for (int command : commands)
            if (IsBarUserMenu(command) && read.count(command) == 0)
                readMenu(command);
        // An empty or absent list leaves the bar as it was made.
        if (!commands.empty())
            ApplyBarCommands(bar, commands);
    }
    // Gives the tools made before loading their pictures and tips too, and refits both bars, which
    // ApplyBarCommands leaves undone.
    ApplyBarOptions();
}
