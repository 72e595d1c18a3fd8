#include "app/WebAddresses.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(WebAddresses, SupportPageAndUpdateQuery)
{
    EXPECT_EQ(GetOnlineSupportUrl(""), kSupportPageUrl);
    EXPECT_EQ(GetOnlineSupportUrl("https://intranet.local/help"), "https://intranet.local/help");
    // The build number is padded to at least two digits: 7 becomes "07", while 123 stays as it is.
    EXPECT_TRUE(GetUpdateCheckUrl(7).EndsWith("v4/UpdateCheck.php?build=07"));
    EXPECT_TRUE(GetUpdateCheckUrl(123).EndsWith("?build=123"));
}

TEST(CopyrightText, EncodingsAndTheBuiltInLine)
{
    const wxString expected = wxString::FromUTF8("© 2024 Iglesia Año");
    struct Case {
        const char* what;
        std::string bytes;
        wxString text;
    };
    std::string le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    const wxString plain = wxString::FromUTF8("© 2024 Iglesia Año");
    // Each character becomes one 16-bit unit, which holds only because none here lies above
    // U+FFFF. "ñ", U+00F1, is written F1 00 in the little-endian text and 00 F1 in the big-endian
    // one.
    for (wxUniChar c : plain) {
        const unsigned u = c.GetValue();
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    // The last literal is split because "A" is a hex digit and would otherwise be read as part of
    // the \xFE escape. Its explicit length of 4 keeps the embedded zero byte.
    const Case cases[] = {
        {"UTF-16 little endian with its mark", le, expected},
        {"UTF-16 big endian with its mark", be, expected},
        {"UTF-8", "\xC2\xA9 2024 Iglesia A\xC3\xB1o", expected},
        {"UTF-8 with its mark", "\xEF\xBB\xBF\xC2\xA9 2024 Iglesia A\xC3\xB1o\r\n", expected},
        {"empty", "", wxString::FromUTF8(kBuiltInCopyrightLine)},
        // A file of 4 bytes or less keeps its mark as a character.
        {"only a mark", std::string("\xFF\xFE", 2), wxString(wxUniChar(0xFEFF))},
        {"a mark and one character", std::string("\xFF\xFE" "A\0", 4), wxString(wxUniChar(0xFEFF)) + "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCopyrightText(c.bytes), c.text) << c.what;

    const std::string folder = testsupport::MakeTempDir("about");
    // The file has not been written yet, so a missing file yields the built-in line just as empty
    // bytes do.
    EXPECT_EQ(ReadCopyrightFile(wxString::FromUTF8(folder + "/copyright.txt")), wxString::FromUTF8(kBuiltInCopyrightLine));
    std::ofstream(folder + "/copyright.txt", std::ios::binary) << le;
    EXPECT_EQ(ReadCopyrightFile(wxString::FromUTF8(folder + "/copyright.txt")), expected);
}

TEST(HelpBook, ContextRulesAndTheBookBesideTheHelpFile)
{
    EXPECT_EQ(GetHelpBookPath("/opt/cantivo/Cantivo 4.chm"), "/opt/cantivo/Cantivo 4.htb");
    // Command 15 turns 0x20000 into 0x20080, whereas command 1 gives 0 for both of these values
    // and lets 0x20081 through.
    EXPECT_EQ(ResolveHelpContext(0x20000, 15), 0x20080u);
    EXPECT_EQ(ResolveHelpContext(0x20000, 1), 0u);
    EXPECT_EQ(ResolveHelpContext(0x20080, 1), 0u);
    EXPECT_EQ(ResolveHelpContext(0x20081, 1), 0x20081u);
    EXPECT_EQ(ResolveHelpContext(1234, 15), 1234u);
    // Help Topics asks for the main window's context: the start topic.
    EXPECT_EQ(ResolveHelpContext(kMainWindowHelpContext, kHelpContextCommand), 0u);
}

TEST(HelpBook, TheHelpCommandOpensTheRunningDialogsContextUntilItIsGivenBack)
{
    // With no dialog running, F1 opens the general topic.
    ASSERT_EQ(HelpCommandContext(), helptopic::kGeneral);
    const uint32_t outer = ExchangePromptHelpContext(77);
    // The stored value is 0 when no dialog runs, even though HelpCommandContext answers with the
    // general topic then.
    EXPECT_EQ(outer, 0u);
    EXPECT_EQ(ResolveHelpContext(HelpCommandContext(), kHelpContextCommand), 77u);
    // A dialog run inside it sets its own and gives 77 back.
    const uint32_t inner = ExchangePromptHelpContext(78);
    EXPECT_EQ(HelpCommandContext(), 78u);
    ExchangePromptHelpContext(inner);
    EXPECT_EQ(HelpCommandContext(), 77u);
    ExchangePromptHelpContext(outer);
    EXPECT_EQ(ResolveHelpContext(HelpCommandContext(), kHelpContextCommand), helptopic::kGeneral);
}

} // namespace
