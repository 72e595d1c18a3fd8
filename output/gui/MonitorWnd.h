// The live output window: the one window that shows the fired cue to the congregation.
// It decides for every fired cue what keeps running from the previous one, which media
// close or open, when to advance by itself, and publishes the new picture to the
// remote-control snapshot and the stage display.
//
// It is a child window: the output windows move it between a borderless frame of its
// own on the output monitor and the control screen's preview. It is the render target
// of its background's video control; mixer frames and its own pictures reach the
// screen through one presenter on the user-interface thread.
#pragma once

#include "output/ReaderWriterLock.h"
#include "output/StageRenderer.h"
#include "output/StageSnapshot.h"
#include "output/gui/OutputPresenter.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/TransitionThread.h"
#include "platform/gui/WebSnapshot.h"

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMainItem;
class CMediaItem;
class CVideoEffectArray;
class CWndCover;
class wxImage;
struct CoverState;

// Enables the window and updates its cover (posted when a cover or copy ends).
wxDECLARE_EVENT(EVT_OUTPUT_ENABLE, wxCommandEvent);
// The screen-copy worker's result.
wxDECLARE_EVENT(EVT_SCREEN_COPY_RESULT, wxCommandEvent);

// Fire sources the window tells apart.
enum : int {
    FIRE_SOURCE_CLEAR = 0,
    FIRE_SOURCE_BLACK = 1,
    FIRE_SOURCE_LOGO = 2,
    FIRE_SOURCE_BARS = 3,
    FIRE_SOURCE_CUE_MANAGER = 4,
    FIRE_SOURCE_DECK_ENGINE = 5,
    FIRE_SOURCE_OTHER = 11,
};

// ShowItem flags of the live output.
enum : uint32_t {
    OUTPUT_RESHOW = 0x10,
    OUTPUT_NOT_LISTED = 0x1000,
    OUTPUT_RESTART = 0x4000,
    OUTPUT_NO_ADVANCE = 0x8000,
    OUTPUT_ONLY_BACKGROUND = 0x10000,
};

// What the window asks of the program around it; each entry may be empty.
struct CMonitorHooks {
    // The program selects the preview deck of the sender and hears of the fired cue
    // (sender, unique number, page; -1 and -1 for none).
    std::function<void(int senderId)> selectPreviewDeck;
    std::function<void(int senderId, int32_t number, int32_t page)> itemFired;
    // A viewer pane shows the live program (then a single screen stays as it is).
    std::function<bool()> viewerShowsLive;
    // Shows the main window's docking pane that holds the output (a picture box's pane
    // hidden behind another tab, or closed).
    std::function<void(wxWindow* output)> showHostPane;
    // Switches the single screen to the overlay mode.
    std::function<void()> switchToOverlay;
    // "ServerOn", the snapshot's path ("screen.jpg" in the remote-control folder, made
    // when missing), the lock of the remote-control files and the script view's stamp.
    std::function<bool()> serverOn;
    std::function<wxString()> screenSnapshotPath;
    std::function<CReaderWriterLock*()> remoteFilesLock;
    std::function<void(const wxString& stamp)> setScreenStamp;
    // "HideCursor" and "ShowCursorCursorOverAnimationAndWeb".
    std::function<bool()> hideCursor;
    std::function<bool()> showCursorOverAnimationAndWeb;
    // The video transitions (the plug-ins of the program's VideoTransitions folder);
    // when empty the output loads the table itself on first use.
    std::function<const CVideoEffectArray*()> videoTransitions;
    // The shown picture followed the screen copy: the previews of the program redraw.
    std::function<void()> screenCopied;
    // The script view's live cue and page (cue manager fires only).
    std::function<void(int32_t number, int32_t page)> publishLiveCue;
    // What the stage display shows as next: what the window that fired the cue
    // reports as its next cue.
    std::function<StageNextItem(const CMainItem* item, wxEvtHandler* notify)> nextItem;
    // Whether the stage display shows this cue itself (then the screen copy runs); when
    // empty, every cue in the display mode with a stage display.
    std::function<bool(const CMainItem* item)> stageShowsItem;
    // The script view redraws its current cue (its background changed).
    std::function<void()> redrawCurrentCue;
    // The preview engines that show the live program follow the output.
    std::function<void()> updatePreviewEngines;
    // A medium of a layer finished (item number or -1, layer kind 0 background,
    // 1 foreground, 2 soundtrack).
    std::function<void(int32_t item, int kind)> mediaFinished;
    // The fire managers' advance message (the target code: -3 the next cue), queued to
    // the handler that fired the cue.
    std::function<void(wxEvtHandler* target, int32_t targetCode)> postAdvanceDue;
    // The "Now Playing" list of the main window.
    std::function<void(CMotionManager* layer)> listNowPlaying;
    std::function<void(CMotionManager* layer)> unlistNowPlaying;
};

