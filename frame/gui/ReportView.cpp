/*
 * Joins a script document to its report on screen: mouse input, keys, menu commands, timers and
 * posted events arrive here and go on to the view core, the editing object or the fire manager.
 * OnCreate builds the report and hooks the parts together in a fixed order, and OnClose takes them
 * apart again. A click turns into an in-place edit in steps, from press to release to a timer,
 * through m_selectedBeforeClick, m_bEditPending and m_bEditNotes. The open editor is
 * m_pActiveEdit; its cue is remembered by number and page, so the commit looks it up afresh
 * instead of trusting an old pointer.
 */
#include "frame/gui/ReportView.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "firing/CueFireManager.h"
#include "firing/ScriptFireManager.h"
#include "frame/InPlaceEdit.h"
#include "frame/RemoteScript.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PaintManager.h"
#include "frame/gui/ReportCells.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ScriptClipboard.h"
#include "frame/gui/ScriptChecksView.h"
#include "frame/gui/ScriptDragDrop.h"
#include "frame/gui/ScriptPrinting.h"
#include "frame/gui/CueConversions.h"
#include "model/ItemFactory.h"
#include "model/PageItem.h"
#include "model/PreNotesItem.h"
#include "model/SectionItem.h"
#include "model/gui/QuilletDoc.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CReportView, wxView);
wxDEFINE_EVENT(EVT_UPDATE_CUE_FROM_COPY, wxThreadEvent);

namespace {
// The copy is shared, not unique, because the payload of a wxThreadEvent must be copyable: cloning
// the event or reading the payload copies this struct.
struct UpdateCueFromCopyPayload {
    int32_t uniqueNumber = -1;
    std::shared_ptr<CMainItem> copy;
};
} // namespace

// Takes over the copy and returns before the view has seen it, since the event is only queued.
// With no view the copy is destroyed here; with no copy nothing is sent.
void PostUpdateCueFromCopy(wxEvtHandler* view, int32_t uniqueNumber, std::unique_ptr<CMainItem> copy)
{
    if (!view || !copy)
        return;
    auto* event = new wxThreadEvent(EVT_UPDATE_CUE_FROM_COPY);
    event->SetPayload(UpdateCueFromCopyPayload{uniqueNumber, std::shared_ptr<CMainItem>(std::move(copy))});
    // The queue owns the event from here on, so it is neither deleted nor touched again.
    wxQueueEvent(view, event);
}

// The pointer is borrowed. The payload read here is a temporary, but the event holds the same
// shared copy, so the pointer stays good as long as the event does. The event must carry this
// payload type.
const CMainItem* GetUpdatedCopy(const wxThreadEvent& event)
{
    return event.GetPayload<UpdateCueFromCopyPayload>().copy.get();
}

// The direct counterpart of the posting form: the handlers have run when this returns. The event
// gets its own clone, so the caller's item is neither kept nor changed.
void SendUpdateCueFromCopy(wxEvtHandler* view, int32_t uniqueNumber, const CMainItem& copy)
{
    if (!view)
        return;
    wxThreadEvent event(EVT_UPDATE_CUE_FROM_COPY);
    event.SetPayload(UpdateCueFromCopyPayload{uniqueNumber, std::shared_ptr<CMainItem>(CloneItem(copy))});
    view->ProcessEvent(event);
}

namespace {

// Set near the end of OnCreate. OnClose and the destructor clear it only while it still points at
// the view that goes, so a late one does not wipe out the pointer to a newer view.
CReportView* g_scriptView = nullptr;
// A second click on a selected row's title renames it once the double-click time passed.
constexpr int kClickEditTimerId = 2;
// A second redraw a moment after a click.
constexpr int kRedrawTimerId = 3;
constexpr int kRedrawTimerMs = 1000;
constexpr int kTitleEditorId = 1170;
constexpr int kNotesEditorId = 1543;
constexpr int kReportControlId = 100;
constexpr int kRenameCommand = 33339;
// "The cue properties box is not available yet."
constexpr unsigned kCuePropertiesNotAvailableId = 64240;
constexpr int kSelectAllCommand = 57642;
constexpr int kSingleScreenCommand = 33027;

// Only sections and items that answer IsPreNotesItem carry a Live field that is read here; the
// type is tested before each cast. Anything else, null included, counts as not live.
bool ItemIsLive(const CItem* item)
{
    if (!item)
        return false;
    if (item->GetCueType() == CueTypeSection)
        return static_cast<const CSectionItem*>(item)->Live != 0;
    if (item->IsPreNotesItem())
        return static_cast<const CPreNotesItem*>(item)->Live != 0;
    return false;
}

} // namespace

// The five timers share this view as owner and one handler, so their ids must differ: OnTimer
// tells them apart by id alone.
CReportView::CReportView()
    : m_typeAheadTimer(this, kTypeAheadTimerId), m_clickEditTimer(this, kClickEditTimerId),
      m_redrawTimer(this, kRedrawTimerId), m_scheduledTimer(this, kScheduledCueTimerId),
      m_liveTimer(this, kLiveTimerId)
{
    Bind(wxEVT_TIMER, &CReportView::OnTimer, this);
}

// Covers a view that is deleted without OnClose. After OnClose the core's fire manager is null and
// the callback is not removed a second time.
CReportView::~CReportView()
{
    if (CCueFireManager* manager = m_core.GetFireManager())
        manager->RemoveViewCallback(this);
    if (g_scriptView == this)
        g_scriptView = nullptr;
}

// Null until OnCreate has nearly finished and again once that view is closed, so callers must test
// it.
CReportView* CReportView::GetScriptView()
{
    return g_scriptView;
}

// Null when the view has no frame or the frame is of another class; callers test the result.
CMainFrame* CReportView::Frame() const
{
    return dynamic_cast<CMainFrame*>(GetFrame());
}

wxWindow* CReportView::GetViewWindow() const
{
    return m_report;
}

// Copies the frame's options into the core, which works on its own copy. The firing, key and
// rebuild paths call this first, so a changed option takes effect with the next action.
void CReportView::SyncOptions()
{
    const CFrameOptions options = GetFrameOptions();
    ScriptViewOptions& o = m_core.Options();
    o.Columns.FullViewMode = options.FullViewMode;
    o.Columns.EnableCueFire = options.EnableCueFire;
    o.Columns.EnableCueProperties = options.EnableCueProperties;
    o.EnableAutoScroll = options.EnableAutoScroll;
    o.ScrollFired = options.ScrollFired;
    o.UseMouseAsRemote = options.UseMouseAsRemote;
    o.PlaybackMode = options.PlayBackMode;
}

