// The window-free rules of the cue properties box's views: the preview page's page
// buttons, the title a new text cue takes from its text, the play-order tree's nodes and
// drags, the time-trigger grid's edits and the web cue's address check.
#include "cueeditor/box/CueBoxViewRules.h"

#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "model/TimeTriggerSet.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filename.h>

namespace {

// Sub carries the split of a stanza: 0 is a page that stands alone, while 1, 2, 3 number the pages
// one stanza runs over, so a Sub above 1 makes a continuation page.
CVerse Page(uint8_t type, int number, int sub)
{
    CVerse page(type);
    page.Number = number;
    page.Sub = sub;
    return page;
}

// A song: a title page, a stanza over three pages, a chorus of one page.
void FillSong(CMediaItem& song)
{
    // The tests below address these pages by index: 0 the title, 1 to 3 the stanza, 4 the chorus.
    // Adding or reordering a page here shifts the expected targets, node data and tips.
    song.Slides.Add(Page(SlideTitle, 1, 0));
    song.Slides.Add(Page(1, 1, 1));
    song.Slides.Add(Page(1, 1, 2));
    song.Slides.Add(Page(1, 1, 3));
    song.Slides.Add(Page(2, 1, 0));
}

// Reduces a set to its start times, so one vector shows both the edited point and how far the
// later ones moved. The other values of a point are not compared.
std::vector<int32_t> Starts(const TimeTriggerSet& set)
{
    std::vector<int32_t> starts;
    for (const auto& point : set.GetPoints())
        starts.push_back(point.StartTime);
    return starts;
}

} // namespace

TEST(CueBoxPreviewPages, ButtonsStepOverABlankSub1FirstPage)
{
    CLyricItem song;
    // The blank Sub-1 page at index 0 is no stop for the buttons, so page 1 acts as the first one.
    // From there Previous is disabled although an index below exists, while First stays enabled
    // even though its target is the current page.
    song.Slides.Add(Page(SlideBlank, 0, 1));
    song.Slides.Add(Page(1, 1, 2));
    song.Slides.Add(Page(1, 2, 0));
    song.CurrentPage = 1;
    EXPECT_EQ(PreviewPageTarget(song, PreviewPageButton::First), 1);
    EXPECT_FALSE(PreviewPageButtonEnabled(song, PreviewPageButton::Previous));
    EXPECT_TRUE(PreviewPageButtonEnabled(song, PreviewPageButton::First));
    EXPECT_EQ(PreviewPageTarget(song, PreviewPageButton::Next), 2);
    song.CurrentPage = -1;
    EXPECT_EQ(PreviewPageTarget(song, PreviewPageButton::Next), 1) << "none counts as page 0";
    // The insertion pushes the stanza's page from index 2 to 3, so Next from page 1 has to pass
    // the new blank page at 2.
    song.Slides.InsertAt(2, Page(SlideBlank, 0, 1));
    song.CurrentPage = 1;
    EXPECT_EQ(PreviewPageTarget(song, PreviewPageButton::Next), 3) << "a blank Sub-1 page is stepped over";

    // A text cue is constructed with a page already in it, so the added one makes two, at indexes
    // 0 and 1.
    CTextItem text;   // one page of its own
    text.Slides.Add(CVerse(SlideText));
    text.CurrentPage = 0;
    struct Case { PreviewPageButton button; bool enabled; int target; };
    // The target of a disabled button is not clamped: Previous on page 0 gives 0 - 1 = -1, which
    // is no page. The target is therefore an index to use only where the enabled check passes.
    const Case cases[] = {
        {PreviewPageButton::First, false, 0},
        {PreviewPageButton::Previous, false, -1},
        {PreviewPageButton::Next, true, 1},
        {PreviewPageButton::Last, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewPageButtonEnabled(text, c.button), c.enabled) << static_cast<int>(c.button);
        EXPECT_EQ(PreviewPageTarget(text, c.button), c.target) << static_cast<int>(c.button);
    }
    text.CurrentPage = 1;
    EXPECT_FALSE(PreviewPageButtonEnabled(text, PreviewPageButton::Next));
    EXPECT_FALSE(PreviewPageButtonEnabled(text, PreviewPageButton::Last));
    EXPECT_TRUE(PreviewPageButtonEnabled(text, PreviewPageButton::Previous));
}

