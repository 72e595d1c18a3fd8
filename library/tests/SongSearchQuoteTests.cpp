// The song search takes typographic quote marks for plain ones, in every field and in the
// lyrics, in new and in older library files; and a failed search raises instead of
// passing for a shorter result.
#include "base/TextFolding.h"
#include "library/SongSearch.h"
#include "library/StanzaCodes.h"
#include "library/SongTable.h"
#include "library/TextCompare.h"
#include "library/tests/LibraryTestSupport.h"

#include <sqlite3.h>

#include <set>

namespace {

// The table pairs UTF-8 bytes with the bytes expected back. Each typographic mark shrinks from two
// or three bytes to one, so a folded text may be shorter than its source and byte offsets do not
// carry over from one to the other.
TEST(TextFolding, QuoteMarksFoldToPlainOnes)
{
    struct Case {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Lord\xE2\x80\x99s", "Lord's"},                                   // ’
        {"\xE2\x80\x98Tis", "'Tis"},                                      // ‘
        {"\xE2\x80\x9CHoly\xE2\x80\x9D", "\"Holy\""},                     // “ ”
        {"\xE2\x80\x9EHoly\xE2\x80\x9F", "\"Holy\""},                     // „ ‟
        {"O\xCA\xBC" "Brien \xEF\xBC\x87x\xEF\xBC\x82", "O'Brien 'x\""},  // ʼ ＇ ＂
        {"5\xE2\x80\xB2 6\xE2\x80\xB3", "5' 6\""},                        // ′ ″
        {"plain ' and \"", "plain ' and \""},
        {"\xC2\xAB" "guillemets\xC2\xBB \xE2\x80\x93 dash", "\xC2\xAB" "guillemets\xC2\xBB \xE2\x80\x93 dash"},
        // Malformed and cut sequences stay byte for byte.
        {"\xE2\x80", "\xE2\x80"},
        {"\xE2\x99\x99", "\xE2\x99\x99"},
        {"a\xE2\x28\x99", "a\xE2\x28\x99"},
        {"\xCA", "\xCA"},
    };
    // Comparing whole strings also shows that the bytes around a mark are kept. The dash shares
    // its lead bytes E2 80 with the curly quotes, so a test on those two bytes alone would fold it
    // wrongly.
    for (const Case& c : cases)
        EXPECT_EQ(FoldQuoteMarks(c.text), c.folded) << c.text;
    EXPECT_TRUE(IsQuoteMark(U'\''));
    EXPECT_TRUE(IsQuoteMark(0x201D));
    EXPECT_FALSE(IsQuoteMark(U'`'));
    EXPECT_FALSE(IsQuoteMark(0xAB));
    EXPECT_EQ(FoldQuoteMark(U'a'), U'a');
}

TEST(TextFolding, QuoteMarkFormsAreExactlyTheMarksThatFold)
{
    // The forms list and the folding must agree on every code point, or an indexed
    // search would miss verses that the folding matches.
    for (const char32_t plain : {U'\'', U'"'}) {
        const std::u32string_view forms = QuoteMarkForms(plain);
        ASSERT_FALSE(forms.empty());
        EXPECT_EQ(forms.front(), plain);
        std::set<char32_t> folding;
        for (char32_t c = 0; c <= 0x10FFFF; ++c)
            if (FoldQuoteMark(c) == plain)
                folding.insert(c);
        EXPECT_EQ(std::set<char32_t>(forms.begin(), forms.end()), folding);
        // Building a set drops duplicates, so the check above would pass with a form listed twice;
        // comparing the sizes catches that.
        EXPECT_EQ(folding.size(), forms.size());
    }
    // A caller has to fold a mark before asking for its forms: U+2019 folds to the apostrophe, yet
    // asking for its own forms gives nothing.
    EXPECT_TRUE(QuoteMarkForms(U'a').empty());
    EXPECT_TRUE(QuoteMarkForms(0x2019).empty());
}

TEST(TextFolding, LikeTakesTypographicMarksForPlainOnes)
{
    // Pattern and text are both folded for the comparison, so a curly mark may stand on either
    // side, and letter case is ignored along with it.
    EXPECT_TRUE(LikeMatch("%lord's%", "The LORD\xE2\x80\x99S day"));
    EXPECT_TRUE(LikeMatch("%lord\xE2\x80\x99s%", "the lord's day"));
    EXPECT_TRUE(LikeMatch("%\"holy\"%", "\xE2\x80\x9CHoly\xE2\x80\x9D"));
    // The underscore has to match one character, not one byte: the curly mark here takes three
    // bytes in UTF-8.
    EXPECT_TRUE(LikeMatch("lord_s", "Lord\xE2\x80\x99s"));
    EXPECT_FALSE(LikeMatch("%lord's%", "the lords day"));
    EXPECT_FALSE(LikeMatch("%\"holy\"%", "'holy'"));
    EXPECT_EQ(FoldSearchText("The LORD\xE2\x80\x99S"), "the lord's");
}

// Fixture with a new library of six songs, each with one stanza, in which curly and plain marks
// are spread over titles, authors and lyrics. Tests name songs by their index 0 to 5; Songs turns
// these into record numbers, while Search and Found run the same text through the public search
// and through a query of a chosen form.
class QuoteSearchTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
        struct Song {
            const char* title;
            const char* author;
            const char* lyric;
        } songs[] = {
            {"The Lord\xE2\x80\x99s Prayer", "Anon", "Our Father in heaven"},         // 0: curly title
            {"Plain", "Anon", "It is the Lord's day"},                                // 1: plain lyric
            {"Curly lyric", "Anon", "It is the Lord\xE2\x80\x99s house"},             // 2: curly lyric
            {"Irish", "O\xE2\x80\x99" "Brien", "nothing here"},                       // 3: curly author
            {"Quoted", "Anon", "He said \xE2\x80\x9CHoly, holy\xE2\x80\x9D to all"},  // 4: curly double
            {"No apostrophe", "Anon", "Lords of all the earth"},                      // 5
        };
        for (const Song& s : songs) {
            const int record = InsertSongRecord(wxString::Format("Q-%zu", records.size()), wxString::FromUTF8(s.title),
                                                wxString::FromUTF8(s.author), "", "", "", "", 0, 0, 0, "");
            ASSERT_GT(record, 0);
            records.push_back(record);
            ASSERT_TRUE(InsertVerseRow(nullptr, record, 0, 1, wxString::FromUTF8(s.lyric), false));
        }
    }

    std::set<int> Songs(const std::vector<int>& indexes) const
    {
        std::set<int> out;
        for (int i : indexes) out.insert(records[size_t(i)]);
        return out;
    }
    // Goes through SearchSongLibrary, which picks the form of the query by itself; -1 asks for
    // songs of any group. The set drops order and duplicates, so tests that use it say nothing
    // about either.
    std::set<int> Search(const char* text, unsigned fields)
    {
        std::set<int> out;
        for (const CSongSearchRow& row : SearchSongLibrary(Lib(), wxString::FromUTF8(text), fields, -1, true))
            out.insert(int(row.Record));
        return out;
    }
    // Every form of the query: plain LIKE, indexed, and the song-by-song pass.
    std::set<int> Found(const char* text, unsigned fields, bool indexed, bool common)
    {
        // The flags are handed straight to the query builder, so a form that the public search
        // would not choose for this text is tested as well. Column 1 of the result is the song's
        // record number.
        const CSongSearchQuery q = BuildSongSearchQuery(wxString::FromUTF8(text), fields, -1, true, indexed, common);
        CDbStatement query(Lib(), q.sql);
        query.BindAll(q.params);
        std::set<int> out;
        while (query.Step()) out.insert(query.ColumnInt(1));
        return out;
    }

    // The engine stops each query after some rows have come, as a failing disk or a
    // damaged page would; calls counts its checks.
    void StopQueriesAfterAWhile(int& calls)
    {
        // SQLite calls the handler about every 50 steps of its virtual machine and interrupts the
        // running statement when it returns nonzero. The first 20 calls return 0 and the 21st
        // returns 1, after roughly 1000 steps. SQLite keeps the address of calls, so the variable
        // has to live until LetQueriesRun removes the handler.
        sqlite3_progress_handler(
            Lib().Handle(), 50, [](void* data) -> int { return ++*static_cast<int*>(data) > 20 ? 1 : 0; }, &calls);
    }
    void LetQueriesRun() { sqlite3_progress_handler(Lib().Handle(), 0, nullptr, nullptr); }

    std::vector<int> records;
};

