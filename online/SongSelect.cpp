/*
 * Turns the replies of an online song service into list rows, preview texts and imported library
 * songs. A search passes its reply to ParseSongSelectResults, which appends rows and moves
 * nextPageStart on, so the caller carries that value from FirstPage to each NextPage. Both refuse
 * to run while the shared busy flag is set. The OnlineID that parsing stores in a row is what the
 * preview and download requests are built from later, and a download reaches the library only once
 * an importer is installed.
 */
#include "online/SongSelect.h"

#include "base/GlobalHelpers.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"

#include <pugixml.hpp>
#include <wx/filefn.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_busy = false;
SongFileImporter g_importer;

// Clears the flag on every return path of a search. It does not count its holders, so they must
// not nest: the end of an inner one would clear the flag for the outer one too. The searches
// therefore test g_busy before making one.
class CBusyFlag {
public:
    CBusyFlag() { g_busy = true; }
    ~CBusyFlag() { g_busy = false; }
    CBusyFlag(const CBusyFlag&) = delete;
    CBusyFlag& operator=(const CBusyFlag&) = delete;
};

wxString Text(const pugi::xml_node& node, const char* path)
{
    return wxString::FromUTF8(node.first_element_by_path(path).text().get());
}

std::string SearchQuery(const wxString& searchText)
{
    return PercentEncode(searchText.utf8_string());
}

} // namespace

wxString SongSelectSearchText(const wxString& text)
{
    wxString out = text;
    out.Trim().Trim(false);
    out.Replace("\\", "");
    out.Replace("/", "");
    return out;
}

bool ParseSongSelectResults(const wxString& reply, int& nextPageStart, const SongLibraryLookup& library,
                            std::vector<std::unique_ptr<CSongListEntry>>& rows)
{
    pugi::xml_document document;
    if (!LoadXmlText(reply, document))
        return false;
    int n = 0;
    bool any = false;
    for (pugi::xml_node result : document.first_element_by_path("SongSearchResults/Results").children("Result")) {
        any = true;
        // The length test keeps results whose value is "true": "false" has five letters and a
        // missing element gives none.
        if (wxString::FromUTF8(result.child("HasLyrics").text().get()).length() != 4)
            continue;
        wxString authors;
        for (pugi::xml_node author : result.child("Authors").children("Author")) {
            if (!authors.empty())
                authors += "; ";
            authors += wxString::FromUTF8(author.text().get());
        }
        const wxString title = Text(result, "Title");
        const wxString songId = "SS-" + Text(result, "SongNumber");
        const int record = library.findRecord ? library.findRecord(title, songId) : -1;
        auto entry = std::make_unique<CSongListEntry>(title, songId, record, 0);
        // Only kept results count: on the page starting at 100, if the second result is dropped,
        // the first and third get 100 and 101. nextPageStart must hold the page's own start until
        // the loop is done.
        entry->Position = nextPageStart + n;
        entry->Online().OnlineID = Text(result, "ID");
        entry->Online().Authors = authors;
        entry->Image = record < 1 ? ImageOnlineNew : ImageInLibrary;
        if (record > 0 && library.modificationTime)
            entry->ModificationTime = library.modificationTime(record);
        rows.push_back(std::move(entry));
        ++n;
    }
    nextPageStart = any ? nextPageStart + 100 : 0;
    // With a total of 250 the starts run 0, 100, 200; the next, 300, is past the total and becomes
    // 0. A missing total counts as 0 and ends the paging too.
    long total = 0;
    Text(document, "SongSearchResults/TotalResults").ToLong(&total);
    if (nextPageStart >= total)
        nextPageStart = 0;
    return true;
}

wxString SongSelectPreviewText(const wxString& reply)
{
    const int open = reply.Find("<LyricsPreview>");
    if (open < 1 && reply == kHttpStatusDenied)
        return LoadResString(32927);
    wxString text;
    if (open != wxNOT_FOUND) {
        const size_t begin = static_cast<size_t>(open) + wxStrlen("<LyricsPreview>");
        const size_t close = reply.find("</LyricsPreview>", begin);
        if (close != wxString::npos)
            text = reply.substr(begin, close - begin);
    }
    text.Replace(" | ", "\n");
    // Measured after the separators have become line breaks. A text of 404 characters shrinks to
    // 400 plus the dots, 403 in all.
    if (text.length() > 403)
        text = text.Left(400) + "...";
    return text;
}

