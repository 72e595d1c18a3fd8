#include "app/gui/WiringWorkspaces.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/FilesPage.h"
#include "app/gui/QuilletApp.h"
#include "frame/WorkspaceFiles.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/Workspaces.h"
#include "platform/Registry.h"

#include <wx/app.h>

namespace {

// The key whose subkeys are the profile sections of the registry profile, where the
// viewers keep their settings per workspace.
wxString ProfileSectionsKey()
{
    CRegistryInitializer registry(true);
    wxString key = GetAppProfile().GetSectionKeyPath(wxString());
    if (key.EndsWith("\\"))
        key.RemoveLast();
    return key;
}

CWorkspaceList* MainWorkspaceList()
{
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? dynamic_cast<CWorkspaceList*>(frame->GetWorkspaces()) : nullptr;
}

} // namespace

void InstallWorkspaceConnections()
{
    CWorkspaceHooks& hooks = GetWorkspaceHooks();
    hooks.dataFolder = [] { return GetAppOptions().MyCantaFolder; };
    hooks.deleteSettings = [](const wxString& name) {
        DeleteWorkspaceSections(HKEY_CURRENT_USER, ProfileSectionsKey(), name);
    };
    GetAppServices().SwitchWorkspace = [](wxWindow* mainWindow) {
        auto* frame = dynamic_cast<CMainFrame*>(mainWindow);
        if (!frame)
            return ServiceStatus::Failed;
        InstallWorkspaces(frame);
        return ServiceStatus::Done;
    };
    // A new user data folder brings its own workspaces.
    GetFilesPageHooks().rebuildWorkspaces = [] {
        if (CWorkspaceList* list = MainWorkspaceList())
            list->Enumerate();
    };
}
