/*
 * Exercises the text control, its RTF reader and writer, file type detection, page cutting, font
 * fitting and rendering through googletest. Fixture tests share one pattern: SetUp builds a
 * control with a 16:9 page, the test fills it with text in a known format, and results are read
 * back through the control or straight from its document. Round trips pass the written RTF or
 * saved file to a second control and compare text, runs and paragraphs. Sizes are in twips, 20 to
 * the point, and character positions start at 0 with exclusive range ends.
 */
#include "editor/Rtf.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that the
// child runs with this process's environment.
extern char** environ;

namespace {

// Starts from the control's default format and fixes the face and height, so that layout results
// do not hang on the default font. The height is in twips: 720 is 36 pt. A caller that wants its
// own colour must also clear CFE_AUTOCOLOR, as the pixel test does.
CHARFORMAT2W TestFormat(int height = 720)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    SetFaceName(cf, wxS("Liberation Sans"));
    cf.yHeight = height;
    return cf;
}

ParaFormatRecord LeftPara()
{
    ParaFormatRecord pf;
    InitParaFormat(pf);
    return pf;
}

// Returns a reference into the control's document, so read it before the next change to the text
// or its formats.
const RunFormat& RunAt(const CTextControl& tc, long pos)
{
    return tc.Document().Run(tc.Document().RunIndexAt(pos));
}

// Like RunAt, this refers into the document. The position may equal the text length: that is how
// the round trip test reaches the last paragraph.
const ParaStyle& ParaAt(const CTextControl& tc, long pos)
{
    return tc.Document().Para(tc.Document().ParaIndexAt(pos));
}

// Cuts the control's text into pages the way cue pagination does; returns each page's
// text with the character that ended it.
std::vector<std::pair<wxString, int>> CutPages(CTextControl& tc, int mostPages = 50)
{
    std::vector<std::pair<wxString, int>> pages;
    tc.SetViewMode(ViewModePage);
    for (int guard = 0; guard < mostPages; ++guard) {
        // A bound of 2 is enough to tell the last page from one with more after it, without
        // counting all the pages that are left on every turn.
        if (tc.CountPagesUpTo(2) == 1) {
            pages.emplace_back(tc.GetText(FileTypeWideText, false), 0);
            break;
        }
        CharRange range;
        std::pair<long, long> frameEnd{0, 0};
        // SelectPage has to come first: the GetText call below reads the selection it leaves, and
        // ReplaceSel then deletes that same selection.
        const int endChar = tc.SelectPage(range, frameEnd, 1);
        pages.emplace_back(tc.GetText(FileTypeWideText, true), endChar);
        tc.ReplaceSel(wxString());
    }
    return pages;
}

wxString Lines(int count, const wxString& stem = wxS("Line"))
{
    wxString text;
    for (int i = 1; i <= count; ++i)
        text += wxString::Format("%s %d%s", stem, i, i < count ? "\n" : "");
    return text;
}

class TextControlTest : public ::testing::Test {
protected:
    // The size provider is static, so it also serves the extra controls that tests create
    // themselves. Its 1920 by 1080 gives the page a 16:9 shape, which is why a picture 480 pixels
    // wide is expected to be 270 high. In the margins, the first and third numbers are the sides.
    void SetUp() override
    {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
        tc.Create(true, false);
        tc.SetPageToScreenAspect(PageMargins{600, 375, 600, 375});
    }
    CTextControl tc;
};

} // namespace

// ---------------------------------------------------------------------------
// RTF

