// Folded lyrics coded with the vocabulary: the codes give back exactly the folded stanzas,
// the match on the codes answers as LIKE over the stanzas, and a library keeps its codes
// and vocabulary in step through every write, upgrade and rollback.
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/StanzaCodes.h"
#include "library/TextCompare.h"
#include "library/tests/LibraryTestSupport.h"

#include <map>
#include <random>

namespace {

// The plain packed blob of the stanzas, as FoldedStanzas makes it.
std::string Packed(const std::vector<std::string>& stanzas)
{
    std::string packed(1, char(kStanzasQuotesFolded));
    bool canonical = true;
    for (const std::string& s : stanzas) {
        const std::string folded = FoldSearchText(s);
        const auto n = uint32_t(folded.size());
        for (int k = 0; k < 4; ++k) packed += char((n >> (8 * k)) & 0xFF);
        packed += folded;
        canonical &= IsCanonicalUtf8(s);
    }
    if (canonical) packed[0] = char(packed[0] | kStanzasCanonical);
    return packed;
}

bool IsSpaceByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A vocabulary of the folded words of the stanzas, numbered in order of meeting them from
// first, and the same as a look-up.
struct TestWords {
    std::map<std::string, uint32_t> ids;
    CLyricVocabulary vocabulary;
    uint32_t next;
    explicit TestWords(uint32_t first = 1) : next(first) {}
    void Add(const std::string& stanza)
    {
        const std::string folded = FoldSearchText(stanza);
        for (size_t i = 0; i < folded.size();) {
            while (i < folded.size() && IsSpaceByte(folded[i])) ++i;
            const size_t start = i;
            while (i < folded.size() && !IsSpaceByte(folded[i])) ++i;
            if (i > start && ids.emplace(folded.substr(start, i - start), next).second)
                vocabulary.Add(next++, folded.substr(start, i - start));
        }
    }
    uint32_t operator()(std::string_view word) const
    {
        const auto it = ids.find(std::string(word));
        return it == ids.end() ? 0 : it->second;
    }
};

// Random stanzas of words (some with accents, quote marks or malformed bytes) and every
// kind of white space.
const char* const kWords[] = {"river", "RIVER", "rivers", "of", "OF", "light", "lights", "o", "f", "li",
                              "lord’s", "lord's", "Señor", "SEÑOR", "ΣΟΦΙΑ", "σοφια", "\xC3", "\xC1\x81",
                              "a", "b", "ab", "ba"};
const char* const kSpaces[] = {" ", " ", " ", " ", "\n", "\r\n", "\t", "  ", "\r", " \n", "\v", "\f"};

std::string RandomStanza(std::mt19937& rng)
{
    std::string s;
    if (rng() % 6 == 0) s += kSpaces[rng() % std::size(kSpaces)];
    for (size_t n = rng() % 9; n > 0; --n) {
        s += kWords[rng() % std::size(kWords)];
        if (n > 1 || rng() % 5 == 0) s += kSpaces[rng() % std::size(kSpaces)];
    }
    return s;
}

// A text of one to four pieces between single spaces; now and then another white space
// or a wildcard, which the codes leave to the decoded stanzas.
std::string RandomText(std::mt19937& rng)
{
    std::string t;
    for (size_t n = 1 + rng() % 4; n > 0; --n) {
        std::string word = kWords[rng() % std::size(kWords)];
        if (rng() % 3 == 0) word = word.substr(rng() % word.size());
        if (rng() % 3 == 0) word = word.substr(0, 1 + rng() % word.size());
        t += word;
        if (n > 1) t += rng() % 10 == 0 ? kSpaces[rng() % std::size(kSpaces)] : " ";
    }
    if (rng() % 5 == 0) t = " " + t;
    if (rng() % 5 == 0) t += " ";
    if (rng() % 12 == 0) t += "%";
    return t;
}

bool LikeAnyStanza(const std::string& pattern, const std::vector<std::string>& stanzas)
{
    for (const std::string& s : stanzas)
        if (LikeMatch(pattern, s)) return true;
    return false;
}

} // namespace

