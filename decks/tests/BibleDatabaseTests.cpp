/*
 * Writes small Bibles to temporary folders and checks the path from file to slide: a folder scan
 * builds the version list, the list is published, and passages, references and searches then find
 * a version by its name. The published list is shared by the whole process, so the fixture fills
 * it in SetUp and empties it in TearDown, while the plain tests that publish a list empty it at
 * their end. A file must be committed before its folder is scanned, and the list published before
 * a book list or passage asks for the version. Much of the expected data follows from the verse
 * texts, which spell out their own chapter and verse. Later tests repeat the work with the search
 * index dropped, with a worker rebuilding the list, and with Jet files.
 */
#include "decks/BibleCue.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BiblePassage.h"
#include "decks/BibleVersions.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "model/BibleItem.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The path comes back as UTF-8 bytes, so it is decoded as such and not by the current locale.
wxString Dir(const char* hint)
{
    return wxString::FromUTF8(testsupport::MakeTempDir(hint));
}

// A small Bible: Genesis 1-2, Psalms 23, John 3-4 and Revelation 22, with texts that
// name their reference so that each slide can be checked.
void WriteTestBible(const wxString& path, const wxString& name, const wxString& abbrev)
{
    // A fatal assertion returns from this helper and not from the test that called it, which is
    // also why the helper must return void.
    CBibleDatabaseWriter w(path, name, abbrev, false, true);
    ASSERT_TRUE(w.IsOk()) << w.GetError();
    // The last number gives the book's place in the Bible, apart from its book number. The numbers
    // leave gaps, so a request for a book this Bible lacks can be tested.
    w.AddBook(100, wxT("Genesis"), 1);
    w.AddBook(118, wxT("Psalms"), 2);
    w.AddBook(303, wxT("John"), 3);
    w.AddBook(326, wxT("Revelation"), 4);
    // Verses run from 1 to the given count and the page changes at every tenth verse: chapter 3
    // verse 9 is on p30 (30 + 0), verse 10 on p31 (30 + 1).
    auto add = [&](int book, int chapter, int verses, const char* word) {
        for (int v = 1; v <= verses; ++v)
            w.AddVerse(book, chapter, v, wxString::Format(wxT("%s %d:%d"), word, chapter, v), 0,
                       wxString::Format(wxT("p%d"), chapter * 10 + v / 10));
    };
    add(100, 1, 3, "In the beginning");
    add(100, 2, 2, "Garden");
    add(118, 1, 6, "Blessed");
    // These six verses and John 6:1 are the ones that contain "lord", which gives the counts of 7,
    // 6 and 1 in the search table.
    add(118, 23, 6, "The LORD is my shepherd");
    add(303, 3, 36, "Jesus answered");
    add(303, 4, 54, "Samaria");
    add(326, 22, 21, "Amen");
    // Windows line ends and trailing blanks, so that a loaded slide can show they were cleaned
    // away.
    w.AddVerse(303, 5, 1, wxT("Line one\r\nLine two \t \r\n"));
    // One verse holds the characters that could upset a query: an apostrophe, double quotes, a
    // percent sign, an underscore and a capital letter outside ASCII. It is also the last verse of
    // John, so chapters past 6 are clamped to it.
    w.AddVerse(303, 6, 1, wxT("It is the Lord's doing, ¡SEÑOR! said \"he\"; 100% sure_ok"));
    ASSERT_TRUE(w.Commit()) << w.GetError();
}

