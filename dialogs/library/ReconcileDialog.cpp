/*
 * Shows the copies of each song, the library's and those held by cues, and lets the user bring
 * them into line. The data object holds one group per song with the library copy first, and the
 * list's rows refer into it by group and index. The buttons act on the selected entry: copying the
 * library's version into cues, a cue's version into the library, or saving a cue as a new song.
 * FillList rebuilds the rows and must follow any change to the groups' make-up; after a change of
 * contents alone, a redraw and UpdateButtons are enough.
 */
#include "dialogs/library/ReconcileDialog.h"

#include "base/GlobalHelpers.h"
#include "library/SongTable.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/headerctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// Widths and titles are both indexed by column, in the order CellText uses, so a new column needs
// all three changed together.
constexpr int kColumnWidths[CReconcileList::kColumns] = {150, 80, 150, 120, 120, 80, 45};
constexpr unsigned kColumnTitles[CReconcileList::kColumns] = {51810, 51811, 185, 186, 141, 187, 188};
constexpr unsigned kStrReplaceCue = 51744;
constexpr unsigned kStrReplaceCueText = 51745;
constexpr unsigned kStrReplaceRecord = 51742;
constexpr unsigned kStrReplaceRecordText = 51743;
constexpr unsigned kStrReconcile = 64107;
// The position in this list is used directly as the dialog's filter value, so the order must match
// the filter constants.
constexpr unsigned kStrShowChoices[] = {66314, 66315, 66316};
constexpr unsigned kStrLocked = 66317;
constexpr unsigned kStrNormal = 66318;
constexpr unsigned kStrAttention = 66319;
constexpr unsigned kStrShow = 66320;
const wxColour kGreen(0, 255, 0);
const wxColour kRed(255, 0, 0);

struct ButtonSpec {
    int id;
    unsigned label;
    unsigned note;
};
// Each button with the line that says what it does.
constexpr ButtonSpec kButtons[] = {
    {CReconcileDialog::IDC_REFRESH, 63332, 66321},
    {CReconcileDialog::IDC_REFRESH_ALL, 66322, 66323},
    {CReconcileDialog::IDC_UPDATE, 66324, 66325},
    {CReconcileDialog::IDC_ADD, 42758, 66326},
    {CReconcileDialog::IDC_RECONCILE_ALL, 66327, 66328},
};

} // namespace

// ---------------------------------------------------------------- list

CReconcileList::CReconcileList(wxWindow* parent, wxWindowID id, CReconcileDataNew& data)
    : wxVListBox(parent, id, wxDefaultPosition, wxSize(parent->FromDIP(745), parent->FromDIP(260)), wxBORDER_SUNKEN),
      m_data(data)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

void CReconcileList::SetRows(std::vector<Row> rows)
{
    // Rows are indices into the data, not pointers, so they have to be set again when groups or
    // entries move.
    m_rows = std::move(rows);
    SetItemCount(m_rows.size());
    Refresh();
}

int CReconcileList::ColumnWidth(int column) const
{
    return FromDIP(kColumnWidths[column]);
}

// Null for no selection, for a separator row (group -1) and for indices the data no longer has.
// The pointer refers into the group, so it must not be kept while the group's entries are moved or
// removed.
const CCReconcileItem* CReconcileList::Entry(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(row)].group < 0)
        return nullptr;
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (r.group >= static_cast<int>(m_data.size()))
        return nullptr;
    const CReconcileGroup& group = m_data[static_cast<size_t>(r.group)];
    return r.index < static_cast<int>(group.size()) ? &group[static_cast<size_t>(r.index)] : nullptr;
}

wxString CReconcileList::CellText(int row, int column) const
{
    const CCReconcileItem* entry = Entry(row);
    if (!entry)
        return wxString();
    const CLyricItem& item = *entry->item;
    switch (column) {
    // Title and song id are shown on the library's row alone; the cue rows below it leave them
    // blank.
    case 0: return entry->owner == kHolderLibrary ? item.SongTitle : wxString();
    case 1: return entry->owner == kHolderLibrary ? item.SongID : wxString();
    case 2: return item.GetName();
    case 3: return FormatReconcileTime(item.CreateTime);
    case 4: return FormatReconcileTime(item.ModificationTime);
    case 5: return ReconcileHolderText(entry->owner);
    case 6: return LoadResString(entry->locked ? kStrLocked : kStrNormal);
    default: return wxString();
    }
}

void CReconcileList::CellColours(int row, int column, wxColour& back, wxColour& text) const
{
    back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const CCReconcileItem* entry = Entry(row);
    if (!entry)
        return;
    // A modification time is good when it equals the newest among the song's copies, and a status
    // when the entry isn't locked. Other columns keep the plain window colours.
    bool good = true;
    if (column == kModifiedColumn)
        good = entry->item->ModificationTime == m_data.GetNewestTimeOfSong(*entry->item);
    else if (column == kStatusColumn)
        good = !entry->locked;
    else
        return;
    back = good ? kGreen : kRed;
    if (!good)
        text = *wxWHITE;
}

