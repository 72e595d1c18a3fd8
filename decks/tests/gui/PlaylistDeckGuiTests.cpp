// The cue deck and the audio decks on a real display: firing from the cue deck and its
// preview link, the tool-bar flags, two audio decks with their own profile sections, the
// crossfade between them, the CD player over a disc image made at test time, and the cue
// deck's media bars over a tone it plays, its keys and its Bible cues.
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "decks/CDDevice.h"
#include "decks/gui/PlaylistDecks.h"
#include "firing/CueEngine.h"
#include "firing/FiringHost.h"
#include "dialogs/firing/CueDeckCommands.h"
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "frame/gui/PaneMenuRequest.h"
#include "frame/gui/ScriptDragDrop.h"
#include "frame/gui/PlayBox.h"
#include "frame/gui/SelectEngine.h"
#include "media/MediaHandle.h"
#include "model/BibleItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/MotionManager.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fstream>

namespace {

class RecordingHost : public CQuietFiringHost {
public:
    bool FireItem(CMainItem* item, int source, wxEvtHandler*, uint32_t flags, int, int sourceId) override
    {
        fires.push_back({item, source, flags, sourceId});
        return true;
    }
    struct Fire {
        CMainItem* item;
        int source;
        uint32_t flags;
        int sourceId;
    };
    std::vector<Fire> fires;
};

class PlaylistDecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        folder = wxString::FromUTF8(testsupport::MakeTempDir("playlistdecks"));
        profile = std::make_unique<CProfileFile>(Paths::Join(folder, "settings.ini"));
        PlaylistDeckServices& services = GetPlaylistDeckServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        services.showItemBackground = [this](CMainItem* item, int sourceId) { backgrounds.push_back({item, sourceId}); };
        services.releaseBackground = [this](int) { return keptBackground; };
        services.listCDDrives = [] { return ListCDDrives(); };
        services.makeCDDevice = [] { return MakeSystemCDDevice(); };
        InstallCrossfadeCalls();
        SetFiringHost(&host);
        frame = new wxFrame(nullptr, wxID_ANY, "decks", wxPoint(20, 20), wxSize(900, 700));
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
    }
    void TearDown() override
    {
        SetFiringHost(nullptr);
        frame->Destroy();
        PumpEvents(50);
        GetPlaylistDeckServices() = PlaylistDeckServices();
        MessageBoxTestMode::Clear();
    }
    template <class Deck>
    Deck* MakeDeck(int paneId)
    {
        auto* deck = new Deck(frame, paneId);
        deck->SetSize(wxSize(420, 600));
        PumpEvents(60);
        return deck;
    }
    // Image, text, script control: rows 0, 1, 2.
    static void FillCues(CCueEngine& engine)
    {
        std::vector<std::unique_ptr<CMainItem>> items;
        items.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        items.push_back(std::make_unique<CTextItem>());
        items.push_back(std::make_unique<CLoopItem>(ControlScript));
        engine.InsertItems(std::move(items), 0, 0);
    }
    // Two sound cues, as an audio deck's playlist holds them.
    static void FillSounds(CCueEngine& engine)
    {
        std::vector<std::unique_ptr<CMainItem>> items;
        items.push_back(std::make_unique<CMediaItem>(CueTypeSound));
        items.push_back(std::make_unique<CMediaItem>(CueTypeSound));
        engine.InsertItems(std::move(items), 0, 0);
    }
    static void Select(CCueEngine& engine, int row)
    {
        engine.Rows().ClearSelection();
        engine.Rows().Select(row, true);
    }

    wxString folder;
    std::unique_ptr<CProfileFile> profile;
    RecordingHost host;
    std::vector<std::pair<CMainItem*, int>> backgrounds;
    bool keptBackground = false;
    wxFrame* frame = nullptr;
};

TEST_F(PlaylistDecks, TheCueDeckFiresItsCuesAndItsLinkOnlyPreviewsPictures)
{
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    // A first start without profile values shows thumbnails sorted by number.
    EXPECT_EQ(deck->Engine().GetViewMode(), CueViewThumbnails);
    EXPECT_EQ(deck->Engine().GetSortKey(), CueSortNumber);
    FillCues(deck->Engine());
    CMainItem* picture = deck->Engine().Rows().GetItem(0);

    Select(deck->Engine(), 0);
    deck->PlaySelectedCue();
    ASSERT_EQ(host.fires.size(), 1u);
    EXPECT_EQ(host.fires[0].item, picture);
    EXPECT_EQ(host.fires[0].source, kDeckFiringSource);
    EXPECT_EQ(host.fires[0].sourceId, kCueDeckSourceId);
    EXPECT_TRUE(host.fires[0].flags & kDeckFireFlags);

    // A script-control cue fires nothing.
    Select(deck->Engine(), 2);
    deck->PlaySelectedCue();
    EXPECT_EQ(host.fires.size(), 1u);

    // With the link on a text cue fires nothing, a picture only reaches the preview.
    deck->SetLinkOn(true);
    Select(deck->Engine(), 1);
    deck->PlaySelectedCue();
    Select(deck->Engine(), 0);
    deck->PlaySelectedCue();
    EXPECT_EQ(host.fires.size(), 1u);
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0].first, picture);
    EXPECT_EQ(backgrounds[0].second, kCueDeckSourceId);

    // Released while the output keeps the deck's background: the button blinks until
    // the next fire notification.
    keptBackground = true;
    deck->ReleasePreviewLink();
    EXPECT_FALSE(deck->IsLinkOn());
    EXPECT_TRUE(deck->IsLinkBlinking());
    deck->OnItemFired(kScriptSourceId, 1, 0);
    EXPECT_FALSE(deck->IsLinkBlinking());
    deck->SetPreviewLink(false);
    deck->SetLinkOn(true);
    EXPECT_FALSE(deck->IsLinkOn());
}

