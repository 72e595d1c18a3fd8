/*
 * Builds the decks that keep a list of cues in a file of their own, and in full the cue deck with
 * its media, position and volume bars. The common deck stacks a play box, a source bar and a cue
 * engine window, and passes file work to m_files and list work to the engine. What the rest of the
 * program offers is reached through the shared services, which may be unset and are tested before
 * use. The recent list drives the source combo: a change in it calls back into RefreshSourceCombo,
 * which also renews the pane title. On the cue deck, firing a cue refills the media combo, and
 * UpdateMediaBars then keeps the bars in step with the chosen output layer, on UI updates and on a
 * timer. Setup order matters, since bars are inserted into the sizer by position.
 */
#include "decks/gui/PlaylistDecks.h"

#include "decks/gui/PlaylistDeckParts.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "firing/CueEngine.h"
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "controls/gui/DragDropControls.h"
#include "frame/gui/PaneMenuRequest.h"
#include "frame/gui/UpdateCueEvent.h"
#include "media/MediaHandle.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/UndoManager.h"
#include "dialogs/model/ScriptPropertiesDlg.h"
#include "output/LayerMedia.h"
#include "output/MotionManager.h"
#include "frame/gui/SelectEngine.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <ctime>
#include <map>

using namespace playlistdecks;


// One set of services for the whole program, made on first use. The application fills in the
// members, and code here looks them up when it needs them, so a service installed later is found
// too.
PlaylistDeckServices& GetPlaylistDeckServices()
{
    static PlaylistDeckServices services;
    return services;
}

// ---------------------------------------------------------------- recent files

void CRecentDeckFiles::AddToRecent(const wxString& path)
{
    // Taking the path out before putting it in front keeps it listed once. With a capacity of 3,
    // adding B to A, B, C gives B, A, C; adding D to A, B, C gives D, A, B, C, cut to D, A, B.
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    m_paths.insert(m_paths.begin(), path);
    if (static_cast<int>(m_paths.size()) > m_capacity)
        m_paths.resize(static_cast<size_t>(m_capacity));
    m_selected = path;
    // Called last, because the listener rebuilds the combo from both the list and the selected
    // path.
    if (changed)
        changed();
}

// Selects a path without listing it. If it is not among the recent files, RefreshSourceCombo shows
// its name as an extra entry at the end.
void CRecentDeckFiles::ShowPath(const wxString& path)
{
    m_selected = path;
    if (changed)
        changed();
}

void CRecentDeckFiles::RemoveFromRecent(const wxString& path)
{
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    // A removed path that stayed selected would come back in the combo as the extra entry, so it
    // is deselected too. Another selection is left alone.
    if (m_selected == path)
        m_selected.clear();
    if (changed)
        changed();
}

// The selected path survives, so the combo still names the open file after the list has been
// emptied.
void CRecentDeckFiles::Clear()
{
    m_paths.clear();
    if (changed)
        changed();
}

// Replaces the list with the values File1 up to the capacity, skipping gaps and repeats. It
// neither selects a path nor calls the listener, so the caller refreshes the combo if it needs to.
void CRecentDeckFiles::Read(IProfileValues& profile, const wxString& section)
{
    m_paths.clear();
    for (int i = 1; i <= m_capacity; ++i) {
        const wxString path = profile.GetProfileString(section, wxString::Format("File%d", i));
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
}

// Drops files that no longer exist and numbers the rest without gaps: A, a missing B and C are
// stored as File1 = A and File2 = C.
void CRecentDeckFiles::Write(IProfileValues& profile, const wxString& section) const
{
    int n = 0;
    for (const wxString& path : m_paths)
        if (wxFileName::FileExists(path))
            profile.WriteProfileString(section, wxString::Format("File%d", ++n), path);
    // The places left over are emptied, or a shorter list would leave old paths behind for the
    // next Read to pick up.
    for (int i = n + 1; i <= m_capacity; ++i)
        profile.WriteProfileString(section, wxString::Format("File%d", i), wxString());
}

// ---------------------------------------------------------------- the common deck

CPlaylistDeck::CPlaylistDeck(wxWindow* parent, int paneId, int deckKind, int deckIndex, int menuNoSelection,
                             int menuSelection, int sourceId, const wxString& recentSection, int capacity)
    // The toolkit's window ids end below the audio decks' pane ids: those windows take any.
    : wxPanel(parent, paneId <= 32767 ? paneId : static_cast<int>(wxID_ANY)), m_recent(capacity), m_recentSection(recentSection), m_paneId(paneId),
      m_sourceId(sourceId)
{
    // The registry is shared by the play box hosts, so the first deck to get here sets it up,
    // before a box is attached.
    if (!IsPlayBoxRegistryReady())
        InitPlayBoxRegistry();
    AttachPlayBox(this);

    m_sourceBar = new wxPanel(this, wxID_ANY);
    m_fileMenu = new wxButton(m_sourceBar, MapCommandId(ID_FILE_MENU), LoadResString(kStrFileMenu), wxDefaultPosition,
                              wxDefaultSize, wxBU_EXACTFIT);
    m_source = new wxChoice(m_sourceBar, MapCommandId(ID_SOURCE_COMBO), wxDefaultPosition,
                            wxSize(m_sourceBar->FromDIP(100), -1));
    m_save = new wxButton(m_sourceBar, MapCommandId(ID_SAVE_SCRIPT_BUTTON), LoadResString(ID_CUES_SAVE),
                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_save->SetToolTip(LoadResString(kStrSaveScriptTip));
    m_barSizer = new wxBoxSizer(wxHORIZONTAL);
    m_barSizer->Add(m_fileMenu, wxSizerFlags().Center());
    m_barSizer->Add(m_source, wxSizerFlags(1).Center().Border(wxLEFT | wxRIGHT, FromDIP(2)));
    m_barSizer->Add(m_save, wxSizerFlags().Center());
    m_sourceBar->SetSizer(m_barSizer);

    m_deck = new CCueEngineWnd(this, wxID_ANY, deckKind, deckIndex, menuNoSelection, menuSelection, sourceId);
    // The source combo stands for the recent-file combo.
    m_deck->FileCombo().Hide();
    // The file side works on the engine's list through this adapter and holds references to it and
    // to the recent list. The adapter is therefore made first and released last.
    m_listDocument = std::make_unique<CCueEngineListDocument>(m_deck->Engine());
    m_files = std::make_unique<CDeckFiles>(deckKind, deckIndex, *m_listDocument, m_recent);

    m_deck->SetHooks(MakeHooks());
    // The cue properties box hands an edited copy back; the box's opened cue tells a
    // several-cue edit from a single one.
    Bind(EVT_UPDATE_CUE_FROM_COPY, [this](wxThreadEvent& event) {
        const CMainItem* copy = GetUpdatedCopy(event);
        if (!copy)
            return;
        // Without the service the engine is told that no cue is open in the box. The engine
        // receives its own clone of the copy.
        const auto& shown = GetPlaylistDeckServices().cueInBox;
        Engine().OnCueUpdated(shown ? shown() : nullptr, CloneItem(*copy));
    });
    // A deck file dropped on the list takes the same path through m_files as one opened from the
    // menu. The combo is refreshed even if the open failed.
    m_deck->DragDrop().openDeckFile = [this](const wxString& path, bool addToRecent) {
        const bool opened = m_files->OpenDeckFile(path, addToRecent);
        RefreshSourceCombo();
        return opened;
    };

    if (IProfileValues* profile = Profile())
        m_recent.Read(*profile, m_recentSection);
    // The callback holds this deck, so the destructor clears it before the parts it reaches are
    // taken down.
    m_recent.changed = [this] { RefreshSourceCombo(); };
    if (GetPlaylistDeckServices().installFileHooks)
        GetPlaylistDeckServices().installFileHooks(*m_files, this);
    // The start file is opened from the event loop and not inside the hook. If the hook is called
    // while a derived deck is still being constructed, that constructor finishes first.
    m_files->Hooks().postStartFile = [this] { CallAfter([this] { StartDeckFile(); }); };

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The play box is not a sizer item; this spacer keeps its height free at the top and
    // LayoutDeck puts the box there. It also takes sizer position 0, with the source bar at 1 and
    // the engine window at 2, which the later inserts count on.
    sizer->AddSpacer(GetPlayBoxSize().y);
    sizer->Add(m_sourceBar, wxSizerFlags().Expand());
    sizer->Add(m_deck, wxSizerFlags(1).Expand());
    SetSizer(sizer);

    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayoutDeck();
        event.Skip();
    });
    m_fileMenu->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowFileMenu(); });
    m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveScript(false); });
    // The save button has no state of its own: it is asked again on UI updates and follows the
    // document's modified flag.
    m_save->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(IsDeckModified()); });
    m_source->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { OnSourceChosen(event.GetSelection()); });
    // The deck menu is the pane's: it opens from the caption (its menu button, a right
    // click on it). A right click inside the deck opens only the cue list's own menus.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        if (!IsPaneMenuRequest(event))
            return;
        // A menu request from the keyboard carries no position, so the menu then opens at the
        // deck's top left corner.
        const wxPoint at = event.GetPosition() == wxDefaultPosition ? ClientToScreen(wxPoint(0, 0))
                                                                     : event.GetPosition();
        ShowDeckMenu(at);
    });
}

