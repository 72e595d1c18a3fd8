// The song finder's Synchora lists: the remembered playlists in the profile, the ignore
// list's edit when one song is linked by hand, and the order of the playlist chooser's
// rows.
#pragma once

#include "online/Synchora.h"

#include <vector>

class IProfileValues;

// The finder's Synchora commands and menu.
enum : int {
    kFinderCmdViewPlaylist = 51971,
    kFinderCmdCopyPlaylistCues = 51972,
    kFinderCmdSynchoraSettings = 51977,
    kFinderMenuSynchoraTools = 608,
};

// The Synchora commands lie above the ids a menu item can carry; their menu items take
// these ids instead (below the shifted range, used by no other item of the finder's menus).
inline constexpr int kSynchoraMenuShift = 40000;
constexpr bool IsSynchoraFinderCommand(int command)
{
    return command == kFinderCmdViewPlaylist || command == kFinderCmdCopyPlaylistCues || command == 51975 ||
           command == 51976 || command == kFinderCmdSynchoraSettings || command == 51979;
}
// The menu item id of a Synchora command, wxID_ANY (-1) for any other command.
constexpr int SynchoraMenuItemId(int command)
{
    return IsSynchoraFinderCommand(command) ? command - kSynchoraMenuShift : -1;
}
// The command of a menu item id or command id; the id itself when it is neither.
constexpr int SynchoraCommandOf(int id)
{
    return IsSynchoraFinderCommand(id + kSynchoraMenuShift) ? id + kSynchoraMenuShift : id;
}

// "SY: Current Playlist".
inline constexpr unsigned kSyncCurrentPlaylistId = 34911;
// What the source list puts before a playlist's name.
inline constexpr const char* kSyncPlaylistPrefix = "SY: ";

struct RememberedPlaylist {
    wxString name;
    wxString id;
    bool operator==(const RememberedPlaylist&) const = default;
};

// A stored value "name<TAB>id"; without a TAB the name is empty and the whole value the id.
RememberedPlaylist SplitRememberedPlaylist(const wxString& value);
// Section "Synchora", "PlaylistEntry0" on, at most maxCount, up to the first empty value.
std::vector<RememberedPlaylist> ReadRememberedPlaylists(IProfileValues& profile, int maxCount);
// Writes the playlists from "PlaylistEntry0" and an empty value under the next number.
void WriteRememberedPlaylists(IProfileValues& profile, const std::vector<RememberedPlaylist>& playlists);

// The ignore list ",id1,id2," without ",id,": the commas of the neighbouring ids stay.
wxString RemoveFromIgnoreList(const wxString& list, const wxString& id);

// The playlist chooser's order of two playlist records (fields PlaylistID, PlaylistTitle,
// ProfileID, Notes, ModifiedDate): the column in the low 16 bits of the sort parameter,
// the direction (0 as is, 1 reversed) in the high 16 bits. Ids compare as numbers,
// titles by code unit, dates as dates with an invalid date equal to any other.
int ComparePlaylistRecords(const CLEntryArray& first, const CLEntryArray& second, long sortParam);
