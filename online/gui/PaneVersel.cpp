/*
 * Runs the song deck: a pane that holds one lyric cue as its item and fills its area with a song
 * finder page. The finder reports chosen rows and pages as notices, and OnFinderNotify copies the
 * song into the deck's item, then shows or fires it. Dropped files, texts and cues go the other
 * way, through import hooks into the song library, after which the finders search again. The
 * finder exists only from OnInitialUpdate on, so the methods that use it test m_finder. Most work
 * outside the pane is reached through hooks that may be unset.
 */
#include "online/gui/PaneVersel.h"

#include "base/CommandIds.h"
#include "decks/gui/DeckToolBars.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "online/SongFinder.h"
#include "online/SongFinderCommands.h"
#include "online/SynchoraEngine.h"
#include "online/gui/Chapters.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SynchoraEvents.h"
#include "online/gui/TextMessageControl.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/ffile.h>
#include <wx/utils.h>

namespace {

// Preview-source kinds of the deck's item: shown, fired.
constexpr int32_t kSourceKindShown = 2;
constexpr int32_t kSourceKindFired = 5;
constexpr int32_t kSourceMaskMainAndStage = 6;
// Drop mode of song files.
constexpr int kSongFileDropMode = 5;
constexpr int kImportText = 2;
constexpr int kImportUsr = 9;
constexpr size_t kLyricImportBytes = 10000;

// Stands in when no hook supplies an item. It is static and so outlives the panes that point to
// it, and all panes without a supplied item share it.
CLyricItem* OwnDeckItem()
{
    static CLyricItem item;
    return &item;
}

// Succeeds only if the whole file could be read; a short read counts as failure. An empty file
// succeeds with no bytes.
bool ReadFileBytes(const wxString& path, std::string& bytes)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    const wxFileOffset length = file.Length();
    if (length < 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

VerselPaneHooks& GetVerselPaneHooks()
{
    static VerselPaneHooks hooks;
    return hooks;
}

// The base class needs the item at construction, so the choice is made in the initializer list:
// the hook's item if there is one, otherwise the deck's own.
CPaneVersel::CPaneVersel(wxWindow* parent, wxWindowID id)
    : CPaneDBCue(kVerselForm, parent, id,
                 GetVerselPaneHooks().deckItem && GetVerselPaneHooks().deckItem() ? GetVerselPaneHooks().deckItem()
                                                                                  : OwnDeckItem())
{
    // Texts are taken besides the cues and files of the cue panes.
    auto* target = new CDragDropForwarder(this);
    if (auto* composite = dynamic_cast<wxDataObjectComposite*>(target->GetDataObject()))
        composite->Add(new wxTextDataObject);
    // The window takes ownership of the target, and the target of its data object, so neither is
    // deleted here.
    SetDropTarget(target);

    AttachPlayBox(this);
    // Makes this pane the one that chapters work with. The destructor takes it back.
    CChapters::SetDeckWindow(this);
    Bind(EVT_FINDER_NOTIFY, [this](wxCommandEvent& e) {
        OnFinderNotify(e.GetInt(), e.GetExtraLong(), e.GetClientData());
    });
    // Sync-service messages: 22 and 23 are the message box's, the others the finder's.
    Bind(EVT_SYNCHORA_DATA, [this](wxCommandEvent& e) {
        const CSynchoraBuffer* buffer = GetSynchoraBuffer(e);
        if (e.GetInt() == kSynchoraTextMessageKind) {
            if (CTextMessageControl* pane = CTextMessageControl::Current())
                pane->ShowIncoming(buffer ? buffer->ToString() : wxString());
        } else if (e.GetInt() == kSynchoraClearMessagesKind) {
            if (CTextMessageControl* pane = CTextMessageControl::Current())
                pane->ClearLog();
        } else if (m_finder) {
            // Data that arrives before the finder has been created is dropped.
            m_finder->OnSynchoraData(e);
        }
    });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& e) {
        e.Skip();
        OnInitialUpdate();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayOutPane();
    });
    // The pane has nothing to type into itself, so the focus is passed on to the finder as soon as
    // there is one.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        if (m_finder)
            m_finder->SetFocus();
        else
            e.Skip();
    });
    // Each command gets its own pair of handlers, which hold the plain command by value. The
    // window system sees only the mapped id.
    for (int command : {kVerselCmdFromFiles, kVerselCmdExportSongs, kVerselCmdGroupManager, kVerselCmdSongSettings,
                        kVerselCmdAddToGroup, kVerselCmdRemoveFromGroup, kVerselCmdFromSongSelect}) {
        Bind(wxEVT_MENU, [this, command](wxCommandEvent&) { RunPaneCommand(command); }, MapCommandId(command));
        Bind(wxEVT_UPDATE_UI, [this, command](wxUpdateUIEvent& e) { e.Enable(IsPaneCommandEnabled(command)); },
             MapCommandId(command));
    }
    // The pane caption's menu button (or a right click on the pane itself) opens the deck
    // menu; its controls' requests are theirs.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        if (!IsPaneMenuEvent(this, e)) {
            e.Skip();
            return;
        }
        // A request from the keyboard carries no position; the menu then opens at the pane's top
        // left corner.
        ShowDeckMenu(e.GetPosition() == wxDefaultPosition ? ClientToScreen(wxPoint(0, 0)) : e.GetPosition());
    });
}

