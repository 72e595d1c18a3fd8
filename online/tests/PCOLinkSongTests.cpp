// The link dialog's edits of a library song without windows: a stanza deleted with its
// slides, an edited stanza written back, the questions it asks and a plan song's lyrics.
#include "model/LyricItem.h"
#include "online/PCOLinkSong.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Verse 1, chorus 1 and verse 2; the play order V1 C1 V2 C1.
CLyricItem ThreeStanzaSong()
{
    CLyricItem song;
    song.SongTitle = "Amazing Grace";
    const std::pair<uint8_t, int> stanzas[] = {{SlideVerse, 1}, {SlideChorus, 1}, {SlideVerse, 2}};
    for (const auto& [type, number] : stanzas) {
        CVerse10WithText stanza(number, type);
        stanza.Text = wxString::Format("words %d %d", int(type), number);
        song.Content.push_back(stanza);
    }
    for (int index : {0, 1, 2, 1}) {
        CVerse slide(song.Content[size_t(index)].SlideType);
        slide.Number = song.Content[size_t(index)].Number;
        slide.Text = song.Content[size_t(index)].Text;
        song.Slides.Add(slide);
    }
    return song;
}

TEST(PCOLinkSongStanzas, DeleteRemovesEverySlideOfTheStanzaAndPicksTheNextEntry)
{
    struct Case {
        int stanza;
        int expectedSelection;
        int slidesLeft;
        size_t stanzasLeft;
    };
    const Case cases[] = {
        {1, 1, 2, 2},   // the chorus: both of its slides go, the next entry moves up
        {2, 1, 3, 2},   // the last entry: the previous one is selected
        {0, 0, 3, 2},
    };
    for (const Case& c : cases) {
        CLyricItem song = ThreeStanzaSong();
        const CVerse10WithText removed = song.Content[size_t(c.stanza)];
        EXPECT_EQ(DeleteStanzaWithSlides(song, c.stanza), c.expectedSelection) << c.stanza;
        EXPECT_EQ(song.Slides.GetSize(), c.slidesLeft) << c.stanza;
        EXPECT_EQ(song.Content.size(), c.stanzasLeft) << c.stanza;
        for (int i = 0; i < song.Slides.GetSize(); ++i)
            EXPECT_FALSE(song.Slides[i].SlideType == removed.SlideType && song.Slides[i].Number == removed.Number);
    }
}

TEST(PCOLinkSongStanzas, DeletingTheOnlyStanzaLeavesNoSlides)
{
    CLyricItem song = ThreeStanzaSong();
    song.Content.erase(song.Content.begin() + 1, song.Content.end());
    song.Slides.RemoveAt(1, 3);
    EXPECT_EQ(DeleteStanzaWithSlides(song, 0), -1);
    EXPECT_TRUE(song.Content.empty());
    EXPECT_TRUE(song.Slides.IsEmpty());
}

TEST(PCOLinkSongStanzas, StoredTextReachesTheStanzaAndEveryOccurrence)
{
    CLyricItem song = ThreeStanzaSong();
    ASSERT_TRUE(StoreStanzaText(song, 1, "new chorus"));
    EXPECT_EQ(song.Content[1].Text, "new chorus");
    int occurrences = 0;
    for (int i = 0; i < song.Slides.GetSize(); ++i)
        if (song.Slides[i].SlideType == SlideChorus) {
            ++occurrences;
            EXPECT_EQ(song.Slides[i].GetPageText(), "new chorus");
        }
    EXPECT_EQ(occurrences, 2);
    EXPECT_EQ(song.Slides[0].Text, "words 0 1");
    EXPECT_FALSE(StoreStanzaText(song, 3, "nowhere"));
}

TEST(PCOLinkSongTexts, QuestionsAndPlanLyrics)
{
    EXPECT_EQ(LinkSongSavePrompt("Amazing Grace", "U-1"),
              "Song Amazing Grace(U-1) is changed in memory. Do you want to save this changes to the Song Lbrary?");
    EXPECT_EQ(PlanSongLinkLyrics("Free", "B", "", "G D\nFree words\n"), "Free\nB\n\nFree words\n");
    EXPECT_EQ(PlanSongLinkLyrics("Free", "", "(c) 1990", ""), "Free\n(c) 1990\n\n");
    EXPECT_EQ(ToImportLineEnds("a\nb\n"), "a\r\nb\r\n");
}

} // namespace
