// One song import, apart from its window: counting the source, handing it to the reader
// of its kind, writing the songs in batches and keeping the stop flag. The "Import
// Status" dialog (impex/gui/ImpexExec) drives it and shows its progress.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CImportExportEngine;
class CImportBatch;
class CCueDocumentWriter;
class CDbfSongTable;
struct CLyricTextToken;

class CImportRun {
public:
    explicit CImportRun(CImportExportEngine& engine);
    virtual ~CImportRun();
    CImportRun(const CImportRun&) = delete;
    CImportRun& operator=(const CImportRun&) = delete;

    CImportExportEngine& Engine() { return m_engine; }

    // Empties the result lists and counts the source. False when the source cannot be
    // opened or counted (the dialog then ends with 3); nothing is imported.
    bool Prepare();
    // Reads the whole source into the song library (until its end, Cancel or a database
    // error). The songs written stay in the library.
    void Run();

    bool IsStopped() const { return m_stopped; }
    void Stop() { m_stopped = true; }
    int GetProgressRange() const { return m_range; }
    int GetProgressPosition() const { return m_position; }

    // After each song or file: progress, the batch commit when due, waiting input.
    void UpdateProgress();
    // A song's rows were written.
    void SongStored(int record);
    int GetStoredSongCount() const { return m_storedSongs; }
    // A song of the current file lost lyrics to the song limits (impex/SongDraft.h); the
    // user hears of it once the file is read.
    void NoteShortenedLyrics() { m_shortenedLyrics = true; }
    // A song stored from a file gets its search rows with the batch, made once for all
    // its songs when it is committed; false without a batch (the caller makes them).
    bool DeferSearchRows(int record);
    // The writer the songs' saves hand their cue documents to while a batch is open (else
    // null), and the writing of those already packed, or of all. Database errors raise
    // COLEDBException.
    CCueDocumentWriter* DocumentWriter();
    void WriteReadyDocuments();
    void WriteAllDocuments();
    // Makes the search rows of the songs stored so far: before a stored song is saved
    // again on its own, whose save takes its old rows out of the index first.
    void FinishSearchRows();

    // The counting statement of a database kind; null for the other kinds.
    static const char* CountStatement(int kind);
    // How long a batch of songs may stay uncommitted.
    static constexpr std::chrono::milliseconds kBatchTime{250};

protected:
    virtual void OnProgressRange(int /*range*/) {}
    virtual void OnProgressPosition(int /*position*/) {}
    // Dispatches the waiting input of the window that shows the run.
    virtual void DispatchMessages() {}
    // Before an error box: a hidden window comes back on the screen first.
    virtual void BeforeErrorBox() {}

private:
    bool CountSourceRows(const char* statement);
    bool OpenSourceLibrary();
    void RunFileLoop();
    void ImportLibrarySongs(bool version4);
    // Other programs' song databases (impex/OtherSongDatabases.cpp). StoreSong is the
    // protocol of each of their songs: the duplicate test, the song row and then its other
    // rows (writeRows) in one transaction, the result line and the progress.
    struct CReaderSongRow {
        wxString author, copyright, ccli, hymnal;
    };
    void StoreSong(const wxString& title, const wxString& sourceId, const wxString& formedId, const CReaderSongRow& row,
                   const std::function<void(int record)>& writeRows);
    void ImportIntegrity();
    void ImportKeywordThemes(const wxString& sourceId, int record);
    void ImportLyricsTable(const wxString& sourceId, int record);
    bool OpenServadexTables();
    void ReportDamagedServadexTables();
    void ImportServadex();
    void InsertTokenStanzas(const std::vector<CLyricTextToken>& tokens, int record);
    void ImportChorusTable();
    void ImportSongsWithVerseColumns();
    void ImportGenericSongsTable();
    void ImportISPMedia();
    void SetRange(int range);
    void SetPosition(int position);
    void ShowDatabaseError();
    void BeginBatch();
    void CommitBatch();

    CImportExportEngine& m_engine;
    bool m_stopped = false;
    int m_storedSongs = 0;
    bool m_shortenedLyrics = false;
    int m_range = 0;
    int m_position = 0;
    // The private copy of a Jet source, deleted when the run ends.
    wxString m_jetCopy;
    std::unique_ptr<CImportBatch> m_batch;
    std::vector<int> m_pendingSearchRows;
    // The two dBase tables of a Servadex import.
    std::unique_ptr<CDbfSongTable> m_chorusTable;
    std::unique_ptr<CDbfSongTable> m_hymnTable;
};

class CDbSession;

// The layout of an open library of ours: 12 (version 4), 0 (version 3: its Songs table
// has a cue but no modification time), 1 (version 2: no cue); -1 when it has no Songs
// table of ours.
int LibraryLayoutKind(CDbSession& session);
// The source kind of a chosen file: a library by its layout (".mdb" files are taken as
// version 4 until their tables are read), ChordPro and USR files by their extension, and
// any other file as a song text file of the program's own format.
int SongSourceKindOfFile(const wxString& path);
