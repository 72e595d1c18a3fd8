#include "output/gui/MonitorWnd.h"

#include "media/ImageFilters.h"
#include "media/MediaHandle.h"
#include "media/ThumbnailCache.h"
#include "media/TransitionTable.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/StageSnapshot.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/SlideShowLayer.h"
#include "output/gui/SoundtrackOutput.h"
#include "output/gui/StageDisplayManager.h"
#include "output/gui/WebLayer.h"
#include "output/gui/WndCover.h"
#include "platform/Allocator.h"
#include "platform/gui/WebView.h"

#include <wx/cursor.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cairo.h>

#include <chrono>
#include <memory>

wxDEFINE_EVENT(EVT_OUTPUT_ENABLE, wxCommandEvent);
wxDEFINE_EVENT(EVT_SCREEN_COPY_RESULT, wxCommandEvent);

namespace {

// Paints black over `rect` from a picture made for the context's target. For a window
// that is a block of the memory it shares with the X server, taken beside the block the
// paint itself holds: both have their pages faulted in, on both sides, for later paints
// of that size.
void PaintBlackOfServerKind(cairo_t* cr, const wxRect& rect)
{
    cairo_surface_t* black =
        cairo_surface_create_similar_image(cairo_get_target(cr), CAIRO_FORMAT_RGB24, rect.width, rect.height);
    cairo_t* fill = cairo_create(black);
    cairo_set_source_rgb(fill, 0, 0, 0);
    cairo_paint(fill);
    cairo_destroy(fill);
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, black, rect.x, rect.y);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(black);
}

// Sender ids of audio decks start here (deck kind 5017 times 100).
constexpr int kFirstAudioDeckId = 501700;
// How long a fire waits for its transition's first change to paint it at once: about
// one display frame; a transition that draws nothing sooner paints as its frames come.
constexpr std::chrono::milliseconds kFirstFrameWait{16};
// The file deck's sender id.
constexpr int kFileDeckId = 2003;

CMediaItem* AsMedia(const CMainItem* item)
{
    return dynamic_cast<CMediaItem*>(const_cast<CMainItem*>(item));
}

bool ShowsMotion(CMediaItem* item)
{
    return item && ((item->IsVideo() && !item->IsBackgroundFlash()) || item->IsBackgroundVideo());
}

// A text or image cue whose picture changes by a picture transition.
bool ShowsPictureTransition(CMediaItem* item)
{
    return item && (item->GetCueType() == CueTypeImage || (item->IsTextItem() && !item->IsBackgroundMoving()));
}

// The video transitions when the program hands none: the plug-ins of the program's own
// folder, looked for once.
const CVideoEffectArray& OwnVideoTransitions()
{
    static const CVideoEffectArray table = [] {
        CVideoEffectArray loaded;
        LoadTransitionPlugins(loaded, GetTransitionPluginFolder());
        return loaded;
    }();
    return table;
}

bool OnLastPage(const CMainItem& item)
{
    const int count = item.GetPageCount();
    return count >= 1 && item.GetCurrentPage(false) == count - 1;
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

CMonitorWnd::CMonitorWnd()
    : m_advanceTimer(this, kAdvanceTimerId),
      m_textFadeTimer(this, kTextFadeTimerId),
      m_webSnapshotTimer(this, kWebSnapshotTimerId),
      m_firstTransitionTimer(this, kFirstTransitionTimerId)
{
    m_blackWithoutPixels = true;
    m_stillFlash = false;
    m_pageGroup[0] = -1;
    m_pageGroup[1] = -1;
    m_pageGroup[2] = 0;
    SetDrawingLock(&m_drawing);
    m_transition.SetEndedHandler([this] { OnTransitionEnded(); });
    Bind(wxEVT_TIMER, &CMonitorWnd::OnAdvanceTimer, this, kAdvanceTimerId);
    Bind(wxEVT_TIMER, &CMonitorWnd::OnTextFadeTimer, this, kTextFadeTimerId);
    Bind(wxEVT_TIMER, &CMonitorWnd::OnWebSnapshotTimer, this, kWebSnapshotTimerId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PrepareFirstTransition(); }, kFirstTransitionTimerId);
    Bind(EVT_MEDIA_CLIP_ENDED, [this](CClipEndedEvent& event) { OnClipEnded(event); });
    Bind(EVT_OUTPUT_ENABLE, &CMonitorWnd::OnOutputEnable, this);
    Bind(EVT_SCREEN_COPY_RESULT, &CMonitorWnd::OnScreenCopyResult, this);
    Bind(wxEVT_SET_FOCUS, &CMonitorWnd::OnSetFocus, this);
    Bind(EVT_SCREEN_COPY, &CMonitorWnd::OnScreenCopy, this);
    Bind(wxEVT_SIZE, &CMonitorWnd::OnSizeCover, this);
    Bind(wxEVT_DESTROY, &CMonitorWnd::OnDestroyWindow, this);
    Bind(wxEVT_MOTION, [](wxMouseEvent&) {});
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& event) {
        if (m_hooks.hideCursor && m_hooks.hideCursor())
            event.SetCursor(wxCursor(wxCURSOR_BLANK));
        else
            event.Skip();
    });
}

CMonitorWnd::~CMonitorWnd()
{
    // A snapshot waiting to be written is dropped; the one being written ends first, and
    // with it the last call back into the window.
    m_snapshotWriter.Stop();
    m_advanceTimer.Stop();
    m_textFadeTimer.Stop();
    m_webSnapshotTimer.Stop();
    m_firstTransitionTimer.Stop();
    m_webSnapshot.Cancel();
    m_webPage.AttachTo(nullptr);
    if (m_firstTransitionIdleBound && wxTheApp)
        wxTheApp->Unbind(wxEVT_IDLE, &CMonitorWnd::OnFirstTransitionIdle, this);
    StopTransition();
    // No copy may reach or read a window that is going.
    if (GetScreenCopyThread().GetTarget() == this)
        GetScreenCopyThread().SetTarget(nullptr, nullptr, {});
    // Each extra layer is closed and deleted once.
    for (auto& layer : m_extraLayers)
        layer->Close(this);
    m_extraLayers.clear();
    m_nowPlaying.clear();
    {
        std::lock_guard guard(m_shownLock);
        m_shownPicture = CRgbaPicture();
    }
}

bool CMonitorWnd::CreatePreviewWindow(const wxRect& rect, wxWindow* parent)
{
    if (!CPreviewWnd::CreatePreviewWindow(rect, parent))
        return false;
    // Bound after the base's paint, so it comes first: a transition's frames are
    // painted without the drawing lock, which the transition thread holds.
    Bind(wxEVT_PAINT, &CMonitorWnd::OnPaintTransition, this);
    // The web page lies right over the foreground, under the output's other layers.
    m_webPage.AttachTo(this);
    return true;
}

// ---------------------------------------------------------------- firing

