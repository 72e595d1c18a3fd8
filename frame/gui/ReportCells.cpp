/*
 * Paints the cells of the report list, turns clicks on its icon cells into callbacks, supplies tip
 * texts and shows them in a popup. DrawReportCell looks up the record item behind the column and
 * hands the cell to the drawer for its kind. The drawers go through CBaseItem::DrawBackground,
 * which yields the area left to draw in and the text colour, before they add text, icons or
 * pictures. Drawing, clicks and tips of the component strip rest on the same square size, so a
 * change to it moves all three together. The tip popup is one shared window, created on first use
 * and reset when its parent destroys it.
 */
#include "frame/gui/ReportCells.h"

#include "base/GlobalHelpers.h"
#include "frame/ReportColumns.h"
#include "frame/ReportRecords.h"
#include "frame/ReportRows.h"
#include "frame/gui/PaintManager.h"
#include "frame/gui/ReportControl.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/SectionItem.h"

#include <wx/arrstr.h>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/popupwin.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kPageIcon = 40;
// String resource ids. The timed advance text is a prefix that the seconds are appended to; kNone
// stands in for an empty source description or a command type outside the name table.
constexpr unsigned kTipExpand = 702;
constexpr unsigned kTipCollapse = 703;
constexpr unsigned kTipPlay = 41854;
constexpr unsigned kTipTimedAdvance = 291;
constexpr unsigned kNone = 41802;

// A COLORREF keeps red in its lowest byte and blue in the third, so 0x0000FF becomes pure red,
// (255, 0, 0).
wxColour FromColorRef(COLORREF c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int S(int n)
{
    return CPaintManager::Scaled(n);
}

// The side of one icon square with its margins.
int IconSquare()
{
    // The icon side scales but the 6 pixels of margin do not: where S(16) is 16 the square is 22
    // pixels, where it is 32 it is 38.
    return S(16) + 6;
}

wxColour FaceColour()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
}

