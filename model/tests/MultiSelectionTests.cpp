// The working item that stands for several selected cues.
#include "media/MediaClassification.h"
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/MultiSelection.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each kind stands for a pair of source type and media flags. Capture carries the same flags as
// Video and differs only in its source.
enum class Bg { None, Image, Video, Flash, Capture };

// The background defaults to None, so a table row can give the type number alone, as in {5}.
struct CueSetup {
    int type;
    Bg background = Bg::None;
};

// Writes the two fields directly and sets no path, so no media file is needed to make a cue look
// like it has a given background.
void SetBackground(CMediaData& data, Bg kind)
{
    switch (kind) {
    case Bg::None: data.SourceType = kSourceNone; data.MediaTypeFlags = kMediaNone; break;
    case Bg::Image: data.SourceType = kSourceFile; data.MediaTypeFlags = kMediaImage; break;
    case Bg::Video: data.SourceType = kSourceFile; data.MediaTypeFlags = kMediaVideo; break;
    case Bg::Flash: data.SourceType = kSourceFile; data.MediaTypeFlags = kMediaFlash; break;
    case Bg::Capture: data.SourceType = kSourceCapture; data.MediaTypeFlags = kMediaVideo; break;
    }
}

// Owns the cues of a selection; the list only carries them, as the script view's does.
struct Selection {
    std::vector<std::unique_ptr<CMainItem>> cues;
    CMainItemArray list;

    // Builds the cues in the order given, which matters because the common type depends on it. A
    // cue that is not a CMediaItem simply gets no background.
    explicit Selection(std::initializer_list<CueSetup> setups)
    {
        for (const CueSetup& setup : setups) {
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(setup.type, false);
            if (auto* media = dynamic_cast<CMediaItem*>(cue.get()))
                SetBackground(media->Background, setup.background);
            // Must come before the move on the next line, which leaves cue null.
            list.Add(cue.get());
            cues.push_back(std::move(cue));
        }
    }
    // Indexes the owned cues and not the list, which CreateMultiSelectionItem can shorten. The
    // reference cast throws if the cue is no media item.
    CMediaItem& Media(int i) { return dynamic_cast<CMediaItem&>(*cues[static_cast<size_t>(i)]); }
};

} // namespace

// The type is settled cue by cue, so what came before counts. A video cue with a Flash background
// gives 8 after text but 3 after a picture, and text with a video background lifts a picture from
// 2 to 3.
TEST(MultiSelection, CommonCueTypeOfTheSelection)
{
    struct Case {
        const char* what;
        std::initializer_list<CueSetup> cues;
        int expected;
    };
    const Case cases[] = {
        {"text cues", {{0}, {0}}, 0},
        {"Bible and lyric make text", {{1}, {5}}, 0},
        {"text after a picture, video background", {{2}, {0, Bg::Video}}, 3},
        {"text after a picture, no background", {{2}, {0, Bg::None}}, 2},
        {"text after a picture, picture background", {{2}, {0, Bg::Image}}, 2},
        {"text after a video, picture background", {{3}, {0, Bg::Image}}, 3},
        {"text with a Flash background counts as animation", {{14}, {0, Bg::Flash}}, 8},
        {"animation-like text after a picture keeps it", {{2}, {0, Bg::Flash}}, 2},
        {"picture after text", {{0}, {2}}, 2},
        {"picture with a Flash background after text", {{0}, {2, Bg::Flash}}, 8},
        {"picture with a video background after text", {{0}, {2, Bg::Video}}, 3},
        {"picture with a live input background after text", {{0}, {2, Bg::Capture}}, 3},
        {"video after text", {{0}, {3}}, 3},
        {"video with a Flash background after text", {{0}, {3, Bg::Flash}}, 8},
        {"video with a Flash background after a picture", {{2}, {3, Bg::Flash}}, 3},
        {"sound decides and ends the search", {{2}, {4}, {0}}, 4},
        {"PDF after text", {{0}, {17}}, 8},
        {"slide show after a picture", {{2}, {9}}, 2},
        {"web after a video", {{3}, {13}}, 3},
        {"a section changes nothing", {{0}, {10}, {15}}, 0},
        {"PDF cues", {{17}, {17}}, 17},
        {"picture after a slide show", {{9}, {2}}, 2},
    };
    for (const Case& c : cases) {
        Selection s(c.cues);
        EXPECT_EQ(GetMultiSelectionCueType(s.list), c.expected) << c.what;
        // The item must agree with the type function: the same number, and a text item only when
        // that number is 0.
        std::unique_ptr<CMainItem> item = CreateMultiSelectionItem(s.list);
        ASSERT_TRUE(item) << c.what;
        EXPECT_EQ(item->GetCueType(), c.expected) << c.what;
        EXPECT_EQ(item->IsTextItem(), c.expected == 0) << c.what;
        // The working item has to be an object of its own. Returning a selected cue would give it
        // two owners, and it would be deleted twice.
        for (const auto& cue : s.cues)
            EXPECT_NE(item.get(), cue.get()) << c.what;
    }
}

