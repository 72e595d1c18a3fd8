// The song finder's Synchora source: the current playlist and the remembered playlists
// in the source list, the service's data for the shown playlist, and the Synchora menu
// and row commands.
#include "online/gui/PageSongFinder.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "frame/EditingCommands.h"
#include "frame/gui/ReportView.h"
#include "model/LyricItem.h"
#include "online/SynchoraEngine.h"
#include "online/SynchoraFinderLists.h"
#include "online/SynchoraImport.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/SYViewPlayListDlg.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {

constexpr int kDefaultRecentPlaylists = 5;

// The limit comes from the hook when one is set, otherwise it is 5. It is asked anew on each call,
// so a changed setting counts from the next fill or insertion on.
int RecentPlaylistCount()
{
    const auto& count = GetSynchoraHooks().recentPlaylists;
    return count ? count() : kDefaultRecentPlaylists;
}

// Gives null for a missing combo, for an index out of range such as the -1 of an empty selection,
// and for a row without a record. Callers therefore need just one null test.
const CSongSourceEntry* EntryAt(wxComboBox* combo, int index)
{
    return combo && index >= 0 && index < static_cast<int>(combo->GetCount())
               ? static_cast<const CSongSourceEntry*>(combo->GetClientData(static_cast<unsigned>(index)))
               : nullptr;
}

} // namespace

// Adds rows in deck mode only: first the current playlist, then the remembered ones in stored
// order. The methods below rely on this layout, with the remembered rows coming after the current
// playlist's row.
void CPageSongFinder::FillSynchoraSourceList()
{
    if (m_mode != FinderDeck)
        return;
    AddSource(LoadResString(kSyncCurrentPlaylistId), SourceSynchoraCurrent, wxString());
    IProfileValues* profile = GetControlsProfile();
    if (!profile)
        return;
    for (const RememberedPlaylist& playlist : ReadRememberedPlaylists(*profile, RecentPlaylistCount()))
        AddSource(kSyncPlaylistPrefix + playlist.name, SourceSynchoraPlaylist, playlist.id);
}

// Rebuilds the stored list from the combo's rows, so the order on screen becomes the stored order.
// Call it after each change to those rows.
void CPageSongFinder::SaveSynchoraPlaylists()
{
    IProfileValues* profile = GetControlsProfile();
    wxComboBox* combo = GetSourceCombo();
    if (!profile || !combo)
        return;
    std::vector<RememberedPlaylist> playlists;
    // Mid(4) takes off the kSyncPlaylistPrefix that the rows are built with. If the length of that
    // prefix changes, the 4 has to change too, or the stored names no longer match.
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (const CSongSourceEntry* entry = EntryAt(combo, static_cast<int>(i));
            entry && entry->Kind == SourceSynchoraPlaylist)
            playlists.push_back({combo->GetString(i).Mid(4), entry->Id});
    WriteRememberedPlaylists(*profile, playlists);
}

// Moves the selected remembered playlist to the place right below the current playlist, so the
// list runs from the latest used to the oldest. Other kinds of source are left where they are.
void CPageSongFinder::RaiseSelectedPlaylist()
{
    wxComboBox* combo = GetSourceCombo();
    const int selected = m_source.GetCurSel();
    const CSongSourceEntry* entry = EntryAt(combo, selected);
    if (!entry || entry->Kind != SourceSynchoraPlaylist)
        return;
    // Without a row for the current playlist the target is the top of the list.
    int position = 0;
    for (int i = 0; i < m_source.GetCount(); ++i)
        if (const CSongSourceEntry* other = EntryAt(combo, i); other && other->Kind == SourceSynchoraCurrent) {
            position = i + 1;
            break;
        }
    if (position != selected) {
        const wxString text = combo->GetString(static_cast<unsigned>(selected));
        void* record = combo->GetClientData(static_cast<unsigned>(selected));
        // The row is cut off from its record before it is deleted, since the same record goes back
        // in with the new row.
        m_source.SetItemData(selected, nullptr);
        m_source.DeleteString(selected);
        // Deleting a row moves those below it up by one. With row 1 selected and target 3, the
        // insertion goes to 2; with row 4 selected and target 2, the target stays 2.
        if (position > selected)
            --position;
        combo->Insert(text, static_cast<unsigned>(position), record);
    }
    // Deleting and inserting loses the selection, so it is set again even though the same playlist
    // stays chosen.
    m_source.SetCurSel(position);
    SaveSynchoraPlaylists();
}