// RunPaneCommand relies on these answers when it calls hooks without testing them. A new command
// therefore needs a case in both methods, with its hook checked here.
bool CPaneVersel::IsPaneCommandEnabled(int command) const
{
    const SongFinderHooks& hooks = GetSongFinderHooks();
    switch (command) {
    case kVerselCmdFromFiles: return m_finder && m_finder->IsCommandEnabled(kFinderCmdFromFiles);
    case kVerselCmdFromSongSelect: return m_finder && m_finder->IsCommandEnabled(kFinderCmdSongDeckUpdates);
    case kVerselCmdExportSongs: return hooks.runSongImport && IsSongLibraryAvailable(SONGLIB_READY);
    case kVerselCmdGroupManager: return static_cast<bool>(hooks.songGroupManager);
    case kVerselCmdSongSettings: return static_cast<bool>(hooks.songSettings);
    case kVerselCmdAddToGroup:
    case kVerselCmdRemoveFromGroup: return m_finder && m_finder->GetList()->GetSelectedRowCount() > 0;
    default: return false;
    }
}

// Asks for the enabled state again, because a command can arrive by a way that did not pass
// through the menu's update.
void CPaneVersel::RunPaneCommand(int command)
{
    if (!IsPaneCommandEnabled(command))
        return;
    const SongFinderHooks& hooks = GetSongFinderHooks();
    switch (command) {
    // The first argument sets the direction: 1 brings songs in from files, 0 exports them.
    case kVerselCmdFromFiles: hooks.runSongImport(1, m_finder); break;
    case kVerselCmdFromSongSelect: hooks.songDeckUpdates(); break;
    case kVerselCmdExportSongs: hooks.runSongImport(0, m_finder); break;
    case kVerselCmdGroupManager: hooks.songGroupManager(this); break;
    case kVerselCmdSongSettings: hooks.songSettings(); break;
    // The finder's own commands, once this one has returned (they open dialogs).
    case kVerselCmdAddToGroup:
    case kVerselCmdRemoveFromGroup: {
        const int relayed = command == kVerselCmdAddToGroup ? kFinderCmdAddToGroup : kFinderCmdRemoveFromGroup;
        // The relayed call runs later from the event loop, so m_finder is tested then and not now.
        CallAfter([this, relayed] {
            if (m_finder)
                m_finder->RunCommand(relayed);
        });
        break;
    }
    default: break;
    }
}

// Shows the menu between two adjustments of its states. The second one waits until the command has
// run, because ExecuteMenuCommand still reads the check marks from m_menu.
void CPaneVersel::ShowDeckMenu(const wxPoint& screen)
{
    const bool limited = CSongDeckMenu::LimitsItems(m_finder != nullptr, m_finder ? m_finder->GetSourceKind() : 0);
    if (limited)
        CSongDeckMenu::SetStatesBefore(m_menu);
    m_menu.SetState(kDeckMenuHelp, false, static_cast<bool>(GetSongFinderHooks().showHelp));
    const int chosen = PopUpDeckMenu(this, kSongDeckMenu, m_menu, screen);
    if (chosen != wxID_NONE)
        ExecuteMenuCommand(chosen);
    if (limited)
        CSongDeckMenu::SetStatesAfter(m_menu);
}

