/*
 * Shows a composed slide picture in a wxGTK window, with further pictures blended over it.
 * Pictures arrive as RGBA bytes and are converted ahead into the 32-bit words Cairo paints from; a
 * paint fills the frame, copies the words of this window or, when mirroring, of the live output,
 * then blends the attached layers in order. Laying the window out blanks the picture, so the shown
 * item is composed again afterwards. The picture lock guards picture and words across threads; the
 * drawing lock is only tried for a limited time, and a paint that misses it is repeated by a
 * timer.
 */
#include "output/gui/PreviewWnd.h"

#include "model/Item.h"
#include "model/ItemFactory.h"
#include "output/gui/PdfView.h"
#include "platform/Allocator.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// From about a third of a full-HD picture up, a picture's block is worth large pages.
constexpr size_t kLargePictureBytes = 2 * 1024 * 1024;

// A function-local static is built on the first call, so the list does not depend on the order in
// which globals are constructed. It owns no window: CreatePreviewWindow adds one and
// CloseEverything takes it out.
std::vector<CPreviewWnd*>& PreviewList()
{
    static std::vector<CPreviewWnd*> list;
    return list;
}

// Not owned. The window's destructor sets it back to null if it still points there.
CPreviewWnd* g_liveOutput = nullptr;
CTransparentWnd* g_textWindows[2] = {nullptr, nullptr};

// Both callbacks may be empty, and calling an empty std::function throws, so they are tested
// before each use.
std::function<bool(const CItem*)> g_stageShowsItem;
std::function<std::optional<wxColour>()> g_engineFrameColour;

// How long a paint waits for the drawing lock before it leaves the picture for a retry.
constexpr int kDrawingLockWaitMs = 100;

// How soon a paint skipped for a busy drawing lock is tried again.
constexpr int kPaintRetryMs = 15;

// Reads red, green and blue from three bytes and ignores the fourth: bytes 12 34 56 78 (hex) give
// 0xFF123456.
uint32_t OpaqueWord(const uint8_t* p)
{
    return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The same from the four bytes of a pixel loaded as one word in the machine's order.
inline uint32_t OpaqueFromMemoryOrder(uint32_t rgba)
{
    // Bytes 12 34 56 78 load as 0x78563412 on a little-endian machine, so red and blue must change
    // places to give 0xFF123456. On a big-endian one they load as 0x12345678, and a shift by one
    // byte is enough.
    if constexpr (std::endian::native == std::endian::little)
        return 0xFF000000u | (rgba & 0xFFu) << 16 | (rgba & 0xFF00u) | (rgba >> 16 & 0xFFu);
    else
        return 0xFF000000u | (rgba >> 8 & 0xFFFFFFu);
}

// Opaque words of count pixels. Whole pixels read as words and unaliased pointers let the
// compiler convert many pixels a step; the words are those of OpaqueWord.
void ConvertOpaque(const uint8_t* __restrict src, uint32_t* __restrict out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t rgba;
        // memcpy reads the pixel as one word without breaking the alignment and aliasing rules
        // that a pointer cast would.
        std::memcpy(&rgba, src + i * 4, 4);
        out[i] = OpaqueFromMemoryOrder(rgba);
    }
}

uint32_t PremultipliedWord(const uint8_t* p, unsigned alpha)
{
    // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 25727 /
    // 255 = 100. Alpha 255 returns the channel unchanged, and alpha 0 makes the whole word 0.
    auto mul = [alpha](unsigned c) { return (c * alpha + 127) / 255; };
    return uint32_t(alpha) << 24 | mul(p[0]) << 16 | mul(p[1]) << 8 | mul(p[2]);
}

// Only adds the rectangle to the current path; nothing is drawn until the caller fills or clips.
void FillCairoRect(cairo_t* cr, const wxRect& rect)
{
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
}

} // namespace

// ---------------------------------------------------------------- paint surface

CPaintSurface::~CPaintSurface()
{
    Clear();
}

// The Cairo surface points into m_words, so it has to go before the words do. Swapping with an
// empty vector gives the memory back, which clear() would not.
void CPaintSurface::Clear()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    std::vector<uint32_t>().swap(m_words);
    m_fillWord.reset();
    m_width = m_height = 0;
}

// Turns a fill that was kept as one word into real pixels, 8,294,400 bytes for 1920 by 1080. It
// changes mutable members from a const method and takes no lock, so even a read of a shared
// surface needs the picture lock.
void CPaintSurface::MakeWords() const
{
    if (!m_fillWord)
        return;
    m_words.assign(size_t(m_width) * size_t(m_height), *m_fillWord);
    m_fillWord.reset();
}