TEST_F(TextControlTest, RtfRoundTripKeepsTextAndFormats)
{
    // The characters cover the writer's different cases: accents and curly quotes that
    // Windows-1252 has, an omega that it lacks, an emoji beyond 16 bits, a paragraph break and a
    // tab.
    const wxString text = wxString::FromUTF8("Canción “Señor” ‘ñandú’ ¿Qué? Ω😀\nSecond line\tend");
    tc.SetFormattedText(text, TestFormat(440), LeftPara());

    struct Change { long start, end; uint32_t mask, effects; int height; uint32_t color; const char* face; uint8_t ul; };
    // The ranges follow the words: 0 to 7 is the first word, 8 to 15 the quoted one with its
    // quotes. The emoji counts as one position, so 30 to 33 covers omega, emoji and newline, and
    // 34 to 40 starts inside "Second". A height of 119 twips is 11.9 half-points, which a whole
    // \fs number cannot express, yet it must come back exactly.
    const Change changes[] = {
        {0, 7, CFM_BOLD, CFE_BOLD, 0, 0, nullptr, 0},
        {8, 15, CFM_ITALIC | CFM_COLOR, CFE_ITALIC, 0, 0x0000FF, nullptr, 0},
        {16, 23, CFM_UNDERLINE, CFE_UNDERLINE, 0, 0, nullptr, 0},
        {24, 29, CFM_UNDERLINETYPE, 0, 0, 0, nullptr, CFU_UNDERLINEDOUBLE},
        {30, 33, CFM_FACE | CFM_SIZE, 0, 119, 0, "Liberation Serif", 0},
        {34, 40, CFM_SIZE | CFM_COLOR, 0, 960, 0x00FF00, nullptr, 0},
    };
    for (const Change& c : changes) {
        CHARFORMAT2W cf;
        // The mask names the fields that count. The zeros in the table for height, colour and
        // underline type are therefore not applied unless their bit is set.
        cf.dwMask = c.mask;
        cf.dwEffects = c.effects;
        cf.yHeight = c.height;
        cf.crTextColor = c.color;
        cf.bUnderlineType = c.ul;
        if (c.face)
            SetFaceName(cf, wxString::FromUTF8(c.face));
        tc.SetSel(c.start, c.end);
        ASSERT_TRUE(tc.SetCharFormat(cf));
    }
    ParaFormatRecord pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_LINESPACING | PFM_STARTINDENT | PFM_SPACEAFTER;
    pf.wAlignment = PFA_CENTER;
    pf.bLineSpacingRule = LineSpacingExactly;
    pf.dyLineSpacing = 500;
    pf.dxStartIndent = 240;
    pf.dySpaceAfter = 120;
    // Selecting one character is enough to format its whole paragraph. The second paragraph keeps
    // the plain format, so the comparisons below also notice a format that leaks from one
    // paragraph to the next.
    tc.SetSel(0, 1);
    tc.SetParaFormat(pf);

    tc.SetSel(0, 0);
    const wxString rtf = tc.GetText(FileTypeRtf, false);
    EXPECT_TRUE(rtf.StartsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_NE(rtf.Find("Canci\\'f3n"), wxNOT_FOUND) << rtf;
    EXPECT_NE(rtf.Find("\\'93Se\\'f1or\\'94"), wxNOT_FOUND) << rtf;
    EXPECT_NE(rtf.Find("\\u937?"), wxNOT_FOUND) << rtf;

    CTextControl back;
    back.SetRtf(rtf, true);
    EXPECT_EQ(back.GetText(FileTypeWideText, false), text);
    // Formats are compared character by character, not run by run, so the test does not depend on
    // how either document divides its text into runs.
    for (long i = 0; i < tc.GetTextLength(); ++i)
        EXPECT_EQ(RunAt(back, i), RunAt(tc, i)) << "character " << i;
    EXPECT_EQ(ParaAt(back, 0), ParaAt(tc, 0));
    EXPECT_EQ(ParaAt(back, 0).alignment, PFA_CENTER);
    // The position just past the last character belongs to the last paragraph, whose format must
    // survive as well.
    EXPECT_EQ(ParaAt(back, tc.GetTextLength()), ParaAt(tc, tc.GetTextLength()));
    // Written again, the text is the same: nothing grows on repeated round trips.
    EXPECT_EQ(back.GetText(FileTypeRtf, false), rtf);
}

TEST_F(TextControlTest, LineSpacingRulesRoundTrip)
{
    for (uint8_t rule = LineSpacingSingle; rule <= LineSpacingTwentieths; ++rule) {
        ParaFormatRecord pf = LeftPara();
        pf.bLineSpacingRule = rule;
        // Rules below LineSpacingAtLeast carry no amount of their own, so 0 is expected back. The
        // others get amounts 30 apart, so that one rule's amount cannot pass for another's.
        pf.dyLineSpacing = rule >= LineSpacingAtLeast ? 30 * (rule + 1) : 0;
        tc.SetFormattedText(wxS("a\nb"), TestFormat(), pf);
        CTextControl back;
        back.SetRtf(tc.GetText(FileTypeRtf, false), true);
        // Selects both paragraphs, so the format read back speaks for the first and the last one
        // together.
        back.SetSel(0, -1);
        ParaFormatRecord read;
        back.GetParaFormat(read);
        EXPECT_TRUE(read.dwMask & PFM_LINESPACING) << int(rule);
        EXPECT_EQ(read.bLineSpacingRule, rule);
        EXPECT_EQ(read.dyLineSpacing, pf.dyLineSpacing) << int(rule);
    }
}

TEST(RtfReader, HandMadeBytes)
{
    CTextDocument doc;
    ASSERT_TRUE(ReadRtf(wxS("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Arial;}}"
                            "\\f0\\fs44 caf\\'e9 \\u8220?x\\u8221? {\\b b}\\line l\\tab t\\page p\\par q}"),
                        doc));
    EXPECT_EQ(FromU32(doc.Text()), wxString::FromUTF8("café “x” b\vl\tt\fp\nq\n"));
    EXPECT_EQ(doc.Run(doc.RunIndexAt(0)).height, 440);
    // The bold "b" sits at position 9, after four letters, a blank, three characters of the quoted
    // x and another blank. Closing the group ends bold, so the line break at 10 is plain again.
    EXPECT_TRUE(doc.Run(doc.RunIndexAt(9)).bold);
    EXPECT_FALSE(doc.Run(doc.RunIndexAt(10)).bold);
    // Input that does not open as an RTF group is refused, not read as plain text.
    EXPECT_FALSE(ReadRtf(wxS("plain text"), doc));
    // Bytes and \u numbers side by side keep their order.
    CTextDocument mixed;
    ASSERT_TRUE(ReadRtf(wxS("{\\rtf1\\ansi\\uc1 caf\\'e9\\u8220\\'93x\\'a2\\u127?}"), mixed));
    EXPECT_EQ(FromU32(mixed.Text()), wxString::FromUTF8("café“x¢\x7f\n"));
    // Numbers past the last code point are no character; a whole code point is one.
    CTextDocument numbers;
    ASSERT_TRUE(ReadRtf(wxS("{\\rtf1\\ansi a\\u822115840?b\\u-40000?c\\u128512?d}"), numbers));
    EXPECT_EQ(FromU32(numbers.Text()), wxString::FromUTF8("abc😀d\n"));
}

// Readers decode \'hh in the code page of the font's character set: a Latin letter in a
// run of a Greek or Cyrillic font is written as a \u number, so it does not come back as
// the letter of that code page.
TEST(RtfWriter, LettersInFontsOfOtherCharacterSetsReadBackTheSame)
{
    // 161 is the Greek character set, 204 the Cyrillic one and 0 the Western one. Written as plain
    // bytes, the two letters would be CE and E9, which read back as Greek or Cyrillic letters in
    // the first two fonts.
    for (const char* charset : {"161", "204", "0"}) {
        CTextDocument doc;
        ASSERT_TRUE(ReadRtf(wxString::Format("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset%s Face;}}"
                                             "\\f0 \\u206?\\u233? x}",
                                             charset),
                            doc));
        ASSERT_EQ(FromU32(doc.Text()), wxString::FromUTF8("Îé x\n")) << charset;
        CTextDocument back;
        // The range stops one short of the length to leave out the closing newline. The reader
        // adds that newline itself, so including it would risk a second one in the copy.
        ASSERT_TRUE(ReadRtf(WriteRtf(doc, 0, doc.Length() - 1), back)) << charset;
        EXPECT_EQ(FromU32(back.Text()), FromU32(doc.Text())) << charset;
    }
}

TEST(RtfReader, LibreOfficeStyleFile)
{
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(CANTIVO_TEST_DATA "/libreoffice_style.rtf", bytes));
    CTextControl tc;
    tc.SetRtf(wxString::FromUTF8(bytes.data(), bytes.size()), true);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false),
              wxString::FromUTF8("Canción de “alabanza”\nSeñor, tú eres fiel ‘siempre’\n"));
    const RunFormat& title = RunAt(tc, 0);
    EXPECT_EQ(title.face, "Liberation Sans");
    EXPECT_EQ(title.height, 480);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.color, 0x0000FFu);
    EXPECT_EQ(ParaAt(tc, 0).alignment, PFA_CENTER);
    // The first line has 21 characters and a newline at 21, so the second paragraph starts at 22.
    // Twenty further on is the opening quote of the underlined last word.
    const long second = 22;
    EXPECT_TRUE(RunAt(tc, second).italic);
    // Colours are stored with red in the low byte, so 0xFF0000 is blue here and the title's
    // 0x0000FF is red.
    EXPECT_EQ(RunAt(tc, second).color, 0xFF0000u);
    EXPECT_EQ(RunAt(tc, second).face, "Liberation Serif");
    EXPECT_EQ(RunAt(tc, second + 20).underline, CFU_UNDERLINE);
    EXPECT_EQ(ParaAt(tc, second).alignment, PFA_LEFT);
    EXPECT_EQ(ParaAt(tc, second).lineSpacingRule, LineSpacingOneAndHalf);
}

