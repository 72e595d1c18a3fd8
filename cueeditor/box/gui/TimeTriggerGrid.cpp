/*
 * Shows a cue's page times as a grid inside the properties box and carries out the box's trigger
 * commands. The points live in the set inside the box's edited copy: the grid is refilled from
 * that set after a change and holds no data of its own. A cell edit travels from the grid's event
 * through a deferred call into the set, then marks the box modified and refills the rows. A
 * separate trigger window keeps its own timeline, which reaches the same set when it is saved or
 * closed with its data kept. Recording and conversion need the box's pending edits applied first,
 * so both stop when that fails.
 */
#include "cueeditor/box/gui/TimeTriggerGrid.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/GridCellTime.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/EditContext.h"
#include "firing/CueFireManager.h"
#include "firing/TimeTriggerManager.h"
#include "firing/TimeTriggerTimeline.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/TimeTriggerEditor.h"
#include "model/Item.h"
#include "model/ScriptDoc.h"
#include "model/TimeTriggerSet.h"
#include "platform/MessageBox.h"

#include <wx/grid.h>
#include <wx/menu.h>

#include <iterator>

namespace {

constexpr unsigned kAt = 60339;
constexpr unsigned kDuration = 60340;
constexpr unsigned kAction = 211;
constexpr unsigned kAskClear = 50004;
constexpr unsigned kAskSaveAndRecord = 50003;
constexpr unsigned kAskConvert = 49994;
// Menu 1019, below the fire button: its entries reach the box, which does nothing with
// them. Their labels: "Fire &First" to "Fire &Last".
constexpr int kFireFirst = 40097, kFireLast = 40100;
// First of a run of label ids that goes in step with the menu ids: entry 40099 is two after
// kFireFirst, so its label is 66103.
constexpr unsigned kFireLabels = 66101;

// The pointer leads into the copy itself, so it is good for as long as that copy is; callers fetch
// it afresh instead of storing it. Null when the box has no copy.
TimeTriggerSet* SetOf(CueEditContext& context)
{
    return context.copy ? &context.copy->LoopCommand.TBMTrigger : nullptr;
}

// Null when the script has no recorder; callers then leave the Action text empty or skip the
// conversion.
CTimeTriggerManager* ScriptTriggerManager()
{
    CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder();
    return recorder ? recorder->GetManager() : nullptr;
}

// The runner of the script the cue belongs to: the window finds the pages that follow
// through it.
CCueFireManager* ScriptFireManager()
{
    CReportView* view = CReportView::GetScriptView();
    return view ? view->Core().GetFireManager() : nullptr;
}

} // namespace

CTimeTriggerGrid::CTimeTriggerGrid(CCuePropertiesDialog2& box, CueEditContext& context, wxWindow* area)
    : m_box(box), m_context(context), m_area(area)
{
    // The box keeps these handlers after this object is gone. Each one holds its own reference to
    // the shared flag and tests it before touching any member, so a late event is passed on or
    // dropped instead of reaching a dead object.
    auto alive = m_alive;
    auto command = [this, alive](wxCommandEvent& event) {
        if (*alive)
            OnCommand(event);
        else
            event.Skip();
    };
    // Bound over the whole id range; ids in it that OnCommand does not handle are skipped there,
    // so other handlers still get them.
    m_box.Bind(wxEVT_BUTTON, command, kTriggerClear, kTriggerWindow);
    m_box.Bind(wxEVT_MENU, command, kTriggerClear, kTriggerWindow);
    // The fire menu's items do nothing; they carry the toolkit's ids (a menu item takes no
    // id from 32767 on).
    m_box.Bind(wxEVT_MENU, [](wxCommandEvent&) {}, MapCommandId(kFireFirst), MapCommandId(kFireLast));
    m_box.Bind(wxEVT_UPDATE_UI, [this, alive](wxUpdateUIEvent& event) {
        if (*alive)
            OnUpdate(event);
        else
            event.Skip();
    }, kTriggerClear, kTriggerWindow);
    // The window's edits make the box's edits: Apply takes them.
    m_box.Bind(EVT_TIME_TRIGGER_NOTIFY, [this, alive](wxCommandEvent& event) {
        auto* window = dynamic_cast<CTBMTrigger*>(event.GetEventObject());
        // A window may still show another cue, or the box may have lost its copy; its notices must
        // not mark this box as edited.
        if (!*alive || !window || window->GetCue() != m_context.copy || !m_context.copy)
            return;
        if (event.GetInt() == 0 && window->IsModified())
            m_box.SetModified(true, true);
        // A window the user closes leaves its edits with the box, as Save would.
        if (event.GetInt() == 2 && window->IsModified())
            TakeWindowTimeline(*window);
    });
    // A cell left open while the user was in another window is taken when the box comes back.
    m_box.Bind(wxEVT_ACTIVATE, [this, alive](wxActivateEvent& event) {
        // Skipped first so that the toolkit's own activation handling still runs.
        event.Skip();
        if (*alive && event.GetActive() && m_grid && m_grid->IsCellEditControlEnabled())
            m_grid->DisableCellEditControl();
    });
}

