// The spelling checker over Debian's Hunspell dictionaries and the word walk of a check.
#include "editor/SpellChecker.h"
#include "editor/SpellSession.h"
#include "editor/TextControl.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using SpellCheckerLib::CSpellChecker;
using SpellCheckerLib::CSpellCheckerException;

namespace {

// Checks spelling against the installed Hunspell dictionaries, from single words up to a walk
// through a control's text. In the fixture tests a SpellSession joins a checker and a control:
// StartSpellRange sets the range, FindNextMisspelling moves to the next unknown word and applies
// stored replacements on the way, and the caller advances wordStart before searching again. The
// remaining tests use a checker alone, for error messages and for comparison with the hunspell
// command. The dictionaries are read from these fixed paths, so they must be installed there.
const wxString kEnglish = "/usr/share/hunspell/en_US.dic";
const wxString kSpanish = "/usr/share/hunspell/es_ES.dic";

std::string ReadFile(const std::string& path)
{
    // Read as binary so that the bytes are compared exactly as stored. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own checker and control, so ignored words, replacements and options do not
// carry over to the next test.
class SpellingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        checker.OpenDictionary(kEnglish);
        control.Create(true, true);
    }
    // Runs a check over the whole text as a dialog answering "Ignore" would, collecting
    // the words it stops on.
    std::vector<std::string> UnknownWords(const wxString& text)
    {
        control.LoadText(text, FileTypeWideText, false);
        SpellSession s;
        // The session only points to the fixture's checker and control, which therefore have to
        // outlive it.
        s.checker = &checker;
        s.control = &control;
        std::vector<std::string> words;
        if (!StartSpellRange(s, 0, control.GetTextLength()))
            return words;
        // The first condition ends the loop without another search once the last word found
        // reaches the end of the range.
        while (s.wordStart < s.rangeEnd && FindNextMisspelling(s)) {
            words.push_back(std::string(s.word.utf8_str()));
            // Steps past the word just reported, as "Ignore" does. Without this the next search
            // would begin at the same word again.
            s.wordStart = s.wordEnd;
            s.wordEnd = s.rangeEnd;
        }
        return words;
    }
    CSpellChecker checker;
    CTextControl control;
};

using WordList = std::vector<std::string>;

TEST_F(SpellingTest, WordWalkFollowsTheOptions)
{
    // The options are tested at their edges. "QXZWV" is passed over as upper case, but one small
    // letter in "QXZWv" makes it count as an ordinary word. Words beginning with an underscore and
    // plain numbers are passed over even with both options off. An apostrophe inside a word
    // belongs to it, so "wouldnt'x" is reported whole.
    struct Case {
        const char* text;
        bool upper, numbers;
        WordList unknown;
    } cases[] = {
        {"12345 _xqzt", false, false, {}},
        {"QXZWV the", true, false, {}},
        {"QXZWv the", true, false, {"QXZWv"}},
        {"QXZWV the", false, false, {"QXZWV"}},
        {"abc1def", true, true, {}},
        {"abc1def", true, false, {"abc1def"}},
        {"don't wouldnt'x", false, false, {"wouldnt'x"}},
        {"the recieve a teh", false, false, {"recieve", "teh"}},
        {"the _Title 7", false, false, {}},
    };
    for (const Case& c : cases) {
        // Both options are set for each case, since all cases share one checker and would
        // otherwise inherit the previous settings.
        checker.SetIgnoreWordsInUppercase(c.upper);
        checker.SetIgnoreWordsWithNumbers(c.numbers);
        EXPECT_EQ(UnknownWords(wxString::FromUTF8(c.text)), c.unknown) << c.text;
    }
}

