/*
 * Joins the deck panes to the rest of the program by filling tables of callbacks, so that the
 * decks call the main window, the output, the options and the cue box without knowing them. Most
 * callbacks look their target up when they are called and do nothing or give a neutral answer when
 * it is absent. InstallDeckConnections() runs the installers; the application object must exist by
 * then, and InstallCuePropertiesConnections() must have run, because it assigns editBuiltInCue
 * outright while the code here wraps it. Deck windows report to one active-deck holder, which idle
 * events keep in step with the keyboard focus. Audio decks are opened and closed by the deck
 * manager, which reaches the docking panes through CFrameDeckHost.
 */
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringFileWebDecks.h"

#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/ElementDeckProperties.h"
#include "app/gui/SettingsDlg.h"
#include "app/AppCommands.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringOutput.h"
#include "app/gui/WiringNowPlaying.h"
#include "app/gui/WiringScriptChecks.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "output/MotionManager.h"
#include "frame/gui/SelectEngine.h"
#include "app/AppOptions.h"
#include "controls/gui/ControlHooks.h"
#include "decks/DeckManager.h"
#include "decks/gui/DeckServices.h"
#include "decks/gui/PaneScriptel.h"
#include "decks/gui/QuiverPane.h"
#include "decks/gui/ElementPane.h"
#include "decks/CDDevice.h"
#include "decks/gui/DeckListPrinter.h"
#include "frame/DeckFiles.h"
#include "frame/ScriptDocTemplate.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/ScriptDoc.h"
#include "model/UndoManager.h"
#include "dialogs/model/MissingMediaDialogs.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "decks/gui/PlaylistDecks.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "decks/BibleVersions.h"
#include "decks/gui/SelectPassageDlg.h"
#include "frame/CueConversions.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "dialogs/firing/CueTypeCheckListBox.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/ScriptDragDrop.h"
#include "frame/gui/DropPreview.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/MediaFileDlg.h"
#include "frame/gui/PanicButtonPane.h"
#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "library/SongLibrary.h"
#include "media/DvdDrives.h"
#include "media/PdfCues.h"
#include "controls/gui/ControlHooks.h"
#include "output/gui/PreviewEngine.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>

#include <optional>

namespace {

constexpr int kBibleLibrarySettingsPage = 5;
constexpr unsigned kCuePropertiesNotAvailableId = 64240;
constexpr int kNewAudioDeckCommand = 40104;

// Looked up at each call, so a dialog gets the top window of that moment; null when there is no
// application object, as in a test.
wxWindow* DialogParent()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The passages chosen in the Select Passage dialog, in list order; none when cancelled.
std::vector<std::unique_ptr<CBibleItem>> ChoosePassages(bool multiSelection, const CMainItem* cue)
{
    // The null check on the cue is left to the dialog: both callers here pass nullptr, so the
    // dialog starts without a cue to show.
    CSelectPassageDlg dialog(multiSelection, cue, 0, DialogParent(), &GetAppProfile());
    if (dialog.ShowModal() != wxID_OK)
        return {};
    // The cues are moved out because the dialog is destroyed on return; from here on the caller
    // owns them.
    return std::move(dialog.GetResult());
}

void InstallBibleDeckServices()
{
    BibleDeckServices& services = GetBibleDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    services.storedBibleCue = []() -> CBibleItem* {
        // The pointer leads into the built-in items, which keep ownership: the deck must not
        // delete it, and gets null while there are no built-in items.
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->QuickBibleItem() : nullptr;
    };
    // The first argument is ignored; the source id and the owning deck decide which previews are
    // meant.
    services.refreshPreviews = [](int, int sourceId, wxWindow* deck) {
        CPreviewChange change;
        change.Mask = 6;
        change.SourceId = sourceId;
        change.Owner = deck;
        RefreshPreviewEnginesForItem(change);
    };
    services.showBibleSettings = [] { ShowSettingsDialog(DialogParent(), kBibleLibrarySettingsPage); };
    services.closePane = [](int paneId) {
        if (auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow()))
            frame->ClosePane(paneId);
    };
    services.help = [](int context) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->WinHelp(static_cast<uint32_t>(context), 0);
    };
    // "Add Version..." is offered while the Resource Manager can install a version: it
    // needs the user data folder to install into and the installation's pack password,
    // without which no Bible pack opens.
    services.canAddVersion = [] {
        return !GetAppOptions().MyCantaFolder.empty() &&
               !GetAppProfile().GetProfileString("Resources", "PackPassword").empty();
    };
    services.addVersion = [] {
        // Queued rather than called, so the command runs after the deck's own handler has
        // returned. wxQueueEvent() takes ownership of the event, which is why nothing deletes it
        // here.
        if (wxTheApp)
            wxQueueEvent(wxTheApp, new wxCommandEvent(wxEVT_MENU, MapCommandId(ID_RESOURCE_MANAGER)));
    };
    services.nowPlayingLayer = [] { return NowPlayingLayer(); };
    services.isOutputActive = [](CMotionManager* layer) { return IsOutputLayerActive(layer); };
    services.followCue = [](wxWindow* deck, CMainItem* cue) {
        if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
            box->FollowCurrentCue(deck, cue);
    };
}

