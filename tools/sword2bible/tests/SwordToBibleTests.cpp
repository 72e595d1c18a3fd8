/*
 * Converts installed SWORD modules and reads the results back, both through the program's own
 * Bible library and straight from the database tables. Most checks go through the whole chain:
 * ConvertSwordModule writes a file into a temporary folder, LoadBibleVersions publishes that
 * folder, and references are then parsed against it. The published versions are shared state, so
 * tests that load them publish an empty list at the end. RealModule repeats its checks for each
 * module in the table at its instantiation and skips those that are not installed. The smaller
 * tests call the text, name and number functions directly, without a module.
 */
#include "decks/BiblePassage.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"
#include "tools/sword2bible/SwordToBible.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

namespace {

wxString Dir(const char* hint)
{
    return wxString::FromUTF8(testsupport::MakeTempDir(hint));
}

// Selects one book by a name that is both its OSIS and its English name, and one by its OSIS name
// alone, since "Rev" is stored as "Revelation".
TEST(SwordToBible, ConvertsJohnFromTheKingJamesModule)
{
    const wxString library = Dir("kjv");
    const wxString out = Paths::Join(library, wxT("kjv.msb"));
    SwordConvertOptions options;
    options.moduleName = wxT("engKJV2006eb");
    options.outputPath = out;
    options.versionName = wxT("King James Version");
    options.abbreviation = wxT("KJV");
    options.books.Add(wxT("John"));
    options.books.Add(wxT("Rev"));
    const SwordConvertResult result = ConvertSwordModule(options);
    ASSERT_TRUE(result.ok) << result.error.utf8_string();
    EXPECT_EQ(result.books, 2);
    // John has 879 verses and Revelation 404, so a lost or doubled verse in either book shows
    // here.
    EXPECT_EQ(result.verses, 879 + 404);

    // The settings file lies in a temporary folder of its own, apart from the library folder that
    // is loaded.
    CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
    LoadBibleVersions(library, profile, wxT("Bibles"));
    CBiblePassage cue;
    CBibleBookList books;
    // The version stands in the reference by its abbreviation, so the separate version argument
    // below can stay empty.
    wxString text = wxT("John 3:16 (KJV)");
    bool changed = false;
    ASSERT_TRUE(books.ParseReference(cue, text, wxString(), changed));
    ASSERT_EQ(cue.slides.size(), 1u);
    EXPECT_EQ(cue.slides[0].text, wxT("For God so loved the world, that he gave his only begotten Son, that whosoever "
                                      "believeth in him should not perish, but have everlasting life."));
    EXPECT_EQ(text, wxT("John 3:16 (KJV)"));
    // John is the fourth book of the New Testament: 300 + 4 - 1 = 303.
    EXPECT_EQ(cue.BookNumber, 303);
    // Revelation follows John in the converted list, and the last verse wraps to John.
    LoadBiblePassage(cue, wxT("King James Version"), 326, 22, 22, 21, 21, 1, true);
    // Revelation 22:21 is the last verse of this two-book Bible, so the verse after it is the
    // first one of John.
    RefreshBibleSource(cue);
    EXPECT_EQ(cue.FormatReference(7), wxT("John 1:1"));
    PublishBibleVersions({});
}

// The book is asked for as "John" although its Spanish name is "Juan": the conversion also
// compares the OSIS name, which is the same in each language. The stored name still comes from the
// module's locale.
TEST(SwordToBible, SpanishModuleKeepsItsBookNames)
{
    const wxString out = Paths::Join(Dir("rv"), wxT("rv.msb"));
    SwordConvertOptions options;
    options.moduleName = wxT("spaRV1909eb");
    options.outputPath = out;
    options.books.Add(wxT("John"));
    // No module folder is set in the options, so the conversion reads the system's modules; the
    // test looks for the module's configuration there first.
    if (!wxFileName::FileExists(wxT("/usr/share/sword/mods.d/spaRV1909eb.conf")))
        GTEST_SKIP() << "sword-text-sparv is not installed";
    const SwordConvertResult result = ConvertSwordModule(options);
    ASSERT_TRUE(result.ok) << result.error.utf8_string();
    CDbSession db;
    ASSERT_TRUE(OpenBibleDatabase(db, out));
    // Only one book was asked for, so the first row is the one to check.
    CDbStatement st(db, "SELECT [Book Name] FROM Books");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), wxT("Juan"));
}

