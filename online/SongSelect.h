// What the song list makes of the SongSelect service's replies: result pages into rows,
// the lyrics preview, and the song download into the song library.
#pragma once

#include "online/SongList.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class COAuthClient;

// The typed text as searched: trimmed, without "\" and "/".
wxString SongSelectSearchText(const wxString& text);

// How the rows find their library songs: the record of a title and song id (below 1 none)
// and a record's modification time (0 when its stored cue does not read).
struct SongLibraryLookup {
    std::function<int(const wxString& title, const wxString& songId)> findRecord;
    std::function<int64_t(int record)> modificationTime;
};

// Reads one result page. Rows come in the reply's order, each with its picture and
// position (nextPageStart + index among the kept results); nextPageStart moves on by 100
// after a page with results and goes back to 0 at the end. False, with nothing changed,
// for a reply that does not parse.
bool ParseSongSelectResults(const wxString& reply, int& nextPageStart, const SongLibraryLookup& library,
                            std::vector<std::unique_ptr<CSongListEntry>>& rows);

// The tooltip text of a preview reply (string 32927 for a refused one).
wxString SongSelectPreviewText(const wxString& reply);

// The searches of the program: one at a time, whatever window starts them.
class CSongSelectSearch {
public:
    // First page: false when a search is running already. An error reply that names a
    // refused token starts the authorisation again.
    static bool FirstPage(COAuthClient& client, const wxString& searchText, int& nextPageStart,
                          const SongLibraryLookup& library, std::vector<std::unique_ptr<CSongListEntry>>& rows);
    static bool NextPage(COAuthClient& client, const wxString& searchText, int& nextPageStart,
                         const SongLibraryLookup& library, std::vector<std::unique_ptr<CSongListEntry>>& rows);
    static bool IsBusy();

    // Holds the busy flag for a step that shares it (the organisation's load).
    class CBusyScope {
    public:
        CBusyScope();
        ~CBusyScope();
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;
    };
};

// Fetches a row's preview into its online text.
void FetchLyricsPreview(COAuthClient& client, CSongListEntry& entry);

// Imports a song file into the song library (the importer of song files installs it).
using SongFileImporter = std::function<void(const wxString& path)>;
void SetSongFileImporter(SongFileImporter importer);
// Imports the file through the installed importer (nothing without one).
void ImportSongFileToLibrary(const wxString& path);

// Downloads the row's song and imports it through a private temporary file that is
// deleted afterwards; then the row is looked up again. False when the service refused
// (the box with string 32927 was shown).
bool ImportSongSelectSong(COAuthClient& client, CSongListEntry& entry, const SongLibraryLookup& library);

// Writes text to a new file that only the user may read; the path, empty on failure.
wxString WritePrivateTempFile(const std::string& bytes);
