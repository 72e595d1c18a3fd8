// Parts of the benchmarks that watch the output display of the two-display server while
// the built program runs a presentation: the display's pixels through shared memory, keys
// through XTest, the office's show window, the fixture presentation, and processes that
// keep the program's cores busy.
#pragma once

#include "bench/BenchProgram.h"
#include "media/office/ImpressShow.h"
#include "platform/OfficeConverter.h"

#include <wx/image.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macros (None, Status, Bool).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace benchshow {
namespace fs = std::filesystem;

// The output display of the two-display server.
constexpr int kX = 1920, kY = 0, kWidth = 1280, kHeight = 720;

inline double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The output display's pixels, read through shared memory from the root window.
class DisplayWatch {
public:
    explicit DisplayWatch(Display* display) : m_display(display)
    {
        if (!XShmQueryExtension(m_display))
            return;
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, DefaultRootWindow(m_display), &attributes);
        m_image = XShmCreateImage(m_display, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr,
                                  &m_segment, kWidth, kHeight);
        if (!m_image)
            return;
        m_segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        m_segment.readOnly = False;
        XShmAttach(m_display, &m_segment);
        XSync(m_display, False);
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        m_ok = m_image->bits_per_pixel == 32;
    }
    ~DisplayWatch()
    {
        if (m_image) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
            shmdt(m_segment.shmaddr);
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
    }
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
    explicit operator bool() const { return m_ok; }

    std::vector<uint32_t> Pixels()
    {
        if (!XShmGetImage(m_display, DefaultRootWindow(m_display), m_image, kX, kY, AllPlanes))
            return {};
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(pixels.data() + size_t(row) * kWidth, m_image->data + size_t(row) * m_image->bytes_per_line,
                        size_t(kWidth) * 4);
        return pixels;
    }

    // The share of the display near a colour (0xRRGGBB).
    double Share(uint32_t colour)
    {
        const std::vector<uint32_t> pixels = Pixels();
        if (pixels.empty())
            return 0;
        size_t near = 0;
        for (const uint32_t p : pixels) {
            const int dr = int((p >> 16) & 255) - int((colour >> 16) & 255);
            const int dg = int((p >> 8) & 255) - int((colour >> 8) & 255);
            const int db = int(p & 255) - int(colour & 255);
            near += std::abs(dr) < 24 && std::abs(dg) < 24 && std::abs(db) < 24 ? 1 : 0;
        }
        return double(near) / double(pixels.size());
    }

    // Waits until the pixels stop changing for quietMs, at most limitMs.
    void Settle(int quietMs, int limitMs)
    {
        const double until = NowMs() + limitMs;
        std::vector<uint32_t> last = Pixels();
        double changed = NowMs();
        while (NowMs() < until && NowMs() - changed < quietMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<uint32_t> now = Pixels();
            if (now != last) {
                last = std::move(now);
                changed = NowMs();
            }
        }
    }

    void Save(const std::string& path)
    {
        const std::vector<uint32_t> pixels = Pixels();
        wxImage image(kWidth, kHeight);
        unsigned char* rgb = image.GetData();
        for (const uint32_t p : pixels) {
            *rgb++ = (p >> 16) & 255;
            *rgb++ = (p >> 8) & 255;
            *rgb++ = p & 255;
        }
        image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    }

private:
    Display* m_display;
    bool m_ok = false;
    XShmSegmentInfo m_segment{};
    XImage* m_image = nullptr;
};

inline void Key(Display* display, Window control, KeySym key)
{
    XSetInputFocus(display, control, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

// The office's windows come and go while they are looked at: a window gone between
// the query of the tree and the question about it is no fault of the bench.
inline int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// A top-level window of Impress's show on the output display.
inline bool ShowWindowOnOutput(Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint))
            continue;
        const std::string name = hint.res_name ? hint.res_name : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        found = name.find("office") != std::string::npos && attributes.x == kX && attributes.y == kY &&
                attributes.width == kWidth && attributes.height == kHeight;
    }
    if (children)
        XFree(children);
    return found;
}

// The flat fixture as a .pptx beside the script.
inline bool MakePresentation(const std::string& folder, std::string& path)
{
    const std::string office = FindOfficeProgram();
    const fs::path source = fs::path(CANTIVO_SOURCE_DIR) / "output/tests/data/build-and-transition.fodp";
    if (office.empty() || ConvertWithOffice(office, source, "pptx", folder, {}) != OfficeResult::Done)
        return false;
    path = folder + "/build-and-transition.pptx";
    return fs::exists(path);
}

// Processes that keep a core busy each, pinned to the cores this process may use.
class BusyCores {
public:
    explicit BusyCores(int count)
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        std::vector<int> cores;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed))
                cores.push_back(c);
        for (int i = 0; i < count && !cores.empty(); ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cores[size_t(i) % cores.size()], &one);
                sched_setaffinity(0, sizeof one, &one);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (const pid_t pid : m_children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> m_children;
};

// The main of a bench that runs the program with the office's show on the two-display
// server: inside it (--on-two-displays) `measure` runs, with the folder for pictures of
// the display (--screenshots folder) or none; elsewhere this program runs itself again
// inside the server, or reports `figure` as not measured. `own` takes an option of the
// bench's own at argv[i]: its exit code, or -1 when the option is not its.
inline int ShowBenchMain(int argc, char** argv, const std::string& figure,
                         const std::function<int(const std::string& shots)>& measure,
                         const std::function<int(int i)>& own = {})
{
    std::string shots;
    bool inside = false;
    for (int i = 1; i < argc; ++i) {
        if (own)
            if (const int code = own(i); code >= 0)
                return code;
        if (std::strcmp(argv[i], "--on-two-displays") == 0)
            inside = true;
        else if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc)
            shots = fs::absolute(argv[++i]).string();
        else {
            std::fprintf(stderr, "usage: %s [--screenshots folder]\n", argv[0]);
            return 1;
        }
    }
    if (inside)
        return measure(shots);
    if (!WhyImpressShowUnavailable().empty() || !fs::exists("/usr/lib/python3/dist-packages/uno.py")) {
        std::printf("%s: not measured, LibreOffice Impress with its windows and python3-uno is not installed "
                    "reported\n",
                    figure.c_str());
        return 0;
    }
    // The program's two-display server; it runs this program again inside it.
    return benchprogram::RunOnTwoDisplays(
        shots.empty() ? std::string() : " --screenshots '" + shots + "'",
        (figure + ": not measured, the two-display server (Xorg dummy) cannot run here reported").c_str());
}

} // namespace benchshow
