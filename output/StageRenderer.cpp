/*
 * Paints the stage picture: a cue's body text with a header line above and a footer line below, on
 * black. PaintLayout is the entry; it clears the picture and passes the cue to PaintItem, which
 * measures a header line, derives the regions and paints body, header and footer. Each of these
 * goes through one shared text control and a cairo scratch surface, and is then combined into
 * m_picture, so their order matters. Positions are in layout units, 1440 to the inch on a page
 * 12000 wide, and become pixels through the stage monitor's dpi and a zoom in percent. Keyed
 * messages from the hooks are laid over the finished picture.
 */
#include "output/StageRenderer.h"

#include "editor/TextControl.h"
#include "editor/TextLayout.h"
#include "media/MediaClassification.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace {

CStageHooks& Hooks()
{
    // Built on first use, so hooks can be set during static initialisation too. Until then each
    // function is empty and PaintLayout skips it.
    static CStageHooks hooks;
    return hooks;
}

const CMediaItem* AsMedia(const CMainItem* item)
{
    return item && item->IsMediaItem() ? dynamic_cast<const CMediaItem*>(item) : nullptr;
}

void LoadStageText(CTextControl& control, const wxString& text)
{
    control.LoadText(text, IsRtfText(text) ? FileTypeRtf : FileTypeWideText, false);
}

// Bold, italic and underline count only when both their mask and effect bits are set.
uint32_t StageEffects(const CHARFORMAT2W& cf)
{
    // The mask and effect flags of these styles have equal bit values, so the two words can be
    // ANDed directly.
    return cf.dwMask & cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
}

void ApplyFaceAndStyle(CTextControl& control, const CHARFORMAT2W& stage)
{
    CHARFORMAT2W cf;
    // All three styles are in the mask, so a style the stage format lacks is switched off in the
    // text. Size and colour are not, and stay as they are.
    cf.dwMask = CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    cf.dwEffects = StageEffects(stage);
    std::memcpy(cf.szFaceName, stage.szFaceName, sizeof(cf.szFaceName));
    control.SelectAll();
    control.SetCharFormat(cf);
}

// The text control's fitting size, measured with a layout that lives as long as the
// search: a fresh layout per probe would load the fonts again each time.
int FittingFontSize(CTextControl& control, CTextLayout& layout, int boxWidth, int boxHeight)
{
    const CTextDocument& doc = control.Document();
    // Heights are stored in twentieths of a point. The run at the start stands for the whole text,
    // which holds because ApplySize has given all of it one size.
    const int points = doc.Run(doc.RunIndexForInsert(0)).height / 20;
    layout.Update(doc, std::max(1, boxWidth), 0);
    const double textHeight = layout.TextHeight();
    // Text that overflows by less than one unit counts as fitting and returns its own size, so
    // callers detect overflow by a result below the size they set.
    if (textHeight - boxHeight < 1 || textHeight <= 0)
        return points;
    // Scales the size by the height ratio and takes off one point: 40 points, 8000 units tall, in
    // a box of 6000 gives 29.
    return int(double(boxHeight) / textHeight * points - 1);
}

void ApplySize(CTextControl& control, int points)
{
    CHARFORMAT2W cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = points * 20;
    control.SelectAll();
    control.SetCharFormat(cf);
}

// Text that carries no colour of its own takes the stage colour: the stage is black,
// and such text would otherwise draw in the control's automatic black.
void ColourUncoloured(CTextControl& control, uint32_t colour)
{
    const CTextDocument& doc = control.Document();
    const long length = doc.Length();
    long start = -1;
    // Runs one step past the last character so that an uncoloured stretch reaching the end is
    // closed too. In four characters with the second and third uncoloured, the stretch starts at 1
    // and is coloured as 1 to 3. The run is looked up afresh for each character, because colouring
    // can split or join runs.
    for (long i = 0; i <= length; ++i) {
        const bool automatic = i < length && doc.Run(doc.RunIndexAt(i)).autoColor;
        if (automatic && start < 0)
            start = i;
        if (!automatic && start >= 0) {
            control.SetSel(start, i);
            control.SetTextColor(false, colour);
            start = -1;
        }
    }
    control.SetSel(0, 0);
}

