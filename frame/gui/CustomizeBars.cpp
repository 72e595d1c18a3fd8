/*
 * Edits the lists behind customizable command bars: entry order, the user's own menus and the
 * shortcut keys. Entries are plain command numbers, with menus as negative numbers in a reserved
 * range, so a menu nests by its number standing in another's list. Insert, TakeForBar and TakeOut
 * together keep a menu in one place and out of itself, which the recursive Holds and Build rely on
 * to end. Keys are kept as parsed accelerators, each belonging to one command, and are turned into
 * a table on request.
 */
#include "frame/gui/CustomizeBars.h"

#include "base/GlobalHelpers.h"

#include <wx/defs.h>
#include <wx/menu.h>

#include <algorithm>

bool MoveBarEntry(std::vector<int>& commands, int from, int to)
{
    const int count = static_cast<int>(commands.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        return false;
    // Taking the entry out shifts the later ones down by one. Moving 0 to 2 in A B C D puts A
    // before C, giving B A C D; moving 0 to 1 would change nothing and returns false.
    if (to > from)
        --to;
    if (to == from)
        return false;
    const int command = commands[static_cast<size_t>(from)];
    commands.erase(commands.begin() + from);
    commands.insert(commands.begin() + to, command);
    return true;
}

// ---------------------------------------------------------------- the user's menus

wxString CUserMenuSet::GetTitle(int menu) const
{
    const auto found = m_menus.find(menu);
    return found == m_menus.end() ? wxString() : found->second.title;
}

bool CUserMenuSet::Rename(int menu, const wxString& title)
{
    const auto found = m_menus.find(menu);
    if (found == m_menus.end() || title.empty())
        return false;
    found->second.title = title;
    return true;
}

// The result is a copy: changing it leaves the menu as it is, while Entries gives the list itself.
std::vector<int> CUserMenuSet::GetCommands(int menu) const
{
    const auto found = m_menus.find(menu);
    return found == m_menus.end() ? std::vector<int>() : found->second.commands;
}

// With -1000 and -1002 in use the new menu is -1001. Only `used` is consulted, so it must name
// every menu still wanted: a stored menu missing from it can have its number reused and its title
// and entries replaced.
int CUserMenuSet::Make(const std::vector<int>& used)
{
    for (int n = 0; n < kBarUserMenuLimit; ++n) {
        const int menu = kBarUserMenu - n;
        if (std::find(used.begin(), used.end(), menu) == used.end()) {
            m_menus[menu] = Menu{LoadResString(9162), {}};
            return menu;
        }
    }
    return kBarSeparator;
}

void CUserMenuSet::Set(int menu, const wxString& title)
{
    // An existing menu of this number loses its entries, so they have to be added after this call.
    m_menus[menu] = Menu{title, {}};
}

// The recursion ends because Insert refuses a menu that would close a ring; entries written
// through Entries must keep to the same rule.
bool CUserMenuSet::Holds(int menu, int inner) const
{
    for (int command : GetCommands(menu))
        if (IsBarUserMenu(command) && (command == inner || Holds(command, inner)))
            return true;
    return false;
}

void CUserMenuSet::CollectMenus(const std::vector<int>& entries, std::vector<int>& menus) const
{
    for (int command : entries)
        if (IsBarUserMenu(command) && std::find(menus.begin(), menus.end(), command) == menus.end()) {
            // Listed before its contents are visited, so the result also serves as the record of
            // menus already seen.
            menus.push_back(command);
            CollectMenus(GetCommands(command), menus);
        }
}

bool CUserMenuSet::Insert(int menu, int command, int index, const std::function<bool(int command)>& accepts,
                          const std::function<void(int menu)>& leave, const std::vector<int>& used)
{
    if (!Has(menu) || command == kBarSeparator)
        return false;
    // kBarNewMenu lies just outside the range of user menus, so it is tested first; `accepts` is
    // not asked about menus.
    if (command == kBarNewMenu) {
        command = Make(used);
        if (command == kBarSeparator)
            return false;
    } else if (IsBarUserMenu(command)) {
        // Not into itself nor into a menu inside it; it leaves the place it had.
        if (!Has(command) || command == menu || Holds(command, menu))
            return false;
        if (leave)
            leave(command);
        // This menu is spared, so that an entry already in it keeps its place until the move
        // below.
        TakeOut(command, menu);
    } else if (!accepts || !accepts(command)) {
        return false;
    }
    std::vector<int>& commands = m_menus[menu].commands;
    // A negative index means the start, and one past the end means the end.
    index = std::clamp(index, 0, static_cast<int>(commands.size()));
    const auto present = std::find(commands.begin(), commands.end(), command);
    // A command stands at most once in a menu. MoveBarEntry counts the target with the entry still
    // in place, just as `index` does.
    if (present != commands.end())
        return MoveBarEntry(commands, static_cast<int>(present - commands.begin()), index);
    commands.insert(commands.begin() + index, command);
    return true;
}

int CUserMenuSet::TakeForBar(int command, const std::vector<int>& used)
{
    if (command == kBarNewMenu)
        return Make(used);
    if (IsBarUserMenu(command)) {
        if (!Has(command))
            return kBarSeparator;
        // kBarSeparator is no menu's number, so no menu is spared.
        TakeOut(command, kBarSeparator);
    }
    return command;
}

bool CUserMenuSet::InsertSeparator(int menu, int index)
{
    const auto found = m_menus.find(menu);
    if (found == m_menus.end())
        return false;
    std::vector<int>& commands = found->second.commands;
    const int count = static_cast<int>(commands.size());
    // Of two entries only index 1 is allowed. The test for 0 must come first, as the entry before
    // `index` is read too.
    if (index <= 0 || index >= count || commands[static_cast<size_t>(index)] == kBarSeparator ||
        commands[static_cast<size_t>(index) - 1] == kBarSeparator)
        return false;
    commands.insert(commands.begin() + index, kBarSeparator);
    return true;
}

bool CUserMenuSet::RemoveEntry(int menu, int index)
{
    const auto found = m_menus.find(menu);
    if (found == m_menus.end() || index < 0 || index >= static_cast<int>(found->second.commands.size()))
        return false;
    // This can leave separators side by side or at an end; Build does not draw those.
    found->second.commands.erase(found->second.commands.begin() + index);
    return true;
}

bool CUserMenuSet::Move(int menu, int from, int to)
{
    const auto found = m_menus.find(menu);
    return found != m_menus.end() && MoveBarEntry(found->second.commands, from, to);
}

bool CUserMenuSet::Remove(int menu, int command)
{
    const auto found = m_menus.find(menu);
    if (found == m_menus.end())
        return false;
    std::vector<int>& commands = found->second.commands;
    // Only the first match goes, which is enough for commands put in by Insert.
    const auto present = std::find(commands.begin(), commands.end(), command);
    if (present == commands.end())
        return false;
    commands.erase(present);
    return true;
}

// Only the mentions in other menus go; the menu keeps its own title and entries.
void CUserMenuSet::TakeOut(int menu, int keptIn)
{
    for (auto& [id, other] : m_menus)
        if (id != keptIn)
            other.commands.erase(std::remove(other.commands.begin(), other.commands.end(), menu), other.commands.end());
}

// The caller owns the popup; each sub-menu belongs to the popup it is appended to. Null means an
// unknown menu, and such an entry is left out.
wxMenu* CUserMenuSet::Build(int menu, const std::function<void(wxMenu& popup, int command)>& append) const
{
    const auto found = m_menus.find(menu);
    if (found == m_menus.end())
        return nullptr;
    auto* popup = new wxMenu;
    const std::vector<int>& commands = found->second.commands;
    for (size_t i = 0; i < commands.size(); ++i) {
        const int command = commands[i];
        // For A, separator, separator, B the first separator is skipped because another follows,
        // and the second is drawn.
        if (command == kBarSeparator) {
            // A line only between two groups: none at either end, never two together.
            if (popup->GetMenuItemCount() > 0 && i + 1 < commands.size() && commands[i + 1] != kBarSeparator)
                popup->AppendSeparator();
        } else if (IsBarUserMenu(command)) {
            if (wxMenu* inner = Build(command, append))
                popup->AppendSubMenu(inner, GetTitle(command));
        } else if (append) {
            append(*popup, command);
        }
    }
    return popup;
}

// ---------------------------------------------------------------- keys

wxString KeyNameOf(int keyCode, int modifiers)
{
    switch (keyCode) {
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU:
    case WXK_NONE:
        return wxString();
    default: break;
    }
    int flags = wxACCEL_NORMAL;
    if (modifiers & wxMOD_CONTROL)
        flags |= wxACCEL_CTRL;
    if (modifiers & wxMOD_ALT)
        flags |= wxACCEL_ALT;
    if (modifiers & wxMOD_SHIFT)
        flags |= wxACCEL_SHIFT;
    // Letters are named by their capital, so 'r' with Ctrl gives the same key as 'R'; Shift comes
    // from the modifiers alone.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode = keyCode - 'a' + 'A';
    return wxAcceleratorEntry(flags, keyCode).ToString();
}

std::vector<wxString> CCommandKeys::GetKeys(int command) const
{
    std::vector<wxString> keys;
    for (const auto& [id, entry] : m_keys)
        if (id == command)
            keys.push_back(entry.ToString());
    return keys;
}

int CCommandKeys::FindCommand(const wxString& key) const
{
    wxAcceleratorEntry wanted;
    if (!wanted.FromString(key))
        return 0;
    // Parsed flags and key codes are compared, not the text, so different spellings of one key
    // match.
    for (const auto& [id, entry] : m_keys)
        if (entry.GetFlags() == wanted.GetFlags() && entry.GetKeyCode() == wanted.GetKeyCode())
            return id;
    return 0;
}

bool CCommandKeys::Assign(int command, const wxString& key)
{
    wxAcceleratorEntry entry;
    if (command == 0 || !entry.FromString(key) || FindCommand(key) == command)
        return false;
    // A key runs one command: giving Ctrl+R of command 10 to command 20 first takes it from 10.
    // The other keys of 10 stay.
    if (const int other = FindCommand(key))
        Remove(other, key);
    // The parsed text names no command, so the number is put in here for the accelerator table to
    // send.
    entry.Set(entry.GetFlags(), entry.GetKeyCode(), command);
    m_keys.emplace_back(command, entry);
    return true;
}

bool CCommandKeys::Remove(int command, const wxString& key)
{
    wxAcceleratorEntry wanted;
    if (!wanted.FromString(key))
        return false;
    const auto found = std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& pair) {
        return pair.first == command && pair.second.GetFlags() == wanted.GetFlags() &&
               pair.second.GetKeyCode() == wanted.GetKeyCode();
    });
    if (found == m_keys.end())
        return false;
    // Assign lets a key in only once, so no second match can remain.
    m_keys.erase(found);
    return true;
}

// The table is a snapshot: after Assign, Remove or Clear the window needs a new one. With no keys
// the empty default table is returned.
wxAcceleratorTable CCommandKeys::Table() const
{
    std::vector<wxAcceleratorEntry> entries;
    for (const auto& [id, entry] : m_keys)
        entries.push_back(entry);
    return entries.empty() ? wxAcceleratorTable()
                           : wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}
