/*
 * Lays out text, Bible, song and key cues and checks the pages, labels, tags and stored records
 * that result. The fixture supplies the output size through a global that tests change midway to
 * force a new layout, and layout tests pin the font so that line counts hold on other machines.
 * Page lists are compared as numbers, with leading blank pages showing as negatives. Record tests
 * write a cue to memory, a file or XML, sometimes edit the bytes or nodes by hand, and read it
 * back. Several tests use one shared text control, whose contents and counters carry over between
 * uses.
 */
#include "editor/TextControl.h"
#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/TextTags.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The output size in pixels that the layout code is told. Assigning to it in the middle of a test
// has the effect of moving the show to another screen.
std::pair<int, int> g_outputSize{1920, 1080};

// Every test lays text out on a known output and in a font present on every build machine.
class TextCues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An earlier test may have left another shape here, so the size is put back before each
        // test.
        g_outputSize = {1920, 1080};
        // The function reads the global on every call instead of keeping a copy, which is what
        // lets a test change the size without registering a new provider.
        CTextControl::SetMainOutputSizeProvider([] { return g_outputSize; });
    }
    void TearDown() override { CTextControl::SetMainOutputSizeProvider(nullptr); }
};

// Heights are in twips, twenty to a point, so the 880 used in most tests is a 44 point font. Six
// such lines fill a page of the 1920 by 1080 output, and the page counts expected below rest on
// that.
void PinFont(TextFormat& layout, int heightTwips)
{
    SetFaceName(layout.cf, "Liberation Sans");
    layout.cf.yHeight = heightTwips;
}

wxString Lines(int count, const char* word = "Line")
{
    wxString text;
    for (int i = 1; i <= count; ++i)
        text += wxString::Format("%s %d%s", word, i, i < count ? "\n" : "");
    return text;
}

// Makes a stanza that is not split yet. Its background is inherited from the cue, so a background
// that a test sets on one page stands out from the rest.
CVerse Stanza(uint8_t type, int number, const wxString& text)
{
    CVerse slide(type);
    slide.Number = number;
    slide.Text = text;
    slide.Background.SourceType = kSourceInheritCue;
    return slide;
}

// Blank pages are turned into numbers below -99 so that they cannot be taken for text pages. A
// leading blank page with Sub 1 becomes -101, while a text part with Sub 2 stays 2.
std::vector<int> Subs(const CMediaItem& item)
{
    std::vector<int> subs;
    for (const CVerse& s : item.Slides)
        subs.push_back(s.SlideType == SlideBlank ? -s.Sub - 100 : s.Sub);
    return subs;
}

template <class T>
std::unique_ptr<T> RoundTrip(const T& item, int version)
{
    // The storing archive lives in its own scope and is gone before the file is rewound and read.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        item.Store(ar, version);
    }
    file.Seek(0);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CMainItem> read = ReadItem(ar, version);
    // Nothing may be left over: a field that is written but not read would leave bytes here and
    // would shift whatever follows the cue in a longer file.
    EXPECT_EQ(ar.Remaining(), 0u);
    auto* typed = dynamic_cast<T*>(read.get());
    EXPECT_NE(typed, nullptr);
    // Both pointers refer to the same object, so the base pointer must let go before the typed one
    // takes over, or the cue would be deleted twice.
    read.release();
    return std::unique_ptr<T>(typed);
}

// Returns the cue's own node so that a test can remove or change elements before loading. The
// element names must match those in LoadXml, which looks for the cue in the same place.
pugi::xml_node SaveXml(CMainItem& item, pugi::xml_document& doc)
{
    XmlExchangeContext ctx;
    return item.ExchangeXml("CueN0", true, doc.append_child("Cues"), ctx);
}

std::unique_ptr<CMainItem> LoadXml(pugi::xml_document& doc)
{
    XmlExchangeContext ctx;
    return ReadItemXml("CueN0", doc.child("Cues"), ctx);
}

} // namespace

// ---------------------------------------------------------------------------
// Pagination

TEST_F(TextCues, TextThatFitsStaysOnePage)
{
    CTextItem cue;
    PinFont(cue.TextData, 880);
    // The second argument tells how the first is read: 1 means it is the text itself, and 0, as in
    // the text file tests, means it is the name of a file.
    cue.SetContent("Amazing grace", 1);
    ASSERT_EQ(cue.Slides.GetSize(), 1);
    // Sub 0 marks a text that fits on one page and has no further parts.
    EXPECT_EQ(cue.Slides[0].Sub, 0);
    EXPECT_EQ(cue.Slides[0].NextSymbol, 0);
    EXPECT_EQ(cue.Slides[0].GetPageText(), "Amazing grace");
}

TEST_F(TextCues, LongTextIsCutIntoNumberedPagesAndJoinsBack)
{
    CTextItem cue;
    PinFont(cue.TextData, 880);
    cue.SetContent(Lines(20), 1);
    ASSERT_GE(cue.Slides.GetSize(), 3);
    wxString joined;
    for (int i = 0; i < cue.Slides.GetSize(); ++i) {
        // The parts of a text cue count from 1. A song's split stanza differs: there 1 belongs to
        // the leading blank page and the text begins at 2.
        EXPECT_EQ(cue.Slides[i].Sub, i + 1);
        EXPECT_EQ(cue.Slides[i].SlideType, SlideText);
        // The line break at which a page was cut belongs to neither page, so it is put back
        // between pages, though not after the last one.
        joined += cue.Slides[i].GetPageText() + (i + 1 < cue.Slides.GetSize() ? "\n" : "");
    }
    EXPECT_EQ(joined, Lines(20));
    // On a taller output everything fits on one page again.
    g_outputSize = {1080, 1920};
    // The changed shape alone raises the need. The pages stay as they are until RepaginateIfNeeded
    // joins them and lays the text out again.
    EXPECT_TRUE(cue.NeedsRepagination());
    cue.RepaginateIfNeeded();
    ASSERT_EQ(cue.Slides.GetSize(), 1);
    EXPECT_EQ(cue.Slides[0].Sub, 0);
    EXPECT_EQ(cue.Slides[0].GetPageText(), Lines(20));
    EXPECT_FALSE(cue.NeedsRepagination());
}

