#include "output/PreviewEditCore.h"

#include "editor/TextControl.h"
#include "media/RgbaPicture.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "output/tests/PreviewEditFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int H = 9000;   // layout height of a 4:3 main output

// 960 pixels wide: a layout unit is 960 / 12000 of a pixel at equal resolutions.
EditScale Scale96(int left = 0, int top = 0)
{
    EditScale s;
    s.picture = {left, top, left + 960, top + 720};
    return s;
}

using editfixtures::Plain;
using editfixtures::TextCue;

} // namespace

TEST(PreviewEditScale, LayoutAndPixelsConvertOverThePictureWidth)
{
    struct Case {
        int dpi;
        int layout;
        int pixels;
    } cases[] = {{96, 0, 0}, {96, 12000, 960}, {96, 6000, 480}, {96, 600, 48}, {120, 12000, 960}, {144, 1500, 120}};
    for (const Case& c : cases) {
        EditScale s = Scale96();
        s.dpiX = s.dpiY = c.dpi;
        EXPECT_EQ(s.ToPixelsX(c.layout), c.pixels) << c.dpi << " " << c.layout;
        EXPECT_EQ(s.ToLayoutX(c.pixels), c.layout) << c.dpi << " " << c.pixels;
    }
    const EditScale moved = Scale96(10, 20);
    EXPECT_EQ(moved.ToWindow({600, 375, 11400, 8625}), (MonitorRect{58, 50, 922, 710}));
    EXPECT_EQ(moved.ToLayout({58, 50, 922, 710}), (MonitorRect{600, 375, 11400, 8625}));
}

TEST(PreviewEditRegions, RegionsFollowMarginsHeaderAndFooter)
{
    CLyricItem lyric;
    lyric.Slides.RemoveAll();
    CVerse verse(SlideVerse);
    lyric.Slides.Add(verse);
    lyric.CurrentPage = 0;
    lyric.Header.Placement = PlacementEveryPage;
    lyric.Header.Height = 1000;
    lyric.Footer.Placement = PlacementNone;
    lyric.Footer.Height = 500;
    const TextFormat& f = lyric.TextData;
    EXPECT_EQ(GetRegionLayoutRect(lyric, EditRegionHeader, H),
              (MonitorRect{f.LeftIndent, f.TopIndent, 12000 - f.RightIndent, f.TopIndent + 1000}));
    EXPECT_EQ(GetRegionLayoutRect(lyric, EditRegionFooter, H),
              (MonitorRect{f.LeftIndent, H - f.BottomIndent - 500, 12000 - f.RightIndent, H - f.BottomIndent}));
    // The body starts below the shown header and keeps the unshown footer's space.
    EXPECT_EQ(GetRegionLayoutRect(lyric, EditRegionBody, H),
              (MonitorRect{f.LeftIndent, f.TopIndent + 1000, 12000 - f.RightIndent, H - f.BottomIndent}));
    // Window rectangles are enlarged: 2 pixels for the header, 1 for the body.
    const EditScale s = Scale96();
    const MonitorRect header = GetRegionWindowRect(lyric, EditRegionHeader, H, s);
    EXPECT_EQ(header, InflateRect(s.ToWindow(GetRegionLayoutRect(lyric, EditRegionHeader, H)), 2));
    const MonitorRect body = GetRegionWindowRect(lyric, EditRegionBody, H, s);
    // A click above the body goes to the header; the unshown footer never takes one.
    EXPECT_EQ(RegionAtPoint(lyric, body.top - 3, H, s), EditRegionHeader);
    EXPECT_EQ(RegionAtPoint(lyric, body.top + 10, H, s), EditRegionBody);
    EXPECT_EQ(RegionAtPoint(lyric, body.bottom + 5, H, s), EditRegionBody);
    // On a title slide the body is the whole text area.
    lyric.Slides[0].SlideType = SlideTitle;
    EXPECT_EQ(GetRegionLayoutRect(lyric, EditRegionBody, H).top, f.TopIndent);
    EXPECT_EQ(RegionAtPoint(lyric, body.top - 3, H, s), EditRegionBody);
}

