// The finder page's row commands, its result-list menus and the song library tools menu.
#include "online/gui/PageSongFinder.h"
#include "base/gui/ContextMenuControls.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "frame/EditingCommands.h"
#include "frame/gui/ReportView.h"
#include "online/SynchoraFinderLists.h"
#include "frame/gui/WarningDlg.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/CueTemplates.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/StatusProgress.h"
#include "model/ScriptDoc.h"
#include "model/UndoManager.h"
#include "controls/gui/ProgressDisplays.h"
#include "library/LyricArchive.h"
#include "dialogs/model/PrintModeDlg.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/OnlineSongSources.h"
#include "online/gui/TLLinkSongDlg.h"
#include "online/gui/TeamlyreRetrieveDlg.h"
#include "online/gui/TeamlyreSettingsDlg.h"
#include "online/gui/SongListPrintout.h"
#include "platform/MessageBox.h"

#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

namespace {

constexpr int kFinderFireSource = 11;
constexpr uint32_t kFinderFireFlags = 0x4000;
constexpr unsigned kIddAddDownloadedSong = 265;

// The one lyric item that every finder page edits its songs through.
std::unique_ptr<CLyricItem>& SharedEditItem()
{
    static std::unique_ptr<CLyricItem> item;
    return item;
}

CDbSession& Library()
{
    return TheSongLibrary().SongLibrarySession;
}

// Menu items that carry no command of ours (their commands come with the online
// services) get ids of their own and stay disabled.
int ItemId(int command)
{
    const int mapped = MapCommandId(command);
    return mapped <= 32766 ? mapped : SynchoraMenuItemId(command);
}

} // namespace

// ---------------------------------------------------------------- rows

std::vector<FinderRow> CPageSongFinder::GetRows(bool selectedOnly) const
{
    std::vector<FinderRow> rows;
    const int count = m_list->GetRowCount();
    for (long row = -1;;) {
        row = selectedOnly ? m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : row + 1;
        if (row < 0 || row >= count)
            break;
        if (const CSongListEntry* entry = m_list->GetEntry(static_cast<int>(row)))
            rows.push_back({entry->Record, entry->Title});
    }
    return rows;
}

std::vector<int> CPageSongFinder::GetSelectedRecords() const
{
    std::vector<int> records;
    for (const FinderRow& row : GetRows(true))
        records.push_back(row.record);
    return records;
}

// ---------------------------------------------------------------- enabling

