/*
 * Converts, fills, scales, blends and filters pictures of four bytes per pixel, working straight
 * on their memory. Colours arrive as one number and are taken apart by Red, Green and Blue; a
 * CPixelRegion holds one byte per pixel, 0 or 1, and limits fills and blurs to a shape. Effects
 * that look only at the pixel itself change the picture in place through ForEachPixel, while those
 * that read neighbours write to a second picture and move it over the first at the end. Strengths
 * are clamped to their range first in most effects, so out-of-range settings act like the nearest
 * limit.
 */
#include "media/ImageFilters.h"

#include "media/DibPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// Red lies in the lowest byte and the top byte is ignored: 0x336699 is red 0x99, green 0x66, blue
// 0x33.
uint8_t Red(uint32_t c) { return uint8_t(c & 0xFF); }
uint8_t Green(uint32_t c) { return uint8_t((c >> 8) & 0xFF); }
uint8_t Blue(uint32_t c) { return uint8_t((c >> 16) & 0xFF); }

// Clamps before rounding, so the result fits a byte; halves round up, 127.5 to 128.
uint8_t Clamp255(double v)
{
    return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}
uint8_t Clamp255i(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Walks the pixels as one block, which relies on the rows following each other without padding.
// The callback gets a pointer to the four bytes, and returning from it early only skips that
// pixel.
template <typename F>
void ForEachPixel(CRgbaPicture& picture, F f)
{
    uint8_t* p = picture.Pixels().data();
    const size_t n = size_t(picture.GetWidth()) * picture.GetHeight();
    for (size_t i = 0; i < n; ++i, p += 4)
        f(p);
}

} // namespace

// ---------------------------------------------------------------- conversions

CDibPicture RgbaToDib(const CRgbaPicture& picture)
{
    CDibPicture dib(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint8_t* s = picture.Pixel(x, y);
            uint8_t* d = dib.Pixel(x, y);
            // Red and blue change places between the two formats; the fourth byte is carried over.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    return dib;
}

CRgbaPicture DibToRgba(const CDibPicture& picture)
{
    CRgbaPicture rgba(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint8_t* s = picture.Pixel(x, y);
            uint8_t* d = rgba.Pixel(x, y);
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            // The fourth byte of the source is dropped and the pixel made opaque, so a trip
            // through RgbaToDib and back loses the alpha values.
            d[3] = 255;
        }
    return rgba;
}

// ---------------------------------------------------------------- fills and copies

void FillPicture(CRgbaPicture& picture, uint32_t colour)
{
    const uint8_t pixel[4] = {Red(colour), Green(colour), Blue(colour), 255};
    uint32_t word;
    // Copied as bytes in and out, so the channel order in memory is the same whatever the byte
    // order of the machine.
    std::memcpy(&word, pixel, 4);
    uint8_t* data = picture.Pixels().data();
    const size_t n = size_t(picture.GetWidth()) * picture.GetHeight();
    for (size_t i = 0; i < n; ++i)
        std::memcpy(data + i * 4, &word, 4);
}

// Compares the three colour channels only; alpha plays no part.
bool PixelHasColour(const uint8_t* pixel, uint32_t colour)
{
    return pixel[0] == Red(colour) && pixel[1] == Green(colour) && pixel[2] == Blue(colour);
}

void CombinePicture(CRgbaPicture& target, int x, int y, const CRgbaPicture& source)
{
    // Clips to the target and shifts the source by the same amount: at x = -3 the copy starts at
    // target column 0 and source column 3. Alpha is copied too, not blended. The rows go through
    // memcpy, so source and target must not be the same picture.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.GetWidth(), x + source.GetWidth());
    const int y1 = std::min(target.GetHeight(), y + source.GetHeight());
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int ty = y0; ty < y1; ++ty)
        std::memcpy(target.Pixel(x0, ty), source.Pixel(x0 - x, ty - y), size_t(x1 - x0) * 4);
}

void FillRectangle(CRgbaPicture& target, int x, int y, int width, int height, uint32_t colour)
{
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // The right and bottom edges are exclusive, and a width or height of zero or less paints
    // nothing.
    const int x1 = std::min(target.GetWidth(), x + width), y1 = std::min(target.GetHeight(), y + height);
    for (int ty = y0; ty < y1; ++ty)
        for (int tx = x0; tx < x1; ++tx) {
            uint8_t* p = target.Pixel(tx, ty);
            p[0] = Red(colour);
            p[1] = Green(colour);
            p[2] = Blue(colour);
            p[3] = 255;
        }
}

