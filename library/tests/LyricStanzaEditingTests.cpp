// Stanza editing of a lyric cue: an edit carried to every occurrence, insertion and
// deletion keeping the runs of pages whole.
#include "editor/TextControl.h"
#include "library/LyricStanzaEditing.h"
#include "model/LyricItem.h"

#include <gtest/gtest.h>

namespace {

// The helpers fill song's Content (stanza records) and Slides (pages) separately, so a test
// decides itself how far the two agree.
class StanzaEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Output size, font and height are fixed so that page breaks come out as the tests count
        // them. The provider is static and outlives the fixture, hence its removal in TearDown.
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{1920, 1080}; });
        SetFaceName(song.TextData.cf, "Liberation Sans");
        song.TextData.cf.yHeight = 880;
    }
    void TearDown() override { CTextControl::SetMainOutputSizeProvider(nullptr); }

    void AddContent(uint8_t type, int number, const wxString& text)
    {
        int at = 0;
        // The search sets at to the place where the record belongs, which keeps Content in order.
        // Its result is not looked at, so a repeated type and number would be inserted a second
        // time.
        FindVerse10Position(song.Content, CVerse10(number, type), at);
        CVerse10WithText record(number, type);
        record.Text = text;
        song.Content.insert(song.Content.begin() + at, record);
    }
    static CVerse Slide(uint8_t type, int number, int sub, const wxString& text = {})
    {
        CVerse s(type);
        s.Number = number;
        s.Sub = sub;
        s.Text = text;
        s.Background.SourceType = kSourceInheritCue;
        return s;
    }
    // Sub of each slide; a blank page as -100 - Sub, a title page as -200 - Sub.
    std::vector<int> Subs() const
    {
        // For example, a lead-in with Sub 1 reads -101 and its pages count on from 2, so a
        // three-page run is {-101, 2, 3, 4}; a stanza on a single page has Sub 0.
        std::vector<int> subs;
        for (const CVerse& s : song.Slides)
            subs.push_back(s.SlideType == SlideBlank ? -s.Sub - 100 : s.SlideType == SlideTitle ? -s.Sub - 200 : s.Sub);
        return subs;
    }
    // A missing chorus gives 0, the same as a chorus in first place, so the record has to exist.
    int IndexOf(int chorus) const
    {
        int index = 0;
        for (int i = 0; i < int(song.Content.size()); ++i)
            if (song.Content[size_t(i)].SlideType == SlideChorus && song.Content[size_t(i)].Number == chorus) index = i;
        return index;
    }

    CLyricItem song;
};

wxString Lines(int count, const char* word = "Line")
{
    wxString text;
    for (int i = 1; i <= count; ++i) text += wxString::Format("%s %d%s", word, i, i < count ? "\n" : "");
    return text;
}

} // namespace

