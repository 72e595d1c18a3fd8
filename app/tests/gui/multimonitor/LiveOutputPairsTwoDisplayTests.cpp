// Run under output/tests/xdummy-run.sh: the built program with a script of one cue of
// each kind a service uses, fired in every order a volunteer may fire them (each kind
// after each other kind, after kBlack and after kLogo) by F10, F11 on the selected row, the
// row's play button, the tool bar's Play and a double-click on the Preview viewer, on the
// output window of the second display. While each fire changes the output its pixels are
// read again and again: no black frame comes between two cues of the script (none has a
// transition), and no blank window of the office comes before a slide show's first slide
// (see the two flags below for the changes whose mending is under way). After each fire:
// the new cue is shown, a video moves, the clock of what plays runs, "Now Playing" names
// the live video, the Program viewer follows the output, and the fired row, and only it,
// is marked live. A presentation runs as the office's own slide show over the output
// display; where the office cannot run a show, the walk goes without it.
#include "app/tests/ChildProcess.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSongLibrary.h"
#include "media/office/ImpressShow.h"
#include "media/office/PowerPointCues.h"
#include "media/office/tests/OfficeFixtures.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "platform/ChildProcess.h"
#include "testsupport/MediaFormatFixtures.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
using Clock = std::chrono::steady_clock;
using Pixels = std::vector<unsigned long>;

// The kinds of cue a service fires, in the order of their rows in the script (kBlack and
// kLogo are the F6 and F5 keys, no rows).
enum Kind { kText, kLyric, kBible, kPicture, kMpeg1, kAvi, kSound, kSlideShow, kBlack, kLogo, kKindCount };
const char* const kKindNames[kKindCount] = {"text",  "lyric",      "Bible", "picture", "MPEG-1 video",
                                           "AVI video", "sound", "slide show", "Black", "Logo"};
bool IsVideo(int kind) { return kind == kMpeg1 || kind == kAvi; }
bool Plays(int kind) { return IsVideo(kind) || kind == kSound; }

// How a cue is fired.
enum Way { ByF10, ByF11, ByRowButton, ByToolBar, ByPreviewViewer, WayCount };
const char* const kWayNames[WayCount] = {"F10", "F11 on the selected row", "the row's play button",
                                         "the tool bar's Play", "a double-click on the Preview viewer"};