// Runs the Jet fixture writer with the given Python table description.
void WriteJetFile(const wxString& path, const wxString& tables)
{
    // The tools folder goes to the front of Python's module path so that make_mdb is found there.
    // The table description is pasted in as source and must define TABLES.
    std::string tools;
    ASSERT_TRUE(testsupport::FindSharedTools(tools));
    const wxString script = wxT("import sys\nsys.path.insert(0, '") + wxString::FromUTF8(tools) + wxT("')\nfrom make_mdb import *\n")
        + tables + wxT("\nwrite_mdb(sys.argv[1], TABLES)\n");
    // The argument array holds bare pointers into these two buffers, so they must be named
    // variables that live until wxExecute returns.
    const wxScopedCharBuffer s = script.utf8_str();
    const wxScopedCharBuffer p = path.utf8_str();
    // With "-c", Python puts the path after the script into sys.argv[1], where the script's last
    // line reads it. The null ends the list for wxExecute.
    const char* argv[] = {"python3", "-c", s.data(), p.data(), nullptr};
    // A synchronous wxExecute returns the exit code, or -1 if the program could not be started, so
    // 0 means that Python ran and wrote the file.
    ASSERT_EQ(wxExecute(argv, wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
}

// Gives a test a library of its own holding one version, "Test Bible" (TB), already published and
// ready to be looked up by name.
class BibleFixture : public ::testing::Test {
protected:
    // The file is written before the list is loaded, since loading scans the folder. The profile
    // lies in a new folder, so no switched-off versions are read from it. A fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        library = Dir("bibles");
        SetBibleLibraryFolder(library);
        WriteTestBible(Paths::Join(library, wxT("test.msb")), wxT("Test Bible"), wxT("TB"));
        CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
        LoadBibleVersions(library, profile, wxT("Bibles"));
        ASSERT_EQ(GetBibleVersions()->size(), 1u);
    }
    // The list outlives the test object; emptying it keeps the next test from finding a version
    // whose files belong to this one.
    void TearDown() override { PublishBibleVersions({}); }

    // Reads a typed reference with a fresh book list and returns the loaded passage.
    // ParseReference rewrites the text in its full form, which is kept in the reference member for
    // the caller to compare. The check is non-fatal because a function that returns a value cannot
    // use a fatal assertion.
    CBiblePassage Parse(const char* typed)
    {
        CBiblePassage cue;
        CBibleBookList books;
        wxString text = wxString::FromUTF8(typed);
        bool changed = false;
        EXPECT_TRUE(books.ParseReference(cue, text, wxT("Test Bible"), changed));
        reference = text;
        return cue;
    }

    wxString library;
    wxString reference;
};

// The limits go chapter, verse, chapter, verse here, whereas LoadBiblePassage and CPassageRange
// take both chapters first and then both verses.
struct PassageCase {
    const char* typed;
    int firstChapter, firstVerse, lastChapter, lastVerse;
    size_t slides;
    const char* reference;
};

// Joins the fixture to the table, so SetUp builds the library anew for each row.
class PassageLoading : public BibleFixture, public ::testing::WithParamInterface<PassageCase> {};

TEST_P(PassageLoading, ClampsAndLoads)
{
    const PassageCase& c = GetParam();
    const CBiblePassage cue = Parse(c.typed);
    EXPECT_EQ(cue.FirstChapter, c.firstChapter);
    EXPECT_EQ(cue.FirstVerse, c.firstVerse);
    EXPECT_EQ(cue.LastChapter, c.lastChapter);
    EXPECT_EQ(cue.LastVerse, c.lastVerse);
    EXPECT_EQ(cue.slides.size(), c.slides);
    EXPECT_EQ(reference.utf8_string(), c.reference);
}

// A chapter alone means its whole length, but an end chapter without a verse stops at its verse 1:
// "John 3-4" gives 36 + 1 = 37 slides. From 3:35 to 4:2 there are two verses in each chapter, so
// 4. The dash literal is split because a hex escape takes in following hex digits, and the "4"
// would otherwise become part of it.
INSTANTIATE_TEST_SUITE_P(
    Table, PassageLoading,
    ::testing::Values(PassageCase{"John 3", 3, 1, 3, 36, 36, "John 3:1-36 (TB)"},
                      PassageCase{"John 3:16", 3, 16, 3, 16, 1, "John 3:16 (TB)"},
                      PassageCase{"John 3:16-18", 3, 16, 3, 18, 3, "John 3:16-18 (TB)"},
                      PassageCase{"John 3:35\xE2\x80\x93" "4:2", 3, 35, 4, 2, 4, "John 3:35-4:2 (TB)"},
                      PassageCase{"John 3-4", 3, 1, 4, 1, 37, "John 3:1-4:1 (TB)"},
                      PassageCase{"John 30:1", 6, 1, 6, 1, 1, "John 6:1 (TB)"},
                      PassageCase{"John 3:99", 3, 36, 3, 36, 1, "John 3:36 (TB)"},
                      PassageCase{"Ps 23 (TB)", 23, 1, 23, 6, 6, "Psalms 23:1-6 (TB)"},
                      PassageCase{"John 3:16 (Test Bible)", 3, 16, 3, 16, 1, "John 3:16 (TB)"},
                      // An unknown book gives the first book.
                      PassageCase{"Xyz 1:1", 1, 1, 1, 1, 1, "Genesis 1:1 (TB)"},
                      // "jn" with numbers is read by its first letter: Joshua, which this
                      // Bible lacks, so the first book, clamped to its end.
                      PassageCase{"jn 3:16", 2, 2, 2, 2, 1, "Genesis 2:2 (TB)"}));

TEST_F(BibleFixture, SlidesCarryCleanTextAndPages)
{
    // The stored text ends in blanks and a line break and has "\r\n" inside; the slide keeps a
    // single "\n" between the lines and nothing after the last word.
    CBiblePassage cue = Parse("John 5:1");
    ASSERT_EQ(cue.slides.size(), 1u);
    EXPECT_EQ(cue.slides[0].text, wxT("Line one\nLine two"));
    cue = Parse("John 3:9-11");
    ASSERT_EQ(cue.slides.size(), 3u);
    EXPECT_EQ(cue.slides[0].text, wxT("Jesus answered 3:9"));
    EXPECT_EQ(cue.slides[0].type, BibleSlideVerse);
    // The range runs from the page of the first verse to that of the last: 3:9 is on p30, 3:10 and
    // 3:11 on p31.
    EXPECT_EQ(cue.PageRange, wxT("p30-p31"));
    EXPECT_EQ(cue.Book, wxT("John"));
    EXPECT_EQ(cue.BookNumber, 303);
    EXPECT_EQ(cue.Abbrev, wxT("TB"));
}

TEST_F(BibleFixture, PassageBeyondTheBookFallsBackToItsLastVerse)
{
    CBiblePassage cue;
    // The arguments after the book are first chapter, last chapter, first verse, last verse.
    // Revelation has chapter 22 alone here, so 40:5 becomes 22:5 with the verse kept.
    LoadBiblePassage(cue, wxT("Test Bible"), 326, 40, 40, 5, 5, 1, true);
    ASSERT_EQ(cue.slides.size(), 1u);
    EXPECT_EQ(cue.FirstChapter, 22);
    EXPECT_EQ(cue.FirstVerse, 5);
    EXPECT_EQ(cue.slides[0].text, wxT("Amen 22:5"));

    // A verse beyond the book's last verse number (John ends at 6:1): verse 1 of that chapter.
    CBiblePassage gap;
    // John 5 has just verse 1, and the book's last verse number is 1 as well, so verse 9 lies past
    // both.
    LoadBiblePassage(gap, wxT("Test Bible"), 303, 5, 5, 9, 9, 1, true);
    ASSERT_EQ(gap.slides.size(), 1u);
    EXPECT_EQ(gap.FirstVerse, 1);
    EXPECT_EQ(gap.slides[0].text, wxT("Line one\nLine two"));

    // A missing verse within the book's range gives no verse slides.
    CBiblePassage none;
    // Psalms holds chapters 1 and 23 here, so 10:1 falls in the gap between them and is not moved
    // to a neighbour.
    LoadBiblePassage(none, wxT("Test Bible"), 118, 10, 10, 1, 1, 1, true);
    EXPECT_TRUE(none.slides.empty());
}

TEST_F(BibleFixture, TitleAndBlankPagesFollowTheOptions)
{
    CBiblePassage cue;
    cue.IncludeTitleScreen = true;
    cue.IncludeBlankScreen = true;
    cue.IncludeBlankScreenTop = true;
    // The cue has no slides yet, so neither blank option takes effect: one title and two verses
    // make three slides.
    LoadBiblePassage(cue, wxT("Test Bible"), 100, 1, 1, 1, 2, 1, true);
    // Blank pages come back only where the old slides had them.
    ASSERT_EQ(cue.slides.size(), 3u);
    EXPECT_EQ(cue.slides[0].type, BibleSlideTitle);
    CBibleVerseSlide blank;
    blank.type = BibleSlideBlank;
    // A blank at each end makes five slides, and page 4 is the last of them.
    cue.slides.insert(cue.slides.begin(), blank);
    cue.slides.push_back(blank);
    cue.currentPage = 4;
    // Reloading with one verse gives blank, title, verse, blank. Page 4 no longer exists among
    // four slides, so the current page moves back to the last index, 3.
    LoadBiblePassage(cue, wxT("Test Bible"), 100, 1, 1, 1, 1, 1, true);
    ASSERT_EQ(cue.slides.size(), 4u);
    EXPECT_EQ(cue.slides[0].type, BibleSlideBlank);
    EXPECT_EQ(cue.slides[1].type, BibleSlideTitle);
    EXPECT_EQ(cue.slides[2].type, BibleSlideVerse);
    EXPECT_EQ(cue.slides[3].type, BibleSlideBlank);
    EXPECT_EQ(cue.currentPage, 3);
}

TEST_F(BibleFixture, MissingBookOrVersionLeavesTheCue)
{
    // In test mode the message boxes are recorded and can be read back with Shown; the record is
    // cleared first so that the count below covers this test alone.
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    CBiblePassage cue;
    // The version exists but the book does not: the message appears and the cue still takes the
    // version's name, though it gets no slides.
    LoadBiblePassage(cue, wxT("Test Bible"), 999, 1, 1, 1, 1, 1, true);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxT("Internal error 117"));
    EXPECT_TRUE(cue.slides.empty());
    EXPECT_EQ(cue.Version, wxT("Test Bible"));

    // With an unknown version the cue's version stays empty, and adding a verse answers -1 in
    // place of a slide index.
    CBiblePassage other;
    LoadBiblePassage(other, wxT("No Such Bible"), 303, 3, 3, 16, 16, 1, true);
    EXPECT_TRUE(other.Version.empty());
    EXPECT_EQ(AddBibleVerse(other, wxT("No Such Bible"), 303, 3, 16, true), -1);
}

