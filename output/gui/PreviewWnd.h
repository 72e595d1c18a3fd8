// The windows that show an item as the congregation would see it: the composed picture
// of the current slide, with running media in layers. The live output window, the
// previews of the panes and viewers, the edit-on-preview window, the keyed-message
// window and the audio deck's playback window all derive from CPreviewWnd and keep the
// order of its virtual operations.
//
// Pictures laid over a window's picture (the foreground window, the transparent layer,
// the text transition windows) are not windows of their own: X11 without a compositor
// has no per-window alpha or colour key, so they are layers that the window composes
// when it paints.
#pragma once

#include "media/RgbaPicture.h"
#include "output/MonitorConfig.h"
#include "output/MotionManager.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CItem;
class CMainItem;
class CMediaData;
class CMediaItem;
class CTextControl;
class IFontDialogData;
class CPreviewWnd;
class CPDFView;
struct _cairo_surface;
struct _cairo;
class CTransparentWnd;

// ShowItem flag: compose the shown item again in place (after a size change).
constexpr uint32_t kShowItemRecompose = 0x1000;

// A picture held in the form Cairo paints from: 32-bit native words (0xAARRGGBB,
// premultiplied), converted when the picture is set so that painting only copies.
class CPaintSurface {
public:
    CPaintSurface() = default;
    ~CPaintSurface();
    CPaintSurface(const CPaintSurface&) = delete;
    CPaintSurface& operator=(const CPaintSurface&) = delete;

    // Opaque copy of the picture.
    void Assign(const CRgbaPicture& picture);
    // Opaque copy of the part of the picture at `part` (picture coordinates); what of the
    // part lies outside the picture is black.
    void AssignPart(const CRgbaPicture& picture, const wxRect& part);
    // With transparency: a mask (one byte a pixel, 0 clear, 255 opaque), else the
    // pixels of the colour key (0xRRGGBB) are clear, else the picture's own alpha.
    void Assign(const CRgbaPicture& picture, const std::vector<uint8_t>* mask, std::optional<uint32_t> colourKey);
    // Takes words already in the native form (opaque).
    void AssignWords(int width, int height, std::vector<uint32_t>&& words);
    // The same pixels as `other`; a block of that size is written again in place.
    void CopyFrom(const CPaintSurface& other);
    // Writes the pixels' pages with what they hold (RewritePagesInPlace).
    void RewritePages();
    // Every pixel the one opaque word; at the size it has, the words are filled in place.
    // Without makePixels a surface that has no words at that size keeps the word alone
    // and makes its pixels when something first reads them.
    void FillOpaque(int width, int height, uint32_t word, bool makePixels = true);
    void Clear();
    bool IsOk() const { return m_width > 0 && m_height > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool HasAlpha() const { return m_alpha; }
    const std::vector<uint32_t>& Words() const
    {
        MakeWords();
        return m_words;
    }
    // The one opaque word of every pixel while a fill has made no pixels yet.
    std::optional<uint32_t> FillWord() const { return m_fillWord; }
    // While a fill has made no pixels, paints its colour over the context's clip and
    // says so; else leaves the context alone.
    bool PaintFill(_cairo* cr) const;
    // The Cairo surface over the words; null when there is no picture. Owned here.
    _cairo_surface* GetCairoSurface();

private:
    void Resize(int width, int height, bool alpha);
    // The pixels of a fill, made when something first reads them.
    void MakeWords() const;

    int m_width = 0;
    int m_height = 0;
    bool m_alpha = false;
    mutable std::vector<uint32_t> m_words;
    mutable std::optional<uint32_t> m_fillWord;
    _cairo_surface* m_surface = nullptr;
};

// A picture laid over a preview window's picture: picture, mask or colour key,
// opacity, place (in the window's client coordinates) and visibility. The window
// composes its layers in the order they were attached. User-interface thread.
class CPictureLayer {
public:
    CPictureLayer() = default;
    virtual ~CPictureLayer();
    CPictureLayer(const CPictureLayer&) = delete;
    CPictureLayer& operator=(const CPictureLayer&) = delete;

    void SetLayerPicture(const CRgbaPicture& picture);
    void SetLayerMask(std::vector<uint8_t> mask);
    void SetLayerColourKey(std::optional<uint32_t> key);
    // 0 (clear) to 255 (opaque).
    void SetLayerOpacity(int opacity);
    void SetLayerPlace(const wxRect& place);
    void ShowLayer(bool show);