bool CMonitorWnd::ShowItem(const CMainItem* item, int source, wxEvtHandler* notify, uint32_t flags, int playMode,
                           int senderId)
{
    if (m_hooks.selectPreviewDeck)
        m_hooks.selectPreviewDeck(senderId);
    if (m_hooks.itemFired)
        m_hooks.itemFired(senderId, item ? item->GetUniqueNumber() : -1, item ? item->GetCurrentPage(false) : -1);

    // Whatever this fire shows replaces the picture a starting video was held on.
    m_presenter.EndHold();
    m_senderId = senderId;
    m_flags = flags;
    m_playMode = playMode;
    if (!item)
        m_lastItem.reset();
    else if (item != m_lastItem.get())
        m_lastItem = CloneItem(*item);
    m_source = source;

    const bool soundCue = item && item->GetCueType() == CueTypeSound;
    if (item && !soundCue && TheMonitorConfig().GetDisplayMode() == 0 &&
        !(m_hooks.viewerShowsLive && m_hooks.viewerShowsLive())) {
        if (m_hooks.switchToOverlay)
            m_hooks.switchToOverlay();
        else
            TheMonitorConfig().SetDisplayMode(1);
    }
    if (m_cover && m_cover->IsVisible() && item && item->GetCueType() != CueTypePowerPoint)
        m_cover->FollowOutputWindow(1);

    // The window stays painted while the media of the cue open.
    if (GetHandle())
        Update();
    if (!(flags & OUTPUT_ONLY_BACKGROUND)) {
        m_advanceTimer.Stop();
        m_advanceTimerId = 0;
    }
    if (m_hooks.serverOn && m_hooks.serverOn())
        WriteScreenSnapshot(item);

    if (!item) {
        // Nothing shown waits for an end: a late clip end or timer of the cue that was
        // shown must not advance the script from an empty output.
        m_advanceType = 0;
        ClearSteps();
        return true;
    }
    CMediaItem* media = AsMedia(item);
    if (!media) {
        StopTransition();
        CPreviewWnd::ShowItem(item, dynamic_cast<wxWindow*>(notify), flags | 0x3, 0, 0, -1, senderId);
        m_notify = notify;
        // Its picture replaces whatever moved before: the last video frame is not shown.
        m_backgroundVideoRunning = 0;
        ShownIsPicture();
        if (GetHandle())
            Refresh(false);
        EndOfFire(item, notify);
        return true;
    }

    const bool continuation = IsContinuation(item, notify, (flags & OUTPUT_RESTART) != 0);

    // Pages of the shown cue and the stanza they belong to.
    const CMainItem* shown = GetShownItem();
    if (item->HasSubItems() && !continuation && !shown)
        m_pageGroup[1] = -1;
    const int oldGroupStart = m_pageGroup[1];
    const int oldPage = m_pageGroup[0];
    m_pageGroup[0] = item->HasSubItems() ? item->GetCurrentPage(false) : 0;
    if (item->IsDBItem()) {
        const int page = m_pageGroup[0];
        const int sub = page < media->Slides.GetSize() ? media->Slides[page].Sub : 0;
        m_pageGroup[1] = sub > 1 ? page - sub + 1 : page;
        m_pageGroup[2] = m_pageGroup[1] == oldGroupStart && continuation ? 1 : 0;
    } else {
        m_pageGroup[2] = 0;
    }

    wxEvtHandler* oldNotify = m_notify.get();
    bool audioDeckLayer = false;
    if (shown) {
        const CMotionManager* layer =
            FindMonitorLayerByKey(*this, CLayerKey{shown->GetUniqueNumber(), -1, oldNotify});
        audioDeckLayer = layer && layer->m_deckId >= kFirstAudioDeckId;
    }
    if (senderId < kFirstAudioDeckId && !audioDeckLayer && !m_soundtrackGuardFlag)
        CloseEndedSoundtracks(item, shown, oldNotify, continuation, oldGroupStart, oldPage);
    m_notify = notify;

    // A cue carrying a sound-control command (of any cue type) applies it.
    if (item->LoopCommand.ControlType == ControlSound)
        ApplySoundControl(item);

    bool restartSoundtrack = true;
    if (flags & OUTPUT_RESHOW) {
        CMediaHandle* handle = GetSoundtrackLayer().GetHandle();
        const bool audioLoaded = handle && handle->HasControl() && handle->IsAudioLoaded();
        if ((media->Soundtrack.EndsWithCue && audioLoaded) || (!media->Soundtrack.EndsWithCue && continuation))
            restartSoundtrack = false;
    }

    if (soundCue || (!(flags & OUTPUT_ONLY_BACKGROUND) && media->Foreground.SourceType == kSourceNone &&
                     media->GetCurrentBackgroundData().SourceType == kSourceNone)) {
        SoundPath(item, notify, restartSoundtrack, source, senderId, flags, playMode);
        return true;
    }

    StopTransition();
    std::unique_ptr<CMainItem> copy;
    CMediaItem* newItem = media;
    if (item != shown) {
        copy = CloneItem(*item);
        newItem = static_cast<CMediaItem*>(copy.get());
    }
    CMediaItem* shownMedia = AsMedia(shown);

    // What of the shown background keeps running.
    // A page's background that inherits from its stanza or its cue is the background it
    // inherits: one that comes to nothing keeps nothing running (a video after a video,
    // a picture after a video), and a cue without a background of its own takes over
    // only a background that is there.
    bool keepBackground = false;
    if (shownMedia) {
        const CMediaData& old = shownMedia->GetVerseBackground(shownMedia->CurrentPage);
        keepBackground = (shownMedia->IsBackgroundMoving() || old.SourceType != kSourceNone) && !old.EndsWithCue &&
                         newItem->GetVerseBackground(newItem->CurrentPage).SourceType == kSourceNone &&
                         newItem->Foreground.SourceType != kSourceWeb;
    }
    if (!keepBackground &&
        (continuation || newItem->GetCurrentBackgroundData().SourceType == kSourceCapture ||
         newItem->Foreground.SourceType == kSourceCapture || m_soundtrackGuardFlag)) {
        CMediaHandle* handle = m_layer.GetHandle();
        const bool open = m_layer.m_playerWindow || (handle && handle->HasControl() && handle->IsSourceLoaded(0));
        if (open)
            keepBackground = m_layer.m_mediaName == newItem->GetCurrentBackgroundData().GetSourceDescription();
    }
    if (keepBackground && shownMedia && !(flags & OUTPUT_ONLY_BACKGROUND) && newItem != shownMedia)
        newItem->GetCurrentBackgroundData() = shownMedia->GetVerseBackground(shownMedia->CurrentPage);
    if (m_backgroundOverride) {
        if (!(flags & OUTPUT_ONLY_BACKGROUND))
            keepBackground = m_backgroundOverride->GetBackgroundCueType() != CueTypeImage && shown && shown->IsVisual();
        else
            keepBackground = false;
        newItem->GetCurrentBackgroundData() = *m_backgroundOverride;
    }
    const bool keepLayers = continuation && item->HasSubItems() && (flags & OUTPUT_RESHOW);
    const bool newMoving = ShowsMotion(newItem);
    // The screen copy runs while the stage display shows the output's cue, and while
    // moving content is on the output: the viewers' Program boxes follow it every pass.
    // A presentation's slide show moves by itself (its builds and transitions run in the
    // office), and only the copy brings its pixels to the boxes.
    const bool copyScreen = ShownOnStage(newItem) || newMoving || newItem->GetCueType() == CueTypePowerPoint;
    if (!copyScreen)
        GetScreenCopyThread().Disable();
    const bool oldMoving = !shownMedia || ShowsMotion(shownMedia);

    // The picture the change starts from.
    if (shownMedia && !oldMoving) {
        CMediaHandle* bg = m_layer.GetHandle();
        CMediaHandle* fg = GetForegroundWindow().GetOwnLayer().GetHandle();
        // A slide show that the new cue ends: the change starts from the slide it shows,
        // not from the cue's picture under it.
        const CPPViewCtrl* show = GetOutputSlideShow();
        const bool showOpen = show && show->GetHost() == this && show->IsShown() &&
                              newItem->GetCueType() != CueTypePowerPoint;
        const bool active = (bg && bg->HasControl() && bg->IsSourceLoaded(0)) ||
                            (fg && fg->HasControl() && fg->IsSourceLoaded(1)) || m_layer.m_playerWindow ||
                            GetForegroundWindow().GetOwnLayer().m_playerWindow || FindWebBrowser(this) ||
                            showOpen || shownMedia->GetCueType() == CueTypePDF;
        if (!keepBackground && !keepLayers && active) {
            if (!m_backgroundOverride)
                GetForegroundWindow().GetOwnLayer().Pause(0);
            m_layer.Pause(0);
            CaptureShownPicture();
        } else {
            ShownIsPicture();
        }
    }
    // A picture transition starts from what is shown now, before the new picture is
    // composed over it.
    if (ShowsPictureTransition(newItem))
        ShownIsCopyOfPicture();

    // The advance of the new cue.
    m_advanceType = (flags & OUTPUT_NO_ADVANCE) ? 0 : newItem->GetAdvanceType(playMode, source, senderId);
    if (m_advanceType == 1 && !(flags & OUTPUT_ONLY_BACKGROUND))
        StartAdvanceTimer(newItem, playMode, senderId);

    const wxRect pictureRect = GetPictureRect();
    // A video that starts where none ran (also over a kept still background): while its
    // file opens, and until it has been started and gives a picture (the first of its
    // fade, when it has one), the window goes on showing what it shows now.
    if (newMoving && !m_backgroundVideoRunning && !(flags & OUTPUT_ONLY_BACKGROUND)) {
        std::lock_guard guard(GetPictureLock());
        m_presenter.HoldShown(GetPictureSurface());
    }
    if (newMoving) {
        CMotionManager& layer = m_layer.m_pFollow ? *m_layer.m_pFollow : m_layer;
        if (CMediaHandle* handle = layer.GetHandle()) {
            const RECT rect{pictureRect.x, pictureRect.y, pictureRect.GetRight() + 1, pictureRect.GetBottom() + 1};
            if (!m_backgroundVideoRunning)
                handle->AddRenderWindow(this, &rect, GetTransparentColorKey(newItem->GetCurrentBackgroundData()));
            if (!keepBackground && handle->HasControl()) {
                UnlistLayer(&m_layer);
                handle->NewSource();
                if (!m_backgroundVideoRunning && !(flags & OUTPUT_ONLY_BACKGROUND)) {
                    // The picture shown now is the movie the clip's transition goes from:
                    // it fades out as the clip fades in (a true cross-fade from the words
                    // or the picture, never through black), and stays whole until the
                    // clip's first picture is there.
                    const CRgbaPicture shownPicture = GetShownPicture();
                    if (shownPicture.IsOk()) {
                        const CDibPicture still = RgbaToDib(shownPicture);
                        handle->SetBitmap(0, 0, &still, 255, false, 0, &rect);
                    }
                }
            }
        }
    }

    CPreviewWnd::ShowItem(newItem, dynamic_cast<wxWindow*>(notify), flags | 0x3, keepLayers, keepBackground, -1,
                          senderId);

    const bool backgroundWasRunning = m_backgroundVideoRunning != 0;
    if (newMoving && !keepBackground) {
        RunVideoTransition(newItem, (flags & OUTPUT_ONLY_BACKGROUND) != 0, backgroundWasRunning);
    } else if (CMediaHandle* handle = GetForegroundWindow().GetOwnLayer().GetPlayingHandle();
               handle && handle->HasControl() && handle->IsVideoLoaded(1)) {
        // A video cue over the kept background plays in slot 1 of the background's
        // control: started here, or it would rest on its first picture.
        handle->RunTransition(0, wxString(), 0);
    }
    m_presenter.TakeFramesAgain();
    m_backgroundVideoRunning = newMoving ? 1 : 0;

    if (newItem->GetCueType() == CueTypePowerPoint || newItem->GetCueType() == CueTypePDF) {
        if (GetHandle())
            Refresh(true);
    }
    UpdateCover();

    // The picture changes by the cue's transition, or at once.
    CMediaHandle* background = m_layer.GetHandle();
    const bool backgroundStream = background && background->HasControl() && background->IsSourceLoaded(0);
    const bool pictureTransition = ShowsPictureTransition(newItem) && !backgroundStream &&
                                   StartPictureTransition(newItem, (flags & OUTPUT_ONLY_BACKGROUND) != 0);
    if (!pictureTransition) {
        ShownIsPicture();
        if (GetHandle())
            Refresh(false);
    }

    // Soundtracks of the pages.
    auto* now = AsMedia(GetShownItem());
    if (now && now->HasSubItems()) {
        const int32_t number = now->GetUniqueNumber();
        if ((flags & OUTPUT_RESTART) && now->Soundtrack.SourceType == kSourceFile && m_soundtrackGuardValue < 0) {
            if (m_soundtrackGuardFlag)
                m_soundtrackGuardValue = 1;
            OpenSoundtrackLayer(now->Soundtrack, CLayerKey{number, -1, notify}, senderId);
        }
        const int page = now->GetCurrentPage(false);
        if (!(now->GetCueType() == CueTypePowerPoint && page >= now->GetPageCount())) {
            CMediaData& pageTrack = now->GetVerseCueData(page).Soundtrack;
            if (pageTrack.SourceType == kSourceFile && !m_soundtrackGuardFlag && m_soundtrackGuardValue < 0)
                OpenSoundtrackLayer(pageTrack, CLayerKey{number, page, notify}, senderId);
        }
        if (now->IsDBItem() && page < now->Slides.GetSize() && now->Slides[page].Sub > 1 && !m_pageGroup[2] &&
            m_pageGroup[1] >= 0) {
            CMediaData& first = now->GetVerseCueData(m_pageGroup[1]).Soundtrack;
            if (first.SourceType == kSourceFile)
                OpenSoundtrackLayer(first, CLayerKey{number, m_pageGroup[1], notify}, senderId);
        }
    } else if (now && restartSoundtrack && now->Soundtrack.SourceType == kSourceFile) {
        OpenSoundtrackLayer(now->Soundtrack, CLayerKey{now->GetUniqueNumber(), -1, notify}, senderId);
    }

    if (copyScreen) {
        // The copy starts from the new picture; video frames replace it as they come.
        Present();
        GetScreenCopyThread().Enable();
    }
    UpdatePreviewEngines();
    if ((source == FIRE_SOURCE_CUE_MANAGER || source == FIRE_SOURCE_DECK_ENGINE || source == 6) &&
        m_advanceType == 5)
        Advance();
    EndOfFire(item, notify);
    // The fire asked the other windows for redraws too (the live row, the panes): the
    // toolkit paints those first, and for as long as they take the transition's first
    // change, ready a few milliseconds after the start, would wait behind them. It is
    // painted here as soon as it is drawn.
    if (pictureTransition)
        m_transition.PresentFirstFrame(kFirstFrameWait);
    return true;
}

