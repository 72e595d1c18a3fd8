// The preview and media-control engine of every window that shows one cue before it goes
// live (the cue panes, the pop-up video window, the media dialogs, the pickers). The host
// window derives from it or keeps one, creates its controls with the engine's ids and
// calls AttachToDialog once they exist; controls a host lacks are skipped. The engine
// owns a preview window over the host's frame 1011, drives one media layer of the cue
// (transport, fades, volume, mute, in and out points), steps through the cue's pages,
// and fires the cue to the output as the select engine source.
//
// The engine never owns its item. Whoever deletes an item tells the item holders first
// (ItemDeleting), so an engine that shows it forgets it and never reaches it again.
#pragma once

#include "firing/MediaMotion.h"
#include "firing/SelectEngineRules.h"
#include "output/MotionManager.h"
#include "output/gui/EditWindowEvents.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>

class CIconButton;
class CMainItem;
class CMediaData;
class CSelectEngineTemplateChild;
class CMotionManager;
class CPreviewWnd;
class CStageWnd;
class wxWindow;

// EVT_SELECT_PREVIOUS_PAGE and EVT_SELECT_NEXT_PAGE come from the preview's in-place
// editor (output/gui/EditWindowEvents.h).
// The engine selected a row of its page list (int: the row); sent to the host.
wxDECLARE_EVENT(EVT_SELECT_PAGE_ROW, wxCommandEvent);
// Commit the preview's in-place text edit before a fire, copy, save or reload; sent to
// the preview window.
wxDECLARE_EVENT(EVT_COMMIT_PREVIEW_EDIT, wxCommandEvent);

class CSelectEngine : public IItemHolder {
public:
    CSelectEngine(bool withStage, bool editable, CMainItem* item);
    virtual ~CSelectEngine();
    CSelectEngine(const CSelectEngine&) = delete;
    CSelectEngine& operator=(const CSelectEngine&) = delete;

    // Operations hosts override, in this order.
    virtual void ReleasePreview();
    virtual void SetItem(CMainItem* item);
    virtual CMainItem* GetItem();
    virtual CStageWnd* GetStageWnd();
    virtual void SetItemAndReload(CMainItem* item);
    virtual bool CanFire();

    // Binds the host's controls and creates the preview; true.
    virtual bool AttachToDialog(wxWindow* host);
    // Moves the values between the engine and the host's time fields.
    void DataExchange(bool save);

    void Reload();
    void RefreshPreview(uint32_t extraFlags);
    void UpdateControls();
    void UpdatePosition();
    void FireToOutput(int sourceArg);

    void SetLayerMediaFile(const wxString& path, const wxString& audioDevice);
    CMediaData* GetLayerMedia();
    wxString GetLayerMediaName(wxString& audioDevice);
    void SetPreviewVolume(int volume, int percent);
    void HidePreview();

    // Transport, points and pages.
    void Play();
    void Pause();
    void Stop();
    void PlayWithFade();
    void PauseWithFade();
    void StopWithFade();
    void MarkStartPosition();
    void MarkEndPosition();
    void CaptureThumbnailPosition();
    void ShowThumbnailPosition();
    void GoToFirstPage();
    void GoToLastPage();
    void GoToNextPage();
    void GoToPreviousPage();
    void SelectPageRow(int row);
    void OnPageListSelect();
    void OnPreviewCheck();
    void OnMute();
    // An item-changed notice (1 pane reload, 2 reload, 4 refresh, 8 keep media, 16 keep
    // edits, 32 commit only; the event's lParam a CMainItem*); passed on to the cue
    // properties window.
    virtual int OnItemChanged(uint32_t flags, CMainItem* item);

    // Command-update answers.
    bool CanPlay(bool fade);
    bool CanPause(bool fade);
    bool CanStop(bool fade);
    bool CanGoPrevious();
    bool CanGoNext();

