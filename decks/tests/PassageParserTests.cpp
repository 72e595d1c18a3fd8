/*
 * Runs typed Bible references through CPassageParser and compares the fields it leaves behind with
 * expected values. Two tables, one for English and one for Spanish book names, feed the same
 * ExpectParse helper, which builds a parser, parses against the list and checks book, numbers and
 * translation. The remaining tests cover refused blank text, how the book was found, the built-in
 * names used without a list, and name completion. In the expected values the spelling of the book
 * tells its source: a version's name keeps its case and loses its blanks, a built-in name is lower
 * case.
 */
#include "decks/PassageParser.h"

#include <gtest/gtest.h>

namespace {

// The order counts as well as the names: Joshua stands before Job, Joel, Jonah and John, and the
// completion test expects "Jo" to become Joshua. There is no Maccabees here, so an expected
// "4maccabees" can only come from the parser's built-in table.
wxArrayString EnglishBooks()
{
    wxArrayString names;
    for (const char* n : {"Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges",
                          "Ruth", "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles",
                          "2 Chronicles", "Ezra", "Nehemiah", "Esther", "Job", "Psalms", "Proverbs",
                          "Ecclesiastes", "Song of Solomon", "Isaiah", "Jeremiah", "Lamentations",
                          "Ezekiel", "Daniel", "Hosea", "Joel", "Amos", "Obadiah", "Jonah", "Micah",
                          "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah", "Malachi", "Matthew",
                          "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians", "2 Corinthians",
                          "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
                          "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews",
                          "James", "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude",
                          "Revelation of John"})
        names.Add(wxString::FromUTF8(n));
    return names;
}

// Hosea has no entry here, which lets "Hch 2:38" show the fall to the built-in English names. The
// names go through FromUTF8 because a plain conversion of the accented letters would depend on the
// locale.
wxArrayString SpanishBooks()
{
    wxArrayString names;
    for (const char* n : {"Génesis", "Éxodo", "Levítico", "Números", "Deuteronomio", "Josué", "Jueces",
                          "Rut", "1 Samuel", "2 Samuel", "1 Reyes", "2 Reyes", "Salmos", "Proverbios",
                          "Isaías", "Mateo", "Marcos", "Lucas", "Juan", "Hechos", "Romanos",
                          "1 Corintios", "2 Corintios", "1 Juan", "2 Juan", "3 Juan", "Apocalipsis"})
        names.Add(wxString::FromUTF8(n));
    return names;
}

struct ParseCase {
    const char* typed;
    const char* book;
    // Unset values are not all zero: without a range the end chapter is 0 and the end verse 1, and
    // the start verse is 0 when none was typed. A verse range inside one chapter repeats the
    // chapter, so "John 3:16-18" is 3, 3, 16, 18 in this order, while the comma form "John
    // 3:1,2,3" leaves the end chapter at 0 and sets the end verse to 2.
    int startChapter, endChapter, startVerse, endVerse;
    // The text in parentheses. For a known book it comes out in lower case without blanks, as
    // "(King James)" gives "kingjames"; behind the unknown book Xyz it stays "KJV".
    const char* translation;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

void ExpectParse(const ParseCase& c, const wxArrayString& books)
{
    CPassageParser parser(wxString::FromUTF8(c.typed));
    // ASSERT_TRUE leaves only this helper when the parse is refused, so the fields below are not
    // compared for text that gave no passage. It needs a function returning void.
    ASSERT_TRUE(parser.Parse(books));
    EXPECT_EQ(parser.book.utf8_string(), c.book);
    EXPECT_EQ(parser.startChapter, c.startChapter);
    EXPECT_EQ(parser.endChapter, c.endChapter);
    EXPECT_EQ(parser.startVerse, c.startVerse);
    EXPECT_EQ(parser.endVerse, c.endVerse);
    EXPECT_EQ(parser.translation.utf8_string(), c.translation);
}

// A fixture of its own, because a table is bound to a fixture name: rows written for English names
// must not run against the Spanish list.
class EnglishParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EnglishParse, ReadsBookNumbersAndTranslation)
{
    ExpectParse(GetParam(), EnglishBooks());
}

// The dashes are written as UTF-8 bytes, and the literal is split behind them because a hex escape
// takes in every hex digit that follows, so a 4 placed directly after it would become part of the
// escape. The row with the en dash and "4:2" starts at 3:16 and ends at 4:2, stored as 3, 4, 16,
// 2.
INSTANTIATE_TEST_SUITE_P(
    Table, EnglishParse,
    ::testing::Values(
        ParseCase{"John 3:16", "John", 3, 0, 16, 1, ""},
        ParseCase{"John 3:16-18", "John", 3, 3, 16, 18, ""},
        ParseCase{"John 3:16\xE2\x80\x93" "4:2", "John", 3, 4, 16, 2, ""},       // en dash
        ParseCase{"John 3:16\xE2\x80\x94" "18", "John", 3, 3, 16, 18, ""},       // em dash
        ParseCase{"John 3", "John", 3, 0, 0, 1, ""},
        ParseCase{"John 3-4", "John", 3, 4, 0, 1, ""},
        ParseCase{"1st John 1.9", "1John", 1, 0, 9, 1, ""},
        ParseCase{"II Kings 2", "2Kings", 2, 0, 0, 1, ""},
        ParseCase{"Ps 23 (KJV)", "Psalms", 23, 0, 0, 1, "kjv"},
        ParseCase{"John 3:16 (King James)", "John", 3, 0, 16, 1, "kingjames"},
        // No digit: the whole text is the book part, found by its first letter; no translation.
        ParseCase{"Psalms (KJV)", "psalms", 1, 0, 0, 1, ""},
        ParseCase{"jn", "john", 1, 0, 0, 1, ""},
        // Short forms match only the whole text; "jn" with numbers falls to the first letter.
        ParseCase{"jn 3:16", "joshua", 3, 0, 16, 1, ""},
        // A roman one with its blank is a number, also before "Sa"; without one, "Isa" is Isaiah.
        ParseCase{"I Samuel 3", "1Samuel", 3, 0, 0, 1, ""},
        ParseCase{"I Sam 3:10", "1Samuel", 3, 0, 10, 1, ""},
        ParseCase{"Isaiah 53", "Isaiah", 53, 0, 0, 1, ""},
        ParseCase{"ISAIAH 53", "Isaiah", 53, 0, 0, 1, ""},
        ParseCase{"isa 53:5", "Isaiah", 53, 0, 5, 1, ""},
        // Numbered books in every usual form and letter case.
        ParseCase{"i john 2:1", "1John", 2, 0, 1, 1, ""},
        ParseCase{"ii kings 2:11", "2Kings", 2, 0, 11, 1, ""},
        ParseCase{"II KINGS 2:11", "2Kings", 2, 0, 11, 1, ""},
        ParseCase{"Ii Kings 2:11", "2Kings", 2, 0, 11, 1, ""},
        ParseCase{"iii john 4", "3John", 4, 0, 0, 1, ""},
        ParseCase{"IIKings 2", "2Kings", 2, 0, 0, 1, ""},
        ParseCase{"1ST JOHN 1:9", "1John", 1, 0, 9, 1, ""},
        ParseCase{"2nd kings 2:11", "2Kings", 2, 0, 11, 1, ""},
        ParseCase{"3rd John 1:4", "3John", 1, 0, 4, 1, ""},
        ParseCase{"FIRST PETER 1:3", "1Peter", 1, 0, 3, 1, ""},
        ParseCase{"first peter 1:3", "1Peter", 1, 0, 3, 1, ""},
        ParseCase{"SECOND Samuel 7", "2Samuel", 7, 0, 0, 1, ""},
        ParseCase{"third john", "3John", 1, 0, 0, 1, ""},
        ParseCase{"1 JOHN 1:9", "1John", 1, 0, 9, 1, ""},
        ParseCase{"2 kings 2:11", "2Kings", 2, 0, 11, 1, ""},
        ParseCase{"1John 1:9", "1John", 1, 0, 9, 1, ""},
        ParseCase{"Ioan 3:16", "isaiah", 3, 0, 16, 1, ""},
        ParseCase{"III John 1", "3John", 1, 0, 0, 1, ""},
        ParseCase{"IV Kings 1", "4maccabees", 1, 0, 0, 1, ""},
        ParseCase{"I John 2:1", "1John", 2, 0, 1, 1, ""},
        ParseCase{"First Peter 1", "1Peter", 1, 0, 0, 1, ""},
        ParseCase{"Second Timothy 3:16", "2Timothy", 3, 0, 16, 1, ""},
        ParseCase{"Third John 1:4", "3John", 1, 0, 4, 1, ""},
        ParseCase{"2nd Cor 5:17", "2Corinthians", 5, 0, 17, 1, ""},
        ParseCase{"1 John", "1John", 1, 0, 0, 1, ""},
        ParseCase{"John 3:0", "John", 3, 0, 0, 1, ""},
        // Blanks go before numbers are read: "3 16" is chapter 316.
        ParseCase{"John 3 16", "John", 316, 0, 0, 1, ""},
        ParseCase{"  John\t 3:16  ", "John", 3, 0, 16, 1, ""},
        ParseCase{"gen 1:1", "Genesis", 1, 0, 1, 1, ""},
        ParseCase{"Rev 22:21", "RevelationofJohn", 22, 0, 21, 1, ""},
        ParseCase{"Song 2:1", "SongofSolomon", 2, 0, 1, 1, ""},
        ParseCase{"dt", "deuteronomy", 1, 0, 0, 1, ""},
        ParseCase{"4*", "4maccabees", 1, 0, 0, 1, ""},
        // A book name the table does not know keeps the operator's letters and case.
        ParseCase{"Xyz 2:3", "Xyz", 2, 0, 3, 1, ""},
        ParseCase{"Xyz 2:3 (KJV)", "Xyz", 2, 0, 3, 1, "KJV"},
        // Three numbers in a group: the third has no place.
        ParseCase{"John 1-2-3", "John", 1, 2, 0, 1, ""},
        ParseCase{"John 3:1,2,3", "John", 3, 0, 1, 2, ""},
        ParseCase{"John 3:16-4:2-9", "John", 3, 4, 16, 2, ""},
        ParseCase{"John 3:16 ()", "John", 3, 0, 16, 1, ""},
        ParseCase{"John 3:16 )(", "John", 3, 0, 16, 1, ""}));

class SpanishParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SpanishParse, MatchesTheVersionsOwnBookNames)
{
    ExpectParse(GetParam(), SpanishBooks());
}

