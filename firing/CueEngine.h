// The cue-list logic of the list decks (the cue deck and the audio decks): firing the
// selected cue with the deck as firing source, advancing to the next cue when the
// output says the advance is due (skips, comments, loops with their play counters,
// random order, end of list), the current mark, the next item for the preview, row
// insertion, edited copies, numbering, sorting and the three views. The deck window
// is reached through ICueDeckWindow, so all of it runs without a display.
#pragma once

#include "firing/CueRows.h"
#include "firing/FireNotify.h"
#include "firing/ShuffleRandom.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class CCueCommand;
class CLoopItem;
class CMainItem;
class ICueClipboard;
class CMainItemArray;
class wxEvtHandler;

// Firing source of the decks, the private messages they exchange and the preview key
// they refresh.
constexpr int kDeckFiringSource = 5;
constexpr int kCueDeckSourceId = 2004;
constexpr int ID_FIRE_ADVANCE_DUE_MESSAGE = 1125;
constexpr int ID_PLAY_PLAYLIST_ENTRY_MESSAGE = 1534;
constexpr int ID_CUE_UPDATED_MESSAGE = 1089;
constexpr int ID_RELEASE_MULTISELECTION_MESSAGE = 1091;
constexpr uint32_t kDeckFireFlags = 0x4000;
constexpr uint32_t kFireContinuePage = 16;

// View modes and their commands.
enum CueViewMode : int { CueViewIcons = 0, CueViewList = 2, CueViewThumbnails = 4 };
constexpr int ID_VIEW_THUMBNAILS = 4099;
constexpr int ID_VIEW_ICONS = 4100;
constexpr int ID_VIEW_LIST = 4101;

// Sort keys.
enum CueSortKey : int { CueSortName = 0, CueSortType = 2, CueSortModified = 3, CueSortNumber = 4 };

// ---- Drag and drop ----
// Effects of a drag (the window system's copy and move).
enum CueDropEffect : int { CueDropNone = 0, CueDropCopy = 1, CueDropMove = 2 };
// The insertion mark: no mark, and after the last row.
constexpr int kNoInsertMark = -99;
constexpr int kInsertMarkAtEnd = -1;
// No cue kind of the elements deck is being dragged.
constexpr int kNoCueKindDrop = -100;
// The answers of the question for a dropped script file.
constexpr int kDropOpenScript = 6;
constexpr int kDropCopyScript = 7;
constexpr int kDropCancelScript = 2;
// The deck window's timer that scrolls the list during a drag (kind-3 decks), in ms.
constexpr int ID_DRAG_SCROLL_TIMER = 33;
constexpr int kDragScrollTimerMs = 200;

// What a drop target knows of a drag at a point of the deck window.
struct CueDragState {
    bool hasFiles = false;          // a file list is offered
    bool filesKnown = false;        // ... and its paths are known (another program's: only at the drop)
    std::vector<wxString> files;
    bool hasCues = false;           // the program's cue format is offered
    const CMainItemArray* cues = nullptr;   // the dragged cues, when known before the drop
    bool inListWindow = false;      // the point lies in the list's window rectangle
    bool inListClient = false;      // ... and in its client area
    int hitRow = -1;                // the row under the point
    bool overFileCombo = false;     // the drag is over the deck's file combo
};

// Video, animation, sound and sound-control cues: what a playlist takes from a drop.
bool IsPlaylistDropCue(const CMainItem* cue);

// What the engine needs of the deck window that hosts it. The defaults do nothing, so a
// host overrides only what it shows.
class ICueDeckWindow {
public:
    virtual ~ICueDeckWindow() = default;
    // The window the output tells when a fired cue's advance is due.
    virtual wxEvtHandler* GetNotifyWindow() { return nullptr; }
    // A playlist entry for the deck's own player; null stops it.
    virtual void PlayPlaylistEntry(uint32_t flags, CMainItem* item) { (void)flags; (void)item; }
    // The live output: cleared, or only its background changed.
    virtual void ClearOutput() {}
    virtual void ShowItemBackground(CMainItem* item, int sourceId) { (void)item; (void)sourceId; }
    // Redraw every preview engine that shows the source.
    virtual void RefreshPreviewEngines(const CPreviewSourceKey& key) { (void)key; }
    virtual void SetDocumentModified() {}
    // Views: the list's style and image lists follow the mode.
    virtual void ApplyViewStyle(int viewMode) { (void)viewMode; }
    // Thumbnail pictures of the rows (96 x 96 with a grey frame).
    virtual void ClearThumbnails() {}
    virtual int GetThumbnailCount() { return 0; }
    virtual int AddThumbnail(CMainItem& item) { (void)item; return -1; }
    virtual void ReplaceThumbnail(int index, CMainItem& item) { (void)index; (void)item; }
    // The row under a point of the deck window's client area; -1 for none.
    virtual int RowAtPoint(int x, int y) { (void)x; (void)y; return -1; }