// A text file read as a text cue laid the rest of its text out again for every page it
// cut off: 4,000 page breaks held the window 25 s, 20,000 lines for minutes. Now the
// text is laid out once, each page's plain text is its part of that one layout, and
// together the pages hold all the text, whatever the file's encoding.
TEST_F(TextCues, ATextFileIsLaidOutOnceAndItsPagesHoldAllItsText)
{
    const std::string dir = testsupport::MakeTempDir("textfile");
    std::string pageBreaks, lines, utf16 = "\xFF\xFE";
    // A page break follows every number, the last one included, so 400 breaks make 401 pages and
    // the last page is empty.
    for (int i = 1; i <= 400; ++i)
        pageBreaks += std::to_string(i) + "\f";
    for (int i = 1; i <= 300; ++i)
        lines += "Line " + std::to_string(i) + " of the notices\r\n";
    // Each byte is followed by a zero byte, which is little-endian UTF-16 for characters up to
    // U+00FF, so E4 00 is the umlaut. The literal is cut before "ft" because the f would otherwise
    // be read as part of the hex escape.
    for (const char c : std::string("Stille Nacht\r\nHeilige Nacht\r\nAlles schl\xE4" "ft"))
        utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string bytes;
        int pages;   // 0: more than one, the layout decides
        const char* firstPage;
    };
    // The length of the refused text is given explicitly because its bytes contain zeros, at which
    // a plain literal would end. The bytes FC and DF in the cp1252 file are not valid UTF-8 there
    // and have to be read as single-byte characters.
    const Case cases[] = {
        {"page-breaks.txt", pageBreaks, 401, "1"},
        {"lines.txt", lines, 0, nullptr},
        {"utf16.txt", utf16, 1, "Stille Nacht\nHeilige Nacht\nAlles schl\xC3\xA4" "ft"},
        {"cp1252.txt", "Gr\xFC\xDF Gott\fSeite zwei", 2, "Gr\xC3\xBC\xC3\x9F Gott"},
        {"rich.rtf", "{\\rtf1\\ansi Stanza one\\par line two\\page Stanza two\\par}", 2, "Stanza one\nline two"},
        // Refused as binary: one empty page, not the text the control held before.
        {"refused.txt", std::string("\xFF\xFE" "a\0\x01\0", 6), 1, ""},
    };
    CTextControl& control = GetSharedTextControl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        CTextItem cue;
        PinFont(cue.TextData, 880);
        // The counter keeps running over the life of the shared control, so the difference is what
        // counts. A limit of 2 for the file with 400 page breaks shows that the number of layouts
        // does not grow with the number of pages.
        const int runsBefore = control.GetLineBreakRuns();
        cue.SetContent(wxString::FromUTF8(path), 0);
        EXPECT_LE(control.GetLineBreakRuns() - runsBefore, 2);
        if (c.pages > 0) {
            EXPECT_EQ(cue.Slides.GetSize(), c.pages);
        } else {
            EXPECT_GT(cue.Slides.GetSize(), 3);
        }
        if (c.firstPage) {
            EXPECT_EQ(cue.Slides[0].Text, wxString::FromUTF8(c.firstPage));
        }
        // The shared control still holds the whole text after the pages were made, so it serves as
        // the reference that the joined pages are compared with.
        wxString paged, whole = control.GetText(FileTypeText8, false);
        for (const CVerse& slide : cue.Slides) {
            EXPECT_EQ(slide.SlideType, SlideText);
            paged += slide.Text;
        }
        // Spaces and breaks at the cuts can differ between the pages and the whole, so they are
        // taken out of both sides. What remains must match character for character, which shows
        // that nothing was lost or doubled.
        const auto inked = [](wxString text) {
            text.Replace(" ", "");
            text.Replace("\r", "");
            text.Replace("\n", "");
            text.Replace("\f", "");
            return text;
        };
        EXPECT_EQ(inked(paged), inked(whole));
    }
}

