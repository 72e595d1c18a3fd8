/*
 * Carries one song import from its source into the library. Prepare must come before Run: it
 * leaves the opened OtherLibrary or the Servadex tables for the readers and sets the progress
 * range. Run picks the reader by the engine's Kind and lets it work inside a batch, a transaction
 * over many songs. The readers call UpdateProgress between songs, which commits a batch that is
 * old enough, starts the next and dispatches waiting input. Loops over songs and files end once
 * m_stopped is set, by Stop, by the end of the session or by some database errors.
 */
#include "impex/ImportRun.h"

#include "impex/DbfSongTable.h"
#include "impex/ImportExportEngine.h"
#include "impex/SongDraft.h"
#include "impex/SongTextFile.h"
#include "library/JetLibraryImport.h"
#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibraryMaintenance.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "platform/SessionEnd.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }

using Clock = std::chrono::steady_clock;

} // namespace

// The songs written since the last commit: one transaction on the library. Each song's
// own save inside it keeps the song's search rows up to date. The songs' cue documents
// are packed on another core while the next songs are read, and all written before the
// commit.
class CImportBatch {
public:
    explicit CImportBatch(CDbSession& session) : transaction(session), documents(session), started(Clock::now()) {}
    void Commit()
    {
        documents.WriteAll();
        transaction.Commit();
    }

    // Declared first, so it is constructed before the document writer and destroyed after it: the
    // writer does not outlive the transaction its documents belong to.
    CLocalTransaction transaction;
    CCueDocumentWriter documents;
    Clock::time_point started;
};

CImportRun::CImportRun(CImportExportEngine& engine) : m_engine(engine) {}

CImportRun::~CImportRun()
{
    m_batch.reset();
    if (m_engine.OtherLibrary) m_engine.OtherLibrary->Close();
    m_engine.OtherLibrary.reset();
    // The copy can go only after its session is closed above, because Windows refuses to delete an
    // open file.
    if (!m_jetCopy.empty()) wxRemoveFile(m_jetCopy);
}

// A statement also marks the kinds read through OtherLibrary: Prepare opens the source for them,
// and UpdateProgress counts rows instead of files. The library layouts share one text, which lets
// CountSourceRows correct the kind after the statement was chosen.
const char* CImportRun::CountStatement(int kind)
{
    switch (kind) {
    case IMPEX_LIBRARY_V3:
    case IMPEX_LIBRARY_V2:
    case IMPEX_SONGSCREEN:
    case IMPEX_GENERIC_SONGS:
    case IMPEX_LIBRARY_V4: return "SELECT COUNT(*) FROM Songs";
    case IMPEX_INTEGRITY: return "SELECT COUNT(*) FROM [Songlist Data by Title] WHERE [Has Lyrics] = 'Yes'";
    case IMPEX_SONGPRO: return "SELECT COUNT(*) FROM CHORUS";
    case IMPEX_ISP_MEDIA: return "SELECT COUNT(*) FROM ISPMedia";
    default: return nullptr;
    }
}

bool CImportRun::Prepare()
{
    m_engine.ClearResults();
    m_stopped = false;
    m_position = 0;
    if (!m_engine.IsImport) return true;
    if (const char* statement = CountStatement(m_engine.Kind)) return CountSourceRows(statement);
    switch (m_engine.Kind) {
    case IMPEX_SONG_TEXT:
    case IMPEX_SONG_TEXT_FILE:
    case IMPEX_SONG_SEARCH:
    case IMPEX_CHORDPRO: SetRange(int(m_engine.SourceFiles.size())); return true;
    case IMPEX_SERVADEX:
        if (OpenServadexTables()) {
            // Added in 64 bits and then capped for the int range: two tables of 1,500,000,000
            // records give 3,000,000,000, which becomes 2,147,483,647.
            const int64_t total = int64_t(m_chorusTable->GetRecordCount()) + m_hymnTable->GetRecordCount();
            SetRange(int(std::min<int64_t>(total, INT32_MAX)));
            ReportDamagedServadexTables();
            return true;
        }
        BeforeErrorBox();
        ShowLibraryMessageBox(ImpexString(IDS_CANNOT_LOAD_SOURCE_TABLES), MB_OK | MB_ICONERROR);
        return false;
    default: return true;
    }
}

