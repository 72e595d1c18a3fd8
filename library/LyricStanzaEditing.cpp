/*
 * Edits a song's lyrics while keeping two lists in step: Content, with the stanza texts, and
 * Slides, the pages shown, where a stanza may occur several times. A new text reaches existing
 * pages through PaginateOccurrences, which puts it on an occurrence's first page, drops the later
 * pages and has the song cut them again. That moves page indexes, so callers add the returned
 * shift to CurrentPage. Sub numbers a page within its run: 0 for a single page, otherwise counting
 * from 1, with a lead-in page taking the 1.
 */
#include "library/LyricStanzaEditing.h"

#include "model/LyricItem.h"
#include "model/Verse.h"

#include <algorithm>
#include <vector>

namespace {

bool IsLeadIn(const CVerseArray& slides, int i)
{
    return slides[i].IsBlankSub1();
}

// A later page of a multi-page run (never a title or blank page).
bool IsContinuation(const CVerseArray& slides, int i)
{
    return !slides[i].IsTitleOrBlank() && slides[i].Sub >= 2;
}

int ContinuationsAfter(const CVerseArray& slides, int i)
{
    int count = 0;
    while (i + 1 + count < slides.GetSize() && IsContinuation(slides, i + 1 + count)) ++count;
    return count;
}

// The stanza a slide shows: a lead-in page shows the one after it.
const CVerse& StanzaSlide(const CVerseArray& slides, int i)
{
    return IsLeadIn(slides, i) && i + 1 < slides.GetSize() ? slides[i + 1] : slides[i];
}

// Slides from i that one occurrence occupies (its lead-in, first page and continuations).
int OccurrenceLength(const CVerseArray& slides, int i)
{
    // For a lead-in with three text pages behind it, first is i + 1, two continuations follow, and
    // the length is 1 + 1 + 2 = 4.
    int first = i;
    if (IsLeadIn(slides, i) && i + 1 < slides.GetSize()) ++first;
    return first - i + 1 + ContinuationsAfter(slides, first);
}

// Every occurrence of the stanza (type, number) but the one whose first page is `keep`
// (-1: none) takes the text and is cut into pages again; an occurrence that keeps its
// page count keeps each page's media. `keep` follows its page as pages before it come
// and go. The pages added (or removed, negative) before `anchor`, which follows too.
int PaginateOccurrences(CLyricItem& song, uint8_t type, int32_t number, const wxString& text, int& keep, int anchor)
{
    CVerseArray& slides = song.Slides;
    int shift = 0;
    // The loop head has no step: each branch moves i itself, past the whole run where one was
    // handled.
    for (int i = 0; i < slides.GetSize();) {
        const bool eligible = !slides[i].IsTitleOrBlank() || IsLeadIn(slides, i);
        const CVerse& shown = StanzaSlide(slides, i);
        if (!eligible || shown.SlideType != type || shown.Number != number || shown.IsTitleOrBlank()) {
            ++i;
            continue;
        }
        const int first = IsLeadIn(slides, i) ? i + 1 : i;
        if (first == keep) {
            i = keep + 1 + ContinuationsAfter(slides, keep);
            continue;
        }
        const bool beforeKeep = keep >= 0 && i < keep;
        const bool beforeAnchor = i < anchor;
        const int oldLength = OccurrenceLength(slides, i);
        CVerse& start = slides[first];
        start.Text = text;
        start.LastBreak = 0;
        start.NextSymbol = 0;
        start.FirstBlank = 0;
        CVerseArray removed;
        const int k = ContinuationsAfter(slides, first);
        for (int n = 0; n < k; ++n) removed.Add(slides[first + 1 + n]);
        slides.RemoveAt(first + 1, k);
        int index = i;
        song.PaginateStanza(index, 0, song.SplitMode);
        const int newLength = OccurrenceLength(slides, index);
        const int newFirst = IsLeadIn(slides, index) && index + 1 < slides.GetSize() ? index + 1 : index;
        // Media are matched by place, which only works when the new cut gives as many
        // continuations as the old one.
        if (k >= 1 && ContinuationsAfter(slides, newFirst) == k) {
            for (int n = 0; n < k; ++n) {
                CVerse& page = slides[newFirst + 1 + n];
                page.Background.CopyFrom(removed[n].Background);
                page.Soundtrack.CopyFrom(removed[n].Soundtrack);
                page.StageData = removed[n].StageData;
            }
        }
        // PaginateStanza can move index, so that move counts too. A one-page occurrence at 3 that
        // becomes four pages with index still 3 gives 4 + 0 - 1 = 3, and a keep of 7 becomes 10.
        const int delta = (newLength + (index - i)) - oldLength;
        if (beforeKeep) keep += delta;
        if (beforeAnchor) {
            anchor += delta;
            shift += delta;
        }
        i = index + newLength;
    }
    return shift;
}

} // namespace