// A text file of more pages than a text cue keeps (a megabyte of line ends, a long text
// without a break) is laid out only as far as the pages kept: the rest is neither laid
// out nor kept, and the error output says where it was cut.
TEST_F(TextCues, ATextFileKeepsItsFirstPagesUpToTheBoundAndSaysWhereItWasCut)
{
    const std::string dir = testsupport::MakeTempDir("textfile-cut");
    const std::string path = dir + "/breaks.txt";
    std::string bytes;
    // Two characters for each page and four times as many pages as are kept give eight characters
    // per kept page. The kept pages need two of these.
    for (int i = 0; i < CTextItem::kMaxFilePages * 4; ++i)
        bytes += "a\f";
    std::ofstream(path, std::ios::binary) << bytes;
    CTextControl& control = GetSharedTextControl();
    // The limit checked below is three characters per kept page. That leaves room for going half
    // as far again past the last kept page, but stays well short of the eight in the file.
    const int64_t shapedBefore = control.GetCharactersShaped();
    CTextItem cue;
    // Capturing must begin before the content is set, since the message is written during that
    // call.
    testing::internal::CaptureStderr();
    cue.SetContent(wxString::FromUTF8(path), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(cue.Slides.GetSize(), CTextItem::kMaxFilePages);
    EXPECT_EQ(cue.Slides[CTextItem::kMaxFilePages - 1].Text, "a");
    // Laid out in growing steps, so somewhat past the last page kept, but not to the end.
    EXPECT_LT(control.GetCharactersShaped() - shapedBefore, int64_t(CTextItem::kMaxFilePages) * 3);
    EXPECT_NE(said.find("text file cut: " + path + ": only its first " + std::to_string(CTextItem::kMaxFilePages) +
                        " pages are shown"),
              std::string::npos)
        << said;
}

TEST_F(TextCues, LyricStanzaOfThreePagesGetsLeaderAndRejoinsOnTallerOutput)
{
    CLyricItem song;
    PinFont(song.TextData, 880);
    song.Slides.Add(Stanza(SlideVerse, 1, Lines(5, "Short")));
    // With six lines to a page, fifteen lines make parts of six, six and three. The verse of five
    // lines stays whole.
    song.Slides.Add(Stanza(SlideChorus, 1, Lines(15)));
    song.Repaginate(2, SplitAllow);
    // Verse 1 on one page; the chorus: leading blank page, then parts 2, 3, 4.
    EXPECT_EQ(Subs(song), (std::vector<int>{0, -101, 2, 3, 4}));
    // The leading blank page does not count as a page of its own, so five slides are shown as
    // four.
    EXPECT_EQ(song.GetDisplayPageCount(), 4);
    // Slide 2 is the first text part of the chorus, and parts 3 and 4 follow it.
    EXPECT_EQ(song.GetContinuationCount(2), 2);
    EXPECT_EQ(song.FindStanzaStart(4), 1);   // the leading blank page starts it

    // A background set on the last part stays on the last part.
    song.Slides[4].Background.SourceType = kSourceColor;
    // The colour is set on the last part so that the next pagination has something to lose:
    // joining the parts and cutting them again must bring it back to the same part and not spread
    // it to the one before.
    song.Slides[4].Background.BackgroundColor = 0x123456;
    song.Repaginate(2, SplitAllow);
    ASSERT_EQ(Subs(song), (std::vector<int>{0, -101, 2, 3, 4}));
    EXPECT_EQ(song.Slides[4].Background.BackgroundColor, 0x123456);
    EXPECT_NE(song.Slides[3].Background.BackgroundColor, 0x123456);

    // The taller page holds all fifteen lines, so the three parts join again. The leading blank
    // page goes with them, because it belongs to split stanzas only.
    g_outputSize = {1080, 1920};
    song.Repaginate(2, SplitAllow);
    EXPECT_EQ(Subs(song), (std::vector<int>{0, 0}));
    EXPECT_EQ(song.Slides[1].GetPageText(), Lines(15));
}

TEST_F(TextCues, SplitModesJoinAcrossStanzasOrNot)
{
    struct Case {
        int mode;
        int expectedSlides;
        const char* firstText;
    } cases[] = {
        {SplitAllow, 2, "One"},
        {SplitWrap, 1, "One Two"},
        {SplitVersePerParagraph, 1, "One\n Two"},   // the part's leading blank comes back
    };
    // The same two short verses run through each mode. They would fit on one page together, so the
    // mode and not the lack of room decides whether they stay apart.
    for (const Case& c : cases) {
        CLyricItem song;
        PinFont(song.TextData, 880);
        // The mode is set on the cue and also passed to Repaginate, so that the stored setting and
        // the running pagination agree.
        song.SplitMode = c.mode;
        song.Slides.Add(Stanza(SlideVerse, 1, "One"));
        CVerse second = Stanza(SlideVerse, 2, "Two");
        second.FirstBlank = 1;   // as the Bible engine marks its verse pages
        song.Slides.Add(second);
        song.Repaginate(2, c.mode);
        ASSERT_EQ(song.Slides.GetSize(), c.expectedSlides) << c.mode;
        EXPECT_EQ(song.Slides[0].GetPageText(), c.firstText) << c.mode;
    }
}

TEST_F(TextCues, HeaderAndFooterLeavingTooLittleRoomGiveTheTopEighth)
{
    CLyricItem song;
    PinFont(song.TextData, 880);
    song.Header.Placement = PlacementEveryPage;
    song.Footer.Placement = PlacementEveryPage;
    // Tall header and footer texts (their heights are measured when they are loaded).
    song.Header.RTFText = Lines(6, "Head");
    song.Footer.RTFText = Lines(6, "Foot");
    song.Slides.Add(Stanza(SlideVerse, 1, Lines(3)));
    song.Repaginate(2, SplitAllow);
    // One line per page fits in an eighth of 6750 twips.
    EXPECT_EQ(Subs(song), (std::vector<int>{-101, 2, 3, 4}));
}

TEST_F(TextCues, LastStanzaFooterPushesTheRestToASecondPage)
{
    // Builds the same song with a varying number of lines, so that the two-line footer is the same
    // in both cases.
    auto make = [](int lines) {
        auto song = std::make_unique<CLyricItem>();
        PinFont(song->TextData, 880);
        song->Footer.Placement = PlacementLastPage;
        song->Footer.RTFText = Lines(2, "Foot");
        song->Slides.Add(Stanza(SlideVerse, 1, Lines(lines)));
        song->Repaginate(2, SplitAllow);
        return song;
    };
    // Six lines fill the page alone; with the footer they need two pages.
    auto full = make(6);
    EXPECT_EQ(Subs(*full), (std::vector<int>{-101, 2, 3}));
    // Slide 0 is the leading blank page, so slides 1 and 2 are the two text parts. The footer
    // appears on the second of them, which is why it takes room there alone.
    EXPECT_TRUE(full->IsPartShownOnPage(2, TextPartFooter));
    EXPECT_FALSE(full->IsPartShownOnPage(1, TextPartFooter));
    auto fits = make(2);
    EXPECT_EQ(Subs(*fits), (std::vector<int>{0}));
}

TEST_F(TextCues, OneVersePerPageJoinsPartsIntoOneSlide)
{
    CLyricItem song;
    PinFont(song.TextData, 880);
    song.Slides.Add(Stanza(SlideVerse, 1, Lines(15)));
    song.Repaginate(2, SplitAllow);
    // Fifteen lines give three parts and the leading blank page, so there is something to join
    // when the mode changes.
    ASSERT_EQ(song.Slides.GetSize(), 4);
    song.SplitMode = SplitOneVersePerPage;
    song.Repaginate(0, SplitOneVersePerPage);
    // The parts are back in one slide and the leading blank page is gone, although the text is
    // longer than a page.
    ASSERT_EQ(song.Slides.GetSize(), 1);
    EXPECT_EQ(song.Slides[0].Sub, 0);
}

// One verse a page cuts nothing, so a long verse is shrunk to fit whenever the cue's
// formats are applied, also when the alignment or the result of a merge comes along.
TEST_F(TextCues, OneVersePerPageShrinksTheFontWheneverFormatsAreApplied)
{
    // Returns both the page count after loading into the control and the stored text. A count of 1
    // shows that the font was shrunk, and comparing the text shows that different flags led to the
    // same result.
    auto layOut = [](int flags) {
        CLyricItem song;
        PinFont(song.TextData, 880);
        song.SplitMode = SplitOneVersePerPage;
        song.Slides.Add(Stanza(SlideVerse, 1, Lines(15)));
        song.Repaginate(flags, SplitOneVersePerPage);
        EXPECT_EQ(song.Slides.GetSize(), 1);
        song.CurrentPage = 0;
        CTextControl& control = GetSharedTextControl();
        song.LoadPageIntoControl(control, TextPartPage, false, 0);
        return std::make_pair(control.GetPageCount(), song.Slides[0].Text);
    };
    const auto formatted = layOut(PaginateFormatAll);
    EXPECT_EQ(formatted.first, 1);
    // Each value contains the format flag together with another one. Code that compared the flags
    // for equality instead of testing the bit would leave these cases unshrunk.
    for (int flags : {PaginateFormatAll | PaginateAlignment, PaginateFormatAll | 1, PaginateFormatAll | 8}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(layOut(flags), formatted);
    }
}

TEST_F(TextCues, PaginatingOutsideTheSlidesIsRefused)
{
    CTextItem cue;
    int index = 5;
    // A new text cue has one page, so index 5 lies outside the list. The call must throw before it
    // touches a slide.
    EXPECT_THROW(cue.PaginateStanza(index, 0, 1), CInvalidArgException);
}

// ---------------------------------------------------------------------------
// Page labels, repagination need, pages of database cues

TEST_F(TextCues, PageLabels)
{
    CTextItem cue;
    // The new cue already has an empty page, so one page inserted before it and one added after it
    // make three. Index 3 is just past the end and gives an empty label instead of an exception.
    cue.Slides.InsertAt(0, CVerse(SlideBlank));
    cue.Slides.Add(CVerse(SlideText));
    EXPECT_EQ(cue.GetPageLabel(0, false), "[Blank] 1");
    EXPECT_EQ(cue.GetPageLabel(1, false), "Page 2");
    EXPECT_EQ(cue.GetPageLabel(3, false), "");
    // A song's pages are named by their stanzas, a split stanza's parts lettered.
    CLyricItem song;
    song.Slides.Add(Stanza(SlideVerse, 1, "Amazing grace"));
    song.Slides.Add(Stanza(SlideChorus, 1, "My chains are gone"));
    // Sub 2 is the first text part of a split stanza, so it gets the letter a, and just when
    // lettering is asked for.
    song.Slides[1].Sub = 2;
    song.Slides.InsertBlankPage(2);
    EXPECT_EQ(song.GetPageLabel(0, true), "Verse 1");
    EXPECT_EQ(song.GetPageLabel(1, false), "Chorus 1");
    EXPECT_EQ(song.GetPageLabel(1, true), "Chorus 1a");
    EXPECT_TRUE(song.GetPageLabel(2, true).StartsWith("[Blank]"));
}

TEST_F(TextCues, NeedsRepaginationFollowsTheAspect)
{
    CTextItem cue;
    // 12000 by 6750 has the same ratio as 1920 by 1080. What counts is the ratio and not the
    // pixels, so 1024 by 768, which is 4 to 3, asks for a new layout.
    cue.TextData.SizeScreenX = 12000;
    cue.TextData.SizeScreenY = 6750;
    EXPECT_FALSE(cue.NeedsRepagination());
    g_outputSize = {1024, 768};
    EXPECT_TRUE(cue.NeedsRepagination());
    // A width of 0 means that no size was recorded. Nothing is then known about the shape the
    // pages were made for, so they count as outdated on this output.
    cue.TextData.SizeScreenX = 0;
    g_outputSize = {1920, 1080};
    EXPECT_TRUE(cue.NeedsRepagination());
}

// A cue made, typed or a song written now is laid out for the present output: saved and
// read again on the same screen shape it needs no new pagination, and a template, which
// lays out no page, does not pass it off as made for another shape (templates record
// none, or the shape they were saved on); a stanza laid out later on another shape does
// not pass the whole cue off as made for that shape.
TEST_F(TextCues, FirstLayoutRecordsThePageSizeItWasMadeFor)
{
    // Height 0 stands for a template that recorded no size, and 12000 by 9000 for one saved on a 4
    // to 3 output. Neither may replace the 6750 that the cue's own layout recorded.
    for (const int templateHeight : {0, 9000}) {
        CTextItem fresh;
        EXPECT_FALSE(fresh.NeedsRepagination()) << "its empty page is laid out for this output";
        CTextItem templ;
        templ.Foreground.TemplateFlags = 4;
        templ.TextData.SizeScreenX = templateHeight ? 12000 : 0;
        templ.TextData.SizeScreenY = templateHeight;
        ApplyTemplateToItem(&fresh, &templ, true);
        EXPECT_EQ(fresh.TextData.SizeScreenY, 6750) << templateHeight;
        // Outside a template run the layout is taken and no page is laid out again.
        CLyricItem song;
        PinFont(song.TextData, 880);
        song.Slides.Add(Stanza(SlideVerse, 1, "Amazing grace, how sweet the sound"));
        // PaginateStanza takes the index through a variable, so each call here starts from a named
        // one that is set just before.
        int first = 0;
        song.PaginateStanza(first, 0, song.SplitMode);
        song.ApplyTemplate(templ.TemplateFlags, 4, 0, 0, &templ, false, false);
        EXPECT_FALSE(song.NeedsRepagination()) << templateHeight;
    }

    CTextItem text;
    PinFont(text.TextData, 880);
    text.SetContent("Welcome to our morning service", 1);
    EXPECT_EQ(text.TextData.SizeScreenX, 12000);
    EXPECT_EQ(text.TextData.SizeScreenY, 6750);
    EXPECT_FALSE(text.NeedsRepagination());
    pugi::xml_document doc;
    SaveXml(text, doc);
    std::unique_ptr<CMainItem> read = LoadXml(doc);
    auto* readText = dynamic_cast<CTextItem*>(read.get());
    ASSERT_NE(readText, nullptr);
    EXPECT_FALSE(readText->NeedsRepagination());
    // A page typed on the output's page (the cue box's edit on preview) is laid out too.
    CTextItem typed;
    CTextControl& control = GetSharedTextControl();
    control.AddText("Welcome", false, false, 0, false);
    // Saving the page from the control records the size too, so a typed page needs no separate
    // pagination step.
    typed.SavePageFromControl(control, TextPartPage);
    EXPECT_FALSE(typed.NeedsRepagination());

    CLyricItem song;
    PinFont(song.TextData, 880);
    song.Slides.Add(Stanza(SlideVerse, 1, "Amazing grace, how sweet the sound"));
    song.Slides.Add(Stanza(SlideChorus, 1, "My chains are gone"));
    // The chorus is laid out first, on the 16 to 9 output, and this records 6750 for the whole
    // song. The verse is laid out later at 4 to 3. Recording that size instead would hide that the
    // chorus still has pages for the old shape.
    int index = 1;
    song.PaginateStanza(index, 0, song.SplitMode);
    EXPECT_FALSE(song.NeedsRepagination());
    g_outputSize = {1024, 768};
    index = 0;
    song.PaginateStanza(index, 0, song.SplitMode);
    EXPECT_EQ(song.TextData.SizeScreenY, 6750);
    EXPECT_TRUE(song.NeedsRepagination());
}

TEST_F(TextCues, DatabasePagesScreensAndHeaderPlacement)
{
    // Builds six slides by hand, without running the pagination, so that the page numbers below
    // depend on slide types and Sub values and not on a font.
    CLyricItem song;
    song.Slides.InsertTitlePage(0);
    song.Slides.InsertBlankPage(1);
    song.Slides.Add(Stanza(SlideVerse, 1, "a"));
    CVerse leader(SlideBlank);
    leader.Sub = 1;
    song.Slides.Add(leader);
    CVerse p1 = Stanza(SlideChorus, 1, "b");
    p1.Sub = 2;
    song.Slides.Add(p1);
    p1.Sub = 3;
    song.Slides.Add(p1);
    // title, blank, verse, leader, part, part
    EXPECT_EQ(song.GetDisplayPageCount(), 5);
    song.Header.Placement = PlacementFirstPage;
    // The first page for a header is the first page with text. The title page at 0 and the blank
    // page at 1 are passed over, so the header appears at 2.
    EXPECT_FALSE(song.IsPartShownOnPage(0, TextPartHeader));
    EXPECT_FALSE(song.IsPartShownOnPage(1, TextPartHeader));
    EXPECT_TRUE(song.IsPartShownOnPage(2, TextPartHeader));
    song.CurrentPage = 2;
    EXPECT_EQ(song.GetNextPageIndex(), 4);   // over the leading blank page
    song.CurrentPage = 5;
    // From the last page the next one is the first again.
    EXPECT_EQ(song.GetNextPageIndex(), 0);

    CLyricItem empty;
    empty.IncludeBlankScreenTop = empty.IncludeTitleScreen = empty.IncludeBlankScreen = 1;
    // Adds the blank, title and blank pages that are switched on, in this order. A second call
    // finds them in place and adds nothing, so it can be repeated.
    empty.AddScreens();
    ASSERT_EQ(empty.Slides.GetSize(), 3);
    EXPECT_EQ(empty.Slides[0].SlideType, SlideBlank);
    EXPECT_EQ(empty.Slides[1].SlideType, SlideTitle);
    EXPECT_EQ(empty.Slides[2].SlideType, SlideBlank);
    empty.AddScreens();
    EXPECT_EQ(empty.Slides.GetSize(), 3);
}

TEST_F(TextCues, MovingPagesOfASplitStanza)
{
    CLyricItem song;
    song.Slides.Add(Stanza(SlideVerse, 1, "v1"));
    CVerse leader(SlideBlank);
    leader.Sub = 1;
    song.Slides.Add(leader);
    // The slides are now v1, the leading blank page, c2, c3 and c4. Adding v2 makes six, with the
    // split chorus at indexes 1 to 4.
    for (int sub : {2, 3, 4}) {
        CVerse part = Stanza(SlideChorus, 1, wxString::Format("c%d", sub));
        part.Sub = sub;
        song.Slides.Add(part);
    }
    song.Slides.Add(Stanza(SlideVerse, 2, "v2"));
    // Slide 3 holds part 3, which cannot leave its stanza. Moving a single part would tear the
    // text of the stanza apart.
    song.MovePage(3, 0);   // a further part: nothing moves
    EXPECT_EQ(song.Slides[0].Text, "v1");
    song.MovePage(1, 0);   // the leader carries its parts along
    EXPECT_EQ(Subs(song), (std::vector<int>{-101, 2, 3, 4, 0, 0}));
    EXPECT_EQ(song.Slides[4].Text, "v1");

    // Pasting pages while the first part of the stanza is current inserts after the last part.
    const std::vector<uint8_t> block = [] {
        CVerseArray one;
        one.Add(Stanza(SlideBridge, 1, "br"));
        return CopySlidesToGlobal(one, CueTypeLyric);
    }();
    // The chorus now takes slides 0 to 3 and slide 1 is its first text part. Inserting right after
    // the current page would split the chorus, so the new page goes to index 4 and becomes
    // current.
    song.CurrentPage = 1;
    EXPECT_TRUE(song.CanPastePages(block));
    song.PastePagesFromClipboard(block);
    EXPECT_EQ(song.Slides[4].Text, "br");
    EXPECT_EQ(song.CurrentPage, 4);
}

// ---------------------------------------------------------------------------
// Bible references and tags

TEST_F(TextCues, BibleReferences)
{
    // The flags add up: 1 shows the book, 2 the chapter, 4 the verse, 8 the full version name and
    // 16 the short one. So 23 is 1, 2, 4 and 16, and gives "John 3:16-18 (NIV)", while 9 gives the
    // book with the full name.
    struct Case {
        int fc, fv, lc, lv;
        const char* abbreviation;
        const char* version;
        int flags;
        bool current;
        const char* expected;
    } cases[] = {
        {3, 16, 3, 18, "NIV", "", 23, false, "John 3:16-18 (NIV)"},
        {3, 16, 4, 2, "NIV", "", 23, false, "John 3:16-4:2 (NIV)"},
        {3, 16, 3, 16, "NIV", "", 7, false, "John 3:16"},
        {3, 16, 3, 18, "", "English Standard Version", 23, true, "John 3:16 (Eng)"},
        {3, 16, 3, 18, "", "English Standard Version", 9, false, "John (English Standard Version)"},
        {3, 16, 5, 2, "", "", 2, false, "3-5"},
    };
    // With no abbreviation the short form takes the first three letters of the version, as in
    // "Eng". When the current page is asked for, the reference names that page's verse instead of
    // the whole passage.
    for (const Case& c : cases) {
        CBibleItem cue;
        cue.Book = "John";
        cue.Slides.Add(CVerse(c.fc, c.fv, 0, "For God so loved", 0));
        cue.FirstChapter = c.fc;
        cue.FirstVerse = c.fv;
        cue.LastChapter = c.lc;
        cue.LastVerse = c.lv;
        cue.Abbreviation = c.abbreviation;
        cue.Version = c.version;
        EXPECT_EQ(cue.FormatReference(c.flags, c.current), c.expected) << c.expected;
    }
    CBibleItem cue;
    cue.Book = "John";
    cue.Abbreviation = "NIV";
    cue.Slides.Add(CVerse(3, 16, 0, "a", 0));
    cue.Slides.Add(CVerse(3, 18, 0, "b", 0));
    // The range comes from the first and last verse among the pages. Verse 17 is missing here, and
    // the reference still reads 16-18.
    cue.UpdatePassageRange();
    EXPECT_EQ(cue.GetDefaultName(), "John 3:16-18 (NIV)");

    CBibleItem screens;
    screens.Slides.InsertTitlePage(0);
    screens.Slides.InsertBlankPage(1);
    screens.FirstChapter = 7;
    // With title and blank pages alone there is no verse to take a range from. The old chapter 7
    // must not survive, so the passage goes back to 1.
    screens.UpdatePassageRange();
    EXPECT_EQ(screens.FirstChapter, 1);
    EXPECT_EQ(screens.LastVerse, 1);
}

TEST_F(TextCues, BiblePageNumberTags)
{
    CBibleItem cue;
    cue.Book = "John";
    cue.Slides.AppendBiblePage(3, 16, 0, "a", "12");
    cue.Slides.AppendBiblePage(3, 17, 0, "b", "13");
    cue.Slides.AppendBiblePage(3, 18, 0, "c", "14");
    cue.UpdatePassageRange();
    EXPECT_EQ(cue.PageRange, "12-14");
    cue.Header.Placement = PlacementFirstPage;   // page 0 does not show its own reference
    cue.CurrentPage = 0;
    // On the page whose header does not show its own reference, the tag gives the range of the
    // whole passage. On the next page it gives that page's number, which is 13.
    EXPECT_EQ(cue.GetTagText(18, TextPartHeader), "Pages 12-14");
    EXPECT_EQ(cue.GetTagText(19, TextPartHeader), "pp. 12-14");
    cue.CurrentPage = 1;
    EXPECT_EQ(cue.GetTagText(18, TextPartHeader), "Page 13");
    EXPECT_EQ(cue.GetTagText(14, TextPartHeader), "17");
    // An unknown tag number gives a single space and not an empty text, the same answer a song
    // gives for a tag without text.
    EXPECT_EQ(cue.GetTagText(99, TextPartHeader), " ");
    EXPECT_EQ(cue.GetPageLabel(1, false), "John 3:17");
    // Unlike a plain text cue, which answers with an empty label, a Bible cue throws for a page
    // outside its list.
    EXPECT_THROW(cue.GetPageLabel(7, false), CInvalidArgException);
}

TEST_F(TextCues, BibleBookNumberMustBePositiveInXml)
{
    CBibleItem cue;
    cue.Book = "John";
    cue.BookNumber = 0;
    pugi::xml_document doc;
    // The rule holds in both directions: a book number of 0 stops the save, and further down the
    // same value put into a good document stops the load.
    EXPECT_THROW(SaveXml(cue, doc), CArchiveException);

    cue.BookNumber = 43;
    cue.Version = "Y";
    pugi::xml_document ok;
    pugi::xml_node node = SaveXml(cue, ok);
    // The element is changed on purpose to a value that differs from the version name. The version
    // is read back, and the abbreviation stays empty in spite of the X.
    node.child("Abbrev").text().set("X");
    auto read = LoadXml(ok);
    auto& bible = static_cast<CBibleItem&>(*read);
    EXPECT_EQ(bible.Version, "Y");
    EXPECT_EQ(bible.Abbreviation, "");
    node.child("BookNumber").text().set("0");
    EXPECT_THROW(LoadXml(ok), CArchiveException);
}

// ---------------------------------------------------------------------------
// Records

TEST_F(TextCues, MissingSplitModeReadsAsZero)
{
    CLyricItem song;
    song.SongTitle = "Holy";
    // A new song starts with mode 1. A record without the element must read as 0, so the loader
    // may not leave the constructor's value in place.
    EXPECT_EQ(song.SplitMode, 1);
    pugi::xml_document doc;
    pugi::xml_node node = SaveXml(song, doc);
    node.remove_child("SplitMode");
    auto read = LoadXml(doc);
    EXPECT_EQ(static_cast<CDBItem&>(*read).SplitMode, 0);
    // Not every element may be absent: a header without its text makes the whole load fail.
    node.child("Header").remove_child("RTFText");
    EXPECT_THROW(LoadXml(doc), CArchiveException);
}

TEST_F(TextCues, KeyCueXmlRules)
{
    CKeyItem key;
    // The 64-bit time is stored as two 32-bit halves. The high half has its top bit set and is
    // written as a negative number, so the loader has to join the halves without letting the sign
    // spread.
    key.StartAt = 0x80000001'00000002ull;
    key.Background.LayoutType2 = 5;
    pugi::xml_document doc;
    pugi::xml_node node = SaveXml(key, doc);
    EXPECT_EQ(node.child("StartAt").child("HighDateTime").text().as_int(), int(0x80000001));
    // A missing stage setting reads as 0, while the main display setting, which is still in the
    // file, reads as 1. The clock type removed further down is required, and the load throws
    // without it.
    node.remove_child("TextOnStageDisplay");
    auto read = LoadXml(doc);
    auto& k = static_cast<CKeyItem&>(*read);
    EXPECT_EQ(k.TextOnStageDisplay, 0);
    EXPECT_EQ(k.TextOnMainDisplay, 1);
    EXPECT_EQ(k.StartAt, 0x80000001'00000002ull);
    // The 5 set before saving does not come back for this kind of cue.
    EXPECT_EQ(k.Background.LayoutType2, 0);
    EXPECT_EQ(k.Background.SourceType, kSourceColor);
    node.remove_child("ClockType");
    EXPECT_THROW(LoadXml(doc), CArchiveException);
}

TEST_F(TextCues, KeySetContentHonoursDisplayChoices)
{
    CKeyItem key;
    // With the main display switched off the cue still gets a page, but an empty one with a colour
    // behind it. The text itself goes to the stage.
    key.TextOnMainDisplay = 0;
    key.SetContent("Parking lot lights", 1);
    ASSERT_EQ(key.Slides.GetSize(), 1);
    EXPECT_TRUE(key.Slides[0].GetPageText().empty());
    EXPECT_EQ(key.Slides[0].Background.SourceType, kSourceColor);
    EXPECT_EQ(key.StageData.StageText, "Parking lot lights");
}

TEST_F(TextCues, EveryClassRoundTripsAtVersion40)
{
    CTextItem text;
    PinFont(text.TextData, 880);
    text.SetContent(Lines(12), 1);
    text.AutoExpand = 0;
    auto t = RoundTrip(text, 40);
    EXPECT_TRUE(SameMediaCue(text, *t));

    CKeyItem key;
    key.KeyType = 1;
    key.ClockType = 3;
    key.Reserved = 9;
    // The high half is all ones and the low half is 1, so halves that were swapped or joined
    // wrongly would give a different number.
    key.StartAt = 0xFFFFFFFF00000001ull;
    key.StopAt = 77;
    auto k = RoundTrip(key, 40);
    EXPECT_TRUE(SameMediaCue(key, *k));
    EXPECT_EQ(k->StartAt, key.StartAt);
    EXPECT_EQ(k->StopAt, 77u);
    EXPECT_EQ(k->Reserved, 9);

    CBibleItem bible;
    bible.Book = "John";
    bible.BookNumber = 43;
    bible.Version = "New Version";
    bible.Abbreviation = "NV";
    bible.PageRange = "12-14";
    bible.Slides.AppendBiblePage(3, 16, 0, "For God", "12");
    bible.Header.RTFText = "{\\rtf1 x}";
    bible.SplitMode = SplitWrap;
    auto b = RoundTrip(bible, 40);
    EXPECT_TRUE(SameMediaCue(bible, *b));
    EXPECT_EQ(b->Book, "John");
    EXPECT_EQ(b->BookNumber, 43);
    EXPECT_EQ(b->Version, "New Version");
    EXPECT_EQ(b->Abbreviation, "NV");
    EXPECT_EQ(b->PageRange, "12-14");
    EXPECT_EQ(b->Header, bible.Header);
    EXPECT_EQ(b->SplitMode, SplitWrap);

    CLyricItem song;
    song.SongTitle = "Holy";
    song.SongID = "H1";
    song.Author = "A";
    song.Info = "<b>notes</b>";
    song.TLSongID = 5;   // not carried by the binary record
    // The play order repeats the verse type with different numbers, so both number and type must
    // be carried over for the songs to compare as equal.
    song.Content = {CVerse10WithText(1, SlideVerse), CVerse10WithText(1, SlideChorus), CVerse10WithText(2, SlideVerse)};
    song.Content[1].Text = "Chorus text";
    song.Groups = {"Easter", "Advent"};
    song.Slides.Add(Stanza(SlideVerse, 1, "v"));
    auto s = RoundTrip(song, 40);
    EXPECT_TRUE(SameMediaCue(song, *s));
    EXPECT_TRUE(s->Header == song.Header && s->Footer == song.Footer && s->TitleScreen == song.TitleScreen);
    EXPECT_TRUE(SameSong(song, *s));
    EXPECT_EQ(s->TLSongID, 0);

    // A copy has its own play order and groups.
    CLyricItem copy(song);
    // Changing the copy must leave the original alone. If the two shared their lists, the number
    // would change from 1 to 9 in both.
    copy.Content[0].Number = 9;
    copy.Groups.push_back("More");
    EXPECT_EQ(song.Content[0].Number, 1);
    EXPECT_EQ(song.Groups.size(), 2u);

    // XML keeps the song fields too.
    pugi::xml_document doc;
    // The XML form carries one field more than the binary record: the value 5 comes back here,
    // while the round trip above gave 0.
    SaveXml(song, doc);
    auto x = LoadXml(doc);
    auto& xs = static_cast<CLyricItem&>(*x);
    EXPECT_EQ(xs.Info, song.Info);
    EXPECT_EQ(xs.Groups, song.Groups);
    EXPECT_EQ(xs.TLSongID, 5);
    ASSERT_EQ(xs.Content.size(), 3u);
    EXPECT_EQ(xs.Content[1].Text, "Chorus text");
}

TEST_F(TextCues, OldTextRecordsReadBack)
{
    // The title and indents must survive in each of these versions. The page texts and the
    // collapse setting are checked from version 20 on.
    for (int version : {10, 11, 20, 25}) {
        CTextItem text;
        text.Foreground.SourceType = kSourceFile;   // a document file: no text file is written
        text.Title = "Old";
        text.TextData.TopIndent = 500;
        text.TextData.LeftIndent = 700;
        text.Slides.RemoveAll();
        text.Slides.Add(Stanza(SlideText, 0, "First page"));
        // Longer than the old record keeps: of the hundred letters eighty come back, followed by a
        // mark that the text was shortened. The short first page returns unchanged.
        text.Slides.Add(Stanza(SlideText, 0, wxString('x', 100)));
        text.AutoCollapse = 0;
        auto t = RoundTrip(text, version);
        EXPECT_EQ(t->Title, "Old") << version;
        EXPECT_EQ(t->TextData.TopIndent, 500) << version;
        EXPECT_EQ(t->TextData.LeftIndent, 700) << version;
        ASSERT_EQ(t->Slides.GetSize(), 2) << version;
        if (version >= 20) {
            EXPECT_EQ(t->Slides[0].Text, "First page");
            EXPECT_EQ(t->Slides[1].Text, wxString('x', 80) + " ... ");
            EXPECT_EQ(t->AutoCollapse, 0);
        }
    }
}

TEST_F(TextCues, OldStoreWritesTextFileBesideScript)
{
    const wxString dir = testsupport::MakeTempDir();
    const wxString script = wxFileName(dir, "script.cvm").GetFullPath();
    auto at = [&](const char* name) { return wxFileName(dir, name).GetFullPath(); };
    auto store = [&](CTextItem& text) {
        // The archive is declared after the file and is therefore destroyed first, while the file
        // it writes to is still open.
        CStdioFile file(script, CStdioFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        text.Store(ar, 25);
    };
    auto contents = [](const wxString& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    };
    CTextItem text;
    PinFont(text.TextData, 880);
    text.SetContent("Welcome", 1);
    // The title contains characters that do not belong in a file name. The slash becomes a hyphen,
    // the colon a number sign and the question mark a dollar sign.
    text.SetTitle("Welcome/Intro: Part?");
    store(text);
    EXPECT_TRUE(wxFileName::FileExists(at("Welcome-Intro# Part$.rtf")));
    // Writing the old format must not change the cue in memory. The record refers to a file, but
    // the cue goes on holding its own text.
    EXPECT_EQ(text.Foreground.SourceType, kSourceEmbeddedText);
    EXPECT_TRUE(text.Foreground.Path.empty());

    // Files of that name are never written over: the next free numbered name is taken.
    WriteFileAtomically(at("Welcome-Intro# Part$1.rtf"), "keep me");
    // The plain name is taken by the first store and number 1 by the file just written, so these
    // two calls use 2 and 3.
    store(text);
    store(text);
    EXPECT_EQ(contents(at("Welcome-Intro# Part$1.rtf")), "keep me");
    EXPECT_TRUE(contents(at("Welcome-Intro# Part$2.rtf")).starts_with("{\\rtf1"));
    EXPECT_TRUE(contents(at("Welcome-Intro# Part$3.rtf")).starts_with("{\\rtf1"));

    // The record names the file it wrote.
    text.SetTitle("Second");
    {
        CStdioFile onDisk(script, CStdioFile::modeWrite);
        CArchive ar(&onDisk, CArchive::store);
        text.Store(ar, 25);
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(script, bytes));
    CMemFile back(bytes.data(), bytes.size());
    CArchive ar(&back, CArchive::load);
    // Read back, the cue refers to the written file and no longer holds embedded text, which is
    // the form the old record has for a text cue.
    std::unique_ptr<CMainItem> read = ReadItem(ar, 25);
    auto& t = dynamic_cast<CTextItem&>(*read);
    EXPECT_EQ(t.Foreground.SourceType, kSourceFile);
    EXPECT_EQ(t.Foreground.Path, at("Second.rtf"));
}

TEST_F(TextCues, TemplateRepaginatesOnlyTextHeldInTheCue)
{
    CTextItem templ;
    templ.Foreground.TemplateFlags = 4;   // the text layout
    PinFont(templ.TextData, 880);
    // The two kinds get the same three short pages and the same template, so the different page
    // counts can come only from where the text is kept.
    for (int kind : {kSourceEmbeddedText, kSourceFile}) {
        CTextItem cue;
        PinFont(cue.TextData, 880);
        cue.Foreground.SourceType = kind;
        cue.Slides.RemoveAll();
        for (const char* page : {"One", "Two", "Three"})
            cue.Slides.Add(Stanza(SlideText, 0, page));
        ApplyTemplateToItem(&cue, &templ, true);
        // Held text joins into the one page it fits on; a file's pages stay as they are.
        EXPECT_EQ(cue.Slides.GetSize(), kind == kSourceEmbeddedText ? 1 : 3) << kind;
    }
}

TEST_F(TextCues, StringListCountDoesNotReserveAhead)
{
    // A lyric record whose group list claims as many strings as bytes remain, but
    // whose first string is damaged.
    CLyricItem song;
    song.SongTitle = "Holy";
    song.Groups = {"x"};
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        song.Store(ar, 40);
    }
    std::string bytes(file.Data().begin(), file.Data().end());
    // The record ends with the group list: a count of 1, then one string made of a three-byte
    // mark, the length 1 and the letter x in two bytes. Checking this tail first makes sure that
    // the cut below removes exactly the list.
    const std::string tail = std::string("\x01\x00\xFF\xFE\xFF\x01x\x00", 8);
    ASSERT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    bytes.resize(bytes.size() - tail.size());
    constexpr uint32_t kClaimed = 8u << 20;
    // The two bytes FF FF announce a count of four bytes, which follows with the lowest byte
    // first. The claimed 8388608 strings are written as 00 00 80 00.
    bytes += std::string("\xFF\xFF", 2);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((kClaimed >> (8 * i)) & 0xFF);
    bytes += std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7);   // a string longer than the file
    // The padding makes the remaining bytes at least as many as the claimed count, so a comparison
    // of the two cannot reject the list. The error has to come from the first string.
    bytes.resize(bytes.size() + kClaimed, '\0');

    // Reading it in a child whose address space has little room left: the damaged
    // string is reported as such, without first making millions of empty strings.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t used = 0;
        // The child measures the address space it already uses, given in kilobytes, and allows 128
        // MiB on top. Room for eight million strings of 32 bytes each would need 256 MiB and would
        // not fit.
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                used = std::stoull(line.substr(7)) * 1024;
        limit.rlim_cur = used + (128u << 20);
        setrlimit(RLIMIT_AS, &limit);
        // The exit code tells the parent how the load ended: 0 for the expected archive error, 2
        // for another exception such as running out of memory, and 3 for a load that went through.
        try {
            CMemFile in(bytes.data(), bytes.size());
            CArchive ar(&in, CArchive::load);
            CLyricItem read;
            // The type number stands before the cue's own data and is normally taken by ReadItem.
            // It has to be read here because Load is called directly.
            int32_t type = 0;
            ar >> type;
            read.Load(ar, 40);
        } catch (const CArchiveException&) {
            _exit(0);
        } catch (...) {
            _exit(2);
        }
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit code, since a child ended by a signal has no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// New songs start from the same tags; a change to one song's part, in any way a part
// changes, reaches neither a copy made before, nor another song, nor the songs made after.
TEST_F(TextCues, ASongsPartsChangeAloneFromTheTagsEverySongStartsWith)
{
    const auto samePart = [](const CLyricItem& a, const CLyricItem& b) {
        return a.Header == b.Header && a.Footer == b.Footer && a.TitleScreen == b.TitleScreen;
    };
    // The change is a plain function pointer, so the lambdas in the table may not capture anything
    // and work on the song they are given.
    struct Change {
        const char* name;
        void (*apply)(CLyricItem& song);
    };
    // Covers different ways a part can change: an element written, the size changed, a whole part
    // copied over and a part read from an archive. If songs share their starting tags, each of
    // these must first give the song its own.
    const Change changes[] = {
        {"a header tag placed", [](CLyricItem& s) { s.Header[SongTagCCLI].TagKind = 1; }},
        {"a title screen tag moved", [](CLyricItem& s) { s.TitleScreen[SongTagTitle].PositionA = 0; }},
        {"the footer cut short", [](CLyricItem& s) { s.Footer.resize(3); }},
        {"the header taken from another part",
         [](CLyricItem& s) {
             CTextTagArray other;
             other.resize(2);
             other[1].TagKind = 1;
             s.Header.CopyFrom(other);
         }},
        {"the title screen read from a file",
         [](CLyricItem& s) {
             CTextTagArray other;
             other.resize(1);
             CMemFile file;
             {
                 CArchive ar(&file, CArchive::store);
                 other.Serialize(ar);
             }
             CMemFile back(file.Data().data(), file.Data().size());
             CArchive in(&back, CArchive::load);
             s.TitleScreen.Serialize(in);
         }},
    };
    for (const Change& c : changes) {
        const CLyricItem untouched;
        CLyricItem changed;
        // The copy is taken before the change. It would show the change too if copying left both
        // songs with the same tags.
        const std::unique_ptr<CMainItem> copy = changed.Clone();
        c.apply(changed);
        EXPECT_FALSE(samePart(changed, untouched)) << c.name;
        EXPECT_TRUE(samePart(static_cast<const CLyricItem&>(*copy), untouched)) << c.name;
        // Made after the change, so it would differ from the untouched song if the change had
        // reached the common starting tags.
        EXPECT_TRUE(samePart(CLyricItem(), untouched)) << c.name;
    }
    const CLyricItem song;
    ASSERT_EQ(song.Header.size(), size_t(CLyricItem::kTagCount));
    ASSERT_EQ(song.TitleScreen.size(), size_t(CLyricItem::kTagCount));
    for (int tag = 0; tag < CLyricItem::kTagCount; ++tag) {
        // Title and author are placed on the title screen from the start, at position 2. The
        // remaining tags there have -1, and the header and footer start with nothing placed.
        const bool shown = tag == SongTagTitle || tag == SongTagAuthor;
        EXPECT_EQ(song.Header[size_t(tag)].TagKind, 0) << tag;
        EXPECT_EQ(song.Footer[size_t(tag)].TagKind, 0) << tag;
        EXPECT_EQ(song.TitleScreen[size_t(tag)].TagKind, shown ? 1 : 0) << tag;
        EXPECT_EQ(song.TitleScreen[size_t(tag)].PositionA, shown ? 2 : -1) << tag;
    }
}

TEST_F(TextCues, HandMadeRecords)
{
    // A text tag part: count, then 128 bytes per tag.
    CTextTagArray part;
    part.resize(21);
    part[3].TagKind = 1;
    part[3].PositionA = 2;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        part.Serialize(ar);
    }
    const auto& bytes = file.Data();
    // The count takes 2 bytes and 21 tags of 128 bytes take 2688, so the part is 2690 bytes long.
    // Tag 3 starts at 2 + 384, which is 386, its format at 390 and its position at 506.
    ASSERT_EQ(bytes.size(), 2u + 21 * 128);
    EXPECT_EQ(bytes[0], 21);
    EXPECT_EQ(bytes[2 + 3 * 128], 1);          // TagKind of tag 3
    EXPECT_EQ(bytes[2 + 3 * 128 + 4], 116);    // the format's size field
    EXPECT_EQ(bytes[2 + 3 * 128 + 120], 2);    // PositionA
    CTextTagArray copy = part;
    copy[3].TagKind = 0;
    EXPECT_EQ(part[3].TagKind, 1);

    // A part that claims more tags than the bytes hold fails before allocating.
    const uint8_t shortPart[] = {0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00};
    // The bytes hold the mark FF FF and then the count 00 00 10 00, which is 1048576 tags. At 128
    // bytes each that would be 128 MiB, while no byte follows.
    CMemFile shortFile(shortPart, sizeof shortPart);
    CArchive in(&shortFile, CArchive::load);
    CTextTagArray bad;
    EXPECT_THROW(bad.Serialize(in), CArchiveException);

    // The key fields after the text cue record, written by hand.
    CKeyItem key;
    CMemFile keyFile;
    {
        CArchive ar(&keyFile, CArchive::store);
        key.Store(ar, 40);
    }
    std::vector<uint8_t> record = keyFile.Data();
    // The key fields are eleven numbers of four bytes at the end of the record. Cutting off 44
    // bytes leaves the text cue part, to which the values written by hand are added.
    record.resize(record.size() - 44);
    // The order is that of the record. Each of the two times takes two places with the high half
    // first, so 0x80000000 and 5 make the start time, and 0 and 6 the stop time.
    const int32_t tail[] = {1, 2, 3, 4, int32_t(0x80000000), 5, 0, 6, 7, 0, 1};
    for (int32_t v : tail)
        for (int i = 0; i < 4; ++i)
            record.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    CMemFile handFile(record.data(), record.size());
    CArchive ar(&handFile, CArchive::load);
    auto read = ReadItem(ar, 40);
    auto& k = static_cast<CKeyItem&>(*read);
    EXPECT_EQ(k.KeyType, 1);
    EXPECT_EQ(k.ClockType, 2);
    EXPECT_EQ(k.TimeFormat, 3);
    EXPECT_EQ(k.Reserved, 4);
    EXPECT_EQ(k.StartAt, 0x80000000'00000005ull);
    EXPECT_EQ(k.StopAt, 6u);
    EXPECT_EQ(k.AnimationEffect, 7);
    EXPECT_EQ(k.TextOnMainDisplay, 0);
    EXPECT_EQ(k.TextOnStageDisplay, 1);
}

TEST_F(TextCues, SongTagsAndPlayOrder)
{
    CLyricItem song;
    // The title and author tags are placed on the title screen of a new song, whereas its header
    // starts without any.
    EXPECT_EQ(song.TitleScreen[0].TagKind, 1);
    EXPECT_EQ(song.TitleScreen[1].PositionA, 2);
    EXPECT_EQ(song.TitleScreen[1].PositionB, 2);
    EXPECT_EQ(song.Header[0].TagKind, 0);
    // A tag without text gives one space, whether no tag is meant or the song has no author.
    EXPECT_EQ(song.GetTagText(SongTagNone, 0), " ");
    EXPECT_EQ(song.GetTagText(SongTagAuthor, 0), " ");
    song.SongTitle = "Holy";
    EXPECT_EQ(song.GetDefaultName(), "Holy");
    song.Content = {CVerse10WithText(1, SlideTitle), CVerse10WithText(1, SlideBlank)};
    // Title and blank entries are part of the play order but are left out of its written form, so
    // an order made up of these alone reads as empty.
    EXPECT_EQ(song.FormatPlayOrder(), "");
    song.AddGroupName("Easter");
    // A group name that differs in letter case alone counts as present already, so the list does
    // not grow.
    song.AddGroupName("EASTER");
    EXPECT_EQ(song.Groups.size(), 1u);
    song.Content = {CVerse10WithText(1, SlideChorus)};
    song.Slides.Add(Stanza(SlideVerse, 1, "v"));
    CVerse leader(SlideBlank);
    leader.Sub = 1;
    song.Slides.Add(leader);
    CVerse part = Stanza(SlideChorus, 1, "c");
    part.Sub = 2;
    song.Slides.Add(part);
    // The argument is a slide and the answer a place in the play order. Slide 1 is the leading
    // blank page of chorus 1, which is entry 0. Slide 0 is a verse that the order does not
    // contain, hence -1.
    EXPECT_EQ(song.FindStanzaIndex(1), 0);
    EXPECT_EQ(song.FindStanzaIndex(0), -1);
}

TEST_F(TextCues, MergeCollectsMixedSplitModes)
{
    CLyricItem a, b, collector;
    a.SplitMode = 1;
    b.SplitMode = 0;
    // The collector starts with the first song's value, so the first merge finds no difference.
    // The second song has another mode, and -1 then stands for mixed.
    collector.SplitMode = a.SplitMode;
    collector.MergeSettings(a, true, 1);
    collector.MergeSettings(b, true, 1);
    EXPECT_EQ(collector.SplitMode, -1);
    // The same call with false goes the other way, from the collector to the songs. A mixed value
    // must not be written, so each song keeps its own mode.
    collector.MergeSettings(a, false, 1);
    collector.MergeSettings(b, false, 1);
    EXPECT_EQ(a.SplitMode, 1);
    EXPECT_EQ(b.SplitMode, 0);
}

TEST_F(TextCues, HeaderTagsGoIntoATextControlWithTheCuesTexts)
{
    CLyricItem cue;
    cue.SongTitle = "Amazing Grace";
    cue.Author = "John Newton";
    // Clearing drops the tags a new song starts with, so the three made here are the whole header
    // and the one left unplaced is the last.
    cue.Header.clear();
    cue.Header.resize(3);
    cue.Header[size_t(SongTagTitle)].TagKind = 1;
    cue.Header[size_t(SongTagAuthor)].TagKind = 1;
    cue.Header[size_t(SongTagAuthor)].PositionB = 1;
    CTextControl control;
    control.Create(true, false);
    cue.Header.InsertIntoTextControl(control, cue, TextPartHeader);
    // Placed tags only, in tag order, each a field with the cue's text.
    CharRange title, author;
    ASSERT_TRUE(control.GetFieldRange(TagFieldId(SongTagTitle), title));
    ASSERT_TRUE(control.GetFieldRange(TagFieldId(SongTagAuthor), author));
    EXPECT_LT(title.cpMin, author.cpMin);
    const wxString text = control.GetText(FileTypeWideText, false);
    EXPECT_TRUE(text.Contains("Amazing Grace")) << text;
    EXPECT_TRUE(text.Contains("John Newton")) << text;
    // No field follows the author's, so the answer is 0.
    EXPECT_EQ(control.GetNextField(TagFieldId(SongTagAuthor)), 0) << "an unplaced tag inserts nothing";
}

// The header, footer and title screen keep their built text: refreshing them puts the
// song's current fields into their fields and measures them again; a part never built
// stays so, to be built from its tags when first shown.
TEST_F(TextCues, RefreshedPartsShowTheSongsCurrentFieldsAndTheirNewHeight)
{
    CLyricItem cue;
    cue.SongTitle = "Grace";
    cue.CCLI = "22025";
    // The font is fixed at 720 twips, which is 36 points, so that the measured heights can be
    // compared with each other on any machine.
    auto placeTag = [](CTextTagArray& part, int tag) {
        part.resize(13);
        part[size_t(tag)].TagKind = 1;
        SetFaceName(part[size_t(tag)].cf, "Liberation Sans");
        part[size_t(tag)].cf.yHeight = 720;
    };
    placeTag(cue.Header, SongTagTitle);
    placeTag(cue.Footer, SongTagCCLI);
    placeTag(cue.TitleScreen, SongTagTitle);
    CTextControl& shared = GetSharedTextControl();
    // Loading builds the text from the tags, and saving keeps the built text with its height. The
    // footer is left out on purpose and remains unbuilt.
    for (int part : {TextPartHeader, TextPartTitleScreen}) {
        cue.LoadPartIntoControl(shared, part, true);
        cue.SavePartFromControl(shared, part);
    }
    ASSERT_TRUE(cue.Footer.RTFText.empty());
    const int32_t oneLine = cue.Header.Height;

    // The new title runs over forty lines where the old one had one. The height must therefore
    // grow many times over, which a height left from the first measurement would not do.
    cue.SongTitle = Lines(40, "Amazing");
    cue.CCLI = "99";
    cue.RefreshPartFields();
    // The stored form contains formatting codes, so it is read into a separate control to get at
    // the plain text without disturbing the shared one.
    auto plain = [](const CTextTagArray& part) {
        CTextControl control;
        control.Create(true, false);
        control.SetRtf(part.RTFText, true);
        return control.GetText(FileTypeWideText, false);
    };
    for (const CTextTagArray* part : {&cue.Header, &cue.TitleScreen}) {
        const wxString text = plain(*part);
        EXPECT_TRUE(text.Contains("Amazing 40")) << text;
        EXPECT_FALSE(text.Contains("Grace")) << text;
    }
    EXPECT_GT(cue.Header.Height, oneLine * 10) << "forty lines are measured, not the old one";
    EXPECT_TRUE(cue.Footer.RTFText.empty()) << "an unbuilt part keeps its tags for its first showing";
    // The footer is built here for the first time, after the number changed from 22025 to 99, so
    // it takes the current value without having been refreshed.
    cue.LoadPartIntoControl(shared, TextPartFooter, true);
    EXPECT_TRUE(shared.GetText(FileTypeWideText, false).Contains("99"));
}