bool CSongSelectSearch::IsBusy()
{
    return g_busy;
}

// Sets the flag without testing it, so ask IsBusy first. A search started inside the scope returns
// false.
CSongSelectSearch::CBusyScope::CBusyScope()
{
    g_busy = true;
}

CSongSelectSearch::CBusyScope::~CBusyScope()
{
    g_busy = false;
}

// False means only that the flag was already set. An empty text, an empty reply and an error reply
// all give true, with no rows added and nextPageStart at 0.
bool CSongSelectSearch::FirstPage(COAuthClient& client, const wxString& searchText, int& nextPageStart,
                                  const SongLibraryLookup& library, std::vector<std::unique_ptr<CSongListEntry>>& rows)
{
    if (g_busy)
        return false;
    CBusyFlag busy;
    nextPageStart = 0;
    if (searchText.empty())
        return true;
    const wxString reply = client.SignedGet("/v1/songs/find/", 100, 0, SearchQuery(searchText));
    if (reply.empty())
        return true;
    if (reply.Left(6) == "<error") {
        if (reply.Find("Unknown or previously rejected token") > 0)
            client.GetRequestToken("/v1/oauth/request_token");
        return true;
    }
    ParseSongSelectResults(reply, nextPageStart, library, rows);
    return true;
}

bool CSongSelectSearch::NextPage(COAuthClient& client, const wxString& searchText, int& nextPageStart,
                                 const SongLibraryLookup& library, std::vector<std::unique_ptr<CSongListEntry>>& rows)
{
    if (g_busy)
        return false;
    CBusyFlag busy;
    const wxString reply = client.SignedGet("/v1/songs/find/", 100, nextPageStart, SearchQuery(searchText));
    if (!reply.empty())
        ParseSongSelectResults(reply, nextPageStart, library, rows);
    return true;
}

void FetchLyricsPreview(COAuthClient& client, CSongListEntry& entry)
{
    const wxString reply = client.SignedGet(("/v1/songs/" + entry.Online().OnlineID + "/lyrics-preview").utf8_string(), -1, -1,
                                            std::string());
    entry.Online().OnlineText = SongSelectPreviewText(reply);
}

void SetSongFileImporter(SongFileImporter importer)
{
    g_importer = std::move(importer);
}

void ImportSongFileToLibrary(const wxString& path)
{
    if (g_importer)
        g_importer(path);
}

wxString WritePrivateTempFile(const std::string& bytes)
{
    const wxString path = MakeTempFileName();
    if (path.empty())
        return wxString();
    const std::string name = path.utf8_string();
    const int fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        unlink(name.c_str());
        return wxString();
    }
    // The mode is narrowed before the first byte is written, so the content is never in the file
    // under wider rights.
    fchmod(fd, 0600);
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first so that the descriptor is released after a failed write too. A short
    // write counts as a failure, and the partial file is deleted.
    if (close(fd) != 0 || !written) {
        unlink(name.c_str());
        return wxString();
    }
    return path;
}

bool ImportSongSelectSong(COAuthClient& client, CSongListEntry& entry, const SongLibraryLookup& library)
{
    const wxString reply = client.SignedGet(("/v1/songs/" + entry.Online().OnlineID + "/usr").utf8_string(), -1, -1, std::string());
    if (reply == kHttpStatusDenied) {
        ShowMessageBox(LoadResString(32927), MB_OK);
        return false;
    }
    const wxString path = WritePrivateTempFile(reply.utf8_string());
    if (!path.empty()) {
        ImportSongFileToLibrary(path);
        // The file goes as soon as the importer returns, so an importer must have finished reading
        // it by then.
        wxRemoveFile(path);
    }
    // Runs even when no temporary file could be written: the look-up alone decides whether the row
    // counts as being in the library.
    entry.Record = library.findRecord ? library.findRecord(entry.Title, entry.SongID) : -1;
    if (entry.Record > 0) {
        entry.Online().OnlineText.clear();
        const int64_t time = library.modificationTime ? library.modificationTime(entry.Record) : 0;
        // A found record whose time is 0 leaves the row's time and picture as they were.
        if (time > 0) {
            entry.ModificationTime = time;
            entry.Image = ImageInLibrary;
        }
    }
    return true;
}