void CMonitorWnd::PrepareFirstTransition()
{
    if (!wxTheApp)
        return;
    // During the start, once more as soon as the main loop runs: the start spawns
    // processes, and every page written before such a fork faults again at its next
    // write. A timer, not an idle turn, which a busy start may keep from coming; armed
    // once, so its own call never arms it again where no main loop runs (as in a test).
    if (!wxTheApp->IsMainLoopRunning() && !m_firstTransitionTimerArmed) {
        m_firstTransitionTimerArmed = true;
        m_firstTransitionTimer.StartOnce(1);
    }
    if (PrepareFirstTransitionNow()) {
        if (m_firstTransitionIdleBound)
            wxTheApp->Unbind(wxEVT_IDLE, &CMonitorWnd::OnFirstTransitionIdle, this);
        m_firstTransitionIdleBound = false;
        return;
    }
    if (m_firstTransitionIdleBound)
        return;
    m_firstTransitionIdleBound = true;
    wxTheApp->Bind(wxEVT_IDLE, &CMonitorWnd::OnFirstTransitionIdle, this);
}

bool CMonitorWnd::PrepareFirstTransitionNow()
{
    // A fire came first (its transition made the thread), or the window is on no display.
    if (m_lastItem)
        return true;
    if (!IsShownOnScreen() || GetPictureRect().IsEmpty())
        return false;
    // The thread's frames cover the picture rectangle alone.
    const wxSize picture = GetPictureRect().GetSize();
    CGDIThread::PrepareKeptThread(picture.x, picture.y);
    // The first fire makes three window-size pictures on this thread (the cue's picture
    // and the copies of the shown and the next one). Made, written and let go here, their
    // pages stay in this thread's heap for it: otherwise the fire itself faulted in every
    // page of them, most of its first time.
    const wxSize client = GetClientSize();
    std::vector<CRgbaPicture> pictures(3);
    for (CRgbaPicture& made : pictures)
        made.Create(client.x, client.y);
    {
        // The fire draws the cue into the window's picture and converts it into the paint
        // surface: their pages are written now, as they are.
        std::lock_guard guard(GetPictureLock());
        RewritePagesInPlace(GetPicture().Pixels().data(), GetPicture().Pixels().size());
        GetPictureSurface().RewritePages();
    }
    // The first transition frame painted found neither the paint surface it is converted
    // into nor the shared memory the window's paint hands the X server of that size (its
    // first full-size paint took the first block, which the small pictures of the other
    // windows split afterwards). One paint of the picture through the transition's
    // surface, over a window-size picture of the server's kind painted first, readies
    // both without a change on the screen.
    if (m_presenter.HasTransitionFrame(picture)) {
        m_presenter.RewriteTransitionFrame();
    } else {
        m_paintThroughTransitionFrame = true;
        RefreshRect(GetPictureRect(), false);
    }
    return true;
}