bool CPageSongFinder::IsCommandEnabled(int command)
{
    if (IsSynchoraCommand(command))
        return IsSynchoraCommandEnabled(command);
    const SongFinderHooks& hooks = GetSongFinderHooks();
    const int selected = m_list->GetSelectedRowCount();
    const CSongListEntry* first = m_list->GetFirstSelectedEntry();
    switch (command) {
    case kFinderCmdPlay: {
        if (selected != 1 || !first || first->Record < 0)
            return false;
        // Loading the song is the test; it is kept while the rows stay as they are.
        if (m_playCheck.version != m_list->GetRowsVersion() || m_playCheck.record != first->Record) {
            m_playCheck.version = m_list->GetRowsVersion();
            m_playCheck.record = first->Record;
            CLyricItem song;
            m_playCheck.playable = LoadFromSongLibrary(song, Library(), first->Record, true, false) &&
                                   song.GetPageCount() > 0 && song.HasValidMedia(1);
        }
        return m_playCheck.playable;
    }
    case kFinderCmdShowSections: return selected == 1 && m_mode == FinderDeck;
    case kFinderCmdInsertSong: return CReportView::GetScriptView() && selected > 0;
    case kFinderCmdImportSongs:
    case kFinderCmdFromFiles: return hooks.runSongImport && IsSongLibraryAvailable(5);
    case kFinderCmdFromScratch: return hooks.newSongWizard && IsSongLibraryAvailable(5);
    case kFinderCmdFromSlides: {
        CReportView* view = CReportView::GetScriptView();
        const bool scriptLocked = view && view->Core().GetDocument() && view->Core().GetDocument()->Locked != 0;
        return hooks.lyricImportWithoutPath && hooks.isSlideProgramInstalled && hooks.isSlideProgramInstalled() &&
               !scriptLocked && IsSongLibraryAvailable(5);
    }
    case kFinderCmdExportSongs:
    case kFinderCmdExportSongsTools: return hooks.runSongImport && IsSongLibraryAvailable(1);
    case kFinderCmdEditSong:
        return hooks.editSong && m_mode != FinderCompact && selected == 1 && first && first->Record > 0;
    case kFinderCmdAddToGroup: return hooks.addToSongGroup && selected > 0 && m_list->AllSelectedInLibrary();
    case kFinderCmdRemoveFromGroup:
        return hooks.removeFromSongGroup && selected > 0 && m_list->AllSelectedInLibrary();
    case kFinderCmdDeleteSongs: return m_mode == FinderDeck && selected > 0 && IsSongLibraryAvailable(7);
    case kFinderCmdCheckMedia: return IsSongLibraryAvailable(5);
    case kFinderCmdCompactLibrary: return hooks.compactLibrary && IsSongLibraryAvailable(5);
    case kFinderCmdPrintSongs: return IsSongLibraryAvailable(1);
    case kFinderCmdBackUpLibrary: return hooks.backUpLibrary && IsSongLibraryAvailable(1);
    case kFinderCmdRestoreLibrary: return static_cast<bool>(hooks.restoreLibrary);
    case kFinderCmdSongDeckUpdates: return static_cast<bool>(hooks.songDeckUpdates);
    case kFinderCmdSongSettings: return static_cast<bool>(hooks.songSettings);
    case kFinderCmdUnlinkPco: return m_sourceKind == FinderPlanningCenter && selected == 1;
    case kFinderCmdAddToLibrary: {
        if (!IsSongLibraryAvailable(7) || selected == 0 || !first)
            return false;
        if (m_sourceKind == FinderTeamlyre) {
            const CTeamlyreItemSong* song = FirstSelectedTeamlyreSong();
            return song && song->m_lyric && selected == 1;
        }
        // A plan's song that is not in the library is linked through the plan-song link dialog,
        // which needs the plan song's id.
        if (m_sourceKind == FinderPlanningCenter)
            return first->Record <= 0 && selected == 1 && !first->SongID.empty();
        return m_sourceKind == FinderSongSelect && first->Record <= 0 && selected == 1;
    }
    case kFinderCmdIgnoreSong: {
        const CTeamlyreItemSong* song = FirstSelectedTeamlyreSong();
        return song && song->m_songState == 2;
    }
    default: return false;
    }
}

CTeamlyreItemSong* CPageSongFinder::FirstSelectedTeamlyreSong() const
{
    if (m_sourceKind != FinderTeamlyre)
        return nullptr;
    const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    if (!entry || !entry->SetItem)
        return nullptr;
    // A row may outlive its item (the sets were retrieved or deleted meanwhile).
    return dynamic_cast<CTeamlyreItemSong*>(FindLiveTeamlyreItem(TheTeamlyreData(), entry->SetItem->Item));
}

// ---------------------------------------------------------------- menus

int CPageSongFinder::GetListMenuId() const
{
    // The song picker of the dialogs has no menu on its list.
    if (m_mode != FinderDeck)
        return 0;
    const CSongListEntry* first = m_list->GetFirstSelectedEntry();
    const bool inLibrary = first && first->Record > 0;
    switch (m_sourceKind) {
    case FinderSongSelect: return inLibrary ? kFinderMenuFound : kFinderMenuOnline;
    case FinderPlanningCenter: return inLibrary ? kFinderMenuFoundPco : kFinderMenuOnline;
    case FinderTeamlyre: return kFinderMenuTeamlyre;
    case FinderSynchora: return kFinderMenuSynchora;
    default: return kFinderMenuFound;
    }
}