TEST(StanzaCodes, GiveBackTheFoldedStanzas)
{
    const std::vector<std::vector<std::string>> songs = {
        {"Amazing grace, how sweet", "the sound\nthat saved"},
        {" leading space", "trailing space ", "  two  spaces  ", "\n\nlines before"},
        {"tab\there", "crlf\r\nline", "cr\ronly", "lf\nlf", "\v\f mixed \t\r\n"},
        {""},
        {},
        {"", "", "only empty stanzas around", ""},
        {"Señor canción ΣΟΦΙΑ Ёлка", "the Lord’s “house”"},
        {"stray \xC3 bytes \xC1\x81 and \xFF"},
        {" ", "\n", "\r\n"},
    };
    for (const auto& song : songs) {
        TestWords words;
        for (const std::string& s : song) words.Add(s);
        const std::string packed = Packed(song);
        std::string codes, back;
        ASSERT_TRUE(EncodeStanzas(packed, words, codes)) << testing::PrintToString(song);
        EXPECT_EQ(static_cast<unsigned char>(codes[0]), static_cast<unsigned char>(packed[0]) | kStanzasCoded);
        uint32_t missing = 1;
        ASSERT_TRUE(DecodeStanzas(codes, words.vocabulary, back, missing)) << testing::PrintToString(song);
        EXPECT_EQ(back, packed) << testing::PrintToString(song);
        EXPECT_LE(codes.size(), packed.size());
    }
    // Large WordIDs take more bytes and still come back.
    TestWords far(1u << 20);
    const std::vector<std::string> song = {"far words of a large vocabulary"};
    far.Add(song[0]);
    std::string codes, back;
    uint32_t missing = 0;
    ASSERT_TRUE(EncodeStanzas(Packed(song), far, codes));
    ASSERT_TRUE(DecodeStanzas(codes, far.vocabulary, back, missing));
    EXPECT_EQ(back, Packed(song));

    // A word the vocabulary lacks leaves the stanzas plain; decoding without it names it.
    TestWords some;
    some.Add("amazing grace");
    EXPECT_FALSE(EncodeStanzas(Packed({"amazing grace", "new word"}), some, codes));
    // Blobs that are not plain and quote-folded are not coded again.
    std::string older = Packed({"amazing"});
    older[0] = char(kStanzasCanonical);
    EXPECT_FALSE(EncodeStanzas(older, some, codes));
    ASSERT_TRUE(EncodeStanzas(Packed({"amazing grace"}), some, codes));
    EXPECT_FALSE(EncodeStanzas(codes, some, back));
    CLyricVocabulary partial;
    partial.Add(1, "amazing");
    EXPECT_FALSE(DecodeStanzas(codes, partial, back, missing));
    EXPECT_EQ(missing, 2u);
    // Damaged codes decode to nothing.
    for (const std::string& damaged : {codes.substr(0, codes.size() - 1), codes + "\x80", codes + "\x02\x00",
                                       std::string("\x07\x01\x05 ", 4)}) {
        EXPECT_FALSE(DecodeStanzas(damaged, some.vocabulary, back, missing)) << testing::PrintToString(damaged);
    }
}

TEST(StanzaCodes, MatchOnTheCodesAnswersAsLikeOverTheStanzas)
{
    std::mt19937 rng(5);
    int taken = 0, found = 0;
    for (int song = 0; song < 400; ++song) {
        std::vector<std::string> stanzas(1 + rng() % 5);
        for (std::string& s : stanzas) s = RandomStanza(rng);
        // WordIDs of codes of one, two and three bytes.
        TestWords words(song % 3 == 0 ? 1 : song % 3 == 1 ? 20 : 5000);
        for (const std::string& s : stanzas) words.Add(s);
        std::string codes;
        ASSERT_TRUE(EncodeStanzas(Packed(stanzas), words, codes));
        for (int k = 0; k < 25; ++k) {
            const std::string pattern = "%" + RandomText(rng) + "%";
            CCodedPhrase phrase;
            if (!phrase.Accepts(pattern)) continue;
            ++taken;
            // Words looked at in two steps, as a vocabulary read again after a save.
            const uint32_t last = words.vocabulary.Last();
            phrase.Update(words.vocabulary, last / 2);
            uint32_t beyond = 0;
            int match = phrase.Match(reinterpret_cast<const unsigned char*>(codes.data()), codes.size(), beyond);
            if (match < 0) {
                EXPECT_GT(beyond, last / 2);
                phrase.Update(words.vocabulary, last);
                match = phrase.Match(reinterpret_cast<const unsigned char*>(codes.data()), codes.size(), beyond);
            }
            const bool like = LikeAnyStanza(pattern, stanzas);
            found += like;
            ASSERT_EQ(match, int(like)) << testing::PrintToString(pattern) << " in "
                                        << testing::PrintToString(stanzas);
        }
    }
    EXPECT_GT(taken, 4000);
    EXPECT_GT(found, 600);
    // Texts the codes leave to the decoded stanzas.
    CCodedPhrase phrase;
    for (const char* pattern : {"% %", "%  of%", "%of  %", "%of  light%", "%of\nlight%", "%of_light%",
                                "%of%light%", "%%", "of light%", "%of light"})
        EXPECT_FALSE(phrase.Accepts(pattern)) << testing::PrintToString(pattern);
}

namespace {

class CodedLibraryTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
    }
    int AddSong(const std::vector<std::string>& stanzas)
    {
        const int n = int(records.size());
        const int record = InsertSongRecord(wxString::Format("C-%d", n), wxString::Format("Coded %d", n), "", "", "",
                                            "", "", 0, 0, 0, "");
        records.push_back(record);
        for (size_t i = 0; i < stanzas.size(); ++i)
            InsertVerseRow(nullptr, record, 0, int(i + 1), wxString::FromUTF8(stanzas[i]), false);
        return record;
    }
    // The songs of a lyric search, through the folded lyrics of every song and by LIKE over
    // the stanza rows.
    std::pair<std::set<uint32_t>, std::set<uint32_t>> Both(const std::string& text)
    {
        std::set<uint32_t> answers[2];
        for (const bool indexed : {true, false}) {
            const CSongSearchQuery q =
                BuildSongSearchQuery(wxString::FromUTF8(text), SONG_SEARCH_LYRICS, -1, true, indexed, true);
            CSongTitleQuery query;
            query.Open(Lib(), q.sql, q.params);
            while (query.MoveNext()) answers[indexed ? 0 : 1].insert(query.Record);
        }
        return {answers[0], answers[1]};
    }
    int64_t Plain() { return CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics WHERE unicode(Stanzas)&4=0"); }
    std::vector<int> records;
};

} // namespace