void CPaneVersel::ExecuteMenuCommand(int command)
{
    switch (command) {
    case kDeckMenuAdvancedBar:
        if (m_finder)
            m_finder->ShowAdvancedToolBar(m_menu.IsChecked(kDeckMenuAdvancedBar));
        break;
    case kDeckMenuSingleColumn: SetColumnStyle(1); break;
    case kDeckMenuDualColumn: SetColumnStyle(2); break;
    case kDeckMenuHelp:
        if (GetSongFinderHooks().showHelp)
            GetSongFinderHooks().showHelp(DeckHelpContext(GetId()));
        break;
    case kDeckMenuCloseDeck:
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->ClosePane(GetId());
        break;
    default: break;
    }
}

// Clears the registration only if it is still this pane's, so a deck created in the meantime keeps
// its own.
CPaneVersel::~CPaneVersel()
{
    if (CChapters::GetDeckWindow() == this)
        CChapters::SetDeckWindow(nullptr);
}

// Gives null when the pane's item is not a lyric cue, so callers have to test the result.
CLyricItem* CPaneVersel::GetDeckItem() const
{
    return dynamic_cast<CLyricItem*>(m_paneItem);
}

// Creates the finder once; m_created turns later calls into no-ops. Both members are set before
// the base class runs, so a size event raised from there can already lay out the finder.
void CPaneVersel::OnInitialUpdate()
{
    if (m_created)
        return;
    m_finder = new CPageSongFinder(-1, FinderDeck, this);
    m_created = true;
    CPaneDBCue::OnInitialUpdate();
    LayOutPane();
}

// Size events can come before the finder exists and are ignored then, which is why OnInitialUpdate
// calls this at its end. The play box is placed first, and the finder gets the rectangle as it
// stands after that.
void CPaneVersel::LayOutPane()
{
    if (!m_finder || !m_created)
        return;
    wxRect rect(wxPoint(0, 0), GetClientSize());
    PositionPlayBox(rect, false);
    m_finder->SetSize(rect);
}

// A drop on the deck adds songs to the library, so being ready is not enough: the library is asked
// for as open and writable too.
bool CPaneVersel::RefusesDrop()
{
    return !IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN | SONGLIB_WRITABLE);
}

// An item with neither title nor id is not set, so an empty deck leaves things as they are.
// OnFinderNotify calls the base method directly for a chosen row, and so gets round this test.
void CPaneVersel::SetPaneItem()
{
    CLyricItem* item = GetDeckItem();
    if (!item || (item->SongTitle.empty() && item->SongID.empty()))
        return;
    CPaneDBCue::SetPaneItem();
}

void CPaneVersel::RefreshDeckPreviews(int kind)
{
    CPreviewSourceKey key;
    key.Set(kind, kSourceMaskMainAndStage, GetId(), GetId());
    if (const auto& refresh = GetFrameHooks().refreshPreviewEngines)
        refresh(key);
}

// The finder counts pages without the hidden blank ones, while the item stores them all; this
// turns the first index into the second. The leading :: picks the free function, as the method
// would otherwise call itself.
int CPaneVersel::ToStoredPageIndex(int index) const
{
    const CLyricItem* item = GetDeckItem();
    return item ? ::ToStoredPageIndex(index, HiddenBlankPages(*item)) : index;
}

