#include "app/gui/WiringMissingMedia.h"

#include "controls/gui/ProgressDisplays.h"
#include "frame/gui/MediaFileDlg.h"
#include "frame/gui/SelectEngine.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "dialogs/model/MissingMediaDialogs.h"

#include <wx/app.h>

#include <chrono>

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

// The "Find File: " window of a folder search, one step a folder, with Cancel.
class CFindFileWindow : public IFindFileProgress {
public:
    CFindFileWindow(const wxString& fileName, int folders)
    {
        m_window.GoModal("Find File: " + fileName);
        m_window.SetRange(0, folders);
        m_window.PeekAndPump();
    }
    ~CFindFileWindow() override
    {
        // Its deletion waits for the event loop; it goes from the screen with the search.
        if (wxWindow* window = m_window.GetWindow())
            window->Hide();
    }
    void NextFolder(int index) override { m_window.SetPos(index); }
    bool Entry() override
    {
        // Input gets through now and then: letting it through at every entry would slow
        // the walk of a large tree many times over.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPump >= std::chrono::milliseconds(50)) {
            m_lastPump = now;
            m_window.PeekAndPump();
        }
        return !m_window.Cancelled();
    }

private:
    CProgressWnd m_window;
    std::chrono::steady_clock::time_point m_lastPump{};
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
    hooks.findFileProgress = [](const wxString& fileName, int folders) -> std::unique_ptr<IFindFileProgress> {
        return std::make_unique<CFindFileWindow>(fileName, folders);
    };
    // The search of an opened script (with the "Missing Media" notice first under
    // "ManualSearch") is one of the script checks (WiringScriptChecks.cpp).
    SetMissingMediaPreviewFactory([](wxWindow* host, CMediaItem& cue, int layer) {
        return std::make_unique<CMissingMediaEnginePreview>(host, cue, layer);
    });
}
