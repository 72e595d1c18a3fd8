// Opening media into the layers of a picture window: video, DVD and capture into
// render slots, the soundtrack, the Flash container, the PDF views and the web page.
#include "output/gui/PreviewWnd.h"

#include "media/MediaEnvironment.h"
#include "model/MediaItem.h"
#include "output/LayerMedia.h"
#include "output/gui/FlashWnd.h"
#include "output/gui/PdfView.h"
#include "output/gui/SoundtrackOutput.h"
#include "output/gui/WebLayer.h"

#include <wx/settings.h>

#include <algorithm>

namespace {

constexpr int kCueTypeVideo = 3;
constexpr int kCueTypeAnimation = 8;
constexpr int kCueTypeWeb = 13;
constexpr int kCueTypePdf = 17;
// A preview's PDF page keeps this margin inside its rectangle.
constexpr int kPreviewPdfInset = 3;

RECT ToRect(const wxRect& r)
{
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

bool IsShownFileSource(const CMediaData& media)
{
    return media.SourceType == kSourceFile || media.SourceType == kSourceBookBack;
}

CFlashWnd* FlashWindowOf(CMotionManager& layer)
{
    return dynamic_cast<CFlashWnd*>(layer.m_playerWindow);
}

} // namespace

// The window as opening media sees it; `rect` places a medium of a size in the picture.
static CLayerOpenWindow MakeOpenWindow(CPreviewWnd& window, std::function<RECT(const CMediaData&)> rect)
{
    CLayerOpenWindow open;
    open.owner = &window;
    open.clipEnded = window.GetEventHandler();
    open.target = window.GetRenderTarget();
    open.item = window.GetShownItem();
    open.backgroundVideoRunning = window.m_backgroundVideoRunning != 0;
    open.appliesPlayRanges = window.m_applyPlayRanges != 0;
    open.pictureBitmap = RECT{0, 0, window.GetPicture().GetWidth(), window.GetPicture().GetHeight()};
    // The foreground renders into the window's own area here, not into a window of its
    // own, so its rectangles stay the window's.
    open.separateRenderCoordinates = false;
    open.videoRect = std::move(rect);
    open.closeSoundtrackOf = [](IMediaLayerOwner* owner) {
        auto* other = dynamic_cast<CPreviewWnd*>(owner);
        if (!other)
            return;
        // A live output with extra layers closes the one that plays MIDI; when its own
        // soundtrack layer plays it, that one.
        other->CloseSoundtrack(-2);
        if (GetMidiOwner() == owner)
            other->CloseSoundtrack(-1);
    };
    return open;
}

bool CPreviewWnd::OpenLayerMedia(CMediaData& media, int layerIndex, CMotionManager* hostLayer, uint32_t flags,
                                 int deckId)
{
    const auto* item = dynamic_cast<const CMediaItem*>(GetShownItem());
    CLayerOpenWindow open = MakeOpenWindow(*this, [this, item](const CMediaData& data) {
        return item ? ToRect(GetMediaRect(*item, data, kCueTypeVideo)) : ToRect(GetPictureRect());
    });
    if (layerIndex == 1) {
        CMotionManager& foreground = m_foreground->GetOwnLayer();
        foreground.m_pOwner = this;
        // Without a host the foreground draws into the window's own render target.
        IRenderTarget* render = hostLayer ? nullptr : GetRenderTarget();
        return OpenLayerMediaInto(foreground, open, 1, hostLayer, render, media, flags, deckId);
    }
    m_layer.m_pOwner = this;
    return OpenLayerMediaInto(m_layer, open, 0, nullptr, nullptr, media, flags, deckId);
}

void CPreviewWnd::CloseLayer(int index)
{
    (index == 1 ? m_foreground->GetOwnLayer() : m_layer).Close(this);
}

bool CPreviewWnd::GrabShownCaptureFrame(CDibPicture& frame)
{
    CMotionManager& foreground = m_foreground->GetOwnLayer();
    if (foreground.m_liveCapture == 1)
        return foreground.GrabLiveFrame(1, frame);
    return m_layer.GrabLiveFrame(0, frame);
}

bool CPreviewWnd::OpenSoundtrack(CMediaData& media, const CLayerKey& key)
{
    CLayerOpenWindow open = MakeOpenWindow(*this, nullptr);
    return OpenLayerSoundtrack(m_soundtrack, open, media, key);
}

bool OpenSoundtrackInLayer(CPreviewWnd& window, CMotionManager& layer, CMediaData& media, const CLayerKey& key)
{
    CLayerOpenWindow open = MakeOpenWindow(window, nullptr);
    return OpenLayerSoundtrack(layer, open, media, key);
}

bool CPreviewWnd::ShowFlashLayer(CMediaData& media, int layerIndex, uint32_t flags, int)
{
    if (!IsShownFileSource(media))
        return false;
    const auto* item = dynamic_cast<const CMediaItem*>(GetShownItem());
    const wxRect rect = item ? GetMediaRect(*item, media, kCueTypeAnimation) : GetPictureRect();
    const bool foreground = layerIndex == 1;
    CMotionManager& layer = foreground ? m_foreground->GetOwnLayer() : m_layer;

    const uint32_t repositionMask =
        foreground ? (LAYER_OPEN_REPOSITION | LAYER_OPEN_REPOSITION_VIEWS) : LAYER_OPEN_REPOSITION;
    if (flags & repositionMask) {
        if (CFlashWnd* player = FlashWindowOf(layer)) {
            player->SetSize(rect);
            player->Refresh(foreground);
        }
        return true;
    }

    // The container of the old movie goes first.
    if (layer.m_playerWindow && layer.m_playerWindow->IsWindow())
        layer.m_playerWindow->Send(WM_PLAYER_CLOSE, 0, 0);
    layer.m_playerWindow = nullptr;
    layer.m_clipLength = -1;
    layer.m_pOwner = this;
    layer.m_mediaName = media.GetSourcePath(GetShownItem());
    int32_t layoutKind = 0, keepRatio = 0, horz = 0, vert = 0;
    media.GetLayoutValues(layoutKind, keepRatio, horz, vert);
    auto* player = new CFlashWnd();
    if (!player->CreateContainer(this, rect, layer.m_mediaName, layoutKind > 0 ? 2 : 0)) {
        delete player;
        return true;
    }
    layer.m_playerWindow = player;
    // The movie's sound follows the cue's mute option.
    player->SetMuted(media.Mute != 0);
    layer.m_clipLength = LONG(player->Send(WM_FLASH_FRAME_COUNT, 0, 0));
    layer.m_playFrom = 0;
    if (media.PlayTo < 2)
        media.PlayTo = layer.m_clipLength;
    if (!IsPreviewWindow()) {
        layer.m_playFrom = media.PlayFrom;
        layer.m_playTo = media.PlayTo;
        const auto range = intptr_t((uint32_t(media.PlayTo) & 0xFFFF) << 16 | (uint32_t(media.PlayFrom) & 0xFFFF));
        player->Send(WM_FLASH_PLAY_RANGE, range, media.PlayTimes);
    } else {
        layer.m_playTo = layer.m_clipLength;
    }
    if (foreground)
        player->Raise();
    if (IsPreviewWindow())
        player->Send(WM_FLASH_CACHE_STILL, media.PiconMark, layoutKind);
    return true;
}

void CPreviewWnd::ClosePlayerWindow(int index)
{
    CMotionManager& layer = index == 1 ? m_foreground->GetOwnLayer() : m_layer;
    if (layer.m_playerWindow) {
        if (layer.m_playerWindow->IsWindow())
            layer.m_playerWindow->Send(WM_PLAYER_CLOSE, 0, 0);
        layer.m_playerWindow = nullptr;
    }
    layer.m_clipLength = -1;
}

bool CPreviewWnd::ShowPdfLayer(CMediaData& media, int layerIndex, uint32_t flags, int page, int)
{
    if (!IsShownFileSource(media))
        return false;
    const auto* item = dynamic_cast<const CMediaItem*>(GetShownItem());
    wxRect rect = item ? GetMediaRect(*item, media, kCueTypePdf) : GetPictureRect();
    if (IsPreviewWindow())
        rect.Deflate(kPreviewPdfInset);
    const bool foreground = layerIndex == 1;
    const uint32_t repositionMask =
        foreground ? (LAYER_OPEN_REPOSITION | LAYER_OPEN_REPOSITION_VIEWS) : LAYER_OPEN_REPOSITION;
    const bool reposition = (flags & repositionMask) != 0;
    const int index = foreground ? 1 : 0;

    if (!reposition) {
        CPDFView* view = GetPdfView(index, true);
        if (!view->GetWindow())
            view->Open(this);
        if (CPDFWnd* wnd = view->GetWindow()) {
            // The whole path: a shortened one names another file, or none.
            view->ShowPage(media.GetSourcePath(GetShownItem()), page + 1);
            wnd->SetSize(rect);
            wnd->Show();
        }
    }
    if (CPDFView* view = GetPdfView(index, false)) {
        if (CPDFWnd* wnd = view->GetWindow()) {
            if (reposition || foreground)
                wnd->SetSize(rect);
            wnd->Refresh(reposition && foreground);
            // Only a preview lets the operator page through the document.
            wnd->Enable(IsPreviewWindow());
        }
    }
    Enable();
    return true;
}

void CPreviewWnd::ClosePdfView(int index)
{
    const int slot = index == 1 ? 1 : 0;
    if (m_pdfViews[slot]) {
        m_pdfViews[slot]->Close();
        m_pdfViews[slot].reset();
    }
    (slot == 1 ? m_foreground->GetOwnLayer() : m_layer).m_pPdfView = nullptr;
}

bool CPreviewWnd::ShowWebLayer(CMediaItem& item, wxWindow* notify)
{
    wxRect rect = GetMediaRect(item, item.Foreground, kCueTypeWeb);
    // The browser's border and scroll bar lie outside the visible picture.
    // A metric the toolkit does not know is -1: it adds nothing.
    const int grow = std::max(0, wxSystemSettings::GetMetric(wxSYS_EDGE_X, this)) +
                     std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    if (grow > 0) {
        rect.width += grow;
        rect.height += grow;
    }
    int outputWidth = 0, outputHeight = 0;
    GetMainOutputSize(outputWidth, outputHeight);
    ShowWebBrowser(this, rect, notify, item.Foreground.GetSourceDisplayName(), outputWidth);
    return true;
}

void CPreviewWnd::DeleteWebLayer()
{
    DeleteWebBrowser(this);
}
