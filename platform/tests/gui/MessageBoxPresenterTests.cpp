// The presenter is installed and test mode keeps it from ever opening a box.
#include "platform/gui/MessageBoxPresenter.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <atomic>
#include <thread>

TEST(MessageBoxPresenter, InstalledButTestModeAnswers)
{
    SetMessageBoxPresenter(nullptr);
    InstallMessageBoxPresenter();
    const MessageBoxPresenter installed = SetMessageBoxPresenter(nullptr);
    ASSERT_TRUE(installed);
    using Show = int (*)(const MessageBoxRequest&);
    ASSERT_NE(installed.target<Show>(), nullptr);
    EXPECT_EQ(*installed.target<Show>(), &ShowMessageBoxDialog);

    InstallMessageBoxPresenter();
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::QueueAnswer(IDIGNORE);
    MessageBoxRequest request;
    request.caption = "Cantivo";
    request.text = "The disc could not be read.";
    request.type = MB_ABORTRETRYIGNORE | MB_ICONERROR;
    EXPECT_EQ(PlatformMessageBox(request), IDIGNORE);
    request.type = MB_YESNO | MB_DEFBUTTON2;
    EXPECT_EQ(PlatformMessageBox(request), IDNO);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    SetMessageBoxPresenter(nullptr);
}

// A box asked for by a worker thread is shown by the user-interface thread, and the
// worker gets the answer the user gave there.
TEST(MessageBoxPresenter, BoxFromAWorkerThreadIsShownOnTheUserInterfaceThread)
{
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        MessageBoxRequest request;
        request.caption = "Cantivo";
        request.text = "Asked from a worker thread.";
        request.type = MB_OKCANCEL;
        answer = ShowMessageBoxDialog(request);
        done = true;
    });
    // Press OK on the box as soon as the user-interface thread shows it.
    wxTimer press;
    bool shownOnMainThread = false;
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
                shownOnMainThread = wxThread::IsMain();
                gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
            }
        }
        g_list_free(windows);
    });
    press.Start(50);
    const wxLongLong start = wxGetLocalTimeMillis();
    while (!done && wxGetLocalTimeMillis() - start < 10000) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    press.Stop();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(shownOnMainThread);
    EXPECT_EQ(answer, IDOK);
}

// A box on screen when the program is asked to end closes by itself and answers its
// default button, so it does not hold the shutdown; boxes after it are not shown.
TEST(MessageBoxPresenter, ClosingAllBoxesClosesTheOneOnScreen)
{
    MessageBoxTestMode::Enable(false);
    InstallMessageBoxPresenter();
    bool dialogSeen = false;
    wxTimer close;
    close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                dialogSeen = true;
        g_list_free(windows);
        if (dialogSeen)
            CloseMessageBoxes(MessageBoxClosing::AllBoxes);
    });
    close.Start(50);
    MessageBoxRequest request;
    request.caption = "Cantivo";
    request.text = "Save changes to Sunday.cvk?";
    request.type = MB_YESNOCANCEL | MB_DEFBUTTON2;
    EXPECT_EQ(PlatformMessageBox(request), IDNO);
    close.Stop();
    EXPECT_TRUE(dialogSeen);
    request.type = MB_OKCANCEL | MB_DEFBUTTON2;
    EXPECT_EQ(PlatformMessageBox(request), IDCANCEL);   // answered without a window

    SetMessageBoxPresenter(nullptr);
    SetMessageBoxCloser(nullptr);
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::Enable(true);
}