TEST(CueBoxPreviewPages, ForegroundOfABlankSub1SongPageIsNotUsable)
{
    // The second argument is the page of the box: 1 is Foreground, 3 is Background. The blank
    // Sub-1 page blocks the first and not the second.
    CLyricItem song;
    song.Slides.Add(Page(SlideBlank, 0, 1));
    song.Slides.Add(Page(1, 1, 2));
    song.CurrentPage = 0;
    EXPECT_FALSE(IsPreviewPageUsable(song, 1));
    EXPECT_TRUE(IsPreviewPageUsable(song, 3)) << "the background page stays usable";
    song.CurrentPage = 1;
    EXPECT_TRUE(IsPreviewPageUsable(song, 1));
    // With no page current there is no foreground to show, so the answer is the same as for the
    // blank page.
    song.CurrentPage = -1;
    EXPECT_FALSE(IsPreviewPageUsable(song, 1));
}

TEST(CueBoxPreviewTitle, FirstLineNotEmptyOnceTrimmed)
{
    // The first line is empty and the second holds just a carriage return, which trims to nothing,
    // so the third is taken and loses its spaces on both sides. Text made of blank lines alone
    // gives an empty title.
    EXPECT_EQ(FirstTextLine("\n\r\n   Amazing  \nGrace"), "Amazing");
    EXPECT_EQ(FirstTextLine("\t \n  \n"), "");
    EXPECT_EQ(FirstTextLine("One line"), "One line");
}

TEST(CueBoxPlayOrder, StanzaOverThreePagesIsOneNodeWithTwoChildren)
{
    CLyricItem song;
    FillSong(song);
    // Page 3 is the last page of the stanza. It lands in node 4, because the header takes node 0
    // and shifts each page by one.
    song.CurrentPage = 3;
    const std::vector<PlayOrderNode> nodes = BuildPlayOrderNodes(&song, 1, false);
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[0].label, "Cue");
    EXPECT_TRUE(nodes[0].bold);
    EXPECT_EQ(nodes[0].data, -1);
    // Title, stanza head with two children, chorus.
    const int parents[] = {-1, 0, 0, 2, 2, 0};
    // A node's data is the page's index in Slides, with -1 for the header, whereas its parent is
    // an index into the node list. Node 4 thus carries page 3 and hangs under node 2, the stanza
    // head.
    const int data[] = {-1, 0, 1, 2, 3, 4};
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].parent, parents[i]) << i;
        EXPECT_EQ(nodes[i].data, data[i]) << i;
    }
    EXPECT_TRUE(nodes[4].selected);
    EXPECT_TRUE(nodes[2].expanded) << "the stanza of the current page opens";
    EXPECT_FALSE(nodes[0].selected);

    song.CurrentPage = -1;
    EXPECT_TRUE(BuildPlayOrderNodes(&song, 1, false)[0].selected) << "no current page selects the header";
    EXPECT_EQ(BuildPlayOrderNodes(&song, 1, true).size(), 1u) << "a multiple selection lists no pages";
    EXPECT_EQ(BuildPlayOrderNodes(&song, 5, false).size(), 1u) << "the Command page lists no pages";
}

TEST(CueBoxViewRules, TheCommandPagesHeaderNamesNoCommandInTheInterfaceLanguage)
{
    CTextItem cue;
    EXPECT_EQ(BuildPlayOrderNodes(&cue, 5, false)[0].label, "Cue: (none)");
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    const wxString spanish = BuildPlayOrderNodes(&cue, 5, false)[0].label;
    // The language module is shared state, so it is unset before the comparison. Left in place, it
    // would turn the English labels that other tests expect into Spanish ones.
    StringTable::SetCurrentModule(nullptr);
    EXPECT_EQ(spanish, "Entrada: (ninguno)");
}