// Opaque black over the whole picture: one pixel, then copies that double each time.
void FillBlack(CRgbaPicture& picture)
{
    std::vector<uint8_t>& bytes = picture.Pixels();
    if (bytes.size() < 4)
        return;
    const uint8_t black[4] = {0, 0, 0, 255};
    std::memcpy(bytes.data(), black, 4);
    for (size_t done = 4; done < bytes.size();) {
        // The copy is never longer than the part already filled, so source and target do not
        // overlap. For 24 bytes the copies are 4, 8 and 8 bytes.
        const size_t n = std::min(done, bytes.size() - done);
        std::memcpy(bytes.data() + done, bytes.data(), n);
        done += n;
    }
}

} // namespace

void SetStageHooks(CStageHooks hooks)
{
    Hooks() = std::move(hooks);
}

const CStageHooks& GetStageHooks()
{
    return Hooks();
}

int StageHeaderFooterPoints(int hfFontSize)
{
    // The stored size is in twentieths of a point: 480 gives 24 points, while 100 would give 5 and
    // is raised to 8.
    return std::max(8, hfFontSize / 20);
}

double ComputeStageZoom(int pictureWidth, int dpi)
{
    // The pixel width of the whole layout at 100 percent: 800 at 96 dpi, so a picture 1024 wide
    // gets a zoom of 128. The floor of 10 keeps the divisor in PixelsToLayout above zero for very
    // small pictures.
    const int fullWidth = OutputMulDiv(12000, dpi, 1440);
    if (fullWidth <= 0)
        return 10.0;
    return std::max(10.0, double(pictureWidth) * 100.0 / double(fullWidth));
}

wxString GetStageHeaderText(const CMainItem* cue)
{
    const CMediaItem* media = AsMedia(cue);
    if (!media || media->StageData.Header != 1)
        return wxString();
    return media->GetPageTitleOrLabel(media->CurrentPage);
}

// Overwrites the content of the shared text control. A rich line is first reduced to plain text,
// since RTF source cannot simply be appended to a name. The result is RTF even when both inputs
// are plain.
wxString JoinNameAndLine(const wxString& name, const wxString& line)
{
    CTextControl& control = GetSharedTextControl();
    control.SetPageMargins(PageMargins{});
    bool lineEmpty = line.empty();
    wxString plainLine = line;
    if (!lineEmpty && IsRtfText(line)) {
        LoadStageText(control, line);
        plainLine = control.GetText(FileTypeWideText, false);
        // Rich text may hold formatting and no characters; it then counts as empty and the name
        // stands without a colon.
        lineEmpty = plainLine.empty();
    }
    control.LoadText(lineEmpty ? name : name + wxS(": ") + plainLine, FileTypeWideText, false);
    return control.GetText(FileTypeRtf, false);
}

wxString GetStageFooterText(const CMainItem* cue, const CMainItem* next)
{
    const CMediaItem* media = AsMedia(cue);
    if (!media)
        return wxString();
    wxString name;
    wxString line;
    // A playable slide left in this cue wins; the following cue is consulted when there is none.
    const int slide = media->FindPlayableSlide(media->GetCurrentShownSlide(), true);
    if (slide >= 0) {
        name = media->GetPageTitleOrLabel(slide);
        line = media->GetSlideFirstLine(slide);
    } else if (const CMediaItem* following = AsMedia(next)) {
        name = following->GetPageTitleOrLabel(0);
        int first = -1;
        if (following->Slides.GetSize() > 0) {
            first = following->FindPlayableSlide(0, false);
            // When the following cue starts at its very first slide, its own name replaces the
            // page title.
            if (first == 0)
                name = following->GetName();
            if (first >= 0)
                line = following->GetSlideFirstLine(first);
        }
        // With no playable slide in the following cue there is no first line to show, so a footer
        // set to lines shows the name instead.
        if (line.empty() && first < 0 && media->StageData.Footer == 2)
            line = name;
    }
    switch (media->StageData.Footer) {
    case 1: return name;
    case 2: return line;
    case 3: return JoinNameAndLine(name, line);
    default: return wxString();
    }
}