TEST_F(PlaylistDecks, AScriptDroppedOnTheCueDeckAsksWhetherToOpenOrCopyIt)
{
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    FillCues(deck->Engine());
    CueDropServices().askOpenOrCopy = [](wxWindow* parent) { return CYesNoCancelDialog::Ask(parent); };
    const wxString script = wxString(CANTIVO_SOURCE_DIR) + "/frame/tests/data/two_comments.cvk";
    wxFileDataObject file;
    file.AddFile(script);
    std::vector<char> bytes(file.GetDataSize());
    ASSERT_TRUE(file.GetDataHere(bytes.data()));

    // The question as the user meets it: its Copy button (or Cancel) pressed once it shows.
    struct Press : wxTimer {
        int button = 0;
        wxString title;
        void Notify() override
        {
            auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(518));
            if (!dialog || !dialog->IsModal())
                return;
            title = dialog->GetTitle();
            wxWindow* pressed = dialog->FindWindow(button);
            wxCommandEvent click(wxEVT_BUTTON, button);
            click.SetEventObject(pressed);
            if (pressed)
                pressed->GetEventHandler()->ProcessEvent(click);
            Stop();
        }
    };
    // The list's data handed over as the window system hands it, at the list's end.
    CCueEngineWnd& window = deck->EngineWindow();
    wxDropTarget* target = deck->List().GetDropTarget();
    ASSERT_NE(target, nullptr);
    const auto drop = [&](int button) {
        Press press;
        press.button = button;
        press.Start(20);
        auto* data = static_cast<wxDataObjectComposite*>(target->GetDataObject());
        data->SetData(wxDataFormat(wxDF_FILENAME), bytes.size(), bytes.data());
        const wxPoint at = window.ScreenToClient(deck->List().ClientToScreen(
            wxPoint(20, deck->List().GetClientSize().y - 4)));
        if (window.OnDragEnter(data, 0, at) != wxDragNone)
            window.OnDrop(data, wxDragCopy, at);
        window.OnDragLeave();
        PumpEvents(20);
        return press.title;
    };

    // Cancel leaves the list as it was; Copy adds the script's two cues at the end.
    EXPECT_EQ(drop(wxID_CANCEL), LoadResString(64100));
    EXPECT_EQ(deck->Engine().Rows().GetCount(), 3);
    EXPECT_EQ(drop(6000 + CYesNoCancelDialog::Copy), LoadResString(64100));
    ASSERT_EQ(deck->Engine().Rows().GetCount(), 5);
    EXPECT_EQ(deck->Engine().Rows().GetItem(3)->GetCueType(), CueTypeComment);
    EXPECT_EQ(deck->Engine().Rows().GetItem(4)->GetCueType(), CueTypeComment);
    CueDropServices().askOpenOrCopy = nullptr;
}

TEST_F(PlaylistDecks, TheCueDeckAnswersItsBarFlagsAndTitle)
{
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    EXPECT_EQ(deck->OnToolbarFlags(kCueBarFlagsQuery, 0), 121112);
    EXPECT_EQ(deck->OnToolbarFlags(kCueBarFlagsApply, 221112), 1);
    EXPECT_EQ(deck->OnToolbarFlags(kCueBarFlagsQuery, 0), 221112);
    EXPECT_EQ(deck->OnToolbarFlags(99, 0), 0);
    EXPECT_TRUE(deck->GetPaneTitle().StartsWith("Cues"));
}

TEST_F(PlaylistDecks, TheCueDecksKeysRunItsListCommands)
{
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    FillCues(deck->Engine());
    auto key = [deck](int code, bool ctrl, bool shift) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetControlDown(ctrl);
        event.SetShiftDown(shift);
        return deck->OnAcceleratorKey(event);
    };
    EXPECT_TRUE(key('A', true, false));
    EXPECT_EQ(deck->Engine().Rows().GetSelectedCount(), 3);
    Select(deck->Engine(), 1);
    EXPECT_TRUE(key(WXK_DELETE, false, false));
    EXPECT_EQ(deck->Engine().Rows().GetCount(), 2);
    EXPECT_FALSE(key('Z', true, false));
    EXPECT_FALSE(key(WXK_TAB, false, false));
    EXPECT_EQ(deck->Engine().Rows().GetCount(), 2);
}

