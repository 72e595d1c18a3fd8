// The data of the song list that the song finder and the song dialogs show: its rows,
// the sources it lists, its columns, sorting, row tooltips, and the fill from the song
// library. The window (online/gui/ListSong.h) only shows what these give.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDbSession;
struct CSongSearchRow;
class CLyricItem;
class IProfileValues;

// One row of the list. The list owns its rows; a row owns its attached song.
struct CTeamlyreListItem;
class CSongListEntry {
public:
    CSongListEntry(const wxString& title, const wxString& songId, int record, int64_t modificationTime);
    ~CSongListEntry();
    CSongListEntry(const CSongListEntry&) = delete;
    CSongListEntry& operator=(const CSongListEntry&) = delete;

    wxString Title;
    int64_t ModificationTime = 0;
    wxString SongID;
    // Below 1: not in the library (-1 when a look-up found nothing).
    int Record = 0;
    std::unique_ptr<CLyricItem> Song;
    const CTeamlyreListItem* SetItem = nullptr;
    int Position = 0;
    // The row's picture (SongListImage); the window shows it.
    int Image = 3;

    // What an online service tells of its song. A library row has none of it: a list of
    // the whole library holds tens of thousands of rows.
    struct OnlineFields {
        wxString OnlineText;
        wxString OnlineID;
        wxString Authors;
        wxString CCLINumber;
        wxString Copyright;
        wxString ArrangementID;
    };
    // Made on first use.
    OnlineFields& Online();
    // Empty texts while nothing was set.
    const OnlineFields& Online() const;

private:
    std::unique_ptr<OnlineFields> m_online;
};

// Kinds of the finder's sources.
enum SongSourceKind : int {
    SourceLibrary = 0,
    SourceSongGroup = 1,
    SourceTeamlyreSet = 2,
    SourceSongSelect = 3,
    SourcePlanningCenterRoot = 4,
    SourcePlanningCenterPlan = 5,
    SourceSynchoraPlaylist = 6,
    SourceSynchoraCurrent = 7,
};

class CSongSourceEntry {
public:
    // An id of 1 to 9 characters is kept as the decimal text of its number ("007" is
    // "7", non-digits "0"); longer ids stay as they are.
    CSongSourceEntry(int kind, const wxString& id);
    // True for kind 7, and for kind 6 when the id is the sync engine's current profile.
    bool IsCurrentSyncPlaylist(const wxString& currentProfileId) const;
    // The id read as a number, 0 when it is none.
    int IdValue() const;

    int Kind;
    wxString Id;
};

// The seven pictures of the rows and header.
enum SongListImage : int {
    ImageSortNone = 0,
    ImageSortUp = 1,
    ImageSortDown = 2,
    ImageInLibrary = 3,
    ImageNotInLibrary = 4,
    ImageOnlineNew = 5,
    ImagePlanItem = 6,
};

// 1 when a is greater, -1 when smaller, 0 when equal; the high 32 bits compare signed,
// the low 32 bits unsigned.
int CompareUInt64(const int64_t* a, const int64_t* b);
// Both titles without their leading characters that are neither letters nor digits,
// compared without case: -1, 0 or 1.
int CompareTitles(const wxString& a, const wxString& b);

// How rows compare in a sort mode (0 natural, 1..8 key and direction). byPosition: the
// natural order of a SongSelect result. -1, 0 or 1; modes outside 0..8 compare equal.
int CompareSongRows(const CSongListEntry& a, const CSongListEntry& b, int sortMode, bool byPosition);
// Sorts the rows stably by the mode.
void SortSongRows(std::vector<CSongListEntry*>& rows, int sortMode, bool byPosition);

// The sort state after a click on a column of the four- or five-column list (kind 0).
// fiveColumns: the SongSelect and Planning Center layouts.
int NextSortModeDeck(int mode, int column, bool fiveColumns);
// The same for the two-column lists of the dialogs.
int NextSortModeTwoColumn(int mode, int column);
// The header picture of each column after a sort: -1 for a column without one.
std::vector<int> HeaderImagesDeck(int mode, int clickedColumn, bool fiveColumns, bool songSelect);
std::vector<int> HeaderImagesTwoColumn(int mode);

