#include "output/ItemPicture.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "media/CaptureDevices.h"
#include "media/FlashCues.h"
#include "media/ImageFilters.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "media/MediaHandle.h"
#include "media/PictureFile.h"
#include "media/PlaceholderPictures.h"
#include "media/ThumbnailCache.h"
#include "model/DBItem.h"
#include "model/MediaItem.h"
#include "model/TextFormat.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/MotionManager.h"

#include <cairo.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace {


std::atomic<int> g_softenMoving{0};
std::atomic<int> g_softenStill{0};

PictureExtent MainOutputExtent()
{
    PictureExtent m;
    GetMainOutputSize(m.cx, m.cy);
    if (m.cx <= 0 || m.cy <= 0)
        m = {800, 600};
    return m;
}

// Twips of the layout record to pixels of the main output (its resolution).
int TwipsToOutputPixels(int twips, bool horizontal)
{
    int cx = 1440, cy = 1440;
    OutputPixelsToTwips(cx, cy);   // twips in 1440 pixels: 1440 * 1440 / dpi
    const int per = horizontal ? cx : cy;
    return per > 0 ? OutputMulDiv(twips, 1440, per) : 0;
}

void LoadPlaceholderInto(CRgbaPicture& target, int id)
{
    CRgbaPicture placeholder;
    if (LoadPlaceholderPicture(id, placeholder))
        target = std::move(placeholder);
}

// A cue type's placeholder at the size asked for, so a thumbnail shows all of it rather
// than its middle.
void LoadPlaceholderScaled(CRgbaPicture& target, int id)
{
    CRgbaPicture placeholder;
    if (!LoadPlaceholderPicture(id, placeholder))
        return;
    if (target.IsOk() && (target.GetWidth() != placeholder.GetWidth() || target.GetHeight() != placeholder.GetHeight()))
        target = ResizePicture(placeholder, target.GetWidth(), target.GetHeight(), ResizeQuality::Smooth);
    else
        target = std::move(placeholder);
}

// Places a still into the target by the layer's layout. A picture file whose layout
// gives it no size (a custom size never filled in) is copied at its own size;
// keepWhenEmpty says so.
void PlaceStill(CRgbaPicture& target, const CRgbaPicture& still, const CMediaData& data, int cueType,
                ResizeQuality quality, bool keepWhenEmpty = false)
{
    PictureOffset offset;
    PictureExtent placed{still.GetWidth(), still.GetHeight()};
    ComputePicturePlacement(offset, {target.GetWidth(), target.GetHeight()}, placed, data.LayoutType2, data.Layout,
                            cueType);
    if ((placed.cx == still.GetWidth() && placed.cy == still.GetHeight()) ||
        (keepWhenEmpty && (placed.cx <= 0 || placed.cy <= 0))) {
        CombinePicture(target, offset.x, offset.y, still);
    } else if (placed.cx > 0 && placed.cy > 0) {
        CombinePicture(target, offset.x, offset.y, ResizePicture(still, placed.cx, placed.cy, quality));
    }
}

// The page whose text is drawn; -1 when the item shows no text on it.
int ResolveTextPage(const CMediaItem& item)
{
    int page = item.CurrentPage;
    const auto* db = dynamic_cast<const CDBItem*>(&item);
    if (!db) {
        page = std::max(page, 0);
    } else {
        if (page < 0)
            page = db->GetFirstNonBlankPage();
        if (page >= 0 && page < item.Slides.GetSize() && item.Slides[page].IsBlankSub1())
            ++page;
    }
    if (page < 0 || page >= item.Slides.GetSize())
        return item.Slides.IsEmpty() ? -1 : std::clamp(page, 0, item.Slides.GetSize() - 1);
    if (item.Slides[page].SlideType == SlideBlank)
        return -1;
    return page;
}

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// The text surfaces of this thread's last texts, blank again, the latest first: the
// next text of one of their sizes prints into it instead of into a new one that would
// be cleared whole. A few sizes, as the output's text alternates with previews of it.
constexpr size_t kBlankTextSurfaces = 3;
thread_local std::vector<CairoSurfacePtr> t_blankTextSurfaces;

