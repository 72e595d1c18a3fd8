// The record of one song import or export: its settings, the open source or target,
// and the result lines the run collects. Also the operations every import and export
// shares: the duplicate test of imported songs, their stanza, play-order and group
// rows, the fixed query texts of the song tables and the empty library templates.
#pragma once

#include "library/OleDb.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class CExportUi;
class CImportRun;
class CSongTextReader;
class CSongTextWriter;

// Source and target kinds (also the profile values "Import type" and "Export type").
enum ImpexKind : int {
    IMPEX_LIBRARY_V3 = 0,
    IMPEX_LIBRARY_V2 = 1,
    IMPEX_SONG_TEXT = 2,
    IMPEX_SONG_TEXT_FILE = 3,
    IMPEX_INTEGRITY = 4,
    IMPEX_SERVADEX = 5,
    IMPEX_SONGPRO = 6,
    IMPEX_SONGSCREEN = 7,
    IMPEX_GENERIC_SONGS = 8,
    IMPEX_SONG_SEARCH = 9,
    IMPEX_CHORDPRO = 10,
    IMPEX_ISP_MEDIA = 11,
    IMPEX_LIBRARY_V4 = 12,
};

// One stanza read from a song file before the song is stored.
struct CStanza {
    int type = 0;
    int number = 0;
    wxString text;
};
using CStanzaList = std::vector<CStanza>;

class CImportExportEngine {
public:
    CImportExportEngine();
    virtual ~CImportExportEngine();
    CImportExportEngine(const CImportExportEngine&) = delete;
    CImportExportEngine& operator=(const CImportExportEngine&) = delete;

    int SelectedCount = 0;
    std::vector<int> SelectedRecords;
    wxString Path;
    // The other library: the source of a library import or the target of an export.
    std::unique_ptr<CDbSession> OtherLibrary;
    int CurrentRecord = -1;
    int Scope = -1;
    bool SaveAsUnicode = false;
    int Kind = 0;
    bool IsImport = true;
    int CallerMode = 0;
    bool Version1 = false;
    wxArrayString SourceFiles;
    wxString LibraryPath;
    bool DuplicatesByTitle = false;
    bool ImportAll = false;
    bool IncludeRestricted = false;
    wxString GroupNames;
    // "title\tsource id\tstored id", the fields as they stand: a title may hold a tab
    // (as its file gave it), which moves the later fields of the result dialog's row.
    wxArrayString ImportedLines;
    // "title\tid" each.
    wxArrayString RestrictedLines;
    wxArrayString SkippedLines;
    // Songs whose rows could not be written.
    wxArrayString FailedLines;
    int ProcessedCount = 0;
    // The open file of a text export.
    CSongTextWriter* OutputFile = nullptr;
    // The windows of an export (impex/SongExport.h); none: the export asks nothing.
    CExportUi* ExportUi = nullptr;

    void AddImportedLine(const wxString& title, const wxString& sourceId, const wxString& storedId);
    void AddRestrictedLine(const wxString& title, const wxString& songId);
    void AddSkippedLine(const wxString& title, const wxString& songId);
    void AddFailedLine(const wxString& title, const wxString& songId);
    void ClearResults();

    // Whether to store an imported song; songId is replaced by the id to store it under.
    // A refused song is already listed as skipped. Database errors raise COLEDBException.
    bool CheckDuplicate(const wxString& title, wxString& songId, bool keep);
    // Adds the song to each group of the comma-separated names, making missing groups.
    void AddSongToGroupList(int record, const wxString& names);
    // Verses rows in list order; with playOrder a PlayOrder row after each, from 0.
    // False when a row could not be written.
    bool InsertStanzaRows(int record, const CStanzaList& stanzas, bool playOrder);
    // PlayOrder rows from a text such as "Verse1, Chorus1, V2, C1".
    bool ParsePlayOrderText(int record, const wxString& text);

    // Appends one library song to OutputFile in the program's own text format. False when
    // the file could not be written.
    bool WriteSongsAsText(int record);

