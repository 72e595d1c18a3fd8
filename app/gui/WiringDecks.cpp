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
#include "app/AppOptions.h"
#include "app/OutsideEditors.h"
#include "controls/gui/ControlHooks.h"
#include "decks/DeckManager.h"
#include "decks/gui/DeckServices.h"
#include "decks/gui/PaneScriptel.h"
#include "decks/gui/QuiverPane.h"
#include "decks/gui/ElementPane.h"
#include "decks/BibleVersions.h"
#include "decks/gui/SelectPassageDlg.h"
#include "frame/CueConversions.h"
#include "firing/dialogs/CueTypeCheckListBox.h"
#include "frame/gui/DropPreview.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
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
#include <wx/filename.h>

#include <optional>

namespace {

constexpr int kBibleLibrarySettingsPage = 5;
constexpr unsigned kCuePropertiesNotAvailableId = 64240;

wxWindow* DialogParent()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The passages chosen in the Select Passage dialog, in list order; none when cancelled.
std::vector<std::unique_ptr<CBibleItem>> ChoosePassages(bool multiSelection, const CMainItem* cue)
{
    CSelectPassageDlg dialog(multiSelection, cue, 0, DialogParent(), &GetAppProfile());
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return std::move(dialog.GetResult());
}

void InstallBibleDeckServices()
{
    BibleDeckServices& services = GetBibleDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    services.storedBibleCue = []() -> CBibleItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->QuickBibleItem() : nullptr;
    };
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
}

void InstallPassageChoosers()
{
    // Insert commands of Bible cues ask for their passages; other cues keep their chooser.
    InsertCommandServices insert = GetInsertCommandServices();
    auto others = insert.itemsFromDialog;
    insert.itemsFromDialog = [others](CMainItem& templ, CMainItemArray& list, int command, bool allowMany) {
        if (templ.GetCueType() != CueTypeBible) {
            if (others)
                others(templ, list, command, allowMany);
            else
                list.Add(CloneItem(templ).release());
            return;
        }
        for (std::unique_ptr<CBibleItem>& cue : ChoosePassages(allowMany, nullptr))
            list.Add(cue.release());
    };
    SetInsertCommandServices(std::move(insert));

    GetCueConversionHooks().choosePassage = [](const CMainItem&) -> std::unique_ptr<CMainItem> {
        std::vector<std::unique_ptr<CBibleItem>> cues = ChoosePassages(false, nullptr);
        if (cues.empty())
            return nullptr;
        return std::move(cues.front());
    };
}

wxWindow* AsWindow(CActiveDeckHolder::Window window)
{
    return static_cast<wxWindow*>(const_cast<void*>(window));
}

