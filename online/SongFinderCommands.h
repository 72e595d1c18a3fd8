// What the song finder's row commands do to the song library and the script, apart from
// their windows: deleting songs in one transaction, adding groups, the cues of rows,
// finding and repairing songs with missing media, the song text files of a drag and the
// pages of a printed song list.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDbSession;
class CLyricItem;
class CMainItemArray;
struct MissingMediaState;

// Commands of the result list's menus and of the song library tools menu.
enum : int {
    kFinderCmdFromFiles = 32780,
    kFinderCmdFromScratch = 32785,
    kFinderCmdPlay = 33280,
    kFinderCmdShowSections = 33281,
    kFinderCmdInsertSong = 33282,
    kFinderCmdImportSongs = 33284,
    kFinderCmdExportSongs = 33285,
    kFinderCmdEditSong = 33286,
    kFinderCmdAddToGroup = 33322,
    kFinderCmdRemoveFromGroup = 33323,
    kFinderCmdDeleteSongs = 33373,
    kFinderCmdBackUpLibrary = 33385,
    kFinderCmdCompactLibrary = 33386,
    kFinderCmdCheckMedia = 33413,
    kFinderCmdSongDeckUpdates = 33414,
    kFinderCmdRestoreLibrary = 33425,
    kFinderCmdFromSlides = 34955,
    kFinderCmdPrintSongs = 40042,
    kFinderCmdSongSettings = 40043,
    kFinderCmdExportSongsTools = 40047,
    kFinderCmdAddToLibrary = 40075,
    kFinderCmdIgnoreSong = 40077,
    kFinderCmdUnlinkPco = 40078,
    kFinderCmdSyncLibrary = 51975,
    kFinderCmdSyncPlaylist = 51976,
    kFinderCmdLinkSynchora = 51979,
};
// The result list's context menus.
enum : int {
    kFinderMenuFound = 40094,
    kFinderMenuFoundPco = 731,
    kFinderMenuOnline = 730,
    kFinderMenuTeamlyre = 727,
    kFinderMenuSynchora = 31823,
    kFinderMenuLibraryTools = 152,
};

// A row of the result list as the commands see it.
struct FinderRow {
    int record = 0;
    wxString title;
};

// ---------------------------------------------------------------- deleting

enum class DeleteSongsResult { Deleted, Failed, Cancelled };
// Deletes the songs of the records in one transaction on the session: all of them or,
// when one delete fails or the progress answers false (the user cancelled), none. The
// progress is told (rows done, count) after each delete. A failing commit rolls back and
// raises COLEDBException. deleteRecord replaces the library's delete (tests).
DeleteSongsResult DeleteSongsInOneTransaction(CDbSession& session, const std::vector<int>& records,
                                              const std::function<bool(int done, int total)>& progress,
                                              const std::function<bool(int record)>& deleteRecord = {});

// ---------------------------------------------------------------- groups and cues

// Adds each group the song does not have yet (without case); true when one was added.
bool AddMissingGroups(CLyricItem& song, const std::vector<wxString>& groups);

// The cues of rows for the script or a drag: a library row (record 0 or above) gives its
// song when `load` answers true, else `failed` is told and the row is left out; any other
// row a comment cue titled with the row title in the Planning Center kind (4), else
// "Unlinked SY Song: " and the title. A row counts as a library row from the record
// lowestLoaded on (a whole Synchora playlist loads only records above 0). Returns the
// number of cues appended.
int AppendRowCues(const std::vector<FinderRow>& rows, int sourceKind, CMainItemArray& cues,
                  const std::function<bool(CLyricItem& song, int record)>& load,
                  const std::function<void(const CLyricItem& song)>& failed, int lowestLoaded = 0);
// "Unlinked SY Song: <title>".
wxString UnlinkedSongTitle(const wxString& title);

// ---------------------------------------------------------------- missing media

// The records whose stored cue reads and has media missing; step is told each row.
std::vector<int> FindSongsWithMissingMedia(CDbSession& session, const std::vector<int>& records,
                                           const std::function<void(int index)>& step = {});
// Searches the missing files of the songs' stored cues with the state's folders. A song
// whose file was replaced is saved (SaveSongToLibrary) and handed to `saved`; the walk
// stops when the user cancels the search. Returns the number of songs saved.
int RepairSongsMissingMedia(CDbSession& session, const std::vector<int>& records, MissingMediaState& state,
                            const std::function<void(CLyricItem& song)>& saved,
                            const std::function<void(int index)>& step = {});

