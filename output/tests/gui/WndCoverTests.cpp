// The X headers' macros (None, Bool, ...) must come after the test and toolkit headers.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "output/gui/WndCover.h"
#include "testsupport/EventPump.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <X11/Xlib.h>

namespace {

// Checks when an output needs its cover, and that a laid cover takes the clicks aimed at an
// embedded player. The first test puts a table of states through IsCoverUnneeded and touches no
// window. The second lays a cover over an Output, asks the X server which window lies at the
// player's centre and sends a click to that window. It needs a running X display, and it runs the
// event loop between a step and the checks that depend on delivered events.
Display* XDisplayOf()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// The deepest X window under a screen point: where the server sends a click there.
::Window WindowAt(int x, int y)
{
    Display* d = XDisplayOf();
    ::Window root = DefaultRootWindow(d), window = root, child = 0, r = 0;
    // XQueryPointer names only the child that holds the pointer, so the pointer itself is moved to
    // the point first.
    XWarpPointer(d, None, root, 0, 0, 0, 0, x, y);
    XSync(d, False);
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Each round goes one level down. The child is 0 once the pointer is in none of the window's
    // children, which leaves the deepest window.
    while (XQueryPointer(d, window, &r, &child, &rx, &ry, &wx, &wy, &mask) && child)
        window = child;
    return window;
}

// An output window with an embedded "player" that counts the clicks it gets.
struct Output {
    Output()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(50, 50), wxSize(400, 300));
        output = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        player = new wxPanel(output, wxID_ANY, wxPoint(50, 50), wxSize(300, 200));
        player->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { ++playerClicks; });
        frame->Show();
        YieldRounds(20);
    }
    ~Output() { frame->Destroy(); }
    // Half of the player's 300x200, turned into the screen coordinates that WindowAt and Click
    // take.
    wxPoint PlayerCentre() const { return player->ClientToScreen(wxPoint(150, 100)); }
    wxFrame* frame;
    wxPanel* output;
    wxPanel* player;
    int playerClicks = 0;
};

// The event goes straight to the given window, whatever lies above it, so the caller finds the
// window with WindowAt first. The handlers run only when the event loop does.
void Click(::Window window, int x, int y)
{
    Display* d = XDisplayOf();
    XEvent e = {};
    e.xbutton.type = ButtonPress;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x_root = x;
    e.xbutton.y_root = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, window, True, ButtonPressMask, &e);
    e.xbutton.type = ButtonRelease;
    XSendEvent(d, window, True, ButtonReleaseMask, &e);
    XFlush(d);
}

} // namespace

TEST(WndCover, WhenTheOutputNeedsItsCover)
{
    struct Case {
        CoverState state;
        bool unneeded;
    };
    // The one state in the first group that needs a cover; the five after it each change a single
    // field, and that alone makes the cover unneeded.
    CoverState web;
    web.itemShown = web.hideCursor = web.hasPlayerOrHostedView = web.outputVisible = true;
    CoverState noItem = web;
    noItem.itemShown = false;
    CoverState cursorShown = web;
    cursorShown.hideCursor = false;
    CoverState overWeb = web;
    overWeb.showCursorOverAnimationAndWeb = true;
    CoverState nothingEmbedded = web;
    nothingEmbedded.hasPlayerOrHostedView = false;
    CoverState hidden = web;
    hidden.outputVisible = false;
    // A slide show needs its cover even with the cursor shown and no player, but not on a hidden
    // output.
    CoverState slides = cursorShown;
    slides.slideShow = true;
    slides.hasPlayerOrHostedView = false;
    slides.showCursorOverAnimationAndWeb = true;
    CoverState slidesHidden = slides;
    slidesHidden.outputVisible = false;
    for (const Case& c : {Case{web, false}, Case{noItem, true}, Case{cursorShown, true}, Case{overWeb, true},
                          Case{nothingEmbedded, true}, Case{hidden, true}, Case{slides, false},
                          Case{slidesHidden, true}})
        EXPECT_EQ(IsCoverUnneeded(c.state), c.unneeded);
}

TEST(WndCover, ClicksOverAnEmbeddedPlayerReachTheCover)
{
    Output out;
    // Declared after the output, so it is destroyed before the window it was created on.
    CWndCover cover;
    ASSERT_TRUE(cover.Create(out.output));
    int handedFocus = 0;
    cover.SetClickHandler([&] { ++handedFocus; });
    cover.SetHideCursor(true);
    CoverState web;
    web.itemShown = web.hideCursor = web.hasPlayerOrHostedView = web.outputVisible = true;
    cover.UpdateCover(web);
    YieldRounds(20);
    EXPECT_TRUE(cover.IsVisible());
    EXPECT_FALSE(out.output->IsEnabled());
    int x = 0, y = 0, w = 0, h = 0;
    cover.GetPlacement(x, y, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);

    const wxPoint centre = out.PlayerCentre();
    const ::Window under = WindowAt(centre.x, centre.y);
    ASSERT_NE(under, 0u);
    EXPECT_EQ(under, cover.GetXWindow());
    Click(under, centre.x, centre.y);
    YieldRounds(20);
    EXPECT_EQ(cover.GetClickCount(), 1);
    EXPECT_EQ(handedFocus, 1);
    EXPECT_EQ(out.playerClicks, 0);

    // Minimised: hidden, and laid again on restore because it is still meant to show.
    cover.FollowOutputWindow(1);
    EXPECT_FALSE(cover.IsVisible());
    EXPECT_TRUE(cover.IsShown());
    cover.FollowOutputWindow(0);
    EXPECT_TRUE(cover.IsVisible());
    // -1 forgets it; a later re-lay does not bring it back.
    cover.FollowOutputWindow(-1);
    EXPECT_FALSE(cover.IsShown());
    cover.FollowOutputWindow(0);
    EXPECT_FALSE(cover.IsVisible());
    YieldRounds(20);
    EXPECT_NE(WindowAt(centre.x, centre.y), under);

    // With the cursor shown over web pages the output needs no cover and stays enabled.
    cover.FollowOutputWindow(5);
    // After -1 a 0 left the cover hidden, but 5 shows it again, so the update below has a visible
    // cover to take away.
    EXPECT_TRUE(cover.IsVisible());
    web.showCursorOverAnimationAndWeb = true;
    cover.UpdateCover(web);
    EXPECT_FALSE(cover.IsVisible());
    EXPECT_TRUE(out.output->IsEnabled());
}
