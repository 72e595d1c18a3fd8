// The song export: songs of the open library to a song text file of the program's own
// format, or into another song library file (version-3 or version-4 layout), and the
// layout test of a chosen library file. The windows the export shows (the duplicate
// prompt, the status dialog, the result list, the error records) come through CExportUi.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class CImportExportEngine;
class COLEDBException;

// Answers of the duplicate prompt.
enum DuplicateAnswerId : int {
    DUPLICATE_OVERWRITE = 1,
    DUPLICATE_OVERWRITE_ALL = 2,
    DUPLICATE_CHANGE_ID = 3,
    DUPLICATE_CHANGE_ALL_IDS = 4,
    DUPLICATE_SKIP = 5,
    DUPLICATE_SKIP_ALL = 6,
};

// The last answer of the duplicate prompt: 1 at start and after every database export;
// 2, 4 and 6 answer the later duplicates of the same export without a prompt.
extern int DuplicateAnswer;

class CExportUi {
public:
    virtual ~CExportUi() = default;
    // The duplicate prompt for "title (song id)": one of DuplicateAnswerId.
    virtual int AskDuplicate(const wxString& name) = 0;
    // Ten songs or more: writes song 0 .. count-1 with writeSong while a status display
    // shows the progress; writeSong is not called again once the user stopped the run.
    virtual void RunWithStatus(CImportExportEngine& engine, int count, bool writeText,
                               const std::function<void(int index)>& writeSong) = 0;
    // The result list of the export.
    virtual void ShowResults(CImportExportEngine& engine) = 0;
    // The error records of a failed database call.
    virtual void ShowErrors(const COLEDBException& error) = 0;
    // The wait cursor around a short export.
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

// Without windows: the prompt skips the song, the songs run without a status display and
// database errors show "Database error.".
CExportUi& QuietExportUi();

// The songs an export takes by the engine's Scope (0 current, 1 all, 2 selected); scope 1
// replaces SelectedRecords with them.
std::vector<int> BuildExportSongList(CImportExportEngine& engine);

// The layout of a song library file: -1 when it cannot be opened, 0 when its Songs table
// lacks a base column, 2 without a Cue column, 3 with Cue but no ModificationTime, 4 with
// both. Jet files are judged by the column lists their tables declare.
int GetImportLibraryFormat(const wxString& path);

// Texts of the export.
enum : unsigned { IDS_UNABLE_WRITING_FILE = 830, IDS_IMPORT_ONTO_ITSELF = 834, IDS_NOT_LIBRARY_FORMAT = 51755 };