TEST_F(QuoteSearchTest, PlainAndTypographicMarksFindEachOtherInEveryField)
{
    constexpr unsigned kTitleLyrics = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS;
    constexpr unsigned kAll = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR | SONG_SEARCH_NOTES;
    struct Case {
        const char* text;
        unsigned fields;
        std::vector<int> songs;
    } cases[] = {
        {"Lord's", kTitleLyrics, {0, 1, 2}},
        {"lord\xE2\x80\x99s", kTitleLyrics, {0, 1, 2}},
        {"LORD\xE2\x80\x98S", kTitleLyrics, {0, 1, 2}},
        {"Lord's", SONG_SEARCH_LYRICS, {1, 2}},
        {"Lord's", SONG_SEARCH_TITLE, {0}},
        {"the lord's house", SONG_SEARCH_LYRICS, {2}},
        {"o'brien", SONG_SEARCH_AUTHOR, {3}},
        {"o'brien", kAll, {3}},
        {"\"holy, holy\"", SONG_SEARCH_LYRICS, {4}},
        {"\"holy", kAll, {4}},
        {"lords", kAll, {5}},
        {"'", kAll, {0, 1, 2, 3}},
    };
    // The single apostrophe is the shortest text: it has no three characters for a trigram index
    // to look up, yet must find songs 0 to 3 in each form. Song 4 is left out since it has only
    // double marks.
    for (const Case& c : cases) {
        const std::set<int> expected = Songs(c.songs);
        EXPECT_EQ(Search(c.text, c.fields), expected) << c.text << " " << c.fields;
        for (const bool indexed : {false, true})
            for (const bool common : {false, true})
                EXPECT_EQ(Found(c.text, c.fields, indexed, common), expected)
                    << c.text << " " << c.fields << " indexed " << indexed << " common " << common;
    }
}