void CReconcileList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    const int row = static_cast<int>(n);
    const bool selected = IsSelected(n);
    int x = rect.x;
    for (int column = 0; column < kColumns; ++column) {
        const wxRect cell(x, rect.y, ColumnWidth(column), rect.height);
        x += cell.width;
        wxColour back, text;
        CellColours(row, column, back, text);
        // Separator rows have no entry, so they get no coloured cells.
        const bool coloured = Entry(row) && (column == kModifiedColumn || column == kStatusColumn);
        // The two coloured cells keep their colours on a selected row.
        if (coloured || !selected) {
            dc.SetBrush(wxBrush(back));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(cell);
        } else {
            // Nothing is painted behind this cell, so the selection background that the base class
            // drew stays visible.
            text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        }
        dc.SetTextForeground(text);
        // Long text is cut at the cell's edge. The clipping must be removed again before the grid
        // line and the next cell are drawn.
        dc.SetClippingRegion(cell);
        dc.DrawLabel(CellText(row, column), cell.Deflate(FromDIP(3), 0), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        dc.DestroyClippingRegion();
        // Grid lines.
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)));
        // DrawLine leaves out its end point, hence the extra pixel that joins the lines of
        // neighbouring rows.
        dc.DrawLine(cell.GetRight(), cell.y, cell.GetRight(), cell.GetBottom() + 1);
    }
    dc.DrawLine(rect.x, rect.GetBottom(), x, rect.GetBottom());
}

wxCoord CReconcileList::OnMeasureItem(size_t) const
{
    return GetCharHeight() + FromDIP(6);
}

// ---------------------------------------------------------------- dialog

CReconcileDialog::CReconcileDialog(CReconcileDataNew& data, wxWindow* parent, int show)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kStrReconcile), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_data(data), m_showIndex(show)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* showRow = new wxBoxSizer(wxHORIZONTAL);
    showRow->Add(new wxStaticText(this, wxID_ANY, LoadResString(kStrShow)), wxSizerFlags().Center().Border(wxRIGHT));
    m_show = new wxChoice(this, IDC_SHOW);
    for (unsigned text : kStrShowChoices)
        m_show->Append(LoadResString(text));
    m_show->SetSelection(show);
    showRow->Add(m_show, wxSizerFlags().Center());
    top->Add(showRow, wxSizerFlags().Border());

    // The header and the list are separate windows that line up because both scale the same widths
    // with FromDIP.
    m_header = new wxHeaderCtrlSimple(this);
    for (int column = 0; column < CReconcileList::kColumns; ++column)
        m_header->AppendColumn(wxHeaderColumnSimple(LoadResString(kColumnTitles[column]), FromDIP(kColumnWidths[column]),
                                                    wxALIGN_LEFT, 0));
    top->Add(m_header, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
    m_list = new CReconcileList(this, IDC_LIST, data);
    top->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));

    auto* buttons = new wxFlexGridSizer(2, FromDIP(4), FromDIP(8));
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new wxButton(this, spec.id, LoadResString(spec.label));
        buttons->Add(button, wxSizerFlags().Expand());
        buttons->Add(new wxStaticText(this, wxID_ANY, LoadResString(spec.note)), wxSizerFlags().CenterVertical());
    }
    top->Add(buttons, wxSizerFlags().Border());
    top->Add(new wxStaticText(this, wxID_ANY, LoadResString(kStrAttention)), wxSizerFlags().Border(wxLEFT | wxRIGHT));
    top->Add(CreateStdDialogButtonSizer(wxOK), wxSizerFlags().Right().Border());
    SetSizerAndFit(top);

    // OnRefresh, OnRefreshAll and OnUpdate call this before they replace a newer version with an
    // older one.
    confirm = [this](const wxString& text, const wxString& caption) {
        MessageBoxRequest request;
        request.owner = this;
        request.text = text;
        request.caption = caption;
        request.type = MB_YESNO | MB_ICONQUESTION;
        return PlatformMessageBox(request) == IDYES;
    };
    // Offers the cue's own names and a unique song id made from its present one. The three results
    // are written only when the user accepts, and the cue itself isn't changed here.
    askNewSong = [this](CLyricItem& cue, wxString& title, wxString& cueName, wxString& songId) {
        CSaveSongDialog dialog(nullptr);
        dialog.m_song = &cue;
        dialog.m_cueName = cue.GetName();
        dialog.m_songId = MakeUniqueSongID(cue.SongID, false, true);
        dialog.m_title = cue.SongTitle;
        (void)this;
        if (dialog.DoModal() != wxID_OK)
            return false;
        title = dialog.m_title;
        cueName = dialog.m_cueName;
        songId = dialog.m_songId;
        return true;
    };

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    m_show->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetShow(m_show->GetSelection()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, IDC_REFRESH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefreshAll(); }, IDC_REFRESH_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpdate(); }, IDC_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReconcileAll(); }, IDC_RECONCILE_ALL);
    // Comes last because filling the list also updates the buttons, which must exist by then.
    FillList();
}

