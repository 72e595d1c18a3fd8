/*
 * Turns Bible references and search words into slides and excerpts read from SQLite databases, one
 * for each Bible version. CBibleBookList keeps one version open with its book names, numbers and
 * prepared search statements; ParseReference resolves typed text against that list and passes
 * numeric ranges to LoadBiblePassage, which opens its own session and rebuilds the slides of a
 * CBiblePassage. SearchBible needs a list that LoadBooks has filled: it streams rows through
 * CVerseMatcher, narrowed by a trigram index where one exists, then orders the hits by book.
 * Tables may hold merged rows, where one text covers several verses and is stored under its last
 * verse number, so ranges are widened to whole rows on loading.
 */
#include "decks/BiblePassage.h"

#include "base/TextFolding.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleStrings.h"
#include "decks/PassageParser.h"
#include "platform/Allocator.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// String table entry that supplies the caption of the error box.
constexpr unsigned kAppTitleId = 57344;

// Shown when the Books table has no row for the requested book number. Database exceptions take
// the other route, through ReportBibleDatabaseError.
void ShowInternalError117()
{
    MessageBoxRequest request;
    request.text = wxT("Internal error 117");
    request.caption = StringTable::Load(kAppTitleId);
    request.type = MB_OK | MB_ICONSTOP;
    PlatformMessageBox(request);
}

// Verse text as slides show it: LF line ends, no trailing white space.
wxString CleanVerseText(const wxString& raw)
{
    wxString text = raw;
    // Line ends are changed before the trim, so a text that ends in CR LF loses both characters
    // along with other trailing white space. Leading white space stays.
    text.Replace(wxT("\r\n"), wxT("\n"));
    text.Trim(true);
    return text;
}

// A reader's version: the available version by that name, with its database open.
const CBibleDesc* OpenVersion(const CBibleDescArray& versions, const wxString& name, CDbSession& session)
{
    const int index = versions.FindAvailableByName(name);
    // Null covers both an unknown name and a database that does not open. On success the result
    // points into versions, so the caller has to hold that array for as long as it uses the
    // description.
    if (index < 0)
        return nullptr;
    const CBibleDesc& desc = versions[static_cast<size_t>(index)];
    if (!OpenBibleDatabase(session, desc.path))
        return nullptr;
    return &desc;
}

// Looks the book up by number and hands back the number and name as the table has them. Both
// outputs are written only when true is returned; database errors leave as exceptions for the
// caller to catch.
bool ReadBookRow(CDbSession& session, int bookNumber, int& number, wxString& name)
{
    CBibleBooksQuery books;
    books.Open(session, "SELECT [Book Number],[Book Name] FROM Books WHERE [Book Number]=?", {bookNumber});
    if (!books.MoveFirst())
        return false;
    number = books.BookNumber;
    name = books.BookName;
    return true;
}

// "SELECT Chapter,[Verse Number],[Verse Text],<page>,<start> FROM <table>"
std::string VerseSelect(const wxString& table, bool hasPages, bool hasStart)
{
    // Absent columns are replaced by constants, so the result has the same five columns in the
    // same order for each kind of table and one record type can read them all. The table name is
    // quoted because it cannot be bound as a parameter.
    return std::string("SELECT Chapter,[Verse Number],[Verse Text],") + (hasPages ? "[Page Number]," : "'',")
        + (hasStart ? "[Start Verse Number]" : "0") + " FROM " + QuoteSqlName(table);
}

// Builds a slide from the row the query stands on. The caller passes the same hasStart that it
// gave VerseSelect.
CBibleVerseSlide MakeVerseSlide(const CBibleVerseQuery& row, bool hasStart)
{
    CBibleVerseSlide slide;
    slide.type = BibleSlideVerse;
    slide.chapter = row.Chapter;
    slide.verse = row.VerseNumber;
    // A merged row for verses 16 to 18 has verse 18 and start 16, which gives an offset of 2.
    // Without the column the select yields 0 as the start, and subtracting that would give 18,
    // hence the test.
    slide.startVerseOffset = hasStart ? row.VerseNumber - row.StartVerseNumber : 0;
    slide.text = CleanVerseText(row.VerseText);
    slide.pageNumber = row.PageNumber;
    return slide;
}

// Extends a verse to the end of a merged row that starts at or before it.
void ExtendToMergedRow(CDbSession& session, const wxString& table, int book, int chapter, int& verse)
{
    // With a row stored as verse 18 and start 16, a request that ends at 17 becomes 18, because
    // that row is the highest one starting at or before 17. Without this, a filter of verse <= 17
    // would drop the merged row. A verse past the end of the chapter comes down to the last row's
    // number.
    CSingleIntCommand max;
    max.Value = 0;
    max.Open(session,
             "SELECT MAX([Verse Number]) FROM " + QuoteSqlName(table)
                 + " WHERE [Book Number]=? AND Chapter=? AND [Start Verse Number]<=?",
             {book, chapter, verse});
    // With no row to go by, the verse stays as the caller gave it.
    if (max.MoveFirst() && max.Value > 0)
        verse = max.Value;
}

// --- text matching of the search ------------------------------------------------------

void FoldTextInto(const char* utf8, size_t bytes, std::u32string& out)
{
    out.clear();
    // UTF-8 needs at least one byte for a character, so the byte count is enough room and the loop
    // does not reallocate.
    out.reserve(bytes);
    const char* p = utf8;
    const char* end = utf8 + bytes;
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            // ASCII capitals lie 32 below their small letters: 'A' is 65 and 'a' is 97.
            out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++p;
            continue;
        }
        const gunichar u = g_utf8_get_char_validated(p, end - p);
        // GLib returns -1 for an invalid sequence and -2 for one cut off at the end. Either way
        // the single byte is taken as a character of its own and decoding resumes at the next
        // byte, so malformed text can still be searched and the loop always advances.
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            out.push_back(c);
            ++p;
            continue;
        }
        // Both foldings map one character to one character. FindBibleMatch relies on this when it
        // uses positions in the folded text as positions in the original.
        out.push_back(FoldQuoteMark(g_unichar_tolower(u)));
        p = g_utf8_next_char(p);
    }
}

std::u32string FoldText(const char* utf8, size_t bytes)
{
    std::u32string out;
    FoldTextInto(utf8, bytes, out);
    return out;
}

// The UTF-8 buffer is held in a local so that it outlives the call that reads from it.
std::u32string FoldText(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return FoldText(utf8.data(), utf8.length());
}

// Segments of the folded pattern between '%' marks; '_' stands for any one character.
struct FoldedPattern {
    // No segment is empty, since MakePattern drops empty stretches. An empty list stands for a
    // pattern that matches any text.
    std::vector<std::u32string> segments;
};

