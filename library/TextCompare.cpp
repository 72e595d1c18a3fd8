#include "library/TextCompare.h"

#include "base/TextFolding.h"
#include "library/LyricSearchState.h"
#include "library/StanzaCodes.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// Decodes one UTF-8 sequence at i; a stray byte counts as one character of its own value.
char32_t NextChar(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > s.size()) {
        ++i;
        return b0;
    }
    char32_t c = b0 & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    return c;
}

size_t SequenceLength(std::string_view s, size_t i)
{
    size_t j = i;
    NextChar(s, j);
    return j - i;
}

inline unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool IsAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Wildcard match with one backtracking point: correct for '%' and '_' patterns.
template <typename Pattern, typename Text>
bool MatchWildcards(const Pattern& pat, const Text& txt)
{
    size_t p = 0, t = 0, starP = SIZE_MAX, starT = 0;
    while (t < txt.size()) {
        if (p < pat.size() && !pat.IsAny(p) && (pat.IsOne(p) || pat.Equal(p, txt, t))) {
            ++p;
            t = txt.Next(t);
        } else if (p < pat.size() && pat.IsAny(p)) {
            starP = p++;
            starT = t;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            starT = txt.Next(starT);
            t = starT;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat.IsAny(p)) ++p;
    return p == pat.size();
}

// ASCII pattern against UTF-8 text, byte by byte: no ASCII letter folds to or from a
// non-ASCII one, and '_' takes a whole character.
struct AsciiPattern {
    std::string_view s;
    size_t size() const { return s.size(); }
    bool IsAny(size_t p) const { return s[p] == '%'; }
    bool IsOne(size_t p) const { return s[p] == '_'; }
    template <typename T> bool Equal(size_t p, const T& txt, size_t t) const
    {
        return FoldAscii(static_cast<unsigned char>(s[p])) ==
               FoldAscii(static_cast<unsigned char>(txt.s[t]));
    }
};
struct ByteText {
    std::string_view s;
    size_t size() const { return s.size(); }
    size_t Next(size_t t) const { return t + SequenceLength(s, t); }
};

struct WidePattern {
    std::vector<char32_t> c;
    std::vector<unsigned char> kind; // 0 literal, 1 '%', 2 '_'
    size_t size() const { return c.size(); }
    bool IsAny(size_t p) const { return kind[p] == 1; }
    bool IsOne(size_t p) const { return kind[p] == 2; }
    template <typename T> bool Equal(size_t p, const T& txt, size_t t) const { return c[p] == txt.c[t]; }
};
struct WideText {
    std::vector<char32_t> c;
    size_t size() const { return c.size(); }
    size_t Next(size_t t) const { return t + 1; }
};

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* pat = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* txt = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!pat || !txt) return; // NULL
    char32_t escape = 0;
    if (argc == 3) {
        const auto* e = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        std::string_view es = e ? e : "";
        size_t i = 0;
        if (es.empty() || (NextChar(es, i), i != es.size())) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        i = 0;
        escape = NextChar(es, i);
    }
    sqlite3_result_int(ctx, LikeMatch(pat, txt, escape) ? 1 : 0);
}

// The packed stanzas of a song: a flags byte (library/StanzaCodes.h), then each folded
// stanza as a 4-byte little-endian length and its bytes. Lengths rather than a separator,
// since no byte is sure never to occur in a stanza. The library keeps them coded
// (StanzaCodes); a search decodes a song only for a text the codes cannot answer.