wxButton* CReconcileDialog::GetButton(int id) const
{
    // Null for an unknown id. UpdateButtons uses the result unchecked, so the buttons it names
    // must stay in kButtons.
    return dynamic_cast<wxButton*>(FindWindow(id));
}

void CReconcileDialog::SetShow(int show)
{
    m_showIndex = show;
    // Setting the choice from code sends no event, so this doesn't call itself again through the
    // handler.
    m_show->SetSelection(show);
    FillList();
}

// The filter also limits what OnReconcileAll works on, not just what is listed.
bool CReconcileDialog::Shows(const CReconcileGroup& group) const
{
    switch (m_showIndex) {
    case ShowLastOperation: return group.marked && group.HasDifferences();
    case ShowAllProblems: return group.HasDifferences();
    default: return true;
    }
}

void CReconcileDialog::FillList()
{
    std::vector<CReconcileList::Row> rows;
    for (size_t g = 0; g < m_data.size(); ++g) {
        if (!Shows(m_data[g]))
            continue;
        for (size_t i = 0; i < m_data[g].size(); ++i)
            rows.push_back({static_cast<int>(g), static_cast<int>(i)});
        // A separator follows each shown group and the last one is dropped below. Groups of 3 and
        // 2 entries give 3 + 1 + 2 = 6 rows.
        rows.push_back({-1, 0});
    }
    if (!rows.empty())
        rows.pop_back();
    m_list->SetRows(std::move(rows));
    // A selection made from code sends no event, so the buttons are updated by hand afterwards.
    m_list->SetSelection(m_list->GetItemCount() > 0 ? 0 : wxNOT_FOUND);
    UpdateButtons();
}

const CCReconcileItem* CReconcileDialog::SelectedEntry() const
{
    return m_list->Entry(m_list->GetSelection());
}

CReconcileGroup* CReconcileDialog::SelectedGroup() const
{
    const int row = m_list->GetSelection();
    // Once Entry has found something, the row and its group index are known to be valid.
    if (!m_list->Entry(row))
        return nullptr;
    return &m_data[static_cast<size_t>(m_list->GetRows()[static_cast<size_t>(row)].group)];
}

void CReconcileDialog::UpdateButtons()
{
    // This button depends on the data and the filter, not on the selection; the others stay off
    // while no entry is selected.
    GetButton(IDC_RECONCILE_ALL)->Enable(m_data.HasDifferences(m_showIndex == ShowLastOperation));
    const CCReconcileItem* entry = SelectedEntry();
    CReconcileGroup* group = SelectedGroup();
    bool refresh = false, update = false, add = false, refreshAll = false;
    if (entry && group) {
        const CLyricItem& library = group->Library();
        const bool differs = entry->item->ModificationTime != library.ModificationTime;
        const bool isLibrary = entry->owner == kHolderLibrary;
        // Refresh writes into the cue, so the cue's lock counts. Update and Add write to the
        // library, so the lock of the group's first entry counts instead.
        refresh = !isLibrary && !group->IsLibraryMissing() && differs && !entry->locked;
        update = differs && !group->front().locked;
        add = !isLibrary && !group->front().locked && differs;
        bool unlockedCue = false;
        // Starts at 1 because entry 0 is the library's copy; a single unlocked cue is enough.
        for (size_t i = 1; i < group->size(); ++i)
            unlockedCue = unlockedCue || !(*group)[i].locked;
        refreshAll = unlockedCue && !group->IsLibraryMissing() && group->HasDifferences();
    }
    GetButton(IDC_REFRESH)->Enable(refresh);
    GetButton(IDC_UPDATE)->Enable(update);
    GetButton(IDC_ADD)->Enable(add);
    GetButton(IDC_REFRESH_ALL)->Enable(refreshAll);
}

void CReconcileDialog::OnRefresh()
{
    const CCReconcileItem* entry = SelectedEntry();
    CReconcileGroup* group = SelectedGroup();
    if (!entry || !group || entry->owner == kHolderLibrary || entry->locked)
        return;
    // The question appears only when the cue is newer than the library, as its later changes would
    // be lost. A cue from 10:00 against a record from 9:00 asks; the reverse doesn't.
    if (entry->item->ModificationTime > group->Library().ModificationTime &&
        !confirm(LoadResString(kStrReplaceCueText), LoadResString(kStrReplaceCue)))
        return;
    {
        // The block ends the wait cursor before the list is redrawn and takes the focus.
        wxBusyCursor wait;
        m_data.Refresh(*entry, group->Library());
    }
    m_list->Refresh();
    m_list->SetFocus();
    UpdateButtons();
}

