// A song's packed folded stanzas kept as codes of the lyric vocabulary: each word as its
// WordID in SongLyricWords, the white space after it as two bits of the same number, stanza
// ends as a code of their own. About a third of the text's size, and a lyric search for a
// text of whole words matches the codes themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

// The first byte of a packed blob. Plain blobs hold each folded stanza as a 4-byte
// little-endian length and its bytes; coded ones hold codes. Blobs of older files lack
// kStanzasQuotesFolded (their stanzas still hold typographic quote marks) and are never
// coded.
inline constexpr unsigned char kStanzasCanonical = 0x1;
inline constexpr unsigned char kStanzasQuotesFolded = 0x2;
inline constexpr unsigned char kStanzasCoded = 0x4;

// The words of the vocabulary by WordID, as far as they were read.
class CLyricVocabulary {
public:
    // The highest WordID read; words above it are read by Extend.
    uint32_t Last() const { return uint32_t(m_spans.empty() ? 0 : m_spans.size() - 1); }
    bool Has(uint32_t id) const { return id < m_spans.size() && m_spans[id].size != kMissing; }
    // At least kPadding readable bytes follow each word, so a short word is copied whole
    // in one fixed-size move.
    std::string_view Word(uint32_t id) const { return {m_text.data() + m_spans[id].offset, m_spans[id].size}; }
    static constexpr size_t kPadding = 16;
    // Adds a word; ids come in rising order.
    void Add(uint32_t id, std::string_view word);
    // Reads the words above Last() from the connection's SongLyricWords; false on a failure.
    bool Extend(sqlite3* db);

private:
    static constexpr uint32_t kMissing = UINT32_MAX;
    struct Span {
        uint32_t offset = 0, size = kMissing;
    };
    std::string m_text;
    std::vector<Span> m_spans;
};

// Codes a plain packed blob, looking each word up by lookup(word) (0: not in the
// vocabulary). False, with codes unspecified, when the blob cannot be coded: a word the
// vocabulary lacks, or a blob that is not plain, quote-folded and whole.
template <typename Lookup> bool EncodeStanzas(std::string_view packed, Lookup&& lookup, std::string& codes);

// The plain packed blob of coded stanzas. False when a word is missing from the vocabulary
// (missing then holds its WordID, 0 when the codes are damaged).
bool DecodeStanzas(std::string_view codes, const CLyricVocabulary& vocabulary, std::string& packed,
                   uint32_t& missing);

// A LIKE pattern '%text%' whose text is whole words and parts of words between single
// spaces, matched on the codes: the first piece ends a word, the middle ones are words, the
// last begins one (a text of one piece lies within one word). A space before the text
// asks for white space ending in one before its first piece, which is then the start of a
// word; a space after it, for white space beginning with one after the last. Other
// patterns are not taken (Accepts).
class CCodedPhrase {
public:
    // False when the pattern is not of that form; the codes are then decoded and matched
    // as plain stanzas.
    bool Accepts(std::string_view pattern);
    // 1 when a stanza holds the text, 0 when none does, -1 when WordID beyond lies beyond
    // the words looked at (Update first).
    int Match(const unsigned char* codes, size_t size, uint32_t& beyond) const;
    // Looks at the words of the vocabulary up to WordID upTo not looked at yet; a WordID it
    // lacks matches no piece. Forget: look at every word again, of another vocabulary.
    void Update(const CLyricVocabulary& vocabulary, uint32_t upTo);
    void Forget() { m_masks.assign(1, 0); }

private:
    // Where a piece lies in its word: anywhere, at its end, the whole word, at its start;
    // kAny: any word (the one before a text that begins with a space).
    enum Kind : uint8_t { kWithin, kEnding, kWhole, kBeginning, kAny };
    struct Piece {
        Kind kind = kWithin;
        std::string like;   // the piece as a pattern against one word
        std::string needle; // folded, for a byte comparison
        bool canonical = false;
    };
    bool Holds(const Piece& piece, std::string_view word, bool wordCanonical) const;
    std::vector<Piece> m_pieces;
    std::vector<uint64_t> m_masks; // by WordID: bit i when the word holds piece i as it should
    uint64_t m_goal = 0;
    bool m_spaceBefore = false, m_spaceAfter = false, m_byCharacter = false;
};

