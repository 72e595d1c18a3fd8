/*
 * Works out what the cue box displays and which edits its play-order tree and time-trigger grid
 * allow, without touching a window. The play-order part turns a cue's slides into a flat list of
 * nodes linked by parent index, supplies their tips, and checks and carries out moves and removals
 * on runs of pages. A run is a stanza's first page with the continuation pages after it, and the
 * drag, drop, move and remove functions share one helper to find its end. The rest covers page
 * buttons, trigger times, dropped files, web addresses, captions and icons. Page numbers count
 * from 0, and a negative current page means that the cue itself is selected.
 */
#include "cueeditor/box/CueBoxViewRules.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "model/DBItem.h"
#include "model/BibleItem.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "model/TimeTriggerSet.h"

#include <wx/filename.h>
#include <wx/uri.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr unsigned kCueHeader = 51835;        // "Cue"
constexpr unsigned kMultipleSoundtrack = 681; // "(multiple)"
constexpr unsigned kNone = 41802;             // "(none)"
constexpr unsigned kCueEditorCaption = 41784; // " Cue Editor: %s %s"
constexpr unsigned kMultipleCueEditor = 907, kCountdownClock = 241, kKeyedMessenger = 50239;
constexpr unsigned kSourceCues = 6960, kSourceSongs = 41793, kSourceBibles = 41790, kSourceText = 41797;

// Gives null for a cue that is not a media item, so callers test the result before using it.
const CVerseArray* SlidesOf(const CMainItem& cue)
{
    auto* media = dynamic_cast<const CMediaItem*>(&cue);
    return media ? &media->Slides : nullptr;
}

// Checks the range itself, so the page buttons can ask about the page before or after the current
// one without testing the ends first.
bool IsBlankSub1At(const CMainItem& cue, int page)
{
    const CVerseArray* slides = SlidesOf(cue);
    return cue.IsMediaItem() && slides && page >= 0 && page < slides->GetSize() && (*slides)[page].IsBlankSub1();
}

// Song, Bible and database cues group their pages into stanzas.
bool GroupsStanzas(const CMainItem& cue)
{
    return cue.IsDBItem() || cue.GetCueType() == CueTypeLyric || cue.GetCueType() == CueTypeBible;
}

bool StartsStanzaAt(const CVerseArray& slides, int page)
{
    return page >= 0 && page < slides.GetSize() && slides[page].StartsStanza();
}

bool IsTitleOrPlainBlank(const CVerse& page)
{
    return page.SlideType == SlideTitle || page.IsPlainBlank();
}

} // namespace

// ---------------------------------------------------------------- page buttons

int PreviewPageTarget(const CMainItem& cue, PreviewPageButton button)
{
    // The targets pass over a blank page with Sub 1 and land on the page behind it; -1 means there
    // is nowhere to go.
    const int count = cue.GetPageCount();
    int c = cue.CurrentPage;
    switch (button) {
    case PreviewPageButton::First:
        if (count <= 0)
            return -1;
        // A blank first page is skipped only if another page follows it.
        return IsBlankSub1At(cue, 0) && count > 1 ? 1 : 0;
    case PreviewPageButton::Previous:
        if (c <= 0)
            return -1;
        // From page 3 with such a blank at 2, c drops to 2 and the target is 1. From page 1 with
        // the blank at 0, c becomes 0 and there is no target.
        if (IsBlankSub1At(cue, c - 1))
            --c;
        return c > 0 ? c - 1 : -1;
    case PreviewPageButton::Next:
        // With no current page, the step forward counts from page 0.
        c = std::max(c, 0);
        if (c >= count - 1)
            return -1;
        // From page 1 with a blank at 2, the target is 3, or -1 if page 2 was the last.
        if (IsBlankSub1At(cue, c + 1))
            ++c;
        return c + 1 < count ? c + 1 : -1;
    case PreviewPageButton::Last: return count > 0 ? count - 1 : -1;
    }
    return -1;
}

bool PreviewPageButtonEnabled(const CMainItem& cue, PreviewPageButton button)
{
    const int count = cue.GetPageCount();
    const int c = cue.CurrentPage;
    switch (button) {
    case PreviewPageButton::First: return c > 0;
    // From page 1 a blank page 0 leaves nothing to go back to, which matches the -1 of
    // PreviewPageTarget.
    case PreviewPageButton::Previous: return c > 0 && !(c == 1 && IsBlankSub1At(cue, 0));
    case PreviewPageButton::Next: return std::max(c, 0) < count - 1;
    case PreviewPageButton::Last: return count > 1 && std::max(c, 0) < count - 1;
    }
    return false;
}