    // The exports (impex/SongExport.cpp). The text export writes a new file beside the
    // target and renames it into place; false, with "Unable writing file" shown and the
    // old file kept, when it could not be written. The database export writes into a
    // song library file of ours of the layout of Kind (12 version 4, else version 3);
    // false, with a message, when the file cannot be opened.
    bool ExportSongsToTextFile(const wxString& path);
    bool ExportSongsToDatabase(const wxString& path);
    // Copies one song of the open library into OtherLibrary, in one transaction.
    void CopySongsToDatabase(int record);
    // The Songs row of one song in OtherLibrary after the duplicate prompt; songId and
    // storedId receive a changed id. The new record, or -1 (skipped or failed).
    int InsertSongIntoTarget(wxString& songId, const wxString& title, const wxString& author,
                             const wxString& copyright, const wxString& ccli, const wxString& notes,
                             const wxString& hymnal, const wxString& modificationTime, int synchoraSongId,
                             int planningSongId, int planningViewId, const wxString& source, const wxString& empty,
                             wxString& storedId);
    void InsertPlayOrderIntoTarget(int record, int type, int number, int position);

    // Readers of song files into the open song library (one open file each).
    void ImportChordProFile(CSongTextReader& file, CImportRun& run);
    void ImportTextSongFile(CSongTextReader& file, CImportRun& run);
    void ImportUsrSongFile(CSongTextReader& file, CImportRun& run);
};

// A copy of the text with every "'" doubled, for callers that still build SQL texts.
wxString EscapeSqlQuotes(const wxString& text);
// " WHERE (songs with stanzas)" while the library is ready, else "".
wxString GetSongsWithVersesClause();

wxString GetSongTitlesQuery();
wxString GetSongRecordsQuery();
wxString GetPlayOrderQuery();
wxString GetVersesQuery();
wxString GetSongExportQuery();

// Links each theme of the text (split like a play order) to the song, making missing themes.
void ImportSongThemes(int record, const wxString& themes);

// The name of the empty version-3 library installed beside the current one.
inline constexpr const char* kEmptySongLibraryV3Template = "EmptySongs3.db";

// Copies the empty library template of the kind (version 4 for kind 12, version 3 for the
// others) from the program folder to the target, which must not exist yet. A missing
// template shows "Cannot find" and its path.
bool CopyEmptyLibraryTemplate(const wxString& targetPath, int kind);
// Writes a new empty library of the version-3 layout (the template of kind 0).
bool CreateVersion3LibraryFile(const wxString& path);

// Song rows of the export and of the library readers: Record to CP, and when the
// statement names them (version-4 libraries), ModificationTime and SynchoraSongID.
class CSongExportQuery : public CSongFieldsQuery {
public:
    bool CP = false;
    wxString ModificationTime;
    uint32_t SynchoraSongID = 0;

protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};
const char* GetLibrarySongsQuery();

// Texts of the import and export.
enum ImpexStringId : unsigned {
    IDS_CANNOT_FIND = 829,
    IDS_CANNOT_LOAD_SOURCE_TABLES = 832,
    IDS_EXPORT_STATUS = 948,
    IDS_USED_BY_PERMISSION = 41759,
    IDS_CCLI_NUMBER = 41760,
    IDS_LIBRARY_FORMAT = 51756,
    IDS_IMPORTED_COUNT = 51799,
    IDS_UNABLE_TO_IMPORT = 51800,
    IDS_SKIPPED_DUPLICATES = 51801,
    IDS_SELECTED_COUNT = 51802,
    IDS_EXPORTED_COUNT = 51803,
    IDS_UNABLE_TO_EXPORT = 51804,
    IDS_NOT_IMPORTED_RESTRICTED = 51805,
    IDS_NOT_EXPORTED_RESTRICTED = 51806,
    IDS_EXPORT_RESULTS = 51807,
    IDS_RESULT_TITLE = 51810,
    IDS_RESULT_ID = 51811,
    IDS_RESULT_NEW_ID = 51812,
    IDS_RESULT_ORIGINAL_ID = 51813,
    IDS_CANNOT_OPEN_SONG_FILE = 63990,
    IDS_DAMAGED_DBASE_TABLE = 64870,
    IDS_LONG_LYRIC_LINES = 64871,
    IDS_CHORDPRO_HINT = 64872,
};
wxString ImpexString(unsigned id);
