/*
 * Turns bytes in Windows-1252, UTF-8 and UTF-16 into text, and text into Windows-1252. One table
 * of 32 characters serves both directions of the code page. IsStrictUtf8 is the gate for UTF-8:
 * the lossy decoder and the text file decoder pass bytes to the framework only after it accepts
 * them. The text file decoder looks for a UTF-16 mark first, then tries UTF-8, and falls back to
 * the code page.
 */
#include "platform/CodePage.h"

#include <cstdint>
#include <cstring>

namespace {
// 0x80..0x9F of Windows-1252; the unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

wxString DecodeWindows1252(std::string_view bytes)
{
    wxString out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        // Outside 0x80..0x9F the byte equals its code point. Byte 0x80 takes entry 0, U+20AC,
        // while 0xE9 becomes U+00E9 directly.
        if (b >= 0x80 && b < 0xA0)
            out += wxUniChar(static_cast<unsigned>(kHigh[b - 0x80]));
        else
            out += wxUniChar(static_cast<unsigned>(b));
    }
    return out;
}

std::string EncodeWindows1252(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) {
        const unsigned cp = ch.GetValue();
        if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
            out += static_cast<char>(cp);
            continue;
        }
        // Stays '?' when the table lacks the character. U+20AC is found at index 0 and gives 0x80;
        // U+0081 at index 1 gives 0x81, so the unassigned bytes survive a round trip.
        char mapped = '?';
        for (unsigned i = 0; i < 32; ++i) {
            if (kHigh[i] == cp) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

bool IsStrictUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // A stored song's document is nearly all ASCII: eight bytes at a time pass at once.
        uint64_t eight = 0;
        while (bytes.size() - i >= sizeof eight) {
            // memcpy allows any alignment. The mask tests the top bit of every byte alike, so the
            // byte order of the machine does not matter.
            std::memcpy(&eight, bytes.data() + i, sizeof eight);
            if ((eight & 0x8080808080808080ULL) != 0)
                break;
            i += sizeof eight;
        }
        // The fast loop may have used up the input, so this must come before bytes[i] is read.
        if (i == bytes.size())
            break;
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The allowed range of the second byte narrows for the leads whose shortest
        // continuation would be overlong, a surrogate or beyond U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would spell the
            // surrogate U+D800; the narrowed ranges refuse both.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;   // a stray continuation byte, C0, C1 or F5..FF
        }
        // Checked before any continuation byte is read, since the sequence may be cut off by the
        // end.
        if (bytes.size() - i < length)
            return false;
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

wxString DecodeUtf8Lossy(std::string_view bytes)
{
    if (IsStrictUtf8(bytes))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    wxString text;
    text.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // This is only a guess at the length from the lead byte; 0 marks a stray continuation
        // byte. A lead such as F5 gets 4 here and is refused by IsStrictUtf8 below.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        const std::string_view sequence = length && at + length <= bytes.size() ? bytes.substr(at, length)
                                                                                : std::string_view();
        if (!sequence.empty() && IsStrictUtf8(sequence)) {
            text += wxString::FromUTF8(sequence.data(), sequence.size());
            at += length;
        } else {
            text += wxUniChar(0xFFFD);
            // Skipping a single byte keeps what follows a broken lead: C3 41 gives U+FFFD and then
            // "A".
            ++at;
        }
    }
    return text;
}

wxString DecodeTextFileBytes(std::string_view bytes)
{
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        const auto unitAt = [&](size_t i) { return little ? (byte(i) | (byte(i + 1) << 8)) : ((byte(i) << 8) | byte(i + 1)); };
        wxString text;
        text.reserve(bytes.size() / 2);
        // Requires a whole unit at i, which is how an odd last byte falls away.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned unit = unitAt(i);
            // i + 3 must lie inside the input, as the low half takes two more bytes.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
                const unsigned low = unitAt(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra
                    // step of 2 passes the low half.
                    text += wxUniChar(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            text += (unit >= 0xD800 && unit <= 0xDFFF) ? wxUniChar(0xFFFD) : wxUniChar(unit);
        }
        return text;
    }
    std::string_view body = bytes;
    if (body.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        body.remove_prefix(3);
    // UTF-8 has to be tried before Windows-1252, because the code page accepts any bytes and could
    // never turn a file down.
    if (IsStrictUtf8(body))
        return wxString::FromUTF8(body.data(), body.size());
    return DecodeWindows1252(bytes);
}
