/*
 * Moves Bible text between a cue and the passage record that the Bible readers fill. Loading a
 * passage and adding a verse both start from PassageOfCue, let a reader change that copy, and
 * write to the cue after the result has been checked, so a failed read leaves the cue as it was. A
 * load replaces the slides and lays out the cue as a whole, while adding a verse inserts one slide
 * and lays out from there. The range functions work on chapter and verse numbers alone and get the
 * book's limits from their caller.
 */
#include "decks/BibleCue.h"

#include "model/BibleItem.h"
#include "model/CueTemplates.h"
#include "model/Verse.h"

#include <algorithm>

CBiblePassage PassageOfCue(const CBibleItem& cue)
{
    // The cue's version is left out on purpose of the two callers: AddBibleCueVerse fills it in,
    // while a load needs it empty to see whether the reader opened the version.
    CBiblePassage passage;
    passage.Book = cue.Book;
    passage.BookNumber = cue.BookNumber;
    passage.Abbrev = cue.Abbreviation;
    passage.FirstChapter = cue.FirstChapter;
    passage.LastChapter = cue.LastChapter;
    passage.FirstVerse = cue.FirstVerse;
    passage.LastVerse = cue.LastVerse;
    passage.PageRange = cue.PageRange;
    passage.SplitMode = cue.SplitMode;
    passage.IncludeTitleScreen = cue.IncludeTitleScreen != 0;
    passage.IncludeBlankScreen = cue.IncludeBlankScreen != 0;
    passage.IncludeBlankScreenTop = cue.IncludeBlankScreenTop != 0;
    passage.currentPage = cue.CurrentPage;
    for (const CVerse& s : cue.Slides) {
        CBibleVerseSlide slide;
        slide.type = s.SlideType;
        slide.chapter = s.GetChapter();
        slide.verse = s.GetVerse();
        slide.startVerseOffset = s.StartVerseOffset;
        slide.text = s.Text;
        slide.pageNumber = s.PageNumber;
        slide.sub = s.Sub;
        passage.slides.push_back(slide);
    }
    return passage;
}

namespace {

// A title or blank page of the new passage keeps the old page of its place (with its
// background and notes) when there was one of that kind.
CVerse PageSlide(const CVerseArray& old, int oldIndex, const CBibleVerseSlide& slide)
{
    // All three must match: place, kind and sub. An index of -1, or any index when the old cue had
    // no slides, fails the range test and gives a fresh page.
    if (oldIndex >= 0 && oldIndex < old.GetSize() && old[oldIndex].SlideType == slide.type &&
        old[oldIndex].Sub == slide.sub)
        return old[oldIndex];
    CVerse page(static_cast<uint8_t>(slide.type));
    page.Sub = slide.sub;
    page.Background.SourceType = kSourceInheritCue;
    return page;
}

// The version, book and verse range of the passage.
void CopyPassageReference(const CBiblePassage& passage, CBibleItem& cue)
{
    // Kept apart from the slides so that AddBibleCueVerse can update the reference without
    // replacing pages that are already laid out.
    cue.Version = passage.Version;
    cue.Abbreviation = passage.Abbrev;
    cue.Book = passage.Book;
    cue.BookNumber = static_cast<int16_t>(passage.BookNumber);
    cue.FirstChapter = passage.FirstChapter;
    cue.LastChapter = passage.LastChapter;
    cue.FirstVerse = passage.FirstVerse;
    cue.LastVerse = passage.LastVerse;
    cue.PageRange = passage.PageRange;
}

} // namespace

void CopyPassageToCue(const CBiblePassage& passage, CBibleItem& cue)
{
    const CVerseArray old = cue.Slides;
    CVerseArray slides;
    const int count = static_cast<int>(passage.slides.size());
    for (int i = 0; i < count; ++i) {
        const CBibleVerseSlide& s = passage.slides[static_cast<size_t>(i)];
        if (s.type == BibleSlideVerse) {
            // Verse slides are made anew from the record, so other settings of an old verse slide
            // are not carried over.
            CVerse verse(s.chapter, s.verse, s.startVerseOffset, s.text, s.sub);
            verse.PageNumber = s.pageNumber;
            slides.Add(verse);
        } else {
            // Only the two ends have a counterpart. With 4 old slides and 5 new ones, new slide 0
            // looks at old slide 0 and new slide 4 at old slide 3; a title or blank page in
            // between gets -1 and starts fresh.
            const int oldIndex = i == 0 ? 0 : (i == count - 1 ? old.GetSize() - 1 : -1);
            slides.Add(PageSlide(old, oldIndex, s));
        }
    }
    slides.NumberTitleAndBlankPages();
    cue.Slides = slides;
    CopyPassageReference(passage, cue);
    cue.CurrentPage = passage.currentPage;
}

int BookNumberInVersion(const wxString& version, const wxString& book, int storedNumber)
{
    CBibleBookList books;
    wxString name = version;
    // The name is compared again after the call, ignoring case, because a book list loaded under
    // another version's name could number its books differently.
    if (!books.LoadBooks(name) || !name.IsSameAs(version, false))
        return storedNumber;
    // The book list is searched without spaces: "1 John" is looked up as "1John".
    wxString wanted = book;
    wanted.Replace(" ", "");
    const int index = books.FindBook(wanted);
    // FindBook gives a position in the list, which need not equal the book number, so the number
    // is read from the parallel list.
    return index < 0 ? storedNumber : books.GetNumbers()[static_cast<size_t>(index)];
}

void TakeLoadedPassage(const CBiblePassage& passage, CBibleItem& cue, bool reload)
{
    CopyPassageToCue(passage, cue);
    // The default name is built from the cue's passage, so the passage has to be copied in first.
    cue.SetTitle(cue.GetDefaultName());
    cue.Rebuild(reload);
    // Done after the layout, on whatever slides the cue has by then. It includes title and blank
    // pages that PageSlide kept from the old cue.
    for (CVerse& slide : cue.Slides)
        slide.Background.SetSourceType(kSourceInheritCue);
}

