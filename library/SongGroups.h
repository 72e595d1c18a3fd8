// Song groups: reading the group rows for the group lists, where a new name goes in a
// list sorted without regard to case, the rule for new group names, and taking a group
// out of the songs that belong to it.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

struct SongGroupRow {
    int GroupID = 0;
    wxString Name;
};

// String ids of the group dialogs.
enum : unsigned {
    IDS_SONG_GROUP_EXISTS = 107,
    IDS_DELETE_SONG_GROUPS = 51754,
    IDS_GROUP_REFERS_TO_SONGS = 32910,
    IDS_GROUP_NAME_START = 51833,
    IDS_DELETE_SONG_GROUP_NAMED = 51737,
};

// "SELECT GroupID,Name FROM Groups ORDER BY Name" on the library. Nothing is read while
// the library session is closed. False on a database failure; the rows read so far stay.
bool ReadSongGroups(std::vector<SongGroupRow>& rows);
// The groups that at least one of the records belongs to, by name; nothing for no
// records. False on a database failure.
bool ReadGroupsOfSongs(const std::vector<int>& records, std::vector<SongGroupRow>& rows);

// Where text goes in a list: before the first item it sorts before (ignoring case), so
// equal texts go after the existing ones.
int SortedInsertIndex(const std::vector<wxString>& items, const wxString& text);

// Checks a new group name as typed: 0 when it may be created (trailing blanks are then
// gone from name), else the message to show: 51833 when it does not start with a letter
// or digit, 107 when exists (the opener's list, ignoring case) finds it.
unsigned CheckNewGroupName(wxString& name, const std::function<bool(const wxString&)>& exists);

// Takes the group out of every song that belongs to it and deletes its SongGroups rows,
// all in one transaction. When songs use the group the user is asked first (32910 with
// OK and Cancel); anything but OK changes nothing. False when cancelled or on a
// database failure ("Database error." shown, nothing changed). The Groups row stays.
bool RemoveGroupFromSongs(int groupId);

// Removes the named groups from each of the songs (record numbers, in order) and
// rewrites the songs that changed. A song that does not load is skipped. Returns how
// many songs were rewritten.
int RemoveGroupsFromSongs(const std::vector<int>& records, const std::vector<wxString>& groupNames);