CTimeTriggerGrid::~CTimeTriggerGrid()
{
    *m_alive = false;
    // The recorder holds a pointer to this object while recording. It is released if this object
    // is still the owner; an owner set since then is left in place.
    if (m_recording)
        if (CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder(); recorder && recorder->GetOwner() == this)
            recorder->SetOwner(nullptr, nullptr, -1);
}

// The grid belongs to a single media cue on the command page whose control type is the time
// trigger; with several cues selected there is no one set to show.
bool CTimeTriggerGrid::Applies() const
{
    const CMainItem* copy = m_context.copy;
    return copy && copy->IsMediaItem() && m_context.page == PageCommand && !m_context.multiple &&
           copy->LoopCommand.ControlType == ControlTimeTrigger;
}

bool CTimeTriggerGrid::IsShown() const
{
    return m_grid && m_grid->IsShown();
}

void CTimeTriggerGrid::Create()
{
    // Made on first need and then reused, so Refresh may call this each time.
    if (m_grid)
        return;
    const wxRect rect = m_area ? m_area->GetRect() : wxRect(0, 0, 300, 300);
    // The box is the parent and destroys the grid, which can therefore outlive this object; its
    // handler below tests the shared flag for that reason.
    m_grid = new wxGrid(&m_box, kTimeGridId, rect.GetPosition(), rect.GetSize(), wxBORDER_THEME | wxTAB_TRAVERSAL);
    m_grid->CreateGrid(0, 3);
    m_grid->HideRowLabels();
    m_grid->SetColLabelValue(0, LoadResString(kAt));
    m_grid->SetColLabelValue(1, LoadResString(kDuration));
    m_grid->SetColLabelValue(2, LoadResString(kAction));
    m_grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    m_grid->DisableDragRowSize();
    auto alive = m_alive;
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this, alive](wxGridEvent& event) {
        // Changes reported while Fill writes the cells are not user edits and must not go back
        // into the set.
        if (!*alive || m_filling)
            return;
        long value = 0;
        m_grid->GetCellValue(event.GetRow(), event.GetCol()).ToLong(&value);
        // The grid's rows count from 0, the edit's from 1 (row 0 is the header).
        const int row = event.GetRow() + 1, column = event.GetCol();
        // Deferred because a successful edit refills the grid, deleting the rows while the grid
        // would still be inside its own event. Row, column and value are copied now, as the cell
        // may be gone by then.
        m_grid->CallAfter([this, alive, row, column, value] {
            if (*alive)
                EditCell(row, column, static_cast<int>(value));
        });
    });
}

