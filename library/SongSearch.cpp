#include "library/SongSearch.h"

#include "base/TextFolding.h"
#include "library/LyricSearchState.h"
#include "library/TextCompare.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

struct FieldColumn {
    unsigned bit;
    const char* column;
};
// In the order the song lists join them.
const FieldColumn kFields[] = {
    {SONG_SEARCH_TITLE, "Title"},         {SONG_SEARCH_LYRICS, nullptr}, {SONG_SEARCH_AUTHOR, "Author"},
    {SONG_SEARCH_COPYRIGHT, "Copyright"}, {SONG_SEARCH_SONGID, "SongID"}, {SONG_SEARCH_CCLI, "CCLI"},
    {SONG_SEARCH_HYMNAL, "Hymnal"},       {SONG_SEARCH_NOTES, "Notes"},
};

// A full-text query of trigrams of the runs of three or more characters between the
// wildcards and quote marks of the text: every song LIKE the text holds them all, so it
// narrows without losing a match. The lyric index keeps no positions, so it is asked for
// trigrams rather than the runs. The index holds the quote marks as typed, and LIKE
// takes a typographic mark for a plain one, so no run holds a mark. Empty when no run is
// that long and the index cannot narrow.
std::string TrigramQuery(const std::string& text)
{
    std::vector<std::string> trigrams;
    std::vector<size_t> starts; // of the characters of the current run
    std::string run;
    auto endRun = [&] {
        // Trigrams side by side, and the last one: every character is in one, and fewer
        // terms answer faster than all the overlapping ones, which narrow hardly better.
        const size_t chars = starts.size();
        auto add = [&](size_t i) {
            const size_t end = i + 3 < chars ? starts[i + 3] : run.size();
            trigrams.push_back(run.substr(starts[i], end - starts[i]));
        };
        for (size_t i = 0; i + 3 <= chars; i += 3) add(i);
        if (chars > 3 && chars % 3 != 0) add(chars - 3);
        run.clear();
        starts.clear();
    };
    for (const char c : FoldQuoteMarks(text)) {
        if (c == '%' || c == '_' || c == '\'' || c == '"') {
            endRun();
            continue;
        }
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) starts.push_back(run.size());
        run += c;
    }
    endRun();
    std::sort(trigrams.begin(), trigrams.end());
    trigrams.erase(std::unique(trigrams.begin(), trigrams.end()), trigrams.end());
    std::string query;
    for (const std::string& t : trigrams) query += (query.empty() ? "\"" : " AND \"") + t + "\"";
    return query;
}

bool HasQuoteMark(const wxString& text)
{
    return std::any_of(text.begin(), text.end(), [](wxUniChar c) { return IsQuoteMark(c.GetValue()); });
}

constexpr unsigned kAllFields = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR |
                                SONG_SEARCH_COPYRIGHT | SONG_SEARCH_SONGID | SONG_SEARCH_CCLI | SONG_SEARCH_HYMNAL |
                                SONG_SEARCH_NOTES;

// The lyric test of one song of the outer query, for a text that most songs hold.
const char* const kLyricsOfThisSong =
    "EXISTS (SELECT 1 FROM SongFoldedLyrics WHERE SongFoldedLyrics.Record=Songs.Record AND "
    "FoldedStanzasLike(?1,SongFoldedLyrics.Stanzas))";

// The statements of a search through the word index, prepared once per connection
// (ReadySongSearches prepares them ahead).
// The words of the vocabulary that hold ?1: its trigram index narrows and LIKE decides; a
// text too short for a trigram reads every word.
const char* const kWordsOfTrigramsSql = "SELECT Word FROM SongLyricWords WHERE WordID IN (SELECT rowid FROM "
                                        "SongLyricWordParts WHERE SongLyricWordParts MATCH ?3) AND Word LIKE ?1 LIMIT ?2";
const char* const kWordsOfLikeSql = "SELECT Word FROM SongLyricWords WHERE Word LIKE ?1 LIMIT ?2";
// The songs of the words ?1 names, gathered on the first row (SongLyricRecords).
const char* const kWordSongsSql =
    "SELECT SongLyricRecords(SongLyricWordSearch) FROM SongLyricWordSearch WHERE SongLyricWordSearch MATCH ?1 LIMIT 1";
