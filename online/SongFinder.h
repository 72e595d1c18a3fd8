// The rules of the song finder page and its section preview that need no window: its
// saved choices, result-count texts, the source list, the sections of a song, the page
// index the deck fires, the looks of the section tiles, scrolling and the page layout.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class CDbSession;
class CTextItem;
class IProfileValues;

// The finder's private message to its host (its codes below), the list's Enter, the
// search combo's search and the drag button's drag start.
inline constexpr int WM_FINDER_NOTIFY = 0x591;
inline constexpr int WM_SONGLIST_ENTER = 0x5F9;
inline constexpr int WM_SONGFINDER_SEARCH = 0x1788;
inline constexpr int WM_DRAGTITLE_BEGIN = 2907;
enum FinderNotifyCode : int {
    FinderSearched = 1,
    FinderRowChosen = 2,
    FinderFocusChanged = 3,
    FinderFirePage = 5,
    FinderGoToPage = 6,
    FinderToolCommand = 8,
};

// Forms of the page.
enum FinderMode : int { FinderDeck = 0, FinderCompact = 1 };
// Source kinds of the deck page.
enum FinderSourceKind : int {
    FinderStandard = 0,
    FinderSongSelect = 1,
    FinderTeamlyre = 2,
    FinderSynchora = 3,
    FinderPlanningCenter = 4,
};

// Saved values of the deck page (section "Versel").
struct FinderSavedState {
    int lookFor = 0;
    int group = 0;
    int columnStyle = 1;
};
// "ColumnStyle" other than 1 or 2 reads 1.
FinderSavedState ReadFinderState(IProfileValues& profile);
void WriteFinderState(IProfileValues& profile, const FinderSavedState& state);
// The search-history entry to select: "Lookfor" when below the count, else 0.
int ClampLookFor(int lookFor, int entryCount);

// The search history: section "Songs Look For MRU", prefix "item", the fixed first entry.
inline constexpr const char* kFinderHistorySection = "Songs Look For MRU";
inline constexpr const char* kFinderHistoryPrefix = "item";
// Its text is string 60238 "(Search Here)", shown as the search box's hint.
inline constexpr unsigned kFinderSearchHereText = 60238;
inline int FinderHistorySize(int mode)
{
    return mode == FinderDeck ? 20 : 10;
}

// The result-count text of a source entry kind (Spanish: the interface language 10).
wxString FinderStatusText(int count, int entryKind, int language = 0);

// The entries of the Standard source list: "(Entire Library)", then the song groups
// by name (when the library is available). A database failure raises COLEDBException.
struct FinderSourceItem {
    wxString text;
    int kind = 0;
    wxString id;
};
// "(Entire Library)", the first entry of the Standard source list.
wxString EntireLibraryText();
// The entries go into items as they are read, so a failure keeps those read before it.
void ReadStandardSources(CDbSession* session, std::vector<FinderSourceItem>& items);
// The selection after the groups changed (reason 0 inserted at index, 1 removed at
// index, 2 reload) and whether to search again.
std::pair<int, bool> SourceSelectionAfterChange(int reason, int index, int selection);

// The sections the preview shows for a song: every page of its play order but the
// hidden blank pages, with the page label and the page's plain text in CR LF lines.
struct FinderSection {
    wxString caption;
    wxString text;
};
std::vector<FinderSection> SongSections(const CTextItem& song);

// The item's page of a shown page index: every hidden blank page up to it moves it on.
// A negative index or one beyond the page count stays.
int ToStoredPageIndex(int index, const std::vector<bool>& hiddenBlankPages);
std::vector<bool> HiddenBlankPages(const CTextItem& song);

// ---------------------------------------------------------------- section tiles

// Looks of a tile: 0 normal, 1 marked or fired, 2 both (current).
struct TileState {
    bool marked = false;
    bool fired = false;
    int look = 0;
};
// The looks of every tile from the marked and fired page indexes.
void UpdatePageLooks(std::vector<TileState>& tiles, int markedPage, int firedPage);

// The strip's vertical scroll bar.
struct StripScroll {
    int range = 0;
    int page = 0;
};
StripScroll ComputeStripScroll(int totalHeight, int clientHeight, int clientTop = 0);
// Scroll codes of a step.
enum StripScrollCode : int {
    StripLineUp,
    StripLineDown,
    StripPageUp,
    StripPageDown,
    StripThumb,
    StripOther,
};
// The new scroll position after a step; unchanged without tiles or for other codes.
int StripScrollPosition(int position, int code, int thumb, int totalHeight, int tileCount, int clientHeight);
// A wheel turn: page steps (wheelLines -1, a page per notch) or line steps, signed
// (negative scrolls up). 0 when nothing can scroll.
struct WheelSteps {
    bool pages = false;
    int count = 0;
};
WheelSteps StripWheelSteps(int delta, int wheelLines);

// ---------------------------------------------------------------- template state

// The template state label of a library song: 706 its cue type's default template and
// still matching the template list, 708 the default no longer matching (changed or
// missing), 707 another template no longer matching, 0 (hidden) another that matches.
int TemplateStateIcon(bool isDefaultTemplate, bool matchesTemplateList);

// ---------------------------------------------------------------- page layout

struct FinderLayoutInput {
    wxRect client;
    wxRect insets;          // left, top, right, bottom as x, y, width, height
    bool hasPlaceholder = false;
    wxPoint placeholder;    // control 1023's top-left
    bool dualColumn = false;
};
struct FinderColumns {
    wxRect list;            // column A
    wxRect content;         // B in dual-column style, else A
};
FinderColumns ComputeFinderColumns(const FinderLayoutInput& in);

// ---------------------------------------------------------------- drops

// Whether bytes are UTF-16 text: a byte-order mark, or NUL bytes in alternate places.
bool LooksLikeUtf16(std::string_view bytes);
// The first 10000 bytes of a dropped text file as text (UTF-16 or UTF-8).
wxString DecodeDroppedText(std::string_view bytes);

// What a dropped file is, by its extension (any case): 0 ignored, else the kind.
enum DroppedFileKind : int { DropIgnored = 0, DropText = 1, DropUsr = 2, DropDocument = 3 };
DroppedFileKind DroppedFileKindOf(const wxString& path);

// A text written to a new private temporary file (only its owner may read it), removed
// when the object goes, whatever the import did with it.
class CTemporaryTextFile {
public:
    // utf16: UTF-16 with its byte-order mark, else UTF-8 without one.
    CTemporaryTextFile(const wxString& text, bool utf16);
    ~CTemporaryTextFile();
    CTemporaryTextFile(const CTemporaryTextFile&) = delete;
    CTemporaryTextFile& operator=(const CTemporaryTextFile&) = delete;
    // Empty when the file could not be written.
    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
};
