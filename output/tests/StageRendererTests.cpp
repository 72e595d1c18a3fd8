/*
 * Exercises the stage renderer from its arithmetic helpers up to whole painted pictures. Slide and
 * Cue build the input, a renderer with a fixed dpi and layout takes copies of it through SetItems,
 * PaintLayout draws, and InkIn reads the pixels back. Because of those copies, a changed cue is
 * handed over with SetItems again before the next painting. Body sizing and colouring are checked
 * without painting, by running PrepareBodyText on a local text control. The shared text control
 * and the stage hooks outlive a single test, so the tests that touch them set them to a known
 * state.
 */
#include "output/StageRenderer.h"

#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "model/CommentItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The stage at 96 dots per inch, whatever the machine's displays.
class TestRenderer : public CStageRenderer {
public:
    // Monitor, window and picture share one rectangle at the origin, so layout units map to pixels
    // by scale alone, with no offset: 12000 units over 1920 pixels is 0.16 pixel a unit.
    explicit TestRenderer(int width = 1920, int height = 1080)
    {
        COutputLayout layout;
        layout.monitorSize = {width, height};
        layout.windowRect = {0, 0, width, height};
        layout.pictureRect = {0, 0, width, height};
        SetOutputLayout(layout);
    }
    int GetStageDpi() const override { return 96; }
};

CVerse Slide(const wxString& title, const wxString& text)
{
    CVerse slide(SlideText);
    slide.Title = title;
    slide.Text = text;
    return slide;
}

// StageData.Footer selects what is announced: 0 nothing, 1 the name, 2 the first line, 3 both.
// Body 0 shows the slide's text, 1 the slide's own StageText.
std::unique_ptr<CTextItem> Cue(const wxString& name, std::vector<CVerse> slides, int footer = 3, int body = 0)
{
    auto cue = std::make_unique<CTextItem>();
    cue->SetTitle(name);
    // The cue ends up with exactly the slides given, so an empty list yields a cue without slides.
    cue->Slides.RemoveAll();
    for (const CVerse& slide : slides)
        cue->Slides.Add(slide);
    cue->StageData.Header = 1;
    cue->StageData.Footer = footer;
    cue->StageData.Body = body;
    cue->CurrentPage = 0;
    // Line heights and fitted sizes depend on the face, so it is named here instead of being left
    // to a default.
    SetFaceName(cue->StageTextData.cf, wxS("Liberation Sans"));
    return cue;
}

// Stage texts come either as RTF or as plain text. Both go through a text control, told apart by
// the RTF prefix, so that a test can compare bare characters.
wxString PlainOf(const wxString& text)
{
    CTextControl control;
    control.Create();
    control.LoadText(text, text.StartsWith("{\\rtf1") ? FileTypeRtf : FileTypeWideText, false);
    // An RTF text ends with a paragraph mark.
    wxString plain = control.GetText(FileTypeWideText, false);
    // All trailing line breaks go, not just one, so a comparison through this helper says nothing
    // about how many a text ended with.
    while (plain.EndsWith("\n"))
        plain.RemoveLast();
    return plain;
}