// CreateMultiSelectionItem edits the list it is given: types 6 and 7 are taken out. If nothing is
// left, it returns null.
TEST(MultiSelection, CommentsAndScriptControlsLeaveTheList)
{
    Selection onlyNotes({{6}, {7}});
    EXPECT_EQ(CreateMultiSelectionItem(onlyNotes.list), nullptr);
    EXPECT_TRUE(onlyNotes.list.IsEmpty());

    Selection mixed({{6}, {2}, {7}, {3}});
    std::unique_ptr<CMainItem> item = CreateMultiSelectionItem(mixed.list);
    ASSERT_EQ(mixed.list.GetSize(), 2);
    // The remaining cues keep their order: from positions 0 to 3, those at 1 and 3 move up to 0
    // and 1. The Selection still owns all four.
    EXPECT_EQ(mixed.list[0], mixed.cues[1].get());
    EXPECT_EQ(mixed.list[1], mixed.cues[3].get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetCueType(), 3);
}

// The working item holds a value where the cues agree and a mark where they differ: -1 for the
// advance time, kMergeMixedFlag for Skip.
TEST(MultiSelection, SharedValuesStayDifferingOnesAreMarked)
{
    Selection s({{2, Bg::Image}, {2, Bg::Image}, {2, Bg::Image}});
    for (int i = 0; i < 3; ++i) {
        CMediaItem& cue = s.Media(i);
        cue.Title = "Same";
        cue.NotesLines = {"note"};
        // The times are 4000, 4000 and 5000, so the difference appears only at the last cue.
        cue.AdvanceTime = 4000 + (i == 2 ? 1000 : 0);
        // The values are 0, 1 and 0. The third cue agrees with the first again, and the mark left
        // by the second must survive that.
        cue.Skip = i == 1 ? 1 : 0;
        cue.Background.Path = "/pictures/sky.png";
        cue.Background.SoundVolume = 7;
    }
    std::unique_ptr<CMainItem> item = CreateMultiSelectionItem(s.list);
    auto* working = dynamic_cast<CMediaItem*>(item.get());
    ASSERT_TRUE(working);
    EXPECT_EQ(working->Title, "Same");
    EXPECT_EQ(working->NotesLines, std::vector<wxString>{"note"});
    EXPECT_EQ(working->AdvanceTime, -1);
    EXPECT_EQ(working->Skip, kMergeMixedFlag);
    EXPECT_EQ(working->Background.Path, "/pictures/sky.png");
    EXPECT_EQ(working->Background.SoundVolume, 7);
    // Collecting leaves the selected cues as they were.
    EXPECT_EQ(s.Media(0).Skip, 0);
    EXPECT_EQ(s.Media(1).Skip, 1);
    EXPECT_EQ(s.Media(2).AdvanceTime, 5000);
}

// A Bible and a lyric cue share no type of their own, so the working item becomes a plain text
// item filled from the first cue.
TEST(MultiSelection, TextItemIsAMediaCueCopyOfTheFirstCue)
{
    Selection s({{1}, {5}});
    CMediaItem& bible = s.Media(0);
    bible.Title = "John 3:16";
    // Set on the first cue only, yet expected unchanged in the result: the number is copied, not
    // marked as differing the way Title would be.
    bible.UniqueNumber = 77;
    bible.Background.Path = "/pictures/sea.jpg";
    s.Media(1).Title = "John 3:16";
    s.Media(1).Background.Path = "/pictures/sea.jpg";
    std::unique_ptr<CMainItem> item = CreateMultiSelectionItem(s.list);
    ASSERT_TRUE(item);
    EXPECT_TRUE(dynamic_cast<CTextItem*>(item.get()));
    EXPECT_EQ(item->GetCueType(), CueTypeText);
    auto& text = static_cast<CMediaItem&>(*item);
    EXPECT_EQ(text.Title, "John 3:16");
    EXPECT_EQ(text.UniqueNumber, 77);
    EXPECT_EQ(text.Background.Path, "/pictures/sea.jpg");
    EXPECT_EQ(text.Slides.GetSize(), bible.Slides.GetSize());
    // The working item belongs to no parent, although it copies a cue.
    EXPECT_EQ(text.Parent, nullptr);
}

