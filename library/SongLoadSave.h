// Moving one song between the song library and a lyric cue: the stored cue document
// of a record, loading a song whole (the document first, the stanza and play-order
// rows when there is none), and saving a song whole in one transaction.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDbSession;
class CLyricItem;
class CSongSearchPause;

// Songs written together whose search rows are made once, by Finish, rather than by the
// index triggers at every row and again by every save. While it lives the rows written
// on the session are left out of the search index: each song whose rows are written is
// named with Add (a save given the batch does so itself), and Finish makes the rows of
// all of them. Database errors raise COLEDBException.
// Composes and packs the cue documents of saved songs on another core while the caller
// goes on with the next songs, and writes them on the caller's thread in the order the
// songs were saved: those done by WriteReady, every one (waiting for them) by WriteAll.
// A song is copied when handed over. Documents not written when it goes are dropped, so
// the caller writes them all before its transaction commits. Without a core to spare the
// documents are packed and written when handed over. Database errors raise COLEDBException.
class CCueDocumentWriter {
public:
    explicit CCueDocumentWriter(CDbSession& session);
    ~CCueDocumentWriter();
    CCueDocumentWriter(const CCueDocumentWriter&) = delete;
    CCueDocumentWriter& operator=(const CCueDocumentWriter&) = delete;

    void Add(int record, const CLyricItem& song);
    void WriteReady();
    void WriteAll();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class CSongSaveBatch {
public:
    explicit CSongSaveBatch(CDbSession& session);
    ~CSongSaveBatch();
    CSongSaveBatch(const CSongSaveBatch&) = delete;
    CSongSaveBatch& operator=(const CSongSaveBatch&) = delete;

    void Add(int record) { m_records.push_back(record); }
    bool Contains(int record) const;
    CSongSearchPause& Pause() { return *m_pause; }
    void Finish();
    // The saves of the batch hand their cue documents to the writer instead of writing them.
    void WriteDocumentsThrough(CCueDocumentWriter* writer) { m_documents = writer; }
    CCueDocumentWriter* Documents() const { return m_documents; }

private:
    std::unique_ptr<CSongSearchPause> m_pause;
    std::vector<int> m_records;
    CCueDocumentWriter* m_documents = nullptr;
};

// What the loading and saving code needs of the window side. Each is optional; without
// it the step is left out.
struct SongLibraryServices {
    // A library song changed (its record): the main window brings its lyric cues up to
    // date. The window side queues this as its private event.
    std::function<void(int record)> SongRecordChanged;
    // The open song lists show the song's new modification time.
    std::function<void(const wxString& title, const wxString& songId, const wxString& time)> SongTimeChanged;
    // Applies the default template of lyric cues to a song converted from old rows.
    std::function<void(CLyricItem& song)> ApplyDefaultTemplate;
    // Shows or ends the wait cursor around a load.
    std::function<void(bool busy)> ShowBusy;
};
void SetSongLibraryServices(SongLibraryServices services);

// The statements that every reader of the Songs rows shares. The Cue column is read with
// CCueQuery / CCueHeadQuery (or ReadCueColumn), which undo its compression.
const char* GetSongsSelectSql();
const char* GetCueSelectSql();
const char* GetCueHeadSelectSql();

// The record of the song with that title and song id in the library; -1 when none.
int FindSongRecordInLibrary(const wxString& title, const wxString& songId);
// The record whose sync-service GUID this is; -1 when none.
int FindSongRecordBySynchoraGuid(const wxString& guid);

// Reads the record's cue document into the song. False for a negative record, a closed
// session, a record without a document, or a document that cannot be read. Database
// errors raise COLEDBException.
bool ReadCueFromSongRecord(CLyricItem& song, CDbSession& session, int record, int version = 40);
// ReadCueFromSongRecord on the library, then the record's groups from the group rows
// are added to the song's (without doubles).
bool LoadFromCueRecord(CLyricItem& song, int record);
// Appends the names of the record's groups (doubles included).
void LoadSongGroupNames(int record, std::vector<wxString>& names);

// Loads the song of the record: its cue document, or, for a record without one, its
// rows. With convert such a record gets its document at once (saved back, with the
// modification time and, with stampCreation, the creation time set to now). False when
// the record cannot be read (no stanzas of a known kind). Database errors raise
// COLEDBException. Saved as part of batch when one is given.
bool LoadFromSongLibrary(CLyricItem& song, CDbSession& session, int record, bool convert, bool stampCreation,
                         CSongSaveBatch* batch = nullptr);

// Writes the song's cue document into the record's Cue column. False when the record
// does not exist; database errors raise COLEDBException.
bool WriteCueToSongRecord(const CLyricItem& song, CDbSession& session, int record, int version = 40);

// Saves the song whole in one transaction: its Songs row (a new row with asNew, or when
// the title and song id find none), its stanza rows, its cue document, its groups and
// its play order. Lyric lines too long to keep are broken in what is stored
// (BreakLongLyricLines, library/LyricStanzaEditing.h); the song given stays as it is. Anything that fails undoes the whole save and gives false; nothing is
// written while the library is locked or not open. As part of batch, the song's search
// rows are left to the batch's Finish.
bool SaveSongToLibrary(CLyricItem& song, bool asNew, CSongSaveBatch* batch = nullptr);

// Saves many songs, each as SaveSongToLibrary does, inside one transaction, so an import
// writes the file once rather than once per song. A song whose save fails is undone alone;
// the others are kept. Whether each song was saved: all false when the final commit
// failed ("Database error." shown) or the library is locked or not open. A database
// exception from a song's save undoes the whole batch and passes to the caller.
std::vector<bool> SaveSongsToLibrary(const std::vector<CLyricItem*>& songs, bool asNew);

// Stamps the modification time and saves a song that is in the library, then tells the
// main window. A song that is not in the library is left alone.
void UpdateSongLibraryRecord(CLyricItem& song);
// Puts `text` in place of the footer's text, in the colour the old footer had, and saves
// the song (SaveSongToLibrary, not as new). False, with nothing changed, for an empty text.
bool SetFooterText(CLyricItem& song, const wxString& text);
// Tells the main window that the song of the record changed (after a save that was part
// of a larger transaction, once that committed).
void NotifySongRecordChanged(int record);

// "Song "title" (id) has unexpected format and could not be loaded." with the error icon.
void ReportUnexpectedFormat(const CLyricItem& song);

// A modification time as the library's time columns hold it; empty for 0.
wxString FormatSongTime(int64_t time);

// The size of a file, 0 when it cannot be read.
int64_t GetFileLength(const wxString& path);
