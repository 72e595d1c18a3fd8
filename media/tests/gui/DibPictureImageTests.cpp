#include "media/gui/DibPictureImage.h"

#include <wx/image.h>

#include <gtest/gtest.h>

namespace {

TEST(DibPictureImage, ColoursAndAlphaSurviveTheWayThereAndBack)
{
    CDibPicture picture(3, 2);
    uint8_t* px = picture.Pixel(2, 1);
    px[0] = 10; // blue
    px[1] = 20;
    px[2] = 30; // red
    px[3] = 40;
    const wxImage image = DibPictureToImage(picture);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetRed(2, 1), 30);
    EXPECT_EQ(image.GetGreen(2, 1), 20);
    EXPECT_EQ(image.GetBlue(2, 1), 10);
    EXPECT_EQ(image.GetAlpha(2, 1), 40);
    EXPECT_EQ(image.GetAlpha(0, 0), 255);

    const CDibPicture back = ImageToDibPicture(image);
    ASSERT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(std::vector<uint8_t>(back.Pixel(2, 1), back.Pixel(2, 1) + 4), (std::vector<uint8_t>{10, 20, 30, 40}));

    wxImage opaque(1, 1);
    opaque.SetRGB(0, 0, 1, 2, 3);
    EXPECT_EQ(ImageToDibPicture(opaque).Pixel(0, 0)[3], 255);
    EXPECT_FALSE(ImageToDibPicture(wxImage()).IsOk());
    EXPECT_FALSE(DibPictureToImage(CDibPicture()).IsOk());
}

TEST(DibPictureImage, TheCacheConvertsAPictureAgainOnlyWhenItsPixelsOrSizeChanged)
{
    CDibBitmapCache cache(2);
    CDibPicture picture(4, 3);
    picture.Pixel(1, 1)[2] = 200;
    const wxBitmap first = cache.Get(picture);
    ASSERT_TRUE(first.IsOk());
    // Unchanged: the same bitmap, not a new conversion.
    EXPECT_TRUE(cache.Get(picture).IsSameAs(first));

    // One pixel changed in place at the same address: the bitmap shows it.
    picture.Pixel(3, 2)[2] = 77;
    const wxBitmap changed = cache.Get(picture);
    EXPECT_FALSE(changed.IsSameAs(first));
    EXPECT_EQ(changed.ConvertToImage().GetRed(3, 2), 77);
    EXPECT_EQ(changed.ConvertToImage().GetRed(1, 1), 200);

    // Another size at the same address.
    picture = CDibPicture(5, 5);
    EXPECT_EQ(cache.Get(picture).GetWidth(), 5);

    // A full cache lets its bitmaps go for a new picture; an emptied picture has none.
    CDibPicture second(1, 1), third(2, 2);
    cache.Get(second);
    EXPECT_EQ(cache.Get(third).GetWidth(), 2);
    EXPECT_EQ(cache.Get(picture).GetWidth(), 5);
    picture = CDibPicture();
    EXPECT_FALSE(cache.Get(picture).IsOk());
}

} // namespace