// Gives up before anything is built when the document is no CQuilletDoc or no main frame is found.
// After that the order matters: the report needs the columns, and the hooks, editors and font need
// the report.
bool CReportView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* script = dynamic_cast<CQuilletDoc*>(doc);
    wxWindow* top = GetMainFrameWindow() ? GetMainFrameWindow() : wxTheApp->GetTopWindow();
    auto* frame = dynamic_cast<CMainFrame*>(top);
    if (!script || !frame)
        return false;
    SetFrame(frame);
    m_core.SetDocument(script);
    CCueFireManager* manager = GetScriptFireManager(*script);
    m_core.SetFireManager(manager);
    SyncOptions();
    // Comes after SyncOptions, which fills in the column options, and before the report is made
    // from the finished columns.
    m_core.SetupColumns(ReportMetrics::ForDpi(ScaleByDpi(96)));
    m_report = new CReportControl(frame, kReportControlId, m_core.Rows(), m_core.Columns());
    m_core.SetNotifyWindow(m_report);
    // Needs m_report, since it binds two event handlers to that window.
    InstallCoreHooks();
    InstallControlHandlers();
    InstallEditingCommands(*script);
    InstallScriptClipboard(*this);
    InstallScriptDragDrop(*this);
    InstallScriptChecks(*this);
    InstallScriptPrinting(*this);
    InstallCueConversions(*this);
    InstallTypeAhead();
    CreateEditors();
    // Follows CreateEditors so that the editors get the script font too.
    ApplyFont();
    frame->SetScriptViewWindow(m_report);
    if (GetFrameHooks().scriptViewCreated)
        GetFrameHooks().scriptViewCreated(*this);
    frame->SetViewModeSource([this] { return m_core.Columns().IsFullView() ? 1 : 0; });
    // From here on GetScriptView finds this view. The scriptViewCreated hook ran earlier, which is
    // why it is handed the view as an argument.
    g_scriptView = this;
    m_scheduledTimer.Start(kScheduledCueTimerMs);
    if (manager)
        manager->AddViewCallback(this);
    Activate(true);
    // Comes last, when the report, the hooks and the fire manager callback are all in place for
    // the first fill of the rows.
    RebuildRows();
    return true;
}

// The hooks look up m_report and the frame hooks at each call instead of keeping them. A frame
// hook set later is therefore still found, and a call after OnClose, when m_report is null, does
// nothing.
void CReportView::InstallCoreHooks()
{
    ReportViewHooks& hooks = m_core.Hooks();
    hooks.logoBlackBars = [](int commandId) {
        if (GetFrameHooks().logoBlackBars)
            GetFrameHooks().logoBlackBars(commandId);
    };
    hooks.stopAndClearOutput = [] {
        if (GetFrameHooks().stopAll)
            GetFrameHooks().stopAll();
    };
    // The request travels as an event to the report's window, and the binding below brings it back
    // to OnFireRequest.
    hooks.postFireRequest = [this](const CueFireRequest& request) { PostFireCueRequest(m_report, request); };
    hooks.restartLiveTimer = [this] { RestartLiveTimer(); };
    hooks.invalidate = [this] {
        if (m_report)
            m_report->RefreshRows();
    };
    hooks.clientHeight = [this] { return m_report ? m_report->GetBodyClientHeight() : 0; };
    m_report->Bind(EVT_FIRE_CUE_REQUEST, &CReportView::OnFireRequest, this);
    m_report->Bind(EVT_UPDATE_CUE_FROM_COPY, &CReportView::OnUpdateCueFromCopy, this);
}

void CReportView::InstallControlHandlers()
{
    CReportControl::Handlers& handlers = m_report->GetHandlers();
    // In the mouse-as-remote mode the buttons are next and previous, nothing else.
    handlers.mouseDown = [this](bool left) {
        // Returning false lets the control go on with its selection handling. Before that, an open
        // editor is committed and any edit waiting from an earlier click is dropped.
        if (!IsMouseRemoteMode()) {
            m_bEditPending = false;
            CommitInPlaceEdit();
            m_clickEditTimer.Stop();
            // Must be noted before the press changes the selection; otherwise the pressed row
            // would always look as if it had been selected, and the first click would already open
            // an editor.
            m_selectedBeforeClick = m_core.Rows().GetSelectedRowIndexes();
            return false;
        }
        left ? FireNextCue() : FireRelativeCue();
        return true;
    };
    // In the remote mode the release is taken as well, so no leftUp follows and the click that
    // fired a cue cannot also mark an edit or press a cell.
    handlers.mouseUp = [this](bool) { return IsMouseRemoteMode(); };
    handlers.leftUp = [this](const ReportHit& hit) { OnReportLeftUp(hit); };
    handlers.mouseMove = [this](const ReportHit& hit) { OnReportMouseMove(hit); };
    // The first click of the pair may have started the edit timer. It is stopped here, so a double
    // click does not open an editor as well.
    handlers.doubleClick = [this](const ReportHit& hit) {
        m_clickEditTimer.Stop();
        m_bEditPending = false;
        OnDoubleClick(hit);
    };
    handlers.click = [this](const ReportHit& hit) {
        RestartLiveTimer();
        // A press on a row that was selected before, in its title or notes zone, may
        // become an edit once the double-click time passed without a second press.
        const bool wasSelected = std::find(m_selectedBeforeClick.begin(), m_selectedBeforeClick.end(), hit.row) !=
                                 m_selectedBeforeClick.end();
        // Waits the system's double-click time, but at least 100 ms. GetMetric gives -1 where the
        // platform has no such value: 500 stays 500, while -1 becomes 100.
        if (wasSelected && (GetTitleEditRect(hit.row).Contains(hit.point) ||
                            GetNotesEditRect(hit.row).Contains(hit.point)))
            m_clickEditTimer.StartOnce(std::max(100, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)));
        m_redrawTimer.StartOnce(kRedrawTimerMs);
    };
    handlers.selectionChanged = [this] { RestartLiveTimer(); };
    handlers.expanderClick = [this](int rowIndex) {
        const CReportRow* row = m_core.GetRowAt(rowIndex);
        if (!row)
            return;
        // Taken before OnClick toggles the cue, so the tip belongs to the cell that was pressed.
        wxRect cell = m_report->GetCellRect(rowIndex, ColumnExpander);
        ReportCellActions actions;
        actions.toggleExpand = [this](CMainItem* cue) { m_core.ToggleExpand(cue); };
        // The tip says what the next click does.
        const wxString tip =
            CRecordItemIcon::OnClick(*row, ColumnExpander, wxPoint(), m_core.Columns().IsFullView(), actions);
        if (!tip.empty() && !cell.IsEmpty()) {
            // The tip window is placed in screen coordinates, while GetCellRect answers in those
            // of the body.
            cell.SetPosition(m_report->GetBody()->ClientToScreen(cell.GetPosition()));
            CReportTipWindow::Show(m_report->GetBody(), tip, cell);
        }
    };
    // A true result means the key is used up. Escape in the remote mode is taken even when no hook
    // is set to leave playback.
    handlers.key = [this](int keyCode, bool shift, bool) {
        if (keyCode == WXK_ESCAPE && IsMouseRemoteMode()) {
            if (GetFrameHooks().leavePlaybackMode)
                GetFrameHooks().leavePlaybackMode();
            return true;
        }
        // Zero means the key has no counterpart for the type-ahead; the handler then answers false
        // and leaves the key to the control.
        const int key = VirtualKeyFromToolkit(keyCode);
        return key != 0 && OnTypeAheadKey(key, shift);
    };
    handlers.isLive = [this](const CReportRow& row) { return IsRowLive(row); };
    // The editor sits over its row: the rows do not scroll under it.
    wxWindow* body = m_report->GetBody();
    // Skip passes the event on to the body's own scrolling. Without it the wheel has no effect,
    // and the scrollbar events below are held back in the same way.
    body->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        if (!IsInPlaceEditVisible())
            event.Skip();
    });
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        body->Bind(type, [this](wxScrollWinEvent& event) {
            if (!IsInPlaceEditVisible())
                event.Skip();
        });
    // The system can take the capture away. The flag must follow, or SetMouseCapture(true) would
    // believe the mouse is still held and not capture it again.
    body->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_mouseCaptured = false; });
    handlers.rightClick = [this](const ReportHit&) {
        // An earlier click in a notes zone may have left this set. Cleared, Rename from the menu
        // opens the title.
        m_bEditNotes = false;
        // The menu runs its own event loop until it closes, so it opens only after the mouse event
        // has been fully handled.
        CallAfter([this] { ShowContextMenu(); });
    };
    // An open editor keeps its place and height; its right edge follows the window's.
    body->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Called first, so the body's own size handling runs whether or not an editor is open.
        event.Skip();
        if (!IsInPlaceEditVisible())
            return;
        const wxRect rect = m_pActiveEdit->GetRect();
        // The width left of the body from the editor's left edge: an editor at x 200 in a body 800
        // wide becomes 600 wide. If nothing is left, the editor keeps its old size.
        const int width = m_report->GetBody()->GetClientSize().x - rect.x;
        if (width > 0) {
            m_pActiveEdit->SetSize(rect.x, rect.y, width, rect.height);
            m_pActiveEdit->Refresh();
        }
    });
    // Select All selects the text of an open editor, else every row.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSelectAll(); }, MapCommandId(kSelectAllCommand));
    // The command stays disabled while the report has no rows.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_core.Rows().GetRowCount() > 0); },
        MapCommandId(kSelectAllCommand));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRename(); }, MapCommandId(kRenameCommand));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanRename()); }, MapCommandId(kRenameCommand));
}

