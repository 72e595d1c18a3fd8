// The next slide on the output as the user sees it: the built program with a script of
// lyric cues, F10 (Play Next) sent as a key press through XTest, and the time until the
// output window's first changed pixels are read back from the X server (at each of its
// damage notices, the window's pixels through shared memory against those before the
// press). Median and worst of 20 presses, on a quiet machine and with two busy-loop
// processes on the program's cores; F11 on a cue selected by its typed number (go
// live) is held to the quiet limits too, and so is the first F10 after start (within
// 30 ms).
//
// The program runs on Xorg's dummy driver with two displays (output/tests/xdummy-run.sh,
// the output on the 1280x720 display beside the control screen). Where that server
// cannot run (not root, no dummy driver) the figures are reported as not measured.
#include "app/tests/ChildProcess.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSongLibrary.h"
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "editor/TextControl.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/init.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {
namespace fs = std::filesystem;

constexpr int kPresses = 20;
// The first cue the go-live presses take, well past the cues F10 reached.
constexpr int kGoLiveFirstCue = 30;
// One display frame at 60 Hz, with the key's own way through the server beside it.
constexpr double kQuietMedianLimitMs = 20;
constexpr double kQuietWorstLimitMs = 50;
// Two busy processes share the program's cores: the same limits, the output must not
// lag behind the key while other programs work.
constexpr double kLoadedMedianLimitMs = 20;
constexpr double kLoadedWorstLimitMs = 50;
// The first press after start: no slower than a later one by more than a frame or so.
constexpr double kFirstPressLimitMs = 30;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The output display's size (the second display of the two-display server).
constexpr int kOutputWidth = 1280;
constexpr int kOutputHeight = 720;

// A script of lyric cues of four stanzas each: every press of Play Next shows new words.
// Its cues are laid out for the output, as a script the program saved has them: opening
// it on the same output lays nothing out again (a script of cues never laid out would be
// laid out on its open, after the question whether to, which is no volunteer's Sunday).
bool WriteLyricScript(const std::string& path, int cues)
{
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{kOutputWidth, kOutputHeight}; });
    CMainScriptDoc doc;
    const char* words[] = {"grace", "mercy", "glory", "light", "holy", "king", "lamb", "cross", "river", "peace"};
    for (int i = 0; i < cues; ++i) {
        auto song = std::make_unique<CLyricItem>();
        // No song title or number: cues of no library record, which the open leaves alone.
        song->SetTitle(wxString::Format("%s %s %d", words[i % 10], words[(i / 10) % 10], i));
        song->UniqueNumber = i + 1;
        song->Slides.RemoveAll();
        for (int n = 1; n <= 4; ++n) {
            wxString text;
            for (int line = 0; line < 4; ++line)
                text += wxString::Format("the %s of the %s, line %d of %d%s", words[(i + line) % 10],
                                         words[(n + line + i / 3) % 10], line + 1, n, line < 3 ? "\n" : "");
            AddBenchStanza(*song, n, n == 2 ? SlideChorus : SlideVerse, text);
        }
        // The same layout the program gives a song cue it paginates.
        song->Repaginate(0, 1);
        doc.Cues.Add(song.release());
    }
    doc.RenumberCues();
    bool laidOut = doc.OnSaveDocument(wxString::FromUTF8(path));
    // Read back, no cue may want a new layout on this output (else the open measures one).
    CMainScriptDoc read;
    laidOut = laidOut && read.OnOpenDocument(wxString::FromUTF8(path)) && read.Cues.GetSize() == cues;
    for (int i = 0; laidOut && i < read.Cues.GetSize(); ++i)
        laidOut = !static_cast<CTextItem*>(read.Cues[i])->NeedsRepagination();
    CTextControl::SetMainOutputSizeProvider({});
    return laidOut;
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

