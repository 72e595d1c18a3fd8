#include "library/StanzaCodes.h"

#include "library/TextCompare.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace stanzacodes;

namespace {

constexpr size_t kMaxKeptWords = 4096;

// Reads a code at p; false past end or on a code longer than 64 bits.
inline bool GetVarint(const unsigned char*& p, const unsigned char* end, uint64_t& v)
{
    if (p < end && *p < 0x80) {
        v = *p++;
        return true;
    }
    v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const unsigned char b = *p++;
        v |= uint64_t(b & 0x7F) << shift;
        if (b < 0x80) return true;
    }
    return false;
}

// A statement of the connection, finalized when it goes.
class CInnerStatement {
public:
    CInnerStatement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    ~CInnerStatement() { sqlite3_finalize(m_stmt); }
    CInnerStatement(const CInnerStatement&) = delete;
    CInnerStatement& operator=(const CInnerStatement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

int SchemaVersion(sqlite3* db)
{
    CInnerStatement q(db, "PRAGMA schema_version");
    return q.get() && sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int(q.get(), 0) : -1;
}

} // namespace

void CLyricVocabulary::Add(uint32_t id, std::string_view word)
{
    if (id < m_spans.size() || id > kMaxWordId) return;
    m_spans.resize(size_t(id) + 1);
    const size_t at = m_text.size() >= kPadding ? m_text.size() - kPadding : 0;
    m_text.resize(at);
    m_spans[id] = Span{uint32_t(at), uint32_t(word.size())};
    m_text.append(word);
    m_text.append(kPadding, '\0');
}

bool CLyricVocabulary::Extend(sqlite3* db)
{
    CInnerStatement q(db, "SELECT WordID,Word FROM SongLyricWords WHERE WordID>?1 AND WordID<=?2 ORDER BY WordID");
    if (!q.get()) return false;
    sqlite3_bind_int64(q.get(), 1, Last());
    sqlite3_bind_int64(q.get(), 2, kMaxWordId);
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        const auto* word = static_cast<const char*>(sqlite3_column_blob(q.get(), 1));
        Add(uint32_t(sqlite3_column_int64(q.get(), 0)),
            std::string_view(word ? word : "", size_t(sqlite3_column_bytes(q.get(), 1))));
    }
    return rc == SQLITE_DONE;
}

