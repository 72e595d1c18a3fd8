#include "app/gui/WiringTeamlyre.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "controls/gui/ControlHooks.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"
#include "online/gui/PageSongFinder.h"

#include <wx/window.h>

namespace {

wxString CachePath()
{
    return TeamlyreCachePath(GetAppOptions().MyCantaFolder);
}

void SaveTeamlyreOnExit()
{
    TheTeamlyreSettings().Save();
    CTeamlyreDataManager manager;
    manager.AttachData(&TheTeamlyreData());
    manager.SaveCache(CachePath());
}

} // namespace

void InstallTeamlyreConnections()
{
    TeamlyreProfileAccess access;
    access.values = &GetAppProfile();
    access.deleteValue = [](const wxString& section, const wxString& key) {
        GetAppProfile().DeleteProfileValue(section, key);
    };
    access.deleteSection = [](const wxString& section) { GetAppProfile().DeleteProfileSection(section); };
    SetTeamlyreProfileAccess(access);
    // The song finder's Teamlyre source lists the application's sets.
    SetTeamlyreSets(&TheTeamlyreSetsView());

    GetAppServices().LoadTeamlyreData = [] {
        TheTeamlyreSettings().Load();
        CTeamlyreDataManager manager;
        manager.AttachData(&TheTeamlyreData());
        manager.LoadCache(CachePath());
        // Written back when the main window is destroyed.
        if (wxWindow* frame = GetMainFrameWindow())
            frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
                event.Skip();
                if (event.GetEventObject() == frame)
                    SaveTeamlyreOnExit();
            });
        if (wxWindow* frame = GetMainFrameWindow())
            RefuseCloseWhileRetrievingSets(frame);
        return ServiceStatus::Done;
    };
}