bool BreakLongLyricLines(wxString& text)
{
    bool changed = false;
    const wxString lineEnd = text.Contains("\r\n") ? "\r\n" : "\n";
    wxString out;
    size_t lineStart = 0;
    const size_t length = text.length();
    while (lineStart < length) {
        size_t end = text.find('\n', lineStart);
        if (end == wxString::npos) end = length;
        size_t at = lineStart;
        while (end - at > kMaxLyricLine) {
            // With a limit of 10, "aaaa bbbb cccc" starts at cut 10, goes back to the blank at 9
            // and yields "aaaa bbbb"; at then skips that blank and the remaining 4 characters fit.
            // A word longer than the limit is cut at the limit itself, since blank comes back to
            // at.
            size_t cut = at + kMaxLyricLine;
            size_t blank = cut;
            while (blank > at && text[blank] != ' ') --blank;
            if (blank > at) cut = blank;
            out += text.substr(at, cut - at);
            out += lineEnd;
            at = cut;
            while (at < end && text[at] == ' ') ++at;
            changed = true;
        }
        out += text.substr(at, std::min(end + 1, length) - at);
        lineStart = end + 1;
    }
    if (changed) text = out;
    return changed;
}

// Measures lines as BreakLongLyricLines does, without the LF but with a CR, so the two agree on
// what is too long.
bool HasLongLyricLines(const CLyricItem& song)
{
    for (const CVerse10WithText& stanza : song.Content) {
        const wxString& text = stanza.Text;
        for (size_t start = 0; start < text.length();) {
            size_t end = text.find('\n', start);
            if (end == wxString::npos) end = text.length();
            if (end - start > kMaxLyricLine) return true;
            start = end + 1;
        }
    }
    return false;
}

bool BreakLongLyricLines(CLyricItem& song)
{
    bool changed = false;
    for (CVerse10WithText& stanza : song.Content) {
        if (!BreakLongLyricLines(stanza.Text)) continue;
        changed = true;
        // No occurrence is kept back: the text changed in Content, so all its pages have to
        // follow.
        int none = -1;
        const int shift = PaginateOccurrences(song, stanza.SlideType, stanza.Number, stanza.Text, none,
                                              std::max(song.CurrentPage, 0));
        song.CurrentPage = std::clamp(song.CurrentPage + shift, 0, std::max(song.GetPageCount() - 1, 0));
    }
    return changed;
}

