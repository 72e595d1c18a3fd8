// The customize sheet over the main window's command bars: the commands by category (the
// menu bar's popups, all commands, the built-in menus), the chosen bar's commands, and
// commands dragged onto the bar and off it, added, removed and the bar reset.
#pragma once

#include "frame/gui/MainFrame.h"

#include <wx/dialog.h>

#include <vector>

class wxChoice;
class wxAuiToolBarEvent;
class wxListBox;

class CCustomizeSheet : public wxDialog {
public:
    explicit CCustomizeSheet(CMainFrame& frame);
    ~CCustomizeSheet() override;

    // The categories: one per popup of the menu bar, then "All Commands" and "Built-in
    // Menus" (the popups themselves, each a command of the bars).
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    wxString GetCategoryName(int index) const;
    const std::vector<int>& GetCategoryCommands(int index) const;
    void SelectCategory(int index);
    // The bar the sheet works on.
    void SelectBar(CommandBar bar);
    CommandBar GetBar() const { return m_bar; }

    // What the buttons and the drag handlers do: a command onto the bar and off it, and
    // the bar back to its first set.
    bool AddCommand(int command);
    bool RemoveCommand(int command);
    void ResetBar();

    // The names the lists show for a command (a menu popup is shown by its title).
    static wxString CommandLabel(int command);

private:
    struct Category {
        wxString name;
        std::vector<int> commands;
    };
    void BuildCategories();
    void FillCommands();
    void FillBarCommands();
    void BeginCommandDrag();
    void OnBarBeginDrag(wxAuiToolBarEvent& event);

    CMainFrame& m_frame;
    CommandBar m_bar = CommandBar::Standard;
    std::vector<Category> m_categories;
    int m_category = 0;
    wxChoice* m_barChoice = nullptr;
    wxListBox* m_categoryList = nullptr;
    wxListBox* m_commandList = nullptr;
    wxListBox* m_barList = nullptr;
    bool m_dragStarted = false;
};

// Runs the sheet over the main window; "Scripts"/"SetScriptFocus" (the option given) is
// 0 while it is open, so that the script view does not take the focus from it.
void RunCustomizeSheet(CMainFrame& frame, int& setScriptFocus);

// Drag data of the sheet: a command on its way onto a bar or off it.
wxString MakeCommandDragText(int command, bool fromBar);
// The command of such a text; false for any other text.
bool ParseCommandDragText(const wxString& text, int& command, bool& fromBar);