    bool IsLayerShown() const { return m_shown; }
    const wxRect& GetLayerPlace() const { return m_place; }
    int GetLayerOpacity() const { return m_opacity; }
    const CRgbaPicture& GetLayerPicture() const { return m_picture; }
    // Whether the layer adds anything when its window paints.
    virtual bool IsLayerPainted() const { return m_shown && m_surface.IsOk() && m_opacity > 0; }
    CPaintSurface& GetLayerSurface() { return m_surface; }

    // The window that composes this layer (attaches and detaches it).
    void AttachTo(CPreviewWnd* host);
    CPreviewWnd* GetHost() const { return m_host; }

protected:
    void Changed();

private:
    void Rebuild();

    CPreviewWnd* m_host = nullptr;
    CRgbaPicture m_picture;
    std::vector<uint8_t> m_mask;
    std::optional<uint32_t> m_colourKey;
    CPaintSurface m_surface;
    int m_opacity = 255;
    wxRect m_place;
    bool m_shown = false;
};

// Operations shared with the stage windows; the base behaviour is the foreground
// window's: nothing, or no answer.
class CPreview : public wxWindow {
public:
    virtual void ShowItem(const CItem* item, wxWindow* notify, uint32_t flags, int keepLayers, int keepBackground,
                          int excludedPart, int senderId);
    virtual bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent);
    virtual void ShowLiveItem(bool stageCheck);
    virtual void Clear();
    virtual void EditItem(const CItem* item, wxWindow* notify, uint32_t flags);
    virtual void EnableTracker(bool enable);
    virtual void EndEdit(bool save);
    virtual void FocusEditor();
    virtual void CommitEdit();
    virtual bool IsFontSizeAllowed(int size);
    virtual CMotionManager* GetLayer(int index);
    virtual CMotionManager* GetLayerForDeck(int index, int deckId);
    virtual CTextControl* GetEditControl();
    virtual IFontDialogData* GetFontDialogData();
    virtual void SetNotifyWindow(wxWindow* window);
};

// A window with one media layer. As the foreground window of a preview window it is a
// picture layer of that window: shown where the foreground plays, and painted by it.
class CFGWnd : public CPreview, public IMediaLayerOwner, public CPictureLayer {
public:
    CFGWnd();
    ~CFGWnd() override;

    // IMediaLayerOwner
    bool IsPreviewWindow() const override { return false; }
    bool IsLiveOutputWindow() const override { return false; }
    bool GetStillFlash() const override { return m_stillFlash; }
    void SetStillFlash(bool on) override { m_stillFlash = on; }
    wxEvtHandler* GetParentHandler() override;

    CMotionManager& GetOwnLayer() { return m_layer; }

    // The foreground window of `parent`, at `place` in its client coordinates.
    void CreateForegroundWindow(CPreviewWnd* parent, const wxRect& place);
    bool IsForegroundWindowCreated() const { return GetHost() != nullptr; }
    void DestroyForegroundWindow();

    // Nothing is painted while a video plays in the layer (the video shows there).
    bool IsLayerPainted() const override;

protected:
    bool m_stillFlash = false;
    CMotionManager m_layer;
};

class CPreviewWnd : public CFGWnd {
public:
    CPreviewWnd();
    ~CPreviewWnd() override;