void InstallPassageChoosers()
{
    // Insert commands of Bible cues ask for their passages; other cues keep their chooser.
    InsertCommandServices insert = GetInsertCommandServices();
    // Copied before the field is overwritten below; the new function would otherwise have no way
    // to reach the former chooser.
    auto others = insert.itemsFromDialog;
    insert.itemsFromDialog = [others](CMainItem& templ, CMainItemArray& list, int command, bool allowMany) {
        if (templ.GetCueType() != CueTypeBible) {
            // Without an earlier chooser the template itself is what gets inserted, as a clone, so
            // the caller's template stays out of the list. release() gives up ownership, and the
            // list's side answers for the cue from then on.
            if (others)
                others(templ, list, command, allowMany);
            else
                list.Add(CloneItem(templ).release());
            return;
        }
        // A cancelled dialog yields an empty vector, so the list stays as it was.
        for (std::unique_ptr<CBibleItem>& cue : ChoosePassages(allowMany, nullptr))
            list.Add(cue.release());
    };
    SetInsertCommandServices(std::move(insert));

    GetCueConversionHooks().choosePassage = [](const CMainItem&) -> std::unique_ptr<CMainItem> {
        std::vector<std::unique_ptr<CBibleItem>> cues = ChoosePassages(false, nullptr);
        // The dialog can be cancelled, and front() of an empty vector is undefined; null tells the
        // conversion that no passage was chosen.
        if (cues.empty())
            return nullptr;
        return std::move(cues.front());
    };
}

// The holder handles windows as untyped pointers. The cast back is right only for a pointer that
// was a wxWindow* when it was handed over: a deck class with several bases can have another
// address, so convert to wxWindow* before registering, as RegisterDeckWindow() does by its
// parameter type.
wxWindow* AsWindow(CActiveDeckHolder::Window window)
{
    return static_cast<wxWindow*>(const_cast<void*>(window));
}

// The main window's active deck: the preview source the keyboard focus was last in.
CActiveDeckHolder& ActiveDecks()
{
    // Built on first use, with its services filled in by a lambda that is called on the spot;
    // later calls return the same holder.
    static CActiveDeckHolder holder([] {
        CActiveDeckHolder::Services services;
        // The result says whether the window is a preview source at all; sourceId is written only
        // when it is.
        services.previewSource = [](CActiveDeckHolder::Window window, int& sourceId) {
            auto* deck = dynamic_cast<CPreviewSourceDeck*>(AsWindow(window));
            if (deck)
                sourceId = deck->GetSourceId();
            return deck != nullptr;
        };
        // Climbs from the focused window to its ancestors, so focus in a list or edit field inside
        // a deck counts as focus in the deck, and so does focus on the deck itself. A null focus
        // ends the loop at once and gives false.
        services.contains = [](CActiveDeckHolder::Window deck, CActiveDeckHolder::Window focus) {
            for (wxWindow* window = AsWindow(focus); window; window = window->GetParent())
                if (window == AsWindow(deck))
                    return true;
            return false;
        };
        services.refreshPreviews = [](int sourceId) {
            CPreviewChange change;
            change.Mask = 6;
            change.SourceId = sourceId;
            RefreshPreviewEnginesForItem(change);
        };
        return services;
    }());
    return holder;
}

// A deck window joins the active-deck holder and leaves it when it is destroyed, so the
// previews never ask a freed deck for its cue.
void RegisterDeckWindow(wxWindow* deck)
{
    ActiveDecks().RegisterDeck(deck);
    // Destroy events travel up from child windows, so this handler also hears of the deck's own
    // controls going. Without the comparison below, the deck would leave the holder as soon as one
    // of its children was destroyed.
    deck->Bind(wxEVT_DESTROY, [deck](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == deck)
            ActiveDecks().UnregisterDeck(deck);
    });
}

// Without a CQuilletApp, as when a test supplies its own application, neither the source nor the
// idle handler is installed.
void InstallActiveDeck()
{
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    if (!app)
        return;
    app->SetActiveDeckSource([] { return AsWindow(ActiveDecks().GetActiveDeck()); });
    // The focus is polled when the program is idle, so the active deck may lag a focus change by a
    // moment. Skip() is needed for the other idle handlers to go on running.
    app->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
        event.Skip();
        ActiveDecks().UpdateActiveDeck(wxWindow::FindFocus());
    });
}

// Null when there is no main window, when the pane has no window, or when that window is of
// another class, so callers test the result each time and do not keep it.
CPaneScriptel* QuickBibleDeck()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPaneScriptel*>(frame->GetPane(PaneBibles)) : nullptr;
}

CQuiverPane* QuiverPane()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CQuiverPane*>(frame->GetPane(PaneQuiver)) : nullptr;
}

