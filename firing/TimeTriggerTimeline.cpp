#include "firing/TimeTriggerTimeline.h"

#include "model/LoopCommand.h"
#include "model/TimeTriggerSet.h"

int32_t TriggerTimeline::StartOf(size_t index) const
{
    int64_t sum = 0;
    for (size_t i = 0; i < index && i < Durations.size(); ++i)
        sum += Durations[i];
    return static_cast<int32_t>(sum);
}

void TriggerTimeline::GrowLast(int32_t ms)
{
    if (!Durations.empty())
        Durations.back() += ms;
}

void TimelineCursor::CheckPosition() const
{
    if (m_index >= m_timeline->Durations.size())
        throw CTriggerException("Invalid timepoint position.");
}

bool TimelineCursor::MoveTo(size_t index)
{
    if (index >= m_timeline->Durations.size())
        return false;
    m_index = index;
    m_start = m_timeline->StartOf(index);
    return true;
}

void TimelineCursor::MoveNext()
{
    if (m_index >= m_timeline->Durations.size())
        return;
    m_start += m_timeline->Durations[m_index];
    ++m_index;
}

int32_t TimelineCursor::GetDuration() const
{
    CheckPosition();
    return m_timeline->Durations[m_index];
}

int32_t TimelineCursor::GetStartTime() const
{
    CheckPosition();
    return m_start;
}

void TimelineCursor::SetDuration(int32_t duration)
{
    CheckPosition();
    if (duration < kMinTimepointDuration)
        throw CTriggerException("Invalid duration.");
    m_timeline->Durations[m_index] = duration;
}

void TimelineCursor::SetStartTime(int32_t start)
{
    CheckPosition();
    if (start < 0 || (start == 0 && m_index != 0))
        throw CTriggerException("Invalid start time.");
    if (m_index == 0 && start != 0)
        throw CTriggerException("Invalid start time of first timepoint.");
    if (static_cast<int64_t>(start) < static_cast<int64_t>(m_index) * kMinTimepointDuration)
        throw CTriggerException("Timepoint start time is too small.");
    if (m_index == 0)
        return;
    auto& d = m_timeline->Durations;
    const int32_t current = m_timeline->StartOf(m_index);
    if (start > current) {
        d[m_index - 1] += start - current;
    } else {
        // Take the difference from the nearest earlier points first; the check above
        // guarantees enough room, as every earlier point may shrink to the minimum.
        int32_t left = current - start;
        for (size_t i = m_index; i-- > 0 && left > 0;) {
            const int32_t room = d[i] - kMinTimepointDuration;
            const int32_t take = room < left ? room : left;
            if (take > 0) {
                d[i] -= take;
                left -= take;
            }
        }
    }
    m_start = start;
}

TimeOfDay MsToTimeOfDay(int32_t ms)
{
    if (ms < 0)
        ms = 0;
    const int32_t total = ms / 1000;
    return { (total / 3600) % 24, (total / 60) % 60, total % 60 };
}

int32_t TimeOfDayToMs(const TimeOfDay& t)
{
    return ((t.Hours * 60 + t.Minutes) * 60 + t.Seconds) * 1000;
}

TriggerTimeline TimelineFromTriggerSet(const TimeTriggerSet& set)
{
    TriggerTimeline timeline;
    int32_t previous = 0;
    for (const CTimeTriggerItemInfo& point : set.GetPoints()) {
        timeline.Durations.push_back(point.StartTime - previous);
        previous = point.StartTime;
    }
    return timeline;
}

void TimelineToTriggerSet(const TriggerTimeline& timeline, TimeTriggerSet& set)
{
    const int32_t timeBase = set.TimeBase;
    set.Clear();
    set.TimeBase = timeBase;
    int64_t end = 0;
    for (int32_t duration : timeline.Durations) {
        end += duration;
        set.Add(static_cast<int32_t>(end), -3, -2);
    }
}

TriggerTimeline CueTimeline(const CLoopCommand& command)
{
    TriggerTimeline timeline = TimelineFromTriggerSet(command.TBMTrigger);
    // The points may have been edited in the cue editor's own grid since the window saved.
    if (timeline.Durations == command.TimelineDurations)
        timeline.Text = command.TimelineText;
    return timeline;
}

void SaveCueTimeline(const TriggerTimeline& timeline, int32_t timeBase, CLoopCommand& command)
{
    command.TimelineText = timeline.Text;
    command.TimelineDurations = timeline.Durations;
    command.TBMTrigger.TimeBase = timeBase;
    TimelineToTriggerSet(timeline, command.TBMTrigger);
}
