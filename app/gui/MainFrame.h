// The main window and the script view as the application wires them: the windows live
// in frame/gui; the application installs what they need of it (profile stores, window
// placement, options, the firing routines and the Escape hot key).
#pragma once

#include "frame/gui/MainFrame.h"

#include <wx/docview.h>

class CQuilletApp;

// Installs the main window's and the script view's hooks; called once at start-up,
// before the main window is made.
void InstallMainWindowHooks(CQuilletApp& app);

// The script view: empty for now; the cue list takes its place.
class CReportView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CReportView);

public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    bool OnClose(bool deleteWindow) override;
};
