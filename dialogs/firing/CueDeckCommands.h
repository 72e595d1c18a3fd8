// The deck's editing commands in a deck window: the window system's clipboard for the
// engine, the context menus 422 "CueBox" and 423 "CueBoxSelected", and the binding of
// the command ids, the audio deck's keys and the end of a rename to the engine.
#pragma once

#include "firing/CueEngine.h"

#include <memory>

class CCueListCtrl;
class wxMenu;
class wxWindow;

// "Cantivo Script" blocks and file lists on the window system's clipboard.
class CCueClipboardWx : public ICueClipboard {
public:
    bool PutCueBlock(const std::vector<uint8_t>& block) override;
    bool GetCueBlock(std::vector<uint8_t>& block) override;
    std::vector<wxString> GetFiles() override;
    bool HasCuesOrFiles() override;
};

// The decks' list menus (the cue deck's 422 and 423, the audio deck's 417); null for
// another id.
std::unique_ptr<wxMenu> BuildCueDeckMenu(int menuId);

// The window takes the command ids of the deck (its menus and tool bars send them) and
// their enabling; the list shows its menus (422, 423, 417) over the window; the list's label
// edits end in a new cue name; an audio deck's list takes Ctrl+C, Ctrl+X, Ctrl+V and
// Enter. Firing uses sourceId.
void BindCueDeckCommands(wxWindow& window, CCueEngine& engine, CCueListCtrl& list, int sourceId);