TEST_F(BibleFixture, NextVerseStepsOverChapterAndBookEnds)
{
    CBiblePassage cue;
    LoadBiblePassage(cue, wxT("Test Bible"), 303, 3, 3, 16, 16, 1, true);
    // The source is refreshed after each load and before the reference is formatted; format 7 then
    // names the verse that follows the passage.
    RefreshBibleSource(cue);
    EXPECT_EQ(cue.FormatReference(7), wxT("John 3:17"));
    LoadBiblePassage(cue, wxT("Test Bible"), 303, 3, 3, 36, 36, 1, true);
    RefreshBibleSource(cue);
    EXPECT_EQ(cue.FormatReference(7), wxT("John 4:1"));
    // Genesis ends at 2:2 in this Bible, so the next verse is in the next book it contains,
    // Psalms, not in the book that would usually follow.
    LoadBiblePassage(cue, wxT("Test Bible"), 100, 2, 2, 2, 2, 1, true);
    RefreshBibleSource(cue);
    EXPECT_EQ(cue.FormatReference(7), wxT("Psalms 1:1"));
    // After the last verse of the last book the next verse wraps round to the first verse of the
    // first book.
    LoadBiblePassage(cue, wxT("Test Bible"), 326, 22, 22, 21, 21, 1, true);
    RefreshBibleSource(cue);
    EXPECT_EQ(cue.FormatReference(7), wxT("Genesis 1:1"));
}

TEST_F(BibleFixture, AddVerseAtEitherEnd)
{
    CBiblePassage cue;
    cue.IncludeTitleScreen = true;
    LoadBiblePassage(cue, wxT("Test Bible"), 303, 3, 3, 16, 16, 1, true);
    ASSERT_EQ(cue.slides.size(), 2u);
    // The result is the index of the new slide. With the title at 0 and verse 16 at 1, verse 17
    // lands at 2.
    EXPECT_EQ(AddBibleVerse(cue, wxT("Test Bible"), 303, 3, 17, true), 2);
    EXPECT_EQ(cue.LastVerse, 17);
    // False adds at the front, but behind the title slide: verse 15 takes index 1 and the verses
    // after it move up.
    EXPECT_EQ(AddBibleVerse(cue, wxT("Test Bible"), 303, 3, 15, false), 1);
    EXPECT_EQ(cue.FirstVerse, 15);
    EXPECT_EQ(cue.slides[1].text, wxT("Jesus answered 3:15"));
}

TEST_F(BibleFixture, PassageLoadsStraightIntoTheCueWithTitleAndInheritedBackgrounds)
{
    CBibleItem cue;
    cue.IncludeTitleScreen = 1;
    // Loads into the cue model itself, by book number. The title and verses 16 to 18 make at least
    // four slides, and the cue's title becomes its default name.
    ASSERT_TRUE(LoadBibleCuePassageByNumber(cue, wxT("Test Bible"), 303, 3, 3, 16, 18, true));
    EXPECT_EQ(cue.Version, wxT("Test Bible"));
    EXPECT_EQ(cue.Title, cue.GetDefaultName());
    EXPECT_TRUE(cue.Title.StartsWith(wxT("John 3:16-18"))) << cue.Title;
    ASSERT_GE(cue.Slides.GetSize(), 4);
    for (const CVerse& slide : cue.Slides)
        EXPECT_EQ(slide.Background.SourceType, kSourceInheritCue);
    // An unknown version leaves the cue as it was.
    const int slides = cue.Slides.GetSize();
    // The call reports failure, and the slide count and first verse show that the earlier passage
    // is still in place.
    EXPECT_FALSE(LoadBibleCuePassageByNumber(cue, wxT("No Such Bible"), 303, 4, 4, 1, 1, true));
    EXPECT_EQ(cue.Slides.GetSize(), slides);
    EXPECT_EQ(cue.FirstVerse, 16);

    CExcerpt hit;
    hit.bookNumber = 118;
    hit.chapter = 23;
    hit.verse = 1;
    // The hit supplies just book, chapter and verse; the new cue, owned by the caller, gets its
    // book name from the version and covers that one verse.
    const std::unique_ptr<CBibleItem> made = CreateItemFromExcerpt(hit, wxT("Test Bible"), wxString());
    EXPECT_EQ(made->Book, wxT("Psalms"));
    EXPECT_EQ(made->FirstVerse, 1);
    EXPECT_EQ(made->LastVerse, 1);
    EXPECT_TRUE(made->CanFire() || made->Slides.GetSize() > 0);
}

