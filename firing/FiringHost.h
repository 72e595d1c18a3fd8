// What the fire manager and the time triggers need of the application and the live
// output, as one interface. The window layer installs the real one at start-up; tests
// install a recording fake. Without one, every fire is refused and nothing is shown.
#pragma once

#include <cstdint>
#include <vector>

class CMainItem;
class wxEvtHandler;

// The source of what a media layer plays: the cue's unique number and its page.
struct LayerSourceKey {
    int32_t Item = -1;
    int32_t Page = -1;
    bool operator==(const LayerSourceKey&) const = default;
};

// A media slot of an output window (the output's media layer).
class IOutputLayer {
public:
    virtual ~IOutputLayer() = default;
    // Fades in milliseconds.
    virtual void Play(int fadeMs) = 0;
    virtual void Pause(int fadeMs) = 0;
    // Stops and returns to the play-from point.
    virtual void Stop(int fadeMs) = 0;
    // 0 to 10, 10 full.
    virtual void SetVolumeStep(int step, int fadeMs) = 0;
    virtual bool IsPlaying() const = 0;
    // The medium is an audio-only source.
    virtual bool IsAudioOnly() const = 0;
    virtual LayerSourceKey GetSourceKey() const = 0;
    // Position and clip length in milliseconds, and the plays of the medium completed
    // on this layer (a looping medium counts up).
    virtual int32_t GetPosition() const = 0;
    virtual int32_t GetDuration() const = 0;
    virtual int32_t GetPlayCount() const = 0;
};

class IFiringHost {
public:
    virtual ~IFiringHost() = default;

    // The application's firing entry: sends the item to the live output and tells the
    // fire-notification list. False when the output refused the item.
    virtual bool FireItem(CMainItem* item, int source, wxEvtHandler* notifyWindow, uint32_t flags,
                          int playbackMode, int sourceId) = 0;
    // Stops the running script and cue list and clears the output.
    virtual void StopAndClearOutput() = 0;

    // Options: "PlayBackMode" (0 Normal .. 5 Slide Show; other values act as plain
    // order) and the slide-show end option (0: a show stops on its last slide).
    virtual int GetPlaybackMode() const = 0;
    virtual int GetSlideShowEndOption() const = 0;

    // The item the live output shows, or null.
    virtual CMainItem* GetOutputItem() = 0;
    // The output's advance timer: killed and forgotten.
    virtual void KillOutputAdvanceTimer() = 0;
    // A sound-control cue hands its advance to the item on the output (the fire manager
    // has worked out what it comes to): the output keeps the advance type and, for a
    // timed one (1), starts its advance timer with the time.
    virtual void HandAdvanceToOutputItem(int32_t advanceType, int32_t advanceTime) = 0;

    // The main window's "Now Playing" list, in order, and the removal of an entry.
    virtual std::vector<IOutputLayer*> GetNowPlaying() = 0;
    virtual void RemoveNowPlaying(IOutputLayer* layer) = 0;
    // The live output's layer 0 background, 1 foreground, 2 soundtrack, and its extra
    // layer playing the given cue (searched from the end when asked).
    virtual IOutputLayer* GetOutputLayer(int layer) = 0;
    virtual IOutputLayer* FindExtraLayer(int32_t item, bool fromEnd) = 0;

    // The preview engines refresh their live marks; the stage display shows an item.
    virtual void UpdatePreviewEngineLiveStates() = 0;
    virtual void ShowOnStageDisplay(CMainItem* item, int sourceId) = 0;

    // A millisecond tick count (wraps like a 32-bit count).
    virtual uint32_t GetTickCount() = 0;
};

// A host with nothing behind it: fires nothing, shows no item, has no layers, plays in
// Normal mode and stops a show on its last slide; its tick stands still. Hosts that
// serve only part of the entry (windows tested on their own, benchmarks) derive from it.
class CQuietFiringHost : public IFiringHost {
public:
    bool FireItem(CMainItem*, int, wxEvtHandler*, uint32_t, int, int) override { return false; }
    void StopAndClearOutput() override {}
    int GetPlaybackMode() const override { return 0; }
    int GetSlideShowEndOption() const override { return 0; }
    CMainItem* GetOutputItem() override { return nullptr; }
    void KillOutputAdvanceTimer() override {}
    void HandAdvanceToOutputItem(int32_t, int32_t) override {}
    std::vector<IOutputLayer*> GetNowPlaying() override { return {}; }
    void RemoveNowPlaying(IOutputLayer*) override {}
    IOutputLayer* GetOutputLayer(int) override { return nullptr; }
    IOutputLayer* FindExtraLayer(int32_t, bool) override { return nullptr; }
    void UpdatePreviewEngineLiveStates() override {}
    void ShowOnStageDisplay(CMainItem*, int) override {}
    uint32_t GetTickCount() override { return 0; }
};

// The installed host (a refusing one when none is installed). Installing null goes back
// to the refusing host.
void SetFiringHost(IFiringHost* host);
IFiringHost& GetFiringHost();