// "&Play" of the list's menu: offered and run by the deck, by the rows' kinds and the link.
TEST_F(PlaylistDecks, TheListMenusPlayFollowsTheCueAndTheLink)
{
    std::unique_ptr<wxMenu> menu = BuildCueDeckMenu(IDR_CUEBOX_SELECTED_MENU);
    ASSERT_TRUE(menu);
    ASSERT_NE(menu->FindItem(MapCommandId(1023)), nullptr);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), MapCommandId(1023));
    EXPECT_EQ(BuildCueDeckMenu(IDR_CUEBOX_MENU)->FindItem(MapCommandId(1023)), nullptr);

    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    FillCues(deck->Engine());
    struct Case {
        bool link;
        int row;  // 0 picture, 1 text, 2 script control
        bool offered;
    };
    for (const Case& c : {Case{false, 0, true}, Case{false, 1, true}, Case{false, 2, false}, Case{true, 0, true},
                          Case{true, 1, false}, Case{true, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "link " << c.link << " row " << c.row);
        deck->SetLinkOn(c.link);
        Select(deck->Engine(), c.row);
        // Asked of the list's window, as the menu asks: the deck above it answers.
        wxUpdateUIEvent update(MapCommandId(1023));
        update.SetEventObject(&deck->EngineWindow());
        deck->EngineWindow().ProcessWindowEvent(update);
        EXPECT_EQ(update.GetEnabled(), c.offered);

        const size_t fires = host.fires.size(), previews = backgrounds.size();
        wxCommandEvent play(wxEVT_MENU, MapCommandId(1023));
        play.SetEventObject(&deck->EngineWindow());
        deck->EngineWindow().ProcessWindowEvent(play);
        EXPECT_EQ(host.fires.size() - fires, !c.link && c.offered ? 1u : 0u);
        EXPECT_EQ(backgrounds.size() - previews, c.link && c.offered ? 1u : 0u);
    }
}

// Open Script with unsaved changes: Cancel asks for no file; No and a cancelled choice of
// file keep the changes unsaved; a deck without changes stays so.
TEST_F(PlaylistDecks, ACancelledOpenKeepsTheCueDecksModifiedState)
{
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    int asked = 0;
    deck->Files().Hooks().askOpenPath = [&asked](wxString&) {
        ++asked;
        return false;
    };
    struct Case {
        bool modified;
        int answer;
        int fileAsked;
    };
    for (const Case& c : {Case{true, IDCANCEL, 0}, Case{true, IDNO, 1}, Case{false, IDNO, 1}}) {
        SCOPED_TRACE(testing::Message() << "modified " << c.modified << " answer " << c.answer);
        CScriptDoc* doc = deck->Files().GetDeckDocument();
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(c.modified);
        MessageBoxTestMode::Clear();
        MessageBoxTestMode::QueueAnswer(c.answer);
        asked = 0;
        deck->OpenScriptAsking();
        EXPECT_EQ(MessageBoxTestMode::Shown().size(), c.modified ? 1u : 0u);
        EXPECT_EQ(asked, c.fileAsked);
        EXPECT_EQ(deck->IsDeckModified(), c.modified);
    }
}

// A cue renamed in the list takes the name and the time of the change, marks the deck file
// changed and is shown again by the cue properties box.
TEST_F(PlaylistDecks, ARenamedCueIsStampedAndFollowed)
{
    std::vector<const CMainItem*> followed;
    GetPlaylistDeckServices().followCue = [&followed](wxWindow*, CMainItem* cue) { followed.push_back(cue); };
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    FillCues(deck->Engine());
    deck->Files().GetDeckDocument()->SetModifiedFlag(false);
    CMainItem* text = deck->Engine().Rows().GetItem(1);
    text->ModificationTime = 0;
    auto rename = [&](const wxString& label) {
        wxListEvent event(wxEVT_LIST_END_LABEL_EDIT, deck->List().GetId());
        event.SetEventObject(&deck->List());
        event.m_itemIndex = 1;
        event.m_item.SetId(1);
        event.m_item.SetText(label);
        deck->List().ProcessWindowEvent(event);
        PumpEvents(30);
    };
    rename("");
    EXPECT_TRUE(followed.empty());
    EXPECT_EQ(text->ModificationTime, 0);

    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    rename("Welcome");
    EXPECT_EQ(text->GetName(), "Welcome");
    EXPECT_GE(text->ModificationTime, before);
    EXPECT_TRUE(deck->IsDeckModified());
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0], text);
}

TEST_F(PlaylistDecks, TheCueDeckRefreshesItsAccompanimentBibleCues)
{
    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    std::vector<CMainItem*> followed;
    GetPlaylistDeckServices().followCue = [&](wxWindow*, CMainItem* cue) { followed.push_back(cue); };
    std::vector<std::unique_ptr<CMainItem>> items;
    items.push_back(std::make_unique<CBibleItem>());
    items.push_back(std::make_unique<CBibleItem>());
    auto* accompanied = static_cast<CBibleItem*>(items[1].get());
    accompanied->Background.SourceType = kSourceBookBack;
    accompanied->Background.MediaTypeFlags = 0x7fff;
    items.push_back(std::make_unique<CTextItem>());
    static_cast<CTextItem*>(items[2].get())->Background.SourceType = kSourceBookBack;
    deck->Engine().InsertItems(std::move(items), 0, 0);
    deck->RefreshBibleCues();
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0], accompanied);
    // The type comes again from the source (no song, so no accompaniment file: no type).
    EXPECT_NE(accompanied->Background.MediaTypeFlags, 0x7fff);
}

