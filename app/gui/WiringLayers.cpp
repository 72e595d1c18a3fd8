/*
 * Lets the firing code drive the live output's media layers through IOutputLayer, and reports
 * layers that join or leave "Now Playing". Requests that return layers first drop the adapters of
 * vanished ones, then find or make an adapter that forwards to the CMotionManager. In the other
 * direction, hooks completed before an item is shown pass list changes to one listener, which
 * start-up points at the main window. The adapter table and the listener are shared statics
 * without a lock.
 */
#include "app/gui/WiringLayers.h"

#include "app/FiringEntry.h"
#include "app/WiringMedia.h"
#include "app/gui/QuilletApp.h"
#include "frame/gui/MainFrame.h"
#include "firing/FireNotify.h"
#include "firing/FiringHost.h"
#include "output/LayerMedia.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/SoundtrackOutput.h"

#include <wx/filename.h>

#include <map>
#include <memory>

namespace {

// Empty until SetNowPlayingListener runs. The hooks test it before each call, since calling an
// empty std::function throws.
std::function<void(bool, void*, const wxString&)>& NowPlayingListener()
{
    static std::function<void(bool, void*, const wxString&)> listener;
    return listener;
}

// May be null, so callers test the result; it is fetched anew for each request rather than kept.
CMonitorWnd* Output()
{
    return TheOutputWindows().GetMonitorWindow();
}

// A media layer of the output as the fire managers drive it.
class COutputLayerAdapter final : public IOutputLayer {
public:
    // The layer must not be null, because the methods use it untested; CLayerAdapters::Of turns
    // null away before it gets here.
    explicit COutputLayerAdapter(CMotionManager* layer) : m_layer(layer) {}
    void Play(int fadeMs) override { m_layer->Play(fadeMs); }
    void Pause(int fadeMs) override { m_layer->Pause(fadeMs); }
    void Stop(int fadeMs) override { m_layer->Stop(fadeMs); }
    void SetVolumeStep(int step, int fadeMs) override { m_layer->SetVolumeStep(step, fadeMs); }
    bool IsPlaying() const override { return m_layer->IsPlaying(); }
    // A layer without a handle, or whose handle has no control, counts as not audio only.
    bool IsAudioOnly() const override
    {
        CMediaHandle* handle = m_layer->GetHandle();
        return handle && handle->HasControl() && handle->IsAudioLoaded();
    }
    LayerSourceKey GetSourceKey() const override { return {m_layer->m_key.item, m_layer->m_key.page}; }
    // Playing fills in the slot together with the handle. A result of 0 can mean the start of the
    // medium or that there is nothing to ask.
    int32_t GetPosition() const override
    {
        LONG slot = 0;
        CMediaHandle* handle = Playing(slot);
        return handle && handle->HasControl() ? handle->GetPosition(slot) : 0;
    }
    int32_t GetDuration() const override { return m_layer->m_clipLength; }
    int32_t GetPlayCount() const override
    {
        LONG slot = 0;
        CMediaHandle* handle = Playing(slot);
        return handle ? handle->GetLayerPlayCount(slot) : 0;
    }

private:
    // The handle and slot the layer's medium plays in.
    CMediaHandle* Playing(LONG& slot) const
    {
        // A layer with m_pFollow set reports from that object's handle, in slot 1.
        if (m_layer->m_pFollow) {
            slot = 1;
            return m_layer->m_pFollow->GetHandle();
        }
        CMediaHandle* handle = m_layer->GetHandle();
        // On its own handle, slot 1 is taken only if slot 0 has no source and slot 1 has video.
        // With both loaded, or without a handle or control, it is slot 0.
        slot = handle && handle->HasControl() && !handle->IsSourceLoaded(0) && handle->IsVideoLoaded(1) ? 1 : 0;
        return handle;
    }

