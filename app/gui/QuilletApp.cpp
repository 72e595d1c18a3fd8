#include "app/gui/QuilletApp.h"

#include "app/ProfileAccess.h"
#include "platform/gui/MessageBoxPresenter.h"

#include <wx/frame.h>

#include <csignal>

wxIMPLEMENT_APP_NO_MAIN(CQuilletApp);

namespace {
volatile std::sig_atomic_t g_terminationRequested = 0;

extern "C" void OnTerminationSignal(int) { g_terminationRequested = 1; }
} // namespace

// A session ending or a service manager asks with SIGTERM: the program then closes as if
// the user had closed the main window. The signal handler only sets a flag; a timer on
// the user-interface thread acts on it.
void CQuilletApp::WatchForTermination()
{
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    m_terminationTimer.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        if (!g_terminationRequested)
            return;
        g_terminationRequested = 0;
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Close();
        else
            wxTheApp->ExitMainLoop();
    });
    m_terminationTimer.Start(200);
}

bool CQuilletApp::OnInit()
{
    // wxApp::OnInit is left out: its command-line parser would refuse the script file
    // names the program accepts.
    SetAppName("Cantivo");
    SetAppDisplayName("Cantivo");
    InstallMessageBoxPresenter();

    if (!CheckSettingsFileExists())
        return false;
    GetAppProfile().UseIniProfile();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Cantivo", wxDefaultPosition, wxSize(1024, 700));
    SetTopWindow(frame);
    frame->Show();
    WatchForTermination();
    return true;
}

int CQuilletApp::OnExit()
{
    m_terminationTimer.Stop();
    SetMessageBoxPresenter(nullptr);
    return wxApp::OnExit();
}
