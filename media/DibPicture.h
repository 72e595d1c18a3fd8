// A picture in memory as it crosses to and from the video control module: 32-bit
// pixels, top row first, blue-green-red-alpha. Window code converts it to and from the
// toolkit's bitmaps; this side needs no display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDibPicture {
public:
    // Pictures larger than this on either side are refused when read.
    static constexpr int kMaxSide = 16384;

    CDibPicture() = default;
    CDibPicture(int width, int height);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsOk() const { return m_width > 0 && m_height > 0; }
    uint8_t* Pixel(int x, int y) { return m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4; }
    const uint8_t* Pixel(int x, int y) const { return m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4; }

    // Reads a BMP file image: the 14-byte file header, an information header of at least
    // 40 bytes at byte 14, then 24- or 32-bit uncompressed pixels (or 32-bit bit-fields of
    // the usual masks) where the file header says. False, leaving the picture as it was, on
    // anything short, foreign or out of range.
    bool LoadBmpFileImage(const uint8_t* data, size_t size);
    // A bottom-up BMP file image of 24 or 32 bits a pixel.
    std::vector<uint8_t> ToBmpFileImage(int bitsPerPixel = 32) const;

    // The picture drawn at the top left of a black square whose side is the smallest power
    // of two, at least 2, that holds it (textures of some video cards must be square).
    CDibPicture ToPowerOfTwoSquare() const;
    // The picture scaled to the size (bilinear); an empty picture for an empty size.
    CDibPicture Resized(int width, int height) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};
