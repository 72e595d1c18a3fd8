#include "firing/TimeTriggerManager.h"

#include "firing/CueFireManager.h"
#include "firing/FiringHost.h"
#include "firing/HandlerList.h"
#include "base/GlobalHelpers.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"

#include <wx/timer.h>

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------- timer registry

namespace {

class WxTickTimer : public ITimeTriggerTimer {
public:
    void Start(int ms, std::function<void()> tick) override
    {
        m_timer.tick = std::move(tick);
        m_timer.Start(ms);
    }
    void Stop() override { m_timer.Stop(); }
    bool IsRunning() const override { return m_timer.IsRunning(); }

private:
    struct Timer : wxTimer {
        std::function<void()> tick;
        void Notify() override
        {
            if (tick)
                tick();
        }
    } m_timer;
};

struct TimerRegistry {
    HandlerList<ITimeTriggerTimerHandler> handlers;
    std::function<std::unique_ptr<ITimeTriggerTimer>()> factory;
    std::unique_ptr<ITimeTriggerTimer> timer;

    void StartTimer()
    {
        if (!timer)
            timer = factory ? factory() : std::make_unique<WxTickTimer>();
        if (timer && !timer->IsRunning())
            timer->Start(kTimeTriggerTickMs, [] { TimeTriggerTimerProc(); });
    }
    // An idle timer is stopped; outside a tick it is also destroyed, so none outlives the
    // toolkit at exit (a timer must not be destroyed inside its own notification).
    void StopTimerWhenIdle()
    {
        if (!timer || !handlers.IsEmpty())
            return;
        if (timer->IsRunning())
            timer->Stop();
        if (tickDepth == 0 && !timer->IsRunning())
            timer.reset();
    }
    int tickDepth = 0;
};

TimerRegistry& Registry()
{
    static TimerRegistry registry;
    return registry;
}

} // namespace

ITimeTriggerTimerHandler::~ITimeTriggerTimerHandler()
{
    UnregisterTimeTriggerTimerHandler(this);
}

void SetTimeTriggerTimerFactory(std::function<std::unique_ptr<ITimeTriggerTimer>()> factory)
{
    TimerRegistry& registry = Registry();
    registry.timer.reset();
    registry.factory = std::move(factory);
    if (!registry.handlers.IsEmpty())
        registry.StartTimer();
}

void RegisterTimeTriggerTimerHandler(ITimeTriggerTimerHandler* handler)
{
    if (!handler)
        return;
    TimerRegistry& registry = Registry();
    registry.handlers.Add(handler);
    registry.StartTimer();
}

void UnregisterTimeTriggerTimerHandler(ITimeTriggerTimerHandler* handler)
{
    TimerRegistry& registry = Registry();
    registry.handlers.Remove(handler);
    registry.StopTimerWhenIdle();
}

bool IsTimeTriggerTimerHandlerListed(const ITimeTriggerTimerHandler* handler)
{
    return Registry().handlers.Contains(handler);
}

bool IsTimeTriggerTimerRunning()
{
    const TimerRegistry& registry = Registry();
    return registry.timer && registry.timer->IsRunning();
}

void TimeTriggerTimerProc()
{
    TimerRegistry& registry = Registry();
    ++registry.tickDepth;
    registry.handlers.ForEach([](ITimeTriggerTimerHandler* handler) { handler->OnTimer(); });
    --registry.tickDepth;
    // Still inside the timer's own notification: stop it, but let it live.
    if (registry.timer && registry.handlers.IsEmpty() && registry.timer->IsRunning())
        registry.timer->Stop();
}

// ---------------------------------------------------------------- CTimeTriggerManager

CTimeTriggerManager::CTimeTriggerManager(CCueFireManager* fireManager) : m_fireManager(fireManager)
{
}

CTimeTriggerManager::~CTimeTriggerManager()
{
    // The view is not told: it may reach back through the fire manager for this runner
    // while it is going.
    m_view = nullptr;
    Stop(false);
}

int CTimeTriggerManager::Layer() const
{
    return m_set ? TimeBaseToLayer(m_timeBase) : -1;
}

TimeTriggerSet* CTimeTriggerManager::GetRunningSet(int32_t* cue) const
{
    if (cue)
        *cue = m_cue;
    return m_set;
}