    // CPreview
    void ShowItem(const CItem* item, wxWindow* notify, uint32_t flags, int keepLayers, int keepBackground,
                  int excludedPart, int senderId) override;
    bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent) override;
    void ShowLiveItem(bool stageCheck) override;
    void EditItem(const CItem* item, wxWindow* notify, uint32_t flags) override;
    void EndEdit(bool save) override;
    CMotionManager* GetLayer(int index) override;
    CMotionManager* GetLayerForDeck(int index, int deckId) override;

    // Operations of the picture windows, in this order.
    virtual void Reposition();
    virtual void Repaint();
    virtual void CloseSoundtrack(int unused);
    bool IsPreviewWindow() const override { return true; }
    virtual bool IsNotikWindow() const { return false; }
    virtual bool IsDropPreview() const { return false; }
    // Opening media into layers comes with the composition of items; until then
    // nothing opens.
    virtual bool OpenLayerMedia(CMediaData& media, int layerIndex, CMotionManager* hostLayer, uint32_t flags,
                                int deckId);
    virtual void CloseLayer(int index);
    // The live input its foreground layer shows, else its background layer's.
    bool GrabShownCaptureFrame(CDibPicture& frame) override;
    virtual bool OpenSoundtrack(CMediaData& media, const CLayerKey& key);
    virtual bool ShowFlashLayer(CMediaData& media, int layerIndex, uint32_t flags, int unused);
    virtual void ClosePlayerWindow(int index);
    virtual bool ShowPdfLayer(CMediaData& media, int layerIndex, uint32_t flags, int page, int unused);
    virtual void ClosePdfView(int index);
    virtual void Advance();
    virtual int DrawEditOverlay(CRgbaPicture& picture);
    // The web page of a web address cue (notifications to `notify`), and its removal;
    // until the web layer exists nothing shows.
    virtual bool ShowWebLayer(CMediaItem& item, wxWindow* notify);
    virtual void DeleteWebLayer();
    // What the video of the window's layers is drawn into; none for a window that
    // shows no video.
    virtual IRenderTarget* GetRenderTarget();
    // The composition put text into the text transition windows and asks for their
    // cross-fade (m_textFadeStart, m_textFadeDuration); the live output runs it.
    virtual void StartTextFade();

    // ---------------------------------------------------------------- state

    const CMainItem* GetShownItem() const { return m_shownItem.get(); }
    CFGWnd& GetForegroundWindow() { return *m_foreground; }
    const COutputLayout& GetOutputLayout() const { return m_layout; }
    wxRect GetPictureRect() const;

    // The composed picture, the size of the picture rectangle. Draw into it, then
    // CommitPicture; both under GetPictureLock when another thread may paint.
    CRgbaPicture& GetPicture() { return m_picture; }
    // The picture in the form painting copies from; under GetPictureLock.
    CPaintSurface& GetPictureSurface() { return m_surface; }
    void CommitPicture();
    // Replaces the picture (same size as the picture rectangle) from any thread, the
    // composing thread best (the conversion for painting happens here), and repaints
    // on the user-interface thread.
    void SetPicture(CRgbaPicture picture);
    std::mutex& GetPictureLock() { return m_pictureLock; }

    bool GetMirror() const { return m_mirror; }
    void SetMirror(bool on);
    uint8_t m_backgroundVideoRunning = 0;
    int32_t m_advanceType = 0;
    int32_t m_advanceTimerId = 0;
    int32_t m_applyPlayRanges = 0;
    int32_t m_pageGroup[3] = {0, 0, 0};
    uint32_t m_storedFlags = 0;
    int m_storedExcludedPart = 0;
    wxWindow* GetNotifyWindow() const { return m_notifyWindow; }
    CMotionManager& GetSoundtrackLayer() { return m_soundtrack; }
    // The PDF view of layer 1 (foreground) or 0 (background), made when first asked.
    CPDFView* GetPdfView(int index, bool create);
    // Text fade start (milliseconds of the steady clock) and duration.
    int64_t m_textFadeStart = 0;
    int32_t m_textFadeDuration = 0;

    // The live output's drawing lock; windows that paint under it (not a preview
    // window, or mirroring) only try it: while another thread holds it the picture is
    // left as it is and painted again once the lock is free.
    void SetDrawingLock(std::mutex* lock) { m_drawingLock = lock; }
    std::mutex* GetDrawingLock() const { return m_drawingLock; }
    // Paints skipped because the drawing lock was busy (for the live output's checks).
    int GetSkippedPaints() const { return m_skippedPaints; }

    // Picture layers composed over the picture when the window paints.
    void AttachLayer(CPictureLayer* layer);
    void DetachLayer(CPictureLayer* layer);
    void LayerChanged(CPictureLayer* layer);
    const std::vector<CPictureLayer*>& GetLayers() const { return m_layers; }

    // ---------------------------------------------------------------- process-wide

    // Every created preview window, in creation order.
    static const std::vector<CPreviewWnd*>& GetAllPreviews();
    // The live output window: the picture of mirroring previews, the item of
    // ShowLiveItem. Null while there is none.
    static void SetLiveOutputWindow(CPreviewWnd* window);
    static CPreviewWnd* GetLiveOutputWindow();
    // Whether the stage display shows the item now (ShowLiveItem's stage check).
    static void SetStageShowsItemCheck(std::function<bool(const CItem*)> check);
    // The frame colour of the windows that take it from the current preview engine's
    // pane; none when there is no preview engine.
    static void SetPreviewEngineFrameColourSource(std::function<std::optional<wxColour>()> source);
    // The live output's two text transition windows ("TextIn", "TextOut"); the text
    // fade over a Flash background swaps them.
    static void SetTextTransitionWindows(CTransparentWnd* in, CTransparentWnd* out);
    static CTransparentWnd* GetTextTransitionWindow(int index);
    // The text settings' choice of putting text over video the Flash way (0: over the
    // video itself).
    static void SetTextWindowOption(int option);
    // A cue type that the next composition uses instead of the item's (the file
    // dialog's preview); reset once used.
    static void SetOneShotCueType(int cueType);
    // Whether video opens at all (the file dialog's preview turns it off for a still).
    static void SetOpenVideos(bool open);
    static bool GetOpenVideos();
    // The capture devices with the window that shows each: a device another window
    // shows is drawn as a picture here. Installed by the application.
    static void SetCaptureDeviceWindows(CaptureDeviceLookup lookup);

