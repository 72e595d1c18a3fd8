/*
 * Turns the difference between the insets last stored and those now measured into a move and a
 * growth for callbacks to carry out, and trims a target rectangle by DPI.
 */
#include "cueeditor/bars/BarLayout.h"

#include <algorithm>

bool CBarLayout::Recalc(int clientWidth, int clientHeight, bool minimized, const std::function<BarInsets()>& measure,
                        const std::function<void(const BarLayoutChange&)>& apply, const std::function<void()>& place)
{
    if (!m_ready || m_layingOut || minimized || clientWidth <= 0 || clientHeight <= 0)
        return false;
    m_layingOut = true;
    const BarInsets wanted = measure ? measure() : BarInsets{};
    if (wanted != m_insets && apply) {
        BarLayoutChange change;
        // With top going from 0 to 28, controls move down 28 and the height grows by 28; an equal
        // measurement later changes nothing.
        change.moveX = wanted.left - m_insets.left;
        change.moveY = wanted.top - m_insets.top;
        change.growWidth = (wanted.left + wanted.right) - (m_insets.left + m_insets.right);
        change.growHeight = (wanted.top + wanted.bottom) - (m_insets.top + m_insets.bottom);
        apply(change);
    }
    m_insets = wanted;
    if (place)
        place();
    m_layingOut = false;
    return true;
}

BarRect PlaceOverRect(const BarRect& target, int dpi)
{
    // Integer division rounds down: 120 dpi gives 240 / 96 = 2, and 144 gives 3.
    const int less = 2 * std::max(dpi, 1) / 96;
    return {target.x, target.y, target.width, std::max(0, target.height - less)};
}