TEST_F(QuoteSearchTest, OlderLibraryFoldedLyricsAnswerAndAreFoldedAgain)
{
    // Stanza blobs as files of the earlier form hold them: flags 0x01 (no quote marks
    // folded), then each stanza lower-cased only, behind its 4-byte length.
    auto oldBlob = [](const std::string& stanza) {
        const std::string folded = FoldText(stanza);
        std::string blob(1, '\x01');
        const auto n = uint32_t(folded.size());
        // The length is written low byte first. The folded stanza of song 2 has 24 bytes with its
        // curly mark, which gives 18 00 00 00 in hexadecimal.
        for (int k = 0; k < 4; ++k) blob += char((n >> (8 * k)) & 0xFF);
        return blob + folded;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        CDbStatement lyric(Lib(), "SELECT Text FROM Verses WHERE Record=?");
        lyric.Bind(1, records[i]);
        ASSERT_TRUE(lyric.Step());
        ExecuteSql(Lib(), "UPDATE SongFoldedLyrics SET Stanzas=? WHERE Record=?",
                   {CDbBlob{oldBlob(lyric.ColumnUtf8(0))}, records[i]});
    }
    // Without this check the searches below could pass on blobs that the update had failed to
    // replace.
    ASSERT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics WHERE hex(substr(Stanzas,1,1))='01'"),
              int64_t(records.size()));
    // The older blobs already answer correctly...
    EXPECT_EQ(Search("lord's", SONG_SEARCH_LYRICS), Songs({1, 2}));
    EXPECT_EQ(Search("\"holy", SONG_SEARCH_LYRICS), Songs({4}));
    EXPECT_EQ(Search("lords", SONG_SEARCH_LYRICS), Songs({5}));

    // ...and opening the file packs them again in the current form (an older file has
    // no mark of the current form).
    ExecuteSql(Lib(), "PRAGMA user_version=0");
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    // Current blobs are coded with the vocabulary (0x04) and decode to the folded stanza.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics WHERE hex(substr(Stanzas,1,1))='07'"),
              int64_t(records.size()));
    CDbStatement packed(Lib(), "SELECT Stanzas FROM SongFoldedLyrics WHERE Record=?");
    packed.Bind(1, records[2]);
    ASSERT_TRUE(packed.Step());
    CLyricVocabulary vocabulary;
    // The blob is coded with the vocabulary, so the words must be read from the file before
    // DecodeStanzas can turn it back into text.
    ASSERT_TRUE(vocabulary.Extend(Lib().Handle()));
    std::string plain;
    uint32_t missing = 0;
    ASSERT_TRUE(DecodeStanzas(packed.ColumnBytes(0), vocabulary, plain, missing));
    // The decoded form still begins with one flag byte and the 4-byte stanza length, so the text
    // starts at offset 5.
    EXPECT_EQ(plain.substr(5), "it is the lord's house");
    EXPECT_EQ(Search("lord's", SONG_SEARCH_LYRICS), Songs({1, 2}));
    EXPECT_EQ(Search("lord\xE2\x80\x99s", SONG_SEARCH_LYRICS), Songs({1, 2}));
}

