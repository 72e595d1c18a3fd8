// A presentation fired from a playing video, as the congregation sees it: the built
// program with a script of a video cue and a presentation cue (two slides, a build on
// the first), F10 (Play Next) from the playing video into the presentation, sent through
// XTest, and the output display's pixels read back from the X server all the while:
// - from the press to the first slide on the output (the still slide the output draws at
//   once), and to the office's own show lying over the output with that slide;
// - the frames of the display that were mostly white (an office window not drawn yet)
//   from the press until a second after the show came;
// first the first F10 after the program's start (the office started when the script
// was opened and the presentation opened when its cue became the next cue), then later
// ones: F9 ends the show and clears the output, and F10 fires the cue again. Quiet, and
// again with two busy processes on the program's cores (a fresh program each).
//
// The program runs on Xorg's dummy driver with two displays (output/tests/xdummy-run.sh,
// the output on the 1280x720 display beside the control screen). Where that server
// cannot run, or Impress with its windows or python3-uno is not installed, the figures
// are reported as not measured.
//
//   SlideShowOpenBench [--screenshots folder]   (the folder gets PNG pictures of the display)
//   SlideShowOpenBench --write-script folder    (only writes the video, the presentation and
//                                                the script there, for running the program by hand)
#include "app/tests/ChildProcess.h"
#include "bench/BenchProgram.h"
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "media/ThumbnailCache.h"
#include "media/office/ImpressShow.h"
#include "media/office/PowerPointCues.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"
#include "platform/OfficeConverter.h"
#include "testsupport/TestEnvironment.h"

#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <memory>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"
#include "bench/BenchShowDisplay.h"

#include <X11/keysym.h>

namespace {
using namespace benchshow;

constexpr int kLaterRounds = 3;
// With the office ready before the cue is fired, the show is on the output within a
// second of the key on a quiet machine; with two busy processes on the program's cores,
// within two and a half.
constexpr double kQuietShowLimitMs = 1000;
constexpr double kBusyShowLimitMs = 2500;
// The output draws the still slide at once (the cue's own change into it aside).
constexpr double kQuietStillLimitMs = 250;
constexpr double kBusyStillLimitMs = 500;
// A display frame is mostly white where an office window lies undrawn; the slides and
// the video have little white.
constexpr double kWhiteShare = 0.5;
// The slide's blue page, drawn in the cue's picture rectangle (three quarters of the
// display's width and height): the slide is on when this share of the display has it
// (the video's blue bar is a sixth).
constexpr uint32_t kSlideBlue = 0x0000c0;
constexpr double kSlideShare = 0.45;

// The window lying on top at the middle of the output display is the office's.
bool OfficeOnTop(Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool office = false;
    const int cx = kX + kWidth / 2, cy = kY + kHeight / 2;
    // Bottom to top: the last viewable window over the middle is the top one.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            cx < attributes.x || cx >= attributes.x + attributes.width || cy < attributes.y ||
            cy >= attributes.y + attributes.height)
            continue;
        // The window, or the client a window manager framed.
        std::vector<Window> look{children[i]};
        Window r = 0, p = 0, *inner = nullptr;
        unsigned n = 0;
        if (XQueryTree(display, children[i], &r, &p, &inner, &n)) {
            look.insert(look.end(), inner, inner + n);
            if (inner)
                XFree(inner);
        }
        for (const Window w : look) {
            XClassHint hint{};
            if (!XGetClassHint(display, w, &hint))
                continue;
            office = office || (hint.res_name && std::string(hint.res_name).find("office") != std::string::npos);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        break;
    }
    if (children)
        XFree(children);
    return office;
}

// A ten-second moving picture with little white, made with ffmpeg.
bool MakeVideo(const std::string& path)
{
    const std::string ffmpeg = FindProgramOnSearchPath("ffmpeg");
    std::string output;
    return !ffmpeg.empty() &&
           RunChildProcessForOutput({ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=640x360:rate=25:duration=60", "-c:v", "mpeg1video", "-b:v",
                                     "1200k", "-f", "mpeg", path},
                                    120000, output) &&
           fs::exists(path);
}

