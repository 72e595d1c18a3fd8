#include "PointerScript.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>

void PointerScript::Run()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        m_ok = false;
        m_finished = true;
        return;
    }
    using namespace std::chrono_literals;
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case Kind::Move:
            XTestFakeMotionEvent(display, -1, step.point.x, step.point.y, CurrentTime);
            break;
        case Kind::Press:
            XTestFakeButtonEvent(display, step.button, True, CurrentTime);
            break;
        case Kind::Release:
            XTestFakeButtonEvent(display, step.button, False, CurrentTime);
            break;
        case Kind::Wait: {
            const auto end = std::chrono::steady_clock::now() + 15s;
            while (!step.condition() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(10ms);
            if (!step.condition())
                m_ok = false;
            break;
        }
        case Kind::Nudge: {
            const auto end = std::chrono::steady_clock::now() + 15s;
            for (int i = 0; !step.condition() && std::chrono::steady_clock::now() < end; ++i) {
                XTestFakeMotionEvent(display, -1, step.point.x + (i % 2), step.point.y, CurrentTime);
                XFlush(display);
                std::this_thread::sleep_for(25ms);
            }
            if (!step.condition())
                m_ok = false;
            break;
        }
        case Kind::Action:
            step.condition();
            break;
        }
        XFlush(display);
        // The toolkit reads the pointer events as they come; a short pause between
        // them keeps each motion a motion of its own.
        if (step.kind == Kind::Move || step.kind == Kind::Press || step.kind == Kind::Release)
            std::this_thread::sleep_for(25ms);
    }
    XCloseDisplay(display);
    m_finished = true;
}

wxColour ScreenPixel(const wxPoint& at)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxColour();
    wxColour colour;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        auto channel = [&](unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        colour = wxColour(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return colour;
}