wxString CPageSongFinder::MenuText(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

std::unique_ptr<wxMenu> CPageSongFinder::BuildListMenu(int menuId)
{
    auto menu = std::make_unique<wxMenu>();
    const auto add = [this](wxMenu& to, int command, unsigned textId, const char* label) {
        AppendCommand(to, command, textId, label);
    };
    switch (menuId) {
    case kFinderMenuFound:
    case kFinderMenuFoundPco:
        add(*menu, kFinderCmdPlay, 220, "Play");
        add(*menu, kFinderCmdInsertSong, 66778, "Insert Song in Script");
        add(*menu, kFinderCmdDeleteSongs, 66779, "Delete Song(s)");
        add(*menu, kFinderCmdImportSongs, 66780, "Import Songs...");
        add(*menu, kFinderCmdExportSongs, 66774, "Export Songs...");
        add(*menu, kFinderCmdAddToGroup, 66781, "Add to Song Group...");
        add(*menu, kFinderCmdRemoveFromGroup, 66782, "Remove from Song Group...");
        add(*menu, kFinderCmdEditSong, 66783, "Edit Song...");
        if (menuId == kFinderMenuFoundPco)
            add(*menu, kFinderCmdUnlinkPco, 66784, "Unlink Song from PCO");
        break;
    case kFinderMenuOnline: add(*menu, kFinderCmdAddToLibrary, 66785, "Add Song to Song Library"); break;
    case kFinderMenuTeamlyre:
        add(*menu, kFinderCmdIgnoreSong, 66786, "Ignore Song");
        add(*menu, kFinderCmdAddToLibrary, 66787, "Link Song...");
        break;
    case kFinderMenuSynchora: {
        add(*menu, kFinderCmdPlay, 220, "Play");
        add(*menu, kFinderCmdInsertSong, 66778, "Insert Song in Script");
        add(*menu, kFinderCmdLinkSynchora, 66787, "Link Song...");
        auto* sync = new wxMenu;
        add(*sync, kFinderCmdSyncLibrary, 189, "Library");
        add(*sync, kFinderCmdSyncPlaylist, 66789, "Playlist");
        menu->AppendSubMenu(sync, MenuText(66788, "Synchronize"));
        add(*menu, kFinderCmdAddToGroup, 66781, "Add to Song Group...");
        add(*menu, kFinderCmdRemoveFromGroup, 66782, "Remove from Song Group...");
        add(*menu, kFinderCmdEditSong, 66783, "Edit Song...");
        break;
    }
    default: break;
    }
    return menu;
}

void CPageSongFinder::AppendCommand(wxMenu& to, int command, unsigned textId, const char* label)
{
    wxMenuItem* item = to.Append(ItemId(command), MenuText(textId, label));
    item->Enable(IsCommandEnabled(command));
}

std::unique_ptr<wxMenu> CPageSongFinder::BuildLibraryToolsMenu()
{
    auto menu = std::make_unique<wxMenu>();
    const auto add = [this](wxMenu& to, int command, unsigned textId, const char* label) {
        AppendCommand(to, command, textId, label);
    };
    auto* adding = new wxMenu;
    add(*adding, kFinderCmdFromScratch, 66770, "From Scratch...");
    add(*adding, kFinderCmdFromFiles, 66771, "From Files...");
    add(*adding, kFinderCmdFromSlides, 66772, "From PowerPoint Slides");
    menu->AppendSubMenu(adding, MenuText(66773, "Add Songs"));
    add(*menu, kFinderCmdExportSongsTools, 66774, "Export Songs...");
    add(*menu, kFinderCmdPrintSongs, 66775, "Print Songs...");
    add(*menu, kFinderCmdCheckMedia, 66776, "C&heck Media Files in Library");
    add(*menu, kFinderCmdBackUpLibrary, 33385, "&Back Up Library");
    add(*menu, kFinderCmdRestoreLibrary, 33425, "&Restore Library...");
    add(*menu, kFinderCmdCompactLibrary, 33386, "&Compact and Repair Library");
    add(*menu, kFinderCmdSongSettings, 66777, "Song Settings...");
    return menu;
}

void CPageSongFinder::OnListContextMenu()
{
    const int menuId = GetListMenuId();
    if (menuId == 0)
        return;
    std::unique_ptr<wxMenu> menu = BuildListMenu(menuId);
    const int chosen = GetPopupMenuSelectionFromUser(*menu, ScreenToClient(wxGetMousePosition()));
    if (chosen != wxID_NONE)
        RunCommand(UnmapCommandId(chosen));
}

void CPageSongFinder::OnLibraryToolsMenu()
{
    std::unique_ptr<wxMenu> menu = BuildLibraryToolsMenu();
    const int chosen = GetPopupMenuSelectionFromUser(*menu, ScreenToClient(wxGetMousePosition()));
    if (chosen != wxID_NONE)
        RunCommand(UnmapCommandId(chosen));
}

void CPageSongFinder::RunCommand(int command)
{
    if (!IsCommandEnabled(command))
        return;
    if (IsSynchoraCommand(command))
        return RunSynchoraCommand(command);
    const SongFinderHooks& hooks = GetSongFinderHooks();
    switch (command) {
    case kFinderCmdPlay: PlaySelectedSong(); break;
    case kFinderCmdShowSections:
        if (const CSongListEntry* entry = m_list->GetFirstSelectedEntry())
            PostFinderNotify(DeckPane(), FinderRowChosen, m_list->GetRowsVersion(), const_cast<CSongListEntry*>(entry));
        break;
    case kFinderCmdInsertSong: InsertSelectedSongs(); break;
    case kFinderCmdImportSongs:
    case kFinderCmdFromFiles: hooks.runSongImport(1, this); break;
    case kFinderCmdExportSongs:
    case kFinderCmdExportSongsTools: hooks.runSongImport(0, this); break;
    case kFinderCmdFromScratch: hooks.newSongWizard(); break;
    case kFinderCmdFromSlides: hooks.lyricImportWithoutPath(); break;
    case kFinderCmdEditSong: EditSelectedSong(); break;
    case kFinderCmdAddToGroup: AddSelectedToSongGroup(); break;
    case kFinderCmdRemoveFromGroup: hooks.removeFromSongGroup(this, *m_list); break;
    case kFinderCmdDeleteSongs: DeleteSelectedSongs(); break;
    case kFinderCmdBackUpLibrary: hooks.backUpLibrary(); break;
    case kFinderCmdCompactLibrary: hooks.compactLibrary(); break;
    case kFinderCmdCheckMedia: CheckMediaFilesInLibrary(); break;
    case kFinderCmdSongDeckUpdates: hooks.songDeckUpdates(); break;
    case kFinderCmdRestoreLibrary: hooks.restoreLibrary(); break;
    case kFinderCmdPrintSongs: PrintSongs(); break;
    case kFinderCmdSongSettings: hooks.songSettings(); break;
    case kFinderCmdUnlinkPco: UnlinkPlanSong(); break;
    case kFinderCmdAddToLibrary:
        if (m_sourceKind == FinderTeamlyre)
            LinkTeamlyreSong();
        else if (m_sourceKind == FinderSongSelect)
            AddSongSelectSong();
        else if (m_sourceKind == FinderPlanningCenter)
            LinkPlanSong(m_list->GetFirstSelected());
        break;
    case kFinderCmdIgnoreSong: IgnoreTeamlyreSong(); break;
    default: break;
    }
}

void CPageSongFinder::BindCommands()
{
    // One menu per click, for the row the click selected (the right click's own event
    // would bring a second menu once the first one is done).
    BindListContextMenu(*m_list, [this](long, const wxPoint&) { OnListContextMenu(); });
    m_list->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { BeginDrag(false); });
    m_list->Bind(wxEVT_LIST_BEGIN_RDRAG, [this](wxListEvent&) { BeginDrag(false); });
    // A press on the page inside the list's rectangle drags a whole Teamlyre set.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        if (m_sourceKind == FinderTeamlyre && m_list->GetRect().Contains(e.GetPosition()))
            DragAllSetItems();
    });
    // The cue properties box hands back the song the page opened once its edit is applied.
    Bind(EVT_UPDATE_CUE_FROM_COPY, [this](wxThreadEvent&) { OnSongEdited(); });
}

