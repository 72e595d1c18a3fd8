/*
 * Converts between CDibPicture, with four bytes per pixel in the order blue, green, red, alpha,
 * and wxImage, which keeps RGB and alpha in separate arrays. CDibBitmapCache builds on the first
 * conversion: it finds a bitmap by the picture's address and converts again when the size or the
 * fingerprint of the pixels has changed.
 */
#include "media/gui/DibPictureImage.h"

#include <wx/image.h>

#include <cstring>

wxImage DibPictureToImage(const CDibPicture& picture)
{
    if (!picture.IsOk())
        return wxImage();
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // The memory is not cleared, as the loop below writes each colour and alpha byte.
    wxImage image(w, h, false);
    image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = picture.Pixel(x, y);
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            // A pixel stored as 10, 20, 30, 255 becomes RGB 30, 20, 10 with alpha 255.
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

namespace {

// A fingerprint of the picture's pixels: eight bytes at a time, mixed so that a changed
// pixel anywhere changes it.
uint64_t Fingerprint(const CDibPicture& picture)
{
    const size_t size = size_t(picture.GetWidth()) * size_t(picture.GetHeight()) * 4;
    // Reads on from the first pixel, so it relies on rows that follow each other without padding.
    const uint8_t* bytes = picture.Pixel(0, 0);
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        // Copying avoids an unaligned 64-bit read.
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * 0x100000001b3ull;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

} // namespace

const wxBitmap& CDibBitmapCache::Get(const CDibPicture& picture)
{
    auto found = m_entries.find(&picture);
    // Only a picture not yet held can empty a full cache; a known one is refreshed in its place.
    if (found == m_entries.end() && m_entries.size() >= m_capacity)
        m_entries.clear();
    Entry& entry = found != m_entries.end() ? found->second : m_entries[&picture];
    if (!picture.IsOk()) {
        // Drops the old bitmap, so a picture that became empty does not show its former content.
        entry = Entry();
        return entry.bitmap;
    }
    const uint64_t fingerprint = Fingerprint(picture);
    if (entry.bitmap.IsOk() && entry.width == picture.GetWidth() && entry.height == picture.GetHeight() &&
        entry.fingerprint == fingerprint)
        return entry.bitmap;
    entry.width = picture.GetWidth();
    entry.height = picture.GetHeight();
    entry.fingerprint = fingerprint;
    entry.bitmap = wxBitmap(DibPictureToImage(picture));
    return entry.bitmap;
}