CPlaylistDeck::~CPlaylistDeck()
{
    // Done first, while the recent list is still complete.
    if (IProfileValues* profile = Profile())
        m_recent.Write(*profile, m_recentSection);
    // From here a change in the recent list must not reach RefreshSourceCombo, which asks for the
    // pane title: the derived deck that supplies it is already destroyed.
    m_recent.changed = nullptr;
    // The engine window's rows go before the file side that watches them.
    m_files.reset();
    m_listDocument.reset();
    if (m_host) {
        DestroyPlayBox(m_host);
        m_host = nullptr;
    }
}

// Returns a fresh set of hooks bound to this deck. The base constructor installs it, and the cue
// deck asks for another set to extend, so the lambdas must not hold state of their own.
CueDeckHooks CPlaylistDeck::MakeHooks()
{
    CueDeckHooks hooks;
    hooks.isDeckLocked = [this] { return IsDeckLocked(); };
    hooks.insertAvailable = [](int commandId) {
        return IsDeckInsertAvailable(commandId, GetPlaylistDeckServices().insertAvailability);
    };
    // The document is looked up at the time of the call, because New and Open can replace it.
    hooks.setDocumentModified = [this] {
        if (CScriptDoc* doc = m_files->GetDeckDocument())
            doc->SetModifiedFlag(true);
    };
    hooks.refreshPreviewEngines = [](const CPreviewSourceKey& key) {
        if (GetPlaylistDeckServices().refreshPreviews)
            GetPlaylistDeckServices().refreshPreviews(key);
    };
    hooks.hasCueBox = [] {
        const auto& has = GetPlaylistDeckServices().hasCueBox;
        return has && has();
    };
    // A null cue is never in the box. Without that test it would match a box that shows nothing
    // and reports null.
    hooks.isCueInBox = [](const CMainItem* cue) {
        const auto& shown = GetPlaylistDeckServices().cueInBox;
        return cue && shown && shown() == cue;
    };
    hooks.closeCueBox = [this](const CMainItem* cue) {
        if (GetPlaylistDeckServices().closeCueBox)
            GetPlaylistDeckServices().closeCueBox(this, cue);
    };
    // True means go on, so without a prompt service the caller is not held up.
    hooks.promptApplyCueBox = [] {
        const auto& prompt = GetPlaylistDeckServices().promptApplyCueBox;
        return !prompt || prompt();
    };
    hooks.showCueBox = [this](CMainItem* cue, int slide) {
        if (GetPlaylistDeckServices().showCueBox)
            GetPlaylistDeckServices().showCueBox(this, cue, slide);
    };
    hooks.autoOpenCueProperties = [] {
        const auto& option = GetPlaylistDeckServices().autoOpenCueProperties;
        return option && option();
    };
    // Unlike the hooks above, these two are decided when the set is made. If the service is
    // missing at that moment both stay empty, and installing it later has no effect on this deck.
    if (GetPlaylistDeckServices().executeScriptCommand) {
        hooks.executeScriptCommand = [](std::unique_ptr<CCueCommand> command) {
            GetPlaylistDeckServices().executeScriptCommand(std::move(command));
        };
        hooks.isScriptLocked = [] {
            const auto& locked = GetPlaylistDeckServices().isScriptLocked;
            return locked && locked();
        };
    }
    return hooks;
}

CCueEngine& CPlaylistDeck::Engine()
{
    return m_deck->Engine();
}

CCueListCtrl& CPlaylistDeck::List()
{
    return m_deck->List();
}

// A deck without a document counts as unmodified, which also keeps Save disabled.
bool CPlaylistDeck::IsDeckModified()
{
    CScriptDoc* doc = m_files->GetDeckDocument();
    return doc && doc->IsModified();
}

bool CPlaylistDeck::IsDeckLocked()
{
    // m_files is tested because the engine window and its hooks exist before the file side is
    // made. Without files or a document the deck is not locked; otherwise either the lock or the
    // read-only mark is enough.
    CScriptDoc* doc = m_files ? m_files->GetDeckDocument() : nullptr;
    return doc && (doc->Locked != 0 || doc->ReadOnly != 0);
}

void CPlaylistDeck::LayoutDeck()
{
    Layout();
    // The box spans the full client width over the spacer at the top, so it has to be placed again
    // whenever the deck changes size or its bars change.
    wxRect rect(wxPoint(0, 0), wxSize(GetClientSize().x, GetPlayBoxSize().y));
    PositionPlayBox(rect, true);
}

void CPlaylistDeck::StartDeckFile()
{
    // Without recent files the deck starts on a new document; otherwise the most recent file, the
    // front of the list, is opened again.
    if (m_recent.RecentPaths().empty()) {
        m_files->NewDeckDocument();
        StopPlayer();
    } else {
        m_files->OpenDeckFile(m_recent.RecentPaths().front(), true);
    }
    m_files->List().ApplyViewMode();
    RefreshSourceCombo();
}

