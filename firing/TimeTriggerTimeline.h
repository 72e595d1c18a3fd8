// The time points of a cue as the editor sees them: a list of durations (the time from
// each point to the next), with the editing rules that keep the points in order and at
// least a second apart.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

// Milliseconds as a time of day: hours modulo 24, minutes, seconds.
struct TimeOfDay {
    int Hours = 0, Minutes = 0, Seconds = 0;
};
TimeOfDay MsToTimeOfDay(int32_t ms);
int32_t TimeOfDayToMs(const TimeOfDay& t);
