/*
 * Checks three ways of reading byte strings: Windows-1252 converted in both directions, a
 * forgiving UTF-8 decoder that puts U+FFFD in place of bad bytes, and a strict test that only
 * answers whether the bytes are valid UTF-8. The cases share no state and may run in any order.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, Windows1252BothWays)
{
    // Windows-1252 gives 0x81 no character; it decodes to U+0081 (C2 81 in UTF-8) and encodes back
    // to 0x81, so it survives the round trip.
    const std::string bytes = "\x80\x93Gloria\x94 \xF1\xE9\x81";
    const wxString text = DecodeWindows1252(bytes);
    EXPECT_EQ(text, wxString::FromUTF8("€“Gloria” ñé\xC2\x81"));
    EXPECT_EQ(EncodeWindows1252(text), bytes);
    EXPECT_EQ(EncodeWindows1252(wxString::FromUTF8("日")), "?");
}

TEST(CodePage, Utf8FromOutsideKeepsTheTextAroundABadByte)
{
    // In "\xE9t" the E9 announces a longer sequence but 't' cannot continue it, so only E9 is
    // replaced. The cut E2 82 gives two marks, one per byte.
    const struct { std::string bytes; wxString text; } cases[] = {
        {"Grace \xC3\xA9t\xC3\xA9", wxString::FromUTF8("Grace été")},
        {"Grace \xE9t\xC3\xA9", wxString::FromUTF8("Grace \xEF\xBF\xBDt\xC3\xA9")},
        {"cut \xE2\x82", wxString::FromUTF8("cut \xEF\xBF\xBD\xEF\xBF\xBD")},
        {"overlong \xC0\x80 end", wxString::FromUTF8("overlong \xEF\xBF\xBD\xEF\xBF\xBD end")},
        {"", wxString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUtf8Lossy(c.bytes), c.text) << c.bytes;
}

// Long ASCII runs are passed over several bytes at a time: a bad or cut sequence is still
// found wherever it falls against those steps, and at the very end.
TEST(CodePage, StrictUtf8FindsABadSequenceAtEveryPlaceOfALongText)
{
    // C0 80 is an overlong zero, ED A0 80 a surrogate (U+D800), and F4 90 80 80 is U+110000, one
    // past the last code point.
    const struct { const char* sequence; bool valid; } cases[] = {
        {"\xC3\xA9", true},          {"\xE2\x82\xAC", true},   {"\xF0\x9F\x8E\xB5", true},
        {"\xC3", false},              {"\xE2\x82", false},       {"\xC0\x80", false},
        {"\xED\xA0\x80", false},     {"\xF4\x90\x80\x80", false}, {"\x80", false},
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        for (size_t before = 0; before <= 17; ++before) {
            for (size_t after : {size_t(0), size_t(1), size_t(9)}) {
                const std::string text = std::string(before, 'a') + c.sequence + std::string(after, 'z');
                EXPECT_EQ(IsStrictUtf8(text), c.valid) << c.sequence << " after " << before << ", before " << after;
            }
        }
    }
    EXPECT_TRUE(IsStrictUtf8(std::string(40, 'x')));
    EXPECT_TRUE(IsStrictUtf8(std::string_view()));
}
