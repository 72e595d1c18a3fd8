#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, Windows1252BothWays)
{
    const std::string bytes = "\x80\x93Gloria\x94 \xF1\xE9\x81";
    const wxString text = DecodeWindows1252(bytes);
    EXPECT_EQ(text, wxString::FromUTF8("€“Gloria” ñé\xC2\x81"));
    EXPECT_EQ(EncodeWindows1252(text), bytes);
    EXPECT_EQ(EncodeWindows1252(wxString::FromUTF8("日")), "?");
}

TEST(CodePage, Utf8FromOutsideKeepsTheTextAroundABadByte)
{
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