// What tells the song records kept current, beside the connection's own count of changes.
const char* const kFileStampSql = "SELECT data_version,schema_version FROM pragma_data_version,pragma_schema_version";
const char* const kHighestSongSql = "SELECT max(Record) FROM Songs";
// Whether a song is there, and every song's record: from the small index of the list
// columns, whose pages the list reads too, where the table's own rows are spread over the
// whole file with their long cues; a file without the index (kept read-only) reads the
// table.
const char* const kSongExistsSql = "SELECT 1 FROM Songs INDEXED BY SongListColumns WHERE Record=?1";
const char* const kSongExistsInTableSql = "SELECT 1 FROM Songs WHERE Record=?1";
const char* const kSongRecordsSql = "SELECT Record FROM Songs INDEXED BY SongListColumns";
const char* const kSongRecordsOfTableSql = "SELECT Record FROM Songs";
// The same a part at a time: those above ?1, at most ?2 of them.
const char* const kSongRecordsPartSql =
    "SELECT Record FROM Songs INDEXED BY SongListColumns WHERE Record>?1 ORDER BY Record LIMIT ?2";
const char* const kSongRecordsPartOfTableSql = "SELECT Record FROM Songs WHERE Record>?1 ORDER BY Record LIMIT ?2";
// Hands out the connection's lyric search state (LyricSearchStateOf).
const std::string kLyricSearchStateSql = std::string("SELECT ") + kLyricSearchStateFunction + "(?1)";
// The texts of a list row; likewise from the small index, or the table.
const char* const kListRowSql =
    "SELECT Title,Record,SongID,ModificationTime FROM Songs INDEXED BY SongListColumns WHERE Record=?";
const char* const kListRowOfTableSql = "SELECT Title,Record,SongID,ModificationTime FROM Songs WHERE Record=?";

// A statement of the first text, or of the second when the first does not prepare.
std::unique_ptr<CDbStatement> StatementOrFallback(CDbSession& session, const char* sql, const char* fallback)
{
    try {
        return std::make_unique<CDbStatement>(session, sql);
    } catch (const COLEDBException&) {
        return std::make_unique<CDbStatement>(session, fallback);
    }
}

// A text column's UTF-8 bytes made the text CDbStatement::ColumnText makes of them, cut to
// maxChars characters. Plain ASCII, nearly every title, id and time, is
// widened directly: the general conversion costs more than finding the song.
constexpr size_t kMaxResultChars = 255;

wxString ResultText(std::string_view utf8, size_t maxChars)
{
    if (maxChars <= kMaxResultChars &&
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Bounded by the buffer itself too, so the compiler sees the copy stay inside it
        // wherever this is inlined.
        std::array<wchar_t, kMaxResultChars> wide;
        const size_t n = std::min({utf8.size(), maxChars, wide.size()});
        std::copy_n(utf8.begin(), n, wide.begin());
        return wxString(wide.data(), n);
    }
    wxString s = wxString::FromUTF8(utf8.data(), utf8.size());
    if (s.length() > maxChars) s.Truncate(maxChars);
    return s;
}

} // namespace

bool FindLyricWords(CDbSession& session, const wxString& text, std::vector<std::string>& words)
{
    words.clear();
    if (!IsLyricWordText(text.utf8_string())) return false;
    try {
        const std::string trigrams = TrigramQuery(text.utf8_string());
        CDbStatement q(session, trigrams.empty() ? kWordsOfLikeSql : kWordsOfTrigramsSql);
        q.Bind(1, "%" + text + "%");
        q.Bind(2, static_cast<long long>(kMaxLyricWords + 1));
        if (!trigrams.empty()) q.Bind(3, wxString::FromUTF8(trigrams));
        while (q.Step()) words.emplace_back(q.ColumnBytes(0));
    } catch (const COLEDBException&) {
        words.clear();
        return false;
    }
    if (words.size() > kMaxLyricWords) {
        words.clear();
        return false;
    }
    return true;
}