namespace {
// Walks the PATH entries in order and returns the first executable match as a full path. Empty
// entries are passed over, and an unset PATH or no match gives an empty string, which the caller
// takes as a reason to skip.
std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    wxString dirs = path ? wxString::FromUTF8(path) : wxString();
    for (const wxString& dir : wxSplit(dirs, ':')) {
        const wxString full = dir + "/" + name;
        if (!dir.empty() && wxFileName::IsFileExecutable(full))
            return std::string(full.utf8_str());
    }
    return {};
}
} // namespace

// Our writer's output converted by LibreOffice and read back. LibreOffice is optional.
TEST_F(TextControlTest, LibreOfficeReadsOurRtf)
{
    const std::string soffice = FindProgram("soffice");
    if (soffice.empty())
        GTEST_SKIP() << "soffice not found";
    tc.SetFormattedText(wxString::FromUTF8("Señor “fiel”\nsegunda"), TestFormat(), LeftPara());
    tc.SetSel(0, 5);
    CHARFORMAT2W bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    tc.SetCharFormat(bold);
    const std::string dir = testsupport::MakeTempDir("lo");
    const std::string in = dir + "/in.rtf";
    const std::string outDir = dir + "/out";
    ASSERT_NE(tc.SaveFile(wxString::FromUTF8(in), FileTypeRtf), 0);
    // The converter keeps the file name, so its result is in.rtf again. A separate output
    // directory keeps it apart from the input.
    std::vector<std::string> args = {soffice, "--headless", "--convert-to", "rtf", "--outdir", outDir, in};
    // posix_spawn wants an array of char pointers that ends with a null. The pointers refer to the
    // strings in args, so args must stay alive and unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn returns 0 or an error number, unlike calls that return -1 and set errno.
    ASSERT_EQ(posix_spawn(&pid, soffice.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // The result file can be read only after the child has ended. A conversion that produced
    // nothing shows up in the ASSERT_TRUE below, since the output directory is new.
    waitpid(pid, &status, 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(wxString::FromUTF8(outDir + "/in.rtf"), bytes));
    CTextControl back;
    back.SetRtf(wxString::FromUTF8(bytes.data(), bytes.size()), true);
    // Compares the beginning only, because a converted file can end with an extra paragraph mark.
    // Position 7 is the "f" after the opening quote, well outside the bold first word.
    EXPECT_TRUE(back.GetText(FileTypeWideText, false).StartsWith(wxString::FromUTF8("Señor “fiel”\nsegunda")));
    EXPECT_TRUE(RunAt(back, 0).bold);
    EXPECT_FALSE(RunAt(back, 7).bold);
}

// ---------------------------------------------------------------------------
// Content operations

TEST_F(TextControlTest, AddTextPutsABlankAfterPunctuationOnly)
{
    // The comma at the end brings a blank before the next piece, while "two" ends in a letter and
    // so "three" joins it directly. With the break argument 10 the RTF piece is expected after a
    // blank, with a newline at the end of the text.
    tc.AddText(wxS("one,"), false, false, 0, false);
    tc.AddText(wxS("two"), true, false, 0, false);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), "one, two");
    tc.AddText(wxS("three"), true, false, 0, false);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), "one, twothree");
    tc.AddText(wxS("{\\rtf1 four}"), true, false, 10, true);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), "one, twothree four\n");
}

