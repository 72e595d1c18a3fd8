// The fast lyric search: folded stanza blobs, the trigram narrowing and the song-by-song
// scan for common words must answer exactly as LIKE over the stanza rows does.
#include "library/LyricSearchState.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/TextCompare.h"
#include "library/tests/LibraryTestSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

// Encodes one code point below U+10000 by hand, in one, two or three bytes. For U+00E9 the top
// bits 0xE9 >> 6 = 3 give the lead byte C3, and the low six bits 0x29 give the trail byte A9.
std::string Utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Pieces that make up random texts and patterns: letters of both cases, accented,
// Greek and Cyrillic letters, wildcards, and malformed UTF-8 (stray, truncated and
// overlong sequences).
const char* const kPieces[] = {"a", "A", "b", "B", "l", "L", "o", "O", " ", "\n", "é", "É", "ñ", "Ñ", "Ő", "ő",
                               "Ÿ", "ÿ", "Σ", "σ", "ς", "Я", "я", "Ё", "ё", "%", "_", "\xC3", "\xC9", "\x80",
                               "\xC1\x81", "\xC1\xA1", "\xE0\x81\x81", "\xF8\x80\x80\x80", "\xFF", "\xC3\xA9\xA9"};

// Draws from zero to maxPieces pieces. Pieces can join into characters that no single one holds: a
// lone C3 followed by a lone 80 reads as U+00C0, so malformed input and valid input turn into each
// other at the seams.
std::string RandomText(std::mt19937& rng, size_t maxPieces)
{
    std::string s;
    const size_t n = rng() % (maxPieces + 1);
    for (size_t i = 0; i < n; ++i) s += kPieces[rng() % std::size(kPieces)];
    return s;
}

// A connection with the library's text functions and a table of stanza rows.
class StanzaDb {
public:
    // The text functions must be registered before a statement uses them. SQLite's own LIKE
    // ignores case for ASCII letters only, so the plain answers for accented letters rest on this
    // call too.
    StanzaDb()
    {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        m_db.reset(db);
        RegisterTextFunctions(db);
        sqlite3_exec(db, "CREATE TABLE Verses(Record INTEGER,Text TEXT)", nullptr, nullptr, nullptr);
    }
    // Replaces the stanzas of the one song in the table, record 1. An empty vector leaves no rows
    // at all, which differs from one empty stanza: the pattern % matches the latter and not the
    // former.
    void SetStanzas(const std::vector<std::string>& stanzas)
    {
        sqlite3_exec(m_db.get(), "DELETE FROM Verses", nullptr, nullptr, nullptr);
        for (const std::string& s : stanzas) {
            Statement q(m_db.get(), "INSERT INTO Verses VALUES(1,?)");
            sqlite3_bind_text(q.get(), 1, s.data(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_step(q.get());
        }
    }
    // The plain answer and the folded blob's answer for one pattern.
    std::pair<int, int> Answers(const std::string& pattern)
    {
        // FoldedStanzas is an aggregate that packs the rows of Verses into one blob, so the second
        // column is worked out from a single value while the first looks at the stanza rows one by
        // one. Both take the same bound pattern.
        Statement q(m_db.get(), "SELECT EXISTS (SELECT 1 FROM Verses WHERE Text LIKE ?1), "
                                "(SELECT FoldedStanzasLike(?1, FoldedStanzas(Text)) FROM Verses)");
        sqlite3_bind_text(q.get(), 1, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
        // Two different negative numbers make a failed statement show as a mismatch, never as two
        // answers that happen to agree.
        if (sqlite3_step(q.get()) != SQLITE_ROW) return {-1, -2};
        return {sqlite3_column_int(q.get(), 0), sqlite3_column_int(q.get(), 1)};
    }

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    // Owns a prepared statement and finalizes it when it goes out of scope. If preparing fails it
    // holds null, for which sqlite3_step reports an error instead of a row, and Answers then gives
    // its mismatched pair.
    struct Statement : std::unique_ptr<sqlite3_stmt, Finalize> {
        Statement(sqlite3* db, const char* sql)
        {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            reset(s);
        }
    };
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Close> m_db;
};

} // namespace

TEST(FoldText, KeepsEveryLikeAnswerAndEveryCharacterBoundary)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomText(rng, 8);
        std::string pattern = RandomText(rng, 4);
        // About half of the patterns get a leading and a trailing %, since bare random patterns
        // would rarely match and leave the positive answers little tested.
        if (rng() % 2) pattern = "%" + pattern + "%";
        const std::string folded = FoldText(text);
        // Folding must keep the byte length, so that a position in the folded text is the same
        // position in the original.
        ASSERT_EQ(folded.size(), text.size());
        ASSERT_EQ(FoldText(folded), folded);
        ASSERT_EQ(LikeMatch(pattern, folded), LikeMatch(pattern, text)) << pattern << " / " << text;
    }
    // Every letter the collation folds, upper and lower, in both directions.
    for (char32_t c = 0; c < 0x800; ++c) {
        if (FoldCase(c) == c || c == 0) continue;
        const std::string upper = Utf8(c), lower = Utf8(FoldCase(c));
        EXPECT_EQ(FoldText("x" + upper + "y"), "x" + lower + "y") << unsigned(c);
        EXPECT_EQ(FoldCase(FoldCase(c)), FoldCase(c)) << unsigned(c);
    }
}