bool DecodeStanzas(std::string_view codes, const CLyricVocabulary& vocabulary, std::string& packed, uint32_t& missing)
{
    missing = 0;
    packed.clear();
    if (codes.empty() || !(static_cast<unsigned char>(codes[0]) & kStanzasCoded)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(codes.data()) + 1;
    const auto* end = reinterpret_cast<const unsigned char*>(codes.data()) + codes.size();
    // Written through a pointer into room made ahead, the size set at the end: a song is
    // some hundred words, each appended on its own cost more than finding them.
    constexpr size_t kAhead = CLyricVocabulary::kPadding + 2;
    packed.resize(std::max(packed.capacity(), codes.size() * 4 + 64));
    size_t used = 0;
    auto room = [&](size_t n) {
        if (packed.size() < used + n) packed.resize(std::max(packed.size() * 2, used + n));
        return packed.data() + used;
    };
    *room(1) = char(static_cast<unsigned char>(codes[0]) & ~kStanzasCoded);
    used = 1;
    size_t stanzaStart = used;
    used += 4;
    bool ended = false;
    auto endStanza = [&] {
        const auto n = uint32_t(used - stanzaStart - 4);
        for (int k = 0; k < 4; ++k) packed[stanzaStart + k] = char((n >> (8 * k)) & 0xFF);
    };
    while (p < end) {
        uint64_t v = 0;
        if (!GetVarint(p, end, v)) return false;
        ended = v == kStanzaEnd;
        if (v == kStanzaEnd) {
            endStanza();
            if (p == end) break;
            room(4);
            stanzaStart = used;
            used += 4;
        } else if (v == kSpaceRun) {
            uint64_t n = 0;
            if (!GetVarint(p, end, n) || n > uint64_t(end - p)) return false;
            std::memcpy(room(n), p, n);
            used += n;
            p += n;
        } else if (v < 4) {
            return false;
        } else {
            const uint64_t id = v >> 2;
            if (id > kMaxWordId || !vocabulary.Has(uint32_t(id))) {
                missing = id > kMaxWordId ? 0 : uint32_t(id);
                return false;
            }
            const std::string_view word = vocabulary.Word(uint32_t(id));
            char* out = room(word.size() + kAhead);
            if (word.size() <= CLyricVocabulary::kPadding)
                std::memcpy(out, word.data(), CLyricVocabulary::kPadding);
            else
                std::memcpy(out, word.data(), word.size());
            out += word.size();
            static constexpr char kThen[4][2] = {{' ', 0}, {'\n', 0}, {'\r', '\n'}, {0, 0}};
            static constexpr size_t kThenSize[4] = {1, 1, 2, 0};
            std::memcpy(out, kThen[v & 3], 2);
            used += word.size() + kThenSize[v & 3];
        }
    }
    // A song without stanzas has no codes at all; any other ends with a stanza's end.
    if (!ended && used != 5) return false;
    packed.resize(ended ? used : 1);
    return true;
}

bool CCodedPhrase::Accepts(std::string_view pattern)
{
    m_pieces.clear();
    m_masks.clear();
    if (pattern.size() < 3 || pattern.front() != '%' || pattern.back() != '%') return false;
    std::string_view text = pattern.substr(1, pattern.size() - 2);
    if (text.find_first_of("%_\t\n\v\f\r") != std::string_view::npos || text.find("  ") != std::string_view::npos)
        return false;
    // LIKE reads an ASCII pattern without quote marks byte by byte, any other character by
    // character: a malformed word can answer the two apart, so each piece is read the way
    // the whole pattern is.
    m_byCharacter = pattern.find_first_of("'\"") != std::string_view::npos ||
                    std::any_of(pattern.begin(), pattern.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    m_spaceBefore = text.front() == ' ';
    m_spaceAfter = text.back() == ' ';
    text.remove_prefix(m_spaceBefore ? 1 : 0);
    if (!text.empty()) text.remove_suffix(m_spaceAfter ? 1 : 0);
    if (text.empty()) return false;
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t space = text.find(' ', start);
        parts.push_back(text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (parts.size() + (m_spaceBefore ? 1 : 0) > 64) return false;
    if (m_spaceBefore) m_pieces.push_back(Piece{kAny, {}, {}, true});
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool openStart = i == 0 && !m_spaceBefore, openEnd = i + 1 == parts.size() && !m_spaceAfter;
        Piece& piece = m_pieces.emplace_back();
        piece.kind = openStart && openEnd ? kWithin : openStart ? kEnding : openEnd ? kBeginning : kWhole;
        const std::string part(parts[i]);
        piece.like = (openStart ? "%" : "") + part + (openEnd ? "%" : "");
        piece.needle = FoldSearchText(part);
        piece.canonical = IsCanonicalUtf8(part);
    }
    m_goal = uint64_t(1) << (m_pieces.size() - 1);
    m_masks.assign(1, 0); // WordID 0 is no word
    return true;
}

bool CCodedPhrase::Holds(const Piece& piece, std::string_view word, bool wordCanonical) const
{
    if (piece.kind == kAny) return true;
    // Byte comparison of the folded forms agrees with LIKE where both are in shortest form.
    // An escape character reads the piece character by character; no piece holds '_'.
    if (!piece.canonical || !wordCanonical) return LikeMatch(piece.like, word, m_byCharacter ? U'_' : 0);
    const std::string_view n = piece.needle;
    switch (piece.kind) {
    case kWithin: return word.find(n) != std::string_view::npos;
    case kEnding: return word.size() >= n.size() && word.substr(word.size() - n.size()) == n;
    case kWhole: return word == n;
    case kBeginning: return word.substr(0, n.size()) == n;
    case kAny: break;
    }
    return true;
}

void CCodedPhrase::Update(const CLyricVocabulary& vocabulary, uint32_t upTo)
{
    const size_t from = m_masks.size();
    if (upTo < from) return;
    m_masks.resize(size_t(upTo) + 1, 0);
    for (size_t id = from; id <= upTo; ++id) {
        if (!vocabulary.Has(uint32_t(id))) continue;
        const std::string_view word = vocabulary.Word(uint32_t(id));
        const bool canonical = IsCanonicalUtf8(word);
        uint64_t mask = 0;
        for (size_t i = 0; i < m_pieces.size(); ++i)
            if (Holds(m_pieces[i], word, canonical)) mask |= uint64_t(1) << i;
        m_masks[id] = mask;
    }
}

int CCodedPhrase::Match(const unsigned char* codes, size_t size, uint32_t& beyond) const
{
    // Shift-and over the words of each stanza: bit i of state when the word just read
    // ends a run of the first i + 1 pieces, each word but the last followed by one space.
    const unsigned char* p = codes + 1;
    const unsigned char* const end = codes + size;
    const uint64_t* const masks = m_masks.data();
    const size_t known = m_masks.size();
    uint64_t state = 0;
    while (p < end) {
        // Codes of one or two bytes without a branch on which: they come mixed.
        const unsigned b0 = p[0];
        const unsigned b1 = p + 1 < end ? p[1] : 0;
        const unsigned two = b0 >> 7;
        uint64_t v;
        if (two & (b1 >> 7)) {
            if (!GetVarint(p, end, v)) return 0;
        } else {
            v = (b0 & 0x7F) | ((b1 << 7) & (0u - two) & 0x3F80);
            p += 1 + two;
        }
        if (v < 4) {
            state = 0;
            if (v == kSpaceRun) {
                uint64_t n = 0;
                if (!GetVarint(p, end, n) || n == 0 || n > uint64_t(end - p)) return 0;
                // White space ending in a space may come before a text that begins with one.
                if (m_spaceBefore && p[n - 1] == ' ') state = 1;
                p += n;
            } else if (v != kStanzaEnd) {
                return 0;
            }
            continue;
        }
        const uint64_t id = v >> 2;
        if (id >= known) {
            if (id > kMaxWordId) return 0;
            beyond = uint32_t(id);
            return -1;
        }
        const uint64_t s = ((state << 1) | 1) & masks[id];
        const uint64_t then = v & 3;
        if (s & m_goal) {
            if (!m_spaceAfter || then == kThenSpace) return 1;
            // A text that ends with a space: the white space after the word begins with one.
            uint64_t next = 0, n = 0;
            const unsigned char* q = p;
            if (then == kThenNothing && GetVarint(q, end, next) && next == kSpaceRun && GetVarint(q, end, n) &&
                n > 0 && n <= uint64_t(end - q) && *q == ' ')
                return 1;
        }
        state = then == kThenSpace ? s : 0;
    }
    return 0;
}

bool CStanzaCoder::Code(sqlite3* db, std::string_view packed, std::string& codes)
{
    // The statement running now: the one that writes, else the one that reads, when it is
    // alone. Its address, run and steps so far tell it from a later one at the same address.
    Scope scope;
    int writers = 0, busy = 0;
    sqlite3_stmt* reader = nullptr;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (!sqlite3_stmt_busy(s)) continue;
        ++busy;
        if (sqlite3_stmt_readonly(s)) {
            reader = s;
        } else if (++writers == 1) {
            scope.statement = s;
        }
    }
    if (writers == 0 && busy == 1) scope.statement = reader;
    if (writers > 1) scope.statement = nullptr;
    if (scope.statement) {
        auto* s = const_cast<sqlite3_stmt*>(static_cast<const sqlite3_stmt*>(scope.statement));
        scope.run = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
        scope.steps = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 0);
    }
    const bool same = scope.statement && scope.statement == m_scope.statement && scope.run == m_scope.run &&
                      scope.steps >= m_scope.steps;
    if (!same) {
        m_ids.clear();
        m_noVocabulary = false;
    }
    m_scope = scope.statement ? scope : Scope{};
    std::unique_ptr<CInnerStatement> lookUp;
    std::string key;
    auto lookup = [&](std::string_view word) -> uint32_t {
        key.assign(word);
        if (const auto it = m_ids.find(key); it != m_ids.end()) return it->second;
        if (m_noVocabulary) return 0;
        if (!lookUp) {
            lookUp = std::make_unique<CInnerStatement>(db, "SELECT WordID FROM SongLyricWords WHERE Word=?1");
            if (!lookUp->get()) {
                m_noVocabulary = true;
                return 0;
            }
        }
        sqlite3_stmt* q = lookUp->get();
        sqlite3_reset(q);
        sqlite3_bind_text(q, 1, word.data(), int(word.size()), SQLITE_STATIC);
        const int64_t id = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : 0;
        sqlite3_reset(q);
        // A word found is kept; one missing is not, as it may yet join within the statement.
        // The words kept stay in memory until another statement codes a song: a few
        // thousand at most.
        const uint32_t found = id > 0 && id <= int64_t(kMaxWordId) ? uint32_t(id) : 0;
        if (m_ids.size() >= kMaxKeptWords) m_ids = {};
        if (found) m_ids.emplace(key, found);
        return found;
    };
    const bool coded = EncodeStanzas(packed, lookup, codes);
    lookUp.reset();
    // Outside a known statement nothing found is kept.
    if (!m_scope.statement) {
        m_ids.clear();
        m_noVocabulary = false;
    }
    return coded;
}

bool CConnectionVocabulary::MayRollBack(sqlite3* db)
{
    if (!sqlite3_get_autocommit(db)) return true;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s)) return true;
    return false;
}

std::shared_ptr<CLyricVocabulary> CConnectionVocabulary::ForSearch(sqlite3* db)
{
    // A vocabulary built again (its table dropped and made anew) numbers its words anew.
    const int version = SchemaVersion(db);
    if (MayRollBack(db)) {
        auto own = std::make_shared<CLyricVocabulary>();
        own->Extend(db);
        return own;
    }
    if (!m_kept || version != m_schemaVersion) {
        m_kept = std::make_shared<CLyricVocabulary>();
        m_schemaVersion = version;
    }
    m_kept->Extend(db);
    return m_kept;
}
