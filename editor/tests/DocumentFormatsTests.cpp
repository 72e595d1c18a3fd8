// Documents of other programs through the text control: word-processor and HTML files
// converted by LibreOffice, PDF pages written by us and read back against pdftotext, and
// the old control's own format refused.
#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Takes documents through the text control in both directions and checks what survives: words,
// bold, pictures, tables and page colour. The fixture gives each test a new control and a
// temporary directory. Input comes from a script, a literal string or the control's own SaveFile;
// LoadFile then reads it, for saved files mostly into a second control, so that nothing can be
// left over from the first. Contents are compared through Text, or through WordsOf where readers
// place blanks differently.
wxString Text(const CTextControl& tc)
{
    return FromU32(tc.Document().Text());
}

// Words only: the readers and pdftotext differ in blanks and line ends.
wxString WordsOf(wxString s)
{
    // Turns each kind of separator, page and line breaks included, into a plain space, so one
    // split on ' ' finds all the words.
    for (auto it = s.begin(); it != s.end(); ++it)
        if (wxIsspace(*it) || *it == wxUniChar(0x0C) || *it == wxUniChar(0x0B))
            *it = ' ';
    wxString out;
    // Neighbouring blanks give empty pieces, which are dropped: "a  b" splits into "a", "" and "b"
    // and comes out as "a b".
    for (const wxString& w : wxSplit(s, ' '))
        if (!w.empty())
            out += (out.empty() ? "" : " ") + w;
    return out;
}

class DocumentFormatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
        tc.Create(true, false);
        tc.SetPageToScreenAspect(PageMargins{});
        dir = testsupport::MakeTempDir("formats");
    }
    void NeedOffice()
    {
        if (FindProgramOnSearchPath("soffice").empty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // The control takes a wxString, while child processes get dir + "/name" as a UTF-8
    // std::string. Both forms name the same file.
    wxString Path(const std::string& name) const { return wxString::FromUTF8(dir + "/" + name); }

    CTextControl tc;
    std::string dir;
};

} // namespace

TEST_F(DocumentFormatsTest, WordAndHtmlFilesConvertThroughLibreOffice)
{
    NeedOffice();
    // The system's Python, which has python3-docx (a Python of the user's may not).
    const std::string python = wxFileExists("/usr/bin/python3") ? "/usr/bin/python3" : FindProgramOnSearchPath("python3");
    // The skip stands in the test body itself, so it ends the test here, before the script is
    // written.
    if (python.empty())
        GTEST_SKIP() << "python3 is not installed";
    // A word-processor document made by python-docx; the control knows it by ".doc".
    const std::string script = "import docx,sys\nd=docx.Document()\np=d.add_paragraph('Hello from ')\n"
                               "p.add_run('Word').bold=True\nd.add_paragraph('Second paragraph')\nd.save(sys.argv[1])\n";
    ASSERT_TRUE(WriteFileAtomically(Path("make.py"), script));
    // The script saves to the path in its first argument. python-docx writes its usual format
    // whatever the name ends in, so the file is a docx under a ".doc" name.
    ASSERT_EQ(RunChildProcess({python, dir + "/make.py", dir + "/letter.doc"}, 60000),
              ChildRunResult::Succeeded);
    ASSERT_TRUE(tc.LoadFile(Path("letter.doc")));
    EXPECT_EQ(tc.GetFileType(), FileTypeWordDocument);
    const wxString word = Text(tc);
    // The words were added as two runs of one paragraph, the second one bold, and must come back
    // joined with no break between them.
    EXPECT_NE(word.Find("Hello from Word"), wxNOT_FOUND) << word;
    EXPECT_NE(word.Find("Second paragraph"), wxNOT_FOUND);
    // The index found in the text is used as a document position, which works because Text returns
    // the document's characters in order.
    const long at = word.Find("Word");
    EXPECT_TRUE(tc.Document().Run(tc.Document().RunIndexAt(at)).bold);

    ASSERT_TRUE(WriteFileAtomically(Path("page.htm"), std::string("<html><body><p>Amazing <b>grace</b></p>"
                                                                    "<p>how sweet</p></body></html>")));
    ASSERT_TRUE(tc.LoadFile(Path("page.htm")));
    EXPECT_EQ(tc.GetFileType(), FileTypeHtml);
    // The paragraph break between "grace" and "how" is a separator to WordsOf, so the line ends
    // chosen by the converter do not matter.
    EXPECT_EQ(WordsOf(Text(tc)), "Amazing grace how sweet");
    EXPECT_TRUE(tc.Document().Run(tc.Document().RunIndexAt(Text(tc).Find("grace"))).bold);
}

