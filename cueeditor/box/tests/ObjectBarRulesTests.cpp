// The object bars' work on the edited copy without a window: group heads, the text bar's
// page removal, the lyric bar's stanza commands and enabling, the Bible bar's neighbour
// verses and group removal, and the box's caption and cue-type icon.
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/ObjectBarRules.h"
#include "library/LyricStanzaEditing.h"

#include "model/BibleItem.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

namespace {

// Builds a page from its type, stanza number and part. In the tests below Sub 0 is a page that is
// not split, Sub 1 the first of several parts, and Sub 2 upward the later ones.
CVerse Page(uint8_t type, int number, int sub)
{
    CVerse page(type);
    page.Number = number;
    page.Sub = sub;
    return page;
}

// A song of two stanzas: verse 1 over three pages, then the chorus, then verse 1 again.
void FillSong(CLyricItem& song)
{
    song.Content = {CVerse10WithText(1, SlideVerse), CVerse10WithText(1, SlideChorus)};
    song.Content[0].Text = "Amazing grace";
    song.Content[1].Text = "My chains are gone";
    // Emptied first, so the indices the tests use count from the pages added here, whatever a new
    // item holds.
    song.Slides.RemoveAll();
    song.Slides.Add(Page(SlideVerse, 1, 1));
    song.Slides.Add(Page(SlideVerse, 1, 2));
    song.Slides.Add(Page(SlideVerse, 1, 3));
    song.Slides.Add(Page(SlideChorus, 1, 0));
    // The second verse 1 has Sub 0, so it heads a group of its own. Page 4 is thus another
    // occurrence of the stanza, not a fourth part of the first.
    song.Slides.Add(Page(SlideVerse, 1, 0));
}

// A Bible page whose text is its own reference: Verse(3, 16) reads "3:16".
CVerse Verse(int chapter, int verse)
{
    return CVerse(chapter, verse, 0, wxString::Format("%d:%d", chapter, verse), 0);
}

} // namespace

TEST(ObjectBarRules, PageGroupHeads)
{
    // Sub 1 starts a group for every type listed, but Sub 0 does so for a verse and not for a
    // title or a blank. A blank with Sub 3 still starts one, where a verse with Sub 2 does not.
    struct Case {
        uint8_t type;
        int sub;
        bool starts;
    } cases[] = {
        {SlideVerse, 0, true},  {SlideVerse, 1, true},  {SlideVerse, 2, false}, {SlideTitle, 0, false},
        {SlideTitle, 1, true},  {SlideBlank, 0, false}, {SlideBlank, 1, true},  {SlideBlank, 3, true},
    };
    // The type is a uint8_t, which a stream would print as a character, hence the cast in the
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(Page(c.type, 1, c.sub).StartsPageGroup(), c.starts) << int(c.type) << " sub " << c.sub;

    CLyricItem song;
    FillSong(song);
    // Page 2 is part 3, so the search goes back over part 2 on page 1 and stops at part 1 on page
    // 0.
    EXPECT_EQ(FindGroupHead(song, 2), 0) << "back over the later parts";
    EXPECT_EQ(FindGroupHead(song, 3), 3);
    // The song has five pages, so index 9 is out of range and gives -1.
    EXPECT_EQ(FindGroupHead(song, 9), -1);
}

TEST(ObjectBarRules, TextBarRemovalHandsOnTheNextSymbol)
{
    CTextItem cue;
    cue.Foreground.SourceType = kSourceEmbeddedText;
    cue.Slides.RemoveAll();
    cue.Slides.Add(Page(SlideText, 1, 1));
    cue.Slides.Add(Page(SlideText, 1, 2));
    cue.Slides.Add(Page(SlideText, 1, 3));
    cue.Slides.Add(Page(SlideText, 2, 0));
    // The two symbols differ, so the check can tell whether page 0 kept its own 3 or took the 7 of
    // the page removed.
    cue.Slides[1].NextSymbol = 7;
    cue.Slides[0].NextSymbol = 3;
    cue.CurrentPage = 1;
    ASSERT_TRUE(CanRemoveTextBarPage(cue));
    ASSERT_TRUE(RemoveTextBarPage(cue));
    // Pages 0, 2 and 3 of the original four are left. The old page 2 is now page 1, with the first
    // page of stanza 2 right after it.
    EXPECT_EQ(cue.Slides.GetSize(), 3);
    EXPECT_EQ(cue.Slides[0].NextSymbol, 7) << "the page after continues the stanza";

    cue.CurrentPage = 1;   // the last part before a new stanza
    // A new value again: a 9 on page 0 would mean the symbol was handed on across the end of the
    // stanza.
    cue.Slides[1].NextSymbol = 9;
    ASSERT_TRUE(RemoveTextBarPage(cue));
    // The page that now follows belongs to stanza 2, so page 0 loses the 7 it took before and ends
    // with 0.
    EXPECT_EQ(cue.Slides[0].NextSymbol, 0);

    // Two pages are left, so the refusal can come from the source type alone and not from the page
    // count.
    cue.Foreground.SourceType = kSourceFile;
    cue.CurrentPage = 0;
    EXPECT_FALSE(CanRemoveTextBarPage(cue)) << "a text file's pages stay";
    cue.Foreground.SourceType = kSourceEmbeddedText;
    // With the source back to embedded text, the page count is the one reason left to refuse.
    cue.Slides.RemoveAt(1);
    EXPECT_FALSE(CanRemoveTextBarPage(cue)) << "the only page stays";
}

