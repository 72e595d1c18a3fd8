// The program on a display with a window manager, as a user's desktop shows it: at the
// first start the menu bar's "File" is in sight, and a pane that a saved layout floats
// over the menu bar (the Text pane at the screen's top-left corner) opens below the bars
// once the manager has framed and placed the main window, with "File" still drawn; it
// keeps off the bars when the window later moves over it, unless the user dragged it
// there. After a fire by F10 the Preview box shows what comes next; Bars pressed first
// show in the Program box.
#include "app/tests/ChildProcess.h"

#include "model/ItemFactory.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/PrivateDisplay.h"

namespace {
namespace fs = std::filesystem;

using testchild::WaitFor;

bool Intersects(const std::vector<int>& a, const std::vector<int>& b)
{
    return a.size() == 4 && b.size() == 4 && a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] &&
           b[1] < a[1] + a[3];
}

class FirstStartUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
        ASSERT_FALSE(display.Name().empty()) << "no virtual display with openbox (install xvfb and openbox)";
        root = testsupport::MakeTempDir("first-start-wm");
        fs::create_directories(root + "/run");
        ::chmod((root + "/run").c_str(), 0700);
        name = display.Name();
        env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                      {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                      {"XDG_CONFIG_HOME", (root + "/config").c_str()},
                                      {"DISPLAY", name.c_str()},
                                      {"CANTIVO_TEST_MODE", nullptr}});
        ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
    }

    // The main window and the Start Page, which shows once the layout is in place.
    Window StartUntilShown(testchild::Child& program, testchild::XScreen& screen)
    {
        program = testchild::Start({}, env);
        Window main = 0;
        bool answered = false;
        WaitFor([&] {
            bool startPage = false;
            for (const testchild::ShownWindow& window : screen.ManagedWindowsOf(program.pid)) {
                if (window.title == "Cantivo 4")
                    main = window.id;
                // Each start until it is silenced asks about the set-up assistant: "Open Cantivo".
                if (window.title == "Setup Assistant" && !answered) {
                    answered = true;
                    Keys(window.id, {"Escape"});
                }
                startPage = startPage || window.title == "Start Page";
            }
            return main != 0 && startPage;
        });
        return main;
    }

    // Sends keys to a window through the X server's test extension, as typed.
    void Keys(Window window, const std::vector<std::string>& keys)
    {
        std::vector<std::string> args{"windowactivate", "--sync", std::to_string(window), "key", "--clearmodifiers"};
        args.insert(args.end(), keys.begin(), keys.end());
        XDo(args);
    }

    // The pointer and the windows driven as a user's hand and window manager would.
    void XDo(const std::vector<std::string>& args)
    {
        testchild::Child xdotool = testchild::Start(args, env, "/usr/bin/xdotool");
        EXPECT_EQ(testchild::Finish(xdotool, std::chrono::seconds(20)).exitCode, 0);
    }

    // Restored from maximised, as the title bar's button does, so that the window moves.
    void Unmaximize(Window window)
    {
        Display* x = XOpenDisplay(name.c_str());
        ASSERT_NE(x, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 0;   // remove
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 1;   // asked by an application
        XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(x);
        const auto maximized = [&] {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bool found = false;
            if (XGetWindowProperty(x, window, event.xclient.message_type, 0, 64, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data) == Success &&
                data) {
                const auto* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    found = found || atoms[i] == static_cast<Atom>(event.xclient.data.l[1]);
                XFree(data);
            }
            return found;
        };
        EXPECT_TRUE(WaitFor([&] { return !maximized(); })) << "the window stays maximised";
        XCloseDisplay(x);
    }

    static Window WindowTitled(testchild::XScreen& screen, pid_t pid, const std::string& title)
    {
        for (const testchild::ShownWindow& window : screen.ManagedWindowsOf(pid))
            if (window.title == title)
                return window.id;
        return 0;
    }

    // The Start Page is modal: the main window and its panes take no keys and no clicks
    // until it goes.
    void CloseStartPage(testchild::XScreen& screen, pid_t pid)
    {
        if (const Window page = WindowTitled(screen, pid, "Start Page"))
            Keys(page, {"Escape"});
        ASSERT_TRUE(WaitFor([&] { return WindowTitled(screen, pid, "Start Page") == 0; })) << "the Start Page stayed";
    }

    // The saved layout floats the Text pane at the screen's top-left corner.
    void FloatTextPaneAtScreenCorner()
    {
        const std::string registry = root + "/config/Velmora/registry-user.ini";
        std::ifstream in(registry);
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        std::string floated = text.str();
        const size_t entry = floated.find("name=Pane5005;");
        ASSERT_NE(entry, std::string::npos) << "no Text pane in the saved layout";
        const size_t end = floated.find('|', entry);
        std::string pane = floated.substr(entry, end - entry);
        pane = std::regex_replace(pane, std::regex("state=[0-9]+"), "state=2099197");   // floating
        pane = std::regex_replace(pane, std::regex("floatx=-?[0-9]+;floaty=-?[0-9]+"), "floatx=0;floaty=0");
        floated.replace(entry, end - entry, pane);
        ASSERT_NE(floated, text.str()) << "no Text pane in the saved layout";
        std::ofstream(registry, std::ios::trunc) << floated;
    }

    // The left end of the menu bar, where "File" is.
    static std::vector<int> FileTitle(const std::vector<int>& client) { return {client[0], client[1], 48, 22}; }

    // The menu bar's first title shows dark text on the bar.
    static bool TitleDrawn(testchild::XScreen& screen, Window main)
    {
        const std::vector<int> client = screen.ScreenRect(main);
        if (client.size() != 4)
            return false;
        const std::vector<int> title = FileTitle(client);
        const std::vector<unsigned long> pixels = screen.Pixels(title[0], title[1], title[2], title[3]);
        return std::any_of(pixels.begin(), pixels.end(), [](unsigned long pixel) {
            return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96;
        });
    }

    // The menu bar and the tool bars below it.
    static std::vector<int> Bars(const std::vector<int>& client)
    {
        return client.size() == 4 ? std::vector<int>{client[0], client[1], client[2], 60} : std::vector<int>{};
    }

    // No other window of the program lies over the menu bar and the tool bars.
    static bool BarsUncovered(testchild::XScreen& screen, pid_t pid, Window main)
    {
        const std::vector<int> bars = Bars(screen.ScreenRect(main));
        if (bars.empty())
            return false;
        for (const testchild::ShownWindow& window : screen.ManagedWindowsOf(pid))
            if (window.id != main && Intersects(screen.ScreenRect(window.id), bars))
                return false;
        return true;
    }

    static void Stop(testchild::Child& program)
    {
        kill(program.pid, SIGTERM);
        const testchild::Result r = testchild::Finish(program, std::chrono::seconds(30));
        EXPECT_FALSE(r.timedOut) << r.err;
    }

    testchild::PrivateDisplay display;
    std::string root, name;
    std::vector<std::string> env;
};

