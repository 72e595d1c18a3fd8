// The visible text control in its container, driven by real key presses (xdotool) and
// mouse clicks under the X server: the key filtering, dead keys, notifications that the
// container forwards, pictures under the mouse and the painted page.
#include "editor/TextDocument.h"
#include "editor/gui/TextControlEditWnd.h"
#include "editor/gui/TextControlWindow.h"

#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"

#include <cairo.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds a frame, a panel, the container and its text control for each test, then shows and
// focuses them so that input sent through the X server lands in the control. Bindings on the
// panel, the container's parent, record what the container passes up in codes, ids, pages and
// clickPoint. Input arrives asynchronously, so tests send keys or clicks first and then poll the
// document or these records through PumpUntil, WaitText and WaitCode.
class TextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
        frame = new wxFrame(nullptr, wxID_ANY, "text", wxPoint(0, 0), wxSize(700, 500));
        host = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(700, 500));
        container = new CTextControlEditWnd;
        ASSERT_TRUE(container->Create(host, wxRect(10, 10, 600, 400)));
        control = container->EnsureTextControl(0);
        ASSERT_NE(control, nullptr);
        // Asking again with the same argument must hand back the existing control, not make a
        // second one.
        EXPECT_EQ(container->EnsureTextControl(0), control);
        // Each notification adds one entry to both codes and ids, so equal indexes belong
        // together. One event from another object turns fromContainer false for the rest of the
        // test.
        host->Bind(EVT_TEXTCTRL_NOTIFY, [this](CTextControlNotifyEvent& e) {
            codes.push_back(e.GetCode());
            ids.push_back(e.GetId());
            fromContainer = fromContainer && e.GetEventObject() == container;
            if (e.GetCode() == TextNotifyClick)
                clickPoint = e.GetPoint();
        });
        host->Bind(EVT_TEXTCTRL_PAGE_UP, [this](wxCommandEvent&) { pages.push_back(-1); });
        host->Bind(EVT_TEXTCTRL_PAGE_DOWN, [this](wxCommandEvent&) { pages.push_back(1); });
        frame->Show();
        frame->Raise();
        Focus();
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion ended SetUp early, hence the null check. Destroying
        // the frame takes its child windows along; wxWidgets deletes a top-level window only
        // later, from the event loop, so events are pumped afterwards.
        if (frame)
            frame->Destroy();
        PumpEvents(30);
    }

    wxWindow* Window() const { return control->GetWindow(); }

    void Focus()
    {
        // The frame's X window must exist and be shown before its id can be handed to xdotool. The
        // X focus goes to the frame first, and then the toolkit moves it to the control's window
        // inside.
        PumpUntil([this] { return frame->IsShownOnScreen(); });
        GdkWindow* gdk = gtk_widget_get_window(frame->GetHandle());
        const std::string command = "xdotool windowfocus " + std::to_string(GDK_WINDOW_XID(gdk)) + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Window()->SetFocus();
        ASSERT_TRUE(PumpUntil([this] { return Window()->HasFocus(); }));
    }

    // Real key presses through the X server, as a user's keyboard gives them.
    void Keys(const std::string& keys)
    {
        // Spaces separate key presses and a plus joins a chord, as in "ctrl+a ctrl+x". A fatal
        // assertion leaves only this helper, so the calling test runs on.
        ASSERT_EQ(std::system(("xdotool key --delay 15 " + keys).c_str()), 0);
        PumpEvents(150);
    }
    void TypeText(const std::string& text)
    {
        // The text stands in single quotes for the shell, so it must not contain a single quote
        // itself.
        ASSERT_EQ(std::system(("xdotool type --delay 15 '" + text + "'").c_str()), 0);
        PumpEvents(150);
    }

    wxString Text() const { return FromU32(control->Document().Text()); }
    bool WaitText(const wxString& expected)
    {
        return PumpUntil([&] { return Text() == expected; });
    }
    bool WaitCode(int code)
    {
        // Searches everything recorded so far, so an earlier notification with the same code also
        // satisfies it. Clear codes before a step whose own notification matters.
        return PumpUntil([&] { return std::find(codes.begin(), codes.end(), code) != codes.end(); });
    }

    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    CTextControlEditWnd* container = nullptr;
    CTextControl* control = nullptr;
    std::vector<int> codes;
    std::vector<int> ids;   // of the control that sent each notification
    // -1 for each page up and 1 for each page down that reached the panel, in order of arrival.
    std::vector<int> pages;
    bool fromContainer = true;
    wxPoint clickPoint;
};

} // namespace

