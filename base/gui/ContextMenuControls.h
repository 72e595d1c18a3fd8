// A list control, a list box and a tree control that show a context menu of their own.
// Each keeps two menu ids: the first is used in one state and the second in the other
// (lists: nothing selected / something selected; trees: an item has the caret / none
// has); a first id of -1 means the control shows no context menu. The menu's commands go
// to the control's parent window.
#pragma once

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>

class wxMenu;

// Menus are built in code; the application installs the builder of every menu id.
using ContextMenuProvider = std::function<std::unique_ptr<wxMenu>(unsigned menuId)>;
void SetContextMenuProvider(ContextMenuProvider provider);
// The menu of an id; null without a provider or for an unknown id.
std::unique_ptr<wxMenu> LoadContextMenu(int menuId);

// The menu id a context-menu control uses: -1 when its first id is -1, else the first
// id in the first state and the second id otherwise.
int ChooseContextMenuId(int firstMenuId, int secondMenuId, bool firstState);

// A right click on a list control asks for the list's context menu twice when the list
// has no current row yet: once before the row under the pointer is selected, once after.
// The requests of one click become one call of show, made once the click is done, with
// the row whose rectangle holds the point (-1 for none) and the point on the screen; a
// request from the keyboard gives the first selected row and the list's corner.
void BindListContextMenu(wxListCtrl& list, std::function<void(long row, const wxPoint& screen)> show);

// What the three controls share: the ids and showing the menu for the parent.
class CContextMenuHost {
public:
    CContextMenuHost(int firstMenuId, int secondMenuId) : m_firstMenuId(firstMenuId), m_secondMenuId(secondMenuId) {}
    virtual ~CContextMenuHost() = default;

    void SetContextMenus(int firstMenuId, int secondMenuId)
    {
        m_firstMenuId = firstMenuId;
        m_secondMenuId = secondMenuId;
    }
    int GetFirstMenuId() const { return m_firstMenuId; }
    int GetSecondMenuId() const { return m_secondMenuId; }

protected:
    // Loads the menu of the id and pops it up over `owner` at the screen point
    // (wxDefaultPosition: at the mouse). Nothing for -1 or a menu that cannot be built.
    void ShowContextMenu(wxWindow* owner, int menuId, const wxPoint& screenPoint);
    // Pops the menu up; the commands go to the owner. Tests replace it.
    virtual void TrackMenu(wxWindow* owner, wxMenu& menu, const wxPoint& screenPoint);

    int m_firstMenuId;
    int m_secondMenuId;
};

class CContextMenuListCtrl : public wxListCtrl, public CContextMenuHost {
public:
    CContextMenuListCtrl(wxWindow* parent, wxWindowID id, int menuNoSelection, int menuSelection,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxLC_REPORT);
    // The id the context menu would use now (-1: none).
    int GetContextMenuId() const;
};

class CContextMenuListBox : public wxListBox, public CContextMenuHost {
public:
    CContextMenuListBox(wxWindow* parent, wxWindowID id, int menuNoSelection, int menuSelection,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = 0);
    int GetContextMenuId() const;

protected:
    void OnContextMenu(wxContextMenuEvent& event);
    // Scrolling takes the focus first, so the wheel and keys act on the list afterwards.
    void OnScroll(wxScrollWinEvent& event);
};

class CContextMenuTreeCtrl : public wxTreeCtrl, public CContextMenuHost {
public:
    CContextMenuTreeCtrl(wxWindow* parent, wxWindowID id, int menuWithCaret, int menuWithoutCaret,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxTR_DEFAULT_STYLE);
    int GetContextMenuId() const;

protected:
    void OnContextMenu(wxContextMenuEvent& event);
    // A right click selects the item under the pointer first, then asks for the menu
    // there; the click counts as handled.
    void OnRightClick(wxTreeEvent& event);
};