// A six-second tone made at test time, played by the real media module in a layer of
// the cue deck, as the output opens a sound cue fired from the deck.
TEST_F(PlaylistDecks, TheCueDecksMediaBarDrivesTheLayerItsCuePlays)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    const std::string dir = testsupport::MakeTempDir("cuedecktone");
    setenv("CANTIVO_COM_REGISTRY", (dir + "/registry.ini").c_str(), 1);
    const std::string tone = dir + "/tone.ogg";
    ASSERT_TRUE(stagevidtest::RunProgram({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "num-buffers=282", "!",
                                          "audio/x-raw,rate=48000", "!", "audioconvert", "!", "vorbisenc", "!",
                                          "oggmux", "!", "filesink", "location=" + tone}));
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    ASSERT_TRUE(reg && reg() == S_OK);

    CMotionManager layer;
    layer.m_deckId = kCueDeckSourceId;
    layer.m_mediaName = wxString::FromUTF8(tone);
    CMediaHandle& handle = *layer.GetHandle();
    handle.AddRenderWindow(nullptr, nullptr, 0);
    ASSERT_TRUE(handle.LoadAudioSource(layer.m_mediaName, nullptr));
    layer.m_playTo = handle.GetClipLength(0);
    ASSERT_GT(layer.m_playTo, 5000);
    CMotionManager scriptLayer;
    scriptLayer.m_deckId = kScriptSourceId;

    bool listed = true;
    int origin = kCueDeckSourceId;
    PlaylistDeckServices& services = GetPlaylistDeckServices();
    services.nowPlayingEntries = [&](std::vector<CCueDeckMediaEntries::Listed>& entries) {
        entries.push_back({"script.ogg", &scriptLayer, kScriptSourceId});
        if (listed)
            entries.push_back({"tone.ogg", &layer, kCueDeckSourceId});
        return true;
    };
    services.previewOrigin = [&] { return origin; };

    auto* deck = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    // The four bars are shown at first.
    EXPECT_EQ(deck->OnToolbarFlags(kCueBarFlagsQuery, 0), 121112);
    EXPECT_EQ(deck->GetFadeTime(), kCueDeckFadeMs);
    deck->RefreshMediaCombo();
    ASSERT_EQ(deck->GetMediaCombo()->GetCount(), 1u);
    EXPECT_EQ(deck->GetMediaCombo()->GetString(0), "tone.ogg");
    ASSERT_TRUE(deck->IsMediaControllable());

    // Without the fade Play starts at once.
    deck->RunMediaCommand(ID_CUEDECK_FADE);
    EXPECT_EQ(deck->GetFadeTime(), 0);
    deck->RunMediaCommand(ID_CUEDECK_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return layer.IsPlaying(); }));
    layer.Seek(4000);
    ASSERT_TRUE(PumpUntil([&] {
        deck->UpdateMediaBars();
        return deck->GetPositionSlider()->GetValue() >= 4000;
    }));
    EXPECT_EQ(deck->GetPositionSlider()->GetMax(), layer.m_playTo);
    EXPECT_EQ(deck->GetElapsedText()->GetLabel().Left(7), "00:00:0");

    // Rewind at 4000 ms seeks to 0 and plays on.
    deck->RunMediaCommand(ID_CUEDECK_REWIND);
    const long after = GetMotionPosition(layer);
    EXPECT_LT(after, 1500);
    EXPECT_TRUE(layer.IsPlaying());

    // The volume slider sets the entry's volume; Mute On marks the entry.
    deck->GetVolumeSlider()->SetValue(40);
    wxCommandEvent moved(EVT_CUEDECK_VOLUME_MOVED);
    moved.SetInt(kVolumeSliderMoveNotice);
    deck->ProcessWindowEvent(moved);
    EXPECT_EQ(deck->MediaEntries().Entry(0).volume, 40);
    // The end of a drag is no move.
    deck->GetVolumeSlider()->SetValue(70);
    moved.SetInt(kVolumeSliderEndNotice);
    deck->ProcessWindowEvent(moved);
    EXPECT_EQ(deck->MediaEntries().Entry(0).volume, 40);
    deck->RunMediaCommand(ID_CUEDECK_MUTE_ON);
    EXPECT_TRUE(deck->MediaEntries().Entry(0).muted);

    deck->RunMediaCommand(ID_CUEDECK_STOP);
    EXPECT_TRUE(PumpUntil([&] { return !layer.IsPlaying(); }));

    // Previews following another deck: the combo is emptied and disabled.
    origin = 2003;
    deck->UpdateMediaBars();
    EXPECT_EQ(deck->GetMediaCombo()->GetCount(), 0u);
    EXPECT_FALSE(deck->GetMediaCombo()->IsEnabled());
    EXPECT_FALSE(deck->GetPositionSlider()->IsEnabled());

    // A layer the output no longer lists is never touched again.
    origin = kCueDeckSourceId;
    deck->RefreshMediaCombo();
    ASSERT_EQ(deck->GetMediaCombo()->GetCount(), 1u);
    listed = false;
    EXPECT_FALSE(deck->IsMediaControllable());
    deck->UpdateMediaBars();
    EXPECT_EQ(deck->MediaEntries().GetCount(), 0);
    // The deck goes before the layers and the entries it was given.
    frame->DestroyChildren();
    services.nowPlayingEntries = nullptr;
    services.previewOrigin = nullptr;
}