TEST_F(TextWindowTest, TypingEnterKeysAndTheEnds)
{
    TypeText("Hello");
    ASSERT_TRUE(WaitText("Hello"));
    EXPECT_TRUE(WaitCode(TextNotifyChanged));
    Keys("shift+Return");
    TypeText("x");
    Keys("ctrl+Return");
    // Shift+Return puts in a vertical tab and Ctrl+Return a form feed, each a single character of
    // the text.
    EXPECT_TRUE(WaitText(wxString("Hello\vx\f")));

    // Delete at the end and Backspace at the start delete nothing and tell the parent.
    codes.clear();
    Keys("Delete");
    EXPECT_TRUE(WaitCode(TextNotifyDeleteAtEnd));
    Keys("ctrl+Home BackSpace");
    EXPECT_TRUE(WaitCode(TextNotifyBackspaceAtStart));
    EXPECT_EQ(Text(), wxString("Hello\vx\f"));
    EXPECT_TRUE(fromContainer);

    // Select all and cut through the accelerator table empty it.
    Keys("ctrl+a ctrl+x");
    EXPECT_TRUE(WaitText(""));
}

TEST_F(TextWindowTest, DeadAcuteThenETypesEAcute)
{
    // The test server's keymap has no dead keys: give a spare key code the dead acute, and
    // wait until the toolkit knows it, so the key press reaches the input method as one.
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    auto mapped = [keymap] {
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        // GDK allocates the key array, so it is freed on every call; g_free accepts the null left
        // when nothing was found.
        const bool found = gdk_keymap_get_entries_for_keyval(keymap, GDK_KEY_dead_acute, &keys, &count) && count > 0;
        g_free(keys);
        return found;
    };
    // The mapping belongs to the X server and outlives this test, so it is added only when absent.
    if (!mapped()) {
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        KeySym* syms = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        int spare = 0;
        // Takes the highest key code whose symbols are all empty. The table holds perCode symbols
        // for each code, starting at minCode: with minCode 8 and perCode 7, symbol 3 of code 10 is
        // at (10 - 8) * 7 + 3 = 17.
        for (int code = maxCode; code >= minCode && spare == 0; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && syms[(code - minCode) * perCode + i] == NoSymbol;
            if (empty)
                spare = code;
        }
        XFree(syms);
        // X key codes start at 8, so 0 can stand for none found.
        ASSERT_NE(spare, 0);
        KeySym dead = XK_dead_acute;
        XChangeKeyboardMapping(display, spare, 1, &dead, 1);
        // Waits until the server has handled the change; GDK hears of it through an event, which
        // the polling below lets in.
        XSync(display, False);
        ASSERT_TRUE(PumpUntil(mapped));
    }
    Keys("dead_acute e");
    EXPECT_TRUE(WaitText(wxString::FromUTF8("é"))) << Text();
}

TEST_F(TextWindowTest, PageKeysGoToTheParentsParent)
{
    TypeText("one");
    ASSERT_TRUE(WaitText("one"));
    control->SetSel(0, 2);
    Keys("Prior");
    // An event that must not come cannot be polled for; the pumping at the end of Keys gives it
    // time to show up.
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(Text(), "one");
    Keys("End Prior");
    ASSERT_TRUE(PumpUntil([this] { return pages.size() == 1; }));
    EXPECT_EQ(pages[0], -1);
    Keys("Next");
    ASSERT_TRUE(PumpUntil([this] { return pages.size() == 2; }));
    EXPECT_EQ(pages[1], 1);
}