TEST(FoldedStanzas, AnswerAsLikeOverTheStanzaRows)
{
    StanzaDb db;
    // A stanza of 97 bytes has the length byte 0x61, the letter a. A search over raw blob bytes
    // would see the x that ends the stanza before it followed by this a and find xa; the case with
    // xb97 shows that a real x and b side by side are still found.
    const std::string b97(97, 'b'), xb97 = "x" + b97;
    // Table: stanzas, pattern, expected.
    struct Case {
        std::vector<const char*> stanzas;
        // No ESCAPE clause is given, so a backslash in a pattern is an ordinary character: the
        // pattern with one before % finds nothing in a text that has none.
        const char* pattern;
        bool match;
    } cases[] = {
        {{"Amazing GRACE"}, "%grace%", true},
        {{"ends with gra", "ce begins"}, "%grace%", false},   // never across two stanzas
        {{"ends with gra", "ce begins"}, "%gra%ce%", false},
        {{"ends with gra", "ce begins"}, "%ce%", true},
        {{"CANCIÓN"}, "%canción%", true},
        {{"cancion"}, "%canción%", false},                    // accents count
        {{"x", b97.c_str()}, "%xa%", false},                  // the length 97 is an 'a' byte
        {{xb97.c_str()}, "%xb%", true},
        {{""}, "%", true},
        {{}, "%", false},
        {{"", "Lord"}, "%LORD%", true},
        {{"100% sure_ness"}, "%0\\% s%", false},
        {{"100% sure_ness"}, "%0% s%", true},
        {{"\xC1\x81" "bc"}, "%abc%", false},                  // an overlong 'A' is no 'a' here
        {{"\xC1\x81" "bc"}, "%é%", false},
        {{"caf\xC3\xA9\xFF"}, "%É%", true},
        {{"ΣΟΦΙΑ"}, "%σοφια%", true},
    };
    for (const Case& c : cases) {
        db.SetStanzas({c.stanzas.begin(), c.stanzas.end()});
        const auto [plain, folded] = db.Answers(c.pattern);
        EXPECT_EQ(plain, int(c.match)) << c.pattern;
        EXPECT_EQ(folded, plain) << c.pattern;
    }
    // Random stanzas and patterns, the literal '%word%' form most of all.
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> stanzas(rng() % 4);
        for (std::string& s : stanzas) s = RandomText(rng, 6);
        db.SetStanzas(stanzas);
        for (int k = 0; k < 4; ++k) {
            std::string word = RandomText(rng, 3);
            // Three of the four words lose their wildcards and become a pure %word% search; the
            // fourth may keep them. An emptied word leaves %%, which matches any stanza.
            if (k < 3) std::erase_if(word, [](char ch) { return ch == '%' || ch == '_'; });
            const std::string pattern = "%" + word + "%";
            const auto [plain, folded] = db.Answers(pattern);
            ASSERT_EQ(folded, plain) << pattern << " in " << stanzas.size() << " stanzas";
        }
    }
}