void CPlaylistDeck::NewScript()
{
    m_files->NewDeckDocument();
    StopPlayer();
    RefreshSourceCombo();
}

void CPlaylistDeck::OpenScript()
{
    CScriptDoc* doc = m_files->GetDeckDocument();
    // The path is compared before and after to see whether the deck really moved to another file.
    // A cancelled dialog leaves it the same, and the player goes on.
    const wxString before = doc ? doc->GetPathName() : wxString();
    m_files->OnOpenDeckFile();
    doc = m_files->GetDeckDocument();
    if (!doc || doc->GetPathName() != before)
        StopPlayer();
    RefreshSourceCombo();
}

void CPlaylistDeck::SaveScript(bool saveAs)
{
    if (saveAs)
        m_files->SaveDeckAs();
    else
        m_files->SaveDeck();
    // Saving under a new name changes what the combo and the pane title must show.
    RefreshSourceCombo();
}

void CPlaylistDeck::PrintScript()
{
    // The menu entry is disabled in the same case, but the method checks for itself and does not
    // depend on how it was called.
    if (ListIsEmptyOrPlaceholder(Engine()))
        return;
    if (GetPlaylistDeckServices().printList)
        GetPlaylistDeckServices().printList(this, List(), PrintTitle());
}

void CPlaylistDeck::ScriptProperties()
{
    CScriptDoc* doc = m_files->GetDeckDocument();
    if (!doc)
        return;
    CMainItemArray cues;
    Engine().GetAllItems(cues);
    // The dialog gets a way to save instead of the file side itself, so a save from there runs
    // through the same SaveDeck as the button.
    ShowScriptProperties(this, cues, *doc, [this] { return m_files->SaveDeck(); });
    cues.RemoveAll();
    RefreshSourceCombo();
}

void CPlaylistDeck::ClearRecentFiles()
{
    m_recent.Clear();
    RefreshSourceCombo();
}

// The text includes the locked marker if the entry has one, since it is read back from the combo.
// It is empty when nothing is selected.
wxString CPlaylistDeck::SelectedSourceText() const
{
    const int selection = m_source->GetSelection();
    return selection == wxNOT_FOUND ? wxString() : m_source->GetString(static_cast<unsigned>(selection));
}

// Fills the combo from the recent list in the same order, so that an entry's index is also the
// index of its path in OnSourceChosen. It may be called at any time; setting the selection from
// code raises no choice event, so it opens no file.
void CPlaylistDeck::RefreshSourceCombo()
{
    m_source->Clear();
    const std::vector<wxString> paths = m_recent.RecentPaths();
    const wxString selected = m_recent.GetSelectedPath();
    const bool locked = IsDeckLocked();
    int chosen = wxNOT_FOUND;
    for (const wxString& path : paths) {
        wxString name = wxFileName(path).GetName();
        if (path == selected) {
            // The lock is known for the open document alone, so just the selected entry is marked.
            if (locked)
                name += LockedMarker();
            chosen = static_cast<int>(m_source->GetCount());
        }
        m_source->Append(name);
    }
    // A selected path missing from the recent list goes after the recent entries and so does not
    // shift their indexes. With 3 recent files it gets index 3, which OnSourceChosen rejects as
    // out of range.
    if (chosen == wxNOT_FOUND && !selected.empty()) {
        // A new deck file: its title.
        m_source->Append(wxFileName(selected).GetName());
        chosen = static_cast<int>(m_source->GetCount()) - 1;
    }
    m_source->SetSelection(chosen);
    m_source->SetToolTip(selected);
    // Comes after the selection is set, because the cue deck builds its title from the selected
    // text.
    RefreshPaneTitle();
}

wxString CPlaylistDeck::LockedMarker() const
{
    return LoadResString(kStrLocked);
}

void CPlaylistDeck::OnSourceChosen(int index)
{
    // A copy is taken because opening a file can reorder the recent list while the chosen path is
    // still in use.
    const std::vector<wxString> paths = m_recent.RecentPaths();
    if (index < 0 || index >= static_cast<int>(paths.size()))
        return;
    CScriptDoc* doc = m_files->GetDeckDocument();
    const wxString before = doc ? doc->GetPathName() : wxString();
    // The file side takes the file to open from the selected path, so the selection is set before
    // OnRecentFileChange is called.
    m_recent.ShowPath(paths[static_cast<size_t>(index)]);
    m_files->OnRecentFileChange();
    doc = m_files->GetDeckDocument();
    // Choosing the file that is already open leaves the path unchanged, and the player is not
    // stopped.
    if (!doc || doc->GetPathName() != before)
        StopPlayer();
    RefreshSourceCombo();
}

void CPlaylistDeck::RefreshPaneTitle()
{
    if (GetPlaylistDeckServices().setPaneTitle)
        GetPlaylistDeckServices().setPaneTitle(m_paneId, GetPaneTitle());
}

void CPlaylistDeck::PointPlayBox(int kind, ICDTrackPlayer* player)
{
    // Tells the box which source it now serves. A deck without a play box does nothing here.
    if (CPlayBox* box = GetPlayBox())
        box->SetMediaSource(m_sourceId, kind, player);
}

void CPlaylistDeck::AddAdvancedBars(std::unique_ptr<CBaseAdvancedToolBars> bars)
{
    m_advanced = std::move(bars);
    // Position 2 lies right below the source bar and moves the engine window from 2 to 3. The cue
    // deck's media bars are inserted at 3 to 5, so this has to run before BuildMediaBars.
    GetSizer()->Insert(2, m_advanced->GetToolBar(), wxSizerFlags().Expand());
    if (wxButton* button = m_advanced->GetPlayModeButton())
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChoosePlayMode(wxGetMousePosition()); });
    // The bar starts from what the engine and the menu already hold, so its button and its
    // visibility agree with them from the first showing.
    m_advanced->SetPlayMode(Engine().GetPlayMode());
    m_advanced->ShowToolBar(m_menu.IsChecked(kDeckMenuAdvancedBar));
}

// The engine holds the mode and the bar shows it. Setting the mode here and not on the engine
// directly keeps the two in step.
void CPlaylistDeck::SetPlayMode(int mode)
{
    Engine().SetPlayMode(mode);
    if (m_advanced)
        m_advanced->SetPlayMode(mode);
}

void CPlaylistDeck::ChoosePlayMode(const wxPoint& screen)
{
    if (!m_advanced)
        return;
    // The menu writes its choice into this variable. As it starts with the current mode, a menu
    // closed without a choice that leaves it untouched just sets the same mode again.
    int mode = Engine().GetPlayMode();
    m_advanced->SetPlayMode(mode);
    m_advanced->ShowPlayModeMenu(screen, &mode);
    SetPlayMode(mode);
}

void CPlaylistDeck::ShowAdvancedToolBar(bool show)
{
    if (m_advanced)
        m_advanced->ShowToolBar(show);
    // Showing or hiding a window does not move its neighbours; the new layout closes or opens the
    // gap.
    LayoutDeck();
}

