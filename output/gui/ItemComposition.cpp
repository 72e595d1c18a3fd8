// Composing an item into a preview window: which media layers close and open, the
// picture of the current slide, the overlays laid over running video, the foreground
// window, text over moving backgrounds, the soundtrack and the web page.
#include "output/gui/PreviewWnd.h"

#include "base/GlobalHelpers.h"
#include "media/ImageFilters.h"
#include "media/MediaHandle.h"
#include "media/ThumbnailCache.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "output/ItemPicture.h"
#include "output/gui/SlideShowLayer.h"
#include "output/gui/WebLayer.h"
#include "platform/StringTable.h"
#include "platform/gui/WebView.h"

#include <wx/filename.h>

#include <chrono>

namespace {

// Replaces the cue type for the next composed media item only; 0 or less means none is set.
// ShowItem puts it back to 0 as it takes it.
int g_oneShotCueType = 0;
// Anything but 0 shows text over video in the windows used over Flash, instead of handing the
// picture to the video's handle.
int g_textWindowOption = 0;
// While false, ShowItem starts no moving background and no foreground video; foreground Flash
// movies and PDF pages still open.
bool g_openVideos = true;
// Finds the layer owner that shows a capture device, by the device's name. While it is empty no
// device counts as shown elsewhere.
CaptureDeviceLookup g_captureWindows;

// Bits of ShowItem's flags. The play bits ask for running media, the "no" bits leave a part out
// altogether and win over the play bits.
constexpr uint32_t kPlayForeground = 0x1;
constexpr uint32_t kPlayBackground = 0x2;
constexpr uint32_t kNoBackground = 0x4;
constexpr uint32_t kNoForeground = 0x8;
constexpr uint32_t kOpenSoundtrack = 0x20;
constexpr uint32_t kWebInPreview = 0x40;
constexpr uint32_t kNoInvalidate = 0x200;
// Only the background changes: the foreground's media stay open, and a web page or slide show is
// kept in place rather than started again.
constexpr uint32_t kOnlyBackground = 0x10000;
// Lets a live background video run on when its name and place are the same as those already
// playing.
constexpr uint32_t kReshow = 0x10;
constexpr uint32_t kAdvancingPage = 0x400;
constexpr uint32_t kNoLoadErrorBox = 0x800;

// "dissolve"
constexpr unsigned kDissolveNameId = 51735;

// 0x00BBGGRR to the 0xRRGGBB of picture layers.
uint32_t ToRgb(uint32_t colorRef)
{
    // Red and blue change places and green stays: 0x00112233 becomes 0x332211.
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

// Right and bottom lie one past the last pixel: x 10 with width 100 gives right 110, where
// wxRect::GetRight() gives 109.
RECT ToRECT(const wxRect& r)
{
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// One byte a pixel: 0 where the picture has the key colour (0x00BBGGRR), 255 elsewhere.
std::vector<uint8_t> NonKeyMask(const CRgbaPicture& picture, uint32_t key)
{
    // Needs a picture whose empty parts are filled with exactly the key colour; any other colour
    // counts as content and covers what lies behind.
    std::vector<uint8_t> mask(size_t(picture.GetWidth()) * size_t(picture.GetHeight()));
    const uint8_t* p = picture.Pixels().data();
    for (uint8_t& m : mask) {
        m = PixelHasColour(p, key) ? 0 : 255;
        p += 4;
    }
    return mask;
}

// A part of a picture; rect in the picture's coordinates, clipped.
CRgbaPicture CutPicture(const CRgbaPicture& source, const wxRect& rect)
{
    // The result is smaller than asked for where the rectangle sticks out: 100 x 50 at x -10 of a
    // 640 x 480 picture gives a part of 90 x 50, taken from x 0.
    const wxRect r = rect.Intersect(wxRect(0, 0, source.GetWidth(), source.GetHeight()));
    CRgbaPicture part(r.width, r.height);
    for (int y = 0; y < r.height; ++y)
        std::copy_n(source.Pixel(r.x, r.y + y), size_t(r.width) * 4, part.Row(y));
    return part;
}

wxRect Shifted(wxRect rect, int dx, int dy)
{
    rect.Offset(dx, dy);
    return rect;
}

bool IsMovingBackgroundOf(const CMediaItem* item)
{
    return item && item->IsBackgroundMoving();
}

int64_t NowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so a running fade keeps its
    // length. Only differences between two values mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void CPreviewWnd::SetTextWindowOption(int option)
{
    g_textWindowOption = option;
}

void CPreviewWnd::SetOneShotCueType(int cueType)
{
    g_oneShotCueType = cueType;
}

void CPreviewWnd::SetOpenVideos(bool open)
{
    g_openVideos = open;
}

bool CPreviewWnd::GetOpenVideos()
{
    return g_openVideos;
}

void CPreviewWnd::SetCaptureDeviceWindows(CaptureDeviceLookup lookup)
{
    g_captureWindows = std::move(lookup);
}

// True only when another owner holds the capture device. ShowItem then draws that part into the
// picture as well, since the device's running image belongs to the other window.
bool CPreviewWnd::IsDeviceShownElsewhere(CMediaItem& item, const CMediaData& media)
{
    if (media.SourceType != kSourceCapture || !g_captureWindows)
        return false;
    wxString name = media.GetSourcePath(&item);
    // A leading star is not part of the name that the lookup knows.
    if (name.StartsWith(wxS("*")))
        name = name.Mid(1);
    IMediaLayerOwner** entry = g_captureWindows(name);
    // Both a missing entry and an entry without an owner mean that the device is free. The cast
    // makes the comparison use the same base class pointer that the table holds.
    return entry && *entry && *entry != static_cast<IMediaLayerOwner*>(this);
}

wxRect CPreviewWnd::GetMediaRect(const CMediaItem& item, const CMediaData& data, int cueType) const
{
    // Media of unknown size fill the whole picture area. Otherwise the placement is worked out
    // from a corner at 0,0, and the area's own corner is added at the end, so the result is in
    // window coordinates.
    const wxRect picture = GetPictureRect();
    if (data.sizeX <= 0 || data.sizeY <= 0)
        return picture;
    PictureOffset offset;
    PictureExtent placed{data.sizeX, data.sizeY};
    ComputePicturePlacement(offset, {picture.width, picture.height}, placed, data.LayoutType2, data.Layout, cueType);
    (void)item;
    return wxRect(picture.x + offset.x, picture.y + offset.y, placed.cx, placed.cy);
}

// The key is the colour that stands for "nothing here" in a composed picture. Masks, overlays and
// text windows must all take it from the same item, or the empty areas would turn opaque.
uint32_t CPreviewWnd::BackgroundKey(CMediaItem& item) const
{
    return GetTransparentColorKey(item.GetVerseBackground(item.CurrentPage));
}

// Composes in a fixed order: settle the flags, close what the new item does not use, keep a copy
// of the item, draw the still parts, lay the overlay and the foreground window, then open the
// media. What a running medium shows is left out of the picture, and what none shows is drawn into
// it. An empty picture area ends the call before any state changes.
void CPreviewWnd::ShowItem(const CItem* item, wxWindow* notify, uint32_t flags, int, int keepBackground,
                           int excludedPart, int senderId)
{
    if (GetPictureRect().IsEmpty())
        return;
    m_mirror = false;
    // Composing again ignores the item, flags and excluded part passed in and takes those of the
    // last call, so a resize needs no knowledge of what is shown. The notify window also stays the
    // last one.
    if (flags & kShowItemRecompose) {
        item = m_shownItem.get();
        flags = m_storedFlags | kShowItemRecompose;
        excludedPart = m_storedExcludedPart;
    } else {
        m_storedFlags = flags;
        m_notifyWindow = notify;
        m_storedExcludedPart = excludedPart;
    }
    const bool live = !IsPreviewWindow();

    if (!item) {
        CloseLayer(1);
        ClosePlayerWindow(1);
        CloseLayer(0);
        ClosePlayerWindow(0);
        ClosePdfView(1);
        ClosePdfView(0);
        DeleteWebLayer();
        if (live)
            HidePowerPointCue();
        m_shownItem.reset();
        m_foreground->DestroyForegroundWindow();
        if (IsPreviewWindow()) {
            {
                // The lock guards the hand-over to m_surface. Where an item is drawn below, the
                // slow drawing into m_picture happens outside it and only the copy within.
                std::lock_guard guard(m_pictureLock);
                m_picture.Create(m_picture.GetWidth(), m_picture.GetHeight());
                m_surface.Assign(m_picture);
            }
            if (GetHandle())
                Refresh(true);
        }
        m_backgroundVideoRunning = 0;
        m_overlayForeground = m_overlayBackground = wxRect();
        return;
    }

    if (!m_picture.IsOk()) {
        const wxRect picture = GetPictureRect();
        m_picture.Create(picture.width, picture.height);
    }

    // Cues without media of their own (comments, sections, controls) show their type's
    // picture.
    auto* source = dynamic_cast<CMediaItem*>(const_cast<CItem*>(item));
    if (!source) {
        // Nothing of the last cue's media goes on under it.
        if (!(flags & kShowItemRecompose)) {
            CloseLayer(1);
            ClosePlayerWindow(1);
            // The background layer is closed only when it plays a video through a handle of its
            // own, not while it follows another layer.
            if (!m_layer.m_pFollow && m_layer.GetHandle() && m_layer.GetHandle()->HasControl() &&
                m_layer.GetHandle()->IsVideoLoaded(0))
                CloseLayer(0);
            ClosePlayerWindow(0);
            ClosePdfView(1);
            ClosePdfView(0);
            DeleteWebLayer();
            m_foreground->DestroyForegroundWindow();
        }
        // When composing again the item is the stored copy itself; replacing it here would free it
        // while it is still being drawn. An item that is no CMainItem is drawn but leaves no copy.
        if (const auto* cue = dynamic_cast<const CMainItem*>(item); cue != m_shownItem.get())
            m_shownItem = cue ? CloneItem(*cue) : nullptr;
        RenderItemPicture(const_cast<CItem*>(item), m_picture, 0, true, true, excludedPart, live, flags);
        {
            std::lock_guard guard(m_pictureLock);
            m_surface.Assign(m_picture);
        }
        if (GetHandle())
            Refresh(false);
        return;
    }

    CMotionManager& fgLayer = m_foreground->GetOwnLayer();
    m_layer.m_pOwner = this;
    fgLayer.m_pOwner = this;

    // Values of this composition.
    int cueType = source->GetCueType();
    if (g_oneShotCueType > 0) {
        cueType = g_oneShotCueType;
        g_oneShotCueType = 0;
    }
    if (flags & kNoForeground)
        flags &= ~kPlayForeground;
    if (flags & kNoBackground)
        flags &= ~kPlayBackground;
    const bool textItem = source->IsTextItem();
    const bool bgFlash = source->IsBackgroundFlash();
    const bool bgVideo = source->IsBackgroundVideo();
    // A kept background counts as showing even if the new item has no moving background, so that
    // it is neither closed nor drawn over further down.
    bool showBG = keepBackground || ((flags & kPlayBackground) && source->IsBackgroundMoving());
    // Whether the foreground is a running medium at all. A presentation counts only in a preview
    // over a running background, and even then it is drawn as a picture: playFG leaves it out.
    const bool fgIsMedia = !(flags & kNoForeground) &&
                           (cueType == CueTypeVideo || cueType == CueTypeAnimation || cueType == CueTypePDF ||
                            (cueType == CueTypePowerPoint && !live && showBG)) &&
                           source->Foreground.SourceType != kSourceNone;
    bool playFG = fgIsMedia && (flags & kPlayForeground) && cueType != CueTypePowerPoint;
    // With still Flash on, a preview treats Flash as not playing, which makes the drawing step
    // below put its picture there instead.
    if (IsPreviewWindow() && GetStillFlash()) {
        if (bgFlash)
            showBG = false;
        if (cueType == CueTypeAnimation)
            playFG = false;
    }
    // A device that another window shows is drawn as a picture here.
    const bool fgDeviceBusy = playFG && IsDeviceShownElsewhere(*source, source->Foreground);
    const bool bgDeviceBusy = showBG && IsDeviceShownElsewhere(*source, source->GetCurrentBackgroundData());
    // Tells whether a video handle takes part, and so whether still pictures must be laid over it
    // as an overlay. A video cue over a Flash background does not count, as there is no background
    // video to share.
    const bool needsVideo = (cueType == CueTypeVideo && !bgFlash && playFG) || (bgVideo && showBG);
    const bool fgValid = (cueType == CueTypeVideo || cueType == CueTypeImage || cueType == CueTypePowerPoint) &&
                         source->Foreground.IsValidForLayer(cueType, kLayerForeground);
    const bool flashValid = IsPreviewWindow() && !GetStillFlash() && cueType == CueTypeAnimation &&
                            source->Foreground.IsValidForLayer(cueType, kLayerForeground);
    // A Flash background has a window of its own that covers this window's picture, so text and
    // foreground pictures need another window above it. A preview that plays a video cue over
    // Flash needs one too.
    const bool needsFGWindow = (showBG && !(flags & kNoForeground) && (textItem || fgValid || flashValid) && bgFlash) ||
                               (IsPreviewWindow() && (flags & kPlayForeground) && bgFlash && cueType == CueTypeVideo);

    // Must come before the stored item is replaced, because CloseUnusedMedia compares the new item
    // with the old one.
    if (!(flags & kShowItemRecompose))
        CloseUnusedMedia(*source, cueType, showBG, playFG, needsVideo, flags);

    // A new item: a still background of the old one may carry over to a new one that
    // has none of its own.
    std::unique_ptr<CMediaData> carried;
    // The background is copied before the reset, since it lives inside the stored item that the
    // reset frees. Playable media are not carried over, only still ones.
    if (m_shownItem.get() != item) {
        auto* stored = dynamic_cast<CMediaItem*>(m_shownItem.get());
        if (stored && ((live && source->GetCurrentBackgroundData().SourceType == kSourceNone) || keepBackground)) {
            CMediaData& old = stored->GetCurrentBackgroundData();
            if (!old.IsPlayable())
                carried = std::make_unique<CMediaData>(old);
        }
        m_shownItem.reset();
    }
    // From here on the window's copy is used, so a carried background changes the copy and not the
    // caller's item. When composing again the copy is already in place and no new one is made.
    if (!m_shownItem)
        m_shownItem = CloneItem(*source);
    auto* shown = static_cast<CMediaItem*>(m_shownItem.get());
    if (carried)
        shown->GetCurrentBackgroundData() = *carried;

    // A hidden drop preview stops here: its copy is up to date for a later composition, but
    // nothing is drawn or opened.
    if (IsDropPreview() && !IsShown())
        return;
    bool render = true;
    // The live slide show lies over the cue's place, so the slide is not drawn into the picture. A
    // live sound cue draws nothing at all and the last picture stays.
    if (live && cueType == CueTypePowerPoint)
        flags |= kNoForeground;
    if (live && cueType == CueTypeSound)
        render = false;

    const int page = shown->GetCurrentPage(false);
    if (render) {
        // A kept still background is drawn again: no medium shows it.
        const bool bgPlays = showBG && (source->IsBackgroundMoving() ||
                                        (m_layer.GetHandle() && m_layer.GetHandle()->HasControl() &&
                                         m_layer.GetHandle()->IsSourceLoaded(0)));
        // Each part is drawn only if no medium here shows it. For text over a running video the
        // background is skipped and the text is drawn; a device busy in another window is drawn in
        // spite of showBG.
        const bool drawBG = (!bgPlays || bgDeviceBusy) && !(flags & kNoBackground);
        const bool drawFG = (!playFG || fgDeviceBusy) && !(flags & kNoForeground);
        RenderItemPicture(shown, m_picture, page, drawBG, drawFG, excludedPart, live, flags);
        std::lock_guard guard(m_pictureLock);
        if ((flags & kNoBackground) && !live) {
            // A preview without its background shows the foreground over black: the key
            // colour the picture is filled with (next to the background's own) is left clear.
            const uint32_t key = BackgroundKey(*shown);
            m_surface.Assign(m_picture, nullptr, (key & 0xFF) << 16 | (key & 0xFF00) | ((key >> 16) & 0xFF));
        } else {
            m_surface.Assign(m_picture);
        }
    }
    // With video involved this early repaint is skipped; the one at the end of the composition
    // follows once overlay and media are in place.
    if (IsPreviewWindow() && !(flags & kNoInvalidate) && !needsVideo && GetHandle())
        Refresh(true);

    if (needsVideo && (live || (flags & kNoInvalidate)))
        SetVideoOverlay(*shown, cueType, showBG, playFG, keepBackground, flags);

    // The foreground window over a Flash background.
    if (needsFGWindow) {
        // An existing window is used again, so moving from one cue over Flash to the next does not
        // tear it down and build it up in between.
        if (!m_foreground->IsForegroundWindowCreated())
            m_foreground->CreateForegroundWindow(this, GetPictureRect());
        const auto* storedCopy = shown;
        const bool overFlashText = textItem && storedCopy->IsBackgroundFlash() && source->FGTransition < 1;
        if (overFlashText || cueType == CueTypeImage || cueType == CueTypeAnimation || cueType == CueTypeVideo ||
            cueType == CueTypePowerPoint) {
            m_foreground->SetLayerPlace(GetMediaRect(*shown, shown->Foreground, cueType));
            m_foreground->ShowLayer(true);
            if (cueType == CueTypeImage) {
                const wxRect place = m_foreground->GetLayerPlace();
                const wxRect picture = GetPictureRect();
                // The place is in window coordinates and the picture starts at its own 0,0. With
                // the picture area at 20,10, a place at 120,60 is cut from 100,50.
                CRgbaPicture part = CutPicture(m_picture, Shifted(place.Intersect(picture), -picture.x, -picture.y));
                m_foreground->SetLayerPicture(part);
                // Pixels of the key colour get 0 in the mask, so the Flash movie shows through
                // around the image.
                m_foreground->SetLayerMask(NonKeyMask(part, BackgroundKey(*shown)));
            }
        } else {
            m_foreground->SetLayerMask({});
            m_foreground->ShowLayer(true);
        }
    } else if (m_foreground->IsForegroundWindowCreated()) {
        m_foreground->DestroyForegroundWindow();
    }

    // The soundtrack: the cue's own for a single-page cue, else the slide's.
    {
        // A cue without sub-items has one soundtrack for all, kept under page -1; otherwise each
        // page has its own and is kept under its number, so that changing pages can change the
        // sound.
        const bool ownRecord = !shown->HasSubItems();
        CMediaData& soundtrack = ownRecord ? shown->Soundtrack : shown->GetVerseCueData(page).Soundtrack;
        if (flags & kOpenSoundtrack) {
            if (soundtrack.SourceType == kSourceFile && wxFileName::FileExists(soundtrack.GetSourcePath(shown)))
                OpenSoundtrack(soundtrack, CLayerKey{shown->GetUniqueNumber(), ownRecord ? -1 : page, notify});
        } else if (IsPreviewWindow()) {
            CloseSoundtrack(0);
        }
    }

    // A page shown again in place, or under a new background, only follows the picture.
    if ((flags & (kShowItemRecompose | kOnlyBackground)) && shown->Foreground.SourceType == kSourceWeb) {
        if (CWebView* browser = FindWebBrowser(this)) {
            browser->SetSize(GetPictureRect());
            browser->Refresh(true);
        }
    }

    if ((live || (flags & kWebInPreview)) && cueType == CueTypeWeb &&
        !(flags & kNoForeground))
        ShowWebLayer(*shown, m_notifyWindow);

    // Media, when the window plays them.
    if ((flags & (kPlayForeground | kPlayBackground)) && cueType != CueTypeSound) {
        if (showBG && g_openVideos) {
            // The background in effect: a page that inherits the cue's plays the cue's.
            CMediaData& background = shown->GetVerseBackground(shown->GetCurrentPage(true));
            const bool layerStream = m_layer.GetHandle() && m_layer.GetHandle()->IsSourceLoaded(0);
            const bool videoCase = bgVideo || layerStream;
            if (videoCase) {
                bool reopen = !keepBackground;
                // The same video at the same place runs on instead of starting from its beginning.
                // Both name and place must match, since a changed layout needs the layer opened
                // anew.
                if (reopen && live && (flags & kReshow) && m_layer.m_mediaName == background.GetSourceDisplayName()) {
                    const wxRect wanted = GetMediaRect(*shown, background, CueTypeVideo);
                    const RECT& have = m_layer.m_rcVideo;
                    // wxRect's right and bottom are the last pixels inside, while RECT's lie one
                    // beyond, hence the added 1.
                    if (have.left == wanted.x && have.top == wanted.y && have.right == wanted.GetRight() + 1 &&
                        have.bottom == wanted.GetBottom() + 1)
                        reopen = false;
                }
                if (reopen)
                    OpenLayerMedia(background, 0, nullptr, flags, senderId);
            } else if (bgFlash) {
                // A kept Flash background goes on in its player; it is opened only when asked for
                // anew or when no player is there.
                if (!(keepBackground && m_layer.m_playerWindow))
                    ShowFlashLayer(background, 0, flags, 0);
                if (textItem) {
                    const CCueData& slide = shown->GetVerseCueData(page);
                    ShowTextOverFlash(*shown, live && slide.FGTransition > 0);
                }
            }
            if (videoCase && textItem) {
                const CCueData& slide = shown->GetVerseCueData(page);
                bool fade = live && slide.FGTransition > 0;
                // When a newly opened background has the dissolve transition, or TransNumber1 is
                // 1, the text is set without a fade of its own. Over a kept background the slide's
                // own transition decides.
                if (!keepBackground && (background.TransitionName == StringTable::Load(kDissolveNameId) ||
                                        background.TransNumber1 == 1))
                    fade = false;
                // Must follow the opening of the background above: ShowTextOverVideo does nothing
                // until the layer's handle has its video loaded.
                if (g_textWindowOption != 0)
                    ShowTextOverFlash(*shown, fade);
                else
                    ShowTextOverVideo(*shown, fade);
            }
        }
        if (playFG) {
            if (cueType == CueTypeAnimation) {
                ShowFlashLayer(shown->Foreground, 1, flags, 0);
            } else if (cueType == CueTypePDF) {
                ShowPdfLayer(shown->Foreground, 1, flags, page, 0);
            } else if (cueType == CueTypeVideo && g_openVideos) {
                // Over a video background the foreground is opened with the background's layer as
                // partner; otherwise it stands alone. If it cannot be opened, the window made for
                // it is removed again so that it does not cover the Flash movie.
                if (!OpenLayerMedia(shown->Foreground, 1, needsVideo ? &m_layer : nullptr, flags, senderId) &&
                    needsFGWindow)
                    m_foreground->DestroyForegroundWindow();
            }
        } else if (needsVideo && !textItem) {
            // A text item's page already lies over the video, keyed (above); an unkeyed
            // copy in the same place would hide the video.
            CMediaHandle* handle = m_layer.GetPlayingHandle();
            if (handle && handle->HasControl()) {
                const wxRect picture = GetPictureRect();
                if (!(flags & kNoForeground) && ((fgIsMedia && IsPreviewWindow()) || cueType != CueTypeVideo ||
                                                 cueType == CueTypeImage || cueType == CueTypePowerPoint)) {
                    // The overlay is cut from the composed picture and laid at the same place, so
                    // the still foreground appears over the running video just where it was drawn.
                    const wxRect rect = GetMediaRect(*shown, shown->Foreground, cueType);
                    const CDibPicture overlay =
                        RgbaToDib(CutPicture(m_picture, Shifted(rect, -picture.x, -picture.y)));
                    const RECT r = ToRECT(rect);
                    handle->SetBitmap(1, 1, &overlay, 255, false, 0, &r);
                } else {
                    const RECT r = ToRECT(picture);
                    handle->SetBitmap(1, 1, nullptr, 255, false, 0, &r);
                }
            }
        }
    }

    // The live output runs a presentation cue as a slide show over its place; any
    // other cue ends the show.
    if (live && cueType == CueTypePowerPoint && shown->Foreground.SourceType == kSourceFile) {
        // When only the place or the background changes, the running show is asked to follow and
        // not to start again.
        const bool moveOnly = (flags & (kShowItemRecompose | kOnlyBackground)) != 0;
        if (!ShowPowerPointCue(shown, this, GetMediaRect(*shown, shown->Foreground, CueTypePowerPoint),
                               (flags & kAdvancingPage) != 0, m_notifyWindow, moveOnly) &&
            !(flags & kNoLoadErrorBox))
            ShowImageLoadError(shown->Foreground.GetSourceDisplayName(), -1);
    } else if (live) {
        HidePowerPointCue();
    }

    // The live window is always repainted, without erasing. A preview can be kept from repainting
    // by kNoInvalidate, for callers that take the picture themselves.
    if (!IsPreviewWindow()) {
        if (GetHandle())
            Refresh(false);
    } else if (!(flags & kNoInvalidate) && GetHandle()) {
        Refresh(true);
    }
}

// Starts from closing everything and clears a flag only where the new item goes on using that
// medium, so a kind of cue that no case names ends with its media closed.
void CPreviewWnd::CloseUnusedMedia(const CMediaItem& item, int cueType, bool showBG, bool playFG, bool needsVideo,
                                   uint32_t flags)
{
    bool closeFG = true, closeFGPlayer = true, closeBG = true, closeBGPlayer = true, closeFGPdf = true;
    const auto& background = const_cast<CMediaItem&>(item).GetCurrentBackgroundData();
    if (showBG) {
        const bool video = const_cast<CMediaItem&>(item).IsBackgroundVideo();
        // A running video background may stay for another video or for an item without a
        // background source. A still or Flash background ends it, and so does a preview that needs
        // no video.
        closeBG = (!video && background.SourceType != kSourceNone) || (IsPreviewWindow() && !needsVideo);
        closeBGPlayer = !item.IsBackgroundFlash();
    }
    if (playFG) {
        const bool hasSource = item.Foreground.SourceType != kSourceNone;
        const auto* stored = dynamic_cast<const CMediaItem*>(m_shownItem.get());
        // The foreground layer stays open only from one video cue to the next with the same
        // arrangement: the use of video and the kind of background must both match. Otherwise the
        // layer would keep its tie to a background that has changed.
        if ((m_backgroundVideoRunning != 0) == needsVideo &&
            IsMovingBackgroundOf(stored) == item.IsBackgroundMoving() && cueType == CueTypeVideo && hasSource)
            closeFG = false;
        if (cueType == CueTypeAnimation && hasSource)
            closeFGPlayer = false;
        if (cueType == CueTypePDF && hasSource)
            closeFGPdf = false;
    }
    // Comes last so that it overrides the cases above: a change of background alone must not
    // interrupt the foreground.
    if (flags & kOnlyBackground)
        closeFG = closeFGPlayer = closeFGPdf = false;
    if (closeFG)
        CloseLayer(1);
    if (closeFGPlayer)
        ClosePlayerWindow(1);
    if (closeBG && !m_layer.m_pFollow && m_layer.GetHandle() && m_layer.GetHandle()->HasControl() &&
        m_layer.GetHandle()->IsVideoLoaded(0))
        CloseLayer(0);
    if (closeBGPlayer)
        ClosePlayerWindow(0);
    if (closeFGPdf)
        ClosePdfView(1);
    // No case keeps a PDF in the background, so it is closed on each new item.
    ClosePdfView(0);
    if (item.Foreground.SourceType != kSourceWeb)
        DeleteWebLayer();
}

// Lays the composed picture over the video and leaves openings where video is to be seen. It needs
// the picture already drawn, and returns early when no handle plays or the handle has no control
// yet.
void CPreviewWnd::SetVideoOverlay(CMediaItem& item, int cueType, bool showBG, bool playFG, int keepBackground,
                                  uint32_t flags)
{
    CMediaHandle* handle = m_layer.GetPlayingHandle();
    if (!handle)
        return;
    const wxRect picture = GetPictureRect();
    const RECT pictureRect = ToRECT(picture);
    if (IRenderTarget* target = GetRenderTarget()) {
        ULONG margin = 0;
        // The parent's background colour is used around the picture; without a valid one it is 0,
        // which is black.
        if (wxWindow* parent = GetParent())
            margin = parent->GetBackgroundColour().IsOk() ? parent->GetBackgroundColour().GetRGB() : 0;
        handle->AddRenderWindow(target, &pictureRect, margin);
    }
    if (!handle->HasControl())
        return;
    // A kept background runs on where it was: its place of the last composition stays.
    // The foreground is always the new cue's (a video cue over a kept background plays
    // where the overlay is clear), and the overlay is laid anew, so no picture of the
    // last cue stays over the video.
    CMediaData& background = item.GetCurrentBackgroundData();
    m_overlayForeground = wxRect();
    if (playFG || cueType == CueTypeImage || cueType == CueTypePowerPoint)
        m_overlayForeground = GetMediaRect(item, item.Foreground, cueType);
    if (!keepBackground) {
        m_overlayBackground = wxRect();
        if (showBG && item.IsBackgroundVideo())
            m_overlayBackground = GetMediaRect(item, background, CueTypeVideo);
    }
    const wxRect fgRect = m_overlayForeground, bgRect = m_overlayBackground;
    // When one video fills the whole picture area nothing of the still picture could be seen
    // beside it, so no bitmap is passed.
    if (fgRect == picture || bgRect == picture) {
        handle->SetBitmap(1, 0, nullptr, 255, false, 0, &pictureRect);
        return;
    }
    const uint32_t key = BackgroundKey(item);
    if (flags & kNoForeground) {
        // The foreground is left out, so the whole picture is painted in the key colour. The key's
        // lowest byte is red, which is also the first byte of a pixel.
        for (size_t i = 0; i < m_picture.Pixels().size(); i += 4) {
            m_picture.Pixels()[i] = uint8_t(key);
            m_picture.Pixels()[i + 1] = uint8_t(key >> 8);
            m_picture.Pixels()[i + 2] = uint8_t(key >> 16);
        }
    }
    DrawEditOverlay(m_picture);
    // For a text item the overlay holds only the key colour, because the text itself is laid on
    // later by ShowTextOverVideo; putting it here too would show it twice.
    CRgbaPicture overlay = item.IsTextItem() ? CRgbaPicture(picture.width, picture.height, uint8_t(key),
                                                            uint8_t(key >> 8), uint8_t(key >> 16))
                                             : m_picture;
    // A page may take its background from another slide; the one really in effect decides whether
    // openings are cut.
    const int resolved = item.ResolveBackgroundSlide(item.CurrentPage);
    const bool backgroundIsPicture =
        item.GetVerseBackground(resolved).GetBackgroundCueType() == CueTypeImage &&
        item.GetVerseBackground(resolved).SourceType != kSourceNone;
    if (!backgroundIsPicture && cueType != CueTypePowerPoint && cueType != CueTypeAnimation) {
        // The openings are filled with this colour and the same value is passed to SetBitmap as
        // its key, so both must stay equal for the video to show there.
        const uint32_t colour = background.SourceType == kSourceNone ? 0 : uint32_t(background.BackgroundColor);
        auto punch = [&](wxRect r) {
            // Moves the rectangle from window to overlay coordinates and clips it, so that the
            // pixel access below stays inside even if the video sticks out of the picture area. An
            // empty rectangle runs no loop.
            r.Offset(-picture.x, -picture.y);
            r.Intersect(wxRect(0, 0, overlay.GetWidth(), overlay.GetHeight()));
            for (int y = r.y; y < r.GetBottom() + 1; ++y)
                for (int x = r.x; x < r.GetRight() + 1; ++x) {
                    uint8_t* p = overlay.Pixel(x, y);
                    p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
                }
        };
        if (!(flags & kNoForeground) && !fgRect.IsEmpty())
            punch(fgRect);
        if (!(flags & kNoBackground) && !bgRect.IsEmpty())
            punch(bgRect);
        const CDibPicture dib = RgbaToDib(overlay);
        handle->SetBitmap(1, 0, &dib, 255, true, colour, &pictureRect);
    } else {
        // Over a still background picture, and for presentations and Flash cues, the overlay goes
        // on whole, without openings or a key.
        const CDibPicture dib = RgbaToDib(overlay);
        handle->SetBitmap(1, 0, &dib, 255, false, 0, &pictureRect);
    }
}

void CPreviewWnd::ShowTextOverVideo(CMediaItem& item, bool fade)
{
    CMediaHandle* handle = m_layer.GetPlayingHandle();
    if (!m_picture.IsOk() || !handle || !handle->HasControl() || !handle->IsVideoLoaded(0))
        return;
    // Used when the item has no pages or its slide has no foreground transition; otherwise the
    // slide's speed is taken.
    LONG speed = 100;
    if (item.GetPageCount() > 0) {
        const CCueData& slide = item.GetVerseCueData(item.GetCurrentPage(false));
        if (slide.FGTransition)
            speed = slide.FGTransitionSpeed;
    }
    const CDibPicture dib = RgbaToDib(m_picture);
    const RECT rect = ToRECT(GetPictureRect());
    // The last mode is 3 with a fade and 2 without. The key colour tells the handle which parts of
    // the text picture are empty.
    handle->SetPictureOnVideo(&dib, BackgroundKey(item), &rect, fade ? 3 : 2, speed);
}

// On the live output two windows take turns: the last text fades out in one while the new text
// comes in with the other. Without a fade, in a preview, or when either window is missing, the
// text goes to the foreground window.
void CPreviewWnd::ShowTextOverFlash(CMediaItem& item, bool fade)
{
    CTransparentWnd* in = GetTextTransitionWindow(0);
    CTransparentWnd* out = GetTextTransitionWindow(1);
    if (!IsPreviewWindow() && fade && in && out) {
        // The incoming window becomes the outgoing one.
        SetTextTransitionWindows(out, in);
        std::swap(in, out);
        const wxRect picture = GetPictureRect();
        const int page = item.GetCurrentPage(false);
        const uint32_t key = BackgroundKey(item);
        in->AttachTo(this);
        in->SetLayerPlace(picture);
        in->SetLayerPicture(m_picture);
        in->SetLayerMask({});
        // Layers take the key as 0xRRGGBB, while BackgroundKey gives it as 0x00BBGGRR.
        in->SetLayeredAttributes(ToRgb(key), 255);
        in->SetBlankSlide(page < item.Slides.GetSize() && item.Slides[page].SlideType == SlideBlank);
        // A blank slide has nothing to bring in, so its window stays hidden and only the old text
        // goes out.
        in->ShowLayer(!in->IsBlankSlide());
        out->SetLayeredAttributes(out->GetColourKey(), 255);
        // The old text is shown for its fade only if its picture has today's size; after a resize
        // it would not fit the new place.
        if (!out->IsBlankSlide() && out->GetLayerPicture().GetWidth() == m_picture.GetWidth() &&
            out->GetLayerPicture().GetHeight() == m_picture.GetHeight())
            out->ShowLayer(true);
        // Hidden because it may still hold text of its own, which would stand over the two fading
        // windows.
        m_foreground->ShowLayer(false);
        if (item.IsTextItem()) {
            int p = 100;
            if (item.GetPageCount() > 0) {
                const CCueData& slide = item.GetVerseCueData(page);
                if (slide.FGTransition)
                    p = slide.FGTransitionSpeed;
            }
            // Higher speeds give shorter fades: 100 lasts 1000 ms, 50 lasts 2000 ms and 0 lasts
            // 3000 ms.
            m_textFadeDuration = int32_t((100 - p) / 100.0 * 2000 + 1000);
            // Set, like the duration, before the fade is started, since both describe the fade
            // that begins now.
            m_textFadeStart = NowMs();
            StartTextFade();
        }
        return;
    }
    ShowForeground(*m_foreground, m_foreground->IsForegroundWindowCreated() ? m_foreground->GetLayerPlace()
                                                                           : GetPictureRect(),
                   item);
}

void CPreviewWnd::ShowForeground(CPictureLayer& target, const wxRect& rect, CMediaItem& item)
{
    // A layer that is not attached to a host window has nowhere to show the picture.
    if (!target.GetHost())
        return;
    target.SetLayerPlace(rect);
    const uint32_t key = BackgroundKey(item);
    CRgbaPicture picture;
    // The composed picture is used again when the sizes match. Otherwise the item is drawn at the
    // layer's size without its background, as scaling would blend the key colour into the edges
    // and the mask would miss it.
    if (rect.width == m_picture.GetWidth() && rect.height == m_picture.GetHeight()) {
        picture = m_picture;
    } else {
        picture.Create(rect.width, rect.height);
        RenderItemPicture(&item, picture, item.GetCurrentPage(false), false, true, -1, false, 0);
    }
    // Hidden while mask and picture are exchanged, so that the new mask is never seen with the old
    // picture.
    target.ShowLayer(false);
    target.SetLayerMask(NonKeyMask(picture, key));
    target.SetLayerPicture(picture);
    target.ShowLayer(true);
}