// Restricts only text items on page kind 1: they need a current page, and in cues grouped into
// stanzas it must not be a blank with Sub 1.
bool IsPreviewPageUsable(const CMainItem& cue, int pageKind)
{
    if (pageKind != 1 || !cue.IsTextItem())
        return true;
    if (cue.CurrentPage < 0)
        return false;
    const CVerseArray* slides = SlidesOf(cue);
    return !(GroupsStanzas(cue) && slides && cue.CurrentPage < slides->GetSize() &&
             (*slides)[cue.CurrentPage].IsBlankSub1());
}

// ---------------------------------------------------------------- title from text

wxString FirstTextLine(const wxString& plainText)
{
    wxString line;
    // The loop runs one step past the end and treats that step as a line break, so a last line
    // without a terminator is still tested.
    for (size_t i = 0; i <= plainText.length(); ++i) {
        const wxUniChar ch = i < plainText.length() ? plainText[i] : wxUniChar('\n');
        // Vertical tab and form feed end a line too. A "\r\n" pair yields an empty line between
        // its two characters, which is skipped like lines of spaces: "  \r\n Hello " gives
        // "Hello".
        if (ch == '\n' || ch == '\r' || ch == wxUniChar(0x0B) || ch == wxUniChar(0x0C)) {
            line.Trim(true).Trim(false);
            if (!line.empty())
                return line;
            line.clear();
        } else {
            line += ch;
        }
    }
    return wxString();
}

// ---------------------------------------------------------------- play-order tree

wxString PlayOrderMediaLabel(const CMediaData& media, bool soundtrackForm)
{
    // A file is shown by its bare name in both forms; the parentheses added at the end mark
    // sources that are not files.
    if (media.SourceType == kSourceFile)
        return GetFileNameFromPath(media.Path);
    // These two texts already carry their own parentheses, so they are returned unwrapped.
    if (soundtrackForm)
        return LoadResString(media.SourceType == kSourceMixed ? kMultipleSoundtrack : kNone);
    wxString name;
    switch (media.SourceType) {
    case kSourceMixed: name = LoadResString(51958); break;     // "Multiple"
    case kSourceNone: name = LoadResString(60174); break;      // "current"
    case kSourceCapture: name = LoadResString(60172); break;   // "video feed"
    case kSourceDvd: name = media.Path; break;
    case kSourceWeb: name = LoadResString(60176); break;       // "url"
    case kSourceBookBack: name = LoadResString(60177); break;  // "bookback"
    case kSourceColor: name = LoadResString(60173); break;     // "color"
    case kSourceInheritCue: name = LoadResString(51776); break; // "cue"
    case kSourceInheritStanza: name = LoadResString(777); break; // "stanza"
    case 10: name = LoadResString(60175); break;                // "previous"
    default: break;
    }
    return "(" + name + ")";
}