// Leaves the source open in OtherLibrary, replacing an earlier one. For a Jet file the path is
// switched to the converted copy, whose name stays in m_jetCopy for the destructor to delete.
bool CImportRun::OpenSourceLibrary()
{
    if (m_engine.OtherLibrary) m_engine.OtherLibrary->Close();
    m_engine.OtherLibrary = std::make_unique<CDbSession>();
    wxString path = m_engine.Path;
    // A Jet database is read from a private copy of its tables: a library of ours from
    // its library tables, another program's database from all of them.
    if (IsJetDatabaseFile(path)) {
        const wxFileName fn(path);
        m_jetCopy = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/cantivo-import-");
        // CreateTempFileName also creates an empty file; only its unique name is wanted, and the
        // conversion writes the file itself.
        wxRemoveFile(m_jetCopy);
        const bool ownLibrary = m_engine.Kind == IMPEX_LIBRARY_V4 || m_engine.Kind == IMPEX_LIBRARY_V3 ||
                                m_engine.Kind == IMPEX_LIBRARY_V2;
        if (!(ownLibrary ? ConvertJetLibrary(path, m_jetCopy) : ConvertJetDatabase(path, m_jetCopy))) {
            m_jetCopy.clear();
            return false;
        }
        path = m_jetCopy;
    }
    return OpenJetDatabase(*m_engine.OtherLibrary, path, true);
}

