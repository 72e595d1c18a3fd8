/*
 * Shows a cue's timed points in a floating grid window, registered once per parent window. Setting
 * a cue builds a working timeline from its loop command and fills the grid; cell edits and
 * recording ticks then change the timeline, and the cells are rewritten from it. Grid row r stands
 * for timeline point r - 1 and target r - 1, because row 0 holds the headings. Commands other than
 * customizing are forwarded to the parent, which also receives notify events on changes and on
 * closing. The tool bar is rebuilt from a stored command list that the customizing methods edit.
 */
#include "frame/gui/TimeTriggerEditor.h"

#include "base/CommandIds.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/GridCellTime.h"
#include "firing/CueFireManager.h"
#include "frame/gui/CueDropToolBar.h"
#include "frame/gui/FrameHooks.h"
#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

// The event's int tells the parent what happened: 0 from SetModified, 2 from OnClose.
wxDEFINE_EVENT(EVT_TIME_TRIGGER_NOTIFY, wxCommandEvent);
wxDEFINE_EVENT(EVT_TIME_TRIGGER_TICK, wxCommandEvent);

namespace {

enum TriggerEditorText : unsigned {
    TextAction = 211,
    TextRecord = 63150,
    TextPause = 63151,
    TextStop = 63152,
    TextPlayNextAction = 63153,
    TextTimer = 63155,
    TextCaption = 63159,
    TextClearGrid = 63160,
    TextBrowseAction = 63161,
    TextSave = 63162,
    TextPlayNext = 63163,
    TextAt = 63164,
    TextDur = 63165,
    TextNoMoreCues = 63166,
    TextFirstCueType = 63168,
};

// The tool bar's first set of commands; the time base box follows them.
constexpr int kTriggerBarCommands[] = {IdTriggerClearGrid, IdTriggerBrowseAction, IdTriggerSave, kBarSeparator,
                                       IdTriggerRecord,    IdTriggerStop,         IdTriggerPlayNext};
// Window ids of the user's menus on the bar.
constexpr int kFirstUserMenuTool = 16200;

// Ties a command to its name string and theme icon. The bar, the user's menus and the customize
// categories all rely on this table, and a positive command missing from it is refused by
// InsertBarCommand.
struct TriggerCommand {
    int id;
    unsigned text;
    const char* icon;
};
constexpr TriggerCommand kTriggerCommands[] = {
    {IdTriggerClearGrid, TextClearGrid, "edit-clear"},        {IdTriggerBrowseAction, TextBrowseAction, "document-open"},
    {IdTriggerSave, TextSave, "document-save"},               {IdTriggerRecord, TextRecord, "media-record"},
    {IdTriggerStop, TextStop, "media-playback-stop"},         {IdTriggerPlayNext, TextPlayNext, "media-skip-forward"},
};

const TriggerCommand* FindTriggerCommand(int id)
{
    for (const TriggerCommand& command : kTriggerCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

const char* const kPlacementSection = "Time Trigger";
const char* const kPlacementKey = "Placement";
// Also the smallest stored size that Create accepts when it restores the placement.
const wxSize kMinimumSize(420, 260);

// Keyed by the parent window, which is what limits a parent to one registered editor. The pointers
// do not own anything, so a window must take itself out before it goes, in OnClose or at the
// latest in its destructor.
std::map<wxWindow*, CTBMTrigger*>& Registry()
{
    static std::map<wxWindow*, CTBMTrigger*> windows;
    return windows;
}
CTBMTrigger* g_current = nullptr;   // the window last made current

wxBitmap ThemeIcon(const char* name, int size = 16)
{
    return wxArtProvider::GetBitmap(wxString::FromAscii(name), wxART_TOOLBAR, wxSize(size, size));
}

// Types 0 to 9 index a run of strings, so type 3 reads string 63171. The web type lies outside
// that range and takes the eleventh string, 63178. Other types give an empty name.
wxString CueTypeName(int type)
{
    if (type >= 0 && type <= 9)
        return LoadResString(TextFirstCueType + static_cast<unsigned>(type));
    if (type == CueTypeWeb)
        return LoadResString(TextFirstCueType + 10);
    return wxString();
}

// The 1-based number of `page` among the pages the operator sees (a hidden blank page
// is not counted).
int VisiblePageNumber(CMainItem* item, int32_t page)
{
    auto* media = dynamic_cast<CMediaItem*>(item);
    if (!media)
        return page + 1;
    // With a hidden blank page first, page 2 is counted as number 2: pages 1 and 2 count, page 0
    // does not.
    int number = 0;
    for (int32_t i = 0; i <= page && i < media->Slides.GetSize(); ++i)
        if (!media->Slides[i].IsBlankSub1())
            ++number;
    // If only hidden pages were counted the result would be 0, so the number is kept at 1 or more.
    return std::max(number, 1);
}

// The kind of cue a medium would make (video, sound, animation, ...), from its source.
int MediaKind(const CMediaData& data)
{
    // The type refresh changes the object it is called on, so it runs on a copy and the cue's own
    // media data stays as it is.
    CMediaData probe = data;
    probe.RefreshMediaTypeFromPath(wxString());
    return MediaTypeToCueType(probe.MediaTypeFlags);
}

// A time of day as the time cells hold it (milliseconds, hours modulo a day).
wxString CellValue(int32_t ms)
{
    return wxString::Format("%d", TimeOfDayToMs(MsToTimeOfDay(ms)));
}

void ShowBox(wxWindow* owner, const wxString& text, unsigned icon)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = LoadResString(TextCaption);
    request.type = MB_OK | icon;
    PlatformMessageBox(request);
}

} // namespace

// Covers a window destroyed without a close event, for example together with its parent. The
// registry is searched by value, so a newer window registered under the same parent is left alone.
CTBMTrigger::~CTBMTrigger()
{
    auto& windows = Registry();
    for (auto it = windows.begin(); it != windows.end(); ++it)
        if (it->second == this) {
            windows.erase(it);
            break;
        }
    if (g_current == this)
        g_current = nullptr;
}

// Builds the children in a fixed order: the time base box must exist before RebuildToolBar adds it
// to the bar, and both the bar and the grid before SetCue fills them. False means that the frame
// itself could not be created.
bool CTBMTrigger::Create(wxWindow* parent, CMainItem* item, CCueFireManager* fireManager)
{
    if (!wxFrame::Create(parent, wxID_ANY, LoadResString(TextCaption), wxDefaultPosition, wxSize(520, 360),
                         wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW))
        return false;
    SetMinSize(kMinimumSize);

    m_toolbar = new CCVBar(this, wxID_ANY, 0, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_OVERFLOW);
    m_timeBase = new wxComboBox(m_toolbar, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1), 0, nullptr,
                                wxCB_READONLY);
    m_barCommands.assign(std::begin(kTriggerBarCommands), std::end(kTriggerBarCommands));
    RebuildToolBar();
    wxAuiToolBarItemArray none;
    m_toolbar->SetCustomOverflowItems(none, none);
    m_toolbar->SetOverflowVisible(true);

