// The window-free part of editing a cue on its preview (output/gui/PreviewEditWnd.h)
// and of the stage layout editor (output/gui/StageEditWnd.h): where the text regions
// and tracked pictures lie in window pixels, what a tracker move writes into the cue,
// which editing commands are enabled, and the slide operations of the in-place text.
//
// Layout units are twips of the main output: 12000 wide, as high as the main output's
// aspect makes them (GetOutputPageHeight).
#pragma once

#include "media/MediaSettingsRecord.h"
#include "output/MonitorConfig.h"
#include "output/RectTracker.h"

#include <wx/string.h>

#include <cstdint>
#include <optional>

class CMainItem;
class CMediaItem;
class CTextItem;
class CTextControl;

// Regions of a text cue's slide that the preview edits in place.
enum EditRegion : int { EditRegionNone = -1, EditRegionHeader = 0, EditRegionFooter = 1, EditRegionBody = 2 };

// Messages of the edit windows, with the numbers their receivers know them by.
enum : int {
    kMsgItemChanged = 1426,       // wParam below
    kMsgTitleLineAdded = 1130,    // the body text grew from one line to two
    kMsgTextNotice = 1525,        // a text control's notice (code in wParam)
    kMsgInsertDataTag = 1536,     // posted to itself: insert the tag of code wParam
    kMsgTrackerMoved = 3055,
    kMsgPreviewClicked = 3056,
    kMsgCommitEdit = 3057,
};
// wParam of kMsgItemChanged.
enum : int {
    kChangedText = 0,             // the in-place text was modified (once per commit)
    kChangedStageMargins = 1,
    kChangedLayout = 4,           // needs no repagination
    kChangedPages = 2049,         // re-paginated, or slides added or removed
    kChangedRepaginatedTyping = 2057,
};
// Notice codes of the in-place text control.
enum : int {
    kNoticeTextChanged = 1,
    kNoticeFocus = 2,
    kNoticeSelection = 3,
    kNoticeClick = 4,
    kNoticeTyping = 5,
    kNoticeBackspaceAtStart = 6,
    kNoticeDeleteAtEnd = 7,
};

// The body is never made smaller than this (pixels).
constexpr int kMinBodyWidthPx = 100;
constexpr int kMinBodyHeightPx = 74;
// A text region's tracker stays this far inside the picture.
constexpr int kRegionTrackerInset = 5;
constexpr int kPageBreakChar = 12;
constexpr int kLineBreakChar = 10;
// Saved selection start that marks a page split under way.
constexpr long kPageSplitMark = -10;

// Conversion between layout units and window pixels over a picture rectangle: the
// 12000-wide layout space fills the picture's width, scaled through the control display's
// resolution as the output's text is.
struct EditScale {
    MonitorRect picture;
    int dpiX = 96;
    int dpiY = 96;

    int ToPixelsX(int v) const;
    int ToPixelsY(int v) const;
    int ToLayoutX(int px) const;
    int ToLayoutY(int px) const;
    // Layout rectangle to window pixels (moved by the picture's top left), and back.
    MonitorRect ToWindow(const MonitorRect& layout) const;
    MonitorRect ToLayout(const MonitorRect& window) const;
};
// The scale over `picture` at the control display's resolution.
EditScale ControlDisplayScale(const MonitorRect& picture);

bool IsRectInverted(const MonitorRect& r);

// ---------------------------------------------------------------- text regions

// Whether the preview may edit the cue's current slide in place.
bool CanEditCurrentPageInPlace(const CMainItem* cue);
// The region of the current slide in layout units (H: the layout space's height).
MonitorRect GetRegionLayoutRect(const CTextItem& cue, int region, int layoutHeight);
// The same in window pixels, enlarged as the editor over it needs (2 pixels for the
// header and footer, 1 for the body).
MonitorRect GetRegionWindowRect(const CTextItem& cue, int region, int layoutHeight, const EditScale& scale);
// Zoom in percent that makes the editor's text width fill a region `widthPx` wide.
int GetEditorZoom(const CTextItem& cue, int widthPx, int dpiX);
// The region a click at window height y selects on a database cue's ordinary slide:
// above the body the header (when shown), below it the footer (when shown), else the body.
int RegionAtPoint(const CTextItem& cue, int y, int layoutHeight, const EditScale& scale);