void FillRect(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    // Callers pass rectangles already shrunk by frames, bands and insets, which can leave nothing
    // to fill.
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Without the transparent pen the rectangle would get an outline in whatever pen was used
    // last.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

bool IsEndRow(const CReportRow& row)
{
    // A record without an entry does not count as an end row.
    return row.GetItem() && row.GetItem()->GetCueType() == CueTypeEndSection;
}

// A flat push button: the face colour inside a thin shadow frame.
void DrawFlatButton(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
}

void DrawIcon(const CellDrawArgs& args, int icon, const wxPoint& at)
{
    if (!args.ctx.icons)
        return;
    const wxBitmap& bitmap = args.ctx.icons->Get(icon);
    if (bitmap.IsOk())
        args.dc.DrawBitmap(bitmap, at, true);
}

// The square of an icon cell: the cell's width, one icon high, at the cell's top.
wxRect IconFrame(const wxRect& content)
{
    // The cap keeps the icon beside the first line when notes make the row taller, and keeps it
    // inside a row lower than one square.
    return wxRect(content.x, content.y, content.width, std::min(content.height, IconSquare()));
}

// The record's entry for the advance of a section row: its first child.
const CItem* AdvanceEntry(const CReportRow& row)
{
    const CItem* entry = row.GetItem();
    if (entry && entry->GetCueType() == CueTypeSection) {
        const auto* section = static_cast<const CSectionItem*>(entry);
        // An empty section has no entry to take the advance from and yields null.
        return section->Children.IsEmpty() ? nullptr : section->Children.GetAt(0);
    }
    return entry;
}

// The cue the component strip describes: the entry, or a page row's cue.
const CMainItem* StripCue(const CReportRow& row)
{
    return row.GetRecord() ? row.GetRecord()->GetCue() : nullptr;
}

// The left edge of the name cell when it reaches over the visible columns 5 and 6.
int SpanLeft(const CellDrawArgs& args)
{
    // Hidden columns have width 0 and are passed over. With the cell at 200, the components hidden
    // and a visible thumbnail column at 160, the result is 160.
    int left = args.cell.x;
    for (int p : {ColumnComponents, ColumnThumbnail})
        if (args.ctx.columnWidth[p] > 0)
            left = std::min(left, args.ctx.columnLeft[p]);
    return left;
}

// The text cut with an ellipsis to the width; measured once when it fits. No character
// is narrower than a pixel, so of a longer text only what could be shown is measured:
// a page of one line of a megabyte held the window for minutes.
wxString FitText(wxDC& dc, const wxString& text, int width)
{
    if (width <= 0)
        return wxString();
    // One character more than the width has pixels cannot fit. For a width of 100, a text of 5000
    // characters is cut to 101, which is still too wide, so the ellipsis appears although most of
    // the text was dropped beforehand.
    const size_t most = size_t(width) + 1;
    if (text.length() < most && dc.GetTextExtent(text).x <= width)
        return text;
    return wxControl::Ellipsize(text.length() > most ? text.Left(most) : text, dc, wxELLIPSIZE_END, width,
                                wxELLIPSIZE_FLAGS_NONE);
}

// How many characters of the text's start fit in the width (at least one): found by
// halving, from no more characters than the width has pixels.
size_t FittingLength(wxDC& dc, const wxString& text, int width)
{
    // The text must not be empty. Starting at 1 makes the result at least one character even when
    // that one is too wide, so a caller stepping through a text by this length moves forward.
    size_t low = 1, high = std::min(text.length(), size_t(std::max(width, 1)));
    while (low < high) {
        // The half is rounded up, or low 6 and high 7 would give 6 again and loop without end.
        // With 10 characters of which 7 fit, it tries 6 (fits), 8 (too wide) and 7 (fits).
        const size_t middle = low + (high - low + 1) / 2;
        if (dc.GetTextExtent(text.Left(middle)).x <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// The top of a line of text in its box: centred; in a box lower than the line (the row's
// first line loses a pixel to its frame on each side and one to the grid line) the line's
// bottom stays in the box, so descenders and underscores show and the excess comes off
// the accent room at the top of the line.
int LineTextTop(const wxRect& box, int textHeight)
{
    // A 16 pixel line in a 20 pixel box starts 2 pixels down. A 20 pixel line in a 16 pixel box at
    // y 10 starts at 6, so that its last pixel row is the box's last, 25.
    return textHeight <= box.height ? box.y + (box.height - textHeight) / 2 : box.GetBottom() + 1 - textHeight;
}

// Word wrap, as LayOutNoteLines does, drawn: a line cut at the bottom would lose its
// descenders and underscores, so only whole lines are drawn; when more of the note
// follows, the last line shown ends in an ellipsis instead.
void DrawNoteLines(wxDC& dc, const wxString& note, const wxRect& area)
{
    // The minimum of 1 keeps the division below from dividing by zero. An area 50 pixels high with
    // 16 pixel lines has room for 3 lines.
    const int lineHeight = std::max(1, dc.GetCharHeight());
    NoteLines laid = LayOutNoteLines(dc, note, area.width, area.height / lineHeight);
    if (laid.lines.empty())
        return;
    // The ellipsis is added before fitting, so a short last line shows it too; if the line then
    // becomes too wide, FitText cuts it and puts its own at the end.
    if (laid.more)
        laid.lines.back() = FitText(dc, laid.lines.back() + wxString(wxUniChar(0x2026)), area.width);
    int y = area.y;
    for (const wxString& line : laid.lines) {
        dc.DrawText(line, area.x, y);
        y += lineHeight;
    }
}

wxString DescribeMedia(const CMediaData& media)
{
    const wxString text = media.GetSourceDescription();
    return text.empty() ? LoadResString(kNone) : text;
}

} // namespace

// Turns each channel around 255, so (255, 192, 0) becomes (0, 63, 255). Used for text on a
// selected row and for the background of a row both selected and live.
wxColour InverseColour(const wxColour& colour)
{
    return wxColour(255 - colour.Red(), 255 - colour.Green(), 255 - colour.Blue());
}

// The note is read by positions, a line at a time: no more of it is copied or measured than
// the lines hold (a page of one line of a megabyte, copied and split whole at every paint,
// held the window for seconds).
NoteLines LayOutNoteLines(wxDC& dc, const wxString& note, int width, int room)
{
    NoteLines laid;
    // With no room the result is empty and its more flag stays unset, even when the note has text.
    if (room <= 0)
        return laid;
    size_t end = note.length();
    // Line breaks at the end of the note are ignored; otherwise they would take up empty lines and
    // could set the more flag with nothing left to show.
    while (end > 0 && note[end - 1] == '\n')
        --end;
    // FittingLength returns at most as many characters as the width has pixels. The one extra
    // character lets the break search below see a blank that directly follows the last fitting
    // character.
    const size_t most = size_t(std::max(width, 1)) + 1;
    size_t at = 0;
    while (at < end) {
        const size_t stop = std::min(note.find('\n', at), end);
        // Each paragraph takes a line at least, an empty one too.
        do {
            // The test comes before a line is added, so the flag is set just when a further line
            // is needed; a note that fills the room exactly does not set it.
            if (static_cast<int>(laid.lines.size()) == room) {
                laid.more = true;
                return laid;
            }
            const wxString rest = note.Mid(at, std::min(stop - at, most));
            // An empty paragraph skips the measuring, which needs at least one character, and adds
            // an empty line: "A\n\nB" gives three lines.
            size_t fit = rest.empty() ? 0 : FittingLength(dc, rest, width);
            // A line that breaks ends at the last blank before the first word that does not fit.
            if (fit < stop - at) {
                // For "one two three" with 6 characters fitting, the search covers "one two",
                // finds the blank at 3 and the line becomes "one". With 7 fitting, the blank at 7
                // counts as well and the line is "one two". A word longer than the line has no
                // blank to break at and is split where the width ends.
                const size_t space = rest.Left(fit + 1).find_last_of(' ');
                if (space != wxString::npos && space > 0)
                    fit = space;
            }
            laid.lines.push_back(rest.Left(fit));
            at += fit;
            // The blanks at a break are dropped so that the next line does not begin with them.
            // The bound at stop keeps the loop from running over the line break into the next
            // paragraph.
            while (at < stop && wxIsspace(note[at]))
                ++at;
        } while (at < stop);
        // Steps over the line break; after the last paragraph this lands past end and finishes the
        // loop.
        at = stop + 1;
    }
    return laid;
}

// ---------------------------------------------------------------- backgrounds

bool CBaseItem::DrawBackground(const CellDrawArgs& args, wxRect& content, wxColour& text, bool colours)
{
    // The content rectangle is set on every path, but the text colour is not: it stays untouched
    // for a record without an entry, where the result is false, and for an end row, where it is
    // true. Callers must test for end rows themselves before drawing text.
    content = args.cell;
    if (!args.record.GetItem())
        return false;
    wxDC& dc = args.dc;
    // The band is taken off the content, so what the callers draw next, and the selection colour
    // too, ends above it.
    if (CPaintManager::HasBottomBand(args.row)) {
        const int band = S(8);
        FillRect(dc, wxRect(content.x, content.GetBottom() + 1 - band, content.width, band), FaceColour());
        content.height -= band;
    }
    // An end row is one plain strip: the whole cell is filled, band included, and neither
    // selection nor live colour applies.
    if (IsEndRow(args.row)) {
        FillRect(dc, args.cell, FaceColour());
        return true;
    }
    const CPaintManager& paint = *args.ctx.paint;
    text = paint.GetTextColour();
    if (!colours)
        return true;
    // The callback is optional; without it no row counts as live. A live row gets the fired
    // colour, a selected one the selection colour, and one that is both the inverse of the fired
    // colour, so the two states stay distinguishable.
    const bool live = args.ctx.isLive && args.ctx.isLive(args.row);
    const wxColour fired = FromColorRef(GetCueListColors().FiredCueColor);
    if (args.row.IsSelected()) {
        text = InverseColour(paint.GetTextColour());
        FillRect(dc, content, live ? InverseColour(fired) : paint.m_clrSelectedBack);
    } else if (live) {
        FillRect(dc, content, fired);
    }
    return true;
}

void CBaseItem::Draw(const CellDrawArgs& args, const wxString& caption)
{
    wxRect content;
    wxColour text;
    if (!DrawBackground(args, content, text) || IsEndRow(args.row) || caption.empty())
        return;
    wxDC& dc = args.dc;
    dc.SetFont(args.ctx.paint->GetTextFont());
    dc.SetTextForeground(text);
    // The caption is centred within the first line, not the full cell, so it stays level with the
    // name in rows made taller by notes.
    const int lineHeight = std::min(content.height, args.ctx.paint->GetBaseRowHeight());
    const wxCoord textHeight = dc.GetCharHeight();
    dc.DrawText(caption, content.x + 3, content.y + std::max(0, (lineHeight - textHeight) / 2));
}

void CDummyItem::Draw(const CellDrawArgs& args)
{
    wxRect content;
    wxColour text;
    // Colours are turned off here because this drawer paints them itself below. The call still
    // settles the content area, the bottom band and the end row strip.
    CBaseItem::DrawBackground(args, content, text, false);
    // The rows of the control are painted selected or live behind their cells.
    if (!IsEndRow(args.row) && args.record.GetItem()) {
        const bool live = args.ctx.isLive && args.ctx.isLive(args.row);
        if (args.row.IsSelected())
            FillRect(args.dc, content,
                     live ? InverseColour(FromColorRef(GetCueListColors().FiredCueColor))
                          : args.ctx.paint->m_clrSelectedBack);
        else if (live)
            FillRect(args.dc, content, FromColorRef(GetCueListColors().FiredCueColor));
    }
}

void CRecordItemText::Draw(const CellDrawArgs& args)
{
    CBaseItem::Draw(args, args.record.GetNumberText());
}

// ---------------------------------------------------------------- thumbnail

void CRecordItemThumbnail::Draw(const CellDrawArgs& args)
{
    wxRect content;
    wxColour text;
    CBaseItem::DrawBackground(args, content, text);
    auto& record = const_cast<CBaseRecord&>(args.record);
    // The background is already painted at this point, so a cell too small for a picture, or a
    // record without one, still shows its row colours.
    if (content.width <= 2 || content.height <= 2)
        return;
    const wxBitmap* picture = record.GetThumbnail(args.ctx.window, content.width, content.height);
    if (!picture || !picture->IsOk())
        return;
    wxDCClipper clip(args.dc, content);
    // A picture that already has the cell's size is drawn without the cost of scaling. Any other
    // size is stretched to the cell in both directions, without regard to its proportions.
    if (picture->GetWidth() == content.width && picture->GetHeight() == content.height) {
        args.dc.DrawBitmap(*picture, content.GetTopLeft());
        return;
    }
    wxImage image = picture->ConvertToImage();
    image.Rescale(content.width, content.height, wxIMAGE_QUALITY_BILINEAR);
    args.dc.DrawBitmap(wxBitmap(image), content.GetTopLeft());
}

// ---------------------------------------------------------------- icons

void CRecordItemIcon::Draw(const CellDrawArgs& args)
{
    wxRect content;
    wxColour text;
    if (!CBaseItem::DrawBackground(args, content, text) || IsEndRow(args.row))
        return;
    const CRecordItem& item = args.record.GetRecordItem(args.ctx.columns->GetColumn(args.position).ItemIndex);
    const int icon = item.Icon;
    wxDC& dc = args.dc;
    const int pad = S(2);
    const wxRect frame = IconFrame(content);
    switch (icon) {
    case IconNone:
    case IconBlank:
        return;
    case IconPlay: {
        // The button looks pressed while the mouse is over the cell, provided hot tracking is on.
        const bool hot = args.ctx.hotTracking && args.cell.Contains(args.ctx.mouse);
        // The native renderer needs a window to draw for; without one the icon is drawn with no
        // button behind it.
        if (args.ctx.window)
            wxRendererNative::Get().DrawPushButton(args.ctx.window, dc, frame, hot ? int(wxCONTROL_PRESSED) : 0);
        DrawIcon(args, IconPlay, wxPoint(frame.x + (frame.width - args.ctx.icons->GetSize()) / 2,
                                         frame.y + (frame.height - args.ctx.icons->GetSize()) / 2));
        return;
    }
    case IconExpander:
        // A row without children keeps an empty cell, matching OnClick and GetTipTextAt, which
        // ignore its expander as well.
        if (args.row.HasChildren())
            DrawIcon(args, args.row.IsExpanded() ? 34 : 35,
                     wxPoint(content.x + (content.width - args.ctx.icons->GetSize()) / 2, frame.y + pad + 1));
        return;
    case IconComponentStrip: {
        // In full view the squares run down the cell instead of across it. Clicks and tips must be
        // given the same setting to meet the square that is drawn.
        const bool down = args.ctx.columns->IsFullView();
        std::vector<int> icons = args.record.GetComponentIcons();
        if (!icons.empty()) {
            // The command square is decided now, so a changed command shows without a rebuild.
            const CMainItem* cue = StripCue(args.row);
            icons.back() = cue && cue->LoopCommand.ControlType != ControlNone ? IconCommand : IconNoCommand;
        }
        for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
            // Kinds 4 to 7 select squares 0 to 3, so the position in the icon list decides the
            // place in the strip.
            const wxRect square = GetComponentIconRect(content.GetTopLeft(), 4 + i, down);
            DrawFlatButton(dc, square);
            DrawIcon(args, icons[i], square.GetTopLeft() + wxPoint(pad + 1, pad + 1));
        }
        return;
    }
    case IconTimedAdvance: {
        DrawFlatButton(dc, frame);
        const wxString seconds = FormatAdvanceSeconds(GetEntryAdvanceTime(AdvanceEntry(args.row)));
        // The seconds are shown as text where they fit; a longer text gives way to the icon, and
        // the tip still tells the exact time.
        if (AdvanceTextFitsCell(seconds)) {
            dc.SetFont(args.ctx.paint->GetSmallBoldFont());
            // On the button's face, readable on a selected or live row too.
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
            const wxSize size = dc.GetTextExtent(seconds);
            dc.DrawText(seconds, frame.x + (frame.width - size.x) / 2, frame.y + (frame.height - size.y) / 2);
        } else {
            DrawIcon(args, IconTimedAdvance, frame.GetTopLeft() + wxPoint(pad + 1, pad + 1));
        }
        return;
    }
    default:
        DrawFlatButton(dc, frame);
        DrawIcon(args, icon, frame.GetTopLeft() + wxPoint(pad + 1, pad + 1));
        return;
    }
}

// Accepts a kind from 4 to 7 or the matching icon constant; anything else gets the first square.
// With a side of 22 and the corner at (100, 50), kind 6 lies at (144, 50) across the cell and at
// (100, 94) in full view.
wxRect CRecordItemIcon::GetComponentIconRect(const wxPoint& corner, int kind, bool fullView)
{
    int slot = 0;
    switch (kind) {
    case 4: case IconForeground: slot = 0; break;
    case 5: case IconBackground: slot = 1; break;
    case 6: case IconSoundtrack: slot = 2; break;
    case 7: case IconCommand: slot = 3; break;
    default: break;
    }
    const int side = IconSquare();
    return fullView ? wxRect(corner.x, corner.y + slot * side, side, side)
                    : wxRect(corner.x + slot * side, corner.y, side, side);
}

// The reverse of GetComponentIconRect: the square under an offset from the cell's corner, or -1
// outside the four. Negative offsets are refused before the division, which would round -5 / 22 to
// 0 and report the first square. With a side of 22, offset 50 is square 2 and offset 88 is
// outside.
int CRecordItemIcon::ComponentSlotAt(const wxPoint& offset, bool fullView)
{
    const int along = fullView ? offset.y : offset.x;
    if (along < 0)
        return -1;
    const int slot = along / IconSquare();
    return slot <= 3 ? slot : -1;
}

// Runs the callback that belongs to the clicked column and returns a tip for the state after the
// click, which just the expander has; other columns return an empty text. Callbacks are tested
// before use, so an unset one does nothing. A lock stops editing but not expanding.
wxString CRecordItemIcon::OnClick(const CReportRow& row, int position, const wxPoint& offset, bool fullView,
                                  const ReportCellActions& actions)
{
    CItem* entry = row.GetItem();
    if (!entry)
        return {};
    const bool locked = actions.isLocked && actions.isLocked();
    const int type = entry->GetCueType();
    switch (position) {
    case ColumnExpander:
    {
        if (!row.HasChildren())
            return {};
        // The row goes with the toggle's rebuild: its state is read first.
        const bool wasExpanded = row.IsExpanded();
        // A page row has no expanded state of its own to toggle; the action goes to the cue it
        // belongs to.
        if (actions.toggleExpand && row.GetRecord()->GetCue())
            actions.toggleExpand(type == CueTypePageRow ? entry->Parent : static_cast<CMainItem*>(entry));
        return LoadResString(wasExpanded ? kTipExpand : kTipCollapse);
    }
    case ColumnAdvance:
        if (locked || type == CueTypeComment || type == CueTypeSection || type == CueTypeScriptControl ||
            type == CueTypeEndSection)
            return {};
        if (actions.editCue)
            actions.editCue(entry, type == CueTypePageRow ? 1 : 0);
        return {};
    case ColumnType:
        // The type is read from the entry, not from the icon shown, and negative types are refused
        // along with comments and sections.
        if (locked || type == CueTypeComment || type == CueTypeSection || type < 0)
            return {};
        if (actions.editCue)
            actions.editCue(entry, type == CueTypeSound ? 4 : 1);
        return {};
    case ColumnComponents: {
        // A missing enabling callback counts as disabled here, whereas a missing lock callback
        // counts as unlocked.
        if (locked || !actions.cuePropertiesEnabled || !actions.cuePropertiesEnabled() || type == CueTypeEndSection)
            return {};
        const int along = fullView ? offset.y : offset.x;
        // Unlike ComponentSlotAt, this takes offsets outside the strip: negative ones count as the
        // first square, and everything from the fourth square on passes 5. With a side of 22,
        // offset 50 gives n = 2, which passes 4 for an ordinary cue.
        const int n = std::max(0, along) / IconSquare();
        int component = 5;
        if (n < 3) {
            if (type == CueTypeComment)
                return {};
            // These two types answer on fewer squares: the first passes 4, the second 0, and the
            // third does nothing.
            if (type == CueTypeSound || type == CueTypeScriptControl) {
                if (n > 1)
                    return {};
                component = n == 0 ? 4 : 0;
            } else {
                static constexpr int kComponents[] = {1, 3, 4, 0};
                component = kComponents[n];
            }
        }
        if (actions.editCue)
            actions.editCue(entry, component);
        return {};
    }
    default:
        return {};
    }
}

wxString CRecordItemIcon::GetTipText(int icon)
{
    switch (icon) {
    case IconManualAdvance: return LoadResString(133);
    case IconImmediateAdvance: return LoadResString(225);
    case IconPlay: return LoadResString(kTipPlay);
    case IconEndOfBackground: return LoadResString(227);
    case IconEndOfForeground: return LoadResString(226);
    case IconEndOfSoundtrack: return LoadResString(228);
    case 34: return LoadResString(kTipExpand);
    case 35: return LoadResString(kTipCollapse);
    case IconCommand: return LoadResString(232);
    default: return {};
    }
}

// Builds the tip for one component, kind 4 foreground, 5 background, 6 soundtrack, 7 command: a
// title, then the source or command on a second line if there is one. A page row is described
// through its parent cue, and an entry with no cue behind it gives an empty text.
wxString CRecordItemIcon::GetComponentTipText(const CItem* entry, int kind)
{
    if (!entry)
        return {};
    const int type = entry->GetCueType();
    const bool pageRow = type == CueTypePageRow;
    const CMainItem* cue = pageRow ? entry->Parent : dynamic_cast<const CMainItem*>(entry);
    if (!cue)
        return {};
    // Whatever square is asked about, a sound cue is described by its soundtrack.
    if (cue->GetCueType() == CueTypeSound)
        kind = 6;
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    const int page = pageRow ? static_cast<const CPageItem*>(entry)->Index : -1;
    // A page row with a valid index uses its slide's own media; otherwise the cue's media apply.
    // For a cue without media the pointer stays null and the tip is the title alone.
    const CCueData* data = media;
    if (media && page >= 0 && page < media->Slides.GetSize())
        data = &media->Slides[page];
    wxString title;
    wxString detail;
    switch (kind) {
    case 4:
        // For these types the first kind names the type of the row itself instead of a foreground,
        // and no source follows.
        switch (type) {
        case CueTypeComment: return LoadResString(51953);
        case CueTypeScriptControl: return LoadResString(177);
        case CueTypeSection: return LoadResString(51957);
        case CueTypeSoundControl: return LoadResString(178);
        default: break;
        }
        title = LoadResString(229);
        if (data)
            detail = DescribeMedia(data->Foreground);
        break;
    case 5:
        title = LoadResString(230);
        // The background of a page is asked from the cue by page number rather than read from the
        // slide, unlike the foreground and soundtrack.
        if (media)
            detail = DescribeMedia(pageRow && page >= 0 ? media->GetVerseBackground(page) : media->Background);
        break;
    case 6:
        title = LoadResString(231);
        if (data)
            detail = DescribeMedia(data->Soundtrack);
        break;
    case 7: {
        title = LoadResString(232);
        // Indexed by the control type, so its order must match those values: type 2 gives 60086.
        // Types outside 0 to 5 show the text for none.
        static constexpr unsigned kCommandNames[] = {177, 178, 60086, 60087, 60088, 60089};
        const int control = cue->LoopCommand.ControlType;
        detail = control >= 0 && control <= 5 ? LoadResString(kCommandNames[control]) : LoadResString(kNone);
        break;
    }
    default:
        return {};
    }
    return detail.empty() ? title : title + "\n" + detail;
}

wxString CRecordItemIcon::GetTipTextAt(const CReportRow& row, int position, const wxPoint& offset, bool fullView)
{
    const CItem* entry = row.GetItem();
    if (!entry || (position == ColumnExpander && IsEndRow(row)))
        return {};
    switch (position) {
    case ColumnExpander:
        if (!row.HasChildren())
            return {};
        return LoadResString(row.IsExpanded() ? kTipCollapse : kTipExpand);
    case ColumnPlay:
        return IsEndRow(row) || entry->GetCueType() == CueTypeSection ? wxString() : LoadResString(kTipPlay);
    case ColumnAdvance: {
        const int icon = row.GetRecord()->GetRecordItem(RecordItemAdvance).Icon;
        if (icon == IconTimedAdvance)
            return LoadResString(kTipTimedAdvance) + FormatAdvanceSeconds(GetEntryAdvanceTime(AdvanceEntry(row)));
        // A negative icon means the cell shows nothing, so there is no tip either.
        return icon >= 0 ? GetTipText(icon) : wxString();
    }
    case ColumnType:
        return GetComponentTipText(entry, 4);
    case ColumnComponents: {
        // The column can hold something other than the strip; then the offset does not correspond
        // to any square.
        if (row.GetRecord()->GetRecordItem(RecordItemComponents).Icon != IconComponentStrip)
            return {};
        const int slot = ComponentSlotAt(offset, fullView);
        return slot >= 0 ? GetComponentTipText(entry, 4 + slot) : wxString();
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------- name column

void CMessageRecordItemTitle::Draw(const CellDrawArgs& args)
{
    const CItem* entry = args.record.GetItem();
    if (!entry)
        return;
    wxDC& dc = args.dc;
    const CPaintManager& paint = *args.ctx.paint;
    wxRect span = args.cell;
    // On screen the name reaches left over the visible component and thumbnail columns; in print
    // it keeps to its own cell.
    if (!args.ctx.printing) {
        span.SetLeft(SpanLeft(args));
        // SetLeft moves the rectangle without changing its width, so the width is worked out again
        // from the cell's right edge. A cell at 200 that is 100 wide, moved to 120, becomes 180
        // wide.
        span.width = args.cell.GetRight() + 1 - span.x;
    }
    // The clip stops one pixel short of the right edge, so the last pixel column is left as it
    // was.
    wxDCClipper clip(dc, wxRect(span.x, span.y, std::max(0, span.width - 1), span.height));
    CDummyItem::Draw(CellDrawArgs{dc, args.row, args.record, args.position, span, args.ctx});
    wxRect text(span.x, span.y, span.width, std::min(span.height, paint.GetBaseRowHeight()));
    // The inset leaves a one pixel frame of the background, through which the selection or live
    // colour stays visible around the type colour.
    text.Deflate(1);
    FillRect(dc, text, FromColorRef(entry->GetTypeColor()));
    text.x += 2;
    text.width -= 2;
    dc.SetFont(paint.GetTextFont());
    dc.SetTextForeground(paint.GetTextColour());
    const wxString name = FitText(dc, args.record.m_strName, text.width);
    dc.DrawText(name, text.x, LineTextTop(text, dc.GetCharHeight()));
}

void CMessageRecordItemEdit::Draw(const CellDrawArgs& args)
{
    const CItem* entry = args.record.GetItem();
    if (!entry)
        return;
    wxDC& dc = args.dc;
    const CPaintManager& paint = *args.ctx.paint;
    const int type = entry->GetCueType();
    const bool pageRow = type == CueTypePageRow;
    const CMainItem* cue = args.record.GetCue();
    wxRect span = args.cell;
    // Of the rows drawn here, these types extend the name to the left on screen; the others leave
    // the component and thumbnail columns alone.
    if (!args.ctx.printing && (type == CueTypeSound || type == CueTypeSoundControl || type == CueTypeScriptControl)) {
        span.SetLeft(SpanLeft(args));
        span.width = args.cell.GetRight() + 1 - span.x;
    }
    {
        // The clip covers the background alone and is lifted at the end of this block, before the
        // caption and notes are drawn.
        wxDCClipper clip(dc, wxRect(span.x, span.y, std::max(0, span.width - 1), span.height));
        CDummyItem::Draw(CellDrawArgs{dc, args.row, args.record, args.position, span, args.ctx});
    }
    // Pages count from 0, so of three pages the last is 2. Its row closes the cue with a band at
    // the bottom, which the notes area makes room for.
    const bool lastPage = pageRow && cue && args.record.GetPage() == cue->GetPageCount() - 1;
    const int lineHeight = std::min(span.height, paint.GetBaseRowHeight());
    wxRect first(span.x, span.y, span.width, lineHeight);
    // The notes take what lies under the first line: a cell of 60 pixels with a 20 pixel line
    // leaves 40, a row of one line leaves 0.
    wxRect notes(span.x, first.GetBottom() + 1, span.width, span.GetBottom() - first.GetBottom());
    if (lastPage)
        notes.height -= 7;

    first.Deflate(1);
    FillRect(dc, first, FromColorRef(entry->GetTypeColor()));
    dc.SetFont(paint.GetTextFont());
    dc.SetTextForeground(paint.GetTextColour());
    wxRect name = first;
    name.x += 2;
    name.width -= 2;
    if (pageRow) {
        DrawIcon(args, kPageIcon, wxPoint(name.x, first.y + (first.height - args.ctx.icons->GetSize()) / 2));
        name.x += 21;
        name.width -= 21;
    }
    wxString caption = args.record.m_strName;
    // Outside full view the note continues on the name's line, with line breaks turned into
    // backslashes: "Page 1" with the note "A\nB" reads "Page 1 A\B".
    if (pageRow && cue && cue->HasSubItems() && !args.ctx.columns->IsFullView() && !args.record.GetNote().empty()) {
        // The caption shows no more characters than its width has pixels.
        wxString note = args.record.GetNote().Left(size_t(std::max(name.width, 0)) + 2);
        note.Replace("\n", "\\");
        caption += " " + note;
    }
    const int textY = LineTextTop(name, dc.GetCharHeight());
    const wxString shown = FitText(dc, caption, name.width);
    dc.DrawText(shown, name.x, textY);
    // Chorus pages stand out by their name's colour.
    if (pageRow && cue && cue->GetCueType() == CueTypeLyric && paint.HighlightsChorus()) {
        const auto* media = dynamic_cast<const CMediaItem*>(cue);
        const int page = args.record.GetPage();
        if (media && page >= 0 && page < media->Slides.GetSize() && media->Slides[page].SlideType == SlideChorus) {
            dc.SetTextForeground(paint.GetChorusColour());
            // The name is drawn a second time at the same spot, over the caption already there, so
            // the note after it keeps the normal colour. The colour is then set back because the
            // notes below use whatever is current.
            dc.DrawText(FitText(dc, args.record.m_strName, name.width), name.x, textY);
            dc.SetTextForeground(paint.GetTextColour());
        }
    }
    // The inset takes a pixel from the top and the bottom, so 2 pixels or less would leave no
    // area.
    if (notes.height > 2) {
        notes.Deflate(1);
        FillRect(dc, notes, *wxWHITE);
        notes.x += 2;
        notes.width -= 2;
        wxDCClipper clip(dc, notes);
        DrawNoteLines(dc, args.record.GetNote(), notes);
    }
    if (lastPage) {
        const int band = S(8);
        // Painted last, so the band covers any part of the notes area that reaches into it.
        FillRect(dc, wxRect(args.cell.x, args.cell.GetBottom() + 1 - band, args.cell.width, band), FaceColour());
    }
}

// ---------------------------------------------------------------- dispatch

void DrawReportCell(const CellDrawArgs& args)
{
    const CRecordItem& item = args.record.GetRecordItem(args.ctx.columns->GetColumn(args.position).ItemIndex);
    switch (item.Kind) {
    case RecordItemKind::Text: CRecordItemText::Draw(args); break;
    case RecordItemKind::Icon: CRecordItemIcon::Draw(args); break;
    case RecordItemKind::Thumbnail: CRecordItemThumbnail::Draw(args); break;
    case RecordItemKind::Edit:
        // Edit and title items draw their content in the name column; in any other column they
        // contribute just the row's background.
        if (args.position == ColumnName)
            CMessageRecordItemEdit::Draw(args);
        else
            CDummyItem::Draw(args);
        break;
    case RecordItemKind::Title:
        if (args.position == ColumnName)
            CMessageRecordItemTitle::Draw(args);
        else
            CDummyItem::Draw(args);
        break;
    case RecordItemKind::Dummy: CDummyItem::Draw(args); break;
    case RecordItemKind::Base: CBaseItem::Draw(args, wxString()); break;
    }
}

// ---------------------------------------------------------------- tip window

namespace {

// A popup with one label and two one-shot timers: ShowText starts the delay, the first timer shows
// the popup and starts the second, and the second hides it. The timers are members, so the
// handlers that capture this do not outlast the popup.
class TipPopup : public wxPopupWindow {
public:
    explicit TipPopup(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE)
    {
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        m_label = new wxStaticText(this, wxID_ANY, wxString());
        m_label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_label, 0, wxALL, 1);
        SetSizer(sizer);
        m_showTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            Position(m_at, wxSize(0, 0));
            Show();
            m_hideTimer.StartOnce(kDisplayMs);
        });
        m_hideTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Hide(); });
    }

    void ShowText(const wxString& text, const wxRect& near)
    {
        // Repeated calls with the same text, as while the mouse moves within a cell, neither
        // restart the delay nor make the tip flicker; the place first given stays in force. Once
        // the tip has timed out, the same text starts over.
        if (text == m_text && (IsShown() || m_showTimer.IsRunning()))
            return;
        m_text = text;
        m_label->SetLabel(text);
        Fit();
        // Two pixels below the rectangle's last row: one at y 100 that is 20 high puts the tip at
        // 121.
        m_at = wxPoint(near.x, near.GetBottom() + 2);
        Hide();
        // A time-out left over from the previous tip would otherwise cut the new one short.
        m_hideTimer.Stop();
        m_showTimer.StartOnce(kDelayMs);
    }

    void HideTip()
    {
        // Clearing the text lets the same tip come up again and makes GetText report none. A tip
        // hidden by its time-out keeps its text.
        m_text.clear();
        m_showTimer.Stop();
        m_hideTimer.Stop();
        Hide();
    }

    const wxString& Text() const { return m_text; }

private:
    static constexpr int kDelayMs = 500;
    static constexpr int kDisplayMs = 5000;
    wxStaticText* m_label;
    wxString m_text;
    wxPoint m_at;
    wxTimer m_showTimer;
    wxTimer m_hideTimer;
};

// Lives from the first tip to the end of the program: its parent takes it along.
TipPopup*& SharedTip()
{
    static TipPopup* tip = nullptr;
    return tip;
}

} // namespace

void CReportTipWindow::Show(wxWindow* owner, const wxString& text, const wxRect& screenRect)
{
    if (text.empty()) {
        Hide();
        return;
    }
    TipPopup*& tip = SharedTip();
    if (!tip) {
        // The owner matters just for creating the popup. Later calls reuse the existing one, whose
        // parent remains the first owner.
        if (!owner)
            return;
        tip = new TipPopup(owner);
        // Once the popup is destroyed with its parent, the pointer is reset and the next Show
        // creates a new one. Destroy events of child windows travel up to this handler too, so the
        // object is compared before the reset.
        tip->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == SharedTip())
                SharedTip() = nullptr;
            event.Skip();
        });
    }
    tip->ShowText(text, screenRect);
}

void CReportTipWindow::Hide()
{
    // Hiding does not create the popup; before the first tip there is nothing to do.
    if (TipPopup* tip = SharedTip())
        tip->HideTip();
}

wxString CReportTipWindow::GetText()
{
    TipPopup* tip = SharedTip();
    return tip ? tip->Text() : wxString();
}