    m_grid = new wxGrid(this, wxID_ANY);
    // Columns are start time, spacer, duration, spacer and action. Rows are made by InitGrid and
    // AddPointRow.
    m_grid->CreateGrid(0, 5);
    m_grid->HideRowLabels();
    m_grid->HideColLabels();
    CreateStatusBar();

    // In wxWidgets wxEVT_TOOL and wxEVT_MENU are the same event type, so choices from the user's
    // menus on the bar and accelerator keys arrive in OnTool as well.
    Bind(wxEVT_TOOL, &CTBMTrigger::OnTool, this);
    // The overflow button serves as the customize button. The event is not skipped, which keeps
    // the tool bar from opening its own overflow menu.
    Bind(wxEVT_AUITOOLBAR_OVERFLOW_CLICK, [this](wxAuiToolBarEvent&) {
        wxCommandEvent customise(wxEVT_TOOL, IdTriggerCustomize);
        OnTool(customise);
    });
    for (int id : { IdTriggerClearGrid, IdTriggerBrowseAction, IdTriggerSave, IdTriggerRecord, IdTriggerStop,
                    IdTriggerPlayNext })
        Bind(wxEVT_UPDATE_UI, &CTBMTrigger::OnUpdateTool, this, id);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &CTBMTrigger::OnCellChanged, this);
    m_grid->Bind(wxEVT_GRID_SELECT_CELL, &CTBMTrigger::OnSelectCell, this);
    Bind(wxEVT_CLOSE_WINDOW, &CTBMTrigger::OnClose, this);
    Bind(wxEVT_TIMER, &CTBMTrigger::OnTimer, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayoutChildren();
        event.Skip();
    });

    // The stored placement is used only when four numbers can be read and the size reaches the
    // minimum: "100,80,420,260" is applied, while "100,80,300,260" is ignored because 300 is below
    // 420. Otherwise the size given at creation stays.
    if (IProfileValues* profile = GetControlsProfile()) {
        wxStringTokenizer parts(profile->GetProfileString(kPlacementSection, kPlacementKey), ",");
        long v[4] = {};
        int n = 0;
        while (parts.HasMoreTokens() && n < 4 && parts.GetNextToken().ToLong(&v[n]))
            ++n;
        if (n == 4 && v[2] >= kMinimumSize.x && v[3] >= kMinimumSize.y)
            SetSize(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
    }
    SetCue(item, fireManager);
    LayoutChildren();
    return true;
}

void CTBMTrigger::LayoutChildren()
{
    // RebuildToolBar calls this during Create before the grid exists.
    if (!m_toolbar || !m_grid)
        return;
    const wxSize client = GetClientSize();
    const int bar = m_toolbar->GetBestSize().y;
    m_toolbar->SetSize(0, 0, client.x, bar);
    m_grid->SetSize(0, bar + 1, client.x, std::max(0, client.y - bar - 1));
    // The 40 is the width of the two spacer columns. A grid 520 wide leaves (520 - 40) / 3 = 160
    // for each of the three wide columns, and they never go below 20.
    const int wide = std::max(20, (m_grid->GetClientSize().x - 40) / 3);
    m_grid->SetColSize(0, wide);
    m_grid->SetColSize(1, 20);
    m_grid->SetColSize(2, wide);
    m_grid->SetColSize(3, 20);
    m_grid->SetColSize(4, wide);
}