// ---------------------------------------------------------------------------
// The scratch picture that each band is rendered into before it joins the stage picture.

struct CStageRenderer::Scratch {
    static constexpr uint32_t kBlack = 0xFF000000u;   // Cairo's native 0xAARRGGBB
    int width = 0;
    int height = 0;
    // The cairo surface draws straight into this vector, so it must not be resized while the
    // surface exists.
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> blackRow;
    cairo_surface_t* surface = nullptr;

    ~Scratch() { Release(); }
    void Release()
    {
        if (surface)
            cairo_surface_destroy(surface);
        surface = nullptr;
    }
    // An unchanged size keeps the surface and its old pixels, so whoever paints must call Clear
    // first.
    bool Make(int w, int h)
    {
        if (surface && w == width && h == height)
            return true;
        // The surface goes before the vector is reassigned, as it would otherwise point at freed
        // memory.
        Release();
        if (w <= 0 || h <= 0)
            return false;
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), kBlack);
        blackRow.assign(size_t(w), kBlack);
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, w, h, w * 4);
        // Cairo reports failure through an error surface and not through null, so the status has
        // to be asked; the error surface is released as well.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            Release();
            return false;
        }
        return true;
    }
    // Black over the rows and columns a band will take.
    void Clear(int w, int h)
    {
        // Cairo requires a flush before its pixels are touched directly and a mark_dirty
        // afterwards, or it may work with stale content.
        cairo_surface_flush(surface);
        w = std::clamp(w, 0, width);
        h = std::clamp(h, 0, height);
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + size_t(y) * size_t(width), blackRow.data(), size_t(w) * 4);
        cairo_surface_mark_dirty(surface);
    }
    // Copies (or ORs) w x h pixels from the top left onto the picture at x, y.
    void Combine(CRgbaPicture& picture, int x, int y, int w, int h, bool bitwiseOr) const
    {
        cairo_surface_flush(surface);
        // Clips to the picture and to the scratch. The source moves along with the clipping: at x
        // = -10 the copy starts at picture column 0 and scratch column 10.
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        const int x1 = std::min({picture.GetWidth(), x + w, x + width});
        const int y1 = std::min({picture.GetHeight(), y + h, y + height});
        for (int py = y0; py < y1; ++py) {
            const uint32_t* src = pixels.data() + size_t(py - y) * size_t(width) + size_t(x0 - x);
            uint8_t* dst = picture.Pixel(x0, py);
            for (int px = x0; px < x1; ++px, ++src, dst += 4) {
                // ORing black changes nothing, so the empty background is skipped and what lies
                // below stays visible.
                if (bitwiseOr && *src == kBlack)
                    continue;
                // Cairo packs a pixel into one native 32-bit word, while the picture stores
                // separate bytes in the order red, green, blue, alpha.
                const uint8_t r = uint8_t(*src >> 16), g = uint8_t(*src >> 8), b = uint8_t(*src);
                if (bitwiseOr) {
                    dst[0] |= r;
                    dst[1] |= g;
                    dst[2] |= b;
                } else {
                    dst[0] = r;
                    dst[1] = g;
                    dst[2] = b;
                }
                dst[3] = 255;
            }
        }
    }
};

// Defaulted here, where Scratch is a complete type, because destroying m_scratch needs its
// definition.
CStageRenderer::CStageRenderer() = default;
CStageRenderer::~CStageRenderer() = default;

// Keeps clones, so later changes to the caller's items do not reach the picture until this is
// called again. A null cue or next item clears the old one.
void CStageRenderer::SetItems(const CMainItem* cue, const StageNextItem& next)
{
    m_cue = cue ? CloneItem(*cue) : nullptr;
    m_next.reset();
    if (next.item) {
        m_next = CloneItem(*next.item);
        if (m_next)
            m_next->SetCurrentPage(next.page);
    }
}

