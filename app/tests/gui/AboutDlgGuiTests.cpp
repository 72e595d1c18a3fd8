// The About box closes on Escape while its copyright text has the focus (a multi-line
// text keeps the key for itself): the box takes the key before its controls do.
#include "app/gui/AboutDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>

namespace {

TEST(AboutDlg, EscapeInTheCopyrightTextClosesTheBox)
{
    CAboutDlg box(nullptr, wxString(), "Pat", "Grace Church", "https://example.invalid/");
    auto* text = dynamic_cast<wxTextCtrl*>(box.FindWindow(CAboutDlg::IDC_COPYRIGHT));
    ASSERT_NE(text, nullptr);
    wxTheApp->CallAfter([text] {
        text->SetFocus();
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(text);
        text->ProcessWindowEvent(escape);
    });
    EXPECT_EQ(box.ShowModal(), wxID_OK);
}

} // namespace