void FillRoundRectangle(CRgbaPicture& target, int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight, uint32_t colour)
{
    // The radii are half the ellipse's size, limited to half the rectangle so that opposite
    // corners cannot overlap: a rectangle 10 wide with an ellipse 30 wide gets a radius of 5.
    const double rx = std::clamp(ellipseWidth / 2.0, 0.0, std::max(0, right - left) / 2.0);
    const double ry = std::clamp(ellipseHeight / 2.0, 0.0, std::max(0, bottom - top) / 2.0);
    for (int y = std::max(0, top); y < std::min(target.GetHeight(), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(target.GetWidth(), right); ++x) {
            // Distance into the corner ellipse, if the pixel lies in a corner box.
            const double cx = x + 0.5 < left + rx ? left + rx : (x + 0.5 > right - rx ? right - rx : x + 0.5);
            const double cy = y + 0.5 < top + ry ? top + ry : (y + 0.5 > bottom - ry ? bottom - ry : y + 0.5);
            if (rx > 0 && ry > 0) {
                // Between the corner boxes cx or cy equals the pixel's own centre, so that term is
                // 0 and the pixel is kept. With both radii 4, pixel (0, 0) gives 0.77 + 0.77 > 1
                // and is skipped, while (1, 1) gives 0.39 + 0.39 and is painted.
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy > 1.0)
                    continue;
            }
            uint8_t* p = target.Pixel(x, y);
            p[0] = Red(colour);
            p[1] = Green(colour);
            p[2] = Blue(colour);
            p[3] = 255;
        }
}

namespace {

// The weight is 1 at distance 0 and 0 at distances 1 and 2, so a sample that falls exactly on a
// source pixel returns that pixel. Between 1 and 2 it is negative, -0.0625 at 1.5, which is why
// results can leave the range 0 to 255.
double CubicWeight(double t)
{
    // Catmull-Rom.
    t = std::fabs(t);
    if (t < 1)
        return 1.5 * t * t * t - 2.5 * t * t + 1;
    if (t < 2)
        return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
    return 0;
}

// The four source samples and weights of every output position of one resize pass.
struct Taps {
    // Index of the first of four consecutive samples. It can lie before the start or run past the
    // end of the source, so users clamp it.
    std::vector<int> first;
    std::vector<std::array<float, 4>> weights;
};

// Needs a positive output size, since it divides by it.
Taps MakeTaps(int from, int to)
{
    Taps taps;
    taps.first.resize(size_t(to));
    taps.weights.resize(size_t(to));
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        // Maps pixel centre to pixel centre: going from 4 to 8 pixels, output 0 lies at 0.5 * 0.5
        // - 0.5 = -0.25, so its samples start at -2 and end at 1.
        const double centre = (i + 0.5) * scale - 0.5;
        const int base = int(std::floor(centre)) - 1;
        double sum = 0;
        std::array<float, 4> w{};
        for (int k = 0; k < 4; ++k) {
            w[size_t(k)] = float(CubicWeight(centre - (base + k)));
            sum += w[size_t(k)];
        }
        // Scales the weights to a sum of 1, so that an evenly coloured area keeps its colour
        // despite rounding in the floats.
        for (float& v : w)
            v = float(v / sum);
        taps.first[size_t(i)] = base;
        taps.weights[size_t(i)] = w;
    }
    return taps;
}

} // namespace

// Returns a picture without content when the size is not positive or the source is not usable, so
// callers must check the result. Nearest copies whole pixels with their alpha; other qualities go
// through two cubic passes and come out opaque.
CRgbaPicture ResizePicture(const CRgbaPicture& source, int width, int height, ResizeQuality quality)
{
    CRgbaPicture out;
    if (width <= 0 || height <= 0 || !source.IsOk())
        return out;
    out.Create(width, height);
    const int sw = source.GetWidth(), sh = source.GetHeight();
    if (quality == ResizeQuality::Nearest) {
        for (int y = 0; y < height; ++y) {
            // The product is taken in 64 bits so large pictures cannot overflow it. Going from 3
            // rows to 6, the rows picked are 0, 0, 1, 1, 2, 2.
            const int sy = int(int64_t(y) * sh / height);
            for (int x = 0; x < width; ++x)
                std::memcpy(out.Pixel(x, y), source.Pixel(int(int64_t(x) * sw / width), sy), 4);
        }
        return out;
    }
    const Taps tx = MakeTaps(sw, width);
    const Taps ty = MakeTaps(sh, height);
    // Holds the picture after the pass along the rows: already the new width, still the old
    // height. It stays in floats, so values below 0 or above 255 survive until the second pass has
    // weighed them.
    std::vector<float> mid(size_t(width) * sh * 3);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < width; ++x) {
            float acc[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // Samples beyond an edge repeat the edge pixel.
                const int sx = std::clamp(tx.first[size_t(x)] + k, 0, sw - 1);
                const uint8_t* p = source.Pixel(sx, y);
                const float w = tx.weights[size_t(x)][size_t(k)];
                acc[0] += w * p[0];
                acc[1] += w * p[1];
                acc[2] += w * p[2];
            }
            float* m = &mid[(size_t(y) * width + x) * 3];
            m[0] = acc[0];
            m[1] = acc[1];
            m[2] = acc[2];
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float acc[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const int sy = std::clamp(ty.first[size_t(y)] + k, 0, sh - 1);
                const float* m = &mid[(size_t(sy) * width + x) * 3];
                const float w = ty.weights[size_t(y)][size_t(k)];
                acc[0] += w * m[0];
                acc[1] += w * m[1];
                acc[2] += w * m[2];
            }
            uint8_t* d = out.Pixel(x, y);
            d[0] = Clamp255i(int(std::lround(acc[0])));
            d[1] = Clamp255i(int(std::lround(acc[1])));
            d[2] = Clamp255i(int(std::lround(acc[2])));
            d[3] = 255;
        }
    return out;
}

