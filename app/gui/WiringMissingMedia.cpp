#include "app/gui/WiringMissingMedia.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "frame/gui/MediaFileDlg.h"
#include "frame/gui/SelectEngine.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/dialogs/MissingMediaDialogs.h"
#include "model/gui/QuilletDoc.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/utils.h>

namespace {

wxWindow* TopWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The media dialogs' select engine over the missing-file dialog's preview frame.
class CMissingMediaEnginePreview : public IMissingMediaPreview {
public:
    CMissingMediaEnginePreview(wxWindow* host, CMediaItem& cue, int layer) : m_engine(false, false, &cue)
    {
        m_engine.m_layer = layer;
        m_engine.AttachToDialog(host);
    }
    void Reload() override { m_engine.Reload(); }
    void DataExchange(bool save) override { m_engine.DataExchange(save); }

private:
    CSelectEngine m_engine;
};

bool ChooseLayerMedia(CMediaItem& work, int layer, wxString& path)
{
    const wxString known[3];
    CSelectFileDlg dialog(&work, layer, known, 0, TopWindow());
    if (dialog.DoModal() != wxID_OK)
        return false;
    dialog.SaveViewState();
    return dialog.GetSelectedPathName(path) && !path.empty();
}

void SearchOpenedScript(CQuilletDoc& script, bool includeOtherDrives, bool promptBeforeReplace)
{
    wxBusyCursor wait;
    CDirArray folders(script.GetPathName(), includeOtherDrives, promptBeforeReplace ? 1 : 0, kMissingPlaceScript,
                      GetAppOptions().MyCantaFolder, GetDefaultUserDataFolder());
    if (SearchScriptMissingMedia(script, folders, {}))
        script.UpdateAllViews();
}

// A script that opened with missing media: with "ManualSearch" the notice asks first,
// otherwise the search starts with the options' choices.
void CheckOpenedScript(CQuilletDoc* script)
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    // The user may have opened another script before this one's turn came.
    if (!manager || manager->GetCurrentDocument() != script || script->MissingMediaCount <= 0 || script->Locked)
        return;
    CAppOptions& options = GetAppOptions();
    if (options.ManualSearch != 0) {
        CMissingMediaDialog notice(IDD_MISSING_MEDIA, TopWindow(), options.IncludeOtherDrives,
                                   options.PromptBeforeReplace);
        const wxString path = script->GetPathName();
        notice.FormatPrompt(script->MissingMediaCount, 51776, 51937, path.empty() ? script->GetTitle() : path);
        if (notice.ShowModal() != wxID_OK)
            return;
    }
    SearchOpenedScript(*script, options.IncludeOtherDrives != 0, options.PromptBeforeReplace != 0);
}

} // namespace

void InstallMissingMediaDialogs()
{
    MissingMediaHooks& hooks = GetMissingMediaHooks();
    hooks.askForFile = [](MissingMediaState& state, CMediaItem& cue, int layer, const wxString& candidate) {
        return AskForMissingFile(state, cue, layer, candidate, TopWindow());
    };
    hooks.chooseLayerMedia = &ChooseLayerMedia;
    hooks.scriptOpened = [](CMainScriptDoc& script) {
        auto* document = dynamic_cast<CQuilletDoc*>(&script);
        // After the open has finished and the script view shows the cues.
        if (document && wxTheApp)
            wxTheApp->CallAfter([document] { CheckOpenedScript(document); });
    };
    SetMissingMediaPreviewFactory([](wxWindow* host, CMediaItem& cue, int layer) {
        return std::make_unique<CMissingMediaEnginePreview>(host, cue, layer);
    });
}