TEST_F(StanzaEditing, AnEditReachesEveryOccurrenceAndKeepsTheirPageMedia)
{
    AddContent(SlideVerse, 1, "Verse words");
    AddContent(SlideChorus, 1, Lines(15));
    // V1 C1 V1 C1 C1, the chorus as a lead-in page and three pages each time.
    song.CurrentPage = 0;
    InsertStanza(song, 0, 0, true, false);
    InsertStanza(song, IndexOf(1), IndexOf(1), true, false);
    InsertStanza(song, 0, 0, true, false);
    InsertStanza(song, IndexOf(1), IndexOf(1), true, false);
    InsertStanza(song, IndexOf(1), IndexOf(1), true, false);
    ASSERT_EQ(Subs(), (std::vector<int>{0, -101, 2, 3, 4, 0, -101, 2, 3, 4, -101, 2, 3, 4}));
    EXPECT_EQ(song.CurrentPage, 10);
    // Per-page backgrounds of the second occurrence.
    for (int k = 0; k < 3; ++k) {
        song.Slides[7 + k].Background.SourceType = kSourceColor;
        song.Slides[7 + k].Background.BackgroundColor = uint32_t(0x100 + k);
    }
    // The second page of the first occurrence edited.
    song.Slides[3].Text = "Changed 6\nLine 7\nLine 8\nLine 9\nLine 10";
    song.CurrentPage = 3;
    RefreshPages(song, 3);
    ASSERT_EQ(Subs(), (std::vector<int>{0, -101, 2, 3, 4, 0, -101, 2, 3, 4, -101, 2, 3, 4}));
    // Slides 2, 7 and 11 are the first text pages of the three occurrences. The pages are joined
    // because breaking them anew may move the changed line to another page.
    for (int first : {2, 7, 11}) {
        wxString all;
        for (int k = 0; k < 3; ++k) all += song.Slides[first + k].GetPageText();
        EXPECT_NE(all.Find("Changed 6"), wxNOT_FOUND) << first;
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(song.Slides[7 + k].Background.BackgroundColor, uint32_t(0x100 + k)) << k;
    EXPECT_EQ(song.CurrentPage, 3);
    const wxString stanza = song.Content[size_t(IndexOf(1))].Text;
    EXPECT_EQ(stanza, song.Slides[2].GetPageText() + song.Slides[3].GetPageText() + song.Slides[4].GetPageText());
}

TEST_F(StanzaEditing, TitleAndBlankPagesTakeFreeNumbersAndKeepTrailingBlanksLast)
{
    AddContent(SlideVerse, 1, "Verse words");
    song.Slides.Add(Slide(SlideVerse, 1, 0, "Verse words"));
    song.Slides.Add(Slide(SlideBlank, 1, 0));
    // A blank page at the end goes in front of the trailing blank page.
    InsertStanza(song, -1, -1, true, false);
    EXPECT_EQ(Subs(), (std::vector<int>{0, -100, -100}));
    EXPECT_EQ(song.CurrentPage, 1);
    // Number 1 is taken by the trailing blank slide, although that slide has no record in Content;
    // a free number therefore cannot be told from the records alone.
    EXPECT_EQ(song.Slides[1].Number, 2);
    // A title page gets the next free title number and its record.
    EXPECT_TRUE(ContainsVerse10(song.Content, CVerse10(2, SlideBlank)));
    const int count = int(song.Content.size());
    InsertStanza(song, count + 1, count + 1, false, false);
    ASSERT_EQ(song.Slides[2].SlideType, SlideTitle);
    EXPECT_EQ(song.Slides[2].Number, 1);
    EXPECT_TRUE(ContainsVerse10(song.Content, CVerse10(1, SlideTitle)));
    EXPECT_EQ(song.Slides[2].Background.SourceType, kSourceInheritCue);
}

TEST_F(StanzaEditing, DeletionKeepsRunsWhole)
{
    struct Case {
        const char* what;
        std::vector<CVerse> slides;
        int current;
        std::vector<int> subs;
        int currentAfter;
    };
    // Deleting a lead-in takes its whole run: six slides shrink to the two verses. Deleting a text
    // page closes the gap in Sub, so pages 2, 3, 4 without the middle one become 2, 3, and the
    // current index then shows the former page 4. A run left with one page loses its lead-in and
    // gets Sub 0. When the last slide goes, the current page steps back by one.
    const std::vector<Case> cases{
        {"lead-in of a three-page chorus",
         {Slide(SlideVerse, 1, 0), Slide(SlideBlank, 1, 1), Slide(SlideChorus, 1, 2), Slide(SlideChorus, 1, 3),
          Slide(SlideChorus, 1, 4), Slide(SlideVerse, 2, 0)},
         1, {0, 0}, 1},
        {"one page of a two-page run with a lead-in",
         {Slide(SlideBlank, 1, 1), Slide(SlideChorus, 1, 2), Slide(SlideChorus, 1, 3)}, 2, {0}, 0},
        {"a middle page", {Slide(SlideBlank, 1, 1), Slide(SlideChorus, 1, 2), Slide(SlideChorus, 1, 3), Slide(SlideChorus, 1, 4)},
         2, {-101, 2, 3}, 2},
        {"the last slide", {Slide(SlideVerse, 1, 0), Slide(SlideVerse, 2, 0)}, 1, {0}, 0},
        {"the first page of a run without lead-in renumbers that run only",
         {Slide(SlideChorus, 1, 1), Slide(SlideChorus, 1, 2), Slide(SlideVerse, 1, 1), Slide(SlideVerse, 1, 2),
          Slide(SlideVerse, 1, 3)},
         2, {1, 2, 1, 2}, 2},
        {"a run without lead-in left with one page",
         {Slide(SlideVerse, 2, 0), Slide(SlideChorus, 1, 1), Slide(SlideChorus, 1, 2)}, 1, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the fixture's song, so the slides of the previous case have to go first.
        // Content stays empty throughout; the outcome rests on the slides.
        song.Slides.RemoveAll();
        for (const CVerse& s : c.slides) song.Slides.Add(s);
        song.CurrentPage = c.current;
        DeleteCurrentStanza(song);
        EXPECT_EQ(Subs(), c.subs);
        EXPECT_EQ(song.CurrentPage, c.currentAfter);
    }
}

// A line longer than a song may keep is broken in its stanza and in the pages of every
// occurrence of it, at a blank where there is one; the other stanzas and their pages,
// and the page the cue shows, stay.
TEST_F(StanzaEditing, LongLinesAreBrokenInTheStanzaAndEveryOccurrence)
{
    wxString words;
    while (words.length() < 2500) words += "abcdefg ";
    // Without a blank this line can only be cut in mid-word, and its length needs at least three
    // pieces. The line before it has a blank at each eighth character.
    const wxString solid(wxUniChar('x'), 2 * kMaxLyricLine + 10);
    AddContent(SlideVerse, 1, words + "\n" + solid);
    AddContent(SlideChorus, 1, "Chorus words");
    song.Slides.Add(Slide(SlideVerse, 1, 0, words + "\n" + solid));
    song.Slides.Add(Slide(SlideChorus, 1, 0, "Chorus words"));
    song.Slides.Add(Slide(SlideVerse, 1, 0, words + "\n" + solid));
    song.CurrentPage = 1;

    ASSERT_TRUE(BreakLongLyricLines(song));
    const wxString stanza = song.Content[0].Text;
    for (const wxString& line : wxSplit(stanza, '\n', '\0')) EXPECT_LE(line.length(), kMaxLyricLine);
    wxString unbroken = stanza;
    // A break may take the place of a blank, so line feeds and blanks are removed from both sides
    // and just the words are compared.
    unbroken.Replace("\n", "");
    wxString before = words + solid;
    before.Replace(" ", "");
    unbroken.Replace(" ", "");
    EXPECT_EQ(unbroken, before);
    // The first break falls at the last blank within the limit: with a limit of 20, "abcdefg
    // abcdefg abcd" would end after the second word.
    EXPECT_TRUE(stanza.StartsWith(words.Left(kMaxLyricLine).BeforeLast(' ') + "\n")) << stanza.Left(1200);

    // Each occurrence: its pages hold the stanza, then the chorus follows as it was.
    std::vector<wxString> occurrences;
    wxString pages;
    for (const CVerse& slide : song.Slides) {
        if (slide.SlideType == SlideChorus) {
            EXPECT_EQ(slide.GetPageText(), "Chorus words");
            occurrences.push_back(pages);
            pages.clear();
            continue;
        }
        pages += slide.GetPageText();
    }
    // No chorus follows the second occurrence, so its pages are still uncollected when the loop
    // ends.
    occurrences.push_back(pages);
    ASSERT_EQ(occurrences.size(), 2u);
    for (wxString text : occurrences) {
        text.Replace("\n", "");
        text.Replace(" ", "");
        EXPECT_EQ(text, before);
    }
    // Breaking can add pages in front of the chorus, so the current page is checked by its type
    // and not by its old index 1.
    EXPECT_EQ(song.Slides[song.CurrentPage].SlideType, SlideChorus);
    EXPECT_FALSE(BreakLongLyricLines(song));
}
