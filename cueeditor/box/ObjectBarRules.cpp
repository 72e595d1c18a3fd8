/*
 * Works out and carries out the page edits behind three toolbars on a cue held in memory, with no
 * user interface of its own. Most of it rests on one idea: a group is a head page plus the later
 * parts after it, pages with Sub 2 or more. FindGroupHead walks back to the head and GroupEnd
 * walks forward past the parts, so a removal takes a whole stanza or verse. The edits work on
 * Slides and CurrentPage, and the lyric and Bible removals also keep the stanza list or the verse
 * range in step.
 */
#include "cueeditor/box/ObjectBarRules.h"

#include "library/LyricStanzaEditing.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"

#include <algorithm>

// Page 0 is returned without a look at its Sub. With Sub 1, 2, 3 on pages 4, 5, 6, page 6 steps
// back to 4.
int FindGroupHead(const CTextItem& cue, int page)
{
    if (page < 0 || page >= cue.Slides.GetSize())
        return -1;
    while (page > 0) {
        const CVerse& slide = cue.Slides[page];
        if (slide.IsTitleOrBlank() || slide.Sub == 0 || slide.Sub == 1)
            break;
        --page;
    }
    return page;
}

namespace {

bool HasCurrentPage(const CMediaItem& cue)
{
    return cue.CurrentPage >= 0 && cue.CurrentPage < cue.Slides.GetSize();
}

// The group at `head`: the head and the later parts after it.
int GroupEnd(const CMediaItem& cue, int head)
{
    // One past the last part, so end minus head is the count to remove. A title or blank page ends
    // the group whatever its Sub.
    int end = head + 1;
    while (end < cue.Slides.GetSize() && !cue.Slides[end].IsTitleOrBlank() && cue.Slides[end].Sub >= 2)
        ++end;
    return end;
}

// The casts assign just these two base parts; the page's text, number and background stay as they
// are.
void TakeCueSettings(const CMediaItem& cue, CVerse& page)
{
    static_cast<CFGTransition&>(page) = static_cast<const CFGTransition&>(cue);
    static_cast<CMDAdvance&>(page) = static_cast<const CMDAdvance&>(cue);
}

} // namespace

// ---------------------------------------------------------------- text bar

bool CanRemoveTextBarPage(const CMediaItem& cue)
{
    // Must come first: the test below indexes Slides with CurrentPage. It also keeps the last
    // remaining page from being removed.
    if (!HasCurrentPage(cue) || cue.Slides.GetSize() <= 1)
        return false;
    const int type = cue.GetCueType();
    return cue.Foreground.SourceType == kSourceEmbeddedText || type == CueTypeBible || type == CueTypeLyric ||
           cue.Slides[cue.CurrentPage].SlideType == SlideBlank;
}

bool RemoveTextBarPage(CTextItem& cue)
{
    if (!CanRemoveTextBarPage(cue))
        return false;
    const int page = cue.CurrentPage;
    const CVerse& removed = cue.Slides[page];
    // `removed` refers into Slides, so its symbol has to be read before RemoveAt. A title or blank
    // page passes nothing on.
    if (!removed.IsTitleOrBlank() && page > 0) {
        const bool nextContinues = page + 1 < cue.Slides.GetSize() && !cue.Slides[page + 1].StartsStanza();
        cue.Slides[page - 1].NextSymbol = nextContinues ? removed.NextSymbol : 0;
    }
    cue.Slides.RemoveAt(page);
    cue.RefreshPages();
    return true;
}

// ---------------------------------------------------------------- lyric bar

int CurrentGroupStanza(const CLyricItem& cue)
{
    const int head = FindGroupHead(cue, cue.CurrentPage);
    if (head < 0)
        return -1;
    const CVerse& slide = cue.Slides[head];
    // A stanza is identified by slide type and number together; the first match wins.
    for (size_t i = 0; i < cue.Content.size(); ++i)
        if (cue.Content[i].SlideType == slide.SlideType && cue.Content[i].Number == slide.Number)
            return static_cast<int>(i);
    return -1;
}

bool IsLyricBarCommandEnabled(const CLyricItem& cue, int command)
{
    const bool current = HasCurrentPage(cue);
    switch (command) {
    case kLyricRemove: return current && cue.Slides[cue.CurrentPage].StartsStanza();
    case kLyricRename:
    case kLyricDuplicate: return current && cue.Slides[cue.CurrentPage].StartsPageGroup();
    case kLyricDelete: {
        if (!current)
            return false;
        // Counts stanza starts over the whole play order, so Delete stays off while only one is
        // left.
        const int heads = static_cast<int>(std::count_if(cue.Slides.begin(), cue.Slides.end(),
                                                         [](const CVerse& s) { return s.StartsStanza(); }));
        const CVerse& page = cue.Slides[cue.CurrentPage];
        return heads > 1 && ((page.IsTitleOrBlank() && page.Sub == 0) || page.StartsPageGroup());
    }
    // The other commands need no current page.
    default: return true;
    }
}

void AddAllStanzas(CLyricItem& cue)
{
    for (size_t i = 0; i < cue.Content.size(); ++i)
        InsertStanza(cue, static_cast<int>(i), static_cast<int>(i), false, false);
}

bool AddStanzaToPlayOrder(CLyricItem& cue, int index)
{
    if (index < 0 || index >= static_cast<int>(cue.Content.size()))
        return false;
    InsertStanza(cue, index, index, false, false);
    return true;
}