void TilePicture(CRgbaPicture& target, const CRgbaPicture& source)
{
    // The source's size is the step of both loops, so an empty one would keep them from ending.
    // Tiles that stick out on the right or at the bottom are clipped by CombinePicture.
    if (!source.IsOk())
        return;
    for (int y = 0; y < target.GetHeight(); y += source.GetHeight())
        for (int x = 0; x < target.GetWidth(); x += source.GetWidth())
            CombinePicture(target, x, y, source);
}

// Finds the largest centred rectangle with the source's proportions. In 640 x 480, a 1920 x 1080
// source would be 360 high at full width, which fits, so it gets y = 60. A 400 x 800 source would
// need 1280, so the height is kept and the width becomes 240 with x = 200. Sizes of zero or less
// return the default rectangle.
CFitRect FitLetterboxRect(int width, int height, double sourceWidth, double sourceHeight)
{
    CFitRect fit;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return fit;
    if (int64_t(double(width) * sourceHeight / sourceWidth) >= height) {
        fit.height = height;
        fit.width = int(double(height) * sourceWidth / sourceHeight);
        fit.x = (width - fit.width) / 2;
    } else {
        fit.width = width;
        fit.height = int(double(width) * sourceHeight / sourceWidth);
        fit.y = (height - fit.height) / 2;
    }
    // A very long, thin source can truncate to 0; one pixel is kept so the rectangle is not empty.
    fit.width = std::max(fit.width, 1);
    fit.height = std::max(fit.height, 1);
    return fit;
}

// ---------------------------------------------------------------- opacity blend

namespace {
// (int)((s - d) * percent / 100.0 + d): the value lies between d and s, so the truncation
// is d plus the floor of the integer quotient.
inline uint8_t BlendByte(int s, int d, int percent)
{
    const int n = (s - d) * percent;
    // Division in C++ truncates toward zero, so a negative quotient is rounded down by hand: from
    // d = 20 to s = 10 at 33 percent, n is -330 and q is -4, giving 16, as truncating 16.7 does.
    const int q = n >= 0 ? n / 100 : -((-n + 99) / 100);
    return uint8_t(d + q);
}
inline void BlendPixel(uint8_t* d, uint8_t r, uint8_t g, uint8_t b, int percent)
{
    d[0] = BlendByte(r, d[0], percent);
    d[1] = BlendByte(g, d[1], percent);
    d[2] = BlendByte(b, d[2], percent);
}
// Turns 0 to 255 into whole percent, rounding down: 255 gives 100, 128 gives 50, and 2 gives 0,
// which leaves the picture as it was. BlendByte needs the result within 0 to 100 to stay inside a
// byte.
int OpacityPercent(int opacity) { return int(opacity / 255.0 * 100.0); }
} // namespace

// Lays the source over the destination's top left corner, limited to the area both cover. Source
// pixels of the key colour are skipped, and the destination keeps its alpha.
void BlendBitmapWithOpacity(const CRgbaPicture& source, CRgbaPicture& destination, int opacity, uint32_t colourKey)
{
    const int percent = OpacityPercent(opacity);
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int height = std::min(source.GetHeight(), destination.GetHeight());
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = source.Row(y);
        uint8_t* d = destination.Row(y);
        for (int x = 0; x < width; ++x, s += 4, d += 4)
            if (!PixelHasColour(s, colourKey))
                BlendPixel(d, s[0], s[1], s[2], percent);
    }
}

// ---------------------------------------------------------------- regions

bool CPixelRegion::IsEmpty() const
{
    // Looks for the value 1 exactly, so code that writes region rows has to store 1 and not just
    // any nonzero byte.
    return std::find(m_bits.begin(), m_bits.end(), uint8_t(1)) == m_bits.end();
}

// Sets size and origin and clears the mask; negative sizes count as 0.
void CPixelRegion::Reset(int width, int height, int originX, int originY)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_originX = originX;
    m_originY = originY;
    m_bits.assign(size_t(m_width) * size_t(m_height), 0);
}

