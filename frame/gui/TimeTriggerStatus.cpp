/*
 * Shows the script's time-trigger pass in a panel and lets the user record one from a small button
 * window. The recorder window holds no logic: it hands its button events to the panel, which runs
 * them on the trigger manager. Notices from the manager and the fire list come back to choose the
 * shown set, refill the grid and turn passed rows green. Two flags steer it all: armed means a
 * recording is open, paused means it waits for Rec. A recording needs SetOwner first, then
 * StartRecording, then Rec. Several steps set the flags before calling the manager, because its
 * notices read them.
 */
#include "frame/gui/TimeTriggerStatus.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/GridCellTime.h"
#include "controls/gui/IconButton.h"
#include "firing/CueFireManager.h"
#include "frame/gui/ReportView.h"
#include "media/MediaData.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// Resource ids for LoadResString. TextRec is the text on the recorder's first button, while
// TextRecord is that button's tip.
enum TriggerStatusText : unsigned {
    TextRecord = 63150,
    TextPause = 63151,
    TextStop = 63152,
    TextPlayNext = 63153,
    TextRecorderCaption = 63154,
    TextTimer = 63155,
    TextForeground = 63156,
    TextBackground = 63157,
    TextSoundtrack = 63158,
    TextRec = 64910,
};

const wxColour kPassedColour(0, 255, 0);
const wxColour kTextColour(80, 80, 80);

wxBitmap ThemeIcon(const char* name)
{
    return wxArtProvider::GetBitmap(wxString::FromAscii(name), wxART_BUTTON, wxSize(16, 16));
}

// The function-local static is built on first use, so a source can be set at any point of
// start-up.
CTBMStatusDlg::FireManagerSource& Source()
{
    static CTBMStatusDlg::FireManagerSource source;
    return source;
}

} // namespace

// ---------------------------------------------------------------- recorder window

bool CTBMRecordControlDlg::Create(wxWindow* owner)
{
    // No close box is asked for, and the window floats above its owner as a tool window.
    if (!wxDialog::Create(owner, wxID_ANY, LoadResString(TextRecorderCaption), wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT))
        return false;
    m_owner = owner;
    struct Button { int id; unsigned label; const char* icon; unsigned tip; };
    const Button buttons[] = {
        { IdRecorderRec, TextRec, "media-record", TextRecord },
        { IdRecorderPause, TextPause, "media-playback-pause", TextPause },
        { IdRecorderStop, TextStop, "media-playback-stop", TextStop },
        { IdRecorderPlayNext, TextPlayNext, "media-skip-forward", TextPlayNext },
    };
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& b : buttons) {
        auto* button = new CIconButton(this, b.id, LoadResString(b.label));
        SetButtonIcon(button, ThemeIcon(b.icon));
        button->SetShowText(true);
        button->SetToolTip(LoadResString(b.tip).Left(80));
        row->Add(button, 0, wxALL, 2);
    }
    SetSizerAndFit(row);
    Bind(wxEVT_BUTTON, &CTBMRecordControlDlg::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CTBMRecordControlDlg::OnClose, this);
    // Must follow the creation of the buttons, since SetState finds them by id.
    SetState(kRecorderIdle);
    return true;
}

// Null when no child has the id or it is of another type; SetState then skips that button.
CIconButton* CTBMRecordControlDlg::GetButton(int id) const
{
    return dynamic_cast<CIconButton*>(FindWindow(id));
}

void CTBMRecordControlDlg::SetState(unsigned bits)
{
    m_state = bits;
    // The order here gives the bits their meaning: bit i enables ids[i]. State 5 (binary 0101)
    // enables Rec and Stop; 14 (binary 1110) enables Pause, Stop and Play Next; 4 leaves just
    // Stop.
    const int ids[] = { IdRecorderRec, IdRecorderPause, IdRecorderStop, IdRecorderPlayNext };
    for (int i = 0; i < 4; ++i)
        if (CIconButton* button = GetButton(ids[i]))
            button->Enable((bits & (1u << i)) != 0);
}

