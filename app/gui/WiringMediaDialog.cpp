#include "app/gui/WiringMediaDialog.h"

#include "app/AppOptions.h"
#include "app/ShellOpen.h"
#include "app/Startup.h"
#include "firing/FiringHost.h"
#include "frame/gui/MediaFileDlg.h"
#include "media/dialogs/DVDSelector.h"
#include "model/MediaItem.h"

#include <wx/app.h>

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
        window.apply = [selector] { selector->ApplySelection(); };
        window.selectionName = [selector] { return selector->GetSelectionName(); };
        return window;
    };
    services.isDvdPlayingOnOutput = &IsDvdPlayingOnTheOutput;
    services.editorProgram = &EditorFor;
    services.startProgram = [](const wxString& program) { ShellOpenWithProgram(program, wxString()); };
    services.openDefaultEditor = [] {
        const wxString program = GetAppOptions().CustomTextEditor;
        if (!program.empty())
            ShellOpenWithProgram(program, wxString());
    };
    SetMediaFileDlgServices(std::move(services));

    MediaItemServices media = GetMediaItemServices();
    media.chooseMedia = [](int page, CMainItemArray& chosen) {
        std::unique_ptr<CMainItem> cue = ChooseMediaForPage(page, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        if (cue)
            chosen.Add(cue.release());
    };
    SetMediaItemServices(std::move(media));
}
