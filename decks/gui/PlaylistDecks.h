// The playlist decks of the main window: the cue deck (pane 5016), which fires its own
// list of cues onto the live output, and the audio decks (panes 501700-501708), which
// play their playlists, or the tracks of an audio CD, on a hidden player of their own.
// Both show a play box at the top, a source bar (File menu, the source combo, Save
// Script) and the cue list of the deck's cue engine; the deck file is the engine's own
// script file, its recent files kept in the profile.
#pragma once

#include "decks/CDAudio.h"
#include "decks/Crossfade.h"
#include "decks/CueDeckMedia.h"
#include "decks/DeckManager.h"
#include "decks/DeckMenus.h"
#include "decks/PlaylistDecks.h"
#include "decks/gui/DeckToolBars.h"
#include "firing/FireNotify.h"
#include "dialogs/firing/CueEngineWnd.h"
#include "frame/DeckFiles.h"
#include "frame/gui/PlayBox.h"
#include "media/MediaHandle.h"
#include "output/gui/PreviewWnd.h"

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

class CCueCommand;
class CCueEngine;
class CCueEngineWnd;
class CCueListCtrl;
class CMotionManager;
class IProfileValues;
class wxBitmapButton;
class wxButton;
class wxChoice;
class wxListBox;
class wxSlider;
class wxStaticText;
class wxToggleButton;
class wxListCtrl;
struct CPreviewSourceKey;

// What the playlist decks ask of the application; empty entries do nothing.
struct PlaylistDeckServices {
    std::function<IProfileValues*()> profile;
    std::function<void(int context)> help;
    // The main window closes a pane (the cue deck) or the deck manager a deck.
    std::function<void(int paneId)> closePane;
    // The live output shows only the cue's background (the preview link), and gives it up.
    std::function<void(CMainItem* item, int sourceId)> showItemBackground;
    std::function<bool(int sourceId)> releaseBackground;
    std::function<void(const CPreviewSourceKey& key)> refreshPreviews;
    // A layer of an audio deck's player enters or leaves the "Now Playing" list.
    std::function<void(bool add, CMotionManager* layer, const wxString& title)> nowPlaying;
    // The file side's hooks (questions, checks, the open prompt) of a deck.
    std::function<void(CDeckFiles& files, wxWindow* deck)> installFileHooks;
    // The cue deck's list is printed (the title, the list).
    std::function<void(wxWindow* parent, wxListCtrl& list, const wxString& title)> printList;
    // The CD drives ("sr0") and a device over the system's CD layer.
    std::function<std::vector<wxString>()> listCDDrives;
    std::function<std::unique_ptr<ICDCommandDevice>()> makeCDDevice;
    // Chooses a drive from the list; empty when cancelled.
    std::function<wxString(wxWindow* parent, const std::vector<wxString>& drives)> chooseCDDrive;
    // Sets the docking pane's caption.
    std::function<void(int paneId, const wxString& title)> setPaneTitle;
    // The script view runs an insert edit of cues from a deck (Copy and Move to Script),
    // and its Locked flag.
    std::function<void(std::unique_ptr<CCueCommand> command)> executeScriptCommand;
    std::function<bool()> isScriptLocked;
    // The main window's "Now Playing" entries in order, each with its layer's deck;
    // false when the main window has no play bar.
    std::function<bool(std::vector<CCueDeckMediaEntries::Listed>& entries)> nowPlayingEntries;
    // Whose cues the output's previews follow (2000 the script, 2004 the cue deck).
    std::function<int()> previewOrigin;
    // The cue properties box follows a deck's changed cue.
    std::function<void(wxWindow* deck, CMainItem* cue)> followCue;
    // The cue properties box: a deck opens its cues in it with itself as the window that
    // takes the edited copy back; the box's opened cue is compared, never reached through.
    std::function<bool()> hasCueBox;
    std::function<const CMainItem*()> cueInBox;
    std::function<void(wxWindow* deck, const CMainItem* cue)> closeCueBox;
    std::function<bool()> promptApplyCueBox;
    std::function<void(wxWindow* deck, CMainItem* cue, int slide)> showCueBox;
    std::function<bool()> autoOpenCueProperties;
    // What the insert commands need besides a deck that takes edits.
    DeckInsertAvailability insertAvailability;
};
PlaylistDeckServices& GetPlaylistDeckServices();

