/*
 * Builds the texts of a Bible cue from its slides and its stored passage range, marks verse
 * numbers in a text control, and moves the cue through XML and archives. Verses come from a loader
 * kept in a process-wide slot; until one is installed, reloading does nothing and returns false.
 * Slides are the source of the range: UpdatePassageRange derives chapters, verses and page numbers
 * from them, and FormatReference then prints either that range or the current page's own verse.
 * The tag texts, default name and page labels build on FormatReference. Store and Load must keep
 * the same field order, with one layout from version 30 and another below it.
 */
#include "model/BibleItem.h"

#include "editor/TextControl.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {
// The slot is a local static, so it exists from the first call on, even if a loader is installed
// while other globals are still being constructed.
BiblePassageLoader& PassageLoader()
{
    static BiblePassageLoader loader;
    return loader;
}
BibleAbbreviationLookup& AbbreviationLookup()
{
    static BibleAbbreviationLookup lookup;
    return lookup;
}
} // namespace

// Replaces the previous loader; an empty function uninstalls it, since ReloadPassage tests the
// slot before calling.
void SetBiblePassageLoader(BiblePassageLoader loader)
{
    PassageLoader() = std::move(loader);
}

void SetBibleAbbreviationLookup(BibleAbbreviationLookup lookup)
{
    AbbreviationLookup() = std::move(lookup);
}

CBibleItem::CBibleItem() : CDBItem(CueTypeBible)
{
    Slides.RemoveAll();
    // The parts need their kTagCount entries before entry 1 is touched below; the older archive
    // layout also relies on Header[1].
    for (CTextTagArray* part : {&Header, &Footer, &TitleScreen})
        part->resize(kTagCount);
    Header[1].TagKind = 1;
    TitleScreen[1].TagKind = 1;
    TitleScreen[1].PositionA = 2;
    TitleScreen[1].PositionB = 2;
}

// The cue's own abbreviation wins; otherwise the installed lookup is asked by version name. The
// result is empty when neither can answer.
wxString CBibleItem::KnownAbbreviation() const
{
    if (!Abbreviation.empty())
        return Abbreviation;
    if (AbbreviationLookup() && !Version.empty())
        return AbbreviationLookup()(Version);
    return wxString();
}

// Decides whether a part shows the current page's verse or the whole passage. Title and blank
// pages, the title screen, and a part placed on the first or last page when that page is current
// get the whole passage.
bool CBibleItem::PageShowsOwnReference(int part) const
{
    // A negative CurrentPage, meaning no page is current, counts as the first page.
    const int page = std::max(CurrentPage, 0);
    if (page >= Slides.GetSize() || Slides[page].IsTitleOrBlank() || part == TextPartTitleScreen)
        return false;
    const CTextTagArray* p = GetPart(part);
    if (p && p->Placement == PlacementFirstPage && IsFirstContentPage(page))
        return false;
    if (p && p->Placement == PlacementLastPage && IsLastContentPage(page))
        return false;
    return true;
}

