// Pictures of the media handle to and from the toolkit's images.
#pragma once

#include "media/DibPicture.h"

#include <wx/bitmap.h>

#include <cstdint>
#include <unordered_map>

class wxImage;

// The picture as an image with alpha.
wxImage DibPictureToImage(const CDibPicture& picture);
// The image as a picture; alpha 255 where the image has none. An invalid image gives an
// empty picture.
CDibPicture ImageToDibPicture(const wxImage& image);

// Bitmaps of pictures that are painted again and again (the script view's thumbnails, on
// every paint of their rows): a picture is converted once and its bitmap kept while the
// picture at that address keeps its size and pixels. Converting costs far more than
// checking the pixels, and a screenful of rows repainted after a fire converted dozens.
class CDibBitmapCache {
public:
    explicit CDibBitmapCache(size_t capacity = 512) : m_capacity(capacity) {}

    // The picture's bitmap. It stays valid until the next call gets a picture the cache
    // does not hold while the cache is full (then every kept bitmap is let go).
    const wxBitmap& Get(const CDibPicture& picture);

private:
    struct Entry {
        int width = 0;
        int height = 0;
        uint64_t fingerprint = 0;
        wxBitmap bitmap;
    };
    size_t m_capacity;
    std::unordered_map<const CDibPicture*, Entry> m_entries;
};