void AddTitleOrBlankPage(CLyricItem& cue, bool title)
{
    // Positions past the stanza list select the special pages: with 4 stanzas (0 to 3), 5 asks for
    // a title and 6 for a blank.
    const int position = static_cast<int>(cue.Content.size()) + (title ? 1 : 2);
    InsertStanza(cue, position, position, true, true);
}

bool DeleteCurrentGroupStanza(CLyricItem& cue)
{
    const int stanza = CurrentGroupStanza(cue);
    if (stanza < 0)
        return false;
    // Cannot be -1 here, as a stanza was found through the same head.
    const int head = FindGroupHead(cue, cue.CurrentPage);
    // A copy, because the erase destroys the entry while its type and number are still needed to
    // find the other occurrences. That search runs from the end, so a removal does not shift pages
    // yet to be checked.
    const CVerse10WithText removed = cue.Content[static_cast<size_t>(stanza)];
    cue.Content.erase(cue.Content.begin() + stanza);
    cue.Slides.RemoveAt(head, GroupEnd(cue, head) - head);
    // Every other occurrence of the stanza goes too.
    for (int i = cue.Slides.GetSize() - 1; i >= 0; --i)
        if (cue.Slides[i].SlideType == removed.SlideType && cue.Slides[i].Number == removed.Number)
            cue.Slides.RemoveAt(i);
    // Gives -1 when no page is left.
    if (cue.CurrentPage >= cue.Slides.GetSize())
        cue.CurrentPage = cue.Slides.GetSize() - 1;
    return true;
}

// ---------------------------------------------------------------- Bible bar

bool PreviousBibleVerse(const CBibleItem& cue, int& chapter, int& verse)
{
    // On false the outputs are left untouched. The cue itself is not changed: a passage from 3:16
    // just yields 3:15.
    if (cue.FirstVerse <= 1)
        return false;
    chapter = cue.FirstChapter;
    verse = cue.FirstVerse - 1;
    return true;
}

bool NextBibleVerse(const CBibleItem& cue, int chapterLastVerse, int& chapter, int& verse)
{
    if (cue.LastVerse >= chapterLastVerse)
        return false;
    chapter = cue.LastChapter;
    verse = cue.LastVerse + 1;
    return true;
}

int TakeCueSettingsForNewPage(CBibleItem& cue, int index)
{
    if (index < 0 || index >= cue.Slides.GetSize())
        return -1;
    // A blank page with Sub 1 keeps its own settings, and the parts behind it take them instead.
    // With the blank at 3 and parts at 4 and 5, pages 4 and 5 are set and 4 is returned.
    if (!cue.Slides[index].IsBlankSub1()) {
        TakeCueSettings(cue, cue.Slides[index]);
        return index;
    }
    int last = index + 1;
    while (last < cue.Slides.GetSize() && cue.Slides[last].Sub >= 2)
        ++last;
    for (int i = index + 1; i < last; ++i)
        TakeCueSettings(cue, cue.Slides[i]);
    return index + 1 < cue.Slides.GetSize() ? index + 1 : index;
}

void AppendBibleTitleOrBlank(CBibleItem& cue, bool title)
{
    int index = 0;
    if (title) {
        CVerse page(SlideTitle);
        page.Number = cue.Slides.GetFreeNumber(SlideTitle);
        page.Background.SourceType = kSourceInheritCue;
        index = cue.Slides.Add(page);
    } else {
        index = cue.Slides.AppendBlankPage();
    }
    // Done on the stored page after adding, so both kinds go through the same step.
    TakeCueSettings(cue, cue.Slides[index]);
    cue.CurrentPage = index;
}

bool RemoveBibleGroup(CBibleItem& cue)
{
    const int page = cue.CurrentPage;
    if (page < 0 || page >= cue.Slides.GetSize() || !cue.Slides[page].StartsStanza())
        return false;
    // The head and whether its group ended the play order must be taken before RemoveAt, which
    // shifts the pages.
    const CVerse head = cue.Slides[page];
    const bool wasLast = GroupEnd(cue, page) >= cue.Slides.GetSize();
    cue.Slides.RemoveAt(page, GroupEnd(cue, page) - page);
    // If the group was last, the page before it becomes current, or -1 when nothing is left.
    // Otherwise the index stays and now means the page that followed.
    if (wasLast || cue.CurrentPage >= cue.Slides.GetSize())
        cue.CurrentPage = std::max(page - 1, cue.Slides.IsEmpty() ? -1 : 0);
    // The pages are already gone here; false says only that the verse range is unaffected.
    if (head.SlideType == SlideTitle || head.IsPlainBlank())
        return false;
    // The passage is what the verse pages left hold: its first and last verses follow them.
    bool first = true;
    for (const CVerse& slide : cue.Slides) {
        if (slide.SlideType != SlideBibleVerse)
            continue;
        if (first) {
            cue.FirstChapter = slide.GetChapter();
            // The offset leads back to the page's starting verse: verse 7 with offset 2 gives 5.
            // LastVerse takes the verse unadjusted.
            cue.FirstVerse = slide.GetVerse() - slide.StartVerseOffset;
            first = false;
        }
        cue.LastChapter = slide.GetChapter();
        cue.LastVerse = slide.GetVerse();
    }
    // With no verse page left, the range keeps its former values.
    return true;
}