bool WriteScript(const std::string& script, const std::string& video, const std::string& presentation)
{
    if (!ConnectPowerPoint())
        return false;
    CMainScriptDoc doc;
    doc.Cues.Add(CreateEmptyItemOfType(CueTypeVideo, wxString::FromUTF8(video), 1).release());
    auto cue = std::make_unique<CPowerPointItem>();
    cue->SetContent(wxString::FromUTF8(presentation), kSourceFile);
    cue->UniqueNumber = 2;
    doc.Cues.Add(cue.release());
    doc.RenumberCues();
    return doc.OnSaveDocument(wxString::FromUTF8(script));
}

struct Fire {
    double still = -1;   // the slide on the output
    double show = -1;    // the office's show over the output
    int whiteFrames = 0;
    int frames = 0;
};

// F10 fires the presentation cue; the display is read until a second after the show
// came over the output (at most two minutes).
Fire TimeFire(Display* display, Window control, DisplayWatch& watch)
{
    Fire fire;
    Key(display, control, XK_F10);
    const double pressed = NowMs();
    double until = pressed + 120000;
    while (NowMs() < until) {
        const double share = watch.Share(kSlideBlue);
        const double white = watch.Share(0xffffff);
        const double at = NowMs() - pressed;
        ++fire.frames;
        if (white > kWhiteShare) {
            ++fire.whiteFrames;
            std::fprintf(stderr, "a mostly white frame %.0f ms after the key (%.0f%% white)\n", at, white * 100);
        }
        if (fire.still < 0 && share > kSlideShare)
            fire.still = at;
        if (fire.show < 0 && share > kSlideShare && OfficeOnTop(display)) {
            fire.show = at;
            until = NowMs() + 1000;
        }
    }
    return fire;
}

void PrintFigure(const char* load, const char* what, double ms, double limit)
{
    char label[120];
    std::snprintf(label, sizeof label, "%s: %s", load, what);
    if (ms < 0)
        std::printf("%-72s not within 120 s (limit %.0f ms) %s\n", label, limit, benchverdict::Verdict(false));
    else
        std::printf("%-72s %7.0f ms  (limit %.0f ms) %s\n", label, ms, limit, benchverdict::Verdict(ms <= limit));
}