// ---------------------------------------------------------------- the commands

void CPageSongFinder::PlaySelectedSong()
{
    wxBusyCursor wait;
    const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    if (!entry || entry->Record < 0)
        return;
    auto song = std::make_unique<CLyricItem>();
    if (!LoadFinderSong(*song, entry->Record)) {
        ReportUnexpectedFormat(*song);
        return;
    }
    if (song->CanFire())
        GetFiringHost().FireItem(song.get(), kFinderFireSource, this, kFinderFireFlags, 0, 0);
}

void CPageSongFinder::InsertSelectedSongs()
{
    wxBusyCursor wait;
    const std::vector<FinderRow> rows = GetRows(true);
    if (rows.empty())
        return;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    AppendRowCues(
        rows, m_sourceKind, *command, [](CLyricItem& song, int record) { return LoadFinderSong(song, record); },
        [](const CLyricItem& song) { ReportUnexpectedFormat(song); });
    CReportView* view = CReportView::GetScriptView();
    if (command->GetSize() > 0 && view)
        view->Editing().ExecuteCommand(std::move(command));
}

void CPageSongFinder::EditSelectedSong()
{
    const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    const auto& edit = GetSongFinderHooks().editSong;
    if (!entry || !edit)
        return;
    SharedEditItem() = std::make_unique<CLyricItem>();
    CLyricItem& song = *SharedEditItem();
    if (!LoadFinderSong(song, entry->Record)) {
        ReportUnexpectedFormat(song);
        return;
    }
    edit(this, song);
}

