// Cutting the text of a cue into pages that fit the output: a stanza that was split
// into parts is joined again in the shared text control, given the cue's layout, laid
// out on a page of the output's aspect and cut into pages, keeping the per-page
// settings the user gave to the parts.
#include "model/DBItem.h"

#include "editor/TextControl.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// Room left for text below an eighth of the page: the text gets the top eighth.
void KeepMinimumTextArea(int pageH, int& top, int& bottom)
{
    if (pageH - top - bottom < pageH / 8) {
        top = 0;
        bottom = pageH - pageH / 8;
    }
}

void RenumberParts(CVerseArray& slides, int first, int startSub)
{
    int sub = startSub;
    for (int i = first; i < slides.GetSize(); ++i) {
        CVerse& s = slides[i];
        if (i > first && (s.IsTitleOrBlank() || s.Sub <= 1))
            break;
        s.Sub = sub++;
    }
}

} // namespace

int CTextItem::PaginateStanza(int& index, int flags, int mode)
{
    if (index < 0 || index >= Slides.GetSize())
        throw CInvalidArgException();
    FreeThumbnails();   // the pages are cut anew; old pictures would show other pages
    CTextControl& control = GetSharedTextControl();
    const int pageH = GetOutputPageHeight();
    CDBItem* db = IsDBItem() ? static_cast<CDBItem*>(this) : nullptr;
    const bool bible = GetCueType() == CueTypeBible;

    // Preparation.
    control.SetPageToScreenAspect(PageMargins{});
    CVerse spare(SlideBlank);
    bool firstStanza = true, lastStanza = true, hadLeader = false;
    if (db) {
        db->LoadPartIntoControl(control, TextPartHeader, false);
        db->LoadPartIntoControl(control, TextPartFooter, false);
        control.SetPageToScreenAspect(PageMargins{});
        if (Slides[index].Sub == 2 && index > 0 && !Slides[index].IsTitleOrBlank())
            --index;
        if (mode != SplitOneVersePerPage) {
            for (int i = 0; i < index; ++i)
                if (!(Slides[i].SlideType == SlideTitle || Slides[i].IsPlainBlank()))
                    firstStanza = false;
            int after = index + 1;
            while (after < Slides.GetSize() && !Slides[after].IsTitleOrBlank() && Slides[after].Sub > 1)
                ++after;
            for (int i = after; i < Slides.GetSize(); ++i)
                if (!(Slides[i].SlideType == SlideTitle || Slides[i].IsPlainBlank()))
                    lastStanza = false;
        }
        if (Slides[index].IsBlankSub1()) {
            if (index + 1 >= Slides.GetSize()) {
                // A leading blank page with no stanza after it is a plain blank page.
                Slides[index].Sub = 0;
                return 1;
            }
            spare = Slides[index];
            Slides.RemoveAt(index);
            hadLeader = true;
        }
        if (Slides[index].Sub == 2 && !Slides[index].IsTitleOrBlank())
            RenumberParts(Slides, index, 1);
    }
    const bool isRtf = Slides[index].Text.StartsWith("{\\rtf1");
    const bool verseNumbers = bible && ShowsVerseNumbers();

    // Joining.
    {
        CVerse& start = Slides[index];
        int separator = start.NextSymbol;
        if (mode == SplitOneVersePerPage && separator == 12)
            separator = 10;
        control.AddText(start.Text, false, start.LastBreak != 0, separator, false);
        if (verseNumbers && (!isRtf || (flags & PaginateUnformatted)))
            FormatVerseNumber(control, index, 0);
        if (start.Sub == 1)
            start.Sub = 0;
    }
    // The joined parts leave the array together once they are read: one at a time,
    // each would move every page after it.
    CVerseArray removed;
    int j = index + 1;
    for (; j < Slides.GetSize(); ++j) {
        const CVerse& part = Slides[j];
        const bool newStanza = part.IsTitleOrBlank() || part.Sub == 0 || part.Sub == 1;
        // Title and blank pages are never joined; other stanzas only in the wrapping modes.
        if (db && (part.IsTitleOrBlank() || (newStanza && mode != SplitWrap && mode != SplitVersePerParagraph)))
            break;
        if (mode == SplitVersePerParagraph) {
            control.SetSel(control.GetTextLength(), control.GetTextLength());
            control.InsertChar(wxUniChar('\n'));
        }
        int separator = part.NextSymbol;
        if (mode == SplitOneVersePerPage && separator == 12)
            separator = 10;
        const long from = control.GetTextLength();
        // The blank that a page split took from the part's start goes back in every
        // mode, so joining and cutting again gives the same text.
        control.AddText(part.Text, true, part.LastBreak != 0, separator, part.FirstBlank != 0);
        if (verseNumbers && !isRtf)
            FormatVerseNumber(control, j, from);
        removed.Add(part);
    }
    Slides.RemoveAt(index + 1, j - index - 1);

    // The cue's layout.
    if (flags & PaginateFormatAll) {
        control.SelectAll();
        control.SetStyleName("[Normal]");
        control.FormatRange(TextData.cf, TextData.pf, 0, -1);
        if (bible)
            RaiseVerseFields(control, TextData.cf.yHeight);
    }
    if (flags & PaginateAlignment) {
        control.SetAlignment(GetParaAlignmentIndex(TextData.pf));
        if (bible)
            RaiseVerseFields(control, TextData.cf.yHeight);
    }
    if ((flags & PaginateUnformatted) && bible && !ShowsVerseNumbers())
        FlattenVerseFields(control);

    if (db && mode == SplitOneVersePerPage) {
        CVerse& start = Slides[index];
        start.Text = control.GetText(FileTypeRtf, false);
        if (hadLeader) {
            start.Background = spare.Background;
            start.Soundtrack = spare.Soundtrack;
        }
        RecordFirstPageSize();
        ClampCurrentPage();
        return 1;
    }

    // Splitting. The pages after the first go in as one block at the end.
    int page = 0;
    int pages = 1;
    CVerseArray cut;
    // Every page takes at least one character, so the text runs out after this many.
    const long maxPages = control.GetTextLength() + 2;
    for (;;) {
        int left = TextData.LeftIndent, top = TextData.TopIndent;
        int right = TextData.RightIndent, bottom = TextData.BottomIndent;
        if (db) {
            if (db->Header.Placement == PlacementEveryPage ||
                (db->Header.Placement == PlacementFirstPage && firstStanza && page == 0))
                top += db->Header.Height;
            if (db->Footer.Placement == PlacementEveryPage ||
                (db->Footer.Placement == PlacementFirstPage && firstStanza))
                bottom += db->Footer.Height;
            KeepMinimumTextArea(pageH, top, bottom);
        }
        control.SetViewMode(ViewModeEdit);
        control.SetPageMargins(PageMargins{left, top, right, bottom});
        // Whether a page is to be cut off is known once the second page starts: a long
        // text is not laid out whole for every page taken from it.
        int n = control.CountPagesUpTo(2);
        int take = 1;
        if (db && n == 1 && lastStanza &&
            (db->Header.Placement == PlacementLastPage || db->Footer.Placement == PlacementLastPage)) {
            if (db->Header.Placement == PlacementLastPage)
                top += db->Header.Height;
            if (db->Footer.Placement == PlacementLastPage)
                bottom += db->Footer.Height;
            KeepMinimumTextArea(pageH, top, bottom);
            control.SetPageMargins(PageMargins{left, top, right, bottom});
            n = std::max(1, control.GetPageCount());
            if (n > 2)
                take = n - 1;
        }
        int endChar = 0;
        CharRange range;
        if (n > 1) {
            control.SetViewMode(ViewModePage);
            std::pair<long, long> frameEnd{0, 0};
            endChar = control.SelectPage(range, frameEnd, take);
            if (range.cpMax <= 0) {
                // Nothing fits on a page (a line taller than the page): the rest is one page.
                n = 1;
                endChar = 0;
            }
        }
        if (n == 1)
            control.SetSel(0, -1);
        CharRange sel;
        control.GetSel(sel);
        const wxString plain = control.GetText(FileTypeWideText, true);
        const int lastBreak = (!plain.empty() && plain.Last() == '\n') ? 1 : 0;
        if (page == 0) {
            CVerse& start = Slides[index];
            start.Text = control.GetText(FileTypeRtf, true);
            start.NextSymbol = endChar;
            start.LastBreak = lastBreak;
        } else {
            int firstBlank = 0;
            if (!plain.empty() && plain[0] == ' ') {
                firstBlank = 1;
                control.DeleteText(0, 1);
                control.SetSel(0, std::max<long>(sel.cpMax - 1, 0));
            }
            const wxString rich = control.GetText(FileTypeRtf, true);
            CVerse& start = Slides[index];
            if (start.Sub == 0)
                start.Sub = 1;
            CVerse slide = start;
            slide.Soundtrack = CMediaDataST();
            slide.Soundtrack.PlayTimes = 1;
            slide.Text = rich;
            slide.LastBreak = lastBreak;
            slide.NextSymbol = endChar;
            slide.FirstBlank = firstBlank;
            slide.Sub = start.Sub + page;
            cut.Add(slide);
            ++pages;
        }
        if (n == 1 || page >= maxPages)
            break;
        control.GetSel(sel);
        if (bible)
            control.DeleteObjectsInRange(sel);
        control.ReplaceSel(wxString());
        ++page;
    }
    if (!cut.IsEmpty()) {
        Slides.InsertAt(index + 1, cut[0], cut.GetSize());
        for (int k = 1; k < cut.GetSize(); ++k)
            Slides[index + 1 + k] = cut[k];
    }
    control.SetViewMode(ViewModeEdit);

    // Finishing.
    if (db && pages >= 2 && Slides[index].Sub < 2) {
        if (!hadLeader) {
            CVerse leader(SlideBlank);
            leader.Background = Slides[index].Background;
            leader.Background.SourceType = Slides[index].Background.SourceType;
            leader.Sub = 1;
            spare = leader;
        }
        spare.Text.clear();
        spare.SlideType = SlideBlank;
        spare.Sub = 1;
        Slides.InsertAt(index, spare);
        ++pages;
        RenumberParts(Slides, index + 1, 2);
    }
    // The settings of the removed parts stay with the last pages of the stanza; pages
    // before the stanza are never touched.
    const int r = removed.GetSize();
    for (int k = 0; k < r; ++k) {
        const int at = index + k + (pages - r);
        if (at >= index && at < Slides.GetSize() && at < index + pages) {
            Slides[at].Background = removed[k].Background;
            Slides[at].Soundtrack = removed[k].Soundtrack;
            Slides[at].StageData = removed[k].StageData;
        }
    }
    RecordFirstPageSize();
    ClampCurrentPage();
    return pages;
}

void CTextItem::RecordFirstPageSize()
{
    // A cue that never recorded the page it was laid out for (a new cue, a new song) now
    // has pages made for the present output, cut here or typed on a page of its shape: without the record, reopening it on the same
    // screen would take its pages for another shape's. A recorded other shape stays, since
    // the cue's other stanzas were not laid out again.
    if (TextData.SizeScreenX != 0)
        return;
    TextData.SizeScreenX = PageWidthTwips;
    TextData.SizeScreenY = GetOutputPageHeight();
}