// Spreads the text of the occurrence around page p to the stanza's other occurrences and to
// Content. p may be any page of the run; it is first moved to the run's first text page, and this
// occurrence is not cut again.
void RefreshPages(CLyricItem& song, int p)
{
    CVerseArray& slides = song.Slides;
    if (p < 0 || p >= slides.GetSize()) return;
    if (slides[p].SlideType == SlideTitle || (slides[p].SlideType == SlideBlank && !IsLeadIn(slides, p))) return;
    while (p > 0 && IsContinuation(slides, p)) --p;
    if (IsLeadIn(slides, p) && p + 1 < slides.GetSize()) ++p;

    // Content gets the joined page texts, the other occurrences what GetStanzaText returns. Both
    // are read before PaginateOccurrences, which can move p.
    wxString plain = slides[p].GetPageText();
    const int ownContinuations = ContinuationsAfter(slides, p);
    for (int k = 1; k <= ownContinuations; ++k) plain += slides[p + k].GetPageText();
    const wxString rich = song.GetStanzaText(p);
    const uint8_t type = slides[p].SlideType;
    const int32_t number = slides[p].Number;

    const int shift = PaginateOccurrences(song, type, number, rich, p, p);
    int current = song.CurrentPage + shift;
    if (current >= song.GetPageCount()) current = song.GetPageCount() - 1;
    song.CurrentPage = current < 0 ? 0 : current;

    int position = 0;
    if (FindVerse10Position(song.Content, CVerse10(number, type), position)) song.Content[size_t(position)].Text = plain;
}

// The slide takes its type and number from stanzaIndex and its text from textIndex, which may
// differ. With 3 stanzas and a valid textIndex, stanzaIndex 0 to 2 inserts a stanza, 4 a title
// page and any other value a blank one.
void InsertStanza(CLyricItem& song, int textIndex, int stanzaIndex, bool atEnd, bool appendLast)
{
    CVerseArray& slides = song.Slides;
    const int contentCount = int(song.Content.size());
    const bool stanza = textIndex >= 0 && textIndex < contentCount && stanzaIndex >= 0 && stanzaIndex < contentCount;
    CVerse slide(stanza ? song.Content[size_t(stanzaIndex)].SlideType
                        : uint8_t(stanzaIndex == contentCount + 1 ? SlideTitle : SlideBlank));
    if (stanza) {
        slide.Number = song.Content[size_t(stanzaIndex)].Number;
        slide.Text = song.Content[size_t(textIndex)].Text;
    }
    int position = 0;
    const int count = slides.GetSize();
    if (atEnd) {
        position = count;
        if (count > 0 && slides[count - 1].SlideType == SlideBlank) position = count - 1;
    } else if (count > 0) {
        position = std::max(song.CurrentPage, -1) + 1;
        while (position < count && IsContinuation(slides, position)) ++position;
    }
    static_cast<CFGTransition&>(slide) = static_cast<const CFGTransition&>(song);
    static_cast<CMDAdvance&>(slide) = static_cast<const CMDAdvance&>(song);
    slide.Background.SourceType = kSourceInheritCue;
    if (!stanza) {
        slide.Number = slides.GetFreeNumber(slide.SlideType);
        // A title or blank page also needs its entry in Content; when none has this number and
        // type, FindVerse10Position leaves the place to insert it in at.
        int at = 0;
        const CVerse10 ref(slide.Number, slide.SlideType);
        if (!FindVerse10Position(song.Content, ref, at)) {
            CVerse10WithText record(slide.Number, slide.SlideType);
            song.Content.insert(song.Content.begin() + at, record);
        }
    }
    if (appendLast)
        slides.Add(slide);
    else
        slides.InsertAt(std::min(position, slides.GetSize()), slide);
    if (stanza) {
        int index = position;
        song.PaginateStanza(index, PaginateFormatAll | 1, SplitAllow);
        position = index;
        const CVerse10& text = song.Content[size_t(textIndex)];
        for (int i = 0; i < slides.GetSize(); ++i) {
            if (i == position || slides[i].IsTitleOrBlank() || IsContinuation(slides, i)) continue;
            if (slides[i].SlideType == text.SlideType && slides[i].Number == text.Number) {
                RefreshPages(song, i);
                break;
            }
        }
    }
    // Set after RefreshPages, which moves CurrentPage itself.
    song.SetCurrentPage(position);
    song.RefreshPartFields();
}