// ---------------------------------------------------------------- song text files

// "name: value" CR LF, or the value alone and CR LF when the name is empty, in UTF-8.
void WriteTextLine(std::string& file, const wxString& name, const wxString& value);
// The song as a UTF-8 text file without a mark, CR LF line ends.
std::string WriteSongTextFile(const CLyricItem& song);
// The play-order labels of the text file ("Verse1", "Chorus2").
std::vector<wxString> SongTextPlayOrder(const CLyricItem& song);
// The file name of a song: its title made safe, " (", its song id and ").txt", cut at a
// character boundary to the 255 bytes a file name holds (the title part gives way).
wxString SongTextFileName(const CLyricItem& song);
// Names met twice in one drag get " (2)", " (3)" ... before their extension.
void MakeFileNamesUnique(std::vector<wxString>& names);
// A name cut at a character boundary to at most maxBytes of UTF-8.
wxString CutToUtf8Bytes(const wxString& name, size_t maxBytes);

// The most cues one drag carries.
inline constexpr int kMaxDragCues = 201;

// ---------------------------------------------------------------- printing

// The choices of the Print Songs dialog.
struct SongPrintChoices {
    int range = 0;   // 0 all songs, 1 the selected songs
    bool title = true, author = true, copyright = true, id = true, playOrder = false, lyrics = true;
    bool ccli = false, record = false, hymnal = false, info = false, groups = false;
};
// " ORDER BY Title" ... for the first ticked of Title, Author, Copyright, ID; empty else.
wxString SongPrintSortClause(const SongPrintChoices& choices);
// The number of printable songs (songs with stanzas); -1 without a result row.
// Database errors raise COLEDBException.
int CountPrintableSongs(CDbSession& session);
// The records to print in order: every printable song, or the selected records (in list
// order without a sort key, else in the key's order). A database error gives none.
std::vector<int> CollectSongsToPrint(CDbSession& session, const SongPrintChoices& choices,
                                     const std::vector<int>& selected, int printableCount);

// The texts of one song; `found` false when its record is gone.
struct SongPrintTexts {
    bool found = false;
    bool lyrics = false;
    wxString details;
    std::vector<wxString> stanzas;   // FormatStanzaBlock of each, in database order
};
SongPrintTexts ReadSongPrintTexts(CDbSession& session, const SongPrintChoices& choices, int record);
// "Play Order: " and the labels; the number of labels.
int FormatPlayOrderLine(CDbSession& session, int record, wxString& line);
// "Song Groups: " and the names, or "No Song Groups found".
void FormatSongGroupsLine(CDbSession& session, int record, wxString& line);
// "<type> <n>:" CR LF, the text without trailing line ends, CR LF CR LF.
wxString FormatStanzaBlock(int type, int number, wxString text);
// "%02u/%02u/%04u %02u:%02u:%02u": month, day, year, hour, minute, second.
wxString FormatPrintDate(int month, int day, int year, int hour, int minute, int second);

// Text split into lines that fit a width (words kept whole where they fit, longer words
// broken), as the printer draws it; widthOf measures a piece of text.
std::vector<wxString> WrapTextLines(const wxString& text, int width, const std::function<int(const wxString&)>& widthOf);

// One piece of text drawn at a place of a page.
struct PrintedText {
    int page = 0;
    int left = 0, top = 0, right = 0;
    wxString text;
};
// The layout of a printed song list: the page rectangle in printer units and how tall a
// text is in a width (word-wrapped).
class CSongListLayout {
public:
    CSongListLayout(int left, int top, int right, int bottom, std::function<int(const wxString&, int width)> heightOf);
    // The first song starts the first page with the header and the date.
    void AddSong(const SongPrintTexts& song, const wxString& date);
    const std::vector<PrintedText>& Texts() const { return m_texts; }
    int PageCount() const { return m_pages; }
    int SongsPrinted() const { return m_songs; }

private:
    int Draw(const wxString& text);
    void NewPage();

    int m_left, m_top, m_right, m_bottom;
    std::function<int(const wxString&, int)> m_heightOf;
    int m_current = 0;
    int m_pages = 0;
    int m_songs = 0;
    std::vector<PrintedText> m_texts;
};
// Margins in thousandths of an inch to printer units at a resolution (truncated).
int MarginToPrinterUnits(int thousandths, int dotsPerInch);