TEST_F(TextControlTest, EmptyTextAndEmptySelection)
{
    // Loading empty RTF still leaves a usable control: no characters, one page, and a format of
    // Arial at 22 pt in white for what comes next.
    tc.SetRtf(wxString(), false);
    EXPECT_EQ(tc.GetTextLength(), 0);
    EXPECT_EQ(tc.GetPageCount(), 1);
    CHARFORMAT2W cf;
    tc.GetCharFormat(cf);
    EXPECT_EQ(GetFaceName(cf), "Arial");
    EXPECT_EQ(cf.yHeight, 440);
    EXPECT_EQ(cf.crTextColor, 0xFFFFFFu);

    tc.SetFormattedText(wxS("abc"), TestFormat(500), LeftPara());
    tc.SetSel(1, 1);
    EXPECT_EQ(tc.GetText(FileTypeWideText, true), "");
    // An empty selection has no text, but its RTF still carries the format at the caret. An empty
    // control that reads it takes over the 500 twips, and the source text stays as it was.
    const wxString rtf = tc.GetText(FileTypeRtf, true);
    CTextControl format;
    format.SetRtf(rtf, true);
    EXPECT_EQ(format.GetTextLength(), 0);
    format.GetCharFormat(cf);
    EXPECT_EQ(cf.yHeight, 500);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), "abc");
}

TEST_F(TextControlTest, DeleteTextKeepsTheFormatForTextTypedThere)
{
    tc.SetFormattedText(wxS("ab"), TestFormat(), LeftPara());
    tc.SetSel(1, 2);
    CHARFORMAT2W bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    tc.SetCharFormat(bold);
    tc.DeleteText(1, 2);
    // The "b" was bold and the "a" is not. After the deletion only "a" is left, so a bold "x"
    // shows that the format of the deleted text was kept, not borrowed from its neighbour.
    tc.InsertChar(wxUniChar('x'));
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), "ax");
    EXPECT_TRUE(RunAt(tc, 1).bold);
}

TEST_F(TextControlTest, FieldsSurviveRtfAndTakeNewText)
{
    tc.SetRtf(wxString(), false);
    // The fourth argument sets the alignment: the assertions below expect 2 to read back as
    // centred and 1 as right-aligned.
    tc.InsertField(3, wxS("Psalm 23"), TestFormat(), 2, 1);
    tc.InsertField(7, wxS("KJV"), TestFormat(300), 1, 0);
    const wxString rtf = tc.GetText(FileTypeRtf, false);
    CTextControl back;
    back.SetRtf(rtf, true);
    // Starting from 0 gives the first field, each number leads to the next, and 0 at the end means
    // there are no more.
    EXPECT_EQ(back.GetNextField(0), 3);
    EXPECT_EQ(back.GetNextField(3), 7);
    EXPECT_EQ(back.GetNextField(7), 0);
    ASSERT_TRUE(back.SetFieldText(3, wxS("Psalm 24")));
    CharRange range;
    ASSERT_TRUE(back.GetFieldRange(7, range));
    // "Psalm 24" fills 0 to 8 and the newline takes position 8, so the second field covers 9 to
    // 12. Its range must still be right after the text of the field before it was replaced.
    EXPECT_EQ(range.cpMin, 9);
    EXPECT_EQ(range.cpMax, 12);
    EXPECT_EQ(back.GetText(FileTypeWideText, false), "Psalm 24\nKJV");
    EXPECT_EQ(ParaAt(back, 0).alignment, PFA_CENTER);
    EXPECT_EQ(ParaAt(back, 10).alignment, PFA_RIGHT);
}
namespace {
// An RTF text whose innermost word sits inside depth groups, the outer one included.
wxString NestedRtf(size_t depth)
{
    // The outer group counts towards the depth, so only depth - 1 braces are added: a depth of 3
    // gives {\rtf1 {{deep}}}. The depth must be at least 1, since 0 - 1 wraps round in a size_t.
    return wxS("{\\rtf1 ") + wxString(wxS('{'), depth - 1) + wxS("deep") + wxString(wxS('}'), depth - 1) + wxS("}");
}
} // namespace

// Deep nesting is refused with a reason instead of growing the reader's state without
// bound; nesting up to the limit still reads.
TEST(RtfReader, GroupNestingIsLimited)
{
    CTextDocument doc;
    wxString error;
    ASSERT_TRUE(ReadRtf(NestedRtf(1000), doc, nullptr, &error)) << error;
    EXPECT_EQ(FromU32(doc.Text()), wxS("deep\n"));
    // 1001 is the first depth refused and pins the limit exactly; 200000 stands for input far
    // beyond it.
    for (size_t depth : {size_t(1001), size_t(200000)}) {
        CTextDocument refused;
        // Without this, the message from the first depth could satisfy the check for the second.
        error.clear();
        EXPECT_FALSE(ReadRtf(NestedRtf(depth), refused, nullptr, &error)) << depth;
        EXPECT_TRUE(error.Contains(wxS("nested deeper than 1000"))) << error;
    }
}

TEST_F(TextControlTest, TooDeeplyNestedRtfLoadsNothing)
{
    tc.LoadText(wxS("kept"), FileTypeWideText, false);
    // The capture covers both loads and lasts until GetCapturedStderr, so the assertions in
    // between must not end the test early.
    testing::internal::CaptureStderr();
    tc.LoadText(NestedRtf(5000), FileTypeRtf, false);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), wxS("kept"));

    const std::string dir = testsupport::MakeTempDir("nested");
    const std::string path = dir + "/deep.rtf";
    std::ofstream(path, std::ios::binary) << NestedRtf(5000).ToStdString();
    tc.LoadFile(wxString::FromUTF8(path));
    const std::string err = testing::internal::GetCapturedStderr();
    // A refused file leaves its mark in the type alone: it becomes unknown while the old text
    // stays. A missing file behaves differently and empties the control, as SaveAndLoadFiles
    // checks.
    EXPECT_EQ(tc.GetFileType(), FileTypeUnknown);
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), wxS("kept"));
    EXPECT_NE(err.find("deep.rtf: RTF groups nested deeper than 1000"), std::string::npos) << err;
}


// ---------------------------------------------------------------------------
// Files