TEST_F(DocumentFormatsTest, SavedWordFileKeepsTextPictureTableAndPageColour)
{
    NeedOffice();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    // Releases only the drawing context. The surface has its own reference and is still needed for
    // the PNG, so it is destroyed last.
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, (dir + "/blue.png").c_str());
    cairo_surface_destroy(surface);

    tc.SetRtf(wxString(), false);
    tc.AddText(wxS("Verse one"), false, false, 0, false);
    // Puts the caret behind the text, so the picture follows "Verse one" instead of replacing or
    // splitting it.
    tc.SetSel(tc.GetTextLength(), tc.GetTextLength());
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    ASSERT_NE(tc.InsertImage(720, Path("blue.png"), cf, -1, 0), 0);
    // A table of two rows by three cells after the picture.
    tc.SetSel(tc.GetTextLength(), tc.GetTextLength());
    tc.SetEditMode(TextEditModeEditable);
    ASSERT_TRUE(tc.InsertTable(2, 3));
    // Goes to the caret, which InsertTable has left in a cell. The "T\a" looked for after loading
    // depends on that.
    tc.TypeChar(U'T');
    // The green given here is what GetPageColor must return from the reloaded file, and what the
    // HTML must carry as bgcolor.
    tc.SetSaveSetting(7, int32_t(MakeColorRef(0, 0x80, 0)));
    ASSERT_EQ(tc.SaveFile(Path("song.doc"), FileTypeWordDocument), 1);

    CTextControl back;
    back.Create(true, false);
    ASSERT_TRUE(back.LoadFile(Path("song.doc")));
    EXPECT_NE(Text(back).Find("Verse one"), wxNOT_FOUND);
    ASSERT_EQ(back.Document().Objects().size(), 1u);
    // The width has been through another file format, so anything from 690 to 750 twips passes.
    EXPECT_NEAR(back.Document().Objects()[0].width, 720, 30);
    const wxString text = Text(back);
    // Finds the typed letter directly before a cell mark, which shows that it is still the whole
    // end of its cell.
    const long cell = text.Find("T\a");
    ASSERT_NE(cell, wxNOT_FOUND) << text;
    EXPECT_EQ(back.Document().Para(back.Document().ParaIndexAt(cell)).cellRights.size(), 3u);
    // Two rows of three cells give six cell marks. A lost or an added cell would change the count.
    EXPECT_EQ(text.Freq(wxUniChar(0x07)), 6);
    uint32_t color = 0;
    EXPECT_TRUE(back.GetPageColor(color));
    EXPECT_EQ(color, MakeColorRef(0, 0x80, 0));

    // HTML out as well.
    ASSERT_EQ(tc.SaveFile(Path("song.html"), FileTypeHtml), 1);
    std::string html;
    ASSERT_TRUE(ReadWholeFile(Path("song.html"), html));
    EXPECT_NE(html.find("Verse"), std::string::npos);
    // MakeColorRef(0, 0x80, 0) written as red, green and blue in hex is #008000.
    EXPECT_NE(html.find("bgcolor=\"#008000\""), std::string::npos);
}