void CPlaylistDeck::ShowDeckMenu(const wxPoint& screen)
{
    const PlaylistDeckServices& services = GetPlaylistDeckServices();
    // Help and Close Deck are offered according to whether the application installed their
    // services. This is worked out at each opening, since services can arrive late.
    m_menu.SetState(kDeckMenuHelp, false, static_cast<bool>(services.help));
    m_menu.SetState(kDeckMenuCloseDeck, false, static_cast<bool>(services.closePane));
    const int chosen = PopUpDeckMenu(this, DeckMenuId(), m_menu, screen);
    if (chosen != wxID_NONE)
        ExecuteDeckMenuCommand(chosen);
}

void CPlaylistDeck::ExecuteDeckMenuCommand(int command)
{
    const PlaylistDeckServices& services = GetPlaylistDeckServices();
    switch (command) {
    // The tick is read here and not toggled, so m_menu must already hold the new state when the
    // command runs.
    case kDeckMenuAdvancedBar: ShowAdvancedToolBar(m_menu.IsChecked(kDeckMenuAdvancedBar)); break;
    case kDeckMenuHelp:
        if (services.help)
            services.help(DeckHelpContext(m_paneId));
        break;
    case kDeckMenuCloseDeck:
        if (services.closePane)
            services.closePane(m_paneId);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- advanced tool bars

CAudioAdvancedToolBars::CAudioAdvancedToolBars(wxWindow* deck) : CBaseAdvancedToolBars(deck)
{
    // Finish comes after the last button has been added, and a new button belongs before it.
    AddPlayModeButton();
    Finish();
}

CCueAdvancedToolBars::CCueAdvancedToolBars(wxWindow* deck) : CBaseAdvancedToolBars(deck)
{
    // The cue deck fetches the normal and background buttons from this bar and binds them itself;
    // the bar does not handle their clicks.
    AddPlayModeButton();
    AddNormalButton();
    AddBackgroundButton();
    Finish();
}

// ---------------------------------------------------------------- cue deck

CPaneCueDeck::CPaneCueDeck(wxWindow* parent, int paneId)
    : CPlaylistDeck(parent, paneId, kDeckKindCues, kCueDeckIndex, 422, 423, kCueDeckSourceId,
                    "Recent Cues Deck File List", kCueDeckRecentCapacity),
      m_blinkTimer(this, kBlinkTimerId), m_mediaTimer(this, kMediaTimerId)
{
    auto advanced = std::make_unique<CCueAdvancedToolBars>(this);
    // Both pointers are taken before the bar object is moved away, as the local pointer is empty
    // afterwards. The windows themselves stay where they are.
    m_link = advanced->GetNormalButton();
    m_background = advanced->GetBackgroundButton();
    AddAdvancedBars(std::move(advanced));
    BuildMediaBars();

    CCueEngine& engine = Engine();
    // These defaults, thumbnails in number order, hold when there is no profile or when it has no
    // value stored.
    int viewMode = CueViewThumbnails;
    int arrange = CueSortNumber;
    if (IProfileValues* profile = Profile()) {
        viewMode = profile->GetProfileInt("CuesDeck", "ViewModeCueDeck", CueViewThumbnails);
        arrange = profile->GetProfileInt("CuesDeck", "ArrangeCueDeck", CueSortNumber);
    }
    engine.SetSortKey(arrange);
    switch (viewMode) {
    case CueViewIcons: engine.SetIconView(); break;
    case CueViewList: engine.SetListView(); break;
    // A stored number that matches no known view also ends in the thumbnail view.
    default: engine.SetThumbnailView(); break;
    }

    // SetHooks is called a second time here, so the set starts from the common hooks again and
    // adds the background hook; a set with that one hook alone would lack the others.
    CueDeckHooks hooks = MakeHooks();
    hooks.showItemBackground = [](CMainItem* item, int sourceId) {
        if (GetPlaylistDeckServices().showItemBackground)
            GetPlaylistDeckServices().showItemBackground(item, sourceId);
    };
    m_deck->SetHooks(hooks);

    List().Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { PlaySelectedCue(); });
    // The list's menu plays the selected cue.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { PlaySelectedCue(); }, MapCommandId(kPlayCueCommand));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanPlaySelectedCue()); },
         MapCommandId(kPlayCueCommand));
    // Bound after the engine's own handler, so this runs first: the name lands once the
    // engine has taken it.
    List().Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& event) {
        event.Skip();
        const CMainItem* cue = Engine().Rows().GetItem(static_cast<int>(event.GetIndex()));
        if (event.IsEditCancelled() || !cue || event.GetLabel().empty())
            return;
        // The unique number is kept and not the pointer or the row: by the time the deferred call
        // runs, the cue may have been moved or deleted.
        const int32_t unique = cue->GetUniqueNumber();
        CallAfter([this, unique] { OnCueRenamed(unique); });
    });
    List().Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        event.Skip();
        if (GetPlaylistDeckServices().refreshPreviews)
            GetPlaylistDeckServices().refreshPreviews(CPreviewSourceKey{2, 6, kPaneId});
    });
    // The click has already flipped the button, so ReleasePreviewLink also has to put the pair of
    // buttons right when there is no link to release.
    m_link->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { ReleasePreviewLink(); });
    m_background->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { SetLinkOn(true); });
    m_background->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_linkAllowed || m_linkOn); });
    Bind(wxEVT_TIMER, &CPaneCueDeck::OnBlinkTimer, this, kBlinkTimerId);
    // The hook sees keys before the focused control does. A key that is not skipped goes no
    // further, so all keys the deck does not take are passed on.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!OnAcceleratorKey(event))
            event.Skip();
    });

    Register();
    ShowLinkState();
    // Loading waits until the bars, hooks and handlers are in place, because it can call back into
    // them.
    m_files->InitializeDeck();
    LayoutDeck();
}

CPaneCueDeck::~CPaneCueDeck()
{
    // The deck leaves the registry before anything is taken down, so it can no longer be found
    // half destroyed.
    Unregister();
    m_blinkTimer.Stop();
    m_mediaTimer.Stop();
    // The view and order are saved here and not in the base class, while the engine window still
    // exists.
    if (IProfileValues* profile = Profile()) {
        profile->WriteProfileInt("CuesDeck", "ViewModeCueDeck", Engine().GetViewMode());
        profile->WriteProfileInt("CuesDeck", "ArrangeCueDeck", Engine().GetSortKey());
    }
}

wxString CPaneCueDeck::GetPaneTitle() const
{
    return CueDeckTitle(LoadResString(kStrCues), SelectedSourceText());
}

wxString CPaneCueDeck::PrintTitle() const
{
    const wxString text = SelectedSourceText();
    return text.empty() ? LoadResString(kStrCuesPrintTitle) : text;
}

CMainItem* CPaneCueDeck::GetCurrentItem()
{
    int page = 0;
    // The helper also reports a page, which has no use here.
    return CueDeckCurrentItem(Engine(), page);
}

CMainItem* CPaneCueDeck::GetNextItem()
{
    return CueDeckNextItem(Engine(), true);
}