TEST_F(SpellingTest, ChangeAllReplacesLongerWordsAndTheRangeFollows)
{
    control.LoadText("one recieve two teh three", FileTypeWideText, false);
    checker.AddToChangeAll(wxString("recieve"), wxString("receive"));
    checker.AddToChangeAll(wxString("teh"), wxString("thereafter"));
    SpellSession s;
    s.checker = &checker;
    s.control = &control;
    // The bounds are given in reverse, end first, and the walk must still cover the whole text.
    ASSERT_TRUE(StartSpellRange(s, control.GetTextLength(), 0));
    const long end = s.rangeEnd;
    // Nothing is left to show: both words were replaced on the way.
    EXPECT_FALSE(FindNextMisspelling(s));
    EXPECT_EQ(control.GetText(FileTypeWideText, false), "one receive two thereafter three");
    // "receive" is as long as the word it replaces, while "thereafter" has 10 letters in place of
    // 3, so the range grows by 7.
    EXPECT_EQ(s.rangeEnd, end + 7);

    // A replacement typed for the shown word moves the range end as well, so the last word
    // of the range is still checked.
    control.LoadText("zzq xxqv", FileTypeWideText, false);
    ASSERT_TRUE(StartSpellRange(s, 0, control.GetTextLength()));
    ASSERT_TRUE(FindNextMisspelling(s));
    EXPECT_EQ(s.word, "zzq");
    ReplaceCurrentWord(s, "longer");
    // The text had 8 characters, and "longer" is 3 longer than "zzq", which gives 11. With the end
    // left at 8, "xxqv", now at 7 to 11, would reach beyond the range.
    EXPECT_EQ(s.rangeEnd, 11);
    // Goes on behind the replacement, so the word just typed is not itself looked up.
    s.wordStart = s.wordEnd;
    ASSERT_TRUE(FindNextMisspelling(s));
    EXPECT_EQ(s.word, "xxqv");
    EXPECT_EQ(s.wordStart, 7);
}

TEST_F(SpellingTest, SuggestionsIgnoreListAndCustomDictionary)
{
    EXPECT_GT(checker.GetSuggestionCount(wxString("recieve")), 0);
    EXPECT_EQ(checker.GetSuggestion(wxString("recieve"), 0), "receive");
    // An index beyond the list raises the exception instead of returning an empty suggestion.
    EXPECT_THROW(checker.GetSuggestion(wxString("recieve"), 99), CSpellCheckerException);

    // The made-up word must be unknown first, or the check after AddToIgnoreAll would prove
    // nothing.
    EXPECT_FALSE(checker.DoesWordExist(wxString("Zxqvbnq")));
    checker.AddToIgnoreAll(wxString("Zxqvbnq"));
    EXPECT_TRUE(checker.DoesWordExist(wxString("Zxqvbnq")));

    const std::string dir = testsupport::MakeTempDir("spell");
    const std::string custom = dir + "/custom.dic";
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before the checker opens it.
    std::ofstream(custom) << "Zorblax\n";
    checker.OpenCustomDictionary(wxString::FromUTF8(custom));
    EXPECT_TRUE(checker.DoesWordExist(wxString("Zorblax")));
    checker.AddWord(wxString::FromUTF8("Coraz\u00f3nez"));
    EXPECT_TRUE(checker.DoesWordExist(wxString::FromUTF8("Coraz\u00f3nez")));
    // AddWord makes the word known at once and also appends it to the file, one word to a line, in
    // UTF-8 and behind what was there.
    EXPECT_EQ(ReadFile(custom), "Zorblax\nCoraz\u00f3nez\n");

    // The words come back with the next dictionary opened.
    CSpellChecker other;
    // The custom dictionary is opened before the main one here, so its words must survive the
    // loading of a main dictionary.
    other.OpenCustomDictionary(wxString::FromUTF8(custom));
    other.OpenDictionary(kEnglish);
    EXPECT_TRUE(other.DoesWordExist(wxString("Zorblax")));

    // A file that cannot be appended to keeps its words and raises the message.
    if (geteuid() != 0) {
        chmod(custom.c_str(), 0444);
        try {
            checker.AddWord(wxString("Plumbix"));
            // ADD_FAILURE records the failure and goes on, so the permissions are still restored
            // below.
            ADD_FAILURE() << "no exception";
        } catch (const CSpellCheckerException& e) {
            EXPECT_STREQ(e.what(), "Can not add word.");
        }
        chmod(custom.c_str(), 0644);
    }
    // The name must be free before a directory can take it. Unlike the permission bits, a
    // directory in the file's place stops root as well.
    std::remove(custom.c_str());
    std::filesystem::create_directory(custom);   // a folder in its place cannot be appended to
    try {
        checker.AddWord(wxString("Plumbix"));
        ADD_FAILURE() << "no exception";
    } catch (const CSpellCheckerException& e) {
        EXPECT_STREQ(e.what(), "Can not add word.");
    }
}