// Node 0 is the header for the cue itself, and each page node names its parent by index in the
// returned vector. For stanzas starting at slides 0 and 2, with slide 1 a continuation, the nodes
// after the header have data 0, 1, 2 and parents 0, 1, 0. Nodes are only appended, since an
// insertion would shift the parent indexes.
std::vector<PlayOrderNode> BuildPlayOrderNodes(CMainItem* cue, int pageKind, bool multiple)
{
    std::vector<PlayOrderNode> nodes;
    if (!cue)
        return nodes;
    auto* media = dynamic_cast<CMediaItem*>(cue);
    wxString label;
    // The header label takes the cue's own setting for the page being edited; a text item gets
    // none on page kind 1, as its foreground is its text.
    if (pageKind == 1 && media && !cue->IsTextItem())
        label = PlayOrderMediaLabel(media->Foreground, false);
    else if (pageKind == 3 && media && cue->HasCueData())
        label = PlayOrderMediaLabel(media->GetCurrentBackgroundData(), false);
    else if (pageKind == 4 && media)
        label = PlayOrderMediaLabel(media->GetCurrentSoundtrackData(), true);
    else if (pageKind == 5)
        label = cue->LoopCommand.ControlType == ControlNone ? LoadResString(kNone)
                                                            : "(" + GetControlTypeName(cue->LoopCommand) + ")";
    PlayOrderNode header;
    header.label = LoadResString(kCueHeader) + (label.empty() ? wxString() : ": " + label);
    header.bold = true;
    header.selected = cue->CurrentPage < 0;
    header.expanded = true;
    nodes.push_back(header);

    // The header stands alone when the cue has no sub-items, when several cues are edited, and for
    // page kind 5, whose command belongs to the whole cue.
    if (!media || !cue->HasSubItems() || pageKind == 5 || multiple)
        return nodes;
    const CVerseArray& slides = media->Slides;
    const int current = std::max(cue->CurrentPage, 0);
    const bool grouped = GroupsStanzas(*cue);
    // Index of the latest stanza node, -1 until one is met. It is an index rather than a pointer
    // because push_back can move the nodes.
    int stanza = -1;
    for (int i = 0; i < slides.GetSize(); ++i) {
        const CVerse& page = slides[i];
        wxString suffix;
        if (pageKind == 3) {
            suffix = PlayOrderMediaLabel(page.Background, false);
            if (cue->GetCueType() == CueTypeBible)
                suffix.Replace("(stanza)", "(verse)");
        } else if (pageKind == 4) {
            suffix = PlayOrderMediaLabel(page.Soundtrack, true);
        }
        if (!suffix.empty())
            suffix = ": " + suffix;
        if (!grouped) {
            PlayOrderNode node;
            node.label = media->GetPageLabel(i, true) + suffix;
            node.data = i;
            node.parent = 0;
            node.selected = i == current && cue->CurrentPage >= 0;
            nodes.push_back(node);
            continue;
        }
        // A blank with Sub 1 borrows the label of the page after it, unless it is the last page.
        const wxString pageLabel = page.IsBlankSub1() && i + 1 < slides.GetSize() ? media->GetPageLabel(i + 1, false)
                                                                                  : media->GetPageLabel(i, true);
        if (page.StartsStanza()) {
            PlayOrderNode node;
            node.label = pageLabel + suffix;
            node.data = i;
            node.parent = 0;
            node.selected = cue->CurrentPage >= 0 && i == current;
            stanza = static_cast<int>(nodes.size());
            nodes.push_back(node);
            // A title or blank page with Sub above 1 appears twice: as the stanza node and as that
            // node's first child, both with the same data. The selection moves to the child, so
            // that only one node is selected.
            if (page.IsTitleOrBlank() && page.Sub > 1) {
                PlayOrderNode own = node;
                own.parent = stanza;
                own.selected = node.selected;
                nodes[static_cast<size_t>(stanza)].selected = false;
                nodes.push_back(own);
            }
            // The local node keeps its selected flag even when the stored copy has passed it to
            // the child, so the stanza still opens to reveal the selection.
            if (node.selected)
                nodes[static_cast<size_t>(stanza)].expanded = true;
        } else if (stanza >= 0) {
            PlayOrderNode node;
            node.label = pageLabel + suffix;
            node.data = i;
            node.parent = stanza;
            node.selected = cue->CurrentPage >= 0 && i == current;
            if (node.selected)
                nodes[static_cast<size_t>(stanza)].expanded = true;
            nodes.push_back(node);
        }
    }
    return nodes;
}

// Decides what may be picked up: a stanza's first page in a song, a boundary page in a Bible cue,
// and in other text cues any page once there are two.
bool CanDragPlayOrderPage(const CMainItem& cue, int page)
{
    const CVerseArray* slides = SlidesOf(cue);
    if (!cue.IsTextItem() || !slides || page < 0 || page >= slides->GetSize())
        return false;
    if (cue.GetCueType() == CueTypeLyric)
        return (*slides)[page].StartsStanza();
    if (cue.GetCueType() == CueTypeBible)
        return static_cast<const CBibleItem&>(cue).IsBoundaryPage(page);
    return slides->GetSize() >= 2;
}

namespace {

// The end of the dragged run: the page after its last continuation page.
int DraggedRunEnd(const CVerseArray& slides, int dragged)
{
    // The end is exclusive: with stanzas starting at 0 and 3, dragging 0 gives 3. The last
    // stanza's end is the slide count.
    int end = dragged + 1;
    while (end < slides.GetSize() && !slides[end].StartsStanza())
        ++end;
    return end;
}

// In a Bible cue only title pages and plain blanks may be moved, so the verses keep their order.
bool BibleRefuses(const CMainItem& cue, const CVerseArray& slides, int dragged)
{
    return cue.GetCueType() == CueTypeBible && !IsTitleOrPlainBlank(slides[dragged]);
}

} // namespace