TEST(ObjectBarRules, LyricEnabling)
{
    CLyricItem song;
    FillSong(song);
    // Page 1 has Sub 2. Removing, renaming and deleting work from a group's head, so all three are
    // off here.
    song.CurrentPage = 1;   // a later part
    EXPECT_FALSE(IsLyricBarCommandEnabled(song, kLyricRemove));
    EXPECT_FALSE(IsLyricBarCommandEnabled(song, kLyricRename));
    EXPECT_FALSE(IsLyricBarCommandEnabled(song, kLyricDelete));
    // The chorus heads its own group and the verse pages would outlive it, so deleting its stanza
    // is allowed.
    song.CurrentPage = 3;
    EXPECT_TRUE(IsLyricBarCommandEnabled(song, kLyricRemove));
    EXPECT_TRUE(IsLyricBarCommandEnabled(song, kLyricDuplicate));
    EXPECT_TRUE(IsLyricBarCommandEnabled(song, kLyricDelete));
    // With no current page there is no stanza to act on, and the rules must answer false without
    // reading a page.
    song.CurrentPage = -1;
    for (int command : {int(kLyricRemove), int(kLyricRename), int(kLyricDuplicate), int(kLyricDelete)})
        EXPECT_FALSE(IsLyricBarCommandEnabled(song, command)) << command;

    // One group head, every other page a later part: nothing to delete.
    song.Slides.RemoveAll();
    // Both pages belong to verse 1, so deleting the stanza would leave the song with no page.
    // Renaming removes no page and stays enabled.
    song.Slides.Add(Page(SlideVerse, 1, 1));
    song.Slides.Add(Page(SlideVerse, 1, 2));
    song.CurrentPage = 0;
    EXPECT_FALSE(IsLyricBarCommandEnabled(song, kLyricDelete));
    EXPECT_TRUE(IsLyricBarCommandEnabled(song, kLyricRename));
}

TEST(ObjectBarRules, DeleteStanzaTakesEveryOccurrence)
{
    CLyricItem song;
    FillSong(song);
    // A later part is current on purpose. The bar would not enable the command here, but the
    // functions called directly go back to the head on page 0 and from there to stanza 0.
    song.CurrentPage = 2;
    EXPECT_EQ(CurrentGroupStanza(song), 0);
    ASSERT_TRUE(DeleteCurrentGroupStanza(song));
    ASSERT_EQ(song.Content.size(), 1u);
    EXPECT_EQ(song.Content[0].SlideType, SlideChorus);
    // Pages 0, 1, 2 and 4 match verse 1 by type and number, so of five pages the chorus alone
    // stays.
    ASSERT_EQ(song.Slides.GetSize(), 1) << "the head, its parts and the later occurrence go";
    EXPECT_EQ(song.Slides[0].SlideType, SlideChorus);
    // The old current page, 2, lies past the end of the one-page list and has to be brought back
    // to 0.
    EXPECT_EQ(song.CurrentPage, 0);
}

TEST(ObjectBarRules, RenameGivesEveryPageTheNewStanza)
{
    CLyricItem song;
    FillSong(song);
    // The new record has a type and number but no text. The text expected below must therefore
    // come from the record it replaces.
    CVerse10WithText renamed(3, SlideBridge);
    // Place 2 is counted while the old record is still in the list. Taking out record 0 moves
    // everything after it down by one, so the bridge ends at 1, behind the chorus.
    RenameStanza(song, 0, renamed, 2);
    ASSERT_EQ(song.Content.size(), 2u);
    EXPECT_EQ(song.Content[1].SlideType, SlideBridge) << "the place moves down past the removed record";
    EXPECT_EQ(song.Content[1].Text, "Amazing grace");
    for (int page : {0, 1, 2, 4}) {
        EXPECT_EQ(song.Slides[page].SlideType, SlideBridge) << page;
        EXPECT_EQ(song.Slides[page].Number, 3) << page;
    }
    EXPECT_EQ(song.Slides[3].SlideType, SlideChorus);
}