// What value means depends on the code: the rows version for a chosen row, a page index for the
// two page notices. Only a chosen row uses entry.
void CPaneVersel::OnFinderNotify(int code, long value, void* entry)
{
    CLyricItem* item = GetDeckItem();
    if (!item)
        return;
    switch (code) {
    case FinderRowChosen: {
        // The row may have gone with a refill since the notice was posted (the value is
        // the list's rows version of the row).
        if (!m_finder || m_finder->GetList()->GetRowsVersion() != value || !m_finder->GetList()->HasEntry(entry))
            return;
        // Only now may entry be dereferenced. Before the two tests it is just an address whose row
        // may already be deleted.
        const auto* row = static_cast<const CSongListEntry*>(entry);
        if (row->Record >= 0) {
            CLyricItem song;
            if (LoadFinderSong(song, row->Record)) {
                // The song is copied into the existing item instead of replacing it, because the
                // pane and others hold pointers to that item.
                CloneByArchive(song, *item);
            } else {
                ReportUnexpectedFormat(song);
                // A cue that does not load still replaces the deck's content, so the previous song
                // does not stay on show under a newly chosen row.
                CLyricItem broken;
                broken.SongTitle = "Broken cue";
                CloneByArchive(broken, *item);
            }
            CPaneDBCue::SetPaneItem();
            RefreshDeckPreviews(kSourceKindShown);
        } else {
            // A row without a library record has no pages to load. The deck gets a cue with just
            // the online text as title, and the previews are not refreshed.
            CLyricItem unlinked;
            unlinked.SongTitle = row->Online().OnlineText;
            CloneByArchive(unlinked, *item);
            CPaneDBCue::SetPaneItem();
        }
        break;
    }
    case FinderFirePage:
        // The page has to be set before SetItem and FireToOutput, since they work from the item's
        // current page.
        item->SetCurrentPage(ToStoredPageIndex(static_cast<int>(value)));
        SetItem(item);
        FireToOutput(kVerselFireSource);
        if (m_finder && m_finder->GetSections())
            m_finder->GetSections()->UpdatePageLooks();
        RefreshDeckPreviews(kSourceKindFired);
        if (GetPlayBox())
            GetPlayBox()->SetMediaSource(kVerselFireSource, 0, nullptr);
        break;
    case FinderGoToPage:
        item->SetCurrentPage(ToStoredPageIndex(static_cast<int>(value)));
        // Goes through the pane's own SetPaneItem, so an item without title and id is not shown,
        // though the previews are still refreshed.
        SetPaneItem();
        RefreshDeckPreviews(kSourceKindShown);
        break;
    default: break;
    }
}

void CPaneVersel::RefreshSongFinder()
{
    if (m_finder)
        m_finder->ClearSearchHistory();
}

void CPaneVersel::ReloadTemplateList()
{
    if (m_finder)
        m_finder->ReloadTemplateList();
}

// Needs both a lyric item and the finder's gallery. The gallery must have the item before the
// selection is made and applied, and the item is put back on its first page before that.
void CPaneVersel::SelectTemplate(int index)
{
    CLyricItem* item = GetDeckItem();
    CChildTemplateDialog* gallery = m_finder ? m_finder->GetTemplateGallery() : nullptr;
    if (!item || !gallery)
        return;
    item->SetCurrentPage(0);
    gallery->SetItem(item);
    gallery->SetSelection(index);
    gallery->ApplySelectedTemplate(true);
}

// Sends the same notice as a row chosen in the list. It carries the present rows version, so if
// the list is refilled before it arrives, OnFinderNotify discards it.
void CPaneVersel::ShowSelectedFinderSong()
{
    if (!m_finder)
        return;
    if (CSongListEntry* entry = m_finder->GetList()->GetFirstSelectedEntry())
        PostFinderNotify(this, FinderRowChosen, m_finder->GetList()->GetRowsVersion(), entry);
}

void CPaneVersel::AddItemToReconcile(const std::function<void(CMainItem* cue, int ownerKind)>& add)
{
    constexpr int kReconcileOwnerQuickLyrics = 3;
    if (CLyricItem* item = GetDeckItem(); item && add)
        add(item, kReconcileOwnerQuickLyrics);
}

void CPaneVersel::SetColumnStyle(int style)
{
    if (m_finder)
        m_finder->SetColumnStyle(style);
}

CMainItem* CPaneVersel::GetCurrentItem()
{
    return GetDeckItem();
}

// Works on a copy, so looking ahead does not move the deck's own page. The pane keeps the copy,
// and the pointer is good until the next call. Page 3 gives 4, and a negative page, meaning none
// chosen, counts as the first and gives 1. Whether that page exists is not checked here.
CMainItem* CPaneVersel::GetNextItem()
{
    CLyricItem* item = GetDeckItem();
    if (!item)
        return nullptr;
    m_nextCopy = CloneItem(*item);
    m_nextCopy->SetCurrentPage(item->CurrentPage < 0 ? 1 : item->CurrentPage + 1);
    return m_nextCopy.get();
}