// The trigram index narrows lyric searches by MATCH: it must fold at least every letter
// that our collation folds, or it would drop songs that match.
TEST(FoldedStanzas, TrigramIndexFoldsEveryLetterTheCollationFolds)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE VIRTUAL TABLE t USING fts5(x,tokenize='trigram',detail=none)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    int checked = 0;
    for (char32_t c = 0x41; c < 0x800; ++c) {
        if (FoldCase(c) == c) continue;
        for (const auto& [stored, sought] : {std::pair{Utf8(c), Utf8(FoldCase(c))}, std::pair{Utf8(FoldCase(c)), Utf8(c)}}) {
            sqlite3_exec(raw, "DELETE FROM t", nullptr, nullptr, nullptr);
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(raw, "INSERT INTO t VALUES(?)", -1, &ins, nullptr);
            // Between q and z the text is exactly three characters, a single trigram. The table
            // has detail=none, where FTS5 cannot answer phrases of several tokens, so a longer
            // text would fail for a reason that has nothing to do with case.
            const std::string text = "q" + stored + "z";
            sqlite3_bind_text(ins, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_finalize(ins);
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(raw, "SELECT count(*) FROM t WHERE t MATCH ?", -1, &q, nullptr);
            const std::string query = "\"q" + sought + "z\"";
            sqlite3_bind_text(q, 1, query.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(q, 0), 1) << "U+" << std::hex << unsigned(c);
            sqlite3_finalize(q);
            ++checked;
        }
    }
    // Guards against a loop that passes because it skipped nearly all letters. Two checks are made
    // for each letter, so this asks for more than 150 letters.
    EXPECT_GT(checked, 300);
}

namespace {

// Fixture with 24 songs whose answers can be counted by hand. Songs 0 to 19 hold lord in their
// first stanza, 20 to 22 have it only split over two stanzas, and 23 has no stanzas. Song 3 also
// has it in the author, song 5 has zephyr, and the group holds songs 2, 5 and 21.
class CommonWordSearchTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
        // "lord" in 20 of 24 songs, "zephyr" in one, stanzas split where a match would span,
        // and the last song without stanzas.
        for (int i = 0; i < kSongs; ++i) {
            const int record = InsertSongRecord(wxString::Format("U-%d", i), wxString::Format("Song %d", i),
                                                i == 3 ? "Lord Byron" : "Anon", "", "", "", "", 0, 0, 0, "");
            // The record is kept before the check for the bare song, so that index i means song i
            // even for the one without stanzas.
            records.push_back(record);
            if (i == kBare) continue;
            InsertVerseRow(nullptr, record, 0, 1, i < 20 ? wxString::FromUTF8("Praise the LÖRD lord") : "ends with lo",
                           false);
            InsertVerseRow(nullptr, record, 0, 2, i == 5 ? "the zephyr blows" : "rd of all", false);
        }
        group = AddSongGroup("Evening");
        for (int i : {2, 5, kSplit}) InsertSongGroupRowInLibrary(records[i], group);
    }
    std::set<uint32_t> Found(const wxString& text, unsigned fields, int groupId, bool withStanzas, bool indexed,
                             bool common, const std::vector<std::string>* words = nullptr)
    {
        // Builds one chosen form of the query and runs it directly. Without words the word index
        // plays no part; with indexed and common both false it is the plain LIKE that the other
        // forms are measured against.
        const CSongSearchQuery q = BuildSongSearchQuery(text, fields, groupId, withStanzas, indexed, common, words);
        CSongTitleQuery query;
        query.Open(Lib(), q.sql, q.params);
        std::set<uint32_t> found;
        while (query.MoveNext()) found.insert(query.Record);
        return found;
    }
    // kSplit is in the group and has lo and rd in separate stanzas, so a search that joined
    // stanzas would bring it up there; kBare is the last index.
    static constexpr int kSongs = 24, kSplit = 21, kBare = 23;
    std::vector<int> records;
    int group = -1;
};

} // namespace

TEST_F(CommonWordSearchTest, CommonAndRareWordsAreToldApart)
{
    EXPECT_TRUE(IsCommonLyricText(Lib(), "lord"));
    EXPECT_TRUE(IsCommonLyricText(Lib(), "LÖRD"));
    EXPECT_FALSE(IsCommonLyricText(Lib(), "zephyr"));
    EXPECT_FALSE(IsCommonLyricText(Lib(), "nowhere"));
    EXPECT_TRUE(IsCommonLyricText(Lib(), "lo")); // too short for the index to narrow
    EXPECT_TRUE(IsCommonLyricText(Lib(), "%o_"));
}

