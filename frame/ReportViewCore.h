// What the script view does without its window: it builds the rows of the open script
// (numbers, page rows, sections with their end rows) and rebuilds them after every
// change, answers the row and selection lookups and the selection-state word, fires
// rows through the fire manager, follows the live cue, fires scheduled cues at their
// time of day and carries out fire requests of the remote control. The window view
// owns one and drives it; the report control draws its rows.
#pragma once

#include "frame/FireCueRequest.h"
#include "frame/ReportColumns.h"
#include "frame/ReportRows.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CCueFireManager;
class CItem;
class CMainItem;
class CMainItemArray;
class CMainScriptDoc;
class wxEvtHandler;

// Bits of the selection-state word.
enum SelectionStateBit : uint32_t {
    SelectionOne = 0x1,
    SelectionMany = 0x2,
    SelectionMediaCue = 0x4,
    SelectionControlCue = 0x8,
    SelectionPageRow = 0x10,
    SelectionSection = 0x20,
    SelectionEndRow = 0x40,
    SelectionTextCue = 0x80,             // detailed only
    SelectionPictureCue = 0x100,         // detailed only
    SelectionVideoCue = 0x200,           // detailed only
    SelectionPictureBackground = 0x400,  // detailed only
    SelectionVideoBackground = 0x800,    // detailed only
    SelectionFlashBackground = 0x1000,   // detailed only
    SelectionOther = 0x2000,
};

// Ids and numbers of the view.
constexpr int kScriptViewSourceId = 62000;
constexpr int kScheduledCueTimerId = 5;
constexpr int kScheduledCueTimerMs = 200;
constexpr int kLiveTimerId = 9;
constexpr int kLiveTimerMs = 200;
constexpr int kScheduledCueWindowMs = 6000;
// Fire flags of the view.
constexpr uint32_t kFireFlagNewCue = 0x4000;
constexpr uint32_t kFireFlagPageRow = 0x10;

// The options the view reads; the window view fills them from the options record.
struct ScriptViewOptions {
    ReportColumnOptions Columns;
    bool EnableAutoScroll = true;    // "EnableAutoScroll"
    int ScrollFired = 0;             // "ScrollFired": 0, or the scroll mode 1-3
    bool UseMouseAsRemote = false;   // "UseMouseAsRemote"
    int PlaybackMode = 0;            // "PlayBackMode"
    bool RemoteControl = false;      // the remote-control web server is on
};

// What the view's logic asks of the windows and the application; empty entries do
// nothing.
struct ReportViewHooks {
    // The application's Logo, Black and Bars (226, 225, 224) and Stop All.
    std::function<void(int commandId)> logoBlackBars;
    std::function<void()> stopAndClearOutput;
    // The play box shows its controls for a video, animation or sound cue.
    std::function<void(CMainItem* cue)> updatePlayBoxVisibility;
    // The previews showed the selection again: the play box lists its media again and
    // takes the selected cue's medium in a Preview box, so that Play plays it there.
    std::function<void(CMainItem* cue)> playBoxFollowsSelection;
    // Queues a fire request to the view (the scheduled-cue check); without one the
    // request is carried out at once.
    std::function<void(const CueFireRequest& request)> postFireRequest;
    // Restart the one-shot preview timer (9, 200 ms).
    std::function<void()> restartLiveTimer;
    // The rows changed outside a rebuild (live mark, expansion): repaint.
    std::function<void()> invalidate;
    // An open in-place edit is committed (before the view mode changes).
    std::function<void()> commitInPlaceEdit;
    // The height of the report's client area, for the scroll modes.
    std::function<int()> clientHeight;
    // The remote script document: begun with the title, one element per cue (sections
    // before their children), a closing element after a section's children, finished.
    std::function<void(const wxString& title)> beginRemoteScript;
    std::function<void(CMainItem* cue)> addRemoteCue;
    std::function<void(CMainItem* section)> closeRemoteSection;
    std::function<void()> finishRemoteScript;
};