TEST(TextControlFiles, DetectsTypesByExtensionAndContent)
{
    const std::string dir = testsupport::MakeTempDir("types");
    struct Case { const char* name; std::string bytes; int type; };
    // Content outweighs the extension where it is telling: RTF in a .txt is RTF, and plain words
    // in a .rtf are text. Where content says nothing, as with "hello", a known extension decides
    // and an unknown one gives no type. The explicit lengths keep the zero bytes of the UTF-16
    // samples, at which a plain literal would stop.
    const Case cases[] = {
        {"plain.rtf", "just words\r\n", FileTypeText8},
        {"rich.txt", "{\\rtf1 x}", FileTypeRtf},
        {"wide.txt", std::string("\xFF\xFE<\0H\0T\0M\0L\0>\0", 14), FileTypeHtml},
        {"wide2.dat", std::string("\xFF\xFEh\0i\0", 6), FileTypeWideTextBom},
        {"bin.rtf", std::string("ab\x01\x02", 4), FileTypeBinary},
        {"page.htm", "<!DOCTYPE  html><p>x", FileTypeHtml},
        {"notes.txt", "hello", FileTypeTextByExtension},
        {"nothing.xyz", "hello", FileTypeUnknown},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(CTextControl::DetectFileType(wxString::FromUTF8(path), 0), c.type) << c.name;
    }
    // With no file to look into, the extension alone decides.
    EXPECT_EQ(CTextControl::DetectFileType(wxString::FromUTF8(dir + "/missing.doc"), 0), FileTypeWordDocument);
    EXPECT_EQ(CTextControl::FileTypeFromExtension(wxS("a.HTML")), FileTypeHtml);
    EXPECT_EQ(CTextControl::StreamFormatForFileType(FileTypeWideText), 7);
}

// 8-bit files are UTF-8 only when every sequence is well-formed; anything else, overlong
// forms, surrogates and code points past U+10FFFF included, reads as Windows-1252
// instead of as an empty text.
TEST(TextControlFiles, EightBitTextIsUtf8OnlyWhenStrictlyWellFormed)
{
    const std::string dir = testsupport::MakeTempDir("utf8");
    // The second case holds U+FFFD itself and U+10FFFF, both valid, so a replacement character in
    // the text must not be taken for a decoding failure. Each malformed case expects one character
    // per byte: C0 and AF become two characters, and 90, which Windows-1252 leaves undefined, is
    // expected as U+0090.
    const struct {
        std::string bytes;
        const char* text;   // UTF-8 of the expected text
    } cases[] = {
        {"Se\xC3\xB1or m\xC3\xADo", "Señor mío"},
        {"\xF0\x9F\x8E\xB5 \xEF\xBF\xBD \xF4\x8F\xBF\xBF", "\xF0\x9F\x8E\xB5 \xEF\xBF\xBD \xF4\x8F\xBF\xBF"},
        {"Se\xC0\xAFor mio", "SeÀ¯or mio"},                  // overlong '/'
        {"a\xE0\x80\xAF", "aà€¯"},                          // overlong, three bytes
        {"a\xF0\x80\x80\xAF", "að€€¯"},                    // overlong, four bytes
        {"a\xED\xA0\x80", "aí\xC2\xA0€"},                   // a surrogate
        {"a\xF4\x90\x80\x80", "aô\xC2\x90€€"},              // above U+10FFFF
        {"a\xF8\x88\x80\x80\x80", "aø\xCB\x86€€€"},          // five-byte form
        {"caf\xE9", "café"},                                  // plain Windows-1252
        {"Se\xC3", "SeÃ"},                                    // cut off at the end
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir + "/" + std::to_string(++n) + ".txt";
        std::ofstream(path, std::ios::binary) << c.bytes;
        CTextControl tc;
        tc.LoadFile(wxString::FromUTF8(path));
        EXPECT_EQ(tc.GetFileType(), FileTypeTextByExtension) << n;
        EXPECT_EQ(tc.GetText(FileTypeWideText, false), wxString::FromUTF8(c.text)) << n;
    }
}

TEST_F(TextControlTest, SaveAndLoadFiles)
{
    const std::string dir = testsupport::MakeTempDir("files");
    tc.SetFormattedText(wxString::FromUTF8("Aleluya\nAmén"), TestFormat(), LeftPara());
    tc.SetSaveSetting(0, 12000);
    tc.SetSaveSetting(1, 6750);
    const wxString rtfPath = wxString::FromUTF8(dir + "/song.rtf");
    ASSERT_NE(tc.SaveFile(rtfPath, FileTypeRtf), 0);
    const wxString wide = wxString::FromUTF8(dir + "/song.txt");
    ASSERT_NE(tc.SaveFile(wide, FileTypeWideText), 0);

    CTextControl back;
    // The page starts at a different size, so the height of 6750 checked below can only have come
    // from the saved file.
    back.SetPageSize(5000, 5000);
    back.LoadFile(rtfPath);
    EXPECT_EQ(back.GetFileType(), FileTypeRtf);
    EXPECT_EQ(back.GetPageHeight(), 6750);
    // Text loaded from the RTF file ends with a newline that was not in the source. The wide text
    // file below comes back without one.
    EXPECT_EQ(back.GetText(FileTypeWideText, false), wxString::FromUTF8("Aleluya\nAmén\n"));
    back.LoadFile(wide);
    // Saved as plain wide text but detected as wide text with a mark, because the saved file
    // starts with a byte order mark.
    EXPECT_EQ(back.GetFileType(), FileTypeWideTextBom);
    EXPECT_EQ(back.GetText(FileTypeWideText, false), wxString::FromUTF8("Aleluya\nAmén"));
    back.LoadFile(wxString::FromUTF8(dir + "/missing.rtf"));
    EXPECT_EQ(back.GetFileType(), FileTypeWideText);
    EXPECT_EQ(back.GetTextLength(), 0);
}

// ---------------------------------------------------------------------------
// Pages

