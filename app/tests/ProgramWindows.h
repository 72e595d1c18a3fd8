// The built program's windows as the X server shows them: for the tests and benchmarks
// that run the program as a child process (without a window manager, as under Xvfb).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testchild {

// A top-level window of the program on the display.
struct ShownWindow {
    Window id = 0;
    bool dialog = false;
    std::string title;
};

// A connection to the display of the environment.
class XScreen {
public:
    // The environment's display, or the one named (":12").
    explicit XScreen(const char* name = nullptr) : m_display(XOpenDisplay(name)) {}
    ~XScreen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    explicit operator bool() const { return m_display != nullptr; }

    // The program's mapped top-level windows (without a window manager, the root's
    // children), by the process id the toolkit gives them.
    std::vector<ShownWindow> WindowsOf(pid_t pid)
    {
        std::vector<ShownWindow> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            if (!IsShown(children[i]) || !IsOf(children[i], pid))
                continue;
            ShownWindow window;
            window.id = children[i];
            const Atom dialogType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
            for (unsigned long type : Property(children[i], "_NET_WM_WINDOW_TYPE"))
                window.dialog = window.dialog || type == dialogType;
            window.title = Title(children[i]);
            found.push_back(window);
        }
        if (children)
            XFree(children);
        return found;
    }

    // How a window's title is matched.
    enum class TitleMatch { Holds, Exact };

    // Waits until a mapped top-level window of the program has a title that holds the
    // text (or is the text), or the time is up. The wait sleeps on the server's map and
    // title notices rather than asking again and again, so a program timed on the same
    // cores does not share them with the asking (each ask is a round trip per top-level
    // window). A window of the program can be destroyed at any moment of the wait (a
    // splash closing): the server's errors about it are ignored for the wait's length,
    // where the X library's default would end this process.
    bool WaitForWindow(pid_t pid, const std::string& title, int timeoutMs, TitleMatch match = TitleMatch::Holds)
    {
        XSync(m_display, False);
        const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window root = DefaultRootWindow(m_display);
        XSelectInput(m_display, root, SubstructureNotifyMask);
        const Atom nameAtom = XInternAtom(m_display, "_NET_WM_NAME", False);
        std::vector<Window> watched;
        timespec begun{};
        clock_gettime(CLOCK_MONOTONIC, &begun);
        const auto elapsedMs = [&begun] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            return int((now.tv_sec - begun.tv_sec) * 1000 + (now.tv_nsec - begun.tv_nsec) / 1000000);
        };
        // A mapped window of the program: its title now, and its later titles by notice.
        const auto check = [&](Window window) {
            if (!IsOf(window, pid))
                return false;
            if (std::find(watched.begin(), watched.end(), window) == watched.end()) {
                XSelectInput(m_display, window, PropertyChangeMask | StructureNotifyMask);
                watched.push_back(window);
            }
            const std::string shown = Title(window);
            return match == TitleMatch::Exact ? shown == title : shown.find(title) != std::string::npos;
        };
        // Windows mapped before the selection took effect are found by one ask.
        bool found = false;
        for (const ShownWindow& window : WindowsOf(pid))
            found = found || check(window.id);
        while (!found) {
            while (!found && XPending(m_display)) {
                XEvent event{};
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && event.xmap.event == root)
                    found = check(event.xmap.window);
                else if (event.type == PropertyNotify && event.xproperty.atom == nameAtom)
                    found = IsShown(event.xproperty.window) && check(event.xproperty.window);
            }
            const int left = timeoutMs - elapsedMs();
            if (found || left <= 0)
                break;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, left);
        }
        XSelectInput(m_display, root, NoEventMask);
        for (Window window : watched)
            XSelectInput(m_display, window, NoEventMask);
        XSync(m_display, True);   // drops the notices still queued, and takes the errors
        XSetErrorHandler(previous);
        return found;
    }

    // Under a window manager: the program's windows that the manager lists, in stacking
    // order from the bottom, with their titles.
    std::vector<ShownWindow> ManagedWindowsOf(pid_t pid)
    {
        std::vector<ShownWindow> found;
        for (unsigned long id : Property(DefaultRootWindow(m_display), "_NET_CLIENT_LIST_STACKING", 1024)) {
            if (!IsOf(id, pid) || !IsShown(id))
                continue;
            ShownWindow window;
            window.id = id;
            window.title = Title(id);
            found.push_back(window);
        }
        return found;
    }

    // Where a window's inside is on the screen: x, y, width, height.
    std::vector<int> ScreenRect(Window window)
    {
        XWindowAttributes attributes{};
        int x = 0, y = 0;
        Window child = 0;
        if (!XGetWindowAttributes(m_display, window, &attributes) ||
            !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
            return {};
        return {x, y, attributes.width, attributes.height};
    }

    // The screen's pixels in a rectangle, as 0xRRGGBB values row by row.
    std::vector<unsigned long> Pixels(int x, int y, int width, int height)
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    // The program's main window, the first window not a dialog whose title holds
    // `titlePart`, looked for until `timeoutMs` has passed; 0 when none showed.
    Window WaitForMainWindow(pid_t pid, const std::string& titlePart, int timeoutMs)
    {
        for (int waited = 0;; waited += 100) {
            for (const ShownWindow& window : WindowsOf(pid))
                if (!window.dialog && window.title.find(titlePart) != std::string::npos)
                    return window.id;
            if (waited >= timeoutMs)
                return 0;
            const timespec pause{0, 100 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }

    // The title of the first dialog of the program shown within `timeoutMs` ("(untitled
    // box)" for one without a title), or an empty string when none showed.
    std::string FirstDialogWithin(pid_t pid, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            for (const ShownWindow& window : WindowsOf(pid))
                if (window.dialog)
                    return window.title.empty() ? "(untitled box)" : window.title;
            const timespec pause{0, 100 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        return std::string();
    }

    // A window manager has announced itself on the screen.
    bool HasWindowManager() { return !Property(DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK").empty(); }

    // As the close button of a window manager would.
    void CloseWindow(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    // The window is the program's, by the process id the toolkit gives its windows.
    bool IsOf(Window window, pid_t pid)
    {
        const std::vector<unsigned long> pids = Property(window, "_NET_WM_PID");
        return !pids.empty() && static_cast<pid_t>(pids[0]) == pid;
    }
    // The window is mapped and shows (its parents too).
    bool IsShown(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }
    std::vector<unsigned long> Property(Window window, const char* name, long length = 64)
    {
        std::vector<unsigned long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(m_display, name, True);
        if (atom == None || XGetWindowProperty(m_display, window, atom, 0, length, False, AnyPropertyType, &type, &format,
                                               &count, &after, &data) != Success)
            return values;
        if (data && format == 32)
            values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        if (data)
            XFree(data);
        return values;
    }
    std::string Title(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(m_display, "_NET_WM_NAME", False);
        std::string title;
        if (XGetWindowProperty(m_display, window, atom, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return title;
    }

    Display* m_display;
};
} // namespace testchild