void CPageSongFinder::ClearSynchoraPlaylists()
{
    wxComboBox* combo = GetSourceCombo();
    if (!combo)
        return;
    // Only remembered playlists shown in the source list go; a list without any (another
    // source kind) stays as it is, and so do the stored values.
    bool any = false;
    for (int i = 0; i < m_source.GetCount() && !any; ++i)
        if (const CSongSourceEntry* entry = EntryAt(combo, i))
            any = entry->Kind == SourceSynchoraPlaylist;
    if (!any)
        return;
    bool moved = false;
    // The selected row may be among those to be deleted, so the selection goes to the first row
    // beforehand. The search for the new source waits until the rows are gone and the list is
    // saved.
    if (m_source.GetCurSel() > 0) {
        m_source.SetCurSel(0);
        moved = true;
    }
    bool removed = false;
    // Runs from the bottom up, so a deletion does not shift the rows still to be visited, and
    // stops at the current playlist's row.
    for (int i = m_source.GetCount() - 1; i >= 0; --i) {
        const CSongSourceEntry* entry = EntryAt(combo, i);
        if (entry && entry->Kind == SourceSynchoraCurrent)
            break;
        if (!entry || entry->Kind != SourceSynchoraPlaylist)
            continue;
        // The row goes before its record: erasing the record first would leave the combo with a
        // pointer to freed memory. The entry's address is only compared in the erase, and it must
        // not be used after that.
        m_source.SetItemData(i, nullptr);
        m_source.DeleteString(i);
        std::erase_if(m_sourceRecords, [entry](const auto& record) { return record.get() == entry; });
        removed = true;
    }
    if (!removed)
        return;
    SaveSynchoraPlaylists();
    if (moved)
        FindNow();
}

bool CPageSongFinder::IsCurrentPlaylistSource() const
{
    const CSongSourceEntry* source = GetSelectedSource();
    return source && source->Kind == SourceSynchoraCurrent;
}

bool CPageSongFinder::IsSynchoraPlaylistSource() const
{
    const CSongSourceEntry* source = GetSelectedSource();
    return source && (source->Kind == SourceSynchoraPlaylist || source->Kind == SourceSynchoraCurrent);
}

void CPageSongFinder::RefreshIfCurrentPlaylist()
{
    if (IsCurrentPlaylistSource())
        FindNow();
}

// Decides by the shown source whether the service's data concerns the list. Kind 1 counts only
// when the source matches the engine's profile id. The current playlist takes every other kind,
// while a remembered playlist takes just the notices that a song was linked or unlinked.
void CPageSongFinder::OnSynchoraData(const wxCommandEvent& event)
{
    const CSongSourceEntry* source = GetSelectedSource();
    if (!source)
        return;
    const int kind = event.GetInt();
    bool take = false;
    if (kind == 1)
        take = source->IsCurrentSyncPlaylist(GetSynchoraEngine().GetProfileId());
    else if (source->Kind == SourceSynchoraCurrent)
        take = true;
    else if (source->Kind == SourceSynchoraPlaylist)
        take = kind == kSynchoraSongLinkedKind || kind == kSynchoraSongUnlinkedKind;
    if (!take)
        return;
    if (const auto& data = GetListSongSourceFills().synchoraData)
        data(*m_list, event);
}