CSongSearchQuery BuildSongSearchQuery(const wxString& text, unsigned fields, int groupId, bool onlyWithStanzas,
                                      bool useSearchIndex, bool commonLyricText,
                                      const std::vector<std::string>* lyricWords, bool recordsOnly)
{
    CSongSearchQuery q;
    std::string from = "Songs";
    std::vector<std::string> where;
    // True when every song found has stanzas already: its folded lyrics row exists only then.
    bool hasStanzas = false;
    bool wordsJoined = false;
    if (!text.empty() && (fields & kAllFields)) {
        q.params.push_back("%" + text + "%");
        std::string parts;
        if (!useSearchIndex) {
            for (const FieldColumn& f : kFields) {
                if (!(fields & f.bit)) continue;
                if (!parts.empty()) parts += " OR ";
                if (f.column)
                    parts += std::string("(") + f.column + " LIKE ?1)";
                else
                    parts += "(Record IN (SELECT DISTINCT Record FROM Verses WHERE Text LIKE ?1))";
            }
            where.push_back("(" + parts + ")");
        } else {
            // The trigram index narrows the rows and LIKE decides. Lyrics are decided on each
            // song's folded stanzas, stanza by stanza, so a match never spans two. The field
            // index holds quote marks as typed and would drop a title with a typographic
            // mark, so a text with a quote mark compares the fields themselves.
            const bool directFields = HasQuoteMark(text);
            const std::string trigrams = TrigramQuery(text.utf8_string());
            // Each LIKE on the field index reads the lists of all the text's trigrams again:
            // one look-up of the trigrams in the chosen columns finds the candidates once, and
            // LIKE decides on the candidate's Songs row, which holds the same texts: the field
            // index hands out its columns through a statement of its own per row, which cost
            // more than the look-up. Without a trigram the index cannot narrow, and each
            // column is asked on its own.
            const bool oneLookUp = !directFields && !trigrams.empty();
            std::string likes;
            std::string columns;
            for (const FieldColumn& f : kFields) {
                if (!(fields & f.bit) || !f.column) continue;
                if (directFields) {
                    likes += (likes.empty() ? "Songs." : " OR Songs.") + std::string(f.column) + " LIKE ?1";
                } else if (oneLookUp) {
                    columns += (columns.empty() ? "" : " ") + std::string(f.column);
                    likes += (likes.empty() ? "Songs." : " OR Songs.") + std::string(f.column) + " LIKE ?1";
                } else {
                    if (!parts.empty()) parts += " UNION ";
                    parts += std::string("SELECT rowid FROM SongFieldSearch WHERE ") + f.column + " LIKE ?1";
                }
            }
            if (oneLookUp && !columns.empty()) {
                q.params.push_back(wxString::FromUTF8("{" + columns + "} : (" + trigrams + ")"));
                parts = "SELECT Songs.Record FROM Songs WHERE Songs.Record IN (SELECT rowid FROM SongFieldSearch "
                        "WHERE SongFieldSearch MATCH ?" +
                        std::to_string(q.params.size()) + ") AND (" + likes + ")";
            }
            const std::string fieldsMatch = directFields ? (likes.empty() ? "" : "(" + likes + ")")
                                                         : (parts.empty() ? "" : "Songs.Record IN (" + parts + ")");
            if (!(fields & SONG_SEARCH_LYRICS)) {
                where.push_back(fieldsMatch);
            } else if (lyricWords || !commonLyricText) {
                std::string lyrics;
                if (lyricWords) {
                    // The songs of the words that hold the text: exactly the songs LIKE finds.
                    std::string match;
                    for (const std::string& word : *lyricWords) {
                        match += match.empty() ? "\"" : " OR \"";
                        for (const char c : word) match += c == '"' ? "\"\"" : std::string(1, c);
                        match += '"';
                    }
                    if (match.empty()) {
                        lyrics = "SELECT NULL WHERE ?1 IS NULL"; // none; the text is never NULL
                    } else if (fieldsMatch.empty()) {
                        // The index's songs in record order, each with its list columns from
                        // their small index: no set of records is built, and the Songs rows
                        // with their long cues are not read.
                        // Only the records wanted: the song's row is found by its record
                        // alone, mostly the next one of the table, and nothing of it is read.
                        q.params.push_back(wxString::FromUTF8(match));
                        from = recordsOnly ? "SongLyricWordSearch CROSS JOIN Songs ON "
                                             "Songs.Record=SongLyricWordSearch.rowid"
                                           : "SongLyricWordSearch CROSS JOIN Songs INDEXED BY SongListColumns ON "
                                             "Songs.Record=SongLyricWordSearch.rowid";
                        wordsJoined = true;
                        where.push_back("SongLyricWordSearch MATCH ?" + std::to_string(q.params.size()));
                        hasStanzas = true;
                    } else {
                        q.params.push_back(wxString::FromUTF8(match));
                        lyrics = "SELECT rowid FROM SongLyricWordSearch WHERE SongLyricWordSearch MATCH ?" +
                                 std::to_string(q.params.size());
                    }
                } else {
                    lyrics = "SELECT Record FROM SongFoldedLyrics WHERE ";
                    if (!trigrams.empty()) {
                        q.params.push_back(wxString::FromUTF8(trigrams));
                        lyrics += "Record IN (SELECT rowid FROM SongLyricSearch WHERE SongLyricSearch MATCH ?" +
                                  std::to_string(q.params.size()) + ") AND ";
                    }
                    lyrics += "FoldedStanzasLike(?1,Stanzas)";
                }
                if (lyrics.empty()) {
                    // joined above
                } else if (directFields && !fieldsMatch.empty()) {
                    where.push_back("(Songs.Record IN (" + lyrics + ") OR " + fieldsMatch + ")");
                } else {
                    where.push_back("Songs.Record IN (" + lyrics + (parts.empty() ? "" : " UNION " + parts) + ")");
                }
                hasStanzas = fieldsMatch.empty();
            } else if (onlyWithStanzas || fieldsMatch.empty()) {
                // Most songs hold the text: one pass over the songs in record order (their
                // list columns come from a small index), each with its folded lyrics.
                from = "Songs CROSS JOIN SongFoldedLyrics ON SongFoldedLyrics.Record=Songs.Record";
                const std::string lyrics = "FoldedStanzasLike(?1,SongFoldedLyrics.Stanzas)";
                where.push_back(fieldsMatch.empty() ? lyrics : "(" + lyrics + " OR " + fieldsMatch + ")");
                hasStanzas = true;
            } else {
                // Songs without stanzas may match by their fields: every song is looked at.
                where.push_back(std::string("(") + kLyricsOfThisSong + " OR " + fieldsMatch + ")");
            }
        }
    }
    if (groupId >= 0) {
        where.push_back("Songs.Record IN (SELECT Record FROM SongGroups WHERE GroupID=?" +
                        std::to_string(q.params.size() + 1) + ")");
        q.params.push_back(groupId);
    }
    // The same columns in the same places either way; a records-only search leaves the
    // texts out only where the word index leads, whose order the join keeps. Elsewhere the
    // statement stays as it is, so the planner walks the songs in the same order.
    q.sql = recordsOnly && wordsJoined
                ? "SELECT NULL,Songs.[Record],NULL,NULL FROM " + from
                : "SELECT Songs.[Title],Songs.[Record],Songs.[SongID],Songs.[ModificationTime] FROM " + from;
    const char* joint = " WHERE ";
    if (onlyWithStanzas && !hasStanzas) {
        q.sql += joint;
        q.sql += "EXISTS (SELECT 1 FROM Verses WHERE Verses.Record=Songs.Record)";
        joint = " AND ";
    }
    for (const std::string& condition : where) {
        q.sql += joint;
        q.sql += condition;
        joint = " AND ";
    }
    return q;
}