void CPaneCueDeck::OnItemFired(int sourceId, int32_t, int32_t)
{
    // A fire from any source ends the blinking, but just the deck's own fires switch the play box
    // and the media combo to the deck.
    StopPreviewTimer();
    if (sourceId == kCueDeckSourceId) {
        PointPlayBox(kSourceMediaSlots, nullptr);
        // The output lists the cue's layers once the fire has run its course.
        CallAfter([this] { RefreshMediaCombo(); });
    }
}

bool CPaneCueDeck::CanPlaySelectedCue()
{
    const CMainItem* item = Engine().GetSelectedItem();
    if (!item || !item->CanFire() || item->GetCueType() == CueTypeScriptControl)
        return false;
    // While the link is on, the cue is meant for the background, so it must be a visual media cue.
    // Without the link any cue that can fire will do, apart from script controls.
    return !m_linkOn || IsVisualMediaItem(item);
}

// With the link off the engine decides whether the cue can fire. With it on the cue is checked
// here first, and the last argument tells the engine to fire it as linked. The previews and the
// play box are refreshed in both cases, even if nothing was fired.
void CPaneCueDeck::PlaySelectedCue()
{
    CCueEngine& engine = Engine();
    if (!m_linkOn)
        engine.FireSelectedIfFireable(kCueDeckSourceId, false);
    else if (CanPlaySelectedCue())
        engine.FireSelectedIfFireable(kCueDeckSourceId, true);
    if (GetPlaylistDeckServices().refreshPreviews)
        GetPlaylistDeckServices().refreshPreviews(CPreviewSourceKey{7, 6, kPaneId});
    PointPlayBox(kSourceMediaSlots, nullptr);
}

void CPaneCueDeck::SetLinkOn(bool on)
{
    // A refused request becomes a switch to off and does not return early, since ShowLinkState
    // must still undo the toggle that the click made on the button.
    if (on && !m_linkAllowed)
        on = false;
    if (on && m_blinking)
        StopPreviewTimer();
    m_linkOn = on;
    ShowLinkState();
}

void CPaneCueDeck::ShowLinkState()
{
    // The two toggles act as a pair with one pressed at a time. Setting them from code raises no
    // toggle event, so this cannot call itself through the handlers.
    m_link->SetValue(!m_linkOn);
    m_background->SetValue(m_linkOn);
}

void CPaneCueDeck::SetPreviewLink(bool allowed)
{
    // Withdrawing permission also ends a link that is on; giving it does not switch the link on.
    m_linkAllowed = allowed;
    if (!allowed && m_linkOn)
        SetLinkOn(false);
}

void CPaneCueDeck::ReleasePreviewLink()
{
    // Nothing is linked, so the click changes nothing and the button is set back to pressed.
    if (!m_linkOn) {
        ShowLinkState();
        return;
    }
    const auto& release = GetPlaylistDeckServices().releaseBackground;
    // The link is already off when the service is called, so code it reaches sees the new state.
    m_linkOn = false;
    ShowLinkState();
    // The normal button blinks if the service reports that it released something. The blinking
    // lasts until the next fire or until the link is switched on again.
    if (release && release(kCueDeckSourceId)) {
        m_blinking = true;
        m_blinkTimer.Start(kBlinkMs);
    }
}

void CPaneCueDeck::StopPreviewTimer()
{
    if (!m_blinking)
        return;
    m_blinking = false;
    m_blinkTimer.Stop();
    // The blinking may stop while the button is shown raised, so the real state is drawn again.
    ShowLinkState();
}

void CPaneCueDeck::OnBlinkTimer(wxTimerEvent&)
{
    // Flips the look of the button and nothing else. m_linkOn keeps the real state, and the button
    // must not be read for it while it blinks.
    m_link->SetValue(!m_link->GetValue());
}

void CPaneCueDeck::OnCueRenamed(int32_t uniqueNumber)
{
    CCueEngine& engine = Engine();
    // Looks the cue up again, because this runs after the label edit has ended. A cue deleted in
    // between yields no item and the rename is dropped.
    const int row = engine.Rows().FindRowOfUniqueNumber(uniqueNumber);
    CMainItem* cue = engine.Rows().GetItem(row);
    if (!cue)
        return;
    // A lyric cue has its song library record updated, while other cues just get the current time,
    // in seconds, as their modification time.
    if (auto* lyric = dynamic_cast<CLyricItem*>(cue))
        UpdateSongLibraryRecord(*lyric);
    else
        cue->ModificationTime = static_cast<int64_t>(std::time(nullptr));
    if (GetPlaylistDeckServices().followCue)
        GetPlaylistDeckServices().followCue(this, cue);
}

void CPaneCueDeck::RefreshAfterTextSettings(bool onlyWithoutMedia)
{
    // The other views do not show these images, so there is nothing to redraw in them.
    CCueEngine& engine = Engine();
    if (engine.GetViewMode() != CueViewThumbnails)
        return;
    for (int row = 0; row < engine.Rows().GetCount(); ++row) {
        auto* cue = dynamic_cast<CMediaItem*>(engine.Rows().GetItem(row));
        if (!cue || cue->GetCueType() == CueTypeSound)
            continue;
        // Lets the caller limit the work to cues drawn without a media file, sparing the others a
        // reload of their thumbnails.
        if (onlyWithoutMedia && cue->UsesMediaFile())
            continue;
        // The stored thumbnails go first, or the row would be redrawn from the old ones.
        cue->FreeThumbnails();
        engine.RefreshRowImage(row);
    }
}

void CPaneCueDeck::SeekMedia(int deltaMs)
{
    // Just the sign counts: -1 and -5000 both rewind, and 0 goes forward. How far it goes is left
    // to the command.
    RunMediaCommand(deltaMs < 0 ? ID_CUEDECK_REWIND : ID_CUEDECK_FORWARD);
}

void CPaneCueDeck::RefreshBibleCues()
{
    CCueEngine& engine = Engine();
    for (int row = 0; row < engine.Rows().GetCount(); ++row) {
        auto* cue = dynamic_cast<CMediaItem*>(engine.Rows().GetItem(row));
        if (!cue || cue->GetCueType() != CueTypeBible || cue->Background.SourceType != kSourceBookBack)
            continue;
        // The media type is refreshed before the thumbnails are freed, so that a new picture is
        // made from the new background. This is done in all views; just the row image depends on
        // the thumbnail view.
        cue->Background.RefreshMediaType(cue);
        cue->FreeThumbnails();
        if (engine.GetViewMode() == CueViewThumbnails)
            engine.RefreshRowImage(row);
        if (GetPlaylistDeckServices().followCue)
            GetPlaylistDeckServices().followCue(this, cue);
    }
}

std::vector<wxWindow*> CPaneCueDeck::Bars() const
{
    // In the order of the tool-bar flags: source, (spare), media, playback slider, volume.
    return {m_sourceBar, nullptr, m_mediaBar, m_sliderBar, m_volumeBar, nullptr};
}

