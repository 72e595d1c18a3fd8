#include "app/gui/WiringNowPlaying.h"

#include "app/AppCommands.h"
#include "app/ApplicationServices.h"
#include "app/gui/QuilletApp.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PlayBar.h"
#include "frame/gui/SelectEngine.h"
#include "output/MotionManager.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"

#include <wx/app.h>

#include <algorithm>
#include <memory>

namespace {

// A media layer as the enabling rules of the transport commands read it.
class CLayerState final : public IMediaLayerState {
public:
    CMotionManager* layer = nullptr;

    bool IsLiveCapture() const override { return layer->IsLiveCapture(); }
    int64_t GetMediaPosition() const override { return GetMotionPosition(*layer); }
    int64_t GetStartMark() const override { return layer->m_playFrom; }
    bool IsAudioFadeRunning(bool withFade) const override { return layer->IsAudioFadeRunning(withFade); }
    bool IsPlaying() const override { return layer->IsPlaying(); }
    bool IsPlayingDvd() const override { return layer->IsPlayingDvd(); }
    bool IsFinished(bool withFade) const override { return layer->IsFinished(withFade); }
    bool IsAudioLoaded() const override
    {
        CMediaHandle* handle = layer->GetHandle();
        return handle && handle->HasControl() && handle->IsAudioLoaded();
    }
};

// The layer of a "Now Playing" entry while the live output still lists it: an entry
// whose layer has gone is never reached.
CMotionManager* ListedLayer(void* entry)
{
    auto* layer = static_cast<CMotionManager*>(entry);
    CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
    if (!layer || !output)
        return nullptr;
    const std::vector<CMotionManager*>& listed = output->GetNowPlaying();
    return std::find(listed.begin(), listed.end(), layer) != listed.end() ? layer : nullptr;
}

CMotionManager* SelectedLayer()
{
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? ListedLayer(frame->GetNowPlayingSelection()) : nullptr;
}

} // namespace

CMotionManager* NowPlayingLayer()
{
    return SelectedLayer();
}

bool HoldsActiveMedia(CMotionManager& layer)
{
    if (layer.m_playerWindow && layer.m_playerWindow->IsWindow())
        return true;
    CMediaHandle* handle = layer.GetPlayingHandle();
    return handle && (handle->IsAudioLoaded() || handle->IsVideoLoaded(0) || handle->IsVideoLoaded(1));
}

bool IsOutputLayerActive(CMotionManager* layer)
{
    return ListedLayer(layer) && HoldsActiveMedia(*layer);
}

void InstallNowPlayingCommands(CAppCommandHooks& hooks, std::function<void*()> selection)
{
    auto state = std::make_shared<CLayerState>();
    hooks.nowPlaying = [selection, state]() -> const IMediaLayerState* {
        state->layer = static_cast<CMotionManager*>(selection ? selection() : nullptr);
        return state->layer ? state.get() : nullptr;
    };
    hooks.mediaTransport = [selection](int commandId, int fadeTime) {
        auto* layer = static_cast<CMotionManager*>(selection ? selection() : nullptr);
        if (!layer)
            return;
        switch (commandId) {
        case ID_MEDIA_PLAY:
        case ID_FADE_PLAY: layer->Play(fadeTime); break;
        case ID_MEDIA_PAUSE:
        case ID_FADE_PAUSE: layer->Pause(fadeTime); break;
        case ID_MEDIA_STOP:
        case ID_FADE_STOP: layer->Stop(fadeTime); break;
        default: break;
        }
    };
}

void InstallNowPlayingConnections()
{
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
        InstallNowPlayingCommands(app->CommandHooks(), [] { return static_cast<void*>(SelectedLayer()); });
    SetNowPlayingTimesSource([](void* entry, NowPlayingTimes& times) {
        CMotionManager* layer = ListedLayer(entry);
        if (!layer)
            return false;
        // The same reading the play boxes make of a layer.
        times.position = static_cast<int32_t>(GetMotionPosition(*layer));
        times.start = layer->m_playFrom;
        times.end = layer->m_playTo;
        times.embeddedPlayer = layer->m_playerWindow && layer->m_playerWindow->IsWindow();
        return true;
    });
}