TEST_F(CommonWordSearchTest, EveryWayGivesTheSongsOfPlainLike)
{
    const unsigned all = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR | SONG_SEARCH_COPYRIGHT |
                         SONG_SEARCH_SONGID | SONG_SEARCH_CCLI | SONG_SEARCH_HYMNAL | SONG_SEARCH_NOTES;
    const char* texts[] = {"lord", "LORD", "lörd", "lo", "lord%lord", "l_rd", "lord lo", "zephyr", "song 1", "%",
                           "_", "rd of", "xyz", "ÖRD lord", "e the LÖRD", "the lörd lord", "u-1", "ANON", "d by"};
    // The fields alone too: their candidates are decided on the Songs rows.
    const unsigned fieldSets[] = {unsigned(SONG_SEARCH_LYRICS), all, unsigned(SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS),
                                  unsigned(SONG_SEARCH_AUTHOR), unsigned(SONG_SEARCH_TITLE | SONG_SEARCH_SONGID)};
    std::vector<std::string> words;
    for (const char* t : texts) {
        const wxString text = wxString::FromUTF8(t);
        for (unsigned fields : fieldSets)
            for (int groupId : {-1, group})
                for (bool withStanzas : {true, false}) {
                    const auto plain = Found(text, fields, groupId, withStanzas, false, false);
                    EXPECT_EQ(Found(text, fields, groupId, withStanzas, true, false), plain) << t << " " << fields;
                    EXPECT_EQ(Found(text, fields, groupId, withStanzas, true, true), plain) << t << " " << fields;
                    if (FindLyricWords(Lib(), text, words)) {
                        EXPECT_EQ(Found(text, fields, groupId, withStanzas, true, false, &words), plain)
                            << t << " " << fields;
                    }
                }
    }
    // The texts within one word are answered by the word index; others are not.
    for (const char* t : {"lord", "LÖRD", "lo", "zephyr", "xyz", "u-1"}) EXPECT_TRUE(FindLyricWords(Lib(), t, words)) << t;
    // Spaces, tabs, line breaks and wildcards reach beyond one word, and an empty text names none,
    // so these must be left to the other forms.
    for (const char* t : {"lord lo", "l_rd", "lo%rd", "%", "rd\tof", "", " ", "\n"}) EXPECT_FALSE(FindLyricWords(Lib(), t, words)) << t;
    // True with an empty list is an answer in itself: no word in the lyrics contains the text, so
    // no song matches. It differs from false, which means that another way has to be used.
    EXPECT_TRUE(FindLyricWords(Lib(), "xyz", words));
    EXPECT_TRUE(words.empty());
    // The words span no stanzas, and the results carry the song's record.
    EXPECT_EQ(Found("lord", SONG_SEARCH_LYRICS, -1, true, true, true).size(), 20u);
    EXPECT_TRUE(Found("lord", all, -1, true, true, true).count(uint32_t(records[3])));
    EXPECT_EQ(Found("d by", SONG_SEARCH_AUTHOR, -1, true, true, false), (std::set<uint32_t>{uint32_t(records[3])}));
    // U-1 and U-10 to U-19 make 11 songs.
    EXPECT_EQ(Found("u-1", SONG_SEARCH_SONGID, -1, false, true, false).size(), 11u);
    EXPECT_TRUE(Found("lo%rd", SONG_SEARCH_LYRICS, -1, true, true, true).count(uint32_t(records[0])));
    EXPECT_FALSE(Found("lo%rd", SONG_SEARCH_LYRICS, -1, true, true, true).count(uint32_t(records[kSplit])));
    const auto rows = SearchSongLibrary(Lib(), "LORD", SONG_SEARCH_LYRICS, group, true);
    // The group has three songs, but the split one does not match, which leaves songs 2 and 5.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].Title.StartsWith("Song "));
    EXPECT_TRUE(rows[0].SongID.StartsWith("U-"));
}

