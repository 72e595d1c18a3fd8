#include "app/WiringViewers.h"

#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "output/ViewerProperties.h"

namespace {

// Viewer records live in the registry profile whichever profile the program uses, and
// a section is deleted through the same profile that wrote it, so a closed viewer's
// settings cannot come back from another key.
class RegistryViewerSettings : public IViewerSettingsStore {
public:
    void Access(const std::function<void(IProfileValues& profile)>& work) override
    {
        CRegistryInitializer registry(true);
        work(GetAppProfile());
    }
    void DeleteSection(const wxString& section) override
    {
        CRegistryInitializer registry(true);
        GetAppProfile().DeleteProfileSection(section);
    }
};

} // namespace

void InstallViewerRecordConnections(CAppServices& services)
{
    GetViewerManager().SetSettingsStore(std::make_shared<RegistryViewerSettings>());
    services.PrepareViewerNames = [] {
        GetViewerManager().LoadNames();
        return ServiceStatus::Done;
    };
}
