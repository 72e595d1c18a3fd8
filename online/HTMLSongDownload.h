// What the song download browser decides without a window: the addresses it knows (the
// song service's details pages, the two services' out-of-band authorisation pages), the
// check of a form post on a song page, the song text made from a details page, the
// clipboard text of a copied song, and which saved song files it imports.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

// The four address prefixes, built from the installation values (section
// "OnlineServices": "SongSelectWebHost", "SongSelectStagingWebHost", the SongSelect API
// host, "PlanningCenterCallbackHost"); a prefix whose host is not set up is empty and
// matches nothing.
struct SongDownloadAddresses {
    wxString songDetails;
    wxString stagingSongDetails;
    wxString songSelectOutOfBand;
    wxString planningCenterCallback;
};
SongDownloadAddresses ReadSongDownloadAddresses();

enum class DownloadAddressKind { Other, SongDetails, SongSelectOutOfBand, PlanningCenterCallback };
// The out-of-band prefixes are compared without regard to case, and the address must be
// longer than the prefix; the details prefixes exactly.
DownloadAddressKind ClassifyDownloadAddress(const wxString& address, const SongDownloadAddresses& prefixes);
// The text after "oauth_verifier=" up to the next "&"; empty when absent.
std::string OAuthVerifierOfAddress(const std::string& address);

// What a form post on a song details page leads to.
enum class SongPagePost {
    GoOn,            // not a command of the page
    PlainTextExport, // string 235 is shown, then the post goes on
    ClipboardCopy,   // the clipboard watch starts, then the post goes on
    Stop,            // the post is stopped
};
SongPagePost CheckSongPagePost(const wxString& postData);

// True for the clipboard text of a song copied from its page: a licence block after three
// empty lines and a "©".
bool IsCopiedSongText(const wxString& text);
// The song text built from the text of a page's "songdetailsouter" element (line ends
// CRLF).
wxString BuildSongTextFromDetails(const wxString& details);
// The bytes of a text file in UTF-16 little-endian with its byte order mark.
std::string EncodeUtf16LeWithMark(const wxString& text);
// Writes the bytes to a new file with the extension in the temporary folder that only
// the user may read; the path, empty when it could not be made.
wxString WritePrivateTempFileAs(const std::string& bytes, const wxString& extension);

// Which files saved into the watched folder are imported: ".usr" (any case) whose path
// holds no "]." (a browser's numbered copy); the same path again within two seconds of
// its import is taken for the same save, and is forgotten after that.
class CSavedSongFileFilter {
public:
    // now in seconds. True when the file is to be imported (it then counts as imported).
    bool Accept(const wxString& path, int64_t now);

private:
    wxString m_lastPath;
    int64_t m_lastTime = 0;
};