// The cue deck's bars tell the deck: the position slider moved (7524), the volume slider
// moved (7525; int: the slider's notice) and a media entry was chosen (7528; int: entry).
wxDECLARE_EVENT(EVT_CUEDECK_POSITION_MOVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_CUEDECK_VOLUME_MOVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_CUEDECK_MEDIA_CHOSEN, wxCommandEvent);

// The recent deck files, most recent first; the source combo shows their names.
class CRecentDeckFiles : public IDeckRecentCombo {
public:
    explicit CRecentDeckFiles(int capacity) : m_capacity(capacity) {}
    void AddToRecent(const wxString& path) override;
    void ShowPath(const wxString& path) override;
    std::vector<wxString> RecentPaths() const override { return m_paths; }
    void RemoveFromRecent(const wxString& path) override;
    wxString GetSelectedPath() const override { return m_selected; }
    bool HasSelection() const override { return !m_selected.empty(); }
    void ClearSelection() override { m_selected.clear(); }
    void Clear();
    // Told after every change.
    std::function<void()> changed;
    // "File%d" (1, 2, ...) of the section; written only for files that exist.
    void Read(IProfileValues& profile, const wxString& section);
    void Write(IProfileValues& profile, const wxString& section) const;

private:
    int m_capacity;
    std::vector<wxString> m_paths;
    wxString m_selected;
};

// The audio deck's advanced tool bar: the play-mode button.
class CAudioAdvancedToolBars : public CBaseAdvancedToolBars {
public:
    explicit CAudioAdvancedToolBars(wxWindow* deck);
};

// The cue deck's: the play-mode button, "Normal" (the preview link off; it blinks while
// the output keeps the deck's background) and "BG" (the link on).
class CCueAdvancedToolBars : public CBaseAdvancedToolBars {
public:
    explicit CCueAdvancedToolBars(wxWindow* deck);
    wxToggleButton* GetNormalButton() const { return m_normalButton; }
    wxToggleButton* GetBackgroundButton() const { return m_backgroundButton; }
};

// The common part of the two decks.
class CPlaylistDeck : public wxPanel, public CPlayBoxHost {
public:
    // Commands of the source bar and the File menu.
    enum : int {
        ID_FILE_MENU = 6660,
        ID_SOURCE_COMBO = 6670,
        ID_SAVE_SCRIPT_BUTTON = 6675,
        ID_NEW_CD = 6800,
        ID_PREVIEW_LINK = 21,
    };

    CPlaylistDeck(wxWindow* parent, int paneId, int deckKind, int deckIndex, int menuNoSelection, int menuSelection,
                  int sourceId, const wxString& recentSection, int capacity);
    ~CPlaylistDeck() override;

    CCueEngine& Engine();
    CCueEngineWnd& EngineWindow() { return *m_deck; }
    CCueListCtrl& List();
    CDeckFiles& Files() { return *m_files; }
    CRecentDeckFiles& Recent() { return m_recent; }
    wxChoice* GetSourceCombo() const { return m_source; }
    wxButton* GetSaveButton() const { return m_save; }
    int GetPaneId() const { return m_paneId; }
    int GetDeckSourceId() const { return m_sourceId; }
    bool IsDeckModified();
    bool IsDeckLocked();

    // The file commands as the File menu runs them.
    void NewScript();
    void OpenScript();
    void SaveScript(bool saveAs);
    void PrintScript();
    void ScriptProperties();
    // The most recent file opens, or a new deck file starts (message 1127).
    virtual void StartDeckFile();
    void ClearRecentFiles();
    // The source combo lists the recent files with the loaded one chosen.
    virtual void RefreshSourceCombo();
    // The docking pane's caption.
    virtual wxString GetPaneTitle() const = 0;
    void RefreshPaneTitle();
    // The pane's play box follows the deck's media (or its CD player).
    void PointPlayBox(int kind, ICDTrackPlayer* player);