// Decides what a release means. In a title or notes zone it only marks the edit as pending; the
// timer started by the click handler opens the editor. In the play column it fires, and in the
// icon columns it runs the action of the cell.
void CReportView::OnReportLeftUp(const ReportHit& hit)
{
    const CReportRow* row = m_core.GetRowAt(hit.row);
    if (!row)
        return;
    m_report->GetBody()->Refresh(false);
    // The title zone is tested before the notes zone, and m_bEditNotes records which one was hit
    // for OnRename to read.
    if (GetTitleEditRect(hit.row).Contains(hit.point)) {
        m_bEditNotes = false;
        m_bEditPending = true;
    } else if (GetNotesEditRect(hit.row).Contains(hit.point)) {
        m_bEditNotes = true;
        m_bEditPending = true;
    } else if (hit.column == ColumnPlay && GetFrameOptions().EnableCueFire) {
        CItem* entry = row->GetItem();
        // A section and its end row have nothing to fire from this column, so the click ends
        // without effect.
        if (entry && entry->GetCueType() != CueTypeSection && entry->GetCueType() != CueTypeEndSection) {
            SyncOptions();
            m_core.OnFireCueMessage(CueFireRequest::ForEntry(entry));
        }
        return;
    }
    // Only these columns have a click action; the others end here with at most a pending edit.
    if (hit.column == ColumnExpander || hit.column == ColumnAdvance || hit.column == ColumnType ||
        hit.column == ColumnComponents) {
        ReportCellActions actions;
        actions.isLocked = [this] { return m_core.GetDocument() && m_core.GetDocument()->Locked; };
        actions.cuePropertiesEnabled = [] { return GetFrameOptions().EnableCueProperties; };
        actions.editCue = [this](CItem* entry, int component) {
            // Until the cue editor is there, the click says so instead of doing nothing.
            if (!m_editing.Hooks().showCueEditor && entry && entry->GetCueType() != CueTypeComment)
                ShowMessageBoxId(kCuePropertiesNotAvailableId, MB_OK | MB_ICONINFORMATION);
            else
                m_editing.EditCue(entry, component, 0);
        };
        // The expander was handled with the press.
        if (hit.column == ColumnExpander)
            return;
        // OnClick expects the point relative to the cell: a hit at (210, 45) in a cell starting at
        // (200, 40) is passed as (10, 5).
        const wxRect cell = m_report->GetCellRect(hit.row, hit.column);
        CRecordItemIcon::OnClick(*row, hit.column, hit.point - cell.GetTopLeft(), m_core.Columns().IsFullView(),
                                 actions);
    }
}

// Does two separate jobs: it pulls the keyboard focus to the rows when that option is on, and it
// shows or hides the tip for the cell under the mouse.
void CReportView::OnReportMouseMove(const ReportHit& hit)
{
    const CFrameOptions options = GetFrameOptions();
    CMainFrame* frame = Frame();
    wxWindow* body = m_report->GetBody();
    // Focus follows the mouse while the program is in front, unless the output covers
    // the control display.
    if (options.SetScriptFocus && frame && frame->IsActive() && options.DisplayMode != 1) {
        // An open editor counts as part of the report here. Taking its focus away would commit the
        // text as soon as the mouse moved.
        wxWindow* focus = wxWindow::FindFocus();
        if (focus != body && focus != m_report && (!m_pActiveEdit || focus != m_pActiveEdit)) {
            body->SetFocus();
            frame->Raise();
        }
    }
    const CReportRow* row = m_core.GetRowAt(hit.row);
    if (!row || hit.column < 0) {
        CReportTipWindow::Hide();
        return;
    }
    const wxRect cell = m_report->GetCellRect(hit.row, hit.column);
    const bool full = m_core.Columns().IsFullView();
    const wxPoint offset = hit.point - cell.GetTopLeft();
    const wxString tip = CRecordItemIcon::GetTipTextAt(*row, hit.column, offset, full);
    if (tip.empty()) {
        CReportTipWindow::Hide();
        return;
    }
    // The component cell holds several icons, so there the tip is placed by the icon under the
    // mouse instead of the whole cell.
    wxRect near = cell;
    if (hit.column == ColumnComponents)
        near = CRecordItemIcon::GetComponentIconRect(cell.GetTopLeft(), 4 + CRecordItemIcon::ComponentSlotAt(offset, full),
                                                     full);
    near.SetPosition(body->ClientToScreen(near.GetPosition()));
    CReportTipWindow::Show(body, tip, near);
}

// An open editor comes first, so the command acts on its text and leaves the row selection alone.
void CReportView::OnSelectAll()
{
    if (IsInPlaceEditVisible()) {
        m_pActiveEdit->SelectAll();
        return;
    }
    m_core.SelectAll();
    if (m_report)
        m_report->RefreshRows();
}

void CReportView::ShowContextMenu()
{
    if (!m_report || IsMouseRemoteMode())
        return;
    // PopupMenu does not take over the menu and returns only once it is closed, so the local owner
    // frees it at the right time.
    std::unique_ptr<wxMenu> menu(BuildScriptContextMenu(m_core.GetContextMenuId()));
    m_report->GetBody()->PopupMenu(menu.get());
}

