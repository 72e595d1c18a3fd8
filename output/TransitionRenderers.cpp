#include "output/TransitionRenderers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TransitionRect TransitionRect::Intersect(const TransitionRect& o) const
{
    TransitionRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                     std::min(bottom, o.bottom)};
    if (r.IsEmpty())
        r = TransitionRect{};
    return r;
}

void CTransitionStopEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void CTransitionStopEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool CTransitionStopEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool CTransitionStopEvent::WaitFor(int ms) const
{
    std::unique_lock lock(m_mutex);
    if (ms <= 0)
        return m_set;
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_set; });
}

void CTransitionSurface::Paint(const CRgbaPicture& picture, const TransitionRect& dst, const TransitionRect& clip)
{
    if (!picture.IsOk() || dst.IsEmpty())
        return;
    const TransitionRect all{0, 0, m_picture.GetWidth(), m_picture.GetHeight()};
    const TransitionRect r = dst.Intersect(clip).Intersect(all);
    if (r.IsEmpty())
        return;
    const int dw = dst.Width(), dh = dst.Height();
    const int pw = picture.GetWidth(), ph = picture.GetHeight();
    if (dw == pw && dh == ph) {
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(m_picture.Pixel(r.left, y), picture.Pixel(r.left - dst.left, y - dst.top),
                        size_t(r.Width()) * 4);
        return;
    }
    std::vector<int> columns(size_t(r.Width()));
    for (int x = r.left; x < r.right; ++x)
        columns[size_t(x - r.left)] = int(int64_t(x - dst.left) * pw / dw);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* src = picture.Row(int(int64_t(y - dst.top) * ph / dh));
        uint8_t* out = m_picture.Pixel(r.left, y);
        for (size_t i = 0; i < columns.size(); ++i)
            std::memcpy(out + i * 4, src + size_t(columns[i]) * 4, 4);
    }
}

int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t num = std::llabs(product), den = std::llabs(int64_t(c));
    const int64_t q = (2 * num + den) / (2 * den);
    return int(negative ? -q : q);
}

CRgbaPicture ResizeNearest(const CRgbaPicture& picture, int width, int height)
{
    CRgbaPicture out(width, height);
    if (!out.IsOk() || !picture.IsOk())
        return out;
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int(int64_t(x) * picture.GetWidth() / width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = picture.Row(int(int64_t(y) * picture.GetHeight() / height));
        uint8_t* dst = out.Row(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + size_t(x) * 4, src + size_t(columns[size_t(x)]) * 4, 4);
    }
    return out;
}

namespace {

// o + (n - o) * k / d with the division truncating toward zero.
inline uint8_t Step(int o, int n, int k, int d)
{
    return uint8_t(o + (n - o) * k / d);
}

// The same for a whole picture: |n - o| * k / d as (|n - o| * F) >> 16, F the smallest
// 16-bit factor that gives the exact quotient for every byte difference (one exists for
// every k < d <= 36, the steps of any grain). No division or table look-up per byte: 16
// bytes a step, the product's high half taken 16 bits a lane (left to itself the compiler
// widens to 32-bit lanes, two multiplies a step, and a full-HD blend took several ms).
class StepTable {
public:
    StepTable(int k, int d) : m_whole(k >= d)
    {
        uint32_t low = 0;
        for (uint32_t diff = 1; diff <= 255 && !m_whole; ++diff) {
            const uint32_t q = diff * uint32_t(k) / uint32_t(d);
            low = std::max(low, (q * 65536 + diff - 1) / diff);
        }
        m_factor = uint16_t(std::min<uint32_t>(low, 65535));
    }
    void Row(uint8_t* __restrict out, const uint8_t* __restrict o, const uint8_t* __restrict n, size_t bytes) const
    {
        if (m_whole) {
            std::memcpy(out, n, bytes);
            return;
        }
        const uint16_t factor = m_factor;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i f = _mm_set1_epi16(static_cast<short>(factor));
        const __m128i zero = _mm_setzero_si128();
        // (diff * F) >> 16 of the bytes that rise and of those that fall; one of the two
        // is 0 for each byte, and each part is at most its difference, so no sum wraps.
        const auto part = [&](__m128i diff) {
            return _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(diff, zero), f),
                                    _mm_mulhi_epu16(_mm_unpackhi_epi8(diff, zero), f));
        };
        for (; i + 16 <= bytes; i += 16) {
            const __m128i vo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
            const __m128i vn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
            const __m128i up = part(_mm_subs_epu8(vn, vo));
            const __m128i down = part(_mm_subs_epu8(vo, vn));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(_mm_add_epi8(vo, up), down));
        }