// Codes a connection's packed stanzas as FoldedStanzas makes them, looking the words up in
// its SongLyricWords, which must already hold them. The WordIDs found are kept for the rest
// of the statement that writes (or the one statement that reads) while they were found:
// within it the vocabulary only grows, while after it a rollback may take words back.
class CStanzaCoder {
public:
    // False when the stanzas cannot be coded (no vocabulary, a word missing from it): they
    // stay plain, which the search reads as well.
    bool Code(sqlite3* db, std::string_view packed, std::string& codes);

private:
    struct Scope {
        const void* statement = nullptr;
        int run = -1, steps = -1;
        bool operator==(const Scope&) const = default;
    };
    Scope m_scope;
    std::unordered_map<std::string, uint32_t> m_ids;
    bool m_noVocabulary = false;
};

// The vocabulary of a connection, read when a search first meets coded stanzas and kept
// while the vocabulary's table stays (words only join it). Read within a write, it may
// hold words a rollback takes back, so it is then read afresh for that search alone.
class CConnectionVocabulary {
public:
    std::shared_ptr<CLyricVocabulary> ForSearch(sqlite3* db);
    // True while a statement of the connection writes, or a transaction is open: what is
    // read then may yet be rolled back.
    static bool MayRollBack(sqlite3* db);

private:
    std::shared_ptr<CLyricVocabulary> m_kept;
    int m_schemaVersion = -1;
};

// --- the codes ---------------------------------------------------------------------------

namespace stanzacodes {

// Code values below 4: 0 ends a stanza, 1 a run of other white space (its length and bytes
// follow). A word is 4 * WordID + what follows it: 0 one space, 1 a line feed, 2 CR LF, 3
// nothing (the stanza ends, or a run of other white space follows).
inline constexpr uint64_t kStanzaEnd = 0, kSpaceRun = 1;
inline constexpr uint64_t kThenSpace = 0, kThenLine = 1, kThenCrLf = 2, kThenNothing = 3;
// WordIDs above this are left plain (no vocabulary grows so large).
inline constexpr uint32_t kMaxWordId = 1u << 24;

inline void PutVarint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out += char(0x80 | (v & 0x7F));
        v >>= 7;
    }
    out += char(v);
}

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace stanzacodes

template <typename Lookup> bool EncodeStanzas(std::string_view packed, Lookup&& lookup, std::string& codes)
{
    using namespace stanzacodes;
    codes.clear();
    if (packed.empty()) return false;
    const auto flags = static_cast<unsigned char>(packed[0]);
    if ((flags & kStanzasCoded) || !(flags & kStanzasQuotesFolded)) return false;
    codes += char(flags | kStanzasCoded);
    size_t pos = 1;
    while (pos < packed.size()) {
        if (packed.size() - pos < 4) return false;
        const auto* l = reinterpret_cast<const unsigned char*>(packed.data() + pos);
        const uint32_t n = uint32_t(l[0]) | uint32_t(l[1]) << 8 | uint32_t(l[2]) << 16 | uint32_t(l[3]) << 24;
        pos += 4;
        if (packed.size() - pos < n) return false;
        const std::string_view stanza = packed.substr(pos, n);
        pos += n;
        size_t i = 0;
        auto spaceRun = [&](size_t start, size_t end) {
            PutVarint(codes, kSpaceRun);
            PutVarint(codes, end - start);
            codes.append(stanza.substr(start, end - start));
        };
        while (i < stanza.size() && IsSpace(stanza[i])) ++i;
        if (i > 0) spaceRun(0, i);
        while (i < stanza.size()) {
            const size_t start = i;
            while (i < stanza.size() && !IsSpace(stanza[i])) ++i;
            const uint32_t id = lookup(stanza.substr(start, i - start));
            if (id == 0 || id > kMaxWordId) return false;
            const size_t spaceStart = i;
            while (i < stanza.size() && IsSpace(stanza[i])) ++i;
            const std::string_view after = stanza.substr(spaceStart, i - spaceStart);
            const uint64_t then = after == " " ? kThenSpace : after == "\n" ? kThenLine : after == "\r\n" ? kThenCrLf
                                                                                                           : kThenNothing;
            PutVarint(codes, 4 * uint64_t(id) + then);
            if (then == kThenNothing && !after.empty()) spaceRun(spaceStart, i);
        }
        PutVarint(codes, kStanzaEnd);
    }
    return true;
}