// Selects the playlist if it is already listed, uses the current playlist's row if the id is the
// engine's own, and otherwise inserts a new row below that one. Each way ends in FindNow.
void CPageSongFinder::ShowChosenPlaylist(const wxString& id, const wxString& title)
{
    wxComboBox* combo = GetSourceCombo();
    if (!combo)
        return;
    // Passes the id through the entry's constructor, so that it is compared in the same form as
    // the Ids of the listed records.
    const wxString key = CSongSourceEntry(SourceSynchoraPlaylist, id).Id;
    int current = -1;
    for (int i = 0; i < m_source.GetCount(); ++i) {
        const CSongSourceEntry* entry = EntryAt(combo, i);
        if (!entry)
            continue;
        if (entry->Kind == SourceSynchoraCurrent && current < 0)
            current = i;
        // A playlist already listed is only selected. Its row stays in place and nothing is saved.
        if (entry->Kind == SourceSynchoraPlaylist && entry->Id == key) {
            m_source.SetCurSel(i);
            FindNow();
            return;
        }
    }
    if (!key.empty() && key == GetSynchoraEngine().GetProfileId()) {
        m_source.SetCurSel(current);
    } else {
        // The new playlist goes right below the current one: with that in row 2 it becomes row 3.
        // When there is no such row, current is -1 and the new row is the first.
        const int position = current + 1;
        // The record gets its owner before the combo gets the bare pointer. Since the vector holds
        // unique_ptrs, the address stays good when the vector grows.
        m_sourceRecords.push_back(std::make_unique<CSongSourceEntry>(SourceSynchoraPlaylist, key));
        combo->Insert(kSyncPlaylistPrefix + title, static_cast<unsigned>(position), m_sourceRecords.back().get());
        m_source.SetCurSel(position);
        int remembered = 0;
        for (int i = 0; i < m_source.GetCount(); ++i)
            if (const CSongSourceEntry* entry = EntryAt(combo, i); entry && entry->Kind == SourceSynchoraPlaylist)
                ++remembered;
        // Only one row can be too many, as each call adds at most one. With a limit of 5, the
        // sixth playlist pushes out the row at the bottom, together with its record.
        if (remembered > RecentPlaylistCount()) {
            const int last = m_source.GetCount() - 1;
            const CSongSourceEntry* entry = EntryAt(combo, last);
            m_source.SetItemData(last, nullptr);
            m_source.DeleteString(last);
            std::erase_if(m_sourceRecords, [entry](const auto& record) { return record.get() == entry; });
        }
    }
    SaveSynchoraPlaylists();
    FindNow();
}

void CPageSongFinder::ViewSynchoraPlaylist()
{
    CSYViewPlayListDlg dialog(wxGetTopLevelParent(this));
    if (dialog.DoModal() != 1)
        return;
    ShowChosenPlaylist(dialog.m_playlistId, dialog.m_title);
}

// Collects the cues of the shown rows in one command, so that the script gets them in a single
// step.
void CPageSongFinder::InsertAllInScript()
{
    wxBusyCursor wait;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    // A row whose stored cue does not load is left out without a word.
    const auto load = [](CLyricItem& song, int record) { return LoadFinderSong(song, record); };
    // Only rows in the library (record above 0) load; every other row is an unlinked song.
    AppendRowCues(GetRows(false), FinderSynchora, *command, load, nullptr, 1);
    CReportView* view = CReportView::GetScriptView();
    // An empty command is not executed. Without a script view the command is simply destroyed
    // along with the cues gathered in it.
    if (command->GetSize() > 0 && view)
        view->Editing().ExecuteCommand(std::move(command));
}

// Takes the song's id off the ignore list before importing it. The list is changed only if both
// hooks are set, as one reads it and the other writes it back.
void CPageSongFinder::LinkSynchoraSong()
{
    const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    if (!entry)
        return;
    const wxString id = entry->SongID;
    SynchoraImportHooks& hooks = GetSynchoraImportHooks();
    if (hooks.ignoreList && hooks.setIgnoreList)
        hooks.setIgnoreList(RemoveFromIgnoreList(hooks.ignoreList(), id));
    ImportSynchoraSong(id);
}

bool CPageSongFinder::IsSynchoraCommand(int command) const
{
    return IsSynchoraFinderCommand(SynchoraCommandOf(command));
}