// Moves the pixels inside the mask, whose size and origin stay as they are. What passes an edge is
// lost, so moving back does not restore it.
void CPixelRegion::Offset(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    std::vector<uint8_t> moved(m_bits.size());
    for (int y = 0; y < m_height; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= m_height)
            continue;
        const uint8_t* s = Row(y);
        uint8_t* d = moved.data() + size_t(ty) * m_width;
        // Source columns that land inside the mask: with a width of 10, dx = 3 takes columns 0 to
        // 6, and dx = -3 takes 3 to 9.
        const int x0 = std::max(0, -dx), x1 = std::min(m_width, m_width - dx);
        if (x1 > x0)
            std::memcpy(d + x0 + dx, s + x0, size_t(x1 - x0));
    }
    m_bits.swap(moved);
}

// Joins byte by byte in storage order and looks at neither origin nor width, so both regions
// should have the same size and origin.
void CPixelRegion::Join(const CPixelRegion& other)
{
    const size_t n = std::min(m_bits.size(), other.m_bits.size());
    for (size_t i = 0; i < n; ++i)
        m_bits[i] |= other.m_bits[i];
}

// The right and bottom edges are inclusive and the origin is added, unlike the exclusive edges of
// the fill functions. On false the outputs hold no usable bounds.
bool CPixelRegion::GetBounds(int& left, int& top, int& right, int& bottom) const
{
    left = m_width;
    top = m_height;
    right = bottom = -1;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* r = Row(y);
        const uint8_t* first = std::find(r, r + m_width, uint8_t(1));
        if (first == r + m_width)
            continue;
        int last = m_width - 1;
        // Needs no lower limit, because the search above has found a set pixel in this row.
        while (!r[last])
            --last;
        left = std::min(left, int(first - r));
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return false;
    left += m_originX;
    right += m_originX;
    top += m_originY;
    bottom += m_originY;
    return true;
}

// The region keeps its size, so growth past its edges is cut off; leave a margin of count pixels
// if it must show.
void WidenRegion(CPixelRegion& region, int count)
{
    // Joining the region moved right, down, left and up by one pixel, count times, is the
    // region grown by a square of count pixels each way: done as a pass along the rows and
    // one down the columns, each costing the same whatever the count.
    const int w = region.GetWidth(), h = region.GetHeight();
    if (count <= 0 || w == 0 || h == 0)
        return;
    // The column pass counts the pixels of each column's last 2 * count + 1 rows in a
    // byte; a wider reach is grown in steps, as growing by a and then by b grows by a + b.
    constexpr int kMostInOneStep = 127;
    // A count of 300 is grown by 127, 127 and then 46. At 127 the window has 255 rows, the largest
    // number a byte can count.
    for (; count > kMostInOneStep; count -= kMostInOneStep)
        WidenRegion(region, kMostInOneStep);
    // The memory is this thread's: the outline of every text drawn widens a region of
    // about the same size.
    thread_local std::vector<uint8_t> rows, padded, counts;
    // Along the rows: each row with count blank pixels either side, where a pixel joined
    // with the one `step` further on covers twice as many, until it covers 2 * count + 1:
    // the pixel at x then holds the row's pixels x - count to x + count.
    const int span = 2 * count + 1;
    const size_t paddedWidth = size_t(w) + 2 * size_t(count);
    rows.resize(size_t(w) * h);
    padded.assign(paddedWidth, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* a = padded.data();
        std::memcpy(a + count, region.Row(y), size_t(w));
        std::memset(a + count + w, 0, size_t(count));
        for (int covered = 1; covered < span;) {
            // The last step is shortened so the reach ends exactly at the span: for a count of 3,
            // steps of 1, 2 and 3 cover 2, 4 and 7 pixels. Overlap does no harm when joining with
            // OR.
            const int step = std::min(covered, span - covered);
            const size_t n = paddedWidth - size_t(step);
            for (size_t x = 0; x < n; ++x)
                a[x] |= a[x + step];
            covered += step;
        }
        std::memcpy(rows.data() + size_t(y) * w, a, size_t(w));
        // The joins leave pixels in the left margin, which would otherwise spill into the next
        // row.
        std::memset(a, 0, size_t(count));
    }
    // Down the columns: a count of the row pass's pixels in rows y - count to y + count,
    // kept as y moves down by adding the row that comes in and taking off the one that
    // leaves.
    counts.assign(size_t(w), 0);
    uint8_t* c = counts.data();
    auto add = [&](int y) {
        const uint8_t* r = rows.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            c[x] = uint8_t(c[x] + r[x]);
    };
    auto remove = [&](int y) {
        const uint8_t* r = rows.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            c[x] = uint8_t(c[x] - r[x]);
    };
    // Counts the rows above the first window's last one: for a count of 2, rows 0 and 1 here, row
    // 2 when y is 0; at y = 3 row 5 comes in and row 0 leaves.
    for (int y = 0; y < std::min(count, h); ++y)
        add(y);
    for (int y = 0; y < h; ++y) {
        if (y + count < h)
            add(y + count);
        if (y - count - 1 >= 0)
            remove(y - count - 1);
        // Writing into the region is possible now, since the counts are taken from the row pass's
        // copy.
        uint8_t* o = region.Row(y);
        for (int x = 0; x < w; ++x)
            o[x] = c[x] != 0;
    }
}