class CMonitorWnd : public CPreviewWnd, public IRenderTarget {
public:
    static constexpr int kWindowId = 987;   // the id as a child of a preview
    static constexpr int kAdvanceTimerId = 1;
    static constexpr int kTextFadeTimerId = 7;
    static constexpr int kWebSnapshotTimerId = 8;
    static constexpr int kFirstTransitionTimerId = 9;
    // The pace of the web page's pictures: the screen copy's.
    static constexpr int kWebSnapshotIntervalMs = 100;
    static constexpr int kTextFadeIntervalMs = 30;
    static constexpr int kSnapshotWidth = 1024;

    CMonitorWnd();
    ~CMonitorWnd() override;

    void SetHooks(CMonitorHooks hooks) { m_hooks = std::move(hooks); }
    CMonitorHooks& Hooks() { return m_hooks; }

    // ---------------------------------------------------------------- firing

    using CPreviewWnd::ShowItem;
    // Shows the cue (null clears the output). Always true.
    bool ShowItem(const CMainItem* item, int source, wxEvtHandler* notify, uint32_t flags, int playMode, int senderId);
    void Reshow();
    void ClearOutput();
    void ShowItemBackground(const CMainItem* item, int senderId);
    bool ClearBackgroundOverride(int senderId);
    void HideOutput();
    void RestoreOutput();
    void StopTransition();
    CWindowTransition& GetTransition() { return m_transition; }
    bool IsShownOnStage() const;
    bool HasEmbeddedPlayer();
    // The output standing in a picture box that is not on the screen: the pane that
    // holds it is shown, and the focus stays where it was.
    void ShowHostPane();
    void PublishLiveCue(const CMainItem* item);
    // The fire managers take over or stop the shown cue's advance.
    void KillAdvanceTimer();
    void HandAdvance(int32_t advanceType, int32_t advanceTimeMs);
    // Readies the transition thread for this window's first picture transition once the
    // window shows on its display (at once when it does already, else at an idle turn
    // after it came up); nothing for an output that is not on a display.
    void PrepareFirstTransition();

    // ---------------------------------------------------------------- overrides

    bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent) override;
    bool IsPreviewWindow() const override { return false; }
    bool IsLiveOutputWindow() const override { return true; }
    void Reposition() override;
    void Repaint() override;
    void CloseSoundtrack(int index) override;
    bool OpenLayerMedia(CMediaData& media, int layerIndex, CMotionManager* hostLayer, uint32_t flags,
                        int deckId) override;
    void CloseLayer(int index) override;
    bool ShowFlashLayer(CMediaData& media, int layerIndex, uint32_t flags, int unused) override;
    void ClosePlayerWindow(int index) override;
    bool ShowWebLayer(CMediaItem& item, wxWindow* notify) override;
    void DeleteWebLayer() override;
    void Advance() override;
    IRenderTarget* GetRenderTarget() override { return this; }
    void StartTextFade() override;
    // Opens a soundtrack into the own soundtrack layer or an extra layer; the soundtrack
    // part of the output decides which.
    virtual bool OpenSoundtrackLayer(CMediaData& media, const CLayerKey& key, int senderId);
    // The soundtrack steps of a fire.
    virtual bool IsContinuation(const CMainItem* item, wxEvtHandler* notify, bool restart);
    virtual void CloseEndedSoundtracks(const CMainItem* item, const CMainItem* shown, wxEvtHandler* oldNotify,
                                       bool continuation, int oldGroupStart, int oldPage);
    virtual void ApplySoundControl(const CMainItem* item);

    // IRenderTarget: the mixer's frames.
    void GetRenderSize(LONG* width, LONG* height) override;
    std::mutex* GetDrawingLock() override { return &m_drawing; }
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override;

    // ---------------------------------------------------------------- state

    // Composes the picture and layers into the presenter's own frame, as the screen
    // shows them (painting composes straight into the window).
    void Present();
    COutputPresenter& GetPresenter() { return m_presenter; }
    // A copy of the picture the window shows now (the picture a change starts from).
    CRgbaPicture GetShownPicture();
    std::mutex& GetShownPictureLock() { return m_shownLock; }
    int GetSource() const { return m_source; }
    wxEvtHandler* GetNotifyTarget() const { return m_notify.get(); }
    const CMainItem* GetLastItem() const { return m_lastItem.get(); }
    bool IsAdvanceTimerRunning() const { return m_advanceTimer.IsRunning(); }
    bool IsTextFadeRunning() const { return m_textFadeTimer.IsRunning(); }
    std::vector<std::unique_ptr<CMotionManager>>& GetExtraLayers() { return m_extraLayers; }
    const std::vector<CMotionManager*>& GetNowPlaying() const { return m_nowPlaying; }
    // Takes a layer off "Now Playing" (the fire managers do, after stopping it).
    void RemoveFromNowPlaying(CMotionManager* layer) { UnlistLayer(layer); }
    bool HasBackgroundOverride() const { return m_backgroundOverride != nullptr; }
    int GetCurrentPage() const { return m_pageGroup[0]; }
    int GetGroupStart() const { return m_pageGroup[1]; }
    bool IsSameGroup() const { return m_pageGroup[2] != 0; }
    // Lays out for the size and relays the picture; the output windows call it after
    // every move.
    bool IsBeingLaidOut() const { return m_relayout; }
    void SetBeingLaidOut(bool on) { m_relayout = on; }

    // The cover over the output (made with the output windows); null when none.
    void SetCover(CWndCover* cover) { m_cover = cover; }
    CWndCover* GetCover() const { return m_cover; }
    bool IsCoverUnneeded();
    void UpdateCover();
    CoverState GetCoverState();
    // Points the screen copy at this window (the output windows do so after a lay-out).
    void TargetScreenCopy();
    // The last picture of the shown web page, laid where its browser lies, so that the
    // screen copy, the program boxes and "screen.jpg" have the page (the browser is a
    // window of its own, which the presenter does not draw); hidden without a page.
    const CPictureLayer& GetWebPageLayer() const { return m_webPage; }

    // The soundtrack guard of the program (both cleared by Stop All).
    int m_soundtrackGuardValue = -1;
    int m_soundtrackGuardFlag = 0;

protected:
    bool PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area) override;
    bool PaintShownWithoutDrawingLock(_cairo* cr, const wxRect& picture, const wxRect& area) override;

