// Keys typed into a list that has no room for a single row (a pane dragged down to its
// caption, a deck behind a short splitter). The toolkit's list refuses to move in a list
// whose page holds no row and fails an internal check on every key; here such a list moves
// its current row as a list of one-row pages would, and Enter activates that row.
#pragma once

class wxListCtrl;
class wxKeyEvent;

// The whole program's lists, from start-up to exit; calling it again changes nothing.
void InstallShortListKeys();
void RemoveShortListKeys();

// A key typed into the list's rows when its page holds no row: moves the current and
// selected row (arrows, Home, End, Page Up, Page Down) or activates it (Enter). True when
// the key was taken here; false for a list with rows in sight, which handles keys itself.
bool HandleShortListKey(wxListCtrl& list, const wxKeyEvent& key);