void CMonitorWnd::OnFirstTransitionIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!PrepareFirstTransitionNow())
        return;
    m_firstTransitionIdleBound = false;
    wxTheApp->Unbind(wxEVT_IDLE, &CMonitorWnd::OnFirstTransitionIdle, this);
}

void CMonitorWnd::SoundPath(const CMainItem* item, wxEvtHandler* notify, bool restartSoundtrack, int source,
                            int senderId, uint32_t flags, int playMode)
{
    CMediaItem* media = AsMedia(item);
    if (restartSoundtrack && media->Soundtrack.SourceType == kSourceFile)
        OpenSoundtrackLayer(media->Soundtrack, CLayerKey{item->GetUniqueNumber(), -1, notify}, senderId);
    m_source = source;
    m_notify = notify;
    m_advanceType = media->GetAdvanceType(playMode, source, senderId);
    if (!GetShownItem()) {
        // The sound cue becomes the shown cue; the live window draws nothing for it.
        CPreviewWnd::ShowItem(item, dynamic_cast<wxWindow*>(notify), flags | 0x3, 0, 0, -1, senderId);
    } else if (CMediaItem* shown = AsMedia(GetShownItem())) {
        shown->GetCurrentSoundtrackData() = media->Soundtrack;
    }
    if (m_advanceType == 1 && !(flags & OUTPUT_ONLY_BACKGROUND))
        StartAdvanceTimer(media, playMode, senderId);
    UpdatePreviewEngines();
    // The stage display and the script view's live cue follow the sound cue.
    EndOfFire(item, notify);
    if ((source == FIRE_SOURCE_CUE_MANAGER || source == FIRE_SOURCE_DECK_ENGINE || source == 6) &&
        m_advanceType == 5)
        Advance();
}

void CMonitorWnd::ClearSteps()
{
    StopTransition();
    GetScreenCopyThread().Disable();
    // A screen copy in progress ends before the pictures go (waited for, rather than a
    // fixed half second, so Stop All and exit are not held up).
    GetScreenCopyThread().WaitForPass();
    {
        std::lock_guard guard(GetPictureLock());
        CRgbaPicture& picture = GetPicture();
        picture.Create(picture.GetWidth(), picture.GetHeight());
        GetPictureSurface().Assign(picture);
    }
    ShownIsPicture();
    for (int i = 0; i < 2; ++i)
        if (CTransparentWnd* text = GetTextTransitionWindow(i)) {
            text->SetLayerPicture(CRgbaPicture());
            text->ShowLayer(false);
        }
    CloseSoundtrack(-1);
    while (!m_extraLayers.empty())
        CloseSoundtrack(0);
    CPreview::Clear();
    m_pageGroup[0] = m_pageGroup[1] = -1;
    m_pageGroup[2] = 0;
    if (GetHandle()) {
        Refresh(true);
        Update();
    }
    UpdateCover();
    UpdatePreviewEngines();
    EndOfFire(nullptr, m_notify.get());
}

void CMonitorWnd::UpdatePreviewEngines()
{
    if (m_hooks.updatePreviewEngines)
        m_hooks.updatePreviewEngines();
}

void CMonitorWnd::EndOfFire(const CMainItem* item, wxEvtHandler* notify)
{
    StageNextItem next;
    if (item && m_hooks.nextItem)
        next = m_hooks.nextItem(item, notify);
    TheStageDisplayManager().ShowItem(item, next);
    PublishLiveCue(item);
}

void CMonitorWnd::PublishLiveCue(const CMainItem* item)
{
    if (m_source != FIRE_SOURCE_CUE_MANAGER || !item || !m_hooks.publishLiveCue)
        return;
    const auto* media = dynamic_cast<const CMediaItem*>(item);
    m_hooks.publishLiveCue(item->GetUniqueNumber(), media ? media->GetDisplayVerseNumber(media->GetCurrentPage(false))
                                                          : item->GetCurrentPage(false));
}

void CMonitorWnd::StartAdvanceTimer(const CMainItem* item, int playMode, int senderId)
{
    const auto* media = dynamic_cast<const CMediaItem*>(item);
    if (!media)
        return;
    m_advanceTimeMs = media->GetAdvanceTime(playMode, senderId);
    m_advanceTimer.StartOnce(std::max(1, int(m_advanceTimeMs)));
    m_advanceTimerId = kAdvanceTimerId;
}

void CMonitorWnd::KillAdvanceTimer()
{
    m_advanceTimer.Stop();
    m_advanceTimerId = 0;
}

void CMonitorWnd::HandAdvance(int32_t advanceType, int32_t advanceTimeMs)
{
    KillAdvanceTimer();
    m_advanceType = advanceType;
    if (advanceType == 1 && GetShownItem()) {
        m_advanceTimeMs = advanceTimeMs;
        m_advanceTimer.StartOnce(std::max(1, int(advanceTimeMs)));
        m_advanceTimerId = kAdvanceTimerId;
    }
}

void CMonitorWnd::Reshow()
{
    const CMainItem* shown = GetShownItem();
    if (!shown)
        return;
    const uint32_t flags = m_flags | (shown->HasSubItems() ? uint32_t(OUTPUT_RESHOW) : 0u);
    ShowItem(shown, m_source, m_notify.get(), flags, 0, 0);
}

void CMonitorWnd::ClearOutput()
{
    ShowItem(nullptr, m_source, m_notify.get(), OUTPUT_RESHOW, 0, 0);
}

