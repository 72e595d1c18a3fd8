// The arithmetic behind the cue editor's Command, Sound Control, Script Control, Data and
// Cue pages: the schedule's twelve-hour display, the sound target choices, play times,
// the Cue page's duration field and the creation times the Data page shows.
#pragma once

#include "cueeditor/grid/GridHelpers.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class CMainItemArray;

constexpr int32_t kHalfDayMs = 43200000;

// The working copies the schedule items are bound to.
struct ScheduleView {
    int32_t scheduled = 0;
    int32_t time = 0;     // ms after midnight
    int32_t period = 0;   // 0 a.m., 1 p.m.
};
ScheduleView LoadSchedule(int32_t startActionAt, int32_t startThrough);
// The stored time of a twelve-hour display value and a day period.
int32_t ComposeScheduleTime(int32_t shownTime, int32_t period);
// "a.m." 0, "p.m." 1.
ChoiceList DayPeriodChoices(int32_t period);

// Play times: "Loop" 0, then 1 to last.
ChoiceList PlayTimesChoices(int last, int32_t value);
// Infinity for a play-times value: 1 for loop (0 or less), else 0.
inline int32_t InfinityForPlayTimes(int32_t playTimes) { return playTimes <= 0 ? 1 : 0; }
// Infinity of the count a grid shows when it is built: 1 for loop (0), else 0.
inline int32_t InfinityShownForPlayTimes(int32_t playTimes) { return playTimes == 0 ? 1 : 0; }

// The Sound choice list: "(All sounds)" with data 0, then the script's sound targets with
// data = their index in the table + 1. A target keeps its cue number and page whatever
// their size (packing them into 16 bits each would alias cues from number 65535 on).
class SoundTargetTable {
public:
    void Fill(const CMainItemArray& cues, int32_t ownIndex);
    // The choices with the entry of this target current (none when it is not listed).
    ChoiceList Choices(int32_t uid, int32_t page) const;
    int32_t Pack(int32_t uid, int32_t page) const;
    // Data 0 or unknown gives -1 and -1.
    void Unpack(int32_t data, int32_t& uid, int32_t& page) const;
    const std::vector<SoundTarget>& Targets() const { return m_targets; }
    void SetTargets(std::vector<SoundTarget> targets) { m_targets = std::move(targets); }

private:
    std::vector<SoundTarget> m_targets;
};

// "Pause" 1 ... "Change volume" 4; with play, "Play" 0 first.
ChoiceList SoundActionChoices(bool withPlay, int32_t value);

// The Cue page's duration field while typed: exactly one number (decimal point whatever
// the locale); above 9999.9 becomes 9999.9 and below 0.1 becomes 0.1, anything else 0,
// each with a beep and the field rewritten.
struct DurationCheck {
    bool beep = false;
    bool rewrite = false;
    wxString text;
};
DurationCheck CheckDurationText(const wxString& text);
// Reads exactly one number; false for anything else.
bool ParseDecimalNumber(const wxString& text, double& value);
// The stored milliseconds of the field: at least 0.1 s (rewrite set when it was smaller).
int32_t DurationTextToMs(const wxString& text, bool& rewrite);
// "2.5" for 2500 ms: at least 0.1, one decimal, trailing zeros dropped.
wxString FormatDurationSeconds(int32_t ms);

// The date as the user's locale writes it (dateFormat as strftime takes it; empty the
// locale's own) followed by " %H:%M:%S".
wxString FormatCueTime(int64_t time, const wxString& dateFormat = wxString());

// Whether a song field's typed text is over its limit (50 for CV Song ID, CCLI and Page;
// 255 for Cue Name, Author, Copyright and Info; none for Title): 0 when none.
int SongFieldLimit(unsigned itemId);

// The tooltip of a song field by item id ("Title: %s" ...); empty for other ids.
wxString FormatSongFieldTooltip(unsigned itemId, const wxString& value);

// Item ids of the Data grid.
enum : unsigned {
    kDataTitleId = 10200, kDataCueNameId = 10201, kDataAuthorId = 10202, kDataCopyrightId = 10203,
    kDataSongIdId = 10204, kDataCCLIId = 10205, kDataPageId = 10206, kDataInfoId = 10207,
};
