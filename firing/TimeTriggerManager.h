// Time triggers: the runner that fires a cue's time points at their moments, measured
// on the clock or on the position of one of the output's media layers, records such
// points while the operator steps through the pages, and turns points into timed
// advances; and the one 100 ms timer that drives every runner.
#pragma once

#include "firing/FireNotify.h"
#include "model/TimeTriggerSet.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>

class CCueFireManager;
class CMainItem;

// Ticked every 100 ms while registered. The destructor leaves the timer list.
class ITimeTriggerTimerHandler {
public:
    virtual ~ITimeTriggerTimerHandler();
    virtual void OnTimer() = 0;
};

// The status display of a runner.
class ITimeTriggerViewCallBack {
public:
    virtual ~ITimeTriggerViewCallBack() = default;
    virtual void OnElapsed(int32_t ms) = 0;
    virtual void OnTriggersChanged(const CTimeTriggerItemInfo* first, const CTimeTriggerItemInfo* last, int flag) = 0;
    virtual void OnRunStateChanged() = 0;
    virtual void SetTriggers(int32_t, TimeTriggerSet*) {}
};

// --- The timer registry -------------------------------------------------------------
// One shared timer: started by the first registration, stopped when the list is empty.
constexpr int kTimeTriggerTickMs = 100;

class ITimeTriggerTimer {
public:
    virtual ~ITimeTriggerTimer() = default;
    // Calls tick every `ms` milliseconds on the user-interface thread until stopped.
    virtual void Start(int ms, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};
// Makes the registry's timer (a wxTimer by default); tests install a manual one.
// Installing an empty factory goes back to the default. The current timer is dropped.
void SetTimeTriggerTimerFactory(std::function<std::unique_ptr<ITimeTriggerTimer>()> factory);

void RegisterTimeTriggerTimerHandler(ITimeTriggerTimerHandler* handler);
void UnregisterTimeTriggerTimerHandler(ITimeTriggerTimerHandler* handler);
bool IsTimeTriggerTimerHandlerListed(const ITimeTriggerTimerHandler* handler);
bool IsTimeTriggerTimerRunning();
// One tick: OnTimer of every listed handler, in list order.
void TimeTriggerTimerProc();

// --- The runner -------------------------------------------------------------------
class CTimeTriggerManager : public IFireNotifyHandler, public IMediaCompliteHandler, public ITimeTriggerTimerHandler {
public:
    explicit CTimeTriggerManager(CCueFireManager* fireManager);
    ~CTimeTriggerManager() override;

    void OnItemFired(int sourceId, int32_t uniqueNumber, int32_t page) override;
    virtual void RefreshView();
    virtual void FireEntry(const CTimeTriggerItemInfo& point);
    virtual void RecordTimePoint(int32_t command, int32_t page);
    void OnMediaFinished(int32_t item, int layer) override;
    void OnTimer() override;

    // Starts a pass for the item when its set has points.
    bool StartForItem(CMainItem* item);
    void Stop(bool pause);
    bool IsTriggerPending() const { return m_running; }
    bool IsRecording() const { return m_recording; }
    TimeTriggerSet* GetRunningSet(int32_t* cue) const;
    void SetView(ITimeTriggerViewCallBack* view) { m_view = view; }
    int32_t GetElapsed();

    void AttachRecording(TimeTriggerSet* set, int32_t cue);
    void StartRecording(int32_t target, int32_t page, bool clear);
    void RecordAndPlayNext(int32_t command);

    wxString GetCommandText(int32_t target, int32_t page);
    bool ConvertToAdvances(CMainItem* item);

    const CTimeTriggerItemInfo& GetLastPoint() const { return m_lastPoint; }

private:
    void Run();
    bool SetStillBelongsToCue();
    int Layer() const;

    CCueFireManager* m_fireManager;
    TimeTriggerSet* m_set = nullptr;
    int32_t m_timeBase = TimeBaseClock;   // the set's, read when the pass starts
    int32_t m_cue = -1;
    ITimeTriggerViewCallBack* m_view = nullptr;
    int64_t m_clock = 0;
    bool m_recording = false;
    bool m_running = false;
    uint32_t m_lastTick = 0;
    CTimeTriggerItemInfo m_lastPoint;
    size_t m_nextPoint = 0;   // index of the next point to fire
};
