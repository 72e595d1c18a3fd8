/*
 * Checks the picture filters on tiny pictures whose results can be worked out by hand: blending,
 * rounded boxes, pixel regions, colour effects, turning, slanting and resizing. The filters mostly
 * change the picture they are given, so tests work on copies where the original is needed again,
 * while ResizePicture returns a new one. Colours passed as one number hold red in the lowest byte,
 * whereas pixels are stored red first.
 */
#include "media/ImageFilters.h"

#include <gtest/gtest.h>

namespace {

// Writes red, green and blue and leaves the pixel's alpha as it was.
void SetPixel(CRgbaPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* q = p.Pixel(x, y);
    q[0] = r;
    q[1] = g;
    q[2] = b;
}

TEST(BlendBitmapWithOpacity, OpacityKeyAndTruncation)
{
    const uint32_t key = 0xC9761F;   // red 31, green 118, blue 201
    // Opacity 0 to 255 first becomes a whole percentage, then the blend is truncated as well.
    // Opacity 3 gives 3 * 100 / 255 = 1.17, so 1 percent, and 255 at 1 percent is 2.55, stored as
    // 2.
    struct Case {
        int opacity;
        uint8_t source;
        uint8_t dest;
        uint8_t expected;
    } cases[] = {
        {255, 200, 10, 200},   // full opacity copies
        {0, 200, 10, 10},      // none leaves the destination
        {128, 100, 0, 50},     // percent (int)(50.19) = 50
        {128, 0, 101, 50},     // (int)(50.5): truncated, not rounded
        {1, 255, 0, 0},        // percent (int)(0.39) = 0
        {3, 255, 0, 2},        // percent 1: 2.55 truncates to 2
    };
    for (const Case& c : cases) {
        CRgbaPicture source(3, 1, c.source, c.source, c.source);
        // The key pixel sits between two ordinary ones, so the test also shows that skipping it
        // does not shift or end the rest of the row.
        SetPixel(source, 1, 0, 31, 118, 201);   // the key colour
        CRgbaPicture dest(3, 1, c.dest, c.dest, c.dest);
        BlendBitmapWithOpacity(source, dest, c.opacity, key);
        EXPECT_EQ(dest.Pixel(0, 0)[0], c.expected) << c.opacity;
        EXPECT_EQ(dest.Pixel(1, 0)[0], c.dest) << "key pixel changed at " << c.opacity;
        EXPECT_EQ(dest.Pixel(2, 0)[2], c.expected) << "last pixel of the row, " << c.opacity;
    }
}

TEST(FillRoundRectangle, CornersAreQuartersOfTheGivenEllipse)
{
    // A 100 x 50 box whose corner ellipse is 40 x 20: corner radii 20 and 10.
    CRgbaPicture picture(100, 50, 0, 0, 0);
    FillRoundRectangle(picture, 0, 0, 100, 50, 40, 20, 0x0000FF);
    auto red = [&](int x, int y) { return picture.Pixel(x, y)[0] == 255; };
    // The corner's centre is (20, 10), so this pixel is 10 across and 8 down from it: 0.25 + 0.64
    // = 0.89, below 1 and inside. With radii 40 and 20 the sum would be about 1.37, outside.
    EXPECT_TRUE(red(10, 2));     // inside an ellipse of radii 20 x 10, outside one of 40 x 20
    EXPECT_FALSE(red(3, 3));     // the very corner is cut off
    EXPECT_FALSE(red(96, 46));
    EXPECT_TRUE(red(50, 0));     // straight edges between the corners
    EXPECT_TRUE(red(0, 25));
    EXPECT_TRUE(red(99, 25));
}

TEST(PixelRegion, OnePixelWidenedOnceIsAThreeByThreeSquare)
{
    for (int count : {1, 2}) {
        CPixelRegion region(9, 9);
        region.Set(4, 4);
        WidenRegion(region, count);
        int inside = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                // Widening reaches diagonally as far as it does straight, so the result is a
                // square: 9 pixels for count 1 and 25 for count 2.
                const bool expected = std::abs(x - 4) <= count && std::abs(y - 4) <= count;
                EXPECT_EQ(region.Contains(x, y), expected) << x << "," << y << " count " << count;
                inside += region.Contains(x, y);
            }
        EXPECT_EQ(inside, (2 * count + 1) * (2 * count + 1));
    }
}