// Only the first selected row counts, as OnRename edits that one. A locked script, an empty
// selection or an end-of-section row gives false.
bool CReportView::CanRename() const
{
    const CMainScriptDoc* doc = m_core.GetDocument();
    const std::vector<int> selected = m_core.Rows().GetSelectedRowIndexes();
    if (!doc || doc->Locked || selected.empty())
        return false;
    const CItem* entry = m_core.GetRowAt(selected.front())->GetItem();
    return entry && entry->GetCueType() != CueTypeEndSection;
}

// Reached from the menu command and from the click timer, so the conditions are checked again
// here. m_bEditNotes, left by the last click, picks the editor.
void CReportView::OnRename()
{
    if (!CanRename())
        return;
    const int row = m_core.Rows().GetSelectedRowIndexes().front();
    if (m_bEditNotes)
        BeginNotesEdit(row);
    else
        BeginTitleEdit(row);
}

// Drops both halves of a waiting click edit. With the flag cleared, no later timer opens an editor
// until another release lands in a title or notes zone.
void CReportView::CancelPendingClickEdit()
{
    m_clickEditTimer.Stop();
    m_bEditPending = false;
}

// Both steps are needed: the press on a selected row started the timer, and the release set
// m_bEditPending. After a double click, or without a release in a zone, nothing opens.
void CReportView::OnClickEditTimer()
{
    m_clickEditTimer.Stop();
    const CMainScriptDoc* doc = m_core.GetDocument();
    // A second click renames only with the option; the notes open on any second click.
    if (m_bEditPending && doc && !doc->Locked && (GetFrameOptions().EnableClickToEdit || m_bEditNotes))
        OnRename();
}

// Gives the editing object its ways back into the view, ties its command manager to the document
// and binds the editing commands. OnClose undoes the tie to the document.
void CReportView::InstallEditingCommands(CQuilletDoc& script)
{
    EditingHooks& hooks = m_editing.Hooks();
    // An edit changes rows, never the columns.
    hooks.rowsRebuilt = [this] {
        if (m_report)
            m_report->RefreshRows();
    };
    hooks.redraw = [this] {
        if (m_report)
            m_report->RefreshRows();
    };
    // Delayed until the running command has returned, so the edit begins on rows that are up to
    // date. The count of attempts starts at 0.
    hooks.startTitleEdit = [this](int rowIndex) { CallAfter([this, rowIndex] { StartTitleEdit(rowIndex, 0); }); };
    hooks.commitInPlaceEdit = [this] { CommitInPlaceEdit(); };
    // The core gets the same hook as the editing object, so both can have typed text stored before
    // they act.
    m_core.Hooks().commitInPlaceEdit = [this] { CommitInPlaceEdit(); };
    // Without a frame hook each insert command counts as available; with one, the hook decides.
    hooks.insertAvailable = [](int commandId) {
        return !GetFrameHooks().insertAvailable || GetFrameHooks().insertAvailable(commandId);
    };
    m_editing.GetCommandManager().AttachToDocument(script);
    // Undo and redo come to the view before the document manager's own handlers.
    for (int id : {32772, 32773, 32774, 32775, 32776, 32777, 32778, 32820, 32997, 33052, 33055, 33357, 33358, 33383,
                   33428, 40091, 33315, 33316, 32771, 32792, 57632, 33345, 40187, 40186, 57643, 57644}) {
        // MapCommandId turns the program's id into the one used for binding. The two handlers
        // reverse it with UnmapCommandId, so both must be used as a pair.
        Bind(wxEVT_MENU, &CReportView::OnEditingCommand, this, MapCommandId(id));
        Bind(wxEVT_UPDATE_UI, &CReportView::OnUpdateEditingCommand, this, MapCommandId(id));
    }
}

// The type-ahead object reaches its timer, the menu commands, the fire manager and the editors
// through these hooks. Fire manager, frame and report are looked up at each call, since they can
// be gone after a close.
void CReportView::InstallTypeAhead()
{
    TypeAheadHooks& hooks = m_typeAhead.Hooks();
    hooks.startTimer = [this] { m_typeAheadTimer.StartOnce(kTypeAheadTimerMs); };
    hooks.killTimer = [this] { m_typeAheadTimer.Stop(); };
    // Queued to the frame as a menu event, so the command takes the usual menu route and runs
    // after the key has been handled.
    hooks.postCommand = [this](int commandId) {
        if (CMainFrame* frame = Frame())
            wxQueueEvent(frame->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, MapCommandId(commandId)));
    };
    hooks.deleteSelected = [this] { m_editing.DeleteSelectedCues(); };
    // Leaving playback waits until the key event is finished; the inner function needs nothing of
    // the view.
    hooks.postLeavePlayback = [this] {
        CallAfter([] {
            if (GetFrameHooks().leavePlaybackMode)
                GetFrameHooks().leavePlaybackMode();
        });
    };
    hooks.logoBlackBars = [](int commandId) {
        if (GetFrameHooks().logoBlackBars)
            GetFrameHooks().logoBlackBars(commandId);
    };
    hooks.stopAll = [] {
        if (GetFrameHooks().stopAll)
            GetFrameHooks().stopAll();
    };
    hooks.playNext = [this] {
        if (CCueFireManager* manager = m_core.GetFireManager())
            manager->PlayNext();
    };
    hooks.playPrevious = [this] {
        if (CCueFireManager* manager = m_core.GetFireManager())
            manager->PlayPrevious();
    };
    hooks.restartLiveTimer = [this] { RestartLiveTimer(); };
    // Escape leaves the output on the control display (display mode 1) for single mode.
    hooks.displayMode = [] { return GetFrameOptions().DisplayMode; };
    hooks.setSingleDisplayMode = [this] {
        if (CMainFrame* frame = Frame())
            wxQueueEvent(frame->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, MapCommandId(kSingleScreenCommand)));
    };
    hooks.isEditorVisible = [this] { return IsInPlaceEditVisible(); };
    hooks.commitInPlaceEdit = [this] { CommitInPlaceEdit(); };
    hooks.updateWindow = [this] {
        if (m_report)
            m_report->RefreshRows();
    };
}

// Options are copied for each key, so a changed mode counts from the next key on. The result tells
// the control whether the key was taken.
bool CReportView::OnTypeAheadKey(int virtualKey, bool shift)
{
    SyncOptions();
    const CFrameOptions options = GetFrameOptions();
    TypeAheadOptions& o = m_typeAhead.Options();
    o.PlaybackMode = options.PlayBackMode;
    o.RemoteControlDevice = options.RemoteControlDevice;
    o.DurationApart = options.DurationApart;
    return m_typeAhead.OnTypeAheadKey(virtualKey, shift);
}

// ---------------------------------------------------------------- in-place editors