TEST(SpellChecker, SpanishSuggestsAccentsAndFailuresNameTheFile)
{
    CSpellChecker checker;
    checker.OpenDictionary(kSpanish);
    EXPECT_FALSE(checker.DoesWordExist(wxString("corazon")));
    EXPECT_TRUE(checker.DoesWordExist(wxString::FromUTF8("coraz\u00f3n")));
    std::vector<wxString> suggestions;
    // Collects all suggestions, since the test asks only that the accented word is among them and
    // not where it stands. Widen turns each one into a wxString, so the accented letter is
    // compared as a character.
    for (int i = 0; i < checker.GetSuggestionCount(wxString("corazon")); ++i)
        suggestions.push_back(checker.Widen(checker.GetSuggestion(wxString("corazon"), i)));
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), wxString::FromUTF8("coraz\u00f3n")), suggestions.end());
    // The name for the full path must match the one looked up for "es_ES", the file's name without
    // folder and extension.
    EXPECT_EQ(checker.GetLanguageName(kSpanish), std::string(DictionaryLanguageName("es_ES").utf8_str()));

    // The directory is created but no file is put in it, so opening this path has to fail.
    const std::string missing = testsupport::MakeTempDir("nodict") + "/xx_XX.dic";
    // Each call must throw, with exactly this text. The fourth uses a new checker with no
    // dictionary open. The last adds a word while a main dictionary is open but no custom one,
    // which shows that the main dictionary alone is not enough for AddWord.
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { checker.OpenDictionary(wxString(missing)); }, "Can not open dictionary. File: \"" + missing + "\""},
        {[&] { checker.OpenCustomDictionary(wxString(missing)); }, "Can not open dictionary. File: \"" + missing + "\""},
        {[&] { checker.GetLanguageName(wxString(missing)); }, "Can\t get Language name. File: \"" + missing + "\""},
        {[&] { CSpellChecker().DoesWordExist(wxString("a")); }, "Can not check word."},
        {[&] { checker.AddWord(wxString("a")); }, "Can not add word."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw; the message tells which case it was.
            ADD_FAILURE() << c.message;
        } catch (const CSpellCheckerException& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // A failed open keeps the dictionary that was open.
    EXPECT_TRUE(checker.DoesWordExist(wxString::FromUTF8("coraz\u00f3n")));
}

// The checker answers as the hunspell command does with the same dictionary.
TEST(SpellChecker, AgreesWithTheHunspellCommand)
{
    const char* words[] = {"receive", "recieve", "colour", "color", "Mississippi", "mississipi", "don't",
                           "worshipping", "hallelujah", "alleluia", "psalm", "psalmz", "Nazareth", "teh",
                           "grace", "gracefull", "Jerusalem", "thy", "thine", "amazing", "amazng"};
    const std::string dir = testsupport::MakeTempDir("hun");
    {
        // The inner block closes the stream, so the whole list is on disk before the command reads
        // it.
        std::ofstream list(dir + "/words.txt");
        for (const char* w : words)
            list << w << "\n";
    }
    // With -a hunspell answers in its line-based pipe mode, where the first character of a line
    // gives the verdict on a word.
    const std::string command = "hunspell -a -d /usr/share/hunspell/en_US < " + dir + "/words.txt";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<bool> known;
    char line[4096];
    bool first = true;
    while (fgets(line, sizeof line, pipe)) {
        if (first) {   // the version banner
            first = false;
            continue;
        }
        // '*' is a word found, '+' one found through its root and '-' a compound, so all three
        // count as known. '&' is a miss with suggestions and '#' one without. Other lines, such as
        // the empty one after each input line, add nothing.
        if (line[0] == '*' || line[0] == '+' || line[0] == '-')
            known.push_back(true);
        else if (line[0] == '&' || line[0] == '#')
            known.push_back(false);
    }
    // pclose waits for the command and returns its exit status, so a missing program or dictionary
    // shows up here and not as a wrong word.
    ASSERT_EQ(pclose(pipe), 0) << "the hunspell command is needed";
    // Answers are matched to words by index alone. One answer too many or too few would shift all
    // the later pairs, so the counts must agree first.
    ASSERT_EQ(known.size(), std::size(words));
    CSpellChecker checker;
    checker.OpenDictionary(kEnglish);
    for (size_t i = 0; i < known.size(); ++i)
        EXPECT_EQ(checker.DoesWordExist(wxString(words[i])), known[i]) << words[i];
}

} // namespace