void CTBMRecordControlDlg::OnButton(wxCommandEvent& event)
{
    // The buttons' commands belong to the owner, unchanged.
    if (!m_owner)
        return;
    // A dialog keeps its command events from climbing to its parent, so a new event with the same
    // id is handed over directly. ProcessEvent runs the owner's handler before it returns.
    wxCommandEvent forwarded(wxEVT_BUTTON, event.GetId());
    forwarded.SetEventObject(this);
    m_owner->GetEventHandler()->ProcessEvent(forwarded);
}

void CTBMRecordControlDlg::OnClose(wxCloseEvent& event)
{
    // Only the owner ends a recording; the user cannot close this window.
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}

// ---------------------------------------------------------------- status panel

void CTBMStatusDlg::SetFireManagerSource(FireManagerSource source)
{
    Source() = std::move(source);
}

CTBMStatusDlg::~CTBMStatusDlg()
{
    // Clears the script's recorder only while it is still this panel, so one set later by another
    // host stays.
    if (GetScriptTimeTriggerRecorder() == this)
        SetScriptTimeTriggerRecorder(nullptr);
    // The runner must not call a view that is gone (and none is made on the way out).
    if (CCueFireManager* fire = GetFireManager())
        if (CTimeTriggerManager* manager = fire->FindTimeTriggerManager())
            manager->SetView(nullptr);
    Unregister();
}

bool CTBMStatusDlg::Create(wxWindow* parent)
{
    if (!wxPanel::Create(parent, wxID_ANY))
        return false;
    // Nothing to show yet: the panel appears with a pass or an armed recording.
    Hide();
    m_stop = new CIconButton(this, IdTriggerStatusStop, LoadResString(TextStop));
    SetButtonIcon(m_stop, ThemeIcon("media-playback-stop"));
    m_stop->SetToolTip(LoadResString(TextStop));
    // The elapsed text's own id lies outside the toolkit's id range, so it takes any id.
    m_elapsed = new wxStaticText(this, wxID_ANY, "00:00:00");
    m_titleText = new wxStaticText(this, IdTriggerStatusTitle, wxString());
    // Every text but the title's is dark grey.
    m_stop->SetForegroundColour(kTextColour);
    m_elapsed->SetForegroundColour(kTextColour);

    m_grid = new wxGrid(this, IdTriggerStatusGrid);
    m_grid->CreateGrid(0, 2);
    m_grid->HideRowLabels();
    m_grid->HideColLabels();
    m_grid->EnableGridLines(true);
    m_grid->SetDefaultRowSize(ScaleByDpi(17));
    m_grid->EnableEditing(false);
    m_grid->SetDefaultCellTextColour(kTextColour);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_stop, 0, wxALL, 2);
    top->Add(m_elapsed, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(m_titleText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);

    m_recorder = new CTBMRecordControlDlg;
    m_recorder->Create(this);
    m_recorder->Hide();

    // Catches the panel's own Stop button as well as the events forwarded by the recorder window.
    Bind(wxEVT_BUTTON, &CTBMStatusDlg::OnCommand, this);
    Register();
    SetScriptTimeTriggerRecorder(this);
    return true;
}

// A source that was set replaces the script view entirely: if it returns null, the view is not
// tried. Without a source, null means there is no script view or it has no fire manager.
CCueFireManager* CTBMStatusDlg::GetFireManager() const
{
    if (Source())
        return Source()();
    CReportView* view = CReportView::GetScriptView();
    return view ? view->Core().GetFireManager() : nullptr;
}

// Looked up anew on each call rather than kept; null without a fire manager, which the callers
// check for.
CTimeTriggerManager* CTBMStatusDlg::GetManager()
{
    CCueFireManager* fire = GetFireManager();
    return fire ? fire->GetTimeTriggerManager() : nullptr;
}

void CTBMStatusDlg::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case IdTriggerStatusStop:
    case IdRecorderStop: OnStop(); break;
    case IdRecorderRec: OnRec(); break;
    case IdRecorderPause: OnPause(); break;
    case IdRecorderPlayNext: OnPlayNext(); break;
    default: event.Skip(); break;
    }
}