namespace {
// How often a title edit is tried again while its row is not laid out yet.
constexpr int kTitleEditRetries = 300;

wxFont ScriptFont(const CFrameOptions& options)
{
    // A point size below 1 makes no usable font, so a stored 0 becomes 1.
    wxFontInfo info(std::max(1, options.ScriptFontPoints));
    info.FaceName(options.ScriptFontFace).Bold(options.ScriptFontBold).Italic(options.ScriptFontItalic);
    info.Underlined(options.ScriptFontUnderline).Strikethrough(options.ScriptFontStrikeout);
    return wxFont(info);
}

// Reads a colour value with red in the lowest byte, then green, then blue: 0x00FF8000 gives red 0,
// green 128 and blue 255.
wxColour FromColorRef(uint32_t c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
} // namespace

void CReportView::CreateEditors()
{
    // Children of the control beside the rows' window, so they never take the rows'
    // keyboard focus while hidden.
    wxWindow* body = m_report;
    m_editTitle = new wxTextCtrl(body, kTitleEditorId, wxString(), wxPoint(-10, -10), wxSize(1, 1),
                                 wxTE_PROCESS_ENTER | wxBORDER_NONE);
    m_editNotes = new wxTextCtrl(body, kNotesEditorId, wxString(), wxPoint(-10, -10), wxSize(1, 1),
                                 wxTE_MULTILINE | wxVSCROLL | wxBORDER_NONE);
    // Both editors start hidden, as 1 by 1 windows outside the visible area; BeginTitleEdit and
    // BeginNotesEdit give them their place.
    for (wxTextCtrl* editor : {m_editTitle, m_editNotes}) {
        editor->Hide();
        // Losing the focus commits the text. The commit hides the editor and moves the focus
        // itself, so it must not run inside the focus event and is put off with CallAfter. Skip
        // lets the text control do its own focus handling.
        editor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            CallAfter([this] { CommitInPlaceEdit(); });
        });
    }
    // Enter and the loss of focus that follows can both ask for a commit. The second finds no
    // visible editor and returns.
    m_editTitle->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CallAfter([this] { CommitInPlaceEdit(); }); });
    // The title editor is one line: the keys that move between rows end the edit and
    // go on to the rows, as if pressed there.
    m_editTitle->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        // Keys that leave the switch by break are not skipped, so the text control never acts on
        // them; all others go on to it as usual.
        switch (event.GetKeyCode()) {
        case WXK_UP: case WXK_DOWN: case WXK_PAGEUP: case WXK_PAGEDOWN:
        case WXK_NUMPAD_UP: case WXK_NUMPAD_DOWN: case WXK_NUMPAD_PAGEUP: case WXK_NUMPAD_PAGEDOWN: break;
        default: event.Skip(); return;
        }
        // The rows know the keypad's keys by their plain names.
        const int key = event.GetKeyCode() == WXK_NUMPAD_UP         ? WXK_UP
                        : event.GetKeyCode() == WXK_NUMPAD_DOWN     ? WXK_DOWN
                        : event.GetKeyCode() == WXK_NUMPAD_PAGEUP   ? WXK_PAGEUP
                        : event.GetKeyCode() == WXK_NUMPAD_PAGEDOWN ? WXK_PAGEDOWN
                                                                    : event.GetKeyCode();
        const bool shift = event.ShiftDown();
        // The commit closes the editor, so it waits until the editor's own key event is over. Key
        // and shift state are copied, because the event is gone by then.
        CallAfter([this, key, shift] { PassTitleKeyToRows(key, shift); });
    });
}

// Runs after the key event, so the editor may have closed in the meantime; in that case the key is
// dropped.
void CReportView::PassTitleKeyToRows(int keyCode, bool shift)
{
    if (m_pActiveEdit != m_editTitle || !IsInPlaceEditVisible() || !m_report)
        return;
    // The rows move from the renamed row, wherever the focus was before the edit.
    const int32_t uid = m_editUid;
    // Both values are read before the commit, which resets them to -1.
    const int page = m_editPage;
    CommitInPlaceEdit();
    // Looked up again by number, because the commit may have changed the rows and the cue.
    const CMainItem* cue = m_core.GetCueAt(uid, true);
    // An edited page goes back to its own row if that still exists, otherwise to the row of the
    // cue. With neither, the focused row stays as it was.
    const CReportRow* pageRow = cue && page >= 0 ? m_core.FindRowOfCuePage(cue, page) : nullptr;
    const int index = pageRow ? pageRow->GetIndex() : cue ? m_core.GetRowIndexOfItem(cue) : -1;
    if (index >= 0)
        m_core.Rows().SetFocusedRow(index);
    wxWindow* body = m_report->GetBody();
    // A key event made by hand for the rows' window, so the normal key handling there moves the
    // focus and extends the selection with shift.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = keyCode;
    down.m_shiftDown = shift;
    down.SetEventObject(body);
    body->GetEventHandler()->ProcessEvent(down);
}

// Takes the font and colours from the options and derives the base row height, which the title and
// notes zones also depend on.
void CReportView::ApplyFont()
{
    if (!m_report)
        return;
    const CFrameOptions options = GetFrameOptions();
    const wxFont font = ScriptFont(options);
    CPaintManager& paint = m_report->GetPaintManager();
    wxClientDC dc(m_report->GetBody());
    dc.SetFont(font);
    wxCoord width = 0, height = 0, descent = 0, leading = 0;
    dc.GetTextExtent("Ag", &width, &height, &descent, &leading);
    // The measured height already includes the descent, so only the leading is added: 16 high with
    // a leading of 3 gives rows of 19.
    paint.SetBaseRowHeight(height + leading);
    paint.SetTextFont(font, FromColorRef(options.ScriptFontColor));
    paint.SetChorusHighlight(options.HighlightChorusNames, FromColorRef(options.HighlightChorusNamesColor));
    for (wxTextCtrl* editor : {m_editTitle, m_editNotes})
        if (editor) {
            // The editors lie over the painted text and therefore use the same font.
            editor->SetFont(font);
            editor->Refresh();
        }
    m_report->RefreshRows();
}

// Finds where editable text begins: after the components column if shown, else after the thumbnail
// column in full view, else after the type column. With right edges at 150, 230 and 310 for type,
// thumbnail and components, the answer is 308; without components it is 228 in full view and 148
// otherwise.
int CReportView::GetEditZoneLeft() const
{
    int right4 = 0, right5 = -1, right6 = -1;
    for (const auto& span : m_report->GetColumnSpans()) {
        const int right = span.left + span.width;
        if (span.position == ColumnType)
            right4 = right;
        else if (span.position == ColumnThumbnail)
            right5 = right;
        else if (span.position == ColumnComponents)
            right6 = right;
    }
    if (right6 >= 0)
        return right6 - 2;
    if (right5 >= 0 && const_cast<CReportViewCore&>(m_core).Columns().IsFullView())
        return right5 - 2;
    return right4 - 2;
}