// The copy starts from the slide show but takes the common type, 2. Both the reported and the
// stored type must change, while the selected cue keeps its own.
TEST(MultiSelection, MediaCopyTakesTheCommonType)
{
    Selection s({{9}, {2}});
    s.Media(0).Title = "Slides";
    std::unique_ptr<CMainItem> item = CreateMultiSelectionItem(s.list);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetCueType(), CueTypeImage);
    EXPECT_EQ(static_cast<CMediaItem&>(*item).StoredCueType, CueTypeImage);
    EXPECT_EQ(s.cues[0]->GetCueType(), CueTypePowerPoint);
}

TEST(MultiSelection, WebCuesKeepTheFirstCuesValues)
{
    Selection s({{13}, {13}});
    for (int i = 0; i < 2; ++i) {
        // Both cues get the same source and path, so the result shows that shared foreground
        // values survive the copy.
        s.Media(i).Foreground.SourceType = kSourceWeb;
        s.Media(i).Foreground.Path = "http://127.0.0.1/words";
    }
    std::unique_ptr<CMainItem> item = CreateMultiSelectionItem(s.list);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetCueType(), CueTypeWeb);
    EXPECT_EQ(static_cast<CMediaItem&>(*item).Foreground.Path, "http://127.0.0.1/words");
}

// ResolveBackgroundSlide gives the index of the slide whose background applies, or -1 for the
// cue's own. Slide 4 leads back to 3, which has a file; slide 2 leads back to 1, which passes on
// to the cue and gives -1.
TEST(BackgroundInEffect, ResolvesStanzaAndCueInheritance)
{
    CMediaItem cue(CueTypeImage);
    // slide: 0 own picture, 1 stanza start inheriting the cue, 2 inherits the stanza,
    // 3 stanza start with a video, 4 inherits it, 5 own video
    struct SlideSetup {
        int32_t sub;
        int32_t source;
    };
    const SlideSetup slides[] = {{0, kSourceFile}, {1, kSourceInheritCue}, {2, kSourceInheritStanza},
                                {1, kSourceFile}, {2, kSourceInheritStanza}, {0, kSourceFile}};
    for (const SlideSetup& setup : slides) {
        CVerse slide(SlideVerse);
        slide.Sub = setup.sub;
        slide.Background.SourceType = setup.source;
        // Inheriting slides are flagged as video too. An answer taken from the slide itself would
        // call page 2 a video, where the cue's Flash background is expected.
        slide.Background.MediaTypeFlags = kMediaVideo;
        cue.Slides.Add(slide);
    }
    cue.Slides[0].Background.MediaTypeFlags = kMediaImage;
    const int expected[] = {0, -1, -1, 3, 3, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ResolveBackgroundSlide(cue, i), expected[i]) << i;
    // Indexes on either side of the six slides fall back to the cue as well.
    EXPECT_EQ(ResolveBackgroundSlide(cue, -1), -1);
    EXPECT_EQ(ResolveBackgroundSlide(cue, 6), -1);

    // Pages that resolve to -1 now show Flash: 1, 2 and the page -1. Page 0 has its own picture
    // and is neither, and page 4 gets the video of slide 3.
    SetBackground(cue.Background, Bg::Flash);
    const struct {
        int page;
        bool flash, video;
    } effects[] = {{0, false, false}, {1, true, false}, {2, true, false}, {4, false, true}, {-1, true, false}};
    for (const auto& e : effects) {
        // Both functions read the page from the cue, so it is set before each pair of checks.
        cue.CurrentPage = e.page;
        EXPECT_EQ(IsBackgroundFlash(cue), e.flash) << e.page;
        EXPECT_EQ(IsBackgroundVideo(cue), e.video) << e.page;
    }

    CMediaItem first(CueTypeImage);
    CVerse orphan(SlideVerse);
    // A continuing slide with no stanza start before it: the search back runs out of slides and
    // ends at the cue's background.
    orphan.Sub = 2;
    orphan.Background.SourceType = kSourceInheritStanza;
    first.Slides.Add(orphan);
    EXPECT_EQ(ResolveBackgroundSlide(first, 0), -1);
}