TEST(CueBoxPlayOrder, HeaderAndSuffixesNameTheMedia)
{
    CMediaItem image(CueTypeImage);
    // A file source is named by its file name alone; the folders of the path stay out of the
    // label.
    image.Foreground.SourceType = kSourceFile;
    image.Foreground.Path = "/pictures/cross.png";
    EXPECT_EQ(BuildPlayOrderNodes(&image, 1, false)[0].label, "Cue: cross.png");

    CLyricItem song;
    FillSong(song);
    // The same inherit source reads differently per cue type: a song's page names the stanza, a
    // Bible cue's page the verse.
    for (int i = 0; i < song.Slides.GetSize(); ++i)
        song.Slides[i].Background.SourceType = kSourceInheritStanza;
    const auto songNodes = BuildPlayOrderNodes(&song, 3, false);
    EXPECT_TRUE(songNodes[1].label.EndsWith(": (stanza)")) << songNodes[1].label;

    CBibleItem bible;
    bible.Slides.Add(Page(SlideBibleVerse, 16, 0));
    bible.Slides[0].Background.SourceType = kSourceInheritStanza;
    const auto bibleNodes = BuildPlayOrderNodes(&bible, 3, false);
    ASSERT_EQ(bibleNodes.size(), 2u);
    EXPECT_TRUE(bibleNodes[1].label.EndsWith(": (verse)")) << bibleNodes[1].label;

    CMediaItem sound(CueTypeSound);
    // The flag changes how a source is named: a color source counts as no medium when it is true,
    // and is named as a color when it is false.
    sound.Soundtrack.SourceType = kSourceMixed;
    EXPECT_EQ(PlayOrderMediaLabel(sound.Soundtrack, true), "(multiple)");
    sound.Soundtrack.SourceType = kSourceColor;
    EXPECT_EQ(PlayOrderMediaLabel(sound.Soundtrack, true), "(none)");
    EXPECT_EQ(PlayOrderMediaLabel(sound.Soundtrack, false), "(color)");
}

TEST(CueBoxPlayOrder, DragAcceptance)
{
    CLyricItem song;
    FillSong(song);
    EXPECT_FALSE(CanDragPlayOrderPage(song, 2)) << "a continuation page";
    EXPECT_TRUE(CanDragPlayOrderPage(song, 1));

    CTextItem text;   // one page of its own
    // Pins the starting page count, since the refusal below rests on there being nothing to
    // reorder.
    ASSERT_EQ(text.Slides.GetSize(), 1);
    EXPECT_FALSE(CanDragPlayOrderPage(text, 0)) << "one page";
    text.Slides.Add(CVerse(SlideText));
    EXPECT_TRUE(CanDragPlayOrderPage(text, 0));
    EXPECT_TRUE(CanDragPlayOrderPage(text, 1));

    // Stanza at 1 (pages 1-3): the title before it takes it, the chorus right after
    // it does not; continuation pages are never targets.
    struct Case { int target; bool accepted; };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CanDropPlayOrderPage(song, 1, c.target), c.accepted) << c.target;
    // The chorus may go before the stanza's first page, the reverse of the refused drop of the
    // stanza onto the chorus, which would leave the order as it is.
    EXPECT_TRUE(CanDropPlayOrderPage(song, 4, 1));
    EXPECT_TRUE(CanDropPlayOrderAtEnd(song, 1));
    EXPECT_FALSE(CanDropPlayOrderAtEnd(song, 4)) << "the last stanza already ends the play order";
}

TEST(CueBoxPlayOrder, DropMovesTheStanzaAndRemoveTakesItsPages)
{
    CLyricItem song;
    FillSong(song);
    // A target equal to the page count means the end. The stanza's three pages leave indexes 1 to
    // 3, the chorus closes up to 1, and the stanza lands at 5 - 3 = 2, which is the value
    // returned.
    EXPECT_EQ(MovePlayOrderPage(song, 1, song.Slides.GetSize()), 2);
    const int types[] = {SlideTitle, 2, 1, 1, 1};
    const int subs[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(song.Slides[i].SlideType, types[i]) << i;
        EXPECT_EQ(song.Slides[i].Sub, subs[i]) << i;
    }
    EXPECT_EQ(song.CurrentPage, 2);
    // Page 1 is now the chorus, and index 2 is the place straight behind it, so there is no move
    // to make and -1 comes back.
    EXPECT_EQ(MovePlayOrderPage(song, 1, 2), -1) << "right after itself";

    // Starts as true so that the false checked below must have been written by the call.
    bool verse = true;
    // The current page is among those removed: pages 2 to 4 go with the stanza, two pages remain,
    // and the current page falls back to the last of them, 1.
    song.CurrentPage = 4;
    ASSERT_TRUE(RemovePlayOrderPage(song, 2, verse));
    EXPECT_FALSE(verse);
    EXPECT_EQ(song.Slides.GetSize(), 2);
    EXPECT_EQ(song.CurrentPage, 1);
}

