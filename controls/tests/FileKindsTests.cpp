/*
 * Checks how the file filter lists are built from settings and what is then derived from them: the
 * tests of an extension's kind, the pattern strings, and the filters of the open and save dialogs.
 * A list entry is a label, a bar and its patterns separated by semicolons; the kind tests look at
 * the first entry of a list. BuildFileFilters fills state that the later calls read, so a test
 * that depends on the lists builds them first, often through a SectionReader that stands in for
 * the settings. The path checks at the end need no lists and use real files.
 */
#include "controls/FileKinds.h"

#include "base/GlobalHelpers.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A "FileFilters" section as a map; a missing key gives the built-in default.
FileFilterValueReader SectionReader(std::map<wxString, wxString> values)
{
    // The map is captured by value, so the reader stays valid after this function's parameter is
    // gone. A key that is present with an empty text returns that empty text, not the default,
    // which is how the tests below end a list early.
    return [values](const wxString& key, const wxString& def) {
        const auto it = values.find(key);
        return it == values.end() ? def : it->second;
    };
}

// Tests that replace filter values must use this fixture: the lists outlive a test, and TearDown
// runs even when an ASSERT has ended the test early, so the next one starts from the default
// build.
class FileKindsTest : public ::testing::Test {
protected:
    void TearDown() override { BuildFileFilters(); }
};

} // namespace