wxString CTBMStatusDlg::GetElapsedText() const
{
    return m_elapsed->GetLabel();
}

// Equal text is skipped so that repeated elapsed notices don't lay out and repaint the label for
// nothing.
void CTBMStatusDlg::SetElapsedText(const wxString& text)
{
    if (m_elapsed->GetLabel() != text)
        m_elapsed->SetLabel(text);
}

// Rebuilds all rows from m_set, so the green of passed rows is lost until HighlightRows runs
// again. Without a set, the elapsed text and the title are cleared too.
void CTBMStatusDlg::FillGrid()
{
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    CTimeTriggerManager* manager = GetManager();
    if (m_set) {
        for (const auto& point : m_set->GetPoints()) {
            const int row = m_grid->GetNumberRows();
            m_grid->AppendRows(1);
            // The cell holds the plain number of milliseconds and the renderer gives it its look;
            // HighlightRows reads the same number back. The grid takes over the renderer, hence a
            // new one for each cell.
            m_grid->SetCellRenderer(row, 0, new CGridCellTimeRenderer);
            m_grid->SetCellValue(row, 0, wxString::Format("%d", point.StartTime));
            m_grid->SetCellValue(row, 1, manager ? manager->GetCommandText(point.Command, point.Page) : wxString());
        }
    } else {
        SetElapsedText(FormatDurationMs(0));
        m_title.clear();
        m_titleText->SetLabel(wxString());
    }
    // An armed recording gets one extra row at the end for its running time; OnElapsed relies on
    // it being the last one.
    if (m_armed) {
        const int row = m_grid->GetNumberRows();
        m_grid->AppendRows(1);
        m_grid->SetCellRenderer(row, 0, new CGridCellTimeRenderer);
        m_grid->SetCellValue(row, 0, "0");
    }
    for (int row = 0; row < m_grid->GetNumberRows(); ++row)
        for (int col = 0; col < 2; ++col)
            m_grid->SetCellBackgroundColour(row, col, m_grid->GetDefaultCellBackgroundColour());
    // The first column fits a time plus the width of a scroll bar; the second takes the rest, but
    // at least 10 pixels.
    const int first = m_grid->GetTextExtent("00 : 00 : 00").x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    m_grid->SetColSize(0, first);
    m_grid->SetColSize(1, std::max(10, m_grid->GetClientSize().x - first));
}

// Goes through every row and also resets those not passed, so a smaller elapsed time takes the
// green back. With rows at 0, 5000 and 10000 and 7000 elapsed, the first two turn green and 1 is
// returned.
int CTBMStatusDlg::HighlightRows(int32_t elapsed)
{
    int last = -1;
    for (int row = 0; row < m_grid->GetNumberRows(); ++row) {
        long time = 0;
        m_grid->GetCellValue(row, 0).ToLong(&time);
        // Strictly less: a point at 5000 is not yet passed at 5000, but is at 5001.
        const bool passed = time < elapsed;
        const wxColour colour = passed ? kPassedColour : m_grid->GetDefaultCellBackgroundColour();
        for (int col = 0; col < 2; ++col)
            m_grid->SetCellBackgroundColour(row, col, colour);
        if (passed)
            last = row;
    }
    return last;
}

void CTBMStatusDlg::OnElapsed(int32_t ms)
{
    // Clamped before the cast, as a negative value would become a huge unsigned time.
    SetElapsedText(FormatDurationMs(static_cast<uint32_t>(std::max(ms, 0))));
    if (m_armed && m_grid->GetNumberRows() > 0) {
        const int row = m_grid->GetNumberRows() - 1;
        m_grid->SetCellValue(row, 0, wxString::Format("%d", ms));
        m_grid->RefreshRect(m_grid->CellToRect(row, 0));
    }
}

void CTBMStatusDlg::OnTriggersChanged(const CTimeTriggerItemInfo*, const CTimeTriggerItemInfo*, int)
{
    FillGrid();
}