TEST_F(FirstStartUnderWindowManager, TheMenuBarStaysInSightAndAFloatedPaneOpensBelowTheBars)
{
    testchild::XScreen screen(name.c_str());
    ASSERT_TRUE(screen);

    // First start: nothing covers the bars, and "File" is drawn (dark text on the bar).
    testchild::Child first;
    const Window main = StartUntilShown(first, screen);
    ASSERT_NE(main, 0u) << "the main window never showed";
    EXPECT_TRUE(WaitFor([&] { return BarsUncovered(screen, first.pid, main) && TitleDrawn(screen, main); }))
        << "the menu bar's first title is covered or not drawn";
    Stop(first);

    ASSERT_NO_FATAL_FAILURE(FloatTextPaneAtScreenCorner());
    testchild::Child second;
    const Window again = StartUntilShown(second, screen);
    ASSERT_NE(again, 0u) << "the main window never showed";
    bool paneShown = false;
    EXPECT_TRUE(WaitFor([&] {
        paneShown = false;
        for (const testchild::ShownWindow& window : screen.ManagedWindowsOf(second.pid))
            paneShown = paneShown || window.title == "Text";
        return paneShown && BarsUncovered(screen, second.pid, again) && TitleDrawn(screen, again);
    })) << (paneShown ? "the floating Text pane covers the bars" : "the Text pane never floated");
    Stop(second);
}