TEST_F(TextControlTest, TextThatNeedsThreePagesSplitsTheSameWayEachRun)
{
    tc.SetFormattedText(wxS("x"), TestFormat(), LeftPara());
    const int lineHeight = tc.GetTextHeight();
    ASSERT_GT(lineHeight, 0);
    // Whole lines that fit on a page, measured from a single line so that the test holds for
    // whatever font metrics are in use. With 7 lines per page, the text below has 15 lines and
    // divides into 7, 7 and 1.
    const int perPage = tc.GetUsableHeight() / lineHeight;
    ASSERT_GE(perPage, 2);
    const wxString text = Lines(2 * perPage + 1);

    std::vector<std::pair<wxString, int>> first;
    for (int run = 0; run < 2; ++run) {
        // CutPages used up the text and left page mode on, so each run sets the page and the text
        // up again.
        tc.SetPageToScreenAspect(PageMargins{600, 375, 600, 375});
        tc.SetFormattedText(text, TestFormat(), LeftPara());
        EXPECT_EQ(tc.GetPageCount(), 3);
        const auto pages = CutPages(tc);
        ASSERT_EQ(pages.size(), 3u);
        // 10 is the newline the page ended at, and 0 marks the last page. The newline is not part
        // of the page's text, which therefore equals Lines(perPage) exactly.
        EXPECT_EQ(pages[0].second, 10);
        EXPECT_EQ(pages[1].second, 10);
        EXPECT_EQ(pages[2].second, 0);
        EXPECT_EQ(pages[0].first, Lines(perPage));
        EXPECT_TRUE(pages[2].first.EndsWith(wxString::Format("Line %d", 2 * perPage + 1)));
        if (run == 0)
            first = pages;
        else
            EXPECT_EQ(pages, first);
    }
}

// Cutting pages off a long paragraph lays out the page or two that the cut needs, not all
// the text that is left: a run of 30,000 characters was shaped whole again for each of
// its 150 pages. The pages, joined, give the text back.
TEST_F(TextControlTest, CuttingPagesOffALongParagraphShapesEachCharacterAFewTimes)
{
    // Letters and words in no repeating order, so that no piece of the text is laid out
    // like another.
    static const char* const kWords[] = {"amazing", "grace", "how", "sweet", "the", "sound", "that", "saved"};
    wxString letters, words;
    // A linear congruential sequence that relies on 32-bit wraparound, so every run builds the
    // same text. The upper 16 bits pick the letter and word because the low bits of such a
    // sequence repeat after short periods. The first text is one word without any blank, the
    // second has blanks to break at.
    for (uint32_t x = 1; letters.length() < 30000; x = x * 1103515245u + 12345u) {
        letters += wxUniChar('a' + (x >> 16) % 26);
        if (words.length() < 30000)
            words += wxString(kWords[(x >> 16) % 8]) + wxS(" ");
    }
    const wxString cases[] = {letters, words};
    for (const wxString& text : cases) {
        SCOPED_TRACE(text.Left(20).utf8_string());
        tc.SetPageToScreenAspect(PageMargins{600, 375, 600, 375});
        tc.SetFormattedText(text, TestFormat(), LeftPara());
        // The counter runs on over the control's whole life, so the cost of the cutting is the
        // difference between two readings.
        const int64_t before = tc.GetCharactersShaped();
        const auto pages = CutPages(tc, 1000);
        const int64_t shaped = tc.GetCharactersShaped() - before;
        EXPECT_GT(pages.size(), 100u);
        // Staying under the limit passed to CutPages shows that it ran out of text, not out of
        // turns.
        EXPECT_LT(pages.size(), 1000u);
        // For 30,000 characters this allows 240,000. Shaping all the remaining text for each of
        // 150 pages would come to more than two million.
        EXPECT_LE(shaped, 8 * int64_t(text.length()));
        EXPECT_LE(tc.GetLongestShapedText(), 512);
        wxString joined;
        for (const auto& page : pages)
            joined += page.first;
        EXPECT_EQ(joined, text);
    }
}

TEST_F(TextControlTest, PageBreaksAndWrappedLines)
{
    tc.SetFormattedText(wxS("first"), TestFormat(), LeftPara());
    // An empty piece with 12 as its break argument adds just a page break between the two words.
    tc.AddText(wxS(""), true, false, 12, false);
    tc.AddText(wxS("second"), true, false, 0, false);
    EXPECT_EQ(tc.GetPageCount(), 2);
    CharRange range;
    std::pair<long, long> frameEnd{0, 0};
    tc.SetViewMode(ViewModePage);
    EXPECT_EQ(tc.SelectPage(range, frameEnd, 1), 12);
    EXPECT_EQ(tc.GetText(FileTypeWideText, true), "first");
    // After SelectPage the break itself is no longer in the text; it lives on only as the returned
    // 12.
    EXPECT_EQ(tc.GetText(FileTypeWideText, false), "firstsecond");

    // A paragraph that runs over a page ends it with 0; the blank it broke at opens the next page.
    wxString words;
    for (int i = 0; i < 200; ++i)
        words += wxS("word ");
    words.Trim();
    tc.SetFormattedText(words, TestFormat(), LeftPara());
    const auto pages = CutPages(tc);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0].second, 0);
    EXPECT_TRUE(pages[0].first.EndsWith("word"));
    wxString joined = pages[0].first;
    for (size_t i = 1; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].first.StartsWith(" ")) << i;
        joined += pages[i].first;
    }
    EXPECT_EQ(joined, words);
}

