// Drag and drop of a deck's cue list with the window system: the selection is dragged out
// in the program's cue format, cues and files are dropped in, a dark mark shows where the
// drop lands (a line above the row in List view, a bar left of the item in Icons and
// Thumbnails views; drawn as a small window over the list, so the list's own painting
// never has to be undone), a script file dropped on the list asks whether to open it or
// copy its cues, dropped on the deck's file combo it opens, and a drag this program began
// with the right button ends with the drop menu. What each step does to the rows is the
// engine's (CCueEngine); this part only reads the window system's data and points.
//
// The window system tells a target that the pointer left just before it tells of a drop,
// so the leave is carried out only when no drop follows.
#pragma once

#include "firing/CueEngine.h"

#include "controls/gui/BaseDialog.h"
#include "model/Item.h"

#include <wx/dnd.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class CCueListCtrl;
class CDragDropComboBox;
class wxWindow;

// What the program's other parts give every deck list: the program-wide record of its own
// drags (so targets know the cues and the button before the drop), the application's
// cue-kind drop state, the question for a dropped script file and the drop menu.
struct CueListDropServices {
    std::function<void(const CMainItemArray* cues, bool rightButton)> beginOwnDrag;
    std::function<void()> endOwnDrag;
    std::function<const CMainItemArray*()> ownDragCues;
    std::function<bool()> isOwnRightButtonDrag;
    // A cue kind dragged from the elements deck; kNoCueKindDrop for none.
    std::function<int()> cueKindDropState;
    // Open (6), Copy (7) or Cancel (2) over the window.
    std::function<int(wxWindow* parent)> askOpenOrCopy;
    // The drop menu at a client point of the window: 33198 "Copy Here", 33199 "Move Here",
    // 0 for Cancel or no choice. Effects: 1 copy, 2 move.
    std::function<int(wxWindow* window, unsigned proposedEffect, unsigned allowedEffects, int x, int y)> trackDropMenu;
};
CueListDropServices& CueDropServices();

// The drop menu's commands.
enum : int { ID_DECK_DROP_COPY_HERE = 33198, ID_DECK_DROP_MOVE_HERE = 33199, ID_DECK_DROP_CANCEL = 33200 };

// The mark's rectangle for an item's rectangle: List view a line 2 pixels high at the
// item's top (at its bottom less 2 after the last row); Icons and Thumbnails a bar 4
// pixels wide at the item's left edge less 4 (at its right edge after the last row).
wxRect CueInsertMarkRect(const wxRect& item, bool afterLast, int viewMode);

class CCueListDragDrop : public CDragDropOwner {
public:
    // deck: the deck window (points are in its client area); combo: its file combo or null.
    CCueListDragDrop(CCueEngine& engine, CCueListCtrl& list, wxWindow& deck);
    ~CCueListDragDrop() override;
    CCueListDragDrop(const CCueListDragDrop&) = delete;
    CCueListDragDrop& operator=(const CCueListDragDrop&) = delete;

    void SetFileCombo(CDragDropComboBox* combo) { m_combo = combo; }
    // Opens a dropped script file as the deck's file.
    std::function<bool(const wxString& path, bool addToRecent)> openDeckFile;

    // --- Dragging out --------------------------------------------------------------------
    // The list's begin-drag (either button): the selection is saved and its drag started.
    void BeginDragSelection(bool rightButton);
    // Runs the drag the selection began.
    void OnBeginDrag();
    // Runs the drag (the engine's call); the effect.
    int RunDrag(const CMainItemArray& cues, bool allowMove);
    bool IsRightButtonDrag() const { return m_rightDrag; }
    // The effect last answered over the list.
    wxDragResult LastEffect() const { return m_lastEffect; }

    // --- The deck window's operations (points in its client area) --------------------
    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    void OnDragLeave() override;

    // --- The mark ---------------------------------------------------------------------
    void ShowInsertMark(int previous, int row);
    // The mark's rectangle in the list's client area; empty without a mark.
    wxRect GetInsertMarkRect() const;
    void StartScrollTimer();

    // Tests answer the drop menu and the question instead of the user.
    static void SetMenuAnswer(std::function<int()> answer);

private:
    CueDragState ReadDrag(wxDataObject* data, const wxPoint& point);
    bool IsOverFileCombo() const;
    void DoDeferredLeave();

    CCueEngine& m_engine;
    CCueListCtrl& m_list;
    wxWindow& m_deck;
    CDragDropComboBox* m_combo = nullptr;
    wxWindow* m_mark = nullptr;
    wxTimer m_scrollTimer;
    std::unique_ptr<wxDataObject> m_dragData;
    CMainItemArray m_dragCopies;   // what the drag carries
    bool m_rightDrag = false;
    // A context menu held back while the right button is down.
    bool m_menuPending = false;
    bool m_replayingMenu = false;
    wxPoint m_menuAt;
    bool m_leavePending = false;
    bool m_fileDrag = false;
    bool m_cueDrag = false;
    wxDragResult m_lastEffect = wxDragNone;
};

// The drop target of the list (and of its mark): the window system's notifications go to
// the deck's operations with the points in the deck window's client area.
class CCueListDropTarget : public CDragDropForwarder {
public:
    CCueListDropTarget(CCueListDragDrop& owner, wxWindow& window, wxWindow& deck);
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

private:
    wxPoint ToDeck(wxCoord x, wxCoord y) const;
    CCueListDragDrop& m_owner;
    wxWindow& m_window;
    wxWindow& m_deck;
};