TEST_F(DocumentFormatsTest, XmlFilesAreWrittenAndReadBackThroughLibreOffice)
{
    NeedOffice();
    tc.SetRtf(wxString(), false);
    tc.AddText(wxS("Great is thy faithfulness"), false, false, 0, false);
    tc.SetSel(0, 5);
    tc.ChangeCharAttribute(0x8004);
    ASSERT_EQ(tc.SaveFile(Path("hymn.xml"), FileTypeXml), 1);
    std::string xml;
    ASSERT_TRUE(ReadWholeFile(Path("hymn.xml"), xml));
    // rfind with position 0 can match only at the very start, so this tests that the file begins
    // with the XML declaration.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);

    CTextControl back;
    back.Create(true, false);
    ASSERT_TRUE(back.LoadFile(Path("hymn.xml")));
    EXPECT_EQ(back.GetFileType(), FileTypeXml);
    EXPECT_EQ(WordsOf(Text(back)), "Great is thy faithfulness");
    EXPECT_TRUE(back.Document().Run(back.Document().RunIndexAt(0)).bold);
    // Position 7 is the "s" of "is", behind the bold "Great" at 0 to 4, so bold must have ended
    // where it did before saving.
    EXPECT_FALSE(back.Document().Run(back.Document().RunIndexAt(7)).bold);
}

TEST_F(DocumentFormatsTest, PdfPagesAreWrittenAndReadBackAsPdftotextReadsThem)
{
    tc.SetRtf(wxString(), false);
    tc.AddText(wxS("First page words"), false, false, 12, false);
    tc.AddText(wxS("Second page here"), true, false, 0, false);
    // The saving is checked before pdftotext is looked for, so it is tested even where that
    // program is not installed.
    ASSERT_EQ(tc.SaveFile(Path("two.pdf"), FileTypePdf), 1);

    const std::string pdftotext = FindProgramOnSearchPath("pdftotext");
    if (pdftotext.empty())
        GTEST_SKIP() << "pdftotext is not installed";
    std::string reference;
    // The "-" makes pdftotext write to standard output instead of a file.
    ASSERT_TRUE(RunChildProcessForOutput({pdftotext, dir + "/two.pdf", "-"}, 30000, reference));
    // pdftotext ends every page with a form feed, the last one too, so two pages give two. The
    // control puts one only between pages, hence the 1 expected below.
    EXPECT_EQ(std::count(reference.begin(), reference.end(), '\f'), 2);

    CTextControl back;
    back.Create(true, false);
    ASSERT_TRUE(back.LoadFile(Path("two.pdf")));
    EXPECT_EQ(back.GetFileType(), FileTypePdf);
    const wxString text = Text(back);
    ASSERT_EQ(text.Freq(wxUniChar(0x0C)), 1) << text;
    EXPECT_EQ(WordsOf(text.BeforeFirst(wxUniChar(0x0C))), "First page words");
    // WordsOf treats form feeds as blanks, so the differing counts do not disturb this comparison.
    EXPECT_EQ(WordsOf(text), WordsOf(wxString::FromUTF8(reference)));
}

TEST_F(DocumentFormatsTest, RefusedFilesKeepTheContent)
{
    tc.AddText(wxS("kept"), false, false, 0, false);
    // The old control's own document header: version word, a second word, header length.
    std::string own(64, '\0');
    own[0] = char(0xB0);
    own[1] = 0x01;
    own[2] = 0x01;
    own[4] = 20;
    ASSERT_TRUE(WriteFileAtomically(Path("old.swd"), own));
    EXPECT_FALSE(tc.LoadFile(Path("old.swd")));
    // The type is reported although loading failed: the format was recognised and then refused.
    EXPECT_EQ(tc.GetFileType(), FileTypeOwnFormat);
    EXPECT_EQ(Text(tc), "kept");

    // Starts like a PDF but has no objects or pages, so it cannot be turned down by its first
    // bytes alone.
    ASSERT_TRUE(WriteFileAtomically(Path("broken.pdf"), std::string("%PDF-1.4 nothing else")));
    EXPECT_FALSE(tc.LoadFile(Path("broken.pdf")));
    // The text must outlast a load that fails partway, so the old content may not be cleared for
    // good before the new one has been read.
    EXPECT_EQ(Text(tc), "kept");
}