cairo_surface_t* TakeBlankTextSurface(int width, int height)
{
    for (auto it = t_blankTextSurfaces.begin(); it != t_blankTextSurfaces.end(); ++it)
        if (cairo_image_surface_get_width(it->get()) == width && cairo_image_surface_get_height(it->get()) == height) {
            cairo_surface_t* surface = it->release();
            t_blankTextSurfaces.erase(it);
            return surface;
        }
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

void GiveBackBlankTextSurface(cairo_surface_t* surface)
{
    t_blankTextSurfaces.insert(t_blankTextSurfaces.begin(), CairoSurfacePtr(surface));
    if (t_blankTextSurfaces.size() > kBlankTextSurfaces)
        t_blankTextSurfaces.pop_back();
}

// The first pixel from `from` on, before `to`, that is not zero (`to` when none). A text
// leaves most of its surface blank: blank pixels are passed over sixteen at a time.
int NextPrintedPixel(const uint32_t* row, int from, int to)
{
    int x = from;
    for (; x + 16 <= to; x += 16) {
        uint64_t words[8];
        std::memcpy(words, row + x, sizeof words);
        uint64_t any = 0;
        for (uint64_t w : words)
            any |= w;
        if (any)
            break;
    }
    while (x < to && !row[x])
        ++x;
    return x;
}

// The last pixel before `to`, from `from` on, that is not zero (from - 1 when none).
int LastPrintedPixel(const uint32_t* row, int from, int to)
{
    int x = to;
    for (; x - 16 >= from; x -= 16) {
        uint64_t words[8];
        std::memcpy(words, row + x - 16, sizeof words);
        uint64_t any = 0;
        for (uint64_t w : words)
            any |= w;
        if (any)
            break;
    }
    while (x > from && !row[x - 1])
        --x;
    return x - 1;
}

// One channel of a premultiplied printed pixel laid over the channel below it, whose
// share is inv = 255 - the pixel's alpha.
uint8_t PrintedOver(uint32_t printed, uint8_t below, uint32_t inv)
{
    return uint8_t(printed + (below * inv + 127) / 255);
}

// A cairo surface the size of the target that collects the printed text parts. It
// starts blank (all zero); when done, the box of its printed pixels is cleared and the
// surface kept for the thread's next texts, so they start just as blank.
class TextLayer {
public:
    TextLayer(int width, int height)
        : m_surface(TakeBlankTextSurface(width, height)), m_cr(cairo_create(m_surface)),
          m_width(cairo_image_surface_get_width(m_surface)), m_height(cairo_image_surface_get_height(m_surface)),
          m_stride(size_t(cairo_image_surface_get_stride(m_surface)))
    {
    }
    ~TextLayer()
    {
        cairo_destroy(m_cr);
        if (!m_data || cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(m_surface);
            return;
        }
        int left, top, right, bottom;
        if (Bounds(left, top, right, bottom)) {
            for (int y = top; y <= bottom; ++y) {
                const Span row = m_rows[size_t(y)];
                if (row.first <= row.last)
                    std::memset(m_data + size_t(y) * m_stride + size_t(row.first) * 4, 0,
                                size_t(row.last - row.first + 1) * 4);
            }
            cairo_surface_mark_dirty(m_surface);
        }
        GiveBackBlankTextSurface(m_surface);
    }
    TextLayer(const TextLayer&) = delete;
    TextLayer& operator=(const TextLayer&) = delete;

    cairo_t* Context() { return m_cr; }
    void Finish()
    {
        cairo_surface_flush(m_surface);
        m_data = cairo_image_surface_get_data(m_surface);
    }
    // Premultiplied native-endian ARGB.
    const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(m_data + size_t(y) * m_stride); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The box of the printed pixels (those not zero); false when nothing was printed.
    // Found once, after the printing. Most rows are empty, so they are skipped sixteen
    // pixels at a time.
    bool Bounds(int& left, int& top, int& right, int& bottom) const
    {
        if (!m_boundsFound) {
            FindBounds(m_box[0], m_box[1], m_box[2], m_box[3]);
            m_boundsFound = true;
        }
        left = m_box[0];
        top = m_box[1];
        right = m_box[2];
        bottom = m_box[3];
        return right >= 0;
    }

    // The printed pixels, over a window of the picture (of the printed box or wider).
    void Region(CPixelRegion& region, int left, int top, int right, int bottom) const
    {
        region.Reset(right - left + 1, bottom - top + 1, left, top);
        int printedLeft, printedTop, printedRight, printedBottom;
        if (!Bounds(printedLeft, printedTop, printedRight, printedBottom))
            return;
        for (int y = std::max(top, printedTop); y <= std::min(bottom, printedBottom); ++y) {
            const Span row = m_rows[size_t(y)];
            const uint32_t* p = Row(y);
            uint8_t* r = region.Row(y - top);
            for (int x = std::max(left, row.first); x <= std::min(right, row.last); ++x)
                r[x - left] = (p[x] >> 24) != 0;
        }
    }

    // The text laid over the target with its own coverage, so antialiased edges blend
    // with what lies below rather than with a key colour.
    void ComposeOnto(CRgbaPicture& target) const
    {
        int left, top, right, bottom;
        if (!Bounds(left, top, right, bottom))
            return;
        ComposeOnto(target, left, top, right, bottom);
    }
    void ComposeOnto(CRgbaPicture& target, int left, int top, int right, int bottom) const
    {
        right = std::min(right, target.GetWidth() - 1);
        bottom = std::min(bottom, target.GetHeight() - 1);
        for (int y = top; y <= bottom; ++y) {
            const uint32_t* s = Row(y);
            const Span row = m_rows[size_t(y)];
            const int last = std::min(right, row.last);
            int x = NextPrintedPixel(s, std::max(left, row.first), last + 1);
            while (x <= last) {
                uint8_t* d = target.Pixel(x, y);
                for (; x <= last && s[x]; ++x, d += 4) {
                    const uint32_t p = s[x];
                    const uint32_t a = p >> 24;
                    if (!a)
                        continue;
                    if (a == 255) {   // the inside of a glyph covers what lay below
                        d[0] = uint8_t(p >> 16);
                        d[1] = uint8_t(p >> 8);
                        d[2] = uint8_t(p);
                        continue;
                    }
                    const uint32_t inv = 255 - a;
                    d[0] = PrintedOver((p >> 16) & 0xFF, d[0], inv);
                    d[1] = PrintedOver((p >> 8) & 0xFF, d[1], inv);
                    d[2] = PrintedOver(p & 0xFF, d[2], inv);
                }
                x = NextPrintedPixel(s, x, last + 1);
            }
        }
    }

    // The shadow blended over the target, the outline over that and the text laid over
    // both, in one pass over the edge region's window instead of one pass each. The edge
    // region is the outlined text (the bare text without an outline) and the shadow that
    // region moved by the offset: the window holds the printed box widened by the outline
    // and the offset, so every pixel of either inside the target lies in it.
    void ComposeWithEdges(CRgbaPicture& target, const CPixelRegion& edge, const CColourBlend* shadow, int shadowX,
                          int shadowY, const CColourBlend* outline) const
    {
        const int w = edge.GetWidth(), h = edge.GetHeight();
        const int ox = edge.GetOriginX(), oy = edge.GetOriginY();
        // The row of the shadow under each window row, blank outside the moved window.
        thread_local std::vector<uint8_t> t_shadowRow;
        t_shadowRow.assign(size_t(w), 0);
        const int sx0 = std::clamp(shadowX, 0, w), sx1 = std::clamp(w + shadowX, 0, w);
        for (int j = 0; j < h; ++j) {
            const uint8_t* e = edge.Row(j);
            const uint8_t* sh = t_shadowRow.data();
            if (shadow) {
                std::memset(t_shadowRow.data(), 0, size_t(w));
                if (j - shadowY >= 0 && j - shadowY < h && sx1 > sx0)
                    std::memcpy(t_shadowRow.data() + sx0, edge.Row(j - shadowY) + sx0 - shadowX, size_t(sx1 - sx0));
            }
            const uint32_t* text = Row(oy + j) + ox;
            uint8_t* d = target.Pixel(ox, oy + j);
            for (int i = 0; i < w;) {
                if (i + 8 <= w) {
                    uint64_t a, b;
                    std::memcpy(&a, e + i, 8);
                    std::memcpy(&b, sh + i, 8);
                    if (!(a | b)) {
                        i += 8;
                        continue;
                    }
                }
                for (const int end = std::min(w, i + 8); i < end; ++i) {
                    if (!e[i] && !sh[i])
                        continue;
                    uint8_t* q = d + size_t(i) * 4;
                    const uint32_t p = text[i];
                    const uint32_t alpha = p >> 24;
                    if (alpha == 255) {   // the text covers whatever lay below
                        q[0] = uint8_t(p >> 16);
                        q[1] = uint8_t(p >> 8);
                        q[2] = uint8_t(p);
                        continue;
                    }
                    uint8_t r = q[0], g = q[1], b = q[2];
                    if (sh[i])
                        shadow->Apply(r, g, b);
                    if (e[i] && outline)
                        outline->Apply(r, g, b);
                    if (alpha) {
                        const uint32_t inv = 255 - alpha;
                        r = PrintedOver((p >> 16) & 0xFF, r, inv);
                        g = PrintedOver((p >> 8) & 0xFF, g, inv);
                        b = PrintedOver(p & 0xFF, b, inv);
                    }
                    q[0] = r;
                    q[1] = g;
                    q[2] = b;
                }
            }
        }
    }

private:
    // The first and last printed pixel of a row; first > last when none is.
    struct Span {
        int first;
        int last;
    };

    // Each row's printed span is kept as well, so the rows and the parts of rows that were
    // left blank are passed over afterwards.
    void FindBounds(int& left, int& top, int& right, int& bottom) const
    {
        left = Width();
        top = Height();
        right = bottom = -1;
        m_rows.assign(size_t(Height()), Span{Width(), -1});
        for (int y = 0; y < Height(); ++y) {
            const uint32_t* p = Row(y);
            const int first = NextPrintedPixel(p, 0, Width());
            if (first >= Width())
                continue;
            const int last = LastPrintedPixel(p, first, Width());
            m_rows[size_t(y)] = Span{first, last};
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }

    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    int m_width;
    int m_height;
    size_t m_stride;
    unsigned char* m_data = nullptr;
    mutable bool m_boundsFound = false;
    mutable int m_box[4] = {};
    mutable std::vector<Span> m_rows;
};

// Prints the header, footer and body of the page into cr at the width; 1 when the text
// control reports that the body needs no softening.
int PrintTextParts(CTextControl& control, CMediaItem& item, int page, int excludedPart, cairo_t* cr, int width,
                   bool live)
{
    auto* text = dynamic_cast<CTextItem*>(&item);
    if (!text)
        return 0;
    // Text of the cue's own slides (one slide is loaded) prints page 0 of the output's
    // page; text loaded from a file (all of it) prints the slide's page of the file, on
    // the file's own page.
    const bool filePages = !item.IsDBItem() && item.Foreground.SourceType != kSourceEmbeddedText;
    const int saved = item.CurrentPage;
    item.CurrentPage = page;
    for (int part = TextPartHeader; part <= TextPartPage; ++part) {
        if (part == excludedPart)
            continue;
        if (part != TextPartPage && !text->IsPartShownOnPage(page, part))
            continue;
        control.DeleteText(0, -1);
        text->LoadPageIntoControl(control, part, false, live ? 1 : 0);
        control.PrintPageToDC(cr, width, filePages ? page : 0, filePages);
    }
    item.CurrentPage = saved;
    // The text control has no inline objects that would forbid softening.
    return 0;
}

} // namespace

void DrawCueTypePlaceholder(CRgbaPicture& target, int cueType)
{
    LoadPlaceholderScaled(target, GetCueTypeBitmapId(cueType));
}

// ---------------------------------------------------------------- placement

PictureOffset ComputePicturePlacement(PictureOffset& offset, PictureExtent target, PictureExtent& picture,
                                      int layoutKind, const MediaSettingsRecord& layout, int cueType)
{
    const PictureExtent m = MainOutputExtent();
    offset = {0, 0};
    if (CMediaData::IsDefaultLayoutForCueType(layoutKind, cueType)) {
        picture = {TwipsToOutputPixels(layout.Width, true), TwipsToOutputPixels(layout.Height, false)};
        const int mx = TwipsToOutputPixels(layout.X, true), my = TwipsToOutputPixels(layout.Y, false);
        auto place = [](int pos, int outer, int size, int margin) {
            switch (pos) {
            case 1: return (outer - size) / 2 + margin;
            case 2: return outer - size - margin;
            default: return margin;
            }
        };
        offset = {place(layout.HorzPos, m.cx, picture.cx, mx), place(layout.VertPos, m.cy, picture.cy, my)};
    } else {
        if (cueType == 8 || cueType == 13 || cueType == 17) {
            picture = m;
        } else if (cueType == 9 || layoutKind == 2) {
            if (picture.cx > 0 && picture.cy > 0) {
                const int h = OutputMulDiv(m.cx, picture.cy, picture.cx);
                picture = h < m.cy ? PictureExtent{m.cx, h} : PictureExtent{OutputMulDiv(m.cy, picture.cx, picture.cy), m.cy};
            }
        } else if (layoutKind == 1) {
            picture = {picture.cx * 2, picture.cy * 2};
        } else if (layoutKind == 3) {
            picture = m;
        }
        offset = {(m.cx - picture.cx) / 2, (m.cy - picture.cy) / 2};
    }
    if (target != m && m.cx > 0) {
        offset = {OutputMulDiv(offset.x, target.cx, m.cx), OutputMulDiv(offset.y, target.cx, m.cx)};
        picture = {OutputMulDiv(picture.cx, target.cx, m.cx), OutputMulDiv(picture.cy, target.cx, m.cx)};
    }
    return offset;
}

// ---------------------------------------------------------------- pictures of layers

void ApplyLayerPictureEffects(CRgbaPicture& picture, const CMediaData& d, uint32_t fillColour)
{
    if (d.IsSolar && d.Solar)
        Solarize(picture, d.Solar * 255 / 100);
    if (d.IsOil && d.Oil)
        Oilify(picture, d.Oil);
    if (d.IsPoster && d.Poster)
        Posterize(picture, d.Poster + 1);
    if (d.IsMosaic && d.Mosaic)
        Mosaic(picture, d.Mosaic);
    if (d.IsNoise && d.Noise)
        AddNoise(picture, d.Noise * 10);
    if (d.Invert)
        InvertPicture(picture);
    if (d.Emboss)
        Emboss(picture, 0, 500);
    if (d.BW)
        ConvertToColoredGray(picture, 333, 333, 334);
    if (d.Hue)
        ChangeHue(picture, d.Hue);
    if (d.Sat)
        ChangeSaturation(picture, d.Sat);
    if (d.Sharp)
        Sharpen(picture, d.Sharp);
    if (d.Contrast)
        ChangeContrast(picture, d.Contrast);
    if (d.FlipHorz)
        ReversePicture(picture);
    if (d.FlipVert)
        FlipPicture(picture);
    if (d.RotateAngle)
        RotatePicture(picture, d.RotateAngle * 100, fillColour);
    if (d.ShearAngle)
        ShearPicture(picture, d.ShearAngle * 100, fillColour);
}

bool DrawLayerPicture(CRgbaPicture& target, CMediaData& data, const IMediaOwner* item, bool showErrors,
                      uint32_t fillColour)
{
    if ((data.SourceType != kSourceFile && data.SourceType != kSourceBookBack) || data.LayoutType2 < 0)
        return false;
    const wxString path = data.GetSourcePath(item);
    if (path.empty())
        return false;
    if (!FileExists(path)) {
        if (showErrors)
            ShowMediaImageLoadError(data.GetSourceDisplayName(), IMAGE_ERROR_FILENAME);
        return false;
    }
    CRgbaPicture picture;
    const int code = LoadPictureFile(path, picture);
    // A large picture still decoding comes with the repaint that its end asks for.
    if (code == PICTURE_FILE_PENDING)
        return false;
    if (code != PICTURE_FILE_OK) {
        ShowMediaImageLoadError(path, code);
        return false;
    }
    ApplyLayerPictureEffects(picture, data, fillColour);
    data.sizeX = picture.GetWidth();
    data.sizeY = picture.GetHeight();
    switch (data.LayoutType2) {
    case 5:
        CombinePicture(target, 0, 0,
                       ResizePicture(picture, target.GetWidth(), target.GetHeight(), ResizeQuality::Smooth));
        break;
    case 6:
    case 4:
        TilePicture(target, picture);
        break;
    default:
        PlaceStill(target, picture, data, CueTypeImage, ResizeQuality::Smooth, true);
        break;
    }
    return true;
}

CRgbaPicture RenderSlidePicture(const CMediaData& data, int index, int width, int height)
{
    CRgbaPicture picture;
    const bool cached = (data.SourceType == kSourceFile && data.IsValidForLayer(CueTypePowerPoint, kLayerForeground)) ||
        data.SourceType == kSourceWeb;
    if (cached && LoadThumbnailImage(data.Path, wxString::Format("%d", index + 1), picture))
        return picture;
    picture.Create(cached ? 640 : width, cached ? 480 : height);
    LoadPlaceholderInto(picture, 2105);
    return picture;
}

CRgbaPicture RenderPdfPagePicture(const CMediaData& data, int page, bool showErrors)
{
    CRgbaPicture picture;
    if ((data.SourceType == kSourceFile || data.SourceType == kSourceBookBack) &&
        data.IsValidForLayer(CueTypePDF, kLayerForeground) && FileExists(data.Path)) {
        if (LoadThumbnailImage(data.Path, wxString::Format("%d", page + 1), picture))
            return picture;
        if (showErrors)
            ShowMediaImageLoadError(data.Path, -1);
    }
    LoadPlaceholderInto(picture, 2102);
    return picture;
}

int RenderFlashStill(CRgbaPicture& picture, const CMediaData& data, bool showErrors)
{
    if ((data.SourceType == kSourceFile || data.SourceType == kSourceBookBack) &&
        data.IsValidForLayer(CueTypeAnimation, kLayerForeground) && FileExists(data.Path)) {
        CThumbInfo info;
        const wxString key = FlashThumbnailKey(data.PiconMark, data.LayoutType2);
        if (LoadThumbnailInfo(info, data.Path) && LoadThumbnailImage(data.Path, key, picture))
            return info.m_nPageCount;
        // The player draws the still in the background; the placeholder stands in
        // until it is in the cache.
        if (const FlashStillMaker& maker = TheFlashStillMaker();
            maker && maker(data.Path, data.PiconMark, data.LayoutType2)) {
            LoadPlaceholderInto(picture, 232);
            FlashMovieInfo movie;
            return ReadFlashMovieInfo(data.Path, movie) ? movie.frames : 0;
        }
        if (showErrors)
            ShowMediaImageLoadError(data.Path, -1);
    }
    LoadPlaceholderInto(picture, 232);
    return 0;
}

int64_t RenderVideoStill(CRgbaPicture& picture, const wxString& path, CMediaData& data)
{
    int64_t length = 0;
    bool have = false;
    CDibPicture frame;
    if (data.SourceType == kSourceCapture) {
        const wxString mark = wxString::Format("%d", data.PiconMark);
        if (data.PiconMark >= 1 && LoadThumbnailImage(path, mark, picture)) {
            have = true;
        } else {
            // The window that shows the device gives the picture it shows; a device no
            // window shows is probed.
            const wxString device = path.StartsWith(wxS("*")) ? path.Mid(1) : path;
            bool shown = false;
            bool grabbed = GrabCaptureDeviceFrame(device, frame, shown);
            if (!shown && IsCaptureDevicePresent(path)) {
                LONG ms = 0;
                grabbed = ProbeMediaWithStagevid(frame, "Capture://" + path, 0, ms);
            }
            if (grabbed && frame.IsOk() && IsSpecialCaptureDevice(device))
                frame = frame.Resized(1920, 1080);
            if (grabbed && frame.IsOk()) {
                picture = DibToRgba(frame);
                have = true;
                const int32_t now = int32_t(std::time(nullptr));
                if (SaveThumbnailImage(path, wxString::Format("%d", now), picture, false))
                    data.PiconMark = now;
            }
        }
    } else if (path != "DVD") {
        CThumbInfo info;
        const wxString key = data.GetThumbnailKey();
        if (LoadThumbnailInfo(info, path) && LoadThumbnailImage(path, key, picture)) {
            have = true;
            length = info.m_nPageCount;   // the clip length in milliseconds
        } else {
            LONG ms = 0;
            const bool probed = IsDVDPath(path)
                ? ProbeDvdWithStagevid(frame, path, data.DVDTitle, data.PiconMark, data.ThumbBookmark, ms)
                : ProbeMediaWithStagevid(frame, path, data.PiconMark, ms);
            if (probed && frame.IsOk()) {
                picture = DibToRgba(frame);
                have = true;
                length = ms;
                if (SaveThumbnailImage(path, key, picture, false)) {
                    CThumbInfo written;
                    written.m_nPageCount = int32_t(ms);
                    SaveThumbnailInfo(written, path);
                }
            }
        }
    }
    if (!have)
        picture.Create(100, 80, 0, 0, 0);
    data.sizeX = picture.GetWidth();
    data.sizeY = picture.GetHeight();
    return length;
}

void DrawMediaStill(CRgbaPicture& target, const IMediaOwner* item, CMediaData& data, int cueType, int page,
                    bool showErrors, bool keepTargetSize)
{
    if (data.SourceType == kSourceMixed || data.SourceType == kSourceNone || data.Path.empty())
        return;
    CRgbaPicture still;
    switch (cueType) {
    case CueTypeAnimation:
        RenderFlashStill(still, data, showErrors);
        break;
    case CueTypePDF:
        still = RenderPdfPagePicture(data, page, showErrors);
        break;
    case CueTypePowerPoint:
        still = RenderSlidePicture(data, page, keepTargetSize ? target.GetWidth() : 640,
                                   keepTargetSize ? target.GetHeight() : 480);
        break;
    case CueTypeWeb:
        still = RenderSlidePicture(data, -1, 640, 480);
        break;
    default:
        RenderVideoStill(still, data.GetSourcePath(item), data);
        break;
    }
    if (still.IsOk())
        PlaceStill(target, still, data, cueType, ResizeQuality::Nearest);
}

// ---------------------------------------------------------------- text

int ScaleToBitmapWidth(int length, const CRgbaPicture& picture)
{
    const PictureExtent m = MainOutputExtent();
    const int v = OutputMulDiv(std::abs(length), picture.GetWidth(), m.cx);
    return length < 0 ? -v : v;
}

int ScaleToBitmapHeight(int length, const CRgbaPicture& picture)
{
    const PictureExtent m = MainOutputExtent();
    const int v = OutputMulDiv(std::abs(length), picture.GetHeight(), m.cy);
    return length < 0 ? -v : v;
}

void SetTextEdgeSoftening(int movingBackground, int stillBackground)
{
    g_softenMoving = movingBackground;
    g_softenStill = stillBackground;
}

void DrawItemText(CTextControl& control, CMediaItem& item, CRgbaPicture& target, int excludedPart,
                  bool backgroundMoving, bool live)
{
    const int type = item.GetCueType();
    if (!(item.Foreground.SourceType == kSourceEmbeddedText || type == CueTypeBible || type == CueTypeLyric ||
          item.Foreground.SourceType != kSourceNone) ||
        item.GetPageCount() == 0 || !target.IsOk())
        return;
    const int page = ResolveTextPage(item);
    if (page < 0)
        return;

    const TextEffect& fx = item.TextData.Effect;
    const int shadowX = ScaleToBitmapWidth(fx.ShadowX, target);
    const int shadowY = ScaleToBitmapHeight(fx.ShadowY, target);
    const int outlineWidth = ScaleToBitmapWidth(fx.OutlineWidth, target);
    const bool shadow = (fx.TextEffectType & TextEffectShadow) && (shadowX != 0 || shadowY != 0) && fx.ShadowOpacity > 0;
    const bool outline = (fx.TextEffectType & TextEffectOutline) && outlineWidth > 0 && fx.OutlineOpacity > 0;

    TextLayer layer(target.GetWidth(), target.GetHeight());
    const int printed = PrintTextParts(control, item, page, excludedPart, layer.Context(), target.GetWidth(), live);
    layer.Finish();
    if (!shadow && !outline) {
        layer.ComposeOnto(target);
        return;
    }
    int left, top, right, bottom;
    if (!layer.Bounds(left, top, right, bottom))
        return;   // the text covers no pixel
    const int softening =
        item.BuiltInKeyItem || printed
        ? 0 : ScaleToBitmapWidth(backgroundMoving ? g_softenMoving.load() : g_softenStill.load(), target);
    // Outline, shadow and softening all lie within this reach of the printed text, so the
    // regions need only cover that window of the picture.
    const int reach = (outline ? outlineWidth : 0) + (shadow ? std::max(std::abs(shadowX), std::abs(shadowY)) : 0) +
        std::max(softening, 0) + 1;
    const int wl = std::max(0, left - reach), wt = std::max(0, top - reach);
    const int wr = std::min(target.GetWidth() - 1, right + reach), wb = std::min(target.GetHeight() - 1, bottom + reach);
    // The regions are kept by the thread for its next texts, which are mostly of about the
    // same size, so drawing one does not take fresh memory.
    thread_local CPixelRegion t_text, t_outline;
    CPixelRegion& text = t_text;
    layer.Region(text, wl, wt, wr, wb);

    auto opacity = [](int percent) { return 255 - OutputMulDiv(100 - percent, 255, 100); };
    CPixelRegion* edge = &text;
    if (outline) {
        t_outline = text;
        WidenRegion(t_outline, outlineWidth);
        edge = &t_outline;
    }
    const std::optional<CColourBlend> shadowBlend =
        shadow ? std::optional<CColourBlend>(std::in_place, fx.ShadowColor, opacity(fx.ShadowOpacity)) : std::nullopt;
    const std::optional<CColourBlend> outlineBlend = outline
        ? std::optional<CColourBlend>(std::in_place, fx.OutlineColor, opacity(fx.OutlineOpacity)) : std::nullopt;
    layer.ComposeWithEdges(target, *edge, shadowBlend ? &*shadowBlend : nullptr, shadowX, shadowY,
                           outlineBlend ? &*outlineBlend : nullptr);

    if (softening > 0) {
        CPixelRegion joined = text;
        if (outline)
            joined.Join(t_outline);
        if (shadow) {
            CPixelRegion shadowRegion = *edge;
            shadowRegion.Offset(shadowX, shadowY);
            joined.Join(shadowRegion);
        }
        WidenRegion(joined, softening);
        AverageFilterInRegion(target, joined, softening);
    }
}

// ---------------------------------------------------------------- the whole item

namespace {

void DrawKeyedMessageBox(CMediaItem& item, CRgbaPicture& target, uint32_t colour)
{
    auto* text = dynamic_cast<CTextItem*>(&item);
    if (!text)
        return;
    TextRect r = text->GetTextRect(target.GetWidth());
    const int marginY = OutputMulDiv(r.bottom - r.top, 1, 10);
    const bool empty = r.right <= r.left || r.bottom <= r.top;
    if (!empty && item.GetVerseBackground(item.CurrentPage).LayoutType2 != 1) {
        FillRectangle(target, 0, r.top - marginY, target.GetWidth(), r.bottom - r.top + 2 * marginY, colour);
        return;
    }
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    const int marginX = OutputMulDiv(r.right - r.left, 1, 10);
    FillRoundRectangle(target, r.left - marginX, r.top - marginY, r.right + marginX, r.bottom + marginY, marginX,
                       marginY, colour);
}

} // namespace

CTextControl& ThreadTextControl()
{
    thread_local std::unique_ptr<CTextControl> control;
    if (!control) {
        control = std::make_unique<CTextControl>();
        control->Create(true);
    }
    return *control;
}

void RenderItemPictureWith(CTextControl& control, CItem* item, CRgbaPicture& target, int page, bool drawBackground,
                           bool drawForeground, int excludedPart, bool live, uint32_t flags)
{
    if (!item)
        return;
    auto* media = dynamic_cast<CMediaItem*>(item);
    if (!item->IsMediaItem() || !media || item->GetCueType() == CueTypeSound) {
        LoadPlaceholderScaled(target, GetCueTypeBitmapId(item->GetCueType()));
        return;
    }
    struct PageGuard {
        CMediaItem& item;
        int32_t saved;
        ~PageGuard() { item.SetCurrentPage(saved); }
    } guard{*media, media->CurrentPage};
    media->SetCurrentPage(page);

    CMediaData& background = media->GetVerseBackground(media->CurrentPage);
    const uint32_t key = GetTransparentColorKey(background);
    const bool errors = !(flags & RENDER_NO_ERRORS);
    if (!drawBackground) {
        FillPicture(target, key);
    } else if (media->BuiltInKeyItem) {
        FillPicture(target, kMaskColor);
        if (background.LayoutType2 != 2)
            DrawKeyedMessageBox(*media, target, key);
    } else {
        FillPicture(target, key);
        if (background.SourceType != kSourceNone) {
            if (!media->IsBackgroundMoving())
                DrawLayerPicture(target, background, media, live && errors, key);
            else
                DrawMediaStill(target, media, background, media->IsBackgroundVideo() ? CueTypeVideo : CueTypeAnimation,
                               0, errors && (flags & RENDER_BACKGROUND_MEDIA_ERRORS), false);
        }
    }
    if (!drawForeground)
        return;
    const int type = media->GetCueType();
    // A text cue is drawn once: a second pass would only darken its shadow and outline.
    if ((media->Foreground.Path.empty() && media->IsTextItem()) || type == CueTypeText)
        DrawItemText(control, *media, target, excludedPart, media->IsBackgroundMoving(), live);
    switch (type) {
    case CueTypeImage:
        DrawLayerPicture(target, media->Foreground, media, live && errors, key);
        break;
    case CueTypeVideo:
    case CueTypeAnimation:
    case CueTypePowerPoint:
    case CueTypeWeb:
    case CueTypePDF:
        DrawMediaStill(target, media, media->Foreground, type, page, errors && (flags & RENDER_FOREGROUND_MEDIA_ERRORS),
                       false);
        break;
    default:
        break;
    }
}

void RenderItemPicture(CItem* item, CRgbaPicture& target, int page, bool drawBackground, bool drawForeground,
                       int excludedPart, bool live, uint32_t flags, int /*unused*/)
{
    RenderItemPictureWith(GetSharedTextControl(), item, target, page, drawBackground, drawForeground, excludedPart,
                          live, flags);
}