long CPaneCueDeck::OnToolbarFlags(int code, long value)
{
    const std::vector<wxWindow*> bars = Bars();
    if (code == kCueBarFlagsQuery) {
        // Visibility is read from the windows themselves. Places without a bar keep the flag from
        // the last apply, so a value handed in is not lost when it is asked for again.
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i])
                m_barFlags[i] = bars[i]->IsShown();
        return EncodeBarFlags(m_barFlags);
    }
    if (code == kCueBarFlagsApply) {
        m_barFlags = DecodeBarFlags(value);
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i])
                bars[i]->Show(m_barFlags[i]);
        LayoutDeck();
        // 1 reports that flags were applied, and 0 below that the code was not one of the two
        // known here.
        return 1;
    }
    return 0;
}

bool CPaneCueDeck::OnAcceleratorKey(wxKeyEvent& event)
{
    // Tab moves between the controls; the list's label editor keeps its own keys.
    if (event.GetKeyCode() == WXK_TAB || List().GetEditControl())
        return false;
    const int command = CueDeckAcceleratorCommand(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(),
                                                  event.AltDown());
    if (command == 0)
        return false;
    bool enabled = false, checked = false;
    // The engine is asked first whether the command applies now. A known key counts as handled
    // even when its command is disabled, so it does not fall through to the focused control.
    Engine().OnUpdateEditCommand(command, enabled, checked);
    if (enabled)
        Engine().OnEditCommand(command);
    return true;
}

// ---------------------------------------------------------------- cue deck media bars

namespace {

// A layer of the output as the cue deck's bars drive it.
class CMotionLayerControl : public ICueDeckMediaLayer {
public:
    // Keeps a reference and does not own the layer. RunMediaCommand makes one on the stack for a
    // single command, right after checking that the layer is still listed.
    explicit CMotionLayerControl(CMotionManager& motion) : m_motion(motion) {}
    bool IsPlaying() override { return m_motion.IsPlaying(); }
    void Play(int fadeMs) override { m_motion.Play(fadeMs); }
    void Pause(int fadeMs) override { m_motion.Pause(fadeMs); }
    void Stop(int fadeMs) override { m_motion.Stop(fadeMs); }
    void Seek(int32_t position) override { m_motion.Seek(position); }
    void Mute(bool mute) override { MuteMotion(m_motion, mute); }

private:
    CMotionManager& m_motion;
};

// The bar owns the button as its child window, so a caller may ignore the result unless it needs
// to show, hide or enable that button later.
wxButton* BarButton(wxWindow* bar, wxSizer* sizer, int id, unsigned text, unsigned tip)
{
    auto* button = new wxButton(bar, MapCommandId(id), LoadResString(text), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    button->SetToolTip(LoadResString(tip));
    sizer->Add(button, wxSizerFlags().Center());
    return button;
}

// The new bar's sizer is returned through the last argument, replacing what was there. Items for
// one bar must therefore be added before the next bar is made with the same variable.
wxPanel* NewBar(wxWindow* parent, unsigned name, wxBoxSizer*& sizer)
{
    auto* bar = new wxPanel(parent, wxID_ANY);
    bar->SetName(LoadResString(name));
    sizer = new wxBoxSizer(wxHORIZONTAL);
    bar->SetSizer(sizer);
    return bar;
}

wxString ZeroDuration()
{
    return FormatDurationMs(0);
}

} // namespace

// The controls' own events are turned into these three, so that the deck handles a slider move or
// a choice in one place, whatever raised it.
wxDEFINE_EVENT(EVT_CUEDECK_POSITION_MOVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CUEDECK_VOLUME_MOVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CUEDECK_MEDIA_CHOSEN, wxCommandEvent);

void CPaneCueDeck::BuildMediaBars()
{
    wxBoxSizer* sizer = nullptr;
    m_sourceBar->SetName(LoadResString(kStrSourceBar));

    wxPanel* media = NewBar(this, kStrMediaBar, sizer);
    m_mediaBar = media;
    BarButton(media, sizer, ID_CUEDECK_PREVIOUS_TRACK, kStrPreviousTrack, kStrPreviousTrack);
    m_mediaCombo = new wxChoice(media, MapCommandId(ID_CUEDECK_MEDIA_COMBO), wxDefaultPosition,
                                wxSize(FromDIP(100), -1));
    sizer->Add(m_mediaCombo, wxSizerFlags(1).Center().Border(wxLEFT | wxRIGHT, FromDIP(2)));
    BarButton(media, sizer, ID_CUEDECK_REWIND, kStrRewind, kStrRewind);
    m_play = BarButton(media, sizer, ID_CUEDECK_PLAY, kStrPlay, kStrPlay);
    m_pause = BarButton(media, sizer, ID_CUEDECK_PAUSE, kStrPause, kStrPause);
    BarButton(media, sizer, ID_CUEDECK_STOP, kStrStop, kStrStop);
    BarButton(media, sizer, ID_CUEDECK_FORWARD, kStrForward, kStrForward);
    BarButton(media, sizer, ID_CUEDECK_EJECT, kStrEject, kStrEject);
    m_fade = new wxToggleButton(media, MapCommandId(ID_CUEDECK_FADE), LoadResString(kStrFadeShort),
                                wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_fade->SetToolTip(LoadResString(kStrFadeTip));
    // The fade is on from the start.
    m_fade->SetValue(true);
    sizer->Add(m_fade, wxSizerFlags().Center());
    m_muteOn = BarButton(media, sizer, ID_CUEDECK_MUTE_ON, kStrMuteOn, kStrMuteOn);
    m_muteOff = BarButton(media, sizer, ID_CUEDECK_MUTE_OFF, kStrMuteOff, kStrMuteOff);
    // Play and Pause, like the two mute buttons, are pairs of which one is visible. The bar starts
    // with nothing playing and nothing muted, and UpdateMediaBars swaps them later.
    m_pause->Hide();
    m_muteOff->Hide();

    wxPanel* slider = NewBar(this, kStrSliderBar, sizer);
    m_sliderBar = slider;
    m_elapsed = new wxStaticText(slider, MapCommandId(ID_CUEDECK_ELAPSED), ZeroDuration());
    m_elapsed->SetToolTip(LoadResString(kStrElapsed));
    m_position = new wxSlider(slider, MapCommandId(ID_CUEDECK_POSITION_SLIDER), 0, 0, 100);
    m_position->Disable();
    m_remaining = new wxStaticText(slider, MapCommandId(ID_CUEDECK_REMAINING), ZeroDuration());
    m_remaining->SetToolTip(LoadResString(kStrRemaining));
    sizer->Add(m_elapsed, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT, FromDIP(2)));
    sizer->Add(m_position, wxSizerFlags(1).Center());
    sizer->Add(m_remaining, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT, FromDIP(2)));

    wxPanel* volume = NewBar(this, kStrVolumeBar, sizer);
    m_volumeBar = volume;
    sizer->Add(new wxStaticText(volume, wxID_ANY, LoadResString(kStrVolumeLabel)),
               wxSizerFlags().Center().Border(wxLEFT, FromDIP(2)));
    m_volume = new wxSlider(volume, MapCommandId(ID_CUEDECK_VOLUME_SLIDER), 100, 0, 100, wxDefaultPosition,
                            wxSize(FromDIP(210), -1));
    sizer->Add(m_volume, wxSizerFlags().Center());

