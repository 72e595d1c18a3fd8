// Readers of the older form of a song: its stanza rows (Verses), its play order
// (PlayOrder) and its Songs columns, used for library records without a stored cue
// document and for lyric cues of the oldest script files, which named their song in
// the library instead of carrying it.
#pragma once

#include "model/Verse.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class CDbSession;
class CLyricItem;
class COLEDBException;

// Where the readers report database errors (the "OLE DB Errors" dialog in the program).
// Returns the previous handler. Without one the error is logged.
using LibraryErrorsHandler = std::function<void(const COLEDBException&)>;
LibraryErrorsHandler SetLibraryErrorsHandler(LibraryErrorsHandler handler);
void ReportLibraryErrors(const COLEDBException& error);

// Stanza types that the stanza key reader accepts: the song stanzas 0-11, title and
// blank pages, and the two Bible slide types.
bool IsAcceptedStanzaKey(int type);

// Replaces the slide's text by the stored text of its stanza of the record (CR LF as
// LF, trailing white space removed). Empty when there is no row; a database error is
// reported and leaves the text empty.
void LoadStanzaText(CDbSession& session, CVerse& slide, int record);
// Appends the record's stanza keys ordered by type, then number. False at the first key
// of a type that no song uses. Database errors raise COLEDBException.
bool LoadStanzaKeys(CDbSession& session, std::vector<CVerse10>& keys, int record);
// The record's stanzas with their texts (the list is emptied first). False when a
// stanza key is refused; the list then stays empty.
bool LoadSongVerses(CDbSession& session, CVerseArray10WithText& stanzas, int record);
// Appends the record's play order: the PlayOrder rows by position, or, when there are
// none, its stanzas by type and number. Database errors raise COLEDBException.
void LoadPlayOrderKeys(CDbSession& session, std::vector<CVerse10>& keys, int record);
// One slide per play-order entry, each with its stanza's text (the list is emptied first).
void LoadSongSlides(CDbSession& session, CVerseArray& slides, int record);

// The Songs columns of the record into the song (title, song id, author, copyright,
// CCLI, notes, hymnal); the cue title follows the song title. Errors are ignored.
void LoadSongFields(CLyricItem& song, CDbSession& session, int record);
// Author, copyright, CCLI, notes and hymnal of the song named by its title and song id,
// from the earlier version's song database when its settings name one, else from the
// library. Only for a song with a title.
void LoadOldVersionSongFields(CLyricItem& song);
// The earlier version's settings file, whose "Lyrics" section names its song database.
wxString GetOldVersionSettingsPath();

// The cue name stored in the head of the record's cue document; empty for a negative
// record, a record without a document, or a database error (reported).
wxString GetSongCueName(int record);

// Lets old lyric cues read their songs from the library. Installed once; safe to repeat.
void InstallLyricLibraryHooks();