// Runs the built program itself, to cover its exit codes. The order matters: the failing run comes
// first, as the last run writes a file at the same path.
TEST(SwordToBible, ProgramReportsErrorsAndLeavesNoFile)
{
    const wxString out = Paths::Join(Dir("bad"), wxT("x.msb"));
    // The argument arrays below hold pointers into this buffer, so it has to live until the last
    // wxExecute call.
    const wxScopedCharBuffer o = out.utf8_str();
    const char* bad[] = {CANTIVO_SWORD2BIBLE, "NoSuchModule", o.data(), nullptr};
    // A synchronous wxExecute returns the program's exit code. An unknown module ends the
    // conversion before the database writer is created, which is why no file may exist afterwards.
    EXPECT_EQ(wxExecute(bad, wxEXEC_SYNC | wxEXEC_NODISABLE), 1);
    EXPECT_FALSE(wxFileName::FileExists(out));
    const char* usage[] = {CANTIVO_SWORD2BIBLE, nullptr};
    EXPECT_EQ(wxExecute(usage, wxEXEC_SYNC | wxEXEC_NODISABLE), 2);
    const char* good[] = {CANTIVO_SWORD2BIBLE, "engKJV2006eb", o.data(), "--books", "Jude", nullptr};
    EXPECT_EQ(wxExecute(good, wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
    EXPECT_TRUE(wxFileName::FileExists(out));
}

TEST(SwordToBible, CleansParagraphMarksMarkupAndBlanks)
{
    // The paragraph mark and the line break become blanks first; then runs of blanks shrink to one
    // and the ends are trimmed.
    EXPECT_EQ(CleanSwordText(wxString::FromUTF8("\xC2\xB6 For God  so\nloved ")), wxT("For God so loved"));
    // What libsword's plain rendering leaves of a lemma with two Strong's numbers.
    EXPECT_EQ(CleanSwordText(wxString::FromUTF8("en que hay vida <H2416>, toda")), wxT("en que hay vida, toda"));
    // The literal is split after \xBF because the C of "Conque" is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_EQ(CleanSwordText(wxString::FromUTF8("\xC2\xBF" "Conque <H3588> Dios")),
              wxString::FromUTF8("\xC2\xBF" "Conque Dios"));
    // Each tag takes the blank before it along. The blank between the two tags is copied after the
    // first one and removed again by the second, so the full stop ends up right behind the word.
    EXPECT_EQ(CleanSwordText(wxT("Christ <G5547> <G2424>.")), wxT("Christ."));
    // Only books outside the Old Testament table use the counter: Genesis and Malachi leave it at
    // 0, and Tobit takes 200 and moves it to 1.
    int extra = 0;
    EXPECT_EQ(BookNumberForOsis(wxT("Gen"), 1, 1, extra), 100);
    EXPECT_EQ(BookNumberForOsis(wxT("Mal"), 1, 39, extra), 138);
    EXPECT_EQ(BookNumberForOsis(wxT("Tob"), 1, 40, extra), 200);
    EXPECT_EQ(BookNumberForOsis(wxT("Rev"), 2, 27, extra), 326);
}

TEST(SwordToBible, BookNamesAreTheOnesOperatorsType)
{
    struct Case {
        const char* sword;
        const char* osis;
        bool english;
        const char* stored;
    } cases[] = {
        {"I Samuel", "1Sam", true, "1 Samuel"},   {"II Kings", "2Kgs", true, "2 Kings"},
        {"III John", "3John", true, "3 John"},    {"IV Maccabees", "4Macc", true, "4 Maccabees"},
        {"Isaiah", "Isa", true, "Isaiah"},        {"Revelation of John", "Rev", true, "Revelation"},
        {"Song of Solomon", "Song", true, "Song of Solomon"},
        {"1 Juan", "1John", false, "1 Juan"},     {"Apocalipsis", "Rev", false, "Apocalipsis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwordBookName(wxString::FromUTF8(c.sword), c.osis, c.english).utf8_string(), c.stored) << c.sword;
}

// The usual English names, in order, and the numbered ones among them.
const char* const kEnglishBooks[] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth", "1 Samuel", "2 Samuel",
    "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra", "Nehemiah", "Esther", "Job", "Psalms", "Proverbs",
    "Ecclesiastes", "Song of Solomon", "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel",
    "Amos", "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah", "Malachi",
    "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians", "2 Corinthians", "Galatians", "Ephesians",
    "Philippians", "Colossians", "1 Thessalonians", "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus",
    "Philemon", "Hebrews", "James", "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation"};

// The books of the first testament that the World English Bible adds, numbered from 200.
// Its versification also has Prayer of Azariah, Susanna and Bel and the Dragon (206 to
// 208), without text: they are not listed.
const struct {
    // The numbers jump from 205 to 209 because the conversion numbers a book when it reaches its
    // first verse, before it knows whether the book has any text. The three empty books use up 206
    // to 208 that way.
    const char* name;
    int number;
} kWebExtraBooks[] = {{"Tobit", 200},         {"Judith", 201},        {"Esther (Greek)", 202},
                      {"Wisdom", 203},        {"Sirach", 204},        {"Baruch", 205},
                      {"1 Maccabees", 209},   {"2 Maccabees", 210},   {"1 Esdras", 211},
                      {"Prayer of Manasses", 212}, {"Additional Psalm", 213}, {"3 Maccabees", 214},
                      {"2 Esdras", 215},      {"4 Maccabees", 216}};

// Same order as the English list, with 39 Old Testament books before 27 New Testament ones:
// ModuleBooks derives each number from the position alone.
const char* const kSpanishBooks[] = {
    "Génesis", "Éxodo", "Levítico", "Números", "Deuteronomio", "Josué", "Jueces", "Rut", "1 Samuel", "2 Samuel",
    "1 Reyes", "2 Reyes", "1 Crónicas", "2 Crónicas", "Esdras", "Nehemías", "Ester", "Job", "Salmos",
    "Proverbios", "Eclesiastés", "Cantares", "Isaías", "Jeremías", "Lamentaciones", "Ezequiel", "Daniel", "Oseas",
    "Joel", "Amós", "Abdías", "Jonás", "Miqueas", "Nahum", "Habacuc", "Sofonías", "Hageo", "Zacarías",
    "Malaquías", "Mateo", "Marcos", "Lucas", "Juan", "Hechos", "Romanos", "1 Corintios", "2 Corintios", "Gálatas",
    "Efesios", "Filipenses", "Colosenses", "1 Tesalonicenses", "2 Tesalonicenses", "1 Timoteo", "2 Timoteo",
    "Tito", "Filemón", "Hebreos", "Santiago", "1 Pedro", "2 Pedro", "1 Juan", "2 Juan", "3 Juan", "Judas",
    "Apocalipsis"};

struct BookRef {
    wxString name;
    int number;
};

// Every book of a module with its number: the Old Testament from 100, the added books
// from 200, the New Testament from 300.
std::vector<BookRef> ModuleBooks(const char* const* names, bool webExtras)
{
    std::vector<BookRef> books;
    // Index 38 (Malachi) gives 138, index 39 (Matthew) starts again at 300, and index 65
    // (Revelation) gives 326. The name array must hold at least 66 entries.
    for (int i = 0; i < 66; ++i)
        books.push_back({wxString::FromUTF8(names[i]), i < 39 ? 100 + i : 300 + i - 39});
    if (webExtras) {
        // The added books go to the end, so the result is not in the order of the numbers; a
        // caller that compares it with a sorted list has to sort it.
        for (const auto& extra : kWebExtraBooks)
            books.push_back({wxString::FromUTF8(extra.name), extra.number});
    }
    return books;
}

// The ways operators write a numbered book: "1 Samuel" also as "I Samuel", "1st Samuel",
// "First Samuel", in any case, with and without the blank after a digit.
std::vector<wxString> NumberedForms(const wxString& name)
{
    std::vector<wxString> forms{name};
    // A name without a leading digit gives a value outside 1 to 4 ("G" gives 71 - 48 = 23) and
    // returns with itself as the only form. The name must not be empty.
    const int n = name[0].GetValue() - '0';
    if (n < 1 || n > 4 || name.length() < 3 || name[1] != ' ')
        return forms;
    const wxString rest = name.Mid(2);
    static const wchar_t* const roman[] = {L"I", L"II", L"III", L"IV"};
    static const wchar_t* const ordinal[] = {L"1st", L"2nd", L"3rd", L"4th"};
    static const wchar_t* const word[] = {L"First", L"Second", L"Third", L"Fourth"};
    // Three prefixes in three spellings, the name itself and the three forms after the loop make
    // 13 forms for a numbered book.
    for (const wxString& prefix : {wxString(roman[n - 1]), wxString(ordinal[n - 1]), wxString(word[n - 1])}) {
        forms.push_back(prefix + wxT(" ") + rest);
        forms.push_back((prefix + wxT(" ") + rest).Lower());
        forms.push_back((prefix + wxT(" ") + rest).Upper());
    }
    forms.push_back(name.Lower());
    forms.push_back(name.Upper());
    // Joins digit and name without the blank: "1 Samuel" becomes "1Samuel".
    forms.push_back(name.Left(1) + rest);
    return forms;
}

// One module with what its conversion must give: the version name to store it under, the 66 book
// names in order, whether the added books are expected, and the exact number of verses.
struct ModuleCase {
    const char* module;
    const char* version;
    const char* const* names;
    bool webExtras;
    int verses;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModuleCase. Failure messages then show the module's name instead of the raw bytes of the struct.
void PrintTo(const ModuleCase& c, std::ostream* os)
{
    *os << c.module;
}

// Converts the whole module anew for each test and publishes it as the only version.
class RealModule : public ::testing::TestWithParam<ModuleCase> {
protected:
    // A skip or a failed assertion in here keeps the test body from running, so the tests can rely
    // on a complete, loaded database.
    void SetUp() override
    {
        const ModuleCase& c = GetParam();
        if (!wxFileName::FileExists(wxString::Format(wxT("/usr/share/sword/mods.d/%s.conf"), c.module)))
            GTEST_SKIP() << c.module << " is not installed";
        library = Dir("module");
        SwordConvertOptions options;
        options.moduleName = c.module;
        options.outputPath = Paths::Join(library, wxT("bible.msb"));
        // The tests look the Bible up by this name, so it has to be the one they pass to LoadBooks
        // and ParseReference.
        options.versionName = c.version;
        const SwordConvertResult result = ConvertSwordModule(options);
        ASSERT_TRUE(result.ok) << result.error.utf8_string();
        ASSERT_EQ(result.verses, c.verses);
        CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
        LoadBibleVersions(library, profile, wxT("Bibles"));
        ASSERT_EQ(GetBibleVersions()->size(), 1u);
    }
    void TearDown() override { PublishBibleVersions({}); }

    // Kept for the test that opens bible.msb in this folder directly.
    wxString library;
};

TEST_P(RealModule, ListsEveryBookWithTextOnce)
{
    const ModuleCase& c = GetParam();
    CBibleBookList books;
    wxString version = wxString::FromUTF8(c.version);
    ASSERT_TRUE(books.LoadBooks(version));
    std::vector<int> expected;
    for (const BookRef& book : ModuleBooks(c.names, c.webExtras))
        expected.push_back(book.number);
    std::sort(expected.begin(), expected.end());
    // Comparing the whole lists catches a missing book, a doubled one and an empty one that should
    // not be listed. The World English Bible must give 66 + 14 = 80 numbers.
    EXPECT_EQ(books.GetNumbers(), expected);
    for (int number : books.GetNumbers())
        EXPECT_GT(books.GetLastChapter(number), 0) << number;
}

TEST_P(RealModule, EveryBookAnswersToItsUsualReferenceInEveryNumberedForm)
{
    const ModuleCase& c = GetParam();
    const wxString version = wxString::FromUTF8(c.version);
    for (const BookRef& book : ModuleBooks(c.names, c.webExtras)) {
        for (const wxString& form : NumberedForms(book.name)) {
            // A new passage and book list for each form, so that nothing left by an earlier form
            // can make a later one pass.
            CBiblePassage cue;
            CBibleBookList books;
            wxString text = form + wxT(" 1:2");
            bool changed = false;
            CReferenceBook taken;
            ASSERT_TRUE(books.ParseReference(cue, text, version, changed, &taken)) << form.utf8_string();
            EXPECT_EQ(cue.BookNumber, book.number) << form.utf8_string() << " gave " << cue.Book.utf8_string();
            EXPECT_EQ(cue.Book, book.name) << form.utf8_string();
            // The right book is not enough: the parser must also have recognized the name, not
            // guessed it.
            EXPECT_FALSE(taken.guessed) << form.utf8_string();
            ASSERT_EQ(cue.slides.size(), 1u) << form.utf8_string();
            EXPECT_EQ(cue.slides[0].chapter, 1);
            EXPECT_EQ(cue.slides[0].verse, 2);
        }
    }
}

TEST_P(RealModule, NoVerseCarriesMarkup)
{
    CDbSession db;
    ASSERT_TRUE(OpenBibleDatabase(db, Paths::Join(library, wxT("bible.msb"))));
    CDbStatement st(db, "SELECT [Book Number],Chapter,[Verse Number],[Verse Text] FROM Bible");
    // Finds Strong's numbers that stay in the text without their angle brackets, such as "H2416".
    wxRegEx strongs(wxT("[GH][0-9]{3,5}"));
    int verses = 0;
    while (st.Step()) {
        ++verses;
        const wxString text = st.ColumnText(3);
        // Besides markup this checks what CleanSwordText has to ensure for each verse: no two
        // blanks in a row and none at either end.
        EXPECT_FALSE(text.find('<') != wxString::npos || text.find('>') != wxString::npos || strongs.Matches(text)
                     || text.Contains(wxT("  ")) || text != text.Strip(wxString::both))
            << st.ColumnInt64(0) << " " << st.ColumnInt64(1) << ":" << st.ColumnInt64(2) << " " << text.utf8_string();
    }
    // Without this count the test would also pass on a query that returns no rows.
    EXPECT_EQ(verses, GetParam().verses);
}

// Each module runs through the three RealModule tests, which makes nine tests in all.
INSTANTIATE_TEST_SUITE_P(Debian, RealModule,
                         ::testing::Values(ModuleCase{"engKJV2006eb", "King James Version", kEnglishBooks, false, 31102},
                                           ModuleCase{"engWEB2015eb", "World English Bible", kEnglishBooks, true, 37457},
                                           ModuleCase{"spaRV1909eb", "Reina-Valera 1909", kSpanishBooks, false, 31084}));

TEST(SwordToBible, KingJamesNumberedBooksAndTypographicApostrophes)
{
    const wxString library = Dir("kjvfull");
    SwordConvertOptions options;
    options.moduleName = wxT("engKJV2006eb");
    options.outputPath = Paths::Join(library, wxT("kjv.msb"));
    options.versionName = wxT("King James Version");
    options.abbreviation = wxT("KJV");
    ASSERT_TRUE(ConvertSwordModule(options).ok);
    CProfileFile profile(Paths::Join(Dir("profile"), wxT("settings.ini")));
    LoadBibleVersions(library, profile, wxT("Bibles"));

    // ParseReference rewrites the typed text in place, so each row gives what was typed, the
    // reference it must turn into, and how the verse found must begin.
    struct Case {
        const char* typed;
        const char* reference;
        const char* opening;
    } cases[] = {
        {"1 John 1:9", "1 John 1:9 (KJV)", "If we confess our sins"},
        {"2 Kings 2:11", "2 Kings 2:11 (KJV)", "And it came to pass, as they still went on"},
        {"II Kings 2:11", "2 Kings 2:11 (KJV)", "And it came to pass, as they still went on"},
        {"First Peter 1:3", "1 Peter 1:3 (KJV)", "Blessed be the God and Father"},
        {"3 John 1:4", "3 John 1:4 (KJV)", "I have no greater joy"},
        {"1st John 1:9", "1 John 1:9 (KJV)", "If we confess our sins"},
        {"I Samuel 3:10", "1 Samuel 3:10 (KJV)", "And the LORD came, and stood"},
        {"Isaiah 53:5", "Isaiah 53:5 (KJV)", "But he was wounded"},
        // The module sets the psalm's title before its first verse; the verse starts after it.
        {"Psalms 3:1", "Psalms 3:1 (KJV)", "LORD, how are they increased"},
        {"Revelation 22:21", "Revelation 22:21 (KJV)", "The grace of our Lord Jesus Christ"},
    };
    for (const Case& c : cases) {
        CBiblePassage cue;
        CBibleBookList books;
        wxString text = wxString::FromUTF8(c.typed);
        bool changed = false;
        ASSERT_TRUE(books.ParseReference(cue, text, wxT("King James Version"), changed)) << c.typed;
        EXPECT_EQ(text.utf8_string(), c.reference);
        ASSERT_EQ(cue.slides.size(), 1u) << c.typed;
        EXPECT_TRUE(cue.slides[0].text.StartsWith(wxString::FromUTF8(c.opening))) << cue.slides[0].text.utf8_string();
    }

    CBibleBookList books;
    wxString version = wxT("King James Version");
    ASSERT_TRUE(books.LoadBooks(version));
    std::vector<CExcerpt> excerpts;
    wxString message;
    // The module sets the apostrophe as U+2019; plain and typographic searches alike find it.
    for (const char* typed : {"Lord's", "Lord\xE2\x80\x99s", "LORD'S", "lord's"}) {
        // All four spellings must give the same count, so neither the kind of apostrophe nor the
        // case may change the result.
        EXPECT_EQ(SearchBible(books, wxString::FromUTF8(typed), SearchEntireBible, 0, 0, excerpts, message), 131u)
            << typed;
        EXPECT_EQ(message, wxT("Found 131 matches"));
    }
    ASSERT_EQ(SearchBible(books, wxT("the Lord's supper"), SearchEntireBible, 0, 0, excerpts, message), 1u);
    // 1 Corinthians is the seventh book of the New Testament: 300 + 7 - 1 = 306.
    EXPECT_EQ(excerpts[0].bookNumber, 306); // 1 Corinthians 11:20
    EXPECT_EQ(excerpts[0].chapter, 11);
    EXPECT_EQ(excerpts[0].verse, 20);
    PublishBibleVersions({});
}

} // namespace