bool CStageRenderer::UpdateLayout(const MonitorRect& client, int screenX, int screenY)
{
    const bool changed = TheMonitorConfig().ComputeOutputLayout(m_layout, ROLE_STAGE, client, screenX, screenY);
    // The old picture has the wrong size now; the next paint creates a new one.
    if (changed)
        ReleasePicture();
    return changed;
}

// An empty rectangle is replaced by 1024 x 768, so zoom and picture size can be computed before a
// layout exists.
MonitorRect CStageRenderer::GetPictureRect() const
{
    const MonitorRect& r = m_layout.pictureRect;
    if (r.right == r.left || r.bottom == r.top)
        return MonitorRect{0, 0, 1024, 768};
    return r;
}

// Falls back from the stage monitor to the control monitor and then to 96.
int CStageRenderer::GetStageDpi() const
{
    const CMonitorConfig& config = TheMonitorConfig();
    const CMonitorInfo* info = config.GetMonitorByRole(ROLE_STAGE);
    if (!info)
        info = config.GetMonitorByRole(ROLE_CONTROL);
    return info ? info->m_dpiX : 96;
}

double CStageRenderer::GetZoom() const
{
    return ComputeStageZoom(GetPictureRect().Width(), GetStageDpi());
}

// 144000 is 1440 units per inch times 100 percent. At 96 dpi and zoom 128, s is 12288 and the full
// width of 12000 becomes 1024 pixels.
int CStageRenderer::Scale(int length, double zoom) const
{
    const int s = int(GetStageDpi() * zoom);
    return OutputMulDiv(length, s, 144000);
}

MonitorRect CStageRenderer::LayoutToPixels(const MonitorRect& layout) const
{
    const double z = GetZoom();
    const MonitorRect picture = GetPictureRect();
    const int left = Scale(layout.left, z) + picture.left;
    const int top = Scale(layout.top, z) + picture.top;
    // Width and height are scaled on their own and not as differences of scaled edges, so the size
    // does not vary with the position through rounding.
    return {left, top, left + Scale(layout.Width(), z), top + Scale(layout.Height(), z)};
}

MonitorRect CStageRenderer::PixelsToLayout(const MonitorRect& pixels) const
{
    // Uses the same truncated factor as Scale, so the two directions agree except for rounding:
    // with s at 12288, pixel 512 maps to 6000.
    const int s = int(GetStageDpi() * GetZoom());
    const MonitorRect picture = GetPictureRect();
    const int left = OutputMulDiv(pixels.left - picture.left, 144000, s);
    const int top = OutputMulDiv(pixels.top - picture.top, 144000, s);
    return {left, top, left + OutputMulDiv(pixels.Width(), 144000, s), top + OutputMulDiv(pixels.Height(), 144000, s)};
}

// Needs m_lineHeight, so PaintItem measures it first. The margins are in layout units. For a 1920
// x 1080 monitor without margins and a line of 500, the height is 6750, the header spans 0 to 500,
// the body 501 to 6250 and the footer 6250 to 6750.
void CStageRenderer::ComputeRegions(int mL, int mT, int mR, int mB)
{
    MonitorSize monitor = m_layout.monitorSize;
    if (monitor.cx <= 0 || monitor.cy <= 0)
        monitor = {1024, 768};
    const int w = 12000;
    const int h = OutputMulDiv(12000, monitor.cy, monitor.cx);
    const int line = m_lineHeight;
    m_textArea = {mL, mT, w - mR, h - mB};
    m_header = {mL, mT, w - mR, mT + line};
    m_body = {mL, mT + line + 1, w - mR, h - mB - line};
    m_footer = {mL, h - mB - line, w - mR, h - mB};
}

void CStageRenderer::EnsureTextControl()
{
    if (m_textControl)
        return;
    m_textControl = std::make_unique<CTextControl>();
    m_textControl->Create(true, false);
    m_textControl->SetPageMargins(PageMargins{});
    // On the first paint the regions may not be computed yet, hence the minimum width of 1.
    // PrepareBodyText and PaintBand set the size they need afterwards.
    m_textControl->SetPageSize(std::max(1, m_body.Width()), m_textControl->GetPageHeight());
    m_textLayout = std::make_unique<CTextLayout>();
}

