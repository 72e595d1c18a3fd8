#include "app/gui/WiringMediaDialog.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/RecentLists.h"
#include "app/ShellOpen.h"
#include "app/Startup.h"
#include "controls/FileKinds.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/WebAddressDlg.h"
#include "firing/FiringHost.h"
#include "frame/gui/MediaFileDlg.h"
#include "frame/gui/SelectEngine.h"
#include "media/DvdDriveWatch.h"
#include "media/office/PowerPointCues.h"
#include "media/ThumbnailCache.h"
#include "dialogs/media/DVDSelector.h"
#include "dialogs/media/ExternalSelector.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include <memory>

namespace {

wxString EditorFor(int source, int cueType)
{
    const CAppOptions& options = GetAppOptions();
    switch (source) {
    case kMediaSourcePicture: return options.GraphicsEditor;
    case kMediaSourceAnimation:
        if (cueType == CueTypePowerPoint)
            return options.SlideshowEditor;
        if (cueType == CueTypePDF)
            return options.PDFEditor;
        return options.AnimationEditor;
    case kMediaSourceVideo: return options.VideoEditor;
    case kMediaSourceSound: return options.SoundEditor;
    case kMediaSourceText: return options.CustomTextEditor;
    default: return wxString();
    }
}

// The output's cue plays a DVD on its background or its own layer.
bool IsDvdPlayingOnTheOutput()
{
    IFiringHost& host = GetFiringHost();
    auto* cue = dynamic_cast<CMediaItem*>(host.GetOutputItem());
    if (!cue)
        return false;
    const std::pair<int, const CMediaData*> layers[] = {{kLayerBackground, &cue->GetCurrentBackgroundData()},
                                                        {kLayerForeground, &cue->Foreground}};
    for (const auto& [index, media] : layers) {
        if (media->SourceType != kSourceDvd)
            continue;
        if (IOutputLayer* layer = host.GetOutputLayer(index); layer && layer->IsPlaying())
            return true;
    }
    return false;
}

// The drives of the running program: watched from the first ask until the main window
// goes (the watch's thread must not outlive the program's other parts).
std::unique_ptr<CDvdDriveWatch> g_dvdWatch;
constexpr int kDvdWatchIntervalMs = 10000;

// The web address dialog's view of a web cue.
class CWebCueAccess : public IWebAddressCue {
public:
    explicit CWebCueAccess(CMediaItem& cue) : m_cue(cue) {}
    bool IsMediaCue() const override { return true; }
    wxString GetForegroundSource() const override { return m_cue.Foreground.Path; }
    int GetForegroundSourceType() const override { return m_cue.Foreground.SourceType; }
    void SetForegroundSource(const wxString& source, int sourceType) override
    {
        m_cue.Foreground.Path = source;
        m_cue.Foreground.SourceType = sourceType;
    }
    void SetCueName(const wxString& name) override
    {
        m_cue.Title = name;
        m_cue.CueNameType = name.empty() ? 0 : 1;
    }

private:
    CMediaItem& m_cue;
};


// The program's capture devices as the live-input selector lists them.
std::vector<CaptureDeviceEntry> ProgramCaptureDevices()
{
    std::vector<CaptureDeviceEntry> entries;
    for (const CDeviceInfo& device : GetAppOptions().CaptureDevices)
        entries.push_back({device.m_strFriendlyName, device.m_bPresent});
    return entries;
}

// The chooser of an insert command's media cue: the web address dialog for a web cue,
// the media open dialog for every other one (several files at once when the command
// allows many). Only the chosen cues reach the list.
void ItemsFromDialog(CMainItem& templ, CMainItemArray& list, int, bool allowMany)
{
    auto* media = dynamic_cast<CMediaItem*>(&templ);
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!media) {
        list.Add(CloneItem(templ).release());
        return;
    }
    if (media->GetCueType() == CueTypeWeb && media->Foreground.SourceType == kSourceWeb) {
        CWebCueAccess access(*media);
        WebAddressDialogServices services;
        services.profile = &GetAppProfile();
        services.thumbnailExists = [](const wxString& address) {
            return ThumbnailFileExists(address, kWebThumbnailKey);
        };
        services.saveThumbnail = [](const wxImage& image, const wxString& address) {
            if (image.IsOk())
                SaveThumbnailImage(address, kWebThumbnailKey, PictureOfImage(image), true);
        };
        services.addRecentAddress = [](const wxString& address) {
            GetRecentValueList(MRU_WEB).AddItem(address, kSourceWeb, false);
        };
        // A local page is picked from the folder the text choosers last used, and joins
        // the recent list of the cue's kind.
        wxWindow* chooserParent = parent;
        services.chooseFile = [&chooserParent] {
            wxString& folder = GetAppOptions().CurrentFolder[FolderTexts];
            CSelectFileDialog chooser(wxString(), FILE_KIND_WEB, &folder, false, chooserParent);
            return chooser.DoModal() == wxID_OK ? chooser.GetPathName() : wxString();
        };
        services.addRecentFile = [media](const wxString& path) {
            if (CMRUArray* recent = GetRecentFileListForItem(media))
                recent->AddItem(path, kSourceFile, false);
        };
        services.setProgramPreview = [](bool on) { CSelectEngine::SetProgramPreviewSetting(on); };
        CSelectWebDlg dialog(&access, services, parent);
        // The page chooser opens over the web address dialog.
        chooserParent = &dialog;
        if (dialog.ShowModal() == wxID_OK)
            list.Add(CloneItem(*media).release());
        return;
    }
    ChooseMediaForCues(*media, allowMany, parent, list);
}

} // namespace