// Joins the pieces chosen by the flags. With 23 (book, chapter, verse, abbreviation), John 3,
// verses 16 to 18 and abbreviation KJV, the result is "John 3:16-18 (KJV)". A cue without slides
// gives an empty string.
wxString CBibleItem::FormatReference(int flags, bool currentPageOnly) const
{
    if (Slides.IsEmpty())
        return wxString();
    wxString text = (flags & RefBook) ? Book : wxString();
    if (flags & (RefChapter | RefVerse)) {
        if (!text.empty())
            text += " ";
        const bool chapter = flags & RefChapter, verse = flags & RefVerse;
        // In the wrap and verse-per-paragraph modes the whole range is printed even if only the
        // current page was asked for.
        if (currentPageOnly && SplitMode != SplitWrap && SplitMode != SplitVersePerParagraph) {
            // CurrentPage is clamped into the slides, which are known not to be empty here.
            // GetVerse is the slide's last verse and StartVerseOffset counts back to its first:
            // verse 18 with offset 2 prints as 16-18.
            const CVerse& s = Slides[std::min(std::max(CurrentPage, 0), Slides.GetSize() - 1)];
            const int c = s.GetChapter(), v = s.GetVerse(), o = s.StartVerseOffset;
            if (verse && !chapter)
                text += wxString::Format("%d", v);
            else if (chapter && verse)
                text += o < 1 ? wxString::Format("%d:%d", c, v) : wxString::Format("%d:%d-%d", c, v - o, v);
            else
                text += wxString::Format("%d", c);
        } else if (verse && !chapter) {
            text += FirstVerse == LastVerse ? wxString::Format("%d", FirstVerse)
                                            : wxString::Format("%d-%d", FirstVerse, LastVerse);
        } else if (chapter && verse) {
            // The second chapter appears only when it differs: 3:16-4:2 across chapters, 3:16-18
            // within one, 3:16 for a single verse.
            if (FirstChapter != LastChapter)
                text += wxString::Format("%d:%d-%d:%d", FirstChapter, FirstVerse, LastChapter, LastVerse);
            else if (FirstVerse != LastVerse)
                text += wxString::Format("%d:%d-%d", FirstChapter, FirstVerse, LastVerse);
            else
                text += wxString::Format("%d:%d", FirstChapter, FirstVerse);
        } else {
            text += FirstChapter == LastChapter ? wxString::Format("%d", FirstChapter)
                                                : wxString::Format("%d-%d", FirstChapter, LastChapter);
        }
    }
    if (!(flags & (RefVersionName | RefAbbreviation)))
        return text;
    // Parentheses are used only after other text, so a version asked for alone stands bare. If
    // both version flags are set, the abbreviation is used.
    const bool paren = !text.empty();
    if (paren)
        text += " (";
    if (flags & RefAbbreviation) {
        wxString abbreviation = KnownAbbreviation();
        // Only a page reference falls back to the first three characters of the version name.
        if (abbreviation.empty() && currentPageOnly)
            abbreviation = Version.length() > 3 ? Version.Left(3) : Version;
        text += abbreviation;
    } else {
        text += Version;
    }
    if (paren)
        text += ")";
    return text;
}

wxString CBibleItem::GetDefaultName() const
{
    return FormatReference(RefBook | RefChapter | RefVerse | RefAbbreviation, false);
}

wxString CBibleItem::GetTagText(int tag, int part) const
{
    const bool own = PageShowsOwnReference(part);
    // Indexed by tag, each entry a sum of reference flags: 15 is 1+2+4+8, book, chapter, verse and
    // version name. The -1 holds the place of tag 8, which is handled separately and never reaches
    // FormatReference.
    static const int kReferenceFlags[] = {15, 23, 7, 11, 19, 3, 9, 17, -1, 14, 22, 6, 12, 12, 4};
    wxString text;
    if (tag >= 0 && tag <= 14 && tag != 8) {
        // Tags 6 and 7 name no chapter or verse, so the page does not matter; passing false also
        // keeps the three-character cut of the version out of tag 7.
        text = FormatReference(kReferenceFlags[tag], (tag == 6 || tag == 7) ? false : own);
    } else if (tag == 8) {
        text = Book;
    } else if (tag == 15) {
        text = Version;
    } else if (tag == 16) {
        text = KnownAbbreviation();
    } else if (tag == 17) {
        const int page = std::max(CurrentPage, 0);
        if (page < Slides.GetSize())
            text = Book + " " + Slides[page].GetLabel(true);
    } else if (tag >= 18 && tag <= 20) {
        wxString pages;
        const int page = std::max(CurrentPage, 0);
        // The page's own number is used under the same split modes as its own verse; otherwise the
        // stored PageRange is shown.
        if (!own || SplitMode == SplitWrap || SplitMode == SplitVersePerParagraph || page >= Slides.GetSize())
            pages = PageRange;
        else
            pages = Slides[page].PageNumber;
        pages.Trim(true).Trim(false);
        // The search starts at the second character, so a leading hyphen does not make a range.
        // "12-14" gives "Pages 12-14" or "pp. 12-14", and "12" gives "Page 12" or "p. 12".
        const bool range = pages.find('-', 1) != wxString::npos;
        if (!pages.empty()) {
            if (tag == 18)
                text = (range ? "Pages " : "Page ") + pages;
            else if (tag == 19)
                text = (range ? "pp. " : "p. ") + pages;
            else
                text = pages;
        }
    }
    // An unknown tag or a missing value yields one space, so the result is never empty.
    return text.empty() ? wxString(" ") : text;
}