    // ---- Drag and drop ----
    // Runs the drag of the cues, copy only or copy and move; the effect it ended with.
    virtual int RunCueDrag(const CMainItemArray& cues, bool allowMove)
    {
        (void)cues;
        (void)allowMove;
        return CueDropNone;
    }
    // The insertion mark moves from `previous` to `row` (kNoInsertMark: none).
    virtual void ShowInsertMark(int previous, int row) { (void)previous; (void)row; }
    // Starts the deck window's timer ID_DRAG_SCROLL_TIMER (the deck scrolls its list).
    virtual void StartDragScrollTimer() {}
    // The question for a script file dropped on the list: kDropOpenScript, kDropCopyScript
    // or kDropCancelScript.
    virtual int AskOpenOrCopyScript() { return kDropCancelScript; }
    // Opens the file as the deck's file; false when the list was left as it was.
    virtual bool OpenDeckFile(const wxString& path, bool addToRecent)
    {
        (void)path;
        (void)addToRecent;
        return false;
    }
    // The application's cue-kind drop state: the cue kind dragged from the elements deck,
    // or kNoCueKindDrop.
    virtual int GetCueKindDropState() { return kNoCueKindDrop; }

    // ---- Editing commands ----
    // The deck document's Locked flag: a locked deck takes no edits.
    virtual bool IsDeckLocked() { return false; }
    // What an insert command needs besides a deck that takes edits (the song library, a
    // capture device, a drive, the slide-show program, a PDF viewer).
    virtual bool IsInsertAvailable(int commandId) { (void)commandId; return true; }
    // The clipboard of the window system; null leaves the clipboard commands without effect.
    virtual ICueClipboard* GetClipboard() { return nullptr; }
    // The page list of the deck's preview is emptied (its cue may be going).
    virtual void ResetPageList() {}
    // The cue properties box. Until it exists a deck has none, and cues cannot be edited.
    virtual bool HasCuePropertiesBox() { return false; }
    virtual bool IsCueInPropertiesBox(const CMainItem* cue) { (void)cue; return false; }
    // Closes the box without applying when it shows the cue.
    virtual void CloseCueProperties(const CMainItem* cue) { (void)cue; }
    // Asks to apply the box's pending changes; false when the user cancels.
    virtual bool PromptApplyCueChanges() { return true; }
    virtual void ShowCueProperties(CMainItem* cue, int page) { (void)cue; (void)page; }
    // The script view: whether there is one, its Locked flag, and an insert edit run by it
    // (one undo step there). The script gives the cues new unique numbers, so it runs the
    // edit keeping jumps between them aimed at each other (InsertKeepLoopTargets).
    virtual bool HasScriptView() { return false; }
    virtual bool IsScriptLocked() { return false; }
    virtual void ExecuteScriptCommand(std::unique_ptr<CCueCommand> command) { (void)command; }
    // The list starts the label edit of a row (the new name is the deck's to apply).
    virtual void EditRowLabel(int row) { (void)row; }
    virtual void ArrangeIcons() {}
    // The cues of an insert command or cue type; the item factory's by default.
    virtual int CreateItemsForCommand(int commandId, CMainItemArray& list);
    // The option "AutoOpenCueProperties", and whether a picture editor program is set.
    virtual bool AutoOpenCueProperties() { return false; }
    virtual bool HasImageEditor() { return false; }
};

// ---- Editing commands ----
// The window system's clipboard as the deck's editing commands use it: a "Cantivo Script"
// block (the program's cue format) or a file list.
class ICueClipboard {
public:
    virtual ~ICueClipboard() = default;
    // False when the clipboard cannot be opened.
    virtual bool PutCueBlock(const std::vector<uint8_t>& block) = 0;
    // False when the clipboard holds no cue block.
    virtual bool GetCueBlock(std::vector<uint8_t>& block) = 0;
    virtual std::vector<wxString> GetFiles() = 0;
    virtual bool HasCuesOrFiles() = 0;
};

// Sections are replaced by their children: the children of the first section, then those
// of the second, ..., then the other cues in their order. The sections are deleted, the
// children they held are not.
void ExpandSectionsInArray(std::vector<std::unique_ptr<CMainItem>>& items);