// Left edge of the title or notes zone for the row's type. A negative result means the row has no
// such zone, and both rectangle methods turn it into an empty rectangle.
int CReportView::ZoneLeftOfType(int rowIndex, bool notes) const
{
    const CReportRow* row = m_core.GetRowAt(rowIndex);
    const CItem* entry = row ? row->GetItem() : nullptr;
    if (!entry || !m_report)
        return -1;
    int right4 = 0;
    for (const auto& span : m_report->GetColumnSpans())
        if (span.position == ColumnType)
            right4 = span.left + span.width;
    const int type = entry->GetCueType();
    switch (type) {
    case CueTypePageRow: return GetEditZoneLeft();
    case CueTypeText:
    case CueTypeBible:
    case CueTypeLyric:
    case CueTypePowerPoint:
    case CueTypePDF: {
        // A cue with several pages has its title right after the type column and no notes zone of
        // its own. A lyric with 3 pages gives right4 for the title and -1 for the notes; with one
        // page both begin at GetEditZoneLeft. A PDF never has a notes zone.
        const bool paged = static_cast<const CMainItem*>(entry)->GetPageCount() > 1;
        if (notes)
            return paged || type == CueTypePDF ? -1 : GetEditZoneLeft();
        return paged ? right4 : GetEditZoneLeft();
    }
    case CueTypeImage:
    case CueTypeVideo:
    case CueTypeAnimation:
    case CueTypeWeb: return GetEditZoneLeft();
    case CueTypeSound:
    case CueTypeScriptControl:
    case CueTypeSoundControl: return right4;
    case CueTypeComment:
    case CueTypeSection: return notes ? -1 : right4;
    default: return -1;
    }
}

// Covers the first text line of the row, from the zone's left edge to the end of the row. Empty
// when the type has no title zone, the row is not in sight or the zone begins past its right edge.
wxRect CReportView::GetTitleEditRect(int rowIndex) const
{
    const int left = ZoneLeftOfType(rowIndex, false);
    const wxRect row = left < 0 ? wxRect() : m_report->GetRowRect(rowIndex);
    if (row.IsEmpty() || left >= row.GetRight())
        return wxRect();
    const int line = std::min(row.height, m_report->GetPaintManager().GetBaseRowHeight());
    // GetRight is the last pixel inside the row, hence the +1: a row from 0 to 599 with the zone
    // at 148 gives a width of 452.
    return wxRect(left, row.y, row.GetRight() + 1 - left, line);
}

// Covers what is left of the row under its first line. For a row at y 40, 48 high, with a base
// height of 19, the title takes 40 to 58 and the notes start at 59 and are 29 high.
wxRect CReportView::GetNotesEditRect(int rowIndex) const
{
    const int left = ZoneLeftOfType(rowIndex, true);
    const wxRect row = left < 0 ? wxRect() : m_report->GetRowRect(rowIndex);
    if (row.IsEmpty() || left >= row.GetRight())
        return wxRect();
    const int top = row.y + m_report->GetPaintManager().GetBaseRowHeight();
    // A row of a single line has no space for notes: at y 40 with height 19 the notes would start
    // at 59, below the last pixel 58.
    if (top > row.GetBottom())
        return wxRect();
    return wxRect(left, top, row.GetRight() + 1 - left, row.GetBottom() + 1 - top);
}

// The document is checked at each attempt, since the script can be locked or closed between two of
// them.
void CReportView::StartTitleEdit(int rowIndex, int attempt)
{
    if (!m_report)
        return;
    const CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || doc->Locked)
        return;
    // Attempts count from 0 and the last one is number 300. A row that never gets a zone, such as
    // one out of sight, therefore ends the retries instead of repeating them forever.
    if (BeginTitleEdit(rowIndex) || attempt >= kTitleEditRetries)
        return;
    // A row just inserted may not be laid out yet: draw now and try again.
    m_report->GetBody()->Refresh();
    m_report->GetBody()->Update();
    CallAfter([this, rowIndex, attempt] { StartTitleEdit(rowIndex, attempt + 1); });
}

// Places the title editor over the row and makes it the active one. Returns false, with nothing
// changed, when the row has no title zone at the moment; StartTitleEdit uses that answer to try
// again.
bool CReportView::BeginTitleEdit(int rowIndex)
{
    const CReportRow* row = m_core.GetRowAt(rowIndex);
    CItem* entry = row ? row->GetItem() : nullptr;
    if (!entry || entry->GetCueType() == CueTypeEndSection || !m_editTitle)
        return false;
    wxRect zone = GetTitleEditRect(rowIndex);
    if (zone.IsEmpty())
        return false;
    if (m_pActiveEdit)
        CommitInPlaceEdit();
    zone.y += 1;
    const bool pageRow = entry->GetCueType() == CueTypePageRow;
    if (pageRow) {
        // Past the page picture.
        zone.x += 21;
        // Narrowed by as much as the left edge moved, so the right edge stays: x 148 and width 452
        // become 169 and 431, both ending at 600.
        zone.width -= 21;
    }
    const CMainItem* cue = row->GetRecord()->GetCue();
    // The target is kept as number and page instead of a pointer, as rows can be rebuilt while the
    // editor is open. A page of -1 means the cue itself is edited.
    m_editUid = cue ? cue->UniqueNumber : -1;
    m_editPage = pageRow ? row->GetRecord()->GetPage() : -1;
    m_pActiveEdit = m_editTitle;
    m_editOriginal = row->GetRecord()->m_strName;
    // ChangeValue sends no text event, and DiscardEdits clears the modified mark, so IsModified
    // later reports only what the user typed.
    m_editTitle->ChangeValue(m_editOriginal);
    m_editTitle->DiscardEdits();
    // The zone is in body coordinates, but the editor is a child of the report, so the body's
    // position is added: with the body at y 24, a zone at y 41 puts the editor at y 65.
    m_editTitle->SetSize(wxRect(zone.GetPosition() + m_report->GetBody()->GetPosition(), zone.GetSize()));
    m_editTitle->Raise();
    m_editTitle->SelectAll();
    m_editTitle->ShowPosition(m_editTitle->GetLastPosition());
    m_editTitle->Show();
    m_editTitle->SetFocus();
    m_bEditPending = false;
    return true;
}

// Opens only while a click edit is pending, a condition the title editor does not have. The flag
// is used up here, so each edit of the notes needs a new click.
bool CReportView::BeginNotesEdit(int rowIndex)
{
    const CReportRow* row = m_core.GetRowAt(rowIndex);
    if (!row || !m_bEditPending || !row->GetItem() || !m_editNotes)
        return false;
    wxRect zone = GetNotesEditRect(rowIndex);
    if (zone.IsEmpty())
        return false;
    if (m_pActiveEdit)
        CommitInPlaceEdit();
    zone.y += 1;
    // Together with the step down by one pixel this keeps the editor inside its row: a zone at y
    // 59, 29 high, becomes y 60 and 23 high.
    zone.height -= 6;
    const CMainItem* cue = row->GetRecord()->GetCue();
    m_editUid = cue ? cue->UniqueNumber : -1;
    m_editPage = row->GetItem()->GetCueType() == CueTypePageRow ? row->GetRecord()->GetPage() : -1;
    m_pActiveEdit = m_editNotes;
    m_editNotes->Hide();
    m_editNotes->SetSize(wxRect(zone.GetPosition() + m_report->GetBody()->GetPosition(), zone.GetSize()));
    m_editNotes->Raise();
    // The toolkit's editor keeps line feeds as they are.
    m_editOriginal = row->GetRecord()->GetNote();
    m_editNotes->ChangeValue(m_editOriginal);
    m_editNotes->DiscardEdits();
    m_editNotes->SetFocus();
    m_editNotes->Show();
    m_editNotes->SetFocus();
    m_bEditPending = false;
    return true;
}