TEST_F(PlaylistDecks, TheDeckMenusShowAndHideTheBars)
{
    int closed = 0;
    std::vector<int> helped;
    GetPlaylistDeckServices().closePane = [&](int paneId) { closed = paneId; };
    GetPlaylistDeckServices().help = [&](int context) { helped.push_back(context); };
    auto* cues = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    auto* audio = MakeDeck<CPaneAudioDeck>(501700);
    wxWindow* cueBar = cues->GetAdvancedBars()->GetToolBar();
    EXPECT_TRUE(cueBar->IsShown());
    EXPECT_TRUE(cues->DeckMenu().IsChecked(kDeckMenuAdvancedBar));
    // As the menu runs a choice: the mark follows, then the command.
    auto choose = [](CPlaylistDeck* deck, int command) {
        deck->DeckMenu().Choose(command);
        deck->ExecuteDeckMenuCommand(command);
    };
    choose(cues, kDeckMenuAdvancedBar);
    EXPECT_FALSE(cueBar->IsShown());
    choose(cues, kDeckMenuAdvancedBar);
    EXPECT_TRUE(cueBar->IsShown());
    choose(audio, kDeckMenuCrossfadeBar);
    EXPECT_FALSE(audio->CrossfadeBar().IsShown());
    choose(audio, kDeckMenuAdvancedBar);
    EXPECT_FALSE(audio->GetAdvancedBars()->GetToolBar()->IsShown());
    choose(cues, kDeckMenuHelp);
    choose(audio, kDeckMenuHelp);
    EXPECT_EQ(helped, (std::vector<int>{9, 7}));
    choose(cues, kDeckMenuCloseDeck);
    EXPECT_EQ(closed, CPaneCueDeck::kPaneId);

    // The cue deck's play mode: on the button, and the engine's for the next cue.
    cues->SetPlayMode(3);
    EXPECT_EQ(cues->Engine().GetPlayMode(), 3);
    EXPECT_EQ(cues->GetAdvancedBars()->GetPlayModeButton()->GetLabel(), "L");
    // The link's buttons: Normal while off, BG while on.
    EXPECT_TRUE(cues->GetLinkButton()->GetValue());
    EXPECT_FALSE(cues->GetBackgroundButton()->GetValue());
    cues->SetLinkOn(true);
    EXPECT_FALSE(cues->GetLinkButton()->GetValue());
    EXPECT_TRUE(cues->GetBackgroundButton()->GetValue());
}

// The deck menu is the pane's: the caption's menu button (the main window's request)
// opens it; a right click on the deck beside its list, or on its bars, does not.
TEST_F(PlaylistDecks, TheDeckMenusOpenFromThePaneCaptionOnly)
{
    auto* cues = MakeDeck<CPaneCueDeck>(CPaneCueDeck::kPaneId);
    auto* audio = MakeDeck<CPaneAudioDeck>(501700);
    std::vector<std::vector<wxString>> shown;
    SetDeckMenuAnswer([&](const wxMenu& menu) {
        std::vector<wxString> labels;
        for (const wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        shown.push_back(labels);
        return wxID_NONE;
    });
    const auto rightClick = [](wxWindow* on) {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, on->GetId(), on->GetScreenPosition());
        event.SetEventObject(on);
        on->GetEventHandler()->ProcessEvent(event);
    };
    struct Case {
        CPlaylistDeck* deck;
        std::vector<wxString> labels;
    };
    const std::vector<Case> cases = {
        {cues, {"Source", "-", "Advanced Tools Bar", "-", "Help", "Close Deck"}},
        {audio, {"Source", "-", "Advanced Tools Bar", "Crossfade Bar", "-", "Help", "Close Deck"}},
    };
    for (const Case& c : cases) {
        shown.clear();
        for (wxWindow* on : {static_cast<wxWindow*>(c.deck), static_cast<wxWindow*>(c.deck->GetSourceCombo()),
                             static_cast<wxWindow*>(c.deck->GetSaveButton()),
                             static_cast<wxWindow*>(c.deck->GetAdvancedBars()->GetToolBar())})
            rightClick(on);
        EXPECT_TRUE(shown.empty()) << c.deck->GetPaneId();
        wxContextMenuEvent request = MakePaneMenuRequest(*c.deck, c.deck->GetScreenPosition());
        c.deck->GetEventHandler()->ProcessEvent(request);
        ASSERT_EQ(shown.size(), 1u) << c.deck->GetPaneId();
        EXPECT_EQ(shown.front(), c.labels);
    }
    SetDeckMenuAnswer(nullptr);
}

// A drag held near the far edge of an audio deck's list scrolls it a step at each tick of
// the timer the mark starts (in Icons and List views alike, the rows run in columns
// here), and the mark follows the row under the pointer; in the middle of the list
// nothing scrolls.
TEST_F(PlaylistDecks, AnAudioDeckScrollsItsListUnderADragHeldNearItsEdge)
{
    auto* audio = MakeDeck<CPaneAudioDeck>(501700);
    CCueEngine& engine = audio->Engine();
    std::vector<std::unique_ptr<CMainItem>> sounds;
    for (int i = 0; i < 400; ++i) {
        auto sound = std::make_unique<CMediaItem>(CueTypeSound);
        sound->SetTitle(wxString::Format("Sound %d", i));
        sounds.push_back(std::move(sound));
    }
    engine.InsertItems(std::move(sounds), 0, 0);
    CCueListCtrl& list = audio->List();
    const auto viewStart = [&list] {
        int x = 0;
        int y = 0;
        list.GetViewStart(&x, &y);
        return wxPoint(x, y);
    };
    wxUIActionSimulator mouse;
    for (const auto& view : {std::function<void()>([&] { engine.SetIconView(); }),
                             std::function<void()>([&] { engine.SetListView(); })}) {
        view();
        PumpEvents(60);
        list.Scroll(0, 0);
        PumpEvents(30);
        const wxSize client = list.GetClientSize();
        mouse.MouseMove(list.ClientToScreen(wxPoint(client.x / 2, client.y / 2)));
        PumpEvents(30);
        engine.SetInsertMark(0);
        audio->ScrollListDuringDrag();
        EXPECT_EQ(viewStart(), wxPoint(0, 0)) << "the middle of the list";

        mouse.MouseMove(list.ClientToScreen(wxPoint(client.x - 3, client.y - 3)));
        PumpEvents(30);
        engine.SetInsertMark(1);   // the drag moved: the engine starts the timer
        ASSERT_TRUE(PumpUntil([&] { return viewStart() != wxPoint(0, 0); }, 5000)) << "no scroll";
        // Once scrolled, the mark stands at the row under the pointer (the end below the last).
        engine.SetInsertMark(kNoInsertMark);
        PumpEvents(300);
        const wxPoint scrolled = viewStart();
        engine.SetInsertMark(5);
        audio->ScrollListDuringDrag();
        EXPECT_NE(viewStart(), scrolled);
        int flags = 0;
        const long under = list.HitTest(list.ScreenToClient(wxGetMousePosition()), flags);
        EXPECT_EQ(engine.GetInsertMark(), under >= 0 ? static_cast<int>(under) : kInsertMarkAtEnd);
        engine.SetInsertMark(kNoInsertMark);
        PumpEvents(300);
    }
}

