// The geometry of a tool-bar dialog: it grows by exactly the room its bar rows take and
// lies over a control of its parent, a little less tall than the control.
#pragma once

#include <functional>

struct BarInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BarInsets&) const = default;
};

// What a layout changes: the bar's own controls move by (moveX, moveY) and the window
// grows by (growWidth, growHeight).
struct BarLayoutChange {
    int moveX = 0, moveY = 0, growWidth = 0, growHeight = 0;
    bool operator==(const BarLayoutChange&) const = default;
};

class CBarLayout {
public:
    // Set by the bar once its rows exist; no layout runs before.
    void SetReady(bool ready) { m_ready = ready; }
    bool IsReady() const { return m_ready; }
    bool IsLayingOut() const { return m_layingOut; }
    const BarInsets& Insets() const { return m_insets; }

    // One layout: nothing before the bar is ready, while a layout runs, for a minimised
    // bar or an empty client area. `measure` gives the room the rows take; a change is
    // handed to `apply` before the rows are placed by `place`. False when nothing ran.
    bool Recalc(int clientWidth, int clientHeight, bool minimized, const std::function<BarInsets()>& measure,
                const std::function<void(const BarLayoutChange&)>& apply, const std::function<void()>& place);

private:
    bool m_ready = false;
    bool m_layingOut = false;
    BarInsets m_insets;
};

struct BarRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const BarRect&) const = default;
};

// The bar's rectangle over a target given in its parent's client coordinates: 2 pixels
// at 96 dots per inch (scaled) less tall.
BarRect PlaceOverRect(const BarRect& target, int dpi);