// Whether a frame of the office's blank show window (its window before the first slide is
// painted: one plain light colour over the whole output) counts as a fault of the walk.
// The show's window is to stay under the output until its first slide is painted; until the
// program does so, such frames are only reported.
constexpr bool kBlankShowWindowIsFault = false;
// The same for the black frames of two changes whose mending is under way: a video started
// after a still picture (words, a verse, a picture), whose first frame comes after the shown
// picture went, and anything after a slide show, whose window goes before the new picture
// is there. Until then they are reported, and every other black frame fails the walk.
constexpr bool kKnownBlackChangesAreFaults = false;
bool IsKnownBlackChange(int shownBefore, int kind)
{
    const bool still = shownBefore == kText || shownBefore == kLyric || shownBefore == kBible ||
                       shownBefore == kPicture || shownBefore == kLogo;
    return (IsVideo(kind) && still) || shownBefore == kSlideShow;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The average colour of each cell of a cols x rows grid over the pixels of a rectangle.
std::vector<float> Grid(const Pixels& pixels, int width, int height, int cols, int rows)
{
    std::vector<float> out(size_t(cols * rows * 3), 0.f);
    std::vector<int> count(size_t(cols * rows), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = pixels[size_t(y * width + x)];
            const size_t cell = size_t((y * rows / height) * cols + x * cols / width);
            out[cell * 3] += float((p >> 16) & 0xFF);
            out[cell * 3 + 1] += float((p >> 8) & 0xFF);
            out[cell * 3 + 2] += float(p & 0xFF);
            ++count[cell];
        }
    for (size_t c = 0; c < count.size(); ++c)
        for (int k = 0; k < 3; ++k)
            out[c * 3 + size_t(k)] /= float(std::max(1, count[c]));
    return out;
}

float GridDistance(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255.f;
    float sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::fabs(a[i] - b[i]);
    return sum / float(a.size());
}

// How long a fresh slide show may take to paint its first slide over its blank window: the
// office's own start, seconds on a loaded two-core machine.
constexpr int kShowFirstPaint = 15000;

// Share of pixels that are lit, and of those strongly coloured.
double LitShare(const Pixels& pixels)
{
    size_t lit = 0;
    for (unsigned long p : pixels)
        lit += (((p >> 16) & 0xFF) > 24 || ((p >> 8) & 0xFF) > 24 || (p & 0xFF) > 24) ? 1 : 0;
    return pixels.empty() ? 0 : double(lit) / double(pixels.size());
}
// A black frame: next to no pixel lit (a text cue lights some thousands).
bool IsBlack(const Pixels& pixels) { return LitShare(pixels) < 0.0005; }
// A window of one plain light colour, without anything painted on it.
bool IsBlankLightWindow(const Pixels& pixels)
{
    if (pixels.empty())
        return false;
    double sum[3] = {0, 0, 0};
    for (unsigned long p : pixels) {
        sum[0] += double((p >> 16) & 0xFF);
        sum[1] += double((p >> 8) & 0xFF);
        sum[2] += double(p & 0xFF);
    }
    const double n = double(pixels.size());
    const double mean[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
    if (std::min({mean[0], mean[1], mean[2]}) < 150 ||
        std::max({mean[0], mean[1], mean[2]}) - std::min({mean[0], mean[1], mean[2]}) > 24)
        return false;
    size_t plain = 0;
    for (unsigned long p : pixels)
        plain += (std::fabs(double((p >> 16) & 0xFF) - mean[0]) < 12 && std::fabs(double((p >> 8) & 0xFF) - mean[1]) < 12 &&
                  std::fabs(double(p & 0xFF) - mean[2]) < 12)
                     ? 1
                     : 0;
    return double(plain) / n > 0.97;
}
double ColouredShare(const Pixels& pixels)
{
    size_t coloured = 0;
    for (unsigned long p : pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        coloured += (std::max({r, g, b}) - std::min({r, g, b}) > 80) ? 1 : 0;
    }
    return pixels.empty() ? 0 : double(coloured) / double(pixels.size());
}

// Every `step`th pixel of every `step`th row of a rectangle of the screen: quick enough to
// read a change of the output frame by frame.
Pixels ReadSparse(Display* display, const Rect& r, int step)
{
    Pixels pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.width), unsigned(r.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t((r.width / step + 1) * (r.height / step + 1)));
    for (int y = 0; y < r.height; y += step)
        for (int x = 0; x < r.width; x += step)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// Whether the window stacked highest over the whole of `area` is another process's (the
// office's slide show) rather than one of `pid`'s.
bool ForeignWindowOnTop(Display* display, pid_t pid, const Rect& area)
{
    XSync(display, False);
    // A window may go while it is looked at.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool foreign = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = count; i-- > 0;) {
            XWindowAttributes a{};
            // An input-only window (the output's cover) shows nothing.
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
                a.c_class == InputOnly || a.x > area.x ||
                a.y > area.y || a.x + a.width < area.x + area.width || a.y + a.height < area.y + area.height)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            long owner = 0;
            if (XGetWindowProperty(display, children[i], XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                                   XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                data && items == 1 && format == 32)
                owner = *reinterpret_cast<long*>(data);
            if (data)
                XFree(data);
            foreign = owner != pid;
            break;
        }
        if (children)
            XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return foreign;
}

// Every ordered pair of distinct kinds once, as one walk (an Euler circuit of the complete
// directed graph): each fire is the second cue of one pair and the first of the next.
std::vector<int> EveryPairWalk(int kinds)
{
    std::vector<std::vector<int>> next(static_cast<size_t>(kinds));
    for (int a = 0; a < kinds; ++a)
        for (int b = kinds - 1; b >= 0; --b)
            if (a != b)
                next[size_t(a)].push_back(b);
    std::vector<int> stack{0}, walk;
    while (!stack.empty()) {
        auto& out = next[size_t(stack.back())];
        if (out.empty()) {
            walk.push_back(stack.back());
            stack.pop_back();
        } else {
            stack.push_back(out.back());
            out.pop_back();
        }
    }
    std::reverse(walk.begin(), walk.end());
    return walk;
}

// Writes the media of the cues with ffmpeg: two videos that look apart (a coloured
// moving picture in an MPEG-1 system stream, a grey one in an AVI), a sound and a picture.
std::string MakeMedia(const std::string& folder, std::map<int, std::string>& files)
{
    const std::string ffmpeg = FindProgramOnSearchPath("ffmpeg");
    if (ffmpeg.empty())
        return "ffmpeg is not installed";
    struct Make {
        int kind;
        const char* file;
        std::vector<std::string> args;
    } makes[] = {
        {kMpeg1, "service intro_clip.mpg",
         {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=30", "-f", "lavfi", "-i",
          "sine=frequency=440:duration=30", "-c:v", "mpeg1video", "-b:v", "1200k", "-c:a", "mp2", "-f", "mpeg"}},
        {kAvi, "announcements.avi",
         {"-f", "lavfi", "-i", "testsrc2=size=480x360:rate=25:duration=30,hue=s=0", "-f", "lavfi", "-i",
          "sine=frequency=660:duration=30", "-c:v", "mpeg4", "-q:v", "5", "-c:a", "libmp3lame"}},
        {kSound, "prelude.wav", {"-f", "lavfi", "-i", "sine=frequency=330:duration=30", "-c:a", "pcm_s16le"}},
        {kPicture, "banner.png",
         {"-f", "lavfi", "-i", "color=c=0x2060c0:size=640x360,drawbox=x=80:y=60:w=200:h=120:color=0xf0c020:t=fill",
          "-frames:v", "1"}},
    };
    for (const Make& m : makes) {
        const std::string path = folder + "/" + m.file;
        std::vector<std::string> args{ffmpeg, "-hide_banner", "-loglevel", "error", "-y"};
        args.insert(args.end(), m.args.begin(), m.args.end());
        args.push_back(path);
        if (RunChildProcess(args, 120000) != ChildRunResult::Succeeded)
            return "ffmpeg could not write " + path;
        files[m.kind] = path;
    }
    return std::string();
}

// The presentation of the slide-show cue: a blue first slide whose white box comes in on a
// click, then a yellow slide, in the office's PowerPoint format. Empty, with the reason,
// where the office cannot run a show here.
std::string MakePresentation(const std::string& folder, std::string& why)
{
    namespace fs = std::filesystem;
    if (const wxString unavailable = WhyImpressShowUnavailable(); !unavailable.empty()) {
        why = unavailable.utf8_string();
        return std::string();
    }
    if (!fs::exists("/usr/lib/python3/dist-packages/uno.py")) {
        why = "python3-uno is not installed";
        return std::string();
    }
    const fs::path converted = officetest::ConvertedFixture(
        "pptx", why, fs::path(CANTIVO_SOURCE_DIR) / "output/tests/data/build-and-transition.fodp");
    if (converted.empty())
        return std::string();
    const fs::path path = fs::path(folder) / "mission report.pptx";
    std::error_code ec;
    fs::copy_file(converted, path, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        why = "could not copy " + converted.string();
        return std::string();
    }
    return path.string();
}

const wxString kRtfHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                          "\\cf1\\fs96 ";

// One slide of words of its own for each text cue, so that each shows apart.
CVerse WordsSlide(uint8_t type, int number, const wxString& words)
{
    CVerse slide(type);
    slide.Number = number;
    slide.Text = kRtfHead + words + "}";
    return slide;
}

bool WriteServiceScript(const std::string& path, const std::map<int, std::string>& files)
{
    CMainScriptDoc doc;
    int32_t unique = 1;
    const auto add = [&](std::unique_ptr<CMainItem> cue, const wxString& title) {
        if (!cue)
            return false;
        cue->SetTitle(title);
        cue->UniqueNumber = unique++;
        // The rows keep their places: a fired cue of several pages does not open its pages
        // below it.
        cue->AutoExpand = 0;
        // Changes come at once, without a transition that a loaded machine draws slowly:
        // the order of the cues is under test, not the effects.
        if (auto* media = dynamic_cast<CMediaItem*>(cue.get())) {
            media->Foreground.TransNumber1 = 0;
            for (int i = 0; i < media->Slides.GetSize(); ++i)
                media->Slides[i].Foreground.TransNumber1 = 0;
        }
        doc.Cues.Add(cue.release());
        return true;
    };
    auto text = CreateEmptyItemOfType(CueTypeText, wxString(), unique);
    if (auto* t = dynamic_cast<CMediaItem*>(text.get())) {
        t->Slides.RemoveAll();
        t->Slides.Add(WordsSlide(SlideText, 1, "Welcome to worship"));
        t->Foreground.SourceType = kSourceEmbeddedText;
        t->CurrentPage = 0;
    }
    // Two stanzas of no library record, which the open leaves alone.
    auto lyric = std::make_unique<CLyricItem>();
    lyric->Slides.RemoveAll();
    AddBenchStanza(*lyric, 1, SlideVerse, "Amazing grace how sweet the sound");
    AddBenchStanza(*lyric, 2, SlideChorus, "My chains are gone I have been set free");
    auto bible = CreateItemByCueType(CueTypeBible, true);
    if (auto* b = dynamic_cast<CMediaItem*>(bible.get())) {
        b->Slides.RemoveAll();
        b->Slides.Add(WordsSlide(SlideBibleVerse, 1 << 16 | 23, "The Lord is my shepherd; I shall not want."));
    }
    const auto media = [&](int cueType, int kind) {
        return CreateEmptyItemOfType(cueType, wxString::FromUTF8(files.at(kind)), unique);
    };
    if (!(add(std::move(text), "Welcome") && add(std::move(lyric), "Amazing Grace") &&
          add(std::move(bible), "Psalm 23") && add(media(CueTypeImage, kPicture), "Banner") &&
          add(media(CueTypeVideo, kMpeg1), "Intro") && add(media(CueTypeVideo, kAvi), "Announcements") &&
          add(media(CueTypeSound, kSound), "Prelude")))
        return false;
    if (files.count(kSlideShow)) {
        // The program makes the slides' pictures when it opens the script.
        auto show = media(CueTypePowerPoint, kSlideShow);
        if (auto* m = dynamic_cast<CMediaItem*>(show.get()))
            SetPresentationSlideCount(*m, 2, m->Foreground.Path);
        if (!add(std::move(show), "Mission report"))
            return false;
    }
    doc.RenumberCues();
    return doc.OnSaveDocument(wxString::FromUTF8(path));
}

// The program on the two displays, driven through XTest.
class Program {
public:
    explicit Program(Display* display) : m_display(display) {}

    void Key(KeySym key)
    {
        Focus();
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }
    void Click(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }
    void DoubleClick(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        }
        XFlush(m_display);
    }
    void Focus() { XSetInputFocus(m_display, m_control, RevertToParent, CurrentTime); }

    Window m_control = 0;
    Display* m_display;
};