private:
    void ClearSteps();
    bool ShownOnStage(const CMainItem* item) const;
    void UpdatePreviewEngines();
    static LONG LayerPosition(CMotionManager& layer);
    void SoundPath(const CMainItem* item, wxEvtHandler* notify, bool restartSoundtrack, int source, int senderId,
                   uint32_t flags, int playMode);
    // The pictures that leave the window (OutputSnapshots.cpp): "screen.jpg" for the
    // remote-control clients and the live web page's pictures.
    void WriteScreenSnapshot(const CMainItem* item);
    // Hands the picture's encoding (run on the writer's thread) to the writer of
    // "screen.jpg" (while the server is on), which has the stamp set once it is written.
    void WriteScreenPicture(std::function<bool(std::string& bytes)> encode);
    wxSize ScreenSnapshotSize() const;
    void OnWebSnapshotTimer(wxTimerEvent& event);
    void OnWebSnapshot(const wxImage& picture);
    void HideWebPage();
    void StartAdvanceTimer(const CMainItem* item, int playMode, int senderId);
    void EndOfFire(const CMainItem* item, wxEvtHandler* notify);
    void OnAdvanceTimer(wxTimerEvent& event);
    void OnTextFadeTimer(wxTimerEvent& event);
    void OnClipEnded(wxEvent& event);
    void OnOutputEnable(wxCommandEvent& event);
    void OnScreenCopyResult(wxCommandEvent& event);
    void OnScreenCopy(wxThreadEvent& event);
    void OnPaintTransition(wxPaintEvent& event);
    void OnTransitionEnded();
    void ComposeForScreenCopy();
    void OnSizeCover(wxSizeEvent& event);
    void OnDestroyWindow(wxWindowDestroyEvent& event);
    void RunVideoTransition(CMediaItem* item, bool onlyBackground, bool backgroundWasRunning);
    bool StartPictureTransition(CMediaItem* item, bool onlyBackground);
    void OnSetFocus(wxFocusEvent& event);
    void ListLayer(CMotionManager* layer);
    void UnlistLayer(CMotionManager* layer);
    void CaptureShownPicture();
    void ShownIsPicture();
    void ShownIsCopyOfPicture();
    std::vector<CPictureLayer*> OrderedLayers();
    // The layers a paint of the window draws over the picture (the browser itself lies
    // over the web page's); the foreground layer only with the drawing lock.
    std::vector<CPictureLayer*> PaintedLayers(bool withForeground);
    void OnFirstTransitionIdle(wxIdleEvent& event);
    // True once the transition thread was asked to ready itself for the window's size.
    bool PrepareFirstTransitionNow();

    CMonitorHooks m_hooks;
    std::mutex m_drawing;
    std::mutex m_shownLock;
    CRgbaPicture m_shownPicture;
    // The shown picture is the window's picture (kept without a copy until one is asked).
    bool m_shownIsPicture = false;
    // The picture rectangle for the mixer's thread, written under the drawing lock.
    wxRect m_frameRect;
    COutputPresenter m_presenter;
    // The running picture transition; its frames are painted in place of the picture.
    CWindowTransition m_transition{this, m_drawing};
    CWndCover* m_cover = nullptr;
    wxRect m_savedRect;
    std::vector<std::unique_ptr<CMotionManager>> m_extraLayers;
    std::vector<CMotionManager*> m_nowPlaying;
    int m_source = 0;
    wxWeakRef<wxEvtHandler> m_notify;
    int m_senderId = 0;
    uint32_t m_flags = 0;
    int m_playMode = 0;
    std::unique_ptr<CMainItem> m_lastItem;
    // Waiting for an idle turn on the display to ready the transition thread.
    bool m_firstTransitionIdleBound = false;
    bool m_firstTransitionTimerArmed = false;
    // The next full paint of the picture goes through the transition's frame, a copy of it.
    bool m_paintThroughTransitionFrame = false;
    std::unique_ptr<CMediaData> m_backgroundOverride;
    int m_overrideSender = 0;
    wxTimer m_advanceTimer;
    wxTimer m_textFadeTimer;
    CPictureLayer m_webPage;
    CWebSnapshot m_webSnapshot;
    wxTimer m_webSnapshotTimer;
    // Readies the first transition again once the main loop runs (after the start).
    wxTimer m_firstTransitionTimer;
    // The page's pictures that the layer and "screen.jpg" hold (hashes of their
    // pixels), 0 for none.
    size_t m_webPageShown = 0;
    size_t m_webPageWritten = 0;
    CSnapshotWriter m_snapshotWriter;
    bool m_relayout = false;
    int32_t m_advanceTimeMs = 0;
};