TEST_F(FirstStartUnderWindowManager, AFloatingPaneKeepsOffTheBarsWhenTheWindowMovesUnlessTheUserDraggedItThere)
{
    testchild::XScreen screen(name.c_str());
    ASSERT_TRUE(screen);
    testchild::Child first;
    ASSERT_NE(StartUntilShown(first, screen), 0u) << "the main window never showed";
    Stop(first);
    ASSERT_NO_FATAL_FAILURE(FloatTextPaneAtScreenCorner());

    testchild::Child program;
    const Window main = StartUntilShown(program, screen);
    ASSERT_NE(main, 0u) << "the main window never showed";
    ASSERT_NO_FATAL_FAILURE(CloseStartPage(screen, program.pid));
    Window text = 0;
    ASSERT_TRUE(WaitFor([&] {
        text = WindowTitled(screen, program.pid, "Text");
        return text != 0 && BarsUncovered(screen, program.pid, main);
    })) << "the Text pane never floated below the bars";
    ASSERT_NO_FATAL_FAILURE(Unmaximize(main));

    // Long after start, the window moves down until its bars lie over the pane's top
    // (the manager puts the window's title bar above the spot asked for).
    const std::vector<int> placed = screen.ScreenRect(text);
    const int frameY = placed[1] - 50;
    XDo({"windowmove", "--sync", std::to_string(main), "0", std::to_string(frameY)});
    // On a busy machine the manager may place the window a moment after the move returns.
    ASSERT_TRUE(WaitFor([&] { return Intersects(Bars(screen.ScreenRect(main)), placed); }))
        << "the window did not move over the pane";
    EXPECT_TRUE(WaitFor([&] { return BarsUncovered(screen, program.pid, main) && TitleDrawn(screen, main); }))
        << "the floating Text pane stays over the bars of the moved window";

    // The user drags the pane by its caption until it lies over the bars, the pointer
    // above the window's inside, where a drop docks nothing.
    const std::vector<int> kept = screen.ScreenRect(text);
    const std::vector<int> client = screen.ScreenRect(main);
    const std::string x = std::to_string(kept[0] + 100);
    std::vector<std::string> drag{"mousemove", "--sync", x, std::to_string(kept[1] + 7), "mousedown", "1"};
    for (int y = kept[1]; y > client[1] - 20; y -= 10)
        drag.insert(drag.end(), {"sleep", "0.05", "mousemove", "--sync", x, std::to_string(y)});
    drag.insert(drag.end(), {"mousemove", "--sync", x, std::to_string(client[1] - 20), "sleep", "0.2", "mouseup", "1"});
    XDo(drag);
    std::vector<int> dropped;
    ASSERT_TRUE(WaitFor([&] {
        dropped = screen.ScreenRect(text);
        return Intersects(dropped, Bars(screen.ScreenRect(main)));
    })) << "the drag did not bring the pane over the bars";

    // The window moves again: the pane stays where the user put it.
    XDo({"windowmove", "--sync", std::to_string(main), "0", std::to_string(frameY + 6)});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(screen.ScreenRect(text), dropped) << "the pane the user dragged was moved";
    Stop(program);
}