TEST_F(CommonWordSearchTest, RecordsAloneComeInTheOrderOfTheRowsAndReadBackTheSameTexts)
{
    const unsigned all = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR | SONG_SEARCH_COPYRIGHT |
                         SONG_SEARCH_SONGID | SONG_SEARCH_CCLI | SONG_SEARCH_HYMNAL | SONG_SEARCH_NOTES;
    // A title outside ASCII and one longer than the list keeps.
    ExecuteSql(Lib(), "UPDATE Songs SET Title=? WHERE Record=?", {wxString::FromUTF8("Señor “lord”"), records[1]});
    ExecuteSql(Lib(), "UPDATE Songs SET Title=?, ModificationTime='2024-05-01 10:00:00' WHERE Record=?",
               {wxString('t', 300), records[2]});
    size_t compared = 0;
    for (const char* t : {"", "lord", "LÖRD", "lo", "zephyr", "l_rd", "lord lo", "rd of", "song 1", "u-1", "xyz", "“lord"})
        for (unsigned fields : {unsigned(SONG_SEARCH_LYRICS), all, unsigned(SONG_SEARCH_TITLE)})
            for (int groupId : {-1, group})
                for (bool withStanzas : {true, false}) {
                    const wxString text = wxString::FromUTF8(t);
                    const std::vector<CSongSearchRow> rows = SearchSongLibrary(Lib(), text, fields, groupId, withStanzas);
                    // The same search in two shapes: whole rows at once, and record numbers whose
                    // texts ReadSongListRows fetches afterwards. Both must agree in order as well
                    // as in content, so row i has to belong to number i.
                    const std::vector<uint32_t> found = SearchSongRecords(Lib(), text, fields, groupId, withStanzas);
                    std::vector<CSongSearchRow> read;
                    ReadSongListRows(Lib(), found.data(), found.size(), read);
                    ASSERT_EQ(read.size(), rows.size()) << t << " " << fields << " " << groupId;
                    for (size_t i = 0; i < rows.size(); ++i) {
                        EXPECT_EQ(read[i].Record, rows[i].Record) << t << " " << fields << " " << i;
                        EXPECT_EQ(read[i].Title, rows[i].Title);
                        EXPECT_EQ(read[i].SongID, rows[i].SongID);
                        EXPECT_EQ(read[i].ModificationTime, rows[i].ModificationTime);
                    }
                    compared += rows.size();
                }
    EXPECT_GT(compared, 500u);
    // A song gone since the search gives a row of empty texts.
    const uint32_t gone = uint32_t(records[4]);
    ExecuteSql(Lib(), "DELETE FROM Songs WHERE Record=?", {records[4]});
    std::vector<CSongSearchRow> read;
    // The row stays in place with its record number, so that rows and numbers still line up by
    // index.
    ReadSongListRows(Lib(), &gone, 1, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Record, gone);
    EXPECT_TRUE(read[0].Title.empty() && read[0].SongID.empty());
}

// A connection keeps the song records between word searches: a song saved, edited or
// deleted between two searches, through it or another connection, or deleted inside a
// transaction that is rolled back, shows in the second search as plain LIKE finds it.
TEST_F(CommonWordSearchTest, WordSearchesFollowEveryChangeBetweenThem)
{
    // Readying the connection first means that the changes below meet song records already kept,
    // which is the case that can go stale.
    ReadySongSearches(Lib());
    CDbSession other;
    ASSERT_TRUE(OpenJetDatabase(other, path, false));
    auto expectPlainLike = [&](const char* when) {
        // "lord" is in most songs, "zephyr" in one: the two ways of telling which songs are there.
        for (const char* t : {"lord", "LÖRD", "zephyr"}) {
            const wxString text = wxString::FromUTF8(t);
            const std::vector<uint32_t> found = SearchSongRecords(Lib(), text, SONG_SEARCH_LYRICS, -1, true);
            // The records must come in ascending order; the comparison after this one uses sets
            // and would not notice.
            EXPECT_TRUE(std::is_sorted(found.begin(), found.end())) << t << " " << when;
            EXPECT_EQ(std::set<uint32_t>(found.begin(), found.end()),
                      Found(text, SONG_SEARCH_LYRICS, -1, true, false, false))
                << t << " " << when;
        }
    };
    // Deletes just the Songs row by plain SQL, so the stanzas can remain and the lyric index may
    // still name a song that is gone.
    const auto deleteSong = [](CDbSession& session, int record) {
        ExecuteSql(session, "DELETE FROM Songs WHERE Record=?", {record});
    };
    // The changes build on each other and their order matters: song 0 is deleted by the second and
    // put back through the other connection by the sixth, which counts on its record number being
    // free by then.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"unchanged", [] {}},
        {"song row deleted, its stanzas left", [&] { deleteSong(Lib(), records[0]); }},
        {"song saved",
         [&] {
             const int record = InsertSongRecord("U-new", "New", "", "", "", "", "", 0, 0, 0, "");
             InsertVerseRow(nullptr, record, 0, 1, "my lord and the zephyr", false);
         }},
        {"stanza edited", [&] { UpdateVerseText(records[1], 0, 1, "no more"); }},
        {"deleted by another connection", [&] { deleteSong(other, records[2]); }},
        {"saved again by another connection",
         [&] { ExecuteSql(other, "INSERT INTO Songs(Record,SongID,Title) VALUES(?,'U-0','Back')", {records[0]}); }},
        {"deleted inside a transaction rolled back",
         [&] {
             BeginTransaction(Lib());
             deleteSong(Lib(), records[6]);
             deleteSong(Lib(), records[5]);
             // The search has to see the uncommitted deletion, and after the rollback must not go
             // on using what it kept in here: songs 5 and 6 are back, and song 5 is the fixture's
             // only one with zephyr.
             expectPlainLike("inside the transaction");
             AbortTransaction(Lib());
         }},
    };
    for (const auto& c : changes) {
        c.change();
        expectPlainLike(c.name);
        expectPlainLike(c.name); // and again, from what was kept
    }
}