// The output window as the X server holds it, and keys sent to the program.
class OutputWatch {
public:
    OutputWatch(Display* display, Window output, Window control)
        : m_display(display), m_output(output), m_control(control)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_output, &attributes);
        m_width = attributes.width;
        m_height = attributes.height;
        int eventBase = 0, errorBase = 0;
        m_ok = XDamageQueryExtension(m_display, &m_damageEvent, &errorBase) &&
               XTestQueryExtension(m_display, &eventBase, &errorBase, &m_major, &m_minor);
        if (m_ok)
            m_damage = XDamageCreate(m_display, m_output, XDamageReportNonEmpty);
        // The pixels are read through shared memory: a read costs the server a copy, not
        // a transfer of the whole window through the socket, on the cores it shares with
        // the program.
        if (m_ok && XShmQueryExtension(m_display)) {
            m_image = XShmCreateImage(m_display, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr,
                                      &m_segment, unsigned(m_width), unsigned(m_height));
            if (m_image) {
                m_segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * size_t(m_height),
                                         IPC_CREAT | 0600);
                m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
                m_segment.readOnly = False;
                XShmAttach(m_display, &m_segment);
                XSync(m_display, False);
                shmctl(m_segment.shmid, IPC_RMID, nullptr);
            }
        }
        m_ok = m_ok && m_image && m_image->bits_per_pixel == 32;
        XSync(m_display, False);
    }
    ~OutputWatch()
    {
        if (m_damage)
            XDamageDestroy(m_display, m_damage);
        if (m_image) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
            shmdt(m_segment.shmaddr);
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
        XSync(m_display, True);
    }
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;
    explicit operator bool() const { return m_ok && m_width > 0; }
    // The moment the last key of Press was sent, on the monotonic clock.
    double PressedMs() const { return m_pressedMs; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Waits until the output has drawn nothing for quietMs (a transition has ended), at
    // most limitMs.
    void Settle(int quietMs, int limitMs)
    {
        const double until = NowMs() + limitMs;
        double lastDrawn = NowMs();
        while (NowMs() < until && NowMs() - lastDrawn < quietMs) {
            if (WaitDamage(std::min(until, lastDrawn + quietMs) - NowMs()))
                lastDrawn = NowMs();
        }
    }

    // Presses the key on the control window and returns the milliseconds from the press
    // to the first changed pixel of the output, or a negative value when nothing changed
    // within limitMs.
    double Press(KeySym key, int limitMs)
    {
        const std::vector<uint32_t> before = Pixels();
        Drain();
        XSetInputFocus(m_display, m_control, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
        const double pressed = NowMs();
        m_pressedMs = pressed;
        while (NowMs() - pressed < limitMs) {
            if (!WaitDamage(limitMs - (NowMs() - pressed)))
                continue;
            if (!before.empty() && !SamePixels(before))
                return NowMs() - pressed;
        }
        return -1;
    }

    // Clicks a point of the screen (a row of the script, which then takes the keys).
    void Click(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    // Sends a key without timing it (moving the selection).
    void Tap(KeySym key)
    {
        XSetInputFocus(m_display, m_control, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

private:
    // Takes the damage notices queued so far.
    void Drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event{};
            XNextEvent(m_display, &event);
        }
        XDamageSubtract(m_display, m_damage, 0, 0);
    }

    // Waits for the output to be drawn into, at most waitMs; the damage is taken.
    bool WaitDamage(double waitMs)
    {
        const double until = NowMs() + std::max(0.0, waitMs);
        for (;;) {
            while (XPending(m_display)) {
                XEvent event{};
                XNextEvent(m_display, &event);
                if (event.type == m_damageEvent + XDamageNotify) {
                    XDamageSubtract(m_display, m_damage, 0, 0);
                    XFlush(m_display);
                    return true;
                }
            }
            const double left = until - NowMs();
            if (left <= 0)
                return false;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, std::max(1, int(left)));
        }
    }

    std::vector<uint32_t> Pixels()
    {
        if (!XShmGetImage(m_display, m_output, m_image, 0, 0, AllPlanes))
            return {};
        std::vector<uint32_t> pixels(size_t(m_width) * size_t(m_height));
        for (int row = 0; row < m_height; ++row)
            std::memcpy(pixels.data() + size_t(row) * size_t(m_width), Row(row), size_t(m_width) * 4);
        return pixels;
    }
    const char* Row(int row) const { return m_image->data + size_t(row) * size_t(m_image->bytes_per_line); }

    bool SamePixels(const std::vector<uint32_t>& pixels)
    {
        if (!XShmGetImage(m_display, m_output, m_image, 0, 0, AllPlanes))
            return true;
        for (int row = 0; row < m_height; ++row)
            if (std::memcmp(pixels.data() + size_t(row) * size_t(m_width), Row(row), size_t(m_width) * 4) != 0)
                return false;
        return true;
    }

    Display* m_display;
    Window m_output;
    Window m_control;
    int m_width = 0;
    int m_height = 0;
    bool m_ok = false;
    int m_damageEvent = 0;
    int m_major = 0;
    int m_minor = 0;
    Damage m_damage = 0;
    XShmSegmentInfo m_segment{};
    XImage* m_image = nullptr;
    double m_pressedMs = 0;
};

// Presses the key `count` times, each after the output has settled (and after `before`
// with the press's number, when given); the times of the presses that changed the output.
std::vector<double> Presses(OutputWatch& watch, KeySym key, int count, int& unchanged,
                            const std::function<void(int)>& before = {})
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        if (before)
            before(i);
        const double ms = watch.Press(key, 3000);
        if (ms < 0)
            ++unchanged;
        else
            times.push_back(ms);
        watch.Settle(400, 4000);
    }
    return times;
}

