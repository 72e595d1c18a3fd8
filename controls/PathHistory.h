// The path history of a storing combo in the application profile: entries named by a
// prefix and the index ("%s%u": prefix0, prefix1, ...), each value the entry's text, a
// TAB and its full path; the first empty value ends the list.
#pragma once

#include <wx/string.h>

#include <vector>

class IProfileValues;

struct HistoryEntry {
    wxString text;
    wxString path;
    bool operator==(const HistoryEntry&) const = default;
};

// A value split at its first TAB; a value without TAB is both text and path.
HistoryEntry SplitHistoryValue(const wxString& value);
wxString HistoryEntryName(const wxString& prefix, unsigned index);

// Writes the entries that have a path at consecutive indexes from 0 and an empty value
// after the last, so an entry without a path leaves no old value behind that a later
// load would bring back.
void SaveHistoryEntries(IProfileValues& profile, const wxString& section, const wxString& prefix,
                        const std::vector<HistoryEntry>& entries);
// Reads prefix0, prefix1 ... up to the first empty or missing value.
std::vector<HistoryEntry> LoadHistoryEntries(IProfileValues& profile, const wxString& section,
                                             const wxString& prefix);

// The program-wide folder history of the file deck.
inline const wxString FastFolderHistoryPrefix = "FastFolder List";
inline const wxString FastFolderHistorySection = "Folder";
