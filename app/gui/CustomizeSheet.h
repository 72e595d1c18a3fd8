// The customize sheet over a window's command bars (the main window's, or the Time
// Trigger window's). Its commands page offers the commands by category and shows the
// commands of a bar or of one of the user's menus; commands are dragged onto a bar or a
// menu and along it and off it, added, removed, and a bar is reset. Its keyboard page (for
// a window with keys of its own) assigns shortcut keys to the commands. Its options page
// sets the bars' icons and tips. While it is open the bars take the drops and drags, and
// their buttons run no commands.
#pragma once

#include "frame/gui/CustomizeBars.h"
#include "frame/gui/MainFrame.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxAuiToolBarEvent;
class wxEventLoopBase;
class wxListBox;
class wxMouseEvent;
class wxStaticText;
class wxTextCtrl;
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
    // The places the sheet puts commands in: the bars (1 to their number; on the main
    // window the Standard bar and the play bar), and the user's menus (on the bars and
    // inside other menus) by their command (kBarUserMenu - n).
    static constexpr int kStandardPlace = 1;
    static constexpr int kPanicButtonsPlace = 2;
    static int PlaceOf(CommandBar bar) { return bar == CommandBar::Standard ? kStandardPlace : kPanicButtonsPlace; }

    // Over the main window's bars, or over those another window hands it.
    explicit CCustomizeSheet(CMainFrame& frame);
    explicit CCustomizeSheet(ICustomizeBars& bars);
    ~CCustomizeSheet() override;

    // Shows the sheet and returns when it closes; the bars are in its hands meanwhile and
    // the rest of the program's windows are disabled.
    void Run();

    // The categories: on the main window one per popup of the menu bar, then "All
    // Commands", "Built-in Menus" (the popups themselves, each a command of the bars) and
    // "New Menu"; on another window as it gives them.
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    wxString GetCategoryName(int index) const;
    const std::vector<int>& GetCategoryCommands(int index) const;
    void SelectCategory(int index);
    // The place the commands page works on: a bar, or a menu on one of them.
    void SelectBar(CommandBar bar);
    bool SelectPlace(int place);
    int GetPlace() const { return m_place; }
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
    bool DropOnBar(const CommandDrag& drag, int bar, const wxPoint& point);

    // The options page.
    void SetOptions(const CommandBarOptions& options);

    // The keyboard page (a window with keys of its own): the command chosen in its list,
    // the key typed into its key box, and its buttons.
    bool HasKeyboardPage() const { return m_keys != nullptr; }
    void SelectKeyCommand(int command);
    int GetKeyCommand() const { return m_keyCommand; }
    void TypeKey(int keyCode, int modifiers);
    wxString GetTypedKey() const { return m_typedKey; }
    // The command the typed key runs now ("[Unassigned]" when none).
    wxString GetTypedKeyOwner() const;
    bool AssignTypedKey();
    bool RemoveKey(const wxString& key);
    void ResetKeys();

    // The names the main window's lists show for a command (a menu popup is shown by its
    // title).
    static wxString CommandLabel(int command);

private:
    // The main window's bars as the sheet sees them.
    explicit CCustomizeSheet(std::unique_ptr<ICustomizeBars> bars);
    void Build();
    wxWindow* BuildCommandsPage(wxWindow* parent);
    wxWindow* BuildKeyboardPage(wxWindow* parent);
    wxWindow* BuildOptionsPage(wxWindow* parent);
    void FillKeyCommands();
    void FillKeys();
    void FillCommands();
    void FillPlaces();
    void FillPlaceCommands();
    wxString PlaceLabel(int command) const;
    void BeginListDrag(wxListBox* list, bool fromPlace);
    void OnBarBeginDrag(wxAuiToolBarEvent& event);
    // The windows on the bars (menus' buttons, the play bar's boxes) are dragged too.
    void HookBarWindows();
    void OnBarWindowMouse(wxMouseEvent& event);
    void DragFromBar(int bar, int index, wxWindow* source);
    bool IsBar(int place) const { return place >= 1 && place <= m_bars.GetBarCount(); }
    void OnBarCommand(wxCommandEvent& event);
    void OnBarUpdate(wxUpdateUIEvent& event);
    void OnRename(wxCommandEvent& event);

    std::unique_ptr<ICustomizeBars> m_ownBars;
    ICustomizeBars& m_bars;
    ICustomizeKeys* m_keys = nullptr;
    int m_place = kStandardPlace;
    std::vector<int> m_places;
    std::vector<ICustomizeBars::Category> m_categories;
    int m_category = 0;
    wxChoice* m_placeChoice = nullptr;
    wxListBox* m_categoryList = nullptr;
    wxListBox* m_commandList = nullptr;
    wxListBox* m_placeList = nullptr;
    wxCheckBox* m_largeIcons = nullptr;
    wxCheckBox* m_screenTips = nullptr;
    wxCheckBox* m_shortcutsInTips = nullptr;
    wxChoice* m_keyCategory = nullptr;
    wxListBox* m_keyCommandList = nullptr;
    wxListBox* m_keyList = nullptr;
    wxTextCtrl* m_keyBox = nullptr;
    wxStaticText* m_keyOwner = nullptr;
    std::vector<int> m_keyCommands;
    int m_keyCommand = 0;
    wxString m_typedKey;
    bool m_dragStarted = false;
    std::vector<wxWeakRef<wxWindow>> m_hookedWindows;
    wxWindow* m_windowPressed = nullptr;
    wxPoint m_windowPressedAt;
    wxEventLoopBase* m_loop = nullptr;
};

// Runs the sheet over the main window; "Scripts"/"SetScriptFocus" (the option given) is
// 0 while it is open, so that the script view does not take the focus from it.
void RunCustomizeSheet(CMainFrame& frame, int& setScriptFocus);
// Runs the sheet over another window's bars.
void RunCustomizeSheet(ICustomizeBars& bars);