bool CImportRun::CountSourceRows(const char* statement)
{
    try {
        if (!OpenSourceLibrary()) throw COLEDBException();
        // The tables of a Jet library tell its layout only once they are read.
        if (!m_jetCopy.empty() && (m_engine.Kind == IMPEX_LIBRARY_V4 || m_engine.Kind == IMPEX_LIBRARY_V3)) {
            const int layout = LibraryLayoutKind(*m_engine.OtherLibrary);
            // Run chooses its reader by this value. An .mdb library taken as 12 whose Songs table
            // has a cue but no modification time becomes 0 here and is read as version 3; one
            // without a cue becomes 1, which Run answers with a message alone.
            if (layout >= 0) m_engine.Kind = layout;
        }
        CSingleIntCommand count;
        count.Open(*m_engine.OtherLibrary, statement);
        if (count.MoveFirst()) {
            m_engine.ProcessedCount = count.Value;
            SetRange(count.Value);
            return true;
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
    }
    m_engine.ProcessedCount = 0;
    if (m_engine.OtherLibrary) m_engine.OtherLibrary->Close();
    m_engine.OtherLibrary.reset();
    return false;
}

// The readers catch their own database errors, so the songs stored before an error still reach
// CommitBatch. m_stopped is true after a finished run as well as a cancelled one, so IsStopped
// does not tell the two apart.
void CImportRun::Run()
{
    if (m_engine.IsImport) {
        BeginBatch();
        switch (m_engine.Kind) {
        case IMPEX_LIBRARY_V4: ImportLibrarySongs(true); break;
        case IMPEX_LIBRARY_V3: ImportLibrarySongs(false); break;
        case IMPEX_SONG_TEXT:
        case IMPEX_SONG_TEXT_FILE:
        case IMPEX_SONG_SEARCH:
        case IMPEX_CHORDPRO: RunFileLoop(); break;
        case IMPEX_INTEGRITY: ImportIntegrity(); break;
        case IMPEX_SERVADEX: ImportServadex(); break;
        case IMPEX_SONGPRO: ImportChorusTable(); break;
        case IMPEX_SONGSCREEN: ImportSongsWithVerseColumns(); break;
        case IMPEX_GENERIC_SONGS: ImportGenericSongsTable(); break;
        case IMPEX_ISP_MEDIA: ImportISPMedia(); break;
        case IMPEX_LIBRARY_V2:
            // No reader knows that layout: say so rather than show an empty result.
            ShowLibraryMessageBox(wxString::Format(ImpexString(IDS_LIBRARY_FORMAT), "v2"), MB_OK | MB_ICONWARNING);
            break;
        default: break;
        }
        CommitBatch();
        // Packing the file can wait for the next import: the session's end cannot.
        if (!IsSessionEnding()) CompactAfterBulkImport(Library(), m_storedSongs);
    }
    m_stopped = true;
}

void CImportRun::RunFileLoop()
{
    // A copy, because UpdateProgress dispatches window messages and the engine's list could change
    // under the loop.
    const wxArrayString files = m_engine.SourceFiles;
    int done = 0;
    for (const wxString& path : files) {
        if (m_stopped) break;
        if (m_engine.Kind == IMPEX_SONG_SEARCH) SetRange(int(files.size()));
        CSongTextReader reader;
        if (!reader.Open(path)) {
            // The other files are still read.
            BeforeErrorBox();
            ShowLibraryMessageBox(ImpexString(IDS_CANNOT_OPEN_SONG_FILE) + path, MB_OK | MB_ICONERROR);
        } else {
            try {
                if (m_engine.Kind == IMPEX_SONG_SEARCH) {
                    if (wxFileName(path).GetExt().CmpNoCase("txt") == 0)
                        m_engine.ImportTextSongFile(reader, *this);
                    else
                        m_engine.ImportUsrSongFile(reader, *this);
                } else {
                    m_engine.ImportChordProFile(reader, *this);
                }
            } catch (const COLEDBException&) {
                ShowDatabaseError();
                m_stopped = true;
            }
            if (m_shortenedLyrics) {
                BeforeErrorBox();
                ShowLibraryMessageBox(wxString::Format(ImpexString(IDS_LONG_LYRIC_LINES), wxFileName(path).GetFullName(),
                                                       unsigned(kMaxLyricLine), unsigned(kMaxStanzaText)),
                                      MB_OK | MB_ICONWARNING);
            }
        }
        m_shortenedLyrics = false;
        // Files that could not be opened count too, so the position reaches the range: three files
        // with one unreadable give 1, 2, 3.
        SetPosition(++done);
        UpdateProgress();
    }
    m_engine.ProcessedCount = int(m_engine.ImportedLines.size());
}

// Copies a library of ours song by song, each with its cue, stanzas, play order and groups in one
// transaction. The catch lies outside the loop, so the first database error ends the copying, and
// the song in hand is not listed as imported.
void CImportRun::ImportLibrarySongs(bool version4)
{
    CDbSession* source = m_engine.OtherLibrary.get();
    if (!source || !source->IsOpen()) return;
    const int cueVersion = version4 ? 40 : 30;
    try {
        CSongExportQuery row;
        const std::string clause(GetSongsWithVersesClause().utf8_str());
        row.Open(*source, (version4 ? std::string(GetLibrarySongsQuery()) : std::string(GetSongExportQuery().utf8_str())) +
                              clause);
        for (bool more = row.MoveFirst(); more && !m_stopped; more = row.MoveNext()) {
            const int sourceRecord = row.Record;
            const wxString title = row.Title;
            const wxString sourceId = row.SongID;
            wxString songId = sourceId;
            // A song without an id gets one from its CCLI number: 22025 gives "SS-22025", while
            // "0" counts as no number. sourceId stays empty for the result line.
            if (songId.empty() && !row.CCLI.empty() && row.CCLI != "0") songId = "SS-" + row.CCLI;
            // Tested before the duplicates, so a restricted song is listed once and CheckDuplicate
            // never sees it.
            if (row.CP && !m_engine.IncludeRestricted) {
                m_engine.AddRestrictedLine(title, sourceId);
                UpdateProgress();
                continue;
            }
            if (!m_engine.CheckDuplicate(title, songId, true)) {
                UpdateProgress();
                continue;
            }
            CLocalTransaction song(Library());
            const int record = InsertSongRecord(songId, title, row.Author, row.Copyright, row.CCLI, row.Notes,
                                                row.Hymnal, int(row.SynchoraSongID), 0, 0, wxString());
            if (record < 0) {
                m_engine.AddFailedLine(title, sourceId);
                UpdateProgress();
                continue;
            }
            {
                CLyricItem cue;
                // A song whose cue cannot be read is still imported, with the stanza, play-order
                // and group rows below.
                if (ReadCueFromSongRecord(cue, *source, sourceRecord, cueVersion)) {
                    if (!version4)
                        for (int i = 0; i < cue.Slides.GetSize(); ++i) cue.Slides[i].NoteType = 1;
                    WriteCueToSongRecord(cue, Library(), record, cueVersion);
                }
            }
            CVerseQuery verses;
            verses.Open(*source, std::string(GetVersesQuery().utf8_str()) + " WHERE Record=?", {sourceRecord});
            for (bool row = verses.MoveFirst(); row; row = verses.MoveNext())
                InsertVerseRow(nullptr, record, verses.Type, verses.Number, verses.Text, true);
            CPlayOrderQuery order;
            order.Open(*source, std::string(GetPlayOrderQuery().utf8_str()) + " WHERE Record=?", {sourceRecord});
            for (bool row = order.MoveFirst(); row; row = order.MoveNext())
                InsertPlayOrderRow(record, order.Type, order.Number, order.POrder);
            CSingleIntCommand groupIds;
            groupIds.Open(*source, "SELECT GroupID FROM SongGroups WHERE Record=?", {sourceRecord});
            std::vector<int> ids;
            for (bool row = groupIds.MoveFirst(); row; row = groupIds.MoveNext()) ids.push_back(groupIds.Value);
            for (int id : ids) {
                CGroupsQuery group;
                group.Open(*source, "SELECT GroupID,Name FROM Groups WHERE GroupID=?", {id});
                if (!group.MoveFirst()) continue;
                // A group id holds only within its own library, so the name is carried over: group
                // 7 of the source may be group 3 here. A negative result leaves the song out of
                // that group.
                const int libraryGroup = AddSongGroup(group.Name);
                if (libraryGroup >= 0) InsertSongGroupRowInLibrary(record, libraryGroup);
            }
            m_engine.AddSongToGroupList(record, m_engine.GroupNames);
            song.Commit();
            m_engine.AddImportedLine(title, sourceId, songId);
            SongStored(record);
            UpdateProgress();
        }
    } catch (const COLEDBException&) {
        ShowDatabaseError();
    }
}

// The position of a row import is the sum of the four result lists: 10 imported, 2 skipped, 1
// restricted and 1 failed give 14. The call may end the current batch and open another, so a
// pointer from DocumentWriter must not be kept across it.
void CImportRun::UpdateProgress()
{
    // File imports count files (set by the file loop); the others count rows.
    if (CountStatement(m_engine.Kind) || m_engine.Kind == IMPEX_SERVADEX)
        SetPosition(int(m_engine.ImportedLines.size() + m_engine.SkippedLines.size() +
                        m_engine.RestrictedLines.size() + m_engine.FailedLines.size()));
    if (m_batch && Clock::now() - m_batch->started >= kBatchTime) {
        CommitBatch();
        BeginBatch();
    }
    DispatchMessages();
    // The session ends: the run stops between songs, and the songs stored stay.
    if (IsSessionEnding()) m_stopped = true;
}

void CImportRun::SongStored(int /*record*/)
{
    ++m_storedSongs;
}

void CImportRun::SetRange(int range)
{
    m_range = range;
    OnProgressRange(range);
}

void CImportRun::SetPosition(int position)
{
    m_position = position;
    OnProgressPosition(position);
}

void CImportRun::ShowDatabaseError()
{
    BeforeErrorBox();
    ShowLibraryMessageBoxId(IDS_DATABASE_ERROR, MB_OK | MB_ICONERROR);
}

// The run works without a batch too: when the library is closed or locked, or the transaction
// cannot start, m_batch stays null, each song is saved on its own and DeferSearchRows returns
// false.
void CImportRun::BeginBatch()
{
    if (m_batch || !Library().IsOpen() || TheSongLibrary().IsLocked()) return;
    try {
        m_batch = std::make_unique<CImportBatch>(Library());
    } catch (const COLEDBException&) {
        m_batch.reset();
    }
}

CCueDocumentWriter* CImportRun::DocumentWriter() { return m_batch ? &m_batch->documents : nullptr; }

void CImportRun::WriteReadyDocuments()
{
    if (m_batch) m_batch->documents.WriteReady();
}

void CImportRun::WriteAllDocuments()
{
    if (m_batch) m_batch->documents.WriteAll();
}

bool CImportRun::DeferSearchRows(int record)
{
    if (!m_batch) return false;
    m_pendingSearchRows.push_back(record);
    return true;
}

void CImportRun::FinishSearchRows()
{
    if (m_pendingSearchRows.empty()) return;
    // Taken out of the member before Rebuild, so a rebuild that throws does not leave the same
    // records waiting for the next batch.
    const std::vector<int> records = std::move(m_pendingSearchRows);
    m_pendingSearchRows.clear();
    CSongSearchPause(Library()).Rebuild(records);
}

void CImportRun::CommitBatch()
{
    if (!m_batch) return;
    try {
        // The songs' search rows go in with the batch, or not at all.
        FinishSearchRows();
        m_batch->Commit();
    } catch (const COLEDBException&) {
        // The batch is dropped uncommitted, so its records must not get search rows in the next
        // one.
        m_pendingSearchRows.clear();
        ShowDatabaseError();
    }
    m_batch.reset();
}

int LibraryLayoutKind(CDbSession& session)
{
    try {
        bool songs = false, cue = false, modified = false;
        CDbStatement columns(session, "SELECT name FROM pragma_table_info('Songs')");
        while (columns.Step()) {
            songs = true;
            const wxString name = columns.ColumnText(0);
            cue |= name.CmpNoCase("Cue") == 0;
            modified |= name.CmpNoCase("ModificationTime") == 0;
        }
        if (!songs) return -1;
        return !cue ? IMPEX_LIBRARY_V2 : modified ? IMPEX_LIBRARY_V4 : IMPEX_LIBRARY_V3;
    } catch (const COLEDBException&) {
        return -1;
    }
}

// A .db file that cannot be opened or has no Songs table is returned as version 4, and opening or
// counting it in Prepare then brings up the error.
int SongSourceKindOfFile(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt().Lower();
    if (ext == "mdb") return IMPEX_LIBRARY_V4;
    if (ext == "db") {
        CDbSession session;
        const int layout = OpenJetDatabase(session, path, true) ? LibraryLayoutKind(session) : -1;
        return layout >= 0 ? layout : IMPEX_LIBRARY_V4;
    }
    if (ext == "cho" || ext == "chopro" || ext == "chordpro" || ext == "crd" || ext == "pro") return IMPEX_CHORDPRO;
    if (ext == "usr") return IMPEX_SONG_SEARCH;
    return IMPEX_SONG_TEXT_FILE;
}