// Follows the script's fired items. An item from another source, or a missing manager, detaches
// the view and hides the panel. While armed, the notice is ignored so that the recording's set
// stays in place.
void CTBMStatusDlg::OnItemFired(int sourceId, int32_t uniqueNumber, int32_t)
{
    if (m_armed)
        return;
    TimeTriggerSet* before = m_set;
    CTimeTriggerManager* manager = GetManager();
    if (sourceId == kScriptSourceId && manager) {
        manager->SetView(this);
        int32_t cue = -1;
        TimeTriggerSet* set = manager->GetRunningSet(&cue);
        SetSet(set, cue);
        BuildTitle(uniqueNumber);
    } else {
        if (manager)
            manager->SetView(nullptr);
        SetSet(nullptr, -1);
        m_title.clear();
        m_media.clear();
        m_titleText->SetLabel(wxString());
        m_titleText->UnsetToolTip();
    }
    // A new set needs new rows; for the same set it is enough to recolour them and scroll to the
    // last passed one.
    if (m_set != before) {
        FillGrid();
    } else if (m_set) {
        const int last = HighlightRows(manager ? manager->GetElapsed() : 0);
        if (last >= 0)
            m_grid->MakeCellVisible(last, 0);
        m_grid->Refresh();
    }
}

// Shows the panel for a set and hides it for null. The same set returns at once, so a different
// cue passed with it is not taken over.
void CTBMStatusDlg::SetSet(TimeTriggerSet* set, int32_t cue)
{
    if (set == m_set)
        return;
    m_shownCue = cue;
    m_set = set;
    // Show returns true only when the visibility really changed, so the parent is not laid out for
    // nothing.
    if (Show(set != nullptr) && GetParent())
        GetParent()->Layout();   // the host's other controls make room or take it back
    if (!set)
        BuildTitle(cue);
}

// The title stays empty unless there is a set and the cue is a media item. It is the item's
// one-based number and the name of the set's time base: Index 4 gives "5. " and that name. For the
// foreground, background and soundtrack bases the tip carries the media's file name.
void CTBMStatusDlg::BuildTitle(int32_t cue)
{
    m_title.clear();
    m_media.clear();
    if (cue >= 0 && m_set) {
        CCueFireManager* fire = GetFireManager();
        CScriptDoc* doc = fire ? fire->GetDocument() : nullptr;
        CMainItem* item = doc ? doc->FindItem(cue, true) : nullptr;
        if (item && item->IsMediaItem()) {
            auto* media = dynamic_cast<CMediaItem*>(item);
            unsigned name = TextTimer;
            CMediaData* data = nullptr;
            switch (m_set->TimeBase) {
            case TimeBaseForeground: name = TextForeground; data = media ? &media->GetVerseForeground(0) : nullptr; break;
            case TimeBaseBackground: name = TextBackground; data = media ? &media->GetCurrentBackgroundData() : nullptr; break;
            case TimeBaseSoundtrack: name = TextSoundtrack; data = media ? &media->GetCurrentSoundtrackData() : nullptr; break;
            default: break;
            }
            if (data)
                m_media = wxFileName(data->Path).GetFullName();
            m_title = wxString::Format("%d. %s", item->Index + 1, LoadResString(name));
        }
    }
    m_titleText->SetLabel(m_title);
    m_titleText->SetToolTip(m_media);
}

// Brings the panel in line with the runner. If nothing is pending while a recording is armed and
// not paused, the run has ended by itself and the recording is closed. A paused recording also has
// nothing pending, but must survive.
void CTBMStatusDlg::OnRunStateChanged()
{
    CTimeTriggerManager* manager = GetManager();
    if (manager && manager->IsTriggerPending()) {
        int32_t cue = -1;
        TimeTriggerSet* set = manager->GetRunningSet(&cue);
        SetSet(set, cue);
    } else if (m_armed && !m_paused) {
        StopRecording();
        SetSet(nullptr, -1);
        SetElapsedText(FormatDurationMs(0));
    }
    BuildTitle(m_shownCue);
    m_recorder->SetState(!m_armed ? kRecorderIdle : m_paused ? kRecorderArmedPaused : kRecorderRecording);
    m_recorder->Show(m_armed);
    FillGrid();
}