// Control and layout go together: EnsureTextControl tests the control alone, so a missing layout
// beside a living control would never be made again.
void CStageRenderer::DestroyTextControl()
{
    m_textLayout.reset();
    m_textControl.reset();
}

void CStageRenderer::ReleasePicture()
{
    m_picture = CRgbaPicture();
    // The revision goes up whenever the picture is dropped, cleared or painted.
    ++m_revision;
}

void CStageRenderer::ClearPicture()
{
    const MonitorRect r = GetPictureRect();
    // A picture of the right size is blackened in place, which saves a new allocation on each full
    // paint.
    if (m_picture.GetWidth() == r.Width() && m_picture.GetHeight() == r.Height())
        FillBlack(m_picture);
    else
        m_picture.Create(r.Width(), r.Height(), 0, 0, 0);
    ++m_revision;
}

void CStageRenderer::PrepareBodyText(CTextControl* control, const CMainItem* cue, int width, int height, bool fit,
                                     int page)
{
    // For callers that keep no layout of their own; this one lives for the single call.
    CTextLayout layout;
    PrepareBodyText(control, cue, width, height, fit, page, layout);
}

void CStageRenderer::PrepareBodyText(CTextControl* control, const CMainItem* cue, int width, int height, bool fit,
                                     int page, CTextLayout& layout)
{
    // Fitting needs a definite page, and a multi-page cue must have that page; otherwise the
    // control is left untouched.
    if (!control || !cue || (fit && page < 0) || (cue->IsMultiPage() && page >= cue->GetPageCount()))
        return;
    const CMediaItem* media = AsMedia(cue);
    const int s0 = media ? media->StageTextData.cf.yHeight / 20 : 0;
    // The page is 1000 units taller than the box, so text that slightly overflows still lands on
    // the first page, the one page that RenderFirstPage draws.
    control->SetPageSize(std::max(width, 0), std::max(height, 0) + 1000);
    if (!media)
        return;
    const CHARFORMAT2W& stage = media->StageTextData.cf;

    // The stage size is the upper limit; the search can lower it but not raise it.
    int best = s0;
    const int count = media->Slides.GetSize();
    const int first = page >= 0 ? page : 0;
    const int last = page >= 0 ? std::min(page, count - 1) : count - 1;
    for (int i = first; i <= last; ++i) {
        const CVerse& slide = media->Slides[i];
        const wxString& text = media->StageData.Body == 1 ? slide.StageData.StageText
                               : slide.SlideType == SlideTitle ? media->Title
                                                               : slide.Text;
        LoadStageText(*control, text);
        if (!fit)
            continue;
        ApplyFaceAndStyle(*control, stage);
        const int smax = s0 > 1 ? s0 : 1;
        // Probes at about half the stage size first: 40 points start at 19. Stage sizes of 2
        // points or less give 0 here, skip the loop and are kept.
        int t = (smax - 1) / 2;
        while (t >= 1 && t <= smax) {
            ApplySize(*control, t);
            const int r = FittingFontSize(*control, layout, width, height);
            if (r > best)
                break;
            if (r == best) {
                t = t + (smax - t) / 2 + 1;
                continue;
            }
            // Climbs point by point from the estimate to the first size that overflows and takes
            // the one before it. If 19 fits and 31 is the first that does not, best becomes 30; if
            // none overflows, the stage size stands.
            for (int size = r; size <= best; ++size) {
                ApplySize(*control, size);
                if (FittingFontSize(*control, layout, width, height) < size) {
                    best = size - 1;
                    break;
                }
            }
            break;
        }
    }

    // The search left its measuring text in the control, so the text to be shown is loaded now.
    const wxString body = media->GetVerseStageText();
    LoadStageText(*control, body);
    if (!IsRtfText(body)) {
        // Plain text has no format of its own: it takes the stage format whole.
        control->SelectAll();
        control->SetCharFormat(stage);
        control->SetTextColor(false, stage.crTextColor);
    } else {
        // A rich stage text keeps its own formats; only its uncoloured runs change.
        ColourUncoloured(*control, stage.crTextColor);
    }
    // Comes last because loading and formatting the text set its size again. In fitted rich text
    // this replaces the separate sizes of its runs with one.
    if (fit)
        ApplySize(*control, best);
    control->SetSel(0, 0);
}

