// The decks' shared tool-bar pieces: the template combo that tells its deck of the
// operator's choice, the "Advanced Tools Bar" family (play mode, Normal/BG, templates),
// the deck menu as a pop-up, and the list of a deck's bars that shows or hides them.
#pragma once

#include "decks/DeckMenus.h"

#include <wx/combobox.h>

#include <functional>
#include <vector>

class CChildTemplateDialog;
class wxAuiToolBar;
class wxButton;
class wxEvent;
class wxMenu;
class wxToggleButton;

// The operator chose a template in a deck's template combo (int: the entry); posted to
// the deck (the combo's owner).
wxDECLARE_EVENT(EVT_DECK_TEMPLATE_CHOSEN, wxCommandEvent);
inline constexpr int ID_DECK_TEMPLATE_CHOSEN_MESSAGE = 0x8BC7;

// Control ids of the advanced tool bars.
enum AdvancedBarControl : int {
    kAdvancedPlayMode = 10,
    kAdvancedNormal = 20,
    kAdvancedBackground = 21,
    kAdvancedTemplateOptions = 30,
    kAdvancedTemplateCombo = 31,
};

class CTemplateComboBox : public wxComboBox {
public:
    CTemplateComboBox(wxWindow* parent, wxWindowID id, wxWindow* owner, int width);
    // Selects without telling the owner.
    void SetCurSelQuiet(int index);
    bool IsNotifying() const { return m_notify; }
    void SetOwner(wxWindow* owner) { m_owner = owner; }

private:
    wxWindow* m_owner;
    bool m_notify = true;
};

class CBaseAdvancedToolBars {
public:
    // The bar goes on the deck; the subclass adds its controls and shows it.
    explicit CBaseAdvancedToolBars(wxWindow* deck);
    virtual ~CBaseAdvancedToolBars();
    CBaseAdvancedToolBars(const CBaseAdvancedToolBars&) = delete;
    CBaseAdvancedToolBars& operator=(const CBaseAdvancedToolBars&) = delete;

    void ShowToolBar(bool show);
    // 0 Normal, 1 Manual, 2 Auto, 3 Loop, 4 Shuffle; another value changes nothing.
    void SetPlayMode(int mode);
    // -1 when no mode is checked.
    int GetPlayMode() const { return m_playMode; }
    // The play-mode menu at a screen point; *mode gets the mode after it closed.
    void ShowPlayModeMenu(const wxPoint& screen, int* mode);
    void SetNormalMode(bool normal);
    void FillTemplates(CChildTemplateDialog* gallery);
    wxString GetTemplateName(int index) const;
    void SelectTemplate(int index, bool apply);
    void ShowTemplateMenu(const wxPoint& screen);

    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    CTemplateComboBox* GetTemplateCombo() const { return m_templateCombo; }
    wxButton* GetPlayModeButton() const { return m_playModeButton; }
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    wxToggleButton* GetNormalButton() const { return m_normalButton; }
    wxToggleButton* GetBackgroundButton() const { return m_backgroundButton; }

    // "Help with Templates" (context 45); empty: the item is disabled.
    std::function<void(int context)> help;

protected:
    void AddPlayModeButton();
    void AddNormalButton();
    void AddBackgroundButton();
    void AddTemplateControls();
    void Finish();

    wxWindow* m_deck;
    wxAuiToolBar* m_toolBar = nullptr;
    wxButton* m_playModeButton = nullptr;
    wxToggleButton* m_normalButton = nullptr;
    wxToggleButton* m_backgroundButton = nullptr;
    CTemplateComboBox* m_templateCombo = nullptr;
    CChildTemplateDialog* m_gallery = nullptr;
    bool m_hasPlayModeMenu = false;
    bool m_hasTemplateMenu = false;
    int m_playMode = 0;
};

class CBibleAdvancedToolBars : public CBaseAdvancedToolBars {
public:
    explicit CBibleAdvancedToolBars(wxWindow* deck);
};

// The file deck's: Normal, BG, the template options button and the template combo.
class CFileAdvancedToolBars : public CBaseAdvancedToolBars {
public:
    explicit CFileAdvancedToolBars(wxWindow* deck);
};

// The deck menu (menu resource menuId) at a screen point, with the state's marks; the
// chosen command after the marks followed it, wxID_NONE when dismissed.
int PopUpDeckMenu(wxWindow* deck, int menuId, CDeckMenuState& state, const wxPoint& screen);
// Tests answer the deck menus (and the advanced bars' template menus) in place of the
// operator: the menu item's id chosen in the menu as it would show (wxID_NONE:
// dismissed); empty gives the menus back to the operator.
void SetDeckMenuAnswer(std::function<int(const wxMenu& menu)> answer);
// The deck menu popped up and its choice carried out for the target; the chosen command.
int ShowDeckMenu(wxWindow* deck, int menuId, CDeckMenuState& state, const wxPoint& screen, const DeckMenuTarget& target);
// Whether a context-menu event is the pane's own (the frame's menu button or a click on
// the pane itself) rather than one its child controls pass up.
bool IsPaneMenuEvent(wxWindow* pane, const wxEvent& event);
// The pane's own context menus show its deck menu through `show`, at the click's screen
// point, or at the pane's top left corner when the menu came from the keyboard; the
// events its child controls pass up go on as they came.
void BindPaneDeckMenu(wxWindow* pane, std::function<void(const wxPoint& screen)> show);

// A deck's bars by name: a right click on one lists them with a mark on the shown ones;
// a choice shows or hides that bar.
void ShowBarListMenu(wxWindow* deck, const std::vector<wxAuiToolBar*>& bars);