wxString CBibleItem::GetPageLabel(int page, bool withSubPart) const
{
    const CVerse& slide = Slides[page];   // invalid-argument outside the slides
    if (slide.IsTitleOrBlank())
        return slide.GetLabel(withSubPart);
    if (SplitMode == SplitWrap || SplitMode == SplitVersePerParagraph)
        return FormatReference(RefBook | RefChapter | RefVerse, false);
    return Book + " " + slide.GetLabel(withSubPart);
}

// True only when the first and last slides carry different page numbers. With one number, range is
// still set but the result is false; without slides, range is left untouched.
bool CBibleItem::GetPageRange(wxString& range) const
{
    if (Slides.IsEmpty())
        return false;
    const wxString first = Slides[0].PageNumber, last = Slides[Slides.GetSize() - 1].PageNumber;
    if (first != last) {
        range = first + "-" + last;
        return true;
    }
    range = first;
    return false;
}

// Takes the start from the first content slide and the end from the last, skipping titles and
// blanks. A first slide at verse 18 with offset 2 starts the passage at 16. Without content slides
// the range is 1:1 to 1:1.
bool CBibleItem::UpdatePassageRange()
{
    FirstChapter = FirstVerse = LastChapter = LastVerse = 1;
    for (int i = 0; i < Slides.GetSize(); ++i)
        if (!Slides[i].IsTitleOrBlank()) {
            FirstChapter = Slides[i].GetChapter();
            FirstVerse = Slides[i].GetVerse() - Slides[i].StartVerseOffset;
            break;
        }
    for (int i = Slides.GetSize() - 1; i >= 0; --i)
        if (!Slides[i].IsTitleOrBlank()) {
            LastChapter = Slides[i].GetChapter();
            LastVerse = Slides[i].GetVerse();
            break;
        }
    return GetPageRange(PageRange);
}

bool CBibleItem::ReloadPassage()
{
    if (!PassageLoader() || Version.empty())
        return false;
    // Version and Book are passed by reference to the cue's own members, so a loader that assigns
    // to those fields changes its own arguments.
    return PassageLoader()(*this, Version, Book, FirstChapter, LastChapter, FirstVerse, LastVerse, 0, true);
}

void CBibleItem::RefreshSource()
{
    // The Bible engine's loader steps the passage; without it the cue stays as it is.
    ReloadPassage();
}

int CBibleItem::MergeSettings(CMainItem& other, bool collect, int applyPagination)
{
    if (other.GetCueType() == CueTypeBible) {
        auto& o = static_cast<CBibleItem&>(other);
        // While collecting, this cue gathers what the cues have in common: a differing version
        // clears Version, and it then stays empty. When applying, an empty Version therefore
        // leaves the other cue's version alone.
        if (collect) {
            if (Version != o.Version)
                Version.clear();
        } else if (!Version.empty() && Version != o.Version) {
            o.Version = Version;
            o.ReloadPassage();
        }
    }
    return CDBItem::MergeSettings(other, collect, applyPagination);
}

bool CBibleItem::IsTitleOrPlainBlankPage(int page) const
{
    return page >= 0 && page < Slides.GetSize() &&
           (Slides[page].SlideType == SlideTitle || Slides[page].IsPlainBlank());
}

// Apart from titles and plain blanks, a page is a boundary when verse slides lie on exactly one
// side of it. Of three verse slides with Sub below 2, the first and third qualify and the middle
// one does not; a lone one does not either.
bool CBibleItem::IsBoundaryPage(int page) const
{
    if (page < 0 || page >= Slides.GetSize())
        return false;
    const CVerse& s = Slides[page];
    if (s.SlideType == SlideTitle || s.IsPlainBlank())
        return true;
    if (s.Sub >= 2 && !s.IsTitleOrBlank())
        return false;
    bool before = false, after = false;
    for (int i = 0; i < page; ++i)
        before = before || Slides[i].SlideType == SlideBibleVerse;
    int from = page + 1;
    // The content slides with Sub 2 and up that directly follow such a page are skipped, so they
    // do not count as verses after it.
    if (s.IsBlankSub1())
        while (from < Slides.GetSize() && Slides[from].Sub >= 2 && !Slides[from].IsTitleOrBlank())
            ++from;
    for (int i = from; i < Slides.GetSize(); ++i)
        after = after || Slides[i].SlideType == SlideBibleVerse;
    return before != after;
}

