#include "base/TextFolding.h"

#include <iterator>

char32_t FoldQuoteMark(char32_t c)
{
    switch (c) {
    case 0x2018: // left single quotation mark
    case 0x2019: // right single quotation mark, the typographic apostrophe
    case 0x201A: // single low-9 quotation mark
    case 0x201B: // single high-reversed-9 quotation mark
    case 0x2032: // prime
    case 0x02BC: // modifier letter apostrophe
    case 0xFF07: // fullwidth apostrophe
        return '\'';
    case 0x201C: // left double quotation mark
    case 0x201D: // right double quotation mark
    case 0x201E: // double low-9 quotation mark
    case 0x201F: // double high-reversed-9 quotation mark
    case 0x2033: // double prime
    case 0xFF02: // fullwidth quotation mark
        return '"';
    default:
        return c;
    }
}

bool IsQuoteMark(char32_t c)
{
    const char32_t folded = FoldQuoteMark(c);
    return folded == '\'' || folded == '"';
}

std::u32string_view QuoteMarkForms(char32_t plain)
{
    static constexpr char32_t single[] = {U'\'', 0x2018, 0x2019, 0x201A, 0x201B, 0x2032, 0x02BC, 0xFF07};
    static constexpr char32_t dual[] = {U'"', 0x201C, 0x201D, 0x201E, 0x201F, 0x2033, 0xFF02};
    if (plain == U'\'')
        return {single, std::size(single)};
    if (plain == U'"')
        return {dual, std::size(dual)};
    return {};
}

std::string FoldQuoteMarks(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Every mark that folds is a two- or three-byte sequence (CA BC, E2 80 xx, EF BC xx).
        const size_t len = (lead == 0xCA) ? 2 : (lead == 0xE2 || lead == 0xEF) ? 3 : 0;
        if (len != 0 && i + len <= utf8.size()) {
            char32_t c = lead & (len == 2 ? 0x1F : 0x0F);
            bool wellFormed = true;
            for (size_t k = 1; k < len; ++k) {
                const auto b = static_cast<unsigned char>(utf8[i + k]);
                wellFormed = wellFormed && (b & 0xC0) == 0x80;
                c = (c << 6) | (b & 0x3F);
            }
            const char32_t folded = wellFormed ? FoldQuoteMark(c) : c;
            if (folded != c) {
                out += static_cast<char>(folded);
                i += len;
                continue;
            }
        }
        out += utf8[i++];
    }
    return out;
}