#endif
        for (; i < bytes; ++i) {
            const bool down = o[i] > n[i];
            const uint8_t diff = down ? uint8_t(o[i] - n[i]) : uint8_t(n[i] - o[i]);
            const uint8_t part = uint8_t((uint32_t(diff) * factor) >> 16);
            out[i] = down ? uint8_t(o[i] - part) : uint8_t(o[i] + part);
        }
    }

private:
    bool m_whole;
    uint16_t m_factor = 0;
};

// The dissolve and the crossfades read both pictures at the old picture's size; a new
// picture of another size is first brought to it, so no row is read past its end.
const CRgbaPicture& MatchSize(const CRgbaPicture& newPicture, const CRgbaPicture& oldPicture, CRgbaPicture& scratch)
{
    if (newPicture.GetWidth() == oldPicture.GetWidth() && newPicture.GetHeight() == oldPicture.GetHeight())
        return newPicture;
    scratch = ResizeNearest(newPicture, oldPicture.GetWidth(), oldPicture.GetHeight());
    return scratch;
}

} // namespace

void RenderDissolve(ITransitionOutput& output, const CTransitionStopEvent& stop, CRgbaPicture& oldPicture,
                    const CRgbaPicture& newPicture, const TransitionRect& rect, int grain)
{
    const int n = 36 - grain;
    const int height = oldPicture.GetHeight();
    const size_t bytes = oldPicture.GetStride();
    CRgbaPicture scratch;
    const CRgbaPicture& target = MatchSize(newPicture, oldPicture, scratch);
    output.Paint(oldPicture, rect, rect, true);
    // The blends read the old picture and write a frame of their own, every byte of it,
    // so the output may take the frame over; the old picture needs no copy of its own.
    CRgbaPicture frame;
    for (int k = 1; k <= n; ++k) {
        output.Sleep(1);
        if (stop.IsSet())
            break;
        // A copy rather than a new picture: no pass to fill it first.
        if (frame.GetWidth() != oldPicture.GetWidth() || frame.GetHeight() != height)
            frame = target;
        const StepTable step(k, n);
        for (int y = 0; y < height; ++y)
            step.Row(frame.Row(y), oldPicture.Row(y), target.Row(y), bytes);
        output.PaintFrame(frame, rect, rect, true);
    }
    output.Paint(newPicture, rect, rect, true);
}

