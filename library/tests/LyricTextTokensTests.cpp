// Song words of one text field split into title, stanzas and copyright.
#include "library/LyricTextTokens.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    int kind;
    int number;
    const char* text;
};

void ExpectTokens(const CLyricTextTokens& tokens, const std::vector<Expected>& expected)
{
    // A wrong count leaves the helper here, before the loop could index past the tokens.
    ASSERT_EQ(tokens.GetTokens().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const CLyricTextToken& t = tokens.GetTokens()[i];
        EXPECT_EQ(int(t.kind), expected[i].kind) << i;
        EXPECT_EQ(t.number, expected[i].number) << i;
        EXPECT_EQ(t.text, wxString::FromUTF8(expected[i].text)) << i;
    }
}

// Merging comes last, once the lines are in: until then title text is held in provisional 'T' and
// 'U' tokens.
CLyricTextTokens Tokenize(const std::vector<wxString>& lines)
{
    CLyricTextTokens tokens;
    for (const wxString& line : lines) tokens.AddLine(line);
    tokens.MergeTitleLines();
    return tokens;
}

} // namespace

TEST(LyricTextTokens, TitleStanzasAndCopyright)
{
    const CLyricTextTokens tokens = Tokenize({"Amazing Grace", "(V1)", "Amazing grace, how sweet", "the sound", "(C)",
                                              "Chorus words", "(V2)", "Twas grace", "c. 1779 John\nNewton"});
    ExpectTokens(tokens, {{4, 0, "Amazing Grace"},
                          {0, 1, "Amazing grace, how sweet\r\nthe sound\r\n(C)\r\nChorus words"},
                          {0, 2, "Twas grace\r\n"},
                          {5, 0, "c. 1779 John Newton"}});
}

TEST(LyricTextTokens, StanzaNumbersFollowTheOrderNotTheLabels)
{
    // Numbers count up separately for each kind: V7 and v7 become verses 1 and 2, B3 becomes
    // bridge 1.
    const CLyricTextTokens tokens = Tokenize({"Title", "(V7)", "one", "(v7)", "two", "(B3)", "bridge", "(E)", "end"});
    ExpectTokens(tokens, {{4, 0, "Title"}, {0, 1, "one"}, {0, 2, "two"}, {2, 1, "bridge\r\n(E)\r\nend"}});
}

TEST(LyricTextTokens, LabelsAndParenthesesAtTheEdges)
{
    // An empty pair keeps the parenthesis open and collects ")".
    CLyricTextTokens open;
    open.AddLine("Words () more");
    ASSERT_EQ(open.GetCount(), 2);
    EXPECT_EQ(open.GetTokens()[0].kind, 'T');
    EXPECT_EQ(open.GetTokens()[1].text, ") more");
    open.AddLine("(V1)");
    EXPECT_EQ(open.GetTokens().back().kind, CLyricTextToken::Verse);

    // A label after a 'T' token follows as a 'U' token of its own.
    CLyricTextTokens label;
    label.AddLine("Title (Refrain)");
    ASSERT_EQ(label.GetCount(), 2);
    EXPECT_EQ(label.GetTokens()[0].text, "Title");
    EXPECT_EQ(label.GetTokens()[0].kind, 'T');
    EXPECT_EQ(label.GetTokens()[1].text, "Refrain");
    EXPECT_EQ(label.GetTokens()[1].kind, 'U');

    wxString number = "V12x";
    // The argument is changed in place: the letter and the digits are taken off and "x" is left.
    // Without a number the result is 0 and the text stays whole.
    EXPECT_EQ(CLyricTextTokens::TakeStanzaNumber(number), 12);
    EXPECT_EQ(number, "x");
    wxString none = "Chorus";
    EXPECT_EQ(CLyricTextTokens::TakeStanzaNumber(none), 0);
    EXPECT_EQ(none, "Chorus");

    CLyricTextTokens empty;
    empty.AddPlainToken(" \t\r\n ");
    EXPECT_EQ(empty.GetCount(), 0);
    empty.MergeTitleLines();
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(LyricTextTokens, ALongFirstLineIsAVerseAndATitleLineFeedSplits)
{
    const CLyricTextTokens tokens = Tokenize({wxString(300, 'a'), "(C1)", "chorus"});
    // The temporary string behind c_str() lives until this call ends; a list of expectations
    // stored beforehand would point to freed text.
    ExpectTokens(tokens, {{0, 1, std::string(300, 'a').c_str()}, {1, 1, "chorus"}});

    CLyricTextTokens split;
    split.AddLine("The Title\nfirst words");
    split.AddLine("(C1)");
    split.MergeTitleLines();
    // The line feed stays at the head of the verse, and a label with no words after it still gives
    // a chorus, with empty text.
    ExpectTokens(split, {{4, 0, "The Title"}, {0, 1, "\nfirst words"}, {1, 1, ""}});
}
