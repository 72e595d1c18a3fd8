/*
 * Builds the choice lists of the cue property grids and applies the edits that go with them:
 * advance types, placements, margin presets, font sizes, transitions and text layout. The current
 * page of the cue decides which record is read or written, and a CurrentPage of -1 stands for the
 * cue as a whole. Several list builders also correct the cue's data while they run, so calling
 * them is not free of side effects. Monitor sizes, motion transitions and deck cues come from
 * sources that must be set beforehand; without them the dependent lists stay empty or the margins
 * stay unchanged.
 */
#include "cueeditor/grid/GridHelpers.h"

#include "base/GlobalHelpers.h"
#include "editor/FormatRecords.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/DBItem.h"
#include "model/TextItem.h"
#include "controls/PropertyItemRules.h"
#include "media/TransitionTable.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

constexpr unsigned kInOutOrderMessage = 304;   // "Out Frame value should be greater than In Frame value."
constexpr unsigned kPlacementFirstString = 160;
constexpr int kPlacementCount = 8;
constexpr long kMaxFontPoints = kMaxFontTwips / 20;
constexpr int kMediaFlash = 32, kMediaPowerPoint = 64, kMediaImage = 4, kMediaVideo = 8, kMediaAudio = 16;
// The texts of the advance types, margin presets and key-cue background placements.
constexpr unsigned kManualText = 782, kTimedText = 783, kImmediateText = 788, kEndOfBGText = 66020,
                   kEndOfFGText = 66021, kEndOfSTText = 66022, kEndOfActionText = 66023, kNarrowText = 66024,
                   kMediumText = 66025, kWideText = 66026, kUpperThirdText = 66027, kLowerThirdText = 66028,
                   kFullWidthText = 66029, kTextWidthText = 66030, kNoBackgroundText = 66031;

// Gives null both for a null item and for an item that is not a media cue, so one test at the
// caller covers both.
CMediaItem* AsMedia(CMainItem* item)
{
    return item && item->IsMediaItem() ? static_cast<CMediaItem*>(item) : nullptr;
}

const CMediaItem* AsMedia(const CMainItem* item)
{
    return item && item->IsMediaItem() ? static_cast<const CMediaItem*>(item) : nullptr;
}

// CurrentPage can be -1, so it has to pass this test before it is used to index Slides.
bool PageIndexValid(const CMediaItem& cue, int index)
{
    return index >= 0 && index < cue.Slides.GetSize();
}

// The Windows rounding of a * b / c; c = 0 gives -1 as the system does, which callers
// check before.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    // The product is formed in double because two 32-bit factors can overflow an int32_t. Halves
    // round away from zero: 15 percent of 6750 is 1012.5 and gives 1013.
    const double exact = static_cast<double>(a) * b / c;
    return static_cast<int32_t>(exact < 0 ? std::ceil(exact - 0.5) : std::floor(exact + 0.5));
}

wxString PlacementString(int index)
{
    return LoadResString(kPlacementFirstString + static_cast<unsigned>(index));
}

void (*g_monitorSource)(int role, int& width, int& height) = nullptr;

// Without a monitor source the size stays 0 by 0 and the height comes out as 0, which
// PresetMargins refuses. The margin code relies on this to do nothing while the monitor is
// unknown.
int32_t PageHeightForKind(int pageKind)
{
    int width = 0, height = 0;
    if (g_monitorSource)
        g_monitorSource(pageKind == PageKindStage ? 4 : 2, width, height);
    return MarginPageHeight(width, height);
}

// Null tells the callers that this kind of page has no text margins. The foreground has them only
// on text cues, while the stage format exists on any media cue.
TextFormat* FormatForKind(CMediaItem& item, int pageKind)
{
    if (pageKind == PageKindStage)
        return &item.StageTextData;
    if (pageKind == PageKindForeground && item.IsTextItem())
        return &item.TextData;
    return nullptr;
}

// A page counts when it is the blank kind, when its own background plays, or when it inherits a
// cue background that plays. An inheriting page over a still background does not.
bool PageQualifiesForEndOfBG(const CMediaItem& cue, const CVerse& page)
{
    if (page.IsBlankSub1() || page.Background.IsPlayable())
        return true;
    return page.Background.SourceType == kSourceInheritCue && cue.Background.IsPlayable();
}

} // namespace

// Returns the first match, or -1, which the list builders store directly as "nothing current".
int ChoiceList::IndexOfData(int32_t data) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == data)
            return static_cast<int>(i);
    return -1;
}

int ChoiceList::IndexOfText(const wxString& text) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text == text)
            return static_cast<int>(i);
    return -1;
}

CMDAdvance& GetCurrentAdvance(CMediaItem& cue)
{
    return cue.GetVerseAdvance(cue.CurrentPage);
}

CMediaData& GetCurrentBGMediaData(CMediaItem& cue)
{
    return cue.GetVerseBackground(cue.CurrentPage);
}

bool SearchListHasChanges(const MissingMediaState& searchList)
{
    return searchList.changed || searchList.soundtrackChanged;
}

