// Discprobe: a stand-alone program a support person runs to see whether this computer
// can play video. Everything it finds goes to "Discprobe.log" on the desktop.
#include "platform/gui/MessageBoxPresenter.h"
#include "tools/discprobe/TestClip.h"
#include "tools/discprobe/gui/DiscprobeDlg.h"

#include <wx/app.h>

class CDiscprobeApp : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName("Cantivo video diagnostic tools");
        InstallMessageBoxPresenter();
        return true;
    }
    // The run is one modal window; the program ends when it closes (exit code 0).
    int OnRun() override
    {
        ExtractTestClip();
        {
            CDiscprobeDlg dialog;
            SetTopWindow(&dialog);
            dialog.ShowModal();
            SetTopWindow(nullptr);
        }
        DeleteTestClip();
        return 0;
    }
};

wxIMPLEMENT_APP(CDiscprobeApp);