    // The deck menu (the pane caption's menu button or a right click on the caption).
    void ShowDeckMenu(const wxPoint& screen);
    virtual void ExecuteDeckMenuCommand(int command);
    CDeckMenuState& DeckMenu() { return m_menu; }
    void ShowAdvancedToolBar(bool show);
    CBaseAdvancedToolBars* GetAdvancedBars() const { return m_advanced.get(); }
    // The play-mode button: the "Audio playback" menu at a screen point; the choice
    // becomes the engine's play mode.
    virtual void ChoosePlayMode(const wxPoint& screen);
    // The engine's play mode, marked on the play-mode button.
    void SetPlayMode(int mode);

protected:
    virtual int DeckMenuId() const = 0;
    // The advanced bar goes under the source bar.
    void AddAdvancedBars(std::unique_ptr<CBaseAdvancedToolBars> bars);
    // The File menu (the deck's own items); the chosen command runs.
    virtual void ShowFileMenu() = 0;
    virtual void OnSourceChosen(int index);
    // The deck's player stops (the file changed).
    virtual void StopPlayer() {}
    virtual wxString PrintTitle() const = 0;
    // Put after the loaded file's name in the source combo while the file is read-only.
    virtual wxString LockedMarker() const;
    // The engine window's hooks every deck shares: the deck file's lock and modified flag,
    // the previews.
    CueDeckHooks MakeHooks();
    void LayoutDeck();
    wxString SelectedSourceText() const;

    wxWindow* m_sourceBar = nullptr;
    wxSizer* m_barSizer = nullptr;
    wxChoice* m_source = nullptr;
    wxButton* m_fileMenu = nullptr;
    wxButton* m_save = nullptr;
    CCueEngineWnd* m_deck = nullptr;
    std::unique_ptr<CCueEngineListDocument> m_listDocument;
    CRecentDeckFiles m_recent;
    std::unique_ptr<CDeckFiles> m_files;
    std::unique_ptr<CBaseAdvancedToolBars> m_advanced;
    CDeckMenuState m_menu;
    wxString m_recentSection;
    int m_paneId;
    int m_sourceId;
};

// The cue deck.
class CPaneCueDeck : public CPlaylistDeck, public CPreviewSourceDeck, public IFireNotifyHandler {
public:
    static constexpr int kPaneId = 5016;
    static constexpr int kBlinkTimerId = 62012;
    static constexpr int kBlinkMs = 400;
    static constexpr int kMediaTimerId = 62013;
    static constexpr int kMediaTimerMs = 250;

    CPaneCueDeck(wxWindow* parent, int paneId);
    ~CPaneCueDeck() override;

    // CPreviewSourceDeck
    int GetSourceId() const override { return kPaneId; }
    CMainItem* GetCurrentItem() override;
    CMainItem* GetNextItem() override;
    // IFireNotifyHandler: every fire stops the link button's blinking; a fire from this
    // deck points the play box at the deck's media.
    void OnItemFired(int sourceId, int32_t uniqueNumber, int32_t page) override;

    // Plays the selected cue (double click, Enter, "Play").
    void PlaySelectedCue();
    // "Play" is offered: a selected cue that can fire and is no script control; with the
    // link on, only a picture, video or animation cue.
    bool CanPlaySelectedCue();
    // "Open Script...": asks to save unsaved changes, then for the file; cancelling the
    // file's choice leaves the deck's modified state as it was.
    void OpenScriptAsking();
    void SetPreviewLink(bool allowed);
    void ReleasePreviewLink();
    void StopPreviewTimer();
    bool IsLinkOn() const { return m_linkOn; }
    bool IsLinkBlinking() const { return m_blinking; }
    void SetLinkOn(bool on);
    // The blinking "Normal" button and the "BG" button of the advanced bar.
    wxToggleButton* GetLinkButton() const { return m_link; }
    wxToggleButton* GetBackgroundButton() const { return m_background; }
    // Thumbnails of cues drawn from the text settings are drawn again.
    void RefreshAfterTextSettings(bool onlyWithoutMedia);
    // Bible cues whose background is their song's accompaniment take its media type again.
    void RefreshBibleCues();
    // "Rewind" and "Forward" of the chosen media: 10 seconds back or on.
    void SeekMedia(int deltaMs);

    // ---- media bars
    // The entries become the layers of "Now Playing" that this deck's cues play.
    void RefreshMediaCombo();
    // An entry is chosen and its layer is still listed and playing for this deck (or the
    // previews follow the script).
    bool IsMediaControllable();
    // The Media Bar's commands (Rewind, Play, Pause, Stop, Forward, fade, Mute).
    void RunMediaCommand(int command);
    // The idle update of the bars: position, times, volume, the buttons shown.
    void UpdateMediaBars();
    CCueDeckMediaEntries& MediaEntries() { return m_media; }
    int GetFadeTime() const { return m_fadeTime; }
    wxChoice* GetMediaCombo() const { return m_mediaCombo; }
    wxSlider* GetPositionSlider() const { return m_position; }
    wxSlider* GetVolumeSlider() const { return m_volume; }
    wxStaticText* GetElapsedText() const { return m_elapsed; }
    wxWindow* GetMediaBar() const { return m_mediaBar; }
    // The accelerators of the deck; true when the key ran a command.
    bool OnAcceleratorKey(wxKeyEvent& event);
    // Message 1325 with codes 110 and 111.
    long OnToolbarFlags(int code, long value);