// Returns -1 when no valid page is current, 0 for a page edited as a unit of its own, and 1 for a
// later page of a stanza in a DB item. Title and blank pages and those with Sub 0 or 1 count as 0,
// as does any page of a cue that is not a DB item.
int GetCurrentPageScope(const CMainItem* item)
{
    const CMediaItem* cue = AsMedia(item);
    if (!cue || !PageIndexValid(*cue, cue->CurrentPage))
        return -1;
    if (!cue->IsDBItem())
        return 0;
    const CVerse& page = cue->Slides[cue->CurrentPage];
    if (page.IsTitleOrBlank() || page.Sub == 0 || page.Sub == 1)
        return 0;
    return 1;
}

wxString GetPageScopeLabel(const CMainItem* item)
{
    const int scope = GetCurrentPageScope(item);
    constexpr unsigned kCueName = 51835, kPageName = 60118, kStanzaName = 66043;   // "Cue", "Page", " Stanza:"
    if (scope == -1)
        return LoadResString(kCueName);
    if (scope == 1)
        return LoadResString(kPageName);
    // Scope 0 is all that is left here, and GetCurrentPageScope gives it only for a media cue with
    // a valid current page, so neither the pointer nor the index needs another test.
    const CMediaItem* cue = AsMedia(item);
    const CVerse& page = cue->Slides[cue->CurrentPage];
    if (cue->IsDBItem() && !(page.IsTitleOrBlank() && page.Sub == 0))
        return LoadResString(kStanzaName);
    return LoadResString(kPageName);
}

namespace {
std::function<bool(CMainItemArray& items)>& CueDeckItemsSource()
{
    static std::function<bool(CMainItemArray& items)> source;
    return source;
}
} // namespace

// The source fills the array it is given and returns false when there is nothing to offer. Until
// one is set, FillAdvanceTargetList gives an empty list for the cue deck.
void SetCueDeckItemsSource(std::function<bool(CMainItemArray& items)> source)
{
    CueDeckItemsSource() = std::move(source);
}

void FillAdvanceTargetList(TargetConstraints& list, int contentSource, const CMainItemArray* scriptCues,
                           CMainItem* cue)
{
    // Cleared before any early return, so a missing cue, source or script leaves an empty list and
    // not the targets of the previous call.
    list.clear();
    if (contentSource == ContentSourceScript) {
        if (scriptCues)
            FillAdvanceTargetConstraints(list, *scriptCues, cue ? cue->Index : -1, cue);
        return;
    }
    if (contentSource != ContentSourceCueDeck || !cue || !CueDeckItemsSource())
        return;
    CMainItemArray deckItems;   // points at the deck's cues, owns none
    if (CueDeckItemsSource()(deckItems))
        FillDeckAdvanceTargetConstraints(list, deckItems, *cue);
}

// The entries depend on what the current page can wait for, so the position of an entry varies and
// callers must go by its data. For items that are not media cues, no current entry is chosen. The
// const_casts are there because the accessors used take a non-const cue, although nothing is
// changed here.
ChoiceList AdvanceTypeList(const CMainItem* item)
{
    ChoiceList list;
    if (!item)
        return list;
    list.entries.push_back({LoadResString(kManualText), AdvanceManual});
    list.entries.push_back({LoadResString(kTimedText), AdvanceTimed});
    const CMediaItem* cue = AsMedia(item);
    if (cue) {
        const CMediaData& fg = GetCurrentFGMediaData(const_cast<CMediaItem&>(*cue));
        if (cue->Foreground.IsTimedMediaAt(cue->GetCueType()) ||
            (fg.MediaTypeFlags & (kMediaFlash | kMediaVideo | kMediaAudio)))
            list.entries.push_back({LoadResString(kEndOfFGText), AdvanceEndOfFG});
        // A cue without pages keeps this default and is offered the end of its background.
        bool endOfBG = true;
        if (cue->Slides.GetSize() > 0) {
            if (PageIndexValid(*cue, cue->CurrentPage)) {
                endOfBG = PageQualifiesForEndOfBG(*cue, cue->Slides[cue->CurrentPage]);
            } else {
                // With no single page current the choice would apply to the whole cue, so one page
                // that does not qualify withdraws it. The loop stops at the first such page.
                for (int i = 0; i < cue->Slides.GetSize() && endOfBG; ++i)
                    if (!cue->Slides[i].IsBlankSub1())
                        endOfBG = PageQualifiesForEndOfBG(*cue, cue->Slides[i]);
            }
        }
        if (endOfBG)
            list.entries.push_back({LoadResString(kEndOfBGText), AdvanceEndOfBG});
        const CMediaData& st = const_cast<CMediaItem*>(cue)->GetCurrentSoundtrackData();
        if (st.GetCueTypeForSoundtrack() == CueTypeSound || (st.MediaTypeFlags & kMediaAudio))
            list.entries.push_back({LoadResString(kEndOfSTText), AdvanceEndOfST});
    } else {
        list.entries.push_back({LoadResString(kEndOfBGText), AdvanceEndOfBG});
    }
    if (item->GetCueType() == CueTypeScriptControl)
        list.entries.push_back({LoadResString(kEndOfActionText), AdvanceEndOfAction});
    list.entries.push_back({LoadResString(kImmediateText), AdvanceImmediate});
    if (cue)
        list.current = list.IndexOfData(const_cast<CMediaItem*>(cue)->GetVerseAdvance(cue->CurrentPage).Advance);
    return list;
}