TEST_F(TextWindowTest, ReadOnlyControlTakesNoEdits)
{
    TypeText("abc");
    ASSERT_TRUE(WaitText("abc"));
    // A host's menu command reaches the control through its window.
    wxCommandEvent dash(wxEVT_MENU, TextCmdEmDash);
    // ProcessEvent runs the handler before it returns, so the text can be checked without waiting.
    Window()->GetEventHandler()->ProcessEvent(dash);
    ASSERT_EQ(Text(), wxString::FromUTF8("abc\u2014"));
    Keys("BackSpace");
    ASSERT_TRUE(WaitText("abc"));
    control->SetEditMode(TextEditModeReadOnly);
    Window()->GetEventHandler()->ProcessEvent(dash);
    Keys("BackSpace x ctrl+b ctrl+Return");
    TypeText("zz");
    EXPECT_EQ(Text(), "abc");
    // Ctrl+B would not show in the text, so the format of the first run is checked as well.
    EXPECT_FALSE(control->Document().Run(control->Document().RunIndexAt(0)).bold);
}

TEST_F(TextWindowTest, PlainPasteAndPasteSpecial)
{
    TypeText("ab");
    ASSERT_TRUE(WaitText("ab"));
    Keys("ctrl+a ctrl+b ctrl+c End");
    ASSERT_TRUE(control->Document().Run(control->Document().RunIndexAt(0)).bold);
    // Bold off at the caret: plain text takes the caret's format, not the copied one.
    Keys("ctrl+b ctrl+v");
    ASSERT_TRUE(WaitText("abab"));
    // Position 2 is the first character of the plain paste; position 4 below is the first one of
    // the special paste, which keeps the copied bold.
    EXPECT_FALSE(control->Document().Run(control->Document().RunIndexAt(2)).bold);
    ASSERT_TRUE(control->OnCommand(TextCmdPasteSpecial));
    ASSERT_TRUE(WaitText("ababab"));
    EXPECT_TRUE(control->Document().Run(control->Document().RunIndexAt(4)).bold);
}

TEST_F(TextWindowTest, ClickOnAPictureSelectsItAndAfterItMovesPast)
{
    const std::string dir = testsupport::MakeTempDir("pic");
    const std::string png = dir + "/p.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, png.c_str());
    cairo_surface_destroy(surface);

    TypeText("ab");
    ASSERT_TRUE(WaitText("ab"));
    control->SetSel(1, 1);
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    ASSERT_NE(control->InsertImage(1440, wxString::FromUTF8(png), cf, -1, 0), 0);
    PumpEvents(100);

    // The picture's box on the screen.
    const double scale = control->ViewScale(Window()->GetClientSize().x);
    // The picture takes one character position, 1 to 2, so the caret boxes at its two ends give
    // its left and right edges.
    control->SetSel(1, 1);
    int page, x0, top, height;
    control->CaretBoxInView(page, x0, top, height);
    control->SetSel(2, 2);
    int x1;
    control->CaretBoxInView(page, x1, top, height);
    const int scroll = static_cast<CTextControlWindow*>(Window())->GetScrollY();
    // View units are scaled to pixels before the scroll offset, already in pixels, is taken off.
    // With x0 1000, x1 1900, top + height 1200, scale 0.1 and scroll 30, this gives (145, 70),
    // inside the picture, and the next point is (192, 84), just right of it.
    const wxPoint inside = Window()->ClientToScreen(
        wxPoint(int((x0 + x1) / 2 * scale), int((top + height - 200) * scale) - scroll));
    const wxPoint after = Window()->ClientToScreen(wxPoint(int(x1 * scale) + 2, int((top + height - 60) * scale) - scroll));

    wxUIActionSimulator sim;
    sim.MouseMove(inside);
    PumpEvents(50);
    sim.MouseClick();
    CharRange sel;
    ASSERT_TRUE(PumpUntil([&] {
        control->GetSel(sel);
        return sel.cpMin == 1 && sel.cpMax == 2;
    })) << sel.cpMin << "-" << sel.cpMax;

    // The first click may have been recorded already; without this the wait for the second one
    // could pass on it.
    codes.clear();
    sim.MouseMove(after);
    PumpEvents(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] {
        control->GetSel(sel);
        return sel.cpMin == 2 && sel.cpMax == 2;
    })) << sel.cpMin << "-" << sel.cpMax;
    EXPECT_TRUE(WaitCode(TextNotifyClick));
    // The notification carries the point in the window's client coordinates; one pixel of rounding
    // is allowed.
    EXPECT_NEAR(clickPoint.x, Window()->ScreenToClient(after).x, 1);

    // Backspace takes the picture as one unit.
    Keys("BackSpace");
    EXPECT_TRUE(WaitText("ab"));
    EXPECT_TRUE(control->Document().Objects().empty());
}