TEST_F(CommonWordSearchTest, FoldedLyricsFollowEveryChangeOfTheStanzas)
{
    auto lyricSongs = [&](const char* text) {
        std::set<uint32_t> found;
        for (const CSongSearchRow& r : SearchSongLibrary(Lib(), text, SONG_SEARCH_LYRICS, -1, true))
            found.insert(r.Record);
        return found;
    };
    // This replaces the stanza "rd of all" in song 0, so zephyr now has two songs, until song 5
    // loses its own below.
    UpdateVerseText(records[0], 0, 2, "a new ZEPHYR");
    EXPECT_EQ(lyricSongs("zephyr"), (std::set<uint32_t>{uint32_t(records[0]), uint32_t(records[5])}));
    DeleteVerseRow(records[5], 0, 2);
    EXPECT_EQ(lyricSongs("zephyr"), (std::set<uint32_t>{uint32_t(records[0])}));
    // A song whose last stanza goes no longer counts as having stanzas.
    DeleteVerseRow(records[1], 0, 1);
    DeleteVerseRow(records[1], 0, 2);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics WHERE Record=?", {records[1]}), 0);
    EXPECT_FALSE(lyricSongs("%").count(uint32_t(records[1])));
    // Moves the remaining stanza of song 5 to the song without any by changing its record. Both
    // songs are affected, so the folded lyrics of the old and of the new record have to be brought
    // up to date.
    ExecuteSql(Lib(), "UPDATE Verses SET Record=? WHERE Record=?", {records[kBare], records[5]});
    EXPECT_EQ(lyricSongs("lord").count(uint32_t(records[kBare])), 1u);
    EXPECT_EQ(lyricSongs("lord").count(uint32_t(records[5])), 0u);
}

TEST_F(CommonWordSearchTest, OlderFileGainsTheFoldedLyricsSilently)
{
    for (const char* sql : {"DROP TRIGGER SongFoldedLyricsInsert", "DROP TRIGGER SongFoldedLyricsUpdate",
                            "DROP TRIGGER SongFoldedLyricsDelete", "DROP TABLE SongFoldedLyrics"})
        ExecuteSql(Lib(), sql);
    // Without the table the search still answers, row by row.
    EXPECT_EQ(SearchSongLibrary(Lib(), "zephyr", SONG_SEARCH_LYRICS, -1, true).size(), 1u);
    ExecuteSql(Lib(), "PRAGMA user_version=0");   // an older file has no mark of the current form
    UpgradeSongLibrarySchema(true);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // Only songs with stanzas get a row, so the bare song makes it 24 - 1 = 23.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics"), kSongs - 1);
    EXPECT_EQ(SearchSongLibrary(Lib(), "LORD", SONG_SEARCH_LYRICS, -1, true).size(), 20u);
    // Adding a stanza after the upgrade shows that the triggers are back: the count goes from 20
    // to 21.
    InsertVerseRow(nullptr, records[kBare], 0, 1, "a lord at last", false);
    EXPECT_EQ(SearchSongLibrary(Lib(), "lord", SONG_SEARCH_LYRICS, -1, true).size(), 21u);
}

