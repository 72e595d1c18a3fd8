// A rectangle tracker: a rectangle that the user moves and resizes by its border and
// eight handles. This part knows the geometry, the hit test, the moves of each handle
// and draws into a picture; the window part (output/gui/RectTrackerWnd.h) follows the
// mouse, sets the cursor and draws into a window.
#pragma once

#include "output/MonitorConfig.h"

class CRgbaPicture;

MonitorRect InflateRect(const MonitorRect& r, int d);
MonitorRect OffsetRect(const MonitorRect& r, int dx, int dy);

class CRectTracker {
public:
    // Styles.
    enum Style : unsigned {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    // Hit codes: the corners, the sides, the inside.
    enum Hit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(const MonitorRect& rect, unsigned style) : m_rect(rect), m_nStyle(style) {}
    virtual ~CRectTracker() = default;

    MonitorRect m_rect;
    unsigned m_nStyle = 0;
    int m_nHandleSize = 7;

    // The rectangle with the border and handles around it (resize outside).
    MonitorRect GetTrueRect() const;
    // The handle's square; empty for the middle.
    MonitorRect GetHandleRect(int hit) const;
    int HitTest(int x, int y) const;
    // The rectangle that a drag of `hit` by (dx, dy) from `start` gives; it may invert.
    static MonitorRect MoveHandle(const MonitorRect& start, int hit, int dx, int dy);
    // The same rectangle with left <= right and top <= bottom.
    static MonitorRect Normalized(const MonitorRect& r);

    // Draws the border and the handles into a picture whose top left lies at (ox, oy)
    // of the tracker's coordinates.
    void Draw(CRgbaPicture& picture, int ox = 0, int oy = 0) const;

private:
    bool HasHandles() const { return (m_nStyle & (resizeInside | resizeOutside)) != 0; }
};

// The tracker of the edit windows; only its destructor is its own.
class CRectTrackerEx : public CRectTracker {
public:
    using CRectTracker::CRectTracker;
    ~CRectTrackerEx() override = default;
};
