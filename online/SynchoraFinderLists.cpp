/*
 * Keeps the remembered playlists as numbered profile entries ended by an empty one, edits the
 * comma-framed ignore list and compares playlist records for sorting. Reading relies on that empty
 * entry, so writer and reader must agree on it.
 */
#include "online/SynchoraFinderLists.h"

#include "platform/Profile.h"

namespace {

const char* const kSection = "Synchora";

wxString EntryName(int index)
{
    return wxString::Format("PlaylistEntry%d", index);
}

template <typename T>
int Order(const T& first, const T& second)
{
    return first < second ? -1 : second < first ? 1 : 0;
}

} // namespace

RememberedPlaylist SplitRememberedPlaylist(const wxString& value)
{
    // The first TAB splits the value, so a name must not contain one, while an id may.
    const int tab = value.Find('\t');
    if (tab == wxNOT_FOUND)
        return {wxString(), value};
    return {value.Left(tab), value.Mid(tab + 1)};
}

std::vector<RememberedPlaylist> ReadRememberedPlaylists(IProfileValues& profile, int maxCount)
{
    std::vector<RememberedPlaylist> playlists;
    for (int i = 0; i < maxCount; ++i) {
        const wxString value = profile.GetProfileString(kSection, EntryName(i));
        if (value.empty())
            break;
        playlists.push_back(SplitRememberedPlaylist(value));
    }
    return playlists;
}

void WriteRememberedPlaylists(IProfileValues& profile, const std::vector<RememberedPlaylist>& playlists)
{
    int index = 0;
    for (const RememberedPlaylist& playlist : playlists)
        profile.WriteProfileString(kSection, EntryName(index++), playlist.name + "\t" + playlist.id);
    // Ends the list for the reader: after two playlists entry 2 is emptied, and older entries from
    // 3 on stay stored but are not reached.
    profile.WriteProfileString(kSection, EntryName(index), wxString());
}

wxString RemoveFromIgnoreList(const wxString& list, const wxString& id)
{
    wxString result = list;
    // The framing commas keep id 1 from matching inside 15. Removing 15 from ",12,15,7," gives
    // ",12,7,"; only the first occurrence goes.
    result.Replace("," + id + ",", ",", false);
    return result;
}

int ComparePlaylistRecords(const CLEntryArray& first, const CLEntryArray& second, long sortParam)
{
    // A parameter of 0x10002 means column 2, reversed. An unknown column or direction makes the
    // records equal.
    const int column = static_cast<int>(sortParam & 0xFFFF);
    const int direction = static_cast<int>((sortParam >> 16) & 0xFFFF);
    int result = 0;
    switch (column) {
    case 0: result = Order(wxAtol(first.GetValueAt(0)), wxAtol(second.GetValueAt(0))); break;
    case 1: result = Order(first.GetValueAt(1).ToStdWstring(), second.GetValueAt(1).ToStdWstring()); break;
    case 2: {
        const wxDateTime a = ParseServiceDate(first.GetValueAt(4));
        const wxDateTime b = ParseServiceDate(second.GetValueAt(4));
        // Both dates are checked first, because wxDateTime comparisons require valid dates.
        if (a.IsValid() && b.IsValid())
            result = a.IsEarlierThan(b) ? -1 : a.IsLaterThan(b) ? 1 : 0;
        break;
    }
    default: break;
    }
    return direction == 0 ? result : direction == 1 ? -result : 0;
}