// Splits at '%' and keeps '_' inside the segments for FindSegment to interpret. "in%%god" gives
// "in" and "god", the same as "in%god", and "%" alone gives no segments.
FoldedPattern MakePattern(const std::u32string& pattern)
{
    FoldedPattern p;
    std::u32string current;
    for (char32_t c : pattern) {
        if (c == U'%') {
            if (!current.empty())
                p.segments.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The stretch after the last '%' has no mark to close it, so it is added here.
    if (!current.empty())
        p.segments.push_back(current);
    return p;
}

// Returns the leftmost place at or after from where the whole segment fits, or npos. A '_' in the
// segment accepts any one character, but there must be a character to accept.
size_t FindSegment(const std::u32string& text, size_t from, const std::u32string& segment)
{
    if (segment.size() > text.size())
        return std::u32string::npos;
    for (size_t i = from; i + segment.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < segment.size() && (segment[k] == U'_' || segment[k] == text[i + k]))
            ++k;
        if (k == segment.size())
            return i;
    }
    return std::u32string::npos;
}

// LIKE '%pattern%': the segments in order, each at its leftmost place.
bool MatchesPattern(const FoldedPattern& pattern, const std::u32string& text)
{
    // Taking the leftmost place is enough, because it leaves the most text for the segments that
    // follow. For "in%god" in "in the beginning god", "in" is found at 0, the search goes on from
    // 2 and "god" is found at 17.
    size_t at = 0;
    for (const std::u32string& segment : pattern.segments) {
        const size_t found = FindSegment(text, at, segment);
        if (found == std::u32string::npos)
            return false;
        // Continuing behind the found segment keeps two segments from sharing characters: "aa%aa"
        // needs four of them.
        at = found + segment.size();
    }
    return true;
}

// Bytes 1..127 only: such text is its own UTF-8 decoding, one character a byte.
bool IsPlainAscii(const char* text, size_t bytes)
{
    // The OR of all bytes reaches 0x80 as soon as one byte has its top bit set, so one comparison
    // after the loop decides for the whole text. NUL would not show in that OR and is tracked
    // apart.
    unsigned char any = 0, zero = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        any |= c;
        zero |= static_cast<unsigned char>(c == 0);
    }
    return any < 0x80 && !zero;
}

// Decodes well-formed UTF-8 into out. False for anything unusual (malformed bytes, NUL,
// noncharacters): such text goes through wxString's own conversion instead.
bool DecodePlainUtf8(const char* text, size_t bytes, std::wstring& out)
{
    // The byte count is the upper limit for the number of characters; the string is cut to the
    // real count at the end. On a false return its content is unfinished and must not be used.
    out.resize(bytes);
    wchar_t* w = out.data();
    size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c == 0)
                return false;
            w[n++] = static_cast<wchar_t>(c);
            ++p;
            continue;
        }
        size_t more = 0;
        // low and high bound the first continuation byte only; the later ones take the full range
        // 0x80 to 0xBF.
        unsigned cp = 0, low = 0x80, high = 0xBF;
        // Two-byte sequences start at 0xC2, because 0xC0 and 0xC1 could only encode characters
        // that fit in one byte.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
            // After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one
            // above 0x9F would be a surrogate, U+D800 to U+DFFF.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
            // After 0xF0 a second byte below 0x90 would be an overlong form, and after 0xF4 one
            // above 0x8F would pass U+10FFFF, the last code point.
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The sequence takes more + 1 bytes, so at least that many must be left before p[1] to
        // p[more] are read.
        if (static_cast<size_t>(end - p) <= more)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned b = p[k];
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return false;
            // Each continuation byte adds six bits. For E2 80 99 the value goes from 2 to 0x80 and
            // then to 0x2019, the right single quotation mark.
            cp = (cp << 6) | (b & 0x3F);
        }
        // The mask finds the last two code points of each plane, such as U+FFFE and U+1FFFF; the
        // range covers the other noncharacters.
        if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF))
            return false;
        w[n++] = static_cast<wchar_t>(cp);
        p += more + 1;
    }
    out.resize(n);
    return true;
}

// The search pattern, folded once per search. A pattern that folds to ASCII is matched
// on the bytes of ASCII verses; any other verse goes through the full Unicode folding.
class CVerseMatcher {
public:
    explicit CVerseMatcher(const wxString& pattern) : m_pattern(MakePattern(FoldText(pattern)))
    {
        // m_bytes and m_wild get one entry for each segment, in the same order, so Matches can
        // walk them with one index.
        for (const std::u32string& segment : m_pattern.segments) {
            std::string bytes;
            for (char32_t c : segment) {
                // A single character beyond ASCII turns the byte path off for the whole pattern.
                // The narrowing cast below may then cut characters, which does no harm because
                // Matches does not read m_bytes in that case.
                if (c >= 0x80)
                    m_asciiPattern = false;
                bytes.push_back(static_cast<char>(c));
            }
            m_wild.push_back(segment.find(U'_') != std::u32string::npos);
            m_bytes.push_back(std::move(bytes));
        }
    }

    // Whether the verse holds the pattern; plain tells whether the verse is plain ASCII
    // (see IsPlainAscii).
    bool Matches(const char* text, size_t bytes, bool& plain)
    {
        // plain is set on this path too, since SearchBible later uses it to choose how the text is
        // converted for display.
        if (!m_asciiPattern) {
            plain = IsPlainAscii(text, bytes);
            return MatchesFolded(text, bytes);
        }
        // One pass lowers the verse and tells whether it is plain ASCII.
        if (m_lowerSize < bytes) {
            // The buffer only grows and is shared by all verses of a search. It starts
            // uninitialised, but the loop below writes each byte that is read afterwards.
            m_lower = std::make_unique_for_overwrite<char[]>(bytes);
            m_lowerSize = bytes;
        }
        char* lower = m_lower.get();
        unsigned char any = 0, zero = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            any |= c;
            zero |= static_cast<unsigned char>(c == 0);
            lower[i] = static_cast<char>(c + ((c >= 'A' && c <= 'Z') ? 32 : 0));
        }
        plain = any < 0x80 && !zero;
        // Byte-wise lowering is not a valid folding for other text, so the lowered copy is dropped
        // and the original bytes are folded in full.
        if (!plain)
            return MatchesFolded(text, bytes);
        const std::string_view folded(lower, bytes);
        // Same leftmost walk as MatchesPattern, on bytes. Segments without '_' can use the plain
        // substring search; the others need a comparison that knows the wildcard.
        size_t at = 0;
        for (size_t s = 0; s < m_bytes.size(); ++s) {
            const size_t found = m_wild[s] ? FindWild(folded, at, m_bytes[s]) : folded.find(m_bytes[s], at);
            if (found == std::string_view::npos)
                return false;
            at = found + m_bytes[s].size();
        }
        return true;
    }

private:
    bool MatchesFolded(const char* text, size_t bytes)
    {
        // m_folded is a member so that its storage is reused from verse to verse. The matcher
        // therefore serves one caller at a time.
        FoldTextInto(text, bytes, m_folded);
        return MatchesPattern(m_pattern, m_folded);
    }

    // Byte counterpart of FindSegment, for plain ASCII text and a segment that holds at least one
    // '_'.
    static size_t FindWild(std::string_view text, size_t from, const std::string& segment)
    {
        for (size_t i = from; i + segment.size() <= text.size(); ++i) {
            size_t k = 0;
            while (k < segment.size() && (segment[k] == '_' || segment[k] == text[i + k]))
                ++k;
            if (k == segment.size())
                return i;
        }
        return std::string_view::npos;
    }

    FoldedPattern m_pattern;
    std::vector<std::string> m_bytes;
    std::vector<bool> m_wild;
    bool m_asciiPattern = true;
    std::unique_ptr<char[]> m_lower;
    size_t m_lowerSize = 0;
    std::u32string m_folded;
};