// A text cue of two pages: a short first one and a full second one, so that the boxes
// show by their pixels which page they hold.
void WriteTwoPageScript(const std::string& path)
{
    CMainScriptDoc script;
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeText, true);
    cue->UniqueNumber = 1;
    cue->SetTitle("Welcome");
    auto& text = static_cast<CTextItem&>(*cue);
    text.Foreground.SourceType = kSourceEmbeddedText;
    text.Slides.RemoveAll();
    for (const wxString& page : {wxString("I"), wxString("WWWWWWWW\nWWWWWWWW\nWWWWWWWW\nWWWWWWWW\nWWWWWWWW")}) {
        CVerse slide(SlideText);
        slide.Background.SourceType = kSourceInheritCue;
        slide.Text = page;
        text.Slides.Add(slide);
    }
    script.Cues.Add(cue.release());
    script.RenumberCues();
    ASSERT_TRUE(script.OnSaveDocument(wxString::FromUTF8(path)));
}

int Brightness(unsigned long pixel) { return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF); }

// The boxes of the viewer column: the first two bands of rows holding a dark run of a
// viewer's width (wider dark bars of other panes are not boxes), found while the boxes
// show next to nothing.
struct Band {
    int top, bottom, left, right;
};

std::vector<Band> ViewerBoxes(const std::vector<unsigned long>& pixels, int width, int height)
{
    std::vector<Band> bands;
    Band current{-1, -1, width, -1};
    for (int y = 0; y <= height; ++y) {
        int bestLeft = 0, bestLength = 0;
        for (int x = 0, run = 0; y < height && x < width; ++x) {
            run = Brightness(pixels[size_t(y) * size_t(width) + size_t(x)]) < 16 ? run + 1 : 0;
            if (run > bestLength)
                bestLength = run, bestLeft = x - run + 1;
        }
        const bool inBox = bestLength >= 60 && bestLength <= 300;
        if (inBox) {
            if (current.top < 0)
                current = {y, y + 1, bestLeft, bestLeft + bestLength};
            current.bottom = y + 1;
            current.left = std::min(current.left, bestLeft);
            current.right = std::max(current.right, bestLeft + bestLength);
        } else if (current.top >= 0) {
            if (current.bottom - current.top >= 40)
                bands.push_back(current);
            current = {-1, -1, width, -1};
        }
    }
    return bands;
}

// The lit pixels inside a box; -1 when there is no such box.
int LitIn(const std::vector<unsigned long>& pixels, int width, const std::vector<Band>& bands, size_t band)
{
    if (band >= bands.size())
        return -1;
    int count = 0;
    for (int y = bands[band].top; y < bands[band].bottom; ++y)
        for (int x = bands[band].left; x < bands[band].right; ++x)
            count += Brightness(pixels[size_t(y) * size_t(width) + size_t(x)]) > 3 * 32 ? 1 : 0;
    return count;
}

// The viewers' column of the main window as x, y, width, height on the screen: the
// right-hand 300 pixels of its inside, below the bars and above the play box.
bool ViewersColumn(testchild::XScreen& screen, Window main, std::vector<int>& column)
{
    const std::vector<int> client = screen.ScreenRect(main);
    if (client.size() != 4)
        return false;
    const int width = std::min(300, client[2]);
    column = {client[0] + client[2] - width, client[1] + 60, width, client[3] - 160};
    return true;
}

// What the boxes show: the pixels lit by small grey text inside the black of the box in its
// upper half (Program) and in its lower half (Preview); -1 while a half has no box.
std::pair<int, int> LitInViewers(const std::vector<unsigned long>& pixels, int width, int height)
{
    const std::vector<Band> bands = ViewerBoxes(pixels, width, height);
    return {LitIn(pixels, width, bands, 0), LitIn(pixels, width, bands, 1)};
}

