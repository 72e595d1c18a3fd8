/*
 * Defines the program-wide constants and tables, the few globals that change at run time, and the
 * constructors behind the diagnostics objects. The strings and string arrays are built in the
 * order they stand here, and static initialisers in other source files cannot count on them being
 * ready. ComputePlayBoxMetrics and SetProgramVersionParts overwrite their globals in place and
 * take no lock, so a reader on another thread needs its own ordering.
 */
#include "base/Globals.h"

#include <cerrno>
#include <iterator>

// A const at namespace scope is private to its source file unless declared extern first, so the
// constants here need their declarations in Globals.h to be visible elsewhere.
const wxString EmptyString;

// The array size is fixed at 18: with an entry removed, the last element would be a null pointer.
// Renaming an entry also changes the profile value name looked up for it.
const std::array<const char*, 18> ElementDeckCueTypeNames = {
    "Lyric", "Bible", "Text", "Graphic", "Animation", "Video File", "Video DVD", "Video Feed", "SlideShow",
    "Web", "Sound", "Section", "Script Control", "Sound Control", "Comment", "Black", "White", "PDF",
};

// Search text is never appended to these: the song library binds it as a parameter.
const std::array<const char*, 8> SongSearchFieldClauses = {
    "(Title LIKE '%",
    "(Author LIKE '%",
    "(Record IN (SELECT DISTINCT Record FROM Verses WHERE Text LIKE '%",
    "(Copyright LIKE '%",
    "(SongID LIKE '%",
    "(CCLI LIKE '%",
    "(Hymnal LIKE '%",
    "(Notes LIKE '%",
};
const char* const SongSearchFieldEnd = "%')";
// Closes two parentheses, because the lyrics clause opens one for itself and one for its
// sub-select.
const char* const SongSearchLyricsEnd = "%'))";
const char* const SongSearchOr = " OR ";
const char* const SongSearchGroupEnd = ")";

const wxString ScriptelPassageSection = "Scriptel Passage Search";
const wxString BiblePassageSection = "Select Passage Search";
const wxString PassagePatternPrefix = "Pattern";
const wxString ScriptelRecentPassageSection = "Recent SCRIPTEL Passage List";
const wxString BibleRecentPassageSection = "Recent Passage List";
const wxString RecentPassagePrefix = "File";
const wxString DefaultSongId = "U-0001";
const wxString PackerEmptyNameMessage = "Script file name is empty";
const wxString ZeroDigit = "0";

wxString IntroVideoPath = "V4\\intro.wmv";

// These starting values equal the result of an unscaled computation, the sixth being 4 + 1.
std::array<int, 7> ScaledPlayBoxMetrics = {24, 32, 24, 14, 12, 5, 24};

void ComputePlayBoxMetrics(int (*scaleByDpi)(int))
{
    // The sixth metric adds its 1 after scaling, so that pixel does not grow: a function that
    // doubles gives 48, 64, 48, 28, 24, 9, 48.
    ScaledPlayBoxMetrics = {scaleByDpi(24), scaleByDpi(32), scaleByDpi(24), scaleByDpi(14),
                      scaleByDpi(12), scaleByDpi(4) + 1, scaleByDpi(24)};
}

namespace {
const unsigned kSourcePlaceholderIds[] = {41785, 32779, 264, 266, 263, 41902, 8981, 41803};
const unsigned kScriptMediaIds[] = {137, 138, 139, 140, 141};
const unsigned kScriptSongsIds[] = {51810, 51811};
const unsigned kBackupIds[] = {137, 139, 141};
const unsigned kSaveTemplateIds[] = {185, 209, 41782, 210, 211, 212, 60123};
const unsigned kSaveTemplateContentIds[] = {213, 214, 215, 216, 217, 218, 219, 220, 221};
const unsigned kLibraryFileIds[] = {137, 187, 139, 140, 141};
const unsigned kSyncPlayListIds[] = {51811, 51810, 141};
const unsigned kCueKindIds[] = {196, 197, 198, 199};
// Not in numeric order: 183 stands before 182, so sorting the ids would change the sequence handed
// to ControlPageFadeTimes.
const unsigned kFadeTimeIds[] = {179, 180, 181, 183, 182, 184};
const unsigned kSongSearchFieldIds[] = {51810, 155, 147, 148, 156, 157, 158, 159};
const unsigned kPictureSizingIds[] = {160, 161, 162, 163, 164, 165, 166, 167};
const unsigned kReconcileSongIds[] = {51810, 51811, 185, 186, 141, 187, 188};
const unsigned kReconcileSourceIds[] = {189, 190, 6960, 41798, 41793, 191, 192, 193};
} // namespace

CResourceStringArray SourcePlaceholderNames(kSourcePlaceholderIds);
// Holds the build's own version numbers until SetProgramVersionParts replaces them.
std::array<wxString, 4> ProgramVersionParts = {
    wxString::Format("%d", CANTIVO_VERSION_MAJOR), wxString::Format("%d", CANTIVO_VERSION_MINOR),
    wxString::Format("%d", CANTIVO_VERSION_PATCH), wxString::Format("%d", CANTIVO_VERSION_TWEAK)};
wxString SongLibraryPath;

void SetProgramVersionParts(const wxString& fileVersion)
{
    wxString compact(fileVersion);
    compact.Replace(" ", "");
    // The 0 turns off wxSplit's escape character, so a backslash stays ordinary text. "4, 1"
    // becomes "4,1" and fills the four parts with "4", "1" and two empty strings; parts after the
    // fourth are dropped.
    const wxArrayString parts = wxSplit(compact, ',', 0);
    for (size_t i = 0; i < ProgramVersionParts.size(); ++i)
        ProgramVersionParts[i] = i < parts.size() ? parts[i] : wxString();
}

CResourceStringArray ScriptMediaColumns(kScriptMediaIds);
CResourceStringArray ScriptSongsColumns(kScriptSongsIds);
CResourceStringArray SongLibraryBackupColumns(kBackupIds);
CResourceStringArray SaveTemplateCategories(kSaveTemplateIds);
CResourceStringArray SaveTemplateContentCategories(kSaveTemplateContentIds);
CResourceStringArray SongLibraryFileColumns(kLibraryFileIds);
CResourceStringArray SyncPlayListColumns(kSyncPlayListIds);
CResourceStringArray ScriptAppearanceCueKinds(kCueKindIds);
CResourceStringArray ControlPageFadeTimes(kFadeTimeIds);
CResourceStringArray SongSearchFieldNames(kSongSearchFieldIds);
CResourceStringArray PictureSizingNames(kPictureSizingIds);
CResourceStringArray ReconcileSongColumns(kReconcileSongIds);
CResourceStringArray ReconcileSourceNames(kReconcileSourceIds);

CriticalSection::CriticalSection()
{
    errno = 0;
}

CriticalSection::~CriticalSection()
{
    errno = 0;
}

CallStackTrace::CallStackTrace(int options) : m_options(options) {}

// A null file name is stored as empty text, since a std::string must not be built from a null
// pointer.
LogFile::LogFile(int level, const char* fileName) : m_fileName(fileName ? fileName : ""), m_level(level) {}

CallStackTrace CallStackTraceA(63);
CallStackTrace CallStackTraceB(63);
LogFile ProgramLogFile(0, "default.log");