void RenderColorCrossfade(ITransitionOutput& output, const CTransitionStopEvent& stop, CRgbaPicture& oldPicture,
                          const CRgbaPicture& newPicture, const TransitionRect& rect, int grain, int code)
{
    const int n = 36 - grain;
    const int m = n / 2;
    const int height = oldPicture.GetHeight();
    const int width = oldPicture.GetWidth();
    const size_t bytes = oldPicture.GetStride();
    CRgbaPicture scratch;
    const CRgbaPicture& target = MatchSize(newPicture, oldPicture, scratch);
    // Which channels (red, green, blue) take the grey level; the others are 0.
    static const bool kTint[7][3] = {
        {false, false, true},  // 100001 blue
        {false, true, false},  // 100002 green
        {true, false, false},  // 100003 red
        {true, true, false},   // 100004 yellow
        {true, false, true},   // 100005 magenta
        {false, true, true},   // 100006 cyan
        {true, true, true},    // 100007 black & white
    };
    const bool* tint = kTint[std::clamp(code - 100001, 0, 6)];
    std::vector<uint8_t> kept(bytes * size_t(height)), tinted(bytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        if (stop.IsSet())
            break;
        std::memcpy(kept.data() + bytes * size_t(y), oldPicture.Row(y), bytes);
        const uint8_t* src = target.Row(y);
        uint8_t* t = tinted.data() + bytes * size_t(y);
        for (int x = 0; x < width; ++x, src += 4, t += 4) {
            const uint8_t g = uint8_t((src[0] + src[1] + src[2]) / 3);
            t[0] = tint[0] ? g : 0;
            t[1] = tint[1] ? g : 0;
            t[2] = tint[2] ? g : 0;
            t[3] = src[3];
        }
    }
    output.Paint(oldPicture, rect, rect, true);
    // Grains 35 to 37 leave the first half nothing to divide by: like larger grains they
    // get no blend step at all.
    if (m > 0) {
        bool stopped = false;
        for (int k = 0; k <= m && !stopped; ++k) {
            if (stop.IsSet()) {
                stopped = true;
                break;
            }
            const StepTable step(k, m);
            for (int y = 0; y < height; ++y)
                step.Row(oldPicture.Row(y), kept.data() + bytes * size_t(y), tinted.data() + bytes * size_t(y),
                         bytes);
            output.Paint(oldPicture, rect, rect, true);
        }
        for (int k = 1; k <= n - m && !stopped; ++k) {
            if (stop.IsSet())
                break;
            const StepTable step(k, n - m);
            for (int y = 0; y < height; ++y)
                step.Row(oldPicture.Row(y), tinted.data() + bytes * size_t(y), target.Row(y), bytes);
            output.Paint(oldPicture, rect, rect, true);
        }
    }
    output.Paint(newPicture, rect, rect, true);
}

namespace {

// Rows of a picture copied up front, testing the stop event before each row.
std::vector<uint8_t> CopyRows(const CRgbaPicture& picture, const CTransitionStopEvent& stop)
{
    const size_t bytes = picture.GetStride();
    std::vector<uint8_t> rows(bytes * size_t(picture.GetHeight()));
    for (int y = 0; y < picture.GetHeight(); ++y) {
        if (stop.IsSet())
            break;
        std::memcpy(rows.data() + bytes * size_t(y), picture.Row(y), bytes);
    }
    return rows;
}

// The horizontal wipes: rightwards the old share of band column k is k / B, leftwards
// (B - 1 - k) / B.
void HorizontalWipe(bool rightwards, ITransitionOutput& output, const CTransitionStopEvent& stop,
                    const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture, const TransitionRect& rect, int b,
                    int stepDelay)
{
    const int w = oldPicture.GetWidth(), h = oldPicture.GetHeight();
    const std::vector<uint8_t> oldRows = CopyRows(oldPicture, stop);
    const std::vector<uint8_t> newRows = CopyRows(newPicture, stop);
    const size_t bytes = oldPicture.GetStride();
    CRgbaPicture band(b - 1, h);
    for (int i = 0; i < w + b; ++i) {
        const int x0 = rightwards ? -b + i : w - 1 - i;
        if (stop.IsSet())
            return;
        for (int y = 0; y < h && band.IsOk(); ++y) {
            if (stop.IsSet())
                break; // the remaining rows keep what they showed; the band is still painted
            const uint8_t* o = oldRows.data() + bytes * size_t(y);
            const uint8_t* n = newRows.data() + bytes * size_t(y);
            uint8_t* out = band.Row(y);
            for (int j = 0; j <= b - 2; ++j) {
                const int x = x0 + j;
                if (x >= w)
                    break;
                if (x < 0)
                    continue;
                const int share = rightwards ? j : b - 1 - j;
                for (int c = 0; c < 4; ++c)
                    out[j * 4 + c] = Step(n[x * 4 + c], o[x * 4 + c], share, b);
            }
        }
        output.Sleep(13 * stepDelay);
        const TransitionRect r{rect.left + x0, rect.top, rect.left + x0 + b - 1, rect.bottom};
        output.Paint(band, r, r.Intersect(rect), false);
    }
}

// The vertical wipes read the rows straight from the pictures at each step. Downwards:
// band B - 1 high, old share k / B; upwards: band B high, old share (B - k) / B and its
// bottom row the new picture's row.
void VerticalWipe(bool downwards, ITransitionOutput& output, const CTransitionStopEvent& stop,
                  const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture, const TransitionRect& rect, int b,
                  int stepDelay)
{
    const int w = oldPicture.GetWidth(), h = oldPicture.GetHeight();
    const size_t bytes = oldPicture.GetStride();
    const int bandHeight = downwards ? b - 1 : b;
    CRgbaPicture band(w, bandHeight);
    const int steps = downwards ? h + b : h + b - 1;
    for (int i = 0; i < steps; ++i) {
        const int y0 = downwards ? -b + i : h - 1 - i;
        if (stop.IsSet())
            return;
        for (int k = 0; k < bandHeight && band.IsOk(); ++k) {
            const int y = y0 + k;
            if (y < 0 || y >= h)
                continue;
            const uint8_t* o = oldPicture.Row(y);
            const uint8_t* n = newPicture.Row(y);
            uint8_t* out = band.Row(k);
            if (!downwards && k == b - 1) {
                std::memcpy(out, n, bytes);
                continue;
            }
            const int share = downwards ? k : b - k;
            for (size_t x = 0; x < bytes; ++x)
                out[x] = Step(n[x], o[x], share, b);
        }
        output.Sleep(13 * stepDelay);
        const TransitionRect r{rect.left, rect.top + y0, rect.right, rect.top + y0 + bandHeight};
        output.Paint(band, r, r.Intersect(rect), false);
    }
}

} // namespace