// Switches the window to another cue and drops the working points of the previous one. A null item
// leaves an empty grid with only its headings.
void CTBMTrigger::SetCue(CMainItem* item, CCueFireManager* fireManager)
{
    m_item = item;
    m_fireManager = fireManager;
    // Must come before the timeline is assigned, since it empties the timeline and resets the
    // Saved and modified flags.
    ClearGrid();
    if (item)
        m_timeline = CueTimeline(item->LoopCommand);
    LoadGrid();
}

// Sends the notification on every call, also when the flag did not change or was cleared.
// ProcessEvent runs the parent's handler before this returns.
void CTBMTrigger::SetModified(bool modified)
{
    m_modified = modified;
    RefreshCommands();
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent notify(EVT_TIME_TRIGGER_NOTIFY, GetId());
        notify.SetInt(0);
        notify.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(notify);
    }
}

// Brings the grid back to its heading row. The headings are ordinary read-only cells, as the
// grid's own column labels are hidden, so every loop over points has to start at row 1.
void CTBMTrigger::InitGrid()
{
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    m_grid->AppendRows(1);
    const wxString headers[5] = { LoadResString(TextAt), wxString(), LoadResString(TextDur), wxString(),
                                  LoadResString(TextAction) };
    for (int col = 0; col < 5; ++col) {
        m_grid->SetCellValue(0, col, headers[col]);
        m_grid->SetCellBackgroundColour(0, col, wxColour(222, 222, 222));
        m_grid->SetReadOnly(0, col);
    }
    // Row count and targets are reset together with the rows; OnSelectCell finds a row's target by
    // its position, so leftovers would shift the match.
    m_pointRows = 0;
    m_targets.clear();
}

// Empties the working timeline as well as the grid. Clearing Saved is what makes Record available
// again after saved points were shown.
void CTBMTrigger::ClearGrid()
{
    InitGrid();
    m_timeline.Clear();
    Elapsed = 0;
    m_modified = false;
    m_lastSelection = -1;
    Saved = false;
}