// Holds just the types that need no media to end. If the cue is set to one of the others,
// IndexOfData gives -1 and nothing is current.
ChoiceList BasicAdvanceTypeList(const CMainItem* item)
{
    ChoiceList list;
    list.entries = {{LoadResString(kManualText), AdvanceManual}, {LoadResString(kTimedText), AdvanceTimed},
                    {LoadResString(kImmediateText), AdvanceImmediate}};
    if (const CMediaItem* cue = AsMedia(item))
        list.current = list.IndexOfData(const_cast<CMediaItem*>(cue)->GetVerseAdvance(cue->CurrentPage).Advance);
    return list;
}

// The same number means different things by cue type: placement 1 is string 3 for an animation but
// string 7 for PowerPoint, Web and PDF. These cases must stay in step with the numbers
// PlacementList hands out, because the label is what it uses to find the current entry.
wxString GetPlacementLabel(int32_t placement, int cueType)
{
    switch (cueType) {
    case CueTypeAnimation:
        if (placement == 0) return PlacementString(2);
        if (placement == 1) return PlacementString(3);
        if (placement == 2) return PlacementString(7);
        return wxString();
    case CueTypePowerPoint:
    case CueTypeWeb:
    case CueTypePDF:
        if (placement == 0) return PlacementString(2);
        if (placement == 1) return PlacementString(7);
        return wxString();
    case CueTypeVideo:
        if (placement == 4)
            return PlacementString(7);
        break;
    default: break;
    }
    if (placement < 0 || placement >= kPlacementCount)
        return wxString();
    return PlacementString(placement);
}

// Serves three kinds of list: key cue backgrounds, text margins and picture placements. On the
// picture path a non-empty presentText without keepSelection carries the shown choice over to the
// rebuilt list, and that can write LayoutType2 of the cue.
ChoiceList PlacementList(CMainItem* item, int pageKind, bool keepSelection, const wxString& presentText)
{
    ChoiceList list;
    CMediaItem* cue = AsMedia(item);
    if (!item)
        return list;
    if (cue && item->GetCueType() == CueTypeKey && pageKind == PageKindBackground) {
        list.entries = {{LoadResString(kFullWidthText), 0}, {LoadResString(kTextWidthText), 1},
                        {LoadResString(kNoBackgroundText), 2}};
        list.current = list.IndexOfData(cue->GetCurrentBackgroundData().LayoutType2);
        return list;
    }
    // Here the data are margin preset numbers as PresetMargins takes them, with 3 for margins that
    // fit no preset. The stage leaves out 4 and 5, and FindMarginPreset skips them there as well.
    if ((pageKind == PageKindForeground && item->IsTextItem()) || pageKind == PageKindStage) {
        list.entries = {{LoadResString(kNarrowText), 0}, {LoadResString(kMediumText), 1}, {LoadResString(kWideText), 2},
                        {PlacementString(7), 3}};
        if (pageKind != PageKindStage) {
            list.entries.push_back({LoadResString(kUpperThirdText), 4});
            list.entries.push_back({LoadResString(kLowerThirdText), 5});
        }
        if (cue)
            list.current = list.IndexOfData(FindMarginPreset(*cue, pageKind));
        return list;
    }
    if (!cue)
        return list;
    // Outside the background page this is the Foreground of the cue itself, not that of the
    // current page.
    CMediaData& data = pageKind == PageKindBackground ? cue->GetCurrentBackgroundData()
                                                      : static_cast<CMediaData&>(cue->Foreground);
    const int type = pageKind == PageKindBackground ? data.GetBackgroundCueType() : cue->GetCueType();
    const int flags = data.MediaTypeFlags;
    if (type == -100 && flags == 0)
        return list;
    if (type == CueTypeAnimation || type == CueTypePowerPoint || type == CueTypeWeb || type == CueTypePDF ||
        (flags & (kMediaFlash | kMediaPowerPoint))) {
        list.entries.push_back({PlacementString(2), 0});
        if (type == CueTypeAnimation || (flags & kMediaFlash))
            list.entries.push_back({PlacementString(3), 1});
    } else {
        // The first four placements are common to pictures and videos; images add three more.
        // Strings and data share the same numbers here.
        for (int i = 0; i < 4; ++i)
            list.entries.push_back({PlacementString(i), i});
        if (type == CueTypeImage || (flags & kMediaImage))
            for (int i = 4; i < 7; ++i)
                list.entries.push_back({PlacementString(i), i});
    }
    // The last entry takes the next free number, so its data depends on what came before: 7 for an
    // image, 4 for a video, 2 for an animation and 1 for PowerPoint, Web or PDF.
    // IsCustomPictureMode tests for these same numbers.
    list.entries.push_back({PlacementString(7), static_cast<int32_t>(list.entries.size())});
    const wxString label = GetPlacementLabel(data.LayoutType2, type);
    if (keepSelection || presentText.empty()) {
        list.current = list.IndexOfText(label);
        // A stored placement whose label is not in the list falls back to the last entry, for the
        // display only; the stored value stays.
        if (list.current < 0)
            list.current = static_cast<int>(list.entries.size()) - 1;
        return list;
    }
    const int shown = list.IndexOfText(presentText);
    // The text shown before does not exist for this media, so the stored placement decides again.
    if (shown < 0) {
        list.current = list.IndexOfText(label);
        return list;
    }
    list.current = shown;
    // Texts are compared and not numbers, because the number behind a text changes with the media
    // type. When they differ, the stored placement is brought in line with what the user still
    // sees.
    if (list.entries[static_cast<size_t>(shown)].text != label)
        data.LayoutType2 = list.entries[static_cast<size_t>(shown)].value;
    return list;
}