// Accepts mapped and plain command ids, since SynchoraCommandOf turns them into the finder's own
// first. Viewing and synchronizing a playlist need engine mode 2.
bool CPageSongFinder::IsSynchoraCommandEnabled(int command)
{
    command = SynchoraCommandOf(command);
    const bool station = GetSynchoraEngine().GetMode() == 2;
    switch (command) {
    case kFinderCmdViewPlaylist: return station;
    case kFinderCmdCopyPlaylistCues: return IsSynchoraPlaylistSource() && m_list->GetRowCount() > 0;
    case kFinderCmdSyncLibrary: return true;
    case kFinderCmdSyncPlaylist: return station && IsSynchoraPlaylistSource();
    // RunSynchoraCommand calls this hook without a test of its own, so the command must stay
    // disabled while the hook is unset.
    case kFinderCmdSynchoraSettings: return static_cast<bool>(GetSongFinderHooks().synchoraSettings);
    case kFinderCmdLinkSynchora: {
        const CSongListEntry* first = m_list->GetFirstSelectedEntry();
        // Linking works on exactly one row, and only on one that has no library record yet, which
        // a negative Record marks.
        return m_list->GetSelectedRowCount() == 1 && first && first->Record < 0;
    }
    default: return false;
    }
}

// Does not check whether the command is enabled, so callers have to ask IsSynchoraCommandEnabled
// first.
void CPageSongFinder::RunSynchoraCommand(int command)
{
    switch (SynchoraCommandOf(command)) {
    case kFinderCmdViewPlaylist: ViewSynchoraPlaylist(); break;
    case kFinderCmdCopyPlaylistCues: InsertAllInScript(); break;
    case kFinderCmdSyncLibrary: ImportSynchoraAccountSongs(); break;
    case kFinderCmdSyncPlaylist: FindNow(); break;
    case kFinderCmdSynchoraSettings: GetSongFinderHooks().synchoraSettings(this); break;
    case kFinderCmdLinkSynchora: LinkSynchoraSong(); break;
    default: break;
    }
}

// The items are enabled or disabled once, while the menu is built. That is why ShowSynchoraMenu
// builds a new one each time.
std::unique_ptr<wxMenu> CPageSongFinder::BuildSynchoraMenu()
{
    auto menu = std::make_unique<wxMenu>();
    const auto add = [this](wxMenu& to, int command, unsigned textId, const char* label) {
        wxMenuItem* item = to.Append(SynchoraMenuItemId(command), MenuText(textId, label));
        item->Enable(IsCommandEnabled(command));
    };
    add(*menu, kFinderCmdViewPlaylist, 66794, "View Playlist...");
    add(*menu, kFinderCmdCopyPlaylistCues, 66795, "Copy Playlist Cues to Script");
    // AppendSubMenu hands the submenu over to the parent menu, which deletes it, so it is not held
    // in a unique_ptr.
    auto* sync = new wxMenu;
    add(*sync, kFinderCmdSyncLibrary, 189, "Library");
    add(*sync, kFinderCmdSyncPlaylist, 66789, "Playlist");
    menu->AppendSubMenu(sync, MenuText(66788, "Synchronize"));
    add(*menu, kFinderCmdSynchoraSettings, 66796, "Synchora Settings...");
    return menu;
}

void CPageSongFinder::ShowSynchoraMenu()
{
    std::unique_ptr<wxMenu> menu = BuildSynchoraMenu();
    // The popup call wants a position in the page's own coordinates. The mouse position serves
    // when there is no tool button to align with.
    wxPoint where = ScreenToClient(wxGetMousePosition());
    // Below the source bar's tool button when the page has one.
    if (m_sourceBar && m_sourceBar->FindTool(kFinderSourceTool)) {
        // The tool's rectangle is relative to the bar, so the point goes from the bar to the
        // screen and from there to the page.
        const wxRect tool = m_sourceBar->GetToolRect(kFinderSourceTool);
        where = ScreenToClient(m_sourceBar->ClientToScreen(tool.GetBottomLeft()));
    }
    // Gives wxID_NONE when the menu is dismissed. Otherwise the id is the mapped one of the menu
    // item and has to be mapped back before RunCommand.
    const int chosen = GetPopupMenuSelectionFromUser(*menu, where);
    if (chosen != wxID_NONE)
        RunCommand(UnmapCommandId(chosen));
}