// The main window's commands of the two keyed decks (the panic buttons' options menu
// sends them there): edit and clear the clock, edit and clear the message.
void BindQuiverCommands(wxWindow* frame)
{
    // Remembers which frame has the handlers. The function runs whenever a quiver pane is made,
    // and binding the same frame again would carry out each command twice.
    static wxWindow* bound = nullptr;
    if (!frame || bound == frame)
        return;
    bound = frame;
    // Forgets the frame when it goes, so that a later frame is bound even if it is given the same
    // address. The comparison keeps the destroy events of child windows from clearing it early.
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame)
            bound = nullptr;
    });
    // One menu command: which of the two keyed decks it is for, and whether it clears that deck or
    // opens its properties.
    struct Route {
        int command;
        bool clock;
        bool clear;
    };
    // For example ID_NOTIK_CLEAR has clock false and clear true, so it ends in
    // GetMessageDeck()->Clear(), while ID_CLOCK_EDIT ends in GetClockDeck()->ShowProperties().
    static constexpr Route kRoutes[] = {{ID_CLOCK_EDIT, true, false},
                                        {ID_CLOCK_CLEAR, true, true},
                                        {ID_NOTIK_EDIT, false, false},
                                        {ID_NOTIK_CLEAR, false, true}};
    for (const Route& route : kRoutes) {
        // The route is captured by value because the handler outlives the loop. The pane is looked
        // up for each command, since it can be closed and made again while the frame keeps its
        // handlers.
        frame->Bind(wxEVT_MENU, [route](wxCommandEvent& event) {
            CQuiverPane* pane = QuiverPane();
            if (!pane) {
                // With no pane to act on, the event is passed on as if it had not been handled
                // here.
                event.Skip();
                return;
            }
            CNotikDlg* deck = route.clock ? pane->GetClockDeck() : pane->GetMessageDeck();
            if (route.clear)
                deck->Clear();
            else
                deck->ShowProperties();
        }, MapCommandId(route.command));
    }
}

// Serves the pane with the two keyed decks and the panic buttons. The plain assignments may be
// repeated; the wrapped hooks in the middle may not, and are guarded for it.
void InstallQuiver()
{
    QuiverServices& services = GetQuiverServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    services.keyItem = [](int index) -> CKeyItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->KeyItem(index) : nullptr;
    };
    services.keyState = [] { return GetFiringEntry().GetNotikState(); };
    services.setKeyState = [](uint32_t state) {
        // The message is "up" while either key is on.
        GetFiringEntry().SetNotikState(state);
        // The shown flag is derived from the whole state, so turning one key off while the other
        // is still on leaves it true; only a state of 0 makes it false.
        GetFiringEntry().SetNotikShown(state != 0);
    };
    services.reshowNotik = [] { GetFiringEntry().ReshowNotik(); };
    services.updateNotikDisplay = [] { GetFiringEntry().UpdateNotikDisplay(); };
    services.mainWindow = [] { return GetMainFrameWindow(); };
    // The request goes to the main window as a queued event: the item's command travels in the id
    // and the key's index in the extra long. The properties therefore open after the deck's
    // handler has ended.
    services.showProperties = [](int command, int index) {
        wxWindow* frame = GetMainFrameWindow();
        if (!frame)
            return;
        auto* event = new wxCommandEvent(EVT_EDIT_BUILT_IN_ITEM, MapCommandId(command));
        event->SetInt(ID_EDIT_BUILT_IN_ITEM_MESSAGE);
        event->SetExtraLong(index);
        wxQueueEvent(frame->GetEventHandler(), event);
    };
    services.makePanicPane = [](wxWindow* parent) -> wxWindow* { return new CPanikButtonPane(parent); };
    services.panicMenu = [] { return CPanikButtonPane::BuildOptionsMenu(); };
    services.messageListPath = [] {
        return wxFileName(GetLocalAppDataProductFolder(), kNotikListFile).GetFullPath();
    };

    // The hooks below wrap what others installed: once.
    static bool chained = false;
    // Run again, the code below would capture its own wrappers as the earlier hooks, and their
    // steps would be done twice for each call.
    if (!chained) {
        chained = true;
        // Before a keyed item opens for editing it takes its deck's text ("Key Text" when
        // the deck has none).
        CFrameHooks& frameHooks = GetFrameHooks();
        // The earlier hook is captured before it is replaced. It is called last, because the item
        // must already hold its deck's text when the editor opens it.
        frameHooks.editBuiltInCue = [others = frameHooks.editBuiltInCue](int command, int index) {
            if (command == ID_EDIT_CLOCK_ITEM || command == ID_EDIT_MESSAGE_ITEM) {
                const int keyIndex = NotikKeyIndex(command == ID_EDIT_CLOCK_ITEM);
                CBuiltInItems* items = GetBuiltInItems();
                if (items) {
                    // A missing pane and a deck with no text both leave the string empty, and both
                    // then get the resource text, so the item does not open blank.
                    const CQuiverPane* pane = QuiverPane();
                    wxString text = pane ? pane->GetDeckText(keyIndex) : wxString();
                    if (text.empty())
                        text = LoadResString(50240);
                    items->KeyItem(keyIndex).SetContent(text, 1);
                }
            }
            // Without an earlier hook there is no editor to open the item, and the user is told so
            // instead of the command silently doing nothing.
            if (others)
                others(command, index);
            else
                ShowMessageBoxId(kCuePropertiesNotAvailableId, MB_OK | MB_ICONINFORMATION);
        };

        // The fire routine lights the panic button of what the output shows.
        CFiringEntryHooks& firing = GetFiringEntry().Hooks();
        // The wrapped hook runs first. The cast also covers a pane that has no panic pane, since
        // casting null gives null and the call is left out.
        firing.showPanicState = [others = firing.showPanicState](int source) {
            if (others)
                others(source);
            if (CQuiverPane* pane = QuiverPane())
                if (auto* panic = dynamic_cast<CPanikButtonPane*>(pane->GetPanicPane()))
                    panic->ShowPanicState(source);
        };
        // A cleared output took the keyed message down: nothing is keyed any more.
        firing.refreshKeyedMessageDialogs = [others = firing.refreshKeyedMessageDialogs] {
            if (others)
                others();
            // The state is set to 0 before the buttons are updated, so that an update reading it
            // finds nothing keyed.
            GetFiringEntry().SetNotikState(0);
            if (CQuiverPane* pane = QuiverPane())
                pane->UpdateKeyButtons();
        };
    }

    // The same id given as first and last makes a range of one pane. The commands are bound as the
    // pane is made, with the parent taken as the window that receives them.
    RegisterPaneClass(PaneQuiver, PaneQuiver, [](wxWindow* parent, int paneId) -> wxWindow* {
        BindQuiverCommands(parent);
        return new CQuiverPane(parent, paneId);
    });
}