TEST_F(FirstStartUnderWindowManager, AfterF10ThePreviewBoxShowsTheNextPage)
{
    testchild::XScreen screen(name.c_str());
    ASSERT_TRUE(screen);
    const std::string script = root + "/Welcome.cvk";
    WriteTwoPageScript(script);
    ASSERT_FALSE(HasFailure());

    testchild::Child program = testchild::Start({script}, env);
    Window main = 0, question = 0;
    bool answered = false;
    // The cue was laid out for no screen: the question about its pages is answered Cancel,
    // which keeps the two pages as they are.
    ASSERT_TRUE(WaitFor([&] {
        for (const testchild::ShownWindow& window : screen.ManagedWindowsOf(program.pid)) {
            if (window.title == "Setup Assistant") {
                // The first start's question about the set-up assistant: "Open Cantivo".
                if (!answered)
                    Keys(window.id, {"Escape"});
                answered = true;
            } else if (window.title.find("Welcome") != std::string::npos)
                main = window.id;
            else if (window.title != "Start Page" && window.title != "Cantivo 4" && window.title != "Text")
                question = window.id;
        }
        return main != 0 && question != 0;
    })) << "the script's window or its question never showed";
    Keys(question, {"Escape"});

    // The viewers' column: the right-hand 300 pixels of the window's inside, where the
    // first start docks the viewers above the clock, apart from the decks on the left.
    std::vector<int> column;
    ASSERT_TRUE(WaitFor([&] { return ViewersColumn(screen, main, column); }));
    auto viewers = [&] {
        return LitInViewers(screen.Pixels(column[0], column[1], column[2], column[3]), column[2], column[3]);
    };
    // Both boxes are there, and dark, before anything is fired (the first page's single
    // letter lights next to nothing).
    std::pair<int, int> before;
    ASSERT_TRUE(WaitFor([&] { return (before = viewers()) == std::pair<int, int>{0, 0}; }))
        << "the Program and Preview boxes never showed: " << before.first << ", " << before.second;

    Keys(main, {"F10"});
    std::pair<int, int> first;
    EXPECT_TRUE(WaitFor([&] {
        first = viewers();
        return first.second > 100 && first.second > 3 * first.first;
    })) << "after the first page was fired, Program shows " << first.first << " lit pixels and Preview "
        << first.second << ": the Preview box does not show the full second page";

    Keys(main, {"F10"});
    std::pair<int, int> second;
    EXPECT_TRUE(WaitFor([&] {
        second = viewers();
        return second.first > 100 && second.first > 3 * first.first;
    })) << "the second page never reached the Program box";
    // What Preview showed is the page that then went live.
    EXPECT_NEAR(second.first, first.second, first.second / 3);
    Stop(program);
}

// Bars pressed (F7) before anything else in a fresh main window, once the Start Page is
// closed, show in the Program box, which follows the output without hosting it: a panic
// fire comes from no pane.
TEST_F(FirstStartUnderWindowManager, BarsPressedFirstShowInTheProgramBox)
{
    testchild::XScreen screen(name.c_str());
    ASSERT_TRUE(screen);
    testchild::Child program;
    const Window main = StartUntilShown(program, screen);
    ASSERT_NE(main, 0u) << "the main window never showed";
    ASSERT_NO_FATAL_FAILURE(CloseStartPage(screen, program.pid));

    std::vector<int> column;
    ASSERT_TRUE(WaitFor([&] { return ViewersColumn(screen, main, column); }));
    auto grab = [&] { return screen.Pixels(column[0], column[1], column[2], column[3]); };
    // The boxes are found while they are dark: the bars fill them with colour.
    std::vector<Band> boxes;
    ASSERT_TRUE(WaitFor([&] { return (boxes = ViewerBoxes(grab(), column[2], column[3])).size() >= 2; }))
        << "the Program and Preview boxes never showed";
    const Band programBox = boxes[0];
    const int area = (programBox.bottom - programBox.top) * (programBox.right - programBox.left);
    EXPECT_LT(LitIn(grab(), column[2], boxes, 0), area / 20);

    Keys(main, {"F7"});
    int lit = 0;
    EXPECT_TRUE(WaitFor([&] { return (lit = LitIn(grab(), column[2], boxes, 0)) > area / 3; }))
        << "after Bars the Program box shows " << lit << " lit pixels of " << area;
    Stop(program);
}

} // namespace