CPixelRegion RegionNotOfColour(const CRgbaPicture& picture, uint32_t colour)
{
    CPixelRegion region(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const uint8_t* p = picture.Row(y);
        uint8_t* r = region.Row(y);
        for (int x = 0; x < picture.GetWidth(); ++x, p += 4)
            r[x] = PixelHasColour(p, colour) ? 0 : 1;
    }
    return region;
}

namespace {
// Calls f(first target pixel, pixel count) for every run of region pixels inside the picture.
template <typename F>
void ForEachRegionRun(CRgbaPicture& target, const CPixelRegion& region, F f)
{
    const int ox = region.GetOriginX(), oy = region.GetOriginY();
    // Clips the region to the picture, in region coordinates: with an origin of -4 the first
    // usable column is 4.
    const int y0 = std::max(0, -oy), y1 = std::min(region.GetHeight(), target.GetHeight() - oy);
    const int x0 = std::max(0, -ox), x1 = std::min(region.GetWidth(), target.GetWidth() - ox);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* r = region.Row(y);
        int x = x0;
        while (x < x1) {
            // Jumps over the gap to the next pixel set to 1, so sparse rows cost little.
            const uint8_t* run = static_cast<const uint8_t*>(std::memchr(r + x, 1, size_t(x1 - x)));
            if (!run)
                break;
            const int start = int(run - r);
            int end = start;
            while (end < x1 && r[end])
                ++end;
            f(target.Pixel(ox + start, oy + y), end - start);
            x = end;
        }
    }
}
template <typename F>
void ForEachRegionPixel(CRgbaPicture& target, const CPixelRegion& region, F f)
{
    ForEachRegionRun(target, region, [&](uint8_t* p, int n) {
        for (int i = 0; i < n; ++i, p += 4)
            f(p);
    });
}
} // namespace

void FillRegion(CRgbaPicture& target, const CPixelRegion& region, uint32_t colour)
{
    ForEachRegionPixel(target, region, [&](uint8_t* p) {
        p[0] = Red(colour);
        p[1] = Green(colour);
        p[2] = Blue(colour);
        p[3] = 255;
    });
}

// Works out the blend once for each channel and each possible old value, so blending a pixel takes
// three lookups and gives the same bytes as BlendPixel.
CColourBlend::CColourBlend(uint32_t colour, int opacity)
{
    const int percent = OpacityPercent(opacity);
    const uint8_t source[3] = {Red(colour), Green(colour), Blue(colour)};
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 256; ++d)
            m_table[c][d] = BlendByte(source[c], d, percent);
}

// Replaces each region pixel by the mean of the size x size square around it. The sums are built
// from the picture before anything is written, so the result can go back in place and blurred
// pixels do not feed into their neighbours.
void AverageFilterInRegion(CRgbaPicture& picture, const CPixelRegion& region, int size)
{
    int left, top, right, bottom;
    if (size < 1 || !region.GetBounds(left, top, right, bottom))
        return;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // The bounds can reach outside the picture, so they are cut to it before any pixel is read.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w - 1);
    bottom = std::min(bottom, h - 1);
    if (right < left || bottom < top)
        return;
    // An even size reaches one pixel further right and down: 4 takes one pixel before and two
    // after, 3 takes one each way.
    const int before = (size - 1) / 2, after = size / 2;
    // Summed-area table over the region's box grown by the filter's reach.
    const int x0 = std::max(0, left - before), y0 = std::max(0, top - before);
    const int x1 = std::min(w - 1, right + after), y1 = std::min(h - 1, bottom + after);
    // One row and one column more than the pixels; those at index 0 stay zero, so the sums need no
    // special case at the edges.
    const int bw = x1 - x0 + 2, bh = y1 - y0 + 2;
    std::vector<uint32_t> sat(size_t(bw) * bh * 3, 0);
    auto at = [&](int x, int y, int c) -> uint32_t& { return sat[(size_t(y) * bw + x) * 3 + c]; };
    for (int y = 1; y < bh; ++y)
        for (int x = 1; x < bw; ++x) {
            const uint8_t* p = picture.Pixel(x0 + x - 1, y0 + y - 1);
            for (int c = 0; c < 3; ++c)
                at(x, y, c) = p[c] + at(x - 1, y, c) + at(x, y - 1, c) - at(x - 1, y - 1, c);
        }
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (!region.Contains(x, y))
                continue;
            const int ax = std::max(x0, x - before) - x0, bx = std::min(x1, x + after) - x0 + 1;
            const int ay = std::max(y0, y - before) - y0, by = std::min(y1, y + after) - y0 + 1;
            // Counts only the pixels left after clipping, so the mean does not darken near the
            // picture's edges.
            const uint32_t n = uint32_t((bx - ax) * (by - ay));
            uint8_t* d = picture.Pixel(x, y);
            // Sum of a box from its four corners. The table may wrap around on large areas, but
            // unsigned differences still come out right as long as one window's sum fits 32 bits.
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t((at(bx, by, c) - at(ax, by, c) - at(bx, ay, c) + at(ax, ay, c)) / n);
        }
}