void CTimeTriggerGrid::Refresh()
{
    if (!Applies()) {
        if (m_grid) {
            // Closing the editor before hiding lets a half-typed value be taken and leaves no
            // editor open on a hidden grid.
            if (m_grid->IsCellEditControlEnabled())
                m_grid->DisableCellEditControl();
            m_grid->Hide();
        }
        return;
    }
    Create();
    Fill();
    m_grid->Show();
    m_grid->Raise();
}

// Rebuilds all rows from the set, so row n of the grid is point n of the set. EditCell depends on
// that match.
void CTimeTriggerGrid::Fill()
{
    TimeTriggerSet* set = SetOf(m_context);
    if (!m_grid || !set)
        return;
    m_filling = true;
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    // One duration per point, in the same order, which is why the row number indexes it below.
    const std::vector<int32_t> durations = TimeTriggerDurations(*set);
    CTimeTriggerManager* manager = ScriptTriggerManager();
    int row = 0;
    for (const CTimeTriggerItemInfo& point : set->GetPoints()) {
        m_grid->AppendRows(1);
        // The grid takes ownership of renderers and editors, so each cell gets new ones and
        // nothing here frees them.
        m_grid->SetCellRenderer(row, 0, new CGridCellTimeRenderer);
        m_grid->SetCellEditor(row, 0, new CGridCellTimeEditor);
        m_grid->SetCellValue(row, 0, wxString::Format("%d", point.StartTime));
        const int32_t duration = durations[static_cast<size_t>(row)];
        // A negative duration means the point has none to show: the cell stays blank and cannot be
        // edited.
        if (duration >= 0) {
            m_grid->SetCellRenderer(row, 1, new CGridCellTimeRenderer);
            m_grid->SetCellEditor(row, 1, new CGridCellTimeEditor);
            m_grid->SetCellValue(row, 1, wxString::Format("%d", duration));
        } else {
            m_grid->SetReadOnly(row, 1);
        }
        m_grid->SetCellValue(row, 2, manager ? manager->GetCommandText(point.Command, point.Page) : wxString());
        m_grid->SetReadOnly(row, 2);
        ++row;
    }
    // Columns 0 and 1 as wide as "00 : 00 : 00", the Action column the rest.
    const int time = m_grid->GetTextExtent("00 : 00 : 00").x + ScaleByDpi(12);
    m_grid->SetColSize(0, time);
    m_grid->SetColSize(1, time);
    // Never narrower than a time column. With time columns of 100, a client width of 500 leaves
    // 300 for the action, while 250 would leave 50 and so gives 100.
    m_grid->SetColSize(2, std::max(m_grid->GetClientSize().x - 2 * time, time));
    m_filling = false;
}

// Called after the set has changed; the refill also brings up to date the durations that depend on
// neighbouring points.
void CTimeTriggerGrid::MarkModified()
{
    m_box.SetModified(true, true);
    Fill();
}

// The row counts from 1 here. An edit that the rules refuse leaves the box's modified state as it
// was.
void CTimeTriggerGrid::EditCell(int row, int column, int value)
{
    TimeTriggerSet* set = SetOf(m_context);
    if (!set || !EditTimeTriggerCell(*set, row, column, value))
        return;
    MarkModified();
}