TEST_F(FileKindsTest, KindTestsOverTheBuiltInLists)
{
    // With an empty map every key falls back to its default, so the expectations do not depend on
    // settings stored on the machine.
    BuildFileFilters(SectionReader({}));
    struct Case {
        bool (*test)(const wxString&);
        const char* ext;
        bool expected;
    };
    const Case cases[] = {
        {&IsVideoFile, "divx", true},  {&IsVideoFile, "asf", true},     {&IsVideoFile, "mkv", false},
        {&IsGraphicFile, "jpg", true}, {&IsGraphicFile, "xpm", true},   {&IsGraphicFile, "eps", true},
        // Portable Graymap has an entry of its own but is not in "All graphics files".
        {&IsGraphicFile, "pgm", false},
        // A dot and a semicolon on both sides: "peg" is not "jpeg".
        {&IsGraphicFile, "peg", false}, {&IsGraphicFile, "jp", false},  {&IsGraphicFile, "", false},
        // Upper case is lowered before the search.
        {&IsGraphicFile, "JPG", true},
        // Separators never let an extension match across two patterns.
        {&IsGraphicFile, "jpg;*.gif", false},
        {&IsAudioFile, "rmi", true},   {&IsAudioFile, "wav", true},     {&IsAudioFile, "ogg", false},
        {&IsFlashFile, "swf", true},   {&IsTextFile, "doc", true},      {&IsTextFile, "docx", false},
        {&IsTextFile, "html", false},  {&IsHtmlFile, "html", true},     {&IsHtmlFile, "htm", true},
        {&IsPowerPointFile, "ppsm", true}, {&IsPowerPointFile, "odp", true},
        {&IsPdfFile, "pdf", true},     {&IsPdfFile, "pd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.ext), c.expected) << c.ext;

    // The script test takes a second argument and so does not fit the table above. "cvk" passes
    // without the flag, "cvm" only with it, and a mere beginning such as "cv" fails even with it.
    EXPECT_FALSE(IsScriptFile("cvm", false));
    EXPECT_TRUE(IsScriptFile("cvm", true));
    EXPECT_TRUE(IsScriptFile("cvk", false));
    EXPECT_FALSE(IsScriptFile("cv", true));
}

TEST_F(FileKindsTest, PhotoInCapitalsIsListedAsGraphics)
{
    BuildFileFilters();
    // The extension arrives in capitals here, so the kind test has to ignore case itself; the
    // pattern match on the next line does the same for the whole name.
    EXPECT_TRUE(IsGraphicFile(GetFileExtension("/media/PHOTO.JPG")));
    EXPECT_TRUE(MatchesFilterPatterns("PHOTO.JPG", GetKindFilePatterns(4)));
    // The pattern must cover the name to its end, so one extra letter is enough to fail.
    EXPECT_FALSE(MatchesFilterPatterns("PHOTO.JPGX", GetKindFilePatterns(4)));
}

TEST_F(FileKindsTest, SettingsValuesReplaceAndExtendTheVideoAndAudioLists)
{
    // The first key replaced by a single pattern.
    BuildFileFilters(SectionReader({{"VideoFileFilter0", "Clips (*.clp)|*.clp"}}));
    EXPECT_TRUE(IsVideoFile("clp"));
    EXPECT_FALSE(IsVideoFile("avi"));
    // Replacing key 0 leaves keys 1 to 3 at their defaults, so the count stays at four although
    // "avi" no longer passes the kind test.
    EXPECT_EQ(GetFileFilterList(FileKindList::Video).size(), 4u);

    // A fifth key extends the list; an empty third key cuts it after two entries.
    BuildFileFilters(SectionReader({{"VideoFileFilter4", "Matroska (*.mkv)|*.mkv"}}));
    EXPECT_EQ(GetFileFilterList(FileKindList::Video).size(), 5u);
    // Keys are read in order up to the first empty one: 0 and 1 give entries, 2 stops the reading,
    // and the value at key 4 is not reached.
    BuildFileFilters(SectionReader({{"VideoFileFilter2", ""}, {"VideoFileFilter4", "Matroska (*.mkv)|*.mkv"}}));
    EXPECT_EQ(GetFileFilterList(FileKindList::Video).size(), 2u);

    // Past the ninth key the keys go on with the characters after '9'.
    std::map<wxString, wxString> many;
    // '4' to '<' are nine characters, as ':', ';' and '<' follow '9' in ASCII. With the four
    // built-in entries at keys 0 to 3 that makes 13.
    for (char c = '4'; c <= '<'; ++c)
        many[wxString("VideoFileFilter") + c] = wxString("Kind (*.k") + c + ")|*.k" + c;
    BuildFileFilters(SectionReader(many));
    EXPECT_EQ(GetFileFilterList(FileKindList::Video).size(), 13u);
    EXPECT_EQ(GetFileFilterList(FileKindList::Video).back(), "Kind (*.k<)|*.k<");

    // A value longer than 259 characters is left out; the next one still counts.
    BuildFileFilters(SectionReader({{"AudioFileFilter1", "X (*.x)|" + wxString('x', 260)},
                                    {"AudioFileFilter7", "Ogg (*.ogg)|*.ogg"}}));
    const std::vector<wxString> audio = GetFileFilterList(FileKindList::Audio);
    // The value at key 1 has 8 + 260 = 268 characters and drops out, while key 7 adds one, so the
    // seven built-in entries are seven again. The entry of key 2 moves up to index 1: an index in
    // the list is not the key number once a value is left out.
    ASSERT_EQ(audio.size(), 7u);
    EXPECT_EQ(audio[1], "MIDI (*.mid, *.rmi)|*.mid;*.rmi");
    EXPECT_EQ(audio.back(), "Ogg (*.ogg)|*.ogg");
    // Exactly 259 characters is the longest value that is still kept.
    BuildFileFilters(SectionReader({{"AudioFileFilter1", wxString('x', 259)}}));
    EXPECT_EQ(GetFileFilterList(FileKindList::Audio)[1].length(), 259u);
}

TEST_F(FileKindsTest, AnEmptyFirstKeyLeavesTheListEmptyAndTheTestsFalse)
{
    // An empty value at key 0 ends the reading before anything is added, so both lists stay empty,
    // and the kind tests must cope with having no first entry to search.
    BuildFileFilters(SectionReader({{"VideoFileFilter0", ""}, {"AudioFileFilter0", ""}}));
    EXPECT_TRUE(GetFileFilterList(FileKindList::Video).empty());
    EXPECT_FALSE(IsVideoFile("avi"));
    EXPECT_FALSE(IsAudioFile("wav"));
    EXPECT_FALSE(IsFileOfFilter({}, "avi"));
    // The background list leaves the missing video entry out.
    const std::vector<wxString> background = GetFileFilterList(FileKindList::Background);
    // The combined entry, Flash and the 27 graphics entries remain, 29 instead of the usual 30.
    // ASSERT stops the test here on a wrong count, before an index could run past the end.
    ASSERT_EQ(background.size(), 1u + 1u + 27u);
    EXPECT_TRUE(background[1].StartsWith("Macromedia Flash files"));
    EXPECT_EQ(GetKindFilePatterns(6), "");
    // Kind 1 joins the patterns of several groups. An empty group must not add its separator, or
    // two semicolons would stand side by side.
    EXPECT_FALSE(GetKindFilePatterns(1).Contains(";;"));
}

TEST_F(FileKindsTest, ListsHoldTheirEntriesInOrder)
{
    BuildFileFilters();
    const std::vector<wxString> graphics = GetFileFilterList(FileKindList::Graphics);
    ASSERT_EQ(graphics.size(), 27u);
    // The label names just the first six patterns and ends in "...", while the part after the bar
    // holds the full set. Matching depends on that second part.
    EXPECT_EQ(graphics[0],
              "All graphics files (*.eps, *.gif, *.ico, *.cur, *.iff, *.jpg ...)|*.eps;*.gif;*.ico;*.cur;*.iff;*.jpg;*.jif;"
              "*.jpeg;*.fpx;*.pcd;*.mac;*.pct;*.pict;*.msp;*.pcx;*.psd;*.pnm;*.pbm;*.png;*.ppm;*.ras;*.tif;*.tiff;*.tga;"
              "*.emf;*.wmf;*.bmp;*.wpg;*.xbm;*.xpm");
    EXPECT_EQ(graphics[3], "Icons and Cursors (*.ico, *.cur)|*.ico;*.cur");
    EXPECT_EQ(graphics[15], "Portable Graymap (*.pgm)|*.pgm");
    EXPECT_EQ(graphics[26], "XPicMap (*.xpm)|*.xpm");

    const std::vector<wxString> background = GetFileFilterList(FileKindList::Background);
    ASSERT_EQ(background.size(), 1u + 1u + 1u + 27u);
    // Here the graphics patterns come last, from *.eps on; the joined patterns of kind 2, tested
    // further down, begin with them instead.
    EXPECT_EQ(background[0], "All graphics, video and animations files|*.mpg;*.mpeg;*.mpe;*.mov;*.wmv;*.qt;*.avi;*.swf;"
                             "*.m1v;*.eps;*.gif;*.ico;*.cur;*.iff;*.jpg;*.jif;*.jpeg;*.fpx;*.pcd;*.mac;*.pct;*.pict;"
                             "*.msp;*.pcx;*.psd;*.pnm;*.pbm;*.png;*.ppm;*.ras;*.tif;*.tiff;*.tga;*.emf;*.wmf;*.bmp;"
                             "*.wpg;*.xbm;*.xpm");
    EXPECT_TRUE(background[1].StartsWith("All video files ("));
    EXPECT_EQ(background[2], "Macromedia Flash files (*.swf)|*.swf");
    EXPECT_EQ(background[3], graphics[0]);

    const std::vector<wxString> text = GetFileFilterList(FileKindList::Text);
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text[2], "Word Documents (*.doc, *.docx)|*.doc;*.docx");
    EXPECT_EQ(text[5], "Unicode text files (*.txt)|*.txt");
    EXPECT_EQ(GetFileFilterList(FileKindList::OldScript)[0], "Cantivo Scripts (*.cvm)|*.cvm");
    EXPECT_EQ(GetFileFilterList(FileKindList::Pdf)[0], "PDF files (*.pdf)|*.pdf");
    EXPECT_EQ(GetFileFilterList(FileKindList::PowerPoint)[0],
              "PowerPoint files (*.ppt, *.pps, *.pptx, *.ppsx, *.pptm, *.ppsm, *.odp)|"
              "*.ppt;*.pps;*.pptx;*.ppsx;*.pptm;*.ppsm;*.odp");
}

TEST_F(FileKindsTest, KindFilterPutsAllFilesFirstAndTheKindsListSecond)
{
    BuildFileFilters();
    const wxString graphics = BuildKindFilter(FILE_KIND_GRAPHIC);
    EXPECT_TRUE(graphics.StartsWith("All files (*.*)|*.*|All graphics files ("));
    EXPECT_TRUE(graphics.EndsWith("|XPicMap (*.xpm)|*.xpm||"));
    const std::vector<wxString> entries = SplitFilterText(graphics);
    // "All files" plus the 27 graphics entries make 28. The bar that parts label and patterns also
    // parts the entries, so the split has to take the pieces in pairs, and the closing double bar
    // must not yield an entry.
    ASSERT_EQ(entries.size(), 28u);
    EXPECT_EQ(entries[0], "All files (*.*)|*.*");

    // These two kinds get no filter at all, whereas an unknown kind still gets the "All files"
    // entry.
    EXPECT_EQ(BuildKindFilter(FILE_KIND_DVD), "");
    EXPECT_EQ(BuildKindFilter(FILE_KIND_VIDEO_FEED), "");
    EXPECT_EQ(BuildKindFilter(12345), "All files (*.*)|*.*||");
    EXPECT_EQ(BuildKindFilter(FILE_KIND_PROGRAM), "All files (*.*)|*.*|Program Files (*.exe)|*.exe||");
    EXPECT_EQ(BuildKindFilter(FILE_KIND_SCRIPT), "All files (*.*)|*.*|Cantivo Scripts (*.cvk)|*.cvk||");
}

TEST_F(FileKindsTest, KindPatternsByGroup)
{
    BuildFileFilters();
    EXPECT_EQ(GetKindFilePatterns(5), "*.swf");
    EXPECT_EQ(GetKindFilePatterns(9), "*.pdf");
    EXPECT_EQ(GetKindFilePatterns(10), "*.cvk");
    EXPECT_EQ(GetKindFilePatterns(3), "*.doc;*.rtf;*.htm;*.txt");
    // Kinds 1 and 2 are groups joined from single kinds: 2 is graphics, video and Flash in that
    // order. Numbers outside the known range, such as 0 and 11, give an empty string.
    EXPECT_EQ(GetKindFilePatterns(2), GetKindFilePatterns(4) + ";" + GetKindFilePatterns(6) + ";*.swf");
    EXPECT_TRUE(GetKindFilePatterns(1).StartsWith(GetKindFilePatterns(4) + ";*.aif;"));
    EXPECT_TRUE(GetKindFilePatterns(1).EndsWith(";*.ppsm;*.odp;*.pdf"));
    EXPECT_EQ(GetKindFilePatterns(0), "");
    EXPECT_EQ(GetKindFilePatterns(11), "");
}

TEST_F(FileKindsTest, SavePromptFiltersAndExtensions)
{
    BuildFileFilters();
    const std::vector<wxString> text = GetFileFilterList(FileKindList::Text);
    // The save filter leaves out entry 0 of the text list, the one that combines several types,
    // because a file is saved in one format. Its first entry is therefore entry 1 of the list.
    const wxString filter = BuildSaveFilter(text);
    EXPECT_TRUE(filter.StartsWith("Rich Text Format files (*.rtf)|*.rtf|Word Documents"));
    EXPECT_TRUE(filter.EndsWith("Unicode text files (*.txt)|*.txt||"));

    struct Case {
        int format;
        int index;
        const char* ext;
    };
    // Filter indexes count from 1, and as entry 0 is left out of the save filter, the same number
    // also indexes the full text list. Formats 4 and 8 share "txt", so the format has to come from
    // the index, not from the extension.
    const Case cases[] = {{7, 1, "rtf"}, {11, 2, "doc"}, {6, 3, "htm"}, {4, 4, "txt"}, {8, 5, "txt"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SaveFormatToFilterIndex(c.format), c.index);
        EXPECT_EQ(SaveFilterIndexToFormat(c.index), c.format);
        EXPECT_EQ(FilterEntryFirstExtension(text[static_cast<size_t>(c.index)]), c.ext);
    }
    // 0 means no match in both directions; 6 is one past the five save entries.
    EXPECT_EQ(SaveFormatToFilterIndex(99), 0);
    EXPECT_EQ(SaveFilterIndexToFormat(0), 0);
    EXPECT_EQ(SaveFilterIndexToFormat(6), 0);

    EXPECT_EQ(ApplyFilterExtension("/tmp/notes", text[3]), "/tmp/notes.htm");
    EXPECT_EQ(ApplyFilterExtension("/tmp/notes.rtf", text[3]), "/tmp/notes.rtf");
    // Only a dot in the last part of the path counts as an extension, so the one in "v1.2" does
    // not. A leading dot, as in ".notes", does not count either, and ".htm" is added in both
    // cases.
    EXPECT_EQ(ApplyFilterExtension("/tmp/v1.2/notes", text[3]), "/tmp/v1.2/notes.htm");
    EXPECT_EQ(ApplyFilterExtension("/tmp/.notes", text[3]), "/tmp/.notes.htm");
    // "*.*" names no definite extension, so there is nothing to append.
    EXPECT_EQ(ApplyFilterExtension("/tmp/notes", "All files (*.*)|*.*"), "/tmp/notes");
}

TEST_F(FileKindsTest, PatternsMatchWithoutRegardToCase)
{
    struct Case {
        const char* name;
        const char* patterns;
        bool expected;
    };
    // Blanks around a pattern are ignored, "*.*" also takes a name without a dot, and an empty
    // pattern list matches nothing.
    const Case cases[] = {
        {"Song.CVK", "*.cvk", true},     {"song.cvk", "*.CVK", true},       {"song.cvk.bak", "*.cvk", false},
        {"a.mpg", "*.mpeg;*.mpg", true}, {"a.mp", "*.mpeg;*.mpg", false},   {"anything", "*.*", true},
        {"clip.mov", " *.qt; *.mov", true}, {"x.txt", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilterPatterns(c.name, c.patterns), c.expected) << c.name << " " << c.patterns;
}

TEST_F(FileKindsTest, KindTestsAgreeWithTheFilterSearch)
{
    // The search needs a dot before the extension and the pattern's end after it. In "*.tar.gz"
    // that finds "gz" and "tar.gz", but not "tar", which is followed by another dot.
    BuildFileFilters(SectionReader({{"VideoFileFilter0", "Archives (*.tar.gz, *.x)|*.tar.gz;*.x"}}));
    EXPECT_TRUE(IsVideoFile("gz"));
    EXPECT_TRUE(IsVideoFile("tar.gz"));
    EXPECT_FALSE(IsVideoFile("tar"));
    const wxString exts[] = {"", "x", "gz", "tar.gz", "ar.gz", "jpg", "JPEG", "peg", "pgm", "cvk", "cvm", "swf",
                             "txt", "htm", "html", "pdf", "ppsm", "wav", "Wav", "é", "jpg;", "*"};
    using Test = bool (*)(const wxString&);
    const std::pair<Test, FileKindList> tests[] = {
        {&IsGraphicFile, FileKindList::Graphics}, {&IsVideoFile, FileKindList::Video},
        {&IsAudioFile, FileKindList::Audio},      {&IsFlashFile, FileKindList::Flash},
        {&IsTextFile, FileKindList::Text},        {&IsHtmlFile, FileKindList::Web},
        {&IsPowerPointFile, FileKindList::PowerPoint}, {&IsPdfFile, FileKindList::Pdf},
    };
    // Runs all 8 x 22 pairs, so that each kind test gives the same answer as a direct search of
    // its list, also for odd input such as an empty text, "jpg;", "*" or a non-ASCII letter.
    for (const auto& [test, list] : tests)
        for (const wxString& ext : exts)
            EXPECT_EQ(test(ext), IsFileOfFilter(GetFileFilterList(list), ext)) << ext;
}

TEST(FileKinds, PathPresence)
{
    EXPECT_TRUE(IsPathPresent(CANTIVO_TEST_DATA));
    // This relies on the header staying at this place in the source tree; moving it makes the
    // check fail.
    EXPECT_TRUE(IsPathPresent(wxString(CANTIVO_SOURCE_DIR) + "/controls/FileKinds.h"));
    EXPECT_FALSE(IsPathPresent(wxString(CANTIVO_SOURCE_DIR) + "/controls/NoSuchFile.h"));
    EXPECT_FALSE(IsPathPresent(""));
}