// The element drag that runs now: its cue type (kNoElement for a colour cue or an
// unavailable kind); none while no drag from the palette runs.
std::optional<int> ElementDragType()
{
    const CPaneElements* pane = CPaneElements::Current();
    if (!pane || !pane->IsDragging())
        return std::nullopt;
    // A caller has two cases to keep apart: an empty result means no drag, while kNoElement is a
    // value and means that a drag does run.
    return pane->GetDragCueType();
}

// Fills the services of the Elements palette, then lets the insert commands and the drop targets
// read the same availability tests and the same running drag.
void InstallElementDeck()
{
    ElementDeckServices& services = GetElementDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    ElementAvailability& availability = services.availability;
    availability.songLibraryOpen = [] { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN); };
    availability.bibleVersionAvailable = [] {
        // Holding the shared pointer keeps this list alive for the test even if a new scan
        // replaces it meanwhile. A null list counts as no version.
        const std::shared_ptr<const CBibleDescArray> versions = GetBibleVersions();
        return versions && versions->HasAvailable();
    };
    availability.dvdInDrive = [] {
        // Both lists are only needed for the call; the answer rests on the number of drives
        // returned.
        std::vector<wxString> drives, labels;
        return FindDvdDrives(drives, labels) > 0;
    };
    availability.firstCaptureDevice = [] { return GetAppOptions().CaptureDevices.GetFirstPresentName(); };
    // The same rule as the main window's Insert Slideshow command.
    availability.slideShowEngineUsable = [] { return IsSlideshowEngineUsable(GetAppOptions()); };
    availability.pdfViewerInstalled = [] { return IsAcrobatInstalled(); };
    // The cue deck's and audio decks' insert commands ask the same things.
    DeckInsertAvailability& inserts = GetPlaylistDeckServices().insertAvailability;
    // This assigns the tests as they stand now, so it has to follow the assignments above. A test
    // replaced in the palette's services later does not reach the insert commands by itself.
    inserts.needs = availability;
    inserts.dvdPlayingOnOutput = [] {
        // The media dialog's test is read at each call, so it may be installed after this one;
        // while it is unset the answer is false.
        const auto& playing = GetMediaFileDlgServices().isDvdPlayingOnOutput;
        return playing && playing();
    };
    services.sendCommand = [](int command) { PostMainFrameCommand(command); };
    services.help = [](int context) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->WinHelp(static_cast<uint32_t>(context), 0);
    };
    services.closePane = [](int paneId) {
        if (auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow()))
            frame->ClosePane(paneId);
    };
    services.icon = [](int iconId) { return LoadAppIcon(iconId); };
    services.showProperties = [](wxWindow* parent, IProfileValues* profile) {
        CAddSubCueType dialog(parent, profile);
        return dialog.ShowModal() == wxID_OK;
    };

    // The drop targets of the script view, the program boxes, the panic buttons and the
    // play bar read the drag of the palette.
    DropPreviewHooks().elementDragType = [] { return ElementDragType(); };
    // Asks only whether a drag runs, so a colour cue, whose type is kNoElement, counts as pending
    // too.
    GetPanicPaneHooks().elementDragPending = [] { return ElementDragType().has_value(); };

    RegisterPaneClass(PaneElements, PaneElements, [](wxWindow* parent, int paneId) -> wxWindow* {
        return new CPaneElements(parent, paneId);
    });
}

// Passes changes made in the settings and template dialogs on to open decks. A deck that is not
// open is skipped.
void InstallDeckSettings()
{
    // A saved lyric template reaches the quick-lyrics panes' song lists; a saved Bible
    // template the quick Bible deck's version and template lists.
    ModelDialogHooks& templates = GetModelDialogHooks();
    templates.refreshQuickLyrics = [] {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->RefreshVerselPanes(CueTypeLyric);
    };
    templates.refreshQuickBible = [] {
        if (CPaneScriptel* deck = QuickBibleDeck())
            deck->RefreshVersionAndTemplateLists();
    };
    // Clear History empties the quick Bible deck's passages as well.
    SettingsHooks& settings = GetSettingsHooks();
    // Each installer that adds decks wraps the hook it finds and calls it first.
    // InstallPlaylistDecks() wraps this one later, so the passages are cleared before the recent
    // files of the cue and audio decks.
    settings.clearDeckHistories = [others = settings.clearDeckHistories] {
        if (others)
            others();
        if (CPaneScriptel* deck = QuickBibleDeck())
            deck->ClearRecentPassages();
    };
    // A new scan of the Bible library reaches the deck's version list.
    COptionsStorageHooks& storage = GetOptionsStorageHooks();
    storage.RefreshBibleVersions = [others = storage.RefreshBibleVersions] {
        if (others)
            others();
        if (CPaneScriptel* deck = QuickBibleDeck())
            deck->RefreshVersionAndTemplateLists();
    };
}


CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(GetMainFrameWindow());
}

// An audio deck's pane stays docked and carries the deck menu's button in its caption.
constexpr int kAudioDeckPaneOptions = PaneNoHideable | PaneHasMenuButton;

// The main window's docking panes as the deck manager opens, finds and closes the
// audio decks in them.
class CFrameDeckHost : public IDeckPaneHost {
public:
    // Keeps just the id and asks the frame for the pane at each use, so an object that outlives
    // its docking pane does nothing instead of touching freed pane data.
    class Pane : public IDeckPane {
    public:
        explicit Pane(int id) : m_id(id) {}
        int GetId() const override { return m_id; }
        // The options argument is ignored here, because the pane gets its options when it is
        // created, in CreateDockingPane() or for a restored layout.
        void SetOptions(int, int minWidth, int minHeight) override
        {
            CMainFrame* frame = MainFrame();
            if (wxAuiPaneInfo* info = frame ? frame->FindDockingPane(m_id) : nullptr)
                info->MinSize(minWidth, minHeight);
        }

    private:
        int m_id;
    };

    bool PaneExists(int paneId) const override
    {
        CMainFrame* frame = MainFrame();
        return frame && frame->FindDockingPane(paneId) != nullptr;
    }
    // Stricter than CreateDeckWindow(): a deck window whose pane key is still zero is reported as
    // no deck.
    CClonableDeck* GetDeck(int paneId) const override
    {
        CMainFrame* frame = MainFrame();
        auto* deck = frame ? dynamic_cast<CPaneAudioDeck*>(frame->GetPane(paneId)) : nullptr;
        return deck && deck->GetPaneKey() ? deck : nullptr;
    }
    // Makes the small object on the first request, whether or not the docking pane exists; ask
    // PaneExists() for that. The host owns it, and the pointer is valid until DestroyPane() erases
    // the entry.
    IDeckPane* GetPane(int paneId) override
    {
        auto& pane = m_panes[paneId];
        if (!pane)
            pane = std::make_unique<Pane>(paneId);
        return pane.get();
    }
    // Gives false when there is no main window or the frame makes no pane. The size and visibility
    // set on the pane info take effect only with the manager's Update().
    bool CreateDockingPane(int paneId, int width, int height) override
    {
        CMainFrame* frame = MainFrame();
        wxAuiPaneInfo* info = frame ? frame->CreatePane(paneId, DockLeft, 0, kAudioDeckPaneOptions) : nullptr;
        if (!info)
            return false;
        info->BestSize(width, height).Show();
        frame->GetDockingPaneManager().Update();
        return true;
    }
    // Makes no window itself: it returns the one the frame holds for the pane, without the key
    // test of GetDeck(), so a deck that has no key yet can be found. Null when the pane has no
    // audio deck.
    CClonableDeck* CreateDeckWindow(int paneId) override
    {
        CMainFrame* frame = MainFrame();
        return frame ? dynamic_cast<CPaneAudioDeck*>(frame->GetPane(paneId)) : nullptr;
    }
    void TabWith(int paneId, int targetId) override
    {
        if (CMainFrame* frame = MainFrame())
            frame->AttachPaneTo(paneId, targetId);
    }
    void ForgetCrossfadePane(int paneId) override { CrossfadePairs().RemoveCrossfadePair(paneId); }
    // The window is detached from the docking manager before it is destroyed, since the manager
    // would otherwise keep a pointer to a dead window. Its destroy event then takes it out of the
    // active-deck holder, and the last step ends the life of the pointer that GetPane() gave out.
    // With no window the call changes nothing.
    void DestroyPane(int paneId) override
    {
        CMainFrame* frame = MainFrame();
        wxWindow* window = frame ? frame->GetPane(paneId) : nullptr;
        if (!window)
            return;
        frame->GetDockingPaneManager().DetachPane(window);
        frame->UnregisterPane(paneId);
        window->Destroy();
        frame->GetDockingPaneManager().Update();
        m_panes.erase(paneId);
    }
    // CClonableDeck is not itself used as a window here, so the cast crosses to the window side of
    // the same object. This also gives RegisterDeckWindow() the proper wxWindow address.
    void RegisterDeck(CClonableDeck* deck) override
    {
        if (auto* window = dynamic_cast<wxWindow*>(deck))
            RegisterDeckWindow(window);
    }
    void GetDeckTemplateSize(int& width, int& height) const override
    {
        width = 230;
        height = 330;
    }

private:
    // By pane id, filled on demand by GetPane().
    std::map<int, std::unique_ptr<Pane>> m_panes;
};

// The list rows of a deck, printed as a boxed table under its title.
void PrintDeckList(wxWindow* parent, wxListCtrl& list, const wxString& title)
{
    CDeckListPrinter printer(list, title);
    printer.Print(parent);
}