// ---------------------------------------------------------------- picture effects

void Solarize(CRgbaPicture& picture, int threshold)
{
    ForEachPixel(picture, [&](uint8_t* p) {
        // With a threshold of 128, 200 becomes 55 and 100 stays. A threshold of 255 or more
        // changes nothing.
        for (int c = 0; c < 3; ++c)
            if (p[c] > threshold)
                p[c] = uint8_t(255 - p[c]);
    });
}

// Gives each pixel the colour of a pixel with the most frequent brightness in the square around
// it. Reading from the old picture and writing to a copy keeps finished pixels out of later
// counts.
void Oilify(CRgbaPicture& picture, int size)
{
    size = std::clamp(size, 1, 32);
    if (size == 1)
        return;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    const int before = (size - 1) / 2, after = size / 2;
    CRgbaPicture out = picture;
    std::array<int, 256> count{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            count.fill(0);
            int best = -1, bestX = x, bestY = y;
            for (int sy = std::max(0, y - before); sy <= std::min(h - 1, y + after); ++sy)
                for (int sx = std::max(0, x - before); sx <= std::min(w - 1, x + after); ++sx) {
                    const uint8_t* p = picture.Pixel(sx, sy);
                    // The weights add up to 100, so white gives 255 and the level stays within the
                    // 256 counters.
                    const int level = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
                    // On a tie the level that reached the count first wins: for 10, 20, 20, 10 it
                    // is 20. The pixel taken is the one that raised the count to its highest.
                    if (++count[size_t(level)] > best) {
                        best = count[size_t(level)];
                        bestX = sx;
                        bestY = sy;
                    }
                }
            std::memcpy(out.Pixel(x, y), picture.Pixel(bestX, bestY), 4);
        }
    picture = std::move(out);
}

void Posterize(CRgbaPicture& picture, int levels)
{
    // At least 2, since the map divides by levels - 1.
    levels = std::clamp(levels, 2, 64);
    std::array<uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) {
        const int step = v * levels / 256;
        // Spreads the steps over the full range: with 4 levels, 100 falls into step 1 and becomes
        // 85, and 255 stays 255.
        map[size_t(v)] = uint8_t(step * 255 / (levels - 1));
    }
    ForEachPixel(picture, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = map[p[c]];
    });
}

// Gives every square block its mean colour and leaves alpha alone. Blocks at the right and bottom
// edges may be smaller and are divided by their own pixel count.
void Mosaic(CRgbaPicture& picture, int size)
{
    size = std::clamp(size, 1, 64);
    if (size == 1)
        return;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    for (int by = 0; by < h; by += size)
        for (int bx = 0; bx < w; bx += size) {
            const int ex = std::min(w, bx + size), ey = std::min(h, by + size);
            uint32_t sum[3] = {0, 0, 0};
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += picture.Pixel(x, y)[c];
            const uint32_t n = uint32_t((ex - bx) * (ey - by));
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        picture.Pixel(x, y)[c] = uint8_t(sum[c] / n);
        }
}

void AddNoise(CRgbaPicture& picture, int range)
{
    range = std::clamp(range, 0, 1000);
    // The range is in thousandths of 255: 100 allows changes of up to 25 either way, and values
    // below 4 come to 0 and leave the picture as it is.
    const int amplitude = range * 255 / 1000;
    if (amplitude == 0)
        return;
    // The fixed seed gives the same noise on each call, so a picture drawn again does not flicker.
    // Each channel draws its own number, which makes the noise coloured.
    std::minstd_rand random(12345);
    std::uniform_int_distribution<int> noise(-amplitude, amplitude);
    ForEachPixel(picture, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = Clamp255i(p[c] + noise(random));
    });
}

void InvertPicture(CRgbaPicture& picture)
{
    ForEachPixel(picture, [](uint8_t* p) {
        p[0] = uint8_t(255 - p[0]);
        p[1] = uint8_t(255 - p[1]);
        p[2] = uint8_t(255 - p[2]);
    });
}

