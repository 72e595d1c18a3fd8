// Program-wide constants, tables and the few objects that exist for the whole run.
// Objects owned by other subsystems (template store, deck manager, monitor manager and
// the like) are declared beside their owners.
#pragma once

#include "base/GlobalHelpers.h"

#include <wx/string.h>

#include <array>
#include <mutex>

// The shared empty text returned and compared by many functions.
extern const wxString EmptyString;

// Entries of the element deck's cue-type list; each name is also a value name in the
// profile section "Checked Types".
extern const std::array<const char*, 18> ElementDeckCueTypeNames;

// Opening clauses of the song search filter, one per searched field, in this order:
// title, author, lyrics (a sub-select), copyright, song id, CCLI, hymnal, notes.
// Callers never join user text into these: each clause is followed by a bound parameter
// that carries the search text, and the LIKE pattern's wildcards go into that parameter.
extern const std::array<const char*, 8> SongSearchFieldClauses;
extern const char* const SongSearchFieldEnd;  // closes a field clause
extern const char* const SongSearchLyricsEnd; // closes the lyrics clause
extern const char* const SongSearchOr;
extern const char* const SongSearchGroupEnd;

extern const wxString ScriptelPassageSection;
extern const wxString BiblePassageSection;
extern const wxString PassagePatternPrefix;
extern const wxString ScriptelRecentPassageSection;
extern const wxString BibleRecentPassageSection;
extern const wxString RecentPassagePrefix;
extern const wxString DefaultSongId;
extern const wxString PackerEmptyNameMessage;
extern const wxString ZeroDigit;

// Relative to the user data folder; the start page replaces it by the language's own.
extern wxString IntroVideoPath;

// Play-box layout metrics, scaled to the screen: see ComputePlayBoxMetrics.
extern std::array<int, 7> ScaledPlayBoxMetrics;
// Fills ScaledPlayBoxMetrics with the scaling function of the screen (24, 32, 24, 14, 12,
// scale(4) + 1, 24).
void ComputePlayBoxMetrics(int (*scaleByDpi)(int));

// Display names of the media data's special sources, loaded at start-up.
extern CResourceStringArray SourcePlaceholderNames;
// Major, minor, build and revision of the program's file version.
extern std::array<wxString, 4> ProgramVersionParts;
// Splits a file version text ("4, 0, 0, 0") into ProgramVersionParts.
void SetProgramVersionParts(const wxString& fileVersion);
// Full path of the song library database in use.
extern wxString SongLibraryPath;

// Column-header tables.
extern CResourceStringArray ScriptMediaColumns;
extern CResourceStringArray ScriptSongsColumns;
extern CResourceStringArray SongLibraryBackupColumns;
extern CResourceStringArray SaveTemplateCategories;
extern CResourceStringArray SaveTemplateContentCategories;
extern CResourceStringArray SongLibraryFileColumns;
extern CResourceStringArray SyncPlayListColumns;
extern CResourceStringArray ScriptAppearanceCueKinds;
extern CResourceStringArray ControlPageFadeTimes;
extern CResourceStringArray SongSearchFieldNames;
extern CResourceStringArray PictureSizingNames;
extern CResourceStringArray ReconcileSongColumns;
extern CResourceStringArray ReconcileSourceNames;

// Diagnostics objects. They exist for the whole run and nothing writes through them.

// A lock whose creation and deletion first clear errno, as the last-error value was.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// A call-stack tracer for the current process. There is no stack walker kit here, so it
// records nothing; it keeps the options it was made with.
class CallStackTrace {
public:
    explicit CallStackTrace(int options = 63);
    int Options() const { return m_options; }

private:
    int m_options;
};

class LogFile {
public:
    LogFile(int level, const char* fileName);
    const std::string& FileName() const { return m_fileName; }
    int Level() const { return m_level; }

private:
    CriticalSection m_lock;
    std::string m_fileName;
    int m_level;
};

extern CallStackTrace CallStackTraceA;
extern CallStackTrace CallStackTraceB;
extern LogFile ProgramLogFile;