TEST_F(TextControlTest, FitFontToPage)
{
    tc.SetFormattedText(wxS("short"), TestFormat(), LeftPara());
    // Text that already fits returns the size asked for and is not touched: the run stays at 720,
    // not 880.
    EXPECT_EQ(tc.FitFontToPage(880), 880);
    EXPECT_EQ(RunAt(tc, 0).height, 720);

    tc.SetFormattedText(Lines(20), TestFormat(880), LeftPara());
    ASSERT_GT(tc.GetPageCount(), 1);
    const int size = tc.FitFontToPage(880);
    EXPECT_LT(size, 880);
    EXPECT_EQ(tc.GetPageCount(), 1);
    EXPECT_EQ(RunAt(tc, 0).height, size);

    // Text that fits at no size ends below the smallest step by the last half-step.
    tc.SetFormattedText(Lines(400, wxS("Many words on every line")), TestFormat(160), LeftPara());
    EXPECT_EQ(tc.FitFontToPage(160), 119);
    EXPECT_EQ(RunAt(tc, 0).height, 119);
}

// The size found is the one the step-down sequence gives (tens of points above 72 pt,
// then the common sizes): texts that fit early, late, off the steps and at no size, from
// ordinary and from hostile start sizes. Answers recorded from walking the steps one by
// one; a start size of 1638 pt costs a few layouts, not one per step.
TEST_F(TextControlTest, FitFontToPageFindsTheStepSizeWithFewLayouts)
{
    wxString words;
    for (int i = 0; i < 200; ++i)
        words += wxS("word ");
    words.Trim();
    const wxString stanza = wxS("Amazing grace, how sweet the sound\nThat saved a wretch like me\n"
                                "I once was lost, but now am found\nWas blind, but now I see");
    struct Case {
        const char* name;
        wxString text;
        int start;
        int expected;
    };
    // Halving the at most 175 steps from 1638 pt, 5 refining steps and the last check;
    // stepping down one size at a time took up to 179.
    const int mostLayouts = 14;
    const Case cases[] = {
        {"twenty lines at 44 pt", Lines(20), 880, 268},
        {"a paragraph at 72 pt", words, 1440, 334},
        {"a stanza at 200 pt", stanza, 4000, 862},
        {"thirty lines at 73 pt, off the steps", Lines(30), 1460, 179},
        {"thirty lines at 82.5 pt", Lines(30), 1650, 179},
        {"a stanza at 1638 pt", stanza, kMaxFontTwips, 862},
        {"two words at 1638 pt", wxS("Amazing grace"), kMaxFontTwips, 2681},
        {"fits at no size from 8 pt", Lines(400, wxS("Many words on every line")), 160, 119},
        {"fits at no size from 1638 pt", Lines(400, wxS("Many words on every line")), kMaxFontTwips, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tc.SetFormattedText(c.text, TestFormat(c.start), LeftPara());
        // More than one page makes sure that there is something to fit. The call also lays the
        // text out at its start size before the counter is read, so that layout is not charged to
        // the fitting.
        ASSERT_GT(tc.GetPageCount(), 1);
        const int before = tc.GetLineBreakRuns();
        const int size = tc.FitFontToPage(c.start);
        const int layouts = tc.GetLineBreakRuns() - before;
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(RunAt(tc, 0).height, size);
        EXPECT_LE(layouts, mostLayouts);
    }

    // Text of mixed sizes starts from the size asked for.
    tc.SetFormattedText(Lines(30), TestFormat(480), LeftPara());
    CHARFORMAT2W big;
    big.dwMask = CFM_SIZE;
    big.yHeight = 2400;
    // Only the first word gets 120 pt and the rest stays at 24 pt. The result must still equal
    // that of the uniform thirty lines, 179, with one size applied to all of it.
    tc.SetSel(0, 4);
    tc.SetCharFormat(big);
    ASSERT_GT(tc.GetPageCount(), 1);
    const int before = tc.GetLineBreakRuns();
    EXPECT_EQ(tc.FitFontToPage(kMaxFontTwips), 179);
    EXPECT_EQ(RunAt(tc, 0).height, 179);
    EXPECT_LE(tc.GetLineBreakRuns() - before, mostLayouts);
}

// A control that laid out text before gives the same pages as a fresh one after the
// text, its format or the page width change, and after going back to earlier settings.
TEST_F(TextControlTest, LayoutsLaidOutBeforeNeverOutliveTheirText)
{
    struct Step {
        wxString text;
        int height;
        int sideMargin;
    };
    // The steps change one thing at a time where they can, first the height, then the margins,
    // then the text, and return to 40 lines at 720 and 600 in between. One step alters just the
    // last line, which a check of the text's beginning would miss.
    const Step steps[] = {
        {Lines(40), 720, 600},  {Lines(40), 880, 600},          {Lines(40), 880, 2400},
        {Lines(12, wxS("Words that wrap onto a second line")), 720, 600},
        {Lines(12, wxS("Words that wrap onto a second line")), 720, 2400},
        {Lines(40), 720, 600},  {Lines(39) + "\nLine forty, now a much longer line that has to wrap", 720, 600},
        {Lines(40), 720, 2400}, {Lines(40, wxS("Verse")), 720, 600},
    };
    for (const Step& step : steps) {
        tc.SetPageToScreenAspect(PageMargins{step.sideMargin, 375, step.sideMargin, 375});
        tc.SetFormattedText(step.text, TestFormat(step.height), LeftPara());
        CTextControl fresh;
        fresh.Create(true, false);
        fresh.SetPageToScreenAspect(PageMargins{step.sideMargin, 375, step.sideMargin, 375});
        fresh.SetFormattedText(step.text, TestFormat(step.height), LeftPara());
        EXPECT_EQ(tc.GetPageCount(), fresh.GetPageCount()) << step.height << " " << step.sideMargin;
        // Equal page counts could hide stale line breaks, so the first page is also compared pixel
        // by pixel.
        const RgbaImage mine = tc.RenderPage(480, 0, false);
        const RgbaImage theirs = fresh.RenderPage(480, 0, false);
        EXPECT_TRUE(mine.pixels == theirs.pixels) << step.height << " " << step.sideMargin;
    }
}

// Pictures are straight (not premultiplied) RGBA: red text keeps full red at every
// covered pixel, its edges are only partly opaque, and the page around it is clear.
TEST_F(TextControlTest, RenderedPixelsAreStraightRgba)
{
    CHARFORMAT2W red = TestFormat(1440);
    red.crTextColor = MakeColorRef(255, 0, 0);
    red.dwMask |= CFM_COLOR;
    // An automatic colour would take precedence over crTextColor, so the flag has to go for the
    // red to show.
    red.dwEffects &= ~CFE_AUTOCOLOR;
    tc.SetFormattedText(wxS("Gloria"), red, LeftPara());
    const RgbaImage image = tc.RenderPage(640, 0, false);
    size_t covered = 0, partial = 0, clear = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint8_t r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2], a = image.pixels[i + 3];
        if (a == 0) {
            ++clear;
            continue;
        }
        ++covered;
        partial += a < 255;
        // Holds for partly covered pixels too: with premultiplied colour, an edge pixel at half
        // coverage would have a red of about 128 instead of 255.
        ASSERT_EQ(r, 255) << "pixel " << i / 4;
        ASSERT_EQ(g, 0) << "pixel " << i / 4;
        ASSERT_EQ(b, 0) << "pixel " << i / 4;
    }
    EXPECT_GT(covered, 100u);
    EXPECT_GT(partial, 0u);
    EXPECT_GT(clear, covered);
}

