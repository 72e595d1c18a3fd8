/*
 * Works out, hit-tests and draws a rectangle with a border and eight square handles. In a drag,
 * HitTest turns a point into a hit code and MoveHandle applies the distance to the rectangle as it
 * was at the start. m_rect may be inverted, so geometry and drawing normalize it first. HitTest
 * and Draw take the squares from the same GetHandleRect, which keeps what is seen and what can be
 * grabbed in step.
 */
#include "output/RectTracker.h"

#include "media/RgbaPicture.h"

#include <algorithm>

MonitorRect CRectTracker::GetTrueRect() const
{
    MonitorRect r = Normalized(m_rect);
    if (m_nStyle & (resizeOutside | hatchedBorder)) {
        // With a handle size of 7, edges at 10 and 50 move to 4 and 56, where outside handles end
        // too.
        r.left -= m_nHandleSize - 1;
        r.top -= m_nHandleSize - 1;
        r.right += m_nHandleSize - 1;
        r.bottom += m_nHandleSize - 1;
    }
    return r;
}

MonitorRect CRectTracker::GetHandleRect(int hit) const
{
    if (hit < hitTopLeft || hit > hitLeft)
        return {};
    const MonitorRect r = Normalized(m_rect);
    const int s = m_nHandleSize;
    // Outside handles sit around the rectangle, inside ones within it.
    const int out = (m_nStyle & resizeOutside) ? s - 1 : 0;
    const int left = r.left - out, top = r.top - out;
    // The square's top left is wanted, hence the - s: for a right edge of 50, size 7 and outside
    // handles, x is 49 and the square ends at 56.
    const int right = r.right + out - s, bottom = r.bottom + out - s;
    const int midX = (r.left + r.right - s) / 2, midY = (r.top + r.bottom - s) / 2;
    int x = left, y = top;
    switch (hit) {
    case hitTopLeft: break;
    case hitTopRight: x = right; break;
    case hitBottomRight: x = right; y = bottom; break;
    case hitBottomLeft: y = bottom; break;
    case hitTop: x = midX; break;
    case hitRight: x = right; y = midY; break;
    case hitBottom: x = midX; y = bottom; break;
    case hitLeft: y = midY; break;
    default: break;
    }
    return {x, y, x + s, y + s};
}

int CRectTracker::HitTest(int x, int y) const
{
    if (HasHandles()) {
        // Handles go before the middle, since inside ones lie within the rectangle. Where squares
        // overlap on a small rectangle, corners win by their lower codes.
        for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
            if (GetHandleRect(hit).Contains(x, y))
                return hit;
    }
    const MonitorRect r = Normalized(m_rect);
    if (r.Contains(x, y) || GetTrueRect().Contains(x, y))
        return hitMiddle;
    return hitNothing;
}

MonitorRect CRectTracker::MoveHandle(const MonitorRect& start, int hit, int dx, int dy)
{
    // No edge stops at its opposite: moving the left edge of 10 to 50 by 60 gives 70 to 50, which
    // Normalized turns into 50 to 70.
    MonitorRect r = start;
    switch (hit) {
    case hitTopLeft: r.left += dx; r.top += dy; break;
    case hitTopRight: r.right += dx; r.top += dy; break;
    case hitBottomRight: r.right += dx; r.bottom += dy; break;
    case hitBottomLeft: r.left += dx; r.bottom += dy; break;
    case hitTop: r.top += dy; break;
    case hitRight: r.right += dx; break;
    case hitBottom: r.bottom += dy; break;
    case hitLeft: r.left += dx; break;
    case hitMiddle: r = OffsetRect(r, dx, dy); break;
    default: break;
    }
    return r;
}

MonitorRect InflateRect(const MonitorRect& r, int d)
{
    return {r.left - d, r.top - d, r.right + d, r.bottom + d};
}

MonitorRect OffsetRect(const MonitorRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

MonitorRect CRectTracker::Normalized(const MonitorRect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

void CRectTracker::Draw(CRgbaPicture& picture, int ox, int oy) const
{
    if (!picture.IsOk())
        return;
    // Takes tracker coordinates and drops pixels outside the picture, so the shapes below need no
    // clipping.
    auto plot = [&](int x, int y, uint8_t v) {
        x -= ox;
        y -= oy;
        if (x < 0 || y < 0 || x >= picture.GetWidth() || y >= picture.GetHeight())
            return;
        uint8_t* p = picture.Pixel(x, y);
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    };
    // Right and bottom are exclusive, and a negative colour leaves the pixel as it is.
    auto fill = [&](const MonitorRect& r, auto colourAt) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (auto v = colourAt(x, y); v >= 0)
                    plot(x, y, static_cast<uint8_t>(v));
    };
    const MonitorRect r = Normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) {
        const bool dotted = (m_nStyle & dottedLine) != 0;
        // Dots alternate by the parity of x + y; dotted wins when both line styles are set.
        auto line = [&](int x, int y) { return dotted && ((x + y) & 1) ? 255 : 0; };
        fill({r.left, r.top, r.right, r.top + 1}, line);
        fill({r.left, r.bottom - 1, r.right, r.bottom}, line);
        fill({r.left, r.top, r.left + 1, r.bottom}, line);
        fill({r.right - 1, r.top, r.right, r.bottom}, line);
    }
    if (m_nStyle & hatchedBorder) {
        // Diagonal black hatching over the band around the rectangle; the band's other
        // pixels stay as they are.
        const MonitorRect outer = GetTrueRect();
        // Adding 4 keeps the remainder positive at negative coordinates: for x + y = -3, % gives
        // -3 and the result is 1, so the stripes run on evenly through zero.
        auto hatch = [&](int x, int y) { return ((x + y) % 4 + 4) % 4 == 0 ? 0 : -1; };
        fill({outer.left, outer.top, outer.right, r.top}, hatch);
        fill({outer.left, r.bottom, outer.right, outer.bottom}, hatch);
        fill({outer.left, r.top, r.left, r.bottom}, hatch);
        fill({r.right, r.top, outer.right, r.bottom}, hatch);
    }
    if (m_nStyle & hatchInside) {
        fill(r, [](int x, int y) { return ((x + y) % 4 + 4) % 4 == 0 ? 0 : -1; });
    }
    if (HasHandles()) {
        // Drawn last, so the handles cover the border and hatching.
        for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
            fill(GetHandleRect(hit), [](int, int) { return 0; });
    }
}