void CMonitorWnd::ShowItemBackground(const CMainItem* item, int senderId)
{
    const auto* media = dynamic_cast<const CMediaItem*>(item);
    if (!media)
        return;
    m_overrideSender = senderId;
    const CCueData& page = media->GetVerseCueData(media->GetCurrentPage(false));
    m_backgroundOverride = std::make_unique<CMediaData>(kLayerBackground);
    *m_backgroundOverride = page.Foreground;
    static_cast<CMDTransition&>(*m_backgroundOverride) = static_cast<const CMDTransition&>(media->Foreground);
    if (m_lastItem) {
        const int type = m_backgroundOverride->GetBackgroundCueType();
        if (senderId == kFileDeckId && (type == CueTypeAnimation || type == CueTypeVideo))
            m_backgroundOverride->PlayTimes = 0;
        if (m_lastItem->IsVisual()) {
            std::unique_ptr<CMainItem> last = CloneItem(*m_lastItem);
            ShowItem(last.get(), m_source, m_notify.get(), (m_flags & ~OUTPUT_RESHOW) | OUTPUT_ONLY_BACKGROUND,
                     m_playMode, m_senderId);
            if (last->IsTextItem() && AsMedia(last.get())->IsBackgroundVideo() && GetHandle())
                Refresh(true);
            if (m_hooks.redrawCurrentCue)
                m_hooks.redrawCurrentCue();
            return;
        }
    }
    CMediaItem temporary(media->GetCueType());
    static_cast<CMediaData&>(temporary.Background) = page.Foreground;
    ShowItem(&temporary, m_source, m_notify.get(), (m_flags & ~OUTPUT_RESHOW) | OUTPUT_ONLY_BACKGROUND, m_playMode,
             m_senderId);
    if (m_hooks.redrawCurrentCue)
        m_hooks.redrawCurrentCue();
}

bool CMonitorWnd::ClearBackgroundOverride(int senderId)
{
    if (!m_backgroundOverride || senderId != m_overrideSender)
        return false;
    m_backgroundOverride.reset();
    return true;
}

void CMonitorWnd::HideOutput()
{
    wxWindow* outer = GetParent() && GetParent()->IsTopLevel() ? GetParent() : this;
    m_savedRect = outer->GetRect();
    outer->Move(-10000, -10000);
    outer->Hide();
}

void CMonitorWnd::RestoreOutput()
{
    if (m_savedRect.IsEmpty())
        return;
    wxWindow* outer = GetParent() && GetParent()->IsTopLevel() ? GetParent() : this;
    outer->Move(m_savedRect.GetPosition());
    outer->Show();
    m_savedRect = wxRect();
}

void CMonitorWnd::StopTransition()
{
    // The running transition ends at its next step and the window redraws.
    m_transition.Stop();
}

bool CMonitorWnd::StartPictureTransition(CMediaItem* item, bool onlyBackground)
{
    if (item->Foreground.SubTrans < 0)
        item->Foreground.SubTrans = 0;
    const CMDTransition* settings = nullptr;
    if (onlyBackground)
        settings = item->GetCueType() == CueTypeVideo ? static_cast<const CMDTransition*>(&item->Foreground)
                                                       : static_cast<const CMDTransition*>(&item->Background);
    else
        settings = &item->GetVerseCueData(item->GetCurrentPage(false)).Foreground;
    // A code the table lacks is a cut.
    const CLTrans2Gr* variant = GetPictureTransitionTable().GetVariant(settings->TransNumber1, settings->SubTrans);
    const int code = variant ? variant->Code : 1000;
    if (code == 1000)
        return false;
    const int grain = settings->Grain > 0 ? settings->Grain : 1;
    const wxRect rect = GetPictureRect();
    if (!GetHandle() || rect.IsEmpty())
        return false;
    StopTransition();
    const TransitionRect area{rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1};
    CRgbaPicture next;
    {
        std::lock_guard guard(GetPictureLock());
        next = GetPicture();
    }
    if (!next.IsOk())
        return false;
    CRgbaPicture shown;
    {
        // Nothing shown yet (or of another size): the change starts from black. The
        // thread takes the shown picture over: once it runs, the window's own picture
        // is what counts as shown.
        std::lock_guard guard(m_shownLock);
        if (m_shownIsPicture || m_shownPicture.GetWidth() != next.GetWidth() ||
            m_shownPicture.GetHeight() != next.GetHeight())
            shown = CRgbaPicture(next.GetWidth(), next.GetHeight(), 0, 0, 0);
        else
            shown = std::move(m_shownPicture);
        m_shownPicture = CRgbaPicture();
        m_shownIsPicture = true;
    }
    m_transition.Start(std::move(next), std::move(shown), area, code, grain, settings->StepDelay);
    return true;
}

void CMonitorWnd::RunVideoTransition(CMediaItem* item, bool onlyBackground, bool backgroundWasRunning)
{
    // The handle the background plays in (the one it follows, when it follows one).
    CMediaHandle* handle = m_layer.GetPlayingHandle();
    if (!handle || !handle->HasControl())
        return;
    // A still or text cue over a video takes the background's transition, anything else
    // the page's foreground (for a video cue, its video).
    const bool fromBackground =
        (item->IsTextItem() || item->GetCueType() == CueTypeImage) && item->IsBackgroundVideo();
    const int page = item->GetCurrentPage(false);
    const CMediaData* record = fromBackground ? &item->GetCurrentBackgroundData()
                                              : &item->GetVerseCueData(page).Foreground;
    // A page that inherits from its stanza takes the transition of the nearest page
    // before it that does not.
    for (int p = page - 1; record->SourceType == kSourceInheritStanza && p >= 0; --p)
        record = fromBackground ? &item->GetVerseBackground(p) : &item->GetVerseCueData(p).Foreground;
    LONG duration = 0;
    wxString path;
    int subIndex = 0;
    if (record->TransNumber1 != 0 && !(onlyBackground && !backgroundWasRunning)) {
        const CVideoEffectArray* table = m_hooks.videoTransitions ? m_hooks.videoTransitions() : nullptr;
        if (!table)
            table = &OwnVideoTransitions();
        path = table->FindEffect(record->TransitionName, record->SubTransitionName, subIndex);
        duration = (1250 - record->Grain) * 4;
    }
    handle->RunTransition(duration, path, subIndex);
}

bool CMonitorWnd::ShownOnStage(const CMainItem* item) const
{
    if (!item)
        return false;
    if (m_hooks.stageShowsItem)
        return m_hooks.stageShowsItem(item);
    return TheMonitorConfig().GetDisplayMode() == 3;
}

bool CMonitorWnd::IsShownOnStage() const
{
    return ShownOnStage(GetShownItem());
}

bool CMonitorWnd::HasEmbeddedPlayer()
{
    return m_layer.m_playerWindow || GetForegroundWindow().GetOwnLayer().m_playerWindow;
}

void CMonitorWnd::ShowHostPane()
{
    wxWindow* parent = GetParent();
    if (!parent || parent->IsTopLevel() || parent->IsShownOnScreen() || !m_hooks.showHostPane)
        return;
    wxWindow* focus = wxWindow::FindFocus();
    m_hooks.showHostPane(this);
    if (focus && focus != wxWindow::FindFocus())
        focus->SetFocus();
}

// ---------------------------------------------------------------- overrides

void CMonitorWnd::Reposition()
{
    if (GetLiveOutputWindow() != this) {
        const wxSize size = GetHandle() ? GetClientSize() : wxSize();
        if (size.x <= 0 || size.y <= 0)
            return;
        CPreviewWnd::Reposition();
        std::lock_guard drawing(m_drawing);
        m_frameRect = GetPictureRect();
        return;
    }
    StopTransition();
    CPreviewWnd::Reposition();
    {
        std::lock_guard drawing(m_drawing);
        m_frameRect = GetPictureRect();
    }
    ShownIsPicture();
}