TEST(PreviewEditRegions, WhichCuesEditTheirSlideInPlace)
{
    auto text = TextCue({"one"});
    EXPECT_TRUE(CanEditCurrentPageInPlace(text.get()));
    text->Foreground.SourceType = kSourceFile;
    EXPECT_FALSE(CanEditCurrentPageInPlace(text.get()));
    CLyricItem lyric;
    lyric.Slides.RemoveAll();
    lyric.Slides.Add(CVerse(SlideVerse));
    lyric.Slides.Add(CVerse(SlideBlank));
    lyric.CurrentPage = 0;
    EXPECT_TRUE(CanEditCurrentPageInPlace(&lyric));
    lyric.CurrentPage = 1;   // a blank slide
    EXPECT_FALSE(CanEditCurrentPageInPlace(&lyric));
    lyric.Slides.RemoveAll();
    EXPECT_FALSE(CanEditCurrentPageInPlace(&lyric));
    EXPECT_FALSE(CanEditCurrentPageInPlace(nullptr));
}

TEST(PreviewEditTracker, BodyTrackerStaysInsideAndKeepsItsMinimum)
{
    const MonitorRect picture{10, 20, 970, 740};
    // Dragged to the window edge: stops 5 pixels inside on every side.
    EXPECT_EQ(KeepInsidePicture({0, 0, 2000, 2000}, picture, kRegionTrackerInset), (MonitorRect{15, 25, 965, 735}));
    EXPECT_EQ(KeepInsidePicture({100, 100, 200, 200}, picture, kRegionTrackerInset), (MonitorRect{100, 100, 200, 200}));
    EXPECT_TRUE(IsOutsidePicture({5, 30, 100, 100}, picture));
    EXPECT_TRUE(IsOutsidePicture({200, 30, 100, 100}, picture));   // inverted
    EXPECT_FALSE(IsOutsidePicture(picture, picture));

    auto cue = TextCue({"one"});
    const EditScale s = Scale96(10, 20);
    // A tiny body becomes 100 x 74 pixels; margins never go below 0.
    const TextMargins tiny = MarginsFromBodyRect(*cue, {409, 299, 411, 301}, H, s);
    EXPECT_EQ(tiny.left, s.ToLayoutX(400));
    EXPECT_EQ(tiny.right, 12000 - s.ToLayoutX(400 + kMinBodyWidthPx));
    EXPECT_EQ(tiny.bottom, H - s.ToLayoutY(280 + kMinBodyHeightPx));
    const TextMargins full = MarginsFromBodyRect(*cue, InflateRect(picture, 30), H, s);
    EXPECT_EQ(full, (TextMargins{0, 0, 0, 0}));
}

TEST(PreviewEditPictures, KeepRatioFollowsTheLargerChange)
{
    // A 400 x 300 medium shown 4000 x 3000 at the left top.
    MediaSettingsRecord layout;
    layout.KeepRatio = 1;
    layout.HorzPos = 0;
    layout.VertPos = 0;
    layout.Width = 4000;
    layout.Height = 3000;
    const MonitorRect placed = GetPictureLayoutRect(layout, true, 3, CueTypeImage, H, 400, 300);
    EXPECT_EQ(placed, (MonitorRect{0, 0, 4000, 3000}));
    // Only the width dragged: the height follows the medium's aspect.
    PictureLayoutFromRect(layout, {0, 0, 6000, 3000}, H, 400, 300);
    EXPECT_EQ(layout.Width, 6000);
    EXPECT_EQ(layout.Height, 4500);
    // Only the height dragged: the width follows.
    PictureLayoutFromRect(layout, {0, 0, 6000, 1500}, H, 400, 300);
    EXPECT_EQ(layout.Width, 2000);
    EXPECT_EQ(layout.Height, 1500);
    // Offsets follow the alignment: centred and right-bottom.
    layout.KeepRatio = 0;
    layout.HorzPos = 1;
    layout.VertPos = 2;
    PictureLayoutFromRect(layout, {5000, 1000, 7000, 8000}, H, 400, 300);
    EXPECT_EQ(layout.X, 5000 - (12000 - 2000) / 2);
    EXPECT_EQ(layout.Y, H - 8000);
    EXPECT_EQ(GetPictureLayoutRect(layout, true, 3, CueTypeImage, H, 400, 300), (MonitorRect{5000, 1000, 7000, 8000}));
}

