#include "library/SongSearch.h"

#include "base/TextFolding.h"
#include "library/TextCompare.h"

#include <algorithm>
#include <array>
#include <memory>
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
        // The vocabulary's trigram index narrows and LIKE decides; a text too short for a
        // trigram reads every word.
        const std::string trigrams = TrigramQuery(text.utf8_string());
        CDbStatement q(session, trigrams.empty()
                                    ? "SELECT Word FROM SongLyricWords WHERE Word LIKE ?1 LIMIT ?2"
                                    : "SELECT Word FROM SongLyricWords WHERE WordID IN (SELECT rowid FROM "
                                      "SongLyricWordParts WHERE SongLyricWordParts MATCH ?3) AND Word LIKE ?1 LIMIT ?2");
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
    const std::unique_ptr<CDbStatement> query = PrepareSongSearch(session, text, fields, groupId, onlyWithStanzas, true);
    std::vector<uint32_t> records;
    while (query->Step()) records.push_back(uint32_t(query->ColumnInt64(1)));
    return records;
}

void ReadSongListRows(CDbSession& session, const uint32_t* records, size_t count, std::vector<CSongSearchRow>& rows)
{
    if (count == 0) return;
    // The small index of the list columns holds all they need; a file without it (kept
    // read-only) reads the Songs rows.
    std::unique_ptr<CDbStatement> lookUp;
    try {
        lookUp = std::make_unique<CDbStatement>(
            session, "SELECT Title,Record,SongID,ModificationTime FROM Songs INDEXED BY SongListColumns WHERE Record=?");
    } catch (const COLEDBException&) {
        lookUp = std::make_unique<CDbStatement>(session,
                                                "SELECT Title,Record,SongID,ModificationTime FROM Songs WHERE Record=?");
    }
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
