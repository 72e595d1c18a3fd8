// The entry point of the program. Tasks that need no display run before the toolkit
// starts, so the installer and scripts can call them on a machine without one.
#include "app/AssertHandler.h"
#include "app/ProfileAccess.h"
#include "app/Startup.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/UserDataFolderDlg.h"
#include "app/gui/WiringMonitors.h"
#include "platform/Allocator.h"

#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The toolkit is not started here: starting it would open the display.
int PrepareSettings()
{
    wxString error;
    if (!PrepareSettingsFile(&error)) {
        std::fprintf(stderr, "cantivo: the settings file could not be created: %s\n",
                     static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    if (!PrepareUserDataFolder(&error)) {
        std::fprintf(stderr, "cantivo: the user data folder could not be prepared: %s\n",
                     static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    NoteStartStep("main entered");
    std::setlocale(LC_ALL, "");   // file names in the user's encoding before the toolkit is up
    KeepPictureBlocksInHeap();
    InstallAssertHandler(DefaultAssertHandling());
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--prepare-settings") == 0)
            return PrepareSettings();

    if (!HasDisplay()) {
        // Without a display the missing settings file is still worth telling first.
        if (!CheckSettingsFileExists())
            return 1;
        std::fprintf(stderr, "cantivo needs a graphical display; to run it without one, "
                             "use a virtual display: xvfb-run -a cantivo\n");
        return 1;
    }

    // Windows are placed on chosen monitors, which only the X11 backend allows.
    UseX11DisplayBackend();
    // Opening the display, GDK asks OpenGL for its visuals, which loads the GL driver: with a
    // software renderer most of the toolkit's start and about 15 MiB that nothing here uses
    // (our windows paint with cairo; video and web pages make their own contexts). A choice
    // the user made stands, and programs we start choose for themselves.
    const bool glSwitchOurs = std::getenv("GDK_GL") == nullptr;
    if (glSwitchOurs)
        setenv("GDK_GL", "disable", 1);
    wxApp::SetInstance(new CQuilletApp);
    const bool started = wxEntryStart(argc, argv);
    if (glSwitchOurs)
        unsetenv("GDK_GL");
    if (!started) {
        std::fprintf(stderr, "cantivo could not open the graphical display.\n");
        return 1;
    }
    NoteStartStep("toolkit started");
    int status = 1;   // start-up stopped
    if (wxTheApp->CallOnInit())
        status = wxTheApp->OnRun();
    else if (wxGetApp().HandedOver())
        status = 0;   // the running program took the file
    // Shutdown runs after a stopped start-up too; it saves only after a completed one.
    wxTheApp->OnExit();
    wxEntryCleanup();
    NoteExitStep("toolkit cleaned up");
    return status;
}