void Emboss(CRgbaPicture& picture, int direction, int depth)
{
    // Directions go round from (0, -1) through (1, 0) to (0, 1) and (-1, 0) in eighths of a turn.
    static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    direction = std::clamp(direction, 0, 7);
    depth = std::clamp(depth, 0, 1000);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    CRgbaPicture out = picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = picture.Pixel(x, y);
            const uint8_t* q = picture.Pixel(std::clamp(x + kDx[direction], 0, w - 1),
                                             std::clamp(y + kDy[direction], 0, h - 1));
            const int a = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
            const int b = (q[0] * 30 + q[1] * 59 + q[2] * 11) / 100;
            // Even areas become middle grey, 128, and only differences show. Brightness 150 beside
            // 100 at depth 200 gives 128 + 100 = 228.
            const uint8_t v = Clamp255i(128 + (a - b) * depth / 100);
            uint8_t* d = out.Pixel(x, y);
            d[0] = d[1] = d[2] = v;
        }
    picture = std::move(out);
}

void ConvertToColoredGray(CRgbaPicture& picture, int redFactor, int greenFactor, int blueFactor)
{
    ForEachPixel(picture, [&](uint8_t* p) {
        // The factors are thousandths: 200, 100, 50 with factors 300, 590, 110 gives 124 in all
        // three channels. Factors that add up to more than 1000 brighten and are capped at 255.
        const uint8_t v = Clamp255i((p[0] * redFactor + p[1] * greenFactor + p[2] * blueFactor) / 1000);
        p[0] = p[1] = p[2] = v;
    });
}

namespace {
// One channel from a hue given as a fraction of the full circle, between the lowest value p and
// the highest q. A single wrap is enough because callers shift the hue by a third at most. At t =
// 1/12 the result is halfway from p to q.
double HueToRgb(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
} // namespace

// Gives the hue in degrees from 0 up to 360, saturation and lightness from 0 to 1.
void RgbToHsl(const uint8_t* p, double& h, double& s, double& l)
{
    const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    // Greys have no hue; leaving here also avoids dividing by a difference of 0.
    if (mx == mn) {
        h = s = 0;
        return;
    }
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // When red is highest and green is below blue the quotient is negative, and adding 6 brings
    // the hue into the last sixth: 255, 0, 128 gives about 330 degrees.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
}
void HslToRgb(double h, double s, double l, uint8_t* p)
{
    if (s <= 0) {
        p[0] = p[1] = p[2] = Clamp255(l * 255);
        return;
    }
    // The highest and lowest channel values for this lightness and saturation. Full saturation at
    // lightness 0.5 gives 1 and 0, and a hue of 120 then yields pure green.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double pp = 2 * l - q;
    const double hh = h / 360.0;
    p[0] = Clamp255(HueToRgb(pp, q, hh + 1.0 / 3) * 255);
    p[1] = Clamp255(HueToRgb(pp, q, hh) * 255);
    p[2] = Clamp255(HueToRgb(pp, q, hh - 1.0 / 3) * 255);
}

void ChangeHue(CRgbaPicture& picture, int angle)
{
    angle = std::clamp(angle, -359, 359);
    ForEachPixel(picture, [&](uint8_t* p) {
        double h, s, l;
        RgbToHsl(p, h, s, l);
        if (s == 0)
            return;
        // fmod keeps the sign of its first argument, so 360 is added to keep it positive: hue 30
        // with angle -90 gives 300.
        h = std::fmod(h + angle + 360.0, 360.0);
        HslToRgb(h, s, l, p);
    });
}

void ChangeSaturation(CRgbaPicture& picture, int change)
{
    change = std::clamp(change, -1000, 1000);
    // From 0 to 2: -1000 removes the colour, 1000 doubles the saturation, which is then capped at
    // 1. Greys have a saturation of 0 and stay grey.
    const double factor = 1.0 + change / 1000.0;
    ForEachPixel(picture, [&](uint8_t* p) {
        double h, s, l;
        RgbToHsl(p, h, s, l);
        HslToRgb(h, std::clamp(s * factor, 0.0, 1.0), l, p);
    });
}

// Moves each channel away from the mean of its 3 x 3 square, or toward it for a negative amount.
// The source stays unchanged until the end, so the means use the old values.
void Sharpen(CRgbaPicture& picture, int amount)
{
    amount = std::clamp(amount, -1000, 1000);
    if (amount == 0)
        return;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    CRgbaPicture out = picture;
    const double k = amount / 1000.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = out.Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += picture.Pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1))[c];
                const double blur = sum / 9.0;
                const double v = picture.Pixel(x, y)[c];
                // Positive amounts count double. For a value of 100 and a mean of 90, 500 gives
                // 110 and -500 gives 95; -1000 gives the mean itself.
                d[c] = Clamp255(v + (v - blur) * k * (k > 0 ? 2.0 : 1.0));
            }
        }
    picture = std::move(out);
}

