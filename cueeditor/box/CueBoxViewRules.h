// The rules of the cue properties box's views that need no window: the preview page's
// page buttons, the title a new text cue takes from its first line, the play-order tree's
// nodes and what a drag of a page may do, the time-trigger grid's edits, and the web
// cue's "Preview" address check.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

class CMainItem;
class CMediaData;
class CMediaItem;
class TimeTriggerSet;

// ---------------------------------------------------------------- page buttons

enum class PreviewPageButton { First, Previous, Next, Last };
// The page a button goes to, -1 when it does nothing (blank Sub-1 pages of a media cue
// are stepped over).
int PreviewPageTarget(const CMainItem& cue, PreviewPageButton button);
bool PreviewPageButtonEnabled(const CMainItem& cue, PreviewPageButton button);
// Whether the page shows something to edit: not the foreground page of a text cue without
// a current page, or of a song, Bible or database cue on a blank Sub-1 page.
bool IsPreviewPageUsable(const CMainItem& cue, int pageKind);

// ---------------------------------------------------------------- title from text

// The first line that is not empty once trimmed, trimmed; empty when there is none.
wxString FirstTextLine(const wxString& plainText);

// ---------------------------------------------------------------- play-order tree

// A node of the tree: parent -1 is the root level.
struct PlayOrderNode {
    wxString label;
    int data = -1;        // the page index, -1 for the header
    int parent = -1;      // index into the node list
    bool bold = false;
    bool selected = false;
    bool expanded = false;
};
// The media label of a record in its normal form or its soundtrack form.
wxString PlayOrderMediaLabel(const CMediaData& media, bool soundtrackForm);
// The nodes of a cue's play order for the box's page kind (0 Cue, 1 Foreground, 2 Stage,
// 3 Background, 4 Soundtrack, 5 Command, 6 Data, -1 other).
std::vector<PlayOrderNode> BuildPlayOrderNodes(CMainItem* cue, int pageKind, bool multiple);

// Whether a page of the cue may be dragged.
bool CanDragPlayOrderPage(const CMainItem& cue, int page);
// Whether the dragged page may go before the target page.
bool CanDropPlayOrderPage(const CMainItem& cue, int dragged, int target);
// Whether it may go after the last page (refused when it already ends the play order).
bool CanDropPlayOrderAtEnd(const CMainItem& cue, int dragged);
// Moves the dragged page with its continuation pages before `position` (the page count
// for the end); the new current page. -1 when nothing moved.
int MovePlayOrderPage(CMainItem& cue, int dragged, int position);
// Removes the dragged page (for song, Bible and database cues with its continuation
// pages) and clamps the current page; true when the Bible cue's range must be told
// to the box (a verse page went).
bool RemovePlayOrderPage(CMainItem& cue, int dragged, bool& verseRemoved);

// The tip of a page: a blank page its label, any other page its text as plain text;
// empty for no such page. A song, Bible or database cue's title page shows its title
// tags, and its other pages the header above and the footer below the text where the
// cue shows them on that page, their tags filled for that page.
wxString PlayOrderPageTip(const CMainItem& cue, int page);
// The tip of a node (data -1 for the header): on the Foreground page a page without
// children shows its own tip, one with children their tips a line each, the header the
// tip of every page that has one, each followed by a line feed; on the other pages the
// node's label.
wxString PlayOrderNodeTip(const CMainItem& cue, int pageKind, int data, const std::vector<int>& children,
                          const wxString& label);

// ---------------------------------------------------------------- time-trigger grid

// One edit of the grid's At (column 0) or Duration (column 1) cell of row `row` (from 1);
// false when the cell is none of them.
bool EditTimeTriggerCell(TimeTriggerSet& set, int row, int column, int32_t value);
// The durations of the rows: time to the next point, -1 for the last.
std::vector<int32_t> TimeTriggerDurations(const TimeTriggerSet& set);

// ---------------------------------------------------------------- template gallery

// Whether the box's template gallery takes a template: a copy on the Cue page, or one
// without pages or without a current page; in a multiple selection only when all cues
// share one type.
bool TemplateGalleryEnabled(const CMainItem* copy, int pageKind, bool multiple, bool sameType);

// ---------------------------------------------------------------- file drops

// Whether a file of `fileCueType` (from its media type) suits the page kind of a copy of
// `copyCueType`: the foreground takes the copy's own type when that is text, image,
// video, animation, slide show or PDF; the background an image, video or animation; the
// soundtrack a sound.
bool AcceptsDroppedFile(int pageKind, int copyCueType, int fileCueType);

// ---------------------------------------------------------------- web preview

// Whether an address may go to the desktop's browser: http and https addresses, or a
// local file that exists.
bool IsBrowsableAddress(const wxString& address);

// ---------------------------------------------------------------- caption and icon

// The window the box follows, for the second part of its caption.
enum class CueBoxSource { Other, Cues, QuickSongs, QuickBibles, QuickText };
// " Cue Editor: <name> <source>": the cue's name (a lyric cue with its song id, another
// media cue that is no text cue with its file name), then the source's label when the
// cue suits it; a key cue names its kind and the product; a multiple selection has a
// caption of its own.
wxString CueBoxCaption(const CMainItem* cue, bool multiple, CueBoxSource source, const wxString& product);
// The icon of the cue's type beside the title combo (the opened cue's icon type tells
// DVD and capture videos apart).
int CueTypeIconId(const CMainItem* cue, int openedIconType, bool multiple);
