// The time points of a cue as the editor sees them: a list of durations (the time from
// each point to the next), with the editing rules that keep the points in order and at
// least a second apart.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TimeTriggerSet;
struct CLoopCommand;

// A rule of the timeline was broken; what() is the text shown to the user.
class CTriggerException : public std::runtime_error {
public:
    explicit CTriggerException(const std::string& text) : std::runtime_error(text) {}
};

// Shortest duration a point may have (ms).
constexpr int32_t kMinTimepointDuration = 1000;

class TriggerTimeline {
public:
    wxString Text;                    // kept and copied with the timeline
    std::vector<int32_t> Durations;   // ms, one per point

    bool IsEmpty() const { return Durations.empty(); }
    size_t GetCount() const { return Durations.size(); }
    void Clear() { Durations.clear(); }
    // Start time of point `index` (the sum of the durations before it).
    int32_t StartOf(size_t index) const;
    // The last point's duration, 0 when there is none.
    int32_t GetLastDuration() const { return Durations.empty() ? 0 : Durations.back(); }
    // The recording tick: the last point grows by `ms`.
    void GrowLast(int32_t ms = 1000);
};

class TimelineCursor {
public:
    explicit TimelineCursor(TriggerTimeline& timeline) : m_timeline(&timeline) {}

    size_t GetIndex() const { return m_index; }
    void CheckPosition() const;
    bool MoveTo(size_t index);
    void MoveNext();
    int32_t GetDuration() const;
    int32_t GetStartTime() const;
    void SetDuration(int32_t duration);
    void SetStartTime(int32_t start);

private:
    TriggerTimeline* m_timeline;
    size_t m_index = 0;
    int32_t m_start = 0;
};

// Row n of a timeline shows a page from its start for its duration; the set's point n
// plays the next page at the end of row n, so the set's stored durations are the
// timeline's own.
TriggerTimeline TimelineFromTriggerSet(const TimeTriggerSet& set);
// The set's points from a timeline (each plays the next page); its time base is kept.
void TimelineToTriggerSet(const TriggerTimeline& timeline, TimeTriggerSet& set);
// The cue's timeline, from its points (a script read from a file keeps only those), with
// the text the window saved while the points are still the ones it saved.
TriggerTimeline CueTimeline(const CLoopCommand& command);
// Keeps the timeline with the command record and writes its points into the record's set.
void SaveCueTimeline(const TriggerTimeline& timeline, int32_t timeBase, CLoopCommand& command);

// Milliseconds as a time of day: hours modulo 24, minutes, seconds.
struct TimeOfDay {
    int Hours = 0, Minutes = 0, Seconds = 0;
};
TimeOfDay MsToTimeOfDay(int32_t ms);
int32_t TimeOfDayToMs(const TimeOfDay& t);