void CPageSongFinder::OnSongEdited()
{
    // The box saved the song: its row tells the host and shows the song as saved.
    const int row = m_list->GetFirstSelected();
    CSongListEntry* entry = row >= 0 ? m_list->GetEntry(row) : nullptr;
    if (!entry)
        return;
    PostToHost(FinderRowChosen, m_list->GetRowsVersion(), entry);
    ShowSections(entry, row);
}

void CPageSongFinder::ReleaseEditItem()
{
    SharedEditItem().reset();
}

void CPageSongFinder::AddSelectedToSongGroup()
{
    if (m_list->GetSelectedRowCount() == 0) {
        ShowMessageBox("Please select the song");
        return;
    }
    const auto& ask = GetSongFinderHooks().addToSongGroup;
    std::vector<wxString> groups;
    if (!ask || !ask(this, groups))
        return;
    wxBusyCursor wait;
    for (int record : GetSelectedRecords()) {
        CLyricItem song;
        if (!LoadFromSongLibrary(song, Library(), record, true, false))
            continue;
        if (AddMissingGroups(song, groups))
            UpdateSongLibraryRecord(song);
    }
}

void CPageSongFinder::DeleteSelectedSongs()
{
    if (ShowMessageBoxId(51752, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const std::vector<int> records = GetSelectedRecords();
    DeleteSongsResult result = DeleteSongsResult::Failed;
    try {
        CProgress progress(LoadResString(50174), 50174, true, this);
        result = DeleteSongsInOneTransaction(Library(), records, [&progress](int done, int total) {
            progress.SetProgress(done, total);
            return progress.CanContinue();
        });
    } catch (const COLEDBException& error) {
        ReportLibraryErrors(error);
    }
    if (result == DeleteSongsResult::Deleted)
        CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false);
}

void CPageSongFinder::ApplyTemplateToSelected(int index)
{
    if (!m_templateCombo || m_list->GetSelectedRowCount() == 0)
        return;
    if (ConfirmApplyTemplate(this)) {
        m_templateIndex = index;
        const wxString name = index >= 0 && index < static_cast<int>(m_templateCombo->GetCount())
                                  ? m_templateCombo->GetString(static_cast<unsigned>(index))
                                  : wxString();
        if (const auto& select = GetSongFinderHooks().selectTemplateInDecks)
            select(name);
        const long version = m_list->GetRowsVersion();
        for (long row = -1; (row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;) {
            CSongListEntry* entry = m_list->GetEntry(static_cast<int>(row));
            if (!entry)
                continue;
            CLyricItem song;
            if (!LoadFinderSong(song, entry->Record))
                continue;
            ApplyTemplateByName(&song, name, false);
            song.ModificationTime = static_cast<int64_t>(wxDateTime::Now().GetTicks());
            SaveSongToLibrary(song, false);
            ShowSections(entry, static_cast<int>(row));
            PostToHost(FinderRowChosen, version, entry);
        }
        return;
    }
    if (m_list->GetSelectedRowCount() != 1)
        return;
    const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    CLyricItem song;
    if (entry && LoadFinderSong(song, entry->Record)) {
        const int back = m_templateCombo->FindString(song.Template);
        if (back != wxNOT_FOUND)
            m_templateCombo->SetSelection(back);
        else
            m_templateCombo->SetValue(song.Template);
        m_templateCombo->SetToolTip(song.Template);
    }
}

void CPageSongFinder::CheckMediaFilesInLibrary()
{
    wxBusyCursor wait;
    std::vector<int> records;
    for (const FinderRow& row : GetRows(false))
        records.push_back(row.record);
    std::vector<int> missing;
    {
        CStatusProgressScope progress(0, static_cast<int>(records.size()), "Find Missing Files");
        missing = FindSongsWithMissingMedia(Library(), records, [&progress](int i) { progress.Step(i + 1); });
    }
    if (missing.empty()) {
        ShowMessageBoxId(32962, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const auto& ask = GetSongFinderHooks().askFindMissingSongMedia;
    std::unique_ptr<MissingMediaState> state = ask ? ask(this, static_cast<int>(missing.size())) : nullptr;
    if (!state)
        return;
    CStatusProgressScope progress(0, static_cast<int>(missing.size()), "Find Missing Files 2");
    const auto& update = GetSongFinderHooks().updateSongEverywhere;
    RepairSongsMissingMedia(
        Library(), missing, *state,
        [&update](CLyricItem& song) {
            if (update)
                update(song);
        },
        [&progress](int i) { progress.Step(i + 1); });
}

void CPageSongFinder::ActivateSelectedRow()
{
    CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    if (!entry)
        return;
    if (m_sourceKind == FinderSongSelect && entry->Record <= 0) {
        const auto& flag = GetSongFinderHooks().warnDownloadFlag;
        int fallback = 1;
        CWarningDlg warning(kIddAddDownloadedSong, flag ? flag() : &fallback, this);
        if (warning.DoModal() == IDOK)
            AddSongSelectSong();
        return;
    }
    if (m_sourceKind == FinderPlanningCenter && entry->Record <= 0)
        return LinkPlanSong(m_list->GetFirstSelected());
    PostToHost(FinderRowChosen, m_list->GetRowsVersion(), entry);
    if (m_mode == FinderDeck && entry->Record >= 0)
        PlaySelectedSong();
}

// ---------------------------------------------------------------- printing

void CPageSongFinder::ReadPrintSettings()
{
    m_printSettings = ReadSongFinderPrintSettings();
}

void CPageSongFinder::PrintSongs()
{
    wxBusyCursor wait;
    int count = -1;
    try {
        count = CountPrintableSongs(Library());
    } catch (const COLEDBException& error) {
        ReportLibraryErrors(error);
        return;
    }
    if (count < 0)
        return;
    const std::vector<int> selected = GetSelectedRecords();
    CPrintModeDlg dialog(this, static_cast<unsigned>(count), static_cast<unsigned>(selected.size()), m_printSettings);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SongPrintChoices choices;
    choices.range = dialog.PrintRange;
    choices.title = dialog.IncludeTitle;
    choices.author = dialog.IncludeAuthor;
    choices.copyright = dialog.IncludeCopyright;
    choices.id = dialog.IncludeID;
    choices.playOrder = dialog.IncludePlayOrder;
    choices.lyrics = dialog.IncludeLyrics;
    choices.ccli = dialog.IncludeCcliNumber;
    choices.record = dialog.IncludeRecordNumber;
    choices.hymnal = dialog.IncludeHymnalPage;
    choices.info = dialog.IncludeInfo;
    choices.groups = dialog.IncludeSongGroups;
    wxPrintDialogData data;
    data.EnableSelection(false);
    data.EnablePageNumbers(false);
    PrintSongList(data, choices, selected, count);
}

bool CPageSongFinder::PrintSongList(wxPrintDialogData& data, const SongPrintChoices& choices,
                                    const std::vector<int>& selected, int printableCount)
{
    wxPrintData& print = data.GetPrintData();
    print.SetOrientation(m_printSettings.Orientation == 2 ? wxLANDSCAPE : wxPORTRAIT);
    if (const int paper = PaperSizeToToolkit(m_printSettings.PaperSize))
        print.SetPaperId(static_cast<wxPaperSize>(paper));
    wxPrinter printer(&data);
    CSongListPrintout printout(LoadResString(57344), choices, selected, printableCount, m_printSettings);
    // The dialog and the job in one print operation: the toolkit's file printers ("Print
    // to File") take a job only from their own dialog.
    return printer.Print(this, &printout, true);
}

// ---------------------------------------------------------------- online sources

void CPageSongFinder::AddSongSelectSong()
{
    CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    if (!entry)
        return;
    const int row = m_list->GetFirstSelected();
    ImportSelectedSongSelectSong(*m_list);
    // The import may have refilled the list: the row's entry is taken again.
    entry = m_list->GetEntry(row);
    if (!entry)
        return;
    ShowSections(entry->Record > 0 ? entry : nullptr, row);
    PostToHost(FinderRowChosen, m_list->GetRowsVersion(), entry);
}

void CPageSongFinder::LinkTeamlyreSong()
{
    CTeamlyreItemSong* song = FirstSelectedTeamlyreSong();
    if (!song)
        return;
    CTLLinkSongDlg dialog(*song, this);
    if (dialog.ShowModal() == wxID_CANCEL || !song->m_lyric)
        return;
    if (CSongListEntry* entry = m_list->GetFirstSelectedEntry())
        entry->ModificationTime = song->m_lyric->ModificationTime;
    const wxString title = song->m_lyric->SongTitle;
    const wxString songId = song->m_lyric->SongID;
    Search(title, songId, false);
}

void CPageSongFinder::IgnoreTeamlyreSong()
{
    CTeamlyreItemSong* song = FirstSelectedTeamlyreSong();
    if (!song)
        return;
    song->m_songState = 3;
    Search(wxString(), wxString(), false);
}

std::unique_ptr<wxMenu> CPageSongFinder::BuildTeamlyreMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(MapCommandId(kFinderTlRetrieveSets), MenuText(66790, "Retrieve Sets"));
    menu->Append(MapCommandId(kFinderTlCopySet), MenuText(66791, "Copy Set to Script Pane"));
    menu->Append(MapCommandId(kFinderTlDeleteSet), MenuText(66792, "Delete Set List"));
    menu->Append(MapCommandId(kFinderTlDeleteAllSets), MenuText(66793, "Delete All Set Lists"));
    menu->Append(MapCommandId(kFinderTlSettings), MenuText(67404, "Teamlyre Settings"));
    return menu;
}

void CPageSongFinder::OnTeamlyreMenu()
{
    std::unique_ptr<wxMenu> menu = BuildTeamlyreMenu();
    const int chosen = GetPopupMenuSelectionFromUser(*menu, ScreenToClient(wxGetMousePosition()));
    if (chosen != wxID_NONE)
        RunTeamlyreCommand(UnmapCommandId(chosen));
}

void CPageSongFinder::RunTeamlyreCommand(int command)
{
    wxBusyCursor wait;
    switch (command) {
    case kFinderTlRetrieveSets: RetrieveTeamlyreSets(); break;
    case kFinderTlCopySet: CopySetToScript(); break;
    case kFinderTlDeleteSet: DeleteSetList(); break;
    case kFinderTlDeleteAllSets: DeleteAllSetLists(); break;
    case kFinderTlSettings: ShowTeamlyreSettingsDialog(this); break;
    default: break;
    }
}

namespace {

// The main window's status-bar message while it lives; emptied on every way out.
class CMainStatusText {
public:
    explicit CMainStatusText(const wxString& text) { Set(text); }
    ~CMainStatusText() { Set(wxString()); }
    CMainStatusText(const CMainStatusText&) = delete;
    CMainStatusText& operator=(const CMainStatusText&) = delete;

private:
    static void Set(const wxString& text)
    {
        auto* frame = dynamic_cast<wxFrame*>(GetMainFrameWindow());
        if (frame && frame->GetStatusBar())
            frame->SetStatusText(text);
    }
};

} // namespace

void CPageSongFinder::RetrieveTeamlyreSets()
{
    bool& retrieving = TeamlyreSetRetrievalFlag();
    if (retrieving)
        return;
    CFlagScope flag(retrieving);
    CTeamlyreData& data = TheTeamlyreData();
    data.m_groups.clear();
    CTeamlyreDataManager manager;
    manager.AttachData(&data);
    CTeamlyreRetrieveDlg dialog(this);
    dialog.SetData(TheTeamlyreSettings(), data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxBusyCursor wait;
    {
        CMainStatusText status(LoadResString(10103));
        // The rows point into the sets that are about to be replaced.
        m_list->DeleteAllRows();
        dialog.GetData(TheTeamlyreSettings(), data);
        manager.ReadSetItems(true);
    }
    FillSourceList(m_sourceKind, 0, false);
}

void CPageSongFinder::CopySetToScript()
{
    const CSongSourceEntry* source = GetSelectedSource();
    if (!source || source->Kind != SourceTeamlyreSet)
        return;
    const CTeamlyreSet* set = TheTeamlyreData().m_sets.FindById(source->IdValue());
    if (!set)
        return;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    AppendTeamlyreSetCues(*set, TheTeamlyreSettings(), *command);
    CReportView* view = CReportView::GetScriptView();
    if (command->GetSize() > 0 && view)
        view->Editing().ExecuteCommand(std::move(command));
}

void CPageSongFinder::DeleteSetList()
{
    const int index = m_source.GetCurSel();
    const CSongSourceEntry* source = GetSelectedSource();
    if (index < 0 || !source)
        return;
    if (ShowMessageBoxId(801, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CTeamlyreSetArray& sets = TheTeamlyreData().m_sets;
    // The rows point into the set: they go first.
    m_list->DeleteAllRows();
    if (const int at = sets.FindSetIndex(source->IdValue()); at >= 0)
        sets.erase(sets.begin() + at);
    m_source.SetItemData(index, nullptr);
    std::erase_if(m_sourceRecords, [source](const auto& record) { return record.get() == source; });
    m_source.DeleteString(index);
    const int count = m_source.GetCount();
    m_source.SetCurSel(count == 0 ? -1 : index < count ? index : 0);
    FindNow();
}

void CPageSongFinder::DeleteAllSetLists()
{
    if (!GetSelectedSource())
        return;
    if (ShowMessageBoxId(802, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    m_list->DeleteAllRows();
    TheTeamlyreData().ClearSets();
    DeleteSourceRecords();
    if (wxComboBox* combo = GetSourceCombo())
        combo->Clear();
    m_source.SetCurSel(-1);
    FindNow();
}

void RefuseCloseWhileRetrievingSets(wxWindow* frame)
{
    frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto() && TeamlyreSetRetrievalFlag()) {
            ShowMessageBoxId(753, MB_OK | MB_ICONINFORMATION);
            event.Veto();
            return;
        }
        event.Skip();
    });
}
