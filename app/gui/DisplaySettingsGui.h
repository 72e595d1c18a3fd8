// Opens the desktop's display settings and puts their window on the control screen.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <vector>

class CDisplaySettingsLauncher : public wxEvtHandler {
public:
    CDisplaySettingsLauncher();
    // Starts the program (an argument vector) and, once its window shows, moves it to
    // the top-left of the control screen's area. False when it could not start.
    bool Launch(const std::vector<wxString>& command, const wxRect& controlScreen);

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer m_timer;
    long m_pid = 0;
    wxRect m_screen;
    int m_tries = 0;
};

// The shown top-level X window of a process (by its _NET_WM_PID), 0 when none shows.
unsigned long FindTopLevelWindowOfProcess(long pid);
