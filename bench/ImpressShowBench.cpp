// A presentation's own slide show in LibreOffice Impress as the user sees it: the built
// program with a script of one presentation cue (two slides, a build on the first, a
// fade to the second), F10 (Play Next) sent as a key press through XTest, and the output
// display's pixels read back from the X server (the show lies over the output window):
// - the first show: from the press to the show's window on the output display with its
//   first slide (Impress started, the presentation opened, the show begun; the office
//   profile made beforehand, as the program makes it at its start);
// - a build step: from F10 to the first changed pixels of the display (the build's box
//   coming in), and the fade to the second slide the same way. Between the rounds F9
//   goes back to the first slide and F9 again, before the cue's first slide, clears the
//   output and ends the show; each round fires the cue again with F10 and waits for its
//   first slide, so every round times a build not yet run. A few rounds only.
//
// The program runs on Xorg's dummy driver with two displays (output/tests/xdummy-run.sh,
// the output on the 1280x720 display beside the control screen). Where that server
// cannot run, or Impress with its windows or python3-uno is not installed, the figures
// are reported as not measured.
//
//   ImpressShowBench [--screenshots folder]   (the folder gets PNG pictures of the display)
//   ImpressShowBench --write-script folder    (only writes the presentation and the script
//                                              there, for running the program by hand)
#include "app/tests/ChildProcess.h"
#include "bench/BenchProgram.h"
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "media/ThumbnailCache.h"
#include "media/office/ImpressShow.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"
#include "platform/OfficeConverter.h"
#include "testsupport/TestEnvironment.h"

#include <wx/image.h>
#include <wx/init.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {
namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kX = 1920, kY = 0, kWidth = 1280, kHeight = 720;
// Impress starts, opens and shows in a few seconds on a prepared profile.
constexpr double kFirstShowLimitMs = 15000;
// A step travels key, program, helper, office and the office's drawing: a few frames.
constexpr double kStepMedianLimitMs = 100;
constexpr double kStepWorstLimitMs = 250;

double NowMs()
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

