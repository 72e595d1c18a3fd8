// The help window over the books the build makes: a dialog's Help button opens it at the
// dialog's topic, in the program's language.
#include "app/AppOptions.h"
#include "app/HelpBook.h"
#include "app/ProfileAccess.h"
#include "app/Startup.h"
#include "app/WebAddresses.h"
#include "app/gui/HelpBookWindow.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/PropertySheet.h"
#include "library/SongLibrary.h"
#include "platform/MessageBox.h"
#include "testsupport/GtkWarnings.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/bookctrl.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/image.h>

namespace {

wxString BookPath(int language)
{
    return GetHelpBookPath(GetHelpFilePath(wxString(CANTIVO_BINARY_DIR) + "/bin/", language));
}

void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

wxBookCtrlBase* FindBook(wxWindow& window)
{
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window))
        return book;
    for (wxWindow* child : window.GetChildren())
        if (wxBookCtrlBase* book = FindBook(*child))
            return book;
    return nullptr;
}

} // namespace

TEST(HelpBookWindow, TheSettingsDialogsHelpOpensTheBookAtThePagesTopic)
{
    MessageBoxTestMode::Clear();
    wxRemoveFile(GetSettingsIniPath());
    ASSERT_TRUE(PrepareSettingsFile());
    GetAppProfile().UseIniProfile();
    GetAppOptions().CopyGroups(CAppOptions(), OPTGROUP_ALL);
    TheSongLibrary().Close();
    SetHelpBookCheck(nullptr);
    // The book's pages carry pictures, as in the program.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    struct Case {
        int language;
        const char* contents;   // the window's first tab
    } const cases[] = {{LANGUAGE_ENGLISH, "Contents"}, {LANGUAGE_SPANISH, "Contenido"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        testsupport::GtkWarnings warnings;
        const std::optional<HelpBookProject> project = ReadHelpBookProject(BookPath(c.language));
        ASSERT_TRUE(project.has_value());
        auto help = std::make_unique<CHelpBookWindow>(BookPath(c.language), c.language == LANGUAGE_SPANISH);
        GetSettingsHooks() = {};
        GetSettingsHooks().winHelp = [&](uint32_t context) { help->ShowTopic(context); };
        CAppOptions working(GetAppOptions());
        auto* dialog = new CSettingsDlg(nullptr, working);
        wxFrame* opened = nullptr;
        // The dialog runs modal, as in the program: its Help returns at once (the help
        // window takes no grab that would hold the dialog until the help closes).
        const auto pressHelp = [&] {
            for (auto [index, context] : {std::pair{int(CSettingsDlg::PageRemotes), helptopic::kSettingsRemotes},
                                          std::pair{int(CSettingsDlg::PageScriptPane), helptopic::kSettingsScriptPane}}) {
                // The help window's close button works while the dialog is up; it only
                // hides the window, and the next Help shows the same one at the topic.
                if (opened) {
                    gtk_window_close(GTK_WINDOW(opened->GetHandle()));
                    Pump();
                    EXPECT_FALSE(opened->IsShown());
                }
                dialog->SetStartPage(index);
                wxWindow* button = dialog->FindWindow(SettingsControlId(IDC_SETTINGS_HELP));
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->IsEnabled());
                // Runs inside the grab's own event loop if the help window takes one.
                wxTheApp->CallAfter([&] {
                    if (wxFrame* frame = help->GetFrame(); frame && frame->IsGrabbed()) {
                        ADD_FAILURE() << "the help window holds the dialog's Help";
                        frame->RemoveGrab();
                    }
                });
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->ProcessWindowEvent(click);
                Pump();
                ASSERT_NE(help->GetFrame(), nullptr);
                EXPECT_TRUE(help->GetFrame()->IsShown());
                EXPECT_EQ(help->GetShownPage(), *project->PageOf(context)) << context;
                wxBookCtrlBase* tabs = FindBook(*help->GetFrame());
                ASSERT_NE(tabs, nullptr);
                for (size_t i = 0; i < tabs->GetPageCount(); ++i)
                    EXPECT_GT(tabs->GetPage(i)->GetSize().GetHeight(), help->GetFrame()->FromDIP(200)) << i;
                if (opened) {
                    EXPECT_EQ(help->GetFrame(), opened);
                }
                opened = help->GetFrame();
            }
        };
        dialog->CallAfter([&] {
            pressHelp();
            dialog->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        ASSERT_NE(help->GetFrame(), nullptr);
        wxBookCtrlBase* tabs = FindBook(*help->GetFrame());
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetPageText(0), wxString::FromUTF8(c.contents));
        EXPECT_TRUE(help->GetFrame()->GetTitle().StartsWith(project->title)) << help->GetFrame()->GetTitle();
        dialog->Destroy();
        help.reset();
        Pump();
        EXPECT_TRUE(warnings.Messages().empty()) << warnings.Text();
    }
    GetSettingsHooks() = {};
}

