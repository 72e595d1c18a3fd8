// The time points of a cue whose command is a time trigger, with their stored forms.
// The runner that fires them belongs to the firing side.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <list>

class CArchive;

struct CTimeTriggerItemInfo {
    int32_t StartTime = 0;   // milliseconds from the start of the pass
    int32_t Command = -3;    // a cue's unique number, or -2 first, -3 next, -4 previous, -5 last
    int32_t Page = -2;       // -1 or -2: no page
    bool operator==(const CTimeTriggerItemInfo&) const = default;
};

// Time bases.
enum TimeTriggerBase : int32_t {
    TimeBaseClock = 1,
    TimeBaseBackground = 2,
    TimeBaseForeground = 3,
    TimeBaseSoundtrack = 4,
};

// Output layer of a media time base (0 background, 1 foreground, 2 soundtrack); -1 for the clock.
int TimeBaseToLayer(int32_t timeBase);

class TimeTriggerSet {
public:
    using Points = std::list<CTimeTriggerItemInfo>;
    using Position = Points::iterator;

    TimeTriggerSet() = default;
    TimeTriggerSet(const TimeTriggerSet&) = default;
    TimeTriggerSet& operator=(const TimeTriggerSet&) = default;
    bool operator==(const TimeTriggerSet&) const = default;

    void Assign(const TimeTriggerSet& other) { *this = other; }
    void CopyTo(TimeTriggerSet& other) const { other = *this; }
    void Clear();
    bool IsEmpty() const { return m_points.empty(); }
    size_t GetCount() const { return m_points.size(); }
    void Add(int32_t startTime, int32_t command, int32_t page);
    const Points& GetPoints() const { return m_points; }
    Points& GetPoints() { return m_points; }

    int32_t TimeBase = TimeBaseClock;

    // XML: "Media", "MediaType", "TimepointsCount", then "Timepoint%d" (duration since the
    // previous point), "Command%d", "Page%d" in the element `name` under `parent`.
    void ExchangeXml(const char* name, bool save, pugi::xml_node parent);
    // Binary form of archive version 40 and later; older versions store nothing.
    void Write(CArchive& ar, int version) const;
    void Read(CArchive& ar, int version);

private:
    Points m_points;
};
