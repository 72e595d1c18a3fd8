// The song search of the song lists: LIKE '%text%' over the chosen fields of each song,
// answered through the library's search index.
#pragma once

#include "library/OleDb.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Fields searched, as the song lists keep them.
enum SongSearchField : unsigned {
    SONG_SEARCH_TITLE = 0x1,
    SONG_SEARCH_LYRICS = 0x2,
    SONG_SEARCH_AUTHOR = 0x4,
    SONG_SEARCH_COPYRIGHT = 0x8,
    SONG_SEARCH_SONGID = 0x10,
    SONG_SEARCH_CCLI = 0x20,
    SONG_SEARCH_HYMNAL = 0x40,
    SONG_SEARCH_NOTES = 0x80000000u,
};

struct CSongSearchQuery {
    std::string sql; // for CSongTitleQuery
    CDbParams params;
};

// The song title query of a search. An empty text lists every song. '%' and '_' in the
// text keep their LIKE meaning. groupId < 0: all groups. onlyWithStanzas: songs that have
// Verses rows (the library is ready). useSearchIndex false gives the plain LIKE form,
// which reads every row. commonLyricText: the lyrics are checked song by song instead of
// through the trigram index, faster when most songs hold the text. All give the same songs.
// lyricWords (with useSearchIndex): the lyrics are found through the word index, as the
// songs holding one of these words (FindLyricWords); commonLyricText is then not read.
// recordsOnly: only the Record column is wanted (the others may come as NULL).
CSongSearchQuery BuildSongSearchQuery(const wxString& text, unsigned fields, int groupId, bool onlyWithStanzas,
                                      bool useSearchIndex = true, bool commonLyricText = false,
                                      const std::vector<std::string>* lyricWords = nullptr,
                                      bool recordsOnly = false);

// At most this many words of the vocabulary are asked for in one search; a text that
// more words hold is searched through the trigram index.
inline constexpr size_t kMaxLyricWords = 200;

// The words of the library's vocabulary that hold text, when the word index answers the
// text whole (one word or part of one, no wildcard) and few enough words hold it: then
// true. False otherwise, and on a failure (no word index in the file).
bool FindLyricWords(CDbSession& session, const wxString& text, std::vector<std::string>& words);

// True when the trigram index would pass so many songs for the text that checking the
// lyrics of every song is faster; a cheap count that stops early. False on a failure.
bool IsCommonLyricText(CDbSession& session, const wxString& text);

// wxString has no move of its own: a row moves by swapping, so growing a long result
// copies no text.
struct CSongSearchRow {
    wxString Title;
    uint32_t Record = 0;
    wxString SongID;
    wxString ModificationTime;

    CSongSearchRow() = default;
    CSongSearchRow(const CSongSearchRow&) = default;
    CSongSearchRow& operator=(const CSongSearchRow&) = default;
    CSongSearchRow(CSongSearchRow&& other) noexcept { swap(other); }
    CSongSearchRow& operator=(CSongSearchRow&& other) noexcept
    {
        swap(other);
        return *this;
    }
    void swap(CSongSearchRow& other) noexcept
    {
        Title.swap(other.Title);
        std::swap(Record, other.Record);
        SongID.swap(other.SongID);
        ModificationTime.swap(other.ModificationTime);
    }
};

// Reads the rows of a song title query (Title, Record, SongID, ModificationTime) into
// rows, the texts as CSongTitleQuery reads them. A database failure raises
// COLEDBException; the rows read before it stay in rows.
void ReadSongTitleRows(CDbStatement& query, std::vector<CSongSearchRow>& rows);

// Runs the search. Case is ignored and typographic quote marks match plain ones. A
// database failure raises COLEDBException (the caller shows the "OLE DB Errors" dialog,
// ReportLibraryErrors); a failed search never passes for a shorter result.
std::vector<CSongSearchRow> SearchSongLibrary(CDbSession& session, const wxString& text, unsigned fields,
                                              int groupId, bool onlyWithStanzas);

// The records of the songs SearchSongLibrary finds, in its order, without their texts: a
// list that shows a few rows of a long result reads those rows' texts alone
// (ReadSongListRows). Failures as SearchSongLibrary.
std::vector<uint32_t> SearchSongRecords(CDbSession& session, const wxString& text, unsigned fields, int groupId,
                                        bool onlyWithStanzas);

// Appends a row for each record, its texts as SearchSongLibrary reads them; a record no
// song has any more gives a row of empty texts. A database failure raises COLEDBException.
void ReadSongListRows(CDbSession& session, const uint32_t* records, size_t count, std::vector<CSongSearchRow>& rows);

// Readies the session's first search of a text within one word: its statements prepared
// and the word index's records of how it is stored read, and the records of the songs read
// and kept for the searches that find many. What fails is left to the search itself.
void ReadySongSearches(CDbSession& session);
// The same work in short steps, which the program runs while idle after the library opened:
// does step number step (0 first, then each next one) and says whether another follows.
// The songs' records are read a few thousand a step.
bool ReadySongSearchesStep(CDbSession& session, size_t step);