// Draws at the scratch's top left corner; the caller clears the scratch before and places the
// result after. The zoom arrives cut to a whole percent, so the text comes out no larger than the
// area that Scale computes from the exact zoom.
void CStageRenderer::RenderFirstPage(Scratch& scratch, int zoom)
{
    CTextControl& control = *m_textControl;
    m_textLayout->Update(control.Document(), control.GetUsableWidth(), control.GetUsableHeight());
    cairo_t* cr = cairo_create(scratch.surface);
    const double scale = double(GetStageDpi()) * zoom / 144000.0;
    cairo_scale(cr, scale, scale);
    m_textLayout->DrawPage(cr, 0);
    cairo_destroy(cr);
}

void CStageRenderer::PaintBody(const CMediaItem& cue, Scratch& scratch, double zoom)
{
    const int width = m_body.Width();
    const int height = m_body.Height();
    // Clears the full height, because the text page is taller than the body and may draw below it.
    scratch.Clear(Scale(width, zoom), scratch.height);
    PrepareBodyText(m_textControl.get(), &cue, width, height, cue.StageData.Body == 0, cue.GetDisplayPage(),
                    *m_textLayout);
    RenderFirstPage(scratch, int(zoom));
    const int alignment = cue.StageTextData.AlignmentVert;
    int v = 0;
    if (alignment != 0) {
        // Drawing laid the text out in pages; height 0 lays it out again as in FittingFontSize, to
        // measure the whole text.
        m_textLayout->Update(m_textControl->Document(), m_textControl->GetUsableWidth(), 0);
        const int textHeight = m_textLayout->TextHeight();
        // Alignment 0 is top, 2 is centre and other values are bottom. A body of 5749 with text of
        // 2749 is moved down by 1500 or 3000. Text taller than the body gives a negative offset
        // and starts above it.
        v = alignment == 2 ? (height - textHeight) / 2 : height - textHeight;
    }
    m_bodyOffset = v;
    // The copied height ends at the bottom of the body whatever the offset: an offset of -200
    // makes the strip 200 taller. ORing keeps what is already there, which lets a keyed message
    // lie over the cue.
    scratch.Combine(m_picture, Scale(m_body.left, zoom), Scale(m_body.top + v, zoom), Scale(width, zoom),
                    Scale(m_body.bottom - m_body.top - v, zoom), true);
}

void CStageRenderer::PaintBand(const MonitorRect& band, const wxString& text, const CMediaItem& cue, Scratch& scratch,
                               double zoom)
{
    CTextControl& control = *m_textControl;
    control.SetPageSize(std::max(1, band.Width()), std::max(1, band.Height()) + 1000);
    // Clearing the band's rectangle is enough, since Combine copies nothing outside it. Text that
    // wraps below the band is cut off.
    scratch.Clear(Scale(band.Width(), zoom), Scale(band.Height(), zoom));
    LoadStageText(control, text);
    const CHARFORMAT2W& stage = cue.StageTextData.cf;
    CHARFORMAT2W cf;
    cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    // The stage format overrides that of the text, so a rich title or line shows in the stage's
    // face, colour and styles at the header size.
    cf.dwEffects = StageEffects(stage);
    cf.crTextColor = stage.crTextColor;
    cf.yHeight = m_hfPoints * 20;
    std::memcpy(cf.szFaceName, stage.szFaceName, sizeof(cf.szFaceName));
    control.SelectAll();
    control.SetCharFormat(cf);
    control.SetTextColor(false, stage.crTextColor);
    control.SetAlignment(2);
    RenderFirstPage(scratch, int(zoom));
    // Replaces the pixels instead of ORing them, so body text that ran into the band is covered.
    scratch.Combine(m_picture, Scale(band.left, zoom), Scale(band.top, zoom), Scale(band.Width(), zoom),
                    Scale(band.Height(), zoom), false);
}