    // Borrowed from the output, which may delete the layer; CLayerAdapters::Prune then drops this
    // adapter.
    CMotionManager* m_layer;
};

// One adapter per live layer; those of layers that are gone are dropped whenever the
// layers are asked for, so no adapter outlives its layer across a request.
class CLayerAdapters {
public:
    // Repeated requests for a live layer return the same pointer. The table keeps ownership, so
    // the pointer is good only until Prune drops its adapter; callers should ask again rather than
    // store it.
    IOutputLayer* Of(CMotionManager* layer)
    {
        if (!layer)
            return nullptr;
        auto& adapter = m_adapters[layer];
        if (!adapter)
            adapter = std::make_unique<COutputLayerAdapter>(layer);
        return adapter.get();
    }
    // Compares addresses without touching the adapter passed in; an unknown one gives null.
    CMotionManager* LayerOf(const IOutputLayer* adapter) const
    {
        for (const auto& [layer, own] : m_adapters)
            if (own.get() == adapter)
                return layer;
        return nullptr;
    }
    // Without a window all adapters go. The iterator advances by hand only past kept entries,
    // because erase already returns the next one and invalidates the old.
    void Prune(CMonitorWnd* window)
    {
        for (auto it = m_adapters.begin(); it != m_adapters.end();) {
            if (!window || !IsLayerOf(*window, it->first))
                it = m_adapters.erase(it);
            else
                ++it;
        }
    }

private:
    // The layer may already be deleted, so only its address is compared. If a new layer reuses
    // that address, the old adapter still fits, as it holds nothing else.
    static bool IsLayerOf(CMonitorWnd& window, CMotionManager* layer)
    {
        for (int i = 0; i < 3; ++i)
            if (window.GetLayer(i) == layer)
                return true;
        for (auto& extra : window.GetExtraLayers())
            if (extra.get() == layer)
                return true;
        return false;
    }
    std::map<CMotionManager*, std::unique_ptr<COutputLayerAdapter>> m_adapters;
};

// All callbacks share this table, so removeNowPlaying can recognise an adapter that nowPlaying
// handed out.
CLayerAdapters& Adapters()
{
    static CLayerAdapters adapters;
    return adapters;
}

// What "Now Playing" shows for a layer: the name of its medium.
wxString LayerTitle(const CMotionManager& layer)
{
    // "clips/intro.mp4" gives "intro.mp4"; a name ending in a separator has no file part and is
    // shown whole.
    const wxString& name = layer.m_mediaName;
    const wxString file = wxFileName(name).GetFullName();
    return file.empty() ? name : file;
}

// The output's hooks are made when it is first laid out; what is missing here is added
// before the output shows anything.
void CompleteMonitorHooks(CMonitorWnd& window)
{
    // Only empty hooks are filled, so hooks set elsewhere stay and repeating this before each
    // shown item is harmless.
    CMonitorHooks& hooks = window.Hooks();
    if (!hooks.mediaFinished)
        hooks.mediaFinished = [](int32_t item, int kind) { NotifyMediaFinished(item, kind); };
    if (!hooks.listNowPlaying)
        hooks.listNowPlaying = [](CMotionManager* layer) {
            if (NowPlayingListener() && layer)
                NowPlayingListener()(true, layer, LayerTitle(*layer));
        };
    if (!hooks.unlistNowPlaying)
        hooks.unlistNowPlaying = [](CMotionManager* layer) {
            // The title is worked out again from the layer's present name, so the layer pointer,
            // not the title, identifies the entry.
            if (NowPlayingListener() && layer)
                NowPlayingListener()(false, layer, LayerTitle(*layer));
        };
}

} // namespace

void SetNowPlayingListener(std::function<void(bool add, void* layer, const wxString& title)> listener)
{
    NowPlayingListener() = std::move(listener);
}

void InstallLayerConnections()
{
    SetLayerCaptureDeviceLookup(&FindCaptureDeviceWindow);
    // The main window's "Now Playing" box lists the layers while the main window exists.
    SetNowPlayingListener([](bool add, void* layer, const wxString& title) {
        auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
        if (CMainFrame* frame = app ? app->GetMainFrame() : nullptr)
            frame->UpdateNowPlaying(add, layer, title);
    });

    CFiringEntryHooks& entry = GetFiringEntry().Hooks();
    // The former callback is kept inside the new one, which completes the hooks first and then
    // calls it, so that media started by the item are already reported.
    auto show = std::move(entry.showItem);
    entry.showItem = [show](CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin) {
        if (CMonitorWnd* output = Output())
            CompleteMonitorHooks(*output);
        // If no callback was set before, the result is false instead of an exception.
        return show && show(item, source, window, flags, mode, origin);
    };

    CAppFiringHost::OutputHooks& output = GetAppFiringHost().Output();
    // Pruning comes first so that no adapter of a vanished layer is reused; the result keeps the
    // window's order.
    output.nowPlaying = [] {
        std::vector<IOutputLayer*> layers;
        CMonitorWnd* window = Output();
        Adapters().Prune(window);
        if (window)
            for (CMotionManager* layer : window->GetNowPlaying())
                layers.push_back(Adapters().Of(layer));
        return layers;
    };
    // The window knows layers, not adapters, so the entry is translated back. Without a window or
    // a match nothing is removed.
    output.removeNowPlaying = [](IOutputLayer* entry) {
        CMonitorWnd* window = Output();
        if (CMotionManager* layer = window ? Adapters().LayerOf(entry) : nullptr)
            window->RemoveFromNowPlaying(layer);
    };
    output.outputLayer = [](int layer) -> IOutputLayer* {
        CMonitorWnd* window = Output();
        Adapters().Prune(window);
        return window ? Adapters().Of(window->GetLayer(layer)) : nullptr;
    };
    // A null search result passes through Of as null, so the caller must test what it gets.
    output.findExtraLayer = [](int32_t item, bool fromEnd) -> IOutputLayer* {
        CMonitorWnd* window = Output();
        Adapters().Prune(window);
        return window ? Adapters().Of(FindMonitorExtraLayerByItem(*window, item, fromEnd)) : nullptr;
    };
}