void RenderBandWipeLeftToRight(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay)
{
    HorizontalWipe(true, output, stop, oldPicture, newPicture, rect, bandSize, stepDelay);
}

void RenderBandWipeRightToLeft(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay)
{
    HorizontalWipe(false, output, stop, oldPicture, newPicture, rect, bandSize, stepDelay);
}

void RenderBandWipeTopToBottom(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay)
{
    VerticalWipe(true, output, stop, oldPicture, newPicture, rect, bandSize, stepDelay);
}

void RenderBandWipeBottomToTop(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay)
{
    VerticalWipe(false, output, stop, oldPicture, newPicture, rect, bandSize, stepDelay);
}

void RenderBuiltInTransition(int code, ITransitionOutput& output, const CTransitionStopEvent& stop,
                             CRgbaPicture& oldPicture, const CRgbaPicture& newPicture, const TransitionRect& rect,
                             int grain, int delay)
{
    if (code == 100000) {
        RenderDissolve(output, stop, oldPicture, newPicture, rect, grain);
        return;
    }
    if (code >= 100001 && code <= 100007) {
        RenderColorCrossfade(output, stop, oldPicture, newPicture, rect, grain, code);
        return;
    }
    if (code < 100008 || code > 100015)
        return;
    const int stepDelay = std::max(delay - grain, 0);
    const int base = code <= 100011 ? 40 : 80;
    const int w = rect.Width(), h = rect.Height();
    const int b = MulDivRound(w, base, oldPicture.GetWidth());
    // One picture pixel is one screen pixel of the rectangle.
    const CRgbaPicture from = ResizeNearest(oldPicture, w, h);
    const CRgbaPicture to = ResizeNearest(newPicture, w, h);
    switch ((code - 100008) % 4) {
    case 0: RenderBandWipeLeftToRight(output, stop, from, to, rect, b, stepDelay); break;
    case 1: RenderBandWipeRightToLeft(output, stop, from, to, rect, b, stepDelay); break;
    case 2: RenderBandWipeTopToBottom(output, stop, from, to, rect, b, stepDelay); break;
    default: RenderBandWipeBottomToTop(output, stop, from, to, rect, b, stepDelay); break;
    }
}