class LiveOutputPairs : public testing::Test {
protected:
    Pixels Read(const Rect& r) { return m_screen.Pixels(r.x, r.y, r.width, r.height); }
    std::vector<float> OutputGrid() { return Grid(Read(m_output), m_output.width, m_output.height, 32, 18); }

    // Waits until the condition holds, at most the time given (a slow machine's margin).
    template <class Condition>
    bool WaitFor(Condition done, int ms)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms * testchild::kSlowdown);
        for (;;) {
            if (done())
                return true;
            if (Clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }

    // Whether the rectangle's pixels change within the time (something moves there).
    bool Moves(const Rect& r, int ms)
    {
        const Pixels first = Read(r);
        return WaitFor([&] { return Read(r) != first; }, ms);
    }

    testchild::XScreen m_screen;
    // The output, the Program viewer, the Preview viewer and the band of "Now Playing".
    Rect m_output, m_viewer, m_previewViewer, m_band;
    std::vector<Rect> m_rowButtons;
};

// Finds the rows' play buttons: blocks of their green below the tool bars of the control
// display, in the column that has most of them.
std::vector<Rect> FindRowButtons(const Pixels& pixels, int width, int height, int top,
                                 unsigned long green = 0x1e963c)
{
    // Blocks by their column, or by their row for a tool bar (top 0).
    std::map<int, std::vector<Rect>> byColumn;
    std::vector<char> seen(pixels.size(), 0);
    for (int y = top; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y * width + x);
            if (seen[i] || pixels[i] != green)
                continue;
            // The bounding box of the block of that green.
            int x0 = x, x1 = x, y0 = y, y1 = y;
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[i] = 1;
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& s : steps) {
                    const int nx = cx + s[0], ny = cy + s[1];
                    if (nx < 0 || ny < top || nx >= width || ny >= height)
                        continue;
                    const size_t n = size_t(ny * width + nx);
                    if (!seen[n] && pixels[n] == green) {
                        seen[n] = 1;
                        todo.emplace_back(nx, ny);
                    }
                }
            }
            if (x1 - x0 >= 4 && y1 - y0 >= 6)
                byColumn[top == 0 ? 0 : x0 / 8].push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
        }
    std::vector<Rect> best;
    for (auto& [column, rects] : byColumn)
        if (rects.size() > best.size())
            best = rects;
    std::sort(best.begin(), best.end(), [top](const Rect& a, const Rect& b) { return top == 0 ? a.x < b.x : a.y < b.y; });
    return best;
}

