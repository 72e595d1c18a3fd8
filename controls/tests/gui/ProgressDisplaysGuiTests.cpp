// The progress dialog and window driven through their controls, and the import result
// page.
#include "GuiTestHelpers.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ProgressDisplays.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <thread>

namespace {

void Press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Puts an Escape key press into the toolkit's own queue, as the display server would.
void SendEscape(wxWindow* window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = GDK_KEY_Escape;
    event->key.hardware_keycode = 9;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gdk_event_put(event);
    gdk_event_free(event);
}

} // namespace

TEST(ProgressText, PercentAndFormat)
{
    struct Case {
        int position;
        int total;
        int percent;
    };
    // A total of 0 shows 0 % (it used to be divided by).
    const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 3, 33}, {2, 3, 67}, {1, 200, 1}, {1, 201, 0},
                          {10, 10, 100}, {15, 10, 150}, {-1, 4, -25}, {2147483647, 2147483647, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.total), c.percent) << c.position << "/" << c.total;

    EXPECT_EQ(FormatProgressText("Loading %d%% (%d)", 40, 7), "Loading 40% (7)");
    EXPECT_EQ(FormatProgressText("%3d%%", 5, 0), "5%");
    EXPECT_EQ(FormatProgressText("Loading..", 40, 7), "Loading..");
    EXPECT_EQ(FormatProgressText("%d %d %d %s", 1, 2), "1 2 0 %s");
    EXPECT_EQ(FormatProgressText("50%", 1, 2), "50%");
}

TEST(Progress, StopAnswersAtOnceAndTheNextStepClosesTheDialog)
{
    CountingFrame main;
    main.Show();
    {
        CProgress progress("Import", 63001, true, &main);
        CProgressDialog* dialog = progress.GetDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_TRUE(dialog->GetStopButton()->IsShown());
        EXPECT_TRUE(dialog->HasFlag(wxCLOSE_BOX));
        // The other windows take no input while the run lasts.
        EXPECT_FALSE(main.IsEnabled());
        progress.SetProgress(1, 10);
        EXPECT_EQ(dialog->GetGauge()->GetValue(), 10);

        Press(dialog->GetStopButton());
        EXPECT_FALSE(progress.CanContinue());
        EXPECT_EQ(progress.GetDialog(), dialog);
        EXPECT_FALSE(dialog->GetStopButton()->IsEnabled());

        progress.SetProgress(2, 10);
        EXPECT_EQ(progress.GetDialog(), nullptr);
        EXPECT_TRUE(main.IsEnabled());
        progress.SetProgress(3, 10);   // nothing further
    }
    EXPECT_TRUE(main.IsEnabled());

    // The close box stops like the Stop button; the dialog waits for the caller.
    CProgress closed("Import", 63001, true, &main);
    closed.GetDialog()->Close();
    EXPECT_FALSE(closed.CanContinue());
    EXPECT_NE(closed.GetDialog(), nullptr);
}

TEST(Progress, WithoutStopNoCloseBoxAndCloseRequestsAreRefused)
{
    CountingFrame main;
    main.Show();
    CProgress progress("", 63001, false, &main);
    CProgressDialog* dialog = progress.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->GetStopButton()->IsShown());
    EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(dialog->HasFlag(wxSYSTEM_MENU));
    dialog->Close();
    PumpEvents(50);
    EXPECT_EQ(progress.GetDialog(), dialog);
    EXPECT_TRUE(progress.CanContinue());
    // A total of 0 shows 0 %.
    progress.SetProgress(5, 0);
    EXPECT_EQ(dialog->GetGauge()->GetValue(), 0);
}

TEST(Progress, WorkerUpdatesAreQueuedNotWaitedFor)
{
    CountingFrame main;
    main.Show();
    auto progress = std::make_unique<CProgress>("Worker", 63001, true, &main);
    // The user-interface thread is blocked in join: a waiting update would never return.
    std::thread worker([&] { progress->SetProgress(50, 100); });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return progress->GetDialog()->GetGauge()->GetValue() == 50; }));
    // Destroyed on a worker, the dialog closes on the user-interface thread.
    CProgressDialog* dialog = progress->GetDialog();
    std::thread ender([&] { progress.reset(); });
    ender.join();
    EXPECT_TRUE(PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (w == dialog)
                return false;
        return true;
    }));
    EXPECT_TRUE(main.IsEnabled());
}