void Key(Display* display, Window control, KeySym key)
{
    XSetInputFocus(display, control, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

// Milliseconds from the key to the first changed pixel of the display; negative when
// nothing changed within limitMs.
double TimeKey(Display* display, Window control, DisplayWatch& watch, KeySym key, int limitMs)
{
    const std::vector<uint32_t> before = watch.Pixels();
    Key(display, control, key);
    const double pressed = NowMs();
    while (NowMs() - pressed < limitMs) {
        if (watch.Pixels() != before)
            return NowMs() - pressed;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

// The office's windows come and go while they are looked at: a window gone between
// the query of the tree and the question about it is no fault of the bench.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// A top-level window of Impress's show on the output display.
bool ShowWindowOnOutput(Display* display)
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
bool MakePresentation(const std::string& folder, std::string& path)
{
    const std::string office = FindOfficeProgram();
    const fs::path source = fs::path(CANTIVO_SOURCE_DIR) / "output/tests/data/build-and-transition.fodp";
    if (office.empty() || ConvertWithOffice(office, source, "pptx", folder, {}) != OfficeResult::Done)
        return false;
    path = folder + "/build-and-transition.pptx";
    return fs::exists(path);
}

bool WriteScript(const std::string& script, const std::string& presentation)
{
    if (!ConnectPowerPoint())
        return false;
    CMainScriptDoc doc;
    auto cue = std::make_unique<CPowerPointItem>();
    cue->SetContent(wxString::FromUTF8(presentation), kSourceFile);
    cue->UniqueNumber = 1;
    doc.Cues.Add(cue.release());
    doc.RenumberCues();
    return doc.OnSaveDocument(wxString::FromUTF8(script));
}

// F10 fires the cue: milliseconds from the press to the show's window on the output
// display with its first slide; negative when it did not come within two minutes.
double StartShow(Display* display, Window control, DisplayWatch& watch)
{
    Key(display, control, XK_F10);
    const double pressed = NowMs();
    while (NowMs() - pressed < 120000) {
        if (ShowWindowOnOutput(display) && watch.Share(0x0000c0) > 0.9)
            return NowMs() - pressed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void PrintStep(const char* what, const std::vector<double>& times, int unchanged)
{
    const benchtiming::Timing t = benchtiming::Summarize(times);
    const bool held =
        unchanged == 0 && !times.empty() && t.median <= kStepMedianLimitMs && t.worst <= kStepWorstLimitMs;
    std::printf("%-58s median %7.1f ms  worst %7.1f ms  (limits %.0f / %.0f ms%s) %s\n", what, t.median, t.worst,
                kStepMedianLimitMs, kStepWorstLimitMs, unchanged ? ", presses without a change" : "",
                benchverdict::Verdict(held));
}

int MeasureOnTwoDisplays(const std::string& shots)
{
    MessageBoxTestMode::Enable(true);
    wxImage::AddHandler(new wxPNGHandler);
    testchild::XScreen screen;
    Display* display = XOpenDisplay(nullptr);
    XSetErrorHandler(IgnoreXError);
    if (!screen || !display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const std::string root = testsupport::MakeTempDir("impress-show-bench");
    const std::vector<std::string> env = benchprogram::PrepareProgram(root, "CANTIVO_START_TIMES");
    std::string presentation;
    if (env.empty() || !MakePresentation(root, presentation)) {
        std::fprintf(stderr, "the program or the presentation could not be made\n");
        return 1;
    }
    const std::string script = root + "/Presentation.cvk";
    SetThumbnailRootFolder(wxString::FromUTF8(root) + "/bench-thumbs");
    if (!WriteScript(script, presentation)) {
        std::fprintf(stderr, "the script could not be written\n");
        return 1;
    }
    // The show's office profiles exist before the program starts, as the program makes
    // its own in the background at its start: the first show is timed from there.
    for (int slot = 0; slot < 2; ++slot)
        PrepareOfficeProfileFolder(FindOfficeProgram(), ImpressShowProfileFolder(slot));

    testchild::Child program = testchild::Start({script}, env);
    int failure = 0;
    if (program.pid <= 0 || !screen.WaitForWindow(program.pid, "Presentation", 60000)) {
        std::fprintf(stderr, "the main window did not show\n");
        failure = 1;
    }
    Window control = 0;
    for (const testchild::ShownWindow& window : screen.WindowsOf(program.pid))
        if (window.title.find("Presentation") != std::string::npos)
            control = window.id;
    auto watchHolder = std::make_unique<DisplayWatch>(display);
    DisplayWatch& watch = *watchHolder;
    if (!failure && (!control || !watch)) {
        std::fprintf(stderr, "no control window, or no shared memory extension\n");
        failure = 1;
    }
    if (!failure) {
        // Let the program's start-up work (the slide pictures of the cue) end first.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double firstShow = StartShow(display, control, watch);
        const bool held = firstShow >= 0 && firstShow <= kFirstShowLimitMs;
        std::printf("Xorg dummy, two displays: the show on the 1280x720 display; %d rounds\n", kRounds);
        if (firstShow < 0)
            std::printf("%-58s not shown within 120 s (limit %.0f ms) %s\n", "F10 to the first show's first slide",
                        kFirstShowLimitMs, benchverdict::Verdict(false));
        else
            std::printf("%-58s %9.0f ms  (limit %.0f ms) %s\n", "F10 to the first show's first slide", firstShow,
                        kFirstShowLimitMs, benchverdict::Verdict(held));
        std::fflush(stdout);
        failure = firstShow < 0 ? 1 : 0;
        if (!shots.empty())
            watch.Save(shots + "/1-first-slide.png");
        std::vector<double> builds, fades;
        int unchanged = 0, fadesUnchanged = 0;
        for (int round = 0; !failure && round < kRounds; ++round) {
            // A round starts on a show just begun: the first slide, its build not run.
            if (round > 0 && StartShow(display, control, watch) < 0) {
                std::fprintf(stderr, "the show did not start again in round %d\n", round + 1);
                failure = 1;
                break;
            }
            // The program restacks the show once more 1.2 s after it opened.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            watch.Settle(600, 5000);
            const double build = TimeKey(display, control, watch, XK_F10, 3000);
            if (build < 0)
                ++unchanged;
            else
                builds.push_back(build);
            watch.Settle(600, 5000);
            if (!shots.empty() && round == 0)
                watch.Save(shots + "/2-build.png");
            const double fade = TimeKey(display, control, watch, XK_F10, 3000);
            if (fade < 0)
                ++fadesUnchanged;
            else
                fades.push_back(fade);
            if (!shots.empty() && round == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                watch.Save(shots + "/3-during-fade.png");
            }
            watch.Settle(600, 8000);
            if (!shots.empty() && round == 0)
                watch.Save(shots + "/4-second-slide.png");
            // F9 goes back to the first slide with its build run; F9 again, before the
            // cue's first slide, clears the output and ends the show, so the next round
            // fires the cue again.
            Key(display, control, XK_F9);
            watch.Settle(600, 5000);
            if (!shots.empty() && round == 0)
                watch.Save(shots + "/5-back.png");
            Key(display, control, XK_F9);
            const double until = NowMs() + 10000;
            while (ShowWindowOnOutput(display) && NowMs() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            watch.Settle(600, 5000);
        }
        PrintStep("F10 on a slide with a build to the build's first pixels", builds, unchanged);
        PrintStep("F10 after the build to the fade's first pixels", fades, fadesUnchanged);
        std::fflush(stdout);
    }
    watchHolder.reset();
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
    std::string shots;
    bool inside = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-script") == 0 && i + 1 < argc) {
            const std::string folder = fs::absolute(argv[i + 1]).string();
            std::string presentation;
            fs::create_directories(folder);
            SetThumbnailRootFolder(wxString::FromUTF8(folder) + "/thumbs");
            return MakePresentation(folder, presentation) && WriteScript(folder + "/Presentation.cvk", presentation)
                       ? 0
                       : 1;
        }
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
        return MeasureOnTwoDisplays(shots);
    if (!WhyImpressShowUnavailable().empty() || !fs::exists("/usr/lib/python3/dist-packages/uno.py")) {
        std::printf("F10 to the first show's first slide: not measured, LibreOffice Impress with its windows "
                    "and python3-uno is not installed reported\n");
        return 0;
    }
    // The program's two-display server; it runs this program again inside it.
    return benchprogram::RunOnTwoDisplays(shots.empty() ? std::string() : " --screenshots '" + shots + "'",
                                          "F10 to the first show's first slide: not measured, the two-display "
                                          "server (Xorg dummy) cannot run here reported");
}