// Removes the current page, or the whole run when that page is a lead-in; Content and the stanza's
// other occurrences stay. The pages left in the run are numbered again, and a lone page gets Sub
// 0.
void DeleteCurrentStanza(CLyricItem& song)
{
    CVerseArray& slides = song.Slides;
    const int c = song.CurrentPage;
    if (c < 0 || c >= slides.GetSize()) return;
    if (IsLeadIn(slides, c)) {
        slides.RemoveAt(c);
        while (c < slides.GetSize() && IsContinuation(slides, c)) slides.RemoveAt(c);
    } else if (slides[c].Sub == 0) {
        slides.RemoveAt(c);
    } else if (!IsContinuation(slides, c)) {
        // The first page of a run without a lead-in page: the rest of this run only is
        // numbered again.
        slides.RemoveAt(c);
        int pages = 0;
        // Pages 1, 2, 3 without the first leave 2, 3, which become 1, 2.
        for (int i = c; i < slides.GetSize() && IsContinuation(slides, i); ++i) slides[i].Sub = 1 + pages++;
        if (pages == 1) slides[c].Sub = 0;
    } else {
        // Goes back to the head of the run, a lead-in or first page with Sub 1. The pages behind
        // it count from 2 again, so 1, 2, 3, 4 without the 3 becomes 1, 2, 3.
        int s = c - 1;
        while (s > 0 && IsContinuation(slides, s)) --s;
        slides.RemoveAt(c);
        const bool leadIn = IsLeadIn(slides, s);
        int pages = 0;
        for (int i = s + 1; i < slides.GetSize() && IsContinuation(slides, i); ++i) slides[i].Sub = 2 + pages++;
        if (leadIn && pages <= 1) {
            // A run of one page needs no lead-in page.
            slides.RemoveAt(s);
            if (pages == 1) slides[s].Sub = 0;
        } else if (!leadIn && pages == 0) {
            slides[s].Sub = 0;
        }
    }
    // Becomes -1 when no page is left; InsertStanza and BreakLongLyricLines allow for that.
    if (song.CurrentPage >= slides.GetSize()) song.CurrentPage = slides.GetSize() - 1;
}

// Only type and number change: the text in renamed is ignored for the old one, so the pages need
// no new cut. position refers to the list before the removal: moving entry 1 to position 3 inserts
// at 2 once entry 1 is erased.
void RenameStanza(CLyricItem& cue, int oldIndex, const CVerse10WithText& renamed, int position)
{
    if (oldIndex < 0 || oldIndex >= static_cast<int>(cue.Content.size()))
        return;
    const CVerse10WithText old = cue.Content[static_cast<size_t>(oldIndex)];
    cue.Content.erase(cue.Content.begin() + oldIndex);
    if (position > oldIndex)
        --position;
    for (CVerse& slide : cue.Slides)
        if (slide.SlideType == old.SlideType && slide.Number == old.Number) {
            slide.SlideType = renamed.SlideType;
            slide.Number = renamed.Number;
        }
    position = std::clamp(position, 0, static_cast<int>(cue.Content.size()));
    CVerse10WithText stanza = renamed;
    stanza.Text = old.Text;
    cue.Content.insert(cue.Content.begin() + position, stanza);
}

// Adds the copy to Content and a slide for it at the end, ahead of a closing blank page, with the
// text of the chosen stanza. With chosen 2 and position 1, that stanza is found at 3 after the
// insertion.
void DuplicateStanza(CLyricItem& cue, const CVerse10WithText& copy, int chosen, int position)
{
    position = std::clamp(position, 0, static_cast<int>(cue.Content.size()));
    cue.Content.insert(cue.Content.begin() + position, copy);
    // The stanza list moved under the chosen entry when the copy went before it.
    if (chosen >= position)
        ++chosen;
    InsertStanza(cue, chosen, position, true, false);
}
