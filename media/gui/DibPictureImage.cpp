#include "media/gui/DibPictureImage.h"

#include <wx/image.h>

wxImage DibPictureToImage(const CDibPicture& picture)
{
    if (!picture.IsOk())
        return wxImage();
    const int w = picture.GetWidth(), h = picture.GetHeight();
    wxImage image(w, h, false);
    image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = picture.Pixel(x, y);
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            rgb[i * 3] = px[2];
            rgb[i * 3 + 1] = px[1];
            rgb[i * 3 + 2] = px[0];
            alpha[i] = px[3];
        }
    return image;
}

CDibPicture ImageToDibPicture(const wxImage& image)
{
    if (!image.IsOk())
        return {};
    const int w = image.GetWidth(), h = image.GetHeight();
    CDibPicture picture(w, h);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = picture.Pixel(x, y);
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            px[0] = rgb[i * 3 + 2];
            px[1] = rgb[i * 3 + 1];
            px[2] = rgb[i * 3];
            px[3] = alpha ? alpha[i] : 255;
        }
    return picture;
}
