/*
 * Turns a path history into numbered profile values and back. Saving joins text and path with a
 * TAB, loading splits them again, and both build the value names through the same helper, so they
 * agree on where an entry lies.
 */
#include "controls/PathHistory.h"

#include "platform/Profile.h"

HistoryEntry SplitHistoryValue(const wxString& value)
{
    const int tab = value.Find('\t');
    if (tab == wxNOT_FOUND)
        return {value, value};
    return {value.Left(tab), value.Mid(tab + 1)};
}

wxString HistoryEntryName(const wxString& prefix, unsigned index)
{
    return wxString::Format("%s%u", prefix, index);
}

void SaveHistoryEntries(IProfileValues& profile, const wxString& section, const wxString& prefix,
                        const std::vector<HistoryEntry>& entries)
{
    unsigned written = 0;
    for (const HistoryEntry& entry : entries) {
        if (entry.path.empty())
            continue;
        // The index advances only for entries that are written, so paths A, empty, B land at 0 and
        // 1; a gap would end the next load early.
        profile.WriteProfileString(section, HistoryEntryName(prefix, written++), entry.text + "\t" + entry.path);
    }
    profile.WriteProfileString(section, HistoryEntryName(prefix, written), wxString());
}

std::vector<HistoryEntry> LoadHistoryEntries(IProfileValues& profile, const wxString& section,
                                             const wxString& prefix)
{
    std::vector<HistoryEntry> entries;
    for (unsigned i = 0;; ++i) {
        const wxString value = profile.GetProfileString(section, HistoryEntryName(prefix, i));
        if (value.empty())
            break;
        entries.push_back(SplitHistoryValue(value));
    }
    return entries;
}