bool CReportView::IsInPlaceEditVisible() const
{
    return m_pActiveEdit && m_pActiveEdit->IsShown();
}

wxWindow* CReportView::GetInPlaceEditor() const
{
    return IsInPlaceEditVisible() ? m_pActiveEdit : nullptr;
}

// Closes the editor and drops its text; the commit uses it too, after reading what it needs.
void CReportView::CancelInPlaceEdit()
{
    if (!m_pActiveEdit)
        return;
    wxTextCtrl* editor = m_pActiveEdit;
    // Cleared before Hide, because hiding takes the focus away and asks for a commit. That commit
    // then finds no active editor, and the text is not stored after all.
    m_pActiveEdit = nullptr;
    m_editUid = -1;
    m_editPage = -1;
    editor->Hide();
    editor->Move(-10, -10);
    if (m_report) {
        // Hands the keyboard back to the rows, which would otherwise get no keys after an edit.
        m_report->GetBody()->SetFocus();
        m_report->GetBody()->Refresh(false);
    }
}

// Reads the text and its target, closes the editor and only then changes the script. A commit
// asked for again through a hook during the change therefore finds no open editor and returns at
// once.
void CReportView::CommitInPlaceEdit()
{
    if (!IsInPlaceEditVisible())
        return;
    const bool notes = m_pActiveEdit == m_editNotes;
    const wxString text = m_pActiveEdit->GetValue();
    // Only the user's typing counts: an untouched editor records no undo step.
    const bool modified = m_pActiveEdit->IsModified();
    const int32_t uid = m_editUid;
    const int page = m_editPage;
    CancelInPlaceEdit();
    if (!modified)
        return;
    // The cue may have been deleted while the editor was open; the typed text is then dropped.
    CMainItem* cue = m_core.GetCueAt(uid, true);
    if (!cue)
        return;
    CItem* entry = cue;
    if (page >= 0) {
        CReportRow* row = m_core.FindRowOfCuePage(cue, page);
        // Null when the page's row is gone or is no longer a page row. Falling back to the cue
        // would put the text of a page into the cue's own title.
        entry = row && row->GetItem() && row->GetItem()->GetCueType() == CueTypePageRow ? row->GetItem() : nullptr;
    }
    // The callback passes a changed song on to the song library if the frame has set a hook for
    // it.
    CommitInPlaceText(m_editing, InPlaceEditTarget{entry, notes}, text, [](CLyricItem& song) {
        if (GetFrameHooks().updateSongLibraryRecord)
            GetFrameHooks().updateSongLibraryRecord(song);
    });
}

void CReportView::OnEditingCommand(wxCommandEvent& event)
{
    SyncOptions();
    const int command = UnmapCommandId(event.GetId());
    // These two commands run under a busy cursor, which lasts until the object leaves this block;
    // otherwise they are run like the rest.
    if (command == 57643 || command == 57644) {
        wxBusyCursor wait;
        m_editing.RunCommand(command);
        return;
    }
    m_editing.RunCommand(command);
}

// A command the editing object gives no answer for is shown as disabled. The check mark is set
// only on items that can carry one.
void CReportView::OnUpdateEditingCommand(wxUpdateUIEvent& event)
{
    bool checked = false;
    const std::optional<bool> enabled = m_editing.IsCommandEnabled(UnmapCommandId(event.GetId()), &checked);
    event.Enable(enabled.value_or(false));
    if (event.IsCheckable())
        event.Check(checked);
}

bool CReportView::IsRowLive(const CReportRow& row) const
{
    const CItem* entry = row.GetItem();
    if (!entry)
        return false;
    // A page row is live when its parent is live and shows just this page: with the parent on page
    // 2, only the row whose Index is 2 gets the mark.
    if (entry->GetCueType() == CueTypePageRow) {
        const auto* page = static_cast<const CPageItem*>(entry);
        return page->Parent && ItemIsLive(page->Parent) && page->Parent->GetCurrentPage(false) == page->Index;
    }
    // Rows with a negative cue type are never live, whatever their item holds.
    if (entry->GetCueType() < 0 || !ItemIsLive(entry))
        return false;
    // An expanded cue or section shows the live mark on its page or child row.
    return !(row.HasChildren() && row.IsExpanded());
}

// A saved script leaves the rows alone and returns early. A started script clears the old state
// and goes on to the full rebuild, as does any other hint, including none.
void CReportView::OnUpdate(wxView*, wxObject* hint)
{
    if (auto* saved = dynamic_cast<CScriptSavedHint*>(hint)) {
        // A saved script starts a new undo history; the remote clients see its name.
        m_editing.GetCommandManager().Clear();
        TheRemoteScript().UpdateRemoteScriptName(false, saved->path);
        return;
    }
    if (dynamic_cast<CScriptStartedHint*>(hint)) {
        // Nothing of the old script stays for the remote clients; the rebuild below
        // writes the new one.
        m_editing.GetCommandManager().Clear();
        TheRemoteScript().UpdateRemoteScriptName(true, wxString());
        RestartLiveTimer();
    }
    ApplyFont();
    RebuildRows();
}

// Options come first because they steer the columns, then the row table is filled, and only then
// does the control take over columns and rows. After a close it does nothing.
void CReportView::RebuildRows()
{
    if (!m_report)
        return;
    SyncOptions();
    m_core.RebuildRows();
    m_report->RefreshColumns();
    m_report->RefreshRows();
}

// If the base class refuses to close, nothing has been touched. After that the order matters: rows
// and editors are let go first, and m_report is set to null only when nothing here needs it any
// more.
bool CReportView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    // The document may have deleted its cues already: no row may point at them when the
    // window repaints on its way out.
    m_core.Rows().ResetContent();
    // The editors go with the report's window.
    m_pActiveEdit = nullptr;
    m_editTitle = m_editNotes = nullptr;
    m_editing.GetCommandManager().DetachFromDocument();
    m_editing.GetCommandManager().Clear();
    // The handlers capture this view. With deleteWindow false the window is not destroyed here, so
    // it must not be able to call a view that has closed.
    if (m_report)
        m_report->GetHandlers() = CReportControl::Handlers{};
    // All five timers stop here; a tick after this point would work on a view without rows or
    // report.
    m_scheduledTimer.Stop();
    m_liveTimer.Stop();
    m_typeAheadTimer.Stop();
    m_clickEditTimer.Stop();
    m_redrawTimer.Stop();
    if (CCueFireManager* manager = m_core.GetFireManager())
        manager->RemoveViewCallback(this);
    // Tells the destructor that the callback has already been removed.
    m_core.SetFireManager(nullptr);
    // Must come while m_report is still set, since SetMouseCapture does nothing without it and the
    // mouse would stay taken.
    if (m_mouseCaptured)
        SetMouseCapture(false);
    if (CMainFrame* frame = Frame()) {
        frame->SetViewModeSource(nullptr);
        // The frame may already show the report of another view, which must stay in place.
        if (frame->GetScriptViewWindow() == m_report)
            frame->SetScriptViewWindow(nullptr);
    }
    if (m_report) {
        if (deleteWindow)
            m_report->Destroy();
        m_report = nullptr;
    }
    if (g_scriptView == this)
        g_scriptView = nullptr;
    Activate(false);
    return true;
}