// sourceKind matters for two types: video has separate names for 3 and 2 and one for the rest, and
// sound has a name for 0 and an empty text otherwise.
wxString GetMediaCategoryName(int cueType, int sourceKind)
{
    // The names of products and formats are the same in every language.
    switch (cueType) {
    case CueTypeText: return LoadResString(66032);
    case CueTypeBible: return LoadResString(66033);
    case CueTypeImage: return LoadResString(66034);
    case CueTypeVideo: return LoadResString(sourceKind == 3 ? 66035 : sourceKind == 2 ? 66036 : 66037);
    case CueTypeSound: return sourceKind == 0 ? LoadResString(66038) : wxString();
    case CueTypeLyric: return LoadResString(66039);
    case CueTypeComment: return LoadResString(66040);
    case CueTypeScriptControl: return LoadResString(66041);
    case CueTypeAnimation: return LoadResString(66042);
    case CueTypePowerPoint: return "Power Point";
    case CueTypeWeb: return "Web";
    case CueTypeKey: return "Notik";
    case CueTypePDF: return "PDF";
    default: return wxString();
    }
}

// Pages are 12000 units wide whatever the monitor, and the height follows its proportions: 1920 by
// 1080 gives 6750 and 1024 by 768 gives 9000. A size that is not positive gives 0, which also
// keeps the divisor from being zero.
int32_t MarginPageHeight(int monitorWidth, int monitorHeight)
{
    if (monitorWidth <= 0 || monitorHeight <= 0)
        return 0;
    return MulDiv(12000, monitorHeight * 10, monitorWidth * 10);
}

// Margins are percentages of the page: preset 0 on a height of 6750 gives 600 at the sides and 338
// at top and bottom. Preset 4 keeps the text between 15 percent and half of the height, and 5
// mirrors it. Any other number, 3 included, returns false and leaves out untouched.
bool PresetMargins(int preset, int32_t pageHeight, MarginRect& out)
{
    if (pageHeight <= 0)
        return false;
    const auto h = [](int percent) { return MulDiv(12000, percent, 100); };
    const auto v = [pageHeight](int percent) { return MulDiv(pageHeight, percent, 100); };
    switch (preset) {
    case 0: out = {h(5), v(5), h(5), v(5)}; return true;
    case 1: out = {h(10), v(10), h(10), v(10)}; return true;
    case 2: out = {h(15), v(15), h(15), v(15)}; return true;
    case 4: out = {h(10), v(15), h(10), pageHeight / 2}; return true;
    case 5: out = {h(10), pageHeight / 2, h(10), v(15)}; return true;
    default: return false;
    }
}

void SetMarginMonitorSource(void (*source)(int role, int& width, int& height))
{
    g_monitorSource = source;
}

// Choosing 3, or having no known page height, leaves the margins as they are, since PresetMargins
// then returns false.
void ApplyMarginPreset(CMediaItem& item, int pageKind, int preset)
{
    TextFormat* format = FormatForKind(item, pageKind);
    if (!format)
        return;
    MarginRect m;
    if (PresetMargins(preset, PageHeightForKind(pageKind), m))
        CMediaItem::SetTextFormatMargins(*format, m.left, m.top, m.right, m.bottom);
}

// The comparison is exact to the unit. It works because ApplyMarginPreset gets its numbers from
// the same function with the same rounding; margins set for a monitor of other proportions can
// therefore come back as 3.
int FindMarginPreset(const CMediaItem& item, int pageKind)
{
    const TextFormat* format = FormatForKind(const_cast<CMediaItem&>(item), pageKind);
    if (!format)
        return 3;
    const MarginRect present{format->LeftIndent, format->TopIndent, format->RightIndent, format->BottomIndent};
    const int32_t height = PageHeightForKind(pageKind);
    for (int preset : {0, 1, 2, 4, 5}) {
        if (pageKind == PageKindStage && preset >= 4)
            break;
        MarginRect m;
        if (PresetMargins(preset, height, m) && m == present)
            return preset;
    }
    return 3;
}

