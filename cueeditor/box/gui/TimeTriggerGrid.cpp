#include "cueeditor/box/gui/TimeTriggerGrid.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/GridCellTime.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/EditContext.h"
#include "firing/TimeTriggerManager.h"
#include "frame/gui/ReportView.h"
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
constexpr unsigned kFireLabels = 66101;

TimeTriggerSet* SetOf(CueEditContext& context)
{
    return context.copy ? &context.copy->LoopCommand.TBMTrigger : nullptr;
}

CTimeTriggerManager* ScriptTriggerManager()
{
    CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder();
    return recorder ? recorder->GetManager() : nullptr;
}

} // namespace

CTimeTriggerGrid::CTimeTriggerGrid(CCuePropertiesDialog2& box, CueEditContext& context, wxWindow* area)
    : m_box(box), m_context(context), m_area(area)
{
    auto alive = m_alive;
    auto command = [this, alive](wxCommandEvent& event) {
        if (*alive)
            OnCommand(event);
        else
            event.Skip();
    };
    m_box.Bind(wxEVT_BUTTON, command, kTriggerClear, kTriggerConvert);
    m_box.Bind(wxEVT_MENU, command, kTriggerClear, kTriggerConvert);
    m_box.Bind(wxEVT_MENU, [](wxCommandEvent&) {}, kFireFirst, kFireLast);
    m_box.Bind(wxEVT_UPDATE_UI, [this, alive](wxUpdateUIEvent& event) {
        if (*alive)
            OnUpdate(event);
        else
            event.Skip();
    }, kTriggerClear, kTriggerConvert);
    // A cell left open while the user was in another window is taken when the box comes back.
    m_box.Bind(wxEVT_ACTIVATE, [this, alive](wxActivateEvent& event) {
        event.Skip();
        if (*alive && event.GetActive() && m_grid && m_grid->IsCellEditControlEnabled())
            m_grid->DisableCellEditControl();
    });
}

CTimeTriggerGrid::~CTimeTriggerGrid()
{
    *m_alive = false;
    if (m_recording)
        if (CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder(); recorder && recorder->GetOwner() == this)
            recorder->SetOwner(nullptr, nullptr, -1);
}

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
    if (m_grid)
        return;
    const wxRect rect = m_area ? m_area->GetRect() : wxRect(0, 0, 300, 300);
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
        if (!*alive || m_filling)
            return;
        long value = 0;
        m_grid->GetCellValue(event.GetRow(), event.GetCol()).ToLong(&value);
        // The grid's rows count from 0, the edit's from 1 (row 0 is the header).
        const int row = event.GetRow() + 1, column = event.GetCol();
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

void CTimeTriggerGrid::Fill()
{
    TimeTriggerSet* set = SetOf(m_context);
    if (!m_grid || !set)
        return;
    m_filling = true;
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    const std::vector<int32_t> durations = TimeTriggerDurations(*set);
    CTimeTriggerManager* manager = ScriptTriggerManager();
    int row = 0;
    for (const CTimeTriggerItemInfo& point : set->GetPoints()) {
        m_grid->AppendRows(1);
        m_grid->SetCellRenderer(row, 0, new CGridCellTimeRenderer);
        m_grid->SetCellEditor(row, 0, new CGridCellTimeEditor);
        m_grid->SetCellValue(row, 0, wxString::Format("%d", point.StartTime));
        const int32_t duration = durations[static_cast<size_t>(row)];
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
    m_grid->SetColSize(2, std::max(m_grid->GetClientSize().x - 2 * time, time));
    m_filling = false;
}

void CTimeTriggerGrid::MarkModified()
{
    m_box.SetModified(true, true);
    Fill();
}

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
    if (ShowWindowMessageBox(&m_box, LoadResString(kAskClear), wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    set->Clear();
    MarkModified();
}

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
        set = SetOf(m_context);
        if (!set)
            return;
    }
    const int32_t cue = m_context.copy->UniqueNumber;
    if (CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder()) {
        recorder->SetOwner(this, set, cue);
        recorder->StartRecording(cue);
    }
    // The operator fires the pages in the script; the box comes back when it ends.
    m_recording = true;
    m_box.Hide();
}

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
    const int32_t number = copy->UniqueNumber;
    if (!m_box.Apply(true))
        return;
    CReportView* view = CReportView::GetScriptView();
    CMainScriptDoc* doc = view ? view->Core().GetDocument() : nullptr;
    CTimeTriggerManager* manager = ScriptTriggerManager();
    if (!view || !doc)
        return;
    if (CMainItem* opened = doc->FindItem(number, true); opened && manager)
        manager->ConvertToAdvances(opened);
    view->RebuildRows();
    m_box.CloseBox(true);
}

void CTimeTriggerGrid::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kTriggerClear: Clear(); break;
    case kTriggerRecord: Record(); break;
    case kTriggerConvert: Convert(); break;
    case kTriggerFireMenu: {
        wxMenu menu;
        for (int id = kFireFirst; id <= kFireLast; ++id)
            menu.Append(id, LoadResString(kFireLabels + static_cast<unsigned>(id - kFireFirst)));
        wxWindow* button = dynamic_cast<wxWindow*>(event.GetEventObject());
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
    const bool empty = !set || set->IsEmpty();
    switch (event.GetId()) {
    case kTriggerClear: event.Enable(!empty); break;
    case kTriggerRecord: case kTriggerRecordAlt: event.Enable(empty); break;
    case kTriggerConvert:
        event.Enable(m_context.copy && m_context.copy->LoopCommand.ControlType == ControlTimeTrigger && !empty);
        break;
    default: event.Skip(); break;
    }
}