bool CanDropPlayOrderPage(const CMainItem& cue, int dragged, int target)
{
    const CVerseArray* slides = SlidesOf(cue);
    if (!slides || dragged < 0 || dragged >= slides->GetSize() || target < 0 || target >= slides->GetSize())
        return false;
    if (BibleRefuses(cue, *slides, dragged))
        return false;
    // Dropping only on a stanza start keeps the target's stanza from being split.
    if (!StartsStanzaAt(*slides, target))
        return false;
    // Within the dragged stanza, or directly after it.
    return target < dragged || target > DraggedRunEnd(*slides, dragged);
}

bool CanDropPlayOrderAtEnd(const CMainItem& cue, int dragged)
{
    const CVerseArray* slides = SlidesOf(cue);
    if (!slides || dragged < 0 || dragged >= slides->GetSize() || BibleRefuses(cue, *slides, dragged))
        return false;
    // A run that already reaches the last page has nowhere further to go.
    return DraggedRunEnd(*slides, dragged) < slides->GetSize();
}

namespace {

// A database cue's header, footer or title tags as plain text, the tags filled for the
// cue's current page; laid out in a text control of its own, so the shared one keeps
// what it is editing.
wxString DatabasePartText(const CDBItem& cue, int part)
{
    const CTextTagArray* tags = cue.GetPart(part);
    if (!tags)
        return wxString();
    CTextControl control;
    // Without stored RTF the tags lay themselves out; otherwise the RTF is loaded and its fields
    // are filled below.
    if (tags->RTFText.empty()) {
        tags->InsertIntoTextControl(control, cue, part);
    } else {
        control.SetRtf(tags->RTFText, tags->BreakOnLastPos == 0);
        // Field ids start at 1 and 0 ends the walk, while tags count from 0, hence id - 1.
        for (int id = control.GetNextField(0); id != 0; id = control.GetNextField(id))
            control.SetFieldText(id, cue.GetTagText(id - 1, part));
    }
    wxString text = control.GetText(FileTypeWideText, false);
    // The pair must be replaced first, or each "\r\n" would turn into two line breaks.
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    return text.Trim(true).Trim(false);
}

} // namespace

wxString PlayOrderPageTip(const CMainItem& cue, int page)
{
    const CVerseArray* slides = SlidesOf(cue);
    if (!slides || page < 0 || page >= slides->GetSize())
        return wxString();
    const CVerse& slide = (*slides)[page];
    // Outside text cues a blank slide is described by its label, as it has no text of its own to
    // show.
    if (cue.GetCueType() != CueTypeText && slide.SlideType == SlideBlank)
        return slide.GetLabel(true);
    const auto* database = dynamic_cast<const CDBItem*>(&cue);
    if (!database)
        return slide.GetPageText();
    // The tags name the current page (a verse reference, a stanza's label): the page
    // asked for is current while they are read, and the cue's own page comes back.
    auto& shown = const_cast<CDBItem&>(*database);
    // The cue is changed for a moment although it arrives as const. Any return added before the
    // page is put back must restore it too.
    const int current = shown.CurrentPage;
    shown.CurrentPage = page;
    wxString tip;
    // A title page shows the title part alone; other pages show their text between the header and
    // footer, where those appear on the page.
    if (database->IsTitlePage(page)) {
        tip = DatabasePartText(*database, TextPartTitleScreen);
    } else {
        if (database->IsPartShownOnPage(page, TextPartHeader))
            tip << DatabasePartText(*database, TextPartHeader) << '\n';
        tip << slide.GetPageText();
        if (database->IsPartShownOnPage(page, TextPartFooter))
            tip << '\n' << DatabasePartText(*database, TextPartFooter);
    }
    shown.CurrentPage = current;
    return tip;
}

wxString PlayOrderNodeTip(const CMainItem& cue, int pageKind, int data, const std::vector<int>& children,
                          const wxString& label)
{
    if (pageKind != 1)   // the Foreground page
        return label;
    wxString tip;
    // Negative data stands for the header, whose tip gathers the text of all pages and leaves out
    // those without any.
    if (data < 0) {
        for (int page = 0; page < cue.GetPageCount(); ++page)
            if (const wxString text = PlayOrderPageTip(cue, page); !text.empty())
                tip << text << '\n';
        return tip;
    }
    if (children.empty())
        return PlayOrderPageTip(cue, data);
    // The tip is made from the listed children alone, so the node's own page is included only if
    // it is among them.
    for (size_t i = 0; i < children.size(); ++i)
        tip << (i ? "\n" : "") << PlayOrderPageTip(cue, children[i]);
    return tip;
}