// Random stanzas, edited as a user would, and random texts: the word index gives exactly the
// songs LIKE over the stanza rows gives, for every text it answers.
TEST_F(CommonWordSearchTest, WordIndexGivesTheSongsOfPlainLike)
{
    std::mt19937 rng(23);
    auto randomStanza = [&] {
        static const char* const kMore[] = {"\u2019", "'", "\"", "\u201C", "\t", " ", "lord", "LÖRD"};
        std::string s;
        // Up to nine pieces, about two thirds of them from kPieces and the rest from quotes,
        // blanks and whole words, so that the indexed words get borders and marks of many kinds.
        for (size_t n = rng() % 10; n > 0; --n)
            s += rng() % 3 ? kPieces[rng() % std::size(kPieces)] : kMore[rng() % std::size(kMore)];
        return wxString::FromUTF8(s);
    };
    std::vector<int> randomSongs;
    for (int i = 0; i < 30; ++i) {
        const int record = InsertSongRecord(wxString::Format("R-%d", i), wxString::Format("Random %d", i), "", "", "",
                                            "", "", 0, 0, 0, "");
        randomSongs.push_back(record);
        // The limit is drawn again before each round, and n can reach 3 at most, so a song has
        // from none to three stanzas.
        for (int n = 1; n <= int(rng() % 4); ++n) InsertVerseRow(nullptr, record, 0, n, randomStanza(), false);
    }
    int answered = 0;
    std::vector<std::string> words;
    auto compare = [&](const char* when) {
        for (int i = 0; i < 500; ++i) {
            // Mostly pieces the word index answers; now and then a space or a wildcard.
            std::string t;
            // One to three pieces are drawn, and those with a blank or a wildcard are kept one
            // time in eight. Nothing may be left; FindLyricWords turns an empty text down and the
            // round is skipped.
            for (size_t n = 1 + rng() % 3; n > 0; --n) {
                const std::string piece = kPieces[rng() % std::size(kPieces)];
                if (piece.find_first_of(" \n%_") == std::string::npos || rng() % 8 == 0) t += piece;
            }
            if (rng() % 4 == 0) t += "\u2019";
            const wxString text = wxString::FromUTF8(t);
            if (!FindLyricWords(Lib(), text, words)) continue;
            ++answered;
            ASSERT_EQ(Found(text, SONG_SEARCH_LYRICS, -1, true, true, false, &words),
                      Found(text, SONG_SEARCH_LYRICS, -1, true, false, false))
                << testing::PrintToString(t) << " " << when;
        }
    };
    compare("as inserted");
    for (int i = 0; i < 20; ++i) {
        const int record = randomSongs[rng() % randomSongs.size()];
        if (rng() % 3 == 0)
            DeleteVerseRow(record, 0, 1);
        else
            UpdateVerseText(record, 0, 1, randomStanza());
    }
    compare("after edits");
    // Two runs of 500 texts are made; at least 251 must have reached the comparison, or the test
    // would prove little.
    EXPECT_GT(answered, 250);
}

TEST_F(CommonWordSearchTest, OlderFileGainsTheWordIndexSilently)
{
    for (const char* name : {"SongLyricWordsForgetInsert", "SongLyricWordsForgetUpdate", "SongLyricWordsForgetDelete",
                             "SongLyricWordsInsert", "SongLyricWordsUpdate", "SongLyricWordsDelete"})
        ExecuteSql(Lib(), std::string("DROP TRIGGER ") + name);
    for (const char* table : {"SongLyricWordSearch", "SongLyricWordParts", "SongLyricWords"})
        ExecuteSql(Lib(), std::string("DROP TABLE ") + table);
    // An older file's folded lyrics are plain: without a vocabulary they pack so again.
    ExecuteSql(Lib(), "UPDATE SongFoldedLyrics SET Stanzas=(SELECT FoldedStanzas(Text) FROM Verses "
                      "WHERE Verses.Record=SongFoldedLyrics.Record)");
    // Without the word index the search still answers, through the trigram index.
    EXPECT_EQ(SearchSongLibrary(Lib(), "zephyr", SONG_SEARCH_LYRICS, -1, true).size(), 1u);
    // This stanza is added while no word index exists, so the upgrade can pick it up only by
    // reading the stanzas already in the file.
    InsertVerseRow(nullptr, records[kBare], 0, 1, "a ZEPHYR at last", false);
    ExecuteSql(Lib(), "PRAGMA user_version=4002");
    UpgradeSongLibrarySchema(true);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    std::vector<std::string> words;
    ASSERT_TRUE(FindLyricWords(Lib(), "zephyr", words));
    // The list holds the folded word, although song 23 spells it ZEPHYR; both spellings share one
    // entry.
    EXPECT_EQ(words, (std::vector<std::string>{"zephyr"}));
    EXPECT_EQ(SearchSongLibrary(Lib(), "zephyr", SONG_SEARCH_LYRICS, -1, true).size(), 2u);
    EXPECT_EQ(SearchSongLibrary(Lib(), "LORD", SONG_SEARCH_LYRICS, -1, true).size(), 20u);
    // After the upgrade an edit must reach the new index: song 5 drops out and song 23 remains.
    UpdateVerseText(records[5], 0, 2, "calm now");
    EXPECT_EQ(SearchSongLibrary(Lib(), "zephyr", SONG_SEARCH_LYRICS, -1, true).size(), 1u);
}

