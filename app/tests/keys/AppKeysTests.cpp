// Keys sent through the X server's test extension, as a user's keyboard sends them.
#include "app/WebAddresses.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/AppKeyboard.h"
#include "app/gui/DisplaySettingsGui.h"
#include "app/gui/EscapeHotKey.h"
#include "app/gui/QuilletApp.h"
#include "app/OptionsStorage.h"

#include "testsupport/TestEnvironment.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

// Null means the toolkit does not run on an X server. SendKey uses the result unchecked, so a test
// has to assert on it first, as the fixture's SetUp does.
Display* TestDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// Runs the event loop for a span of real time, not until the queue is empty, so events that arrive
// late within the span are handled too. The true passed to Yield makes a nested call return
// quietly instead of asserting.
void Pump(int milliseconds = 150)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// Modifiers go down before the key and come up after it, in reverse order. The closing Pump makes
// a call last at least 150 ms, and the interval tests count on that spacing.
void SendKey(KeySym sym, bool shift = false, bool ctrl = false)
{
    Display* x = TestDisplay();
    // The test extension presses physical keys, so a symbol is first turned into the key code that
    // the server's current layout gives it.
    const auto code = [&](KeySym s) { return static_cast<unsigned>(XKeysymToKeycode(x, s)); };
    if (ctrl)
        XTestFakeKeyEvent(x, code(XK_Control_L), True, 0);
    if (shift)
        XTestFakeKeyEvent(x, code(XK_Shift_L), True, 0);
    XTestFakeKeyEvent(x, code(sym), True, 0);
    XTestFakeKeyEvent(x, code(sym), False, 0);
    if (shift)
        XTestFakeKeyEvent(x, code(XK_Shift_L), False, 0);
    if (ctrl)
        XTestFakeKeyEvent(x, code(XK_Control_L), False, 0);
    // A round trip: the server has taken the keys and their events wait in our queue, so
    // the pump below sees them however late this process gets the processor.
    XSync(x, False);
    Pump();
}

// Stands in for the script's view: its fixed answers (three cues, unlocked, the focused cue can be
// fired) let the key handling go on to the commands, and the commands are written to log in the
// order they come.
class FakeScriptView : public IScriptViewCommands {
public:
    std::vector<std::string> log;
    int GetCueCount() const override { return 3; }
    bool HasRows() const override { return true; }
    int GetCurrentCueIndex() const override { return 0; }
    int GetCurrentPageIndex() const override { return 0; }
    unsigned GetSelectionState() const override { return 0; }
    bool CanFireFocusedCue() const override { return true; }
    bool IsScriptLocked() const override { return false; }
    bool CueArrayHasMediaCueInUse(int) const override { return true; }
    bool SelectionHasPictureMediaCue() const override { return true; }
    bool SelectionHasTextItem() const override { return true; }
    bool SelectionIsOnlyTextCues() const override { return true; }
    bool SelectionHasPictureContent() const override { return true; }
    void FireNextCue() override { log.push_back("next"); }
    void FireRelativeCue(int step) override { log.push_back("relative " + std::to_string(step)); }
    void OnPlaySelected() override { log.push_back("selected"); }
    void OnTypeAheadKey(int key) override { log.push_back("typeahead " + std::to_string(key)); }
    void SetMouseCapture(bool) override {}
    void RunCommand(int) override {}
};

class AppKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TestDisplay(), nullptr);
        // The parts are built from the fixture's fields when the callback runs, so a test changes
        // playbackMode, displayMode or remoteSet between two keys and need not rebuild the
        // keyboard.
        keyboard = std::make_unique<CAppKeyboard>([this] {
            KeyFilterParts parts;
            parts.scriptView = &view;
            parts.playbackMode = playbackMode;
            parts.displayMode = displayMode;
            parts.remoteSet = remoteSet;
            parts.intervalMs = 400;
            // Commands are collected rather than run; posted therefore shows which keys were taken
            // and in what order.
            parts.postCommand = [this](int id) { posted.push_back(id); };
            // The mode callbacks change the fixture's state as well as noting the call, so the
            // next key meets the mode that the last one left.
            parts.leavePlaybackMode = [this] {
                playbackMode = 0;
                events.push_back("leave playback");
            };
            parts.setDisplayMode = [this](int mode) {
                displayMode = mode;
                events.push_back("display " + std::to_string(mode));
            };
            return parts;
        });
        // The toolkit keeps just the pointer and does not own the filter, so TearDown has to take
        // it out before the fixture destroys keyboard.
        wxEvtHandler::AddFilter(keyboard.get());
        frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(50, 50), wxSize(400, 300));
        text = new wxTextCtrl(frame, wxID_ANY);
        // The main window hands its keys to the function keys first.
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (!keyboard->TranslateFunctionKey(event))
                event.Skip();
        });
        frame->Show();
        frame->Raise();
        // The window must be on the screen before the text field can take the focus; the second
        // wait lets the focus events arrive before the first key is sent.
        Pump(300);
        text->SetFocus();
        Pump(200);
    }
    void TearDown() override
    {
        wxEvtHandler::RemoveFilter(keyboard.get());
        // Destroy puts off deleting a top-level window until the event loop gets to it, hence the
        // pump. The text field goes with its parent frame.
        frame->Destroy();
        Pump(100);
    }

    FakeScriptView view;
    int playbackMode = 0, displayMode = 0, remoteSet = 0;
    std::vector<int> posted;
    std::vector<std::string> events;
    std::unique_ptr<CAppKeyboard> keyboard;
    wxFrame* frame = nullptr;
    wxTextCtrl* text = nullptr;
};