void AppendStanza(std::string& packed, std::string_view text)
{
    const std::string folded = FoldSearchText(text);
    const auto n = static_cast<uint32_t>(folded.size());
    const char len[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    packed.append(len, 4);
    packed += folded;
    if (!IsCanonicalUtf8(text)) packed[0] = char(packed[0] & ~kStanzasCanonical);
}

bool HasQuoteMark(std::string_view s)
{
    for (size_t i = 0; i < s.size();)
        if (IsQuoteMark(NextChar(s, i))) return true;
    return false;
}

// Walks the stanzas of a packed blob; a truncated blob ends the walk.
class CStanzaReader {
public:
    CStanzaReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    bool Next(size_t& start, size_t& end)
    {
        if (m_size - m_pos < 4) return false;
        const uint32_t n = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 |
                           uint32_t(m_data[m_pos + 2]) << 16 | uint32_t(m_data[m_pos + 3]) << 24;
        if (m_size - m_pos - 4 < n) return false;
        start = m_pos + 4;
        end = start + n;
        m_pos = end;
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos = 1; // past the flags byte
};

// A LIKE pattern made ready for many packed blobs. A '%word%' pattern is answered by a
// byte search for the folded word; any other by LikeMatch on each stanza.
struct CStanzaPattern {
    std::string pattern;
    std::string needle;
    bool literal = false;
    bool asciiNeedle = false;
    bool quoteNeedle = false;

    // For coded stanzas, made at the first: the vocabulary and, when the codes answer the
    // text, its pieces' words; else a buffer the songs are decoded into.
    std::shared_ptr<CLyricVocabulary> vocabulary;
    CCodedPhrase coded;
    bool phrase = false;
    std::string decoded;

    explicit CStanzaPattern(std::string_view p) : pattern(p)
    {
        const size_t first = p.find_first_not_of('%');
        const size_t last = p.find_last_not_of('%');
        if (first == 0 || first == std::string_view::npos || last == p.size() - 1) return;
        const std::string_view word = p.substr(first, last - first + 1);
        if (word.find_first_of("%_") != std::string_view::npos || !IsCanonicalUtf8(word)) return;
        literal = true;
        asciiNeedle = IsAscii(word);
        quoteNeedle = HasQuoteMark(word);
        needle = FoldSearchText(word);
    }

    // Coded stanzas: matched on the codes when the text allows, else decoded first.
    bool MatchesCoded(const unsigned char* data, size_t size, sqlite3* db, CConnectionVocabulary& words)
    {
        if (!vocabulary) {
            vocabulary = words.ForSearch(db);
            phrase = coded.Accepts(pattern);
            if (phrase) coded.Update(*vocabulary, vocabulary->Last());
        }
        // A WordID beyond the words read: a song saved since; read the words again.
        auto readAgain = [&] {
            const std::shared_ptr<CLyricVocabulary> before = vocabulary;
            vocabulary = CConnectionVocabulary::MayRollBack(db) ? words.ForSearch(db) : vocabulary;
            if (vocabulary == before) vocabulary->Extend(db);
            if (!phrase) return;
            if (vocabulary != before) coded.Forget();
            coded.Update(*vocabulary, vocabulary->Last());
        };
        if (phrase) {
            uint32_t beyond = 0;
            int found = coded.Match(data, size, beyond);
            if (found < 0) {
                readAgain();
                found = coded.Match(data, size, beyond);
            }
            if (found < 0) {
                coded.Update(*vocabulary, beyond); // a word the vocabulary lacks matches nothing
                found = coded.Match(data, size, beyond);
            }
            return found > 0;
        }
        const std::string_view codes(reinterpret_cast<const char*>(data), size);
        uint32_t missing = 0;
        if (!DecodeStanzas(codes, *vocabulary, decoded, missing)) {
            if (missing == 0) return false;
            readAgain();
            if (!DecodeStanzas(codes, *vocabulary, decoded, missing)) return false;
        }
        return Matches(reinterpret_cast<const unsigned char*>(decoded.data()), decoded.size());
    }

    bool Matches(const unsigned char* data, size_t size) const
    {
        if (size == 0) return false;
        CStanzaReader stanzas(data, size);
        size_t start = 0, end = 0;
        // Byte search agrees with LikeMatch for an ASCII word in any text, and for any
        // word in text of shortest-form characters.
        // A needle with a quote mark finds its folded form only in stanzas whose marks
        // were folded too; in an older blob LikeMatch folds them on both sides.
        const bool canonical = data[0] & kStanzasCanonical, quotesFolded = data[0] & kStanzasQuotesFolded;
        if (literal && (quoteNeedle ? canonical && quotesFolded : asciiNeedle || canonical)) {
            size_t pos = 1;
            while (pos < size) {
                const void* hit = memmem(data + pos, size - pos, needle.data(), needle.size());
                if (!hit) return false;
                const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - data);
                while (end <= at)
                    if (!stanzas.Next(start, end)) return false;
                // A hit that runs into a length or the next stanza does not count.
                if (at >= start && at + needle.size() <= end) return true;
                pos = at < start ? start : end;
            }
            return false;
        }
        while (stanzas.Next(start, end))
            if (LikeMatch(pattern, std::string_view(reinterpret_cast<const char*>(data) + start, end - start)))
                return true;
        return false;
    }
};

void FoldedStanzasStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto** packed = static_cast<std::string**>(sqlite3_aggregate_context(ctx, sizeof(std::string*)));
    if (!packed) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Text up to its first NUL, as LIKE reads it; a NULL stanza is no stanza.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    try {
        if (!*packed) *packed = new std::string(1, char(kStanzasCanonical | kStanzasQuotesFolded));
        if (text) AppendStanza(**packed, text);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void FoldedStanzasFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<std::string**>(sqlite3_aggregate_context(ctx, 0));
    std::unique_ptr<std::string> packed(slot ? *slot : nullptr);
    if (!packed) {
        static constexpr unsigned char kEmpty = kStanzasCanonical | kStanzasQuotesFolded;
        sqlite3_result_blob(ctx, &kEmpty, 1, SQLITE_TRANSIENT);
        return;
    }
    try {
        // Coded with the vocabulary where it holds every word, else plain.
        std::string codes;
        auto* coder = static_cast<CStanzaCoder*>(sqlite3_user_data(ctx));
        if (coder->Code(sqlite3_context_db_handle(ctx), *packed, codes)) {
            sqlite3_result_blob64(ctx, codes.data(), codes.size(), SQLITE_TRANSIENT);
            return;
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_blob64(ctx, packed->data(), packed->size(), SQLITE_TRANSIENT);
}

void FoldedStanzasLikeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* pat = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!pat || sqlite3_value_type(argv[1]) == SQLITE_NULL) return; // NULL
    // The pattern is the same for every row of a search: prepared once and kept with it.
    auto* prepared = static_cast<CStanzaPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<CStanzaPattern> fresh;
    if (!prepared) {
        try {
            fresh = std::make_unique<CStanzaPattern>(pat);
        } catch (const std::bad_alloc&) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        prepared = fresh.get();
    }
    const auto* data = static_cast<const unsigned char*>(sqlite3_value_blob(argv[1]));
    const auto size = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
    bool match = false;
    try {
        match = size > 0 && (data[0] & kStanzasCoded)
                    ? prepared->MatchesCoded(data, size, sqlite3_context_db_handle(ctx),
                                             static_cast<CLyricSearchState*>(sqlite3_user_data(ctx))->vocabulary)
                    : prepared->Matches(data, size);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
    // Last: SQLite may free it at once.
    if (fresh) sqlite3_set_auxdata(ctx, 0, fresh.release(), [](void* p) { delete static_cast<CStanzaPattern*>(p); });
}

int CollationFunction(void*, int n1, const void* s1, int n2, const void* s2)
{
    return CompareTextNoCase(std::string_view(static_cast<const char*>(s1), size_t(n1)),
                             std::string_view(static_cast<const char*>(s2), size_t(n2)));
}

} // namespace

char32_t FoldCase(char32_t c)
{
    if (c < 0x80) return FoldAscii(static_cast<unsigned char>(c));
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

int CompareTextNoCase(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = FoldCase(NextChar(a, i));
        const char32_t cb = FoldCase(NextChar(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool LikeMatch(std::string_view pattern, std::string_view text, char32_t escape)
{
    // A plain quote in the pattern also matches a typographic one, which the byte-wise
    // comparison cannot see.
    if (escape == 0 && IsAscii(pattern) && pattern.find_first_of("'\"") == std::string_view::npos)
        return MatchWildcards(AsciiPattern{pattern}, ByteText{text});

    WidePattern pat;
    for (size_t i = 0; i < pattern.size();) {
        char32_t c = NextChar(pattern, i);
        unsigned char kind = 0;
        if (escape != 0 && c == escape && i < pattern.size())
            c = NextChar(pattern, i);
        else if (c == '%')
            kind = 1;
        else if (c == '_')
            kind = 2;
        pat.c.push_back(FoldQuoteMark(FoldCase(c)));
        pat.kind.push_back(kind);
    }
    WideText txt;
    txt.c.reserve(text.size());
    for (size_t i = 0; i < text.size();) txt.c.push_back(FoldQuoteMark(FoldCase(NextChar(text, i))));
    return MatchWildcards(pat, txt);
}

std::string FoldText(std::string_view text)
{
    std::string folded(text);
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = NextChar(text, i);
        char32_t f = FoldCase(c);
        if (f == c) continue;
        // Folding never needs more bytes than the character had; a stray byte stays one byte.
        const size_t len = i - start;
        if (len == 1) {
            folded[start] = char(f);
            continue;
        }
        for (size_t k = len - 1; k > 0; --k) {
            folded[start + k] = char(0x80 | (f & 0x3F));
            f >>= 6;
        }
        static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
        folded[start] = char(kLead[len] | f);
    }
    return folded;
}

std::string FoldSearchText(std::string_view text)
{
    return FoldQuoteMarks(FoldText(text));
}

bool IsCanonicalUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const size_t start = i;
        const char32_t c = NextChar(s, i);
        const size_t len = i - start;
        const size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (len != shortest || (len == 4 && lead >= 0xF8)) return false;
    }
    return true;
}

namespace {

// The lyric words of a text: its runs between ASCII white space, each folded as the packed
// stanzas are. A text without white space, '%' or '_' is LIKE '%text%' of a stanza exactly
// when it is LIKE '%text%' of one of its words, since a match cannot cross white space.
template <typename F> void ForEachLyricWord(std::string_view text, F&& word)
{
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        if (i > start && !word(text.substr(start, i - start), start, i)) return;
    }
}

// LyricWords(text), an aggregate: the distinct folded words of its texts as a JSON array,
// for the vocabulary. Gathered once for many stanzas, the array holds each word once.
void LyricWordsStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    using WordSet = std::unordered_set<std::string>;
    auto** words = static_cast<WordSet**>(sqlite3_aggregate_context(ctx, sizeof(WordSet*)));
    if (!words) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    try {
        if (!*words) *words = new WordSet;
        if (text)
            ForEachLyricWord(text, [&](std::string_view word, size_t, size_t) {
                (*words)->insert(FoldSearchText(word));
                return true;
            });
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void LyricWordsFinal(sqlite3_context* ctx)
{
    using WordSet = std::unordered_set<std::string>;
    auto** slot = static_cast<WordSet**>(sqlite3_aggregate_context(ctx, 0));
    std::unique_ptr<WordSet> words(slot ? *slot : nullptr);
    try {
        std::string json = "[";
        if (words)
            for (const std::string& word : *words) {
                if (json.size() > 1) json += ',';
                json += '"';
                for (const char c : word) {
                    const auto u = static_cast<unsigned char>(c);
                    if (c == '"' || c == '\\') {
                        json += '\\';
                        json += c;
                    } else if (u < 0x20) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                        json += escaped;
                    } else {
                        json += c;
                    }
                }
                json += '"';
            }
        json += ']';
        sqlite3_result_text64(ctx, json.data(), json.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The full-text tokenizer of the lyric word index: the same words, folded.
int WordTokenizerCreate(void*, const char**, int, Fts5Tokenizer** out)
{
    static int instance;
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void WordTokenizerDelete(Fts5Tokenizer*) {}

int WordTokenizerTokenize(Fts5Tokenizer*, void* ctx, int, const char* text, int size,
                          int (*token)(void*, int, const char*, int, int, int))
{
    if (!text || size <= 0) return SQLITE_OK;
    int rc = SQLITE_OK;
    try {
        ForEachLyricWord(std::string_view(text, size_t(size)), [&](std::string_view word, size_t start, size_t end) {
            const std::string folded = FoldSearchText(word);
            rc = token(ctx, 0, folded.data(), int(folded.size()), int(start), int(end));
            return rc == SQLITE_OK;
        });
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return rc;
}

bool RegisterWordTokenizer(sqlite3* db)
{
    fts5_api* api = FullTextApi(db);
    if (!api) return false;
    static fts5_tokenizer tokenizer = {WordTokenizerCreate, WordTokenizerDelete, WordTokenizerTokenize};
    return api->xCreateTokenizer(api, kLyricWordTokenizer, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

} // namespace

fts5_api* FullTextApi(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

bool IsLyricWordText(std::string_view text)
{
    bool whole = false; // white space alone holds no word
    ForEachLyricWord(text, [&](std::string_view word, size_t, size_t) {
        whole = word.size() == text.size();
        return false;
    });
    return whole && text.find_first_of("%_") == std::string_view::npos;
}

namespace {

// SongSearchPaused(): the flag of the connection, read by the search index triggers.
void SongSearchPausedFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int(ctx, *static_cast<const int*>(sqlite3_user_data(ctx)));
}

// LyricSearchState(pointer): sets the CLyricSearchState* the bound pointer points to.
void LyricSearchStateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (auto** state = static_cast<CLyricSearchState**>(sqlite3_value_pointer(argv[0], kLyricSearchStatePointer)))
        *state = static_cast<CLyricSearchState*>(sqlite3_user_data(ctx));
}

// PauseSongSearch(on): sets the flag and gives its previous value.
void PauseSongSearchFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    int& paused = *static_cast<int*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, paused);
    paused = sqlite3_value_int(argv[0]) != 0 ? 1 : 0;
}

} // namespace

bool RegisterTextFunctions(sqlite3* db)
{
    // One flag per connection, freed with the reading function when the connection closes.
    auto* paused = new int(0);
    if (sqlite3_create_function_v2(db, "SongSearchPaused", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, paused,
                                   SongSearchPausedFunction, nullptr, nullptr,
                                   [](void* p) { delete static_cast<int*>(p); }) != SQLITE_OK)
        return false;   // SQLite has called the destructor
    // Only from the program's own statements: a trigger or view of the file cannot set it.
    if (sqlite3_create_function(db, "PauseSongSearch", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, paused,
                                PauseSongSearchFunction, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Innocuous: the triggers of the library file call them.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (!(sqlite3_create_collation(db, kLibraryCollation, SQLITE_UTF8, nullptr, CollationFunction) == SQLITE_OK &&
          sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr) == SQLITE_OK &&
          // Not deterministic: its codes follow the vocabulary.
          sqlite3_create_function_v2(db, "FoldedStanzas", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, new CStanzaCoder,
                                     nullptr, FoldedStanzasStep, FoldedStanzasFinal,
                                     [](void* p) { delete static_cast<CStanzaCoder*>(p); }) == SQLITE_OK))
        return false;
    // The lyric searches' state of the connection, freed with FoldedStanzasLike, which reads
    // its vocabulary on every row; the other users reach it through LyricSearchState.
    auto* state = new CLyricSearchState;
    if (sqlite3_create_function_v2(db, "FoldedStanzasLike", 2, flags, state, FoldedStanzasLikeFunction, nullptr,
                                   nullptr, [](void* p) { delete static_cast<CLyricSearchState*>(p); }) != SQLITE_OK)
        return false; // SQLite has called the destructor
    return sqlite3_create_function(db, kLyricSearchStateFunction, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, state,
                                   LyricSearchStateFunction, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "LyricWords", 1, flags, nullptr, nullptr, LyricWordsStep, LyricWordsFinal) ==
               SQLITE_OK &&
           RegisterWordTokenizer(db);
}
