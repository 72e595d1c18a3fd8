/*
 * Holds a picture as rows of four-byte pixels, top row first, and converts it from and to BMP file
 * images, pads it to a square and scales it. The reader checks the headers completely before it
 * touches pixel data and builds a separate picture, which replaces this one only at the end. BMP
 * rows are usually stored bottom-up, so reader and writer both flip the row order.
 */
#include "media/DibPicture.h"

#include <algorithm>
#include <cstring>

namespace {

// Puts the value together byte by byte, low byte first, so neither the machine's byte order nor
// the alignment of the pointer matters. The caller makes sure that four bytes are there.
uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    // Low byte first: 54 is written as 54, 0, 0, 0. The buffer must already be large enough.
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

} // namespace

// Negative sides become 0. The pixel buffer is sized from the members, which works because they
// are declared, and so initialised, before it.
CDibPicture::CDibPicture(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_pixels(size_t(m_width) * size_t(m_height) * 4, 0)
{
    // The buffer starts as zeros; setting each fourth byte makes the new picture opaque black.
    for (size_t i = 3; i < m_pixels.size(); i += 4)
        m_pixels[i] = 255;
}

bool CDibPicture::LoadBmpFileImage(const uint8_t* data, size_t size)
{
    // At least 54 bytes are required up front, so the fixed header fields below can be read and
    // the subtraction of the file header cannot wrap.
    if (!data || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t pixelOffset = Read32(data + 10);
    const uint8_t* info = data + kFileHeader;
    const uint32_t infoSize = Read32(info);
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader)
        return false;
    const int32_t width = int32_t(Read32(info + 4));
    const int32_t rawHeight = int32_t(Read32(info + 8));
    const uint16_t bits = Read16(info + 14);
    const uint32_t compression = Read32(info + 16);
    // Bounding the height here also keeps the negation below from overflowing on the lowest 32-bit
    // value.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return false;
    // A negative height in a BMP means that the top row is stored first.
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (bits != 24 && bits != 32)
        return false;
    if (compression == 3) {
        // Bit-fields: only the usual 8-bit masks, which read like plain pixels.
        if (bits != 32 || size < kFileHeader + kInfoHeader + 12)
            return false;
        const uint8_t* masks = info + kInfoHeader;
        if (Read32(masks) != 0x00FF0000 || Read32(masks + 4) != 0x0000FF00 || Read32(masks + 8) != 0x000000FF)
            return false;
    } else if (compression != 0) {
        return false;
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and get 12.
    const size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    // The offset is compared with the size before it is subtracted, so the difference cannot wrap.
    // Dividing by the stride counts the whole rows present: 20 bytes left at a stride of 8 make 2
    // rows, too few for a height of 3.
    if (pixelOffset < kFileHeader + infoSize || pixelOffset > size || (size - pixelOffset) / stride < size_t(height))
        return false;

    CDibPicture picture(width, height);
    const int bytes = bits / 8;
    for (int y = 0; y < height; ++y) {
        // For a bottom-up image of height 3, row 0 of the picture is read from stored row 2.
        const uint8_t* row = data + pixelOffset + size_t(topDown ? y : height - 1 - y) * stride;
        uint8_t* px = picture.Pixel(0, y);
        for (int x = 0; x < width; ++x, px += 4, row += bytes) {
            px[0] = row[0];
            px[1] = row[1];
            px[2] = row[2];
            px[3] = 255; // the module's frames carry no meaningful alpha
        }
    }
    *this = std::move(picture);
    return true;
}

// A depth other than 24 is written as 32 bits, and an empty picture gives an empty vector.
std::vector<uint8_t> CDibPicture::ToBmpFileImage(int bitsPerPixel) const
{
    if (!IsOk())
        return {};
    const int bits = bitsPerPixel == 24 ? 24 : 32;
    const size_t stride = (size_t(m_width) * size_t(bits) / 8 + 3) & ~size_t(3);
    const size_t offset = kFileHeader + kInfoHeader;
    // Filled with zeros, so the header fields not set below, among them the compression, and the
    // row padding need no writing.
    std::vector<uint8_t> out(offset + stride * size_t(m_height), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, uint32_t(offset));
    Put32(out, 14, uint32_t(kInfoHeader));
    Put32(out, 18, uint32_t(m_width));
    // The positive height declares the rows bottom-up and must agree with the flipped order in the
    // loop below.
    Put32(out, 22, uint32_t(m_height));
    Put16(out, 26, 1);
    Put16(out, 28, uint16_t(bits));
    Put32(out, 34, uint32_t(stride * size_t(m_height)));
    Put32(out, 38, 2835); // 72 dpi
    Put32(out, 42, 2835);
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = out.data() + offset + size_t(m_height - 1 - y) * stride;
        // With 24 bits only the first three bytes of a pixel are copied, which leaves out the
        // alpha.
        for (int x = 0; x < m_width; ++x)
            std::memcpy(row + size_t(x) * size_t(bits / 8), Pixel(x, y), size_t(bits / 8));
    }
    return out;
}

// Doubles the side until both dimensions fit: 300 by 200 gives 512. Nothing is scaled, and an
// empty picture gives a black square of 2.
CDibPicture CDibPicture::ToPowerOfTwoSquare() const
{
    int side = 2;
    while (side < m_width || side < m_height)
        side *= 2;
    CDibPicture square(side, side);
    for (int y = 0; y < m_height; ++y)
        std::memcpy(square.Pixel(0, y), Pixel(0, y), size_t(m_width) * 4);
    return square;
}

// Maps each target pixel's centre back into the source and blends the four pixels around it, alpha
// included.
CDibPicture CDibPicture::Resized(int width, int height) const
{
    if (!IsOk() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};
    CDibPicture out(width, height);
    for (int y = 0; y < height; ++y) {
        // The half pixels align centres, not edges. From 2 rows to 4, row 1 gives 1.5 * 2 / 4 -
        // 0.5 = 0.25, so a quarter of source row 1 is mixed into row 0. Row 0 would give -0.25 and
        // is held at 0.
        const double sy = std::max(0.0, (y + 0.5) * m_height / height - 0.5);
        const int y0 = std::min(int(sy), m_height - 1);
        // At the last source row both indices are the same, so the blend repeats the edge instead
        // of reading past it.
        const int y1 = std::min(y0 + 1, m_height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = std::max(0.0, (x + 0.5) * m_width / width - 0.5);
            const int x0 = std::min(int(sx), m_width - 1);
            const int x1 = std::min(x0 + 1, m_width - 1);
            const double fx = sx - x0;
            uint8_t* px = out.Pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                const double top = Pixel(x0, y0)[c] * (1 - fx) + Pixel(x1, y0)[c] * fx;
                const double bottom = Pixel(x0, y1)[c] * (1 - fx) + Pixel(x1, y1)[c] * fx;
                // The cast cuts off the fraction, so adding 0.5 rounds to the nearest value.
                px[c] = uint8_t(top * (1 - fy) + bottom * fy + 0.5);
            }
        }
    }
    return out;
}