// ---------------------------------------------------------------------------
// Verse numbers in the text control

void CBibleItem::FormatVerseNumber(CTextControl& control, int page, long from)
{
    if (page < 0 || page >= Slides.GetSize())
        return;
    const CVerse& s = Slides[page];
    // The label includes its trailing space, as in "16 " or "16-18 ".
    const wxString label = (s.StartVerseOffset < 1 ? wxString::Format("%d", s.GetVerse())
                                                   : wxString::Format("%d-%d", s.GetVerse() - s.StartVerseOffset,
                                                                      s.GetVerse())) + " ";
    const wxString text = control.GetText(FileTypeWideText, false);
    // The first match at or after from is taken, and "6 " also matches inside "16 ", so from has
    // to point close to the verse's own text.
    const size_t at = text.find(label, size_t(std::max(from, 0L)));
    if (at == wxString::npos)
        return;
    const long start = long(at), end = long(at + label.length());
    // The whole label returns to the cue's plain format first, so raising starts from a known
    // state.
    control.FormatRange(TextData.cf, TextData.pf, start, end);
    CHARFORMAT2W raised{};
    // Only size and offset are masked, so font and colour stay. A text height of 600 gives a
    // number 300 high, raised by 300.
    raised.dwMask = CFM_OFFSET | CFM_SIZE;
    raised.yHeight = TextData.cf.yHeight / 2;
    raised.yOffset = TextData.cf.yHeight / 2;
    // The space stays at full size, and the selection ends up empty behind it.
    control.SetSel(start, end - 1);
    control.SetCharFormat(raised);
    control.SetSel(end, end);
}

void CBibleItem::RaiseVerseFields(CTextControl& control, int height) const
{
    if (!ShowsVerseNumbers())
        return;
    for (int id = control.GetNextField(0); id != 0; id = control.GetNextField(id)) {
        CharRange range;
        if (!control.GetFieldRange(id, range))
            continue;
        // The text is read again for each field, because an inserted space shifts what follows. A
        // field at the very end of the text gets no space.
        const wxString text = control.GetText(FileTypeWideText, false);
        if (range.cpMax < long(text.length()) && text[size_t(range.cpMax)] != ' ') {
            control.SetSel(range.cpMax, range.cpMax);
            control.ReplaceSel(" ");
        }
        CHARFORMAT2W raised{};
        raised.dwMask = CFM_OFFSET | CFM_SIZE;
        raised.yHeight = height / 2;
        raised.yOffset = height / 2;
        // The formatting starts one character before the field, but not before the start of the
        // text.
        control.SetSel(std::max(range.cpMin - 1, 0L), range.cpMax);
        control.SetCharFormat(raised);
    }
}

void CBibleItem::FlattenVerseFields(CTextControl& control)
{
    if (ShowsVerseNumbers())
        return;
    // The ids are gathered first, because the walk steps from one existing field to the next and
    // removal would break it.
    std::vector<int> ids;
    for (int id = control.GetNextField(0); id != 0; id = control.GetNextField(id))
        ids.push_back(id);
    for (int id : ids) {
        CharRange range;
        // The range can only be asked for while the field exists, so formatting comes before
        // removal.
        if (control.GetFieldRange(id, range))
            control.FormatRange(TextData.cf, TextData.pf, range.cpMin, range.cpMax);
        control.RemoveField(id);
    }
}

// ---------------------------------------------------------------------------
// Records