// The decks' lists share the program's record of its own drags with the script view and
// the cue panes, ask the script view's question for a dropped script file and end a
// right-button drag with the drop menu.
void InstallDeckDropServices()
{
    CueListDropServices& drop = CueDropServices();
    drop.beginOwnDrag = [](const CMainItemArray* cues, bool rightButton) { CPaneCue::BeginOwnDrag(cues, rightButton); };
    drop.endOwnDrag = [] { CPaneCue::EndOwnDrag(); };
    drop.ownDragCues = [] { return CPaneCue::GetOwnDragCues(); };
    drop.isOwnRightButtonDrag = [] { return CPaneCue::IsOwnRightButtonDrag(); };
    // A cue kind dragged from the Elements deck is inserted by its insert command.
    drop.cueKindDropState = [] { return ElementDragType().value_or(kNoCueKindDrop); };
    drop.askOpenOrCopy = [](wxWindow* parent) { return CYesNoCancelDialog::Ask(parent); };
    drop.trackDropMenu = [](wxWindow* window, unsigned proposed, unsigned allowed, int x, int y) {
        return TrackDropMenu(window, proposed, allowed, x, y);
    };
}

// Serves the cue deck and the audio decks together, then makes the docking panes available to the
// deck manager and adds the decks to the program's save, clear and restore steps.
void InstallPlaylistDecks()
{
    InstallDeckDropServices();
    PlaylistDeckServices& services = GetPlaylistDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    services.help = [](int context) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->WinHelp(static_cast<uint32_t>(context), 0);
    };
    services.closePane = [](int paneId) {
        // The request can come from the deck that is to go, as in the pane-closed handler further
        // down; destroying it at once would free a window whose handler is still running. The
        // delayed call captures the id, not the deck. Other panes are closed by the frame
        // directly.
        if (IsAudioDeckPaneId(paneId)) {
            // The deck goes once the event that asked for it has ended.
            wxTheApp->CallAfter([paneId] { TheDeckManager().ClosePane(paneId); });
        } else if (CMainFrame* frame = MainFrame()) {
            frame->ClosePane(paneId);
        }
    };
    services.showItemBackground = [](CMainItem* item, int sourceId) {
        if (CMonitorWnd* output = TheOutputWindows().GetMonitorWindow())
            output->ShowItemBackground(item, sourceId);
    };
    // False also when there is no output window, in which case there was no background to release.
    services.releaseBackground = [](int sourceId) {
        CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
        return output && output->ClearBackgroundOverride(sourceId);
    };
    services.refreshPreviews = [](const CPreviewSourceKey& key) {
        CPreviewChange change;
        change.Mask = key.Mask;
        change.SourceId = key.SourceId;
        RefreshPreviewEnginesForItem(change);
    };
    services.nowPlaying = [](bool add, CMotionManager* layer, const wxString& title) {
        if (CMainFrame* frame = MainFrame())
            frame->UpdateNowPlaying(add, layer, title);
    };
    services.nowPlayingEntries = [](std::vector<CCueDeckMediaEntries::Listed>& entries) {
        CMainFrame* frame = MainFrame();
        wxComboBox* combo = frame ? frame->GetNowPlayingControl() : nullptr;
        if (!combo)
            return false;
        // The client data of each entry is taken as its layer. An entry without one is still
        // listed, with deck id 0. The result is false only when the control is missing; an empty
        // control gives true and adds nothing.
        for (unsigned i = 0; i < combo->GetCount(); ++i) {
            auto* layer = static_cast<CMotionManager*>(combo->GetClientData(i));
            entries.push_back({combo->GetString(i), layer, layer ? static_cast<int>(layer->m_deckId) : 0});
        }
        return true;
    };
    services.previewOrigin = [] { return LastShownCueOrigin(); };
    services.followCue = [](wxWindow* deck, CMainItem* cue) {
        if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
            box->FollowCurrentCue(deck, cue);
    };
    services.printList = &PrintDeckList;
    services.executeScriptCommand = [](std::unique_ptr<CCueCommand> command) {
        RunScriptInsertFromDeck(std::move(command));
    };
    // Only the current document counts; with no script open the answer is false.
    services.isScriptLocked = [] {
        wxDocManager* manager = wxDocManager::GetDocumentManager();
        auto* doc = manager ? dynamic_cast<CScriptDoc*>(manager->GetCurrentDocument()) : nullptr;
        return doc && doc->Locked != 0;
    };
    // Called for each deck's own files. Several hooks capture the deck as a plain pointer, for
    // dialog parents and for the cue box, so they must not be called after the deck is gone.
    services.installFileHooks = [](CDeckFiles& files, wxWindow* deck) {
        DeckFileHooks& hooks = files.Hooks();
        hooks.checks.messageBox = [](const wxString& text, unsigned type) { return ShowMessageBox(text, type); };
        hooks.checks.searchOptions = [](bool& manual, bool& otherDrives, bool& prompt) {
            const CAppOptions& options = GetAppOptions();
            manual = options.ManualSearch != 0;
            otherDrives = options.IncludeOtherDrives != 0;
            prompt = options.PromptBeforeReplace != 0;
        };
        // The dialog is given the two options, and after OK the answers are read back from the
        // options rather than from the dialog. On Cancel the output arguments keep their values.
        hooks.checks.askSearch = [deck](int count, const wxString& document, bool& otherDrives, bool& prompt) {
            CAppOptions& options = GetAppOptions();
            CMissingMediaDialog notice(IDD_MISSING_MEDIA, deck, options.IncludeOtherDrives, options.PromptBeforeReplace);
            notice.FormatPrompt(count, 51776, 51937, document);
            if (notice.ShowModal() != wxID_OK)
                return false;
            otherDrives = options.IncludeOtherDrives != 0;
            prompt = options.PromptBeforeReplace != 0;
            return true;
        };
        // The last argument is ignored, since the place is fixed to the cue deck's. The two
        // folders are read when the search starts, so a changed user data folder is taken into
        // account.
        hooks.makeSearchState = [](const wxString& path, bool otherDrives, bool prompt,
                                   int) -> std::unique_ptr<MissingMediaState> {
            return std::make_unique<CDirArray>(path, otherDrives, prompt ? 1 : 0, kMissingPlaceCueDeck,
                                               GetAppOptions().MyCantaFolder, GetDefaultUserDataFolder());
        };
        hooks.askOpenPath = [deck](wxString& path) {
            wxFileDialog dialog(deck, wxString(), wxString(), wxString(), BuildScriptFileFilter(true),
                                wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (dialog.ShowModal() != wxID_OK)
                return false;
            // Written only after OK, so a cancelled dialog leaves the caller's path alone.
            path = dialog.GetPath();
            return true;
        };
        // Busy cursors are counted, so each call with true needs one with false; a missed one
        // leaves the wait cursor on.
        hooks.waitCursor = [](bool on) {
            if (on)
                wxBeginBusyCursor();
            else
                wxEndBusyCursor();
        };
        hooks.synchronizeOption = [] { return GetAppOptions().Synchronize; };
        hooks.closeCueProperties = [deck] { CloseCueBoxForDeck(deck); };
        // The box showing one of the deck's cues follows it when it is paginated again.
        hooks.checks.followCurrentCue = [deck](CMainItem& cue) { FollowCueInBox(deck, cue); };
        hooks.libraryAvailable = [] { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN); };
        // Only a deck of the cue kind gets the lyric operations.
        if (files.Kind() == kDeckKindCues)
            InstallCueDeckLyricOps(files);
    };
    services.listCDDrives = [] { return ListCDDrives(); };
    services.makeCDDevice = [] { return MakeSystemCDDevice(); };
    services.chooseCDDrive = [](wxWindow* parent, const std::vector<wxString>& drives) {
        // A single drive is taken without asking.
        if (drives.size() == 1)
            return drives.front();
        wxArrayString choices;
        for (const wxString& drive : drives)
            choices.Add(FormatCDDriveEntry(drive));
        const int chosen = wxGetSingleChoiceIndex(LoadResString(66305), LoadResString(6588), choices, parent);
        // The choices were added in the order of the drives, so the chosen index fits both lists.
        // Cancel gives -1 and so an empty string.
        return chosen < 0 ? wxString() : drives[static_cast<size_t>(chosen)];
    };
    services.setPaneTitle = [](int paneId, const wxString& title) {
        if (CMainFrame* frame = MainFrame())
            frame->SetPaneTitle(paneId, title);
    };
    InstallCrossfadeCalls();

    // A cleared output and Stop All reach the audio decks, whose players are their own.
    GetFiringEntry().Hooks().broadcastToAudioDecks = [](int code) {
        // The first member is the handled flag, which starts as false; the second is the code the
        // decks act on.
        CDeckCommand command{false, code};
        TheDeckManager().BroadcastToDecks(kAudioDeckKind, &command);
    };

    // Before the program ends the cue deck and the audio decks save their changed files;
    // a Cancel keeps the program running.
    CFrameHooks& frameHooks = GetFrameHooks();
    // Stops at the first refusal: an earlier hook's false, a cancelled cue deck, or an audio deck.
    // Files saved before that point stay saved.
    frameHooks.saveAll = [others = frameHooks.saveAll] {
        if (others && !others())
            return false;
        CMainFrame* frame = MainFrame();
        if (auto* cues = frame ? dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues)) : nullptr)
            if (!cues->Files().SaveDeckIfModified())
                return false;
        CDeckCommand query{false, DeckQueryClose};
        TheDeckManager().BroadcastToDecks(kAudioDeckKind, &query);
        // For this query a deck sets the handled flag to object. If one audio deck's save is
        // cancelled, handled is true and the result is false, which keeps the program running.
        return !query.handled;
    };
    // Clear History empties the decks' recent files.
    SettingsHooks& settings = GetSettingsHooks();
    settings.clearDeckHistories = [others = settings.clearDeckHistories] {
        if (others)
            others();
        CMainFrame* frame = MainFrame();
        if (auto* cues = frame ? dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues)) : nullptr)
            cues->ClearRecentFiles();
        // Goes through the ids of the open decks and skips one whose window cannot be found.
        for (int id : OpenAudioDeckIds())
            if (CPaneAudioDeck* deck = FindAudioDeck(id))
                deck->ClearRecentFiles();
    };

    // The manager is given the address, so the host has to outlive this function; static storage
    // sees to that.
    static CFrameDeckHost host;
    TheDeckManager().SetHost(&host);
    // A restored layout's audio decks get their panes and windows before it applies.
    GetFrameHooks().createRestoredPane = [](int paneId) {
        CMainFrame* frame = MainFrame();
        // The pane is created by the last condition, so an id outside the audio decks' range is
        // refused before anything is made.
        if (!frame || !IsAudioDeckPaneId(paneId) || !frame->CreatePane(paneId, DockLeft, 0, kAudioDeckPaneOptions))
            return false;
        return TheDeckManager().AttachRestoredPane(paneId);
    };
    GetFrameHooks().closeDecksOnDemand = [] { TheDeckManager().CloseDecksOfKind(kAudioDeckKind); };

    RegisterPaneClass(PaneCues, PaneCues, [](wxWindow* parent, int paneId) -> wxWindow* {
        // Joins the active-deck holder here, as it is made. Audio decks instead join through the
        // host's RegisterDeck().
        auto* deck = new CPaneCueDeck(parent, paneId);
        RegisterDeckWindow(deck);
        return deck;
    });
    // The ids of a kind start at 100 times its number, one per possible deck. For kind k with n
    // decks the range is k*100 to k*100 + n - 1, which leaves room for 100 decks before the next
    // kind's ids begin.
    RegisterPaneClass(kAudioDeckKind * 100, kAudioDeckKind * 100 + kAudioDeckCount - 1,
                      [](wxWindow* parent, int paneId) -> wxWindow* {
                          auto* deck = new CPaneAudioDeck(parent, paneId);
                          // Its docking pane closed: the deck stops and goes.
                          deck->Bind(EVT_DOCKING_PANE_CLOSED, [deck](wxCommandEvent& event) {
                              event.Skip();
                              // The player is stopped at once, while the deck itself goes later:
                              // closePane() only schedules the closing of an audio deck, so the
                              // pointer stays good to the end of this handler.
                              deck->StopPlayer();
                              GetPlaylistDeckServices().closePane(deck->GetPaneId());
                          });
                          return deck;
                      });

    // "New Audio Deck" of the View menu: the main window's commands end at the application.
    static bool bound = false;
    // Guards against binding twice, which would open two decks for one menu command. The flag is
    // set only when there is an application to bind to, so a run without one can be made up for
    // later.
    if (!bound && wxTheApp) {
        bound = true;
        wxTheApp->Bind(wxEVT_MENU, [](wxCommandEvent&) { TheDeckManager().ShowDeck(kAudioDeckKind); },
                       MapCommandId(kNewAudioDeckCommand));
        // The menu entry is greyed as soon as the manager can take no further audio deck.
        wxTheApp->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) {
            event.Enable(TheDeckManager().CanAddDeck(kAudioDeckKind));
        }, MapCommandId(kNewAudioDeckCommand));
    }
}

} // namespace