TEST_F(PlaylistDecks, TwoAudioDecksKeepTheirOwnSections)
{
    profile->WriteProfileInt("Audio Deck1", "AudioDeckPlaymode", 3);
    auto* first = MakeDeck<CPaneAudioDeck>(501700);
    auto* second = MakeDeck<CPaneAudioDeck>(501701);
    EXPECT_EQ(first->Engine().GetPlayMode(), 0);
    EXPECT_EQ(second->Engine().GetPlayMode(), 3);
    EXPECT_EQ(second->GetDeckIndex(), 1);
    // The advanced bar's play-mode button shows the deck's mode.
    ASSERT_NE(second->GetAdvancedBars(), nullptr);
    EXPECT_EQ(second->GetAdvancedBars()->GetPlayModeButton()->GetLabel(), "L");
    EXPECT_EQ(first->GetAdvancedBars()->GetPlayModeButton()->GetLabel(), "N");
    second->SetPlayMode(4);

    // The source bar hidden, the others set: the first digit is 2.
    second->ShowSourceBar(false);
    EXPECT_EQ(second->OnToolbarFlags(kAudioBarFlagsQuery, 0), 211111);
    EXPECT_EQ(second->OnToolbarFlags(kAudioBarFlagsApply, 111111), 1);
    EXPECT_TRUE(second->GetSourceCombo()->GetParent()->IsShown());
    second->OnToolbarFlags(kAudioBarFlagsApply, 211111);
    second->SetVolume(40);
    second->Destroy();
    PumpEvents(30);
    EXPECT_EQ(profile->GetProfileInt("Audio Deck Toolbars1", "AudioSource", -1), 0);
    EXPECT_EQ(profile->GetProfileInt("Audio Deck Toolbars1", "AudioCue", -1), 1);
    EXPECT_EQ(profile->GetProfileInt("Audio Deck1", "AudioDeckVolume", -1), 40);
    EXPECT_EQ(profile->GetProfileInt("Audio Deck1", "AudioDeckPlaymode", -1), 4);
    EXPECT_EQ(profile->GetProfileInt("Audio Deck Toolbars", "AudioSource", -1), -1);
    // A deck made again starts at volume 100.
    second = MakeDeck<CPaneAudioDeck>(501701);
    EXPECT_EQ(second->GetVolume(), 100);
    EXPECT_FALSE(second->GetSourceCombo()->GetParent()->IsShown());
}

// A read-only deck file is marked after its name in the source combo, each deck its way.
TEST_F(PlaylistDecks, AReadOnlyDeckFileIsMarkedInTheSourceCombo)
{
    struct Case {
        int paneId;
        const char* recentSection;
        const char* marker;
    };
    for (const Case& c : {Case{CPaneCueDeck::kPaneId, "Recent Cues Deck File List", " (Locked)"},
                          Case{501700, "Recent Audio Deck File List", " (L)"}}) {
        SCOPED_TRACE(c.marker);
        const wxString path = Paths::Join(folder, wxString::Format("Hymns%d.cvk", c.paneId));
        CMainScriptDoc script;
        ASSERT_TRUE(script.OnSaveDocument(path));
        profile->WriteProfileString(c.recentSection, "File1", path);
        CPlaylistDeck* deck = c.paneId == CPaneCueDeck::kPaneId
                                  ? static_cast<CPlaylistDeck*>(MakeDeck<CPaneCueDeck>(c.paneId))
                                  : MakeDeck<CPaneAudioDeck>(c.paneId);
        ASSERT_NE(deck->Files().GetDeckDocument(), nullptr);
        EXPECT_EQ(deck->GetSourceCombo()->GetStringSelection(), wxString::Format("Hymns%d", c.paneId));
        deck->Files().GetDeckDocument()->ReadOnly = 1;
        deck->RefreshSourceCombo();
        EXPECT_EQ(deck->GetSourceCombo()->GetStringSelection(), wxString::Format("Hymns%d", c.paneId) + c.marker);
        deck->Destroy();
        PumpEvents(30);
    }
}