// A text region's tracker rectangle kept kRegionTrackerInset pixels inside the picture.
MonitorRect KeepInsidePicture(const MonitorRect& r, const MonitorRect& picture, int inset);
// Inverted, or leaving the picture on any side.
bool IsOutsidePicture(const MonitorRect& r, const MonitorRect& picture);

struct TextMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TextMargins&) const = default;
};
// The text margins a body tracker rectangle (window pixels) gives the cue.
TextMargins MarginsFromBodyRect(const CTextItem& cue, const MonitorRect& window, int layoutHeight,
                                const EditScale& scale);

// ---------------------------------------------------------------- pictures

// A picture's rectangle in layout units from its layout: placed freely by the record,
// else the medium's own size fitted as the renderer fits it.
MonitorRect GetPictureLayoutRect(const MediaSettingsRecord& layout, bool placedFreely, int layoutKind, int cueType,
                                 int layoutHeight, int mediaWidth, int mediaHeight);
// The layout a tracked picture rectangle (layout units) gives: size, offsets by the
// alignment, and the medium's aspect kept when the layout keeps it.
void PictureLayoutFromRect(MediaSettingsRecord& layout, const MonitorRect& rect, int layoutHeight, int mediaWidth,
                           int mediaHeight);

// ---------------------------------------------------------------- stage layout

// A stage tracker rectangle clamped into the picture, edge by edge.
MonitorRect ClampStageRect(const MonitorRect& r, const MonitorRect& picture);
// Stage margins of a text area within the full picture (layout units), none below 0.
TextMargins StageMarginsFromArea(const MonitorRect& area, const MonitorRect& full);
// The stage editor's font-size test: three quarters of the size against the body band's
// height in pixels.
bool StageFontSizeAllowed(int points, int bodyHeightPx);
// The edit-on-preview window's: three quarters of the size against the tracker's height.
bool PreviewFontSizeAllowed(int points, bool hasTracker, int trackerHeightPx);

// ---------------------------------------------------------------- commands

// Song data tag code of a command id, -1 for other ids.
int SongDataTagCode(int id);
// Bible data tag code of a command id, -1 for other ids.
int BibleDataTagCode(int id);
// The command id of a tag code (for menus), 0 for none.
int SongDataTagCommand(int code);
int BibleDataTagCommand(int code);

struct PreviewEditState {
    bool editor = false;           // the text editor exists
    bool textEditing = false;
    bool editable = true;
    bool selection = false;        // the selection is not empty
    bool canPaste = false;         // the control takes a paste and the clipboard holds text
    bool canUndo = false;
    bool canRedo = false;
    bool caretInTable = false;
    bool hasCue = false;
    bool gridLines = false;
    int cueType = -1;
    int region = EditRegionNone;
    bool titleSlide = false;
    bool biblePageNumbers = false; // the cue's Bible is available and carries page numbers
    bool dictionary = false;       // the main dictionary file exists
    bool canDeletePage = false;
};
struct CommandUiState {
    bool enable = false;
    std::optional<bool> check;
};
// The enabling of an edit-on-preview command; none for ids the window does not answer.
std::optional<CommandUiState> GetPreviewEditCommandState(int id, const PreviewEditState& state);

// Delete Page's rule on the cue's current slide.
bool CanDeleteCurrentPage(const CMediaItem& cue);
// Whether slide operations may act on the current slide (not a title or blank slide,
// not a key cue).
bool CanChangeSlides(const CMediaItem& cue);

// ---------------------------------------------------------------- slide operations

// The outcome of a slide operation for the window.
struct SlideChange {
    bool done = false;
    bool firstLineNotice = false;  // kMsgTitleLineAdded goes to the parent first
    long caret = -1;               // where the caret goes in the slide now current, -1 unchanged
};
// Inserts a slide before or after the current one: a copy of its record with
// `movedText` as its text (the text after the caret when splitting; empty for a new
// empty slide); `blank` makes it a plain text slide ("Blank").
SlideChange InsertSlide(CTextItem& cue, bool after, bool blank, const wxString& movedText);
// Removes the current slide and paginates its stanza again.
SlideChange DeleteCurrentPage(CTextItem& cue);
// Backspace at the very start of the current slide: joins it with the slide before.
SlideChange JoinWithPreviousSlide(CTextItem& cue);
// Delete at the very end: lowers the current slide's stored break.
SlideChange LowerSlideBreak(CTextItem& cue);
// Repaginates the stanza that holds `page` and makes `page` current.
void RepaginateStanzaAt(CTextItem& cue, int page);
