// The element deck (pane 273): a palette of the eighteen kinds of new cue. An element
// dragged out becomes a new empty cue of its kind where it is dropped; a double click
// runs the main window's insert command. The operator picks the kinds shown (Deck
// Properties), orders them by dragging within the palette and chooses icons or a list.
// Kinds whose source is missing here are greyed and make nothing.
#pragma once

#include "decks/ElementDeck.h"

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <functional>
#include <memory>

class CMainItem;
class wxDataObject;
class IProfileValues;
class wxImageList;
class wxMenu;

inline constexpr int kElementsPaneId = 273;

enum ElementDeckId : int {
    IDC_ELEMENT_LIST = 305,
    ID_ELEMENT_LIST_VIEW = 48814,
    ID_ELEMENT_ICON_VIEW = 48816,
    ID_ELEMENT_PROPERTIES = 43500,
    ID_ELEMENT_HELP = 40032,
    ID_ELEMENT_CLOSE = 40210,
};

// What the element deck asks of the application; installed at start-up.
struct ElementDeckServices {
    std::function<IProfileValues*()> profile;
    ElementAvailability availability;
    // The main window runs an insert command.
    std::function<void(int command)> sendCommand;
    std::function<void(int context)> help;
    std::function<void(int paneId)> closePane;
    // Runs the drag of the data (tests answer in place of the toolkit's drag).
    std::function<void(wxDataObject& data)> runDrag;
    // Runs the deck's menu and returns the chosen id or wxID_NONE (tests answer in place
    // of the toolkit's menu).
    std::function<int(wxMenu& menu)> runMenu;
    // The picture of an icon id of the program.
    std::function<wxBitmap(int iconId)> icon;
    // The Elements Deck Properties dialog; true after OK.
    std::function<bool(wxWindow* parent, IProfileValues* profile)> showProperties;
};
ElementDeckServices& GetElementDeckServices();

// The new cue an element's command makes: a colour cue for Black and White, else an
// empty cue of the command's cue type with its default template; null for none.
std::unique_ptr<CMainItem> CreateElementItem(int command);

class CPaneElements;

// The palette's list: reorders its own rows by drag and drop.
class CDraggedList : public wxListCtrl {
public:
    CDraggedList(CPaneElements* pane, wxWindow* parent, bool iconMode);
    void SetIconMode(bool iconMode) { m_iconMode = iconMode; }
    bool IsIconMode() const { return m_iconMode; }

    // The row under a point of the list, or the row count below the rows; -1 when the
    // list is empty.
    int TargetRowAt(const wxPoint& point) const;
    // Icon view: the row whose icon is nearest the point; -1 for none.
    int InsertMarkAt(const wxPoint& point) const;
    // Shows where a drop at the point puts the row; the effect of the drag.
    wxDragResult DragOver(const wxPoint& point);
    // Moves the dragged row to the point; false when nothing moved.
    bool Drop(const wxPoint& point);
    void RemoveInsertMark();
    int GetInsertMark() const { return m_mark; }
    int GetBarPosition() const { return m_lastBar; }
    bool IsMarkShown() const;
    // The row the drag began on.
    void SetMovedRow(int row) { m_moved = row; }
    // Moves row `moved` before the row at `target` (the end for the row count).
    void MoveRow(int moved, int target);

private:
    void PlaceBar(const wxRect& rect);

    CPaneElements* m_pane;
    bool m_iconMode;
    int m_lastBar = -1;
    int m_mark = -1;
    int m_moved = -1;
    wxWindow* m_bar = nullptr;
};

class CPaneElements : public wxPanel {
public:
    CPaneElements(wxWindow* parent, int paneId);
    ~CPaneElements() override;

    // The application's element pane: null until one was made, then the last one.
    static CPaneElements* Current();

    void FillElementList();
    void AddElement(int index);
    void SaveOrder();
    void ApplyViewStyle();
    // The conditional kinds tested again: greyed or back to their own icon.
    void RefreshAvailability();

    bool IsIconView() const { return m_iconView; }
    void SetIconView(bool iconView) { m_iconView = iconView; }
    bool IsDragging() const { return m_dragging; }
    int GetDragCueType() const { return m_dragCueType; }
    CDraggedList* GetList() const { return m_list; }
    int GetRowCount() const;
    wxString GetRowText(int row) const;
    int GetRowData(int row) const;
    int GetRowImage(int row) const;

    // The cue a drag of the row carries; null for an unavailable row or a kind without one.
    std::unique_ptr<CMainItem> MakeDragCue(int row) const;
    // Runs the drag of a row (either mouse button).
    void BeginDrag(int row);
    // Double click: the row's insert command to the main window.
    void ActivateRow(int row);

    void ShowContextMenu(const wxPoint& screenPoint);
    void RunMenuCommand(int command);
    // The Elements Deck Properties dialog; the palette is filled again after OK.
    void ShowProperties();

private:
    void BuildImages();

    CDraggedList* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    int m_dragCueType = kNoElement;
    bool m_dragging = false;
    bool m_iconView = false;
    // A right click's menu waiting for the button to come up without a drag.
    bool m_menuPending = false;
    wxPoint m_menuAt;
};
