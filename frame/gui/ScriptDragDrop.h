// Drag and drop of the script view. The report's rows take cues ("Cantivo Script") and
// files from this view, the program's other windows and other programs; a red mark
// shows where the drop lands (before or after a row, on a cue, on a target of the
// component strip). Selected cues are dragged out in the script format; after a move
// into another window they leave the script as one undo step.
//
// Drags of this program name their cues; the data of other drags (another program's,
// files) is asked for as the drag enters and judged as soon as it arrives, so such a
// cue or file may land on a cue or on a target of the component strip too. The window
// system tells a target of a drag only when the pointer moves: while a drag is over the
// view a 50 ms timer repeats the last drag-over, so a still pointer still expands a
// hovered section and scrolls; the drop menu of a right-button drag is shown for drags
// this program began with that button, since the window system does not say which
// button began an outside drag.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "frame/DropActions.h"

#include <wx/dnd.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class CReportView;
class CMainItemArray;
class CReportRow;
class wxDC;

// Dialog 518: "Open" (6), "Copy" (7) or "Cancel" (2) for a script file dropped on or
// pasted into the script view.
class CYesNoCancelDialog {
public:
    enum : int { Open = 6, Copy = 7, Cancel = 2 };
    // Shows the question over the parent; tests replace it with an answer.
    static int Ask(wxWindow* parent);
    static void SetAnswer(std::function<int()> answer);
};

class CScriptDragDrop : public wxDropTarget, public CDragDropOwner {
public:
    explicit CScriptDragDrop(CReportView& view);
    ~CScriptDragDrop() override;

    CDropActions& Actions() { return *m_actions; }
    int GetDropPosition() const { return m_dropPosition; }
    CReportRow* GetDropRow() const { return m_dropRow; }
    // The mark's rectangle in the report's body; empty without a mark.
    wxRect GetDropMarkRect() const;

    // --- The window system's notifications -----------------------------------------
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    // --- The view's operations (points in the report's body) -----------------------
    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    void OnDragLeave() override;

    // Fills the dragged cues from the data (own drags: the cues of the drag; other drags:
    // their data once it has arrived).
    void PrepareDraggedCues(wxDataObject* data);
    int DropPositionAt(CReportRow* row, int x, int y) const;
    wxDragResult ClearDropMark();
    void DrawDropMark(wxDC& dc) const;
    void ExpandHoveredSection();
    // TRUE: the drop is finished (opened, cancelled or not readable). The question waits
    // modally; when the document went away meanwhile (and this target with its view,
    // maybe) it answers Cancel and touches nothing of them.
    bool OpenOrCopyDroppedScript();

    // --- Dragging out ----------------------------------------------------------------
    // Drags the selected cues from a press at the point.
    void OnStartDrag(const wxPoint& point, bool rightButton);
    // Runs the drag; the window system's result.
    wxDragResult DoDragDrop(std::unique_ptr<wxDataObject> data);

    // The data of the drag, as the view reads it; a drag of this program's windows is
    // known before its drop.
    void SetDroppedScriptPath(const wxString& path) { m_droppedPath = path; }
    const wxString& GetDroppedScriptPath() const { return m_droppedPath; }

    // Tests answer the drop menus (31834 ... and 371) instead of the user.
    static void SetMenuAnswer(std::function<int(unsigned menuId)> answer);

private:
    // What the drag offers: files or cues, and whether files that have arrived can drop.
    void JudgeOffer(wxDataObject* data);
    wxDragResult EffectFor(int keyState) const;
    void Redraw();
    void AutoScroll(const wxPoint& point);
    void OnRepeatTimer();
    int TrackMenu(unsigned menuId, const wxPoint& point);
    wxDataFormat OfferedFormat() const;
    bool IsFileDrag() const;
    bool HasUsableFormat() const;

    class RepeatTimer;
    CReportView& m_view;
    std::unique_ptr<CDropActions> m_actions;
    std::unique_ptr<RepeatTimer> m_repeat;
    wxString m_droppedPath;
    int m_dragKeyState = 0;
    CReportRow* m_dropRow = nullptr;
    int m_dropPosition = DropNowhere;
    wxPoint m_lastPoint{-1, -1};
    bool m_rightDragFromHere = false;
    bool m_fileDrag = false;
    wxDragResult m_lastEffect = wxDragNone;
    bool m_markHidden = false;
    // Held only by this target: code that waited on a modal question tells from it
    // whether the target still exists.
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    bool m_usableFormat = false;
    CDragDataFetch m_fetch{*this};
    // The data the dragged cues were last read from, and the program's count of arrived
    // drag data then.
    const wxDataObject* m_readFrom = nullptr;
    unsigned long m_readCount = 0;
};

// Gives the view its drag and drop (the drop target of its report, the start of drags).
void InstallScriptDragDrop(CReportView& view);
// The view's drag and drop; null before it is installed.
CScriptDragDrop* GetScriptDragDrop(CReportView& view);
// Appends the cues of a script file to the list (they then belong to it); false, with
// the script's own message, when it cannot be read.
bool ReadScriptCues(const wxString& path, CMainItemArray& into);
// Dialog 518 for a dropped or pasted script file: Open (after the save prompt, the main
// window opens it), Copy (its cues are appended to the list) or Cancel (also when the
// file cannot be read for Copy).
int AskOpenOrCopyScript(CReportView& view, const wxString& path, CMainItemArray& into);
// Builds the drop menus of the script view (31834, 31835, 40097, 40102, 40103, 371).
std::unique_ptr<class wxMenu> BuildScriptDropMenu(unsigned menuId, unsigned allowedEffects = 3,
                                                  unsigned proposedEffect = 1);
