// The pick lists and small multi-field edits the cue editor's grids, pages and tool bars
// share. Each list is a run of (text, data) entries with the entry to make current; the
// grid puts it into its choices and the combos into their items (gui/ChoiceAdapters.h).
#pragma once

#include "editor/FormatUnits.h"
#include "frame/TargetLists.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class CMainItem;
class CMainItemArray;
class CMediaItem;
struct CHARFORMAT2W;
class CMediaData;
class CTextControl;
struct CMDAdvance;
struct MissingMediaState;

// One entry: its text and the value stored for it (the script's target lists use the same).
using ChoiceEntry = TargetConstraint;

struct ChoiceList {
    std::vector<ChoiceEntry> entries;
    int current = -1;   // index of the entry to make current, -1 none
    int IndexOfData(int32_t data) const;
    int IndexOfText(const wxString& text) const;
};

// Page kinds of the placement, transition and margin lists.
enum PageKind : int { PageKindForeground = 1, PageKindStage = 2, PageKindBackground = 3 };

// Advance types.
enum AdvanceTypeId : int32_t {
    AdvanceManual = 0, AdvanceTimed = 1, AdvanceEndOfBG = 2, AdvanceEndOfFG = 3,
    AdvanceEndOfST = 4, AdvanceImmediate = 5, AdvanceEndOfAction = 6,
};

// The current page's cue data when the page index lies within the slides, else the
// cue's own.
CMDAdvance& GetCurrentAdvance(CMediaItem& cue);
// The background in effect for the current page (stanza and cue inheritance followed).
CMediaData& GetCurrentBGMediaData(CMediaItem& cue);

// Whether a cue's missing-media search changed its media (either change mark set); the
// marks are cleared when the next search starts.
bool SearchListHasChanges(const MissingMediaState& searchList);

// -1 outside the slides; 0 for a cue that is not a library cue, a title or blank page,
// or Sub 0 or 1; 1 for a later part of a split stanza.
int GetCurrentPageScope(const CMainItem* item);
// "Cue", "Page" or " Stanza:".
wxString GetPageScopeLabel(const CMainItem* item);

// Where the cue in the cue properties box came from (its content-source state word):
// the script view, the cue deck, or anywhere else (-1).
enum ContentSource : int { ContentSourceScript = 0, ContentSourceCueDeck = 1 };

// The cue deck beside the script view, installed by the application: appends the deck's
// cues in row order (empty rows left out); false when there is no deck.
void SetCueDeckItemsSource(std::function<bool(CMainItemArray& items)> source);
// The Advance Target list of the cue by where it came from: the script's list with the
// cue left out (scriptCues null: no script view, nothing), the cue deck's relative
// targets, or nothing for any other source.
void FillAdvanceTargetList(TargetConstraints& list, int contentSource, const CMainItemArray* scriptCues,
                           CMainItem* cue);

ChoiceList AdvanceTypeList(const CMainItem* item);
// "Manual", "Timed", "Immediate" with the current page's advance type (or the cue's).
ChoiceList BasicAdvanceTypeList(const CMainItem* item);

wxString GetPlacementLabel(int32_t placement, int cueType);
// The placement list of a page kind. presentText is what the list shows now (empty: a
// fresh list); with keepSelection or an empty text the stored value's entry is current,
// otherwise the shown entry wins and, differing from the stored value, is written back.
ChoiceList PlacementList(CMainItem* item, int pageKind, bool keepSelection, const wxString& presentText = wxString());

wxString GetMediaCategoryName(int cueType, int sourceKind);

// Margin presets: 0 Narrow, 1 Medium, 2 Wide, 3 Custom, 4 Upper third, 5 Lower third.
struct MarginRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MarginRect&) const = default;
};
// The page height in twips of a page 12000 twips wide on a monitor; an unknown monitor
// size (0) gives 0.
int32_t MarginPageHeight(int monitorWidth, int monitorHeight);
// False for Custom, values outside 0-5 and an unknown page height (margins kept).
bool PresetMargins(int preset, int32_t pageHeight, MarginRect& out);
// The monitor size of a role (2 main output, 4 stage display), installed by the
// application; 0 x 0 until then.
void SetMarginMonitorSource(void (*source)(int role, int& width, int& height));
// Writes the preset's margins into the foreground (text cues) or stage text format.
void ApplyMarginPreset(CMediaItem& item, int pageKind, int preset);
// The preset the margins match (3 Custom when none).
int FindMarginPreset(const CMediaItem& item, int pageKind);

