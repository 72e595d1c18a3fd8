/*
 * Runs an audio deck that is either a cue list played through a hidden preview window or a CD
 * player with a track list; m_cdMode selects which, and ApplySourceMode swaps the windows. In cue
 * mode the engine hands a cue to PlayPlaylistEntry, the player window starts it, and an advance
 * event posted to the deck window leads to the next one. In CD mode a timer polls the drive and
 * keeps the track list in step. Each open deck is registered under its pane id, and the crossfade
 * pairs reach decks through that registry.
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

// ---------------------------------------------------------------- audio player

CAudioFireWnd::CAudioFireWnd(wxWindow* parent) : m_advanceTimer(this, kAdvanceTimerId)
{
    CreatePreviewWindow(wxRect(0, 0, 64, 48), parent);
    Hide();
    // Two advance triggers arrive as events: the end of a clip, which counts for advance type 4,
    // and the one-shot timer that PlayCue starts for type 1.
    Bind(EVT_MEDIA_CLIP_ENDED, &CAudioFireWnd::OnClipEndedEvent, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_advanceTimer.Stop();
        AdvanceDue();
    }, kAdvanceTimerId);
}

CAudioFireWnd::~CAudioFireWnd()
{
    m_advanceTimer.Stop();
}

// Turns PlayCue's result back into a layer: 1, a video cue, plays on layer 0, and any other value
// means the soundtrack layer 2.
CMotionManager* CAudioFireWnd::PlayingLayer(int layer)
{
    return GetLayer(layer == 1 ? 0 : 2);
}

int CAudioFireWnd::PlayCue(CMainItem* item, uint32_t flags, wxWindow* notify, int playMode, int deckId,
                           int deckVolume)
{
    m_notify = notify;
    // A timer left from the previous cue would advance the new one too early.
    m_advanceTimer.Stop();
    // The cast gives null for a missing item as well as for a cue that is not a media item; both
    // stop the player.
    auto* media = dynamic_cast<CMediaItem*>(item);
    if (!media) {
        StopPlayer();
        return 2;
    }
    m_advanceType = media->GetAdvanceType(playMode, kDeckFiringSource, deckId);
    // An advance time of zero or less becomes one millisecond, since wxTimer takes -1 as a request
    // for its previous interval.
    if (m_advanceType == 1)
        m_advanceTimer.StartOnce(std::max(1, static_cast<int>(media->GetAdvanceTime(playMode, deckId))));
    CMotionManager* soundtrack = GetLayerForDeck(2, deckId);
    CMotionManager* background = GetLayerForDeck(0, deckId);
    ShowItem(item, notify, flags | kPlayerFlags, 0, 0, 0, deckId);
    const bool video = media->GetCueType() == CueTypeVideo;
    // The sound of a video cue belongs to its background, so layer and data are switched together;
    // volume, mute and fade then come from the layer that is really heard.
    CMotionManager* layer = video ? background : soundtrack;
    CMediaData& data = video ? media->GetCurrentBackgroundData() : media->Soundtrack;
    // The player is a hidden preview, which loads media without playing them: the deck
    // plays them at its volume.
    if (layer && layer->GetHandle() && (layer->GetHandle()->IsAudioLoaded() || layer->GetHandle()->IsSourceLoaded(0))) {
        layer->m_deckId = deckId;
        // Volume and mute are set before Play, so the first sound already has the deck's level.
        layer->GetHandle()->SetVolume(0, SoundtrackVolume(data.SoundVolume, deckVolume), 0);
        layer->GetHandle()->SetMute(0, data.Mute != 0);
        layer->Play(data.NeedFadeIn ? data.FadeIn : 0);
        if (GetPlaylistDeckServices().nowPlaying)
            GetPlaylistDeckServices().nowPlaying(true, layer, data.GetSourceDisplayName());
    }
    // Type 5 does not wait for the clip: the advance is requested as soon as the cue has been
    // started.
    if (m_advanceType == 5)
        AdvanceDue();
    return video ? 1 : 2;
}

void CAudioFireWnd::StopPlayer()
{
    m_advanceTimer.Stop();
    // Only a layer that is playing is stopped and reported to the now-playing service. Both layers
    // are closed afterwards in either case, so nothing stays loaded.
    for (int index : {2, 0}) {
        CMotionManager* layer = GetLayer(index);
        if (layer && layer->GetHandle() && layer->IsPlaying()) {
            layer->Stop(0);
            if (GetPlaylistDeckServices().nowPlaying)
                GetPlaylistDeckServices().nowPlaying(false, layer, wxString());
        }
    }
    CloseSoundtrack(0);
    CloseLayer(0);
}

void CAudioFireWnd::OnClipEndedEvent(CClipEndedEvent& event)
{
    CMediaHandle* handle = event.GetHandle();
    // Clip-end events from handles other than those of this player's two layers must not advance
    // the deck.
    const bool ours = handle && (handle == GetLayer(2)->GetHandle() || handle == GetLayer(0)->GetHandle());
    if (ours && m_advanceType == 4)
        AdvanceDue();
}

void CAudioFireWnd::AdvanceDue()
{
    if (m_notify)
        PostAdvanceDue(m_notify, 0);
}

// ---------------------------------------------------------------- crossfade bar

CCrossfadeBar::CCrossfadeBar(CPaneAudioDeck& deck, wxWindow* parent) : wxPanel(parent, wxID_ANY), m_deck(deck)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, LoadResString(kStrThisDeck)), wxSizerFlags().Center());
    // The slider stays disabled until the deck has a partner: OnComboChosen or ApplyCrossfadeLevel
    // enables it, ResetCrossfade disables it again.
    m_slider = new wxSlider(this, 2, 0, 0, 100);
    m_slider->Disable();
    m_combo = new wxChoice(this, 1);
    sizer->Add(m_slider, wxSizerFlags(1).Center());
    sizer->Add(m_combo, wxSizerFlags().Center());
    SetSizer(sizer);
    m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnComboChosen(); });
    m_slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnSlider(); });
    Refill();
}

void CCrossfadeBar::Refill()
{
    int selected = 0;
    // m_comboDecks runs parallel to the combo's rows, so OnComboChosen can turn a row back into a
    // deck id. Id 0 is the row for no partner.
    m_comboDecks = CrossfadeComboDecks(CrossfadePairs(), m_deck.GetDeckId(), OpenAudioDeckIds(), selected);
    m_combo->Clear();
    for (int id : m_comboDecks) {
        if (id == 0) {
            m_combo->Append(LoadResString(kStrNone));
        } else {
            CPaneAudioDeck* other = FindAudioDeck(id);
            // A deck that is not found still gets a row, if a blank one; skipping it would shift
            // the later rows against m_comboDecks.
            m_combo->Append(other ? other->GetPaneTitle() : wxString());
        }
    }
    // SetSelection sends no choice event, so refilling does not choose a partner again.
    m_combo->SetSelection(selected);
    Refresh();
}

void CCrossfadeBar::OnComboChosen()
{
    const int row = m_combo->GetSelection();
    if (row < 0 || row >= static_cast<int>(m_comboDecks.size()))
        return;
    const int self = m_deck.GetDeckId();
    if (CrossfadePairs().ChoosePartner(self, m_comboDecks[static_cast<size_t>(row)], m_slider->GetValue()))
        m_slider->Enable();
    // A deck that keeps its pair shows its partner again, not the deck it was offered.
    if (CrossfadePairs().IsCrossfadePaired(self))
        Refill();
}

// The level goes to the crossfade pairs and not straight to this deck's play box, because a pair
// involves two decks. A deck receives its level through the applyLevel call.
void CCrossfadeBar::OnSlider()
{
    if (CrossfadePairs().IsCrossfadePaired(m_deck.GetDeckId()))
        CrossfadePairs().SetCrossfadeLevel(m_deck.GetDeckId(), m_slider->GetValue());
}

CPaneAudioDeck* FindAudioDeck(int paneId)
{
    const auto found = AudioDecks().find(paneId);
    return found == AudioDecks().end() ? nullptr : found->second;
}

std::vector<int> OpenAudioDeckIds()
{
    std::vector<int> ids;
    for (const auto& [id, deck] : AudioDecks())
        ids.push_back(id);
    return ids;
}

// Connects the crossfade pairs to the open decks. The calls carry deck ids and look the deck up
// each time, so a deck that has closed in the meantime is passed over instead of being reached
// through an old pointer.
void InstallCrossfadeCalls()
{
    CrossfadeDeckCalls& calls = CrossfadePairs().Calls();
    calls.applyLevel = [](int deckId, int level) {
        if (CPaneAudioDeck* deck = FindAudioDeck(deckId))
            deck->ApplyCrossfadeLevel(level);
    };
    calls.reset = [](int deckId) {
        if (CPaneAudioDeck* deck = FindAudioDeck(deckId))
            deck->ResetCrossfade();
    };
    calls.updateAllBars = [] {
        for (const auto& [id, deck] : AudioDecks())
            deck->CrossfadeBar().Refill();
    };
    SetAudioDeckVolumeLookup([](int deckId) {
        CPaneAudioDeck* deck = FindAudioDeck(deckId);
        CPlayBox* box = deck ? deck->GetPlayBox() : nullptr;
        // A result of -1 means there is no such deck or it has no play box; it cannot be mistaken
        // for a volume of 0.
        return box ? box->GetMasterPercent() : -1;
    });
}

// ---------------------------------------------------------------- audio deck

CPaneAudioDeck::CPaneAudioDeck(wxWindow* parent, int paneId)
    : CPlaylistDeck(parent, paneId, kDeckKindAudioPlaylist, paneId - kAudioDeckKind * 100, 417, 417, paneId,
                    AudioDeckRecentSection(paneId - kAudioDeckKind * 100), kAudioDeckRecentCapacity),
      m_deckIndex(paneId - kAudioDeckKind * 100), m_pollTimer(this, ID_CD_POLL_TIMER)
{
    // Registration comes before the bars are built: the crossfade bar's constructor fills its
    // combo from the registry.
    AudioDecks()[paneId] = this;
    m_newCD = new wxButton(m_sourceBar, MapCommandId(ID_NEW_CD), LoadResString(kStrNewCDTip), wxDefaultPosition,
                           wxDefaultSize, wxBU_EXACTFIT);
    m_newCD->SetToolTip(LoadResString(kStrNewCDTip));
    m_barSizer->Add(m_newCD, wxSizerFlags().Center());
    AddAdvancedBars(std::make_unique<CAudioAdvancedToolBars>(this));
    m_advanced->GetPlayModeButton()->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_cdMode); });
    m_crossfade = new CCrossfadeBar(*this, this);
    m_tracks = new wxListBox(this, 1854);
    GetSizer()->Insert(3, m_crossfade, wxSizerFlags().Expand());
    // The track list and the cue list share the deck's main area; ApplySourceMode shows one and
    // hides the other.
    GetSizer()->Add(m_tracks, wxSizerFlags(1).Expand());
    m_player = new CAudioFireWnd(this);

    if (IProfileValues* profile = Profile()) {
        SetPlayMode(profile->GetProfileInt(AudioDeckSection(m_deckIndex), "AudioDeckPlaymode", 0));
        const auto& keys = AudioDeckToolbarKeys();
        // A missing key reads as 1, so a new deck starts with its bars shown. Any stored value
        // other than 1 hides the bar.
        for (size_t i = 0; i < keys.size(); ++i)
            m_barFlags[i] = profile->GetProfileInt(AudioDeckToolbarSection(m_deckIndex), keys[i], 1) == 1;
    }

    CueDeckHooks hooks = MakeHooks();
    // This hook leads from the cue engine to the deck's own player: a fired cue arrives here as an
    // item, a stop as null.
    hooks.playPlaylistEntry = [this](uint32_t flags, CMainItem* item) { PlayPlaylistEntry(flags, item); };
    m_deck->SetHooks(hooks);
    // The end of a cue (the player's word) fires the next one; the play box then follows
    // the deck's media.
    m_deck->Bind(EVT_FIRE_ADVANCE_DUE, [this](wxThreadEvent& event) {
        // Skip lets the deck window's own handler fire the next cue. CallAfter delays the play box
        // until that handler is done, so the box is pointed at the new media and not at the ended
        // cue.
        event.Skip();
        CallAfter([this] { PointPlayBox(kSourceMediaSlots, nullptr); });
    });

    // "Delete Cue" of the list's menu deletes as the Delete key does, the player stopped
    // first where a live cue goes; bound after the deck window's own handling of the
    // command, so it is asked first.
    m_deck->Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteCues(); }, MapCommandId(ID_AUDIO_DELETE_CUE));
    List().Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { PlaySelectedCue(); });
    // In a read-only deck file these keys do nothing: Enter is kept from the list too,
    // which would take it as a double click and play.
    List().Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_DELETE) {
            if (!IsDeckLocked())
                DeleteCues();
            return;
        }
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            if (!IsDeckLocked())
                PlaySelectedCue();
            return;
        }
        event.Skip();
    });
    m_tracks->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { PlayTrack(m_tracks->GetSelection()); });
    m_newCD->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseDrive(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollCD(); }, ID_CD_POLL_TIMER);
    m_deck->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ScrollListDuringDrag(); }, ID_DRAG_SCROLL_TIMER);

    m_sourceBar->Show(m_barFlags[0]);
    // m_cdMode is still false here, so this sets up the cue player's view: track list and New CD
    // button hidden, cue list and Save shown.
    ApplySourceMode();
    m_files->InitializeDeck();
    LayoutDeck();
    // The other open decks refill their combos so that they can offer this deck as a partner.
    CrossfadePairs().UpdateAllCrossfadeBars();
}

CPaneAudioDeck::~CPaneAudioDeck()
{
    // The pair is dissolved while the deck can still be found by its id. The deck then leaves the
    // registry, so the bar update at the end no longer lists it.
    CrossfadePairs().RemoveCrossfadePair(GetDeckId());
    AudioDecks().erase(GetPaneId());
    m_pollTimer.Stop();
    WriteSettings();
    if (m_cd)
        m_cd->Close();
    if (m_player)
        m_player->StopPlayer();
    CrossfadePairs().UpdateAllCrossfadeBars();
}

void CPaneAudioDeck::WriteSettings()
{
    IProfileValues* profile = Profile();
    if (!profile)
        return;
    profile->WriteProfileInt(AudioDeckSection(m_deckIndex), "AudioDeckPlaymode", Engine().GetPlayMode());
    profile->WriteProfileInt(AudioDeckSection(m_deckIndex), "AudioDeckVolume", m_volume);
    // The source bar's flag is read from the window itself, which holds the current state; the
    // other five come from m_barFlags.
    m_barFlags[0] = m_sourceBar->IsShown();
    const auto& keys = AudioDeckToolbarKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        profile->WriteProfileInt(AudioDeckToolbarSection(m_deckIndex), keys[i], m_barFlags[i] ? 1 : 0);
}

void CPaneAudioDeck::SetDeckPane(CPaneKey* key, IDeckPane* pane)
{
    SetPaneKey(key, pane);
    SetProperty(std::make_unique<CAudioDeckProperty>());
    if (pane)
        pane->SetOptions(18, 110, 110);
    // GetCaption depends on the pane key, so a new key can change the title, and with it the name
    // the other decks' crossfade combos show.
    RefreshPaneTitle();
    CrossfadePairs().UpdateAllCrossfadeBars();
}

void CPaneAudioDeck::HandleDeckCommand(CDeckCommand* command)
{
    switch (command->code) {
    case DeckQueryClose:
        command->handled = !Files().SaveDeckIfModified();
        break;
    case DeckSettingsApplied:
        // Applying the preferences keeps the recent files; Clear History empties them
        // (ClearRecentFiles).
        break;
    case DeckOutputCleared:
        StopPlayer();
        break;
    default:
        break;
    }
}

void CPaneAudioDeck::ChoosePlayMode(const wxPoint& screen)
{
    if (!m_cdMode)
        CPlaylistDeck::ChoosePlayMode(screen);
}

void CPaneAudioDeck::ExecuteDeckMenuCommand(int command)
{
    if (command == kDeckMenuCrossfadeBar)
        ShowCrossfadeBar(m_menu.IsChecked(kDeckMenuCrossfadeBar));
    else
        CPlaylistDeck::ExecuteDeckMenuCommand(command);
}

void CPaneAudioDeck::ShowCrossfadeBar(bool show)
{
    m_crossfade->Show(show);
    LayoutDeck();
}

wxString CPaneAudioDeck::GetCaption() const
{
    // Without a pane key the number counts from 1: deck index 0 is shown as 1, though its profile
    // sections carry no number.
    return GetPaneKey() ? CClonableDeck::GetCaption()
                        : wxString::Format("%s %d", LoadResString(kStrAudio), m_deckIndex + 1);
}

wxString CPaneAudioDeck::GetPaneTitle() const
{
    const wxString text = SelectedSourceText();
    return text.empty() ? GetCaption() : GetCaption() + ": " + text;
}

wxString CPaneAudioDeck::LockedMarker() const
{
    return LoadResString(kStrLockedShort);
}

wxString CPaneAudioDeck::PrintTitle() const
{
    const wxString text = SelectedSourceText();
    return text.empty() ? LoadResString(kStrAudio) : text;
}

int CPaneAudioDeck::GetOwningAudioDeckVolume(int layerVolume)
{
    CPlayBox* box = GetPlayBox();
    if (!box)
        return 100;
    // The layer's volume is only shown in the play box; the result is the master percentage.
    // Without a play box 100 is returned.
    box->ShowLevel(layerVolume);
    return box->GetMasterPercent();
}

// Receives the engine's play and stop requests. A null item stops whatever the current mode plays;
// a cue goes to the player window with the deck's volume. m_playerLayer keeps PlayCue's result so
// that Stop can find the right layer later.
void CPaneAudioDeck::PlayPlaylistEntry(uint32_t flags, CMainItem* item)
{
    if (!item && m_cdMode) {
        if (m_cd)
            m_cd->Stop(true);
        m_cdPlaying = false;
        return;
    }
    CPlayBox* box = GetPlayBox();
    const int deckVolume = box ? box->GetMasterPercent() : 100;
    if (item) {
        m_playerLayer = m_player->PlayCue(item, flags, m_deck, Engine().GetPlayMode(), GetDeckId(), deckVolume);
    } else {
        m_player->StopPlayer();
        m_playerLayer = 2;
    }
    m_playedCue = item;
}

// Stops playback but, unlike StopPlayer, leaves a cue's media loaded.
void CPaneAudioDeck::Stop()
{
    if (m_cdMode) {
        if (m_cd)
            m_cd->Stop(m_rewindOnStop);
        m_cdPlaying = false;
        // m_rewindOnStop holds for one stop only: PlayTrack clears it just before calling Stop,
        // and the default of rewinding returns here.
        m_rewindOnStop = true;
        return;
    }
    CMotionManager* layer = m_player->PlayingLayer(m_playerLayer);
    if (layer && layer->GetHandle())
        layer->Stop(0);
    // The flag is cleared only when the layer has really stopped, so it keeps following the media.
    if (!layer || !layer->IsPlaying())
        m_cuePlaying = false;
}

// Ends playback completely. The cue player's media are closed and the pointer to the played cue is
// dropped; a CD is stopped and rewound whatever m_rewindOnStop says.
void CPaneAudioDeck::StopPlayer()
{
    if (m_cdMode) {
        if (m_cd)
            m_cd->Stop(true);
        m_cdPlaying = false;
        return;
    }
    m_player->StopPlayer();
    m_playerLayer = 2;
    m_playedCue = nullptr;
    m_cuePlaying = false;
}

void CPaneAudioDeck::PlaySelectedCue()
{
    if (m_cdMode)
        return;
    CCueEngine& engine = Engine();
    const int row = engine.GetSelectedRow();
    // What the deck plays that the main window lists under "Now Playing" stops first.
    const auto& entries = GetPlaylistDeckServices().nowPlayingEntries;
    std::vector<CCueDeckMediaEntries::Listed> listed;
    // The service is optional and fills the list itself. Entries of other decks are left playing.
    if (entries && entries(listed))
        for (const CCueDeckMediaEntries::Listed& entry : listed)
            if (entry.deckId == GetDeckId() && entry.layer)
                static_cast<CMotionManager*>(entry.layer)->Stop(0);
    if (engine.Rows().GetCount() == 0 || row < 0 || engine.Rows().HasPlaceholder())
        return;
    if (m_cuePlaying)
        Stop();
    engine.FireSelectedCue(0, GetDeckId(), false);
    // Set after firing, because the Stop above may have cleared it. The play box is pointed last,
    // when the new cue has been fired.
    m_cuePlaying = true;
    PointPlayBox(kSourceMediaSlots, nullptr);
}

// Deletes the selected cues and keeps the music going when the live cue is not among them. With
// row 2 live, deleting rows 0 and 1 does not interrupt it, while a selection that includes row 2
// stops the player first. With no live row the player is stopped too.
void CPaneAudioDeck::DeleteCues()
{
    CCueEngine& engine = Engine();
    if (engine.Rows().HasPlaceholder())
        return;
    bool keepPlaying = engine.FindCurrentRow() >= 0;
    for (int row = 0; keepPlaying && row < engine.Rows().GetCount(); ++row) {
        const CMainItem* item = engine.Rows().GetItem(row);
        if (engine.Rows().IsSelected(row) && engine.Rows().IsCurrent(row) && item && item->IsMediaItem())
            keepPlaying = false;
    }
    if (!keepPlaying)
        StopPlayer();
    // Deletion comes after the stop, so neither the player nor m_playedCue is still using a live
    // cue that is about to go.
    engine.DeleteSelectedCues();
}

void CPaneAudioDeck::ApplyCrossfadeLevel(int level)
{
    // Setting the value from code sends no slider event, so the level does not travel back through
    // OnSlider.
    m_crossfade->GetSlider()->SetValue(level);
    m_crossfade->GetSlider()->Enable();
    if (CPlayBox* box = GetPlayBox())
        box->SetMasterAttenuation(level);
}

void CPaneAudioDeck::ResetCrossfade()
{
    m_crossfade->GetSlider()->SetValue(0);
    m_crossfade->GetSlider()->Disable();
    if (CPlayBox* box = GetPlayBox())
        box->SetMasterAttenuation(0);
    // The pair is gone by this point in the deck's controls, so the combo is filled again to show
    // its current choice.
    m_crossfade->Refill();
}

void CPaneAudioDeck::ShowSourceBar(bool show)
{
    m_sourceBar->Show(show);
    m_barFlags[0] = show;
    LayoutDeck();
}

void CPaneAudioDeck::ScrollListDuringDrag()
{
    CCueEngine& engine = Engine();
    // The drag left the list or ended (the list's own drag may be over its dragged rows).
    if (engine.GetInsertMark() == kNoInsertMark && !engine.IsInternalDrag())
        return;
    CCueListCtrl& list = List();
    wxRect item;
    // The first row's rectangle supplies the size of one scroll step; an empty list has nothing to
    // scroll.
    if (list.GetItemCount() == 0 || !list.GetItemRect(0, item))
        return;
    const wxPoint at = list.ScreenToClient(wxGetMousePosition());
    const wxSize client = list.GetClientSize();
    // The band is converted to the list's own pixels so that it stays equally wide to the eye on a
    // dense display.
    const DragScrollStep step = DragScrollDirection(at.x, at.y, client.x, client.y, list.FromDIP(kDragScrollBand));
    if (step.dx == 0 && step.dy == 0)
        return;
    int unitX = 0;
    int unitY = 0;
    list.GetScrollPixelsPerUnit(&unitX, &unitY);
    int x = 0;
    int y = 0;
    list.GetViewStart(&x, &y);
    // The step is one row expressed in scroll units: a row of 20 pixels and a unit of 5 give 4. A
    // row smaller than a unit still moves by one, and a unit of 0 means the list does not scroll
    // along that axis.
    const int rowsX = unitX > 0 ? std::max(1, item.width / unitX) : 0;
    const int rowsY = unitY > 0 ? std::max(1, item.height / unitY) : 0;
    // The limit at 0 matters beyond the top edge: Scroll takes -1 as "leave this axis alone".
    list.Scroll(std::max(0, x + step.dx * rowsX), std::max(0, y + step.dy * rowsY));
    int nowX = 0;
    int nowY = 0;
    list.GetViewStart(&nowX, &nowY);
    // At the end of the list the drag's next move starts the timer again.
    if (nowX == x && nowY == y)
        return;
    int flags = 0;
    // The rows have moved under a pointer that may be standing still, so no mouse event would
    // update the drag. The same point is tested again to find the row now below it.
    engine.FollowScrolledDrag(static_cast<int>(list.HitTest(at, flags)));
    m_deck->StartDragScrollTimer();
}

// Answers the workspaces' query and apply codes. Applying 211111 hides the source bar at once and
// returns 1; the other flags are kept for the next query and for WriteSettings. An unknown code
// returns 0 and changes nothing.
long CPaneAudioDeck::OnToolbarFlags(int code, long value)
{
    if (code == kAudioBarFlagsQuery) {
        m_barFlags[0] = m_sourceBar->IsShown();
        return EncodeBarFlags(m_barFlags);
    }
    if (code == kAudioBarFlagsApply) {
        m_barFlags = DecodeBarFlags(value);
        ShowSourceBar(m_barFlags[0]);
        return 1;
    }
    return 0;
}

void CPaneAudioDeck::ShowFileMenu()
{
    wxMenu menu;
    const bool cd = m_cdMode;
    AudioDeckMenuState state;
    state.cdMode = cd;
    state.modified = !cd && IsDeckModified();
    state.locked = IsDeckLocked();
    state.listEmpty = ListIsEmptyOrPlaceholder(Engine());
    state.hasTracks = m_tracks->GetCount() > 0;
    const auto add = [&](int command) { AddItem(menu, command, IsAudioDeckMenuItemEnabled(command, state)); };
    add(ID_CD_PLAYER);
    add(ID_CUE_PLAYER);
    menu.AppendSeparator();
    add(ID_AUDIO_NEW);
    add(ID_AUDIO_OPEN);
    add(ID_AUDIO_SAVE);
    add(ID_AUDIO_SAVE_AS);
    add(ID_AUDIO_PRINT);
    menu.AppendSeparator();
    add(ID_AUDIO_INSERT_SOUND);
    add(ID_AUDIO_CHECK_MEDIA);
    add(ID_AUDIO_PROPERTIES);
    menu.AppendSeparator();
    AddItem(menu, ID_HELP);
    AddItem(menu, ID_CLOSE);
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // A dismissed menu gives wxID_NONE, which is turned into 0 so that no case matches. Other ids
    // are mapped back to the command numbers used here.
    switch (chosen == wxID_NONE ? 0 : UnmapCommandId(chosen)) {
    case ID_CD_PLAYER: ChooseDrive(); break;
    case ID_CUE_PLAYER: ReturnToCuePlayer(); break;
    case ID_AUDIO_NEW: NewScript(); break;
    case ID_AUDIO_OPEN: OpenScript(); break;
    case ID_AUDIO_SAVE: SaveScript(false); break;
    case ID_AUDIO_SAVE_AS: SaveScript(true); break;
    case ID_AUDIO_PRINT:
        if (cd) {
            if (GetPlaylistDeckServices().printList) {
                // The track rows as a one-column list.
                wxListCtrl tracks(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
                // Hidden at once, because the list serves only as input for the print service. It
                // is destroyed at the end of this block, so the service has to be done with it
                // when it returns.
                tracks.Hide();
                tracks.InsertColumn(0, LoadResString(kStrAudio));
                for (unsigned i = 0; i < m_tracks->GetCount(); ++i)
                    tracks.InsertItem(static_cast<long>(i), m_tracks->GetString(i));
                GetPlaylistDeckServices().printList(this, tracks, PrintTitle());
            }
        } else {
            PrintScript();
        }
        break;
    case ID_AUDIO_INSERT_SOUND: Engine().InsertFileCues(kCueTypeSoundFile, 0, 0); break;
    case ID_AUDIO_CHECK_MEDIA: Files().CheckMissingMedia(); break;
    case ID_AUDIO_PROPERTIES: ScriptProperties(); break;
    case ID_HELP:
        if (GetPlaylistDeckServices().help)
            GetPlaylistDeckServices().help(kAudioDeckHelp);
        break;
    case ID_CLOSE:
        if (GetPlaylistDeckServices().closePane)
            GetPlaylistDeckServices().closePane(GetPaneId());
        break;
    default: break;
    }
}

// ---- CD player

void CPaneAudioDeck::ApplySourceMode()
{
    if (m_cdMode) {
        // The cue player's volume is set aside on the way into CD mode; ReturnToCuePlayer puts it
        // back.
        m_fileVolume = m_volume;
        m_tracks->Show();
        m_deck->Hide();
        m_save->Hide();
        m_newCD->Show();
    } else {
        m_deck->Show();
        m_tracks->Hide();
        m_save->Show();
        m_newCD->Hide();
    }
    RefreshSourceCombo();
    LayoutDeck();
}

void CPaneAudioDeck::RefreshSourceCombo()
{
    if (!m_cdMode) {
        CPlaylistDeck::RefreshSourceCombo();
        return;
    }
    m_source->Clear();
    for (const wxString& drive : m_drives)
        m_source->Append(FormatCDDriveEntry(drive));
    if (!m_drives.empty()) {
        // OpenDrive appends a new drive at the end, so the last row is the one just opened. Rows
        // and m_drives share their order, which OnSourceChosen relies on.
        m_source->SetSelection(static_cast<int>(m_drives.size()) - 1);
        m_source->SetToolTip(FormatCDDriveEntry(m_drives.back()));
    }
    RefreshPaneTitle();
}

bool CPaneAudioDeck::DeviceReady()
{
    return m_cd && m_cd->IsReady() && m_cd->IsMediaPresent();
}

void CPaneAudioDeck::ReportCDFailure(const wxString& drive, uint32_t error)
{
    wxString text = LoadResString(kStrCDFailed);
    text.Replace("%1", drive);
    text.Replace("%2", wxString::Format("%u", error));
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
}

bool CPaneAudioDeck::ChooseDrive()
{
    const PlaylistDeckServices& services = GetPlaylistDeckServices();
    const std::vector<wxString> drives = services.listCDDrives ? services.listCDDrives() : std::vector<wxString>();
    if (drives.empty()) {
        ShowMessageBox(LoadResString(kStrNoCDDrive), MB_OK | MB_ICONERROR);
        return false;
    }
    const wxString drive = services.chooseCDDrive ? services.chooseCDDrive(this, drives) : drives.front();
    // An empty name means no drive was chosen, and the deck stays as it is. Without a chooser
    // service the first drive is taken.
    if (drive.empty())
        return false;
    return OpenDrive(drive);
}

bool CPaneAudioDeck::OpenDrive(const wxString& drive)
{
    const PlaylistDeckServices& services = GetPlaylistDeckServices();
    if (!m_cd) {
        m_cdDevice = services.makeCDDevice ? services.makeCDDevice() : nullptr;
        if (!m_cdDevice) {
            ShowMessageBox(LoadResString(kStrNoCDDrive), MB_OK | MB_ICONERROR);
            return false;
        }
        // The objects build on each other by reference: the track player uses m_cd, and m_cd uses
        // the device. They are created once and reused for later drives.
        m_cd = std::make_unique<CCDAudio>(*m_cdDevice);
        m_cdPlayer = std::make_unique<CCDAudioTrackPlayer>(*m_cd);
    }
    const auto listed = std::find(m_drives.begin(), m_drives.end(), drive);
    // A drive of the list is chosen again as the source combo chooses it.
    if (m_cdMode && listed != m_drives.end()) {
        OnSourceChosen(static_cast<int>(listed - m_drives.begin()));
        return true;
    }
    // The disc is checked before anything changes.
    if (m_cdMode)
        Stop();
    const uint32_t opened = m_cd->Open(drive);
    // Open returns 0 on success and otherwise the error number shown in the message.
    if (opened) {
        ReportCDFailure(drive, opened);
        return false;
    }
    if (!DeviceReady()) {
        ShowMessageBox(LoadResString(kStrInsertCD), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!m_cdMode) {
        // The cue player's media stop before the CD takes over.
        StopPlayer();
        m_pollTimer.Start(kCDPollMs);
    }
    // The drive joins the list before ApplySourceMode, which fills the source combo from it and
    // selects the last entry.
    m_drives.push_back(drive);
    m_cdMode = true;
    ApplySourceMode();
    FillTrackList();
    PointPlayBox(kSourceAudioCD, m_cdPlayer.get());
    return true;
}

void CPaneAudioDeck::OnSourceChosen(int index)
{
    if (!m_cdMode) {
        CPlaylistDeck::OnSourceChosen(index);
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_drives.size()))
        return;
    Stop();
    const wxString drive = m_drives[static_cast<size_t>(index)];
    const uint32_t opened = m_cd->Open(drive);
    // A failed open is reported, but the method carries on: FillTrackList asks DeviceReady whether
    // the drive can stay in the list.
    if (opened)
        ReportCDFailure(drive, opened);
    m_source->SetSelection(index);
    m_source->SetToolTip(FormatCDDriveEntry(drive));
    RefreshPaneTitle();
    FillTrackList();
}

void CPaneAudioDeck::FillTrackList()
{
    if (!DeviceReady()) {
        DiscGone();
        return;
    }
    m_tracks->Clear();
    const int count = m_cd->GetTrackCount();
    // Tracks count from 1 and rows from 0, so track 3 stands in row 2.
    for (int track = 1; track <= count; ++track)
        m_tracks->Append(FormatCDTrackRow(track, m_cd->GetTrackLengthSeconds(track)));
    const int current = m_cd->GetCurrentTrack();
    if (current >= 1 && current <= count) {
        m_tracks->SetSelection(current - 1);
        m_highlighted = current - 1;
    }
}

// Plays the track of a list row. A CD that is already playing is stopped without rewinding, so
// that double-clicking the highlighted row goes on from where the drive stands.
void CPaneAudioDeck::PlayTrack(int row)
{
    if (row < 0 || !m_cdMode)
        return;
    if (m_cdPlaying) {
        m_rewindOnStop = false;
        Stop();
    }
    if (!DeviceReady()) {
        DiscGone();
        return;
    }
    // Only a row other than the highlighted one needs a seek; row 4 seeks to track 5.
    if (row != m_highlighted) {
        m_cd->SeekToTrack(row + 1);
        m_highlighted = row;
    }
    const uint32_t played = m_cd->Play();
    // The flag follows what the drive did.
    m_cdPlaying = played == 0 && m_cd->IsPlaying();
    if (played)
        ReportCDFailure(m_drives.empty() ? wxString() : m_drives[static_cast<size_t>(std::max(0, m_source->GetSelection()))],
                        played);
    PointPlayBox(kSourceAudioCD, m_cdPlayer.get());
}

// Follows the drive while it plays on by itself. When it passes from track 3 to track 4, row 3
// becomes selected and the play box is pointed at the CD again.
void CPaneAudioDeck::PollCD()
{
    if (!m_cdMode)
        return;
    if (!DeviceReady()) {
        DiscGone();
        return;
    }
    const int track = m_cd->GetCurrentTrack();
    if (track != m_currentTrack) {
        m_currentTrack = track;
        if (m_cd->IsPlaying())
            PointPlayBox(kSourceAudioCD, m_cdPlayer.get());
    }
    // The bounds keep out a drive that reports no track, or one beyond the rows listed.
    if (track >= 1 && m_highlighted != track - 1 && track - 1 < static_cast<int>(m_tracks->GetCount())) {
        m_tracks->SetSelection(track - 1);
        m_highlighted = track - 1;
    }
    // A disc that stopped by itself is no longer played by the deck.
    if (m_cdPlaying && !m_cd->IsPlaying() && !m_cd->IsPaused())
        m_cdPlaying = false;
}

// Drops the drive whose disc is missing. With two drives and the second selected, the second is
// erased and the first opens; with only one left the deck goes back to its cues. The call to
// OnSourceChosen can lead here again, but each round removes a drive, so the chain ends.
void CPaneAudioDeck::DiscGone()
{
    if (!m_cdMode)
        return;
    if (m_drives.size() > 1) {
        const int selected = std::max(0, m_source->GetSelection());
        m_drives.erase(m_drives.begin() + std::min<int>(selected, static_cast<int>(m_drives.size()) - 1));
        m_cdPlaying = false;
        // The first remaining drive opens, as choosing it does.
        RefreshSourceCombo();
        OnSourceChosen(0);
        return;
    }
    ReturnToCuePlayer();
}

void CPaneAudioDeck::ReturnToCuePlayer()
{
    // Stop looks at m_cdMode to decide what to stop, so it must come before the flag is cleared.
    if (m_cdMode)
        Stop();
    if (m_cd)
        m_cd->Close();
    m_cdMode = false;
    m_cdPlaying = false;
    m_drives.clear();
    m_tracks->Clear();
    m_pollTimer.Stop();
    // The play box is turned away from the CD's track player once the drive is closed and polling
    // has ended.
    PointPlayBox(kSourceMediaSlots, nullptr);
    ApplySourceMode();
    // A saved volume of 0 comes back as 100; any other value is restored as it was.
    m_volume = m_fileVolume == 0 ? 100 : m_fileVolume;
}