// The order is fixed: header size, line height, regions, then painting, each step using the one
// before. A false result means there was no usable scratch surface and nothing was painted.
bool CStageRenderer::PaintItem(const CMediaItem& cue, bool recreate)
{
    m_hfPoints = StageHeaderFooterPoints(cue.StageData.HFFontSize);
    EnsureTextControl();
    CTextControl& control = *m_textControl;
    // A capital and a letter with a descender, set in the header's face and size, give the height
    // of one header or footer line.
    control.LoadText(wxS("Dj"), FileTypeWideText, false);
    CHARFORMAT2W measure;
    measure.dwMask = CFM_SIZE | CFM_FACE;
    measure.yHeight = m_hfPoints * 20;
    std::memcpy(measure.szFaceName, cue.StageTextData.cf.szFaceName, sizeof(measure.szFaceName));
    control.SelectAll();
    control.SetCharFormat(measure);
    m_lineHeight = control.GetTextHeight();
    const TextFormat& format = cue.StageTextData;
    ComputeRegions(format.LeftIndent, format.TopIndent, format.RightIndent, format.BottomIndent);

    const MonitorRect picture = GetPictureRect();
    const double zoom = GetZoom();
    if (!m_scratch)
        m_scratch = std::make_unique<Scratch>();
    if (!m_scratch->Make(picture.Width(), picture.Height()))
        return false;
    // ReleasePicture may have dropped the picture, and a paint without recreate does not go
    // through ClearPicture, so the size is checked here too.
    if (m_picture.GetWidth() != picture.Width() || m_picture.GetHeight() != picture.Height())
        m_picture.Create(picture.Width(), picture.Height(), 0, 0, 0);

    // The body comes before the bands, which then cover any overflow. It is left out while
    // m_bodyEdit is set.
    if (!m_bodyEdit)
        PaintBody(cue, *m_scratch, zoom);
    // A keyed message is painted with recreate false and so adds its body but leaves the cue's
    // header and footer standing.
    if (recreate) {
        PaintBand(m_header, GetStageHeaderText(&cue), cue, *m_scratch, zoom);
        PaintBand(m_footer, GetStageFooterText(&cue, m_next.get()), cue, *m_scratch, zoom);
    }
    return true;
}

bool CStageRenderer::PaintLayout(bool recreate)
{
    if (recreate)
        ClearPicture();
    ++m_revision;
    // In a nested call m_drawn already holds the keyed message; otherwise the cue stored by
    // SetItems is drawn.
    if (!m_drawn)
        m_drawn = m_cue.get();
    if (m_drawn && m_showText) {
        // Anything but a media cue stays black.
        if (const CMediaItem* media = AsMedia(m_drawn)) {
            if (!PaintItem(*media, recreate)) {
                m_drawn = nullptr;
                return false;
            }
        }
    }

    const CStageHooks& hooks = Hooks();
    // Asked on a full paint alone. The nested calls below pass false, get state 0 and so cannot
    // recurse further.
    const int state = recreate && hooks.keyedMessageState ? hooks.keyedMessageState() : 0;
    if (state != 0 && !m_bodyEdit && !IsLayoutEditor() && hooks.keyedMessageItem) {
        // Each keyed message lays its body over the picture, the first one first.
        for (int which = 0; which < 2; ++which) {
            // Bit 0 stands for message 0 and bit 1 for message 1: state 2 paints the second alone,
            // state 3 both.
            if (!(state & (1 << which)))
                continue;
            if (const CMainItem* message = hooks.keyedMessageItem(which)) {
                m_drawn = message;
                PaintLayout(false);
            }
        }
    }
    // Reset on each way out, so the next paint picks up the current cue and does not follow a
    // pointer to a clone that SetItems has since replaced.
    m_drawn = nullptr;
    return true;
}