// Each connection has a lyric search state of its own, which goes when the connection
// closes: two connections on files with different songs each answer for their own file,
// however the searches alternate.
TEST_F(CommonWordSearchTest, EachConnectionKeepsItsOwnSearchStateUntilItCloses)
{
    const wxString copy = dir + "/Copy.db";
    ExecuteSql(Lib(), "VACUUM INTO ?", {copy});
    CDbSession other;
    ASSERT_TRUE(OpenJetDatabase(other, copy, false));
    // All four deleted songs contain lord, so the copy has 20 songs, 16 of them with the word,
    // against 24 and 20 in the original.
    for (int i : {0, 1, 2, 3}) ExecuteSql(other, "DELETE FROM Songs WHERE Record=?", {records[i]});
    CLyricSearchState* mine = LyricSearchStateOf(Lib());
    CLyricSearchState* its = LyricSearchStateOf(other);
    ASSERT_TRUE(mine && its);
    EXPECT_NE(mine, its);
    EXPECT_EQ(LyricSearchStateOf(Lib()), mine);
    ReadySongSearches(Lib());
    ReadySongSearches(other);
    for (int round = 0; round < 2; ++round)
        for (CDbSession* session : {&Lib(), &other}) {
            const std::vector<uint32_t> found = SearchSongRecords(*session, "lord", SONG_SEARCH_LYRICS, -1, true);
            EXPECT_EQ(found.size(), session == &other ? 16u : 20u) << round;
            EXPECT_EQ(LyricSearchStateOf(*session)->songRecords.size(), session == &other ? 20u : 24u) << round;
        }
    // A weak pointer watches the vocabulary without keeping it alive. That it has not expired at
    // first shows that the state holds it, so the later expiry shows that closing freed it.
    const std::weak_ptr<CLyricVocabulary> words = its->vocabulary.ForSearch(other.Handle());
    ASSERT_FALSE(words.expired());
    other.Close();
    EXPECT_TRUE(words.expired());
    EXPECT_EQ(LyricSearchStateOf(other), nullptr);
    EXPECT_EQ(LyricSearchStateOf(Lib()), mine);
}

// The song records read a part at a time while the program is idle make the list of every
// song even when the file changes between the parts, through the connection or another one.
TEST_F(CommonWordSearchTest, SongRecordsReadInPartsFollowChangesBetweenThem)
{
    // More songs than one part reads.
    ExecuteSql(Lib(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
                      "INSERT INTO Songs(SongID,Title) SELECT 'F-'||i,'Filler' FROM n");
    CDbSession other;
    ASSERT_TRUE(OpenJetDatabase(other, path, false));
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"unchanged", [] {}},
        {"deleted by the connection", [&] { ExecuteSql(Lib(), "DELETE FROM Songs WHERE Record=?", {records[0]}); }},
        {"added by another connection",
         [&] { ExecuteSql(other, "INSERT INTO Songs(Record,SongID,Title) VALUES(?,'U-0','Back')", {records[0]}); }},
        {"deleted by another connection", [&] { ExecuteSql(other, "DELETE FROM Songs WHERE Record=?", {records[1]}); }},
    };
    for (const auto& c : changes) {
        // What the case before kept is then out of date, and read again.
        ExecuteSql(Lib(), "UPDATE Songs SET Notes='' WHERE Record=?", {records[5]});
        size_t step = 0;
        // Four steps must each report that work is left; a false here would mean that the list was
        // finished before the change and the case tested nothing.
        ASSERT_TRUE(ReadySongSearchesStep(Lib(), step++)) << c.name;
        ASSERT_TRUE(ReadySongSearchesStep(Lib(), step++)) << c.name;
        ASSERT_TRUE(ReadySongSearchesStep(Lib(), step++)) << c.name;
        ASSERT_TRUE(ReadySongSearchesStep(Lib(), step++)) << c.name; // the first part
        // The change falls after the first part was read. If that part were used as it stands, the
        // finished list could hold a deleted song or lack an added one.
        c.change();
        while (ReadySongSearchesStep(Lib(), step)) ++step;
        std::vector<uint32_t> all;
        // The expected list comes from the table in record order, so the kept list must be sorted
        // and free of gaps and duplicates too.
        CDbStatement q(Lib(), "SELECT Record FROM Songs ORDER BY Record");
        while (q.Step()) all.push_back(uint32_t(q.ColumnInt64(0)));
        const CLyricSearchState* state = LyricSearchStateOf(Lib());
        ASSERT_TRUE(state) << c.name;
        EXPECT_TRUE(state->haveSongRecords) << c.name;
        EXPECT_EQ(state->songRecords, all) << c.name;
    }
}