bool IsCommonLyricText(CDbSession& session, const wxString& text)
{
    const std::string trigrams = TrigramQuery(text.utf8_string());
    if (trigrams.empty()) return true; // the index cannot narrow: every song is read either way
    try {
        // From an eighth of the songs on, one pass over all songs costs little more than
        // going through the candidates, and counting stops there. The highest record
        // stands in for the number of songs.
        CDbStatement highest(session, "SELECT max(Record) FROM SongFoldedLyrics");
        const int64_t limit = std::max<int64_t>(1, (highest.Step() ? highest.ColumnInt64(0) : 0) / 8);
        CDbStatement count(session, "SELECT count(*) FROM (SELECT 1 FROM SongLyricSearch WHERE SongLyricSearch MATCH ? LIMIT ?)");
        count.Bind(1, wxString::FromUTF8(trigrams));
        count.Bind(2, static_cast<long long>(limit));
        return count.Step() && count.ColumnInt64(0) >= limit;
    } catch (const COLEDBException&) {
        return false;
    }
}

namespace {

int GatherRecord(const Fts5ExtensionApi* api, Fts5Context* fts, void* found)
{
    try {
        static_cast<std::vector<int64_t>*>(found)->push_back(api->xRowid(fts));
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

// SongLyricRecords(table), on the first row of a word index query of words joined by OR:
// gathers the rows of every word, in order and each once, into the connection's state. The
// index hands them over inside one step, where a row a step cost more than finding it.
void SongLyricRecordsFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int,
                              sqlite3_value**)
{
    auto* state = static_cast<CLyricSearchState*>(api->xUserData(fts));
    std::vector<int64_t>& found = state->found;
    found.clear();
    try {
        for (int phrase = 0; phrase < api->xPhraseCount(fts); ++phrase) {
            const auto from = static_cast<std::ptrdiff_t>(found.size());
            const int rc = api->xQueryPhrase(fts, phrase, &found, GatherRecord);
            if (rc != SQLITE_OK) {
                found.clear();
                sqlite3_result_error_code(ctx, rc);
                return;
            }
            std::inplace_merge(found.begin(), found.begin() + from, found.end());
        }
        if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    } catch (const std::bad_alloc&) {
        found.clear();
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(found.size()));
}

// The state of the connection, with SongLyricRecords registered on first use; null when
// the connection has none or its full-text module takes no function.
CLyricSearchState* WordSearchStateOf(CDbSession& session)
{
    CLyricSearchState* state = LyricSearchStateOf(session);
    if (!state || state->recordsFunction) return state;
    fts5_api* api = FullTextApi(session.Handle());
    // The module keeps the state without owning it: the two go when the connection closes.
    if (!api || api->xCreateFunction(api, "SongLyricRecords", state, SongLyricRecordsFunction, nullptr) != SQLITE_OK)
        return nullptr;
    state->recordsFunction = true;
    return state;
}

// Reads the record of every song into the state, kept when no transaction of the caller
// is open (what it reads may yet be rolled back), with the stamp it was read at.
void ReadSongRecords(CDbSession& session, CLyricSearchState& state, const CLyricSearchState::Stamp& stamp,
                     bool keepable)
{
    state.haveSongRecords = false;
    std::vector<uint32_t>& songs = state.songRecords;
    songs.clear();
    const std::unique_ptr<CDbStatement> all = StatementOrFallback(session, kSongRecordsSql, kSongRecordsOfTableSql);
    while (all->Step()) songs.push_back(uint32_t(all->ColumnInt64(0)));
    if (!std::is_sorted(songs.begin(), songs.end())) std::sort(songs.begin(), songs.end());
    state.haveSongRecords = keepable;
    state.stamp = stamp;
}

// What tells whether the file changed since the song records were read: the connection's
// own changes, other connections' commits and the schema.
CLyricSearchState::Stamp StampOf(CDbSession& session)
{
    CLyricSearchState::Stamp stamp;
    stamp.changes = sqlite3_total_changes64(session.Handle());
    CDbStatement q(session, kFileStampSql);
    if (q.Step()) {
        stamp.dataVersion = q.ColumnInt64(0);
        stamp.schemaVersion = q.ColumnInt64(1);
    }
    return stamp;
}

// Reads the next part of the song records while the program is idle (first: the first
// part), inside a read scope and outside any transaction of the caller. Once all are read
// they are kept as ReadSongRecords keeps them. Parts read in different transactions make
// one list only while the file stays unchanged: a change starts the reading over, a few
// times at most. False when nothing is left to read.
bool ReadSongRecordsPart(CDbSession& session, CLyricSearchState& state, bool first)
{
    constexpr int64_t kRecordsAPart = 4096;
    constexpr int kMostRestarts = 3;
    std::vector<uint32_t>& songs = state.readingRecords;
    const CLyricSearchState::Stamp stamp = StampOf(session);
    // A search may have read them all meanwhile.
    if (state.haveSongRecords && state.stamp == stamp) {
        std::vector<uint32_t>().swap(songs);
        return false;
    }
    if (first) state.readingRestarts = 0;
    if (first || !(state.readingStamp == stamp)) {
        if (!first && ++state.readingRestarts > kMostRestarts) {
            std::vector<uint32_t>().swap(songs);
            return false;
        }
        songs.clear();
        state.readingStamp = stamp;
    }
    const std::unique_ptr<CDbStatement> part =
        StatementOrFallback(session, kSongRecordsPartSql, kSongRecordsPartOfTableSql);
    part->Bind(1, songs.empty() ? static_cast<long long>(INT64_MIN) : static_cast<long long>(songs.back()));
    part->Bind(2, static_cast<long long>(kRecordsAPart));
    int64_t read = 0;
    for (; part->Step(); ++read) songs.push_back(uint32_t(part->ColumnInt64(0)));
    if (read == kRecordsAPart) return true;
    state.songRecords.swap(songs);
    std::vector<uint32_t>().swap(songs);
    state.haveSongRecords = true;
    state.stamp = stamp;
    return false;
}

// The records of the songs holding one of the words, in record order: the word index's
// songs that the Songs table has, as the index joined to Songs gives them, without a
// look-up in Songs for each. keepable: no transaction of the caller is open, so the song
// records read may be kept. False when the connection cannot answer so.
bool FindWordSongs(CDbSession& session, const std::vector<std::string>& words, bool keepable,
                   std::vector<uint32_t>& records)
{
    records.clear();
    CLyricSearchState* state = WordSearchStateOf(session);
    if (!state) return false;
    if (words.empty()) return true;
    std::string match;
    for (const std::string& word : words) {
        match += match.empty() ? "\"" : " OR \"";
        for (const char c : word) match += c == '"' ? "\"\"" : std::string(1, c);
        match += '"';
    }
    // Gathered into the state, whose room stays for the next search.
    std::vector<int64_t>& found = state->found;
    found.clear();
    {
        CDbStatement q(session, kWordSongsSql);
        q.Bind(1, wxString::FromUTF8(match));
        q.Step(); // its first row gathers them all; none when no song holds a word
    }
    if (found.empty()) return true;
    const CLyricSearchState::Stamp stamp = StampOf(session);
    if (!(keepable && state->haveSongRecords && state->stamp == stamp)) {
        // A few songs are looked up one by one; reading every record costs more until the
        // words are in about one song of sixteen.
        int64_t highest = 0;
        {
            CDbStatement q(session, kHighestSongSql);
            if (q.Step()) highest = q.ColumnInt64(0);
        }
        if (int64_t(found.size()) * 16 < highest) {
            const std::unique_ptr<CDbStatement> exists =
                StatementOrFallback(session, kSongExistsSql, kSongExistsInTableSql);
            for (const int64_t record : found) {
                exists->Reset();
                exists->Bind(1, static_cast<long long>(record));
                if (exists->Step()) records.push_back(uint32_t(record));
            }
            return true;
        }
        ReadSongRecords(session, *state, stamp, keepable);
    }
    // Both in order: many songs found are walked along with every song, a few looked for.
    const std::vector<uint32_t>& songs = state->songRecords;
    const bool many = found.size() * 8 >= songs.size();
    records.reserve(found.size());
    auto song = songs.begin();
    for (const int64_t record : found) {
        if (many)
            while (song != songs.end() && int64_t(*song) < record) ++song;
        else
            song = std::lower_bound(song, songs.end(), record, [](uint32_t a, int64_t b) { return int64_t(a) < b; });
        if (song == songs.end()) break;
        if (int64_t(*song) == record) records.push_back(*song);
    }
    return true;
}

// The statement of a search, ready to step (SearchSongLibrary, SearchSongRecords).
std::unique_ptr<CDbStatement> PrepareSongSearch(CDbSession& session, const wxString& text, unsigned fields,
                                                int groupId, bool onlyWithStanzas, bool recordsOnly)
{
    // A text is looked for in most of the file; the plain list of songs, made at start,
    // reads only its small index and leaves the file unmapped.
    if (!text.empty()) session.MapForSearches();
    // A text within one word is answered by the word index, however many songs hold it.
    std::vector<std::string> words;
    const bool byWords = !text.empty() && (fields & SONG_SEARCH_LYRICS) && FindLyricWords(session, text, words);
    const bool common = !text.empty() && (fields & SONG_SEARCH_LYRICS) && !byWords && IsCommonLyricText(session, text);
    // A file whose search index could not be built (read-only) is searched row by row.
    std::unique_ptr<CDbStatement> query;
    for (const bool indexed : {true, false}) {
        try {
            const CSongSearchQuery q = BuildSongSearchQuery(text, fields, groupId, onlyWithStanzas, indexed, common,
                                                            byWords ? &words : nullptr, recordsOnly);
            query = std::make_unique<CDbStatement>(session, q.sql);
            query->BindAll(q.params);
            break;
        } catch (const COLEDBException&) {
            if (!indexed) throw;
        }
    }
    return query;
}

} // namespace

std::vector<CSongSearchRow> SearchSongLibrary(CDbSession& session, const wxString& text, unsigned fields,
                                              int groupId, bool onlyWithStanzas)
{
    std::vector<CSongSearchRow> rows;
    const std::unique_ptr<CDbStatement> query =
        PrepareSongSearch(session, text, fields, groupId, onlyWithStanzas, false);
    // A failure on the way raises: the songs read so far are no answer to the search.
    ReadSongTitleRows(*query, rows);
    return rows;
}

std::vector<uint32_t> SearchSongRecords(CDbSession& session, const wxString& text, unsigned fields, int groupId,
                                        bool onlyWithStanzas)
{
    // The lyrics alone, in every group: a text within one word is answered by the word index
    // and the song records, without a statement step for each song found. It reads few pages
    // and leaves the file unmapped: mapped, the first such search after opening faulted in
    // page after page and took four times as long. Should this way fail, the statement below
    // answers, or raises the file's failure.
    if (!text.empty() && (fields & kAllFields) == SONG_SEARCH_LYRICS && groupId < 0) {
        std::vector<std::string> words;
        std::vector<uint32_t> records;
        try {
            const bool keepable = session.IsOpen() && sqlite3_get_autocommit(session.Handle()) != 0;
            const CReadScope reads(session);
            if (FindLyricWords(session, text, words) && FindWordSongs(session, words, keepable, records))
                return records;
        } catch (const COLEDBException&) {
        }
    }
    const std::unique_ptr<CDbStatement> query = PrepareSongSearch(session, text, fields, groupId, onlyWithStanzas, true);
    std::vector<uint32_t> records;
    while (query->Step()) records.push_back(uint32_t(query->ColumnInt64(1)));
    return records;
}

void ReadSongListRows(CDbSession& session, const uint32_t* records, size_t count, std::vector<CSongSearchRow>& rows)
{
    if (count == 0) return;
    const CReadScope reads(session);
    const std::unique_ptr<CDbStatement> lookUp = StatementOrFallback(session, kListRowSql, kListRowOfTableSql);
    CDbStatement& query = *lookUp;
    for (size_t i = 0; i < count; ++i) {
        query.Reset();
        query.Bind(1, static_cast<long long>(records[i]));
        CSongSearchRow& row = rows.emplace_back();
        row.Record = records[i];
        if (!query.Step()) continue;
        ResultText(query.ColumnBytes(0), kMaxResultChars).swap(row.Title);
        ResultText(query.ColumnBytes(2), 50).swap(row.SongID);
        ResultText(query.ColumnBytes(3), 49).swap(row.ModificationTime);
    }
}

void ReadSongTitleRows(CDbStatement& query, std::vector<CSongSearchRow>& rows)
{
    // The texts are gathered as bytes and made wxStrings after the last step: made between
    // the steps, the query's pages and the heap of the new strings drove each other out of
    // the processor's cache, and reading 9,000 songs took a quarter longer.
    std::string texts;
    struct Pending {
        uint32_t record;
        size_t titleEnd, songIdEnd, timeEnd; // in texts; each text starts where the one before ends
    };
    std::vector<Pending> pending;
    auto makeRows = [&] {
        rows.reserve(rows.size() + pending.size());
        size_t start = 0;
        auto text = [&](size_t end, size_t maxChars) {
            const std::string_view utf8(texts.data() + start, end - start);
            start = end;
            return ResultText(utf8, maxChars);
        };
        for (const Pending& p : pending) {
            CSongSearchRow& row = rows.emplace_back();
            text(p.titleEnd, kMaxResultChars).swap(row.Title);
            row.Record = p.record;
            text(p.songIdEnd, 50).swap(row.SongID);
            text(p.timeEnd, 49).swap(row.ModificationTime);
        }
    };
    try {
        while (query.Step()) {
            Pending& p = pending.emplace_back();
            p.record = uint32_t(query.ColumnInt64(1));
            texts += query.ColumnBytes(0);
            p.titleEnd = texts.size();
            texts += query.ColumnBytes(2);
            p.songIdEnd = texts.size();
            texts += query.ColumnBytes(3);
            p.timeEnd = texts.size();
        }
    } catch (const COLEDBException&) {
        makeRows(); // the rows read before the failure stay
        throw;
    }
    makeRows();
}

CLyricSearchState* LyricSearchStateOf(CDbSession& session)
{
    if (!session.IsOpen()) return nullptr;
    CLyricSearchState* state = nullptr;
    try {
        CDbStatement q(session, kLyricSearchStateSql);
        q.BindPointer(1, &state, kLyricSearchStatePointer);
        q.Step();
    } catch (const COLEDBException&) {
        return nullptr;
    }
    return state;
}

bool ReadySongSearchesStep(CDbSession& session, size_t step)
{
    if (!session.IsOpen()) return false;
    try {
        // What it reads inside a transaction of the caller may yet be rolled back.
        const bool keepable = sqlite3_get_autocommit(session.Handle()) != 0;
        const CReadScope reads(session);
        CLyricSearchState* state = WordSearchStateOf(session);
        if (!state) return false;
        // Prepared, each statement waits in the session's cache for the first search. Those
        // of the word index look up a word, which reads the index's records of how it is
        // stored as a search does first; one no stanza is likely to hold costs least.
        const wxString unlikely = "\"\x01\x01\x01\"";
        switch (step) {
        case 0:
            for (const char* sql : {kWordsOfLikeSql, kHighestSongSql, kFileStampSql})
                CDbStatement(session, sql);
            StatementOrFallback(session, kSongExistsSql, kSongExistsInTableSql);
            StatementOrFallback(session, kListRowSql, kListRowOfTableSql);
            return true;
        case 1: {
            CDbStatement words(session, kWordsOfTrigramsSql);
            words.Bind(1, "%");
            words.Bind(2, 1LL);
            words.Bind(3, unlikely);
            words.Step();
            return true;
        }
        case 2: {
            CDbStatement songs(session, kWordSongsSql);
            songs.Bind(1, unlikely);
            songs.Step();
            state->found.clear();
            return true;
        }
        default:
            return keepable && ReadSongRecordsPart(session, *state, step == 3);
        }
    } catch (const COLEDBException&) {
        // The search itself reports what its file says.
        return false;
    }
}

void ReadySongSearches(CDbSession& session)
{
    for (size_t step = 0; ReadySongSearchesStep(session, step); ++step) {
    }
}