// The block is reused only when size and alpha match and a Cairo surface exists; its old pixels
// then remain and the caller must overwrite them all. Otherwise the block is new and zeroed. The
// flush lets Cairo finish before the words are written directly, and callers answer it with
// cairo_surface_mark_dirty.
void CPaintSurface::Resize(int width, int height, bool alpha)
{
    if (width == m_width && height == m_height && alpha == m_alpha && m_surface) {
        cairo_surface_flush(m_surface);
        return;
    }
    Clear();
    m_width = width;
    m_height = height;
    m_alpha = alpha;
    m_words.assign(size_t(width) * size_t(height), 0);
}

void CPaintSurface::Assign(const CRgbaPicture& picture)
{
    if (!picture.IsOk()) {
        Clear();
        return;
    }
    Resize(picture.GetWidth(), picture.GetHeight(), false);
    ConvertOpaque(picture.Pixels().data(), m_words.data(), m_words.size());
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

void CPaintSurface::AssignPart(const CRgbaPicture& picture, const wxRect& part)
{
    if (part.IsEmpty()) {
        Clear();
        return;
    }
    Resize(part.width, part.height, false);
    // Limits the copy to pixels the picture has. For a part at x = -10, 50 wide, the inside starts
    // at x = 0 and is 40 wide, so each row is written from column 0 - (-10) = 10. A part wholly
    // outside copies no rows.
    const wxRect inside = part.Intersect(wxRect(0, 0, picture.GetWidth(), picture.GetHeight()));
    // Needed because a reused block still holds the previous pixels, and a new one holds zeros
    // rather than opaque black.
    if (inside != part)
        std::fill(m_words.begin(), m_words.end(), 0xFF000000u); // opaque black
    for (int y = 0; y < inside.height; ++y)
        ConvertOpaque(picture.Pixel(inside.x, inside.y + y),
                      m_words.data() + size_t(inside.y - part.y + y) * size_t(part.width) + size_t(inside.x - part.x),
                      size_t(inside.width));
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

void CPaintSurface::AssignWords(int width, int height, std::vector<uint32_t>&& words)
{
    Clear();
    // A count that does not fit the size, such as 11 words for 4 by 3, leaves the surface empty,
    // so later code can rely on width times height words.
    if (width <= 0 || height <= 0 || words.size() != size_t(width) * size_t(height))
        return;
    m_width = width;
    m_height = height;
    m_alpha = false;
    m_words = std::move(words);
}

void CPaintSurface::CopyFrom(const CPaintSurface& other)
{
    // Without a Cairo surface, Resize would clear the very words that are about to be copied.
    if (&other == this)
        return;
    if (!other.IsOk()) {
        Clear();
        return;
    }
    // Reading the words makes the pixels of a pending fill in the other surface, so this can
    // change that one too.
    const std::vector<uint32_t>& words = other.Words();
    Resize(other.m_width, other.m_height, other.m_alpha);
    std::copy(words.begin(), words.end(), m_words.begin());
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

// A fill that is still one word has no pixels, so the size passed is then zero.
void CPaintSurface::RewritePages()
{
    RewritePagesInPlace(m_words.data(), m_words.size() * sizeof(uint32_t));
}

void CPaintSurface::FillOpaque(int width, int height, uint32_t word, bool makePixels)
{
    if (width <= 0 || height <= 0) {
        Clear();
        return;
    }
    // A pending fill has no words and takes this branch even at the same size, so a new colour
    // replaces it or its pixels are made now. Once words exist at this size, makePixels no longer
    // matters.
    if (width != m_width || height != m_height || m_words.empty()) {
        Clear();
        m_width = width;
        m_height = height;
        m_alpha = false;
        if (makePixels)
            m_words.assign(size_t(width) * size_t(height), word);
        else
            m_fillWord = word;
        return;
    }
    // The block of this size is filled again: a new one would first fault in its pages.
    if (m_surface && m_alpha) {
        // The surface was created with an alpha format, which cannot be changed afterwards. Only
        // the surface goes; the words stay, and GetCairoSurface wraps them again as opaque.
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_alpha = false;
    if (m_surface)
        cairo_surface_flush(m_surface);
    std::fill(m_words.begin(), m_words.end(), word);
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

void CPaintSurface::Assign(const CRgbaPicture& picture, const std::vector<uint8_t>* mask,
                           std::optional<uint32_t> colourKey)
{
    if (!picture.IsOk()) {
        Clear();
        return;
    }
    Resize(picture.GetWidth(), picture.GetHeight(), true);
    // A mask whose size differs from the pixel count is ignored as a whole, which also keeps the
    // index below in range. The colour key then decides, or without one the picture's own alpha.
    const bool useMask = mask && mask->size() == m_words.size();
    const uint8_t* src = picture.Pixels().data();
    for (size_t i = 0; i < m_words.size(); ++i, src += 4) {
        unsigned alpha = src[3];
        if (useMask)
            alpha = (*mask)[i];
        else if (colourKey)
            alpha = (OpaqueWord(src) & 0xFFFFFFu) == (*colourKey & 0xFFFFFFu) ? 0 : 255;
        // Cairo expects colours already multiplied by alpha, so a pixel matching the colour key
        // becomes 0 and not its colour with alpha 0.
        m_words[i] = PremultipliedWord(src, alpha);
    }
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

// Paints without making pixels: the word stays pending. A channel of 0x80 becomes 128 / 255, about
// 0.5. The context's source colour is left changed, so callers save and restore around it.
bool CPaintSurface::PaintFill(cairo_t* cr) const
{
    if (!m_fillWord || !IsOk())
        return false;
    const uint32_t word = *m_fillWord;
    cairo_set_source_rgb(cr, (word >> 16 & 0xFF) / 255.0, (word >> 8 & 0xFF) / 255.0, (word & 0xFF) / 255.0);
    cairo_paint(cr);
    return true;
}

_cairo_surface* CPaintSurface::GetCairoSurface()
{
    if (!IsOk())
        return nullptr;
    // Must come before the surface is created, because the surface keeps the address of the words.
    // After that the words are only reallocated by way of Clear, which drops the surface first.
    MakeWords();
    if (!m_surface)
        m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_words.data()),
                                                        m_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, m_width,
                                                        m_height, m_width * 4);
    return m_surface;
}

// ---------------------------------------------------------------- picture layers

CPictureLayer::~CPictureLayer()
{
    // Takes the layer out of its host's list, which holds plain pointers.
    AttachTo(nullptr);
}

// The old host is told first, while the layer still has its place, so it can repaint what was
// covered. A newly attached layer goes to the end of the list and so is painted on top; attaching
// to the same host again keeps the position.
void CPictureLayer::AttachTo(CPreviewWnd* host)
{
    if (host == m_host)
        return;
    if (m_host)
        m_host->DetachLayer(this);
    m_host = host;
    if (m_host)
        m_host->AttachLayer(this);
}

// Without a mask or colour key the layer is opaque and the picture's own alpha bytes are dropped.
// They count only when a mask is set that does not fit the picture and there is no key.
void CPictureLayer::Rebuild()
{
    const bool transparent = !m_mask.empty() || m_colourKey;
    if (transparent)
        m_surface.Assign(m_picture, m_mask.empty() ? nullptr : &m_mask, m_colourKey);
    else
        m_surface.Assign(m_picture);
}

void CPictureLayer::SetLayerPicture(const CRgbaPicture& picture)
{
    // An empty picture lets the memory of the one before go; a copy would keep it.
    if (picture.IsOk())
        m_picture = picture;
    else
        m_picture = CRgbaPicture();
    Rebuild();
    Changed();
}

// Picture, mask and key can be set in any order, since each setter converts the whole picture
// again from what is stored.
void CPictureLayer::SetLayerMask(std::vector<uint8_t> mask)
{
    m_mask = std::move(mask);
    Rebuild();
    Changed();
}

void CPictureLayer::SetLayerColourKey(std::optional<uint32_t> key)
{
    m_colourKey = key;
    Rebuild();
    Changed();
}

void CPictureLayer::SetLayerOpacity(int opacity)
{
    // Opacity is applied while painting, so nothing is converted here. Values outside the range
    // are limited: 300 becomes 255, -5 becomes 0.
    m_opacity = std::clamp(opacity, 0, 255);
    Changed();
}

void CPictureLayer::SetLayerPlace(const wxRect& place)
{
    // Repaints the old place before it is overwritten; Changed then repaints the new one. Without
    // this a moved layer would leave its picture behind.
    if (m_host && m_shown)
        m_host->RefreshRect(m_place, false);
    m_place = place;
    Changed();
}

void CPictureLayer::ShowLayer(bool show)
{
    if (show == m_shown)
        return;
    m_shown = show;
    // Hiding uncovers the window's own picture.
    if (m_host)
        m_host->RefreshRect(m_place, false);
}

void CPictureLayer::Changed()
{
    if (m_host)
        m_host->LayerChanged(this);
}

// ---------------------------------------------------------------- CPreview

void CPreview::ShowItem(const CItem*, wxWindow*, uint32_t, int, int, int, int) {}
bool CPreview::CreatePreviewWindow(const wxRect&, wxWindow*) { return false; }
void CPreview::ShowLiveItem(bool) {}
// Goes through the virtual ShowItem with no item, so a derived window clears itself by overriding
// ShowItem alone.
void CPreview::Clear() { ShowItem(nullptr, nullptr, 0, 0, 0, -1, 0); }
void CPreview::EditItem(const CItem*, wxWindow*, uint32_t) {}
void CPreview::EnableTracker(bool) {}
void CPreview::EndEdit(bool) {}
void CPreview::FocusEditor() {}
void CPreview::CommitEdit() {}
bool CPreview::IsFontSizeAllowed(int) { return false; }
CMotionManager* CPreview::GetLayer(int) { return nullptr; }
CMotionManager* CPreview::GetLayerForDeck(int, int) { return nullptr; }
CTextControl* CPreview::GetEditControl() { return nullptr; }
IFontDialogData* CPreview::GetFontDialogData() { return nullptr; }
void CPreview::SetNotifyWindow(wxWindow*) {}

// ---------------------------------------------------------------- CFGWnd

CFGWnd::CFGWnd() = default;

CFGWnd::~CFGWnd()
{
    AttachTo(nullptr);
}

wxEvtHandler* CFGWnd::GetParentHandler()
{
    // The host comes first, since CreateForegroundWindow attaches a layer and creates no window
    // with a parent of its own.
    wxWindow* parent = GetHost() ? static_cast<wxWindow*>(GetHost()) : GetParent();
    return parent ? parent->GetEventHandler() : nullptr;
}

// Attaching first lets the place and visibility calls reach the new host. A null parent leaves the
// layer detached and hidden.
void CFGWnd::CreateForegroundWindow(CPreviewWnd* parent, const wxRect& place)
{
    AttachTo(parent);
    SetLayerPlace(place);
    ShowLayer(parent != nullptr);
}

void CFGWnd::DestroyForegroundWindow()
{
    // Hidden while the host is still known, so the host repaints the place; the detach that
    // follows finds the layer hidden and does not ask for a second repaint.
    ShowLayer(false);
    AttachTo(nullptr);
}

bool CFGWnd::IsLayerPainted() const
{
    if (!CPictureLayer::IsLayerPainted())
        return false;
    // A followed layer plays our video in slot 1 of its own handle.
    auto& layer = const_cast<CMotionManager&>(m_layer);
    CMediaHandle* handle = layer.GetPlayingHandle();
    if (handle && handle->HasControl()) {
        // A layer that follows another looks at slot 1 alone, so a video in slot 0 does not stop
        // the painting. For a layer on its own, a video in either slot does.
        if (layer.m_pFollow ? handle->IsVideoLoaded(1) : (handle->IsVideoLoaded(0) || handle->IsVideoLoaded(1)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- CPreviewWnd

CPreviewWnd::CPreviewWnd() : m_foreground(std::make_unique<CFGWnd>()), m_retryTimer(this)
{
    m_stillFlash = true;
    Bind(wxEVT_TIMER, &CPreviewWnd::OnRetryPaint, this, m_retryTimer.GetId());
}

CPreviewWnd::~CPreviewWnd()
{
    m_retryTimer.Stop();
    CloseEverything();
    // Walks a copy because each detach erases from m_layers. It has to happen here: m_layers is
    // destroyed before m_foreground, whose destructor would otherwise reach back into a list that
    // is gone.
    for (CPictureLayer* layer : std::vector<CPictureLayer*>(m_layers))
        layer->AttachTo(nullptr);
    if (g_liveOutput == this)
        g_liveOutput = nullptr;
    // The picture goes first, then the soundtrack layer, the foreground window and the
    // window's own layer (members, in reverse order of declaration).
    m_picture = CRgbaPicture();
    m_shownItem.reset();
}

bool CPreviewWnd::CreatePreviewWindow(const wxRect& rect, wxWindow* parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE))
        return false;
    Bind(wxEVT_PAINT, &CPreviewWnd::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, &CPreviewWnd::OnSize, this);
    Bind(wxEVT_LEFT_DCLICK, &CPreviewWnd::OnDoubleClick, this);
    Bind(wxEVT_DESTROY, &CPreviewWnd::OnWindowDestroy, this);
    // Listed only after Create has succeeded, so a window that failed to open never turns up in
    // the list.
    PreviewList().push_back(this);
    m_listed = true;
    Reposition();
    return true;
}

// ShowItem, the composition of an item, is in ItemComposition.cpp.

void CPreviewWnd::ShowLiveItem(bool stageCheck)
{
    // Without a live output the item is null, and ShowItem is still called with it. When the stage
    // check holds, this window keeps what it shows.
    const CMainItem* item = g_liveOutput ? g_liveOutput->GetShownItem() : nullptr;
    if (stageCheck && item && g_stageShowsItem && g_stageShowsItem(item))
        return;
    ShowItem(item, nullptr, 0, 0, 0, -1, 0);
}

void CPreviewWnd::EditItem(const CItem* item, wxWindow* notify, uint32_t flags)
{
    ShowItem(item, notify, flags, 0, 0, -1, 0);
}

// Ends the soundtrack and any live capture, whether a layer shows it itself or through the layer
// it follows. Other media stay open.
void CPreviewWnd::EndEdit(bool)
{
    CloseSoundtrack(0);
    auto showsCapture = [](CMotionManager& layer) {
        return layer.IsLiveCapture() || (layer.m_pFollow && layer.m_pFollow->IsLiveCapture());
    };
    CMotionManager& foreground = m_foreground->GetOwnLayer();
    if (showsCapture(foreground))
        foreground.Close(this);
    if (showsCapture(m_layer))
        m_layer.Close(this);
}

// Layer 0 is the background, 1 the foreground, 2 the soundtrack. The pointers remain owned by the
// window.
CMotionManager* CPreviewWnd::GetLayer(int index)
{
    switch (index) {
    case 0:
        return &m_layer;
    case 1:
        return &m_foreground->GetOwnLayer();
    case 2:
        return &m_soundtrack;
    default:
        return nullptr;
    }
}

CMotionManager* CPreviewWnd::GetLayerForDeck(int index, int deckId)
{
    CMotionManager* layer = GetLayer(index);
    // A deck id of 0 leaves the layer's present id alone.
    if (layer && deckId != 0)
        layer->m_deckId = deckId;
    return layer;
}

// Lays out the picture rectangle for the client size and blanks the picture, even when the size is
// unchanged. Callers must therefore compose the shown item again. Without a native window or with
// an empty rectangle, the old picture is kept.
void CPreviewWnd::Reposition()
{
    if (!GetHandle())
        return;
    const wxSize client = GetClientSize();
    // The display under the window is known once it is on the screen and the toolkit has
    // made its drawing window (a window shown but not yet mapped has none to ask).
    const wxPoint screen =
        IsShownOnScreen() && GTKGetDrawingWindow() ? ClientToScreen(wxPoint(0, 0)) : wxPoint(0, 0);
    TheMonitorConfig().ComputeOutputLayout(m_layout, ROLE_MAIN, MonitorRect{0, 0, client.x, client.y}, screen.x,
                                           screen.y);
    const MonitorRect& picture = m_layout.pictureRect;
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return;
    // Picture and surface change together under this lock, as SetPicture may run on another thread
    // and a mirroring preview reads this surface.
    std::lock_guard guard(m_pictureLock);
    // Allocated again at a new size, else cleared in place (the windows are sized several
    // times at start). The surface of a black picture is known without converting it pixel
    // by pixel.
    if (m_picture.GetWidth() != picture.Width() || m_picture.GetHeight() != picture.Height()) {
        // A full-screen block is faulted in as a few large pages, not 2,000 small ones.
        const size_t bytes = size_t(picture.Width()) * size_t(picture.Height()) * 4;
        // A full-HD picture needs 8,294,400 bytes and passes the limit of 2,097,152; a 320 by 180
        // preview needs 230,400 and does not. A block whose capacity already suffices is not
        // allocated anew.
        if (bytes > m_picture.Pixels().capacity() && bytes >= kLargePictureBytes)
            PrepareHeapForLargeRead(bytes);
    }
    m_picture.Create(picture.Width(), picture.Height());
    // The first pixel stands for all of them, which holds only because the picture was just
    // created in one colour.
    m_surface.FillOpaque(picture.Width(), picture.Height(), OpaqueWord(m_picture.Pixels().data()),
                         !m_blackWithoutPixels);
}

void CPreviewWnd::Repaint()
{
    Reposition();
    if (m_shownItem && m_shownItem->GetCueType() == CueTypePowerPoint)
        Show();
    // Reposition has blanked the picture, so the item is composed again. A mirroring window paints
    // the live output's picture and needs no more than a refresh.
    if (m_shownItem && !m_mirror)
        ShowItem(m_shownItem.get(), m_notifyWindow, kShowItemRecompose, 0, 0, m_storedExcludedPart, 0);
    else if (GetHandle())
        Refresh(true);
}

void CPreviewWnd::CloseSoundtrack(int)
{
    m_soundtrack.Close(this);
}

// Opening and closing layer media is in LayerMedia.cpp.

CPDFView* CPreviewWnd::GetPdfView(int index, bool create)
{
    // Every index other than 1 means the background slot. The layer gets a borrowed pointer, which
    // CloseEverything resets when the view is destroyed.
    const int slot = index == 1 ? 1 : 0;
    if (!m_pdfViews[slot] && create) {
        m_pdfViews[slot] = std::make_unique<CPDFView>();
        (slot == 1 ? m_foreground->GetOwnLayer() : m_layer).m_pPdfView = m_pdfViews[slot].get();
    }
    return m_pdfViews[slot].get();
}

void CPreviewWnd::Advance() {}

int CPreviewWnd::DrawEditOverlay(CRgbaPicture&)
{
    return 0;
}

IRenderTarget* CPreviewWnd::GetRenderTarget()
{
    return nullptr;
}

void CPreviewWnd::StartTextFade() {}

wxRect CPreviewWnd::GetPictureRect() const
{
    const MonitorRect& r = m_layout.pictureRect;
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

// Drawing into m_picture shows nothing until it is converted here. The method takes no lock and
// asks for no repaint; both are left to the caller.
void CPreviewWnd::CommitPicture()
{
    m_surface.Assign(m_picture);
}

void CPreviewWnd::SetPicture(CRgbaPicture picture)
{
    // Converted before the lock is taken, so a paint waits only for the hand-over.
    std::vector<uint32_t> words(picture.Pixels().size() / 4);
    const uint8_t* src = picture.Pixels().data();
    for (uint32_t& word : words) {
        word = OpaqueWord(src);
        src += 4;
    }
    {
        std::lock_guard guard(m_pictureLock);
        // Read before the picture is moved from.
        const int width = picture.GetWidth(), height = picture.GetHeight();
        m_picture = std::move(picture);
        m_surface.AssignWords(width, height, std::move(words));
    }
    // Windows may be refreshed on the main thread only. From another thread the refresh is queued,
    // and the handle is tested when it runs because the window may have closed meanwhile.
    if (wxThread::IsMain()) {
        if (GetHandle())
            RefreshRect(GetPictureRect(), false);
    } else {
        CallAfter([this] {
            if (GetHandle())
                RefreshRect(GetPictureRect(), false);
        });
    }
}

void CPreviewWnd::SetMirror(bool on)
{
    m_mirror = on;
    if (GetHandle())
        Refresh(false);
}

void CPreviewWnd::AttachLayer(CPictureLayer* layer)
{
    // The list order is the painting order, so a layer added twice would be blended twice.
    if (std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end())
        m_layers.push_back(layer);
}

void CPreviewWnd::DetachLayer(CPictureLayer* layer)
{
    std::erase(m_layers, layer);
    if (GetHandle() && layer->IsLayerShown())
        RefreshRect(layer->GetLayerPlace(), false);
}

void CPreviewWnd::LayerChanged(CPictureLayer* layer)
{
    if (GetHandle() && layer->IsLayerShown())
        RefreshRect(layer->GetLayerPlace(), false);
}

// ---------------------------------------------------------------- process-wide

const std::vector<CPreviewWnd*>& CPreviewWnd::GetAllPreviews()
{
    return PreviewList();
}

void CPreviewWnd::SetLiveOutputWindow(CPreviewWnd* window)
{
    g_liveOutput = window;
}

CPreviewWnd* CPreviewWnd::GetLiveOutputWindow()
{
    return g_liveOutput;
}

void CPreviewWnd::SetStageShowsItemCheck(std::function<bool(const CItem*)> check)
{
    g_stageShowsItem = std::move(check);
}

void CPreviewWnd::SetPreviewEngineFrameColourSource(std::function<std::optional<wxColour>()> source)
{
    g_engineFrameColour = std::move(source);
}

void CPreviewWnd::SetTextTransitionWindows(CTransparentWnd* in, CTransparentWnd* out)
{
    g_textWindows[0] = in;
    g_textWindows[1] = out;
}

CTransparentWnd* CPreviewWnd::GetTextTransitionWindow(int index)
{
    return index == 0 || index == 1 ? g_textWindows[index] : nullptr;
}

bool CPreviewWnd::PaintComposed(_cairo*, const wxRect&, const wxRect&)
{
    return false;
}

void RepaintAllPreviews()
{
    // Repaint may create or destroy windows; walk a copy.
    for (CPreviewWnd* window : std::vector<CPreviewWnd*>(CPreviewWnd::GetAllPreviews())) {
        // Windows in the copy may have been destroyed by an earlier Repaint. A pointer is followed
        // only after it is found in the current list.
        const auto& list = CPreviewWnd::GetAllPreviews();
        if (std::find(list.begin(), list.end(), window) != list.end() && window->GetHandle() &&
            window->IsPreviewWindow())
            window->Repaint();
    }
}

// ---------------------------------------------------------------- messages

void CPreviewWnd::CloseEverything()
{
    // Reached from both the destroy event and the destructor; whichever comes first does the work.
    if (m_closed)
        return;
    m_closed = true;
    if (m_listed) {
        auto& list = PreviewList();
        const auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            list.erase(it);
        m_listed = false;
    }
    m_soundtrack.Close(this);
    m_foreground->GetOwnLayer().Close(this);
    m_layer.Close(this);
    // The media are closed by now. For each layer the player window is told to close before its
    // pointer is dropped, and the PDF view is closed, destroyed and then forgotten by the layer,
    // so no dangling pointer remains.
    for (int index : {1, 0}) {
        CMotionManager& layer = index == 1 ? m_foreground->GetOwnLayer() : m_layer;
        if (layer.m_playerWindow && layer.m_playerWindow->IsWindow())
            layer.m_playerWindow->Send(WM_PLAYER_CLOSE, 0, 0);
        layer.m_playerWindow = nullptr;
        layer.m_clipLength = -1;
        if (m_pdfViews[index])
            m_pdfViews[index]->Close();
        m_pdfViews[index].reset();
        layer.m_pPdfView = nullptr;
    }
}

void CPreviewWnd::OnWindowDestroy(wxWindowDestroyEvent& event)
{
    // Destroy events also travel up from child windows, and the end of a child must not close this
    // window's media.
    if (event.GetEventObject() == this) {
        m_retryTimer.Stop();
        // Virtual operations still reach the derived window here.
        CloseSoundtrack(0);
        CloseEverything();
    }
    event.Skip();
}

void CPreviewWnd::OnSize(wxSizeEvent& event)
{
    // Skipped first, so the default size handling still runs when this handler returns early.
    event.Skip();
    const wxSize size = GetClientSize();
    if (size.x == 0 && size.y == 0)
        return;
    Reposition();
    if (m_shownItem && !m_mirror)
        ShowItem(m_shownItem.get(), m_notifyWindow, kShowItemRecompose, 0, 0, m_storedExcludedPart, 0);
    else
        Refresh(true);
}

void CPreviewWnd::OnDoubleClick(wxMouseEvent& event)
{
    if (wxWindow* parent = GetParent()) {
        // The parent learns which preview was double-clicked from the event's object.
        wxMouseEvent forwarded(event);
        forwarded.SetEventObject(this);
        forwarded.SetId(GetId());
        // ProcessEvent handles the event before it returns, so the local copy lives long enough.
        parent->GetEventHandler()->ProcessEvent(forwarded);
    }
    event.Skip();
}

wxColour CPreviewWnd::GetFrameColour() const
{
    // A preview box takes its parent's background to blend into the pane. The other windows use
    // the preview engine's colour if their mode allows it and a valid one is supplied, and black
    // otherwise.
    if (IsPreviewWindow() && !IsNotikWindow()) {
        if (wxWindow* parent = GetParent()) {
            const wxColour colour = parent->GetBackgroundColour();
            if (colour.IsOk())
                return colour;
        }
        return *wxBLACK;
    }
    if ((IsNotikWindow() || TheMonitorConfig().GetDisplayMode() == 0) && g_engineFrameColour) {
        if (const std::optional<wxColour> colour = g_engineFrameColour(); colour && colour->IsOk())
            return *colour;
    }
    return *wxBLACK;
}

void CPreviewWnd::ScheduleRetry()
{
    // Counts each skipped paint, but paints skipped while the timer runs share its one shot: three
    // within 15 ms add 3 and cause one retry.
    ++m_skippedPaints;
    if (!m_retryTimer.IsRunning())
        m_retryTimer.StartOnce(kPaintRetryMs);
}

void CPreviewWnd::OnRetryPaint(wxTimerEvent&)
{
    if (!m_drawingLock)
        return;
    // Only probes whether the lock is free. It is released at once because Refresh merely queues a
    // paint, which takes the lock itself; holding it on would serve nothing.
    if (!m_drawingLock->try_lock()) {
        m_retryTimer.StartOnce(kPaintRetryMs);
        return;
    }
    m_drawingLock->unlock();
    if (GetHandle())
        Refresh(false);
}

void CPreviewWnd::OnPaint(wxPaintEvent&)
{
    // wxWidgets requires a wxPaintDC in each paint handler, even when nothing is drawn, so it
    // comes before the early returns.
    wxPaintDC dc(this);
    const MonitorRect& window = m_layout.windowRect;
    if (window.Width() <= 0 || window.Height() <= 0)
        return;
    if (g_liveOutput && g_liveOutput != this && g_liveOutput->GetParent() == this)
        return;
    const wxRect paint = GetUpdateRegion().GetBox();
    if (paint.IsEmpty())
        return;
    auto* cr = static_cast<cairo_t*>(dc.GetImpl() ? dc.GetImpl()->GetCairoContext() : nullptr);
    if (!cr)
        return;

    const wxRect picture = GetPictureRect();
    cairo_save(cr);
    // With the even-odd rule an area covered by both rectangles stays unfilled. For a paint area
    // of 100 by 100 and a picture of 80 by 80 at 10, 10, only the 10-pixel border gets the frame
    // colour, and the picture is not painted over first.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const wxColour frame = GetFrameColour();
    cairo_set_source_rgb(cr, frame.Red() / 255.0, frame.Green() / 255.0, frame.Blue() / 255.0);
    FillCairoRect(cr, paint);
    if (!picture.IsEmpty())
        FillCairoRect(cr, picture.Intersect(paint));
    cairo_fill(cr);
    cairo_restore(cr);

    const wxRect area = picture.Intersect(paint);
    if (picture.IsEmpty() || area.IsEmpty())
        return;

    // Declared at this level so that a lock taken below is held to the end of the paint, layers
    // included.
    std::unique_lock<std::mutex> drawing;
    if (m_drawingLock && PaintsUnderDrawingLock()) {
        // The mixer and the transition threads hold the lock only while they hand over a
        // picture, many times a second while a video fades in: the paint waits that
        // moment out instead of showing a black picture for it.
        drawing = std::unique_lock(*m_drawingLock, std::defer_lock);
        // std::mutex has no timed wait, so the lock is tried about every half millisecond until
        // the deadline. The first try comes before the clock is looked at, so a free lock costs no
        // delay.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrawingLockWaitMs);
        while (!drawing.try_lock() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (!drawing.owns_lock()) {
            // GTK cannot dispatch messages inside a paint, so the picture is left for a
            // retry once the lock is free. The toolkit keeps nothing of the last paint:
            // the area shows what the window showed, where it can, else black meanwhile,
            // as around the picture.
            if (!PaintShownWithoutDrawingLock(cr, picture, area)) {
                cairo_set_source_rgb(cr, 0, 0, 0);
                FillCairoRect(cr, area);
                cairo_fill(cr);
            }
            ScheduleRetry();
            return;
        }
    }

    if (PaintComposed(cr, picture, area))
        return;

    CPreviewWnd* source = m_mirror && g_liveOutput ? g_liveOutput : this;
    {
        // The lock belongs to the window whose picture is read, which may be the live output.
        // Making the pixels of a pending fill below changes that surface and needs it too. It is
        // taken after the drawing lock; code holding both must keep that order to avoid a
        // deadlock.
        std::lock_guard guard(source->m_pictureLock);
        // A window on the screen makes its pixels on its first paint, so the first picture
        // shown in it finds its block ready; a box mirroring a hidden output paints the
        // output's fill as it is.
        if (source != this && source->m_surface.FillWord()) {
            cairo_save(cr);
            FillCairoRect(cr, area);
            cairo_clip(cr);
            source->m_surface.PaintFill(cr);
            cairo_restore(cr);
        } else if (cairo_surface_t* surface = source->m_surface.GetCairoSurface()) {
            cairo_save(cr);
            FillCairoRect(cr, area);
            cairo_clip(cr);
            // Clear parts of the picture show black.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            cairo_set_source_surface(cr, surface, picture.x, picture.y);
            // Copies pixels as they are, without blending neighbours.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }

    // Layers over the picture; the foreground window only paints when the drawing
    // lock is free at once.
    for (CPictureLayer* layer : m_layers) {
        if (!layer->IsLayerPainted())
            continue;
        const wxRect place = layer->GetLayerPlace().Intersect(paint);
        if (place.IsEmpty())
            continue;
        std::unique_lock<std::mutex> layerLock;
        // If this paint already holds the drawing lock it must not be taken again: locking a
        // std::mutex twice on one thread is undefined. When it is busy only this layer is left
        // out, and the timer brings a full repaint.
        if (layer == m_foreground.get() && m_drawingLock && !drawing.owns_lock()) {
            layerLock = std::unique_lock(*m_drawingLock, std::try_to_lock);
            if (!layerLock.owns_lock()) {
                ScheduleRetry();
                continue;
            }
        }
        cairo_surface_t* surface = layer->GetLayerSurface().GetCairoSurface();
        if (!surface)
            continue;
        cairo_save(cr);
        FillCairoRect(cr, place);
        cairo_clip(cr);
        cairo_set_source_surface(cr, surface, layer->GetLayerPlace().x, layer->GetLayerPlace().y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        // Multiplies the layer's opacity with the alpha in its pixels; 128 paints at about half
        // strength.
        cairo_paint_with_alpha(cr, layer->GetLayerOpacity() / 255.0);
        cairo_restore(cr);
    }
}

// ---------------------------------------------------------------- transparent layer

void CTransparentWnd::SetOpacity(int opacity)
{
    // The value is stored in any case, but the layer keeps its old opacity while the live output
    // shows no item or the value is negative, so GetOpacity can differ from what is painted.
    m_opacity = opacity;
    CPreviewWnd* live = CPreviewWnd::GetLiveOutputWindow();
    if (live && live->GetShownItem() && opacity >= 0)
        SetLayerOpacity(opacity);
}

void CTransparentWnd::SetLayeredAttributes(uint32_t colourKey, int alpha)
{
    // Kept in full here, while the layer gets the low 24 bits: 0x01FF00FF becomes 0xFF00FF. The
    // alpha goes straight to the layer and does not change the value GetOpacity returns.
    m_colourKey = colourKey;
    SetLayerColourKey(colourKey & 0xFFFFFFu);
    SetLayerOpacity(alpha);
}

// Copies the rectangle as it is now. After the host is laid out again this has to be called once
// more; without a host it does nothing.
void CTransparentWnd::FollowPictureRect()
{
    if (CPreviewWnd* host = GetHost())
        SetLayerPlace(host->GetPictureRect());
}
