/*
 * Holds the arithmetic and rules behind editing a cue directly on its preview picture. An
 * EditScale, built from the control display, converts between window pixels and a layout space
 * 12000 units wide; the region, margin and picture functions work through such rectangles in both
 * directions, so a dragged frame can be stored and drawn again. Command states are computed from a
 * snapshot of the editing state, without touching the cue. The slide operations change the cue's
 * slide list, keep the Sub numbers and break symbols in step, and finish by repaginating the
 * stanza or refreshing the pages.
 */
#include "output/PreviewEditCore.h"

#include "editor/TextControl.h"
#include "model/DBItem.h"
#include "model/Item.h"
#include "model/TextItem.h"
#include "output/ItemPicture.h"

#include <algorithm>

// ---------------------------------------------------------------- scale

namespace {

// Width of the 12000-unit layout space at the control display's resolution.
int LayoutWidthAt(int dpi)
{
    // At 96 dpi this is 12000 * 96 / 1440 = 800 pixels.
    return OutputMulDiv(12000, dpi, 1440);
}

// First to pixels at the display's resolution, then by the ratio of the picture to the full layout
// width. At 96 dpi in a picture 400 wide, 1440 units become 96 and then 96 * 400 / 800 = 48
// pixels.
int LayoutUnitsToPixels(int v, int dpi, int pictureWidth, int dpiX)
{
    return OutputMulDiv(OutputMulDiv(v, dpi, 1440), pictureWidth, LayoutWidthAt(dpiX));
}

// The inverse of LayoutUnitsToPixels, but both round, so a round trip need not return the same
// value: at 96 dpi and a picture width of 800, 100 units become 7 pixels, and those become 105
// units. The guard gives 0 where OutputMulDiv would answer -1 for a zero divisor.
int PixelsToLayoutUnits(int px, int dpi, int pictureWidth, int dpiX)
{
    if (pictureWidth <= 0 || dpi <= 0)
        return 0;
    return OutputMulDiv(OutputMulDiv(px, LayoutWidthAt(dpiX), pictureWidth), 1440, dpi);
}

// Null for a cue that is no database item; callers then work without header, footer or split mode.
const CDBItem* AsDB(const CTextItem& cue)
{
    return cue.IsDBItem() ? dynamic_cast<const CDBItem*>(&cue) : nullptr;
}

bool IsCurrentTitle(const CTextItem& cue)
{
    const CDBItem* db = AsDB(cue);
    return db && db->IsCurrentPageTitle();
}

// A current page of -1 is looked up as page 0.
bool Shows(const CTextItem& cue, int part)
{
    return cue.IsPartShownOnPage(std::max(cue.CurrentPage, 0), part);
}

} // namespace

int EditScale::ToPixelsX(int v) const { return LayoutUnitsToPixels(v, dpiX, picture.Width(), dpiX); }
// Heights are scaled by the picture's width as well, so both axes share one ratio and differ only
// in dpi.
int EditScale::ToPixelsY(int v) const { return LayoutUnitsToPixels(v, dpiY, picture.Width(), dpiX); }
int EditScale::ToLayoutX(int px) const { return PixelsToLayoutUnits(px, dpiX, picture.Width(), dpiX); }
int EditScale::ToLayoutY(int px) const { return PixelsToLayoutUnits(px, dpiY, picture.Width(), dpiX); }

MonitorRect EditScale::ToWindow(const MonitorRect& r) const
{
    return {ToPixelsX(r.left) + picture.left, ToPixelsY(r.top) + picture.top, ToPixelsX(r.right) + picture.left,
            ToPixelsY(r.bottom) + picture.top};
}

MonitorRect EditScale::ToLayout(const MonitorRect& r) const
{
    // The picture's origin is in pixels, so it comes off before the scaling; ToWindow adds it
    // after.
    return {ToLayoutX(r.left - picture.left), ToLayoutY(r.top - picture.top), ToLayoutX(r.right - picture.left),
            ToLayoutY(r.bottom - picture.top)};
}

EditScale ControlDisplayScale(const MonitorRect& picture)
{
    EditScale scale;
    scale.picture = picture;
    // Without a control display the scale keeps the resolution it was constructed with. A display
    // reporting zero or less counts as 96 dpi.
    if (const CMonitorInfo* control = TheMonitorConfig().GetMonitorByRole(ROLE_CONTROL)) {
        scale.dpiX = control->m_dpiX > 0 ? control->m_dpiX : 96;
        scale.dpiY = control->m_dpiY > 0 ? control->m_dpiY : 96;
    }
    return scale;
}