void CMonitorWnd::Repaint()
{
    CMotionManager* layers[3] = {GetLayer(2), GetLayer(0), GetLayer(1)};
    LONG positions[3] = {};
    for (int i = 0; i < 3; ++i)
        positions[i] = LayerPosition(*layers[i]);
    CPreviewWnd::Repaint();
    for (int i = 0; i < 3; ++i)
        if (positions[i] >= 0)
            layers[i]->Seek(positions[i]);
    if (GetHandle())
        Refresh(false);
    // The boxes that show the program mirror the shown picture: it follows the repaint.
    if (IsAnyEngineShowingProgram())
        CaptureShownPicture();
    UpdatePreviewEngines();
}

LONG CMonitorWnd::LayerPosition(CMotionManager& layer)
{
    // The slot the layer seeks in: the followed handle's slot 1, else its own slot 0,
    // else its own slot 1. -1: nothing loaded.
    if (CMotionManager* followed = layer.m_pFollow) {
        CMediaHandle* handle = followed->GetHandle();
        return handle && handle->HasControl() && handle->IsSourceLoaded(1) ? handle->GetPosition(1) : -1;
    }
    CMediaHandle* handle = layer.GetHandle();
    if (!handle || !handle->HasControl())
        return -1;
    if (handle->IsSourceLoaded(0))
        return handle->GetPosition(0);
    if (handle->IsVideoLoaded(1))
        return handle->GetPosition(1);
    return -1;
}

void CMonitorWnd::CloseSoundtrack(int index)
{
    // -2: the extra layer that plays MIDI.
    if (index == -2) {
        index = FindMonitorMidiLayer(*this);
        if (index < 0)
            return;
    }
    if (index < 0) {
        UnlistLayer(&GetSoundtrackLayer());
        GetSoundtrackLayer().Close(this);
        return;
    }
    if (index >= int(m_extraLayers.size()))
        return;
    std::unique_ptr<CMotionManager> layer = std::move(m_extraLayers[size_t(index)]);
    m_extraLayers.erase(m_extraLayers.begin() + index);
    UnlistLayer(layer.get());
    layer->Close(this);
}

bool CMonitorWnd::OpenLayerMedia(CMediaData& media, int layerIndex, CMotionManager* hostLayer, uint32_t flags,
                                 int deckId)
{
    if (!CPreviewWnd::OpenLayerMedia(media, layerIndex, hostLayer, flags, deckId))
        return false;
    if (!(flags & OUTPUT_NOT_LISTED) && !((flags & OUTPUT_ONLY_BACKGROUND) && layerIndex == 1)) {
        // A layer kept for the next cue's medium (a video cue after a video cue) is listed
        // again: its entry names the new medium, not the one it played before.
        UnlistLayer(GetLayer(layerIndex));
        ListLayer(GetLayer(layerIndex));
    }
    if (GetHandle())
        Update();
    return true;
}

void CMonitorWnd::CloseLayer(int index)
{
    CMotionManager* layer = GetLayer(index == 1 ? 1 : 0);
    CMotionManager& playing = layer->m_pFollow ? *layer->m_pFollow : *layer;
    CMediaHandle* handle = playing.GetHandle();
    const bool hadVideo = handle && handle->HasControl() && handle->IsVideoLoaded(layer->m_pFollow ? 1 : 0);
    CPreviewWnd::CloseLayer(index);
    if (hadVideo) {
        if (m_hooks.mediaFinished)
            m_hooks.mediaFinished(-1, index == 1 ? 1 : 0);
        UnlistLayer(layer);
    }
}

bool CMonitorWnd::ShowFlashLayer(CMediaData& media, int layerIndex, uint32_t flags, int unused)
{
    if (!CPreviewWnd::ShowFlashLayer(media, layerIndex, flags, unused))
        return false;
    if (!(flags & OUTPUT_NOT_LISTED) && !((flags & OUTPUT_ONLY_BACKGROUND) && layerIndex == 1)) {
        ListLayer(GetLayer(layerIndex));
        GetLayer(layerIndex)->Play(0);
    }
    return true;
}

void CMonitorWnd::ClosePlayerWindow(int index)
{
    CMotionManager* layer = GetLayer(index == 1 ? 1 : 0);
    const bool existed = layer->m_playerWindow && layer->m_playerWindow->IsWindow();
    if (existed)
        UnlistLayer(layer);
    CPreviewWnd::ClosePlayerWindow(index);
    if (existed && m_hooks.mediaFinished)
        m_hooks.mediaFinished(-1, index == 1 ? 1 : 0);
}

bool CMonitorWnd::OpenSoundtrackLayer(CMediaData& media, const CLayerKey& key, int senderId)
{
    CMotionManager* layer = OpenMonitorSoundtrack(*this, media, key, senderId);
    if (layer && !(m_flags & OUTPUT_NOT_LISTED))
        ListLayer(layer);
    return layer != nullptr;
}

bool CMonitorWnd::IsContinuation(const CMainItem* item, wxEvtHandler* notify, bool restart)
{
    const CMainItem* shown = GetShownItem();
    if (!shown || !item)
        return false;
    if (notify == m_notify.get() && m_source != FIRE_SOURCE_CUE_MANAGER && m_source != FIRE_SOURCE_DECK_ENGINE)
        return true;
    const bool sameNumber = item->GetUniqueNumber() == shown->GetUniqueNumber();
    if (sameNumber && !restart)
        return true;
    if (sameNumber && item->GetCueType() == CueTypePowerPoint)
        return true;
    return false;
}

void CMonitorWnd::CloseEndedSoundtracks(const CMainItem* item, const CMainItem* shown, wxEvtHandler* oldNotify,
                                        bool continuation, int oldGroupStart, int oldPage)
{
    CloseEndedMonitorSoundtracks(*this, item, shown, oldNotify, continuation, oldGroupStart, oldPage);
}

void CMonitorWnd::ApplySoundControl(const CMainItem* item)
{
    ApplyMonitorSoundControl(*this, item);
}

void CMonitorWnd::Advance()
{
    CMainItem* shown = const_cast<CMainItem*>(GetShownItem());
    if (m_source != FIRE_SOURCE_CUE_MANAGER && m_source != FIRE_SOURCE_DECK_ENGINE) {
        if (shown && shown->HasSubItems()) {
            const int count = shown->GetPageCount();
            int page = shown->GetCurrentPage(false) + 1;
            if (page >= count)
                page = 0;
            shown->SetCurrentPage(page);
            if (page != 0) {
                ShowItem(shown, m_source, m_notify.get(), OUTPUT_RESHOW, 0, 0);
                return;
            }
        }
        ShowItem(nullptr, m_source, m_notify.get(), OUTPUT_RESHOW, 0, 0);
        return;
    }
    // An empty output has no cue to advance from.
    if (!shown)
        return;
    int32_t target = -3;
    if (const auto* media = dynamic_cast<const CMediaItem*>(shown);
        media && media->LoopCommand.ControlType > 0 && (!media->HasSubItems() || OnLastPage(*media)))
        target = media->GetAdvanceTarget();
    // A target destroyed meanwhile gets nothing.
    if (wxEvtHandler* notify = m_notify.get(); notify && m_hooks.postAdvanceDue)
        m_hooks.postAdvanceDue(notify, target);
}