    wxString GetPaneTitle() const override;

protected:
    void ShowFileMenu() override;
    wxString PrintTitle() const override;
    int DeckMenuId() const override { return kCueDeckMenu; }

private:
    void OnBlinkTimer(wxTimerEvent& event);
    // A renamed cue: a lyric cue's song record follows it, any other cue is stamped as
    // modified; the cue properties box follows the cue.
    void OnCueRenamed(int32_t uniqueNumber);
    void ShowLinkState();
    void BuildMediaBars();
    void OnPositionMoved(wxCommandEvent& event);
    void OnVolumeMoved(wxCommandEvent& event);
    void OnMediaChosen(wxCommandEvent& event);
    void EmptyMediaCombo();
    CMotionManager* SelectedLayer();
    std::vector<wxWindow*> Bars() const;

    wxToggleButton* m_link = nullptr;
    wxToggleButton* m_background = nullptr;
    wxWindow* m_mediaBar = nullptr;
    wxWindow* m_sliderBar = nullptr;
    wxWindow* m_volumeBar = nullptr;
    wxChoice* m_mediaCombo = nullptr;
    wxButton* m_play = nullptr;
    wxButton* m_pause = nullptr;
    wxButton* m_muteOn = nullptr;
    wxButton* m_muteOff = nullptr;
    wxToggleButton* m_fade = nullptr;
    wxSlider* m_position = nullptr;
    wxSlider* m_volume = nullptr;
    wxStaticText* m_elapsed = nullptr;
    wxStaticText* m_remaining = nullptr;
    CCueDeckMediaEntries m_media;
    int m_fadeTime = kCueDeckFadeMs;
    // The level last given to a layer, so the idle update sets it only when it changes.
    void* m_levelLayer = nullptr;
    int m_level = 1;
    wxTimer m_blinkTimer;
    wxTimer m_mediaTimer;
    bool m_linkAllowed = true;
    bool m_linkOn = false;
    bool m_blinking = false;
    DeckBarFlags m_barFlags{true, false, true, true, true, false};
};

// The hidden player of an audio deck: it plays the deck's cue and tells the deck when
// the cue's advance is due (its time, the end of its medium, or at once).
class CAudioFireWnd : public CPreviewWnd {
public:
    static constexpr int kAdvanceTimerId = 1;
    explicit CAudioFireWnd(wxWindow* parent);
    ~CAudioFireWnd() override;

    // Shows and plays the cue for the deck (null clears the player); the layer that
    // plays: 1 the background (a video cue), else 2 the soundtrack.
    int PlayCue(CMainItem* item, uint32_t flags, wxWindow* notify, int playMode, int deckId, int deckVolume);
    void StopPlayer();
    int GetAdvanceType() const { return m_advanceType; }
    // The layer of the deck's sound, 2 the soundtrack or 1 the background.
    CMotionManager* PlayingLayer(int layer);

private:
    void OnClipEndedEvent(CClipEndedEvent& event);
    void AdvanceDue();

    wxWindow* m_notify = nullptr;
    wxTimer m_advanceTimer;
};

class CPaneAudioDeck;

// The crossfade bar of an audio deck: "This Deck", the slider and the partner combo.
class CCrossfadeBar : public wxPanel {
public:
    explicit CCrossfadeBar(CPaneAudioDeck& deck, wxWindow* parent);
    void Refill();
    wxSlider* GetSlider() const { return m_slider; }
    wxChoice* GetCombo() const { return m_combo; }

private:
    void OnComboChosen();
    void OnSlider();

    CPaneAudioDeck& m_deck;
    wxSlider* m_slider = nullptr;
    wxChoice* m_combo = nullptr;
    std::vector<int> m_comboDecks;
};

class CPaneAudioDeck : public CPlaylistDeck, public CClonableDeck {
public:
    CPaneAudioDeck(wxWindow* parent, int paneId);
    ~CPaneAudioDeck() override;