    // Stacked under the source bar, above the list.
    wxSizer* top = GetSizer();
    // Before these inserts the sizer holds the spacer, source bar, advanced bar and engine window
    // at 0 to 3. Afterwards the bars are at 3, 4 and 5 and the engine window is at 6.
    top->Insert(3, m_mediaBar, wxSizerFlags().Expand());
    top->Insert(4, m_sliderBar, wxSizerFlags().Expand());
    top->Insert(5, m_volumeBar, wxSizerFlags().Expand());

    // Button clicks travel up to the bar, so one loop can bind them there by id. The id is
    // captured by value because the handler outlives the loop.
    for (int id : {ID_CUEDECK_PREVIOUS_TRACK, ID_CUEDECK_REWIND, ID_CUEDECK_PLAY, ID_CUEDECK_PAUSE, ID_CUEDECK_STOP,
                   ID_CUEDECK_FORWARD, ID_CUEDECK_EJECT, ID_CUEDECK_MUTE_ON, ID_CUEDECK_MUTE_OFF})
        media->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { RunMediaCommand(id); }, MapCommandId(id));
    // A click has already toggled the tick.
    m_fade->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { m_fadeTime = m_fade->GetValue() ? kCueDeckFadeMs : 0; });
    m_mediaCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        wxCommandEvent chosen(EVT_CUEDECK_MEDIA_CHOSEN);
        chosen.SetInt(event.GetSelection());
        // The event is handled at once, before this call returns, so the handler sees the controls
        // just as the user left them.
        ProcessWindowEvent(chosen);
    });
    m_position->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
        wxCommandEvent moved(EVT_CUEDECK_POSITION_MOVED);
        moved.SetInt(event.GetInt());
        ProcessWindowEvent(moved);
    });
    // A drag's end is no move of its own.
    m_volume->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& event) {
        wxCommandEvent moved(EVT_CUEDECK_VOLUME_MOVED);
        moved.SetInt(kVolumeSliderEndNotice);
        ProcessWindowEvent(moved);
        event.Skip();
    });
    m_volume->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
        wxCommandEvent moved(EVT_CUEDECK_VOLUME_MOVED);
        moved.SetInt(kVolumeSliderMoveNotice);
        ProcessWindowEvent(moved);
    });
    Bind(EVT_CUEDECK_POSITION_MOVED, &CPaneCueDeck::OnPositionMoved, this);
    Bind(EVT_CUEDECK_VOLUME_MOVED, &CPaneCueDeck::OnVolumeMoved, this);
    Bind(EVT_CUEDECK_MEDIA_CHOSEN, &CPaneCueDeck::OnMediaChosen, this);
    // Bound by the bar's own id, so that the update events of its child buttons do not each set
    // off a full update.
    m_mediaBar->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { UpdateMediaBars(); }, m_mediaBar->GetId());
    // The position moves while nothing else happens in the program.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateMediaBars(); }, kMediaTimerId);
}

void CPaneCueDeck::RefreshMediaCombo()
{
    // Forgetting the last layer makes the next UpdateMediaBars send the volume again, even if the
    // level has not changed.
    m_levelLayer = nullptr;
    const auto& entries = GetPlaylistDeckServices().nowPlayingEntries;
    std::vector<CCueDeckMediaEntries::Listed> listed;
    if (!entries || !entries(listed)) {
        // Without the play bar only the first entry there is chosen.
        m_media.Select(0);
    } else {
        m_media.Refill(listed, kCueDeckSourceId);
    }
    m_mediaCombo->Clear();
    for (int i = 0; i < m_media.GetCount(); ++i)
        m_mediaCombo->Append(m_media.Entry(i).title);
    // m_media decides what is selected, and the combo follows it by index, as both have the same
    // entries in the same order.
    m_mediaCombo->SetSelection(m_media.HasValidSelection() ? m_media.GetSelection() : wxNOT_FOUND);
    // The timer runs while there are entries to follow. A running timer is left alone, since
    // starting it again would put off its next tick.
    if (m_media.GetCount() > 0 && !m_mediaTimer.IsRunning())
        m_mediaTimer.Start(kMediaTimerMs);
    if (const CueDeckMediaEntry* entry = m_media.Selected()) {
        m_volume->SetValue(entry->volume);
        m_mediaCombo->SetToolTip(entry->title);
    }
}

CMotionManager* CPaneCueDeck::SelectedLayer()
{
    const CueDeckMediaEntry* entry = m_media.Selected();
    if (!entry)
        return nullptr;
    // Only a layer the output still lists is touched: a closed output took its layers.
    const auto& entries = GetPlaylistDeckServices().nowPlayingEntries;
    // The stored layer is just compared with the list from the output and not used until it has
    // been found there, because it may point to a layer that is gone.
    std::vector<CCueDeckMediaEntries::Listed> listed;
    if (!entries || !entries(listed))
        return nullptr;
    for (const CCueDeckMediaEntries::Listed& item : listed)
        if (item.layer == entry->layer)
            return static_cast<CMotionManager*>(item.layer);
    return nullptr;
}

bool CPaneCueDeck::IsMediaControllable()
{
    CMotionManager* layer = SelectedLayer();
    if (!layer)
        return false;
    const auto& origin = GetPlaylistDeckServices().previewOrigin;
    // Without the service the deck takes itself as the origin. Media fired from the script can be
    // controlled in any case, media from other sources not at all, and the deck's own when it has
    // sound loaded or a stream.
    const int source = origin ? origin() : kCueDeckSourceId;
    if (source == kScriptSourceId)
        return true;
    if (source != kCueDeckSourceId)
        return false;
    CMediaHandle* handle = layer->GetHandle();
    return (handle && handle->IsAudioLoaded()) || MotionHasStream(*layer);
}

void CPaneCueDeck::EmptyMediaCombo()
{
    // Entries, timer and remembered layer are cleared together, so no later tick works with a
    // layer from the emptied list.
    m_media.Clear();
    m_mediaTimer.Stop();
    m_levelLayer = nullptr;
    if (m_mediaCombo->GetCount() > 0)
        m_mediaCombo->Clear();
}

void CPaneCueDeck::RunMediaCommand(int command)
{
    // Handled before the layer check, since the fade can be switched with nothing playing. Setting
    // the toggle from code raises no event, so the fade time has to be set here as well; with the
    // tick off it is 0.
    if (command == ID_CUEDECK_FADE) {
        m_fade->SetValue(!m_fade->GetValue());
        m_fadeTime = m_fade->GetValue() ? kCueDeckFadeMs : 0;
        return;
    }
    if (!IsMediaControllable())
        return;
    // The check above has just found the layer, so the result can be used without another test for
    // null.
    CMotionLayerControl layer(*SelectedLayer());
    m_media.RunCommand(command, layer, m_position->GetValue(), m_fadeTime);
    UpdateMediaBars();
}

void CPaneCueDeck::OnPositionMoved(wxCommandEvent& event)
{
    // Raised by the user's own slider moves. UpdateMediaBars moves the slider from code, which
    // raises no slider event and so causes no seek.
    if (IsMediaControllable())
        SelectedLayer()->Seek(event.GetInt());
}