TEST_F(QuoteSearchTest, ABrokenSongsTableRaisesInsteadOfFindingNothing)
{
    // With the table renamed, a query that names Songs cannot run. An error swallowed for one of
    // the three texts would look like an empty library.
    ExecuteSql(Lib(), "ALTER TABLE Songs RENAME TO SongsElsewhere");
    for (const char* text : {"", "lord", "Lord's"})
        EXPECT_THROW(SearchSongLibrary(Lib(), wxString::FromUTF8(text), SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS, -1, true),
                     COLEDBException)
            << text;
}

TEST_F(QuoteSearchTest, ATextSearchMapsTheFileAndFindsWhatTheUnmappedFileAnswers)
{
    const auto mapped = [&] { return CountRows(Lib(), "PRAGMA mmap_size") > 0; };
    const unsigned fields = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS;
    // The order matters here: once a text search has mapped the file, the unmapped state is not
    // seen again in this test, so the plain list and the direct query come first.
    EXPECT_EQ(SearchSongLibrary(Lib(), "", SONG_SEARCH_TITLE, -1, false).size(), records.size());
    EXPECT_FALSE(mapped()); // the plain list of songs leaves the file unmapped
    const std::set<int> unmapped = Found("lord", fields, true, false);
    EXPECT_EQ(unmapped, Songs({0, 1, 2, 5}));
    EXPECT_EQ(Search("lord", fields), unmapped);
    EXPECT_TRUE(mapped());
    EXPECT_EQ(Search("lord", fields), unmapped);
    EXPECT_EQ(Found("lord", fields, true, true), unmapped);
}

TEST_F(QuoteSearchTest, AFailureHalfwayRaisesInsteadOfAShorterList)
{
    for (int i = 0; i < 300; ++i)
        InsertSongRecord(wxString::Format("M-%d", i), wxString::Format("More %d", i), "", "", "", "", "", 0, 0, 0, "");
    const size_t all = SearchSongLibrary(Lib(), "", SONG_SEARCH_TITLE, -1, false).size();
    ASSERT_EQ(all, 306u);
    int calls = 0;
    StopQueriesAfterAWhile(calls);
    EXPECT_THROW(SearchSongLibrary(Lib(), "", SONG_SEARCH_TITLE, -1, false), COLEDBException);
    // More than 20 calls means that the handler itself stopped the query, so the exception does
    // not come from some other error.
    EXPECT_GT(calls, 20);
    // The count must start again, or the very first check of the next search would stop it before
    // it had read anything.
    calls = 0;
    EXPECT_THROW(SearchSongLibrary(Lib(), "more", SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS, -1, false), COLEDBException);
    LetQueriesRun();
    EXPECT_EQ(SearchSongLibrary(Lib(), "", SONG_SEARCH_TITLE, -1, false).size(), all);
}