TEST(ProgressWnd, CaptionFollowsWholePercentagesOnly)
{
    CountingFrame main;
    main.Show();
    wxTheApp->SetTopWindow(&main);
    CProgressWnd wnd;
    ASSERT_TRUE(wnd.GoModal("Scanning"));
    EXPECT_FALSE(main.IsEnabled());
    wnd.SetRange(0, 1000, 1);
    int changes = 0;
    wxString caption = wnd.GetWindow()->GetLabel();
    for (int pos = 1; pos <= 100; ++pos) {
        wnd.SetPos(pos);
        if (wnd.GetWindow()->GetLabel() != caption) {
            ++changes;
            caption = wnd.GetWindow()->GetLabel();
        }
    }
    EXPECT_EQ(changes, 10);
    EXPECT_EQ(caption, "Scanning [10%]");
    EXPECT_EQ(wnd.StepIt(), 100);
    EXPECT_EQ(wnd.GetGauge()->GetValue(), 101);
    wnd.SetTextFormat("File %d of %d", 3, 9);
    EXPECT_EQ(wnd.GetTextLine()->GetLabel(), "File 3 of 9");

    // An empty range never divides by zero.
    wnd.SetRange(5, 5);
    wnd.SetPos(3);
    EXPECT_EQ(wnd.GetWindow()->GetLabel(), "Scanning [0%]");

    wnd.DestroyWindow();
    EXPECT_TRUE(main.IsEnabled());
    wxTheApp->SetTopWindow(nullptr);
}

TEST(ProgressWnd, EscapeCancelsOnlyWhenThePumpIsAskedTo)
{
    CountingFrame main;
    main.Show();
    wxTheApp->SetTopWindow(&main);
    CProgressWnd wnd;
    ASSERT_TRUE(wnd.GoModal("Copy"));
    SendEscape(wnd.GetWindow());
    wnd.PeekAndPump(false);
    EXPECT_FALSE(wnd.Cancelled());
    SendEscape(wnd.GetWindow());
    wnd.PeekAndPump(true);
    EXPECT_TRUE(wnd.Cancelled());
    // Cancelled while modal: the window goes and the main window takes input again.
    EXPECT_EQ(wnd.GetWindow(), nullptr);
    EXPECT_TRUE(main.IsEnabled());
    wxTheApp->SetTopWindow(nullptr);
}

TEST(ProgressWnd, CancelButton)
{
    CountingFrame main;
    main.Show();
    wxTheApp->SetTopWindow(&main);
    CProgressWnd wnd;
    ASSERT_TRUE(wnd.GoModal("Copy"));
    EXPECT_EQ(wnd.GetCancelButton()->GetLabel(), LoadResString(42765));
    Press(wnd.GetCancelButton());
    EXPECT_TRUE(wnd.Cancelled());
    EXPECT_TRUE(main.IsEnabled());
    wxTheApp->SetTopWindow(nullptr);
}

TEST(ResultPage, ReportsTheImportAndNavigates)
{
    auto* wizard = new wxFrame(nullptr, wxID_ANY, "Slide Import");
    SlideImportOutcome outcome;
    auto* page = new CResultDialog(wizard, [&] { return outcome; });
    wizard->Show();
    std::vector<int> requests;
    page->SetNavigator([&](int r) { requests.push_back(r); });

    struct Case {
        int count;
        const char* target;
        wxString expected;
    };
    const Case cases[] = {
        {5, "Sunday", "5" + LoadResString(57688) + "Sunday"},
        {2, "Data", "2" + LoadResString(57689)},
    };
    for (const Case& c : cases) {
        outcome = {c.count, c.target};
        page->OnSetActive();
        EXPECT_EQ(page->GetResultText()->GetLabel(), c.expected);
    }
    // No slides: the text stays as it was.
    outcome = {0, "Sunday"};
    page->OnSetActive();
    EXPECT_EQ(page->GetResultText()->GetLabel(), "2" + LoadResString(57689));

    Press(static_cast<wxButton*>(page->FindWindow(CResultDialog::IDC_IMPORT_MORE)));
    EXPECT_EQ(requests, std::vector<int>{-1});
    bool closed = false;
    wizard->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        closed = true;
        e.Skip();
    });
    Press(static_cast<wxButton*>(page->FindWindow(CResultDialog::IDC_OK)));
    EXPECT_TRUE(closed);
    PumpEvents(30);
}
