#include "decks/DeckMenus.h"

#include "base/HelpTopics.h"
#include "decks/DeckManager.h"

std::vector<int> DeckMenuItems(int menuId)
{
    switch (menuId) {
    case kAudioDeckMenu: return {6590, 0, 40017, 40018, 0, 40071, 40073};
    case kSongDeckMenu: return {40028, 40027, 0, 40017, 0, 40019, 40025, 0, 40071, 40073};
    case kBibleDeckMenu: return {40056, 40057, 0, 40017, 0, 40019, 40025, 0, 40071, 40073};
    case kCueDeckMenu: return {6870, 0, 40017, 0, 40071, 40073};
    case kFileDeckMenu: return {40026, 40042, 0, 40017, 0, 40071, 40073};
    case kWebDeckMenu: return {6550, 6555, 0, 40071, 40073};
    case kQuicktextDeckMenu: return {0, 40071, 40073};
    default: return {};
    }
}

unsigned DeckMenuLabelId(int menuId, int command)
{
    // Texts of their own where a command id's table text belongs to another menu.
    switch (command) {
    case 40028: return menuId == kSongDeckMenu ? 66601u : 66603u;
    case 40027: return 66602u;
    case 40026: return menuId == kFileDeckMenu ? 66602u : 40026u;
    case 6555: return 66602u;
    case 40042: return menuId == kFileDeckMenu ? 70300u : 40042u;
    case 6550: return 70301u;
    case 6590:
    case 6870: return 66602u;
    case kDeckMenuCrossfadeBar: return 70302u;
    case kDeckMenuAdvancedBar: return 60207u;
    case kDeckMenuDualColumn: return 66600u;
    default: return static_cast<unsigned>(command);
    }
}

CDeckMenuState::CDeckMenuState()
{
    m_checked = {{kDeckMenuAdvancedBar, true}, {kDeckMenuCrossfadeBar, true}, {kDeckMenuSingleColumn, true},
                 {kDeckMenuDualColumn, false}};
}

bool CDeckMenuState::IsChecked(int command) const
{
    const auto it = m_checked.find(command);
    return it != m_checked.end() && it->second;
}

bool CDeckMenuState::IsEnabled(int command) const
{
    const auto it = m_disabled.find(command);
    return it == m_disabled.end() || !it->second;
}

void CDeckMenuState::SetState(int command, bool checked, bool enabled)
{
    m_checked[command] = checked;
    m_disabled[command] = !enabled;
}

bool CSongDeckMenu::LimitsItems(bool finderExists, int sourceMode)
{
    return !finderExists || sourceMode == 2 || sourceMode == 3;
}

void CSongDeckMenu::SetStatesBefore(CDeckMenuState& state)
{
    state.SetState(kSearch, false, false);
    state.SetState(kDeckMenuAdvancedBar, false, false);
    state.SetState(kDeckMenuSingleColumn, true, false);
    state.SetState(kDeckMenuDualColumn, false, false);
}

void CSongDeckMenu::SetStatesAfter(CDeckMenuState& state)
{
    state.SetState(kSearch, true, false);
    state.SetState(kDeckMenuAdvancedBar, true, true);
    state.SetState(kDeckMenuSingleColumn, true, true);
    state.SetState(kDeckMenuDualColumn, false, true);
}

void CDeckMenuState::Choose(int command)
{
    if (!IsEnabled(command))
        return;
    switch (command) {
    case kDeckMenuAdvancedBar:
    case kDeckMenuCrossfadeBar: m_checked[command] = !IsChecked(command); break;
    case kDeckMenuSingleColumn:
        m_checked[kDeckMenuSingleColumn] = true;
        m_checked[kDeckMenuDualColumn] = false;
        break;
    case kDeckMenuDualColumn:
        m_checked[kDeckMenuSingleColumn] = false;
        m_checked[kDeckMenuDualColumn] = true;
        break;
    default: break;
    }
}

int DeckHelpContext(int paneId)
{
    switch (paneId) {
    case 5013: return helptopic::kSongDeck;
    case 5014: return helptopic::kBibleDeck;
    case 5015: return helptopic::kFileDeck;
    case 5016: return helptopic::kCueDeck;
    case 5018: return helptopic::kWebDeck;
    case 5005: return helptopic::kTextDeck;
    default: return IsAudioDeckId(paneId) ? helptopic::kAudioDeck : helptopic::kElementsDeck;
    }
}

void ExecuteDeckMenuCommand(int command, const CDeckMenuState& state, const DeckMenuTarget& target)
{
    const auto call = [](const auto& function, auto... arguments) {
        if (function)
            function(arguments...);
    };
    switch (command) {
    case kDeckMenuAdvancedBar: call(target.showAdvancedToolBar, state.IsChecked(command)); break;
    case kDeckMenuCrossfadeBar: call(target.showCrossfadeBar, state.IsChecked(command)); break;
    case kDeckMenuSingleColumn: call(target.showSingleColumn); break;
    case kDeckMenuDualColumn: call(target.showDualColumn); break;
    case kDeckMenuHelp: call(target.help, DeckHelpContext(target.paneId)); break;
    case kDeckMenuCloseDeck: call(target.closePane, target.paneId); break;
    default: break;
    }
}