void CMonitorWnd::StartTextFade()
{
    m_textFadeTimer.Start(kTextFadeIntervalMs);
}

// ---------------------------------------------------------------- messages

void CMonitorWnd::OnAdvanceTimer(wxTimerEvent&)
{
    m_advanceTimer.Stop();
    m_advanceTimerId = 0;
    const CMainItem* shown = GetShownItem();
    if (shown) {
        if (!(shown->HasSubItems() && !OnLastPage(*shown))) {
            if (const auto* media = dynamic_cast<const CMediaItem*>(shown); media && media->Soundtrack.EndsWithCue)
                CloseSoundtrack(-1);
        }
    }
    Advance();
}

void CMonitorWnd::OnTextFadeTimer(wxTimerEvent&)
{
    CTransparentWnd* first = GetTextTransitionWindow(0);
    CTransparentWnd* second = GetTextTransitionWindow(1);
    auto* shown = AsMedia(GetShownItem());
    const bool text = shown && shown->IsTextItem();
    const double duration = std::max<int32_t>(1, m_textFadeDuration);
    const int alpha = int(double(NowMs() - m_textFadeStart) / duration * 255.0);
    if (alpha < 255 && text) {
        if (first)
            first->SetLayeredAttributes(first->GetColourKey(), alpha);
        if (second)
            second->SetLayeredAttributes(second->GetColourKey(), 255 - alpha);
        return;
    }
    m_textFadeTimer.Stop();
    if (first)
        first->SetLayeredAttributes(first->GetColourKey(), 255);
    if (second)
        second->SetLayeredAttributes(second->GetColourKey(), 0);
    if (text && first && !first->GetLayerPicture().IsOk())
        ShowItem(shown, GetNotifyWindow(), kShowItemRecompose, 0, 0, -1, 0);
    if (text && GetForegroundWindow().IsForegroundWindowCreated()) {
        // The text stays on the foreground layer once the fade is over.
        GetForegroundWindow().SetLayerPicture(GetPicture());
        GetForegroundWindow().ShowLayer(true);
    }
    if (first)
        first->ShowLayer(false);
    if (second)
        second->ShowLayer(false);
}

void CMonitorWnd::OnClipEnded(wxEvent& event)
{
    auto& ended = static_cast<CClipEndedEvent&>(event);
    CMediaHandle* handle = ended.GetHandle();
    const auto report = [this](int32_t item, int kind) {
        if (m_hooks.mediaFinished)
            m_hooks.mediaFinished(item, kind);
    };
    if (handle && handle == GetSoundtrackLayer().GetHandle()) {
        report(GetSoundtrackLayer().m_key.item, 2);
        if (m_advanceType == 4) {
            CloseSoundtrack(-1);
            Advance();
        }
        return;
    }
    for (size_t i = 0; i < m_extraLayers.size(); ++i)
        if (handle && handle == m_extraLayers[i]->GetHandle()) {
            report(m_extraLayers[i]->m_key.item, 2);
            if (m_advanceType == 4) {
                CloseSoundtrack(int(i));
                Advance();
            }
            return;
        }
    // A clip of none of this window's layers (one closed meanwhile, or another window's)
    // ends nothing that is shown here.
    CMotionManager& foreground = GetForegroundWindow().GetOwnLayer();
    if (handle && handle != m_layer.GetHandle() && handle != foreground.GetHandle() &&
        !(m_layer.m_pFollow && handle == m_layer.m_pFollow->GetHandle()))
        return;
    // The background's end: its stream in slot 0, or its Flash container, which reports
    // its end without a media handle as the event's object.
    const bool backgroundFlash = !handle && m_layer.m_playerWindow &&
                                 ended.GetEventObject() == dynamic_cast<wxObject*>(m_layer.m_playerWindow);
    if (!(handle == m_layer.GetHandle() && ended.GetSlot() == 0) && !backgroundFlash) {
        report(-1, 1);
        if (m_advanceType == 3)
            Advance();
        return;
    }
    report(-1, 0);
    if (m_advanceType == 2) {
        const CMainItem* shown = GetShownItem();
        if (shown && shown->HasSubItems() && !OnLastPage(*shown)) {
            m_layer.Seek(m_layer.m_playFrom);
            m_layer.Play(0);
        }
        Advance();
    }
}

void CMonitorWnd::OnOutputEnable(wxCommandEvent&)
{
    Enable(true);
    UpdateCover();
}

void CMonitorWnd::OnScreenCopyResult(wxCommandEvent&)
{
    // The screen copy arrives as EVT_SCREEN_COPY (OnScreenCopy).
}

void CMonitorWnd::OnScreenCopy(wxThreadEvent& event)
{
    const auto copy = event.GetPayload<std::shared_ptr<const CRgbaPicture>>();
    // Dropped while the copy is off or the window draws (a transition, a capture).
    if (!copy || !copy->IsOk() || !GetScreenCopyThread().IsEnabled())
        return;
    std::unique_lock drawing(m_drawing, std::try_to_lock);
    if (!drawing.owns_lock())
        return;
    {
        std::lock_guard guard(m_shownLock);
        int width = m_shownPicture.GetWidth(), height = m_shownPicture.GetHeight();
        if (m_shownIsPicture || width <= 0 || height <= 0) {
            const wxRect rect = GetPictureRect();
            width = rect.width;
            height = rect.height;
        }
        if (width > 0 && height > 0 && (copy->GetWidth() != width || copy->GetHeight() != height))
            m_shownPicture = ResizePicture(*copy, width, height, ResizeQuality::Smooth);
        else
            m_shownPicture = *copy;
        m_shownIsPicture = false;
    }
    drawing.unlock();
    if (m_hooks.screenCopied)
        m_hooks.screenCopied();
}

void CMonitorWnd::TargetScreenCopy()
{
    GetScreenCopyThread().SetTarget(this, &m_drawing, [this] {
        // Each pass takes the last composition and asks for the next one.
        CallAfter([this] { ComposeForScreenCopy(); });
        return m_presenter.GetLastFrame();
    });
}

void CMonitorWnd::OnPaintTransition(wxPaintEvent& event)
{
    CGDIThread* thread = m_transition.GetThread();
    // Once the thread ended its last frame is the picture: the ordinary paint. The frame is
    // read in place (the thread waits meanwhile) into the form the paint copies from.
    const wxRect pictureRect = GetPictureRect();
    const auto convert = [&](const CRgbaPicture& frame) { m_presenter.SetTransitionFrame(frame, pictureRect); };
    if (!thread || thread->HasEnded() || !m_transition.TakeFrame(convert)) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    auto* cr = static_cast<cairo_t*>(dc.GetImpl() ? dc.GetImpl()->GetCairoContext() : nullptr);
    if (cr) {
        // The foreground layer paints only with the drawing lock, as in the ordinary paint.
        const std::vector<CPictureLayer*> layers = PaintedLayers(false);
        wxRect area = GetUpdateRegion().GetBox();
        if (area.IsEmpty())
            area = wxRect(GetClientSize());
        std::lock_guard guard(GetPictureLock());
        m_presenter.PaintTransition(cr, pictureRect, area, layers);
    }
    m_transition.Presented();
}

void CMonitorWnd::OnTransitionEnded()
{
    // The end of a transition turns the copy off; a live web page goes on changing, and
    // only the copy brings its pictures to the stage display and the program boxes.
    if (!m_transition.IsRunning() && FindWebBrowser(this) && IsShownOnStage())
        GetScreenCopyThread().Enable();
}