    // CClonableDeck
    void SetDeckPane(CPaneKey* key, IDeckPane* pane) override;
    void HandleDeckCommand(CDeckCommand* command) override;
    wxString GetCaption() const override;
    wxString GetPaneTitle() const override;

    int GetDeckIndex() const { return m_deckIndex; }
    int GetDeckId() const { return GetPaneId(); }
    CAudioFireWnd& Player() { return *m_player; }
    CCDAudio* GetCD() { return m_cd.get(); }
    CCrossfadeBar& CrossfadeBar() { return *m_crossfade; }
    wxListBox* GetTrackList() const { return m_tracks; }
    bool IsCDMode() const { return m_cdMode; }
    bool IsCuePlaying() const { return m_cuePlaying; }
    bool IsCDPlaying() const { return m_cdPlaying; }
    int GetPlayerLayer() const { return m_playerLayer; }
    const CMainItem* GetPlayedCue() const { return m_playedCue; }
    const std::vector<wxString>& GetDrives() const { return m_drives; }
    int GetVolume() const { return m_volume; }
    void SetVolume(int volume) { m_volume = volume; }

    // Message 1534: the engine's cue for the deck's player (null stops it).
    void PlayPlaylistEntry(uint32_t flags, CMainItem* item);
    // Double click, Enter: the selected cue plays.
    void PlaySelectedCue();
    void DeleteCues();
    // Stops what plays before another cue or track plays.
    void Stop();
    // The player or the CD stops (the file changed, deck command 4).
    void StopPlayer() override;
    // The crossfade: the slider and the play box take the level.
    void ApplyCrossfadeLevel(int level);
    void ResetCrossfade();
    // A tick of the drag's scroll timer: a drag held near an edge of the list scrolls it
    // a row (or a column) toward that edge, and the timer runs on while it scrolls.
    void ScrollListDuringDrag();
    // Message 1325 with codes 120 and 130.
    long OnToolbarFlags(int code, long value);
    void ShowSourceBar(bool show);
    // The layer volume the output asks for when it opens media for the deck: stored in
    // the play box; the answer is the play box's fader.
    int GetOwningAudioDeckVolume(int layerVolume);

    // ---- CD player
    // New CD and "CD Player": choose a drive; false when nothing changed.
    bool ChooseDrive();
    // The drive is chosen (from the list or the source combo).
    bool OpenDrive(const wxString& drive);
    void ReturnToCuePlayer();
    void PlayTrack(int row);
    void PollCD();
    void FillTrackList();
    // The source combo chose entry k.
    void OnSourceChosen(int index) override;
    void RefreshSourceCombo() override;

    // Only in cue player mode.
    void ChoosePlayMode(const wxPoint& screen) override;
    void ExecuteDeckMenuCommand(int command) override;
    void ShowCrossfadeBar(bool show);

protected:
    void ShowFileMenu() override;
    wxString PrintTitle() const override;
    wxString LockedMarker() const override;
    int DeckMenuId() const override { return kAudioDeckMenu; }

private:
    void ApplySourceMode();
    bool DeviceReady();
    void DiscGone();
    void ReportCDFailure(const wxString& drive, uint32_t error);
    void WriteSettings();

    int m_deckIndex;
    CAudioFireWnd* m_player = nullptr;
    CCrossfadeBar* m_crossfade = nullptr;
    wxListBox* m_tracks = nullptr;
    wxButton* m_newCD = nullptr;
    std::unique_ptr<ICDCommandDevice> m_cdDevice;
    std::unique_ptr<CCDAudio> m_cd;
    std::unique_ptr<CCDAudioTrackPlayer> m_cdPlayer;
    wxTimer m_pollTimer;
    std::vector<wxString> m_drives;
    bool m_cdMode = false;
    bool m_cuePlaying = false;
    bool m_cdPlaying = false;
    bool m_rewindOnStop = true;
    int m_currentTrack = 0;
    int m_highlighted = 0;
    int m_volume = 100;
    int m_fileVolume = 0;
    int m_playerLayer = 2;
    CMainItem* m_playedCue = nullptr;
    DeckBarFlags m_barFlags{true, true, true, true, true, true};
};

// The open audio deck panes by id (the crossfade pairs and the output reach them).
CPaneAudioDeck* FindAudioDeck(int paneId);
std::vector<int> OpenAudioDeckIds();
// The pair list reaches the open decks; installed once.
void InstallCrossfadeCalls();