// Brings the quick Bible deck and the cue deck in line with a new output shape. With aspectChanged
// true and displayMode 1 the Bible deck is refreshed, the pagination check is left out and the cue
// deck gets RefreshAfterTextSettings(false). With aspectChanged false only the cue deck is
// refreshed, with true.
void DecksOutputShapeChanged(bool aspectChanged, int displayMode)
{
    if (aspectChanged)
        if (CPaneScriptel* deck = QuickBibleDeck())
            deck->RefreshAfterTextSettings();
    CMainFrame* frame = MainFrame();
    if (auto* cues = frame ? dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues)) : nullptr) {
        // The overlay takes the shape of the text instead (the script view's open).
        if (aspectChanged && displayMode != 1)
            cues->Files().CheckPagination();
        cues->RefreshAfterTextSettings(!aspectChanged);
    }
}

// The way for pane code outside this file to have a deck tracked, since RegisterDeckWindow() is
// local to it.
void RegisterDeckPaneWindow(wxWindow* deck)
{
    RegisterDeckWindow(deck);
}

// Reaches the decks after the text settings were applied. The single-window decks are called
// directly if they are open; the audio decks, of which there can be several, are told by one
// broadcast.
void RefreshDecksAfterTextSettings()
{
    if (CQuiverPane* pane = QuiverPane())
        pane->RefreshFromSettings();
    if (CPaneScriptel* deck = QuickBibleDeck()) {
        deck->RefreshAfterTextSettings();
        deck->RefreshVersionAndTemplateLists();
    }
    CMainFrame* frame = MainFrame();
    if (auto* cues = frame ? dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues)) : nullptr)
        cues->RefreshBibleCues();
    CDeckCommand command{false, DeckSettingsApplied};
    TheDeckManager().BroadcastToDecks(kAudioDeckKind, &command);
}

void InstallDeckKindsService(CAppServices& services)
{
    // Only stored here. The deck kinds are registered when the service is called, and the function
    // always reports Done.
    services.RegisterDeckKinds = [] {
        TheDeckManager().RegisterDeckKinds();
        return ServiceStatus::Done;
    };
}

// The order matters where hooks are wrapped: InstallDeckSettings() comes before
// InstallPlaylistDecks(), which wraps its clear-history hook. Most pane classes are registered by
// the installers themselves, the quick Bible deck's at the end.
void InstallDeckConnections()
{
    InstallBibleDeckServices();
    InstallPassageChoosers();
    InstallActiveDeck();
    InstallDeckSettings();
    InstallQuiver();
    InstallElementDeck();
    InstallPlaylistDecks();
    InstallReconcileConnections();
    InstallFileAndWebDecks();
    RegisterPaneClass(PaneBibles, PaneBibles, [](wxWindow* parent, int paneId) -> wxWindow* {
        auto* deck = new CPaneScriptel(parent, paneId);
        RegisterDeckWindow(deck);
        return deck;
    });
}
