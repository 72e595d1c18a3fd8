/*
 * Converts between what the cue pages show and what a cue stores: clock times split into a
 * half-day and a period, durations typed in seconds and kept in milliseconds, sound targets as
 * small list numbers. The choice builders fill a ChoiceList and let IndexOfData pick the current
 * entry, so a value without an entry leaves nothing current. SoundTargetTable must be filled
 * before its numbers mean anything, and a refill can change them. Duration text passes through
 * ParseDecimalNumber both while it is typed and when it is stored.
 */
#include "cueeditor/grid/CommandRules.h"
#include "cueeditor/grid/CueNameHooks.h"

#include "base/GlobalHelpers.h"
#include "model/Item.h"

#include <wx/datetime.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>

namespace {

constexpr unsigned kLoopText = 32899;
constexpr unsigned kPlayText = 220;
constexpr unsigned kAllSoundsText = 847;
constexpr unsigned kActionTexts[] = {41855, 60168, 60047, 60169};
constexpr double kMinDuration = 0.1;
constexpr double kMaxDuration = 9999.9;

} // namespace

ScheduleView LoadSchedule(int32_t startActionAt, int32_t startThrough)
{
    ScheduleView view;
    view.scheduled = startActionAt;
    view.time = startThrough;
    view.period = startThrough >= kHalfDayMs ? 1 : 0;
    return view;
}

// The remainder drops a half-day the shown time may already carry, so the period alone decides it:
// 12:30 is 45000000, which leaves 1800000 for a.m. and becomes 45000000 again for p.m.
int32_t ComposeScheduleTime(int32_t shownTime, int32_t period)
{
    return shownTime % kHalfDayMs + (period == 1 ? kHalfDayMs : 0);
}

ChoiceList DayPeriodChoices(int32_t period)
{
    ChoiceList list;
    list.entries = {{"a.m.", 0}, {"p.m.", 1}};
    list.current = list.IndexOfData(period);
    return list;
}

ChoiceList PlayTimesChoices(int last, int32_t value)
{
    ChoiceList list;
    list.entries.reserve(static_cast<size_t>(last) + 1);
    list.entries.push_back({LoadResString(kLoopText), 0});
    for (int i = 1; i <= last; ++i)
        list.entries.push_back({wxString::Format("%d", i), i});
    list.current = list.IndexOfData(value);
    return list;
}

ChoiceList SoundActionChoices(bool withPlay, int32_t value)
{
    ChoiceList list;
    if (withPlay)
        list.entries.push_back({LoadResString(kPlayText), 0});
    int32_t data = 1;
    for (unsigned id : kActionTexts)
        list.entries.push_back({LoadResString(id), data++});
    list.current = list.IndexOfData(value);
    return list;
}

void SoundTargetTable::Fill(const CMainItemArray& cues, int32_t ownIndex)
{
    m_targets.clear();
    AddSoundTargets(m_targets, cues, ownIndex);
}

ChoiceList SoundTargetTable::Choices(int32_t uid, int32_t page) const
{
    ChoiceList list;
    list.entries.reserve(m_targets.size() + 1);
    list.entries.push_back({LoadResString(kAllSoundsText), 0});
    for (size_t i = 0; i < m_targets.size(); ++i)
        list.entries.push_back({m_targets[i].text, static_cast<int32_t>(i + 1)});
    list.current = list.IndexOfData(Pack(uid, page));
    return list;
}

// A negative uid means all sounds and gives 0. A target missing from the table gives -1, which
// matches no entry, so Choices then has none current.
int32_t SoundTargetTable::Pack(int32_t uid, int32_t page) const
{
    if (uid < 0)
        return 0;
    for (size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i].uid == uid && m_targets[i].page == page)
            return static_cast<int32_t>(i + 1);
    return -1;
}

// Reverses Pack: data 3 reads m_targets[2]. The range test comes first because Pack's -1, or a
// number from an earlier, longer table, would index outside the vector.
void SoundTargetTable::Unpack(int32_t data, int32_t& uid, int32_t& page) const
{
    if (data <= 0 || static_cast<size_t>(data) > m_targets.size()) {
        uid = page = -1;
        return;
    }
    uid = m_targets[static_cast<size_t>(data - 1)].uid;
    page = m_targets[static_cast<size_t>(data - 1)].page;
}