// Mode 5 is the mouse mode here. The second Right comes some 150 ms after the first, inside the
// 400 ms interval, and is dropped; after a further 450 ms the third is posted.
TEST_F(AppKeys, RemoteKeysInMouseModeAndTheInterval)
{
    playbackMode = 5;
    remoteSet = 3;
    SendKey(XK_Right);
    SendKey(XK_Right);   // well inside 400 ms of the first
    EXPECT_EQ(posted, (std::vector<int>{ID_PLAY_NEXT}));
    wxMilliSleep(450);
    SendKey(XK_Right);
    EXPECT_EQ(posted, (std::vector<int>{ID_PLAY_NEXT, ID_PLAY_NEXT}));

    posted.clear();
    remoteSet = 2;
    wxMilliSleep(450);   // the next key's interval runs across key sets
    SendKey(XK_b);
    SendKey(XK_n);
    // B and N are sent about 150 ms apart and both are expected, so a Previous does not hold back
    // the Next that follows it.
    EXPECT_EQ(posted, (std::vector<int>{ID_PLAY_PREVIOUS, ID_PLAY_NEXT}));
    // The remote's keys never reach the focused text field.
    EXPECT_TRUE(text->GetValue().empty());

    // Out of mouse mode B is a letter again.
    posted.clear();
    // The key set stays 2; the playback mode alone decides whether B is a command or text.
    playbackMode = 0;
    SendKey(XK_b);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(text->GetValue(), "b");
}

// Six modes give six Previous commands, though the presses follow each other within 400 ms: F9 is
// not subject to the remote's interval.
TEST_F(AppKeys, F9InEveryModeAndTheOverlayShortcut)
{
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        playbackMode = mode;
        SendKey(XK_F9);
    }
    EXPECT_EQ(posted, std::vector<int>(6, ID_PLAY_PREVIOUS));
    posted.clear();
    SendKey(XK_o, true, true);
    EXPECT_EQ(posted, (std::vector<int>{ID_OVERLAY_DISPLAY}));
}

// In the overlay the keys drive the script and none reaches the text field. With playback mode on
// as well, one Escape leaves playback mode and the overlay stays, as displayMode still being 1
// shows.
TEST_F(AppKeys, OverlaySpaceShiftSpaceAndEscape)
{
    displayMode = 1;
    SendKey(XK_space);
    SendKey(XK_space, true);
    SendKey(XK_Return);
    EXPECT_EQ(view.log, (std::vector<std::string>{"next", "relative -1", "selected"}));
    EXPECT_TRUE(text->GetValue().empty());
    SendKey(XK_Escape);
    EXPECT_EQ(displayMode, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"display 0"}));

    displayMode = 1;
    playbackMode = 5;
    events.clear();
    SendKey(XK_Escape);
    EXPECT_EQ(events, (std::vector<std::string>{"leave playback"}));
    EXPECT_EQ(displayMode, 1);
}

