/*
 * Joins the output window to the shared soundtrack rules, which work on layers and callbacks
 * rather than on a window. Each function takes the layers it needs from the window passed in and
 * hands them on; nothing is kept here between calls. Opening and closing also pass lambdas through
 * which the rules act back on the window.
 */
#include "output/gui/SoundtrackOutput.h"

#include "model/Item.h"
#include "output/SoundtrackLayers.h"
#include "output/gui/MonitorWnd.h"

CMotionManager* OpenMonitorSoundtrack(CMonitorWnd& window, CMediaData& media, const CLayerKey& key, int senderId)
{
    CSoundtrackOpeners openers;
    // The qualified name calls the base window's OpenSoundtrack, whatever CMonitorWnd itself
    // declares under that name.
    openers.openOwn = [&window](CMediaData& m, const CLayerKey& k) { return window.CPreviewWnd::OpenSoundtrack(m, k); };
    openers.openInLayer = [&window](CMotionManager& layer, CMediaData& m, const CLayerKey& k) {
        return OpenSoundtrackInLayer(window, layer, m, k);
    };
    return OpenOutputSoundtrack(window.GetSoundtrackLayer(), window.GetExtraLayers(), media, key, senderId, openers);
}

void CloseEndedMonitorSoundtracks(CMonitorWnd& window, const CMainItem* item, const CMainItem* shown,
                                  const void* oldNotify, bool continuation, int oldGroupStart, int oldPage)
{
    CSoundtrackClosing closing;
    closing.closeSoundtrack = [&window](int index) { window.CloseSoundtrack(index); };
    // The hook may be unset; the soundtrack is then closed without a report.
    closing.mediaFinished = [&window](int32_t number, int kind) {
        if (window.Hooks().mediaFinished)
            window.Hooks().mediaFinished(number, kind);
    };
    // IsSameGroup() is read before any closing starts, whereas the old target, group start and
    // page are the caller's values.
    CloseEndedSoundtracks(window.GetSoundtrackLayer(), window.GetExtraLayers(), closing, item, shown, oldNotify,
                          continuation, oldGroupStart, oldPage, window.IsSameGroup());
}

void ApplyMonitorSoundControl(CMonitorWnd& window, const CMainItem* item)
{
    // Only a cue whose command is a sound-control command drives the layers.
    if (!item || item->LoopCommand.ControlType != ControlSound)
        return;
    ApplySoundControl(window.GetNowPlaying(), item->LoopCommand, window.GetNotifyTarget());
}

CMotionManager* FindMonitorLayerByKey(CMonitorWnd& window, const CLayerKey& key)
{
    return FindLayerByKey(window.GetSoundtrackLayer(), window.GetExtraLayers(), key);
}

// Searches the extra layers only, so a match in the window's own soundtrack layer is found through
// FindMonitorLayerByKey instead.
int FindMonitorExtraLayerByKey(CMonitorWnd& window, const CLayerKey& key)
{
    return FindExtraLayerByKey(window.GetExtraLayers(), key);
}

int FindMonitorLayerOfHandle(CMonitorWnd& window, const CMediaHandle* handle)
{
    return FindLayerOfHandle(window.GetExtraLayers(), handle);
}

CMotionManager* FindMonitorExtraLayerByItem(CMonitorWnd& window, int32_t item, bool backwards)
{
    return FindExtraLayerByItem(window.GetExtraLayers(), item, backwards);
}

int FindMonitorMidiLayer(CMonitorWnd& window)
{
    return FindMidiExtraLayer(window.GetExtraLayers());
}
