// The play box: a small transport panel a pane or deck shows beside its content (the
// media its owner has playing, or the tracks of an audio CD; position, play/pause,
// stop, options and volume). Boxes live in one registry keyed by their host window, so
// a host has at most one. The play box pane of the main window hosts the script's box
// with the script's Insert and Edit buttons, the playback mode and the time-trigger
// status panel.
#pragma once

#include "frame/PlayBox.h"

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

class CCustomDrawSliderCtrl;
class CMainItem;
class CMotionManager;
class CPopupButton;
class CPlayBox;
class CTBMStatusDlg;
class wxBitmapButton;
class wxButton;
class wxChoice;
class wxDC;
class wxStaticText;

// Where the boxes find the media and the application; installed at start-up, replaced
// by tests.
struct PlayBoxHooks {
    // The "Now Playing" entries of the main window in order; empty when it has no
    // selection (or no main window).
    std::function<std::vector<CMotionManager*>()> nowPlaying;
    // The medium that drives a slot for a box; by default a link to the slot's layer
    // that resets the box when the slot goes.
    std::function<std::unique_ptr<IMediaMotion>(CPlayBox& box, CMotionManager* slot)> makeMedia;
    // The application's playback mode and its change.
    std::function<int()> playbackMode;
    std::function<void(int mode)> setPlaybackMode;
};
PlayBoxHooks& GetPlayBoxHooks();

// ---- Registry
void InitPlayBoxRegistry();
void ExitPlayBoxRegistry();
bool IsPlayBoxRegistryReady();
CPlayBox* GetOrCreatePlayBox(wxWindow* host);
// The host's box, or null (never creates one).
CPlayBox* FindPlayBox(const wxWindow* host);
void DestroyPlayBox(wxWindow* host);
void DestroyAllPlayBoxes();
void ResetIdlePlayBoxes();
void RefreshAllPlayBoxes();
size_t GetPlayBoxCount();
wxSize GetPlayBoxSize();
// The box whose options button was pressed last; null once that box is gone.
CPlayBox* GetCurrentPlayBox();
void SetCurrentPlayBox(CPlayBox* box);
void ToggleApplyFades();
// "Apply Fades": enabled with a current box, checked while it fades.
bool IsApplyFadesEnabled();
bool IsApplyFadesChecked();
void PlayBoxTrackCommand(int commandId);
// The background picture (its magenta is transparent); invalid before the registry.
const wxBitmap& GetPlayBoxBackground();

class CPlayBox : public wxWindow {
public:
    // Icon states of the buttons, named by their picture ids.
    enum Icon : int {
        IconOptions = 14476,
        IconStopAttached = 700,
        IconStopIdle = 60092,
        IconPlay = 60079,
        IconPause = 132,
        IconPlayIdle = 60091,
    };

    explicit CPlayBox(wxWindow* host);
    ~CPlayBox() override;

    void Init();
    void SetMediaSource(int owner, int kind, ICDTrackPlayer* player);
    void Reset();
    // A slot is being destroyed: no entry may point at it any more (the box resets a
    // moment later).
    void ForgetSlot(const CMotionManager* slot);
    bool IsActive() const;
    void SetMasterAttenuation(int value);
    void SetLevel(int level);
    int ShowLevel(int level);
    void OnTrackCommand(int commandId);
    // Brings the controls up to date with the medium (also each timer tick).
    void RefreshMedia();
    void UpdateButtons();
    void EnableControls(bool on);

    bool GetApplyFades() const { return m_fade; }
    void SetApplyFades(bool fade) { m_fade = fade; }
    int GetFadeMs() const { return m_fade ? kPlayBoxFadeMs : 0; }
    // Paints the box's background as its paint handler does.
    void DrawBackground(wxDC& dc) const;
    // The tool tip of a control id (empty for kind 0 without a selected slot).
    wxString GetTipText(int controlId) const;

    // The transport buttons, as the user presses them.
    void OnPlayPause();
    void OnStop();
    void OnOptions();
    void OnSourceChanged();
    // Takes a source entry as if the user chose it.
    void SelectEntry(int index);
    void OnPositionScroll();
    void OnVolumeScroll();
    void OnTimerTick();
    // The track menu of a CD box (the caller owns it).
    wxMenu* BuildTrackMenu();