// ---------------------------------------------------------------- drops

wxDragResult CPaneVersel::OnDragOver(wxDataObject* data, int keyState, const wxPoint& point)
{
    // Comes before all other tests, so without a writable library nothing is taken, not even what
    // the base class would accept.
    if (RefusesDrop())
        return wxDragNone;
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    // Without a composite the format is wxDF_INVALID. The text and file branches are then skipped,
    // which keeps composite from being used as a null pointer.
    const wxDataFormat format = composite ? composite->GetReceivedFormat() : wxDataFormat();
    if (format.GetType() == wxDF_TEXT || format.GetType() == wxDF_UNICODETEXT)
        return wxDragCopy;
    // Files are taken here only while the finder shows its standard source; with another source
    // the base class decides.
    if (format.GetType() == wxDF_FILENAME && m_finder && m_finder->GetSourceKind() == FinderStandard) {
        std::vector<wxString> paths;
        if (auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(format)))
            for (const wxString& path : files->GetFilenames())
                paths.push_back(path);
        if (!paths.empty() && CanAcceptDroppedFiles(paths, kSongFileDropMode))
            return wxDragCopy;
    }
    // A text cue becomes songs of the library, whatever cue the deck shows.
    const CMainItemArray* cues = CPaneCue::GetOwnDragCues();
    // Cues of a drag begun in this program are at hand directly. Only for others are they read
    // from the data, and only if a format has been received.
    if (!cues && format.GetType() != wxDF_INVALID)
        cues = &DraggedCuesOf(data);
    if (cues && !cues->IsEmpty()) {
        // The first cue decides for the whole drag; the ones after it are not looked at.
        const auto* first = dynamic_cast<const CMainItem*>((*cues)[0]);
        if (first && first->GetCueType() == CueTypeText)
            return wxDragCopy;
    }
    return CPaneDBCue::OnDragOver(data, keyState, point);
}

// Tries files, then text, then cues. Files that DropFiles turns down and data without cues go to
// the base class, while text is settled here either way.
bool CPaneVersel::OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point)
{
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    const wxDataFormat format = composite ? composite->GetReceivedFormat() : wxDataFormat();
    if (format.GetType() == wxDF_FILENAME) {
        std::vector<wxString> paths;
        if (auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(format)))
            for (const wxString& path : files->GetFilenames())
                paths.push_back(path);
        if (DropFiles(paths))
            return true;
        return CPaneDBCue::OnDrop(data, effect, point);
    }
    if (format.GetType() == wxDF_TEXT || format.GetType() == wxDF_UNICODETEXT) {
        auto* text = dynamic_cast<wxTextDataObject*>(composite->GetObject(format));
        return text && DropText(text->GetText());
    }
    DroppedCues dropped;
    ReadDroppedCues(data, dropped.cues);
    if (!dropped.cues.IsEmpty()) {
        const auto& import = GetVerselPaneHooks().importSongsFromCues;
        if (!import) {
            // Reports the drop as handled although nothing was added, so that the base class does
            // not put the cues into the deck instead.
            ShowNotAvailableYet("Adding dropped cues to the song library");
            return true;
        }
        std::vector<CMainItem*> cues;
        for (CItem* cue : dropped.cues)
            if (auto* main = dynamic_cast<CMainItem*>(cue))
                cues.push_back(main);
        import(cues);
        CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false);
        return true;
    }
    return CPaneDBCue::OnDrop(data, effect, point);
}

