// The busy cursor: the toolkit's wait cursor on every top-level window and none of their
// own on the windows inside while it lives; afterwards each window has exactly the cursor
// it had, and one set meanwhile keeps the new one.
#include "controls/gui/BusyCursor.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/cursor.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>

namespace {

GdkWindow* WindowOf(wxWindow* window)
{
    return gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
}

// Every toolkit window inside a top-level window, with its cursor.
std::map<GdkWindow*, GdkCursor*> CursorsInside(wxWindow* top)
{
    std::map<GdkWindow*, GdkCursor*> cursors;
    const std::function<void(GdkWindow*)> visit = [&](GdkWindow* window) {
        for (GList* child = gdk_window_peek_children(window); child; child = child->next) {
            auto* inner = static_cast<GdkWindow*>(child->data);
            cursors[inner] = gdk_window_get_cursor(inner);
            visit(inner);
        }
    };
    visit(WindowOf(top));
    return cursors;
}

TEST(BusyCursor, WaitsOverEveryWindowAndGivesEachItsOwnCursorBack)
{
    CountingFrame frame;
    auto* panel = new wxPanel(&frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 100));
    auto* hand = new wxPanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(50, 50));
    hand->SetCursor(wxCursor(wxCURSOR_HAND));
    new wxTextCtrl(panel, wxID_ANY, "text", wxPoint(60, 5));
    frame.Show();
    // A hidden box made earlier, as the cue box is, is covered too.
    auto* box = new wxDialog(&frame, wxID_ANY, "box", wxDefaultPosition, wxSize(200, 100));
    new wxTextCtrl(box, wxID_ANY, "text", wxPoint(5, 5));
    gtk_widget_realize(static_cast<GtkWidget*>(box->GetHandle()));
    PumpEvents();
    const auto before = CursorsInside(&frame);
    const auto boxBefore = CursorsInside(box);
    GdkCursor* frameBefore = gdk_window_get_cursor(WindowOf(&frame));
    ASSERT_NE(before.at(WindowOf(hand)), nullptr);
    ASSERT_GT(before.size(), 2u);

    GdkWindow* setMeanwhile = nullptr;
    const wxCursor cross(wxCURSOR_CROSS);
    {
        CBusyCursor busy;
        for (wxWindow* top : {static_cast<wxWindow*>(&frame), static_cast<wxWindow*>(box)}) {
            EXPECT_EQ(gdk_window_get_cursor(WindowOf(top)), wxHOURGLASS_CURSOR->GetCursor());
            for (const auto& [window, cursor] : CursorsInside(top))
                EXPECT_EQ(gdk_window_get_cursor(window), nullptr);
        }
        // The text field's own window is given a cursor of its own while the wait lasts.
        for (const auto& [window, cursor] : before)
            if (window != WindowOf(hand) && window != WindowOf(panel) && cursor) {
                setMeanwhile = window;
                gdk_window_set_cursor(window, cross.GetCursor());
                break;
            }
        ASSERT_NE(setMeanwhile, nullptr) << "the text field has an insertion cursor";
    }
    for (const auto& [window, cursor] : CursorsInside(&frame))
        EXPECT_EQ(cursor, window == setMeanwhile ? cross.GetCursor() : before.at(window));
    EXPECT_EQ(CursorsInside(box), boxBefore);
    EXPECT_EQ(gdk_window_get_cursor(WindowOf(&frame)), frameBefore);
    box->Destroy();
}

} // namespace