pugi::xml_node CBibleItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                       const XmlExchangeContext& ctx)
{
    // Checked before anything is written, so a cue without a book number leaves no partial node.
    if (save && BookNumber < 1)
        throw CArchiveException(CArchiveException::genericException);
    pugi::xml_node node = CDBItem::ExchangeXml(name, save, parent, ctx);
    ExchangeXmlString(Book, "Book", save, node);
    int32_t bookNumber = BookNumber;
    ExchangeIntProperty(bookNumber, "BookNumber", save, node);
    // The 32-bit copy is checked before narrowing, so a loaded number outside 1 to 32767 throws
    // instead of wrapping in the 16-bit member.
    if (bookNumber < 1 || bookNumber > 0x7FFF)
        throw CArchiveException(CArchiveException::genericException);
    BookNumber = static_cast<int16_t>(bookNumber);
    // "Abbrev" has always carried the version name; "Version", read after it, decides.
    ExchangeXmlString(Version, "Abbrev", save, node, true);
    ExchangeXmlString(Version, "Version", save, node);
    ExchangeIntProperty(FirstChapter, "FirstChapter", save, node);
    ExchangeIntProperty(LastChapter, "LastChapter", save, node);
    ExchangeIntProperty(FirstVerse, "FirstVerse", save, node);
    ExchangeIntProperty(LastVerse, "LastVerse", save, node);
    ExchangeXmlString(PageRange, "PageRange", save, node, true);
    return node;
}

void CBibleItem::Store(CArchive& ar, int version) const
{
    // The exchange functions serve both directions and so are not const; here they only write.
    auto& self = const_cast<CBibleItem&>(*this);
    if (version >= 30) {
        self.ExchangeArchive(ar, version);
        ar << Book << BookNumber;
        self.Slides.Serialize(ar, version);
        ar << FirstChapter << LastChapter << FirstVerse << LastVerse;
        ar << Abbreviation << Version << PageRange;
        return;
    }
    if (Header.size() < 2)
        throw CInvalidArgException();
    CTextItem::Store(ar, version);
    StoreCharFormat(Header[1].cf, ar, version);
    ParaFormatRecord pf;
    InitParaFormat(pf);
    StoreParaFormat(pf, ar, version);
    // The zero fills a field that Load reads and drops.
    ar << int32_t{0} << Header.Placement << SplitMode << TextData.BottomIndent << TextData.AlignmentVert;
    ar << Book << KnownAbbreviation() << BookNumber;
    self.Slides.Serialize(ar, version);
    // These counts announce empty lists; the first exists only in wrap mode, and Load tests
    // SplitMode the same way.
    if (SplitMode == SplitWrap)
        ar.WriteCount(0);
    ar.WriteCount(0);
    ar << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{0};
}

void CBibleItem::Load(CArchive& ar, int version)
{
    if (version >= 30) {
        ExchangeArchive(ar, version);
        ar >> Book >> BookNumber;
        Slides.Serialize(ar, version);
        ar >> FirstChapter >> LastChapter >> FirstVerse >> LastVerse;
        ar >> Abbreviation >> Version >> PageRange;
        return;
    }
    if (Header.size() < 2)
        throw CInvalidArgException();
    CTextItem::Load(ar, version);
    LoadCharFormat(Header[1].cf, ar, version);
    ParaFormatRecord pf;
    InitParaFormat(pf);
    LoadParaFormat(pf, ar, version);
    int32_t unused = 0;
    ar >> unused >> Header.Placement >> SplitMode >> TextData.BottomIndent >> TextData.AlignmentVert;
    wxString abbreviation;
    ar >> Book >> abbreviation >> BookNumber;
    // Old files named the version by its abbreviation.
    Abbreviation = abbreviation;
    Version = abbreviation;
    Slides.Serialize(ar, version);
    if (SplitMode == SplitWrap) {
        // The words are read only to move the archive on to the next field; each takes two bytes,
        // so a count of 5 asks for 10.
        const uint64_t words = ar.ReadCount();
        ar.EnsureAvailable(words * 2);
        for (uint64_t i = 0; i < words; ++i) {
            uint16_t w = 0;
            ar >> w;
        }
    }
    const uint64_t breaks = ar.ReadCount();
    ar.EnsureAvailable(breaks);
    for (uint64_t i = 0; i < breaks; ++i) {
        uint8_t b = 0;
        ar >> b;
    }
    for (int i = 0; i < 4; ++i)
        ar >> unused;
    // The older layout stores no passage range, so it is derived from the slides just read.
    UpdatePassageRange();
}