void InstallMediaDialog()
{
    MediaFileDlgServices services;
    services.userDataFolder = [] {
        wxString folder = GetAppOptions().MyCantaFolder;
        if (!folder.empty() && !folder.EndsWith("/"))
            folder << '/';
        return folder;
    };
    services.createDvdSelector = [](wxWindow* parent, IDvdSelectorOwner& owner) {
        auto* selector = new CDVDSelector(parent, owner, CreateDiscviewComponent(GetProgramFolderWithSeparator()));
        MediaSelectorWindow window;
        window.window = selector;
        window.apply = [selector, &owner] {
            // The layer takes the chosen disc as its source, then the selector writes the
            // title, streams and marks (a new source would not keep them).
            if (auto* engine = dynamic_cast<CSelectEngine*>(&owner))
                engine->SetLayerMediaFile(selector->GetSelectionName(), wxString());
            selector->ApplySelection();
        };
        window.selectionName = [selector] { return selector->GetSelectionName(); };
        return window;
    };
    services.createExternalSelector = [](wxWindow* parent, IExternalSelectorOwner& owner, bool) {
        // The soundtrack's "External" source picks the same two devices as a video feed.
        auto* selector = new CExternalSelector(parent, CExternalSelectorModel::kModeLiveInput, owner,
                                               &ProgramCaptureDevices);
        MediaSelectorWindow window;
        window.window = selector;
        window.apply = [selector] { selector->ApplySelection(); };
        window.selectionName = [selector] { return selector->GetSelectionName(); };
        return window;
    };
    services.isCaptureDevicePresent = [] { return !GetAppOptions().CaptureDevices.GetFirstPresentName().empty(); };
    services.isDvdPlayingOnOutput = &IsDvdPlayingOnTheOutput;
    services.editorProgram = &EditorFor;
    services.startProgram = [](const wxString& program) { ShellOpenWithProgram(program, wxString()); };
    services.openDefaultEditor = [] {
        const wxString program = GetAppOptions().CustomTextEditor;
        if (!program.empty())
            ShellOpenWithProgram(program, wxString());
    };
    services.isPowerPointInstalled = &IsPowerPointInstalled;
    services.openNewPresentation = [] { OpenInPowerPoint(wxString()); };
    SetMediaFileDlgServices(std::move(services));

    MediaItemServices media = GetMediaItemServices();
    media.chooseMedia = [](int page, CMainItemArray& chosen) {
        std::unique_ptr<CMainItem> cue = ChooseMediaForPage(page, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        if (cue)
            chosen.Add(cue.release());
    };
    SetMediaItemServices(std::move(media));

    InstallInsertCommandChoosers();
}

void InstallInsertCommandChoosers()
{
    InsertCommandServices insert = GetInsertCommandServices();
    insert.itemsFromDialog = &ItemsFromDialog;
    insert.firstCaptureDevice = [] { return GetAppOptions().CaptureDevices.GetFirstPresentName(); };
    SetInsertCommandServices(std::move(insert));
}

CRgbaPicture PictureOfImage(const wxImage& image)
{
    CRgbaPicture picture(image.GetWidth(), image.GetHeight());
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* from = rgb + (size_t(y) * size_t(image.GetWidth()) + size_t(x)) * 3;
            uint8_t* to = picture.Pixel(x, y);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
        }
    return picture;
}

bool IsVideoDvdInsertAvailable()
{
    if (!g_dvdWatch) {
        wxWindow* frame = GetMainFrameWindow();
        if (!frame || frame->IsBeingDeleted())
            return false;
        g_dvdWatch = std::make_unique<CDvdDriveWatch>();
        // A disc that comes or goes brings the menus up to date at once.
        g_dvdWatch->SetChanged([] { wxWakeUpIdle(); });
        frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() == frame)
                g_dvdWatch.reset();
        });
        g_dvdWatch->Start(kDvdWatchIntervalMs);
    }
    return g_dvdWatch->HasVideoDvd() && !IsDvdPlayingOnTheOutput();
}