TEST(CueBoxPlayOrder, TipsShowThePagesTextOnTheForegroundPageAndTheLabelElsewhere)
{
    CLyricItem song;
    FillSong(song);
    const char* texts[] = {"", "Amazing grace", "how sweet", "the sound", "Chorus line"};
    for (int i = 0; i < song.Slides.GetSize(); ++i)
        song.Slides[i].Text = texts[i];
    // This page has no text, so its label has to stand in. The label is read from the item rather
    // than spelled out, which keeps the test independent of its wording.
    song.Slides.Add(Page(SlideBlank, 0, 2));
    const wxString blankLabel = song.Slides[5].GetLabel(true);

    struct Case {
        const char* what;
        int pageKind;
        int data;
        std::vector<int> children;
        wxString tip;
    };
    // A node with children shows the children's text and not its own: page 1's "Amazing grace" is
    // missing from the stanza's tip. The header does not go by its children, since page 5 appears
    // although just 1 and 4 are passed. The title page has no text here and adds no line, and the
    // header's tip ends in a line break where the stanza's does not.
    const Case cases[] = {
        {"a page without children: its text", 1, 4, {}, "Chorus line"},
        {"a stanza node: its children a line each", 1, 1, {2, 3}, "how sweet\nthe sound"},
        {"the header: every page with a tip, a line each", 1, -1, {1, 4},
         "Amazing grace\nhow sweet\nthe sound\nChorus line\n" + blankLabel + "\n"},
        {"a blank page: its label", 1, 5, {}, blankLabel},
        {"the Background page: the node's label", 3, 4, {}, "node label"},
        {"no such page", 1, 9, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayOrderNodeTip(song, c.pageKind, c.data, c.children, "node label"), c.tip) << c.what;
}

TEST(CueBoxPlayOrder, SongTipsShowTheTitleTagsAndTheHeaderAndFooterWhereThePageShowsThem)
{
    CLyricItem song;
    FillSong(song);
    const char* texts[] = {"", "Amazing grace", "how sweet", "the sound", "Chorus line"};
    for (int i = 0; i < song.Slides.GetSize(); ++i)
        song.Slides[i].Text = texts[i];
    song.SongTitle = "Amazing Grace";
    song.Author = "John Newton";
    song.Copyright = "Public domain";
    // Header on every page: the title, a line break, the page's own label.
    song.Header.Placement = PlacementEveryPage;
    // A tag shows once its TagKind is set. The author is filled in on the song but gets no tag
    // here, so it turns up in the title page's tip and in no header or footer.
    song.Header[SongTagTitle].TagKind = 1;
    song.Header[SongTagTitle].PositionB = 1;
    song.Header[SongTagLabel].TagKind = 1;
    // Footer on the last page: the copyright.
    song.Footer.Placement = PlacementLastPage;
    song.Footer[SongTagCopyright].TagKind = 1;
    // None of the cases asks for page 2. A header filled from the current page instead of the
    // requested one would therefore show the wrong label.
    song.CurrentPage = 2;

    struct Case {
        const char* what;
        int page;
        wxString tip;
    };
    const Case cases[] = {
        {"the title page: its title tags", 0, "Amazing Grace\n\nJohn Newton"},
        {"a first page: the header filled for that page", 1,
         "Amazing Grace\n" + song.Slides[1].GetLabel(false) + "\nAmazing grace"},
        {"a later part", 3, "Amazing Grace\n" + song.Slides[3].GetLabel(false) + "\nthe sound"},
        {"the last page: header, text and footer", 4,
         "Amazing Grace\n" + song.Slides[4].GetLabel(false) + "\nChorus line\nPublic domain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayOrderPageTip(song, c.page), c.tip) << c.what;
    EXPECT_EQ(song.CurrentPage, 2) << "the cue's own page comes back";

    // A plain text cue shows its page's text alone.
    CTextItem text;
    // The cue's built-in page is dropped first, so that index 0 is the page made here.
    text.Slides.RemoveAll();
    text.Slides.Add(Page(SlideText, 1, 0));
    text.Slides[0].Text = "just text";
    EXPECT_EQ(PlayOrderPageTip(text, 0), "just text");
}

TEST(CueBoxTemplateGallery, EnabledOnTheCuePageOrWithoutACurrentPage)
{
    CTextItem text;
    text.Slides.Add(Page(SlideText, 1, 0));
    text.CurrentPage = 0;
    CMediaItem picture(CueTypeImage);
    struct Case {
        const char* what;
        // Several rows point at the same text cue, so its current page is set from the row just
        // before each call. The picture has no pages, and the row's currentPage never reaches it.
        const CMainItem* copy;
        int page;
        int currentPage;
        bool multiple, sameType;
        bool enabled;
    };
    const Case cases[] = {
        {"no copy", nullptr, 0, 0, false, true, false},
        {"the Cue page", &text, 0, 0, false, true, true},
        {"a page current on the Foreground page", &text, 1, 0, false, true, false},
        {"no page current", &text, 1, -1, false, true, true},
        {"a cue without pages", &picture, 3, 0, false, true, true},
        {"cues of one type", &text, 0, 0, true, true, true},
        {"cues of several types", &text, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        text.CurrentPage = c.currentPage;
        EXPECT_EQ(TemplateGalleryEnabled(c.copy, c.page, c.multiple, c.sameType), c.enabled) << c.what;
    }
}

TEST(CueBoxTimeGrid, EditsKeepOneSecondAndShiftLaterPoints)
{
    // The edit changes the set in place, so each case starts from a fresh one with gaps of 3000
    // and 4000.
    auto make = [] {
        TimeTriggerSet set;
        set.Add(2000, -3, -2);
        set.Add(5000, -3, -2);
        set.Add(9000, -3, -2);
        return set;
    };
    struct Case { int row; int column; int32_t value; std::vector<int32_t> starts; };
    // Rows count from 1; column 0 is the start, 1 the duration. In the third case 1500 lies before
    // the first point at 2000, so point 2 goes to 2000 + 1000 = 3000; that is 2000 earlier than
    // before, and point 3 follows from 9000 to 7000. In the second case the duration becomes 1000,
    // which puts point 3 at 5000 + 1000 = 6000.
    const Case cases[] = {
        {1, 0, 500, {1000, 4000, 8000}},          // 500 gives 1000, later points shift
        {2, 1, 500, {2000, 5000, 6000}},          // a Duration of 500 gives 1000
        {2, 0, 1500, {2000, 3000, 7000}},         // before its predecessor: 1000 after it
        {3, 1, 4000, {2000, 5000, 9000}},         // the last Duration changes nothing
        {1, 1, 4000, {2000, 6000, 10000}},
        {1, 2, 4000, {2000, 5000, 9000}},         // the Action column is not edited
    };
    for (const Case& c : cases) {
        TimeTriggerSet set = make();
        EditTimeTriggerCell(set, c.row, c.column, c.value);
        EXPECT_EQ(Starts(set), c.starts) << c.row << "/" << c.column;
    }
    // A duration is the distance to the next start: 5000 - 2000 and 9000 - 5000. The last point
    // has no successor and gets -1, which is why editing its duration moves nothing.
    EXPECT_EQ(TimeTriggerDurations(make()), (std::vector<int32_t>{3000, 4000, -1}));
}

TEST(CueBoxWebPreview, OnlyWebAddressesAndExistingFilesGoToTheBrowser)
{
    // The call creates the file on disk, which the existing-file check depends on; the test
    // removes it at the end.
    const wxString file = wxFileName::CreateTempFileName("cuebox");
    EXPECT_TRUE(IsBrowsableAddress("https://example.org/page?a=1"));
    EXPECT_TRUE(IsBrowsableAddress("HTTP://example.org"));
    EXPECT_TRUE(IsBrowsableAddress(file));
    // Refused are another scheme, a scheme with no host, an option-like word, a path that does not
    // exist and an address with a space in it.
    EXPECT_FALSE(IsBrowsableAddress("javascript:x"));
    EXPECT_FALSE(IsBrowsableAddress("https://"));
    EXPECT_FALSE(IsBrowsableAddress("-version"));
    EXPECT_FALSE(IsBrowsableAddress("/no/such/file.html"));
    EXPECT_FALSE(IsBrowsableAddress("http://a b"));
    wxRemoveFile(file);
}

TEST(CueBoxDrops, EachPageTakesItsKindOfFile)
{
    struct Case { int page; int copy; int file; bool taken; };
    // Page 3 takes pictures and videos whatever the cue shows, and page 4 takes sounds. Page 1
    // wants a file of the cue's own type, image for image or PDF for PDF, yet refuses a sound even
    // for a sound cue. Page 0 takes no file here, not even one of the matching type.
    const Case cases[] = {
        {3, CueTypeLyric, CueTypeImage, true},  {3, CueTypeLyric, CueTypeText, false},
        {3, CueTypeImage, CueTypeVideo, true},  {4, CueTypeImage, CueTypeSound, true},
        {4, CueTypeImage, CueTypeImage, false}, {1, CueTypeImage, CueTypeImage, true},
        {1, CueTypeImage, CueTypeVideo, false}, {1, CueTypeSound, CueTypeSound, false},
        {1, CueTypePDF, CueTypePDF, true},      {0, CueTypeImage, CueTypeImage, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptsDroppedFile(c.page, c.copy, c.file), c.taken) << c.page << "/" << c.copy << "/" << c.file;
}