TEST_F(PlaylistDecks, ACrossfadeMovesBothPlayBoxes)
{
    auto* first = MakeDeck<CPaneAudioDeck>(501700);
    auto* second = MakeDeck<CPaneAudioDeck>(501701);
    auto* third = MakeDeck<CPaneAudioDeck>(501702);
    ASSERT_NE(first->GetPlayBox(), nullptr);
    // Deck 1 chooses deck 2 in its combo, then moves its slider to 30.
    wxChoice* combo = first->CrossfadeBar().GetCombo();
    ASSERT_EQ(combo->GetCount(), 3u);
    combo->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, combo->GetId());
    chosen.SetEventObject(combo);
    combo->ProcessWindowEvent(chosen);
    ASSERT_EQ(CrossfadePairs().GetCrossfadePartner(501700), 501701);
    first->CrossfadeBar().GetSlider()->SetValue(30);
    wxCommandEvent moved(wxEVT_SLIDER, first->CrossfadeBar().GetSlider()->GetId());
    first->CrossfadeBar().GetSlider()->ProcessWindowEvent(moved);
    EXPECT_EQ(first->GetPlayBox()->GetMasterPercent(), 70);
    EXPECT_EQ(second->GetPlayBox()->GetMasterPercent(), 30);
    EXPECT_EQ(second->CrossfadeBar().GetSlider()->GetValue(), 70);
    EXPECT_TRUE(second->CrossfadeBar().GetSlider()->IsEnabled());
    // The third deck lists only "None".
    EXPECT_EQ(third->CrossfadeBar().GetCombo()->GetCount(), 1u);
    // Deck 1 offered deck 3 while paired keeps deck 2, and its combo shows deck 2 again.
    combo->SetSelection(2);
    combo->ProcessWindowEvent(chosen);
    EXPECT_EQ(CrossfadePairs().GetCrossfadePartner(501700), 501701);
    EXPECT_FALSE(CrossfadePairs().IsCrossfadePaired(501702));
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_EQ(second->GetPlayBox()->GetMasterPercent(), 30);

    // Closing deck 2 resets deck 1.
    second->Destroy();
    PumpEvents(30);
    EXPECT_FALSE(CrossfadePairs().IsCrossfadePaired(501700));
    EXPECT_EQ(first->GetPlayBox()->GetMasterPercent(), 100);
    EXPECT_EQ(first->CrossfadeBar().GetSlider()->GetValue(), 0);
    EXPECT_FALSE(first->CrossfadeBar().GetSlider()->IsEnabled());
}

TEST_F(PlaylistDecks, AnAudioDeckDeletesWithoutStoppingOnlyBesideALiveRow)
{
    auto* deck = MakeDeck<CPaneAudioDeck>(501700);
    // The placeholder row of an empty playlist plays nothing.
    deck->PlaySelectedCue();
    EXPECT_FALSE(deck->IsCuePlaying());
    FillSounds(deck->Engine());
    Select(deck->Engine(), 1);
    deck->DeleteCues();
    EXPECT_EQ(deck->Engine().Rows().GetCount(), 1);
}

// The audio deck's list menu: Insert Sound..., Delete Cue, Copy to Script, Edit Cue...;
// its Delete Cue is the deck's own, which stops the player when the played cue goes.
TEST_F(PlaylistDecks, TheAudioDecksListMenuDeletesAsTheDeckDoes)
{
    std::unique_ptr<wxMenu> menu = BuildCueDeckMenu(IDR_PLAYLIST_MENU);
    ASSERT_TRUE(menu);
    const int ids[] = {33093, 33269, 33076, 33078};
    ASSERT_EQ(menu->GetMenuItemCount(), std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(menu->FindItemByPosition(i)->GetId(), MapCommandId(ids[i])) << i;
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Delete Cue");

    auto* deck = MakeDeck<CPaneAudioDeck>(501700);
    FillSounds(deck->Engine());
    Select(deck->Engine(), 0);
    deck->PlaySelectedCue();
    ASSERT_TRUE(deck->IsCuePlaying());
    // Chosen from the menu over the list, the command reaches the deck's window.
    wxCommandEvent remove(wxEVT_MENU, MapCommandId(33269));
    remove.SetEventObject(&deck->EngineWindow());
    deck->EngineWindow().ProcessWindowEvent(remove);
    EXPECT_EQ(deck->Engine().Rows().GetCount(), 1);
    EXPECT_FALSE(deck->IsCuePlaying());
}

// Keys pressed in the list of a read-only deck file do nothing (Enter would reach the list
// as a double click); once writable, Enter plays and Delete deletes.
TEST_F(PlaylistDecks, AReadOnlyAudioDeckIgnoresItsListKeys)
{
    auto* deck = MakeDeck<CPaneAudioDeck>(501700);
    FillSounds(deck->Engine());
    Select(deck->Engine(), 0);
    deck->List().SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                              wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    deck->Files().GetDeckDocument()->ReadOnly = 1;
    deck->List().SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == &deck->List(); });
    wxUIActionSimulator keys;
    for (int key : {int(WXK_RETURN), int(WXK_DELETE)})
        keys.Char(key);
    keys.Char('x', wxMOD_CONTROL);
    PumpEvents(150);
    EXPECT_FALSE(deck->IsCuePlaying());
    EXPECT_EQ(deck->Engine().Rows().GetCount(), 2);

    deck->Files().GetDeckDocument()->ReadOnly = 0;
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return deck->IsCuePlaying(); }));
}