class CReportViewCore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    CReportViewCore();
    CReportViewCore(const CReportViewCore&) = delete;
    CReportViewCore& operator=(const CReportViewCore&) = delete;

    // --- Set-up ------------------------------------------------------------------
    void SetDocument(CMainScriptDoc* document) { m_document = document; }
    CMainScriptDoc* GetDocument() const { return m_document; }
    void SetFireManager(CCueFireManager* manager) { m_fireManager = manager; }
    CCueFireManager* GetFireManager() const { return m_fireManager; }
    // The window the output tells when the cue editor fires straight to it.
    void SetNotifyWindow(wxEvtHandler* window) { m_notifyWindow = window; }
    // The wall clock of the scheduled cues (local time is taken from it).
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    ScriptViewOptions& Options() { return m_options; }
    ReportViewHooks& Hooks() { return m_hooks; }
    CReportRows& Rows() { return m_rows; }
    const CReportRows& Rows() const { return m_rows; }
    CReportColumns& Columns() { return m_columns; }
    // Sets up the columns for the sizes and the options.
    void SetupColumns(const ReportMetrics& metrics);

    // --- Rows --------------------------------------------------------------------
    // Throws every row away and builds them again from the document, keeping the top
    // row, the expansion of cues and sections, and selecting the select-after list.
    void RebuildRows();
    // Unique numbers of the cues to select after the next rebuild; commands that fill
    // it empty it first.
    std::vector<int32_t>& SelectAfter() { return m_selectAfter; }
    CReportRow* GetRowAt(int index) const { return m_rows.GetRowAt(index); }
    // Expand All / Collapse All.
    void ApplyToDocumentCues(bool expand);
    static void SetExpandedRecursive(const CMainItemArray& cues, bool expand);
    // The expander cell: flips the cue's expanded flag and its row.
    void ToggleExpand(CMainItem* cue);
    // Expands or collapses the first row of the cue with the unique number when it has
    // child rows and its flag differs; true when it changed.
    bool SetCueRowExpanded(int32_t uniqueNumber, bool expand);
    // The page row of a paged cue, or the cue's own row; null when none is shown.
    CReportRow* FindRowOfCuePage(const CMainItem* cue, int page) const;
    // Every sound-control cue of the script, also inside collapsed sections, takes the
    // flat position of its target (-1 no target, -2 target gone).
    void ResolveSoundControlTargets();
    // Full and compact view, and the two optional columns.
    void ShowThumbnailColumn();
    void HideThumbnailColumn();
    void ShowCueFireColumn(bool show);
    void ShowCuePropertiesColumn(bool show);

    // --- Lookups -----------------------------------------------------------------
    // The row's entry; for a page or end row its cue. Null outside the rows.
    CItem* GetCueOfRow(int index) const;
    // The cue of the last selected row (an end row gives the cue of the row before it).
    CItem* GetLastSelectedCue() const;
    CReportRow* GetRowOfItem(const CItem* entry) const;
    int GetRowIndexOfItem(const CItem* entry) const;
    // By flat position, or by unique number; null for a negative value or none.
    CMainItem* GetCueAt(int32_t value, bool byUniqueNumber) const;
    // Entry of the first selected row.
    CItem* GetFocusedCue() const;
    // The same, the cue for a page row.
    CItem* GetFocusedMainCue() const;
    bool HasMultipleSelection() const { return m_rows.GetSelectedCount() > 1; }
    // Rows the cue takes when expanded.
    int GetRowsOfCue(const CItem* cue) const;
    // Flat position of the cue with the unique number; the number itself when it is
    // negative; -1 when no cue has it.
    int FindCueIndexByUid(int32_t uniqueNumber, bool walkRows) const;
    uint32_t GetSelectionState(bool detailed = false) const;
    // Selects the row at the cue's first row plus the offset and shows it.
    void SelectCueRow(const CItem* cue, int rowOffset, bool focus);
    // The Select menu's commands by cue type; false for another command.
    bool SelectCuesOfType(int commandId);
    void SelectAll() { m_rows.SelectAll(); }
    // Selection cleared when a click hits no row.
    void ClearSelectionIfNoRow(int rowIndexUnderPoint);
    // The context menu for the selection: 31837 when only sections are selected (or
    // nothing is), 228 as soon as a cue, page row or end row is.
    int GetContextMenuId() const;

    // --- Firing ------------------------------------------------------------------
    void FireItem(CItem* entry, bool useStartPage);
    // A copy of one of the script's cues, shown elsewhere (a viewer, a drag), fired as
    // the script fires that cue at the copy's page, so that its row turns live and the
    // next cue follows it. False, firing nothing, when the script holds no such cue.
    bool FireScriptCue(const CMainItem& copy);
    void FireNextCue();
    void FireRelativeCue();
    // Play Selected: one row selected and its entry can fire.
    bool CanPlaySelected() const;
    void OnPlaySelected();
    // The entry a double click on the row in the column at that position fires; null
    // when it fires nothing.
    CItem* GetDoubleClickEntry(int rowIndex, int column) const;
    // A fire request; false only for a cue-editor request without an entry.
    bool OnFireCueMessage(const CueFireRequest& request);
    // Index of the fire manager's current cue in the document; -1 when none.
    int GetCurrentCueIndex(int* page) const;
    // The fire manager's current cue after its live marks are cleared (Stop All).
    CMainItem* GetCurrentFireCue();
    // The scheduled-cue check (timer 5): the cues whose time of day came in the last six
    // seconds are fired once. Returns the cues it asked to fire.
    std::vector<CMainItem*> CheckScheduledCues(const CMainItemArray* list = nullptr);

    // --- Live cue ----------------------------------------------------------------
    // The fire manager reports a live cue (null: none).
    void OnCueFired(CMainItem* item, int page);
    void UpdateLiveCue(CMainItem* item, int page);
    void ScrollLiveRowIntoView(CReportRow* row);
    void ScrollRowIntoView(CReportRow* row, int mode);
    int32_t GetLiveUid() const { return m_nLiveUid; }
    void ResetLiveUid() { m_nLiveUid = -1; }

    // --- Preview source ----------------------------------------------------------
    // The focused entry: a page row gives its cue and page; an end row null. With no row
    // selected, what comes next (GetNextItem), so the preview is not left empty after a fire.
    CMainItem* GetCurrentItem(int* page) const;
    // What Play Next would fire, when it is a media cue; null in shuffle mode.
    CMainItem* GetNextItem(int* page) const;

private:
    void AddSectionRecord(int number, CMainItem* section);
    void ExpandFromCueFlags();
    void SelectAfterRows();
    void RestartLiveTimer();
    bool CheckScheduledList(const CMainItemArray& list, std::chrono::system_clock::time_point now,
                            std::vector<CMainItem*>& fired);
    bool InScheduledWindow(std::chrono::system_clock::time_point now, int32_t msAfterMidnight) const;
    void FireRemote(const CueFireRequest& request);

    CMainScriptDoc* m_document = nullptr;
    CCueFireManager* m_fireManager = nullptr;
    wxEvtHandler* m_notifyWindow = nullptr;
    CReportRows m_rows;
    CReportColumns m_columns;
    ScriptViewOptions m_options;
    ReportViewHooks m_hooks;
    std::vector<int32_t> m_selectAfter;
    int32_t m_nLiveUid = -1;
    Clock m_clock;
    // Fired-today latches of the scheduled cues, by unique number.
    std::map<int32_t, bool> m_scheduledLatch;
};