protected:
    // The black of a sizing is kept as one colour until the window paints itself: the
    // output window of a computer with one display is never shown, and its full-screen
    // block would only weigh on the idle program. Preview boxes make their pixels as
    // they are sized, so that their first picture finds its block ready.
    bool m_blackWithoutPixels = false;
    // Paints the picture area from something other than the picture (the live output's
    // composed frame); called under the drawing lock. False: the picture and the
    // layers are painted as usual.
    virtual bool PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area);
    // Paints what the window shows while the drawing lock stays held past the paint's
    // wait (a loaded machine may hold the thread that has it off its processor): only a
    // window whose shown picture has locks of its own can. False: the area goes black
    // until the retry.
    virtual bool PaintShownWithoutDrawingLock(_cairo*, const wxRect&, const wxRect&) { return false; }
    // Where a layer's medium shows in the picture rectangle, in client coordinates:
    // the picture rectangle when the medium has no size.
    wxRect GetMediaRect(const CMediaItem& item, const CMediaData& data, int cueType) const;

    // The colour around the picture.
    wxColour GetFrameColour() const;
    // True when painting goes under the drawing lock.
    bool PaintsUnderDrawingLock() const { return !IsPreviewWindow() || m_mirror; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnWindowDestroy(wxWindowDestroyEvent& event);
    void OnRetryPaint(wxTimerEvent& event);
    void ScheduleRetry();
    void CloseEverything();
    // Steps of the composition.
    void CloseUnusedMedia(const CMediaItem& item, int cueType, bool showBG, bool playFG, bool needsVideo,
                          uint32_t flags);
    void SetVideoOverlay(CMediaItem& item, int cueType, bool showBG, bool playFG, int keepBackground,
                         uint32_t flags);
    void ShowTextOverVideo(CMediaItem& item, bool fade);
    void ShowTextOverFlash(CMediaItem& item, bool fade);
    void ShowForeground(CPictureLayer& target, const wxRect& rect, CMediaItem& item);
    uint32_t BackgroundKey(CMediaItem& item) const;
    bool IsDeviceShownElsewhere(CMediaItem& item, const CMediaData& media);

    std::unique_ptr<CMainItem> m_shownItem;
    std::unique_ptr<CFGWnd> m_foreground;
    CRgbaPicture m_picture;
    CPaintSurface m_surface;
    std::mutex m_pictureLock;
    bool m_mirror = false;
    COutputLayout m_layout;
    wxWindow* m_notifyWindow = nullptr;
    CMotionManager m_soundtrack;
    std::unique_ptr<CPDFView> m_pdfViews[2];
    std::vector<CPictureLayer*> m_layers;
    std::mutex* m_drawingLock = nullptr;
    wxTimer m_retryTimer;
    int m_skippedPaints = 0;
    bool m_listed = false;
    bool m_closed = false;
    // Where the foreground and the background video lie in the overlay laid over running
    // video; kept while a kept background runs on.
    wxRect m_overlayForeground;
    wxRect m_overlayBackground;
};

// The transparent layer and the text transition windows of the live output: a picture
// laid over the live output window's picture rectangle.
class CTransparentWnd : public CPictureLayer {
public:
    CTransparentWnd() = default;

    // Stores the opacity (0 to 255); while the live output window shows an item it is
    // applied to the layer.
    void SetOpacity(int opacity);
    int GetOpacity() const { return m_opacity; }
    // Colour key (0xRRGGBB) and opacity together.
    void SetLayeredAttributes(uint32_t colourKey, int alpha);
    uint32_t GetColourKey() const { return m_colourKey; }
    bool IsBlankSlide() const { return m_blankSlide != 0; }
    void SetBlankSlide(bool on) { m_blankSlide = on ? 1 : 0; }
    // Follows the live output window's picture rectangle.
    void FollowPictureRect();

private:
    int32_t m_opacity = -1;
    uint32_t m_colourKey = 0;
    uint8_t m_blankSlide = 0;
};

// Repaints every created preview window that is a preview window; called after the
// output windows were created or laid out again.
void RepaintAllPreviews();