void CPaneCueDeck::OnVolumeMoved(wxCommandEvent& event)
{
    // Stores the volume with the selected entry and does not touch the layer; UpdateMediaBars
    // passes it on when it finds the level changed.
    if (event.GetInt() != kVolumeSliderEndNotice && IsMediaControllable())
        m_media.SetSelectedVolume(m_volume->GetValue());
}

void CPaneCueDeck::OnMediaChosen(wxCommandEvent& event)
{
    if (!IsMediaControllable() || !m_media.Select(event.GetInt()))
        return;
    // Each entry remembers its own volume, so the slider jumps to that of the new choice.
    m_volume->SetValue(m_media.Selected()->volume);
    m_mediaCombo->SetToolTip(m_media.Selected()->title);
}

// Brings the bars in line with the selected layer. It runs on UI updates, on timer ticks and after
// commands, so it must stay cheap and may be called at any time, also with no layer.
void CPaneCueDeck::UpdateMediaBars()
{
    const bool controllable = IsMediaControllable();
    // Once the layer is gone or belongs to another source, the entries are dropped, which stops
    // the timer too.
    if (!controllable && m_media.GetCount() > 0)
        EmptyMediaCombo();
    m_mediaCombo->Enable(controllable);
    CMotionManager* layer = controllable ? SelectedLayer() : nullptr;
    const bool playing = layer && layer->IsPlaying();
    // The test for controllable comes first because it guarantees a selected entry; without it
    // Selected may be null.
    const bool muted = controllable && m_media.Selected()->muted;
    bool relayout = false;
    auto show = [&relayout](wxWindow* window, bool shown) {
        // Just a real change calls for a new layout, so the frequent calls do not lay out the bar
        // again each time.
        if (window->IsShown() != shown) {
            window->Show(shown);
            relayout = true;
        }
    };
    show(m_play, !playing);
    show(m_pause, playing);
    show(m_muteOn, !muted);
    show(m_muteOff, muted);
    if (relayout)
        m_mediaBar->Layout();
    for (int id : {ID_CUEDECK_REWIND, ID_CUEDECK_STOP, ID_CUEDECK_FORWARD})
        if (wxWindow* button = m_mediaBar->FindWindow(MapCommandId(id)))
            button->Enable(playing);
    m_play->Enable(controllable);
    m_pause->Enable(controllable);
    m_muteOn->Enable(controllable);
    m_muteOff->Enable(controllable);

    if (layer) {
        const bool player = layer->m_playerWindow && layer->m_playerWindow->IsWindow();
        const CueDeckTimes times = CueDeckLayerTimes(static_cast<int32_t>(GetMotionPosition(*layer)),
                                                     layer->m_playFrom, layer->m_playTo, player);
        m_position->Enable();
        // The range is set before the value, because a slider limits its value to the range it has
        // at that moment.
        m_position->SetRange(times.rangeFrom, times.rangeTo);
        m_position->SetValue(times.value);
        m_elapsed->SetLabel(FormatDurationMs(static_cast<uint32_t>(times.elapsed), false, player));
        m_remaining->SetLabel(FormatDurationMs(static_cast<uint32_t>(times.remaining), false, player));
        const int level = CueDeckVolumeLevel(m_media.Selected()->volume);
        // The volume is sent when the layer or the level differs from the last one sent. At a
        // steady level, later ticks send nothing; a change to another layer with the same level
        // sends it once more.
        if (layer != m_levelLayer || level != m_level) {
            SetMotionVolume(*layer, level, 0);
            m_levelLayer = layer;
            m_level = level;
        }
    } else {
        // With no layer the slider and both times return to their starting state, so nothing from
        // the last media stays on view.
        m_position->SetRange(0, 100);
        m_position->SetValue(0);
        m_position->Disable();
        m_elapsed->SetLabel(ZeroDuration());
        m_remaining->SetLabel(ZeroDuration());
    }
}

void CPaneCueDeck::OpenScriptAsking()
{
    CScriptDoc* doc = Files().GetDeckDocument();
    // The state a cancelled choice of file puts back: the changes stay unsaved even when
    // the question was answered No (the file was never left).
    bool wasModified = doc && doc->IsModified();
    if (wasModified) {
        const wxString title = doc->GetTitle().empty() ? LoadResString(kStrUntitled) : doc->GetTitle();
        wxString text = LoadResString(kStrSaveChanges);
        text.Replace("%1", title);
        text.Replace("%2", LoadResString(kStrCueDeck));
        const int answer = ShowMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel leaves before anything has changed: document, modified flag and media combo stay
        // as they were.
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            Files().SaveDeck();
            // Read again after saving, because a save that did not go through leaves the document
            // modified.
            wasModified = doc->IsModified();
        } else {
            // After No the flag is off while the file dialog runs. It is switched on again below
            // if the deck still shows the same title.
            doc->SetModifiedFlag(false);
        }
    }
    const wxString before = doc ? doc->GetTitle() : wxString();
    Files().OnOpenDeckFile();
    // Fetched again because opening a file may have replaced the document.
    doc = Files().GetDeckDocument();
    if (doc && doc->GetTitle() == before && wasModified)
        doc->SetModifiedFlag(true);
    EmptyMediaCombo();
    RefreshSourceCombo();
    m_volume->SetValue(100);
}

void CPaneCueDeck::ShowFileMenu()
{
    wxMenu menu;
    AddItem(menu, ID_CUES_NEW);
    AddItem(menu, ID_CUES_OPEN);
    AddItem(menu, ID_CUES_SAVE, IsDeckModified());
    AddItem(menu, ID_CUES_SAVE_AS);
    menu.AppendSeparator();
    AddItem(menu, ID_CUES_PRINT, !ListIsEmptyOrPlaceholder(Engine()));
    menu.AppendSeparator();
    AddItem(menu, ID_CUES_CHECK_MEDIA);
    AddItem(menu, ID_CUES_PROPERTIES);
    menu.AppendSeparator();
    AddItem(menu, ID_HELP);
    AddItem(menu, ID_CLOSE);
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // A menu closed without a choice becomes 0, which matches no case. Otherwise the id is turned
    // back into the deck's own command number first.
    switch (chosen == wxID_NONE ? 0 : UnmapCommandId(chosen)) {
    case ID_CUES_NEW:
        // The media list is emptied before the cues it was filled from are replaced.
        EmptyMediaCombo();
        NewScript();
        m_volume->SetValue(100);
        break;
    case ID_CUES_OPEN: OpenScriptAsking(); break;
    case ID_CUES_SAVE: SaveScript(false); break;
    case ID_CUES_SAVE_AS: SaveScript(true); break;
    case ID_CUES_PRINT: PrintScript(); break;
    case ID_CUES_CHECK_MEDIA: Files().CheckMissingMedia(); break;
    case ID_CUES_PROPERTIES: ScriptProperties(); break;
    case ID_HELP:
        if (GetPlaylistDeckServices().help)
            GetPlaylistDeckServices().help(kCueDeckHelp);
        break;
    case ID_CLOSE:
        if (GetPlaylistDeckServices().closePane)
            GetPlaylistDeckServices().closePane(kPaneId);
        break;
    default: break;
    }
}