// Abbreviations match as prefixes behind a leading number: "1 Co" reaches "1 Corintios" and "1 Ju"
// reaches "1 Juan". "ÉXODO" needs case folding that covers accented letters as well as ASCII.
INSTANTIATE_TEST_SUITE_P(
    Table, SpanishParse,
    ::testing::Values(ParseCase{"Juan 3:16", "Juan", 3, 0, 16, 1, ""},
                      ParseCase{"Génesis 1:1", "Génesis", 1, 0, 1, 1, ""},
                      ParseCase{"ÉXODO 20", "Éxodo", 20, 0, 0, 1, ""},
                      ParseCase{"Gén 1", "Génesis", 1, 0, 0, 1, ""},
                      ParseCase{"Sal 23 (RV1909)", "Salmos", 23, 0, 0, 1, "rv1909"},
                      ParseCase{"1 Corintios 13:4\xE2\x80\x93" "7", "1Corintios", 13, 13, 4, 7, ""},
                      ParseCase{"1 Co 13", "1Corintios", 13, 0, 0, 1, ""},
                      ParseCase{"Apoc 21", "Apocalipsis", 21, 0, 0, 1, ""},
                      ParseCase{"1 Ju 1:9", "1Juan", 1, 0, 9, 1, ""},
                      ParseCase{"I Juan 1:9", "1Juan", 1, 0, 9, 1, ""},
                      ParseCase{"ii reyes 2:11", "2Reyes", 2, 0, 11, 1, ""},
                      ParseCase{"III JUAN 4", "3Juan", 4, 0, 0, 1, ""},
                      ParseCase{"1 REYES 1", "1Reyes", 1, 0, 0, 1, ""},
                      ParseCase{"isaías 53", "Isaías", 53, 0, 0, 1, ""},
                      // An abbreviation that is no prefix of the name falls to the first-letter rule.
                      ParseCase{"Hch 2:38", "hosea", 2, 0, 38, 1, ""}));