    // Media-layer operations of the preview's layers.
    bool IsMediaActive(int layer);
    void MuteMedia(int layer, bool mute);
    void SetMediaVolume(int layer, int volume, int fade);
    bool HasMediaStream(int layer);
    long GetMediaPosition(int layer);

    // IItemHolder: the item is being deleted.
    const CItem* GetHeldItem() const override;
    void ForgetHeldItem() override;

    // The host's optional "FG" and "BG" toggles (null: none); unchecked leaves that part
    // out of the preview. Set before AttachToDialog.
    void SetLayerToggles(CIconButton* foreground, CIconButton* background);

    // The cue properties window that hears item changes after the engine; none by default.
    static void SetCuePropertiesWindow(wxEvtHandler* window);
    // The preview setting shared with the media file dialog.
    static bool GetProgramPreviewSetting();
    static void SetProgramPreviewSetting(bool on);

    wxWindow* GetHost() const { return m_host; }
    CPreviewWnd* GetPreviewWnd() const { return m_preview; }
    // The template gallery over the host's frame 1738; null when the host has none.
    CSelectEngineTemplateChild* GetTemplateChild() const { return m_templateChild.get(); }
    bool IsPositionTimerRunning() const { return m_positionTimer.IsRunning(); }
    int GetElapsed() const { return m_elapsed; }
    int GetRemaining() const { return m_remaining; }
    bool IsPreviewOn() const { return m_previewOn; }
    const CPreviewVolume& GetPreviewVolume() const { return m_volume; }

    // Settings hosts change after construction.
    int m_layer = 0;
    uint32_t m_previewFlags = 3;
    bool m_hideUnavailable = true;
    bool m_reloadOnAttach = true;
    int m_fadePreset = 0;

protected:
    CMotionManager* GetMotion(int layer);
    void ClosePreviewMedia(bool commit);
    void CommitPreviewEdit();
    void StartPositionTimer();
    void KillPositionTimer();
    void FocusPreviewEditor();
    CMediaItem* GetMediaItem();
    bool HasControl(int id) const;
    wxWindow* Control(int id) const;
    // Whether the control was shown or hidden by the switch (not only enabled or disabled).
    bool SwitchControl(int id, bool on);
    void SetTimeField(int id, int value);

    bool m_editable;
    CMainItem* m_item = nullptr;
    wxWindow* m_host = nullptr;

private:
    void BindHost();
    void OnHostCommand(wxCommandEvent& event);
    void OnHostUpdate(wxUpdateUIEvent& event);
    void OnHostSlider(wxCommandEvent& event);
    void OnPositionTimer(wxTimerEvent& event);
    void OnPreviewDestroyed();
    // The gallery's notice: 32 comes before a template changes the cue (the typed text
    // is committed first), the others are item-changed notices.
    void OnTemplateNotice(uint32_t bits);

    CPreviewWnd* m_preview = nullptr;
    std::unique_ptr<CSelectEngineTemplateChild> m_templateChild;
    CStageWnd* m_stage = nullptr;
    CIconButton* m_foregroundToggle = nullptr;
    CIconButton* m_backgroundToggle = nullptr;
    CPreviewVolume m_volume;
    bool m_previewOn = true;
    int m_elapsed = 0;
    int m_remaining = 0;
    int m_inPoint = 0, m_outPoint = 0, m_thumbPoint = 0;
    wxTimer m_positionTimer;
    // Cleared when the engine goes, so handlers bound on a longer-lived host do nothing.
    std::shared_ptr<CSelectEngine*> m_self;
};

// The text palette over a host's frame 1877 and the text operation bar over its frame
// 1892, as the cue editor's windows make them for an editable engine.
class CSelectEngineTextTools {
public:
    virtual ~CSelectEngineTextTools() = default;
    // The engine's cue changed (the bar offers the menus of its cue type).
    virtual void SetItem(CMainItem* item) = 0;
    // The palette and the bar follow their frames after the host laid them out.
    virtual void Layout() = 0;
};