// Pixels brighter than black in a rectangle of the picture, and their colour sums.
struct Ink {
    int count = 0;
    long red = 0, green = 0, blue = 0;
};
// The rectangle is clipped to the picture and its right and bottom edges are exclusive. An empty
// rectangle or an empty picture counts as no ink.
Ink InkIn(const CRgbaPicture& picture, const MonitorRect& r)
{
    Ink ink;
    for (int y = std::max(0, r.top); y < std::min(picture.GetHeight(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(picture.GetWidth(), r.right); ++x) {
            const uint8_t* p = picture.Pixel(x, y);
            // One non-zero colour byte is enough, so faint smoothed edges count too; alpha is
            // ignored.
            if (p[0] | p[1] | p[2]) {
                ++ink.count;
                ink.red += p[0];
                ink.green += p[1];
                ink.blue += p[2];
            }
        }
    return ink;
}

TEST(StageRenderer, HeaderAndFooterSizeAndZoom)
{
    struct Case {
        int hfTwips;
        int points;
    };
    // Sizes are twentieths of a point with a floor of 8: 640 / 20 is 32 and 180 / 20 is 9, while
    // 100 would be 5 and is raised. The negative case shows that the sign is not simply dropped,
    // which would give 20.
    for (const Case& c : {Case{100, 8}, Case{0, 8}, Case{159, 8}, Case{180, 9}, Case{640, 32}, Case{-400, 8}})
        EXPECT_EQ(StageHeaderFooterPoints(c.hfTwips), c.points) << c.hfTwips;

    struct ZoomCase {
        int width;
        int dpi;
        double zoom;
    };
    // The zoom is the picture's width in twips as a percentage of 12000. 1920 pixels at 96 dpi are
    // 20 inches or 28800 twips, hence 240; at 120 dpi they are 16 inches, hence 192. 60 pixels
    // would give 7.5 and are held at 10.
    for (const ZoomCase& c : {ZoomCase{1920, 96, 240.0}, ZoomCase{60, 96, 10.0}, ZoomCase{800, 96, 100.0},
                              ZoomCase{1920, 120, 192.0}})
        EXPECT_DOUBLE_EQ(ComputeStageZoom(c.width, c.dpi), c.zoom) << c.width << " at " << c.dpi;

    // The 12000-wide layout fills the picture's width, and back.
    TestRenderer renderer;
    EXPECT_DOUBLE_EQ(renderer.GetZoom(), 240.0);
    const MonitorRect full = renderer.LayoutToPixels({0, 0, 12000, 6750});
    EXPECT_EQ(full, (MonitorRect{0, 0, 1920, 1080}));
    EXPECT_EQ(renderer.PixelsToLayout({192, 108, 384, 216}), (MonitorRect{1200, 675, 2400, 1350}));
    // Without a picture rectangle 1024 x 768 stands in.
    CStageRenderer empty;
    EXPECT_EQ(empty.GetPictureRect(), (MonitorRect{0, 0, 1024, 768}));
}

TEST(StageRenderer, BandsFollowMarginsAndLineHeight)
{
    TestRenderer renderer;   // 16:9: the layout is 12000 x 6750
    // With no cue set the line height is 100 units. The margins leave 600 to 11400 across and 800
    // to 5950 down; the header takes the top 100, the footer the bottom 100, and the body starts
    // one unit below the header and ends where the footer begins.
    renderer.ComputeRegions(600, 800, 600, 800);
    EXPECT_EQ(renderer.GetTextArea(), (MonitorRect{600, 800, 11400, 5950}));
    EXPECT_EQ(renderer.GetHeaderBand(), (MonitorRect{600, 800, 11400, 900}));
    EXPECT_EQ(renderer.GetBodyBand(), (MonitorRect{600, 901, 11400, 5850}));
    EXPECT_EQ(renderer.GetFooterBand(), (MonitorRect{600, 5850, 11400, 5950}));
}

TEST(StageRenderer, HeaderAndFooterTexts)
{
    // First lines are measured on the shared control: start it from a plain page, not
    // from what earlier tests left in it.
    CTextControl& shared = GetSharedTextControl();
    shared.SetPageToScreenAspect(PageMargins{});
    CHARFORMAT2W plain;
    InitDefaultCharFormat(plain);
    shared.SelectAll();
    shared.SetCharFormat(plain);
    auto song = Cue("Song", {Slide("Verse 1", "Amazing grace\nhow sweet"), Slide("Chorus", "My chains are gone\nset free"),
                             Slide("Verse 2", "Twas grace")});
    auto nextWithSlides = Cue("Next Song", {Slide("Intro", "How great\nthou art"), Slide("V1", "Then sings")});
    auto nextWithout = Cue("Welcome", {});
    CCommentItem comment;

    struct Case {
        const char* what;
        int footer;
        int page;
        const CMainItem* next;
        const char* expected;
    };
    // Page 0 has the chorus after it, so the song itself supplies the footer. Page 2 is its last
    // slide, and only there does the next cue come into play. When the line is empty, the name
    // stands alone without the colon.
    const Case cases[] = {
        {"name of the next slide", 1, 0, nullptr, "Chorus"},
        {"first line of the next slide", 2, 0, nullptr, "My chains are gone"},
        {"name and line", 3, 0, nullptr, "Chorus: My chains are gone"},
        // The next cue's first slide is its very first: its cue name stands.
        {"next cue, name", 1, 2, nextWithSlides.get(), "Next Song"},
        {"next cue, name and line", 3, 2, nextWithSlides.get(), "Next Song: How great"},
        {"next cue without slides, line", 2, 2, nextWithout.get(), "Welcome"},
        {"next cue without slides, name and empty line", 3, 2, nextWithout.get(), "Welcome"},
        {"last slide, nothing next", 3, 2, nullptr, ""},
        {"footer none", 0, 0, nullptr, ""},
        {"not a media cue as next", 1, 2, &comment, ""},
    };
    for (const Case& c : cases) {
        // The mode is taken from the cue on stage, not from the one announced.
        song->StageData.Footer = c.footer;
        song->CurrentPage = c.page;
        EXPECT_EQ(PlainOf(GetStageFooterText(song.get(), c.next)), wxString::FromUTF8(c.expected)) << c.what;
    }
    // A cue that is not a media cue has no footer, even when the item after it has slides to
    // announce.
    EXPECT_TRUE(GetStageFooterText(&comment, song.get()).empty());

    song->CurrentPage = 1;
    EXPECT_EQ(GetStageHeaderText(song.get()), "Chorus");
    song->Slides[1].Title.clear();
    // Without slides there is no slide title to show, so the header falls back to the cue's name.
    EXPECT_EQ(GetStageHeaderText(nextWithout.get()), "Welcome");
    song->StageData.Header = 0;
    EXPECT_TRUE(GetStageHeaderText(song.get()).empty());
    EXPECT_TRUE(GetStageHeaderText(&comment).empty());
}

TEST(StageRenderer, BodyKeepsTheStageSizeWhenItFitsAndShrinksToTheLargestThatFits)
{
    CTextControl control;
    control.Create();
    control.SetPageMargins(PageMargins{});
    const int width = 10800, height = 4000;

    auto fits = Cue("Short", {Slide("V", "Amazing grace")});
    fits->StageTextData.cf.yHeight = 720;   // 36 points
    CStageRenderer::PrepareBodyText(&control, fits.get(), width, height, true, 0);
    EXPECT_EQ(control.GetLargestFontSize(), 36);
    EXPECT_EQ(control.GetText(FileTypeWideText, false), "Amazing grace");

    wxString many;
    for (int i = 0; i < 14; ++i)
        many += wxString::Format("Line number %d of a long stanza\n", i);
    auto tall = Cue("Tall", {Slide("V", many)});
    // Fourteen lines of 1440 twips come to 20160 before any line spacing, against a height of
    // 4000.
    tall->StageTextData.cf.yHeight = 1440;   // 72 points: far too tall
    CStageRenderer::PrepareBodyText(&control, tall.get(), width, height, true, 0);
    const int chosen = control.GetLargestFontSize();
    // The result must lie strictly between the floor and the starting size. At either end the two
    // height checks below would not show that a largest fitting size was searched for.
    ASSERT_GT(chosen, 8);
    ASSERT_LT(chosen, 72);
    EXPECT_LE(control.GetTextHeight(), height);
    // One point more no longer fits.
    CHARFORMAT2W cf;
    // Only the size is masked in, so applying this format leaves face and colour as
    // PrepareBodyText set them.
    cf.dwMask = CFM_SIZE;
    cf.yHeight = (chosen + 1) * 20;
    // The format applies to the selection, so the whole text has to be selected first.
    control.SelectAll();
    control.SetCharFormat(cf);
    EXPECT_GT(control.GetTextHeight(), height);

    // Custom stage text is not shrunk.
    auto custom = Cue("Custom", {Slide("V", "x")}, 1, 1);
    custom->StageTextData.cf.yHeight = 1440;
    // The slide's own text is a single x; the long text comes from StageText, and it keeps 1440 /
    // 20 = 72 points although it overflows.
    custom->Slides[0].StageData.StageText = many;
    CStageRenderer::PrepareBodyText(&control, custom.get(), width, height, false, 0);
    EXPECT_EQ(control.GetLargestFontSize(), 72);
}

TEST(StageRenderer, PaintsBandsAndBodyInTheStageColour)
{
    TestRenderer renderer;
    auto song = Cue("Song", {Slide("Verse 1", "Amazing grace"), Slide("Chorus", "My chains")});
    song->StageTextData.cf.crTextColor = MakeColorRef(255, 0, 0);
    song->StageData.HFFontSize = 640;
    renderer.SetItems(song.get(), StageNextItem{});
    ASSERT_TRUE(renderer.PaintLayout(true));
    EXPECT_EQ(renderer.GetHeaderFooterPoints(), 32);
    const CRgbaPicture& picture = renderer.GetPicture();
    ASSERT_EQ(picture.GetWidth(), 1920);
    ASSERT_EQ(picture.GetHeight(), 1080);

    // Bands are in layout units and have to be converted before pixels are counted.
    const Ink header = InkIn(picture, renderer.LayoutToPixels(renderer.GetHeaderBand()));
    const Ink body = InkIn(picture, renderer.LayoutToPixels(renderer.GetBodyBand()));
    const Ink footer = InkIn(picture, renderer.LayoutToPixels(renderer.GetFooterBand()));
    EXPECT_GT(header.count, 100);
    EXPECT_GT(body.count, 100);
    EXPECT_GT(footer.count, 100);
    // Plain slide text has no colour of its own: it shows in the stage colour, not in
    // the automatic black that would vanish on the black stage.
    EXPECT_GT(body.red, 4 * (body.green + body.blue));
    EXPECT_GT(header.red, 4 * (header.green + header.blue));
    // Outside the text area everything stays black.
    EXPECT_EQ(InkIn(picture, {0, 0, 1920, renderer.LayoutToPixels(renderer.GetTextArea()).top - 1}).count, 0);

    // A line height at 8 points for a size below the minimum.
    song->StageData.HFFontSize = 100;
    renderer.SetItems(song.get(), StageNextItem{});
    ASSERT_TRUE(renderer.PaintLayout(true));
    EXPECT_EQ(renderer.GetHeaderFooterPoints(), 8);
    const int small = renderer.GetLineHeight();
    song->StageData.HFFontSize = 640;
    renderer.SetItems(song.get(), StageNextItem{});
    renderer.PaintLayout(true);
    // 32 points against 8 is a factor of four; asking for more than three leaves room for rounding
    // and font metrics.
    EXPECT_GT(renderer.GetLineHeight(), 3 * small);
}

TEST(StageRenderer, RtfStageTextKeepsItsColoursAndUncolouredTextTakesTheStageColour)
{
    auto custom = Cue("Custom", {Slide("V", "x")}, 1, 1);
    custom->StageTextData.cf.crTextColor = MakeColorRef(255, 0, 0);
    // This face differs from the one named in the RTF, so a run whose face had been overwritten
    // would show up below.
    SetFaceName(custom->StageTextData.cf, "Liberation Serif");
    // The RTF size is in half-points, so fs48 is 24 points. Colour 1 is green and colour 0 is
    // automatic. The first space after cf0 only ends the control word; the second one belongs to
    // the text.
    custom->Slides[0].StageData.StageText =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red0\\green255\\blue0;}"
        "\\f0\\fs48\\cf1 GREEN\\cf0  AUTO\\par}";
    CTextControl control;
    control.Create();
    control.SetPageMargins(PageMargins{});
    CStageRenderer::PrepareBodyText(&control, custom.get(), 10800, 4000, false, 0);
    const CTextDocument& doc = control.Document();
    ASSERT_EQ(control.GetText(FileTypeWideText, false).Left(10), "GREEN AUTO");
    const RunFormat& green = doc.Run(doc.RunIndexAt(0));
    // Position 7 is the U of AUTO, well inside the second run.
    const RunFormat& automatic = doc.Run(doc.RunIndexAt(7));
    EXPECT_FALSE(green.autoColor);
    EXPECT_EQ(green.color, MakeColorRef(0, 255, 0));
    // The stage colour is written into the run as an explicit colour, so the run no longer counts
    // as automatic.
    EXPECT_FALSE(automatic.autoColor);
    EXPECT_EQ(automatic.color, MakeColorRef(255, 0, 0));
    // Its own face and size stay: custom text is not shrunk.
    EXPECT_EQ(control.GetLargestFontSize(), 24);
    EXPECT_EQ(green.face, "Liberation Sans");
}

TEST(StageRenderer, NothingButBlackWithoutTextOrMediaCue)
{
    auto song = Cue("Song", {Slide("Verse 1", "Amazing grace")});
    CCommentItem comment;
    struct Case {
        const char* what;
        const CMainItem* cue;
        bool showText;
    };
    for (const Case& c : {Case{"comment", &comment, true}, Case{"no text flag", song.get(), false},
                          Case{"no cue", nullptr, true}}) {
        TestRenderer renderer;
        renderer.SetShowText(c.showText);
        renderer.SetItems(c.cue, StageNextItem{});
        ASSERT_TRUE(renderer.PaintLayout(true)) << c.what;
        // The size is checked as well, because a picture that was never allocated would also count
        // as having no ink.
        EXPECT_EQ(renderer.GetPicture().GetWidth(), 1920) << c.what;
        EXPECT_EQ(InkIn(renderer.GetPicture(), {0, 0, 1920, 1080}).count, 0) << c.what;
    }
}

TEST(StageRenderer, MiddleAlignmentMovesAnOverflowingTextUpByHalf)
{
    TestRenderer renderer;
    wxString many;
    for (int i = 0; i < 30; ++i)
        many += wxString::Format("Line %d\n", i);
    auto custom = Cue("Custom", {Slide("V", "x")}, 1, 1);
    custom->Slides[0].StageData.StageText = many;
    // Vertical alignment is 0 for top, 1 for bottom and 2 for middle.
    custom->StageTextData.AlignmentVert = 2;
    renderer.SetItems(custom.get(), StageNextItem{});
    ASSERT_TRUE(renderer.PaintLayout(true));
    CTextControl control;
    control.Create();
    control.SetPageMargins(PageMargins{});
    const MonitorRect body = renderer.GetBodyBand();
    // The same text is laid out separately in the painted body band's size, which gives the
    // overflow without asking the renderer for it.
    CStageRenderer::PrepareBodyText(&control, custom.get(), body.Width(), body.Height(), false, 0);
    const int overflow = control.GetTextHeight() - body.Height();
    ASSERT_GT(overflow, 0);
    // The minus applies before the division, which truncates toward zero: an overflow of 301 gives
    // -150.
    EXPECT_EQ(renderer.GetBodyOffset(), -overflow / 2);

    custom->StageTextData.AlignmentVert = 0;
    renderer.SetItems(custom.get(), StageNextItem{});
    renderer.PaintLayout(true);
    // The same text still overflows, but top alignment leaves it at the band's top.
    EXPECT_EQ(renderer.GetBodyOffset(), 0);
}

TEST(StageRenderer, KeyedMessagesLayTheirBodiesOverTheFirstOneFirst)
{
    auto song = Cue("Song", {Slide("Verse 1", "Amazing grace")});
    song->StageTextData.AlignmentVert = 0;   // body at the top
    auto first = Cue("Key 1", {Slide("K", "FIRST")});
    first->StageTextData.cf.crTextColor = MakeColorRef(0, 255, 0);
    first->StageTextData.AlignmentVert = 1;   // body at the bottom
    first->StageData.Header = 0;
    auto second = Cue("Key 2", {Slide("K", "SECOND")});
    second->StageTextData.cf.crTextColor = MakeColorRef(0, 0, 255);
    second->StageTextData.AlignmentVert = 1;
    second->StageData.Header = 0;

    int state = 0;
    std::vector<int> asked;
    CStageHooks hooks;
    // Both hooks capture this test's locals by reference, so the loop can change the state without
    // installing them again.
    hooks.keyedMessageState = [&] { return state; };
    hooks.keyedMessageItem = [&](int which) -> const CMainItem* {
        asked.push_back(which);
        return which == 0 ? first.get() : second.get();
    };
    SetStageHooks(hooks);

    struct Case {
        int state;
        std::vector<int> asked;
        bool green;
        bool blue;
    };
    // The state works as two bits: 1 asks for item 0, 2 for item 1, and 3 for both in that order.
    for (const Case& c : {Case{0, {}, false, false}, Case{1, {0}, true, false}, Case{2, {1}, false, true},
                          Case{3, {0, 1}, true, true}}) {
        TestRenderer renderer;
        state = c.state;
        asked.clear();
        renderer.SetItems(song.get(), StageNextItem{});
        ASSERT_TRUE(renderer.PaintLayout(true));
        EXPECT_EQ(asked, c.asked) << c.state;
        // The song's body is at the top, and with one slide and nothing next its footer is empty.
        // Ink in the lower half therefore comes from the messages, whose colours tell them apart.
        const Ink ink = InkIn(renderer.GetPicture(), {0, 540, 1920, 1080});
        EXPECT_EQ(ink.green > 0, c.green) << c.state;
        EXPECT_EQ(ink.blue > 0, c.blue) << c.state;
        // The cue's own text stays.
        EXPECT_GT(InkIn(renderer.GetPicture(), {0, 0, 1920, 540}).count, 0) << c.state;
        // A keyed message is drawn over the cue without replacing it as the current item.
        EXPECT_EQ(renderer.GetCurrentItem()->GetName(), "Song");
    }
    // Empty hooks replace the ones that refer to this test's locals before those go out of scope.
    SetStageHooks(CStageHooks{});
}

TEST(StageRenderer, KeepsCopiesOfTheCueAndNext)
{
    auto song = Cue("Song", {Slide("A", "a"), Slide("B", "b")});
    auto next = Cue("Next", {Slide("C", "c"), Slide("D", "d")});
    TestRenderer renderer;
    // The page given with the next item is set on the renderer's copy; the original cue stays on
    // page 0, as checked below.
    renderer.SetItems(song.get(), StageNextItem{next.get(), 1});
    song->SetTitle("Changed");
    ASSERT_NE(renderer.GetCurrentItem(), nullptr);
    EXPECT_EQ(renderer.GetCurrentItem()->GetName(), "Song");
    ASSERT_NE(renderer.GetNextItem(), nullptr);
    EXPECT_EQ(renderer.GetNextItem()->CurrentPage, 1);
    EXPECT_EQ(next->CurrentPage, 0);
    // A null cue clears both copies, so nothing of the earlier pair remains.
    renderer.SetItems(nullptr, StageNextItem{});
    EXPECT_EQ(renderer.GetCurrentItem(), nullptr);
    EXPECT_EQ(renderer.GetNextItem(), nullptr);
}

TEST(StageRenderer, ACueWithoutSlidesShowsItsOwnStageTextAndNothingElse)
{
    // A picture cue has no slides; its body is its own stage text, or nothing.
    struct Case {
        const char* what;
        const char* stageText;
        bool ink;
    };
    for (const Case& c : {Case{"no stage text", "", false}, Case{"stage text", "Welcome", true}}) {
        CMediaItem picture(CueTypeImage);
        picture.SetTitle("Picture");
        // With header and footer off, any ink found can only come from the body.
        picture.StageData.Header = 0;
        picture.StageData.Footer = 0;
        // The text sits in the cue's own stage data here, not in a slide's as in the custom texts
        // above.
        picture.StageData.StageText = wxString::FromUTF8(c.stageText);
        SetFaceName(picture.StageTextData.cf, wxS("Liberation Sans"));
        picture.StageTextData.cf.crTextColor = MakeColorRef(255, 255, 255);
        TestRenderer renderer;
        renderer.SetItems(&picture, StageNextItem{});
        ASSERT_TRUE(renderer.PaintLayout(true)) << c.what;
        EXPECT_EQ(InkIn(renderer.GetPicture(), {0, 0, 1920, 1080}).count > 0, c.ink) << c.what;
    }
}

} // namespace
