// The warnings with a "don't show again" box: what a tick does to the caller's flag and
// to the later calls, which must answer without a window.
#include "frame/gui/WarningDlg.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/stattext.h>

#include <functional>

namespace {

// Answers every warning that opens: ticks the box as told and presses a button; counts
// the windows, so a call that should stay silent is caught instead of hanging.
class WarningAnswerer : public wxEventFilter {
public:
    WarningAnswerer(bool tick, int button) : m_tick(tick), m_button(button) { wxEvtHandler::AddFilter(this); }
    ~WarningAnswerer() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_INIT_DIALOG)
            if (auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject())) {
                ++shown;
                dialog->CallAfter([this, dialog] {
                    if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(IDC_WARNING_TEXT)))
                        shownText = text->GetLabel();
                    if (auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(IDC_DONT_SHOW_AGAIN)))
                        box->SetValue(m_tick);
                    wxCommandEvent press(wxEVT_BUTTON, m_button);
                    press.SetEventObject(dialog);
                    dialog->ProcessWindowEvent(press);
                });
            }
        return Event_Skip;
    }

    int shown = 0;
    wxString shownText;

private:
    bool m_tick;
    int m_button;
};

struct TickCase {
    unsigned templateId;
    bool tick;
    int button;        // wxID_OK or wxID_CANCEL
    int answerNow;
    int flagAfter;
    int answerLater;   // of a call after this one
    bool laterShown;
};

} // namespace

TEST(WarningDlg, TheBoxDecidesTheFlagAndTheLaterAnswers)
{
    const TickCase cases[] = {
        // Ticked and Cancel: IDCANCEL now, IDOK later without a window.
        {IDD_WARN_ADD_SONG, true, wxID_CANCEL, IDCANCEL, 0, IDOK, false},
        {IDD_WARN_DELETE_STAGE_TEXT, true, wxID_CANCEL, IDCANCEL, 0, IDOK, false},
        {IDD_WARN_DELETE_STAGE_TEXT, true, wxID_OK, IDOK, 0, IDOK, false},
        // Unticked: the warning comes again.
        {IDD_WARN_ADD_SONG, false, wxID_OK, IDOK, 1, IDOK, true},
        // The overwrite question repeats the answer chosen with the box ticked.
        {IDD_WARN_OVERWRITE_FILE, true, wxID_CANCEL, IDCANCEL, 0, IDCANCEL, false},
        {IDD_WARN_OVERWRITE_FILE, true, wxID_OK, IDOK, 0, IDOK, false},
        {IDD_WARN_OVERWRITE_FILE, false, wxID_CANCEL, IDCANCEL, 1, IDOK, true},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templateId << " tick " << c.tick << " button " << c.button);
        int flag = 1;
        int answer = IDOK;
        {
            WarningAnswerer user(c.tick, c.button);
            CWarningDlg dialog(c.templateId, &flag, nullptr, &answer);
            EXPECT_EQ(dialog.DoModal(), c.answerNow);
            EXPECT_EQ(user.shown, 1);
        }
        EXPECT_EQ(flag, c.flagAfter);
        // The later call: the user (if asked) presses OK without ticking.
        for (int later = 0; later < 2; ++later) {
            WarningAnswerer user(false, wxID_OK);
            CWarningDlg again(c.templateId, &flag, nullptr, &answer);
            EXPECT_EQ(again.DoModal(), c.answerLater);
            EXPECT_EQ(user.shown, c.laterShown ? 1 : 0);
        }
    }
}

TEST(WarningDlg, AFlagAlreadyOffNeverOpensTheDialog)
{
    for (unsigned id : {IDD_WARN_ADD_SONG, IDD_WARN_DELETE_STAGE_TEXT, IDD_WARN_OVERWRITE_FILE}) {
        int flag = 0;
        WarningAnswerer user(false, wxID_CANCEL);
        CWarningDlg dialog(id, &flag, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK) << id;
        EXPECT_EQ(user.shown, 0) << id;
        EXPECT_EQ(flag, 0);
    }
}

TEST(WarningDlg, TheOverwriteQuestionNamesTheFile)
{
    int flag = 1;
    WarningAnswerer user(false, wxID_OK);
    CWarningDlg dialog(IDD_WARN_OVERWRITE_FILE, &flag, nullptr);
    dialog.m_strMessage = "File Hymns.cvs already exists. Overwrite file?";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(user.shownText, "File Hymns.cvs already exists. Overwrite file?");
}

TEST(WarningDlg, TheBackupPromptAnswersOkForEnable)
{
    for (int button : {wxID_OK, wxID_CANCEL}) {
        WarningAnswerer user(false, button);
        CWarnLibBackUpDisabled prompt(nullptr);
        EXPECT_EQ(prompt.DoModal(), button == wxID_OK ? IDOK : IDCANCEL);
        EXPECT_EQ(user.shown, 1);
    }
}