// Lists what can time the points. Each entry carries a code as client data: -1 for the clock, 0
// for the foreground, 2 for the background. The timer entry is always first, so there is a valid
// choice for a cue without media.
void CTBMTrigger::FillTimeBase()
{
    m_timeBase->Clear();
    m_timeBase->Append(LoadResString(TextTimer), reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    auto* media = dynamic_cast<CMediaItem*>(m_item);
    if (media) {
        // The cue that follows in the script, for kind 8 media that run on into it.
        CMainItem* following = nullptr;
        // Without a fire manager, or when the node found is not this cue, `following` stays null
        // and the animation check below does not exclude anything.
        if (m_fireManager) {
            const CCueFireManager::Node node = m_fireManager->BuildCueList(nullptr, true, m_item->GetUniqueNumber());
            // The cue may be the cue editor's copy of the script's cue: they share the number.
            const CMainItem* found = node >= 0 ? m_fireManager->ItemAt(node) : nullptr;
            if (found && found->GetUniqueNumber() == m_item->GetUniqueNumber())
                following = m_fireManager->ItemAt(node + 1);
        }
        auto* next = dynamic_cast<CMediaItem*>(following);
        struct Layer { CMediaData* data; CMediaData* next; intptr_t code; };
        const Layer layers[] = {
            { &media->GetVerseForeground(0), next ? &next->GetVerseForeground(0) : nullptr, 0 },
            { &media->GetCurrentBackgroundData(), next ? &next->GetCurrentBackgroundData() : nullptr, 2 },
        };
        for (const auto& layer : layers) {
            // Only video, sound and animation with a play range of at least 1000 are offered; a
            // range from 5000 to 5900 is 900 long and is left out.
            const int kind = MediaKind(*layer.data);
            if ((kind != CueTypeVideo && kind != CueTypeSound && kind != CueTypeAnimation) ||
                layer.data->PlayTo - layer.data->PlayFrom < 1000)
                continue;
            // An animation times the points only while the cue that follows runs it on (a
            // following cue without media of its own cannot).
            if (kind == CueTypeAnimation && following &&
                (!layer.next || MediaKind(*layer.next) != CueTypeAnimation || layer.next->Path != layer.data->Path))
                continue;
            // An animation is listed under its file name but carries the clock's code, so
            // GetTimeBase and IsCommandEnabled treat it exactly like the timer.
            const intptr_t code = kind == CueTypeAnimation ? -1 : layer.code;
            m_timeBase->Append(wxFileName(layer.data->Path).GetFullName(), reinterpret_cast<void*>(code));
        }
    }
    m_timeBase->SetSelection(0);
}

// No selection reads as -1, the same as the timer. That happens while the tool bar is first built,
// when the box is still empty.
int CTBMTrigger::GetTimeBaseData() const
{
    const int sel = m_timeBase->GetSelection();
    if (sel < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(m_timeBase->GetClientData(static_cast<unsigned>(sel))));
}

int32_t CTBMTrigger::GetTimeBase() const
{
    // Translates the box's codes to the stored time base; LoadGrid does the reverse, so the two
    // mappings must be changed together.
    switch (GetTimeBaseData()) {
    case 0: return TimeBaseForeground;
    case 2: return TimeBaseBackground;
    default: return TimeBaseClock;
    }
}

// Rebuilds the rows from the working timeline, which SetCue must already have set. A timeline
// without points leaves the headings and a filled time base box, and Saved is not set.
void CTBMTrigger::LoadGrid()
{
    if (m_loading || !m_item)
        return;
    InitGrid();
    FillTimeBase();
    if (m_timeline.IsEmpty())
        return;
    // Marks the points as loaded from the cue; IsCommandEnabled then refuses Record and Stop until
    // ClearGrid resets it.
    Saved = true;
    const int32_t base = m_item->LoopCommand.TBMTrigger.TimeBase;
    const int wanted = base == TimeBaseForeground ? 0 : base == TimeBaseBackground ? 2 : -1;
    // The first match wins, so a clock base selects the timer and not an animation that also
    // carries -1. If the cue's stored base is no longer in the list, the selection stays on the
    // timer.
    for (unsigned i = 0; i < m_timeBase->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(m_timeBase->GetClientData(i)) == wanted) {
            m_timeBase->SetSelection(static_cast<int>(i));
            break;
        }
    // The points are already in the timeline, hence true: each call adds a row but no duration.
    for (size_t i = 0; i < m_timeline.GetCount(); ++i)
        AddPointRow(true);
}

// Appends one row with its target. With fromModel the timeline already holds the point; without it
// a new point of the minimum duration is added, and the call fails with a message when no further
// target exists.
bool CTBMTrigger::AddPointRow(bool fromModel)
{
    int32_t cue = m_item ? m_item->GetUniqueNumber() : -1;
    int32_t page = -1;
    // The row's target is what Play Next shows after the previous row's target.
    const int32_t lastPage = m_targets.empty() ? -1 : m_targets.back().second;
    const int32_t lastCue = m_targets.empty() ? cue : m_targets.back().first;
    // For the first row the search starts from this window's own cue with page -1, that is, before
    // its first page.
    CMainItem* next = m_fireManager ? m_fireManager->ResolveTargetItem(page, lastCue, lastPage, true) : nullptr;
    if (!fromModel) {
        if (!next) {
            ShowBox(this, LoadResString(TextNoMoreCues), MB_ICONINFORMATION);
            return false;
        }
        // The duration has to be in the timeline before WriteRow below, which reads the times of
        // the new row from it.
        m_timeline.Durations.push_back(kMinTimepointDuration);
    }
    if (next) {
        cue = next->GetUniqueNumber();
    } else {
        // A saved point past the end of the script keeps the row after the last known one.
        cue = lastCue;
        // If the last known target was page 4, the row gets page 5 of the same cue, so the number
        // of targets still matches the number of rows.
        page = lastPage + 1;
    }
    // The count before appending is the index of the new row: 1 when only the headings are there.
    const int row = m_grid->GetNumberRows();
    m_grid->AppendRows(1);
    ++m_pointRows;
    m_targets.emplace_back(cue, page);
    for (int col : { 0, 2 }) {
        // The grid takes over the renderer and editor passed to it, so each cell gets its own new
        // objects; sharing one would need extra references.
        m_grid->SetCellRenderer(row, col, new CGridCellTimeRenderer);
        m_grid->SetCellEditor(row, col, new CGridCellTimeEditor);
    }
    m_grid->SetReadOnly(row, 1);
    m_grid->SetReadOnly(row, 3);
    m_grid->SetCellValue(row, 4, LoadResString(TextPlayNextAction));
    m_grid->SetReadOnly(row, 4);
    WriteRow(row);
    m_grid->MakeCellVisible(row, 0);
    // Shown from here because OnSelectCell does not touch the status bar during recording.
    ShowTarget(cue, page);
    return true;
}

// Copies one point's start and duration into its cells; row 1 shows point 0. A row without a
// matching point keeps its text.
void CTBMTrigger::WriteRow(int row)
{
    TimelineCursor cursor(m_timeline);
    if (!cursor.MoveTo(static_cast<size_t>(row - 1)))
        return;
    m_grid->SetCellValue(row, 0, CellValue(cursor.GetStartTime()));
    m_grid->SetCellValue(row, 2, CellValue(cursor.GetDuration()));
}

// Rewrites all point rows, since changing one point's time can shift the start of others.
void CTBMTrigger::RefreshTimes()
{
    for (int row = 1; row < m_grid->GetNumberRows(); ++row)
        WriteRow(row);
}

// Applies a new start (column 0) or duration (column 2) in milliseconds. Headings and other
// columns are refused without a message, and the parent is told only after the timeline accepted
// the value.
bool CTBMTrigger::ApplyCellEdit(int row, int col, int32_t ms)
{
    if (row < 1 || (col != 0 && col != 2))
        return false;
    TimelineCursor cursor(m_timeline);
    cursor.MoveTo(static_cast<size_t>(row - 1));
    try {
        if (col == 0)
            cursor.SetStartTime(ms);
        else
            cursor.SetDuration(ms);
    } catch (const CTriggerException& e) {
        // The cell already shows the rejected entry, so after the message the rows are written
        // back from the timeline.
        ShowBox(this, wxString::FromUTF8(e.what()), MB_ICONEXCLAMATION);
        RefreshTimes();
        return false;
    }
    // Setting cell values from code does not raise the grid's cell changed event, so this cannot
    // lead back into OnCellChanged.
    RefreshTimes();
    SetModified(true);
    return true;
}

void CTBMTrigger::OnCellChanged(wxGridEvent& event)
{
    long ms = 0;
    m_grid->GetCellValue(event.GetRow(), event.GetCol()).ToLong(&ms);
    // The entry goes through the same time-of-day conversion as CellValue, so the timeline
    // receives a value in the form the cells display.
    ApplyCellEdit(event.GetRow(), event.GetCol(), TimeOfDayToMs(MsToTimeOfDay(static_cast<int32_t>(ms))));
}

void CTBMTrigger::OnSelectCell(wxGridEvent& event)
{
    event.Skip();
    // While recording, the status line belongs to the newest point, which AddPointRow shows;
    // following the selection would overwrite it.
    if (Recording)
        return;
    const int row = event.GetRow();
    m_lastSelection = row;
    if (row > 0 && static_cast<size_t>(row - 1) < m_targets.size())
        ShowTarget(m_targets[row - 1].first, m_targets[row - 1].second);
    else
        SetStatusText(wxString());
}

// Writes the target's number and cue type to the status bar. An item with Index 2 and several
// pages, none hidden, reads "3.2" for page 1, followed by the type name; an item with a single
// page reads just "3".
void CTBMTrigger::ShowTarget(int32_t cue, int32_t page)
{
    CMainItem* item = nullptr;
    if (m_fireManager) {
        auto node = m_fireManager->FindNodeById(cue);
        item = m_fireManager->ItemAt(node);
    }
    // The cue being edited may be unknown to the fire manager, in which case this window's own
    // item is used if the number matches.
    if (!item)
        item = m_item && m_item->GetUniqueNumber() == cue ? m_item : nullptr;
    if (!item) {
        SetStatusText(wxString());
        return;
    }
    // The page can be -1 when none was resolved; it then counts as the first page.
    wxString number = item->GetPageCount() >= 2
                          ? wxString::Format("%d.%d", item->Index + 1, VisiblePageNumber(item, std::max(page, 0)))
                          : wxString::Format("%d", item->Index + 1);
    SetStatusText(number + " " + CueTypeName(item->GetCueType()));
}

wxString CTBMTrigger::GetStatusText() const
{
    return GetStatusBar() ? GetStatusBar()->GetStatusText() : wxString();
}

// The single source for enabled states, used by the tool bar, the update events and the user's
// menus. Record doubles as the pause command, so it stays enabled while recording on the clock but
// not on a media time base, which cannot be paused from here. Play Next also needs a last point
// longer than zero, so that no empty point is left behind.
bool CTBMTrigger::IsCommandEnabled(int id) const
{
    const bool mediaBase = GetTimeBaseData() != -1;
    switch (id) {
    case IdTriggerClearGrid:
    case IdTriggerSave: return !Recording;
    case IdTriggerBrowseAction: return false;
    case IdTriggerRecord: return !Saved && !(Recording && mediaBase);
    case IdTriggerStop: return Recording && !Saved;
    case IdTriggerCueCommand: return !Recording && !Saved;
    case IdTriggerPlayNext: return Recording && !Paused && m_timeline.GetLastDuration() > 0;
    case IdTriggerCustomize: return true;
    default: return false;
    }
}

// Shows the pause face only while recording is running; when paused the record face returns.
// m_pauseFaceShown remembers the face so that frequent update events do not redraw the bar, and -1
// forces the next call to set it. The tool can be missing when the user took it off the bar.
void CTBMTrigger::UpdateRecordFace()
{
    const bool pauseFace = Recording && !Paused;
    wxAuiToolBarItem* tool = m_toolbar->FindTool(IdTriggerRecord);
    if (!tool || m_pauseFaceShown == int(pauseFace))
        return;
    m_pauseFaceShown = int(pauseFace);
    tool->SetShortHelp(ToolTip(IdTriggerRecord, LoadResString(pauseFace ? TextPause : TextRecord)));
    tool->SetBitmap(ThemeIcon(pauseFace ? "media-playback-pause" : "media-record", m_barOptions.largeIcons ? 32 : 16));
    m_toolbar->Refresh();
}

// Sets the states at once, without waiting for the next update event. Called after changes made in
// code, such as a tick or a rebuilt bar.
void CTBMTrigger::RefreshCommands()
{
    for (int id : { IdTriggerClearGrid, IdTriggerBrowseAction, IdTriggerSave, IdTriggerRecord, IdTriggerStop,
                    IdTriggerPlayNext })
        m_toolbar->EnableTool(id, IsCommandEnabled(id));
    UpdateRecordFace();
    m_toolbar->Refresh();
}

void CTBMTrigger::OnUpdateTool(wxUpdateUIEvent& event)
{
    event.Enable(IsCommandEnabled(event.GetId()));
    if (event.GetId() == IdTriggerRecord)
        UpdateRecordFace();
}

void CTBMTrigger::OnTool(wxCommandEvent& event)
{
    // The application's filter gives a tool's click the toolkit's id of its command.
    if (UnmapCommandId(event.GetId()) == IdTriggerCustomize) {
        // The customize sheet over this window's bar, with its keyboard and options pages.
        if (const auto& customize = GetFrameHooks().customizeBars)
            customize(*this);
        return;
    }
    // The commands belong to the cue editor that owns this window.
    if (wxWindow* parent = GetParent()) {
        // The event's id is passed on as it came, and the event object lets the parent tell that
        // the command was issued from this window.
        wxCommandEvent forwarded(wxEVT_MENU, event.GetId());
        forwarded.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(forwarded);
    }
}

// Each tick adds 1000 to the elapsed time and to the last point. Only the last row is rewritten,
// because no point follows whose start could move. The commands are refreshed since Play Next
// becomes available once the last duration is above zero.
void CTBMTrigger::RecordingTick()
{
    Elapsed += 1000;
    m_timeline.GrowLast(1000);
    if (m_grid->GetNumberRows() > 1)
        WriteRow(m_grid->GetNumberRows() - 1);
    RefreshCommands();
}

// The tick timer advances this window's own recording; the forward timer only passes a tick event
// to TickTarget and does nothing when that is null.
void CTBMTrigger::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == IdTriggerTickTimer) {
        RecordingTick();
    } else if (event.GetId() == IdTriggerForwardTimer && TickTarget) {
        wxCommandEvent tick(EVT_TIME_TRIGGER_TICK, GetId());
        tick.SetEventObject(this);
        TickTarget->GetEventHandler()->ProcessEvent(tick);
    }
}