void PrintFigure(const char* what, const std::vector<double>& times, int unchanged, double medianLimit,
                 double worstLimit)
{
    const benchtiming::Timing t = benchtiming::Summarize(times);
    const bool held = unchanged == 0 && !times.empty() && t.median <= medianLimit && t.worst <= worstLimit;
    const std::string missed = unchanged ? ", " + std::to_string(unchanged) + " presses without a change" : "";
    std::printf("%-58s median %7.1f ms  worst %7.1f ms  (limits %.0f / %.0f ms%s) %s\n", what, t.median, t.worst,
                medianLimit, worstLimit, missed.c_str(), benchverdict::Verdict(held));
}

// Runs on the two-display server.
int MeasureOnTwoDisplays()
{
    MessageBoxTestMode::Enable(true);
    testchild::XScreen screen;
    Display* display = XOpenDisplay(nullptr);
    if (!screen || !display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const std::string root = testsupport::MakeTempDir("key-output-bench");
    const std::vector<std::string> env = benchprogram::PrepareProgram(root, "CANTIVO_START_TIMES");
    if (env.empty())
        return 1;
    const std::string script = root + "/Benchmark.cvk";
    if (!WriteLyricScript(script, 60)) {
        std::fprintf(stderr, "the script could not be written laid out for the output\n");
        return 1;
    }
    testchild::Child program = testchild::Start({script}, env);
    int failure = 0;
    if (program.pid <= 0 || !screen.WaitForWindow(program.pid, "Benchmark", 60000)) {
        std::fprintf(stderr, "the main window did not show\n");
        failure = 1;
    }
    // The control window on the first display, the output's on the second.
    Window control = 0, output = 0;
    for (int tries = 0; !failure && tries < 100 && !output; ++tries) {
        for (const testchild::ShownWindow& window : screen.WindowsOf(program.pid)) {
            const std::vector<int> rect = screen.ScreenRect(window.id);
            if (rect.size() != 4)
                continue;
            if (rect[0] >= 1920 && rect[2] >= 640)
                output = window.id;
            else if (window.title.find("Benchmark") != std::string::npos)
                control = window.id;
        }
        if (!output)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!failure && (!output || !control)) {
        std::fprintf(stderr, "the output window was not found on the second display\n");
        failure = 1;
    }
    if (!failure) {
        OutputWatch watch(display, output, control);
        if (!watch) {
            std::fprintf(stderr, "the X server has no XTest, Damage or shared memory extension\n");
            failure = 1;
        } else {
            std::printf("Xorg dummy, two displays: output window %dx%d on the second; %d presses each\n",
                        watch.Width(), watch.Height(), kPresses);
            watch.Settle(500, 5000);
            int unchanged = 0;
            // The first press after start, as the user meets it: nothing warmed up by a
            // press before it.
            // KEY_BENCH_MARKS: the moment the key was sent, on the monotonic clock, to
            // find it in a profile of the program (perf record -k CLOCK_MONOTONIC).
            const double first = watch.Press(XK_F10, 3000);
            if (getenv("KEY_BENCH_MARKS"))
                std::fprintf(stderr, "first F10 at %.6f s, the output changed %.1f ms later\n",
                             watch.PressedMs() / 1000, first);
            watch.Settle(400, 4000);
            PrintFigure("the first F10 after start", first < 0 ? std::vector<double>{} : std::vector<double>{first},
                        first < 0 ? 1 : 0, kFirstPressLimitMs, kFirstPressLimitMs);
            std::fflush(stdout);
            // KEY_BENCH_FIRST_ONLY: the first press alone, for a profile of it.
            if (!getenv("KEY_BENCH_FIRST_ONLY")) {
                // Two more, so the series below has the same start whatever the first did.
                Presses(watch, XK_F10, 2, unchanged);
                unchanged = 0;
                const std::vector<double> quiet = Presses(watch, XK_F10, kPresses, unchanged);
                PrintFigure("F10 (Play Next) on lyric cues to the first output pixels", quiet, unchanged,
                            kQuietMedianLimitMs, kQuietWorstLimitMs);
                std::fflush(stdout);
                // Going live with the selected cue: the cue's number typed in the script (which
                // selects it after the typing's pause), then F11 (Play Selected Cue) fires it;
                // every press must show the new cue. The cues are far from the live one and
                // each one's own. A click on a row of the script first gives the script the
                // keys (F10 leaves the focus where it was).
                if (const std::vector<int> rect = screen.ScreenRect(control); rect.size() == 4) {
                    watch.Click(rect[0] + rect[2] * 45 / 100, rect[1] + rect[3] * 30 / 100);
                    watch.Settle(400, 4000);
                }
                const auto typeCueNumber = [&watch](int i) {
                    for (const char digit : std::to_string(kGoLiveFirstCue + i))
                        watch.Tap(XK_0 + (digit - '0'));
                    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
                };
                int unchangedLive = 0;
                const std::vector<double> live = Presses(watch, XK_F11, kPresses / 2, unchangedLive, typeCueNumber);
                PrintFigure("F11 (Play Selected) on a lyric cue selected by its number", live, unchangedLive,
                            kQuietMedianLimitMs, kQuietWorstLimitMs);
                std::fflush(stdout);
                int unchangedLoaded = 0;
                std::vector<double> loaded;
                {
                    BusyCores busy(2);
                    loaded = Presses(watch, XK_F10, kPresses, unchangedLoaded);
                }
                PrintFigure("the same with two busy processes on the program's cores", loaded, unchangedLoaded,
                            kLoadedMedianLimitMs, kLoadedWorstLimitMs);
            }
        }
    }
    if (program.pid > 0) {
        kill(program.pid, SIGTERM);
        testchild::Finish(program, std::chrono::seconds(30));
    }
    XCloseDisplay(display);
    fs::remove_all(root);
    return benchverdict::ExitCode(failure);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--on-two-displays") == 0)
        return MeasureOnTwoDisplays();
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s\n", argv[0]);
        return 1;
    }
    // The program's two-display server; it runs this program again inside it.
    return benchprogram::RunOnTwoDisplays("", "F10 (Play Next) on lyric cues to the first output pixels: not measured, "
                                              "the two-display server (Xorg dummy) cannot run here reported");
}
