#include "app/gui/WiringDecks.h"

#include "app/BuiltInItems.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsDlg.h"
#include "controls/gui/ControlHooks.h"
#include "decks/DeckManager.h"
#include "decks/gui/DeckServices.h"
#include "decks/gui/PaneScriptel.h"
#include "decks/gui/SelectPassageDlg.h"
#include "frame/CueConversions.h"
#include "frame/gui/MainFrame.h"
#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "output/gui/PreviewEngine.h"

#include <wx/app.h>

namespace {

constexpr int kBibleLibrarySettingsPage = 5;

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

void RefreshDecksAfterTextSettings()
{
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
    RegisterPaneClass(PaneBibles, PaneBibles, [](wxWindow* parent, int paneId) -> wxWindow* {
        auto* deck = new CPaneScriptel(parent, paneId);
        RegisterDeckWindow(deck);
        return deck;
    });
}