// Stores the placement that Create reads back, then tells the parent while the window is still
// registered, so a handler can find it through FindTimeTriggerWindow.
void CTBMTrigger::OnClose(wxCloseEvent& event)
{
    if (IProfileValues* profile = GetControlsProfile()) {
        const wxRect r = GetRect();
        profile->WriteProfileString(kPlacementSection, kPlacementKey,
                                    wxString::Format("%d,%d,%d,%d", r.x, r.y, r.width, r.height));
    }
    if (const auto& reset = GetFrameHooks().resetCurrentCue)
        reset();
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent notify(EVT_TIME_TRIGGER_NOTIFY, GetId());
        notify.SetInt(2);
        notify.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(notify);
    }
    // A closed frame is destroyed later, not at once, so the timers are stopped here to keep ticks
    // from reaching it in between.
    m_tick.Stop();
    m_forward.Stop();
    // Leave the registry now: a new window may be asked for before this one is gone.
    auto& windows = Registry();
    auto it = windows.find(GetParent());
    if (it != windows.end() && it->second == this)
        windows.erase(it);
    if (g_current == this)
        g_current = nullptr;
    // Lets the frame's default close handling go on and destroy the window.
    event.Skip();
}

// ---------------------------------------------------------------- the tool bar

wxAuiToolBar* CTBMTrigger::GetTriggerToolBar() const
{
    return m_toolbar;
}

