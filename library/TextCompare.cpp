#include "library/TextCompare.h"

#include <sqlite3.h>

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
    if (escape == 0 && IsAscii(pattern)) return MatchWildcards(AsciiPattern{pattern}, ByteText{text});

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
        pat.c.push_back(FoldCase(c));
        pat.kind.push_back(kind);
    }
    WideText txt;
    txt.c.reserve(text.size());
    for (size_t i = 0; i < text.size();) txt.c.push_back(FoldCase(NextChar(text, i)));
    return MatchWildcards(pat, txt);
}

bool RegisterTextFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_collation(db, kLibraryCollation, SQLITE_UTF8, nullptr, CollationFunction) == SQLITE_OK &&
           sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr) == SQLITE_OK;
}
