/*
 * Fills the hooks through which the template store, the song library and the start-up services
 * reach the options and outside programs. The folder hooks read the options record at each call,
 * so a changed folder takes effect without another installation. For a template read, the store
 * can ask for a media checker, which keeps one search over its folders and reports the outcome
 * template by template.
 */
#include "app/WiringTemplates.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/OutsidePrograms.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "library/SongLoadSave.h"
#include "model/CueTemplates.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"

#include <memory>
#include <utility>

namespace {

// The missing-media search of one template read, over the template folder and the user
// data folders; each folder tree is walked once per read.
class TemplateMediaCheck : public ITemplateMediaCheck {
public:
    explicit TemplateMediaCheck(const wxString& templatesFolder)
        : m_folders(templatesFolder + "x.x", GetAppOptions().IncludeOtherDrives != 0,
                    GetAppOptions().PromptBeforeReplace, 10, GetAppOptions().MyCantaFolder,
                    GetDefaultUserDataFolder()),
          m_search(m_folders)
    {
    }

    bool Check(CMediaItem& templ) override
    {
        // One checker can serve several templates, so the deletion mark of the previous one must
        // not carry over. The cancel mark is not cleared here.
        m_folders.templateDeleted = false;
        templ.FindMissingMedia(m_search);
        Cancelled = m_folders.cancelled || m_search.Stopped;
        DeleteTemplate = m_folders.templateDeleted;
        return m_search.PictureReplaced || m_search.SoundtrackReplaced;
    }

private:
    // Has to stay declared before m_search, whose constructor receives it: members are built in
    // the order of declaration.
    CDirArray m_folders;
    CMissingMediaSearch m_search;
};

} // namespace

void InstallCueTemplateConnections(SongLibraryServices& songLibrary)
{
    CCueTemplateStore& store = TheCueTemplates();
    CueTemplateEnvironment env;
    env.templatesFolder = [] { return GetAppOptions().TemplatesFolder; };
    env.setTemplatesFolder = [](const wxString& folder) { GetAppOptions().TemplatesFolder = folder; };
    env.userDataFolder = [] { return GetAppOptions().MyCantaFolder; };
    // Returns the earlier value so that a caller can put it back: with Synchronize at 1, passing 0
    // stores 0 and returns 1.
    env.exchangeSynchronize = [](int value) { return std::exchange(GetAppOptions().Synchronize, value); };
    env.makeMediaCheck = [](const wxString& folder) -> std::unique_ptr<ITemplateMediaCheck> {
        return std::make_unique<TemplateMediaCheck>(folder);
    };
    store.SetEnvironment(std::move(env));
    // The default names are the settings record's: loaded at start-up, saved at exit.
    store.SetDefaultNameStorage(&GetAppSettings().DefaultTemplateNames);
    InstallDefaultTemplateLookup();
    songLibrary.ApplyDefaultTemplate = [](CLyricItem& song) { ApplyDefaultTemplate(&song); };

    CAppServices& services = GetAppServices();
    services.LoadCueTemplates = [] {
        TheCueTemplates().ReadTemplates();
        return ServiceStatus::Done;
    };
    services.DetectWordAutomation = [] {
        DetectWordAutomation();
        return ServiceStatus::Done;
    };
    // LibreOffice runs once per conversion; nothing stays open to quit.
    services.QuitWordAutomation = [] { return ServiceStatus::Done; };
}