// Gives an empty tip when screen tips are off. Only the first key is shown: "Record" with Ctrl+R
// and F5 becomes "Record (Ctrl+R)".
wxString CTBMTrigger::ToolTip(int command, const wxString& name) const
{
    if (!m_barOptions.screenTips)
        return wxString();
    const std::vector<wxString> keys = m_keys.GetKeys(command);
    if (!m_barOptions.shortcutsInTips || keys.empty())
        return name;
    return wxString::Format("%s (%s)", name, keys.front());
}

// Recreates the bar from m_barCommands. Every change to the commands, options or keys that shows
// on the bar has to end here, as the tools hold fixed texts, tips and icons.
void CTBMTrigger::RebuildToolBar()
{
    // The user's menus' buttons of the last layout go once their events are over; the
    // time base box comes back at the end.
    for (size_t i = 0; i < m_toolbar->GetToolCount(); ++i) {
        wxWindow* window = m_toolbar->FindToolByIndex(static_cast<int>(i))->GetWindow();
        if (window && window != m_timeBase) {
            window->Hide();
            // The old button lives on until it is destroyed, so it gives up its id for the new
            // button that may take the same one below.
            window->SetId(wxID_ANY);
            wxTheApp->ScheduleForDestruction(window);
        }
    }
    m_toolbar->ClearTools();
    const int size = m_barOptions.largeIcons ? 32 : 16;
    for (int command : m_barCommands) {
        if (command == kBarSeparator) {
            m_toolbar->AddSeparator();
        } else if (IsBarUserMenu(command)) {
            // A menu on the bar is a button that drops the menu down below itself.
            auto* button = new wxButton(m_toolbar, kFirstUserMenuTool + (kBarUserMenu - command),
                                        wxMenuItem::GetLabelText(m_userMenus.GetTitle(command)), wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
            button->Bind(wxEVT_BUTTON, [this, button, command](wxCommandEvent&) {
                // Built on each click so that the items show the current enabled states. PopupMenu
                // returns only after the menu is dismissed, so freeing it afterwards is correct.
                std::unique_ptr<wxMenu> menu(BuildUserMenu(command));
                if (menu)
                    button->PopupMenu(menu.get(), 0, button->GetSize().y);
            });
            m_toolbar->AddControl(button);
        } else if (const TriggerCommand* tool = FindTriggerCommand(command)) {
            const wxString name = LoadResString(tool->text);
            m_toolbar->AddTool(command, name, ThemeIcon(tool->icon, size), ToolTip(command, name));
        }
    }
    // The time base box is not part of m_barCommands; it is always put last and cannot be moved or
    // removed by customizing.
    m_toolbar->AddSeparator();
    m_toolbar->AddControl(m_timeBase);
    m_toolbar->Realize();
    // The record tool was just created with its record face, so the remembered face no longer
    // holds.
    m_pauseFaceShown = -1;
    RefreshCommands();
    LayoutChildren();
}

// The caller owns the returned menu and has to allow for null. Enabled states are fixed at the
// time of building.
wxMenu* CTBMTrigger::BuildUserMenu(int menu) const
{
    return m_userMenus.Build(menu, [this](wxMenu& popup, int command) {
        wxMenuItem* item = popup.Append(command, CommandLabel(command));
        item->Enable(IsCommandEnabled(command));
    });
}

std::vector<ICustomizeBars::Category> CTBMTrigger::GetCategories() const
{
    std::vector<int> all;
    for (const TriggerCommand& command : kTriggerCommands)
        all.push_back(command.id);
    // Sorted by the displayed label without regard to case, so the order follows the loaded
    // strings and not the ids.
    std::sort(all.begin(), all.end(), [this](int a, int b) { return CommandLabel(a).CmpNoCase(CommandLabel(b)) < 0; });
    return {{LoadResString(9169), all}, {LoadResString(9162), {kBarNewMenu}}};
}

wxString CTBMTrigger::CommandLabel(int command) const
{
    if (command == kBarNewMenu)
        return LoadResString(9162);
    const TriggerCommand* tool = FindTriggerCommand(command);
    return tool ? LoadResString(tool->text) : wxString::Format("%d", command);
}

wxString CTBMTrigger::GetBarTitle(int) const
{
    return LoadResString(TextCaption);
}

// This window has a single bar, numbered 1; the other bar methods refuse any other number too.
CCVBar* CTBMTrigger::GetBar(int bar) const
{
    return bar == 1 ? m_toolbar : nullptr;
}

std::vector<int> CTBMTrigger::GetBarCommands(int bar) const
{
    return bar == 1 ? m_barCommands : std::vector<int>();
}

std::vector<int> CTBMTrigger::GetUserMenus() const
{
    std::vector<int> menus;
    m_userMenus.CollectMenus(m_barCommands, menus);
    return menus;
}

// Puts a command on the bar at most once: one that is already there is moved to the new place.
bool CTBMTrigger::InsertBarCommand(int bar, int command, int index)
{
    // Only this window's commands and the user's menus go on its bar.
    if (bar != 1 || command == kBarSeparator || (command > 0 && !FindTriggerCommand(command)))
        return false;
    command = m_userMenus.TakeForBar(command, GetUserMenus());
    // TakeForBar may answer with a different number than it was given, so the result is checked
    // again, with kBarSeparator taken as a refusal.
    if (command == kBarSeparator || (!IsBarUserMenu(command) && !FindTriggerCommand(command)))
        return false;
    // On the default list of seven entries an index of 50 becomes 7, which appends the command.
    index = std::clamp(index, 0, static_cast<int>(m_barCommands.size()));
    const auto present = std::find(m_barCommands.begin(), m_barCommands.end(), command);
    if (present != m_barCommands.end())
        return MoveBarCommand(bar, static_cast<int>(present - m_barCommands.begin()), index);
    m_barCommands.insert(m_barCommands.begin() + index, command);
    RebuildToolBar();
    return true;
}

bool CTBMTrigger::MoveBarCommand(int bar, int from, int to)
{
    if (bar != 1 || !MoveBarEntry(m_barCommands, from, to))
        return false;
    RebuildToolBar();
    return true;
}

// A separator may not come first or last or next to another one. On the default bar, indexes 3 and
// 4 are refused because entry 3 is a separator, while 5 puts one between Record and Stop.
bool CTBMTrigger::InsertBarSeparator(int bar, int index)
{
    const int count = static_cast<int>(m_barCommands.size());
    if (bar != 1 || index <= 0 || index >= count || m_barCommands[static_cast<size_t>(index)] == kBarSeparator ||
        m_barCommands[static_cast<size_t>(index) - 1] == kBarSeparator)
        return false;
    m_barCommands.insert(m_barCommands.begin() + index, kBarSeparator);
    RebuildToolBar();
    return true;
}

bool CTBMTrigger::RemoveBarEntry(int bar, int index)
{
    if (bar != 1 || index < 0 || index >= static_cast<int>(m_barCommands.size()))
        return false;
    m_barCommands.erase(m_barCommands.begin() + index);
    RebuildToolBar();
    return true;
}

// Restores only the command list; keys and bar options keep their settings.
void CTBMTrigger::ResetBar(int bar)
{
    if (bar != 1)
        return;
    m_barCommands.assign(std::begin(kTriggerBarCommands), std::end(kTriggerBarCommands));
    RebuildToolBar();
}

bool CTBMTrigger::RenameUserMenu(int menu, const wxString& title)
{
    if (!m_userMenus.Rename(menu, title))
        return false;
    RebuildToolBar();
    return true;
}

bool CTBMTrigger::InsertUserMenuCommand(int menu, int command, int index)
{
    const auto accepts = [](int entry) { return FindTriggerCommand(entry) != nullptr; };
    // A menu moved in leaves the bar.
    const auto leave = [this](int moved) {
        m_barCommands.erase(std::remove(m_barCommands.begin(), m_barCommands.end(), moved), m_barCommands.end());
    };
    // Must be read before Insert, because the `leave` callback may take the command off the bar
    // during that call.
    const bool onBar = std::find(m_barCommands.begin(), m_barCommands.end(), command) != m_barCommands.end();
    if (!m_userMenus.Insert(menu, command, index, accepts, leave, GetUserMenus()))
        return false;
    // The bar looks different only when a menu moved from it into another menu; a plain command
    // stays on the bar as well.
    if (onBar && IsBarUserMenu(command))
        RebuildToolBar();
    return true;
}

void CTBMTrigger::SetBarOptions(const CommandBarOptions& options)
{
    if (options == m_barOptions)
        return;
    m_barOptions = options;
    RebuildToolBar();
}

// Records only the parts disabled here, so the caller can enable exactly those again and leave
// alone any that were disabled before. The weak references turn null if a part is destroyed
// meanwhile.
void CTBMTrigger::DisableAllButBars(std::vector<wxWeakRef<wxWindow>>& disabled)
{
    for (wxWindow* part : {static_cast<wxWindow*>(m_grid), static_cast<wxWindow*>(GetStatusBar())})
        if (part && part->IsEnabled()) {
            part->Disable();
            disabled.emplace_back(part);
        }
}

// Keys can be given only to this window's commands. The accelerator table makes the key work, and
// the rebuilt bar shows it in the tips, so both follow each change.
bool CTBMTrigger::AssignKey(int command, const wxString& key)
{
    if (!FindTriggerCommand(command) || !m_keys.Assign(command, key))
        return false;
    SetAcceleratorTable(m_keys.Table());
    RebuildToolBar();
    return true;
}

bool CTBMTrigger::RemoveKey(int command, const wxString& key)
{
    if (!m_keys.Remove(command, key))
        return false;
    SetAcceleratorTable(m_keys.Table());
    RebuildToolBar();
    return true;
}

void CTBMTrigger::ResetKeys()
{
    m_keys.Clear();
    SetAcceleratorTable(m_keys.Table());
    RebuildToolBar();
}

// ---------------------------------------------------------------- registry

CTBMTrigger* GetTimeTriggerWindow(CMainItem* item, CCueFireManager* fireManager, wxWindow* parent, bool create)
{
    auto& windows = Registry();
    auto it = windows.find(parent);
    if (it != windows.end()) {
        // An existing window is reused and reloaded with the given cue even when `create` is
        // false, which replaces its working points.
        it->second->SetCue(item, fireManager);
        g_current = it->second;
        return it->second;
    }
    if (!create || !parent)
        return nullptr;
    auto* window = new CTBMTrigger;
    if (!window->Create(parent, item, fireManager)) {
        // Not yet registered or shown at this point, so it can be deleted directly. Once created,
        // the window is destroyed through its close event or with its parent.
        delete window;
        return nullptr;
    }
    windows[parent] = window;
    g_current = window;
    return window;
}

// A plain lookup: unlike GetTimeTriggerWindow it neither reloads the cue nor makes the window
// current.
CTBMTrigger* FindTimeTriggerWindow(wxWindow* parent)
{
    auto& windows = Registry();
    auto it = windows.find(parent);
    return it == windows.end() ? nullptr : it->second;
}

// Acts only on the window last made current, and only if it belongs to the given parent. A null
// fire manager matches any window.
void CloseTimeTriggerWindow(CCueFireManager* fireManager, wxWindow* parent, bool keepModified)
{
    CTBMTrigger* window = g_current;
    if (!window)
        return;
    if (fireManager && window->GetFireManager() != fireManager)
        return;
    if (window->GetParent() != parent)
        return;
    // Clearing the flag also notifies the parent with 0, before the closing notification with 2
    // that Close brings about.
    if (!keepModified)
        window->SetModified(false);
    window->Close();
}