TEST_F(TextWindowTest, PaintedPageEqualsRenderPage)
{
    control->SetRtf(wxString(), false);
    control->SetFormattedText(wxS("Amazing grace\nhow sweet the sound"), [] {
        CHARFORMAT2W cf;
        InitDefaultCharFormat(cf);
        SetFaceName(cf, wxS("Liberation Sans"));
        return cf;
    }(), [] {
        ParaFormatRecord pf;
        InitParaFormat(pf);
        return pf;
    }());
    control->SetViewMode(ViewModePage);
    auto* window = static_cast<CTextControlWindow*>(Window());
    // A caret drawn in the window would count as differing pixels.
    window->SetCaretHidden(true);
    window->Refresh();
    PumpEvents(200);

    const int width = window->GetClientSize().x;
    const RgbaImage expected = control->RenderPage(width, 0, true);
    const wxImage shown = testsupport::GrabWindow(window);
    const int rows = std::min(expected.height, shown.GetHeight());
    // Makes sure there are enough common rows for the comparison to mean something.
    ASSERT_GT(rows, 50);
    int differing = 0;
    int lit = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &expected.pixels[(size_t(y) * size_t(expected.width) + size_t(x)) * 4];
            // The page over the black window: premultiplied by its alpha.
            const int r = (p[0] * p[3] + 127) / 255;
            // Only red is compared. A value of 200 with alpha 128 gives (25600 + 127) / 255 = 100,
            // which is not lit; a difference of up to 2 is tolerated.
            lit += r > 128;
            differing += std::abs(r - shown.GetRed(x, y)) > 2;
        }
    // Two black images would match as well, so a fair number of bright pixels must be there.
    EXPECT_GT(lit, 200);
    EXPECT_EQ(differing, 0);
}

TEST_F(TextWindowTest, HiddenInstanceSendsNothingAndItsWindowDeletesIt)
{
    auto* hidden = new CTextControl;
    ASSERT_TRUE(hidden->Create(container, wxRect(0, 0, 100, 50), true, false, 1334));
    wxWindow* window = hidden->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(hidden->GetEditMode(), TextEditModeDisabled);
    // The hidden control starts disabled, so it is made editable before a character is typed into
    // it.
    hidden->SetEditMode(TextEditModeEditable);
    hidden->TypeChar(U'a');
    hidden->Notify(TextNotifyFocus);
    EXPECT_EQ(hidden->GetTextLength(), 1);
    PumpEvents(100);
    // Both the edit and the explicit Notify must stay silent: no entry may carry the hidden
    // control's id.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1334), 0);
    EXPECT_GT(std::count(ids.begin(), ids.end(), 1333), 0);   // the visible one did speak

    // The container's own control goes with its window and the container forgets it.
    bool destroyed = false;
    Window()->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Destroy events of child windows travel up to this handler too, so only the one from the
        // window itself counts.
        destroyed = destroyed || e.GetEventObject() == Window();
        e.Skip();
    });
    Window()->Destroy();
    // From here on control is gone, so neither it nor Window() may be used; the hidden window is
    // reached through the pointer saved earlier.
    ASSERT_TRUE(PumpUntil([&] { return container->GetTextControl() == nullptr; }));
    EXPECT_TRUE(destroyed);
    window->Destroy();   // deletes the hidden instance with it
    PumpEvents(30);
}