TEST_F(AppKeys, EscapeHotKeyReachesUsWhileAnotherClientHasTheFocus)
{
    CEscapeHotKeyRequests requests;
    // The grab's callback goes to the same keyboard object as ordinary keys, so the effect of
    // Escape can be read from events and displayMode as in the other tests.
    CX11EscapeGrab grab([this] { keyboard->OnHotKeyEscape(); });
    requests.SetGrab([&](bool on) { return grab.Grab(on); });
    displayMode = 1;
    requests.EnableEscapeHotKey(true, 1);   // entering the overlay
    ASSERT_TRUE(grab.IsGrabbed());

    // A second X client takes the keyboard focus.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 100, 200, 200, 0, 0, 0);
    XSelectInput(other, window, KeyPressMask | ExposureMask);
    XMapRaised(other, window);
    XSync(other, False);
    Pump(200);
    // The server refuses the focus to a window that is not yet viewable, so the window is mapped,
    // synced and given time first.
    XSetInputFocus(other, window, RevertToParent, CurrentTime);
    XSync(other, False);
    Pump(200);
    Window focus = 0;
    int revert = 0;
    // Without this check an Escape that came by the ordinary focus path could pass for one that
    // came through the grab.
    XGetInputFocus(other, &focus, &revert);
    EXPECT_EQ(focus, window);

    SendKey(XK_Escape);
    EXPECT_EQ(displayMode, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"display 0"}));

    // Request 8 lets go for a while; the key comes back with it.
    requests.EnableEscapeHotKey(false, 8);
    EXPECT_FALSE(grab.IsGrabbed());
    requests.EnableEscapeHotKey(true, 8);
    EXPECT_TRUE(grab.IsGrabbed());
    displayMode = 1;
    events.clear();
    SendKey(XK_Escape);
    EXPECT_EQ(events, (std::vector<std::string>{"display 0"}));

    // Given back when the control window returns: Escape goes to the focused client.
    requests.ReleaseOverlayRequest();
    EXPECT_FALSE(grab.IsGrabbed());
    // Overlay mode is set again so that an Escape reaching the program would leave an entry in
    // events; an empty list then proves that it did not arrive.
    displayMode = 1;
    events.clear();
    SendKey(XK_Escape);
    EXPECT_TRUE(events.empty());
    XEvent event;
    bool otherGotEscape = false;
    // The second connection has its own event queue, which Pump does not read. XCheckWindowEvent
    // returns at once when nothing matches, so the loop drains the waiting key presses and ends.
    while (XCheckWindowEvent(other, window, KeyPressMask, &event))
        otherGotEscape = otherGotEscape || XLookupKeysym(&event.xkey, 0) == XK_Escape;
    EXPECT_TRUE(otherGotEscape);

    XDestroyWindow(other, window);
    XCloseDisplay(other);
}

// Holding the right Ctrl key while the settings load turns the outputs off; the left one,
// held for a shortcut, does not.
TEST(RightCtrlEscape, OnlyTheRightCtrlKeyHeldCounts)
{
    Display* x = TestDisplay();
    ASSERT_NE(x, nullptr);
    CQuilletApp::InstallOptionsStorageHooks();
    // A reference into the global hooks, so it is last called before the hooks are reset at the
    // end of the test.
    const auto& held = GetOptionsStorageHooks().IsRightCtrlDown;
    ASSERT_TRUE(held);
    struct Case {
        KeySym key;
        bool counts;
    } const cases[] = {{NoSymbol, false}, {XK_Control_L, false}, {XK_Control_R, true}, {XK_Shift_R, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key == NoSymbol ? std::string("none") : std::string(XKeysymToString(c.key)));
        // Code 0 marks the case without a key: nothing is pressed or released, and the hook must
        // answer false.
        const unsigned code = c.key == NoSymbol ? 0u : static_cast<unsigned>(XKeysymToKeycode(x, c.key));
        if (code)
            XTestFakeKeyEvent(x, code, True, 0);
        XSync(x, False);
        Pump(50);
        EXPECT_EQ(held(), c.counts);
        if (code)
            XTestFakeKeyEvent(x, code, False, 0);
        XSync(x, False);
        Pump(50);
    }
    EXPECT_FALSE(held());
    // The hooks are global to the test program; emptying them keeps the application's functions
    // out of later tests.
    GetOptionsStorageHooks() = COptionsStorageHooks{};
}

// The test looks for its own process, whose frame is known, and compares the ids. For a process
// without a window, and for process 0, the answer is 0.
TEST(DisplaySettingsWindow, TopLevelWindowFoundByItsProcess)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "settings stand-in", wxPoint(10, 10), wxSize(200, 100));
    frame->Show();
    Pump(300);
    const unsigned long found = FindTopLevelWindowOfProcess(static_cast<long>(getpid()));
    ASSERT_NE(found, 0u);
    // The window found is the frame's own top-level X window (there is no window
    // manager frame under the test server).
    EXPECT_EQ(found, GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle())));
    EXPECT_EQ(FindTopLevelWindowOfProcess(999999), 0u);
    EXPECT_EQ(FindTopLevelWindowOfProcess(0), 0u);
    frame->Destroy();
    Pump(100);
}

TEST(AboutBox, WithoutCopyrightFileShowsTheBuiltInLine)
{
    const std::string folder = testsupport::MakeTempDir("program");
    CAboutDlg dialog(nullptr, wxString::FromUTF8(folder + "/"), "Ana", "Iglesia", "https://example.org/help");
    auto* text = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CAboutDlg::IDC_COPYRIGHT));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), wxString::FromUTF8(kBuiltInCopyrightLine));
    EXPECT_NE(dialog.FindWindow(CAboutDlg::IDC_VERSION), nullptr);
    EXPECT_EQ(FormatAboutVersion("4", "0", "17"), "Cantivo 4.0 build 17");
}

} // namespace