// Column widths.
struct SongListColumn {
    wxString caption;
    int width = 0;
};
// The deck list: image, "Title", "ID", "Date Modified"; saved widths of section
// "Versel" ("ColWidth1".."ColWidth3"), the defaults scaled to the screen's DPI.
std::vector<SongListColumn> DeckColumns(IProfileValues* profile, int dpi);
void SaveDeckColumnWidths(IProfileValues& profile, int width1, int width2, int width3);
// The two-column lists: "Title" takes 33/50 of the width left by a vertical scroll bar
// (MulDiv), "ID" the rest, 17 pixels more for the song picker (kind 1).
std::vector<SongListColumn> TwoColumnColumns(int clientWidth, int scrollBarWidth, int listKind);

// The song fields of the search (SongSearch.h bits) for a finder field mask, where 128
// "Info" is the notes field.
unsigned SearchFieldsFromMask(unsigned mask);

// Fills rows from the library: the songs of the source (whole library or a song group,
// the group id the source's number) that the search text finds in the fields.
// onlyWithStanzas: the library is ready. A database failure raises COLEDBException.
std::vector<std::unique_ptr<CSongListEntry>> ReadLibraryRows(CDbSession& session, const wxString& text,
                                                               unsigned fields, const CSongSourceEntry& source,
                                                               bool onlyWithStanzas);

// List entries of song title rows, in their order; the texts move into the entries. Each
// modification time text is read once (ParseDateToTime64; a date before 1900 gives 0).
std::vector<std::unique_ptr<CSongListEntry>> SongListEntries(std::vector<CSongSearchRow>& rows);

// The row to select after a fill: "\n" the first inserted row, else the row whose title
// and song id equal the arguments (case-sensitive); -1 when none. Rows in insertion order.
int FillSelectionRow(const std::vector<std::unique_ptr<CSongListEntry>>& rows, const wxString& title,
                     const wxString& songId);

// The row's modification time as the list shows it (the user's locale); empty for 0.
wxString FormatRowTime(int64_t time);

// The tooltip of a library song: title line, info line and its first two stanzas (a
// lyric part longer than 403 characters is cut to 400 and "...").
struct SongTipStanza {
    wxString name;
    wxString text;
};
wxString FormatToolTip(const wxString& title, const wxString& songId, const wxString& cueName, int64_t time,
                       const std::vector<SongTipStanza>& stanzas, bool unlinked);

// ---------------------------------------------------------------- Teamlyre sets

// What the list needs of the planning service's data tree; the service installs it.
class CTeamlyreItem;
struct CTeamlyreListItem {
    wxString Name;
    bool IsSong = false;
    // 1 in the library, 2 not; the list sets 2 when the downloaded song is gone.
    mutable int SongState = 0;
    wxString DownloadedTitle;
    wxString DownloadedSongID;
    // The planning data's item the row stands for.
    CTeamlyreItem* Item = nullptr;
};
struct CTeamlyreListSet {
    int SetId = 0;
    wxString Name;
    std::vector<CTeamlyreListItem> Items;
};
class ITeamlyreSets {
public:
    virtual ~ITeamlyreSets() = default;
    virtual const std::vector<CTeamlyreListSet>& GetSets() const = 0;
};
// The planning data the list reads; null until the service is there.
void SetTeamlyreSets(ITeamlyreSets* sets);
ITeamlyreSets* GetTeamlyreSets();

// The rows of the set whose id is the source's number, in item order, each with its
// picture. findRecord gives
// the library record of a downloaded song (-1 none); modificationTime its time.
std::vector<std::unique_ptr<CSongListEntry>> ReadTeamlyreRows(const ITeamlyreSets& sets, const CSongSourceEntry& source,
                                          const std::function<int(const wxString& title, const wxString& id)>& findRecord,
                                          const std::function<int64_t(int record)>& modificationTime);
