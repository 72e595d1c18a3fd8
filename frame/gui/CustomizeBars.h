// What a customize sheet works on: a window's command bars with their lists of commands,
// the user's own menus on them, the bars' options and, where the window has them, its
// shortcut keys. The main window and the Time Trigger window each answer for their own.
#pragma once

#include <wx/accel.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <vector>

class CCVBar;
class wxMenu;
class wxPoint;
class wxTopLevelWindow;
class wxWindow;

// On a command bar's list of commands: a separator, the menu bar's popups (the popup of
// index i is kBarMenuPopup - i) and the user's own menus (kBarUserMenu - n), which the
// command kBarNewMenu makes where it is put.
inline constexpr int kBarSeparator = 0;
inline constexpr int kBarMenuPopup = -1;
inline constexpr int kBarNewMenu = -999;
inline constexpr int kBarUserMenu = -1000;
inline constexpr int kBarUserMenuLimit = 100;
constexpr bool IsBarUserMenu(int command)
{
    return command <= kBarUserMenu && command > kBarUserMenu - kBarUserMenuLimit;
}

// The bars' options of the customize sheet.
struct CommandBarOptions {
    bool largeIcons = false;
    bool screenTips = true;
    bool shortcutsInTips = false;
    bool operator==(const CommandBarOptions&) const = default;
};

// The entry at `from` of a list goes before the entry at `to` (the end past the last),
// `to` counted before the entry has left its place. False when nothing moved.
bool MoveBarEntry(std::vector<int>& commands, int from, int to);

// The user's own menus of a window's bars: each a title and its entries (commands,
// separators, and menus of the user's own).
class CUserMenuSet {
public:
    bool Has(int menu) const { return m_menus.count(menu) != 0; }
    wxString GetTitle(int menu) const;
    bool Rename(int menu, const wxString& title);
    std::vector<int> GetCommands(int menu) const;
    // A new menu titled "New Menu" with the first number none of `used` has;
    // kBarSeparator when every number is taken.
    int Make(const std::vector<int>& used);
    // A menu as it was stored (entries are added with Insert, or straight to Entries).
    void Set(int menu, const wxString& title);
    std::vector<int>& Entries(int menu) { return m_menus[menu].commands; }
    // Whether `inner` is in `menu` or in a menu inside it.
    bool Holds(int menu, int inner) const;
    // Adds the user's menus among a bar's entries and those inside them, each before its
    // own, to `menus` (once each).
    void CollectMenus(const std::vector<int>& entries, std::vector<int>& menus) const;
    // Puts an entry into a menu before `index` (moved there when it is in already): a
    // command `accepts` takes, or a menu of the user's that is neither this menu nor holds
    // it (`leave` then takes it from wherever else it is; kBarNewMenu makes one with
    // `used` as the menus in use). False when nothing changed.
    bool Insert(int menu, int command, int index, const std::function<bool(int command)>& accepts,
                const std::function<void(int menu)>& leave, const std::vector<int>& used);
    // What a bar puts in its list for an entry put on it: a new menu for kBarNewMenu (with
    // `used` the menus in use), a menu of the user's taken out of every menu (a menu sits
    // in one place), any other command as it is; kBarSeparator when there is none.
    int TakeForBar(int command, const std::vector<int>& used);
    // A separator before the entry at `index`; false at the menu's start or end or next
    // to one.
    bool InsertSeparator(int menu, int index);
    bool RemoveEntry(int menu, int index);
    bool Move(int menu, int from, int to);
    bool Remove(int menu, int command);
    // The menu leaves every menu but `keptIn`.
    void TakeOut(int menu, int keptIn);
    // The menu as a popup: commands through `append`, menus inside as sub-menus, lines
    // only between two groups.
    wxMenu* Build(int menu, const std::function<void(wxMenu& popup, int command)>& append) const;

private:
    struct Menu {
        wxString title;
        std::vector<int> commands;
    };
    std::map<int, Menu> m_menus;
};