TEST(PixelRegion, WidenedRegionHoldsEveryPixelWithinTheCountOfAnOriginalOne)
{
    // A scattered region with pixels on its edges, widened by small counts and by counts
    // past the window's size, against the square around each original pixel.
    const int w = 37, h = 23;
    // The region's first pixel is at (5, -3), not at zero, so the loops below add 5 to x and
    // subtract 3 from y on every access.
    CPixelRegion original(w, h, 5, -3);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same scatter on every run.
            // Two pixels on the edges are always set, so widening also meets the borders.
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 29 == 0 || (x == 0 && y == 4) || (x == w - 1 && y == h - 1))
                original.Set(x + 5, y - 3);
        }
    for (int count : {1, 3, 8, 40, 130, 300}) {
        CPixelRegion region = original;
        WidenRegion(region, count);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool expected = false;
                // The slow but plain answer: search the square around the pixel, clamped to the
                // region, and stop at the first original pixel found.
                for (int v = std::max(0, y - count); v <= std::min(h - 1, y + count) && !expected; ++v)
                    for (int u = std::max(0, x - count); u <= std::min(w - 1, x + count) && !expected; ++u)
                        expected = original.Contains(u + 5, v - 3);
                ASSERT_EQ(region.Contains(x + 5, y - 3), expected) << x << "," << y << " count " << count;
            }
    }
    // A full column taller than a byte can count, widened past that: still full.
    CPixelRegion column(1, 300);
    for (int y = 0; y < 300; ++y)
        column.Set(0, y);
    // Widening by 130 spans 261 pixels, so both the column's height and the reach are beyond 255.
    WidenRegion(column, 130);
    for (int y = 0; y < 300; ++y)
        ASSERT_TRUE(column.Contains(0, y)) << y;
}

TEST(PixelRegion, OffsetDropsPixelsThatLeaveAndJoinAdds)
{
    CPixelRegion region(4, 4);
    region.Set(0, 0);
    region.Set(3, 3);
    // (0, 0) moves to (1, 1), while (3, 3) would become (4, 4), outside the 4 x 4 region, and is
    // dropped instead of wrapping round.
    region.Offset(1, 1);
    EXPECT_TRUE(region.Contains(1, 1));
    EXPECT_FALSE(region.Contains(3, 3));
    int l, t, r, b;
    ASSERT_TRUE(region.GetBounds(l, t, r, b));
    // Only (1, 1) is left, and both the left and the bottom bound are 1, so the bounds include the
    // last pixel.
    EXPECT_EQ(l, 1);
    EXPECT_EQ(b, 1);
    CPixelRegion other(4, 4);
    other.Set(2, 3);
    region.Join(other);
    EXPECT_TRUE(region.Contains(2, 3));
    // An empty region has no bounds and answers false.
    EXPECT_FALSE(CPixelRegion(3, 3).GetBounds(l, t, r, b));
}

TEST(AverageFilterInRegion, ChangesOnlyPixelsInside)
{
    CRgbaPicture picture(5, 1, 0, 0, 0);
    SetPixel(picture, 2, 0, 90, 90, 90);
    CPixelRegion region(5, 1);
    region.Set(1, 0);
    // The window of 3 is cut to the single row there is. Counting the absent rows above and below
    // as black would give 10, not 30.
    AverageFilterInRegion(picture, region, 3);
    EXPECT_EQ(picture.Pixel(1, 0)[0], 30);   // (0 + 0 + 90) / 3
    EXPECT_EQ(picture.Pixel(2, 0)[0], 90);   // outside the region
    EXPECT_EQ(picture.Pixel(3, 0)[0], 0);
}

