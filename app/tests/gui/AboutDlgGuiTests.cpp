// The About box closes on Escape while its copyright text has the focus (a multi-line
// text keeps the key for itself).
#include "app/gui/AboutDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

TEST(AboutDlg, EscapeInTheCopyrightTextClosesTheBox)
{
    CAboutDlg box(nullptr, wxString(), "Pat", "Grace Church", "https://example.invalid/");
    auto* text = dynamic_cast<wxTextCtrl*>(box.FindWindow(CAboutDlg::IDC_COPYRIGHT));
    ASSERT_NE(text, nullptr);
    // The key typed on the display, as a user would (the box must have come up first).
    wxTimer press;
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        text->SetFocus();
        if (text->HasFocus() || box.IsActive())
            wxExecute("xdotool key Escape", wxEXEC_SYNC);
        else
            press.StartOnce(50);
    });
    wxTheApp->CallAfter([&] { press.StartOnce(200); });
    // A box that stays up fails the test rather than hang it.
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { box.EndModal(wxID_CANCEL); });
    giveUp.StartOnce(10000);
    EXPECT_EQ(box.ShowModal(), wxID_OK) << "Escape in the copyright text did not close the box";
}

} // namespace