// The shortcut keys of a window's commands, as the keyboard page changes them.
class ICustomizeKeys {
public:
    virtual ~ICustomizeKeys() = default;
    // The keys of a command, as the toolkit names them ("Ctrl+R").
    virtual std::vector<wxString> GetKeys(int command) const = 0;
    // The command a key runs; 0 when none.
    virtual int FindCommand(const wxString& key) const = 0;
    // The key goes to the command (leaving the command it had); false for a key the
    // toolkit cannot name or one the command has.
    virtual bool AssignKey(int command, const wxString& key) = 0;
    virtual bool RemoveKey(int command, const wxString& key) = 0;
    // Every key goes back to the window's first set.
    virtual void ResetKeys() = 0;
};

// Keys by command, as a window keeps them and hands them to its accelerator table.
class CCommandKeys {
public:
    std::vector<wxString> GetKeys(int command) const;
    int FindCommand(const wxString& key) const;
    bool Assign(int command, const wxString& key);
    bool Remove(int command, const wxString& key);
    void Clear() { m_keys.clear(); }
    wxAcceleratorTable Table() const;

private:
    std::vector<std::pair<int, wxAcceleratorEntry>> m_keys;
};

// The name of the key an event presses with its modifiers ("Ctrl+Shift+F5"); empty for a
// modifier on its own.
wxString KeyNameOf(int keyCode, int modifiers);

// A window's bars as the customize sheet sees them: places 1 to GetBarCount() are the
// bars, the user's menus (kBarUserMenu - n) the other places.
class ICustomizeBars {
public:
    struct Category {
        wxString name;
        std::vector<int> commands;
    };
    virtual ~ICustomizeBars() = default;

    // The window whose bars these are; the sheet opens over it.
    virtual wxTopLevelWindow* GetBarsWindow() = 0;
    // The commands page's categories, and the name of a command in its lists.
    virtual std::vector<Category> GetCategories() const = 0;
    virtual wxString CommandLabel(int command) const = 0;

    virtual int GetBarCount() const = 0;
    virtual wxString GetBarTitle(int bar) const = 0;
    virtual CCVBar* GetBar(int bar) const = 0;
    virtual std::vector<int> GetBarCommands(int bar) const = 0;
    // Puts a command before the entry at `index` (the end past the last): one on the bar
    // already moves there, kBarNewMenu makes a menu. False when nothing changed.
    virtual bool InsertBarCommand(int bar, int command, int index) = 0;
    virtual bool MoveBarCommand(int bar, int from, int to) = 0;
    // A separator before the entry at `index`; false at the bar's start or next to one.
    virtual bool InsertBarSeparator(int bar, int index) = 0;
    virtual bool RemoveBarEntry(int bar, int index) = 0;
    // The bar gets its first set of commands back.
    virtual void ResetBar(int bar) = 0;

    // The user's menus on the bars and those inside them, each before its own.
    virtual std::vector<int> GetUserMenus() const = 0;
    virtual wxString GetUserMenuTitle(int menu) const = 0;
    virtual bool RenameUserMenu(int menu, const wxString& title) = 0;
    virtual std::vector<int> GetUserMenuCommands(int menu) const = 0;
    virtual bool InsertUserMenuCommand(int menu, int command, int index) = 0;
    virtual bool MoveUserMenuCommand(int menu, int from, int to) = 0;
    virtual bool RemoveUserMenuCommand(int menu, int command) = 0;
    virtual bool InsertUserMenuSeparator(int menu, int index) = 0;
    virtual bool RemoveUserMenuEntry(int menu, int index) = 0;

    virtual CommandBarOptions GetBarOptions() const = 0;
    virtual void SetBarOptions(const CommandBarOptions& options) = 0;

    // The keys of the window's commands: a keyboard page for a window that has its own.
    virtual ICustomizeKeys* GetCommandKeys() { return nullptr; }

    // While the sheet is open only the bars stay in reach: the window's other parts are
    // disabled (and listed, to be enabled again).
    virtual void DisableAllButBars(std::vector<wxWeakRef<wxWindow>>& disabled) = 0;
};