TEST(ObjectBarRules, BibleNeighbourVersesAndRemoval)
{
    CBibleItem cue;
    // The passage runs from 3:16 to 4:2, so the previous verse is reckoned from the first pair of
    // fields and the next one from the last pair.
    cue.FirstChapter = 3;
    cue.LastChapter = 4;
    cue.FirstVerse = 16;
    cue.LastVerse = 2;
    int chapter = 0, verse = 0;
    ASSERT_TRUE(PreviousBibleVerse(cue, chapter, verse));
    EXPECT_EQ(chapter, 3);
    EXPECT_EQ(verse, 15);
    // The second argument is the number of verses in the last chapter: with 54 verse 3 follows
    // verse 2, with 2 nothing does.
    ASSERT_TRUE(NextBibleVerse(cue, 54, chapter, verse));
    EXPECT_EQ(chapter, 4);
    EXPECT_EQ(verse, 3);
    EXPECT_FALSE(NextBibleVerse(cue, 2, chapter, verse)) << "the chapter's last verse";
    // Verse 1 has no previous verse even though chapter 3 is not the first: the step back does not
    // cross into another chapter.
    cue.FirstVerse = 1;
    EXPECT_FALSE(PreviousBibleVerse(cue, chapter, verse));

    cue.Slides.RemoveAll();
    cue.Slides.Add(Page(SlideTitle, 1, 0));
    cue.Slides.Add(Verse(3, 16));
    cue.Slides.Add(Verse(3, 17));
    cue.Slides.Add(Verse(3, 18));
    // The passage fields are set to match the pages, because removing a group works out the last
    // verse anew from what is left.
    cue.FirstVerse = 16;
    cue.LastVerse = 18;
    cue.LastChapter = 3;
    cue.CurrentPage = 3;
    EXPECT_TRUE(RemoveBibleGroup(cue));
    EXPECT_EQ(cue.CurrentPage, 2) << "the last page went: the one before is current";
    EXPECT_EQ(cue.LastVerse, 17) << "the next verse follows the pages left";
    // The result tells whether the passage changed, not whether a page went: the title is removed,
    // leaving two pages, and the answer is still false.
    cue.CurrentPage = 0;
    EXPECT_FALSE(RemoveBibleGroup(cue)) << "a title page leaves the passage as it is";
    EXPECT_EQ(cue.Slides.GetSize(), 2);

    // Set on the cue before the call, since the appended page takes its transition and advance
    // from there.
    cue.FGTransition = 5;
    cue.Advance = 3;
    // False asks for a blank page. It goes behind the two pages left and becomes current, hence
    // index 2.
    AppendBibleTitleOrBlank(cue, false);
    ASSERT_EQ(cue.Slides.GetSize(), 3);
    EXPECT_EQ(cue.CurrentPage, 2);
    EXPECT_TRUE(cue.Slides[2].IsPlainBlank());
    EXPECT_EQ(cue.Slides[2].FGTransition, 5);
    EXPECT_EQ(cue.Slides[2].Advance, 3);
}

TEST(CueBoxCaption, NamesTheCueAndItsSource)
{
    CLyricItem song;
    song.SongTitle = "Amazing Grace";
    song.SongID = "AG1";
    song.Title = "Amazing Grace";
    EXPECT_EQ(CueBoxCaption(&song, false, CueBoxSource::Cues, "Cantivo 4"), " Cue Editor: Amazing Grace (AG1) Cues");
    EXPECT_EQ(CueBoxCaption(&song, false, CueBoxSource::QuickSongs, "Cantivo 4"),
              " Cue Editor: Amazing Grace (AG1) Songs");
    // The space before the label stays even when no label follows.
    EXPECT_EQ(CueBoxCaption(&song, false, CueBoxSource::QuickBibles, "Cantivo 4"), " Cue Editor: Amazing Grace (AG1) ")
        << "a song from the Bible deck gets no label";
    // The flag for several cues wins over the cue passed in, and this caption has no leading
    // space.
    EXPECT_EQ(CueBoxCaption(&song, true, CueBoxSource::Cues, "Cantivo 4"), "Multiple Cue Editor");

    CMediaItem picture(CueTypeImage);
    picture.Title = "Sunrise";
    picture.Foreground.SourceType = kSourceFile;
    // The caption shows the file name without its folder.
    picture.Foreground.Path = "/pictures/sunrise.jpg";
    EXPECT_EQ(CueBoxCaption(&picture, false, CueBoxSource::Other, "Cantivo 4"),
              " Cue Editor: " + picture.GetName() + " - sunrise.jpg ");

    // A clock is named by its kind, and the last argument takes the place where the other captions
    // carry their source.
    CKeyItem clock;
    clock.ClockType = 1;
    EXPECT_EQ(CueBoxCaption(&clock, false, CueBoxSource::Cues, "Cantivo 4"), " Cue Editor: Countdown Clock Cantivo 4");

    EXPECT_EQ(CueTypeIconId(&song, -1, false), 146);
    EXPECT_EQ(CueTypeIconId(&song, -1, true), 128);
    EXPECT_EQ(CueTypeIconId(&picture, -1, false), 34969);
}