TEST_F(CodedLibraryTest, SearchesOnTheCodesGiveTheSongsOfPlainLike)
{
    std::mt19937 rng(9);
    for (int i = 0; i < 40; ++i) {
        std::vector<std::string> stanzas(1 + rng() % 3);
        for (std::string& s : stanzas) s = RandomStanza(rng);
        AddSong(stanzas);
    }
    // Every row written by the triggers is coded: the stanza's words join first.
    EXPECT_EQ(Plain(), 0);
    auto compare = [&](const char* when) {
        for (int i = 0; i < 300; ++i) {
            const std::string t = RandomText(rng);
            const auto [coded, plain] = Both(t);
            ASSERT_EQ(coded, plain) << testing::PrintToString(t) << " " << when;
        }
    };
    compare("as inserted");
    // New words after the vocabulary was read, words of a rolled-back save whose WordIDs
    // other words then take, and edits.
    {
        CLocalTransaction rolledBack(Lib());
        AddSong({"zebra yak xylophone walrus", "of river"});
        EXPECT_EQ(Both("zebra yak").first.size(), 1u);
    }
    records.pop_back();
    AddSong({"vole umbrella of river", "newt light"});
    EXPECT_EQ(Both("zebra yak").first.size(), 0u);
    EXPECT_EQ(Both("vole umbrella of").first.size(), 1u);
    for (int i = 0; i < 20; ++i) {
        const int record = records[rng() % records.size()];
        if (rng() % 3 == 0)
            DeleteVerseRow(record, 0, 1);
        else
            UpdateVerseText(record, 0, 1, wxString::FromUTF8(RandomStanza(rng) + " tapir"));
    }
    EXPECT_EQ(Plain(), 0);
    compare("after edits");
}

TEST_F(CodedLibraryTest, OlderFileWithPlainFoldedLyricsSearchesAlikeAndIsCodedOnOpening)
{
    AddSong({"O river of light", "Lord’s  mercy\tendures"});
    AddSong({"rivers of lights\r\nflow", "SEÑOR of light"});
    AddSong({"nothing here"});
    const char* const texts[] = {"river of light", "of light", "of li", "lord's mercy", "lord's  mercy", "señor of",
                                 " of light", "mercy\tendures", "s of l", "r", "here"};
    std::map<std::string, std::set<uint32_t>> before;
    for (const char* t : texts) {
        const auto [coded, plain] = Both(t);
        ASSERT_EQ(coded, plain) << t;
        before[t] = coded;
    }
    // As a file of the earlier form holds them: plain, flags 0x03.
    for (const int record : records) {
        std::vector<std::string> stanzas;
        CDbStatement q(Lib(), "SELECT Text FROM Verses WHERE Record=? ORDER BY rowid");
        q.Bind(1, record);
        while (q.Step()) stanzas.push_back(q.ColumnUtf8(0));
        ExecuteSql(Lib(), "UPDATE SongFoldedLyrics SET Stanzas=? WHERE Record=?", {CDbBlob{Packed(stanzas)}, record});
    }
    ASSERT_EQ(Plain(), int64_t(records.size()));
    for (const char* t : texts) EXPECT_EQ(Both(t).first, before[t]) << "plain " << t;
    ExecuteSql(Lib(), "PRAGMA user_version=4003");
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_EQ(Plain(), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics f WHERE Stanzas IS NOT "
                               "(SELECT FoldedStanzas(Text) FROM Verses WHERE Record=f.Record)"),
              0);
    for (const char* t : texts) EXPECT_EQ(Both(t).first, before[t]) << "coded " << t;
    EXPECT_EQ(CountRows(Lib(), "PRAGMA user_version"), 4004);
}

TEST_F(CodedLibraryTest, VocabularyBuiltAgainCodesTheLyricsAgain)
{
    AddSong({"river of light"});
    AddSong({"light of the river"});
    EXPECT_EQ(Both("river of light").first.size(), 1u);
    // The vocabulary made anew numbers its words otherwise: the codes follow.
    ExecuteSql(Lib(), "DROP TABLE SongLyricWordParts");
    ExecuteSql(Lib(), "UPDATE SongLyricWords SET WordID=WordID+100");
    ExecuteSql(Lib(), "PRAGMA user_version=4003");
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_EQ(Plain(), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT max(WordID) FROM SongLyricWords"), 4);
    for (const char* t : {"river of light", "light of the", "of the riv", "f light"}) {
        const auto [coded, plain] = Both(t);
        EXPECT_EQ(coded, plain) << t;
        EXPECT_EQ(coded.size(), 1u) << t;
    }
}