bool TemplateGalleryEnabled(const CMainItem* copy, int pageKind, bool multiple, bool sameType)
{
    if (!copy || (multiple && !sameType))
        return false;
    // Page kind 0 concerns the whole cue. On the others, a cue with sub-items must have its header
    // selected, not a single page.
    return pageKind == 0 || !copy->HasSubItems() || copy->CurrentPage < 0;
}

// Moves the run starting at dragged so that it stands before position, which counts pages as they
// were before the move. Returns the run's new first page, which also becomes current, or -1 if
// nothing moved.
int MovePlayOrderPage(CMainItem& cue, int dragged, int position)
{
    auto* text = dynamic_cast<CTextItem*>(&cue);
    if (!text || dragged < 0 || dragged >= text->Slides.GetSize() || position < 0)
        return -1;
    // Measured before MoveStanza, since the new order would give another end.
    const int end = DraggedRunEnd(text->Slides, dragged);
    const int continuation = end - dragged - 1;
    // Any place from the run's start up to and including its end would leave the order as it is.
    if (position >= dragged && position <= end)
        return -1;
    text->MoveStanza(dragged, position);
    // Moving forward, the run's own pages vanish from in front of the target: pages 2 to 4 moved
    // to position 8 end up at 8 - 2 - 1 = 5. Moving back to position 0 gives 0.
    const int current = dragged < position ? position - continuation - 1 : position;
    text->CurrentPage = current;
    return current;
}

bool RemovePlayOrderPage(CMainItem& cue, int dragged, bool& verseRemoved)
{
    verseRemoved = false;
    auto* text = dynamic_cast<CTextItem*>(&cue);
    if (!text || dragged < 0 || dragged >= text->Slides.GetSize())
        return false;
    // Must be read before RemoveAt, while the slide still exists; it tells the caller that a verse
    // went, not just a title or blank.
    const bool verse = cue.GetCueType() == CueTypeBible && !IsTitleOrPlainBlank(text->Slides[dragged]);
    // Grouped cues lose the page with its continuation pages, other cues the single page.
    const int end = GroupsStanzas(cue) ? DraggedRunEnd(text->Slides, dragged) : dragged + 1;
    text->Slides.RemoveAt(dragged, end - dragged);
    // Keeps the current page within the slides left; when none are left, it becomes -1.
    if (text->CurrentPage >= text->Slides.GetSize())
        text->CurrentPage = text->Slides.GetSize() - 1;
    verseRemoved = verse;
    return true;
}

// ---------------------------------------------------------------- time-trigger grid

bool EditTimeTriggerCell(TimeTriggerSet& set, int row, int column, int32_t value)
{
    auto& points = set.GetPoints();
    if (row < 1 || row > static_cast<int>(points.size()) || (column != 0 && column != 1))
        return false;
    auto entry = std::next(points.begin(), row - 1);
    // The floor of 1000 applies to both columns, so even the first point cannot start earlier.
    value = std::max<int32_t>(value, 1000);
    int32_t shift = 0;
    if (column == 0) {
        if (entry != points.begin()) {
            const int32_t previous = std::prev(entry)->StartTime;
            // A start before the previous point is moved behind it: 500 after a point at 3000
            // first becomes 1000, then 4000.
            if (value < previous)
                value = previous + 1000;
        }
        shift = value - entry->StartTime;
        entry->StartTime = value;
    } else {
        auto next = std::next(entry);
        // The last point has no next one to measure to, so its duration is accepted but changes
        // nothing.
        if (next == points.end())
            return true;
        shift = value - (next->StartTime - entry->StartTime);
    }
    for (auto later = std::next(entry); later != points.end(); ++later)
        later->StartTime += shift;
    return true;
}

std::vector<int32_t> TimeTriggerDurations(const TimeTriggerSet& set)
{
    std::vector<int32_t> durations;
    const auto& points = set.GetPoints();
    for (auto it = points.begin(); it != points.end(); ++it) {
        auto next = std::next(it);
        // The last point's duration is open and is given as -1: starts 1000 and 5000 yield 4000
        // and -1.
        durations.push_back(next == points.end() ? -1 : next->StartTime - it->StartTime);
    }
    return durations;
}