TEST_F(BibleFixture, ExtendingStepsOverChapterEndsAndStopsAtTheBookEnds)
{
    CBibleBookList books;
    wxString version = wxT("Test Bible");
    ASSERT_TRUE(books.LoadBooks(version));
    // Here moved is the expected answer; where it is false, the expected range equals the starting
    // one.
    struct Case {
        int book;
        CPassageRange from;
        bool next, moved;
        CPassageRange to;
    };
    // Going on from John 3:36 leads to 4:1, and going back from 4:1 leads to 3:36, so the verse
    // count of the neighbouring chapter is needed. The end of Revelation and the start of Genesis
    // stay put, since a range does not cross into another book.
    const Case cases[] = {
        {303, {3, 3, 16, 18}, true, true, {3, 3, 16, 19}},
        {303, {3, 3, 16, 36}, true, true, {3, 4, 16, 1}},
        {326, {22, 22, 20, 21}, true, false, {22, 22, 20, 21}},
        {303, {3, 3, 16, 18}, false, true, {3, 3, 15, 18}},
        {303, {4, 4, 1, 2}, false, true, {3, 4, 36, 2}},
        {100, {1, 1, 1, 2}, false, false, {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        // ExtendPassageRange changes the range it is given, so it works on a copy and the case
        // stays intact for the messages.
        CPassageRange range = c.from;
        // The book's limits are passed in as functions: one gives the last chapter, the other the
        // last verse of whichever chapter the step asks about.
        const bool moved = ExtendPassageRange(
            range, c.next, [&] { return books.GetLastChapter(c.book); },
            [&](int chapter) { return books.GetLastVerse(c.book, chapter); });
        EXPECT_EQ(moved, c.moved) << c.book << " " << c.from.lastChapter;
        EXPECT_EQ(range.firstChapter, c.to.firstChapter);
        EXPECT_EQ(range.lastChapter, c.to.lastChapter);
        EXPECT_EQ(range.firstVerse, c.to.firstVerse);
        EXPECT_EQ(range.lastVerse, c.to.lastVerse);
    }
    // Going back needs no book limits, because the start is 1:1 in any book. Going on needs the
    // last chapter and the last verse: 3:36 may continue when the book has 21 chapters, though 36
    // ends its own chapter.
    EXPECT_FALSE(CanExtendPrevious({1, 1, 1, 3}));
    EXPECT_TRUE(CanExtendPrevious({2, 2, 1, 3}));
    EXPECT_FALSE(CanExtendNext({22, 22, 1, 21}, 22, 21));
    EXPECT_TRUE(CanExtendNext({3, 3, 1, 36}, 21, 36));
}

struct SearchCase {
    const char* text;
    int scope;
    unsigned hits;
    const char* message;
};

class Search : public BibleFixture, public ::testing::WithParamInterface<SearchCase> {};

// Runs one search three ways: plainly, on a warmed book list, and on a copy whose index table was
// dropped. The hit counts must equal the table's and the texts must agree in the same order.
TEST_P(Search, FindsVersesLikeTheirText)
{
    const SearchCase& c = GetParam();
    CBibleBookList books;
    wxString version = wxT("Test Bible");
    ASSERT_TRUE(books.LoadBooks(version));
    std::vector<CExcerpt> excerpts;
    wxString message;
    // The two zeros are the ends of a book range, which the SearchBookRange scope uses; the scopes
    // in this table leave them at 0.
    EXPECT_EQ(SearchBible(books, wxString::FromUTF8(c.text), c.scope, 0, 0, excerpts, message), c.hits);
    EXPECT_EQ(excerpts.size(), c.hits);
    EXPECT_EQ(message.utf8_string(), c.message);

    // The same hits from a version readied for searches when its books were loaded.
    CBibleBookList warmed;
    wxString warmedVersion = wxT("Test Bible");
    ASSERT_TRUE(warmed.LoadBooks(warmedVersion));
    // Warming follows LoadBooks because it prepares the version that the list has open.
    warmed.WarmForSearches();
    std::vector<CExcerpt> warmedExcerpts;
    EXPECT_EQ(SearchBible(warmed, wxString::FromUTF8(c.text), c.scope, 0, 0, warmedExcerpts, message), c.hits);
    // The count checks above do not stop the test, so the loop goes no further than the shorter
    // list.
    for (size_t i = 0; i < std::min(excerpts.size(), warmedExcerpts.size()); ++i)
        EXPECT_EQ(excerpts[i].text, warmedExcerpts[i].text);

    // The same hits without the search index: the index only makes it faster.
    ExecuteSql(*books.GetDatabase(), "SELECT 1"); // the list's database stays usable
    // The index is dropped from a copy, which leaves the fixture's own file as it was for the list
    // that still has it open.
    const wxString copy = Paths::Join(Dir("noindex"), wxT("copy.msb"));
    ASSERT_TRUE(wxCopyFile(Paths::Join(library, wxT("test.msb")), copy));
    {
        // The inner block ends the writing session before the copy is scanned and opened for
        // reading.
        CDbSession rw;
        ASSERT_TRUE(OpenJetDatabase(rw, copy, false));
        ExecuteSql(rw, "DROP TABLE " + QuoteSqlName(BibleSearchTableName(wxT("Bible"))));
    }
    CBibleDescArray list;
    list.AddFolder(Paths::FolderOf(copy));
    // The copy still carries the name "Test Bible" inside. Renaming the entry and publishing this
    // list in place of the fixture's makes sure the lookup reaches the file without an index.
    list[0].name = wxT("Copy");
    PublishBibleVersions(list);
    CBibleBookList plain;
    wxString copyName = wxT("Copy");
    ASSERT_TRUE(plain.LoadBooks(copyName));
    std::vector<CExcerpt> plainExcerpts;
    EXPECT_EQ(SearchBible(plain, wxString::FromUTF8(c.text), c.scope, 0, 0, plainExcerpts, message), c.hits);
    for (size_t i = 0; i < std::min(excerpts.size(), plainExcerpts.size()); ++i)
        EXPECT_EQ(excerpts[i].text, plainExcerpts[i].text);
}

// An underscore stands for one character, so "answered 3:1_" finds verses 10 to 19 and not verse 1
// itself. A percent sign stands for any run, even an empty one, so "23:1%" finds 23:1. "4:5"
// matches anywhere in the text: verse 5 and verses 50 to 54 make six. Case is ignored for letters
// outside ASCII too.
INSTANTIATE_TEST_SUITE_P(
    Table, Search,
    ::testing::Values(SearchCase{"lord", SearchEntireBible, 7, "Found 7 matches"},
                      SearchCase{"Lord's", SearchEntireBible, 1, "Found 1 match"},
                      SearchCase{"lord", SearchOldTestament, 6, "Found 6 matches"},
                      SearchCase{"lord", SearchNewTestament, 1, "Found 1 match"},
                      SearchCase{"se\xC3\xB1or", SearchEntireBible, 1, "Found 1 match"},
                      SearchCase{"\"\"he\"\"", SearchEntireBible, 1, "Found 1 match"},
                      SearchCase{"answered 3:1_", SearchEntireBible, 10, "Found 10 matches"},
                      SearchCase{"100% sure", SearchEntireBible, 1, "Found 1 match"},
                      SearchCase{"shepherd 23:1%", SearchEntireBible, 1, "Found 1 match"},
                      SearchCase{"xyzzy", SearchEntireBible, 0, "Found 0 matches"},
                      SearchCase{"4:5", SearchEntireBible, 6, "Found 6 matches"}));

TEST_F(BibleFixture, SearchHitsComeInBookOrderWithLabels)
{
    CBibleBookList books;
    wxString version = wxT("Test Bible");
    ASSERT_TRUE(books.LoadBooks(version));
    std::vector<CExcerpt> excerpts;
    wxString message;
    ASSERT_EQ(SearchBible(books, wxT("22:5"), SearchEntireBible, 0, 0, excerpts, message), 1u);
    excerpts[0].FormatLabel();
    EXPECT_EQ(excerpts[0].label, wxT("Reve 22:5:"));
    // An empty search text finds nothing, rather than matching each verse.
    EXPECT_EQ(SearchBible(books, wxT(""), SearchEntireBible, 0, 0, excerpts, message), 0u);
    // "Amen" occurs in Revelation alone, so limiting the range to John (303 to 303) leaves no
    // hits.
    EXPECT_EQ(SearchBible(books, wxT("Amen"), SearchBookRange, 303, 303, excerpts, message), 0u);
    // Genesis 1:1 and Psalms 1:1 both match, and they come in the order of the books.
    ASSERT_EQ(SearchBible(books, wxT("1:1"), SearchEntireBible, 0, 0, excerpts, message), 2u);
    EXPECT_EQ(excerpts[0].bookName, wxT("Genesis"));
    EXPECT_EQ(excerpts[1].bookName, wxT("Psalms"));

    // A search with fewer hits refills the same list: nothing of the earlier hits stays.
    for (CExcerpt& e : excerpts)
        e.FormatLabel();
    // The labels were filled just before, so an entry reused with its old label would be noticed
    // here: a search leaves the label empty until FormatLabel is called.
    ASSERT_EQ(SearchBible(books, wxT("22:5"), SearchEntireBible, 0, 0, excerpts, message), 1u);
    ASSERT_EQ(excerpts.size(), 1u);
    EXPECT_TRUE(excerpts[0].label.empty());
    EXPECT_EQ(excerpts[0].bookName, wxT("Revelation"));
    EXPECT_EQ(excerpts[0].chapter, 22);
    EXPECT_EQ(excerpts[0].verse, 5);
    EXPECT_TRUE(excerpts[0].text.Contains(wxT("22:5")));
    excerpts[0].FormatLabel();
    EXPECT_EQ(excerpts[0].label, wxT("Reve 22:5:"));
}

// One book list searched across version changes: each search reads the version the list
// has open, with that version's columns and index, never those of the one before.
TEST_F(BibleFixture, SearchesFollowTheListThroughVersionChanges)
{
    {
        // This version is written with start verses, which the fixture's version does not have, so
        // the two differ in their columns.
        CBibleDatabaseWriter w(Paths::Join(library, wxT("merged.msb")), wxT("Merged Bible"), wxT("MB"), true, false);
        ASSERT_TRUE(w.IsOk()) << w.GetError();
        w.AddBook(100, wxT("Genesis"), 1);
        w.AddVerse(100, 1, 1, wxT("In the beginning"));
        // The last argument is the start verse: the row is stored as verse 3 and covers verses 2
        // to 3, which is why its label reads 1:2-3.
        w.AddVerse(100, 1, 3, wxT("The Lord made rows two and three"), 2);
        w.AddVerse(100, 1, 4, wxT("ab ab"));
        ASSERT_TRUE(w.Commit()) << w.GetError();
    }
    {
        // Without its index table, this version must be searched in the other way, while the
        // fixture's version keeps its index.
        CDbSession rw;
        ASSERT_TRUE(OpenJetDatabase(rw, Paths::Join(library, wxT("merged.msb")), false));
        ExecuteSql(rw, "DROP TABLE " + QuoteSqlName(BibleSearchTableName(wxT("Bible"))));
    }
    CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
    // The folder now holds two files, so it is scanned again to publish both versions together.
    LoadBibleVersions(library, profile, wxT("Bibles"));
    ASSERT_EQ(GetBibleVersions()->size(), 2u);

    // A label has the first four letters of the book and the chapter padded to two places, hence
    // the two spaces before a one-digit chapter. The steps go back to the first version after the
    // second one to show that nothing of it lingers.
    struct Step {
        const char* version;
        const char* text;
        unsigned hits;
        const char* firstLabel; // the first hit's label, or "" without hits
    } steps[] = {
        {"Test Bible", "lord", 7, "Psal 23:1:"},
        {"Test Bible", "4:5", 6, "John  4:5:"},
        {"Merged Bible", "lord", 1, "Gene  1:2-3:"}, // without the index, with start verses
        {"Merged Bible", "ab", 1, "Gene  1:4:"},
        {"Merged Bible", "jesus", 0, ""},
        {"Test Bible", "lord", 7, "Psal 23:1:"}, // with the index again, without start verses
        {"Test Bible", "ab", 0, ""},
        {"Test Bible", "Jesus answered 3:36", 1, "John  3:36:"},
    };
    // One list serves all the steps on purpose; a new one in each step could not show leftovers
    // from the version before.
    CBibleBookList books;
    for (const Step& s : steps) {
        wxString version = wxString::FromUTF8(s.version);
        books.LoadBooks(version);
        // The name the list now has open is what shows that the switch happened, so it is checked
        // before the search.
        ASSERT_EQ(books.GetVersionName(), version);
        std::vector<CExcerpt> excerpts;
        wxString message;
        EXPECT_EQ(SearchBible(books, wxString::FromUTF8(s.text), SearchEntireBible, 0, 0, excerpts, message), s.hits)
            << s.version << ": " << s.text;
        // This must stop the test on a mismatch, because the first hit is read below.
        ASSERT_EQ(excerpts.size(), s.hits);
        if (excerpts.empty())
            continue;
        excerpts[0].FormatLabel();
        EXPECT_EQ(excerpts[0].label.utf8_string(), s.firstLabel) << s.version << ": " << s.text;
    }
}

TEST(BibleVersionList, ReadsTheBibleExtensionsOnly)
{
    // The same names the installed-resources tree lists in its Bible group.
    const struct {
        const wchar_t* file;
        // Expected result for the name: the extension is compared without regard to case, and
        // .mdb1 counts while .mdb2 does not.
        bool listed;
    } cases[] = {
        {L"a.mdb", true},  {L"b.MMB", true}, {L"c.msb", true},   {L"d.mdb1", true},
        {L"e.MDB1", true}, {L"f.db", false}, {L"g.mdb2", false}, {L"h.mb", false},
    };
    const wxString root = Dir("extensions");
    // Each file gets a complete Bible, so the extension alone decides whether it is listed.
    for (const auto& c : cases)
        WriteTestBible(Paths::Join(root, c.file), wxString(c.file).BeforeFirst('.'), wxString(c.file));
    CBibleDescArray list;
    list.AddFolder(root);
    // FindByPath gives a negative number for a file that is not in the list.
    for (const auto& c : cases)
        EXPECT_EQ(list.FindByPath(Paths::Join(root, c.file)) >= 0, c.listed) << wxString(c.file);
    EXPECT_EQ(list.size(), 5u);
}

TEST(BibleVersionList, ScansFoldersAndKeepsSwitchedOffVersions)
{
    const wxString root = Dir("scan");
    // The folder name ends in .mdb on purpose: it must be entered like any other folder and not be
    // taken for a Bible file.
    ASSERT_TRUE(wxFileName::Mkdir(Paths::Join(root, wxT("sub/deeper.mdb")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    WriteTestBible(Paths::Join(root, wxT("b.msb")), wxT("King James Version"), wxT("KJV"));
    WriteTestBible(Paths::Join(root, wxT("sub/a.MMB")), wxT("Alpha"), wxT("AL"));
    WriteTestBible(Paths::Join(root, wxT("sub/deeper.mdb/c.mdb")), wxT("Alpha"), wxT("AL2"));
    WriteTestBible(Paths::Join(root, wxT("sub/ignored.db")), wxT("Ignored"), wxT("IG"));
    {
        // The extension fits but the content does not, so the scan has to pass over it. The block
        // closes the file before the scan starts.
        wxFile junk(Paths::Join(root, wxT("junk.mdb")), wxFile::write);
        junk.Write("not a database");
    }
    CBibleDescArray list;
    list.AddFolder(root);
    // Files in the root, in the subfolder and in the folder named like a database are found, then
    // sorted by name; two versions may share a name.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, wxT("Alpha"));
    EXPECT_EQ(list[1].name, wxT("Alpha"));
    EXPECT_EQ(list[2].name, wxT("King James Version"));
    // Name lookup ignores case and spaces and gives the first of two equal names. Abbreviations
    // ignore case but not spaces, so "K J V" finds nothing.
    EXPECT_EQ(list.FindAvailableByName(wxT("alpha")), 0);
    EXPECT_EQ(list.FindAvailableByName(wxT("KingJamesVersion")), 2);
    EXPECT_EQ(list.FindAvailableByAbbreviation(wxT("kjv")), 2);
    EXPECT_EQ(list.FindAvailableByAbbreviation(wxT("K J V")), -1);

    // Switch two off, save, and read back at the next start; one file is gone by then.
    const wxString profilePath = Paths::Join(Dir("profile"), wxT("settings.ini"));
    CProfileFile profile(profilePath);
    list[0].available = 0;
    list[2].available = 0;
    ASSERT_TRUE(list.SaveToProfile(profile, wxT("Bibles")));
    // The profile stores the switched-off versions alone, numbered from 1: the first Alpha is
    // number 1 and King James number 2.
    EXPECT_EQ(profile.GetInt(wxT("Bibles"), wxT("Versions"), -1), 2);
    EXPECT_EQ(profile.GetString(wxT("Bible Version 2"), wxT("Path")), list[2].path);
    // The path is kept because the file is deleted while its entry is still in the profile; the
    // next load must drop that entry.
    const wxString gone = list[0].path;
    ASSERT_TRUE(wxRemoveFile(gone));

    CBibleDescArray next;
    next.LoadVersions(root, profile, wxT("Bibles"));
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next.FindByPath(gone), -1);
    // King James is still listed but switched off, and a lookup among the available versions
    // passes over it.
    EXPECT_EQ(next[1].available, 0);
    EXPECT_EQ(next[0].available, 1);
    EXPECT_EQ(next.FindAvailableByName(wxT("King James Version")), -1);

    // A rescan refreshes names but keeps the switch.
    next.AddFolder(root);
    EXPECT_EQ(next.size(), 2u);
    EXPECT_EQ(next[1].available, 0);

    // With everything switched on there is nothing to store, and the count must be written as 0.
    // The default of -1 tells a stored 0 from a missing key.
    for (auto& d : next)
        d.available = 1;
    ASSERT_TRUE(next.SaveToProfile(profile, wxT("Bibles")));
    EXPECT_EQ(profile.GetInt(wxT("Bibles"), wxT("Versions"), -1), 0);

    // An empty list still offers one entry for a combo box to show, though no version is
    // available.
    CBibleDescArray none;
    const wxArrayString entries = none.GetComboEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], wxT("(none)"));
    EXPECT_FALSE(none.HasAvailable());
}

TEST(BibleVersionList, SymbolicLinkLoopsAreScannedOnce)
{
    const wxString root = Dir("loops");
    ASSERT_TRUE(wxFileName::Mkdir(Paths::Join(root, wxT("sub")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    WriteTestBible(Paths::Join(root, wxT("t.msb")), wxT("Test Bible"), wxT("TB"));
    WriteTestBible(Paths::Join(root, wxT("sub/s.msb")), wxT("Sub Bible"), wxT("SB"));
    // A link to the folder itself, one back up from the subfolder, and a second way into it.
    ASSERT_EQ(symlink(".", Paths::Join(root, wxT("self")).utf8_str()), 0);
    // A relative link is resolved from the folder it lies in, so ".." inside sub leads back to the
    // root and closes a loop.
    ASSERT_EQ(symlink("..", Paths::Join(root, wxT("sub/up")).utf8_str()), 0);
    ASSERT_EQ(symlink(Paths::Join(root, wxT("sub")).utf8_str(), Paths::Join(root, wxT("again")).utf8_str()), 0);
    CBibleDescArray list;
    list.AddFolder(root);
    // Two files give two entries, although the links offer several paths to each.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, wxT("Sub Bible"));
    EXPECT_EQ(list[1].name, wxT("Test Bible"));
    // Scanning the library through a link to it still finds its versions.
    const wxString link = Paths::Join(Dir("linked"), wxT("library"));
    // Here the starting folder is itself a link, so the guard against loops must not refuse it.
    ASSERT_EQ(symlink(root.utf8_str(), link.utf8_str()), 0);
    CBibleDescArray viaLink;
    viaLink.AddFolder(link);
    EXPECT_EQ(viaLink.size(), 2u);
}

TEST(BibleSearch, TypographicAndPlainQuoteMarksFindEachOther)
{
    const wxString root = Dir("quotes");
    const wxString path = Paths::Join(root, wxT("q.msb"));
    {
        CBibleDatabaseWriter w(path, wxT("Quote Bible"), wxT("QB"));
        ASSERT_TRUE(w.IsOk());
        w.AddBook(100, wxT("Genesis"), 1);
        w.AddVerse(100, 1, 1, wxString::FromUTF8("It is the Lord\xE2\x80\x99s day."));
        w.AddVerse(100, 1, 2, wxT("It is the Lord's house."));
        w.AddVerse(100, 1, 3, wxString::FromUTF8("He said, \xE2\x80\x9CHoly\xE2\x80\x9D."));
        w.AddVerse(100, 1, 4, wxT("He said, \"Holy\"."));
        // This verse has no mark at all. It keeps the test honest: treating the marks as equal
        // must not mean leaving them out.
        w.AddVerse(100, 1, 5, wxT("The Lords of the land."));
        ASSERT_TRUE(w.Commit());
    }
    // The copy has a folder of its own, so that scanning one folder lists one of the two files.
    const wxString copy = Paths::Join(Dir("quotes-noindex"), wxT("q.msb"));
    ASSERT_TRUE(wxCopyFile(path, copy));
    {
        CDbSession rw;
        ASSERT_TRUE(OpenJetDatabase(rw, copy, false));
        ExecuteSql(rw, "DROP TABLE " + QuoteSqlName(BibleSearchTableName(wxT("Bible"))));
    }
    // The left and right single quotes match the plain apostrophe, and the curly and low double
    // quotes match the plain double one. "the lord's d" finds verse 1 alone, because verse 2 goes
    // on with "house".
    struct Case {
        const char* text;
        std::vector<int> verses;
    } cases[] = {
        {"Lord's", {1, 2}},
        {"lord\xE2\x80\x99s", {1, 2}},
        {"LORD\xE2\x80\x98S", {1, 2}},
        {"the lord's d", {1}},
        {"\"holy\"", {3, 4}},
        {"\xE2\x80\x9Choly\xE2\x80\x9D", {3, 4}},
        {"\xE2\x80\x9EHoly", {3, 4}},
        {"lords", {5}},
    };
    // Both files hold the name "Quote Bible", so they are published one after the other, and the
    // same lookup reaches the indexed file first and then the copy.
    for (const wxString& file : {path, copy}) {
        CBibleDescArray list;
        list.AddFolder(Paths::FolderOf(file));
        PublishBibleVersions(list);
        CBibleBookList books;
        wxString version = wxT("Quote Bible");
        ASSERT_TRUE(books.LoadBooks(version));
        for (const Case& c : cases) {
            std::vector<CExcerpt> excerpts;
            wxString message;
            SearchBible(books, wxString::FromUTF8(c.text), SearchEntireBible, 0, 0, excerpts, message);
            // Comparing verse numbers, not just counts, shows which spelling was missed, and it
            // checks their order as well.
            std::vector<int> verses;
            for (const CExcerpt& e : excerpts)
                verses.push_back(e.verse);
            EXPECT_EQ(verses, c.verses) << c.text << (file == copy ? " without the index" : "");
        }
    }
    // There is no fixture here to empty the list, so the test does it itself.
    PublishBibleVersions({});
}

TEST_F(BibleFixture, ReferenceSaysWhichBookItTook)
{
    // Guessed is true where the typed name matched no book and the result is a fallback. "jn"
    // without numbers finds John, whereas "jn 3:16" in the passage table goes by its first letter.
    struct Case {
        const char* typed;
        const char* typedBook;
        const char* book;
        bool guessed;
    } cases[] = {
        {"John 3:16", "John", "John", false},
        {"jn", "jn", "John", false},
        {"Ps 23", "Ps", "Psalms", false},
        // No such book here: the first-letter rule still applies, but it is said.
        {"Juan 3:16", "Juan", "Genesis", true},
        {"Rut 1:1", "Rut", "Genesis", true},
        {"Xyz 1:1", "Xyz", "Genesis", true},
    };
    for (const Case& c : cases) {
        CBiblePassage cue;
        CBibleBookList books;
        wxString text = wxString::FromUTF8(c.typed);
        bool changed = false;
        // An optional last argument that receives the book as typed, the book taken and whether it
        // was a guess; Parse above does without it.
        CReferenceBook taken;
        ASSERT_TRUE(books.ParseReference(cue, text, wxT("Test Bible"), changed, &taken));
        EXPECT_EQ(taken.typed.utf8_string(), c.typedBook) << c.typed;
        EXPECT_EQ(taken.book.utf8_string(), c.book) << c.typed;
        EXPECT_EQ(cue.Book.utf8_string(), c.book) << c.typed;
        EXPECT_EQ(taken.guessed, c.guessed) << c.typed;
    }
}

// Bible files whose books carry roman numbers, as older conversions and other Bible
// files name them, answer to every numbered form too.
TEST(BibleBooks, RomanNumberedBookNamesAnswerToEveryForm)
{
    const wxString root = Dir("roman");
    {
        CBibleDatabaseWriter w(Paths::Join(root, wxT("r.msb")), wxT("Roman Bible"), wxT("RB"));
        ASSERT_TRUE(w.IsOk());
        w.AddBook(100, wxT("Genesis"), 1);
        w.AddBook(108, wxT("I Samuel"), 2);
        w.AddBook(111, wxT("II Kings"), 3);
        w.AddBook(324, wxT("III John"), 4);
        // Chapter 2 is the only one and has 12 verses, so that 2:11 exists and no expected
        // reference depends on clamping.
        for (int book : {100, 108, 111, 324})
            for (int verse = 1; verse <= 12; ++verse)
                w.AddVerse(book, 2, verse, wxString::Format(wxT("%d 2:%d"), book, verse));
        ASSERT_TRUE(w.Commit());
    }
    CBibleDescArray list;
    list.AddFolder(root);
    PublishBibleVersions(list);
    // Digits, roman numerals, "2nd" and ordinal words must reach the same book in any letter case,
    // and the reference comes back in the file's own spelling.
    struct Case {
        const char* typed;
        int book;
        const char* reference;
    } cases[] = {
        {"1 Samuel 2:3", 108, "I Samuel 2:3 (RB)"},     {"I Samuel 2:3", 108, "I Samuel 2:3 (RB)"},
        {"first samuel 2:3", 108, "I Samuel 2:3 (RB)"}, {"2 Kings 2:11", 111, "II Kings 2:11 (RB)"},
        {"II Kings 2:11", 111, "II Kings 2:11 (RB)"},   {"2nd kings 2:11", 111, "II Kings 2:11 (RB)"},
        {"3 John 2:4", 324, "III John 2:4 (RB)"},       {"Third John 2:4", 324, "III John 2:4 (RB)"},
        {"iii JOHN 2:4", 324, "III John 2:4 (RB)"},       {"Genesis 2:1", 100, "Genesis 2:1 (RB)"},
    };
    for (const Case& c : cases) {
        CBiblePassage cue;
        CBibleBookList books;
        wxString text = wxString::FromUTF8(c.typed);
        bool changed = false;
        CReferenceBook taken;
        ASSERT_TRUE(books.ParseReference(cue, text, wxT("Roman Bible"), changed, &taken));
        EXPECT_EQ(cue.BookNumber, c.book) << c.typed;
        EXPECT_EQ(text.utf8_string(), c.reference) << c.typed;
        EXPECT_EQ(cue.slides.size(), 1u) << c.typed;
        // The right book could also come from the fallback, so this checks that the name itself
        // was recognised.
        EXPECT_FALSE(taken.guessed) << c.typed;
    }
    PublishBibleVersions({});
}

TEST(BibleVersionList, RebuildOnAWorkerNeverDisturbsReaders)
{
    const wxString root = Dir("rebuild");
    WriteTestBible(Paths::Join(root, wxT("t.msb")), wxT("Test Bible"), wxT("TB"));
    // The first rebuild runs before the worker starts, so the reading loop finds one version from
    // its first pass.
    RebuildBibleVersions(root);
    // Written by the worker and read by the loop at the same time, so it has to be atomic.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            RebuildBibleVersions(root);
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        // The list is fetched once per pass and kept: the size and the name then come from one
        // snapshot, even if the worker publishes a new list in between.
        const auto snapshot = GetBibleVersions();
        ASSERT_EQ(snapshot->size(), 1u);
        EXPECT_EQ((*snapshot)[0].name, wxT("Test Bible"));
        ++reads;
    }
    // The worker refers to local variables by reference, so it must have ended before they go
    // away.
    worker.join();
    EXPECT_GT(reads, 0);
    PublishBibleVersions({});
}

// Old Jet files: read through their SQLite copy, in both layouts.
TEST(JetBibles, LegacyAndCurrentLayoutsReadThroughTheirCopy)
{
    const wxString root = Dir("jet");
    // The library is a subfolder because the cache of converted copies is made beside it; this way
    // the cache also lies in the temporary folder.
    SetBibleLibraryFolder(Paths::Join(root, wxT("library")));
    ASSERT_TRUE(wxFileName::Mkdir(Paths::Join(root, wxT("library")), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The older layout has no Details table, and the verse table's name serves as the version
    // name. John is listed before Genesis to show that the books are sorted by number. The doubled
    // backslashes leave the escapes for Python to decode.
    ASSERT_NO_FATAL_FAILURE(WriteJetFile(Paths::Join(root, wxT("library/Old.mdb")),
                 wxT("TABLES = [Table('Books', [Column('Book Number', T_INT), Column('Book Name', T_TEXT, 100)],"
                     " [[303, 'John'], [100, 'Genesis']]),"
                     " Table('Reina Antigua', [Column('Book Number', T_INT), Column('Chapter', T_INT),"
                     " Column('Verse Number', T_INT), Column('Verse Text', T_MEMO)],"
                     " [[303, 3, 16, 'Porque de tal manera am\\u00f3 Dios al mundo\\r\\n'], [100, 1, 1, 'En el principio']])]")));
    // The row stored as verse 5 has start verse 3, so it covers verses 3 to 5 and there are no
    // rows for 3 and 4.
    ASSERT_NO_FATAL_FAILURE(WriteJetFile(Paths::Join(root, wxT("library/New.mmb")),
                 wxT("TABLES = [Table('Details', [Column('version', T_TEXT, 200), Column('abbreviation', T_TEXT, 40)],"
                     " [['Merged Bible', 'MB']]),"
                     " Table('Books', [Column('Book Number', T_INT), Column('Book Name', T_TEXT, 100), Column('Book ID', T_INT)],"
                     " [[100, 'Genesis', 1]]),"
                     " Table('Bible', [Column('Book Number', T_INT), Column('Chapter', T_INT), Column('Verse Number', T_INT),"
                     " Column('Verse Text', T_MEMO), Column('Page Number', T_TEXT, 98), Column('Start Verse Number', T_INT)],"
                     " [[100, 1, 1, 'one', '7', 1], [100, 1, 2, 'two', '7', 2], [100, 1, 5, 'three to five', '8', 3],"
                     " [100, 1, 6, 'six', '8', 6]])]")));
    CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
    LoadBibleVersions(Paths::Join(root, wxT("library")), profile, wxT("Bibles"));
    const auto versions = GetBibleVersions();
    ASSERT_EQ(versions->size(), 2u);
    EXPECT_EQ((*versions)[0].name, wxT("Merged Bible"));
    EXPECT_EQ((*versions)[0].hasDetails, 1);
    EXPECT_EQ((*versions)[1].name, wxT("Reina Antigua"));
    // With no details to read, the abbreviation is the file name without its extension.
    EXPECT_EQ((*versions)[1].abbreviation, wxT("Old"));
    EXPECT_EQ((*versions)[1].hasDetails, 0);
    // The list keeps the path of the Jet file itself, not that of the copy it is read through.
    EXPECT_TRUE((*versions)[1].path.EndsWith(wxT("Old.mdb")));
    EXPECT_TRUE(wxDirExists(Paths::Join(root, wxT("Bible Cache"))));

    CBiblePassage legacy;
    LoadBiblePassage(legacy, wxT("Reina Antigua"), 303, 3, 3, 16, 16, 1, true);
    ASSERT_EQ(legacy.slides.size(), 1u);
    // The accented letter survives the conversion, and the line break at the end of the stored
    // text is gone.
    EXPECT_EQ(legacy.slides[0].text, wxString::FromUTF8("Porque de tal manera amó Dios al mundo"));
    CBibleBookList books;
    wxString name = wxT("Reina Antigua");
    ASSERT_TRUE(books.LoadBooks(name));
    ASSERT_EQ(books.GetNames().size(), 2u);
    EXPECT_EQ(books.GetNames()[0], wxT("Genesis")); // legacy books go by number

    // A merged row 3-5 asked for at verse 4 comes whole.
    CBiblePassage merged;
    LoadBiblePassage(merged, wxT("Merged Bible"), 100, 1, 1, 4, 4, 1, true);
    ASSERT_EQ(merged.slides.size(), 1u);
    EXPECT_EQ(merged.FirstVerse, 3);
    EXPECT_EQ(merged.LastVerse, 5);
    // The offset counts back from the row's own number to its first verse: 5 - 3 = 2.
    EXPECT_EQ(merged.slides[0].startVerseOffset, 2);
    EXPECT_EQ(merged.slides[0].text, wxT("three to five"));
    EXPECT_EQ(merged.PageRange, wxT("8"));
    // Verses 1 to 4 need three rows, namely 1, 2 and the merged 3-5, and their pages run from 7 to
    // 8.
    LoadBiblePassage(merged, wxT("Merged Bible"), 100, 1, 1, 1, 4, 1, true);
    EXPECT_EQ(merged.slides.size(), 3u);
    EXPECT_EQ(merged.PageRange, wxT("7-8"));
    PublishBibleVersions({});
}

} // namespace