    IMediaMotion* GetMedia() const { return m_media.get(); }
    int GetKind() const { return m_kind; }
    int GetOwner() const { return m_owner; }
    int GetLevel() const { return m_level; }
    int GetMasterPercent() const { return m_masterPercent; }
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    int GetPlayIcon() const { return m_playIcon; }
    int GetStopIcon() const { return m_stopIcon; }
    wxChoice* GetSourceCombo() const { return m_source; }
    CCustomDrawSliderCtrl* GetPositionSlider() const { return m_position; }
    CCustomDrawSliderCtrl* GetVolumeSlider() const { return m_volume; }
    wxStaticText* GetElapsedLabel() const { return m_elapsed; }
    wxStaticText* GetRemainingLabel() const { return m_remaining; }
    CPopupButton* GetOptionsButton() const { return m_options; }
    wxBitmapButton* GetPlayButton() const { return m_play; }
    wxBitmapButton* GetStopButton() const { return m_stop; }
    // The slot of the selected entry (kind 0), or null.
    CMotionManager* GetSelectedSlot() const;
    ICDTrackPlayer* GetSelectedPlayer() const;

private:
    void CreateControls();
    void LayoutControls();
    void AttachSelectedSlot();
    void SetPlayIcon(int icon);
    void SetStopIcon(int icon);
    void SetLabel(wxStaticText* label, const wxString& text);
    void UpdateTips();
    wxString SourceTitle() const;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxWindow* m_host;
    CPopupButton* m_options = nullptr;
    wxBitmapButton* m_play = nullptr;
    wxBitmapButton* m_stop = nullptr;
    wxChoice* m_source = nullptr;
    CCustomDrawSliderCtrl* m_position = nullptr;
    CCustomDrawSliderCtrl* m_volume = nullptr;
    wxStaticText* m_elapsed = nullptr;
    wxStaticText* m_remaining = nullptr;
    wxTimer m_timer;
    std::unique_ptr<IMediaMotion> m_media;
    ICDTrackPlayer* m_player = nullptr;
    bool m_fade = true;
    int m_kind = kSourceMediaSlots;
    int m_owner = 0;
    int m_level = 0;
    int m_masterPercent = 100;
    bool m_initialised = false;
    int m_playIcon = IconPlay;
    int m_stopIcon = IconStopAttached;
};

// A pane or deck that shows a play box.
class CPlayBoxHost {
public:
    virtual ~CPlayBoxHost();
    void AttachPlayBox(wxWindow* host);
    // Moves the box into the rectangle (at its top, or at its bottom, which then moves up
    // by the box's height).
    void PositionPlayBox(wxRect& rect, bool atTop);
    CPlayBox* GetPlayBox() const { return m_box; }

protected:
    CPlayBox* m_box = nullptr;
    wxWindow* m_host = nullptr;
};

// Pane 289 of the main window: the script's play box, "Insert" and "Edit", the playback
// mode and the time-trigger status panel.
class CPlayBoxPane : public wxPanel, public CPlayBoxHost {
public:
    static constexpr int kPaneId = 289;
    CPlayBoxPane(wxWindow* parent, wxWindowID id);
    ~CPlayBoxPane() override;

    void SelectSource(int mode);
    wxChoice* GetModeCombo() const { return m_mode; }
    CPopupButton* GetInsertButton() const { return m_insert; }
    wxButton* GetEditButton() const { return m_edit; }
    CTBMStatusDlg* GetStatusDialog() const { return m_status; }
    wxWindow* GetBoxPlaceholder() const { return m_placeholder; }

private:
    void OnModeChanged();
    void OnInsertCommand(wxCommandEvent& event);
    void OnUpdateInsertCommand(wxUpdateUIEvent& event);

    wxWindow* m_placeholder = nullptr;
    CPopupButton* m_insert = nullptr;
    wxButton* m_edit = nullptr;
    wxChoice* m_mode = nullptr;
    CTBMStatusDlg* m_status = nullptr;
};

// The play box pane's class in the main window's pane table.
void RegisterPlayBoxPaneClass();
// The insert commands of the Insert button's menu, in menu order (0: separator).
const std::vector<int>& PlayBoxInsertCommands();
// Which entry the script's box takes when it lists its media again: entry 0 (a cue went
// live or the output changed), or the selected cue's own medium in a Preview picture box
// when the output does not play it (the script's selection changed).
enum class PlayBoxPick { FirstEntry, SelectedCue };
// The script's box shows its controls for a video, sound or animation cue, or while it
// lists media of the script.
void UpdatePlayBoxVisibility(CMainItem* cue, PlayBoxPick pick = PlayBoxPick::FirstEntry);