// The song selector keeps the songs read before a failure: the reader leaves them.
TEST_F(QuoteSearchTest, TitleRowsReadBeforeAFailureStay)
{
    for (int i = 0; i < 300; ++i)
        InsertSongRecord(wxString::Format("M-%d", i), wxString::Format("More %d", i), "", "", "", "", "", 0, 0, 0, "");
    const std::string sql = "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs";
    std::vector<CSongSearchRow> all;
    {
        CDbStatement query(Lib(), sql);
        ReadSongTitleRows(query, all);
    }
    ASSERT_EQ(all.size(), 306u);
    // Index 6 is the first song added here, after the fixture's songs 0 to 5; the query has no
    // ORDER BY, so this counts on rows coming in the order they were added.
    EXPECT_EQ(all[6].Title, "More 0");
    EXPECT_EQ(all[6].SongID, "M-0");
    EXPECT_FALSE(all[6].ModificationTime.empty());

    int calls = 0;
    StopQueriesAfterAWhile(calls);
    std::vector<CSongSearchRow> read;
    {
        CDbStatement query(Lib(), sql);
        EXPECT_THROW(ReadSongTitleRows(query, read), COLEDBException);
    }
    LetQueriesRun();
    // Both bounds are needed: an empty list would mean that the rows read were thrown away, and a
    // full one that the failure came too late to test anything.
    ASSERT_GT(read.size(), 0u);
    ASSERT_LT(read.size(), all.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].Title, all[i].Title) << i;
        EXPECT_EQ(read[i].Record, all[i].Record) << i;
    }
}

// The song lists' reader gives each row the texts the title query gives it: a text never
// borrows bytes of its neighbours, long ones are cut alike, odd bytes are read alike.
TEST_F(QuoteSearchTest, TitleRowsMatchTheTitleQuery)
{
    const std::string longAscii(300, 'x');
    std::string longAccented;
    for (int i = 0; i < 140; ++i) longAccented += "Ã±" "a";   // ña
    // Each fragment is pasted into the VALUES list, and params fills its question marks from left
    // to right, so their number has to match.
    struct Row {
        const char* sql;   // the values of SongID, Title and ModificationTime
        CDbParams params;
    } rows[] = {
        {"?,?,?", {"", "", ""}},
        {"?,?,?", {"I", "A", "2020-01-02 03:04:05"}},
        {"NULL,?,NULL", {wxString::FromUTF8("CanciÃ³n de la maÃ±" "ana")}},
        {"?,?,?", {wxString(std::string(60, '7')), wxString(longAscii), wxString(std::string(60, '9'))}},
        {"?,?,?", {"U-1", wxString::FromUTF8(longAccented), wxString::FromUTF8("Ð¼Ð¸Ñ")}},
        {"?,CAST(x'41E2809962' AS TEXT),?", {"odd", "1999"}},       // A’b
        {"?,CAST(x'41E228' AS TEXT),?", {"cut", ""}},                // a malformed sequence
        {"12345,?,3.5", {"numbers"}},
    };
    for (const Row& r : rows)
        ExecuteSql(Lib(), std::string("INSERT INTO Songs(SongID,Title,ModificationTime) VALUES(") + r.sql + ")",
                   r.params);
    const std::string sql = "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs";
    std::vector<CSongSearchRow> read(1);   // the rows are added after those already there
    {
        CDbStatement query(Lib(), sql);
        ReadSongTitleRows(query, read);
    }
    CSongTitleQuery expected;
    expected.Open(Lib(), sql);
    // Counting starts at 1 to skip the empty row put there beforehand; the reader must append
    // after it and leave it alone.
    size_t i = 1;
    for (; expected.MoveNext(); ++i) {
        ASSERT_LT(i, read.size());
        EXPECT_EQ(read[i].Title, expected.Title) << i;
        EXPECT_EQ(read[i].Record, expected.Record) << i;
        EXPECT_EQ(read[i].SongID, expected.SongID) << i;
        EXPECT_EQ(read[i].ModificationTime, expected.ModificationTime) << i;
    }
    EXPECT_EQ(i, read.size());
    EXPECT_GE(read.size(), 1 + std::size(rows));
    EXPECT_EQ(read.back().Title, "numbers");
    EXPECT_EQ(read.back().SongID, "12345");
    EXPECT_TRUE(read[0].Title.empty());
}

} // namespace