void CTimeTriggerGrid::Clear()
{
    TimeTriggerSet* set = SetOf(m_context);
    if (!set)
        return;
    // Any answer but Yes, closing the question included, keeps the points.
    if (ShowWindowMessageBox(&m_box, LoadResString(kAskClear), wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    set->Clear();
    MarkModified();
}

// Hands the copy's set to the recorder and hides the box; OnRecordingEnded brings it back.
void CTimeTriggerGrid::Record()
{
    TimeTriggerSet* set = SetOf(m_context);
    if (!set || !m_context.copy->IsMediaItem())
        return;
    if (m_box.IsModified()) {
        if (ShowWindowMessageBox(&m_box, LoadResString(kAskSaveAndRecord), wxString(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return;
        if (!m_box.Apply(true))
            return;
        // Applying may change the copy the earlier pointer led into, so the set is looked up again
        // before the recorder gets it.
        set = SetOf(m_context);
        if (!set)
            return;
    }
    const int32_t cue = m_context.copy->UniqueNumber;
    if (CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder()) {
        // The owner and its set go in before recording starts, so the recorder has its target from
        // the first page on.
        recorder->SetOwner(this, set, cue);
        recorder->StartRecording(cue);
    }
    // The operator fires the pages in the script; the box comes back when it ends.
    m_recording = true;
    m_box.Hide();
}

// Counterpart of Record: the rows are refilled before the box is shown, so it reappears with the
// set's present points.
void CTimeTriggerGrid::OnRecordingEnded()
{
    m_recording = false;
    m_box.SetModified(true, false);
    Fill();
    m_box.Show();
}

void CTimeTriggerGrid::Convert()
{
    CMainItem* copy = m_context.copy;
    if (!copy || !copy->IsMediaItem())
        return;
    if (ShowWindowMessageBox(&m_box, LoadResString(kAskConvert), wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Kept before applying, since the script's own item is found by this number afterwards and the
    // copy is not relied on again.
    const int32_t number = copy->UniqueNumber;
    if (!m_box.Apply(true))
        return;
    CReportView* view = CReportView::GetScriptView();
    CMainScriptDoc* doc = view ? view->Core().GetDocument() : nullptr;
    CTimeTriggerManager* manager = ScriptTriggerManager();
    if (!view || !doc)
        return;
    // The conversion works on the item in the document, not on the box's copy. The script's rows
    // are then rebuilt and the box closes, because its copy no longer matches the cue.
    if (CMainItem* opened = doc->FindItem(number, true); opened && manager)
        manager->ConvertToAdvances(opened);
    view->RebuildRows();
    m_box.CloseBox(true);
}

// Returns null when the cue is not a media cue or no window can be had; otherwise the window is
// shown and brought to the front.
CTBMTrigger* CTimeTriggerGrid::OpenWindow()
{
    CMainItem* copy = m_context.copy;
    if (!copy || !copy->IsMediaItem())
        return nullptr;
    CTBMTrigger* window = FindTimeTriggerWindow(&m_box);
    // The window already on the copy keeps its unsaved rows.
    if (!window || window->GetCue() != copy)
        window = GetTimeTriggerWindow(copy, ScriptFireManager(), &m_box, true);
    if (!window)
        return nullptr;
    window->Show();
    window->Raise();
    return window;
}

void CTimeTriggerGrid::CloseWindow(bool keepData)
{
    CTBMTrigger* window = FindTimeTriggerWindow(&m_box);
    if (!window)
        return;
    // Edits are taken before the window closes, and only if it still shows this copy; otherwise
    // they would land in another cue.
    if (keepData && window->IsModified() && window->GetCue() == m_context.copy)
        TakeWindowTimeline(*window);
    CloseTimeTriggerWindow(nullptr, &m_box, keepData);
    // Whichever window was made current last, this one goes: its cue is going.
    if (FindTimeTriggerWindow(&m_box) == window)
        window->Close(true);
}

void CTimeTriggerGrid::TakeWindowTimeline(CTBMTrigger& window)
{
    CMainItem* copy = m_context.copy;
    if (!copy || window.GetCue() != copy)
        return;
    // The chosen time base text is put into the timeline first, so that it is stored along with
    // the points.
    window.Timeline().Text = window.GetTimeBaseCombo()->GetStringSelection();
    SaveCueTimeline(window.Timeline(), window.GetTimeBase(), copy->LoopCommand);
    // The unsaved state moves from the window to the box: the window counts as saved, and the box
    // now has something to apply.
    window.SetModified(false);
    MarkModified();
}

// One command steps through three states: stopped starts, running pauses, paused resumes. Elapsed
// is reset on a start but not on a resume, so a pause at 5 seconds goes on from 5.
void CTimeTriggerGrid::ToggleWindowRecording(CTBMTrigger& window)
{
    if (!window.Recording) {
        // The first row is the cue's first page, shown from the start.
        if (window.Timeline().IsEmpty() && !window.AddPointRow())
            return;
        window.Recording = true;
        window.Paused = false;
        window.Elapsed = 0;
        window.StartTickTimer();
    } else if (!window.Paused) {
        window.Paused = true;
        window.StopTickTimer();
    } else {
        window.Paused = false;
        window.StartTickTimer();
    }
}

void CTimeTriggerGrid::OnWindowCommand(CTBMTrigger& window, int id)
{
    // A command is dropped when the window shows another cue or has that command disabled, so a
    // late click changes nothing.
    if (window.GetCue() != m_context.copy || !window.IsCommandEnabled(id))
        return;
    switch (id) {
    // Marks the window as edited without writing to the cue; the copy's set changes when the
    // timeline is taken.
    case IdTriggerClearGrid:
        window.ClearGrid();
        window.SetModified(true);
        break;
    case IdTriggerSave:
        TakeWindowTimeline(window);
        window.Saved = true;
        window.SetModified(false);
        break;
    case IdTriggerRecord: ToggleWindowRecording(window); break;
    case IdTriggerStop:
        window.StopTickTimer();
        window.Recording = false;
        window.Paused = false;
        window.SetModified(true);
        break;
    case IdTriggerPlayNext:
        // The page shown so far ends now; the next one starts with a second of its own.
        if (!window.AddPointRow()) {
            // No further row could be added, so recording ends here just as it does with Stop.
            window.StopTickTimer();
            window.Recording = false;
            window.Paused = false;
        }
        window.SetModified(true);
        break;
    default: break;
    }
    // The state may have changed in any of the cases above, so the window's buttons are brought in
    // line once at the end.
    window.RefreshCommands();
}

void CTimeTriggerGrid::OnCommand(wxCommandEvent& event)
{
    // The trigger window's commands arrive through the same handler as the box's, so the sender is
    // tested before the id.
    if (auto* window = dynamic_cast<CTBMTrigger*>(event.GetEventObject())) {
        OnWindowCommand(*window, event.GetId());
        return;
    }
    switch (event.GetId()) {
    case kTriggerWindow: OpenWindow(); break;
    case kTriggerClear: Clear(); break;
    case kTriggerRecord: Record(); break;
    case kTriggerConvert: Convert(); break;
    case kTriggerFireMenu: {
        wxMenu menu;
        for (int id = kFireFirst; id <= kFireLast; ++id)
            menu.Append(MapCommandId(id), LoadResString(kFireLabels + static_cast<unsigned>(id - kFireFirst)));
        wxWindow* button = dynamic_cast<wxWindow*>(event.GetEventObject());
        // The menu drops from the button's lower left corner, converted from screen to box
        // coordinates; without a button as sender it opens at the mouse.
        if (button && button != &m_box)
            m_box.PopupMenu(&menu, m_box.ScreenToClient(button->GetScreenRect().GetBottomLeft()));
        else
            m_box.PopupMenu(&menu);
        break;
    }
    default: event.Skip(); break;
    }
}

void CTimeTriggerGrid::OnUpdate(wxUpdateUIEvent& event)
{
    TimeTriggerSet* set = SetOf(m_context);
    // A missing set counts as empty. Clear and Convert need points while Record needs none, so
    // existing points have to be cleared before a new recording.
    const bool empty = !set || set->IsEmpty();
    switch (event.GetId()) {
    case kTriggerClear: event.Enable(!empty); break;
    case kTriggerRecord: case kTriggerRecordAlt: event.Enable(empty); break;
    case kTriggerConvert:
        event.Enable(m_context.copy && m_context.copy->LoopCommand.ControlType == ControlTimeTrigger && !empty);
        break;
    case kTriggerWindow: event.Enable(Applies() && ScriptFireManager() != nullptr); break;
    default: event.Skip(); break;
    }
}