bool IsRectInverted(const MonitorRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

// ---------------------------------------------------------------- text regions

bool CanEditCurrentPageInPlace(const CMainItem* cue)
{
    if (!cue || !cue->IsTextItem() || cue->GetPageCount() == 0)
        return false;
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    if (!media)
        return false;
    // With page -1 the slide type and the text source are not looked at; having at least one page
    // is enough.
    if (cue->CurrentPage == -1)
        return true;
    if (cue->IsDBItem()) {
        const int page = std::max(cue->CurrentPage, 0);
        return page < media->Slides.GetSize() && media->Slides[page].SlideType != SlideBlank;
    }
    return media->Foreground.SourceType == kSourceEmbeddedText || media->IsLyricOrBibleText();
}

// H is the height of the layout space, which follows the picture while the width is fixed at
// 12000. Header and footer rectangles are given even when the page does not show them, but the
// body makes room only for the parts shown: with a top indent of 500 and a header of 600 it starts
// at 1100, or at 500 when the header is hidden or the page is a title.
MonitorRect GetRegionLayoutRect(const CTextItem& cue, int region, int H)
{
    const TextFormat& f = cue.TextData;
    const CDBItem* db = AsDB(cue);
    const int hH = db ? db->Header.Height : 0;
    const int hF = db ? db->Footer.Height : 0;
    switch (region) {
    case EditRegionHeader: return {f.LeftIndent, f.TopIndent, 12000 - f.RightIndent, f.TopIndent + hH};
    case EditRegionFooter: return {f.LeftIndent, H - f.BottomIndent - hF, 12000 - f.RightIndent, H - f.BottomIndent};
    default: break;
    }
    MonitorRect body{f.LeftIndent, f.TopIndent, 12000 - f.RightIndent, H - f.BottomIndent};
    if (db && !db->IsCurrentPageTitle()) {
        if (Shows(cue, TextPartHeader))
            body.top += hH;
        if (Shows(cue, TextPartFooter))
            body.bottom -= hF;
    }
    return body;
}

MonitorRect GetRegionWindowRect(const CTextItem& cue, int region, int H, const EditScale& scale)
{
    // The pixel added around the body is taken off again in MarginsFromBodyRect; the two must
    // change together.
    return InflateRect(scale.ToWindow(GetRegionLayoutRect(cue, region, H)), region == EditRegionBody ? 1 : 2);
}

int GetEditorZoom(const CTextItem& cue, int widthPx, int dpiX)
{
    // The text width at 100 percent. Without indents at 96 dpi it is 800 pixels, so an editor 400
    // wide gets zoom 50. Indents that leave no width give 100.
    const int textWidth = OutputMulDiv(12000 - cue.TextData.RightIndent - cue.TextData.LeftIndent, dpiX, 1440);
    return textWidth > 0 ? widthPx * 100 / textWidth : 100;
}

// Only the height of the point counts; one beside the text still belongs to the region level with
// it. Above or below the body, a part the page does not show leaves the point to the body.
int RegionAtPoint(const CTextItem& cue, int y, int H, const EditScale& scale)
{
    if (!cue.IsDBItem() || IsCurrentTitle(cue))
        return EditRegionBody;
    const MonitorRect body = GetRegionWindowRect(cue, EditRegionBody, H, scale);
    if (y < body.top && Shows(cue, TextPartHeader))
        return EditRegionHeader;
    if (y >= body.bottom && Shows(cue, TextPartFooter))
        return EditRegionFooter;
    return EditRegionBody;
}

// Each edge is limited by itself, so a rectangle wholly outside comes out inverted: 500 to 600
// against a picture ending at 400 gives left 500, right 400. IsOutsidePicture reports such a
// result.
MonitorRect KeepInsidePicture(const MonitorRect& r, const MonitorRect& picture, int inset)
{
    MonitorRect out = r;
    out.left = std::max(out.left, picture.left + inset);
    out.top = std::max(out.top, picture.top + inset);
    out.right = std::min(out.right, picture.right - inset);
    out.bottom = std::min(out.bottom, picture.bottom - inset);
    return out;
}

bool IsOutsidePicture(const MonitorRect& r, const MonitorRect& picture)
{
    return IsRectInverted(r) || r.left < picture.left || r.top < picture.top || r.right > picture.right ||
           r.bottom > picture.bottom;
}

// The reverse of GetRegionWindowRect for the body. The minimum size is applied in pixels, moving
// the right and bottom edges while left and top stay.
TextMargins MarginsFromBodyRect(const CTextItem& cue, const MonitorRect& window, int H, const EditScale& scale)
{
    MonitorRect r = InflateRect(window, -1);
    r.bottom = std::max(r.bottom, r.top + kMinBodyHeightPx);
    r.right = std::max(r.right, r.left + kMinBodyWidthPx);
    MonitorRect l = scale.ToLayout(r);
    const CDBItem* db = AsDB(cue);
    if (db && !db->IsCurrentPageTitle()) {
        // The body starts below a shown header, so the header's height must come off to get the
        // indent: a top of 1100 with a header of 600 stores 500. Leaving this out would push the
        // body down by the header at every edit.
        if (Shows(cue, TextPartHeader))
            l.top -= db->Header.Height;
        if (Shows(cue, TextPartFooter))
            l.bottom += db->Footer.Height;
    }
    return {std::max(0, l.left), std::max(0, l.top), std::max(0, 12000 - l.right), std::max(0, H - l.bottom)};
}

// ---------------------------------------------------------------- pictures

MonitorRect GetPictureLayoutRect(const MediaSettingsRecord& layout, bool placedFreely, int layoutKind, int cueType,
                                 int H, int mediaWidth, int mediaHeight)
{
    if (!placedFreely) {
        // The renderer's fitting, taken to layout units.
        PictureOffset offset;
        PictureExtent picture{mediaWidth, mediaHeight};
        ComputePicturePlacement(offset, PictureExtent{12000, H}, picture, layoutKind, layout, cueType);
        return {offset.x, offset.y, offset.x + picture.cx, offset.y + picture.cy};
    }
    // For an outer width of 12000, a size of 4000 and a margin of 500, centring (1) gives 4500,
    // the far edge (2) gives 7500 and anything else 500. At the far edge a positive margin thus
    // moves the picture inwards.
    auto place = [](int alignment, int outer, int size, int margin) {
        switch (alignment) {
        case 1: return (outer - size) / 2 + margin;
        case 2: return outer - size - margin;
        default: return margin;
        }
    };
    const int left = place(layout.HorzPos, 12000, layout.Width, layout.X);
    const int top = place(layout.VertPos, H, layout.Height, layout.Y);
    return {left, top, left + layout.Width, top + layout.Height};
}

// The reverse of the freely placed case in GetPictureLayoutRect: a centred picture from 4500 to
// 8500 gets the offset 4500 - (12000 - 4000) / 2 = 500.
void PictureLayoutFromRect(MediaSettingsRecord& layout, const MonitorRect& r, int H, int mediaWidth, int mediaHeight)
{
    constexpr int W = 12000;
    int width = r.Width(), height = r.Height();
    auto offset = [](int alignment, int outer, int size, int low, int high) {
        switch (alignment) {
        case 1: return low - (outer - size) / 2;
        case 2: return outer - high;
        default: return low;
        }
    };
    if (layout.KeepRatio == 1 && mediaWidth > 0 && mediaHeight > 0) {
        // The side that changed more leads, and on a tie the height does. For a 1920 x 1080 medium
        // going from 4000 x 2250 to 4800 x 2300, the width leads and the height becomes 2700. The
        // old size is needed here, so the layout is overwritten only at the end.
        const int dw = std::abs(width - layout.Width), dh = std::abs(height - layout.Height);
        if (dw > dh) {
            const int h = OutputMulDiv(width, mediaHeight, mediaWidth);
            if (h > 0)
                height = h;
        } else {
            const int w = OutputMulDiv(height, mediaWidth, mediaHeight);
            if (w > 0)
                width = w;
        }
    }
    // The offsets use the size of the given rectangle, not the corrected one, so a side adjusted
    // for the ratio grows or shrinks about the aligned edge or centre.
    layout.X = offset(layout.HorzPos, W, r.Width(), r.left, r.right);
    layout.Y = offset(layout.VertPos, H, r.Height(), r.top, r.bottom);
    layout.Width = width;
    layout.Height = height;
}

// ---------------------------------------------------------------- stage layout

MonitorRect ClampStageRect(const MonitorRect& r, const MonitorRect& p)
{
    // An edge outside the picture goes to the picture's edge of its own side, not to the nearest
    // one: with a picture from 0 to 400, a left edge of 450 becomes 0. The edges are not compared
    // with each other.
    MonitorRect out = r;
    if (out.top < p.top || out.top >= p.bottom)
        out.top = p.top;
    if (out.left < p.left || out.left >= p.right)
        out.left = p.left;
    if (out.bottom <= p.top || out.bottom > p.bottom)
        out.bottom = p.bottom;
    if (out.right <= p.left || out.right > p.right)
        out.right = p.right;
    return out;
}

TextMargins StageMarginsFromArea(const MonitorRect& area, const MonitorRect& full)
{
    return {std::max(0, area.left - full.left), std::max(0, area.top - full.top), std::max(0, full.right - area.right),
            std::max(0, full.bottom - area.bottom)};
}

bool StageFontSizeAllowed(int points, int bodyHeightPx)
{
    // The integer division rounds down: a body of 30 pixels accepts 41 points (123 / 4 = 30) and
    // refuses 42 (31).
    return points * 3 / 4 <= bodyHeightPx;
}

bool PreviewFontSizeAllowed(int points, bool hasTracker, int trackerHeightPx)
{
    return hasTracker && points * 3 / 4 <= trackerHeightPx;
}

// ---------------------------------------------------------------- commands

namespace {

struct TagCommand {
    int id;
    int code;
};

// The ids do not follow the codes, hence a table. Code 7 has no entry, so SongDataTagCommand
// answers 0 for it.
constexpr TagCommand kSongTags[] = {
    {33215, 0}, {33222, 1}, {33223, 2}, {33224, 3}, {33226, 4}, {33227, 5},
    {33229, 6}, {33225, 8}, {33228, 9}, {33221, 10}, {33230, 11}, {33231, 12},
};

// Codes 1 to 17 give 33237 to 33253 and 18 to 20 give 33377 to 33379. BibleDataTagCode holds the
// same ranges reversed, so a change here needs one there.
int BibleTagIdAt(int code)
{
    if (code == 0)
        return 33220;
    if (code >= 1 && code <= 17)
        return 33236 + code;
    if (code >= 18 && code <= 20)
        return 33377 + code - 18;
    return 0;
}

bool IsOneOf(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

int SongDataTagCode(int id)
{
    for (const TagCommand& t : kSongTags)
        if (t.id == id)
            return t.code;
    // Not 0, which is a valid code; callers test for code >= 0.
    return -1;
}

int SongDataTagCommand(int code)
{
    for (const TagCommand& t : kSongTags)
        if (t.code == code)
            return t.id;
    return 0;
}

int BibleDataTagCode(int id)
{
    if (id == 33220)
        return 0;
    if (id >= 33237 && id <= 33253)
        return id - 33236;
    if (id >= 33377 && id <= 33379)
        return id - 33377 + 18;
    return -1;
}

int BibleDataTagCommand(int code)
{
    return BibleTagIdAt(code);
}

// An empty result means the command is not decided here, which differs from a disabled one. The
// tag commands come first and need a cue of their own type, on a title slide or in a header or
// footer.
std::optional<CommandUiState> GetPreviewEditCommandState(int id, const PreviewEditState& s)
{
    auto on = [](bool enable) { return std::optional<CommandUiState>(CommandUiState{enable, std::nullopt}); };
    const bool headerOrFooter = s.region == EditRegionHeader || s.region == EditRegionFooter;
    if (const int code = SongDataTagCode(id); code >= 0)
        return on(s.cueType == CueTypeLyric && (s.titleSlide || headerOrFooter));
    if (const int code = BibleDataTagCode(id); code >= 0) {
        bool enable = s.cueType == CueTypeBible && (s.titleSlide || headerOrFooter);
        // The last three codes also depend on page numbers, but only in a header or footer; on the
        // body of a title slide they stay enabled without them.
        if (code >= 18 && headerOrFooter)
            enable = enable && s.biblePageNumbers;
        return on(enable);
    }
    switch (id) {
    case 57635: return on(s.editor && s.editable && s.selection);   // cut
    case 57634: return on(s.editor && s.selection);                 // copy
    case 57637: case 57639: return on(s.editor && s.canPaste);      // paste
    case 57643: return on(s.canUndo);
    case 57644: return on(s.canRedo);
    case 57642: return on(s.editor);                                 // select all
    case 33341: return on(s.editor && s.editable && s.dictionary);  // check spelling
    case 33325: return on(s.canDeletePage);
    // The one command here that also carries a checked state, taken from the grid lines.
    case 22794: return std::optional<CommandUiState>(CommandUiState{s.hasCue, s.gridLines});
    case 32991: case 32992: case 32999: case 33000: case 22792: return on(s.caretInTable);
    case 1489: case 1490: case 1491: return on(s.editor && s.editable);
    case 33324: case 33214: case 40000: case 33430:
        return on(s.textEditing && s.region == EditRegionBody);
    case 33327: return on(false);                                     // no action here
    default: break;
    }
    if (IsOneOf(id, {32788, 32786, 32787, 33212, 33213, 57696, 33211, 22791, 32987, 32988, 32995, 32996, 32997,
                     32998, 33201, 33202, 33203, 33346}))
        return on(s.textEditing);
    return std::nullopt;
}

bool CanDeleteCurrentPage(const CMediaItem& cue)
{
    const int c = std::max(cue.CurrentPage, 0);
    if (cue.GetPageCount() < 2 || c >= cue.Slides.GetSize())
        return false;
    const CVerse& slide = cue.Slides[c];
    if (cue.GetCueType() == CueTypeText && cue.Foreground.SourceType != kSourceFile)
        return true;
    if (cue.IsDBItem() && slide.IsTitleOrBlank())
        return true;
    // Sub 0 marks a stanza that stands on a single slide (InsertSlide raises it to 1 before
    // splitting), so only slides of a divided stanza may go.
    return slide.Sub > 0;
}

bool CanChangeSlides(const CMediaItem& cue)
{
    if (cue.GetCueType() == CueTypeKey)
        return false;
    const int c = std::max(cue.CurrentPage, 0);
    return c < cue.Slides.GetSize() && !cue.Slides[c].IsTitleOrBlank();
}

// ---------------------------------------------------------------- slide operations

namespace {

int SplitModeOf(const CTextItem& cue)
{
    const CDBItem* db = AsDB(cue);
    return db ? db->SplitMode : SplitAllow;
}

void RefreshFrom(CTextItem& cue, int page)
{
    cue.FreeThumbnails();
    // Clamped because the list may have become shorter; an empty list gives page 0.
    cue.SetCurrentPage(std::clamp(page, 0, std::max(cue.Slides.GetSize() - 1, 0)));
    cue.RefreshPages();
}

} // namespace

void RepaginateStanzaAt(CTextItem& cue, int page)
{
    if (page < 0 || page >= cue.Slides.GetSize())
        return;
    int index = page;
    cue.PaginateStanza(index, 0, SplitModeOf(cue));
    RefreshFrom(cue, page);
}

// With Sub numbers 1, 2, 3 and the second slide current, both directions end in 1, 2, 3, 4. After
// it, the new slide gets 3; before it, the new slide gets 2 and the current one becomes 3. The old
// third slide becomes 4 either way.
SlideChange InsertSlide(CTextItem& cue, bool after, bool blank, const wxString& movedText)
{
    SlideChange change;
    if (!CanChangeSlides(cue))
        return change;
    const int c = std::max(cue.CurrentPage, 0);
    change.firstLineNotice = c == 0;
    // A full copy, so the new slide keeps the stanza's other data. It also carries the current
    // slide's NextSymbol: when inserted after, it takes over the break towards the following
    // slide.
    CVerse slide = cue.Slides[c];
    slide.Text = movedText;
    slide.FirstBlank = 0;
    if (blank)
        slide.SlideType = SlideText;
    // An undivided stanza becomes the first part of a divided one. This must come before the new
    // slide's number is derived from it.
    if (cue.Slides[c].Sub == 0)
        cue.Slides[c].Sub = 1;
    int next;
    if (after) {
        slide.Sub = cue.Slides[c].Sub + 1;
        cue.Slides[c].NextSymbol = kPageBreakChar;
        cue.Slides.InsertAt(c + 1, slide);
        next = c + 2;
    } else {
        slide.Sub = cue.Slides[c].Sub;
        slide.NextSymbol = kPageBreakChar;
        cue.Slides.InsertAt(c, slide);
        ++cue.Slides[c + 1].Sub;
        next = c + 2;
    }
    for (int i = next; i < cue.Slides.GetSize(); ++i) {
        CVerse& s = cue.Slides[i];
        // The next stanza's first slide, a title or a blank ends the renumbering, so other stanzas
        // keep their numbers.
        if (s.IsTitleOrBlank() || s.Sub <= 1)
            break;
        ++s.Sub;
    }
    // Page c + 1 is the new slide when inserted after, and the former current slide when inserted
    // before.
    RefreshFrom(cue, c + 1);
    change.done = true;
    change.caret = 0;
    return change;
}

SlideChange DeleteCurrentPage(CTextItem& cue)
{
    SlideChange change;
    if (!CanDeleteCurrentPage(cue))
        return change;
    int c = std::max(cue.CurrentPage, 0);
    auto special = [&](int i) { return cue.Slides[i].IsTitleOrBlank(); };
    auto head = [&](int i) { return !special(i) && cue.Slides[i].Sub <= 1; };
    // Both are taken before RemoveAt, after which c names the following slide.
    const bool wasSpecial = special(c);
    const bool wasHead = head(c);
    if (c > 0 && !wasHead) {
        int kind = 0;
        if (c + 1 < cue.Slides.GetSize() && !special(c + 1) && !head(c + 1))
            kind = cue.Slides[c + 1].NextSymbol;
        cue.Slides[c - 1].NextSymbol = kind;
    }
    cue.Slides.RemoveAt(c);
    cue.FreeThumbnails();
    if (!wasSpecial) {
        // When the first slide goes, the one that moved into its place gets Sub 0, so it counts as
        // a stanza start. Otherwise the pagination starts at the slide before: deleting page 3
        // repaginates at page 2.
        if (wasHead) {
            if (c < cue.Slides.GetSize())
                cue.Slides[c].Sub = 0;
        } else {
            --c;
        }
        c = std::clamp(c, 0, cue.Slides.GetSize() - 1);
        RepaginateStanzaAt(cue, c);
    } else {
        // Titles and blanks are not part of a stanza's text, so a refresh without repagination is
        // enough.
        RefreshFrom(cue, std::min(c, cue.Slides.GetSize() - 1));
    }
    change.done = true;
    return change;
}

SlideChange JoinWithPreviousSlide(CTextItem& cue)
{
    SlideChange change;
    const int c = cue.CurrentPage;
    if (c <= 0 || c >= cue.Slides.GetSize())
        return change;
    // In a database item the first slide of a stanza is not joined to the stanza before it.
    if (cue.IsDBItem() && cue.Slides[c].StartsStanza())
        return change;
    CVerse& previous = cue.Slides[c - 1];
    CTextControl& hidden = GetSharedTextControl();
    // The manual break is dropped first, so that it no longer separates the two slides when the
    // stanza is repaginated.
    if (previous.NextSymbol == kPageBreakChar || previous.NextSymbol == kLineBreakChar)
        previous.NextSymbol = 0;
    // The length must be measured before the repagination, which may change this slide's text. The
    // control is shared, so its previous content is lost.
    hidden.LoadText(previous.Text, FileTypeRtf, false);
    // The caret goes to the end of that text: past its closing paragraph only when the
    // slide keeps one.
    change.caret = hidden.GetTextLength();
    // A text of length 3 that ends in a line feed puts the caret at 2 when LastBreak is 0, and at
    // 3 otherwise.
    if (previous.LastBreak == 0 && hidden.GetText(FileTypeWideText, false).EndsWith("\n"))
        --change.caret;
    RepaginateStanzaAt(cue, c - 1);
    change.done = true;
    return change;
}

// Each call goes down one step: a page break becomes a line break, a line break becomes none. With
// no break to lower, the cue is left alone and done is not set.
SlideChange LowerSlideBreak(CTextItem& cue)
{
    SlideChange change;
    const int c = std::max(cue.CurrentPage, 0);
    if (c >= cue.Slides.GetSize())
        return change;
    // A reference into the slide list, so the assignments change the slide itself; do not use it
    // after the repagination, which may rebuild the list.
    int32_t& kind = cue.Slides[c].NextSymbol;
    if (kind == kPageBreakChar)
        kind = kLineBreakChar;
    else if (kind == kLineBreakChar)
        kind = 0;
    else
        return change;
    RepaginateStanzaAt(cue, c);
    change.done = true;
    return change;
}