// The rows of one search, read straight from the engine: verse texts are matched in
// place, and only the hits are kept. The statement is the version's own, lent for this
// search and left reset with no values bound.
class CSearchRows {
public:
    CSearchRows(sqlite3* db, sqlite3_stmt* statement, const std::string& sql) : m_db(db), m_stmt(statement), m_sql(sql)
    {
    }
    ~CSearchRows()
    {
        // The statement outlives this object. The reset ends its read of the database, and since a
        // reset keeps bound values, they are cleared separately.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // A copy would reset the shared statement a second time, possibly in the middle of another
    // search. Rows can still return the object by value because it is constructed directly in the
    // caller's place.
    CSearchRows(const CSearchRows&) = delete;
    CSearchRows& operator=(const CSearchRows&) = delete;

    void Bind(int index, int value) { Check(sqlite3_bind_int(m_stmt, index, value)); }
    void Bind(int index, const wxString& value)
    {
        const wxScopedCharBuffer utf8 = value.utf8_str();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the UTF-8
        // buffer is gone when this method returns.
        Check(sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.length()), SQLITE_TRANSIENT));
    }
    // True means a row is ready to read, false that the rows are used up; anything else is thrown
    // with the statement text.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            sqlite3_reset(m_stmt);
            ThrowOLEDBException(m_db, rc, m_sql);
        }
        return false;
    }
    int Int(int col) const { return sqlite3_column_int(m_stmt, col); }
    // The column's text as UTF-8 (valid until the next step), or null for NULL.
    const char* Text(int col, size_t& bytes) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        // The size is asked after the text, because sqlite3_column_text may convert the value and
        // the byte count has to be that of the UTF-8 form.
        bytes = text ? static_cast<size_t>(sqlite3_column_bytes(m_stmt, col)) : 0;
        return text;
    }

private:
    void Check(int rc) const
    {
        if (rc != SQLITE_OK)
            ThrowOLEDBException(m_db, rc, m_sql);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    // A reference to the text held by CBibleSearchStatements, which therefore has to outlive this
    // object. It is used for error reports.
    const std::string& m_sql;
};

// The trigram query that finds every verse the pattern can match: each literal stretch of
// three or more characters (between wildcards and quote marks) as a quoted phrase. The
// index holds quote marks as the text has them, and the verse may have a typographic mark
// where the pattern has a plain one, so three characters around each mark are asked for
// in every form of that mark: "Lord's" asks for "lord" and for "d's" with any apostrophe,
// instead of for every verse with "lord". Empty when nothing is long enough.
wxString TrigramQuery(const wxString& pattern)
{
    std::wstring query;
    // Writes a quoted phrase. A double quote inside it is doubled, which is how the query syntax
    // takes it literally.
    auto phrase = [&query](std::u32string_view text) {
        query += L'"';
        for (const char32_t c : text) {
            if (c == U'"')
                query += L'"';
            query += static_cast<wchar_t>(c);
        }
        query += L'"';
    };
    auto next = [&query] {
        if (!query.empty())
            query += L" AND ";
    };
    // Adds the conditions for one stretch without wildcards: first the parts between quote marks,
    // then one group of alternatives for each mark that has a usable window.
    auto literal = [&](const std::u32string& piece) {
        const auto isMark = [&piece](size_t i) { return IsQuoteMark(piece[i]); };
        size_t from = 0;
        // The loop runs one step past the end so that the last part is closed like the others.
        // Parts under three characters add nothing, since a trigram index cannot look them up.
        for (size_t i = 0; i <= piece.size(); ++i) {
            if (i < piece.size() && !isMark(i))
                continue;
            if (i - from >= 3) {
                next();
                phrase(std::u32string_view(piece).substr(from, i - from));
            }
            from = i + 1;
        }
        for (size_t i = 0; i < piece.size(); ++i) {
            if (!isMark(i))
                continue;
            // The window with this mark as its only mark, the mark in the middle if it can be.
            for (const size_t before : {size_t{1}, size_t{2}, size_t{0}}) {
                if (before > i || i - before + 3 > piece.size())
                    continue;
                const size_t at = i - before;
                // Only one position of the window is varied, so a second mark in it would be asked
                // for in a single form and verses with another form would be missed. A mark
                // without a usable window adds no condition; that gives more candidates, which
                // CVerseMatcher then sorts out.
                if (isMark(at) + isMark(at + 1) + isMark(at + 2) != 1)
                    continue;
                std::u32string window = piece.substr(at, 3);
                next();
                // AND binds tighter than OR in a full-text query, so the alternatives need their
                // parentheses.
                query += L'(';
                bool first = true;
                for (const char32_t form : QuoteMarkForms(FoldQuoteMark(piece[i]))) {
                    if (!first)
                        query += L" OR ";
                    first = false;
                    window[before] = form;
                    phrase(window);
                }
                query += L')';
                break;
            }
        }
    };
    std::u32string piece;
    // Both wildcards end a stretch, since the characters they stand for are unknown. "love_the%a"
    // asks for "love" and "the"; the "a" is too short.
    for (const wxUniChar c : pattern) {
        if (c == '%' || c == '_') {
            literal(piece);
            piece.clear();
        } else {
            piece.push_back(static_cast<char32_t>(c.GetValue()));
        }
    }
    literal(piece);
    return wxString(query);
}

// The raw texts of a search's hits, kept in blocks that never move: one growing buffer
// would copy all it holds at each doubling, and take each larger block fresh.
class CHitTexts {
public:
    const char* Add(const char* text, size_t bytes)
    {
        // A text goes into the last block only if it fits in the capacity left, so append does not
        // reallocate and the pointers handed out earlier stay good. A text above 65536 bytes gets
        // a block of its own size.
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(kBlockBytes, bytes));
        }
        std::string& block = m_blocks.back();
        const size_t at = block.size();
        block.append(text, bytes);
        // The pointer holds until this object is destroyed. Growing m_blocks moves the strings,
        // but buffers of this size are on the heap and go along unchanged.
        return block.data() + at;
    }

private:
    static constexpr size_t kBlockBytes = 64 * 1024;
    std::vector<std::string> m_blocks;
};

bool TableExists(CDbSession& session, const wxString& name)
{
    // An error counts as no such table. For the search index this means that the whole table is
    // scanned, which finds the same verses.
    try {
        CDbStatement st(session, "SELECT 1 FROM sqlite_master WHERE name=?");
        st.Bind(1, name);
        return st.Step();
    } catch (const COLEDBException&) {
        return false;
    }
}

} // namespace