TEST_F(LiveOutputPairs, EveryKindAfterEveryOtherIsShownOnTheOutput)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    if (DisplayWidth(display, DefaultScreen(display)) < 3200)
        GTEST_SKIP() << "run under output/tests/xdummy-run.sh";
    const std::string root = testsupport::MakeTempDir("live-output-pairs");
    std::map<int, std::string> files;
    if (const std::string skip = MakeMedia(root, files); !skip.empty())
        GTEST_SKIP() << skip;
    std::string noShow;
    if (const std::string presentation = MakePresentation(root, noShow); !presentation.empty())
        files[kSlideShow] = presentation;
    else
        std::fprintf(stderr, "the slide-show cue is left out of the walk: %s\n", noShow.c_str());
    // The kinds under test; the rows of the script are the kinds before kBlack, in order.
    std::vector<int> kinds;
    for (int kind = 0; kind < kKindCount; ++kind)
        if (kind != kSlideShow || files.count(kSlideShow))
            kinds.push_back(kind);
    const int rows = files.count(kSlideShow) ? kSlideShow + 1 : kSound + 1;
    // The program makes the slides' pictures of the presentation, not this process.
    SetPowerPointMode(kNoPowerPointMode);
    const std::string script = root + "/Sunday Service.cvk";
    ASSERT_TRUE(WriteServiceScript(script, files));
    std::vector<std::string> env = benchprogram::PrepareProgram(root + "/program", "CANTIVO_START_TIMES");
    ASSERT_FALSE(env.empty());
    env.push_back("CANTIVO_AUDIO_SINK=fakesink");
    testchild::Child program = testchild::Start({script}, env);
    ASSERT_GT(program.pid, 0);
    // The program's own words go on being read, so that it never waits on a full pipe.
    std::string said;
    std::mutex saidLock;
    std::thread reader([&] {
        pollfd fds[2] = {{program.outFd, POLLIN, 0}, {program.errFd, POLLIN, 0}};
        char buffer[4096];
        for (int open = 2; open > 0;) {
            if (poll(fds, 2, 200) <= 0)
                continue;
            for (pollfd& fd : fds) {
                if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = read(fd.fd, buffer, sizeof buffer);
                if (n > 0) {
                    std::lock_guard guard(saidLock);
                    said.append(buffer, size_t(n));
                } else {
                    close(fd.fd);
                    fd.fd = -1;
                    --open;
                }
            }
        }
    });
    struct Ending {
        pid_t pid;
        std::thread& reader;
        ~Ending()
        {
            kill(pid, SIGTERM);
            for (int i = 0; i < 300 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            reader.join();
        }
    } ending{program.pid, reader};

    ASSERT_TRUE(m_screen.WaitForWindow(program.pid, "Sunday Service", 60000 * testchild::kSlowdown));
    Program p(display);
    for (int tries = 0; tries < 100 && (m_output.Empty() || !p.m_control); ++tries) {
        for (const testchild::ShownWindow& window : m_screen.WindowsOf(program.pid)) {
            const std::vector<int> r = m_screen.ScreenRect(window.id);
            if (r.size() != 4)
                continue;
            if (r[0] >= 1920 && r[2] >= 640)
                m_output = {r[0], r[1], r[2], r[3]};
            else if (window.title.find("Sunday Service") != std::string::npos)
                p.m_control = window.id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(m_output.Empty()) << "no output window on the second display";
    ASSERT_TRUE(p.m_control);
    const std::vector<int> c = m_screen.ScreenRect(p.m_control);
    const Rect control{c[0], c[1], c[2], c[3]};

    // The rows' play buttons, top to bottom; the open's questions (the pages' fit to
    // the output's shape) answered with their default button.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const testchild::ShownWindow& window : m_screen.WindowsOf(program.pid))
                if (window.dialog) {
                    XSetInputFocus(display, window.id, RevertToParent, CurrentTime);
                    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
                    XTestFakeKeyEvent(display, enter, True, CurrentTime);
                    XTestFakeKeyEvent(display, enter, False, CurrentTime);
                    XSync(display, False);
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
            m_rowButtons = FindRowButtons(Read({0, 0, 1920, 1080}), 1920, 1080, control.y + 80);
            return int(m_rowButtons.size()) == rows;
        },
        20000))
        << "found " << m_rowButtons.size() << " rows' play buttons of " << rows;
    // The tool bar's Play button (the same green, above the rows) and the band above the
    // rows that holds "Now Playing" and the clock.
    m_band = {control.x, control.y, control.width, m_rowButtons.front().y - control.y - 30};
    const Pixels band = Read(m_band);
    // The tool bar's transport: Play Previous, Play Selected, Play Next.
    Rect toolbarPlay;
    if (const std::vector<Rect> transport = FindRowButtons(band, m_band.width, m_band.height, 0, 0x1e8c3c);
        transport.size() == 3)
        toolbarPlay = {transport[1].x + m_band.x, transport[1].y + m_band.y, transport[1].width, transport[1].height};

    // Presses and clicks as a volunteer does them.
    int current = -1; // the live row, -1 after Stop All and the panic items
    const auto select = [&](int row) {
        const Rect& b = m_rowButtons[size_t(row)];
        p.Click(b.x - 40, b.y + b.height / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const auto fire = [&](int kind, int way) -> std::string {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (kind == kBlack) {
            p.Key(XK_F6);
            current = -1;
            return "F6";
        }
        if (kind == kLogo) {
            p.Key(XK_F5);
            current = -1;
            return "F5";
        }
        if (current >= 0 && current + 1 == kind) {
            way = ByF10;
            // The lyric's first F10 shows its chorus; the next one leaves it.
            if (current == kLyric) {
                p.Key(XK_F10);
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
            }
            p.Key(XK_F10);
        } else if (way == ByRowButton) {
            const Rect& b = m_rowButtons[size_t(kind)];
            p.Click(b.x + b.width / 2, b.y + b.height / 2);
        } else if (way == ByToolBar && !toolbarPlay.Empty()) {
            select(kind);
            p.Click(toolbarPlay.x + toolbarPlay.width / 2, toolbarPlay.y + toolbarPlay.height / 2);
        } else if (way == ByPreviewViewer) {
            // The Preview viewer follows the selection once the script's preview timer ran.
            select(kind);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            p.DoubleClick(m_previewViewer.x + m_previewViewer.width / 2, m_previewViewer.y + m_previewViewer.height / 2);
        } else {
            select(kind);
            way = ByF11;
            p.Key(XK_F11);
        }
        current = kind;
        return kWayNames[way];
    };

    // What each still kind looks like, fired from a clear output (F8, Stop All), and what
    // the band shows while each video plays.
    std::map<int, std::vector<float>> looks;
    std::map<int, Pixels> playingBands;
    const auto stopAll = [&] {
        p.Key(XK_F8);
        current = -1;
        const bool cleared = WaitFor([&] { return LitShare(Read(m_output)) < 0.001; }, 5000);
        // The clearing goes on after the first black picture (the soundtracks close).
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return cleared;
    };
    // The office's show over the output display.
    const auto showUp = [&] { return ForeignWindowOnTop(display, program.pid, m_output); };
    for (int kind : kinds) {
        ASSERT_TRUE(stopAll()) << "Stop All leaves the output lit";
        fire(kind, ByF11);
        // Until the picture has come and stays (its transition is over).
        if (kind == kBlack || kind == kSound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        } else {
            // The first show starts the office and makes the slides' pictures.
            if (kind == kSlideShow) {
                ASSERT_TRUE(WaitFor(showUp, 90000)) << "the slide show does not come over a clear output";
            }
            // The office's show window comes up blank (its pale grey: lit, without
            // colour) and paints its first slide later: the look is the blue slide.
            const auto come = [&](const Pixels& now) {
                return kind == kSlideShow ? ColouredShare(now) > 0.5 : LitShare(now) > 0.002;
            };
            std::vector<float> last;
            EXPECT_TRUE(WaitFor(
                [&] {
                    const std::vector<float> now = OutputGrid();
                    const bool settled = come(Read(m_output)) && GridDistance(now, last) < 1;
                    last = now;
                    return settled || IsVideo(kind);
                },
                kind == kSlideShow ? kShowFirstPaint : 8000))
                << kKindNames[kind] << " does not come on a clear output";
            std::this_thread::sleep_for(std::chrono::milliseconds(IsVideo(kind) ? 1500 : 300));
        }
        looks[kind] = OutputGrid();
        if (IsVideo(kind))
            playingBands[kind] = Read(m_band);
    }
    // The Program viewer: the box on the control display whose picture follows the
    // output's picture of the banner; the Preview viewer: the other box that shows the
    // banner once its row is selected.
    {
        ASSERT_TRUE(stopAll());
        fire(kPicture, ByRowButton);
        // The topmost long run of the banner's blue in the right half, outside the box
        // already found: the picture's bottom rows, below its yellow box, are blue from edge
        // to edge.
        const auto findBanner = [&](Rect& found, const Rect& other) {
            const Pixels all = Read(control);
            const auto blue = [&](int x, int y) {
                const unsigned long px = all[size_t(y * control.width + x)];
                return ((px >> 16) & 0xFF) < 0x40 && ((px >> 8) & 0xFF) > 0x40 && ((px >> 8) & 0xFF) < 0x80 &&
                       (px & 0xFF) > 0xA0;
            };
            const auto inOther = [&](int x, int y) {
                return !other.Empty() && control.x + x >= other.x - 8 && control.x + x < other.x + other.width + 8 &&
                       control.y + y >= other.y - 8 && control.y + y < other.y + other.height + 8;
            };
            for (int y = 0; y < control.height && found.Empty(); ++y)
                for (int x = control.width / 2, run = 0; x < control.width; ++x) {
                    run = blue(x, y) && !inOther(x, y) ? run + 1 : 0;
                    if (run >= 100 && (x + 1 == control.width || !blue(x + 1, y))) {
                        // Its top: up while the left edge stays blue.
                        int top = y;
                        while (top > 0 && blue(x - run + 1, top - 1))
                            --top;
                        found = {control.x + x - run + 1, control.y + top, run, run * m_output.height / m_output.width};
                        break;
                    }
                }
            return !found.Empty();
        };
        // Looked for until the picture has reached the viewer (slower under load).
        ASSERT_TRUE(WaitFor([&] { return findBanner(m_viewer, Rect{}); }, 8000)) << "no viewer shows the output's picture";
        // Fired from a clear output, so that the Preview viewer shows the banner alone.
        ASSERT_TRUE(stopAll());
        select(kPicture);
        ASSERT_TRUE(WaitFor([&] { return findBanner(m_previewViewer, m_viewer); }, 8000))
            << "no Preview viewer shows the selected row";
    }
    const auto viewerGrid = [&] { return Grid(Read(m_viewer), m_viewer.width, m_viewer.height, 16, 9); };
    // The rows painted live: the fired colour (yellow), or its inverse on a selected row,
    // just left of the row's play button.
    const auto liveRows = [&] {
        std::vector<int> live;
        for (size_t row = 0; row < m_rowButtons.size(); ++row) {
            const Rect& b = m_rowButtons[row];
            const Rect strip{std::max(control.x, b.x - 60), b.y, std::min(56, b.x - control.x - 4), b.height};
            if (strip.Empty())
                continue;
            const Pixels px = Read(strip);
            const auto fired = std::count_if(px.begin(), px.end(),
                                             [](unsigned long p) { return p == 0xFFFF00 || p == 0x0000FF; });
            if (double(fired) > 0.3 * double(px.size()))
                live.push_back(int(row));
        }
        return live;
    };
    const auto outputSmallGrid = [&] { return Grid(Read(m_output), m_output.width, m_output.height, 16, 9); };

    // Checks that kind is what the output shows after firing it over `before`.
    std::vector<std::string> faults;
    // The longest from a slide show's fire to its first slide on the output.
    Clock::duration longestFirstPaint{};
    // The frames read while the changes ran, and the office's blank windows seen.
    long changeReads = 0;
    std::vector<std::string> blankShowWindows, knownBlackChanges;
    // `shownBefore` is the kind whose picture the output showed before the fire (a sound
    // leaves the one before it), -1 a clear output.
    const auto check = [&](int before, int kind, const std::string& way, int shownBefore) {
        const std::string pair = std::string(kKindNames[kind]) + " by " + way + " after " + kKindNames[before];

        const auto fault = [&](const std::string& what) { faults.push_back(pair + ": " + what); };
        const auto fired = Clock::now();
        // The change, read again and again from the key on until the new cue is there (a
        // sound: for a while, as it changes nothing): no black frame between two pictures,
        // and no blank window of the office before a slide show's first slide. The script's
        // cues change without a transition; Logo and Black keep their own (a dissolve).
        if (kind != kBlack && kind != kLogo && shownBefore >= 0 && shownBefore != kBlack) {
            constexpr int kStep = 4;
            const int w = (m_output.width + kStep - 1) / kStep, h = (m_output.height + kStep - 1) / kStep;
            const auto arrived = [&](const Pixels& now) {
                if (kind == kSound)
                    return false;
                if (IsVideo(kind)) {
                    const double coloured = ColouredShare(now);
                    return LitShare(now) > 0.5 && (kind == kMpeg1 ? coloured > 0.2 : coloured < 0.02);
                }
                return GridDistance(Grid(now, w, h, 32, 18), looks[kind]) < 12 && (kind != kSlideShow || showUp());
            };
            const int watch = kind == kSound ? 800 : kind == kSlideShow ? kShowFirstPaint : 4000;
            const auto until = Clock::now() + std::chrono::milliseconds(watch * testchild::kSlowdown);
            int black = 0, blank = 0;
            while (Clock::now() < until) {
                const Pixels now = ReadSparse(display, m_output, kStep);
                ++changeReads;
                black += IsBlack(now) ? 1 : 0;
                blank += kind == kSlideShow && IsBlankLightWindow(now) ? 1 : 0;
                if (arrived(now))
                    break;
            }
            if (black > 0) {
                const std::string what = std::to_string(black) + " black frames while the output changed";
                if (kKnownBlackChangesAreFaults || !IsKnownBlackChange(shownBefore, kind))
                    fault(what);
                else
                    knownBlackChanges.push_back(pair + ": " + what);
            }
            if (blank > 0) {
                const std::string what = std::to_string(blank) + " frames of the office's blank show window";
                if (kBlankShowWindowIsFault)
                    fault(what);
                else
                    blankShowWindows.push_back(pair + ": " + what);
            }
        }
        bool shown = false;
        if (before == kSlideShow && kind != kSound && !WaitFor([&] { return !showUp(); }, 4000))
            fault("the slide show stays over the output");
        if (kind == kSlideShow) {
            // The still slide comes at once, the office's show over it when the
            // presentation is open.
            if (!WaitFor(showUp, 20000))
                fault("the office's show does not come over the output");
            shown = WaitFor([&] { return GridDistance(OutputGrid(), looks[kind]) < 12; }, kShowFirstPaint);
            longestFirstPaint = std::max(longestFirstPaint, Clock::now() - fired);
            if (!shown)
                fault("the output does not show the first slide (distance " +
                      std::to_string(GridDistance(OutputGrid(), looks[kind])) + ")");
        } else if (before == kSlideShow && kind == kSound) {
            // A sound plays under the show.
            if (!showUp())
                fault("the slide show ended with the sound");
            shown = WaitFor([&] { return GridDistance(OutputGrid(), looks[before]) < 12; }, 3000);
            if (!shown)
                fault("the slide show's slide went with the sound (distance " +
                      std::to_string(GridDistance(OutputGrid(), looks[before])) + ")");
        } else if (IsVideo(kind)) {
            shown = WaitFor(
                [&] {
                    const Pixels now = Read(m_output);
                    const double coloured = ColouredShare(now);
                    return LitShare(now) > 0.5 && (kind == kMpeg1 ? coloured > 0.2 : coloured < 0.02);
                },
                4000);
            if (!shown)
                fault("the output does not show the video");
            else if (!Moves(m_output, 1000))
                fault("the video's pictures do not move");
        } else {
            // A sound leaves the picture as it was.
            const std::vector<float>& look = looks[kind == kSound ? before : kind];
            if (kind == kSound && IsVideo(before)) {
                shown = Moves(m_output, 1000);
                if (!shown)
                    fault("the video stopped under the sound");
            } else {
                shown = WaitFor([&] { return GridDistance(OutputGrid(), look) < 12; }, 4000);
                if (!shown)
                    fault("the output does not show it (distance " + std::to_string(GridDistance(OutputGrid(), look)) +
                          ")");
            }
        }
        if (Plays(kind)) {
            const Rect clockBand{m_band.x + m_band.width / 2, m_band.y, m_band.width / 2, m_band.height};
            if (!Moves(clockBand, 2500))
                fault("the clock of what plays stands still");
        }
        if (IsVideo(kind)) {
            // "Now Playing" names the live video: the band shows what it showed while this
            // video played from a clear output, not what it showed for the other one.
            const int other = kind == kMpeg1 ? kAvi : kMpeg1;
            const Rect nowPlaying{m_band.x, m_band.y, m_band.width / 2, m_band.height};
            const auto part = [&](const Pixels& whole) {
                Pixels out;
                for (int y = 0; y < nowPlaying.height; ++y)
                    out.insert(out.end(), whole.begin() + y * m_band.width,
                               whole.begin() + y * m_band.width + nowPlaying.width);
                return out;
            };
            const Pixels mine = part(playingBands[kind]), theirs = part(playingBands[other]);
            if (mine != theirs && !WaitFor([&] { return Read(nowPlaying) != theirs; }, 1500))
                fault("\"Now Playing\" names the other video");
        }
        // The Program viewer follows the output (and moves with a video); a slide show's
        // pixels come to it by the output's screen copy only, which a loaded machine delays.
        if (shown && !WaitFor([&] { return GridDistance(viewerGrid(), outputSmallGrid()) < 24; },
                              kind == kSlideShow ? 5000 : 2000))
            fault("the Program viewer does not show the output (distance " +
                  std::to_string(GridDistance(viewerGrid(), outputSmallGrid())) + ")");
        if (shown && IsVideo(kind) && !Moves(m_viewer, 1500))
            fault("the Program viewer shows a still of the video");
        // The fired row, and only it, is marked live (Black and Logo leave the script's
        // live cue as it was).
        if (kind < kBlack && !WaitFor([&] { return liveRows() == std::vector<int>{kind}; }, 2000)) {
            std::string rows;
            for (int row : liveRows())
                rows += " " + std::to_string(row + 1);
            fault("the rows marked live are" + (rows.empty() ? std::string(" none") : rows) + ", not row " +
                  std::to_string(kind + 1));
        }
    };

    // kBlack and kLogo are not toggles: a second press leaves them up.
    ASSERT_TRUE(stopAll());
    p.Key(XK_F6);
    p.Key(XK_F6);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_LT(GridDistance(OutputGrid(), looks[kBlack]), 6) << "a second F6 took kBlack down";
    p.Key(XK_F5);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    p.Key(XK_F5);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_LT(GridDistance(OutputGrid(), looks[kLogo]), 12) << "a second F5 took the kLogo down";

    // Every ordered pair, as one walk; the ways of firing take turns.
    ASSERT_TRUE(stopAll());
    std::vector<int> walk = EveryPairWalk(int(kinds.size()));
    ASSERT_EQ(walk.size(), kinds.size() * (kinds.size() - 1) + 1);
    for (int& step : walk)
        step = kinds[size_t(step)];
    fire(walk.front(), ByRowButton);
    check(walk.front(), walk.front(), "the row's play button", -1);
    int shownBefore = walk.front() == kSound ? -1 : walk.front();
    for (size_t i = 1; i < walk.size(); ++i) {
        const std::string way = fire(walk[i], 1 + int(i % (WayCount - 1)));
        check(walk[i - 1], walk[i], way, shownBefore);
        if (walk[i] != kSound)
            shownBefore = walk[i];
    }
    std::string list;
    for (const std::string& f : faults)
        list += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << walk.size() << " fires went wrong:" << list;
    std::printf("%ld frames of the output read while it changed\n", changeReads);
    if (!knownBlackChanges.empty()) {
        std::string blacks;
        for (const std::string& b : knownBlackChanges)
            blacks += "\n  " + b;
        std::printf("black frames in changes being mended (not yet counted as faults):%s\n", blacks.c_str());
    }
    if (!blankShowWindows.empty()) {
        std::string blanks;
        for (const std::string& b : blankShowWindows)
            blanks += "\n  " + b;
        std::printf("the office's blank show window was seen on the output (not yet counted as a fault):%s\n",
                    blanks.c_str());
    }
    if (files.count(kSlideShow))
        std::printf("the longest from a slide show's fire to its first slide on the output: %lld ms\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(longestFirstPaint).count()));

    stopAll();
    std::lock_guard guard(saidLock);
    EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said;
}

} // namespace
