// Reading and writing single rows of the song library tables. Operations without a
// session argument work on the library session; a null session argument means the
// library session too. Failures become plain results (see each group).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>

class CDbSession;

// The id that new songs start from.
extern const wxString DefaultSongID;
// Next number to try per song id prefix; emptied whenever the library is opened.
std::map<wxString, int>& SongIDCounterCache();

// Tables of DeleteSongRows.
enum SongRowTable { SONG_ROWS_VERSES = 0, SONG_ROWS_PLAYORDER = 1, SONG_ROWS_SONGGROUPS = 2, SONG_ROWS_SONGS = 3 };

// Silent: false on a database failure.
bool InsertSongGroupRow(CDbSession* session, int record, int groupId);
bool InsertSongGroupRowInLibrary(int record, int groupId);
bool InsertSongThemeRow(int record, int themeId);
bool InsertPlayOrderRow(int record, int type, int number, int position);
bool DeleteVerseRow(int record, int type, int number);

// "Database error." on failure (InsertVerseRow only when showError is set).
bool InsertVerseRow(CDbSession* session, int record, int type, int number, const wxString& text, bool showError);
bool UpdateVerseText(int record, int type, int number, const wxString& text);
// The new song's record, -1 when nothing was stored.
int InsertSongTitleRow(const wxString& songId, const wxString& title);
int InsertSongRecord(const wxString& songId, const wxString& title, const wxString& author, const wxString& copyright,
                     const wxString& ccli, const wxString& notes, const wxString& hymnal, int synchoraSongId,
                     int tlSongId, int tlSongViewId, const wxString& songSource);
bool UpdateSongRecord(const wxString& songId, const wxString& title, const wxString& author,
                      const wxString& copyright, const wxString& ccli, const wxString& notes, const wxString& hymnal,
                      int record);
bool UpdateSongRecordFull(const wxString& songId, const wxString& title, const wxString& author,
                          const wxString& copyright, const wxString& ccli, const wxString& notes,
                          const wxString& hymnal, const wxString& modificationTime, int tlSongId, int tlSongViewId,
                          int record);
bool UpdateSongTitleAndId(const wxString& songId, const wxString& title, int record);
bool SetSongCpFlag(int record, bool flag);
bool DeleteSongRows(int table, int record, CDbSession* session = nullptr);
// Deletes the song's PlayOrder and Verses rows (when the library is ready), then its Songs
// row; its SongGroups rows stay.
bool DeleteSongRecord(int record, CDbSession* session = nullptr);
bool DeleteSongGroupRowsOfSong(int record);
bool DeleteGroupRow(int groupId);

// Look-ups: -1 when the session is closed, nothing matches, or the query fails. Never throw.
int FindSongRecord(const wxString& title, const wxString& songId, CDbSession* session = nullptr);
int FindSongRecordByTitleAndId(const wxString& title, const wxString& songId, CDbSession* session = nullptr);
int FindSongRecordByTLIds(int tlSongId, int tlSongViewId, CDbSession* session = nullptr);
int FindSongRecordByTLSongId(int tlSongId, CDbSession* session = nullptr);

// Groups and themes: the id, -1 on failure (InsertSongGroup silently, the others with the box).
int InsertSongGroup(CDbSession* session, const wxString& name);
int FindSongGroupId(const wxString& name);
// The id of the group of that name, made when there is none.
int AddSongGroup(const wxString& name);
int AddSongTheme(const wxString& name);

// A song id that no song of the session uses (see the rules in the source).
wxString MakeUniqueSongID(const wxString& songId, bool checkFirst, bool forceSuffix, CDbSession* session = nullptr);

// Splits at comma, line feed, carriage return, form feed and tab; keeps non-empty pieces.
void SplitToStringList(wxArrayString& list, const wxString& text);

// The current local date and time as the library stores modification and import times.
wxString FormatLibraryTime();
