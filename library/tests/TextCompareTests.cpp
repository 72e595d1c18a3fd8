/*
 * Checks text matching that ignores case at three levels: FoldCase on single code points,
 * CompareTextNoCase on the order of whole strings, and LikeMatch on patterns with '%' and '_'.
 * Case is folded but accents are kept throughout, so "canción" and "cancion" stay different in
 * both comparing and matching.
 */
#include "library/TextCompare.h"

#include <gtest/gtest.h>

TEST(TextCompare, FoldsLatinGreekAndCyrillicLetters)
{
    EXPECT_EQ(FoldCase(U'A'), U'a');
    EXPECT_EQ(FoldCase(U'É'), U'é');
    EXPECT_EQ(FoldCase(U'Ñ'), U'ñ');
    // The multiplication sign U+00D7 sits among the Latin-1 capitals; adding their usual 32 would
    // turn it into the division sign U+00F7.
    EXPECT_EQ(FoldCase(U'×'), U'×');
    EXPECT_EQ(FoldCase(U'Ő'), U'ő');
    EXPECT_EQ(FoldCase(U'Ł'), U'ł');
    // Ÿ is U+0178 but ÿ is U+00FF, so this pair fits neither the add-32 nor the add-1 pattern of
    // its neighbours.
    EXPECT_EQ(FoldCase(U'Ÿ'), U'ÿ');
    EXPECT_EQ(FoldCase(U'Ž'), U'ž');
    EXPECT_EQ(FoldCase(U'Ω'), U'ω');
    EXPECT_EQ(FoldCase(U'Ά'), U'ά');
    EXPECT_EQ(FoldCase(U'Я'), U'я');
    EXPECT_EQ(FoldCase(U'Ё'), U'ё');
    EXPECT_EQ(FoldCase(U'ß'), U'ß');
}

TEST(TextCompare, ComparesWithoutCase)
{
    EXPECT_EQ(CompareTextNoCase("Canción", "CANCIÓN"), 0);
    // Plain byte order would put 'B' (66) before 'a' (97); the negative result needs folding
    // first.
    EXPECT_LT(CompareTextNoCase("advent", "Baptism"), 0);
    EXPECT_GT(CompareTextNoCase("Christmas", "baptism"), 0);
    EXPECT_LT(CompareTextNoCase("Grace", "Graces"), 0);
    EXPECT_NE(CompareTextNoCase("cancion", "canción"), 0); // accents still count
}

struct LikeCase {
    const char* pattern;
    const char* text;
    bool match;
};

class LikeMatchTest : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikeMatchTest, Matches)
{
    const LikeCase& c = GetParam();
    EXPECT_EQ(LikeMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

// "%a%b" against "xxaxxbxxb" needs a retry: the first 'b' after the 'a' is not the end of the
// text, so '%' has to stretch to the last one.
INSTANTIATE_TEST_SUITE_P(Cases, LikeMatchTest,
                         ::testing::Values(LikeCase{"%grace%", "Amazing Grace", true},
                                           LikeCase{"%GRACE%", "amazing grace", true},
                                           LikeCase{"%canción%", "LA CANCIÓN DE HOY", true},
                                           LikeCase{"%cancion%", "la canción", false},
                                           LikeCase{"%ÑAN%", "mañana", true},
                                           LikeCase{"%слава%", "СЛАВА Богу", true},
                                           LikeCase{"a_c", "abc", true},
                                           LikeCase{"a_c", "añc", true},  // '_' takes a whole character
                                           LikeCase{"a_c", "abbc", false},
                                           LikeCase{"%a%b%", "xxaxxbxx", true},
                                           LikeCase{"%a%b", "xxaxxbxxb", true},
                                           LikeCase{"%a%b", "xxaxxbxx", false},
                                           LikeCase{"%", "", true},
                                           LikeCase{"_", "", false},
                                           LikeCase{"%it's%", "It's Time", true},
                                           LikeCase{"%\"q\"%", "say \"Q\" now", true}));

TEST(TextCompare, LikeEscape)
{
    EXPECT_TRUE(LikeMatch("100!%", "100%", U'!'));
    // Had the '%' after '!' stayed a wildcard, it would have taken the last 0 and matched.
    EXPECT_FALSE(LikeMatch("100!%", "1000", U'!'));
}
