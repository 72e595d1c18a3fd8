// The application object. For now it checks the settings file, switches the profile to
// it and shows the main window; the rest of the start-up joins it step by step.
#pragma once

#include <wx/app.h>
#include <wx/timer.h>

class CQuilletApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    void WatchForTermination();

    wxTimer m_terminationTimer;
};

wxDECLARE_APP(CQuilletApp);