TEST(StageEditLayout, TrackerClampsIntoThePictureAndMarginsStayPositive)
{
    const MonitorRect p{10, 10, 650, 370};
    struct Case {
        MonitorRect in, out;
    } cases[] = {
        {{-40, 50, 300, 200}, {10, 50, 300, 200}},   // past the left edge
        {{50, 50, 900, 500}, {50, 50, 650, 370}},    // past right and bottom
        {{50, 400, 300, 5}, {50, 10, 300, 370}},     // top below the picture, bottom above it
        {{20, 20, 600, 300}, {20, 20, 600, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampStageRect(c.in, p), c.out);
    EXPECT_EQ(StageMarginsFromArea({0, 100, 11000, 8000}, {0, 0, 12000, 9000}), (TextMargins{0, 100, 1000, 1000}));
    EXPECT_EQ(StageMarginsFromArea({-5, -5, 12100, 9100}, {0, 0, 12000, 9000}), (TextMargins{0, 0, 0, 0}));
    // Three quarters of the size against the body's pixel height.
    EXPECT_TRUE(StageFontSizeAllowed(72, 54));
    EXPECT_FALSE(StageFontSizeAllowed(76, 54));
    EXPECT_TRUE(StageFontSizeAllowed(2, 200));
    EXPECT_FALSE(PreviewFontSizeAllowed(2, false, 200));
}

TEST(PreviewEditCommands, DataTagTablesAndTheirEnabling)
{
    EXPECT_EQ(SongDataTagCode(33215), 0);
    EXPECT_EQ(SongDataTagCode(33225), 8);
    EXPECT_EQ(SongDataTagCode(33231), 12);
    EXPECT_EQ(SongDataTagCommand(7), 0);   // no command inserts code 7
    for (int code = 0; code <= 20; ++code)
        EXPECT_EQ(BibleDataTagCode(BibleDataTagCommand(code)), code);
    EXPECT_EQ(BibleDataTagCommand(17), 33253);
    EXPECT_EQ(BibleDataTagCommand(18), 33377);
    EXPECT_EQ(BibleDataTagCode(33236), -1);

    PreviewEditState s;
    s.editor = s.textEditing = true;
    s.region = EditRegionBody;
    s.cueType = CueTypeLyric;
    EXPECT_FALSE(GetPreviewEditCommandState(33220, s)->enable);   // a Bible tag on a lyric cue
    EXPECT_FALSE(GetPreviewEditCommandState(33215, s)->enable);   // song tag in the body of a verse
    s.region = EditRegionHeader;
    EXPECT_TRUE(GetPreviewEditCommandState(33215, s)->enable);
    s.cueType = CueTypeBible;
    s.region = EditRegionBody;
    s.titleSlide = true;
    EXPECT_TRUE(GetPreviewEditCommandState(33220, s)->enable);    // Bible title slide, body
    EXPECT_TRUE(GetPreviewEditCommandState(33378, s)->enable);
    s.titleSlide = false;
    s.region = EditRegionFooter;
    EXPECT_FALSE(GetPreviewEditCommandState(33378, s)->enable);   // no page numbers
    s.biblePageNumbers = true;
    EXPECT_TRUE(GetPreviewEditCommandState(33378, s)->enable);
    s.region = EditRegionNone;
    EXPECT_FALSE(GetPreviewEditCommandState(33238, s)->enable);

    PreviewEditState plain;
    plain.editor = true;
    EXPECT_FALSE(GetPreviewEditCommandState(57635, plain)->enable);   // cut without selection
    plain.selection = true;
    EXPECT_TRUE(GetPreviewEditCommandState(57635, plain)->enable);
    plain.editable = false;
    EXPECT_FALSE(GetPreviewEditCommandState(57635, plain)->enable);
    EXPECT_TRUE(GetPreviewEditCommandState(57634, plain)->enable);
    EXPECT_FALSE(GetPreviewEditCommandState(33341, plain)->enable);
    plain.hasCue = true;
    plain.gridLines = true;
    EXPECT_EQ(GetPreviewEditCommandState(22794, plain)->check, std::optional<bool>(true));
    EXPECT_FALSE(GetPreviewEditCommandState(12345, plain).has_value());
}

TEST(PreviewEditSlides, DeletePageRules)
{
    auto one = TextCue({"alone"});
    EXPECT_FALSE(CanDeleteCurrentPage(*one));
    auto two = TextCue({"first", "second"});
    two->CurrentPage = 1;
    ASSERT_TRUE(CanDeleteCurrentPage(*two));
    // Delete Page on the last of two slides leaves one, current.
    EXPECT_TRUE(DeleteCurrentPage(*two).done);
    ASSERT_EQ(two->Slides.GetSize(), 1);
    EXPECT_EQ(two->CurrentPage, 0);
    EXPECT_EQ(Plain(two->Slides[0]), "first");
}

TEST(PreviewEditSlides, InsertSlideBeforeAndAfter)
{
    auto cue = TextCue({"only"});
    // At the end: an empty slide after, which becomes current.
    SlideChange after = InsertSlide(*cue, true, false, wxString());
    ASSERT_TRUE(after.done);
    EXPECT_TRUE(after.firstLineNotice);
    ASSERT_EQ(cue->Slides.GetSize(), 2);
    EXPECT_EQ(cue->CurrentPage, 1);
    EXPECT_EQ(cue->Slides[0].NextSymbol, kPageBreakChar);
    EXPECT_EQ(cue->Slides[1].Sub, cue->Slides[0].Sub + 1);
    EXPECT_EQ(Plain(cue->Slides[1]), "");
    // At the start of that slide: an empty one before it; the current text is one further on.
    cue->CurrentPage = 0;
    ASSERT_TRUE(InsertSlide(*cue, false, false, wxString()).done);
    ASSERT_EQ(cue->Slides.GetSize(), 3);
    EXPECT_EQ(cue->CurrentPage, 1);
    EXPECT_EQ(Plain(cue->Slides[1]), "only");
    EXPECT_EQ(Plain(cue->Slides[0]), "");
    EXPECT_EQ(cue->Slides[0].NextSymbol, kPageBreakChar);
    // Slide operations refuse title slides and key cues.
    cue->Slides[1].SlideType = SlideTitle;
    EXPECT_FALSE(InsertSlide(*cue, true, false, wxString()).done);
    EXPECT_EQ(cue->Slides.GetSize(), 3);
}

TEST(PreviewEditSlides, BackspaceJoinsAndDeleteLowersTheBreak)
{
    auto cue = TextCue({"first", "second"});
    cue->CurrentPage = 0;
    EXPECT_FALSE(JoinWithPreviousSlide(*cue).done);   // nothing before slide 1
    cue->CurrentPage = 1;
    const SlideChange joined = JoinWithPreviousSlide(*cue);
    ASSERT_TRUE(joined.done);
    ASSERT_EQ(cue->Slides.GetSize(), 1);
    EXPECT_EQ(cue->CurrentPage, 0);
    EXPECT_EQ(joined.caret, 5);   // the end of "first"
    EXPECT_TRUE(Plain(cue->Slides[0]).StartsWith("first"));
    EXPECT_TRUE(Plain(cue->Slides[0]).Contains("second"));

    auto two = TextCue({"one", "two"});
    two->CurrentPage = 0;
    ASSERT_TRUE(LowerSlideBreak(*two).done);   // page break to line break: joined
    EXPECT_EQ(two->Slides.GetSize(), 1);
    EXPECT_FALSE(LowerSlideBreak(*two).done);  // no break left
}

TEST(RectTracker, HandlesHitTestMovesAndDrawing)
{
    CRectTracker tracker({100, 100, 300, 200}, CRectTracker::hatchedBorder | CRectTracker::resizeOutside);
    // Outside handles of 7 pixels sit around the rectangle.
    EXPECT_EQ(tracker.GetHandleRect(CRectTracker::hitTopLeft), (MonitorRect{94, 94, 101, 101}));
    EXPECT_EQ(tracker.GetHandleRect(CRectTracker::hitBottomRight), (MonitorRect{299, 199, 306, 206}));
    struct Case {
        int x, y, hit;
    } cases[] = {{95, 95, CRectTracker::hitTopLeft}, {304, 204, CRectTracker::hitBottomRight},
                 {200, 96, CRectTracker::hitTop},   {96, 150, CRectTracker::hitLeft},
                 {200, 150, CRectTracker::hitMiddle}, {20, 20, CRectTracker::hitNothing}};
    for (const Case& c : cases)
        EXPECT_EQ(tracker.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(CRectTracker::MoveHandle(tracker.m_rect, CRectTracker::hitRight, 50, 9), (MonitorRect{100, 100, 350, 200}));
    EXPECT_EQ(CRectTracker::MoveHandle(tracker.m_rect, CRectTracker::hitMiddle, -10, 5), (MonitorRect{90, 105, 290, 205}));
    // Dragging the left edge past the right one inverts the rectangle.
    EXPECT_TRUE(IsRectInverted(CRectTracker::MoveHandle(tracker.m_rect, CRectTracker::hitLeft, 250, 0)));

    // Drawn into a white picture whose origin is (90, 90): black handles, a hatched band,
    // the inside untouched.
    CRgbaPicture picture(240, 140, 255, 255, 255);
    tracker.Draw(picture, 90, 90);
    EXPECT_EQ(picture.Pixel(5, 5)[0], 0);                 // top-left handle at (95, 95)
    EXPECT_EQ(picture.Pixel(110, 60)[0], 255);            // inside (200, 150)
    int hatched = 0;
    for (int x = 20; x < 200; ++x)
        hatched += picture.Pixel(x, 7)[0] == 0;          // the band above the rectangle
    EXPECT_GT(hatched, 30);
    EXPECT_LT(hatched, 180);
}