// While armed, the recording's set is kept and its rows are merely filled again.
void CTBMStatusDlg::SetTriggers(int32_t cue, TimeTriggerSet* set)
{
    if (!m_armed)
        SetSet(set, cue);
    FillGrid();
}

// Ends a pending pass before the new set is attached. m_set is assigned directly rather than
// through SetSet, so the panel does not appear until StartRecording.
void CTBMStatusDlg::SetOwner(ITimeTriggerRecordOwner* owner, TimeTriggerSet* set, int32_t cue)
{
    CTimeTriggerManager* manager = GetManager();
    if (manager && manager->IsTriggerPending())
        manager->Stop(false);
    CTimeTriggerRecorder::SetOwner(owner, set, cue);
    m_set = set;
    m_shownCue = cue;
    if (manager)
        manager->AttachRecording(set, cue);
}

// Arms the recording in the paused state: the manager starts recording only when Rec is pressed.
// Fails without a manager or an owner, so SetOwner has to come first.
bool CTBMStatusDlg::StartRecording(int32_t cue)
{
    if (!GetManager() || !m_owner)
        return false;
    CTimeTriggerRecorder::StartRecording(cue);
    m_armed = true;
    m_paused = true;
    BuildTitle(cue);
    m_recorder->SetState(kRecorderArmedPaused);
    m_recorder->Show();
    if (Show() && GetParent())
        GetParent()->Layout();
    FillGrid();
    return true;
}

void CTBMStatusDlg::OnRec()
{
    CTimeTriggerManager* manager = GetManager();
    if (!m_armed || !m_paused || !manager)
        return;
    int32_t running = -1;
    // The manager may hold another set by now, so the recording's own is attached again before it
    // starts.
    if (manager->GetRunningSet(&running) != m_set)
        manager->AttachRecording(m_set, m_shownCue);
    manager->SetView(this);
    manager->StartRecording(m_target, m_page, m_clearOnRecord);
    // Cleared after the manager's call: a run-state notice arriving during it with nothing pending
    // still finds the recording paused and does not end it.
    m_paused = false;
    m_recorder->SetState(kRecorderRecording);
}

void CTBMStatusDlg::OnPlayNext()
{
    CTimeTriggerManager* manager = GetManager();
    if (!m_armed || m_paused || !manager)
        return;
    manager->RecordAndPlayNext(-3);
}

void CTBMStatusDlg::OnPause()
{
    CTimeTriggerManager* manager = GetManager();
    if (!m_armed || m_paused || !manager)
        return;
    // Rec after a pause passes false; OnStop sets it back to true for the next recording.
    m_clearOnRecord = false;
    manager->SetView(this);
    // Must be set before Stop: OnRunStateChanged would otherwise take the halt for the end of the
    // recording and call OnStop.
    m_paused = true;
    manager->Stop(true);
    if (CCueFireManager* fire = GetFireManager()) {
        int32_t page = -1;
        // Rec hands this cue and page to the manager when the recording goes on.
        m_target = fire->GetCurrentCue(&page);
        m_page = page;
    }
    m_recorder->SetState(kRecorderArmedPaused);
}

// Serves both Stop buttons, so it also runs when no recording is armed; the owner is then not
// told. It ends by dropping the set, which hides the panel.
void CTBMStatusDlg::OnStop()
{
    m_clearOnRecord = true;
    m_cue = -1;
    m_target = -1;
    m_page = -1;
    m_paused = false;
    const bool wasArmed = m_armed;
    m_armed = false;   // the runner's run-state notice below must not stop twice
    if (CTimeTriggerManager* manager = GetManager())
        manager->Stop(wasArmed);
    if (wasArmed)
        EndRecordingToOwner();
    m_recorder->SetState(kRecorderIdle);
    m_recorder->Hide();
    SetElapsedText(FormatDurationMs(0));
    SetSet(nullptr, -1);
    FillGrid();
}

// Does nothing unless armed, so a call made while OnStop is already under way has no effect.
void CTBMStatusDlg::StopRecording()
{
    if (m_armed)
        OnStop();
}