TEST(PassageParser, EmptyOrBlankTextIsRefused)
{
    for (const char* typed : {"", "   ", "\t \t"}) {
        CPassageParser parser(wxString::FromUTF8(typed));
        EXPECT_FALSE(parser.Parse(EnglishBooks())) << '"' << typed << '"';
        // A refused text leaves chapter 1, no end chapter, no start verse and end verse 1. A bare
        // book name such as "jn" yields the same numbers, so they alone do not tell the two apart.
        EXPECT_TRUE(parser.book.empty());
        EXPECT_EQ(parser.startChapter, 1);
        EXPECT_EQ(parser.endChapter, 0);
        EXPECT_EQ(parser.startVerse, 0);
        EXPECT_EQ(parser.endVerse, 1);
    }
}

TEST(PassageParser, SaysHowItFoundTheBook)
{
    using Source = CPassageParser::BookSource;
    struct Case {
        const char* typed;
        // The book as the operator wrote it, with inner blanks and case kept but numbers and
        // translation cut off: "II Kings 2:11 (KJV)" leaves "II Kings".
        const char* typedBook;
        const char* book;
        Source source;
    } cases[] = {
        {"John 3:16", "John", "John", Source::VersionName},
        {"II Kings 2:11 (KJV)", "II Kings", "2Kings", Source::VersionName},
        {"Psalms (KJV)", "Psalms", "psalms", Source::FirstLetter},
        {"jn", "jn", "john", Source::ShortForm},
        // A Spanish name against English books: taken by its first letter, and said so.
        {"Juan 3:16", "Juan", "joshua", Source::FirstLetter},
        {"Xyz 2:3", "Xyz", "Xyz", Source::AsTyped},
    };
    for (const Case& c : cases) {
        CPassageParser parser(wxString::FromUTF8(c.typed));
        ASSERT_TRUE(parser.Parse(EnglishBooks()));
        EXPECT_EQ(parser.typedBook.utf8_string(), c.typedBook) << c.typed;
        EXPECT_EQ(parser.book.utf8_string(), c.book) << c.typed;
        EXPECT_EQ(parser.bookSource, c.source) << c.typed;
    }
    CPassageParser empty(wxT(" "));
    EXPECT_FALSE(empty.Parse(EnglishBooks()));
    EXPECT_EQ(empty.bookSource, Source::None);
}

TEST(PassageParser, WithoutVersionBooksTheBuiltInTableAnswers)
{
    // With the English list the same book comes out as "Genesis"; the lower case here shows that
    // the name was taken from the built-in table.
    CPassageParser parser(wxT("Genesis 1:1"));
    ASSERT_TRUE(parser.Parse(wxArrayString()));
    EXPECT_EQ(parser.book, wxT("genesis"));
    EXPECT_EQ(parser.startVerse, 1);
}

TEST(PassageParser, CompletesTypedBookNames)
{
    // Completion returns the name without its blanks, so "1 Co" becomes "1Corinthians". Empty
    // input stays empty and does not pick the first book of the list.
    EXPECT_EQ(CompleteBibleReference(wxT("Jo"), EnglishBooks()), wxT("Joshua"));
    EXPECT_EQ(CompleteBibleReference(wxT("1 Co"), EnglishBooks()), wxT("1Corinthians"));
    EXPECT_EQ(CompleteBibleReference(wxT(""), EnglishBooks()), wxT(""));
    EXPECT_EQ(CompleteBibleReference(wxString::FromUTF8("Gé"), SpanishBooks()), wxString::FromUTF8("Génesis"));
}

} // namespace
