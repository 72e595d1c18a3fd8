#include "app/gui/WiringMissingMedia.h"

#include "frame/gui/MediaFileDlg.h"
#include "frame/gui/SelectEngine.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/dialogs/MissingMediaDialogs.h"

#include <wx/app.h>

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

} // namespace

void InstallMissingMediaDialogs()
{
    MissingMediaHooks& hooks = GetMissingMediaHooks();
    hooks.askForFile = [](MissingMediaState& state, CMediaItem& cue, int layer, const wxString& candidate) {
        return AskForMissingFile(state, cue, layer, candidate, TopWindow());
    };
    hooks.chooseLayerMedia = &ChooseLayerMedia;
    // The search of an opened script (with the "Missing Media" notice first under
    // "ManualSearch") is one of the script checks (WiringScriptChecks.cpp).
    SetMissingMediaPreviewFactory([](wxWindow* host, CMediaItem& cue, int layer) {
        return std::make_unique<CMissingMediaEnginePreview>(host, cue, layer);
    });
}