// The main window's active deck: the preview source the keyboard focus was last in.
CActiveDeckHolder& ActiveDecks()
{
    static CActiveDeckHolder holder([] {
        CActiveDeckHolder::Services services;
        services.previewSource = [](CActiveDeckHolder::Window window, int& sourceId) {
            auto* deck = dynamic_cast<CPreviewSourceDeck*>(AsWindow(window));
            if (deck)
                sourceId = deck->GetSourceId();
            return deck != nullptr;
        };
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
    deck->Bind(wxEVT_DESTROY, [deck](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == deck)
            ActiveDecks().UnregisterDeck(deck);
    });
}

void InstallActiveDeck()
{
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    if (!app)
        return;
    app->SetActiveDeckSource([] { return AsWindow(ActiveDecks().GetActiveDeck()); });
    app->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
        event.Skip();
        ActiveDecks().UpdateActiveDeck(wxWindow::FindFocus());
    });
}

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
    static wxWindow* bound = nullptr;
    if (!frame || bound == frame)
        return;
    bound = frame;
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame)
            bound = nullptr;
    });
    struct Route {
        int command;
        bool clock;
        bool clear;
    };
    static constexpr Route kRoutes[] = {{ID_CLOCK_EDIT, true, false},
                                        {ID_CLOCK_CLEAR, true, true},
                                        {ID_NOTIK_EDIT, false, false},
                                        {ID_NOTIK_CLEAR, false, true}};
    for (const Route& route : kRoutes) {
        frame->Bind(wxEVT_MENU, [route](wxCommandEvent& event) {
            CQuiverPane* pane = QuiverPane();
            if (!pane) {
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
        GetFiringEntry().SetNotikShown(state != 0);
    };
    services.reshowNotik = [] { GetFiringEntry().ReshowNotik(); };
    services.updateNotikDisplay = [] { GetFiringEntry().UpdateNotikDisplay(); };
    services.mainWindow = [] { return GetMainFrameWindow(); };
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
    if (!chained) {
        chained = true;
        // Before a keyed item opens for editing it takes its deck's text ("Key Text" when
        // the deck has none).
        CFrameHooks& frameHooks = GetFrameHooks();
        frameHooks.editBuiltInCue = [others = frameHooks.editBuiltInCue](int command, int index) {
            if (command == ID_EDIT_CLOCK_ITEM || command == ID_EDIT_MESSAGE_ITEM) {
                const int keyIndex = NotikKeyIndex(command == ID_EDIT_CLOCK_ITEM);
                CBuiltInItems* items = GetBuiltInItems();
                if (items) {
                    const CQuiverPane* pane = QuiverPane();
                    wxString text = pane ? pane->GetDeckText(keyIndex) : wxString();
                    if (text.empty())
                        text = LoadResString(50240);
                    items->KeyItem(keyIndex).SetContent(text, 1);
                }
            }
            if (others)
                others(command, index);
            else
                ShowMessageBoxId(kCuePropertiesNotAvailableId, MB_OK | MB_ICONINFORMATION);
        };

        // The fire routine lights the panic button of what the output shows.
        CFiringEntryHooks& firing = GetFiringEntry().Hooks();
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
            GetFiringEntry().SetNotikState(0);
            if (CQuiverPane* pane = QuiverPane())
                pane->UpdateKeyButtons();
        };
    }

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
    return pane->GetDragCueType();
}

void InstallElementDeck()
{
    ElementDeckServices& services = GetElementDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    ElementAvailability& availability = services.availability;
    availability.songLibraryOpen = [] { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN); };
    availability.bibleVersionAvailable = [] {
        const std::shared_ptr<const CBibleDescArray> versions = GetBibleVersions();
        return versions && versions->HasAvailable();
    };
    availability.dvdInDrive = [] {
        std::vector<wxString> drives, labels;
        return FindDvdDrives(drives, labels) > 0;
    };
    availability.firstCaptureDevice = [] { return GetAppOptions().CaptureDevices.GetFirstPresentName(); };
    // Slide shows play through LibreOffice Impress.
    availability.slideShowEngineUsable = [] {
        static const bool found = !FindImpressCommand(wxGetenv("PATH")).empty();
        return found;
    };
    availability.pdfViewerInstalled = [] { return IsAcrobatInstalled(); };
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
    GetPanicPaneHooks().elementDragPending = [] { return ElementDragType().has_value(); };

    RegisterPaneClass(PaneElements, PaneElements, [](wxWindow* parent, int paneId) -> wxWindow* {
        return new CPaneElements(parent, paneId);
    });
}

void InstallDeckSettings()
{
    // Clear History empties the quick Bible deck's passages as well.
    SettingsHooks& settings = GetSettingsHooks();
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

} // namespace

void RegisterDeckPaneWindow(wxWindow* deck)
{
    RegisterDeckWindow(deck);
}

void RefreshDecksAfterTextSettings()
{
    if (CQuiverPane* pane = QuiverPane())
        pane->RefreshFromSettings();
    if (CPaneScriptel* deck = QuickBibleDeck())
        deck->RefreshVersionAndTemplateLists();
    CDeckCommand command{false, DeckSettingsApplied};
    TheDeckManager().BroadcastToDecks(kAudioDeckKind, &command);
}

void InstallDeckKindsService(CAppServices& services)
{
    services.RegisterDeckKinds = [] {
        TheDeckManager().RegisterDeckKinds();
        return ServiceStatus::Done;
    };
}

void InstallDeckConnections()
{
    InstallBibleDeckServices();
    InstallPassageChoosers();
    InstallActiveDeck();
    InstallDeckSettings();
    InstallQuiver();
    InstallElementDeck();
    InstallFileAndWebDecks();
    RegisterPaneClass(PaneBibles, PaneBibles, [](wxWindow* parent, int paneId) -> wxWindow* {
        auto* deck = new CPaneScriptel(parent, paneId);
        RegisterDeckWindow(deck);
        return deck;
    });
}
