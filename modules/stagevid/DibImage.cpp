/*
 * Converts between bitmap blocks and video frames, whose pixels are held top row first as red,
 * green, blue, alpha bytes. DecodeDib checks the headers, colour table and pixel range against the
 * block's size before it sizes the frame, then brings each depth and row order to that one layout.
 * EncodeDibBlock goes the other way and always writes 32-bit, bottom-up pixels. The small helpers
 * build numbers byte by byte, lowest first, so neither alignment nor the machine's byte order
 * matters.
 */
#include "modules/stagevid/DibImage.h"

#include <cstring>

namespace {

uint32_t Read32(const BYTE* p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more cannot run into a sign
    // bit. Bytes 28 00 00 00 (hex) give 40.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const BYTE* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void Write32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}
void Write16(BYTE* p, uint16_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

// Position of the lowest set bit and the width of a colour mask.
void MaskShift(uint32_t mask, int& shift, int& bits)
{
    // Mask 0x00FF0000 gives shift 16 and 8 bits. An empty mask gives 0 and 0, which also keeps the
    // first loop from running forever.
    shift = 0;
    bits = 0;
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}
BYTE Channel(uint32_t pixel, int shift, int bits)
{
    if (!bits)
        return 0;
    const uint32_t v = (pixel >> shift) & ((1u << bits) - 1);
    // Wide channels keep their top 8 bits; narrow ones are stretched so that full stays full: with
    // 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
    return BYTE(bits >= 8 ? v >> (bits - 8) : v * 255 / ((1u << bits) - 1));
}

} // namespace

bool DecodeDib(const BYTE* data, size_t size, CVideoFrame& out, bool useColourKey, ULONG colourKey)
{
    if (!data || size < 40)
        return false;
    const BYTE* info = data;
    size_t pixelOffset = 0;
    const bool fileForm = data[0] == 'B' && data[1] == 'M';
    if (fileForm) {
        if (size < 14 + 40)
            return false;
        // A file image says itself where its pixels start; for a packed bitmap the place is worked
        // out below.
        pixelOffset = Read32(data + 10);
        info = data + 14;
    }
    const size_t infoOffset = size_t(info - data);
    const uint32_t headerSize = Read32(info);
    if (headerSize < 40 || infoOffset + headerSize > size)
        return false;
    const int32_t width = int32_t(Read32(info + 4));
    const int32_t rawHeight = int32_t(Read32(info + 8));
    const uint16_t bitCount = Read16(info + 14);
    const uint32_t compression = Read32(info + 16);
    uint32_t colours = Read32(info + 32);
    // INT32_MIN is refused before std::abs, as it has no positive counterpart. The 16384 limit
    // keeps the frame to at most 16384 * 16384 * 4 = 1073741824 bytes.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 16384 || std::abs(rawHeight) > 16384)
        return false;
    // A negative height marks rows stored from the top; a positive one, rows stored from the
    // bottom.
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    size_t tableOffset = infoOffset + headerSize;
    if (compression == 3 /* bit fields */) {
        if (bitCount != 32)
            return false;
        // With the 40-byte header the three colour masks follow it and push the pixels 12 bytes
        // on; larger headers hold the masks inside.
        if (headerSize == 40) {
            if (tableOffset + 12 > size)
                return false;
            for (int i = 0; i < 3; ++i)
                masks[i] = Read32(data + tableOffset + 4 * i);
            tableOffset += 12;
        } else {
            // Reads only masks that fit in the header: 52 bytes hold three, so alpha stays 0 and
            // the picture opaque, while 56 bytes hold all four.
            for (uint32_t i = 0; i < 4 && 40 + 4 * i + 4 <= headerSize; ++i)
                masks[i] = Read32(info + 40 + 4 * i);
        }
    } else if (compression != 0) {
        return false;
    }
    if (bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    // Zero means a full table, and larger counts are cut to the 256 entries that a byte can index.
    if (bitCount == 8 && (colours == 0 || colours > 256))
        colours = 256;
    const BYTE* palette = data + tableOffset;
    if (bitCount == 8 && tableOffset + size_t(colours) * 4 > size)
        return false;
    if (!fileForm)
        pixelOffset = tableOffset + (bitCount == 8 ? size_t(colours) * 4 : 0);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 120 bits, and (120 + 31) / 32 * 4 = 16
    // bytes.
    const size_t rowBytes = (size_t(width) * bitCount + 31) / 32 * 4;
    // The offset is tested first, or the subtraction could wrap round to a huge size.
    if (pixelOffset > size || rowBytes * height > size - pixelOffset)
        return false;

    int shifts[4], bits[4];
    for (int i = 0; i < 4; ++i)
        MaskShift(masks[i], shifts[i], bits[i]);
    // The frame changes from here on, and a bad palette index below can still return false, so
    // callers must not use it after a failure.
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height * 4, 0);
    out.mapped = nullptr;
    out.mapping.reset();
    // Every alpha is ANDed in, so it stays 255 only if each pixel is fully opaque.
    BYTE allAlpha = 255;
    for (int y = 0; y < height; ++y) {
        // The frame's top row comes from the end of a bottom-up bitmap: with height 3, row 0 reads
        // stored row 2.
        const BYTE* src = data + pixelOffset + rowBytes * (topDown ? y : height - 1 - y);
        BYTE* dst = out.pixels.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, dst += 4) {
            BYTE r, g, b, a = 255;
            if (bitCount == 8) {
                const BYTE index = src[x];
                if (index >= colours)
                    return false;
                b = palette[index * 4];
                g = palette[index * 4 + 1];
                r = palette[index * 4 + 2];
            } else if (bitCount == 24) {
                b = src[x * 3];
                g = src[x * 3 + 1];
                r = src[x * 3 + 2];
            } else {
                const uint32_t p = Read32(src + x * 4);
                r = Channel(p, shifts[0], bits[0]);
                g = Channel(p, shifts[1], bits[1]);
                b = Channel(p, shifts[2], bits[2]);
                // Only a 32-bit picture with a real alpha mask carries transparency.
                if (bits[3])
                    a = Channel(p, shifts[3], bits[3]);
            }
            // Red sits in the key's lowest byte: red 0x10, green 0x20, blue 0x30 match 0x302010.
            // The key's top byte is ignored, and a match clears only alpha, not the colour.
            if (useColourKey && (ULONG(r) | ULONG(g) << 8 | ULONG(b) << 16) == (colourKey & 0xFFFFFF))
                a = 0;
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
            allAlpha &= a;
        }
    }
    out.opaque = allAlpha == 255;
    return true;
}

BYTE* EncodeDibBlock(const CVideoFrame& frame, bool withFileHeader, size_t extraBytes, size_t* blockSize)
{
    // Without pixels or memory the result is null and blockSize is left unwritten.
    if (!frame.HasPixels())
        return nullptr;
    const size_t header = (withFileHeader ? 14 : 0) + 40;
    const size_t pixelBytes = size_t(frame.width) * frame.height * 4;
    const size_t total = header + pixelBytes + extraBytes;
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(total));
    if (!block)
        return nullptr;
    // Every pixel byte is written below; only the headers and the bytes after the
    // pixels start at zero.
    std::memset(block, 0, header);
    std::memset(block + header + pixelBytes, 0, extraBytes);
    BYTE* info = block;
    if (withFileHeader) {
        block[0] = 'B';
        block[1] = 'M';
        // The file size leaves out the extra bytes: a 2 by 2 frame gives 54 + 16 = 70 whatever
        // extraBytes is, while blockSize includes them.
        Write32(block + 2, uint32_t(header + pixelBytes));
        Write32(block + 10, uint32_t(header));
        info = block + 14;
    }
    // Header fields not written here keep the zeros from above, among them the compression at
    // offset 16, which marks the pixels as uncompressed.
    Write32(info, 40);
    Write32(info + 4, uint32_t(frame.width));
    Write32(info + 8, uint32_t(frame.height));
    Write16(info + 12, 1);
    Write16(info + 14, 32);
    Write32(info + 20, uint32_t(pixelBytes));
    Write32(info + 24, 2835);
    Write32(info + 28, 2835);
    BYTE* pixels = block + header;
    for (int y = 0; y < frame.height; ++y) {
        // The last frame row is written first, to match the positive height in the header. Rows of
        // 4-byte pixels need no padding.
        const BYTE* src = frame.Row(frame.height - 1 - y);
        BYTE* dst = pixels + size_t(y) * frame.width * 4;
        for (int x = 0; x < frame.width; ++x) {
            dst[x * 4] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4];
            // The frame's alpha is not carried over; with no alpha mask in the header, DecodeDib
            // reads such a picture back as opaque.
            dst[x * 4 + 3] = 0;
        }
    }
    if (blockSize)
        *blockSize = total;
    return block;
}