// What each text search of a version asks its database, asked once while the version is
// open: whether the verse table keeps start verses, whether it has its trigram index, and
// the search statements over the index and over the whole table, prepared once.
class CBibleSearchStatements {
public:
    // Takes the raw handle of the session without owning it, so this object has to be destroyed
    // before the session closes. SQL texts are built here; the statements are prepared by Rows
    // when first asked for.
    CBibleSearchStatements(CDbSession& session, const wxString& table)
        : m_db(session.Handle()), m_hasStart(DbColumnExists(session, table, wxT("Start Verse Number"))),
          m_hasIndex(TableExists(session, BibleSearchTableName(table)))
    {
        // Both statements deliver the same columns: 0 book, 1 chapter, 2 verse, 3 start verse, 4
        // text. SearchBible reads them by these positions, so a change here has to be made there
        // as well.
        const std::string select = std::string("SELECT b.[Book Number],b.Chapter,b.[Verse Number],")
            + (m_hasStart ? "b.[Start Verse Number]" : "0") + ",b.[Verse Text] FROM ";
        const std::string books = "b.[Book Number] BETWEEN ?1 AND ?2";
        m_sql[0] = select + QuoteSqlName(table) + " b WHERE " + books;
        if (m_hasIndex) {
            const std::string search = QuoteSqlName(BibleSearchTableName(table));
            // In SQLite a CROSS JOIN keeps the tables in the written order. The index is read
            // first and each candidate fetched by rowid, instead of walking the verse table and
            // probing the index.
            m_sql[1] = select + search + " s CROSS JOIN " + QuoteSqlName(table) + " b ON b.rowid=s.rowid WHERE " + search
                + " MATCH ?3 AND " + books;
        }
    }
    ~CBibleSearchStatements()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
    }
    CBibleSearchStatements(const CBibleSearchStatements&) = delete;
    CBibleSearchStatements& operator=(const CBibleSearchStatements&) = delete;

    bool HasStart() const { return m_hasStart; }
    bool HasIndex() const { return m_hasIndex; }

    // The rows of the whole table, or of the trigram index's candidates (bound as ?3),
    // for the books ?1 to ?2.
    CSearchRows Rows(bool indexed)
    {
        // Index 1 is filled in only when the version has its trigram index, so callers check
        // HasIndex before asking for it.
        const size_t which = indexed ? 1 : 0;
        if (!m_db)
            throw COLEDBException();
        if (!m_statements[which]) {
            const std::string& sql = m_sql[which];
            // The persistent flag tells SQLite that the statement will be kept for long and used
            // again.
            const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                              &m_statements[which], nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(m_statements[which]);
                // Leaves the slot empty after a failure, so a later call prepares afresh and the
                // destructor has nothing to finalize there.
                m_statements[which] = nullptr;
                ThrowOLEDBException(m_db, rc, sql);
            }
        }
        // The same statement is lent each time, so one result has to be gone before the next is
        // requested for the same kind of search.
        return CSearchRows(m_db, m_statements[which], m_sql[which]);
    }

private:
    sqlite3* m_db;
    bool m_hasStart;
    bool m_hasIndex;
    std::string m_sql[2];
    // Null until first used. Finalizing a null statement does nothing, so the destructor need not
    // ask which ones were prepared.
    sqlite3_stmt* m_statements[2] = {nullptr, nullptr};
};

// ---------------------------------------------------------------------------
// CBiblePassage

wxString CBiblePassage::FormatReference(int flags) const
{
    wxString text;
    if (flags & 1)
        text = Book;
    if (flags & (2 | 4)) {
        wxString numbers;
        // The shortest form that is still exact: "3:16" for one verse, "3:16-18" within a chapter,
        // "3:16-4:2" across chapters.
        if (FirstChapter == LastChapter && FirstVerse == LastVerse)
            numbers.Printf(wxT("%d:%d"), FirstChapter, FirstVerse);
        else if (FirstChapter == LastChapter)
            numbers.Printf(wxT("%d:%d-%d"), FirstChapter, FirstVerse, LastVerse);
        else
            numbers.Printf(wxT("%d:%d-%d:%d"), FirstChapter, FirstVerse, LastChapter, LastVerse);
        if (!text.empty())
            text += wxT(" ");
        text += numbers;
    }
    if (flags & 16) {
        wxString abbrev = Abbrev;
        // Falls back to the abbreviation listed for the version. The result is not stored, as the
        // method is const.
        if (abbrev.empty()) {
            const auto versions = GetBibleVersions();
            const int index = versions->FindAvailableByName(Version);
            if (index >= 0)
                abbrev = (*versions)[static_cast<size_t>(index)].abbreviation;
        }
        text += wxT(" (") + abbrev + wxT(")");
    }
    return text;
}

// Uses the first and last slide alone: pages "12" and "14" give "12-14", equal ones just "12".
// LoadBiblePassage calls this before it adds title and blank slides, so that both ends are verses.
wxString CBiblePassage::GetPageRange() const
{
    if (slides.empty())
        return wxString();
    const wxString& first = slides.front().pageNumber;
    const wxString& last = slides.back().pageNumber;
    return first == last ? first : first + wxT("-") + last;
}

// ---------------------------------------------------------------------------
// CBibleBookList

CBibleBookList::CBibleBookList() = default;
// Defined here, where CBibleSearchStatements is a complete type, because destroying the owned
// searchStatements needs its destructor.
CBibleBookList::~CBibleBookList() = default;

// Creates the statements on first use and keeps them with the open version. The list owns the
// result, and LoadBooks destroys it when it changes versions, so callers should not hold the
// pointer across that call.
CBibleSearchStatements* CBibleBookList::GetSearchStatements()
{
    if (!database)
        return nullptr;
    if (!searchStatements)
        searchStatements = std::make_unique<CBibleSearchStatements>(*database, GetVerseTable());
    return searchStatements.get();
}

