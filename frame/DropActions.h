// What a drop on the script view does, without a window: where a drop may land (between
// rows, on a cue, on one of the four targets of a row's component strip) and what it
// then does to the script: the dragged cues are moved or copied between rows, a cue kind
// dragged from the elements becomes a new cue, or the first dragged cue gives the cue
// under the mark its foreground, background or soundtrack, in some cases after a small
// menu. Every change is one undo step of the view's command manager.
#pragma once

#include "model/UndoManager.h"

#include <functional>
#include <memory>
#include <vector>

class CEditingCommands;
class CLyricItem;
class CReportRow;
class CReportViewCore;

// Where the mark of a drop stands.
enum DropPosition : int {
    DropNowhere = 0,
    DropBefore = 1,
    DropAfter = 2,
    DropOnRowCue = 3,
    DropOnForeground = 4,
    DropOnBackground = 5,
    DropOnSoundtrack = 6,
    DropOnCommand = 7,
};

// Effects of a drop (the window system's copy and move).
enum DropEffect : int { DropEffectNone = 0, DropEffectCopy = 1, DropEffectMove = 2 };

// The menus of a drop on a cue and their commands.
enum : unsigned {
    kDropMenuSameType = 31834,      // Replace Foreground, Cancel
    kDropMenuSoundtrack = 31835,    // Replace Soundtrack, Cancel
    kDropMenuBackground = 40103,    // Replace Background, Cancel
    kDropMenuPicture = 40097,       // Replace Foreground, Replace Background, Cancel
    kDropMenuTextOnPicture = 40102, // Move Foreground Picture to Background, Replace ... with Text, Cancel
};
enum : int {
    kCmdReplaceForeground = 40111,  // also "Replace Soundtrack" in menu 31835
    kCmdReplaceBackground = 40112,
    kCmdPictureToBackground = 40116,
    kCmdPictureToText = 40117,
    kNoPendingElement = -100,
};

// What the drop actions ask of the windows and the application.
struct DropHooks {
    // Shows a drop menu at a point of the view; the chosen command, 0 for Cancel or none.
    std::function<int(unsigned menuId, int x, int y)> trackMenu;
    // The command id of a cue kind dragged from the elements; kNoPendingElement for none.
    std::function<int()> pendingElementCommand;
    // The selection of the report is cleared and the window updated at once.
    std::function<void()> clearSelectionNow;
    // A lyric cue writes itself back to the song library.
    std::function<void(CLyricItem& song)> updateSongRecord;
    // The report is redrawn without a rebuild.
    std::function<void()> redraw;
};

// The zone code of a point in a row: with "on" allowed, the top quarter gives
// DropBefore, the bottom quarter DropAfter and the middle DropOnRowCue; without, the
// upper half (its middle line included) DropBefore and the lower half DropAfter.
int DropZoneInRow(int top, int bottom, int y, bool onAllowed);
// Whether a row of this entry offers the component-strip targets: page rows, pictures,
// web pages, and text-like cues of one page.
bool RowHasDropTargets(const CItem* entry);
// Whether the row's cue takes a drop "on" it when not offering targets: text-like cues
// of more than one page.
bool RowAllowsDropOn(const CItem* entry);
// Whether the first dragged cue may be dropped on the target entry.
bool CanDropOnCue(const CMainItem* first, const CItem* target);

class CDropActions {
public:
    CDropActions(CReportViewCore& core, CEditingCommands& editing);
    ~CDropActions();

    DropHooks& Hooks() { return m_hooks; }

    // The cues of the drag now over the view (the first is the dragged cue of every
    // action on a cue).
    CCueCommand& DraggedCues() { return m_draggedCues; }
    // Set while a drag this view started runs.
    bool IsDragFromHere() const { return m_dragFromHere; }
    void SetDragFromHere(bool fromHere) { m_dragFromHere = fromHere; }
    // The rows selected when this view's drag started.
    std::vector<int>& SelectedRowIndexes() { return m_selectedRowIndexes; }
    // A drag of this view: each dragged copy takes the flat position, section and
    // expand flag of the script cue it was made from, so a move acts on the live cues.
    void TakeScriptPlaces();

    // Whether the drop at the row with that position and effect is taken.
    bool AcceptDropAt(const CReportRow* row, int position, int effect) const;

    // Carries the drop out; nonzero when the script changed (the rows are then rebuilt,
    // the script marked modified and the sound-control targets resolved again).
    int DropAtPosition(CReportRow* row, int x, int y, int position, int effect);

    int InsertDraggedCues(CReportRow* row, int position, int effect);
    void InsertNewCueOfDraggedKind(CReportRow* row, int position);
    // The cue the insertion goes after, and whether it goes inside that cue's section
    // (or inside the section itself); null: the start of the script.
    CMainItem* GetInsertTarget(CReportRow* row, int position, bool& inside) const;
    void MoveOrCopyDraggedCues(CMainItem* target, bool inside, int effect);
    int DropOnCue(CReportRow* row, int position, int x, int y, int effect);
    int ReplaceForeground(CReportRow* row, int position, int effect);
    int ApplyDraggedSoundtrack(CReportRow* row, int effect);
    int DropOnBackgroundTarget(CReportRow* row, int effect);
    int ApplyBackground(int commandId, CItem* target, CMainItem* dragged, int effect);
    int AskReplaceBackground(CItem* target, CMainItem* dragged, int x, int y, int effect);
    bool DropPictureOnPicture(CMainItem* target, CMainItem* dragged, int x, int y, int effect);
    int ApplyPictureDrop(int commandId, CMainItem* target, CMainItem* dragged, int effect);
    bool DropTextOnPicture(CMainItem* target, CMainItem* dragged, int x, int y, int effect);
    int ApplyTextDrop(int commandId, CMainItem* target, CMainItem* dragged, int effect);
    // A cue or page row takes the source cue's foreground as its background.
    void CopyBackground(CItem* target, const CMainItem& source);

private:
    bool MoveFromHere(int effect) const { return effect == DropEffectMove && m_dragFromHere; }
    int PendingElement() const;
    int TrackMenu(unsigned menuId, int x, int y) const;
    CMainItem* FirstDragged() const;
    // The script cue the dragged cue was made from leaves the script.
    void RemoveDraggedCue(const CMainItem& dragged);
    std::unique_ptr<CCueCommand> MakeCommands(CMainItem* target, CMainItem* dragged, int effect) const;
    void Push(std::unique_ptr<CCueCommand> command);
    void Touch(CMainItem& cue) const;

    CReportViewCore& m_core;
    CEditingCommands& m_editing;
    DropHooks m_hooks;
    CCueCommand m_draggedCues{CCueCommand::Inserted};
    bool m_dragFromHere = false;
    std::vector<int> m_selectedRowIndexes;
};