// Loop targets. A deck's jump and loop cues name rows (Go and GoLast are row numbers);
// the script and the cue clipboard name cues by unique number. Cues leaving a deck: each
// target row (clamped to the list, as the deck's walk does) becomes the unique number of
// that row's cue; negative targets stay. Applied to copies, never to the rows' own cues.
void DeckLoopTargetsToScript(const CCueRows& rows, CMainItemArray& copies);
// Cues entering a deck at firstRow (the i-th cue goes to row firstRow + i): a target that
// names the unique number of a cue among them becomes that cue's row; any other target
// stays as stored. Call before the cues get the deck's unique numbers.
void ScriptLoopTargetsToDeck(std::vector<std::unique_ptr<CMainItem>>& items, int firstRow);

// Graphic, video and animation cues: the decks enable their picture commands for them.
bool IsVisualMediaItem(const CMainItem* item);

class CCueEngine {
public:
    CCueEngine(int deckKind, int deckIndex, ICueDeckWindow* window);
    virtual ~CCueEngine();
    CCueEngine(const CCueEngine&) = delete;
    CCueEngine& operator=(const CCueEngine&) = delete;

    CCueRows& Rows() { return m_rows; }
    const CCueRows& Rows() const { return m_rows; }
    int GetDeckKind() const { return m_deckKind; }
    int GetDeckIndex() const { return m_deckIndex; }
    void SetPlayMode(int mode) { m_playMode = mode; }
    int GetPlayMode() const { return m_playMode; }
    void SetSortKey(int key) { m_sortKey = key; }
    int GetSortKey() const { return m_sortKey; }
    int GetViewMode() const { return m_viewMode; }
    CMainItem* GetNextItem() const { return m_nextItem; }
    int32_t GetUniqueCounter() const { return m_uniqueCounter; }
    void SetUniqueCounter(int32_t next) { m_uniqueCounter = next; }
    void SetInternalDrag(bool on) { m_internalDrag = on; }
    bool IsInternalDrag() const { return m_internalDrag; }
    // The random order's generator (seedable for tests).
    CShuffleRandom& Random() { return m_random; }

    // Firing and advancing.
    virtual void FireSelectedCue(uint32_t flags, int sourceId, bool mediaOnly);
    void SelectAndFireRow(int row, uint32_t flags, int sourceId);
    void FireSelectedIfFireable(int sourceId, bool mediaOnly);
    void FireNextCue(long wParam, long lParam, int sourceId);
    int FindCurrentRow() const;
    void ClearCurrentMark();
    void UpdateNextItem(int sourceId);
    static int GetItemRowSpan(const CMainItem* item);
    bool CanPlayRow(int row) const;

    // Rows.
    void InsertRow(int row, std::unique_ptr<CMainItem> item, bool select);
    void InsertItems(std::vector<std::unique_ptr<CMainItem>> items, int x, int y);
    void UpdateRowItem(CMainItem* item, const CMainItem& editedCopy);
    // An edited copy handed back by the cue properties box; the copy is the engine's.
    void OnCueUpdated(const CMainItem* cue, std::unique_ptr<CMainItem> editedCopy);
    void RenumberRows();
    int FindRowOfItem(const CMainItem* item) const { return m_rows.FindRowOfItem(item); }
    CMainItem* GetSelectedItem() const { return m_rows.GetItem(GetSelectedRow()); }
    int GetSelectedRow() const { return m_rows.GetFirstSelected(); }
    void GetAllItems(CMainItemArray& items) const;
    // The list's order: true when item1 goes before item2.
    static bool CompareRows(const CMainItem* item1, const CMainItem* item2, const CCueEngine& engine);
    void SortRows();

    // Items taken out by Delete and Cut, deleted at the next list change.
    void AddRemovedItem(std::unique_ptr<CMainItem> item);
    void DeleteRemovedItems();
    int GetRemovedCount() const { return static_cast<int>(m_removed.size()); }

    // The working item of a multiple selection and the cues it stands for (not owned).
    void SetMultiSelection(std::unique_ptr<CMainItem> working, std::vector<CMainItem*> cues);
    CMainItem* GetMultiSelectionItem() const { return m_multiItem.get(); }
    void ReleaseMultiSelection();