int32_t CTimeTriggerManager::GetElapsed()
{
    const uint32_t now = m_fireManager->Host().GetTickCount();
    m_clock += static_cast<int32_t>(now - m_lastTick);
    m_lastTick = now;
    const int layer = Layer();
    if (layer < 0)
        return static_cast<int32_t>(std::clamp<int64_t>(m_clock, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    IOutputLayer* output = m_fireManager->GetOutputLayer({m_cue, -1}, layer, true);
    if (!output)
        return 0;
    // A looping medium: its position plus the length of every play it completed.
    const int64_t elapsed = static_cast<int64_t>(output->GetPosition()) +
                            static_cast<int64_t>(output->GetDuration()) * std::max(0, output->GetPlayCount());
    return static_cast<int32_t>(std::min<int64_t>(elapsed, std::numeric_limits<int32_t>::max()));
}

void CTimeTriggerManager::Run()
{
    m_running = true;
    RegisterTimeTriggerTimerHandler(this);
    RegisterMediaFinishedHandler(this);
    m_lastTick = m_fireManager->Host().GetTickCount();
    if (m_view)
        m_view->OnRunStateChanged();
}

bool CTimeTriggerManager::StartForItem(CMainItem* item)
{
    Stop(false);
    if (!item)
        return false;
    TimeTriggerSet* set = &item->LoopCommand.TBMTrigger;
    if (set->IsEmpty())
        return false;
    m_set = set;
    m_timeBase = set->TimeBase;
    m_cue = item->GetUniqueNumber();
    m_clock = 0;
    m_recording = false;
    m_nextPoint = 0;
    Run();
    return true;
}

void CTimeTriggerManager::Stop(bool pause)
{
    UnregisterTimeTriggerTimerHandler(this);
    Unregister();
    if (pause && m_running) {
        const int layer = Layer();
        if (layer >= 0) {
            if (IOutputLayer* output = m_fireManager->GetOutputLayer({m_cue, -1}, layer, true))
                output->Pause(0);
        }
    }
    UnregisterMediaFinishedHandler(this);
    m_set = nullptr;
    if (m_running) {
        m_running = false;
        m_recording = false;
        m_cue = -1;
        if (m_view) {
            m_view->OnRunStateChanged();
            m_view->SetTriggers(-1, nullptr);
        }
    }
}

// The set of a pass belongs to its cue; a cue deleted or replaced meanwhile ends the pass.
bool CTimeTriggerManager::SetStillBelongsToCue()
{
    CMainItem* item = m_fireManager->ItemAt(m_fireManager->BuildCueList(nullptr, true, m_cue));
    return item && &item->LoopCommand.TBMTrigger == m_set;
}

void CTimeTriggerManager::OnTimer()
{
    // A pass whose cue was deleted or replaced meanwhile must not read its set.
    if (!m_recording && m_set && !SetStillBelongsToCue())
        m_set = nullptr;
    const int32_t elapsed = GetElapsed();
    if (m_view)
        m_view->OnElapsed(std::max(0, elapsed));
    if (m_recording)
        return;
    if (!m_set) {
        Stop(false);
        return;
    }
    const auto& points = m_set->GetPoints();
    if (m_nextPoint >= points.size())
        return;
    const CTimeTriggerItemInfo& next = *std::next(points.begin(), static_cast<std::ptrdiff_t>(m_nextPoint));
    if (elapsed < next.StartTime)
        return;
    m_lastPoint = next;
    ++m_nextPoint;
    if (m_nextPoint >= points.size())
        Stop(false);
    FireEntry(m_lastPoint);
}

void CTimeTriggerManager::OnMediaFinished(int32_t item, int layer)
{
    if (!m_running || !m_set)
        return;
    const int baseLayer = Layer();
    if (baseLayer < 0)
        return;
    if (item >= 0 && item != m_cue)
        return;
    if (layer == baseLayer)
        Stop(false);
}

void CTimeTriggerManager::OnItemFired(int, int32_t, int32_t)
{
    Stop(false);
}

void CTimeTriggerManager::FireEntry(const CTimeTriggerItemInfo& point)
{
    const CTimeTriggerItemInfo copy = point;
    m_fireManager->FireAtPage(copy.Page, copy.Command, 0);
}

void CTimeTriggerManager::RefreshView()
{
    if (!m_set || !m_view)
        return;
    const auto& points = m_set->GetPoints();
    const CTimeTriggerItemInfo* first = points.empty() ? nullptr : &points.front();
    const CTimeTriggerItemInfo* last = points.empty() ? nullptr : &points.back();
    m_view->OnTriggersChanged(first, last, 1);
}

void CTimeTriggerManager::AttachRecording(TimeTriggerSet* set, int32_t cue)
{
    Stop(false);
    m_set = set;
    m_timeBase = set ? set->TimeBase : TimeBaseClock;
    m_cue = cue;
    m_nextPoint = set ? set->GetCount() : 0;
    if (m_view)
        m_view->SetTriggers(cue, set);
}

void CTimeTriggerManager::StartRecording(int32_t target, int32_t page, bool clear)
{
    if (!m_set)
        return;
    m_timeBase = m_set->TimeBase;
    uint32_t flags = 0;
    if (clear) {
        const int32_t base = m_set->TimeBase;
        m_set->Clear();
        m_set->TimeBase = base;
        m_clock = 0;
        flags = FireFlagNewCue;
    }
    m_recording = true;
    const int layer = Layer();
    if (layer >= 0) {
        IOutputLayer* output = m_fireManager->GetOutputLayer({m_cue, -1}, layer, false);
        if (output && !output->IsPlaying())
            output->Play(0);
    }
    m_fireManager->FireAtPage(page, target, flags);
    Register();
    m_running = true;
    RegisterTimeTriggerTimerHandler(this);
    RegisterMediaFinishedHandler(this);
    m_lastTick = m_fireManager->Host().GetTickCount();
    if (m_view)
        m_view->OnRunStateChanged();
}

void CTimeTriggerManager::RecordAndPlayNext(int32_t command)
{
    if (!m_running)
        return;
    // The runner's own fire must not end the recording.
    Unregister();
    RecordTimePoint(command, -1);
    m_fireManager->FireAtPage(-2, command, 0);
    if (!m_running)
        return;
    if (m_fireManager->GetCurrentCue() >= 0)
        Register();
    else
        Stop(false);
}

void CTimeTriggerManager::RecordTimePoint(int32_t command, int32_t page)
{
    if (!m_set || !m_running)
        return;
    const int32_t elapsed = GetElapsed();
    const int32_t t = static_cast<int32_t>((static_cast<int64_t>(elapsed) + 999) / 1000 * 1000);
    if (!m_set->IsEmpty() && t < m_set->GetPoints().back().StartTime) {
        Stop(true);
        return;
    }
    m_set->Add(t, command, page);
    RefreshView();
}

wxString CTimeTriggerManager::GetCommandText(int32_t target, int32_t page)
{
    if (target >= 0) {
        CMainItem* item = m_fireManager->ItemAt(m_fireManager->BuildCueList(nullptr, true, target));
        if (item) {
            wxString text = item->GetName();
            if (item->HasSubItems() && page >= 0)
                text += wxString::Format(" (%s %d)", LoadResString(60118), page + 1);
            return text;
        }
        return LoadResString(32833);
    }
    switch (target) {
    case TargetLast:
        return LoadResString(32966);
    case TargetPrevious:
        return LoadResString(32951);
    case TargetNext:
        return LoadResString(32965);
    case TargetFirst:
        return LoadResString(32935);
    default:
        return LoadResString(32833);
    }
}

namespace {

CMDAdvance* CueAdvance(CMainItem* item)
{
    if (auto* media = dynamic_cast<CMediaItem*>(item))
        return media;
    if (auto* loop = dynamic_cast<CLoopItem*>(item))
        return loop;
    return nullptr;
}

} // namespace

bool CTimeTriggerManager::ConvertToAdvances(CMainItem* item)
{
    if (!item || item->LoopCommand.ControlType != ControlTimeTrigger)
        return false;
    const TimeTriggerSet points = item->LoopCommand.TBMTrigger;
    item->LoopCommand.TBMTrigger.Clear();
    item->LoopCommand.ControlType = ControlNone;

    int32_t page = 0;
    int32_t previous = 0;
    CMainItem* current = item;
    for (const CTimeTriggerItemInfo& point : points.GetPoints()) {
        if (!current)
            break;
        const int32_t duration = std::max(1000, point.StartTime - previous);
        previous = point.StartTime;
        if (CMDAdvance* advance = CueAdvance(current)) {
            advance->Advance = 1;
            auto* media = dynamic_cast<CMediaItem*>(current);
            if (media && current->HasSubItems() && page >= 0 && page < media->Slides.GetSize()) {
                media->Slides[page].Advance = 1;
                media->Slides[page].AdvanceTime = duration;
            } else {
                advance->AdvanceTime = duration;
            }
            if (point.Command != TargetNext) {
                advance->AdvanceTarget = point.Command;
                if (current->LoopCommand.ControlType == ControlScript)
                    current->LoopCommand.Go = point.Command;
            }
        }
        int32_t nextPage = -1;
        current = m_fireManager->ResolveTargetItem(nextPage, current->GetUniqueNumber(), page, true);
        page = nextPage;
    }
    if (CScriptDoc* document = m_fireManager->GetDocument())
        document->SetModifiedFlag(true);
    return true;
}