// The template gallery over a host's frame 1738, as the template dialogs make it: it lists
// the templates of the engine's cue type and applies the one the user picks.
class CSelectEngineTemplateChild {
public:
    virtual ~CSelectEngineTemplateChild() = default;
    virtual void SetItem(CMainItem* item) = 0;
    virtual wxWindow* GetWindow() const = 0;
    // Selects the row of the list and applies its template to the cue.
    virtual void ApplyRow(int row) = 0;
};

struct CSelectEngineHooks {
    // Makes the tools in host over the frames it has; item is the engine's cue pointer
    // (its address, so the palette follows the engine's cue). Empty: the frames stay empty.
    std::function<std::unique_ptr<CSelectEngineTextTools>(wxWindow* host, CPreviewWnd* preview, CMainItem** item)>
        createTextTools;
    // Makes the gallery in host over its frame 1738 for the item; the gallery's notices
    // (its bits) go to `notice`. Empty: the frame stays empty.
    std::function<std::unique_ptr<CSelectEngineTemplateChild>(wxWindow* host, CMainItem* item,
                                                              std::function<void(uint32_t bits)> notice)>
        createTemplateChild;
};
CSelectEngineHooks& SelectEngineHooks();

// The editable variant: its preview edits the cue's text in place, with a text palette
// over the host's frame 1877 and a text operation bar over its frame 1892. The base of
// the cue panes and of the cue properties box.
class CSelectEngineEx : public CSelectEngine {
public:
    CSelectEngineEx(bool withStage, CMainItem* item);
    ~CSelectEngineEx() override;
    bool AttachToDialog(wxWindow* host) override;
    void SetItem(CMainItem* item) override;
    void SetItemAndReload(CMainItem* item) override;
    // Hosts call it after laying out the frames 1877 and 1892.
    void LayOutTextTools();
    CSelectEngineTextTools* GetTextTools() const { return m_textTools.get(); }

private:
    std::unique_ptr<CSelectEngineTextTools> m_textTools;
};

// The picture of a transport or page button (icons 665-671) drawn at the given size.
wxBitmap DrawTransportIcon(int icon, int size);

// The media-layer operations on one layer of a window.
bool IsMotionActive(CMotionManager& motion);
void MuteMotion(CMotionManager& motion, bool mute);
void SetMotionVolume(CMotionManager& motion, int volume, int fade);
bool MotionHasStream(CMotionManager& motion);
// The layer's position; audio with an end fade starts fading when its end comes near.
long GetMotionPosition(CMotionManager& motion);

// A window's media layer as the play box drives it: it stands in the layer's play box
// place, so when the layer goes, the link and the play box medium attached to it forget
// the layer; when the link goes, the layer forgets the link.
class CMediaLayerMotion : public IMotionLayer, public IPlayBox {
public:
    explicit CMediaLayerMotion(CMotionManager* layer);
    ~CMediaLayerMotion();
    CMediaLayerMotion(const CMediaLayerMotion&) = delete;
    CMediaLayerMotion& operator=(const CMediaLayerMotion&) = delete;
    CMotionManager* GetMotionManager() const { return m_motion; }

    // IPlayBox: the layer is being destroyed.
    void Close() override;

    bool IsPlaying() override;
    void Play(int fadeMs) override;
    void Pause(int fadeMs) override;
    void Stop(int fadeMs) override;
    void Seek(int32_t position) override;
    int32_t GetMediaPosition() override;
    int32_t GetMediaDuration() override;
    bool HasPlayerWindow() override;
    int32_t GetPlayFrom() override;
    int32_t GetPlayTo() override;
    void SetMediaVolume(int level, int fadeMs) override;
    void SetMotionBackPointer(CCustomMedia* media) override { m_back = media; }
    CCustomMedia* GetMotionBackPointer() const override { return m_back; }

private:
    CMotionManager* m_motion;
    CCustomMedia* m_back = nullptr;
};