// ---------------------------------------------------------------- file drops

bool AcceptsDroppedFile(int pageKind, int copyCueType, int fileCueType)
{
    switch (pageKind) {
    case 1:
        // A foreground file must match the type of the edited cue, while backgrounds and
        // soundtracks below depend on the file's type alone.
        return fileCueType == copyCueType &&
               (fileCueType == CueTypeText || fileCueType == CueTypeImage || fileCueType == CueTypeVideo ||
                fileCueType == CueTypeAnimation || fileCueType == CueTypePowerPoint || fileCueType == CueTypePDF);
    case 3: return fileCueType == CueTypeImage || fileCueType == CueTypeVideo || fileCueType == CueTypeAnimation;
    case 4: return fileCueType == CueTypeSound;
    default: return false;
    }
}

// ---------------------------------------------------------------- web preview

bool IsBrowsableAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://"))
        return address.find_first_of(" \t\r\n") == wxString::npos && address.length() > lower.find("//") + 2;
    if (lower.StartsWith("file://")) {
        wxString path = wxFileName::URLToFileName(address).GetFullPath();
        return wxFileName::FileExists(path);
    }
    // Anything else must be the full path of an existing file; relative paths are refused.
    return wxFileName(address).IsAbsolute() && wxFileName::FileExists(address);
}

// ---------------------------------------------------------------- caption and icon

wxString CueBoxCaption(const CMainItem* cue, bool multiple, CueBoxSource source, const wxString& product)
{
    // Tested before the cue, so several cues get their caption even when cue is null.
    if (multiple)
        return LoadResString(kMultipleCueEditor);
    const wxString format = LoadResString(kCueEditorCaption);
    if (!cue)
        return wxString::Format(format, wxString(), wxString());
    const int type = cue->GetCueType();
    // Key cues are the only ones to put the product name in the second place; the others put the
    // source there.
    if (type == CueTypeKey) {
        const bool clock = static_cast<const CKeyItem*>(cue)->ClockType != 0;
        return wxString::Format(format, LoadResString(clock ? kCountdownClock : kKeyedMessenger), product);
    }
    wxString name = cue->HasSubItems() ? cue->Title : cue->GetName();
    if (type == CueTypeLyric) {
        name += " (" + static_cast<const CLyricItem*>(cue)->SongID + ")";
    } else if (cue->IsMediaItem() && !cue->IsTextItem()) {
        const CMediaData& foreground = static_cast<const CMediaItem*>(cue)->Foreground;
        if (foreground.SourceType == kSourceFile && !foreground.Path.empty())
            name += " - " + wxFileName(foreground.Path).GetFullName();
    }
    // Zero means no source text. The quick sources count only when the cue has the matching type,
    // so a text cue from QuickSongs gets none.
    unsigned label = 0;
    switch (source) {
    case CueBoxSource::Cues: label = kSourceCues; break;
    case CueBoxSource::QuickSongs: label = type == CueTypeLyric ? kSourceSongs : 0u; break;
    case CueBoxSource::QuickBibles: label = type == CueTypeBible ? kSourceBibles : 0u; break;
    case CueBoxSource::QuickText: label = type == CueTypeText ? kSourceText : 0u; break;
    default: break;
    }
    return wxString::Format(format, name, label ? LoadResString(label) : wxString());
}

int CueTypeIconId(const CMainItem* cue, int openedIconType, bool multiple)
{
    if (!cue || multiple)
        return 128;
    switch (cue->GetCueType()) {
    case CueTypeText: return 314;
    case CueTypeBible: return 149;
    case CueTypeImage: return 34969;
    case CueTypeVideo:
        // Only video cues look at the icon type they were opened with, to tell a DVD or capture
        // source from other video.
        return openedIconType == CueTypeDvdIcon ? 318 : openedIconType == CueTypeCaptureIcon ? 319 : 151;
    case CueTypeSound: return 673;
    case CueTypeLyric: return 146;
    case CueTypeComment: return 153;
    case CueTypeScriptControl: return 156;
    case CueTypeAnimation: return 154;
    case CueTypePowerPoint: return 155;
    case CueTypeWeb: return 235;
    case CueTypeSoundControl: return 323;
    case CueTypeKey: return 701;
    case CueTypePDF: return 279;
    default: return 128;
    }
}
