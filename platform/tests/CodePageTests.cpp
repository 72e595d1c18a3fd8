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