// value is written only on success, so the caller's default survives bad text. "5." and ".5" pass;
// a lone sign or point fails for want of a digit.
bool ParseDecimalNumber(const wxString& text, double& value)
{
    const std::string s = text.Strip(wxString::both).ToStdString();
    if (s.empty())
        return false;
    // Digits with at most one '.', an optional sign: the C locale's form whatever the user's.
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    value = std::strtod(s.c_str(), nullptr);
    return true;
}

DurationCheck CheckDurationText(const wxString& text)
{
    DurationCheck check;
    double value = 0;
    if (!ParseDecimalNumber(text, value)) {
        check.beep = check.rewrite = true;
        check.text = "0";
    } else if (value > kMaxDuration) {
        check.beep = check.rewrite = true;
        check.text = "9999.9";
    } else if (value < kMinDuration) {
        check.beep = check.rewrite = true;
        check.text = "0.1";
    }
    return check;
}

int32_t DurationTextToMs(const wxString& text, bool& rewrite)
{
    double value = 0;
    rewrite = false;
    if (!ParseDecimalNumber(text, value) || value < kMinDuration) {
        value = kMinDuration;
        rewrite = true;
    }
    // A value that is too large is cut without setting rewrite, unlike one that is too small or
    // unreadable.
    if (value > kMaxDuration)
        value = kMaxDuration;
    // Rounding keeps a product that lands just under a whole number from losing a millisecond.
    return static_cast<int32_t>(std::lround(value * 1000.0));
}

wxString FormatDurationSeconds(int32_t ms)
{
    const double seconds = std::max(kMinDuration, ms / 1000.0);
    // Rounds to tenths first: 2540 ms gives "2.5", and 2000 ms gives "2.0", which is then
    // shortened to "2".
    wxString text = wxString::FromCDouble(std::round(seconds * 10.0) / 10.0, 1);
    if (text.EndsWith(".0"))
        text.RemoveLast(2);
    return text;
}

wxString FormatCueTime(int64_t time, const wxString& dateFormat)
{
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm parts{};
    localtime_r(&when, &parts);
    const wxString format = dateFormat.empty() ? wxString(nl_langinfo(D_FMT)) : dateFormat;
    char buffer[128];
    wxString text;
    // strftime returns 0 when the result does not fit and leaves the buffer undefined, so the
    // buffer is read only after a positive count.
    if (std::strftime(buffer, sizeof buffer, format.utf8_str().data(), &parts) > 0)
        text = wxString::FromUTF8(buffer);
    if (std::strftime(buffer, sizeof buffer, " %H:%M:%S", &parts) > 0)
        text += wxString::FromUTF8(buffer);
    return text;
}

int SongFieldLimit(unsigned itemId)
{
    switch (itemId) {
    case kDataSongIdId:
    case kDataCCLIId:
    case kDataPageId: return 50;
    case kDataCueNameId:
    case kDataAuthorId:
    case kDataCopyrightId:
    case kDataInfoId: return 255;
    // Title ends up here too; 0 means no limit, not an empty field.
    default: return 0;
    }
}

wxString FormatSongFieldTooltip(unsigned itemId, const wxString& value)
{
    switch (itemId) {
    case kDataTitleId: return wxString::Format(LoadResString(42786), value);
    case kDataCueNameId: return wxString::Format("%s: %s", LoadResString(185), value);
    case kDataAuthorId: return wxString::Format(LoadResString(42785), value);
    case kDataCopyrightId: return wxString::Format(LoadResString(42787), value);
    case kDataSongIdId: return wxString::Format(LoadResString(42788), value);
    case kDataCCLIId: return LoadResString(41897) + ": " + value;
    case kDataPageId: return LoadResString(41898) + ": " + value;
    default: return wxString();
    }
}

// Built on the first call and shared from then on. Both functions start empty, and calling an
// empty std::function throws, so test them before use.
CueNameHooks& GetCueNameHooks()
{
    static CueNameHooks hooks;
    return hooks;
}