void ChangeContrast(CRgbaPicture& picture, int change)
{
    change = std::clamp(change, -1000, 1000);
    // The two sides scale differently: 1000 multiplies the distance from 128 by 11, while -1000
    // brings it to 0 and makes everything 128. At a change of 100 the factor is 2, so 150 becomes
    // 172.
    const double factor = change >= 0 ? 1.0 + change / 100.0 : 1.0 + change / 1000.0;
    std::array<uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = Clamp255((v - 128) * factor + 128);
    ForEachPixel(picture, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = map[p[c]];
    });
}

// Mirrors left to right by swapping pixels from both ends; the middle column of an odd width stays
// put.
void ReversePicture(CRgbaPicture& picture)
{
    const int w = picture.GetWidth();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < w / 2; ++x)
            std::swap_ranges(picture.Pixel(x, y), picture.Pixel(x, y) + 4, picture.Pixel(w - 1 - x, y));
}

// Mirrors top to bottom by swapping whole rows from both ends.
void FlipPicture(CRgbaPicture& picture)
{
    const int h = picture.GetHeight();
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(picture.Row(y), picture.Row(y) + picture.GetStride(), picture.Row(h - 1 - y));
}

namespace {
// Samples the picture at a real position (bilinear); false outside.
bool Sample(const CRgbaPicture& picture, double fx, double fy, uint8_t* out)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Pixel centres lie at whole numbers, so the picture reaches half a pixel beyond the first and
    // last centre. Outside it the output is left untouched, which lets the callers' fill colour
    // show.
    if (fx < -0.5 || fy < -0.5 || fx > w - 0.5 || fy > h - 0.5)
        return false;
    fx = std::clamp(fx, 0.0, double(w - 1));
    fy = std::clamp(fy, 0.0, double(h - 1));
    const int x0 = int(fx), y0 = int(fy);
    // At the last column or row the second sample is the same pixel, so nothing is read past the
    // end.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double ax = fx - x0, ay = fy - y0;
    for (int c = 0; c < 3; ++c) {
        // At fx = 2.25, column 2 counts for three quarters and column 3 for one quarter.
        const double top = picture.Pixel(x0, y0)[c] * (1 - ax) + picture.Pixel(x1, y0)[c] * ax;
        const double bottom = picture.Pixel(x0, y1)[c] * (1 - ax) + picture.Pixel(x1, y1)[c] * ax;
        out[c] = Clamp255(top * (1 - ay) + bottom * ay);
    }
    out[3] = 255;
    return true;
}
} // namespace

void RotatePicture(CRgbaPicture& picture, int hundredthsOfDegree, uint32_t fillColour)
{
    hundredthsOfDegree = std::clamp(hundredthsOfDegree, -36000, 36000);
    if (hundredthsOfDegree % 36000 == 0 || !picture.IsOk())
        return;
    const double a = hundredthsOfDegree / 100.0 * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // The new size is the box around the turned picture: 400 x 300 turned by 90 degrees becomes
    // 300 x 400.
    const int nw = std::max(1, int(std::lround(std::fabs(w * c) + std::fabs(h * s))));
    const int nh = std::max(1, int(std::lround(std::fabs(w * s) + std::fabs(h * c))));
    CRgbaPicture out(nw, nh);
    FillPicture(out, fillColour);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, ncx = (nw - 1) / 2.0, ncy = (nh - 1) / 2.0;
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            const double dx = x - ncx, dy = y - ncy;
            // Works backwards, turning each output pixel back about the centres into the source,
            // so the result has no holes. Positions outside the source keep the fill colour.
            Sample(picture, dx * c + dy * s + cx, -dx * s + dy * c + cy, out.Pixel(x, y));
        }
    picture = std::move(out);
}

void ShearPicture(CRgbaPicture& picture, int hundredthsOfDegree, uint32_t fillColour)
{
    hundredthsOfDegree = std::clamp(hundredthsOfDegree, -4500, 4500);
    if (hundredthsOfDegree == 0 || !picture.IsOk())
        return;
    const double t = std::tan(hundredthsOfDegree / 100.0 * M_PI / 180.0);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // The widest shift between the first and last row, rounded up: at 45 degrees a picture 101
    // rows high becomes 100 columns wider.
    const int extra = int(std::ceil(std::fabs(t) * (h - 1)));
    CRgbaPicture out(w + extra, h);
    FillPicture(out, fillColour);
    for (int y = 0; y < h; ++y) {
        // The shift is not negative for either sign, so no row leaves the picture on the left. A
        // positive angle moves row 0 furthest, a negative one the last row.
        const double shift = t >= 0 ? t * (h - 1 - y) : -t * y;
        for (int x = 0; x < out.GetWidth(); ++x)
            Sample(picture, x - shift, y, out.Pixel(x, y));
    }
    picture = std::move(out);
}