TEST_F(TextControlTest, RendersPagesWithoutADisplayOnAnyThread)
{
    tc.SetFormattedText(Lines(3), TestFormat(), LeftPara());
    const RgbaImage image = tc.RenderPage(480, 0, false);
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 270);
    size_t white = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        if (image.pixels[i + 3] == 255 && image.pixels[i] == 255 && image.pixels[i + 1] == 255)
            ++white;
    EXPECT_GT(white, 50u);

    const wxString text = Lines(40);
    tc.SetFormattedText(text, TestFormat(), LeftPara());
    const int pagesHere = tc.GetPageCount();
    int pagesThere = 0;
    // The worker builds a control of its own and shares only the constant text and the result.
    // pagesThere is read after the join, so no lock is needed.
    std::thread worker([&] {
        CTextControl other;
        other.Create(true, false);
        other.SetPageToScreenAspect(PageMargins{600, 375, 600, 375});
        other.SetFormattedText(text, TestFormat(), LeftPara());
        pagesThere = other.GetPageCount();
    });
    worker.join();
    EXPECT_EQ(pagesThere, pagesHere);
}

namespace {

// Sizes and margins beyond what the layout holds overflowed its int arithmetic (the
// coordinates are 1/1024 twips in an int).
TEST(TextControl, ExtremeSizesMarginsAndFormatsAreBroughtWithinTheLayout)
{
    // Each limit is tried one past its edge as well as at the ends of the type. INT32_MIN matters
    // by itself, since its negation does not fit an int.
    const int32_t extremes[] = {INT32_MIN, -kMaxLayoutTwips - 1, -1, 0, kMaxLayoutTwips + 1, INT32_MAX};
    for (int32_t value : extremes) {
        SCOPED_TRACE(value);
        CTextControl tc;
        tc.Create(true);
        const bool pageTaken = tc.SetPageSize(value, value);
        EXPECT_LE(tc.GetPageWidth(), kMaxLayoutTwips);
        EXPECT_LE(tc.GetPageHeight(), kMaxLayoutTwips);
        // Zero and negative page sizes are refused, while sizes that are too large are accepted
        // and cut down to the limit.
        EXPECT_EQ(pageTaken, value > 0);
        tc.SetPageMargins(PageMargins{value, value, value, value});
        // Margins wider than the page must still leave one twip each way, so that the layout has a
        // width and height to work with.
        EXPECT_GE(tc.GetUsableWidth(), 1);
        EXPECT_GE(tc.GetUsableHeight(), 1);

        CHARFORMAT2W cf = TestFormat(value);
        cf.dwMask |= CFM_OFFSET;
        cf.yOffset = value;
        ParaFormatRecord pf = LeftPara();
        pf.dwMask |= PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_SPACEBEFORE | PFM_SPACEAFTER;
        pf.dxStartIndent = pf.dxRightIndent = pf.dxOffset = value;
        pf.dySpaceBefore = pf.dySpaceAfter = pf.dyLineSpacing = value;
        // These are the rules that use dyLineSpacing, so each one brings the extreme value into
        // the layout by its own path.
        for (uint8_t rule : {LineSpacingAtLeast, LineSpacingExactly, LineSpacingTwentieths}) {
            pf.bLineSpacingRule = rule;
            tc.SetFormattedText(wxS("Amazing grace\nhow sweet the sound\nthat saved a wretch"), cf, pf);
            const RunFormat& rf = RunAt(tc, 0);
            EXPECT_GE(rf.height, 1);
            EXPECT_LE(rf.height, kMaxFontTwips);
            EXPECT_LE(std::abs(rf.offset), kMaxLayoutTwips);
            const ParaStyle& ps = ParaAt(tc, 0);
            for (int32_t twips : {ps.startIndent, ps.rightIndent, ps.offset, ps.spaceBefore, ps.spaceAfter, ps.lineSpacing})
                EXPECT_LE(std::abs(twips), kMaxLayoutTwips);
            tc.SetViewMode(ViewModePage);
            EXPECT_GE(tc.GetPageCount(), 1);
            EXPECT_GE(tc.GetTextHeight(), 0);
            EXPECT_GE(tc.GetTextWidth(), 0);
            EXPECT_EQ(tc.RenderPage(64, 0, true).width, 64);
            // Back to edit mode, so that the next rule sets its text in the same mode as the first
            // one did.
            tc.SetViewMode(ViewModeEdit);
        }
    }
}

} // namespace
