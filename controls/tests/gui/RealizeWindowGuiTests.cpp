// A hidden window's toolkit windows made before its first show: every window below it,
// hidden pages too, and nothing of it shown.
#include "controls/gui/RealizeWindow.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {

// GTK can realize a widget, giving it its window resources, without showing it. The test realizes
// a dialog that was never shown, with one ordinary and one hidden page, and checks the dialog,
// both pages and their text controls. It then shows the dialog to prove that normal display still
// works.
bool Realized(wxWindow* window)
{
    return gtk_widget_get_realized(static_cast<GtkWidget*>(window->GetHandle()));
}

TEST(RealizeWindow, EveryWindowBelowAHiddenOneIsMadeAndNothingIsShown)
{
    CountingFrame frame;
    auto* box = new wxDialog(&frame, wxID_ANY, "box", wxDefaultPosition, wxSize(300, 200));
    auto* page = new wxPanel(box, wxID_ANY, wxPoint(0, 0), wxSize(100, 80));
    auto* onPage = new wxTextCtrl(page, wxID_ANY, "text", wxPoint(5, 5));
    auto* hiddenPage = new wxPanel(box, wxID_ANY, wxPoint(100, 0), wxSize(100, 80));
    auto* onHiddenPage = new wxTextCtrl(hiddenPage, wxID_ANY, "text", wxPoint(5, 5));
    hiddenPage->Hide();
    // Proves that creation alone does not realize the control, so the later checks really measure
    // RealizeHiddenWindow.
    ASSERT_FALSE(Realized(onPage));

    RealizeHiddenWindow(box);
    for (wxWindow* window : {static_cast<wxWindow*>(box), static_cast<wxWindow*>(page), static_cast<wxWindow*>(onPage),
                             static_cast<wxWindow*>(hiddenPage), static_cast<wxWindow*>(onHiddenPage)})
        EXPECT_TRUE(Realized(window)) << window->GetClassInfo()->GetClassName();
    EXPECT_FALSE(box->IsShown());
    EXPECT_FALSE(hiddenPage->IsShown());
    // Asks GTK itself, since IsShown only reports the toolkit's own flag.
    EXPECT_FALSE(gtk_widget_get_mapped(static_cast<GtkWidget*>(box->GetHandle())));

    // Shown as usual afterwards.
    box->Show();
    PumpEvents();
    EXPECT_TRUE(box->IsShownOnScreen());
    EXPECT_TRUE(onPage->IsShownOnScreen());
    // Being realized does not make it visible: its parent page is still hidden.
    EXPECT_FALSE(onHiddenPage->IsShownOnScreen());
    box->Destroy();
}

} // namespace