void CMonitorWnd::OnSizeCover(wxSizeEvent& event)
{
    event.Skip();
    if (!m_cover)
        return;
    const wxWindow* top = wxGetTopLevelParent(this);
    const auto* frame = dynamic_cast<const wxTopLevelWindow*>(top);
    m_cover->FollowOutputWindow(frame && frame->IsIconized() ? 1 : 0);
}

void CMonitorWnd::OnDestroyWindow(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == this)
        GetScreenCopyThread().Disable();
}

CoverState CMonitorWnd::GetCoverState()
{
    const CMainItem* shown = GetShownItem();
    CoverState state;
    state.itemShown = shown != nullptr;
    state.slideShow = shown && shown->GetCueType() == CueTypePowerPoint;
    state.hideCursor = m_hooks.hideCursor && m_hooks.hideCursor();
    state.showCursorOverAnimationAndWeb =
        m_hooks.showCursorOverAnimationAndWeb && m_hooks.showCursorOverAnimationAndWeb();
    state.hasPlayerOrHostedView = HasEmbeddedPlayer() || GetPdfView(0, false) || GetPdfView(1, false) ||
                                  (shown && shown->GetCueType() == CueTypeWeb);
    state.outputVisible = GetHandle() && IsShownOnScreen();
    return state;
}

bool CMonitorWnd::IsCoverUnneeded()
{
    return ::IsCoverUnneeded(GetCoverState());
}

void CMonitorWnd::UpdateCover()
{
    const CoverState state = GetCoverState();
    if (!state.outputVisible)
        return;
    if (m_cover) {
        m_cover->SetHideCursor(state.hideCursor);
        m_cover->UpdateCover(state);
    } else {
        // Without a cover the window itself stays enabled.
        Enable(true);
    }
}

void CMonitorWnd::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!HasEmbeddedPlayer() && !GetPdfView(0, false) && !GetPdfView(1, false) && !FindWebBrowser(this)) {
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != wxGetTopLevelParent(this))
            top->SetFocus();
    }
}

void CMonitorWnd::ListLayer(CMotionManager* layer)
{
    if (!layer || std::find(m_nowPlaying.begin(), m_nowPlaying.end(), layer) != m_nowPlaying.end())
        return;
    m_nowPlaying.push_back(layer);
    if (m_hooks.listNowPlaying)
        m_hooks.listNowPlaying(layer);
}

void CMonitorWnd::UnlistLayer(CMotionManager* layer)
{
    const auto it = std::find(m_nowPlaying.begin(), m_nowPlaying.end(), layer);
    if (it == m_nowPlaying.end())
        return;
    m_nowPlaying.erase(it);
    if (m_hooks.unlistNowPlaying)
        m_hooks.unlistNowPlaying(layer);
}

void CMonitorWnd::CaptureShownPicture()
{
    // The presenter's frame is what the screen shows; no screen grab.
    Present();
    std::lock_guard drawing(m_drawing);
    std::lock_guard guard(m_shownLock);
    m_shownPicture = m_presenter.GetLastFrame();
    m_shownIsPicture = false;
}

void CMonitorWnd::ShownIsCopyOfPicture()
{
    {
        std::lock_guard guard(m_shownLock);
        if (!m_shownIsPicture)
            return;
    }
    CRgbaPicture copy;
    {
        std::lock_guard guard(GetPictureLock());
        copy = GetPicture();
    }
    std::lock_guard guard(m_shownLock);
    m_shownPicture = std::move(copy);
    m_shownIsPicture = false;
}

void CMonitorWnd::ShownIsPicture()
{
    std::lock_guard guard(m_shownLock);
    m_shownPicture = CRgbaPicture();
    m_shownIsPicture = true;
}

CRgbaPicture CMonitorWnd::GetShownPicture()
{
    {
        std::lock_guard guard(m_shownLock);
        if (!m_shownIsPicture)
            return m_shownPicture;
    }
    std::lock_guard guard(GetPictureLock());
    return GetPicture();
}

// ---------------------------------------------------------------- presenting

void CMonitorWnd::GetRenderSize(LONG* width, LONG* height)
{
    const wxSize size = GetHandle() ? GetClientSize() : wxSize();
    if (width)
        *width = size.x;
    if (height)
        *height = size.y;
}

void CMonitorWnd::PresentFrame(std::shared_ptr<const CVideoFrame> frame)
{
    // The mixer holds the drawing lock here, which guards the rectangle.
    m_presenter.TakeFrame(frame, m_frameRect);
    CallAfter([this] {
        if (GetHandle())
            RefreshRect(GetPictureRect(), false);
    });
}

void CMonitorWnd::ComposeForScreenCopy()
{
    // The window paints the mixer's frames straight to the screen; the copy gets them
    // with the layers over them (a web page over a playing video) from a composition of
    // their own, made at the copy's pace and only while it runs.
    if (GetScreenCopyThread().IsEnabled() && m_backgroundVideoRunning && m_presenter.HasFrame())
        Present();
}

std::vector<CPictureLayer*> CMonitorWnd::OrderedLayers()
{
    std::vector<CPictureLayer*> layers;
    const auto& attached = GetLayers();
    CPictureLayer* foreground = &GetForegroundWindow();
    // The foreground window lies under the transparent layer, the text windows and
    // the keyed message.
    if (std::find(attached.begin(), attached.end(), foreground) != attached.end())
        layers.push_back(foreground);
    for (CPictureLayer* layer : attached)
        if (layer != foreground)
            layers.push_back(layer);
    return layers;
}

void CMonitorWnd::Present()
{
    const std::vector<CPictureLayer*> layers = OrderedLayers();
    std::lock_guard guard(GetPictureLock());
    m_presenter.Compose(GetPictureSurface(), m_backgroundVideoRunning != 0, GetPictureRect(), layers);
}

std::vector<CPictureLayer*> CMonitorWnd::PaintedLayers(bool withForeground)
{
    std::vector<CPictureLayer*> layers = OrderedLayers();
    // On the screen the browser itself lies there: a picture of it under the browser
    // would only show beside it while the browser moves.
    std::erase(layers, static_cast<CPictureLayer*>(&m_webPage));
    if (!withForeground)
        std::erase(layers, static_cast<CPictureLayer*>(&GetForegroundWindow()));
    return layers;
}

bool CMonitorWnd::PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area)
{
    const std::vector<CPictureLayer*> layers = PaintedLayers(true);
    std::lock_guard guard(GetPictureLock());
    // On the screen the window makes its pixels now: the first picture fired finds its
    // block ready.
    GetPictureSurface().GetCairoSurface();
    if (m_paintThroughTransitionFrame && !m_lastItem && !m_backgroundVideoRunning && area.Contains(picture)) {
        m_paintThroughTransitionFrame = false;
        PaintBlackOfServerKind(cr, picture);
        m_presenter.ReadyTransitionFrame(GetPictureSurface());
        m_presenter.PaintTransition(cr, picture, area, layers);
        return true;
    }
    m_presenter.Paint(cr, GetPictureSurface(), m_backgroundVideoRunning != 0, picture, area, layers);
    return true;
}

bool CMonitorWnd::PaintShownWithoutDrawingLock(_cairo* cr, const wxRect& picture, const wxRect& area)
{
    // The presenter's frame, the held picture and the window's picture have locks of
    // their own: a paint that cannot have the drawing lock in time shows them, without the
    // foreground layer, which paints only with it, instead of a black picture between two
    // pictures of a video.
    const std::vector<CPictureLayer*> layers = PaintedLayers(false);
    std::lock_guard guard(GetPictureLock());
    m_presenter.Paint(cr, GetPictureSurface(), m_backgroundVideoRunning != 0, picture, area, layers);
    return true;
}
