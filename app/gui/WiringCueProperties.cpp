#include "app/gui/WiringCueProperties.h"

#include "app/AppOptions.h"
#include "app/BuiltInEditing.h"
#include "app/BuiltInItems.h"
#include "app/CueChangeRecord.h"
#include "app/OutsideEditors.h"
#include "app/RecentLists.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueBoxConnections.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/CueNameHooks.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/StageGridBuilder.h"
#include "media/TransitionTable.h"
#include "output/MonitorConfig.h"
#include "output/gui/SlideShowLayer.h"
#include "firing/CueEngine.h"
#include "frame/CueConversions.h"
#include "frame/EditingCommands.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/MediaFileDlg.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/PanicButtonPane.h"
#include "frame/gui/UpdateCueEvent.h"
#include "decks/gui/PlaylistDecks.h"
#include "decks/gui/QuiverPane.h"
#include "model/KeyItem.h"
#include "model/ItemFactory.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "online/gui/SynchoraEvents.h"
#include "controls/gui/ControlHooks.h"
#include "cueeditor/box/CueBoxRules.h"
#include "dialogs/library/SongWizard.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"

#include <wx/weakref.h>

namespace {

// The box lives as a child of the main window, which destroys it at shutdown.
wxWeakRef<CCuePropertiesDialog2>& BoxRef()
{
    static wxWeakRef<CCuePropertiesDialog2> box;
    return box;
}

constexpr unsigned kHelpContext = 1;
constexpr int kQuickLyricsPane = 5013;

// The margins of the cue editor follow the main output's layout and the stage display's.
void MarginMonitorSize(int role, int& width, int& height)
{
    const MonitorSize size = TheMonitorConfig().GetLayoutSizeByRole(role);
    width = size.cx;
    height = size.cy;
}

std::vector<MotionTransition> MotionTransitionsOfApp()
{
    std::vector<MotionTransition> list;
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    if (!app)
        return list;
    for (const CLTransVideo& transition : app->GetVideoTransitions()) {
        MotionTransition entry{transition.Name, {}};
        for (const CLTransVideoGr& sub : transition.SubTransitions)
            entry.subTransitions.push_back(sub.Name);
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace

void ShowChangedCueInBox(CMainItem* cue)
{
    if (CCuePropertiesDialog2* box = TheCuePropertiesBox(); box && cue)
        box->OnPageNotify(0, cue);
}

void FollowCueInBox(wxWindow* source, CMainItem& cue)
{
    if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
        box->FollowCurrentCue(source, &cue);
}

namespace {

void ConnectScriptView(CReportView& view)
{
    ConnectScriptViewToCueBox(view, &TheCuePropertiesBox, [] { return GetAppOptions().AutoOpenCueProperties != 0; });
    // Picture cues are cloned into the picture editor the options name.
    view.Editing().Hooks().hasImageEditor = [] { return !GetAppOptions().GraphicsEditor.empty(); };
}

void OpenBuiltInTarget(BuiltInEditTarget target, CBuiltInItems& items)
{
    CCuePropertiesDialog2* box = TheCuePropertiesBox();
    CMainItem* item = FindBuiltInItem(items, target);
    if (!box || !item)
        return;
    const BuiltInBoxOpening opening = ChooseBuiltInBoxOpening(target, item->GetCueType(), item->CurrentPage);
    box->ShowCue(GetMainFrameWindow(), item, opening.slide, opening.page, false, -1, opening.viewMode, false, false);
}

// The main window takes back the edited copy of a built-in item it opened.
void TakeBuiltInCopy(wxThreadEvent& event)
{
    CCuePropertiesDialog2* box = TheCuePropertiesBox();
    CBuiltInItems* items = GetBuiltInItems();
    const CMainItem* copy = GetUpdatedCopy(event);
    if (box && items && copy)
        TakeEditedBuiltInCopy(*items, box->GetOpenedCue(), *copy);
}

// The cue deck and the audio decks open their cues in the box; the edit command of a
// cue that is not a text cue starts on the Cue page.
void InstallDeckHost()
{
    PlaylistDeckServices& decks = GetPlaylistDeckServices();
    decks.hasCueBox = [] { return TheCuePropertiesBox() != nullptr; };
    decks.cueInBox = []() -> const CMainItem* {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        return box && box->IsOpen() ? box->GetOpenedCue() : nullptr;
    };
    decks.closeCueBox = [](wxWindow* deck, const CMainItem* cue) {
        if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
            box->CloseForDocument(deck, cue);
    };
    decks.promptApplyCueBox = [] {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        return !box || box->PromptApplyChanges();
    };
    decks.showCueBox = [](wxWindow* deck, CMainItem* cue, int slide) {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        if (!box || !cue)
            return;
        const int page = cue->GetCueType() == CueTypeText ? PageForeground : PageCue;
        box->ShowCue(deck, cue, std::max(0, slide), page, false, -1, -1, false, false);
    };
    decks.autoOpenCueProperties = [] { return GetAppOptions().AutoOpenCueProperties != 0; };
    // A cue opened from the cue deck lists the deck's relative advance targets.
    SetCueDeckItemsSource([](CMainItemArray& items) {
        auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
        auto* deck = frame ? dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues)) : nullptr;
        if (!deck)
            return false;
        deck->Engine().GetAllItems(items);
        return true;
    });
}

// Without the song wizard a new song is typed in the box: the box owns the cue, and
// saving it as a new song asks no Save Song dialog.
void InstallNewSongEditing()
{
    GetSongWizardHooks().editNewSongCue = [](std::unique_ptr<CLyricItem>& song) {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        if (!box)
            return false;
        // Edits of the cue shown before are asked about, not dropped.
        if (box->ShowNewCue(GetMainFrameWindow(), std::move(song), -1, PageCue, 0))
            box->MarkNewSong();
        return true;
    };
}

// A text cue made from an element of the Elements deck dropped on Logo, Black or Bars
// opens in the box.
void InstallPanicDrops()
{
    CPanicPaneHooks& panic = GetPanicPaneHooks();
    panic.replaceSlotCue = [others = panic.replaceSlotCue](int slot, std::unique_ptr<CMainItem> cue) {
        const auto& pending = GetPanicPaneHooks().elementDragPending;
        const bool fromElement = pending && pending();
        const bool text = cue && cue->GetCueType() == CueTypeText;
        if (others)
            others(slot, std::move(cue));
        CBuiltInItems* items = GetBuiltInItems();
        if (fromElement && text && items && slot >= 0 && slot < CBuiltInItems::kPanicCount &&
            items->PanicItem(slot).GetCueType() == CueTypeText)
            OpenBuiltInTarget({BuiltInEditTarget::Panic, slot}, *items);
    };
}

} // namespace

CCuePropertiesDialog2* TheCuePropertiesBox()
{
    return BoxRef().get();
}

void OpenBuiltInItemInCueBox(int command, int index)
{
    const BuiltInEditTarget target = ChooseBuiltInEditTarget(command, index);
    if (CBuiltInItems* items = GetBuiltInItems(); items && target.kind != BuiltInEditTarget::None)
        OpenBuiltInTarget(target, *items);
}

void OpenNewPanicCueInCueBox(int slot)
{
    CBuiltInItems* items = GetBuiltInItems();
    CCuePropertiesDialog2* box = TheCuePropertiesBox();
    if (!items || !box || slot < 0 || slot >= CBuiltInItems::kPanicCount)
        return;
    if (items->PanicItem(slot).CanFire() || box->IsOpen())
        OpenBuiltInTarget({BuiltInEditTarget::Panic, slot}, *items);
}

void CloseCueBoxForDeck(wxWindow* deck)
{
    if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
        box->CloseForDocument(deck, nullptr);
}

void InstallCuePropertiesConnections()
{
    GetAppServices().CreateCuePropertiesBox = [](wxWindow* mainWindow) {
        if (!BoxRef()) {
            BoxRef() = new CCuePropertiesDialog2(mainWindow);
            if (mainWindow)
                mainWindow->Bind(EVT_UPDATE_CUE_FROM_COPY, &TakeBuiltInCopy);
            // Its components are made once the program waits for the user, not during the
            // start, so the first cue opened does not wait for them; in short steps while
            // idle, so that a key pressed meanwhile does not wait for them either.
            if (wxTheApp)
                wxTheApp->CallAfter([] {
                    if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
                        box->PrepareFirstOpenWhenIdle();
                });
        }
        // Only the program's own application object has the commands (not a test's).
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp)) {
            app->CommandHooks().cueBoxVisible = [] {
                return TheCuePropertiesBox() && TheCuePropertiesBox()->IsShown();
            };
        }
        // The script view enables its Convert commands itself, before the application.
        GetCueConversionHooks().cueBoxShown = [] { return TheCuePropertiesBox() && TheCuePropertiesBox()->IsShown(); };
        return ServiceStatus::Done;
    };
    SetMarginMonitorSource(&MarginMonitorSize);
    SetMotionTransitionSource(&MotionTransitionsOfApp);
    SetStageTextWarningFlag(&GetAppOptions().WarnDeleteStageText);
    CueBoxHooks& box = GetCueBoxHooks();
    box.synchronizeOption = [] { return GetAppOptions().Synchronize; };
    box.songLibraryLocked = [] { return GetAppOptions().LockSongLibrary != 0; };
    // The media open dialog's test of the live output serves the box too.
    box.dvdPlayingOnOutput = [] {
        const MediaFileDlgServices& media = GetMediaFileDlgServices();
        return media.isDvdPlayingOnOutput && media.isDvdPlayingOnOutput();
    };
    box.lyricApplied = [](const CLyricItem& song) {
        auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
        if (!app)
            return;
        if (song.SynchoraSongGUID.empty())
            if (wxWindow* deck = app->GetPaneWindow(kQuickLyricsPane)) {
                const int record = FindSongRecordInLibrary(song.SongTitle, song.SongID);
                if (record > 0)
                    SendSynchoraData(deck->GetEventHandler(), kSynchoraSongUnlinkedKind,
                                     CSynchoraBuffer::FromNumber(static_cast<uint32_t>(record)));
            }
        if (IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_WRITABLE)) {
            std::unique_ptr<CMainItem> clone = CloneItem(song);
            app->UpdateSongEverywhere(static_cast<const CLyricItem*>(clone.get()), 0, nullptr);
        }
    };
    box.winHelp = [](int topic) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->WinHelp(static_cast<uint32_t>(topic), kHelpContext);
    };
    // The Data page's cue name: an undoable rename, remembered among the cue names.
    CueNameHooks& names = GetCueNameHooks();
    names.renameCue = [](CMainItem& cue, const wxString& name) {
        auto record = std::make_unique<CueChangeRecord>();
        record->Kind = CUE_CHANGE_NAME;
        record->Value = name;
        ApplyTextUndoRecord(cue, std::move(record));
    };
    names.rememberCueName = [](const wxString& name) {
        GetRecentValueList(MRU_CUENAME).AddItem(name, MRU_SOURCE_FILE, false);
    };
    // The content tool bars: the recent lists and an undoable change of a layer's source.
    ContentBarHooks& bars = GetContentBarHooks();
    bars.recentListForItem = [](const CItem* item) { return GetRecentFileListForItem(item); };
    bars.recentList = [](int kind) { return &GetRecentValueList(kind); };
    bars.changeSource = [](CMainItem& cue, CMediaData& media, const wxString& name, int32_t sourceType) {
        auto record = std::make_unique<CueChangeRecord>();
        record->MediaData = &media;
        record->Kind = CUE_CHANGE_MEDIA_SOURCE;
        record->Value = name;
        record->SourceType = sourceType;
        ApplyTextUndoRecord(cue, std::move(record));
    };
    // The bars' Edit button: the program the options name for the file's kind.
    bars.canEditExternally = [](const wxString& path, int cueType) {
        const CPPViewCtrl* show = GetOutputSlideShow();
        return CanEditFileExternally(path, cueType, GetAppOptions(), show && show->IsSlideShowActive());
    };
    bars.editExternally = [](const wxString& path, int cueType) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->EditFileExternally(path, cueType);
    };
    CFrameHooks& frame = GetFrameHooks();
    frame.editBuiltInCue = &OpenBuiltInItemInCueBox;
    frame.songSourcesChangedForCueBox = [] {
        if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
            box->OnPageNotify(0, nullptr);
    };
    // A lyric cue the library changed (a panic item, a script cue): the box showing it
    // takes its new content.
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
        app->SongSync().Parts().showChangedItem = [](CMainItem* item) { ShowChangedCueInBox(item); };
    // A keyed deck changed its item's text: the box showing that item takes it again.
    GetQuiverServices().keyItemChanged = [](CKeyItem& item) {
        if (CCuePropertiesDialog2* box = TheCuePropertiesBox())
            box->OnPageNotify(0, &item);
    };
    InstallDeckHost();
    InstallNewSongEditing();
    InstallPanicDrops();
    frame.scriptViewCreated = &ConnectScriptView;
    frame.editPaneCue = [](wxWindow* pane, CMainItem& cue) { return ShowPaneCueInBox(TheCuePropertiesBox(), pane, cue); };
    frame.closeCueBox = [] {
        CCuePropertiesDialog2* box = TheCuePropertiesBox();
        return !box || box->CloseBox(false);
    };
    frame.followingWindows = [] { return std::vector<wxWindow*>{TheCuePropertiesBox()}; };
}