// Twips of a points text; 240 when it is not above 0, 32760 at most.
int32_t PointsTextToTwips(const wxString& text);
ChoiceList FontSizeList(int32_t twips);

// Grid values into the text control's character format: the size of a points text
// (240 twips below 1, 32760 at most), bold, italic, underline; each sets its bit in the mask.
void SetCharFormatSizeFromText(const wxString& text, CHARFORMAT2W& format);
void SetCharFormatBold(bool on, CHARFORMAT2W& format);
void SetCharFormatItalic(bool on, CHARFORMAT2W& format);
void SetCharFormatUnderline(bool on, CHARFORMAT2W& format);
// The list of FontSizeList for a character format without a size: nothing current.
ChoiceList FontSizeListFromCharFormat(const CHARFORMAT2W& format);

// The transition speed the In category edits: the background's for a text or image cue
// over a video background, the foreground's otherwise.
int32_t& GetInTransitionRecord(CMediaItem& item);

// Shadow 33133, Outline 33134, Filters 33135, Adjustments 33136 on the foreground text
// format's effect bits; true.
bool ToggleTextEffect(int commandId, CMainItem* item);

// In below out: false. Otherwise message 304, the out point moved after the in point (or
// the in point before the out point) by 10 ms for clips up to a second, else 1000; true.
bool CheckInOutFrames(CMediaData& data, bool adjustIn);

void SetAdvanceTypeForPages(CMediaItem& item, int32_t advanceType);

// Whether a placement value is the custom size-and-position mode of a cue type: 7 for
// images, 4 for video, 2 for animations, 1 for shows, web pages and PDF documents.
bool IsCustomPictureMode(int32_t placement, int cueType);
// The current page's foreground media data, or the cue's outside the slides.
CMediaData& GetCurrentFGMediaData(CMediaItem& cue);
// The page height of the margins of a page kind (stage: the stage display's monitor).
int32_t MarginPageHeightForKind(int pageKind);

// The video (motion) transitions by name with their sub-transitions, installed by the
// application; without a source the motion lists hold nothing.
struct MotionTransition {
    wxString name;
    std::vector<wxString> subTransitions;
};
void SetMotionTransitionSource(std::vector<MotionTransition> (*source)());
// The transition list of the In category (page kind 1 or 3): picture transitions, or
// the motion transitions over a video background and for video cues.
ChoiceList TransitionList(CMediaItem& cue, int pageKind);
// The sub-transitions of the transition chosen in `transition` (its data; -1 none). The
// stored numbers and names are brought within the lists; speedMaximum is the speed
// item's maximum. When no valid motion transition is chosen the motion list's entry 1
// stands for it: `transition` becomes 1 and the caller's transition list selects it.
ChoiceList SubTransitionList(CMediaItem& cue, int32_t& transition, int pageKind, int& speedMaximum);

// A text cue (not a library cue) whose foreground is a file named *.txt.
bool IsPlainTextFileCue(const CMediaItem& cue);
// The box's repagination of its copy after a format change: the text area made large
// enough for a line, then a plain-text file read again or the cue paginated anew (its
// current page kept); paginateFlags as CTextItem::Repaginate takes them. False for cues
// without text.
bool RepaginateTextCue(CMediaItem& cue, int paginateFlags);
// Paginates a text cue again (library cues, text held in the cue) or reads its file
// again; true when the page count changed.
bool ReloadForegroundText(CMediaItem& cue);
// Makes the foreground text area at least 1.67 line heights high and 100 output pixels
// wide; lineHeight is in output pixels. True when the margins were stored.
bool EnsureMinimumTextArea(CMediaItem& cue, int lineHeight);
// A page index outside the slides does nothing.
void SetPagePlayOnceForAdvance(CMediaItem& item, int32_t advanceType, int pageIndex);
void ApplyCueTextTransitionToPages(CMediaItem& item);