    // ---- Editing commands ----
    void CopySelectionToClipboard();
    void CutSelection();
    // 2072 is the cue deck's paste (sections give their children); -1 the audio deck's.
    void PasteCues(int commandId);
    void DeleteSelectedCues();
    void CopySelectionToScript();
    void MoveSelectionToScript();
    void EditSelectedCues();
    void CloneSelectedCue();
    void RenameSelected();
    // An insert command id or a cue type; the new cues go to the row at the point, or after
    // the selection for (0, 0).
    void InsertFileCues(int commandId, int x, int y);
    // The row goes, with the cue it still holds.
    void OnDeleteListItem(int row);
    void SelectAllRows();
    // The row InsertItems puts its first cue at for this point.
    int GetInsertionRow(int x, int y);
    // Cues from the script or the clipboard: their loop targets are made rows, then they
    // are inserted as InsertItems does.
    void InsertScriptCues(std::vector<std::unique_ptr<CMainItem>> items, int x, int y);
    // Enabling.
    bool OnUpdateEditCue() const;
    bool OnUpdateRename() const;
    bool OnUpdatePaste() const;
    bool OnUpdateDelete() const;
    bool OnUpdateCopyToScript() const;
    bool OnUpdateClone() const;
    bool OnUpdateSelectAll() const;
    // The decks' command table (cue deck and audio deck ids): false for an id that is not
    // one of these. The update answers enabled and the check mark.
    bool OnEditCommand(int id);
    bool OnUpdateEditCommand(int id, bool& enabled, bool& checked) const;
    // The audio deck's keys in its list (Ctrl+C, Ctrl+X, Ctrl+V, Enter); true when used.
    bool OnAudioDeckKey(int keyCode, bool ctrlDown, int sourceId);

    // ---- Drag and drop ----
    // The selected rows are saved and their cues given (the rows keep them); false when
    // there is nothing to drag (no selection, or the placeholder row shows).
    bool BeginDragSelection(CMainItemArray& cues);
    // Runs the drag the selection began; after a move the dragged rows go. The effect.
    int OnBeginDrag(const CMainItemArray& cues);
    int OnDragEnter(const CueDragState& drag, int keyState);
    int OnDragOver(const CueDragState& drag, int keyState);
    void OnDragLeave();
    // A drop given up (the drop menu cancelled): as a leave, and a drag of this list ends
    // without an effect.
    void CancelDrop();
    // The dropped cues and a dropped script file (empty for none) at a point of the deck
    // window; true when the drop was taken.
    bool OnDrop(std::vector<std::unique_ptr<CMainItem>> cues, const wxString& scriptPath, int effect, int x, int y,
                bool onFileCombo);
    void SetInsertMark(int row);
    int GetInsertMark() const { return m_insertMark; }
    // The list scrolled under a drag held over it: the mark is drawn again at the row now
    // under the pointer (the end below the last row; none over a row of the list's own drag).
    void FollowScrolledDrag(int hitRow);
    const std::vector<int>& GetSavedRows() const { return m_savedRows; }
    // The insert command (or cue type) a cue dropped as an elements-deck kind becomes.
    static int CueKindDropCommand(const CMainItem& cue);
    // The loop targets of cues dropped by the list's own drag (unique numbers, as every
    // drag carries them) are noted by cue, and made rows once the rows are final.
    void NoteDragTargets(const std::vector<std::unique_ptr<CMainItem>>& cues);
    void ResolveDragTargets();

    // Views (commands 4101 List, 4100 Icons, 4099 Thumbnails).
    void SetListView();
    void SetIconView();
    void SetThumbnailView();
    void ApplyViewMode();
    void ResetRowImages();
    bool OnViewCommand(int id);
    // In Thumbnails view the row's picture is drawn again in its slot.
    void RefreshRowImage(int row);
    // The thumbnail pictures are emptied (a file opens into the list).
    void ClearThumbnails() { m_window->ClearThumbnails(); }

private:
    int RowImageFor(CMainItem& item);
    bool IsSkippedByMode(const CMainItem* item) const;
    void FireEndOfList(int sourceId);
    void FireFoundRow(int row, int sourceId);

    CMainItem* m_nextItem = nullptr;
    int32_t m_uniqueCounter = 0;
    int m_sortKey = CueSortNumber;
    int m_deckKind;
    int m_deckIndex;
    CCueRows m_rows;
    std::vector<std::unique_ptr<CMainItem>> m_removed;
    bool m_internalDrag = false;
    int m_viewMode = CueViewList;
    int m_playMode = 0;
    std::unique_ptr<CMainItem> m_multiItem;
    std::vector<CMainItem*> m_multiItems;
    ICueDeckWindow* m_window;
    ICueDeckWindow m_noWindow;
    CShuffleRandom m_random;
    // Drag and drop: the rows saved at a drag's start or entry, the mark, the keys.
    std::vector<int> m_savedRows;
    int m_insertMark = kNoInsertMark;
    int m_dragKeyState = 0;
    // The effect a drop into this list took during its own drag (-1: none came).
    int m_ownDropEffect = -1;
    struct DragTarget {
        CLoopItem* loop;
        CMainItem* go;
        CMainItem* goLast;
    };
    std::vector<DragTarget> m_dragTargets;
};