// Does the one-off work ahead of the first search: allows the mapping and prepares the statements.
// No verse is read.
void CBibleBookList::WarmForSearches()
{
    if (!database)
        return;
    database->MapForSearches();
    try {
        // The result cannot be null here, since the database was checked above.
        CBibleSearchStatements& statements = *GetSearchStatements();
        { CSearchRows whole = statements.Rows(false); }
        if (statements.HasIndex()) {
            CSearchRows indexed = statements.Rows(true);
        }
    } catch (const COLEDBException&) {
        // The search itself reports what its database says.
    }
    // The engine maps the file at its first read after the mapping was allowed. The
    // file's pages are left to the first search: filled in advance they would stay in
    // the program's memory all the time it is idle.
    sqlite3_exec(database->Handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

// Empties both lists together, because numbers[i] and names[i] describe the same book. The open
// database and versionName stay as they are.
void CBibleBookList::Clear()
{
    numbers.clear();
    names.clear();
}

// Makes version the open one and returns true when it was newly opened. False can mean that it was
// open already, that none is available or that opening failed. version is rewritten to the name
// really loaded, which may be a fallback: first the combo box's version, then the first available
// one.
bool CBibleBookList::LoadBooks(wxString& version, const wxString* comboText)
{
    const auto versions = GetBibleVersions();
    if (!versions->HasAvailable())
        return false;
    if (version == versionName && database)
        return false;

    int index = versions->FindAvailableByName(version);
    if (index < 0 && comboText)
        index = versions->FindAvailableByName(*comboText);
    if (index < 0) {
        // The first version offered; a switched-off one is never loaded.
        for (size_t i = 0; i < versions->size() && index < 0; ++i)
            if ((*versions)[i].available)
                index = static_cast<int>(i);
    }
    const CBibleDesc& desc = (*versions)[static_cast<size_t>(index)];
    version = desc.name;

    // The statements belong to the old connection, so they are finalized before it is closed.
    searchStatements.reset();
    database.reset();
    auto session = std::make_unique<CDbSession>();
    // The new session becomes a member only after it has opened, so a failed attempt leaves the
    // list without a database and with an empty version name.
    if (!OpenBibleDatabase(*session, desc.path)) {
        versionName.clear();
        version.clear();
        return false;
    }
    // Searches for common words revisit most of the verse table; a cache that holds it
    // spares reading those pages again on every search.
    sqlite3_exec(session->Handle(), "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    database = std::move(session);
    versionName = desc.name;
    hasDetails = desc.hasDetails;
    Clear();
    try {
        CBibleBooksQuery books;
        // This order carries weight: NextBookNumber steps through it, and SearchBible takes the
        // ends of its ranges and the order of its hits from it.
        books.Open(*database, std::string("SELECT [Book Number],[Book Name] FROM Books ORDER BY ")
                                  + (hasDetails ? "[Book ID]" : "[Book Number]"));
        for (bool row = books.MoveFirst(); row; row = books.MoveNext()) {
            numbers.push_back(books.BookNumber);
            names.Add(books.BookName);
        }
    } catch (const COLEDBException& e) {
        // Books read before the error are kept and the method still returns true, as the version
        // did change.
        ReportBibleDatabaseError(e);
    }
    return true;
}

int CBibleBookList::FindBook(wxString& name) const
{
    // The parser gives a version's own name without blanks ("IIKings") or a table name
    // ("2kings"); both find "II Kings".
    const wxString key = BibleBookKey(name);
    // Both comparison forms are taken once, before the loop may rewrite name. On a match name gets
    // the list's own spelling; with -1 it is left alone. The first match wins.
    const wxString lower = BibleLower(name);
    for (size_t i = 0; i < names.size(); ++i) {
        wxString s = names[i];
        RemoveChar(s, ' ');
        if (BibleLower(s) == lower || BibleBookKey(names[i]) == key) {
            name = names[i];
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Tells whether the loaded version has this book. ParseReference asks before it carries a number
// over from another version.
bool CBibleBookList::HasBook(int bookNumber) const
{
    return std::find(numbers.begin(), numbers.end(), bookNumber) != numbers.end();
}

int CBibleBookList::NextBookNumber(const wxString& bookName) const
{
    if (numbers.empty())
        return 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // Behind the last book the list starts over with the first. An unknown name also gives the
        // first book, and an empty list gives 0.
        if (names[i] == bookName)
            return i + 1 < numbers.size() ? numbers[i + 1] : numbers.front();
    }
    return numbers.front();
}

// Runs a query with a single number as its result. Gives 0 when no database is open, when there is
// no row and after an error, which is reported to the user here, so callers see no exception.
int CBibleBookList::SingleInt(const std::string& sql, const CDbParams& params)
{
    if (!database)
        return 0;
    try {
        CSingleIntCommand command;
        command.Value = 0;
        command.Open(*database, sql, params);
        return command.MoveFirst() ? command.Value : 0;
    } catch (const COLEDBException& e) {
        ReportBibleDatabaseError(e);
        return 0;
    }
}

int CBibleBookList::GetLastChapter(int bookNumber)
{
    return SingleInt("SELECT MAX(Chapter) FROM " + QuoteSqlName(GetVerseTable()) + " WHERE [Book Number]=?",
                     {bookNumber});
}

int CBibleBookList::GetLastVerse(int bookNumber, int chapter)
{
    return SingleInt("SELECT MAX([Verse Number]) FROM " + QuoteSqlName(GetVerseTable())
                         + " WHERE ([Book Number]=? AND Chapter=?)",
                     {bookNumber, chapter});
}

// Pulls a typed range back into the book. With 21 chapters, chapters 30 to 31 both become 21; with
// 36 verses in chapter 3, 3:16-99 becomes 3:16-36.
void CBibleBookList::ClampRange(int bookNumber, int& firstChapter, int& lastChapter, int& firstVerse, int& lastVerse)
{
    const int last = GetLastChapter(bookNumber);
    firstChapter = std::min(firstChapter, last);
    lastChapter = std::min(lastChapter, last);
    // A reversed range such as chapters 5 to 3 collapses to the smaller chapter.
    firstChapter = std::min(firstChapter, lastChapter);
    int v = GetLastVerse(bookNumber, firstChapter);
    firstVerse = std::min(firstVerse, v);
    // v already belongs to the last chapter when both are the same, which saves a query.
    if (firstChapter != lastChapter)
        v = GetLastVerse(bookNumber, lastChapter);
    lastVerse = std::min(lastVerse, v);
    // A reversed verse range is reduced to its first verse. This applies within one chapter only,
    // as 3:16-4:2 is in order.
    if (firstChapter == lastChapter && firstVerse > lastVerse)
        lastVerse = firstVerse;
}

// Resolves typed text, loads the passage into cue and rewrites text in its full form. On entry
// versionChanged makes the combo box's version win over one named in the text; on return it tells
// whether another version was opened. False is returned only when the version list is empty.
bool CBibleBookList::ParseReference(CBiblePassage& cue, wxString& text, const wxString& comboVersion,
                                    bool& versionChanged, CReferenceBook* taken)
{
    CPassageParser parser(text);
    if (names.empty() && text.EndsWith(wxT(")"))) {
        const int open = text.Find('(', true);
        if (open != wxNOT_FOUND) {
            // Cuts out what stands between the brackets. In "John 3:16 (ABC)" the length is 15 and
            // the bracket is at 10, so Mid takes 15 - 10 - 2 = 3 characters from position 11.
            wxString named = text.Mid(static_cast<size_t>(open) + 1, text.length() - static_cast<size_t>(open) - 2);
            LoadBooks(named);
        }
    }
    if (names.empty()) {
        // A list that was never loaded reads the books of the combo box's version, so
        // that "John 3:16" is matched against real book names and not by first letter.
        wxString named = comboVersion;
        LoadBooks(named);
    }
    parser.Parse(names);

    const auto versions = GetBibleVersions();
    wxString version = parser.translation.empty() ? comboVersion : parser.translation;
    int index = versions->FindAvailableByName(version);
    // A name goes before an abbreviation. If neither fits, the combo box's version is tried, and
    // after that the first entry of the list.
    if (index < 0)
        index = versions->FindAvailableByAbbreviation(version);
    if (index < 0) {
        if (versions->empty())
            return false;
        index = versions->FindAvailableByName(comboVersion);
        if (index < 0)
            index = 0;
    }
    version = (*versions)[static_cast<size_t>(index)].name;

    wxString bookName = parser.book;
    // Looked up before LoadBooks replaces the list below. Versions may name the same book
    // differently, so its number in the old list serves as a second way to find it in the new one.
    const int oldIndex = parser.book.empty() ? -1 : FindBook(bookName);
    const int oldNumber = oldIndex >= 0 ? numbers[static_cast<size_t>(oldIndex)] : -1;

    if (versionChanged)
        version = comboVersion;
    versionChanged = LoadBooks(version, &comboVersion);

    if (!numbers.empty()) {
        int book = numbers.front();
        // Records that the book rests on weak evidence: a first letter, a name taken as typed, no
        // match in the list or no book at all. It is passed on to the caller through taken.
        bool guessed = parser.bookSource == CPassageParser::BookSource::FirstLetter
            || parser.bookSource == CPassageParser::BookSource::AsTyped;
        if (!parser.book.empty()) {
            wxString name = parser.book;
            const int found = FindBook(name);
            if (found >= 0)
                book = numbers[static_cast<size_t>(found)];
            else if (oldNumber >= 0 && HasBook(oldNumber))
                book = oldNumber;
            else
                guessed = true;
        } else {
            guessed = true;
        }
        int firstChapter = parser.startChapter, lastChapter = parser.endChapter;
        int firstVerse = parser.startVerse, lastVerse = parser.endVerse;
        // An end chapter of 0 means a single chapter. If the start verse is 0 as well, the whole
        // chapter is taken: chapter 3 with 36 verses becomes 3:1-36.
        if (lastChapter == 0) {
            firstChapter = std::min(firstChapter, GetLastChapter(book));
            lastChapter = firstChapter;
            if (firstVerse == 0) {
                firstVerse = 1;
                lastVerse = GetLastVerse(book, firstChapter);
            }
        }
        // Done after the version switch, since chapter and verse counts are those of the version
        // now loaded.
        ClampRange(book, firstChapter, lastChapter, firstVerse, lastVerse);
        LoadBiblePassage(cue, versionName, book, firstChapter, lastChapter, firstVerse, lastVerse, 1, true);
        text = cue.FormatReference(23);
        // taken is optional and may be null.
        if (taken) {
            taken->typed = parser.typedBook;
            taken->book = cue.Book;
            taken->guessed = guessed;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Loading passages

void LoadBiblePassage(CBiblePassage& cue, const wxString& version, int bookNumber, int firstChapter,
                      int lastChapter, int firstVerse, int lastVerse, int /*unused*/, bool /*reload*/)
{
    const auto versions = GetBibleVersions();
    CDbSession session;
    const CBibleDesc* desc = OpenVersion(*versions, version, session);
    // Nothing in cue has been touched yet, so an unavailable version leaves the passage as it was.
    if (!desc)
        return;
    cue.Version = version;
    cue.Abbrev = desc->abbreviation;

    try {
        int number = 0;
        wxString name;
        if (!ReadBookRow(session, bookNumber, number, name)) {
            // Version and Abbrev are already set at this point, but the slides and the old range
            // remain.
            ShowInternalError117();
            return;
        }
        cue.BookNumber = number;
        cue.Book = name;
    } catch (const COLEDBException& e) {
        ReportBibleDatabaseError(e);
        return;
    }

    // Zero stands for not given. Setting the end along with the start keeps the range in order.
    if (firstChapter == 0)
        firstChapter = lastChapter = 1;
    if (firstVerse == 0)
        firstVerse = lastVerse = 1;
    if (firstChapter == lastChapter && firstVerse > lastVerse)
        lastVerse = firstVerse;

    const wxString table = BibleVerseTable(desc->name, desc->hasDetails != 0);
    // Both columns are optional, and naming an absent one would make the query fail.
    const bool hasStart = DbColumnExists(session, table, wxT("Start Verse Number"));
    const bool hasPages = BibleTableHasPageNumbers(session, table);

    // Noted before the slides are cleared, because afterwards nothing shows whether the passage
    // had blank screens at its ends.
    const bool blankAtTop = !cue.slides.empty() && cue.slides.front().type == BibleSlideBlank && cue.slides.front().sub == 0;
    const bool blankAtEnd = !cue.slides.empty() && cue.slides.back().type == BibleSlideBlank && cue.slides.back().sub == 0;
    cue.slides.clear();

    try {
        if (hasStart)
            ExtendToMergedRow(session, table, cue.BookNumber, lastChapter, lastVerse);

        // SQL binds AND tighter than OR, so for 3:16-4:2 the first bracket admits chapter 3 from
        // verse 16 and all later chapters, the second chapter 4 up to verse 2 and all earlier
        // ones. Each chapter is therefore bound twice, in the order of the question marks.
        const std::string sql = VerseSelect(table, hasPages, hasStart)
            + " WHERE [Book Number]=? AND (Chapter=? AND [Verse Number]>=? OR Chapter>?)"
              " AND (Chapter=? AND [Verse Number]<=? OR Chapter<?) ORDER BY Chapter,[Verse Number]";
        CBibleVerseQuery rows;
        rows.Open(session, sql,
                  {cue.BookNumber, firstChapter, firstVerse, firstChapter, lastChapter, lastVerse, lastChapter});
        bool first = true;
        for (bool row = rows.MoveFirst(); row; row = rows.MoveNext()) {
            // A request from verse 17 may meet a merged row of 16 to 18. The range then starts at
            // 16, so the reference names all the text that is shown.
            if (first && hasStart)
                firstVerse = rows.StartVerseNumber;
            first = false;
            cue.slides.push_back(MakeVerseSlide(rows, hasStart));
            // After the loop this is the last verse really found, which may lie before the one
            // asked for.
            lastVerse = rows.VerseNumber;
        }

        if (cue.slides.empty()) {
            // Beyond the book: fall back to its last verse, else to the single first verse.
            CBibleVerseQuery lastRow;
            lastRow.Open(session, VerseSelect(table, false, false) + " WHERE [Book Number]=?"
                                      " ORDER BY Chapter DESC, [Verse Number] DESC LIMIT 1",
                         {cue.BookNumber});
            if (lastRow.MoveFirst()) {
                // Chapter 30 of a book that ends at 21 becomes 21, and a verse above the last
                // row's number comes down to that number. The query below then looks for exactly
                // this one verse.
                if (firstChapter > lastRow.Chapter)
                    firstChapter = lastChapter = lastRow.Chapter;
                if (firstVerse > lastRow.VerseNumber)
                    firstVerse = lastVerse = lastRow.VerseNumber;
            }
            CBibleVerseQuery single;
            single.Open(session, VerseSelect(table, hasPages, hasStart)
                                     + " WHERE [Book Number]=? AND Chapter=? AND [Verse Number]=?",
                        {cue.BookNumber, firstChapter, firstVerse});
            if (single.MoveFirst())
                cue.slides.push_back(MakeVerseSlide(single, hasStart));
        }
    } catch (const COLEDBException& e) {
        ReportBibleDatabaseError(e);
    }

    cue.title.clear();
    // Stored after all adjustments, so the title built at the end describes the slides and not the
    // request.
    cue.FirstChapter = firstChapter;
    cue.LastChapter = lastChapter;
    cue.FirstVerse = firstVerse;
    cue.LastVerse = lastVerse;
    cue.PageRange = cue.GetPageRange();

    if (cue.IncludeTitleScreen) {
        CBibleVerseSlide titlePage;
        titlePage.type = BibleSlideTitle;
        // The order of these inserts matters: the title goes before the verses and the blank
        // screen then before the title. A blank screen returns only if the passage had one there
        // and still asks for it.
        cue.slides.insert(cue.slides.begin(), titlePage);
    }
    if (blankAtTop && cue.IncludeBlankScreenTop) {
        CBibleVerseSlide blank;
        blank.type = BibleSlideBlank;
        cue.slides.insert(cue.slides.begin(), blank);
    }
    if (blankAtEnd && cue.IncludeBlankScreen) {
        CBibleVerseSlide blank;
        blank.type = BibleSlideBlank;
        cue.slides.push_back(blank);
    }
    // The new passage may have fewer slides than the old one. The inner max keeps the page at 0
    // when there are none.
    if (cue.currentPage >= static_cast<int>(cue.slides.size()))
        cue.currentPage = std::max(0, static_cast<int>(cue.slides.size()) - 1);
    cue.title = cue.FormatReference(23);
}

// Adds one verse to an existing passage, behind its last slide or before its first verse, and
// returns the new slide's index. Returns -1 when the version, the book or the verse is not found
// or the database reports an error; no slide has been added then.
int AddBibleVerse(CBiblePassage& cue, const wxString& version, int bookNumber, int chapter, int verse, bool atEnd)
{
    const auto versions = GetBibleVersions();
    CDbSession session;
    const CBibleDesc* desc = OpenVersion(*versions, version, session);
    if (!desc)
        return -1;
    cue.Version = version;
    cue.Abbrev = desc->abbreviation;

    const wxString table = BibleVerseTable(desc->name, desc->hasDetails != 0);
    CBibleVerseSlide slide;
    // Kept apart from verse, which may be raised to the end of a merged row.
    int startVerse = verse;
    try {
        int number = 0;
        wxString name;
        if (!ReadBookRow(session, bookNumber, number, name)) {
            ShowInternalError117();
            return -1;
        }
        cue.BookNumber = number;
        cue.Book = name;

        const bool hasStart = DbColumnExists(session, table, wxT("Start Verse Number"));
        const bool hasPages = BibleTableHasPageNumbers(session, table);
        // The query below compares for equality, and a merged row is stored under its last verse.
        // A request for 16 has to become 18 to find the row that covers 16 to 18.
        if (hasStart)
            ExtendToMergedRow(session, table, cue.BookNumber, chapter, verse);
        CBibleVerseQuery row;
        row.Open(session, VerseSelect(table, hasPages, hasStart)
                              + " WHERE [Book Number]=? AND Chapter=? AND [Verse Number]=?",
                 {cue.BookNumber, chapter, verse});
        if (!row.MoveFirst())
            return -1;
        slide = MakeVerseSlide(row, hasStart);
        if (hasStart)
            startVerse = row.StartVerseNumber;
    } catch (const COLEDBException& e) {
        ReportBibleDatabaseError(e);
        return -1;
    }

    int index = 0;
    if (atEnd) {
        cue.slides.push_back(slide);
        index = static_cast<int>(cue.slides.size()) - 1;
        // The extended verse, so that the reference takes in the whole merged row.
        cue.LastVerse = verse;
    } else {
        // Steps over title and blank slides at the front, so that the verse lands just before the
        // first verse. A blank slide with sub 1 is not skipped.
        while (index < static_cast<int>(cue.slides.size())) {
            const CBibleVerseSlide& s = cue.slides[static_cast<size_t>(index)];
            const bool leading = s.type == BibleSlideTitle || (s.type == BibleSlideBlank && s.sub != 1);
            if (!leading)
                break;
            ++index;
            if (s.type == BibleSlideBlank && s.sub == 1)
                break;
        }
        cue.slides.insert(cue.slides.begin() + index, slide);
        cue.FirstVerse = startVerse;
    }
    cue.PageRange = cue.GetPageRange();
    cue.title = cue.FormatReference(23);
    return index;
}

// Replaces the passage by the single verse that follows its end. From 3:36 in a chapter of 36
// verses it goes to 4:1, from the end of a book to 1:1 of the next one, and from the last book to
// the first.
void RefreshBibleSource(CBiblePassage& cue)
{
    if (!GetBibleVersions()->HasAvailable())
        return;
    CBibleBookList books;
    // A copy, because LoadBooks may rewrite the name it is given.
    wxString version = cue.Version;
    books.LoadBooks(version);
    int book = cue.BookNumber;
    int chapter = cue.LastChapter;
    int verse = 1;
    if (cue.LastVerse < books.GetLastVerse(book, cue.LastChapter)) {
        verse = cue.LastVerse + 1;
    } else if (cue.LastChapter < books.GetLastChapter(book)) {
        chapter = cue.LastChapter + 1;
    } else {
        book = books.NextBookNumber(cue.Book);
        chapter = 1;
    }
    LoadBiblePassage(cue, cue.Version, book, chapter, chapter, verse, verse, 1, false);
}

// ---------------------------------------------------------------------------
// Text search

void CExcerpt::FormatLabel()
{
    const wxString shortName = bookName.Left(4);
    // span counts the verses a merged row holds before its own number. Verse 18 with span 2 gives
    // "John  3:16-18:", with the chapter padded to two places and the book name cut to four
    // characters.
    if (span <= 0)
        label.Printf(wxT("%s %2u:%u:"), shortName, static_cast<unsigned>(chapter), static_cast<unsigned>(verse));
    else
        label.Printf(wxT("%s %2u:%u-%u:"), shortName, static_cast<unsigned>(chapter),
                     static_cast<unsigned>(verse - span), static_cast<unsigned>(verse));
}

// Same rules as the search: case is ignored, '%' stands for any stretch and '_' for one character.
// A pattern without literal text matches everything.
bool BibleTextContains(const wxString& pattern, const wxString& text)
{
    return MatchesPattern(MakePattern(FoldText(pattern)), FoldText(text));
}

// Finds the stretch from the start of the first segment to the end of the last, in characters.
// "in%god" in "in the beginning god" gives start 0 and length 20. Both outputs are set only when
// true is returned.
bool FindBibleMatch(const wxString& pattern, const wxString& text, size_t& start, size_t& length)
{
    const FoldedPattern folded = MakePattern(FoldText(pattern));
    if (folded.segments.empty())
        return false;
    // One folded character stands for each character of the text.
    const std::u32string haystack = FoldText(text);
    // Folded positions can be used in the original only while both have the same length. Where the
    // counts differ there is no reliable place to report.
    if (haystack.size() != text.length())
        return false;
    size_t at = 0, first = std::u32string::npos;
    for (const std::u32string& segment : folded.segments) {
        const size_t found = FindSegment(haystack, at, segment);
        if (found == std::u32string::npos)
            return false;
        if (first == std::u32string::npos)
            first = found;
        at = found + segment.size();
    }
    start = first;
    length = at - first;
    return true;
}

namespace {
// A search over this many books or more can find thousands of verses.
constexpr std::ptrdiff_t kManyBooks = 10;
// What the excerpts of a common word over the whole Bible take.
constexpr size_t kManyBooksResultBytes = 16 * 1024 * 1024;
} // namespace

unsigned SearchBible(CBibleBookList& books, const wxString& searchText, int scope, int rangeFirst, int rangeLast,
                     std::vector<CExcerpt>& excerpts, wxString& message)
{
    // An empty search returns at once and leaves the excerpts and message of the previous one in
    // place.
    if (searchText.empty())
        return 0;
    CDbSession* db = books.GetDatabase();
    const std::vector<int>& numbers = books.GetNumbers();
    unsigned count = 0;
    if (db && !numbers.empty()) {
        int first = rangeFirst, last = rangeLast;
        // Book numbers up to 299 count as Old Testament and from 300 on as New Testament. For any
        // other scope the caller's own range applies.
        if (scope == SearchEntireBible) {
            first = numbers.front();
            last = numbers.back();
        } else if (scope == SearchOldTestament) {
            first = numbers.front();
            last = 299;
        } else if (scope == SearchNewTestament) {
            first = 300;
            last = numbers.back();
        }
        wxString pattern = searchText;
        // Doubled double quotes are read as one. This comes before the trigram query and the
        // matcher are made, so both work from the same pattern.
        pattern.Replace(wxT("\"\""), wxT("\""));

        db->MapForSearches();
        CBibleSearchStatements& statements = *books.GetSearchStatements();
        const bool hasStart = statements.HasStart();
        const wxString trigrams = TrigramQuery(pattern);
        // The index only narrows the rows. Each candidate still goes through the matcher, so a
        // search without an index, or with words too short for it, finds the same verses by
        // reading the whole range.
        const bool indexed = !trigrams.empty() && statements.HasIndex();

        // A book number's place in the version's list; the first place when a number repeats.
        const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
        const int lowest = *low;
        // A direct table from number to list place, with -1 for gaps. It is sized by the smallest
        // and largest number, as the list need not be in numeric order.
        std::vector<int> position(static_cast<size_t>(*high - lowest) + 1, -1);
        // Runs backwards so that the lowest place is written last and stays. For numbers 1, 2, 2
        // the entry of book 2 is first 2 and then 1.
        for (size_t i = numbers.size(); i-- > 0;)
            position[static_cast<size_t>(numbers[i] - lowest)] = static_cast<int>(i);

        // The hits are collected with their raw text first and become excerpts once, in
        // the version's book order, so no excerpt is built and then moved into place.
        struct Hit {
            int book, chapter, verse, span;
            const char* text;
            size_t bytes;
            bool plain;
        };
        // A search over many books can find thousands of verses: their texts and excerpts
        // take heap pages made in a few large steps instead of a page fault for every few
        // verses. Pages nobody touches cost nothing.
        const auto searched = std::count_if(numbers.begin(), numbers.end(),
                                            [&](int number) { return number >= first && number <= last; });
        if (searched >= kManyBooks)
            PrepareHeapForLargeRead(kManyBooksResultBytes);
        std::vector<Hit> hits;
        // Owns the bytes that Hit::text points to, so it has to live until the excerpts are
        // filled.
        CHitTexts texts;
        std::vector<size_t> perBook(numbers.size(), 0);
        try {
            // Declared inside the try block, so the statement is reset as soon as reading ends,
            // also after an exception.
            CSearchRows rows = statements.Rows(indexed);
            rows.Bind(1, first);
            rows.Bind(2, last);
            // The whole-table statement has no third parameter, and binding one would raise an
            // error.
            if (indexed)
                rows.Bind(3, trigrams);
            CVerseMatcher matcher(pattern);
            while (rows.Step()) {
                const int number = rows.Int(0);
                // Keeps the index into position within its bounds when the verse table has a book
                // that the list lacks.
                if (number < lowest || number > *high)
                    continue;
                const int book = position[static_cast<size_t>(number - lowest)];
                if (book < 0)
                    continue;
                size_t bytes = 0;
                const char* text = rows.Text(4, bytes);
                if (!text)
                    continue;
                bool plain = false;
                if (!matcher.Matches(text, bytes, plain))
                    continue;
                const int verse = rows.Int(2);
                // The text is copied because the engine's pointer ends with the next step. The
                // span of a merged row is its verse less its start: 18 - 16 = 2.
                hits.push_back({book, rows.Int(1), verse, hasStart ? verse - rows.Int(3) : 0, texts.Add(text, bytes), bytes,
                                plain});
                ++perBook[static_cast<size_t>(book)];
            }
        } catch (const COLEDBException& e) {
            // Hits found before the error are kept and still become excerpts below.
            ReportBibleDatabaseError(e);
        }

        // Stable bucket order: book by book, each book's hits as the rows came.
        std::vector<size_t> start(numbers.size() + 1, 0);
        // Running totals give each book its first place in the result. Counts of 2, 0 and 3 give
        // starts of 0, 2, 2 and 5, so the third book fills places 2 to 4 and the last entry is the
        // total.
        for (size_t i = 0; i < numbers.size(); ++i)
            start[i + 1] = start[i] + ((numbers[i] < first || numbers[i] > last) ? 0 : perBook[i]);
        std::vector<size_t> order(start.back());
        // The next free place of each book. It moves on as hits are filed, which keeps a book's
        // hits in the order they were read.
        std::vector<size_t> next(start.begin(), start.end() - 1);
        for (size_t h = 0; h < hits.size(); ++h) {
            const auto book = static_cast<size_t>(hits[h].book);
            // The same range test as in the totals above. If the two differed, a hit could land in
            // another book's places.
            if (numbers[book] >= first && numbers[book] <= last)
                order[next[book]++] = h;
        }

        constexpr size_t kMaxVerseChars = 8191; // the verse record's text buffer
        const wxArrayString& names = books.GetNames();
        std::wstring wide;
        const auto widened = std::make_unique_for_overwrite<wchar_t[]>(kMaxVerseChars);
        // The previous search's excerpts are filled in place, reusing their string
        // buffers; excerpts move without copying when the list grows.
        if (excerpts.size() > order.size())
            excerpts.erase(excerpts.begin() + static_cast<std::ptrdiff_t>(order.size()), excerpts.end());
        // Room for all hits is taken at once, so adding the new ones does not move those already
        // filled.
        excerpts.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            const Hit& hit = hits[order[i]];
            const bool reused = i < excerpts.size();
            CExcerpt& e = reused ? excerpts[i] : excerpts.emplace_back();
            // The label is not set in this loop, so a reused excerpt would otherwise keep the one
            // of an earlier hit.
            if (reused)
                e.label.clear();
            e.bookNumber = numbers[static_cast<size_t>(hit.book)];
            e.bookName = names[static_cast<size_t>(hit.book)];
            e.chapter = hit.chapter;
            e.verse = hit.verse;
            e.span = hit.span;
            const char* text = hit.text;
            // Three ways from bytes to characters, fastest first: plain ASCII widens byte by byte,
            // well-formed UTF-8 goes through the decoder, and the rest is left to wxString. Each
            // one cuts the text at kMaxVerseChars.
            if (hit.plain) {
                const size_t length = std::min(hit.bytes, kMaxVerseChars);
                wchar_t* w = widened.get();
                for (size_t k = 0; k < length; ++k)
                    w[k] = static_cast<wchar_t>(text[k]);
                e.text.assign(w, length);
            } else if (DecodePlainUtf8(text, hit.bytes, wide)) {
                e.text.assign(wide.data(), std::min(wide.size(), kMaxVerseChars));
            } else {
                e.text = wxString::FromUTF8(text, hit.bytes);
                if (e.text.length() > kMaxVerseChars)
                    e.text.Truncate(kMaxVerseChars);
            }
        }
        count = static_cast<unsigned>(excerpts.size());
    } else {
        // With no open version or no books, the old excerpts are removed so that the list agrees
        // with the message of no matches.
        excerpts.clear();
    }
    if (count == 0)
        message = BibleString(BibleStringId::FoundNoMatches);
    else if (count == 1)
        message = BibleString(BibleStringId::FoundOneMatch);
    else
        message = wxString::Format(BibleString(BibleStringId::FoundMatches), count);
    return count;
}