TEST(PictureEffects, PixelRules)
{
    CRgbaPicture p(2, 1);
    SetPixel(p, 0, 0, 10, 200, 100);
    SetPixel(p, 1, 0, 250, 0, 128);

    CRgbaPicture inverted = p;
    InvertPicture(inverted);
    EXPECT_EQ(inverted.Pixel(0, 0)[0], 245);
    EXPECT_EQ(inverted.Pixel(1, 0)[2], 127);

    CRgbaPicture mirrored = p;
    ReversePicture(mirrored);
    EXPECT_EQ(mirrored.Pixel(0, 0)[0], 250);

    CRgbaPicture grey = p;
    // The weights are thousandths and add up to 1000: 103330 / 1000 gives 103.
    ConvertToColoredGray(grey, 333, 333, 334);
    EXPECT_EQ(grey.Pixel(0, 0)[0], (10 * 333 + 200 * 333 + 100 * 334) / 1000);
    EXPECT_EQ(grey.Pixel(0, 0)[1], grey.Pixel(0, 0)[2]);

    CRgbaPicture solar = p;
    Solarize(solar, 127);
    EXPECT_EQ(solar.Pixel(0, 0)[0], 10);    // below the threshold
    EXPECT_EQ(solar.Pixel(0, 0)[1], 55);    // 255 - 200
    EXPECT_EQ(solar.Pixel(1, 0)[2], 127);   // 255 - 128

    CRgbaPicture poster = p;
    // Two levels leave only 0 and 255, so 10 goes down and 200 goes up.
    Posterize(poster, 2);
    EXPECT_EQ(poster.Pixel(0, 0)[0], 0);
    EXPECT_EQ(poster.Pixel(0, 0)[1], 255);

    CRgbaPicture tall(1, 2);
    SetPixel(tall, 0, 0, 1, 1, 1);
    FlipPicture(tall);
    EXPECT_EQ(tall.Pixel(0, 1)[0], 1);
}

TEST(PictureEffects, TurningAndSlantingGrowThePicture)
{
    CRgbaPicture p(40, 20, 255, 255, 255);
    // Angles are in hundredths of a degree, so 9000 is a quarter turn and width and height change
    // places.
    RotatePicture(p, 9000, 0x0000FF);
    EXPECT_EQ(p.GetWidth(), 20);
    EXPECT_EQ(p.GetHeight(), 40);
    CRgbaPicture q(40, 20, 255, 255, 255);
    RotatePicture(q, 4500, 0x0000FF);
    // At 45 degrees the width is about (40 + 20) * 0.707 = 42, so the test asks only for growth
    // and does not depend on rounding.
    EXPECT_GT(q.GetWidth(), 40);
    EXPECT_TRUE(PixelHasColour(q.Pixel(0, 0), 0x0000FF));   // corner filled with the colour
    CRgbaPicture s(40, 20, 255, 255, 255);
    ShearPicture(s, 4500, 0x00FF00);
    // At 45 degrees each row moves one pixel further than its neighbour, so 20 rows add 19 pixels
    // of width.
    EXPECT_EQ(s.GetWidth(), 40 + 19);
    EXPECT_EQ(s.GetHeight(), 20);
    EXPECT_TRUE(PixelHasColour(s.Pixel(0, 0), 0x00FF00));
}

TEST(ResizePicture, SizesAndFlatColourKept)
{
    CRgbaPicture p(7, 5, 12, 34, 56);
    // The picture grows in width (7 to 20) and shrinks in height (5 to 3) at once, so a flat
    // colour must survive both directions in either quality.
    for (ResizeQuality q : {ResizeQuality::Nearest, ResizeQuality::Smooth}) {
        CRgbaPicture r = ResizePicture(p, 20, 3, q);
        ASSERT_EQ(r.GetWidth(), 20);
        ASSERT_EQ(r.GetHeight(), 3);
        EXPECT_EQ(r.Pixel(19, 2)[1], 34);
    }
    // A zero width gives a picture that is not Ok instead of an exception.
    EXPECT_FALSE(ResizePicture(p, 0, 3, ResizeQuality::Smooth).IsOk());
}

} // namespace