TEST_F(PlaylistDecks, TheEndOfACueAdvancesToTheNextAndLoopWraps)
{
    auto* deck = MakeDeck<CPaneAudioDeck>(501700);
    deck->Engine().SetPlayMode(3);
    std::vector<std::unique_ptr<CMainItem>> items;
    for (int i = 0; i < 3; ++i) {
        auto cue = std::make_unique<CMediaItem>(CueTypeSound);
        // Advance when the medium ends.
        cue->Advance = 4;
        items.push_back(std::move(cue));
    }
    deck->Engine().InsertItems(std::move(items), 0, 0);
    std::vector<CMainItem*> cues;
    for (int row = 0; row < 3; ++row)
        cues.push_back(deck->Engine().Rows().GetItem(row));
    Select(deck->Engine(), 0);
    deck->PlaySelectedCue();
    ASSERT_EQ(deck->GetPlayedCue(), cues[0]);
    EXPECT_TRUE(deck->IsCuePlaying());
    EXPECT_EQ(deck->Player().GetAdvanceType(), 4);
    // The soundtrack's medium ends: the next cue plays, and after the last the first.
    for (int expected : {1, 2, 0}) {
        CClipEndedEvent ended(deck->Player().PlayingLayer(2)->GetHandle(), 0);
        deck->Player().GetEventHandler()->ProcessEvent(ended);
        ASSERT_TRUE(PumpUntil([&] { return deck->GetPlayedCue() == cues[static_cast<size_t>(expected)]; }))
            << expected;
    }
    // Another handle's end is not the deck's.
    CMediaHandle stray;
    CClipEndedEvent other(&stray, 0);
    deck->Player().GetEventHandler()->ProcessEvent(other);
    PumpEvents(60);
    EXPECT_EQ(deck->GetPlayedCue(), cues[0]);
}

// ---------------------------------------------------------------- CD player

constexpr int kTrackSeconds[] = {3, 4, 2};

class CDDeck : public PlaylistDecks {
protected:
    void SetUp() override
    {
        PlaylistDecks::SetUp();
        gst_init(nullptr, nullptr);
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        const std::string dir = testsupport::MakeTempDir("cddeck");
        const std::string launch = "audiotestsrc num-buffers=9 samplesperbuffer=44100 ! "
                                   "audio/x-raw,format=S16LE,rate=44100,channels=2 ! filesink location=" + dir + "/DeckDisc.bin";
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
        ASSERT_NE(pipeline, nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* done = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                      static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ASSERT_NE(done, nullptr);
        gst_message_unref(done);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        cue = dir + "/DeckDisc.cue";
        std::ofstream sheet(cue);
        sheet << "FILE \"DeckDisc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                 "  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n";
        sheet.close();
        setenv("CANTIVO_CD_IMAGES", cue.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("CANTIVO_CD_IMAGES");
        PlaylistDecks::TearDown();
    }
    std::string cue;
};

TEST_F(CDDeck, ADoubleClickedTrackPlaysAndThePollFollowsIt)
{
    auto* deck = MakeDeck<CPaneAudioDeck>(501700);
    ASSERT_TRUE(deck->OpenDrive("DeckDisc"));
    EXPECT_TRUE(deck->IsCDMode());
    EXPECT_EQ(deck->GetSourceCombo()->GetStringSelection(), "Audio CD (DeckDisc)");
    ASSERT_EQ(deck->GetTrackList()->GetCount(), 3u);
    EXPECT_EQ(deck->GetTrackList()->GetString(1), "Track 02           00:04");
    EXPECT_EQ(deck->GetPlayBox()->GetKind(), kSourceAudioCD);

    deck->GetTrackList()->SetSelection(1);
    deck->PlayTrack(1);
    EXPECT_TRUE(deck->IsCDPlaying());
    EXPECT_EQ(deck->GetCD()->GetCurrentTrack(), 2);
    // The track plays on into the third; the poll moves the highlight with it.
    ASSERT_TRUE(PumpUntil([&] {
        deck->PollCD();
        return deck->GetTrackList()->GetSelection() == 2;
    }, 8000));
    // The highlighted row double-clicked again plays on from where the disc is; another
    // row starts its track from the beginning.
    const int at = deck->GetCD()->GetPositionSeconds();
    EXPECT_GE(at, 7);
    deck->PlayTrack(2);
    EXPECT_TRUE(deck->IsCDPlaying());
    EXPECT_EQ(deck->GetCD()->GetCurrentTrack(), 3);
    EXPECT_GE(deck->GetCD()->GetPositionSeconds(), at);
    deck->GetTrackList()->SetSelection(0);
    deck->PlayTrack(0);
    EXPECT_TRUE(deck->IsCDPlaying());
    EXPECT_EQ(deck->GetCD()->GetCurrentTrack(), 1);
    EXPECT_LT(deck->GetCD()->GetPositionSeconds(), 3);

    // Back to the cue player: the CD stops and the lists swap.
    deck->ReturnToCuePlayer();
    EXPECT_FALSE(deck->IsCDMode());
    EXPECT_FALSE(deck->IsCDPlaying());
    EXPECT_TRUE(deck->GetDrives().empty());
}

TEST_F(CDDeck, NoDriveAndNoDiscSayWhyAndChangeNothing)
{
    auto* deck = MakeDeck<CPaneAudioDeck>(501700);
    unsetenv("CANTIVO_CD_IMAGES");
    GetPlaylistDeckServices().listCDDrives = [] { return std::vector<wxString>{}; };
    EXPECT_FALSE(deck->ChooseDrive());
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(MessageBoxTestMode::Shown().back().text, "There is NO CD-ROM Drive.");
    EXPECT_FALSE(deck->IsCDMode());
    // A drive that cannot be opened says so once, with the drive.
    MessageBoxTestMode::Clear();
    EXPECT_FALSE(deck->OpenDrive("NoSuchDisc"));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown().back().text.Contains("NoSuchDisc"));
    EXPECT_FALSE(deck->IsCDMode());
}

} // namespace