bool LoadBibleCuePassageByNumber(CBibleItem& cue, const wxString& version, int bookNumber, int firstChapter,
                                 int lastChapter, int firstVerse, int lastVerse, bool reload)
{
    CBiblePassage passage = PassageOfCue(cue);
    // The readers name the version only once they have opened it.
    passage.Version.clear();
    LoadBiblePassage(passage, version, bookNumber, firstChapter, lastChapter, firstVerse, lastVerse, 0, reload);
    // The record started with the cue's own slides and may hold title or blank pages, so a slide
    // count proves nothing; at least one verse slide is required.
    const bool hasVerse = std::any_of(passage.slides.begin(), passage.slides.end(),
                                      [](const CBibleVerseSlide& s) { return s.type == BibleSlideVerse; });
    if (passage.Version.empty() || !hasVerse)
        return false;
    TakeLoadedPassage(passage, cue, reload);
    return true;
}

bool LoadBibleCuePassage(CBibleItem& cue, const wxString& version, const wxString& book, int firstChapter,
                         int lastChapter, int firstVerse, int lastVerse, int, bool reload)
{
    // The cue's present book number is the fallback when the version does not know the book name.
    return LoadBibleCuePassageByNumber(cue, version, BookNumberInVersion(version, book, cue.BookNumber),
                                       firstChapter, lastChapter, firstVerse, lastVerse, reload);
}

int AddBibleCueVerse(CBibleItem& cue, const wxString& version, int bookNumber, int chapter, int verse, bool atEnd)
{
    CBiblePassage passage = PassageOfCue(cue);
    passage.Version = cue.Version;
    const size_t before = passage.slides.size();
    int index = AddBibleVerse(passage, version, bookNumber, chapter, verse, atEnd);
    // The index is used both in the record and as the insert position in the cue. That works
    // because PassageOfCue copies the slides one for one and exactly one was added.
    if (index < 0 || passage.slides.size() != before + 1)
        return -1;
    // The pages already there keep their own settings: only the new verse is made.
    const CBibleVerseSlide& added = passage.slides[static_cast<size_t>(index)];
    CVerse page(added.chapter, added.verse, added.startVerseOffset, added.text, added.sub);
    page.PageNumber = added.pageNumber;
    page.Background.SetSourceType(kSourceInheritCue);
    cue.Slides.InsertAt(index, page);
    CopyPassageReference(passage, cue);
    cue.SetTitle(cue.GetDefaultName());
    // With one verse per page the new page is formatted alone and the font size is then evened out
    // over the cue. In the other modes a page can share verses, so pagination runs from the new
    // slide.
    if (cue.SplitMode == SplitOneVersePerPage) {
        cue.ReformatPages(index, index);
        cue.UseSmallestFontSize();
    } else {
        cue.PaginateStanza(index, 2, cue.SplitMode);
    }
    return index;
}

std::unique_ptr<CBibleItem> CreateItemFromExcerpt(const CExcerpt& excerpt, const wxString& version,
                                                  const wxString& templateName)
{
    auto cue = std::make_unique<CBibleItem>();
    // The template comes first because the load takes its split mode and its title and blank
    // screen settings from the cue. The load's result is not passed on: without the verse, the
    // caller gets the cue as the template left it.
    ApplyTemplateByName(cue.get(), templateName, true);
    LoadBibleCuePassageByNumber(*cue, version, excerpt.bookNumber, excerpt.chapter, excerpt.chapter,
                                excerpt.verse, excerpt.verse, true);
    return cue;
}

bool ExtendPassageRange(CPassageRange& range, bool next, const std::function<int()>& bookLastChapter,
                        const std::function<int(int chapter)>& chapterLastVerse)
{
    // If chapter 3 has 36 verses, a range ending at 3:36 grows to 4:1, and one ending at 3:20 to
    // 3:21. The book's last chapter is asked for only at the end of a chapter, and the range is
    // unchanged when false is returned.
    if (next) {
        if (range.lastVerse >= chapterLastVerse(range.lastChapter)) {
            if (range.lastChapter >= bookLastChapter())
                return false;
            ++range.lastChapter;
            range.lastVerse = 1;
        } else {
            ++range.lastVerse;
        }
        return true;
    }
    // Backwards, a range starting at 4:1 moves to the last verse of chapter 3. The chapter is
    // lowered first, since the verse count needed is that of the earlier chapter.
    if (range.firstVerse < 2) {
        if (range.firstChapter < 2)
            return false;
        --range.firstChapter;
        range.firstVerse = chapterLastVerse(range.firstChapter);
    } else {
        --range.firstVerse;
    }
    return true;
}

bool CanExtendPrevious(const CPassageRange& range)
{
    return range.firstVerse > 1 || range.firstChapter > 1;
}

bool CanExtendNext(const CPassageRange& range, int bookLastChapter, int endChapterLastVerse)
{
    // The exact opposite of the case in which ExtendPassageRange refuses to go forward, so the two
    // must change together. Here the limits are passed as numbers already looked up.
    return range.lastVerse < endChapterLastVerse || range.lastChapter < bookLastChapter;
}

std::vector<int> ShownPageSlides(const CBibleItem& cue)
{
    // The results are indexes into cue.Slides, not tile numbers: if slide 2 of 4 continues a verse
    // as a blank page, the list is 0, 1, 3.
    std::vector<int> slides;
    for (int i = 0; i < cue.Slides.GetSize(); ++i)
        if (!cue.Slides[i].IsBlankSub1())
            slides.push_back(i);
    return slides;
}
