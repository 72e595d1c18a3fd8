// The customize sheet over the main window's command bars. Its commands page offers the
// commands by category (the menu bar's popups, all commands, the built-in menus, a new
// menu of the user's own) and shows the commands of a bar or of one of the user's menus;
// commands are dragged onto a bar or a menu and along it and off it, added, removed, and
// a bar is reset. Its options page sets the bars' icons and tips. While it is open the
// bars take the drops and drags, and their buttons run no commands.
#pragma once

#include "frame/gui/MainFrame.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <vector>

class wxCheckBox;
class wxChoice;
class wxAuiToolBarEvent;
class wxEventLoopBase;
class wxListBox;
class wxMouseEvent;
class wxUpdateUIEvent;

// A command on its way: from the sheet's lists (source 0), or from the place `source` of
// the sheet (a bar or a user's menu, see CCustomizeSheet) at `index`.
struct CommandDrag {
    int command = 0;
    int source = 0;
    int index = -1;
};
wxString MakeCommandDragText(const CommandDrag& drag);
// False for any other text.
bool ParseCommandDragText(const wxString& text, CommandDrag& drag);

class CCustomizeSheet : public COwnerPlaced<wxDialog> {
public:
    // The places the sheet puts commands in: the two bars, and the user's menus (on the
    // bars and inside other menus) by their command (kBarUserMenu - n).
    static constexpr int kStandardPlace = 1;
    static constexpr int kPanicButtonsPlace = 2;
    static int PlaceOf(CommandBar bar) { return bar == CommandBar::Standard ? kStandardPlace : kPanicButtonsPlace; }

    explicit CCustomizeSheet(CMainFrame& frame);
    ~CCustomizeSheet() override;

    // Shows the sheet and returns when it closes; the bars are in its hands meanwhile and
    // the rest of the program's windows are disabled.
    void Run();

    // The categories: one per popup of the menu bar, then "All Commands", "Built-in
    // Menus" (the popups themselves, each a command of the bars) and "New Menu".
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    wxString GetCategoryName(int index) const;
    const std::vector<int>& GetCategoryCommands(int index) const;
    void SelectCategory(int index);
    // The place the commands page works on: a bar, or a menu on one of them.
    void SelectBar(CommandBar bar);
    bool SelectPlace(int place);
    int GetPlace() const { return m_place; }
    CommandBar GetBar() const { return m_place == kPanicButtonsPlace ? CommandBar::PanicButtons : CommandBar::Standard; }
    // The places to choose from: the bars, then the menus on them, each followed by the
    // menus inside it.
    std::vector<int> GetPlaces() const;
    std::vector<int> GetPlaceCommands(int place) const;

    // What the buttons and the drag handlers do: a command onto the place (at its end,
    // false when it is there already), before the entry at `index`, from one entry to
    // before another, off the place; the bar back to its first set (a menu emptied).
    bool AddCommand(int command);
    bool InsertCommand(int place, int command, int index);
    bool MoveCommand(int place, int from, int to);
    bool RemoveCommand(int command);
    bool RemoveEntry(int place, int index);
    void ResetBar();
    bool RenameMenu(int menu, const wxString& title);
    // An entry of a bar or a menu begins a group (a separator before it) or no longer does.
    bool BeginsGroup(int place, int index) const;
    bool ToggleGroup(int place, int index);
    // A drag that ends on a place at `index`: from the lists it is put there, from the
    // same place it moves, from another place it leaves that one.
    bool DropCommand(const CommandDrag& drag, int place, int index);
    // A drag that ends on a bar at a point of it: onto a user's menu there, it goes into
    // the menu.
    bool DropOnBar(const CommandDrag& drag, CommandBar bar, const wxPoint& point);

    // The options page.
    void SetOptions(const CommandBarOptions& options);

    // The names the lists show for a command (a menu popup is shown by its title).
    static wxString CommandLabel(int command);

private:
    struct Category {
        wxString name;
        std::vector<int> commands;
    };
    void BuildCategories();
    wxWindow* BuildCommandsPage(wxWindow* parent);
    wxWindow* BuildOptionsPage(wxWindow* parent);
    void FillCommands();
    void FillPlaces();
    void FillPlaceCommands();
    wxString PlaceLabel(int command) const;
    void BeginListDrag(wxListBox* list, bool fromPlace);
    void OnBarBeginDrag(wxAuiToolBarEvent& event);
    // The windows on the bars (menus' buttons, the play bar's boxes) are dragged too.
    void HookBarWindows();
    void OnBarWindowMouse(wxMouseEvent& event);
    void DragFromBar(CommandBar bar, int index, wxWindow* source);
    void OnBarCommand(wxCommandEvent& event);
    void OnBarUpdate(wxUpdateUIEvent& event);
    void OnRename(wxCommandEvent& event);

    CMainFrame& m_frame;
    int m_place = kStandardPlace;
    std::vector<int> m_places;
    std::vector<Category> m_categories;
    int m_category = 0;
    wxChoice* m_placeChoice = nullptr;
    wxListBox* m_categoryList = nullptr;
    wxListBox* m_commandList = nullptr;
    wxListBox* m_placeList = nullptr;
    wxCheckBox* m_largeIcons = nullptr;
    wxCheckBox* m_screenTips = nullptr;
    wxCheckBox* m_shortcutsInTips = nullptr;
    bool m_dragStarted = false;
    std::vector<wxWeakRef<wxWindow>> m_hookedWindows;
    wxWindow* m_windowPressed = nullptr;
    wxPoint m_windowPressedAt;
    wxEventLoopBase* m_loop = nullptr;
};

// Runs the sheet over the main window; "Scripts"/"SetScriptFocus" (the option given) is
// 0 while it is open, so that the script view does not take the focus from it.
void RunCustomizeSheet(CMainFrame& frame, int& setScriptFocus);