// F1 in a property sheet (the set-up assistant, script properties, the packer) is the
// program's Help, which opens the topic the sheet's opener set; other keys stay the sheet's.
TEST(HelpBookWindow, FOneInAPropertySheetAsksForHelp)
{
    std::vector<int> translated;
    SetFunctionKeyTranslator([&](const wxKeyEvent& event) {
        translated.push_back(event.GetKeyCode());
        return true;
    });
    auto* sheet = new CSPPropertySheet(nullptr, wxID_ANY, "Sheet");
    for (int key : {int(WXK_F1), int(WXK_F5), int(WXK_RETURN)}) {
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = key;
        press.SetEventObject(sheet);
        sheet->ProcessWindowEvent(press);
    }
    EXPECT_EQ(translated, std::vector<int>{WXK_F1});
    SetFunctionKeyTranslator(nullptr);
    sheet->Destroy();
}

TEST(HelpPlacement, BesideTheCallerElseOnTheSideWithMoreRoom)
{
    const wxRect screen(0, 0, 1920, 1050);
    const wxSize help(960, 700);
    struct Case {
        wxRect caller;
        wxPoint at;
    } const cases[] = {
        {{100, 200, 600, 400}, {700, 200}},     // room on its right
        {{1200, 100, 600, 400}, {240, 100}},    // only on its left
        {{500, 600, 900, 400}, {960, 350}},     // no side has room: the right has more; kept on screen
        {{0, 0, 1920, 1050}, {960, 0}},         // a window as large as the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceBeside(c.caller, help, screen), wxRect(c.at, help)) << c.caller.x << "," << c.caller.y;
}

// The help window opens beside the window it was asked from, in the language's words
// (its status too), with its contents' titles whole; closed and asked for again, it comes
// back where the reader left it.
TEST(HelpBookWindow, OpensBesideItsCallerAndThenWhereTheReaderLeftIt)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int language : {LANGUAGE_ENGLISH, LANGUAGE_SPANISH}) {
        SCOPED_TRACE(language);
        auto help = std::make_unique<CHelpBookWindow>(BookPath(language), language == LANGUAGE_SPANISH);
        auto* caller = new wxFrame(nullptr, wxID_ANY, "caller", wxPoint(40, 60), wxSize(500, 400));
        caller->Show();
        caller->Raise();
        caller->SetFocus();
        Pump();
        ASSERT_TRUE(help->ShowTopic(0));
        Pump();
        wxFrame* frame = help->GetFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->GetScreenRect().Intersects(caller->GetScreenRect()))
            << "the help covers its caller: " << frame->GetScreenRect().x << "," << frame->GetScreenRect().y;
        ASSERT_NE(frame->GetStatusBar(), nullptr);
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), language == LANGUAGE_SPANISH ? "Listo" : "Done");

        frame->Move(700, 80);
        Pump();
        const wxPoint left = frame->GetPosition();
        gtk_window_close(GTK_WINDOW(frame->GetHandle()));
        Pump();
        ASSERT_TRUE(help->ShowTopic(0));
        Pump();
        EXPECT_EQ(frame->GetPosition(), left);
        caller->Destroy();
        help.reset();
        Pump();
    }
}
