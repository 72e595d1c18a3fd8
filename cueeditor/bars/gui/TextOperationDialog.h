// The text operation bar: "Edit", "Insert" and "Format" drop-down buttons over a text
// editor. Each opens the menu that fits the kind of cue being edited; the chosen command
// goes to the editing window the bar serves.
#pragma once

#include "cueeditor/bars/gui/BaseBar.h"

#include <memory>

class IFontDialogData;
class wxAuiToolBar;
class wxMenu;

enum : int {
    kOperationEdit = 1280,
    kOperationInsert = 1485,
    kOperationFormat = 1486,
    kOperationTable = 1087,
};

// The menus of the bar: 391 lyric edit, 31814 edit, 31815 insert, 31816 lyric insert,
// 393 Bible insert, 392 format, 396 table.
std::unique_ptr<wxMenu> BuildTextOperationMenu(int menuId);
// The menu a button opens for an edit mode (5 lyric, 1 Bible, 0 other).
int TextOperationMenuFor(int button, int editMode);

class CTextOperationDialog : public CBaseBar {
public:
    explicit CTextOperationDialog(wxWindow* parent);

    // The edit mode: the cue type of the text being edited (5 lyric, 1 Bible, 0 others).
    void SetEditMode(int mode) { m_editMode = mode; }
    int GetEditMode() const { return m_editMode; }
    // The editing window the bar serves and its text-control answer (either may be null).
    void SetTarget(wxWindow* target, IFontDialogData* text);
    wxWindow* GetTarget() const { return m_target; }
    wxAuiToolBar* ToolBar() const { return m_toolBar; }
    bool IsCommandEnabled(int command) const;
    void UpdateCommandStates();
    // Opens the menu of a button below it.
    void ShowMenu(int button);
    // Every item of the menu and its submenus takes the target's enabling.
    void UpdateMenuFromTarget(wxMenu& menu);

private:
    wxAuiToolBar* m_toolBar = nullptr;
    int m_editMode = 0;
    wxWindow* m_target = nullptr;
    IFontDialogData* m_text = nullptr;
};
