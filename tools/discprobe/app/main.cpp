// Discprobe: a stand-alone program a support person runs to see whether this computer
// can play video. Everything it finds goes to "Discprobe.log" on the desktop.
#include "tools/discprobe/TestClip.h"
#include "tools/discprobe/gui/DiscprobeDlg.h"

#include <wx/app.h>

class CDiscprobeApp : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName("Cantivo video diagnostic tools");
        ExtractTestClip();
        {
            CDiscprobeDlg dialog;
            SetTopWindow(&dialog);
            dialog.ShowModal();
            SetTopWindow(nullptr);
        }
        DeleteTestClip();
        // The run is over once the window has closed.
        return false;
    }
};

wxIMPLEMENT_APP(CDiscprobeApp);