// Empties the row table so that no row still points at a cue when the document lets its cues go.
void CReportView::OnClosingDocument()
{
    m_core.Rows().ResetContent();
}

// Shows the script's title in the frame. A script that has no file name yet sends no new name to
// the remote clients.
void CReportView::OnChangeFilename()
{
    auto* script = dynamic_cast<CQuilletDoc*>(GetDocument());
    if (!script)
        return;
    if (CMainFrame* frame = Frame())
        frame->ShowScriptTitle(script->GetTitle());
    // A save under a new name renames the script for the remote clients at once.
    if (!script->GetFilename().empty())
        TheRemoteScript().UpdateRemoteScriptName(false, script->GetFilename());
}

// ---------------------------------------------------------------- firing

void CReportView::FireNextCue()
{
    m_core.FireNextCue();
}

void CReportView::FireRelativeCue()
{
    m_core.FireRelativeCue();
}

bool CReportView::CanPlaySelected()
{
    return m_core.CanPlaySelected();
}

void CReportView::OnPlaySelected()
{
    m_core.OnPlaySelected();
}

// Ignored in the remote mode, where the presses already fire cues. The second argument of FireItem
// is set only here, on the double-click path.
void CReportView::OnDoubleClick(const ReportHit& hit)
{
    SyncOptions();
    if (IsMouseRemoteMode() || hit.row < 0)
        return;
    // The core reads the column by its place on screen: the expander, play, advance and
    // component columns do not fire.
    if (CItem* entry = m_core.GetDoubleClickEntry(hit.row, hit.column))
        m_core.FireItem(entry, true);
}

void CReportView::OnFireRequest(wxThreadEvent& event)
{
    SyncOptions();
    m_core.OnFireCueMessage(event.GetPayload<CueFireRequest>());
}

void CReportView::OnUpdateCueFromCopy(wxThreadEvent& event)
{
    // Posted and directly sent events both arrive here. The local payload shares the copy and
    // keeps it alive while it is cloned.
    const auto payload = event.GetPayload<UpdateCueFromCopyPayload>();
    if (!payload.copy)
        return;
    // The copy stays the event's: the cue takes a clone of it.
    m_editing.UpdateCueFromCopyMessage(payload.uniqueNumber, CloneItem(*payload.copy));
}

// The core takes in the fired cue first, so the redraw that follows already shows the new state.
void CReportView::OnCueFired(CMainItem* item, int32_t page)
{
    SyncOptions();
    m_core.OnCueFired(item, page);
    if (m_report)
        m_report->RefreshRows();
}

// Needs both the option and the matching playback mode; the option alone leaves the mouse working
// as usual.
bool CReportView::IsMouseRemoteMode()
{
    const CFrameOptions options = GetFrameOptions();
    return options.UseMouseAsRemote && options.PlayBackMode == 5;
}

// Takes the mouse for remote use or gives it back, hiding or restoring the cursor with it. Does
// nothing when the option is off or the report is gone.
void CReportView::SetMouseCapture(bool capture)
{
    if (!m_report || !GetFrameOptions().UseMouseAsRemote)
        return;
    wxWindow* body = m_report->GetBody();
    // The flag prevents a second capture: the toolkit stacks captures, and a single release would
    // then not free the mouse.
    if (capture && !m_mouseCaptured) {
        body->CaptureMouse();
        body->SetFocus();
        body->SetCursor(wxCursor(wxCURSOR_BLANK));
        m_mouseCaptured = true;
    } else if (!capture) {
        // Releasing a mouse the window does not hold is an error in the toolkit, and the system
        // may have taken the capture back already. The cursor is restored in either case.
        if (body->HasCapture())
            body->ReleaseMouse();
        body->SetCursor(wxNullCursor);
        m_mouseCaptured = false;
    }
    // Escape must reach the program while the mouse is taken, even from outside.
    if (GetFrameHooks().enableEscapeHotKey)
        GetFrameHooks().enableEscapeHotKey(capture, 4);
}

// ---------------------------------------------------------------- live cue and previews

void CReportView::RestartLiveTimer()
{
    // Starting over at each call gathers quick changes of the selection into one: the previews are
    // refreshed once, kLiveTimerMs after the last call.
    m_liveTimer.Stop();
    m_liveTimer.StartOnce(kLiveTimerMs);
}

// The scheduled-cue timer is the only repeating one; the others are started once and wait for the
// next event that needs them.
void CReportView::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == kScheduledCueTimerId) {
        m_core.CheckScheduledCues();
        return;
    }
    if (event.GetId() == kClickEditTimerId) {
        OnClickEditTimer();
        return;
    }
    if (event.GetId() == kRedrawTimerId) {
        if (m_report)
            m_report->GetBody()->Refresh(false);
        return;
    }
    if (event.GetId() == kTypeAheadTimerId) {
        m_typeAhead.GoToTypedNumber();
        return;
    }
    if (event.GetId() == kLiveTimerId) {
        m_liveTimer.Stop();
        // The view's window is the owner: the previews that show the script tell it.
        CPreviewSourceKey key;
        key.Set(2, 6, kScriptViewSourceId, m_report ? m_report->GetId() : 0);
        if (GetFrameHooks().refreshPreviewEngines)
            GetFrameHooks().refreshPreviewEngines(key);
        // The play box follows: a video selected plays in the Preview box until it goes
        // live.
        if (m_core.Hooks().playBoxFollowsSelection)
            m_core.Hooks().playBoxFollowsSelection(GetCurrentItem());
    }
}

// For callers that need only the cue; the page found with it is dropped. GetNextItem works the
// same way.
CMainItem* CReportView::GetCurrentItem()
{
    int page = 0;
    return GetPreviewItem(false, page);
}

CMainItem* CReportView::GetNextItem()
{
    int page = 0;
    return GetPreviewItem(true, page);
}

// Returns the current or the next cue and hands its page back through the argument.
CMainItem* CReportView::GetPreviewItem(bool next, int& page)
{
    // The next cue depends on the playback mode.
    SyncOptions();
    return next ? m_core.GetNextItem(&page) : m_core.GetCurrentItem(&page);
}

void CReportView::ShowThumbnailColumn()
{
    m_core.ShowThumbnailColumn();
    // The frame must learn of the change too: SyncOptions copies its FullViewMode back into the
    // core, and an old value there would undo the switch at the next sync.
    if (GetFrameHooks().setFullViewMode)
        GetFrameHooks().setFullViewMode(true);
    if (m_report) {
        m_report->RefreshColumns();
        m_report->RefreshRows();
    }
}

// The reverse of ShowThumbnailColumn in the same order: core, frame option, headers and then rows,
// whose cells follow the new columns.
void CReportView::HideThumbnailColumn()
{
    m_core.HideThumbnailColumn();
    if (GetFrameHooks().setFullViewMode)
        GetFrameHooks().setFullViewMode(false);
    if (m_report) {
        m_report->RefreshColumns();
        m_report->RefreshRows();
    }
}