// One program from its start: the first fire, then later ones. False when it could not
// be run at all.
bool MeasureProgram(testchild::XScreen& screen, Display* display, const std::vector<std::string>& env,
                    const std::string& script, bool busy, const std::string& shots, int& failure)
{
    std::unique_ptr<BusyCores> busyCores;
    if (busy)
        busyCores = std::make_unique<BusyCores>(2);
    const char* load = busy ? "two busy processes" : "quiet";
    testchild::Child program = testchild::Start({script}, env);
    bool ran = program.pid > 0 && screen.WaitForWindow(program.pid, "Presentation", 60000);
    Window control = 0;
    if (ran)
        for (const testchild::ShownWindow& window : screen.WindowsOf(program.pid))
            if (window.title.find("Presentation") != std::string::npos)
                control = window.id;
    auto watch = std::make_unique<DisplayWatch>(display);
    ran = ran && control && *watch;
    if (ran) {
        // The office starts once the script with the presentation opened: a volunteer
        // opens the service a while before it begins.
        std::this_thread::sleep_for(std::chrono::seconds(busy ? 20 : 10));
        // The video plays; meanwhile its next cue, the presentation, is opened for its show.
        Key(display, control, XK_F10);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        if (!shots.empty())
            watch->Save(shots + "/" + (busy ? "busy-" : "") + "1-video.png");
        const Fire first = TimeFire(display, control, *watch);
        if (!shots.empty())
            watch->Save(shots + "/" + (busy ? "busy-" : "") + "2-first-slide.png");
        std::vector<double> stills, shows;
        int whiteFrames = first.whiteFrames, frames = first.frames;
        bool allCame = first.show >= 0;
        for (int round = 0; round < kLaterRounds && allCame; ++round) {
            // F9 before the cue's first slide ends the show and clears the output; the
            // cue is the next one again, and the office opens it meanwhile.
            Key(display, control, XK_F9);
            watch->Settle(600, 10000);
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const Fire later = TimeFire(display, control, *watch);
            whiteFrames += later.whiteFrames;
            frames += later.frames;
            allCame = allCame && later.show >= 0;
            if (later.still >= 0)
                stills.push_back(later.still);
            if (later.show >= 0)
                shows.push_back(later.show);
        }
        const double showLimit = busy ? kBusyShowLimitMs : kQuietShowLimitMs;
        const double stillLimit = busy ? kBusyStillLimitMs : kQuietStillLimitMs;
        PrintFigure(load, "F10 from a playing video to the first slide, first after start", first.still,
                    stillLimit);
        PrintFigure(load, "F10 from a playing video to the office's show, first after start", first.show, showLimit);
        const benchtiming::Timing still = benchtiming::Summarize(stills);
        const benchtiming::Timing show = benchtiming::Summarize(shows);
        PrintFigure(load, "F10 to the first slide, later (worst)", stills.empty() ? -1 : still.worst, stillLimit);
        PrintFigure(load, "F10 to the office's show, later (worst)", allCame ? show.worst : -1, showLimit);
        char label[120];
        std::snprintf(label, sizeof label, "%s: mostly white display frames while the shows opened", load);
        std::printf("%-72s %4d of %5d  (limit 0) %s\n", label, whiteFrames, frames,
                    benchverdict::Verdict(whiteFrames == 0));
        std::fflush(stdout);
        failure = failure || !allCame || first.show > showLimit || show.worst > showLimit || whiteFrames > 0 ||
                  first.still > stillLimit || still.worst > stillLimit;
    } else {
        std::fprintf(stderr, "the main window did not show, or no shared memory extension\n");
    }
    watch.reset();
    if (program.pid > 0) {
        kill(program.pid, SIGTERM);
        testchild::Finish(program, std::chrono::seconds(30));
    }
    return ran;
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
    const std::string root = testsupport::MakeTempDir("slide-show-open-bench");
    const std::vector<std::string> env = benchprogram::PrepareProgram(root, "CANTIVO_START_TIMES");
    std::string presentation;
    const std::string video = root + "/intro.mpg";
    if (env.empty() || !MakePresentation(root, presentation) || !MakeVideo(video)) {
        std::fprintf(stderr, "the program, the presentation or the video could not be made\n");
        return 1;
    }
    const std::string script = root + "/Presentation.cvk";
    SetThumbnailRootFolder(wxString::FromUTF8(root) + "/bench-thumbs");
    if (!WriteScript(script, video, presentation)) {
        std::fprintf(stderr, "the script could not be written\n");
        return 1;
    }
    // The show's office profiles exist before the program starts, as the program makes
    // its own in the background at its start.
    for (int slot = 0; slot < 2; ++slot)
        PrepareOfficeProfileFolder(FindOfficeProgram(), ImpressShowProfileFolder(slot));
    std::printf("Xorg dummy, two displays: the output on the 1280x720 display; %d later fires each\n",
                kLaterRounds);
    std::fflush(stdout);
    int failure = 0;
    for (const bool busy : {false, true})
        if (!MeasureProgram(screen, display, env, script, busy, shots, failure))
            failure = 1;
    XCloseDisplay(display);
    fs::remove_all(root);
    return benchverdict::ExitCode(failure);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    return ShowBenchMain(argc, argv, "F10 from a playing video to the office's show", MeasureOnTwoDisplays, [&](int i) {
        // Only writes the video, the presentation and the script into a folder, for
        // running the program by hand.
        if (std::strcmp(argv[i], "--write-script") != 0 || i + 1 >= argc)
            return -1;
        const std::string folder = fs::absolute(argv[i + 1]).string();
        std::string presentation;
        fs::create_directories(folder);
        SetThumbnailRootFolder(wxString::FromUTF8(folder) + "/thumbs");
        return MakePresentation(folder, presentation) && MakeVideo(folder + "/intro.mpg") &&
                       WriteScript(folder + "/Presentation.cvk", folder + "/intro.mpg", presentation)
                   ? 0
                   : 1;
    });
}