// False means that the files are not for the song library and the caller may offer them elsewhere.
// Once they are accepted the result is true, even if a single file could not be imported.
bool CPaneVersel::DropFiles(const std::vector<wxString>& paths)
{
    if (paths.empty() || !CanAcceptDroppedFiles(paths, kSongFileDropMode))
        return false;
    const VerselPaneHooks& hooks = GetVerselPaneHooks();
    if (!hooks.importSongTextFile) {
        ShowNotAvailableYet("Adding dropped song files to the song library");
        return true;
    }
    wxBusyCursor wait;
    for (const wxString& path : paths) {
        // Empty files are passed over, and the rest of the drop goes on.
        if (GetFileLength(path) == 0)
            continue;
        switch (DroppedFileKindOf(path)) {
        // The :: is needed because the method DropText hides the enumerator of the same name
        // inside the class.
        case ::DropText: DropTextFile(path); break;
        case DropUsr:
            // If the first attempt fails, the same file is tried once more with the last argument
            // set. DropTextFile does likewise.
            if (!hooks.importSongTextFile(path, kImportUsr, false))
                hooks.importSongTextFile(path, kImportUsr, true);
            break;
        // The document's text is offered to the import wizard first and goes through a temporary
        // file only if the wizard does not take it. Each break leaves just the switch, so the loop
        // carries on with the next file.
        case DropDocument: {
            wxString text;
            if (!hooks.documentText || !hooks.documentText(path, text))
                break;
            if (hooks.runLyricImport && hooks.runLyricImport(text))
                break;
            // The temporary has to live until the import call returns, since the import reads from
            // its path.
            CTemporaryTextFile temporary(text, false);
            if (!temporary.GetPath().empty())
                hooks.importSongTextFile(temporary.GetPath(), kImportText, false);
            break;
        }
        default: break;
        }
    }
    // One search after the loop covers all files, so the finders are not refilled for each of
    // them.
    CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false);
    return true;
}

// A file that cannot be read is skipped without a message. The wizard goes first, and when it
// takes the text the plain import is not run.
void CPaneVersel::DropTextFile(const wxString& path)
{
    const VerselPaneHooks& hooks = GetVerselPaneHooks();
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return;
    // Only the start of a long file is offered to the wizard; the import reads it whole.
    const wxString text = DecodeDroppedText(std::string_view(bytes).substr(0, kLyricImportBytes));
    if (hooks.runLyricImport && hooks.runLyricImport(text))
        return;
    if (!hooks.importSongTextFile(path, kImportText, false))
        hooks.importSongTextFile(path, kImportText, true);
}

// Offers the text to the wizard and otherwise imports it through a temporary file, because the
// import hook reads only from a path. The result is true in each case, so the drop counts as
// handled.
bool CPaneVersel::DropText(const wxString& text)
{
    const VerselPaneHooks& hooks = GetVerselPaneHooks();
    if (!hooks.importSongTextFile) {
        ShowNotAvailableYet("Adding dropped text to the song library");
        return true;
    }
    if (hooks.runLyricImport && hooks.runLyricImport(text))
        return true;
    CTemporaryTextFile temporary(text, true);
    if (!temporary.GetPath().empty())
        hooks.importSongTextFile(temporary.GetPath(), kImportText, false);
    CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false);
    return true;
}

void RegisterVerselPaneClass()
{
    // The new pane belongs to its parent window, which deletes it, so the factory returns a bare
    // pointer.
    RegisterPaneClass(PaneSongs, PaneSongs,
                      [](wxWindow* parent, int paneId) -> wxWindow* { return new CPaneVersel(parent, paneId); });
}

// Brings the running service into line with the settings. If connecting is allowed, it starts the
// thread and returns. Otherwise, or if the hook is unset, it resets the engine's mode, state text
// and sequence counter, stops the thread and clears away what depends on the service.
void CPaneVersel::ApplySynchoraSettings()
{
    const SynchoraHooks& hooks = GetSynchoraHooks();
    if (hooks.allowConnect && hooks.allowConnect()) {
        StartSynchoraMulticastThread();
        return;
    }
    CSynchoraEngine& engine = GetSynchoraEngine();
    engine.SetMode(0);
    engine.ClearLastStateText();
    GetSynchoraStationCounters().lastSequence = 0;
    StopSynchoraMulticastThread();
    // A finder still showing the service's source would have nothing behind it any more, so it
    // goes back to the standard one. Other sources stay selected.
    if (m_finder && m_finder->GetSourceKind() == FinderSynchora)
        m_finder->SetSourceKind(FinderStandard, true);
    if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
        frame->ClosePane(PaneTextMessage);
}