namespace {

// The number a text begins with, as the C library reads it: leading blanks and a sign,
// then an integer or a decimal number (point whatever the locale); what follows is
// ignored ("14 pt", "14.5"). 0 when the text does not begin with a number.
double LeadingNumber(const wxString& text, bool decimal)
{
    const std::string chars = text.ToStdString(wxConvUTF8);
    const char* begin = chars.data();
    const char* const last = chars.data() + chars.size();
    while (begin != last && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    const bool negative = begin != last && *begin == '-';
    // from_chars takes neither leading blanks nor a plus sign, so both are stepped over by hand
    // and the minus is applied at the end.
    if (begin != last && (*begin == '+' || *begin == '-'))
        ++begin;
    double value = 0;
    if (decimal) {
        // from_chars also accepts "inf" and "nan", so a result that is not finite is turned down.
        // A number out of range is an error and gives 0 too.
        if (std::from_chars(begin, last, value, std::chars_format::general).ec != std::errc() ||
            !std::isfinite(value))
            return 0;
    } else {
        long long whole = 0;
        if (std::from_chars(begin, last, whole).ec != std::errc())
            return 0;
        value = static_cast<double>(whole);
    }
    return negative ? -value : value;
}

} // namespace

// Reads whole points only: "14.5" gives 14 points, or 280 twips. Text without a positive number
// gives 240, which is 12 points.
int32_t PointsTextToTwips(const wxString& text)
{
    const double value = LeadingNumber(text, false);
    if (value <= 0)
        return 240;
    // Twips are kept in 16 bits by the text records: 1638 points is the most they hold.
    return static_cast<int32_t>(std::min(value, static_cast<double>(kMaxFontPoints)) * 20);
}

// Lists the standard sizes and slips a size that is not among them into its sorted place. Zero or
// less means the size is unknown, and nothing is made current.
ChoiceList FontSizeList(int32_t twips)
{
    static constexpr int kSizes[] = {12, 16, 20, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48,
                                     50, 52, 54, 56, 58, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100};
    ChoiceList list;
    bool standard = false;
    for (int points : kSizes) {
        // Fires once at most. With 290 twips, 240 goes in first; at 16 points 290 is below 320 and
        // above 240, so it is inserted; at 20 points the last entry is 320 and the test fails. The
        // empty-list case lets a size below 12 points come first.
        if (twips > 0 && !standard && twips < points * 20 && (list.entries.empty() || twips > list.entries.back().value))
            list.entries.push_back({FormatTwipsAsPoints(twips), twips});
        if (points * 20 == twips)
            standard = true;
        list.entries.push_back({wxString::Format("%d", points), points * 20});
    }
    // The loop inserts only ahead of a larger standard size, so anything above 100 points has to
    // be added here.
    if (twips > 2000)
        list.entries.push_back({FormatTwipsAsPoints(twips), twips});
    if (twips > 0)
        list.current = list.IndexOfData(twips);
    return list;
}

// Unlike PointsTextToTwips this keeps fractions of a point: "14.5" gives 290 twips. Anything under
// one twip, including text without a number, becomes 240.
void SetCharFormatSizeFromText(const wxString& text, CHARFORMAT2W& format)
{
    const double points = LeadingNumber(text, true);
    const double twips = std::min(points, static_cast<double>(kMaxFontPoints)) * 20;
    format.yHeight = twips < 1 ? 240 : static_cast<int32_t>(twips);
    format.dwMask |= CFM_SIZE;
}

namespace {
void SetEffect(bool on, uint32_t bit, CHARFORMAT2W& format)
{
    if (on)
        format.dwEffects |= bit;
    else
        format.dwEffects &= ~bit;
    // The mask bit is set when switching off as well, since a cleared effect without its mask bit
    // means "not specified" and not "off". One constant serves both fields because the effect and
    // mask values of bold, italic and underline are equal.
    format.dwMask |= bit;
}
} // namespace

void SetCharFormatBold(bool on, CHARFORMAT2W& format)
{
    SetEffect(on, CFE_BOLD, format);
}

void SetCharFormatItalic(bool on, CHARFORMAT2W& format)
{
    SetEffect(on, CFE_ITALIC, format);
}

void SetCharFormatUnderline(bool on, CHARFORMAT2W& format)
{
    SetEffect(on, CFE_UNDERLINE, format);
    format.bUnderlineType = on ? CFU_UNDERLINE : CFU_UNDERLINENONE;
}

// Without CFM_SIZE in the mask yHeight carries no meaning, so 0 is passed and the list shows no
// current size.
ChoiceList FontSizeListFromCharFormat(const CHARFORMAT2W& format)
{
    return FontSizeList((format.dwMask & CFM_SIZE) ? format.yHeight : 0);
}

// Returns a reference into the cue, so assigning to it edits the record. Text and image cues over
// a video background use the background's value; the others use the foreground of the current
// page.
int32_t& GetInTransitionRecord(CMediaItem& item)
{
    if ((item.IsTextItem() || item.GetCueType() == CueTypeImage) && item.IsBackgroundVideo())
        return item.GetCurrentBackgroundData().Grain;
    return item.GetVerseForeground(item.CurrentPage).Grain;
}

bool ToggleTextEffect(int commandId, CMainItem* item)
{
    CMediaItem* cue = AsMedia(item);
    if (!cue)
        return true;
    int32_t& bits = cue->TextData.Effect.TextEffectType;
    switch (commandId) {
    // The first two effects each own a pair of bits. If either bit of the pair is set, both are
    // cleared; otherwise the lower one is set. So 0x20 goes to 0 and 0 goes to 0x02, where a plain
    // XOR with 0x02 would turn 0x20 into 0x22.
    case 33133: bits = (bits & 0x22) ? (bits & ~0x22) : (bits | 0x02); break;
    case 33134: bits = (bits & 0x11) ? (bits & ~0x11) : (bits | 0x01); break;
    case 33135: bits ^= 0x04; break;
    case 33136: bits ^= 0x08; break;
    default: break;
    }
    return true;
}

// Equal frames count as out of order. Returns true when it has shown the message and moved a
// frame, so the caller knows to refresh the fields. With a Duration of 800 and both frames at 500,
// adjustIn moves PlayFrom to 490; a Duration above 1000 uses a step of 1000.
bool CheckInOutFrames(CMediaData& data, bool adjustIn)
{
    if (data.PlayFrom < data.PlayTo)
        return false;
    ShowMessageBoxId(kInOutOrderMessage, MB_OK | MB_ICONWARNING);
    const int32_t step = data.Duration <= 1000 ? 10 : 1000;
    if (adjustIn)
        data.PlayFrom = data.PlayTo - step;
    else
        data.PlayTo = data.PlayFrom + step;
    return true;
}

// An advance that waits for the end of a background or soundtrack needs media that ends, so the
// medium is set to play once in place of looping.
void SetPagePlayOnceForAdvance(CMediaItem& item, int32_t advanceType, int pageIndex)
{
    if (!PageIndexValid(item, pageIndex))
        return;
    if (advanceType == AdvanceEndOfBG)
        item.Slides[pageIndex].Background.PlayTimes = 1;
    else if (advanceType == AdvanceEndOfST)
        item.Slides[pageIndex].Soundtrack.PlayTimes = 1;
}

// Spreads a newly chosen advance type according to what is being edited: the whole cue, a stanza
// or one page.
void SetAdvanceTypeForPages(CMediaItem& item, int32_t advanceType)
{
    const int count = item.Slides.GetSize();
    if (item.CurrentPage == -1) {
        for (int i = 0; i < count; ++i) {
            item.Slides[i].Advance = advanceType;
            // The cue's own time goes along with the type here, so the pages match the cue in
            // both.
            item.Slides[i].AdvanceTime = item.AdvanceTime;
            SetPagePlayOnceForAdvance(item, advanceType, i);
        }
        return;
    }
    if (PageIndexValid(item, item.CurrentPage) && item.Slides[item.CurrentPage].IsBlankSub1()) {
        // A blank page with Sub 1 stands for its stanza, so the type goes to the pages after it up
        // to the next unit. If the following pages have Sub 2, 3 and 1, the first two are changed
        // and the third ends the loop. Their AdvanceTime is left alone.
        for (int i = item.CurrentPage + 1; i < count; ++i) {
            const CVerse& page = item.Slides[i];
            if (page.IsTitleOrBlank() || page.Sub == 0 || page.Sub == 1)
                break;
            item.Slides[i].Advance = advanceType;
            SetPagePlayOnceForAdvance(item, advanceType, i);
        }
        return;
    }
    // For a single page just the play count is adjusted; the type itself is not written here.
    if (advanceType == AdvanceEndOfBG)
        item.GetCurrentBackgroundData().PlayTimes = 1;
    else if (advanceType == AdvanceEndOfST)
        item.GetCurrentSoundtrackData().PlayTimes = 1;
}

// Does its work only while no valid page is current, since the transition then belongs to the
// whole cue. Blank pages keep their own.
void ApplyCueTextTransitionToPages(CMediaItem& item)
{
    if (GetCurrentPageScope(&item) != -1)
        return;
    for (int i = 0; i < item.Slides.GetSize(); ++i) {
        if (item.Slides[i].IsBlankSub1())
            continue;
        item.Slides[i].FGTransition = item.FGTransition;
        item.Slides[i].FGTransitionSpeed = item.FGTransitionSpeed;
    }
}

bool IsCustomPictureMode(int32_t placement, int cueType)
{
    switch (cueType) {
    case CueTypeImage: return placement == 7;
    case CueTypeVideo: return placement == 4;
    case CueTypeAnimation: return placement == 2;
    case CueTypePowerPoint:
    case CueTypeWeb:
    case CueTypePDF: return placement == 1;
    default: return false;
    }
}

CMediaData& GetCurrentFGMediaData(CMediaItem& cue)
{
    return cue.GetVerseForeground(cue.CurrentPage);
}

int32_t MarginPageHeightForKind(int pageKind)
{
    return PageHeightForKind(pageKind);
}

// ---------------------------------------------------------------- transitions

namespace {

std::vector<MotionTransition> (*g_motionSource)() = nullptr;

std::vector<MotionTransition> MotionTransitions()
{
    return g_motionSource ? g_motionSource() : std::vector<MotionTransition>();
}

// Text cues have a list on the background page only, while image and video cues have one on the
// foreground page too. Both transition lists ask this first, so they are empty for the same pages.
bool TransitionListApplies(CMediaItem& cue, int pageKind)
{
    const int type = cue.GetCueType();
    if (type != CueTypeImage && !cue.IsTextItem() && !cue.IsVideo())
        return false;
    return pageKind == PageKindBackground || (pageKind == PageKindForeground && !cue.IsTextItem());
}

bool OverVideoBackground(CMediaItem& cue)
{
    return (cue.IsTextItem() || cue.GetCueType() == CueTypeImage) && cue.IsBackgroundVideo();
}

bool IsMotion(CMediaItem& cue)
{
    return OverVideoBackground(cue) || cue.IsVideo();
}

} // namespace

void SetMotionTransitionSource(std::vector<MotionTransition> (*source)())
{
    g_motionSource = source;
}

// Entry data are indexes into the table in use, so the current transition can be taken as a
// position once its range is checked. A stored number beyond the list leaves nothing selected.
ChoiceList TransitionList(CMediaItem& cue, int pageKind)
{
    ChoiceList list;
    if (!TransitionListApplies(cue, pageKind))
        return list;
    int32_t current = GetCurrentFGMediaData(cue).TransNumber1;
    // Tested ahead of motion: over a Flash background just the first picture transition is
    // offered.
    if (cue.IsBackgroundFlash()) {
        const CEffectArray& table = GetPictureTransitionTable();
        if (!table.empty())
            list.entries.push_back({table[0].Name, 0});
    } else if (IsMotion(cue)) {
        const std::vector<MotionTransition> motion = MotionTransitions();
        for (size_t i = 0; i < motion.size(); ++i)
            list.entries.push_back({motion[i].name, static_cast<int32_t>(i)});
        // Over a video background the transition belongs to the background, so its number replaces
        // the one read from the foreground.
        if (OverVideoBackground(cue))
            current = cue.GetCurrentBackgroundData().TransNumber1;
    } else {
        const CEffectArray& table = GetPictureTransitionTable();
        for (size_t i = 0; i < table.size(); ++i)
            list.entries.push_back({table[i].Name, static_cast<int32_t>(i)});
    }
    if (current >= 0 && current < static_cast<int32_t>(list.entries.size()))
        list.current = current;
    return list;
}

// Fills the variants of the chosen transition and corrects the stored numbers on the way. The
// motion branch goes by the transition argument and may change it; the picture branch goes by
// TransNumber1 of the foreground. speedMaximum stays 0 when there is no list.
ChoiceList SubTransitionList(CMediaItem& cue, int32_t& transition, int pageKind, int& speedMaximum)
{
    ChoiceList list;
    speedMaximum = 0;
    if (!TransitionListApplies(cue, pageKind))
        return list;
    CMediaData& fg = GetCurrentFGMediaData(cue);
    int index = -1;
    if (IsMotion(cue)) {
        const std::vector<MotionTransition> motion = MotionTransitions();
        // A number outside the table falls back to the second motion transition, or to -1 when
        // there are fewer than two, which ends the call with an empty list.
        if (transition < 0 || transition >= static_cast<int32_t>(motion.size()))
            transition = motion.size() > 1 ? 1 : -1;
        if (transition < 0)
            return list;
        const MotionTransition& chosen = motion[static_cast<size_t>(transition)];
        for (size_t i = 0; i < chosen.subTransitions.size(); ++i)
            list.entries.push_back({chosen.subTransitions[i], static_cast<int32_t>(i)});
        speedMaximum = transition != 0 ? 1000 : 0;
        // The previous transition may have had more variants: SubTrans 5 with three entries
        // becomes 2. With no entries it becomes -1, so the checks on index below are needed.
        fg.SubTrans = std::min<int32_t>(fg.SubTrans, static_cast<int32_t>(list.entries.size()) - 1);
        index = fg.SubTrans;
        CMediaData* names = OverVideoBackground(cue) ? &cue.GetCurrentBackgroundData()
                                                     : (cue.IsVideo() ? &fg : nullptr);
        // The names are stored beside the numbers, in the background's record over a video
        // background and in the foreground's for a video cue.
        if (names) {
            names->TransitionName = chosen.name;
            names->SubTransitionName = index >= 0 && index < static_cast<int>(list.entries.size())
                                           ? list.entries[static_cast<size_t>(index)].text
                                           : wxString();
        }
    } else if (cue.GetCueType() == CueTypeImage || (cue.IsTextItem() && !cue.IsBackgroundFlash())) {
        const CEffectArray& table = GetPictureTransitionTable();
        if (table.empty())
            return list;
        // A negative number is read as 0 without being changed in the cue, but one past the table
        // is reset there as well.
        int32_t number = fg.TransNumber1 < 0 ? 0 : fg.TransNumber1;
        if (number >= static_cast<int32_t>(table.size()))
            number = fg.TransNumber1 = 0;
        const CLTrans2& group = table[static_cast<size_t>(number)];
        for (size_t i = 0; i < group.Variants.size(); ++i)
            list.entries.push_back({group.Variants[i].Name, static_cast<int32_t>(i)});
        fg.SubTrans = std::min<int32_t>(fg.SubTrans, static_cast<int32_t>(list.entries.size()) - 1);
        index = fg.SubTrans;
        if (index >= 0) {
            fg.StepDelay = group.Variants[static_cast<size_t>(index)].StepDelay;
            speedMaximum = group.Variants[static_cast<size_t>(index)].Grain;
        } else if (!group.Variants.empty()) {
            // With no variant chosen the first one still supplies the speed limit, so the speed
            // field has a range.
            speedMaximum = group.Variants[0].Grain;
        }
    } else {
        return list;
    }
    if (!list.entries.empty() && index >= 0 && index < static_cast<int>(list.entries.size()))
        list.current = index;
    return list;
}

// ---------------------------------------------------------------- text area

bool ReloadForegroundText(CMediaItem& cue)
{
    if (!cue.IsTextItem())
        return false;
    auto& text = static_cast<CTextItem&>(cue);
    const int before = text.GetPageCount();
    const int type = text.GetCueType();
    if (text.IsDBItem() || ((type == CueTypeText || type == CueTypeKey) &&
                            text.Foreground.SourceType == kSourceEmbeddedText))
        text.Repaginate(0, 1);
    else
        text.SetContent(text.Foreground.Path, 0);
    return text.GetPageCount() != before;
}

// Works in output pixels and widens an area that is too small by moving its bottom or right side;
// top and left stay put. UnsetLength passes through the conversions unchanged, and a side paired
// with an unset one is not adjusted. The result is always true.
bool EnsureMinimumTextArea(CMediaItem& cue, int lineHeight)
{
    const auto toPixels = [](int32_t twips) { return twips == UnsetLength ? UnsetLength : TwipsToOutputPixels(twips); };
    const auto toTwips = [](int32_t pixels) { return pixels == UnsetLength ? UnsetLength : OutputPixelsToTwips(pixels); };
    TextFormat& format = cue.TextData;
    const int width = toPixels(12000);
    const int height = toPixels(MarginPageHeightForKind(PageKindForeground) > 0
                                    ? MarginPageHeightForKind(PageKindForeground) : GetOutputPageHeight());
    const int left = toPixels(format.LeftIndent);
    const int top = toPixels(format.TopIndent);
    // Indents are measured inward from the page edges, so right and bottom are turned into
    // positions here and back into indents below.
    int right = format.RightIndent == UnsetLength ? UnsetLength : width - toPixels(format.RightIndent);
    int bottom = format.BottomIndent == UnsetLength ? UnsetLength : height - toPixels(format.BottomIndent);
    const double minimum = 1.67 * lineHeight;
    // With a lineHeight of 40 the minimum is 66.8. A top of 300 and a bottom of 320 then move the
    // bottom to 367, the added 1 making up for the cut to a whole number.
    if (top != UnsetLength && bottom != UnsetLength && bottom - top < minimum)
        bottom = static_cast<int>(top + minimum + 1);
    if (left != UnsetLength && right != UnsetLength && right - left < 100)
        right = left + 100;
    const int32_t newRight = right == UnsetLength ? UnsetLength : toTwips(width - right);
    const int32_t newBottom = bottom == UnsetLength ? UnsetLength : toTwips(height - bottom);
    // Sides left as they were keep their exact twips (the pixel round trip would move them).
    CMediaItem::SetTextFormatMargins(format, format.LeftIndent, format.TopIndent,
                                     newRight == toTwips(toPixels(format.RightIndent)) ? format.RightIndent : newRight,
                                     newBottom == toTwips(toPixels(format.BottomIndent)) ? format.BottomIndent
                                                                                        : newBottom);
    return true;
}

// The test for a point is needed because AfterLast returns the whole string when the character is
// missing, so a file named just "txt" would pass. The extension is compared without regard to
// case.
bool IsPlainTextFileCue(const CMediaItem& cue)
{
    return cue.IsTextItem() && !cue.IsDBItem() && cue.Foreground.SourceType == kSourceFile &&
           cue.Foreground.Path.Contains('.') && cue.Foreground.Path.AfterLast('.').Lower() == "txt";
}

bool RepaginateTextCue(CMediaItem& cue, int paginateFlags)
{
    if (!cue.IsTextItem())
        return false;
    auto& text = static_cast<CTextItem&>(cue);
    // Done before the layout so that the pages are split for the corrected area.
    EnsureMinimumTextArea(cue, cue.TextData.cf.yHeight / 20);
    // A plain text file is read again; the pages of any other text are laid out anew.
    if (IsPlainTextFileCue(cue)) {
        text.SetContent(cue.Foreground.Path, 0);
        return true;
    }
    const int page = cue.CurrentPage;
    // Only a Bible cue brings its own split mode, and the cast relies on such a cue being a
    // CDBItem; other text cues may be split.
    const int mode = cue.GetCueType() == CueTypeBible ? static_cast<CDBItem&>(cue).SplitMode : SplitAllow;
    text.Repaginate(paginateFlags, mode);
    // The new layout may have fewer pages: page index 6 of a cue that now has four becomes 3. A
    // CurrentPage of -1 stays -1.
    cue.CurrentPage = std::min(page, cue.GetPageCount() - 1);
    return true;
}