void CReconcileDialog::OnUpdate()
{
    const CCReconcileItem* entry = SelectedEntry();
    CReconcileGroup* group = SelectedGroup();
    if (!entry || !group || group->front().locked)
        return;
    // The mirror case of OnRefresh: here the library's record is the newer one that would be
    // replaced.
    if (group->Library().ModificationTime > entry->item->ModificationTime &&
        !confirm(LoadResString(kStrReplaceRecordText), LoadResString(kStrReplaceRecord)))
        return;
    // Read before saving, because the reload below can change the answer, and a song new to the
    // library is shown at the end.
    const bool wasMissing = group->IsLibraryMissing();
    bool saved = false;
    {
        wxBusyCursor wait;
        saved = m_data.Library().SaveSong(*entry->item);
        // After a failed save the group keeps its old library copy, so the list doesn't show a
        // state that wasn't stored.
        if (saved)
            m_data.ReloadLibraryCopy(*group, false);
    }
    m_list->Refresh();
    m_list->SetFocus();
    UpdateButtons();
    if (saved && wasMissing && showSong)
        showSong(group->Library().SongTitle, group->Library().SongID);
}

void CReconcileDialog::OnRefreshAll()
{
    CReconcileGroup* group = SelectedGroup();
    if (!group || group->IsLibraryMissing())
        return;
    // One question covers the whole group, asked if at least one unlocked cue is newer than the
    // library's copy.
    bool newer = false;
    for (size_t i = 1; i < group->size(); ++i)
        newer = newer || (!(*group)[i].locked && (*group)[i].item->ModificationTime > group->Library().ModificationTime);
    if (newer && !confirm(LoadResString(kStrReplaceCueText), LoadResString(kStrReplaceCue)))
        return;
    {
        wxBusyCursor wait;
        for (size_t i = 1; i < group->size(); ++i)
            m_data.Refresh((*group)[i], group->Library());
    }
    m_list->Refresh();
    m_list->SetFocus();
    UpdateButtons();
}

void CReconcileDialog::OnReconcileAll()
{
    bool added = false;
    {
        wxBusyCursor wait;
        // ResolveGroup stands left of the ||, so it runs for each shown group; the other way
        // round, the first added song would stop the rest from being resolved.
        for (CReconcileGroup& group : m_data)
            if (Shows(group))
                added = m_data.ResolveGroup(group) || added;
    }
    // The library is told once after the loop, however many songs were added.
    if (added)
        m_data.Library().SongsAdded();
    // The rows aren't rebuilt, so groups that were just resolved stay in view with their new state
    // until the list is next filled.
    m_list->Refresh();
    UpdateButtons();
}

void CReconcileDialog::OnAdd()
{
    const int row = m_list->GetSelection();
    const CCReconcileItem* entry = SelectedEntry();
    if (!entry || entry->owner == kHolderLibrary || !askNewSong)
        return;
    // A copy, because entry points into a group that is taken apart below, while its item is still
    // needed.
    const CCReconcileItem kept = *entry;
    // Group and index are noted before the dialog opens; the row is valid because its entry was
    // found.
    const size_t groupIndex = static_cast<size_t>(m_list->GetRows()[static_cast<size_t>(row)].group);
    const size_t index = static_cast<size_t>(m_list->GetRows()[static_cast<size_t>(row)].index);
    wxString title, cueName, songId;
    if (!askNewSong(*kept.item, title, cueName, songId))
        return;
    CLyricItem song;
    bool saved = false;
    {
        wxBusyCursor wait;
        // The new names go into a clone, so the cue is left as it was if the save fails.
        CloneByArchive(*kept.item, song);
        song.SongTitle = title;
        song.Title = cueName;
        song.SongID = songId;
        saved = m_data.Library().SaveSong(song);
        if (saved) {
            // The cue takes over the saved song first, while it is still at its old place, and
            // then leaves the group.
            m_data.Refresh(kept, song);
            m_data.MoveItemToOwnGroup(groupIndex, index);
        }
    }
    if (!saved)
        return;
    // The groups have changed, so the old row indices no longer fit and the list is filled afresh.
    FillList();
    if (m_list->GetItemCount() > 0) {
        // FillList selected the first row; this moves the selection to the last one and scrolls to
        // it, and the buttons must then be updated again.
        m_list->SetSelection(static_cast<int>(m_list->GetItemCount()) - 1);
        m_list->ScrollToRow(m_list->GetItemCount() - 1);
    }
    UpdateButtons();
    if (showSong)
        showSong(title, songId);
}
